// SPDX-License-Identifier: GPL-3.0-or-later
// qd-docview: opens one reference document in the program's own web-view
// window, as the menu "Ayuda" does during a server session, and optionally
// saves a picture of the screen once the page has loaded.
//
//   qd-docview [--settings=<ini>] [--document=manual|divisions|frequencies]
//              [--screenshot=<file.png>]
//
// The document host comes from the settings file (docs/host).

#include "model/AppSettings.h"
#include "model/Dialogs.h"
#include "model/LogSession.h"
#include "docs/DocumentCommands.h"
#include "docs/TFormAyuda.h"
#include "docs/TFormDivisiones.h"
#include "docs/TFormFrecuencias.h"

#include <QApplication>
#include <QMainWindow>
#include <QScreen>
#include <QTableView>
#include <QTimer>
#include <QWebEngineView>

#include <cstdio>
#include <unistd.h>

namespace {

// Answers every box with its first button and prints its text instead.
class PrintingDialogs : public Dialogs
{
public:
    Answer message(QWidget *, const QString &caption, const QString &text, Icon,
                   Buttons buttons) override
    {
        std::printf("[%s] %s\n", qPrintable(caption), qPrintable(text));
        return buttons == Buttons::YesNo ? Answer::Yes : Answer::Ok;
    }
    QString openFileName(QWidget *, const QString &, const QString &, const QString &) override
    {
        return {};
    }
    QString saveFileName(QWidget *, const QString &, const QString &, const QString &,
                         const QString &) override
    {
        return {};
    }
    bool print(QWidget *, QPrinter *) override { return false; }
};

QString option(const QStringList &args, const QString &name, const QString &fallback = {})
{
    const QString prefix = QStringLiteral("--") + name + u'=';
    for (const QString &arg : args) {
        if (arg.startsWith(prefix))
            return arg.mid(prefix.size());
    }
    return fallback;
}

} // namespace

int main(int argc, char **argv)
{
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    const QStringList args = app.arguments();

    AppSettings settings(AppSettings::pathFor(args));
    PrintingDialogs dialogs;
    QMainWindow stand;
    auto *table = new QTableView(&stand);
    stand.setCentralWidget(table);
    QTimer timer3;
    timer3.setInterval(5000);
    // As during a server session: the documents come from the web site.
    LogSession session;
    session.setConnected(LogSession::yes);
    DocumentCommands commands(&stand, table, dialogs, settings, &timer3, session);

    const QString document = option(args, QStringLiteral("document"), QStringLiteral("manual"));
    DocumentWindow *window = commands.formAyuda();
    if (document == QLatin1String("divisions"))
        window = commands.formDivisiones();
    else if (document == QLatin1String("frequencies"))
        window = commands.formFrecuencias();
    else if (document != QLatin1String("manual")) {
        std::fprintf(stderr, "qd-docview: unknown document %s\n", qPrintable(document));
        return 2;
    }

    const QString screenshot = option(args, QStringLiteral("screenshot"));
    int status = 0;
    if (!screenshot.isEmpty()) {
        QObject::connect(window->view(), &QWebEngineView::loadFinished, &app, [&](bool ok) {
            std::printf("%s: %s\n", qPrintable(window->address().toString()),
                        ok ? "loaded" : "load failed");
            status = ok ? 0 : 1;
            // Give the page a moment to be painted before the picture.
            QTimer::singleShot(1500, &app, [&] {
                const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
                if (!screen.save(screenshot))
                    status = 1;
                app.quit();
            });
        });
        // A page that never arrives must not keep the program waiting.
        QTimer::singleShot(60000, &app, [&] {
            std::fprintf(stderr, "qd-docview: no page after 60 s\n");
            status = 1;
            app.quit();
        });
    }

    if (document == QLatin1String("divisions"))
        commands.showDivisions();
    else if (document == QLatin1String("frequencies"))
        commands.showFrequencies();
    else
        commands.showHelp();

    const int rc = app.exec();
    return rc ? rc : status;
}
