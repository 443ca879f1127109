// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Conversion between the configured 8-bit code page (windows-1252 unless the
// settings say otherwise) and Unicode, done with iconv.
namespace CodePage {
// The code page the settings start with.
inline QString defaultName() { return QStringLiteral("windows-1252"); }
// Whether iconv converts between the code page and Unicode both ways.
bool isKnown(const QString &codePage);
// Decodes bytes of the given code page; nothing when iconv does not know the
// code page.
std::optional<QString> decode(const QByteArray &bytes, const QString &codePage);
// Encodes text; characters the code page lacks become '?'.
QByteArray encode(const QString &text, const QString &codePage);
}
