#pragma once

#include <QApplication>

class Dialogs;

// The application object: an error that escapes an event handler is shown
// with its own text and the program runs on.
class Application : public QApplication
{
    Q_OBJECT
public:
    Application(int &argc, char **argv);

    void setDialogs(Dialogs *dialogs) { mDialogs = dialogs; }
    bool notify(QObject *receiver, QEvent *event) override;

    // Shows text as an escaped error; used by notify() and by tests.
    void reportEscapedError(const QString &text);

    // Loads the toolkit's own Spanish texts (buttons, file dialogs).
    void installSpanishTranslations();

private:
    // What must be settled before the application object exists.
    static int &prepare(int &argc);

    Dialogs *mDialogs = nullptr;
    bool mReporting = false;
};
