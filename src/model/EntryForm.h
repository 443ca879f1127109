#pragma once

#include "EntryFields.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;

// The QSO entry fields of the main window as one object: reads them into
// EntryFields and writes EntryFields back, touching only the fields whose
// text changes. Every path that fills or resets the fields goes through it;
// the rules of what they receive are EntryFields'.
class EntryForm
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
    };

    explicit EntryForm(const Widgets &widgets) : mW(widgets) {}

    EntryFields fields() const;
    void show(const EntryFields &fields);
    // Reads the fields, lets change edit them and writes them back.
    void change(const std::function<void(EntryFields &)> &edit);

    // ---- The named preparations (see EntryFields)
    void loadRow(const LogTable::Row &row, EntryFields::EmptyQsl emptyQsl = EntryFields::EmptyQsl::Unticked);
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
    void clearQslBoxes();

    void focusQrz();
    void focusDate();
    void focusTime();

private:
    Widgets mW;
};
