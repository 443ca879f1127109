#include "TFormFrecuencias.h"

TFormFrecuencias::TFormFrecuencias(const QString &host, QWidget *parent)
    : DocumentWindow(DocumentCatalog::Document::Frequencies, host, Placement::CentreOnDesktop, parent)
{
    setObjectName(QStringLiteral("TFormFrecuencias"));
}
