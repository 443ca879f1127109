// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>

class Dialogs;

// The application object: an error that escapes an event handler is shown
// and the program runs on. The program's own errors keep their text; those
// of the system library (no memory, a system call refused) are told in
// Spanish with the command that failed.
class Application : public QApplication
{
    Q_OBJECT
public:
    Application(int &argc, char **argv);

    void setDialogs(Dialogs *dialogs) { mDialogs = dialogs; }
    bool notify(QObject *receiver, QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    // Shows text as an escaped error; used by notify() and by tests.
    void reportEscapedError(const QString &text);

    // The name of the command that an event gave (a menu entry, a button or
    // a shortcut), empty when it was none of those.
    static QString actionName(QObject *receiver);
    // What the user reads when an error of the system library ends a
    // command: "No se ha podido completar «Abrir...»: no hay memoria
    // suficiente."
    static QString failureText(const QString &action, const QString &reason);

    // Loads the toolkit's own Spanish texts (buttons, file dialogs).
    void installSpanishTranslations();

private:
    // What must be settled before the application object exists.
    static int &prepare(int &argc);
    // prepare() chose the GL integration for the window system.
    static inline bool sGlIntegrationSet = false;

    Dialogs *mDialogs = nullptr;
    bool mReporting = false;
};
