// SPDX-License-Identifier: GPL-3.0-or-later
// The commands of the menu "Ayuda": the prompt, the busy cursor and Timer3,
// the local PDF while not connected, the web-view windows while connected,
// and the about box.

#include "ScriptedDialogs.h"
#include "model/AppSettings.h"
#include "docs/DocumentCommands.h"
#include "model/LogSession.h"
#include "docs/TAboutBox.h"
#include "docs/TFormAyuda.h"
#include "docs/TFormDivisiones.h"
#include "docs/TFormFrecuencias.h"

#include <QApplication>
#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QTableView>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>

#include <memory>

namespace {

enum Command { Help, Divisions, Frequencies };

// A web server on 127.0.0.1 that answers every GET with a small page and
// remembers the paths asked for. "no-store" keeps the web view from serving
// a second showing out of its cache.
class DocumentHost : public QObject
{
public:
    DocumentHost()
    {
        connect(&mServer, &QTcpServer::newConnection, this, &DocumentHost::accept);
        // Port 0 lets the system pick a free port, so parallel runs do not collide; host() reads
        // the chosen one back.
        QVERIFY(mServer.listen(QHostAddress::LocalHost, 0));
    }
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(mServer.serverPort()); }
    // Counts the requests whose head has arrived in full, by exact path.
    int requestsFor(const QString &path) const { return int(mPaths.count(path)); }

private:
    static QByteArray onePagePdf()
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        QPainter painter(&writer);
        painter.drawText(QPointF(100, 100), QStringLiteral("Divisiones"));
        // Ending the painter completes the PDF in the buffer; the bytes must not be returned
        // before that.
        painter.end();
        return bytes;
    }

    void accept()
    {
        // Takes every waiting connection, as several may have come in by the time this runs.
        while (QTcpSocket *socket = mServer.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
            // Without this the sockets would pile up until the server itself is destroyed.
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }
    void answer(QTcpSocket *socket)
    {
        // A request can arrive in pieces, so they are gathered per socket until the empty line
        // that ends the head.
        QByteArray &buffer = mBuffers[socket];
        buffer += socket->readAll();
        if (!buffer.contains("\r\n\r\n"))
            return;
        // "GET /documentos/Divisiones.pdf HTTP/1.1" splits into three parts, and the second one is
        // the path.
        const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
        // This ends the life of what the reference buffer points to. The request line was copied
        // out before, and buffer must not be used below.
        mBuffers.remove(socket);
        const QString path = requestLine.size() >= 2 ? QString::fromUtf8(requestLine.at(1)) : QString();
        // Noted before the answer goes out, so a page that has finished loading is already
        // counted.
        mPaths.append(path);
        const bool pdf = path.endsWith(QLatin1String(".pdf"));
        const QByteArray body = pdf ? onePagePdf() : QByteArray("<html><body><h1>Documento</h1></body></html>");
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: "
                      + QByteArray(pdf ? "application/pdf" : "text/html; charset=utf-8")
                      + "\r\nCache-Control: no-store\r\nConnection: close\r\nContent-Length: "
                      + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        // Closes only after the pending bytes are written. Every request therefore comes on a
        // connection of its own.
        socket->disconnectFromHost();
    }

    QTcpServer mServer;
    QStringList mPaths;
    // Heads not yet complete, by socket.
    QHash<QTcpSocket *, QByteArray> mBuffers;
};

// Records, for every message box, what had already happened when it opened.
class RecordingDialogs : public ScriptedDialogs
{
public:
    // Hides the member of the same name in ScriptedDialogs and takes no argument. The base class's
    // reset() does not clear it, so init does that separately.
    std::function<void()> onMessage;
    Answer message(QWidget *parent, const QString &caption, const QString &text, Icon icon,
                   Buttons buttons) override
    {
        // Runs before the base class records the box, so this one is not yet in shown.
        if (onMessage)
            onMessage();
        return ScriptedDialogs::message(parent, caption, text, icon, buttons);
    }
};

// Runs the event loop until done() holds. A hang is ended by the test
// runner's own time-out, not here.
template<typename Pred>
void waitUntil(Pred done)
{
    // qWait handles events while it waits, which lets the web server, the timers and the web view
    // make progress.
    while (!done())
        QTest::qWait(10);
}

} // namespace

class TestDocumentCommands : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init before and cleanup after every test function, and for each data row anew.
    void init();
    void cleanup();

    void promptComesFirst_data();
    void promptComesFirst();
    void localDocumentWhileNotConnected_data();
    void localDocumentWhileNotConnected();
    void webWindowWhileConnected_data();
    void webWindowWhileConnected();
    void visibleWindowIsNotLoadedAgain();
    void afterDisconnectingTheLocalDocumentOpens();
    void busyCursorUntilTimer3Ticks_data();
    void busyCursorUntilTimer3Ticks();
    void aboutBox();

private:
    void run(Command command);
    DocumentWindow *windowFor(Command command) const;

    std::unique_ptr<QTemporaryDir> mDir;
    std::unique_ptr<AppSettings> mSettings;
    std::unique_ptr<DocumentHost> mHost;
    QWidget *mMain = nullptr;
    QTableView *mTable = nullptr;
    QTimer *mTimer3 = nullptr;
    // The dialogs, the session and the opened addresses live as long as the test object, unlike
    // the pointers around them, so init has to put them back to their starting state.
    RecordingDialogs mDialogs;
    LogSession mSession;
    QList<QUrl> mOpened;
    DocumentCommands *mCommands = nullptr;
};

void TestDocumentCommands::init()
{
    mDir = std::make_unique<QTemporaryDir>();
    QVERIFY(mDir->isValid());
    mHost = std::make_unique<DocumentHost>();
    // Kept in the temporary folder, so no settings of the user are read or changed.
    mSettings = std::make_unique<AppSettings>(mDir->filePath(QStringLiteral("quirvodex.ini")));
    // Local documents are looked for here. The PDFs are not put there: the tests check only which
    // address is handed over.
    mSettings->setValue(AppSettings::installFolderKey(), mDir->path());
    mSettings->setValue(QStringLiteral("docs/host"), mHost->host());

    mMain = new QWidget;
    // Table and timer are children of the main window and are deleted with it.
    mTable = new QTableView(mMain);
    mTimer3 = new QTimer(mMain);
    // Set but not started, so a running timer later on is the work of a command.
    mTimer3->setInterval(5000);
    mDialogs.reset();
    mDialogs.onMessage = nullptr;
    mSession.setConnected(LogSession::no);
    mOpened.clear();
    // The last argument takes the place of the system's opener: addresses are collected and no PDF
    // reader starts.
    mCommands = new DocumentCommands(
        mMain, mTable, mDialogs, *mSettings, mTimer3, mSession,
        [this](const QUrl &url) { mOpened.append(url); });
}

void TestDocumentCommands::cleanup()
{
    // Goes first, while the window, table, timer and settings it was given still exist.
    delete mCommands;
    mCommands = nullptr;
    delete mMain; // takes the document windows and the about box with it
    mMain = nullptr;
    mSettings.reset();
    // After the windows, so no web view is left that could still ask the server. The folder goes
    // last because the settings file lies in it.
    mHost.reset();
    mDir.reset();
}

void TestDocumentCommands::run(Command command)
{
    switch (command) {
    case Help:
        mCommands->showHelp();
        break;
    case Divisions:
        mCommands->showDivisions();
        break;
    case Frequencies:
        mCommands->showFrequencies();
        break;
    }
}

DocumentWindow *TestDocumentCommands::windowFor(Command command) const
{
    switch (command) {
    case Help:
        return mCommands->formAyuda();
    case Divisions:
        return mCommands->formDivisiones();
    case Frequencies:
        // Leaves the switch for the return below, so the function returns a window on every path.
        break;
    }
    return mCommands->formFrecuencias();
}

void TestDocumentCommands::promptComesFirst_data()
{
    // The command travels as an int and is cast back in the test.
    QTest::addColumn<int>("command");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QString>("prompt");

    const QString manual = QStringLiteral(
        "Para ver el manual necesitas tener instalado en tu ordenador un lector de PDF.");
    const QString divisions = QStringLiteral("Para ver la Tabla de Divisiones necesitas tener "
                                             "instalado en tu ordenador un lector de PDF.");
    const QString frequencies = QStringLiteral("Para ver la Tabla de Frecuencias necesitas tener "
                                               "instalado en tu ordenador un lector de PDF.");
    QTest::newRow("manual, local") << int(Help) << false << manual;
    QTest::newRow("manual, web") << int(Help) << true << manual;
    QTest::newRow("divisions, local") << int(Divisions) << false << divisions;
    QTest::newRow("divisions, web") << int(Divisions) << true << divisions;
    QTest::newRow("frequencies, local") << int(Frequencies) << false << frequencies;
    QTest::newRow("frequencies, web") << int(Frequencies) << true << frequencies;
}

void TestDocumentCommands::promptComesFirst()
{
    QFETCH(int, command);
    QFETCH(bool, connected);
    QFETCH(QString, prompt);

    mSession.setConnected(connected ? LogSession::yes : LogSession::no);
    // Starts as true, so the check below also fails if the hook never ran.
    bool documentAlreadyShown = true;
    mDialogs.onMessage = [&] {
        // Looks at both ways a document can appear, whichever one this row should take.
        documentAlreadyShown = !mOpened.isEmpty() || windowFor(Command(command))->isVisible();
    };
    run(Command(command));

    const auto messages = mDialogs.messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.at(0).caption, QStringLiteral("Quirvo+Dex"));
    QCOMPARE(messages.at(0).text, prompt);
    QCOMPARE(messages.at(0).icon, Dialogs::Icon::Question);
    QCOMPARE(messages.at(0).buttons, Dialogs::Buttons::Ok);
    QVERIFY(!documentAlreadyShown);
    // ... and the document did open afterwards, whichever way.
    QCOMPARE(mOpened.size() + int(windowFor(Command(command))->isVisible()), 1);
}

void TestDocumentCommands::localDocumentWhileNotConnected_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("fileName");

    QTest::newRow("manual") << int(Help) << QStringLiteral("Ayuda.pdf");
    QTest::newRow("divisions") << int(Divisions) << QStringLiteral("DIVISIONES.pdf");
    QTest::newRow("frequencies") << int(Frequencies)
                                 << QStringLiteral("TABLA DE FRECUENCIAS 11 METROS.pdf");
}

void TestDocumentCommands::localDocumentWhileNotConnected()
{
    QFETCH(int, command);
    QFETCH(QString, fileName);

    // The session was set to not connected in init.
    run(Command(command));

    QCOMPARE(mOpened.size(), 1);
    QVERIFY(mOpened.at(0).isLocalFile());
    // The file names contain spaces, so the path is compared after decoding the URL.
    QCOMPARE(mOpened.at(0).toLocalFile(), mDir->filePath(fileName));
    QVERIFY(!mCommands->formAyuda()->isVisible());
    QVERIFY(!mCommands->formDivisiones()->isVisible());
    QVERIFY(!mCommands->formFrecuencias()->isVisible());
}

void TestDocumentCommands::webWindowWhileConnected_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("maximised");

    // The path is compared with what the server received, so the "+" has to arrive as it is and
    // not percent-encoded.
    QTest::newRow("manual") << int(Help) << QStringLiteral("Ayuda Quirvo+Dex")
                            << QStringLiteral("/documentos/Quirvo+Dex/AyudaQuirvo+Dex.html") << true;
    QTest::newRow("divisions") << int(Divisions) << QStringLiteral("Divisiones")
                               << QStringLiteral("/documentos/Divisiones.pdf") << false;
    QTest::newRow("frequencies") << int(Frequencies) << QStringLiteral("Frecuencias 27 Mhz")
                                 << QStringLiteral("/documentos/frecuencias.pdf") << false;
}

void TestDocumentCommands::webWindowWhileConnected()
{
    QFETCH(int, command);
    QFETCH(QString, caption);
    QFETCH(QString, path);
    QFETCH(bool, maximised);

    mSession.setConnected(LogSession::yes);
    // The window exists before its first showing, which lets the spy below be attached before
    // anything loads.
    DocumentWindow *window = windowFor(Command(command));
    const QUrl address(QStringLiteral("http://") + mHost->host() + path);

    QSignalSpy loaded(window->view(), &QWebEngineView::loadFinished);
    // The second pass shows a closed window again, which must load its address anew.
    for (int showing = 1; showing <= 2; ++showing) {
        run(Command(command));

        QVERIFY(mOpened.isEmpty());
        QVERIFY(window->isVisible());
        QCOMPARE(window->windowTitle(), caption);
        QCOMPARE(window->view()->url(), address);
        QCOMPARE(window->isMaximized(), maximised);
        if (!maximised) {
            // The size without the frame, while the centring below is measured with it.
            QCOMPARE(window->size(), QSize(716, 446));
            const QPoint centre = window->screen()->availableGeometry().center();
            // Centred by its frame, which is known only roughly before the
            // first showing.
            const QPoint off = window->frameGeometry().center() - centre;
            // Up to 4 pixels off on either axis is accepted; the message prints the real offset.
            QVERIFY2(qAbs(off.x()) <= 4 && qAbs(off.y()) <= 4, qPrintable(QDebug::toString(off)));
        }
        for (Command other : {Help, Divisions, Frequencies}) {
            // One command must not bring up the window of another.
            if (other != Command(command))
                QVERIFY(!windowFor(other)->isVisible());
        }
        // The address really reaches the web host, also after the window
        // was closed and shown again.
        waitUntil([&] { return mHost->requestsFor(path) == showing; });
        // Shown in the view (PDFs too), not handed over as a download.
        waitUntil([&] { return loaded.count() == showing; });
        // loadFinished carries a success flag; a page that ended in an error would also have
        // raised the count.
        QVERIFY(loaded.last().at(0).toBool());

        // Closing must only hide the window, since the next pass uses the same pointer.
        window->close();
        QVERIFY(!window->isVisible());
    }
}

void TestDocumentCommands::visibleWindowIsNotLoadedAgain()
{
    mSession.setConnected(LogSession::yes);
    DocumentWindow *divisions = mCommands->formDivisiones();
    QSignalSpy loaded(divisions->view(), &QWebEngineView::loadFinished);

    mCommands->showDivisions();
    waitUntil([&] { return loaded.count() == 1; });

    // A second call while the window is still showing: the prompt comes again, but the page must
    // stay as it is.
    mCommands->showDivisions();
    QVERIFY(divisions->isVisible());
    QCOMPARE(mDialogs.messages().size(), 2); // the prompt is shown every time

    // Another document goes through the same web host; by the time its page
    // has arrived a second load of the divisions would have shown up too.
    mCommands->showFrequencies();
    waitUntil([&] { return mHost->requestsFor(QStringLiteral("/documentos/frecuencias.pdf")) == 1; });
    QCOMPARE(mHost->requestsFor(QStringLiteral("/documentos/Divisiones.pdf")), 1);
    // The spy watches the divisions view only, so the frequencies page does not count here.
    QCOMPARE(loaded.count(), 1);
}

void TestDocumentCommands::afterDisconnectingTheLocalDocumentOpens()
{
    mSession.setConnected(LogSession::yes);
    mCommands->showDivisions();
    QVERIFY(mCommands->formDivisiones()->isVisible());
    QVERIFY(mOpened.isEmpty());

    // The web window is still open at this point; the choice must follow the session's state at
    // the time of the call, not the window.
    mSession.setConnected(LogSession::no); // "Desconectar"
    mCommands->showDivisions();
    QCOMPARE(mOpened.size(), 1);
    QCOMPARE(mOpened.at(0).toLocalFile(), mDir->filePath(QStringLiteral("DIVISIONES.pdf")));
}

void TestDocumentCommands::busyCursorUntilTimer3Ticks_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<bool>("connected");

    QTest::newRow("manual, local") << int(Help) << false;
    QTest::newRow("divisions, web") << int(Divisions) << true;
    QTest::newRow("frequencies, local") << int(Frequencies) << false;
}

void TestDocumentCommands::busyCursorUntilTimer3Ticks()
{
    QFETCH(int, command);
    QFETCH(bool, connected);

    mSession.setConnected(connected ? LogSession::yes : LogSession::no);
    run(Command(command));

    // Table and window are checked apart, because a widget with a cursor of its own does not
    // follow its parent's.
    QCOMPARE(mMain->cursor().shape(), Qt::BusyCursor);
    QCOMPARE(mTable->cursor().shape(), Qt::BusyCursor);
    QVERIFY(mTimer3->isActive());
    // Has to be checked before the restart below, which overwrites the interval.
    QCOMPARE(mTimer3->interval(), 5000);

    // Drive Timer3: restart it with a short interval instead of waiting 5 s.
    QSignalSpy ticks(mTimer3, &QTimer::timeout);
    mTimer3->start(1);
    // A tick is counted during its emission, and waitUntil looks at the count only after the event
    // loop returns, so the handler has run by then.
    waitUntil([&] { return ticks.count() >= 1; });

    QCOMPARE(mMain->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(mTable->cursor().shape(), Qt::ArrowCursor);
    // The timer repeats by default, so the tick handler must stop it.
    QVERIFY(!mTimer3->isActive());
}

void TestDocumentCommands::aboutBox()
{
    TAboutBox *box = mCommands->aboutBox();
    QVERIFY(!box->isVisible());

    // Set at the end of the checks, so it stays false if one of them fails or if the box never
    // opened.
    bool inspected = false;
    // Queued before showAbout, which does not return while the modal box is open. The checks run
    // inside the box's own event loop, and the captured locals are still alive then.
    QTimer::singleShot(0, this, [&] {
        // A failed check must not leave the modal box waiting for ever.
        const auto closeAnyway = qScopeGuard([box] {
            if (box->isVisible())
                box->reject();
        });
        QCOMPARE(QApplication::activeModalWidget(), box);
        QCOMPARE(box->windowTitle(), QStringLiteral("About..."));
        // Equal minimum and maximum fix the size, whatever the font needs.
        QCOMPARE(box->minimumSize(), QSize(321, 224));
        QCOMPARE(box->maximumSize(), QSize(321, 224));
        QCOMPARE(box->labelVersion()->text(), QStringLiteral("Versión 5.28.5.15.CB"));
        for (const char *picture : {"ProgramIcon", "Logo"}) {
            const auto *label = box->findChild<QLabel *>(QString::fromLatin1(picture));
            QVERIFY(label);
            QVERIFY(!label->pixmap().isNull());
        }
        QCOMPARE(box->buttonOk()->text(), QStringLiteral("OK"));
        QVERIFY(box->buttonOk()->isDefault());
        const auto *licence = box->findChild<QLabel *>(QStringLiteral("LabelLicencia"));
        QVERIFY(licence);
        QVERIFY(licence->text().contains(QStringLiteral("GPL")));
        // The box does not grow: every text in it must fit whole.
        for (const QLabel *label : box->findChildren<QLabel *>()) {
            // The picture labels have no text to measure.
            if (label->text().isEmpty())
                continue;
            // mapTo gives the position in the box even when the label sits inside another widget.
            const QRect inBox(label->mapTo(box, QPoint(0, 0)), label->size());
            QVERIFY2(box->rect().contains(inBox), qPrintable(label->objectName()));
            // A wrapped text needs the height that its present width calls for; a single line
            // needs just its size hint.
            const int needed = label->wordWrap() ? label->heightForWidth(label->width())
                                                 : label->sizeHint().height();
            QVERIFY2(label->height() >= needed, qPrintable(label->objectName()));
        }
        inspected = true;
        QTest::keyClick(box, Qt::Key_Return); // the default button answers Enter
    });
    mCommands->showAbout();

    QVERIFY(inspected);
    QVERIFY(!box->isVisible());
    QVERIFY(mDialogs.shown.isEmpty());
    // The about box is no document: it brings no prompt and no busy cursor timer.
    QVERIFY(!mTimer3->isActive());
}

int main(int argc, char **argv)
{
    // Chromium refuses to run as root inside its sandbox.
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox");
    // Qt WebEngine needs shared OpenGL contexts, and the attribute takes effect only if set before
    // the application object is created.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // Made after the application and so destroyed before it, as Qt requires of anything that holds
    // widgets.
    TestDocumentCommands test;
    // qExec returns 0 only if no test failed, which becomes the exit code the test runner looks
    // at.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_documentcommands.moc"
