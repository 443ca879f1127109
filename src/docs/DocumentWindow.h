// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "docs/DocumentCatalog.h"

#include <QUrl>
#include <QWidget>

class QWebEngineView;

// A window that shows one reference document from the web site in an
// embedded web view. It is created once and reused: every time it goes from
// hidden to shown it loads its document again; while it is on screen a new
// request only brings it to the front.
class DocumentWindow : public QWidget
{
    Q_OBJECT
public:
    enum class Placement { CentreOnDesktop, Maximised };

    DocumentWindow(DocumentCatalog::Document document, const QString &host, Placement placement,
                   QWidget *parent = nullptr);

    DocumentCatalog::Document document() const { return mDocument; }
    QUrl address() const { return mAddress; }
    // The window's web view, made on first use.
    QWebEngineView *view();

    // Shows the window, or raises it when it is already visible.
    void showDocument();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void centreOnDesktop();

    DocumentCatalog::Document mDocument;
    QUrl mAddress;
    Placement mPlacement;
    QWebEngineView *mView = nullptr;
};
