// SPDX-License-Identifier: GPL-3.0-or-later
#include "TForm1.h"

#include "CabrilloWizard.h"
#include "TForm2.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Builds the opening page of the wizard and turns its two buttons into a step out or a step
// onward. Cancelling closes this dialog, while continuing asks the CabrilloWizard for its second
// page and has it shown; no answer is gathered on the way. The page keeps only a reference to the
// wizard, which therefore has to outlive it.
TForm1::TForm1(CabrilloWizard &wizard, QWidget *parent)
    : QDialog(parent)
    , mWizard(wizard)
{
    setObjectName(QStringLiteral("TForm1"));
    setWindowTitle(QStringLiteral("Asistente \"Cabrillo\""));

    ButtonCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    ButtonCancelar->setObjectName(QStringLiteral("ButtonCancelar"));
    // Without auto-default, Enter presses "Continuar" even while this button has the focus.
    ButtonCancelar->setAutoDefault(false);
    ButtonContinuar = new QPushButton(QStringLiteral("Continuar"), this);
    ButtonContinuar->setObjectName(QStringLiteral("ButtonContinuar"));
    ButtonContinuar->setDefault(true);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonCancelar);
    buttons->addWidget(ButtonContinuar);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->addWidget(new QLabel(QStringLiteral("Este asistente le guiará para completar la información"), this));
    layout->addWidget(new QLabel(QStringLiteral("necesaria y crear el archivo \"Cabrillo\"."), this));
    layout->addSpacing(16);
    layout->addLayout(buttons);
    // The layout holds the dialog at its size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(ButtonCancelar, &QPushButton::clicked, this, &TForm1::ButtonCancelarClick);
    connect(ButtonContinuar, &QPushButton::clicked, this, &TForm1::ButtonContinuarClick);
}

void TForm1::ButtonCancelarClick()
{
    close();
}

void TForm1::ButtonContinuarClick()
{
    // TForm2 closes this page as it comes up.
    CabrilloWizard::showPage(mWizard.form2());
}
