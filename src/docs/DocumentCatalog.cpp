// SPDX-License-Identifier: GPL-3.0-or-later
#include "DocumentCatalog.h"

#include <QDir>

namespace DocumentCatalog {

const Entry &entry(Document document)
{
    // The entries are static because the function returns a reference: each is built on the first
    // call and stays valid afterwards, so callers may keep the reference.
    static const Entry manual{
        QStringLiteral("Para ver el manual necesitas tener instalado en tu ordenador un lector de PDF."),
        QStringLiteral("/documentos/Quirvo+Dex/AyudaQuirvo+Dex.html"),
        QStringLiteral("Ayuda Quirvo+Dex"),
        QStringLiteral("Ayuda.pdf"),
    };
    static const Entry divisions{
        QStringLiteral("Para ver la Tabla de Divisiones necesitas tener instalado en tu ordenador un lector de PDF."),
        QStringLiteral("/documentos/Divisiones.pdf"),
        QStringLiteral("Divisiones"),
        QStringLiteral("DIVISIONES.pdf"),
    };
    static const Entry frequencies{
        QStringLiteral("Para ver la Tabla de Frecuencias necesitas tener instalado en tu ordenador un lector de PDF."),
        QStringLiteral("/documentos/frecuencias.pdf"),
        QStringLiteral("Frecuencias 27 Mhz"),
        QStringLiteral("TABLA DE FRECUENCIAS 11 METROS.pdf"),
    };
    switch (document) {
    case Document::Manual:
        return manual;
    case Document::Divisions:
        return divisions;
    // Leaves the switch for the return at the end, so that every path returns an entry, even for a
    // value outside the enumeration.
    case Document::Frequencies:
        break;
    }
    return frequencies;
}

QString hostKey()
{
    return QStringLiteral("docs/host");
}

QString defaultHost()
{
    // Until the web site is configured, look on this computer: a folder
    // served with "python3 -m http.server --bind 127.0.0.1" answers here.
    return QStringLiteral("127.0.0.1:8000");
}

QUrl remoteAddress(const QString &host, Document document)
{
    // Plain joining works because each remotePath begins with a slash; a new entry needs one too,
    // or its path would run into the host or port.
    return QUrl(QStringLiteral("http://") + host + entry(document).remotePath);
}

QUrl localAddress(const QString &installFolder, Document document)
{
    // fromLocalFile() takes a plain file path, so names with spaces, like that of the frequency
    // table, need no escaping in the entry.
    return QUrl::fromLocalFile(QDir(installFolder).filePath(entry(document).localFileName));
}

} // namespace DocumentCatalog
