// SPDX-License-Identifier: GPL-3.0-or-later
#include "TForm2.h"

#include "CabrilloWizard.h"
#include "TForm1.h"
#include "TForm3.h"
#include "model/CommonTexts.h"
#include "model/Dialogs.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Call signs are typed in upper case, pasted text included.
void keepUpperCase(QLineEdit *edit)
{
    // textEdited reports the user's edits but not setText(), so writing the text back below cannot
    // call this handler again.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &text) {
        const QString upper = text.toUpper();
        // Text that is already upper case is left alone, because setText() would also drop the
        // field's undo history.
        if (upper == text)
            return;
        // setText() puts the cursor at the end; without the saved position, correcting a letter in
        // the middle would make the user lose the place.
        const int cursor = edit->cursorPosition();
        // Upper case can be longer than what was typed: "ß" becomes "SS", so a full field of 12
        // characters with one "ß" grows to 13 and is cut back to 12.
        edit->setText(upper.left(edit->maxLength()));
        edit->setCursorPosition(cursor);
    });
}

QLineEdit *operatorField(QWidget *parent, const char *name, const QString &placeholder)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setPlaceholderText(placeholder);
    edit->setMaxLength(12);
    edit->setEnabled(false);
    keepUpperCase(edit);
    return edit;
}

} // namespace

TForm2::TForm2(CabrilloWizard &wizard, QWidget *parent)
    : QDialog(parent)
    , mWizard(wizard)
{
    setObjectName(QStringLiteral("TForm2"));
    setWindowTitle(QStringLiteral("Operadores"));

    CheckBoxMultiOperador = new QCheckBox(QStringLiteral("Multi-Operador"), this);
    CheckBoxMultiOperador->setObjectName(QStringLiteral("CheckBoxMultiOperador"));
    Edit1 = operatorField(this, "Edit1", QStringLiteral("Operador1"));
    Edit2 = operatorField(this, "Edit2", QStringLiteral("Operador2"));
    ButtonSiguiente = new QPushButton(QStringLiteral("Siguiente"), this);
    ButtonSiguiente->setObjectName(QStringLiteral("ButtonSiguiente"));
    ButtonSiguiente->setDefault(true);

    auto *fields = new QGridLayout;
    fields->addWidget(CheckBoxMultiOperador, 0, 0, 1, 2);
    fields->addWidget(Edit1, 1, 0);
    fields->addWidget(Edit2, 1, 1);
    fields->addWidget(ButtonSiguiente, 2, 1, Qt::AlignRight);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    for (const QString &line : {QStringLiteral("Introduce los Indicativos de los Operadores,"),
                                QStringLiteral("en el caso de Multi-Operador, o por el contrario"),
                                QStringLiteral("presiona en \"Continuar\".")})
        layout->addWidget(new QLabel(line, this));
    layout->addSpacing(12);
    layout->addLayout(fields);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(CheckBoxMultiOperador, &QCheckBox::toggled, this, &TForm2::CheckBoxMultiOperadorClick);
    connect(ButtonSiguiente, &QPushButton::clicked, this, &TForm2::ButtonSiguienteClick);
}

// Keeps the fields usable only while the box is ticked. Unticking also empties them, so TForm3,
// which reads both texts whatever the mode, gets no operators from a choice that was taken back.
void TForm2::CheckBoxMultiOperadorClick(bool checked)
{
    Edit1->setEnabled(checked);
    Edit2->setEnabled(checked);
    if (!checked) {
        Edit1->clear();
        Edit2->clear();
    }
}

// Only the first operator is required; an empty second one passes. A refusal returns before the
// flag is set or the page closed, so the user can fill in the field and press again.
void TForm2::ButtonSiguienteClick()
{
    if (CheckBoxMultiOperador->isChecked()) {
        if (Edit1->text().isEmpty()) {
            mWizard.dialogs().inform(this, CommonTexts::title,
                                     QStringLiteral("El campo del Operador1 no puede estar en blanco."),
                                     Dialogs::Icon::None);
            return;
        }
        mWizard.setMultiOperator(true);
    }
    close();
    CabrilloWizard::showPage(mWizard.form3());
}

void TForm2::resetOperators()
{
    CheckBoxMultiOperador->setChecked(false);
    // The toggle handler does the rest, but only when the box was ticked.
    CheckBoxMultiOperadorClick(false);
}

void TForm2::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Closed here rather than in the first page's button handler, so it goes away whichever way
    // this page gets shown.
    mWizard.form1()->close();
}
