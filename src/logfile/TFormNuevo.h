// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "widgets/IdentityDialog.h"

class LogFileCommands;
class LogSession;
class LogDocument;
class LogWindow;

// "Crear Log": asks for the name and the creator of a new log.
class TFormNuevo : public IdentityDialog
{
    Q_OBJECT
public:
    TFormNuevo(LogDocument &document, Dialogs &dialogs, LogWindow &window, LogFileCommands &logFiles);

    void ButtonAceptarNClick() override;
    void ButtonCancelarNClick() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    LogDocument &mDocument;
    LogSession &mSession;
    LogWindow &mWindow;
    LogFileCommands &mLogFiles;
};
