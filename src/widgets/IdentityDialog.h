// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include <functional>

class QLineEdit;
class Dialogs;
class QPushButton;

// A small modal dialog asking for a log name and a call sign, with "Aceptar"
// and "Cancelar"; "Crear Log" and "Datos ADIF" are built on it.
class IdentityDialog : public QDialog
{
    Q_OBJECT
public:
    // What a field takes, and the box text for a refused character.
    struct FieldRule {
        std::function<bool(QChar)> accepts;
        QString refusal;
    };

    QLineEdit *EditActivacionN = nullptr;
    QLineEdit *EditActivadorN = nullptr;
    QPushButton *ButtonAceptarN = nullptr;
    QPushButton *ButtonCancelarN = nullptr;

    virtual void ButtonAceptarNClick() = 0;
    virtual void ButtonCancelarNClick() = 0;

    // Digits, A to Z, a to z, "Ñ" and "ñ".
    static bool isLetterOrDigit(QChar c);

protected:
    IdentityDialog(QWidget *parent, Dialogs &dialogs, const QString &objectName, const QString &title,
                   const FieldRule &name, const FieldRule &call);

    Dialogs &mDialogs;
};
