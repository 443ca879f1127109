// SPDX-License-Identifier: GPL-3.0-or-later
#include "IdentityDialog.h"

#include "widgets/CharFilter.h"
#include "widgets/DialogSize.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

// Builds the dialog in one pass: fields, buttons, layouts, fixed size, then connections and key
// filters. A click on accept and Enter in either field end in the same virtual handler, so
// checking the input and closing the dialog are left to the derived class. That class also passes
// a rule for each field, for which the letter-and-digit test here can serve.
bool IdentityDialog::isLetterOrDigit(QChar c)
{
    // Fixed ranges, because QChar's own letter test would also take "É" or "Ç".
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

    EditActivacionN = new QLineEdit(this);
    EditActivacionN->setObjectName(QStringLiteral("EditActivacionN"));
    // The limit holds for setText() as well: a longer name set by the program is cut to 12
    // characters.
    EditActivacionN->setMaxLength(12);
    EditActivacionN->setToolTip(QStringLiteral("Introduce el nombre de la Activación sin guiones ni espacios."));
    // The sample is 12 characters long, as many as the field takes; a larger font widens the field
    // beyond 110.
    EditActivacionN->setMinimumWidth(std::max(110, DialogSize::textRoom(EditActivacionN, QStringLiteral("30MONTSERRAT"))));
    auto *nameLabel = new QLabel(QStringLiteral("NOMBRE LOG:"), this);
    nameLabel->setBuddy(EditActivacionN);

    EditActivadorN = new QLineEdit(this);
    EditActivadorN->setObjectName(QStringLiteral("EditActivadorN"));
    EditActivadorN->setMaxLength(13);
    EditActivadorN->setToolTip(QStringLiteral("Introduce tu Indicativo sin espacios ni guiones."));
    EditActivadorN->setMinimumWidth(std::max(110, DialogSize::textRoom(EditActivadorN, QStringLiteral("30KUX002/QRP"))));
    auto *callLabel = new QLabel(QStringLiteral("TU INDICATIVO:"), this);
    callLabel->setBuddy(EditActivadorN);

    ButtonAceptarN = new QPushButton(QStringLiteral("Aceptar"), this);
    ButtonAceptarN->setObjectName(QStringLiteral("ButtonAceptarN"));
    DialogSize::atLeast(ButtonAceptarN, QSize(80, 28));
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter could then press one
    // of them. Enter in the fields is left to the key filters.
    ButtonAceptarN->setAutoDefault(false);
    ButtonCancelarN = new QPushButton(QStringLiteral("Cancelar"), this);
    ButtonCancelarN->setObjectName(QStringLiteral("ButtonCancelarN"));
    DialogSize::atLeast(ButtonCancelarN, QSize(80, 28));
    ButtonCancelarN->setAutoDefault(false);

    auto *fields = new QGridLayout;
    fields->setHorizontalSpacing(8);
    fields->setVerticalSpacing(12);
    fields->addWidget(nameLabel, 0, 0);
    fields->addWidget(EditActivacionN, 0, 1);
    fields->addWidget(callLabel, 1, 0);
    fields->addWidget(EditActivadorN, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(20);
    buttons->addStretch();
    buttons->addWidget(ButtonAceptarN);
    buttons->addWidget(ButtonCancelarN);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 13, 16, 16);
    layout->addLayout(fields);
    layout->addStretch();
    layout->addLayout(buttons);
    // Comes after all controls and layouts are in place, since the size is computed from them once
    // and then fixed.
    DialogSize::fixToContents(this, QSize(260, 150));

    // The lambda makes the virtual call at click time, when the derived object is complete; the
    // handler is pure virtual here and must not be called during construction.
    connect(ButtonAceptarN, &QPushButton::clicked, this, [this] { ButtonAceptarNClick(); });
    connect(ButtonCancelarN, &QPushButton::clicked, this, [this] { ButtonCancelarNClick(); });

    // Each filter is a child of its field, which deletes it. The rules are copied, so the caller's
    // may be temporary, but accepts must hold a function: the filter calls it without a test.
    new CharFilter(EditActivacionN, dialogs, name.accepts, name.refusal, [this] { ButtonAceptarNClick(); });
    new CharFilter(EditActivadorN, dialogs, call.accepts, call.refusal, [this] { ButtonAceptarNClick(); });
}
