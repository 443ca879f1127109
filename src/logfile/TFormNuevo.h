#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class TFormPrincipal;

// "Crear Log": asks for the name and the creator of a new log.
class TFormNuevo : public QDialog
{
    Q_OBJECT
public:
    explicit TFormNuevo(TFormPrincipal &main);

    QLineEdit *EditActivacionN = nullptr;
    QLineEdit *EditActivadorN = nullptr;
    QPushButton *ButtonAceptarN = nullptr;
    QPushButton *ButtonCancelarN = nullptr;

    void ButtonAceptarNClick();
    void ButtonCancelarNClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    TFormPrincipal &mMain;
};
