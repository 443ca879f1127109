#pragma once

#include "model/IdentityDialog.h"

class TFormPrincipal;

#include <QString>

// "Datos ADIF": the log name and the creator call sign that an ADIF file of
// another program does not carry. "Aceptar" writes them into the main
// window's log identity and starts the deferred QSL fill; the import reads
// the main window afterwards to know whether the dialog was accepted.
class TFormAdif : public IdentityDialog
{
    Q_OBJECT
public:
    explicit TFormAdif(TFormPrincipal &main);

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
    TFormPrincipal &mMain;
    QString mAcceptedLogName;
};
