// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class CabrilloWizard;
class QPushButton;

// First page of the Cabrillo wizard: what it is for, "Cancelar" or "Continuar".
class TForm1 : public QDialog
{
    Q_OBJECT
public:
    TForm1(CabrilloWizard &wizard, QWidget *parent = nullptr);

    QPushButton *ButtonCancelar = nullptr;
    QPushButton *ButtonContinuar = nullptr;

    void ButtonCancelarClick();
    void ButtonContinuarClick();

private:
    CabrilloWizard &mWizard;
};
