// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "docs/DocumentCatalog.h"

#include <QObject>
#include <QUrl>

#include <functional>

class AppSettings;
class Dialogs;
class DocumentWindow;
class LogSession;
class QTimer;
class QWidget;
class TAboutBox;
class TFormAyuda;
class TFormDivisiones;
class TFormFrecuencias;

// The commands of the menu "Ayuda". The main window creates one instance at
// start and keeps it (as a member or in a std::unique_ptr; it has no QObject
// parent). The three document windows and the about box are created here,
// hidden, as children of the main window, which deletes them.
//
// A document command tells the operator that a PDF reader is needed, shows
// the busy cursor on the main window and its log table until Timer3 ticks,
// and then shows the document from the web site while the server link is up,
// or asks the desktop to open the local PDF otherwise.
class DocumentCommands : public QObject
{
    Q_OBJECT
public:
    using OpenLocal = std::function<void(const QUrl &)>;

    DocumentCommands(QWidget *mainWindow, QWidget *logTable, Dialogs &dialogs, AppSettings &settings,
                     QTimer *timer3, const LogSession &session, OpenLocal openLocal = defaultOpenLocal());
    ~DocumentCommands() override;

    void showHelp();
    void showDivisions();
    void showFrequencies();
    void showAbout();

    TFormAyuda *formAyuda() const { return mFormAyuda; }
    TFormDivisiones *formDivisiones() const { return mFormDivisiones; }
    TFormFrecuencias *formFrecuencias() const { return mFormFrecuencias; }
    TAboutBox *aboutBox() const { return mAboutBox; }

    // QDesktopServices::openUrl, the desktop's "open" action.
    static OpenLocal defaultOpenLocal();

private:
    void runDocumentCommand(DocumentCatalog::Document document, DocumentWindow *window);
    void restoreCursors();

    QWidget *mMainWindow;
    QWidget *mLogTable;
    Dialogs &mDialogs;
    AppSettings &mSettings;
    QTimer *mTimer3;
    const LogSession &mSession;
    OpenLocal mOpenLocal;

    TAboutBox *mAboutBox = nullptr;
    TFormDivisiones *mFormDivisiones = nullptr;
    TFormFrecuencias *mFormFrecuencias = nullptr;
    TFormAyuda *mFormAyuda = nullptr;
};
