// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "docs/DocumentWindow.h"

// The web-view window of the table of divisions.
class TFormDivisiones : public DocumentWindow
{
    Q_OBJECT
public:
    explicit TFormDivisiones(const QString &host, QWidget *parent = nullptr);
};
