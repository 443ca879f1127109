// SPDX-License-Identifier: GPL-3.0-or-later
#include "IdentityDialog.h"

#include "model/CharFilter.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// Builds a small modal dialog that asks for a log name and the user's own call sign. The caller
// supplies a rule for each field, holding the accepted characters and the refusal text, and a
// CharFilter on the field receives it. The Aceptar button and the callbacks given to both filters
// end in the same handler, so accepting has one path.
bool IdentityDialog::isLetterOrDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'Ñ'
           || c == u'ñ';
}

IdentityDialog::IdentityDialog(QWidget *parent, Dialogs &dialogs, const QString &objectName, const QString &title,
                               const FieldRule &name, const FieldRule &call)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                         | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , mDialogs(dialogs)
{
    setObjectName(objectName);
    setWindowTitle(title);
    setModal(true);
    // Children are placed by pixel without a layout, so the size and the geometries belong
    // together: the fields end at 130 + 110 = 240 of 260.
    setFixedSize(260, 150);

    auto *nameLabel = new QLabel(QStringLiteral("NOMBRE LOG:"), this);
    nameLabel->setGeometry(16, 16, 110, 16);
    EditActivacionN = new QLineEdit(this);
    EditActivacionN->setObjectName(QStringLiteral("EditActivacionN"));
    EditActivacionN->setGeometry(130, 13, 110, 22);
    // QLineEdit cuts longer pasted text to this length as well.
    EditActivacionN->setMaxLength(12);
    EditActivacionN->setToolTip(QStringLiteral("Introduce el nombre de la Activación sin guiones ni espacios."));

    auto *callLabel = new QLabel(QStringLiteral("TU INDICATIVO:"), this);
    callLabel->setGeometry(16, 52, 110, 16);
    EditActivadorN = new QLineEdit(this);
    EditActivadorN->setObjectName(QStringLiteral("EditActivadorN"));
    EditActivadorN->setGeometry(130, 49, 110, 22);
    EditActivadorN->setMaxLength(13);
    EditActivadorN->setToolTip(QStringLiteral("Introduce tu Indicativo sin espacios ni guiones."));

    ButtonAceptarN = new QPushButton(QStringLiteral("Aceptar"), this);
    ButtonAceptarN->setObjectName(QStringLiteral("ButtonAceptarN"));
    ButtonAceptarN->setGeometry(40, 100, 80, 28);
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter in a line edit would
    // then click one of them.
    ButtonAceptarN->setAutoDefault(false);
    ButtonCancelarN = new QPushButton(QStringLiteral("Cancelar"), this);
    ButtonCancelarN->setObjectName(QStringLiteral("ButtonCancelarN"));
    ButtonCancelarN->setGeometry(140, 100, 80, 28);
    ButtonCancelarN->setAutoDefault(false);
    connect(ButtonAceptarN, &QPushButton::clicked, this, [this] { ButtonAceptarNClick(); });
    connect(ButtonCancelarN, &QPushButton::clicked, this, [this] { ButtonCancelarNClick(); });

    // The callback captures this, so it must not run after the dialog is gone.
    new CharFilter(EditActivacionN, dialogs, name.accepts, name.refusal, [this] { ButtonAceptarNClick(); });
    new CharFilter(EditActivadorN, dialogs, call.accepts, call.refusal, [this] { ButtonAceptarNClick(); });
}
