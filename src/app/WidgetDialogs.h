// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/Dialogs.h"

// The real dialogs: QMessageBox, QFileDialog and QPrintDialog.
class WidgetDialogs : public Dialogs
{
public:
    // The signatures here have to match those in Dialogs: with override, a change made on one side
    // alone stops the build, instead of adding an unrelated function that callers holding a
    // Dialogs reference never reach.
    Answer message(QWidget *parent, const QString &caption, const QString &text, Icon icon,
                   Buttons buttons) override;
    QString openFileName(QWidget *parent, const QString &caption, const QString &filter,
                         const QString &defaultSuffix) override;
    QString saveFileName(QWidget *parent, const QString &caption, const QString &proposedName,
                         const QString &filter, const QString &defaultSuffix) override;
    bool print(QWidget *parent, QPrinter *printer) override;
};
