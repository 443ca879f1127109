// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class CabrilloWizard;
class QComboBox;
class QPushButton;

// Last page of the Cabrillo wizard: the kind of station, then the file.
class TForm3 : public QDialog
{
    Q_OBJECT
public:
    TForm3(CabrilloWizard &wizard, QWidget *parent = nullptr);

    QComboBox *ComboBoxEstacion = nullptr;
    QPushButton *ButtonAceptar = nullptr;

    void ButtonAceptarClick();

private:
    CabrilloWizard &mWizard;
};
