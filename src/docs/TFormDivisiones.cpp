// SPDX-License-Identifier: GPL-3.0-or-later
#include "TFormDivisiones.h"

// Binds the base window to the divisions document and has it open centred, not maximised.
TFormDivisiones::TFormDivisiones(const QString &host, QWidget *parent)
    : DocumentWindow(DocumentCatalog::Document::Divisions, host, Placement::CentreOnDesktop, parent)
{
    setObjectName(QStringLiteral("TFormDivisiones"));
}
