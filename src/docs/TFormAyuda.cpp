#include "TFormAyuda.h"

TFormAyuda::TFormAyuda(const QString &host, QWidget *parent)
    : DocumentWindow(DocumentCatalog::Document::Manual, host, Placement::Maximised, parent)
{
    setObjectName(QStringLiteral("TFormAyuda"));
}
