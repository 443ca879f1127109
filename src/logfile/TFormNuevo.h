#pragma once

#include "model/IdentityDialog.h"

class TFormPrincipal;

// "Crear Log": asks for the name and the creator of a new log.
class TFormNuevo : public IdentityDialog
{
    Q_OBJECT
public:
    explicit TFormNuevo(TFormPrincipal &main);

    void ButtonAceptarNClick() override;
    void ButtonCancelarNClick() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    TFormPrincipal &mMain;
};
