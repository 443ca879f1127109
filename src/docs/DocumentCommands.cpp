// SPDX-License-Identifier: GPL-3.0-or-later
#include "DocumentCommands.h"

#include "model/AppSettings.h"
#include "model/CommonTexts.h"
#include "model/Dialogs.h"
#include "model/LogSession.h"
#include "docs/TAboutBox.h"
#include "docs/TFormAyuda.h"
#include "docs/TFormDivisiones.h"
#include "docs/TFormFrecuencias.h"

#include <QDesktopServices>
#include <QTimer>
#include <QWidget>

using DocumentCatalog::Document;

// The dialogs, settings, timer and session come from the caller. An empty openLocal selects the
// desktop's own opener; passing a function replaces it, for example to observe which file would be
// opened.
DocumentCommands::DocumentCommands(QWidget *mainWindow, QWidget *logTable, Dialogs &dialogs,
                                   AppSettings &settings, QTimer *timer3, const LogSession &session,
                                   OpenLocal openLocal)
    : mMainWindow(mainWindow)
    , mLogTable(logTable)
    , mDialogs(dialogs)
    , mSettings(settings)
    , mTimer3(timer3)
    , mSession(session)
    , mOpenLocal(openLocal ? std::move(openLocal) : defaultOpenLocal())
{
    // Read once, here: the three document windows receive this host, and nothing in this class
    // passes a later change of the setting on to them.
    const QString host = mSettings.value(DocumentCatalog::hostKey(), DocumentCatalog::defaultHost())
                             .toString();

    // Same order as the program creates its other windows.
    mAboutBox = new TAboutBox(mainWindow);
    mFormDivisiones = new TFormDivisiones(host, mainWindow);
    mFormFrecuencias = new TFormFrecuencias(host, mainWindow);
    mFormAyuda = new TFormAyuda(host, mainWindow);

    // Every timeout of this timer resets the cursors, whoever started it.
    connect(mTimer3, &QTimer::timeout, this, &DocumentCommands::restoreCursors);
}

DocumentCommands::~DocumentCommands() = default;

DocumentCommands::OpenLocal DocumentCommands::defaultOpenLocal()
{
    return [](const QUrl &url) { QDesktopServices::openUrl(url); };
}

void DocumentCommands::showHelp()
{
    runDocumentCommand(Document::Manual, mFormAyuda);
}

void DocumentCommands::showDivisions()
{
    runDocumentCommand(Document::Divisions, mFormDivisiones);
}

void DocumentCommands::showFrequencies()
{
    runDocumentCommand(Document::Frequencies, mFormFrecuencias);
}

void DocumentCommands::showAbout()
{
    mAboutBox->showCentred();
}

void DocumentCommands::runDocumentCommand(Document document, DocumentWindow *window)
{
    mDialogs.inform(mMainWindow, CommonTexts::title, DocumentCatalog::entry(document).prompt,
                    Dialogs::Icon::Question);

    // Opening a viewer or a browser takes a moment; Timer3 gives the cursor
    // back whatever the document does.
    mMainWindow->setCursor(Qt::BusyCursor);
    // Set on the table as well as on the window: a widget with a cursor of its own, as the table
    // has after restoreCursors(), does not follow its parent's.
    mLogTable->setCursor(Qt::BusyCursor);
    // Starting a timer that is already running begins its interval anew, so a second command soon
    // after the first keeps the busy cursor for a full interval.
    mTimer3->start();

    if (mSession.isConnected())
        window->showDocument();
    else
        mOpenLocal(DocumentCatalog::localAddress(mSettings.installFolder(), document));
}

void DocumentCommands::restoreCursors()
{
    // Both get the arrow, whatever cursor they had before the command.
    mMainWindow->setCursor(Qt::ArrowCursor);
    mLogTable->setCursor(Qt::ArrowCursor);
    // Stopped here so that a repeating timer acts once for each command, not over and over.
    mTimer3->stop();
}
