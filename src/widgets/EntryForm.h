// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/EntryFields.h"
#include "model/EntryPanel.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;

// The QSO entry fields of the main window as one object: reads them into
// EntryFields and writes EntryFields back, touching only the fields whose
// text changes. Every path that fills or resets the fields goes through it;
// the rules of what they receive are EntryFields', what the entry row does
// with them EntryRow's.
class EntryForm : public EntryPanel
{
public:
    struct Widgets {
        QLineEdit *logName = nullptr;      // EditActivacion
        QLineEdit *operatorCall = nullptr; // EditActivador
        QLineEdit *prg = nullptr;          // EditProg
        QLineEdit *qrz = nullptr;          // EditQrz
        QLineEdit *qra = nullptr;          // EditQra
        QLineEdit *date = nullptr;         // EditFecha
        QLineEdit *time = nullptr;         // EditHora
        QLineEdit *qrg = nullptr;          // EditQrg
        QComboBox *mode = nullptr;         // ComboBoxModo
        QLineEdit *qsa = nullptr;          // EditSeñal
        QCheckBox *qslReceived = nullptr;  // CheckBoxRcv
        QCheckBox *qslSent = nullptr;      // CheckBoxEnv
        QLineEdit *comment = nullptr;      // EditComentario
        QLineEdit *division = nullptr;     // Edit12
        QWidget *newDivision = nullptr;    // LabelDivisionNueva
    };

    explicit EntryForm(const Widgets &widgets) : mW(widgets) {}

    // ---- EntryPanel
    EntryFields fields() const override;
    void show(const EntryFields &fields) override;
    Typed typed() const override;
    void markTyped(const Typed &typed) override;
    void releaseDateAndTime() override;
    void focus(Focus where) override;
    void selectQrz() override;
    void showDivision(const QString &text) override;
    void showNewDivision(bool isNew) override;
    void showQrzLogged(bool logged) override;

    // Reads the fields, lets change edit them and writes them back.
    void change(const std::function<void(EntryFields &)> &edit);

    // ---- The named preparations (see EntryFields)
    void clearContact();
    void resetForNewLog(const QString &name, const QString &call);
    // Also shows the date and time hints again.
    void resetToEmpty(const QString &signalReport, bool dropMode);

    // ---- Single fields
    QString logName() const;
    void setLogName(const QString &name);
    QString operatorCall() const;
    void setOperatorCall(const QString &call);
    QString prg() const;
    void setPrg(const QString &prg);
    QString qrz() const;
    QString modeText() const;
    void setQsa(const QString &qsa);
    void setDateAndTime(const QString &date, const QString &time);
    // What the entry clock writes: a field the user is in, or has typed
    // into, keeps its text, so that a contact can be dated by hand.
    void showClock(const QString &date, const QString &time);
    // The user chose the mode from the list: it is the user's, like a typed one.
    void markModeChosen();


    void focusQrz();
    void focusDate();
    void focusTime();

private:
    Widgets mW;
};
