// SPDX-License-Identifier: GPL-3.0-or-later
#include "DocumentWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <QWebEngineSettings>
#include <QWebEngineView>

DocumentWindow::DocumentWindow(DocumentCatalog::Document document, const QString &host,
                               Placement placement, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , mDocument(document)
    , mAddress(DocumentCatalog::remoteAddress(host, document))
    , mPlacement(placement)
{
    setWindowTitle(DocumentCatalog::entry(document).windowCaption);

    // The web view, heavy to set up, is made when the window first shows.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    resize(716, 446);
}

QWebEngineView *DocumentWindow::view()
{
    if (!mView) {
        mView = new QWebEngineView(this);
        // Two of the documents on the web site are PDFs: show them in the
        // view with the browser's own viewer instead of offering a download.
        mView->settings()->setAttribute(QWebEngineSettings::PluginsEnabled, true);
        mView->settings()->setAttribute(QWebEngineSettings::PdfViewerEnabled, true);
        layout()->addWidget(mView);
    }
    return mView;
}

void DocumentWindow::showDocument()
{
    if (isVisible()) {
        // Already open beside the main window: no new load, just come forward.
        if (isMinimized())
            setWindowState(windowState() & ~Qt::WindowMinimized);
        raise();
        activateWindow();
        return;
    }
    if (mPlacement == Placement::Maximised) {
        showMaximized();
    } else {
        centreOnDesktop();
        show();
    }
    raise();
    activateWindow();
}

void DocumentWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system (a restore from
    // the task bar); only a showing asked for by the program loads again.
    if (!event->spontaneous())
        view()->setUrl(mAddress);
}

void DocumentWindow::centreOnDesktop()
{
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // Never larger than the screen can show, title bar included.
    const QRect area = screen->availableGeometry();
    const QSize frameExtra = frameGeometry().size() - size();
    const QSize titleBar = frameExtra.isEmpty() ? QSize(16, 40) : frameExtra;
    resize(size().boundedTo(area.size() - titleBar));
    QRect frame = frameGeometry();
    frame.moveCenter(area.center());
    move(std::max(frame.left(), area.left()), std::max(frame.top(), area.top()));
}
