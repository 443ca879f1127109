// SPDX-License-Identifier: GPL-3.0-or-later
#include "TFormFrecuencias.h"

// Binds the base window to the frequencies document and has it open centred, not maximised.
TFormFrecuencias::TFormFrecuencias(const QString &host, QWidget *parent)
    : DocumentWindow(DocumentCatalog::Document::Frequencies, host, Placement::CentreOnDesktop, parent)
{
    setObjectName(QStringLiteral("TFormFrecuencias"));
}
