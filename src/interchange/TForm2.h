#pragma once

#include <QDialog>

class CabrilloWizard;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Second page of the Cabrillo wizard: single or multi-operator, and who the
// operators were.
class TForm2 : public QDialog
{
    Q_OBJECT
public:
    TForm2(CabrilloWizard &wizard, QWidget *parent = nullptr);

    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QCheckBox *CheckBoxMultiOperador = nullptr;
    QLineEdit *Edit1 = nullptr;
    QLineEdit *Edit2 = nullptr;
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
