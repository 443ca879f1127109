// SPDX-License-Identifier: GPL-3.0-or-later
#include "EntryForm.h"

#include "model/EntryRules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace {

// Writing only what changes keeps the cursor where the user left it and
// sends no change signal for a field that stays as it was.
void write(QLineEdit *edit, const QString &text)
{
    if (edit->text() != text)
        edit->setText(text);
}

void write(QCheckBox *box, bool checked)
{
    if (box->isChecked() != checked)
        box->setChecked(checked);
}

// The list entry when the mode is one of the list, so that the list opens on
// it; the text itself in any case, a mode typed by hand too.
void write(QComboBox *combo, const QString &mode)
{
    // The match is exact and case-sensitive: with "SSB" in the list, "ssb" gives -1 and is written
    // below as free text.
    const int index = combo->findText(mode, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0 && index != combo->currentIndex())
        combo->setCurrentIndex(index);
    // Also needed for a listed mode: if its entry is still current but the user has typed over the
    // text, the index test above skips it and only this line restores the text.
    if (combo->currentText() != mode)
        combo->setEditText(mode);
}

} // namespace

// Texts are taken as they stand, neither trimmed nor checked. The division field and the
// new-division label are not read: they are only shown.
EntryFields EntryForm::fields() const
{
    EntryFields f;
    f.logName = mW.logName->text();
    f.operatorCall = mW.operatorCall->text();
    f.prg = mW.prg->text();
    f.qrz = mW.qrz->text();
    f.qra = mW.qra->text();
    f.date = mW.date->text();
    f.time = mW.time->text();
    f.qrg = mW.qrg->text();
    f.mode = mW.mode->currentText();
    f.qsa = mW.qsa->text();
    f.qslReceived = mW.qslReceived->isChecked();
    f.qslSent = mW.qslSent->isChecked();
    f.comment = mW.comment->text();
    return f;
}

// Fields are written one after another and a changed one sends its signal at once, so a slot that
// reads the form from there still finds old values in the fields further down.
void EntryForm::show(const EntryFields &f)
{
    write(mW.logName, f.logName);
    write(mW.operatorCall, f.operatorCall);
    write(mW.prg, f.prg);
    write(mW.qrz, f.qrz);
    write(mW.qra, f.qra);
    write(mW.date, f.date);
    write(mW.time, f.time);
    write(mW.qrg, f.qrg);
    write(mW.mode, f.mode);
    write(mW.qsa, f.qsa);
    write(mW.qslReceived, f.qslReceived);
    write(mW.qslSent, f.qslSent);
    write(mW.comment, f.comment);
}

// A line edit's modified mark is set by the user's editing and cleared by setText(), so it tells
// typed text from text the program wrote. Fields left out here, such as the QRZ and the comment,
// have no mark in Typed.
EntryPanel::Typed EntryForm::typed() const
{
    Typed t;
    t.operatorCall = mW.operatorCall->isModified();
    t.prg = mW.prg->isModified();
    t.date = mW.date->isModified();
    t.time = mW.time->isModified();
    t.qrg = mW.qrg->isModified();
    // A combo box that is not editable has no line edit, so its mode counts as not typed.
    t.mode = mW.mode->lineEdit() && mW.mode->lineEdit()->isModified();
    t.qsa = mW.qsa->isModified();
    return t;
}

// To restore marks along with the texts, call this after show(): the other way round, each field
// whose text changes would lose its mark again. A false member leaves an existing mark in place.
void EntryForm::markTyped(const Typed &t)
{
    // Only marks are set here: a program write clears them by itself.
    if (t.operatorCall)
        mW.operatorCall->setModified(true);
    if (t.prg)
        mW.prg->setModified(true);
    if (t.date)
        mW.date->setModified(true);
    if (t.time)
        mW.time->setModified(true);
    if (t.qrg)
        mW.qrg->setModified(true);
    if (t.mode && mW.mode->lineEdit())
        mW.mode->lineEdit()->setModified(true);
    if (t.qsa)
        mW.qsa->setModified(true);
}

// The edit works on a copy, so no widget changes until it has returned. Fields it leaves alone
// send no signal and keep their typed marks.
void EntryForm::change(const std::function<void(EntryFields &)> &edit)
{
    EntryFields f = fields();
    edit(f);
    show(f);
}

void EntryForm::clearContact()
{
    change([](EntryFields &f) { f.clearContact(); });
}

void EntryForm::resetForNewLog(const QString &name, const QString &call)
{
    change([&](EntryFields &f) { f.resetForNewLog(name, call); });
}

void EntryForm::resetToEmpty(const QString &signalReport, bool dropMode)
{
    change([&](EntryFields &f) { f.resetToEmpty(signalReport, dropMode); });
    // The hints are visible only while the fields are empty.
    mW.date->setPlaceholderText(EntryRules::datePlaceholder);
    mW.time->setPlaceholderText(EntryRules::timePlaceholder);
}

QString EntryForm::logName() const
{
    return mW.logName->text();
}

void EntryForm::setLogName(const QString &name)
{
    write(mW.logName, name);
}

QString EntryForm::operatorCall() const
{
    return mW.operatorCall->text();
}

void EntryForm::setOperatorCall(const QString &call)
{
    write(mW.operatorCall, call);
}

QString EntryForm::prg() const
{
    return mW.prg->text();
}

void EntryForm::setPrg(const QString &prg)
{
    write(mW.prg, prg);
}

QString EntryForm::qrz() const
{
    return mW.qrz->text();
}

QString EntryForm::modeText() const
{
    return mW.mode->currentText();
}

void EntryForm::setQsa(const QString &qsa)
{
    write(mW.qsa, qsa);
}

// Unlike showClock(), this overwrites fields the user is in or has typed into. Where the text
// changes, the typed mark goes too; where it is already the same, the mark stays.
void EntryForm::setDateAndTime(const QString &date, const QString &time)
{
    write(mW.date, date);
    write(mW.time, time);
}

void EntryForm::showClock(const QString &date, const QString &time)
{
    for (auto [edit, text] : {std::pair{mW.date, date}, std::pair{mW.time, time}}) {
        // The two fields are judged apart: with "09:15" typed as the time, the time stays while
        // the date goes on following the clock. Both tests are needed, as a field just entered is
        // not modified yet.
        if (!edit->hasFocus() && !edit->isModified())
            write(edit, text);
    }
}

void EntryForm::markModeChosen()
{
    // Picking a list entry makes the combo box set the text itself, which clears the mark, so it
    // is set again here for typed() to report.
    if (mW.mode->lineEdit())
        mW.mode->lineEdit()->setModified(true);
}

// The texts stay as they are; the next showClock() replaces them, unless the field has the focus.
void EntryForm::releaseDateAndTime()
{
    mW.date->setModified(false);
    mW.time->setModified(false);
}

void EntryForm::focusQrz()
{
    mW.qrz->setFocus();
}

void EntryForm::focusDate()
{
    mW.date->setFocus();
}

void EntryForm::focusTime()
{
    mW.time->setFocus();
}

void EntryForm::focus(Focus where)
{
    switch (where) {
    case Focus::Qrz:
        focusQrz();
        break;
    case Focus::Date:
        focusDate();
        break;
    case Focus::Time:
        focusTime();
        break;
    }
}

void EntryForm::selectQrz()
{
    mW.qrz->selectAll();
}

void EntryForm::showDivision(const QString &text)
{
    // The division field and the new-division label may be null; the other widgets are used
    // without a test.
    if (mW.division)
        write(mW.division, text);
}

void EntryForm::showQrzLogged(bool logged)
{
    // A style sheet set again polishes the field again: only changes are set.
    const QString sheet = logged ? QStringLiteral("color: red;") : QStringLiteral("color: green;");
    if (mW.qrz->styleSheet() != sheet)
        mW.qrz->setStyleSheet(sheet);
}

void EntryForm::showNewDivision(bool isNew)
{
    // isVisibleTo() the parent gives the label's own state even while the window is hidden.
    // isVisible() would be false then, and a label due to be hidden would be left to appear with
    // the window.
    if (mW.newDivision && mW.newDivision->isVisibleTo(mW.newDivision->parentWidget()) != isNew)
        mW.newDivision->setVisible(isNew);
}
