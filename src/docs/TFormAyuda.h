// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "docs/DocumentWindow.h"

// The web-view window of the user manual.
class TFormAyuda : public DocumentWindow
{
    Q_OBJECT
public:
    explicit TFormAyuda(const QString &host, QWidget *parent = nullptr);
};
