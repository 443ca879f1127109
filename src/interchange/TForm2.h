// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class CabrilloWizard;
class QCheckBox;
class QLineEdit;
class QPushButton;

// Second page of the Cabrillo wizard: single or multi-operator, and who the
// operators were.
class TForm2 : public QDialog
{
    Q_OBJECT
public:
    TForm2(CabrilloWizard &wizard, QWidget *parent = nullptr);

    QCheckBox *CheckBoxMultiOperador = nullptr;
    QLineEdit *Edit1 = nullptr; // first operator of a multi-operator log
    QLineEdit *Edit2 = nullptr; // second operator
    QPushButton *ButtonSiguiente = nullptr;

    void CheckBoxMultiOperadorClick(bool checked);
    void ButtonSiguienteClick();

    // Back to single operator: unticked, both fields empty and disabled.
    void resetOperators();

protected:
    void showEvent(QShowEvent *event) override;

private:
    CabrilloWizard &mWizard;
};
