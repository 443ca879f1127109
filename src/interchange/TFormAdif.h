// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "widgets/IdentityDialog.h"

class LogSession;
class LogWindow;

#include <QString>

// "Datos ADIF": the log name and the creator call sign that an ADIF file of
// another program does not carry. "Aceptar" writes them into the log
// identity of the session and starts the deferred QSL fill; the import reads
// the session afterwards to know whether the dialog was accepted.
class TFormAdif : public IdentityDialog
{
    Q_OBJECT
public:
    TFormAdif(LogSession &session, Dialogs &dialogs, LogWindow &window);

    void ButtonAceptarNClick() override;
    void ButtonCancelarNClick() override;

    // The log name as the last "Aceptar" wrote it into the log identity;
    // the field itself keeps what was typed.
    QString acceptedLogName() const { return mAcceptedLogName; }
    // Empties both fields after a completed import; showing the dialog
    // leaves them as they were.
    void clearFields();

protected:
    void showEvent(QShowEvent *event) override;

private:
    LogSession &mSession;
    LogWindow &mWindow;
    QString mAcceptedLogName;
};
