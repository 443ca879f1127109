// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "docs/DocumentWindow.h"

// The web-view window of the table of 27 MHz frequencies.
class TFormFrecuencias : public DocumentWindow
{
    Q_OBJECT
public:
    explicit TFormFrecuencias(const QString &host, QWidget *parent = nullptr);
};
