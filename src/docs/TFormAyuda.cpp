// SPDX-License-Identifier: GPL-3.0-or-later
#include "TFormAyuda.h"

// Binds the base window to the manual and has it open maximised.
TFormAyuda::TFormAyuda(const QString &host, QWidget *parent)
    : DocumentWindow(DocumentCatalog::Document::Manual, host, Placement::Maximised, parent)
{
    setObjectName(QStringLiteral("TFormAyuda"));
}
