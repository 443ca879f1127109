// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Lays an HTML text out on A4 pages and writes it as a PDF, with the
// document title and the page number in the footer of every page.
bool renderHtmlToPdf(const QString &html, const QString &title, const QString &outputPath,
                     QString *error);
