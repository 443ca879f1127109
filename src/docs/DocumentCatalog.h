// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QUrl>

// The reference documents of the menu "Ayuda": what the operator is told
// before one opens, where it lies on the document web site and which PDF in
// the installation folder stands in for it while no server session is open.
namespace DocumentCatalog {

enum class Document { Manual, Divisions, Frequencies };

struct Entry {
    QString prompt;        // shown before the document opens
    QString remotePath;    // path on the document web host
    QString windowCaption; // caption of the web-view window
    QString localFileName; // PDF in the installation folder
};

const Entry &entry(Document document);

// Settings key of the document web host, and the host used when the
// settings file names none.
QString hostKey();
QString defaultHost();

// "http://" + host + the document's path. The host may carry a port.
QUrl remoteAddress(const QString &host, Document document);

// The local PDF, as a file URL for the desktop's "open" service.
QUrl localAddress(const QString &installFolder, Document document);

} // namespace DocumentCatalog
