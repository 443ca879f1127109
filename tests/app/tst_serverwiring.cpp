// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainWindowFixture.h"
#include "LinkProxy.h"
#include "ServerTestDb.h"

#include "model/CommandStates.h"
#include "server/ServerLink.h"
#include "server/TConectar.h"
#include "server/TFormCargando.h"
#include "serverui/ServerCommands.h"
#include "serverui/TFormAbrir.h"
#include "serverui/UserAdminWindow.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableWidget>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QStatusBar>
#include <QTimer>

using C = CommandStates::Command;
using Answer = Dialogs::Answer;

namespace {

const QString kLog = QStringLiteral("30QQ000");

// The settings keys of both servers, as a user writes them.
void writeServers(AppSettings &settings, const ServerConfig &config)
{
    // Both groups are written in full whatever the test changed, so the program under test reads
    // the club and the community server from the same set of keys and falls back on no default of
    // its own for them.
    for (ServerId id : {ServerId::Club, ServerId::Community}) {
        const ServerSettings &s = config.of(id);
        const QString g = ServerSettings::group(id) + QLatin1Char('/');
        settings.setValue(g + QStringLiteral("host"), s.host);
        settings.setValue(g + QStringLiteral("port"), s.port);
        settings.setValue(g + QStringLiteral("database"), s.database);
        settings.setValue(g + QStringLiteral("user"), s.user);
        settings.setValue(g + QStringLiteral("password"), s.password);
        settings.setValue(g + QStringLiteral("connectTimeout"), s.connectTimeout);
        settings.setValue(g + QStringLiteral("readTimeout"), s.readTimeout);
        settings.setValue(g + QStringLiteral("compression"), s.compression);
        // TLS is stored as the word "on" or "off" and not as a bool, unlike compression one line
        // above, which is handed over as the configuration holds it.
        settings.setValue(g + QStringLiteral("tls"), s.tls ? QStringLiteral("on") : QStringLiteral("off"));
        settings.setValue(g + QStringLiteral("caFile"), s.caFile);
    }
}

} // namespace

// Drives the main window against the two test databases through its menu actions, fields and
// dialogs, then checks three things: the session, the messages shown and the rows the servers
// hold. Tests that need the servers build a Station of their own, register a user in the database,
// start the window, show a log and log in. The order matters: the user must exist before the
// login, and the messages are reset after it, so that later comparisons see only what the tested
// command said.
class TestServerWiring : public QObject
{
    Q_OBJECT

    // The main window on the test databases, and what a user does with it.
    struct Station : MainWindowFixture {
        // Members of a derived struct are built after the base and destroyed before it, so the
        // window held by the fixture outlives the database helper and the relay unless a test
        // resets the window itself.
        ServerTestDb db;

        // The community server reached through a relay the test can freeze
        // or cut, with a short connect timeout.
        std::unique_ptr<LinkProxy> proxy;
        // Only the community server goes through the relay; the club server keeps its direct port.
        // The one argument, in seconds, sets both the connect timeout and the read timeout, so a
        // frozen relay makes a call fail after about that long instead of the configured time.
        TFormPrincipal *startBehindProxy(int connectTimeout)
        {
            // A copy: the ports and timeouts changed below stay out of the database helper, whose
            // own configuration still names the real server.
            ServerConfig config = db.config();
            // The relay takes the real port as its target before the configuration is given the
            // relay's own port. With the two steps swapped the relay would be told to forward to
            // itself.
            proxy = std::make_unique<LinkProxy>(config.community.port);
            config.community.port = proxy->port();
            config.community.connectTimeout = connectTimeout;
            config.community.readTimeout = connectTimeout;
            return start(config);
        }

        // The settings have to be written before the window is opened, because the window gets its
        // servers from them. Without an argument both servers are reached directly; calling this
        // after startBehindProxy would therefore write the direct port back over the relay's.
        TFormPrincipal *start(std::optional<ServerConfig> config = std::nullopt)
        {
            writeServers(*settings, config ? *config : db.config());
            TFormPrincipal *window = open();
            // With the pause at the end of an upload set to zero, waiting for an upload takes no
            // longer than the upload itself. The setting belongs to this window's uploader, so a
            // window opened later with open() does not have it.
            window->server()->uploads().setFinishPause(std::chrono::milliseconds(0));
            return window;
        }

        // "Conectar" from the menu, the two fields typed and "Conectar"
        // clicked in the dialog.
        void logIn(const QString &callSign, const QString &password)
        {
            // What is to be done in the dialog is registered before the action is triggered, since
            // the dialog is shown from within the trigger. The strings are captured by value, so
            // the script does not depend on the caller's arguments. Callers look at the session
            // directly after logIn returns, without waiting.
            TConectar *d = w->server()->conectar();
            whenShown(d, [d, callSign, password] {
                d->EditIndicativo->setText(callSign);
                d->EditContrasena->setText(password);
                QTest::mouseClick(d->ButtonConectar, Qt::LeftButton);
            });
            w->ActionConectar->trigger();
        }

        // A log shown with its QSOs, the entry row current and ready.
        void showLog(const QString &creator, int qsos)
        {
            // The log is put together by hand, with no file and no import: first the rows in the
            // table, then the session values that describe them, and the entry row last. The QSO
            // count given to the session has to match the rows, here both come from the same
            // argument.
            LogSession &s = w->session();
            w->logTable()->replaceAll(LogTable::defaultCaptions(), qsoRows(kLog, qsos));
            s.setLogName(kLog);
            s.setCreatorCallSign(creator);
            s.setQsoCount(qsos);
            s.setLogActive(true);
            // In an empty log no row carries the log's name, so it is typed into the field that
            // the first new QSO takes it from. Otherwise the row would not be found under kLog on
            // the server.
            if (qsos == 0)
                w->EditActivacion->setText(kLog);
            // Selected last, once the table and the session agree, so that enterQso adds a new QSO
            // instead of changing an existing row.
            w->selectEntryRow();
        }

        void waitForUpload()
        {
            // Ends when the upload is over, whether it succeeded or failed. QSOs that waited for
            // the upload may still be on their way then; qsoDuringAnUpload waits for those
            // separately.
            waitUntil([this] { return !w->server()->uploadRunning(); });
        }

        // These two ask the computed command states and not the widgets. The tests that care about
        // the menu check the QAction as well, so a state that is right but never reaches its
        // action is noticed.
        bool enabled(C command) const { return CommandStates::of(w->commandStates(), command).enabled; }
        bool visible(C command) const { return CommandStates::of(w->commandStates(), command).visible; }
    };

private slots:
    // Group 8 is the administrator in these rows and group 2 the plain user. The rename commands
    // need both the administrator group and the community server: a club administrator gets
    // "Usuarios" but neither of the two renames.
    void loginAndLogout_data()
    {
        QTest::addColumn<int>("server"); // where the user is registered
        QTest::addColumn<int>("group");
        QTest::addColumn<QString>("sessionServer");
        QTest::addColumn<bool>("administrator");
        QTest::addColumn<bool>("renames"); // "Cambiar Nombre" and "Cambiar Activador"
        QTest::newRow("community user") << int(ServerId::Community) << 2 << "1" << false << false;
        QTest::newRow("community administrator") << int(ServerId::Community) << 8 << "1" << true << true;
        QTest::newRow("club user") << int(ServerId::Club) << 2 << "0" << false << false;
        QTest::newRow("club administrator") << int(ServerId::Club) << 8 << "0" << true << false;
    }
    void loginAndLogout()
    {
        QFETCH(int, server);
        QFETCH(int, group);
        QFETCH(QString, sessionServer);
        QFETCH(bool, administrator);
        QFETCH(bool, renames);
        Station u;
        REQUIRE_TEST_SERVER(u.db);
        // The call sign has a dot, a slash and lower case on purpose, because the session keeps
        // three forms of it. From "30.kux/001" come the call sign as typed, the user "30.KUX/001"
        // in upper case, and the user name "30kux001" without the punctuation.
        u.db.addUser(ServerId(server), "30.kux/001", "clave", 0, "4", group);
        TFormPrincipal *w = u.start();
        u.showLog("30KUX001", 1);
        // An unfinished signal report, different from the default "59", so that the check after
        // the login shows that the field was really set back and did not just keep its value.
        w->EditSeñal->setText("5");

        u.logIn("30.kux/001", "clave");

        const LogSession &s = w->session();
        QVERIFY(s.sessionOpen());
        QCOMPARE(s.sessionServer(), sessionServer);
        QCOMPARE(s.sessionCallSign(), QString("30.kux/001"));
        QCOMPARE(s.sessionUser(), QString("30.KUX/001"));
        QCOMPARE(s.sessionUserName(), QString("30kux001"));
        QCOMPARE(s.sessionGroupId(), QString::number(group));
        QCOMPARE(w->LabelConectadon->text(), QString("SI"));
        QVERIFY(w->Timer2->isActive());
        // The dialog closed: QSA back to "59".
        QCOMPARE(w->EditSeñal->text(), QString("59"));
        QCOMPARE(u.dialogs.messageTexts().last(),
                 sessionServer == "0" ? QString("Ahora está conectado al servidor Kilo Uniform Xray.")
                                      : QString("Ahora está conectado al servidor Quirvo+Dex."));
        QVERIFY(!u.enabled(C::Conectar));
        // These commands depend on the session alone and are enabled for all four rows, user or
        // administrator. QVERIFY2 prints the name of the command, as the loop would otherwise not
        // tell which one failed.
        for (C c : {C::Desconectar, C::EnviarTabla, C::BorrarTabla, C::ImportarLog, C::AnunciarActivacion})
            QVERIFY2(u.enabled(c), QMetaEnum::fromType<C>().valueToKey(int(c)));
        QCOMPARE(u.visible(C::Usuarios), administrator);
        QCOMPARE(u.enabled(C::Usuarios), administrator);
        QCOMPARE(w->ActionUsuarios->isVisible(), administrator);
        QCOMPARE(w->ActionCambiarNombre->isVisible(), renames);
        QCOMPARE(w->ActionCambiarActivador->isEnabled(), renames);

        // The monitor reopens its own connection and shows the link.
        w->Timer2->setInterval(1);
        u.waitUntil([&] { return s.linkIndicator() == QLatin1String("CONEX SI"); });

        w->ActionDesconectar->trigger();
        QVERIFY(!s.sessionOpen());
        QCOMPARE(w->LabelConectadon->text(), QString("NO"));
        QCOMPARE(w->LabelEnlace->text(), QString("CONEX NO"));
        QVERIFY(!w->Timer2->isActive());
        QVERIFY(u.enabled(C::Conectar));
        // The administrator commands are in this list for every row, also where the login never
        // enabled them: after the logout the states must be the same whoever was logged in.
        for (C c : {C::Desconectar, C::EnviarTabla, C::BorrarTabla, C::ImportarLog, C::AnunciarActivacion,
                    C::Usuarios, C::CambiarNombre, C::CambiarActivador})
            QVERIFY2(!u.enabled(c), QMetaEnum::fromType<C>().valueToKey(int(c)));
        QVERIFY(!w->ActionUsuarios->isVisible());
        // The login's values stay.
        QCOMPARE(s.sessionServer(), sessionServer);
        QCOMPARE(s.sessionUser(), QString("30.KUX/001"));
    }

    void unreachableServerShowsError()
    {
        Station u;
        REQUIRE_TEST_SERVER(u.db);
        ServerConfig config = u.db.config();
        // Only the club server is made unreachable. The community server still answers, so the
        // test shows that one dead server is enough for the login to end with the connection
        // error. No user is registered, yet the message must be about the connection and not about
        // the name or password.
        config.club.port = ServerTestDb::deadPort();
        // Written and opened by hand instead of through start(); the only thing left out is the
        // finish pause, which matters for uploads and none runs here.
        writeServers(*u.settings, config);
        TFormPrincipal *w = u.open();
        u.logIn("30KUX001", "clave");
        QCOMPARE(u.dialogs.messageTexts().last(),
                 QString("No se puede conectar al servidor, comprueba su conexión a Internet o pruebe en unos instantes."));
        QCOMPARE(w->LabelEnlace->text(), QString("ERROR"));
        QVERIFY(!w->session().sessionOpen());
        QVERIFY(!w->server()->conectar()->isVisible());
    }

    void foreignAdifRefusesTheLogin_data()
    {
        QTest::addColumn<bool>("byCode"); // code 41 instead of the menu
        QTest::newRow("Conectar") << false;
        QTest::newRow("code 41") << true;
    }
    void foreignAdifRefusesTheLogin()
    {
        QFETCH(bool, byCode);
        // The plain fixture without databases is enough, because the login is refused before any
        // server is asked. This test therefore also runs where no test server is available.
        MainWindowFixture u;
        TFormPrincipal *w = u.open();
        w->session().setForeignAdifLoaded(true);
        if (byCode) {
            w->EditSeñal->setText("41");
            // Home pressed in the signal field runs the code typed there, so "41" followed by Home
            // has to end in the same refusal as the menu action.
            QTest::keyClick(w->EditSeñal, Qt::Key_Home);
        } else {
            w->ActionConectar->trigger();
        }
        // The whole list is compared, so the refusal must be the only message: no dialog opens
        // behind it and no connection error follows.
        QCOMPARE(u.dialogs.messageTexts(),
                 QStringList{"El archivo ADIF que ha abierto no ha sido creado por Quirvo+Dex y no es compatible con "
                             "los servidores."});
        QCOMPARE(u.dialogs.messages().front().caption, QString("Quirvo+Dex"));
        QCOMPARE(u.dialogs.messages().front().icon, Dialogs::Icon::Error);
        QVERIFY(!w->server()->conectar()->isVisible());
        QVERIFY(!w->session().sessionOpen());
    }

    // The rows spell out who may send a single QSO and where it lands. On the club server permlog
    // 0 reaches both servers and 1 only the club, both for the log's creator; 3 reaches both for
    // anyone; 2 is refused. A community user with 4 reaches the community server alone. An
    // administrator, group 8, needs no ownership, and with permlog 2 nothing is sent and nothing
    // is said.
    void newQsoGoesToTheServers_data()
    {
        QTest::addColumn<int>("server");
        QTest::addColumn<int>("group");
        QTest::addColumn<QString>("permlog");
        QTest::addColumn<bool>("owner");
        QTest::addColumn<int>("clubRows");
        QTest::addColumn<int>("communityRows");
        QTest::addColumn<QString>("message");
        const QString notOwner = QStringLiteral(
            "No tienes permisos para cargar los datos de este LOG. Desconectate del servidor para no recibir este mensaje.");
        const int club = int(ServerId::Club);
        const int community = int(ServerId::Community);
        QTest::newRow("club, 0, owner: both") << club << 2 << "0" << true << 1 << 1 << "";
        QTest::newRow("club, 1, owner: club") << club << 2 << "1" << true << 1 << 0 << "";
        QTest::newRow("club, 1, not owner: refused") << club << 2 << "1" << false << 0 << 0 << notOwner;
        QTest::newRow("club, 3, not owner: both") << club << 2 << "3" << false << 1 << 1 << "";
        QTest::newRow("club, 2: refused") << club << 2 << "2" << true << 0 << 0
                                          << "No tienes permisos para cargar LOG. Contacta con la Dirección.";
        QTest::newRow("community, 4, owner") << community << 2 << "4" << true << 0 << 1 << "";
        QTest::newRow("community, 4, not owner") << community << 2 << "4" << false << 0 << 0 << notOwner;
        QTest::newRow("club administrator, 2: nothing") << club << 8 << "2" << false << 0 << 0 << "";
        QTest::newRow("club administrator, 0, not owner") << club << 8 << "0" << false << 1 << 1 << "";
    }
    void newQsoGoesToTheServers()
    {
        QFETCH(int, server);
        QFETCH(int, group);
        QFETCH(QString, permlog);
        QFETCH(bool, owner);
        QFETCH(int, clubRows);
        QFETCH(int, communityRows);
        QFETCH(QString, message);
        Station u;
        REQUIRE_TEST_SERVER(u.db);
        u.db.addUser(ServerId(server), "30KUX001", "clave", 0, permlog, group);
        TFormPrincipal *w = u.start();
        // Ownership is decided by comparing the log's creator with the user logged in, so the same
        // user becomes owner or stranger just by the creator given here.
        u.showLog(owner ? "30KUX001" : "14ABC002", 0);
        u.logIn("30KUX001", "clave");
        // Drops the "Ahora está conectado" message of the login; the comparison below would
        // otherwise find it in front of the answer to the QSO.
        u.dialogs.reset();

        u.enterQso("30AB777", "JUAN");

        // The QSO is in the log whatever the server says.
        QCOMPARE(w->logTable()->qsoCount(), 1);
        QCOMPARE(u.cell(LogTable::ColQrz, 1), QString("30AB777"));
        // Both servers are counted in every row, including the one that must stay empty, so a QSO
        // that goes to a server too many fails the test as well.
        QCOMPARE(u.db.count(ServerId::Club, kLog), clubRows);
        QCOMPARE(u.db.count(ServerId::Community, kLog), communityRows);
        QCOMPARE(u.dialogs.messageTexts(), message.isEmpty() ? QStringList{} : QStringList{message});

        // A changed QSO is not sent.
        w->clickRow(1);
        w->EditQra->setText("PEDRO");
        QTest::keyClick(w->EditQrz, Qt::Key_Return);
        QCOMPARE(u.db.count(ServerId::Club, kLog), clubRows);
        QCOMPARE(u.db.count(ServerId::Community, kLog), communityRows);
    }

    void sendsThatShowNothing_data()
    {
        QTest::addColumn<bool>("logOut"); // "Desconectar" before the QSO
        QTest::addColumn<int>("rows");
        // After "Desconectar" a QSO reaches no server.
        QTest::newRow("after Desconectar") << true << 0;
        // The monitor found the link down: the QSO is queued on the link's
        // thread and the window goes on at once; the answer arrives later
        // and, with the link shown down, shows nothing.
        QTest::newRow("link shown down") << false << 1;
    }
    // Both rows must end without a message, but for different reasons. After the logout no send is
    // made at all, while with the link shown down the send is made, succeeds and its late answer
    // is swallowed. The row count on the server tells the two apart.
    void sendsThatShowNothing()
    {
        QFETCH(bool, logOut);
        QFETCH(int, rows);
        Station u;
        REQUIRE_TEST_SERVER(u.db);
        u.db.addUser(ServerId::Community, "30KUX001", "clave", 0, "3", 2);
        TFormPrincipal *w = u.start();
        u.showLog("30KUX001", 0);
        u.logIn("30KUX001", "clave");
        if (logOut)
            w->ActionDesconectar->trigger();
        else
            w->session().setConnected(LogSession::no);
        u.dialogs.reset();
        // Connected before the QSO is entered, because the signal can come as soon as events are
        // processed and a spy sees only what is emitted after it was made.
        QSignalSpy late(w->server(), &ServerCommands::lateSendHandled);

        u.enterQso("30AB777");

        QCOMPARE(w->logTable()->qsoCount(), 1);
        if (!logOut)
            u.waitUntil([&] { return late.count() == 1; });
        // Empties the link's queue before the counts are read. In the logout row there is no
        // signal to wait for, so without this a count of zero could simply mean that an unwanted
        // send had not finished yet.
        w->server()->link().drain();
        QCOMPARE(late.count(), logOut ? 0 : 1);
        QCOMPARE(u.db.count(ServerId::Community, kLog), rows);
        QVERIFY(u.dialogs.messageTexts().isEmpty());
    }

    // Uploading the whole table follows other rules than sending one QSO: an administrator with
    // permlog 2, whose single QSOs go nowhere, may still upload. A club administrator fills both
    // servers, a community one only the community server.
    void sendTable_data()
    {
        QTest::addColumn<int>("server");
        QTest::addColumn<int>("group");
        QTest::addColumn<QString>("permlog");
        QTest::addColumn<int>("clubRows");
        QTest::addColumn<int>("communityRows");
        QTest::newRow("club administrator: both servers") << int(ServerId::Club) << 8 << "2" << 3 << 3;
        QTest::newRow("community administrator: community") << int(ServerId::Community) << 8 << "2" << 0 << 3;
        QTest::newRow("club user, 1: club") << int(ServerId::Club) << 2 << "1" << 3 << 0;
        QTest::newRow("community user, 4: community") << int(ServerId::Community) << 2 << "4" << 0 << 3;
    }
    void sendTable()
    {
        QFETCH(int, server);
        QFETCH(int, group);
        QFETCH(QString, permlog);
        QFETCH(int, clubRows);
        QFETCH(int, communityRows);
        Station u;
        REQUIRE_TEST_SERVER(u.db);
        u.db.addUser(ServerId(server), "30KUX001", "clave", 0, permlog, group);
        // What the servers held of the log is replaced.
        u.db.store(ServerId::Club, qsoRows(kLog, 5), "30KUX001");
        u.db.store(ServerId::Community, qsoRows(kLog, 5), "30KUX001");
        TFormPrincipal *w = u.start();
        u.showLog("30KUX001", 3);
        u.logIn("30KUX001", "clave");
        w->session().setUnsentChanges(true);
        u.dialogs.reset();
        TFormCargando *progress = w->server()->progressWindow();
        // Collects each value the bar takes. Looking at the bar after the upload would only show
        // the final 0, so the recorded list is what proves that it got to 100 before it was set
        // back.
        QList<int> steps;
        connect(progress->ProgressBar1, &QProgressBar::valueChanged, this, [&](int v) { steps << v; });

        u.dialogs.answers << Answer::Yes;
        w->ActionEnviarTabla->trigger();
        // The action returns while the upload is still running, which is why the progress window
        // can be seen here and why the test has to wait before it looks at the servers.
        QVERIFY(progress->isVisible());
        u.waitForUpload();

        QCOMPARE(u.dialogs.messageTexts(), QStringList{"¿Quieres subir todos los datos del LOG al servidor?"});
        QVERIFY(!progress->isVisible());
        QCOMPARE(steps.last(), 0);
        QVERIFY(steps.contains(100));
        // Five rows were stored beforehand and three are uploaded. A server that took part must
        // hold exactly 3, not 8, since the old rows are replaced; a server that did not, given as
        // 0 in the data, must still hold its 5.
        QCOMPARE(u.db.count(ServerId::Club, kLog), clubRows ? clubRows : 5);
        QCOMPARE(u.db.count(ServerId::Community, kLog), communityRows ? communityRows : 5);
        QVERIFY(!w->session().unsentChanges());
        QCOMPARE(w->session().uploadMode(), QString("0"));
        // The end is said in the status line, once the progress window is gone.
        QCOMPARE(w->statusBar()->currentMessage(),
                 QString("Enviado: 3 QSO al servidor %1")
                     .arg(server == int(ServerId::Club) ? QString("del club") : QString("de la comunidad")));
    }

    void sendTableRefusals_data()
    {
        QTest::addColumn<int>("qsos");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QStringList>("messages");
        // The Yes queued for this row is never used: an empty table is refused before the question
        // is asked, so the list holds the refusal alone.
        QTest::newRow("empty log") << 0 << true << QStringList{"No hay nada que enviar. Introduzca datos en la tabla."};
        QTest::newRow("answered No") << 2 << false << QStringList{"¿Quieres subir todos los datos del LOG al servidor?"};
    }
    void sendTableRefusals()
    {
        QFETCH(int, qsos);
        QFETCH(bool, yes);
        QFETCH(QStringList, messages);
        Station u;
        REQUIRE_TEST_SERVER(u.db);
        u.db.addUser(ServerId::Community, "30KUX001", "clave", 0, "4", 8);
        TFormPrincipal *w = u.start();
        u.showLog("30KUX001", qsos);
        u.logIn("30KUX001", "clave");
        // A value that a finished upload would turn into "0", as sendTable checks. Finding "1" at
        // the end shows that the refusal left the session alone.
        w->session().setUploadMode("1");
        u.dialogs.reset();
        u.dialogs.answers << (yes ? Answer::Yes : Answer::No);
        w->ActionEnviarTabla->trigger();
        QCOMPARE(u.dialogs.messageTexts(), messages);
        QVERIFY(!w->server()->uploadRunning());
        QVERIFY(!w->server()->progressWindow()->isVisible());
        QCOMPARE(u.db.count(ServerId::Community, kLog), 0);
        QCOMPARE(w->session().uploadMode(), QString("1"));
    }

    // An administrator gets the short question, the creator the longer one that warns about
    // several activators, and anyone else a refusal without a question.
    void deleteTable_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<QString>("creator"); // on the community server
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<QString>("message");
        const QString owner = QStringLiteral("Eliminarás todo el LOG del servidor. Si el LOG tiene varios Activadores y "
                                             "eres su creador, se eliminará todo. ¿Deseas continuar?");
        QTest::newRow("administrator") << 8 << "14ABC002" << true << true
                                       << "Eliminarás todo el LOG del servidor. ¿Deseas continuar?";
        QTest::newRow("creator") << 2 << "30KUX001" << true << true << owner;
        QTest::newRow("creator answers No") << 2 << "30KUX001" << false << false << owner;
        QTest::newRow("not the creator") << 2 << "14ABC002" << true << false
                                         << "No tienes permisos para eliminar el LOG o no existen datos de mismo.";
    }
    void deleteTable()
    {
        QFETCH(int, group);
        QFETCH(QString, creator);
        QFETCH(bool, yes);
        QFETCH(bool, deleted);
        QFETCH(QString, message);
        Station u;
        REQUIRE_TEST_SERVER(u.db);
        u.db.addUser(ServerId::Community, "30KUX001", "clave", 0, "4", group);
        // The creator stored with the rows is what decides, not the one the window shows: showLog
        // names 30KUX001 in every row of the data, yet the deletion is refused when the server's
        // rows belong to 14ABC002.
        u.db.store(ServerId::Club, qsoRows(kLog, 2), creator);
        u.db.store(ServerId::Community, qsoRows(kLog, 2), creator);
        TFormPrincipal *w = u.start();
        u.showLog("30KUX001", 2);
        u.logIn("30KUX001", "clave");
        u.dialogs.reset();
        u.dialogs.answers << (yes ? Answer::Yes : Answer::No);

        w->ActionBorrarTabla->trigger();

        QCOMPARE(u.dialogs.messageTexts(), QStringList{message});
        // The user is registered on the community server only, but a deletion clears the log on
        // both servers. When it is refused or answered No, both keep their two rows.
        QCOMPARE(u.db.count(ServerId::Club, kLog), deleted ? 0 : 2);
        QCOMPARE(u.db.count(ServerId::Community, kLog), deleted ? 0 : 2);
        QVERIFY(!w->server()->progressWindow()->isVisible());
        // The log shown stays as it was.
        QCOMPARE(w->logTable()->qsoCount(), 2);
    }

    void replacingALogOffersTheUpload_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("closing"); // the program is closed instead
        QTest::newRow("Yes: uploaded before the log goes") << true << false;
        QTest::newRow("No: not uploaded") << false << false;
        QTest::newRow("closing, Yes") << true << true;
        QTest::newRow("closing, No") << false << true;
    }
    void replacingALogOffersTheUpload()
    {
        QFETCH(bool, yes);
        QFETCH(bool, closing);
        Station u;
        REQUIRE_TEST_SERVER(u.db);
        u.db.addUser(ServerId::Community, "30KUX001", "clave", 0, "4", 2);
        TFormPrincipal *w = u.start();
        // The log starts empty and gets its one QSO through the entry row, since rows placed by
        // showLog do not count as changes that are still to be uploaded.
        u.showLog("30KUX001", 0);
        u.logIn("30KUX001", "clave");
        // A QSO refused by the per-QSO send would be there too; this one is
        // sent, and the upload writes the log as a whole.
        u.enterQso("30AB777");
        QVERIFY(w->session().offersUpload());
        // With a file name and the file flag set, leaving the log can save it without asking for a
        // name. A question for a name would show up as an extra message or dialog; the saved file
        // is checked at the end.
        w->session().setCurrentFileName(u.path("log.kux"));
        w->session().setHasFile(true);
        u.dialogs.reset();
        u.dialogs.answers << (yes ? Answer::Yes : Answer::No);
        // The question comes before the progress window, not over "0 %".
        bool progressAtQuestion = true;
        u.dialogs.onMessage = [&](const ScriptedDialogs::Shown &) {
            progressAtQuestion = w->server()->progressWindow()->isVisible();
        };

        // Both ways out must report that they may go on, whether the answer was Yes or No. There
        // is no wait after this line on purpose: with Yes the upload has to be finished by the
        // time the call returns.
        QVERIFY(closing ? w->close() : w->leaveCurrentLog());
        QVERIFY(!progressAtQuestion);
        QCOMPARE(w->statusBar()->currentMessage(),
                 yes ? QString("Enviado: 1 QSO al servidor de la comunidad") : QString());

        QCOMPARE(u.dialogs.messageTexts(),
                 QStringList{"No has subido los cambios al servidor. ¿Deseas subirlos ahora?"});
        // Yes waited for the upload: the server holds the log as a whole.
        QVERIFY(!w->server()->uploadRunning());
        QVERIFY(!w->server()->progressWindow()->isVisible());
        const QList<QStringList> rows = u.db.rows(ServerId::Community);
        // One row in all cases: with No it is the one the single send stored, with Yes the upload
        // has replaced that row instead of adding a second.
        QCOMPARE(rows.size(), 1);
        // The send stored the creator too; the upload wrote the row again.
        QCOMPARE(rows.front().last(), QString("30KUX001"));
        QVERIFY(QFile::exists(u.path("log.kux")));
    }

    void replacingALogWaitsForARunningUpload()
    {
        // "Enviar Tabla" returns while its upload runs; the next command that
        // replaces the log waits for it, so the log that goes is on the
        // server before the new one is shown.
        Station u;
        REQUIRE_TEST_SERVER(u.db);
        u.db.addUser(ServerId::Community, "30KUX001", "clave", 0, "4", 8);
        TFormPrincipal *w = u.start();
        // Enough rows for the upload to be still running when the action returns; the check after
        // the trigger makes sure of it, as the test would prove nothing with a finished upload.
        u.showLog("30KUX001", 200);
        u.logIn("30KUX001", "clave");
        w->session().setCurrentFileName(u.path("log.kux"));
        w->session().setHasFile(true);
        w->ActionEnviarTabla->trigger();
        QVERIFY(w->server()->uploadRunning());

        QVERIFY(w->leaveCurrentLog());

        QVERIFY(!w->server()->uploadRunning());
        QCOMPARE(u.db.count(ServerId::Community, kLog), 200);
        QVERIFY(!w->server()->progressWindow()->isVisible());
    }

    // A QSO added while an upload holds the log's rows on the server: the
    // window goes on at once (a timer keeps firing throughout) and the QSO
    // reaches the server after the upload, once.
    void qsoDuringAnUpload()
    {
        Station u;
        REQUIRE_TEST_SERVER(u.db);
        u.db.addUser(ServerId::Community, "30KUX001", "clave", 0, "4", 8);
        TFormPrincipal *w = u.start();
        // So many rows that the upload lasts long enough to enter a QSO in the middle of it. With
        // a small log the upload could be over before the QSO is typed.
        const int rows = 60000;
        u.showLog("30KUX001", rows);
        u.logIn("30KUX001", "clave");
        u.dialogs.reset();

        QElapsedTimer clock;
        qint64 last = 0;
        qint64 longest = 0;
        QTimer ticker;
        ticker.setInterval(5);
        connect(&ticker, &QTimer::timeout, this, [&] {
            const qint64 now = clock.elapsed();
            // Keeps the longest gap between two ticks. With ticks at 5, 10 and 130 ms the gaps are
            // 5, 5 and 120, so 120 is kept: for that long the window handled no events. The figure
            // is only printed, since a fixed limit would depend on the speed of the machine.
            longest = std::max(longest, now - last);
            last = now;
        });
        u.dialogs.answers << Answer::Yes;
        w->ActionEnviarTabla->trigger();
        // Started after the action has returned, so the time spent in the question and in
        // preparing the upload is not taken for a stall.
        clock.start();
        ticker.start();
        // Half-way through the inserts.
        QProgressBar *bar = w->server()->progressWindow()->ProgressBar1;
        // The second condition ends the wait if the upload finishes or fails early; the check that
        // follows then fails at once instead of the wait running to its time limit.
        u.waitUntil([&] { return bar->value() >= 75 || !w->server()->uploadRunning(); });
        QVERIFY(w->server()->uploadRunning());

        u.enterQso("14AT001", "LUIS");
        QVERIFY(w->server()->uploadRunning());
        // The QSO is held back while the upload owns the log's rows and already counts as waiting,
        // although the link itself is up.
        QCOMPARE(w->session().waitingQsos(), 1);

        // Made while the QSO is known to be waiting and before any more events are processed, so
        // the flush that sends it cannot be missed.
        QSignalSpy flushed(w->server(), &ServerCommands::outboxFlushed);
        u.waitForUpload();
        u.waitUntil([&] { return flushed.count() > 0 && w->server()->outbox().isEmpty(); });
        ticker.stop();
        qInfo("longest stall of the window during the upload: %lld ms", longest);
        // 60001 rows: the upload's 60000 and the late QSO. The query by QRZ makes sure that the
        // extra row is that QSO and that it is there once, neither lost under the upload nor sent
        // twice.
        QCOMPARE(u.db.count(ServerId::Community, kLog), rows + 1);
        QCOMPARE(u.db.scalar(ServerId::Community, "SELECT COUNT(*) FROM activaciones WHERE QRZ = '14AT001'").toInt(), 1);
        QCOMPARE(w->session().waitingQsos(), 0);
        QVERIFY(u.dialogs.messageTexts().filter(QStringLiteral("No se puede conectar")).isEmpty());
    }

    // A failed upload is told whatever the monitor shows, and the changes
    // still count as unsent: the close offers the upload again.
    void failedUploadIsTold()
    {
        Station u;
        REQUIRE_TEST_SERVER(u.db);
        u.db.addUser(ServerId::Community, "30KUX001", "clave", 0, "4", 8);
        TFormPrincipal *w = u.startBehindProxy(2);
        LinkProxy &proxy = *u.proxy;
        // The number of rows matters for the message expected below: the read timeout of 2 s plus
        // 100 / 50 = 2 s for the rows gives the 4 s that it names. Changing either number changes
        // the text.
        u.showLog("30KUX001", 100);
        u.logIn("30KUX001", "clave");
        w->session().setUnsentChanges(true);
        w->session().setUploadMode("1");
        u.dialogs.reset();
        // The relay is frozen from within the progress bar's own signal, which ties the failure to
        // a fixed point of the upload and not to the clock. Showing the link as down at the same
        // moment checks that the error is reported all the same.
        connect(w->server()->progressWindow()->ProgressBar1, &QProgressBar::valueChanged, this, [&](int v) {
            if (v == 50) {
                proxy.setMode(LinkProxy::Mode::Freeze);
                // The monitor meanwhile shows the link down.
                w->session().setConnected(LogSession::no);
            }
        });
        u.dialogs.answers << Answer::Yes;
        w->ActionEnviarTabla->trigger();
        u.waitForUpload();
        // The message names the wait that ran out: the call's, two seconds
        // and one more for every 50 rows it carries.
        QCOMPARE(u.dialogs.messageTexts(),
                 (QStringList{"¿Quieres subir todos los datos del LOG al servidor?",
                              "El servidor no ha respondido en 4 s a una operación ya conectado (readTimeout, más un "
                              "segundo por cada 50 filas enviadas). Compruebe su conexión a Internet o inténtelo de "
                              "nuevo más tarde."}));
        QVERIFY(!w->server()->progressWindow()->isVisible());
        QVERIFY(w->session().unsentChanges());
        QCOMPARE(w->session().uploadMode(), QString("1"));
        proxy.setMode(LinkProxy::Mode::Cut);
        // No part of the log may stay on the server: an upload either replaces the log as a whole
        // or leaves nothing of itself behind.
        QCOMPARE(u.db.count(ServerId::Community, kLog), 0);
    }

    // QSOs the link could not carry wait on disk, show how many they are,
    // go out in order when the link answers, never twice, and survive a
    // restart of the program.
    void qsosWaitForTheLink()
    {
        Station u;
        REQUIRE_TEST_SERVER(u.db);
        u.db.addUser(ServerId::Community, "30KUX001", "clave", 0, "4", 2);
        TFormPrincipal *w = u.startBehindProxy(2);
        LinkProxy &proxy = *u.proxy;
        u.showLog("30KUX001", 0);
        u.logIn("30KUX001", "clave");
        u.dialogs.reset();

        // Cut and not Freeze, so that the sends fail without waiting for the read timeout each
        // time. The session still shows the link as up, since the monitor has not looked yet.
        proxy.setMode(LinkProxy::Mode::Cut);
        for (const char *qrz : {"14AT001", "14AT002", "14AT003"})
            u.enterQso(QString::fromLatin1(qrz));
        u.waitUntil([&] { return w->server()->link().pendingSends() == 0; });
        // The sends are over, but what they report to the window may still be in its event queue.
        // It is processed here before the waiting QSOs are counted.
        QCoreApplication::processEvents();
        QCOMPARE(w->logTable()->qsoCount(), 3);
        QCOMPARE(w->session().waitingQsos(), 3);
        QVERIFY(QFile::exists(u.path("qso-en-espera.json")));
        auto *label = w->findChild<QLabel *>("LabelEnEspera");
        QVERIFY(label && label->isVisible());
        QCOMPARE(label->text(), QString("3 QSO en espera de conexión"));
        // Told in the status line, never by a box that would take the keys
        // of the next QSO.
        QCOMPARE(u.dialogs.messageTexts(), QStringList());
        QCOMPARE(w->statusBar()->currentMessage(),
                 QString("Sin conexión con el servidor: el QSO queda en espera y se enviará cuando vuelva la conexión."));

        // The link answers again: the monitor's probe sends them, in order.
        proxy.setMode(LinkProxy::Mode::Pass);
        // The spy has to exist before the probe is started, because the probe's success is what
        // makes the outbox go out.
        QSignalSpy flushed(w->server(), &ServerCommands::outboxFlushed);
        w->server()->monitorTick();
        u.waitUntil([&] { return flushed.count() > 0; });
        QCOMPARE(w->session().waitingQsos(), 0);
        QVERIFY(!label->isVisible());
        QCOMPARE(u.db.count(ServerId::Community, kLog), 3);
        // Sorted by PRG, the call signs must come out as they were entered. A QSO sent out of
        // order with a wrong number, or sent twice, would change this string.
        QCOMPARE(u.db.scalar(ServerId::Community, "SELECT GROUP_CONCAT(QRZ ORDER BY PRG) FROM activaciones").toString(),
                 QString("14AT001,14AT002,14AT003"));

        // One more waits when the program ends; the close question says so.
        proxy.setMode(LinkProxy::Mode::Cut);
        u.enterQso("14AT004");
        u.waitUntil([&] { return w->server()->link().pendingSends() == 0; });
        QCoreApplication::processEvents();
        QCOMPARE(w->session().waitingQsos(), 1);
        // Logged out before the close, so that the question is the one about the waiting QSO and
        // not the offer to upload the log.
        w->ActionDesconectar->trigger();
        u.dialogs.reset();
        u.dialogs.answers << Answer::No;
        w->close();
        QCOMPARE(u.dialogs.messageTexts(),
                 QStringList{"1 QSO espera todavía la conexión para llegar al servidor; se enviará cuando vuelvas a "
                             "conectarte. ¿Quieres cerrar Quirvo+Dex?"});
        // Ends the first run whatever the question was answered. From here the old window and its
        // label are gone, and w must not be used until it is assigned again.
        u.w.reset();

        // The next run finds it and sends it at its first chance, once.
        proxy.setMode(LinkProxy::Mode::Pass);
        // Opened with open() and not with start(): the settings still name the relay's port, while
        // start() would write the direct one and the relay would no longer be in the way. The
        // waiting QSO is counted before any login, so it can only come from the file.
        w = u.open();
        QCOMPARE(w->session().waitingQsos(), 1);
        u.logIn("30KUX001", "clave");
        u.waitUntil([&] { return w->session().waitingQsos() == 0; });
        QCOMPARE(u.db.count(ServerId::Community, kLog), 4);
    }

    // QSOs the server refuses when they go out again leave the outbox
    // before anything is shown, are told in one message for the round, and
    // are never tried again, also when the message's own event loop lets
    // the monitor probe again and again.
    void refusedResendIsToldOnce()
    {
        Station u;
        REQUIRE_TEST_SERVER(u.db);
        u.db.addUser(ServerId::Community, "30KUX001", "clave", 0, "4", 2);
        TFormPrincipal *w = u.startBehindProxy(2);
        LinkProxy &proxy = *u.proxy;
        // Another creator's log: the user may not send its QSOs.
        u.showLog("14ABC002", 0);
        u.logIn("30KUX001", "clave");
        u.dialogs.reset();
        // The link has to fail before the server can refuse. With the relay open both QSOs would
        // be refused at once and would never get into the outbox; frozen, they run into the read
        // timeout and wait.
        proxy.setMode(LinkProxy::Mode::Freeze);
        u.enterQso("14AT001");
        u.enterQso("14AT002");
        u.waitUntil([&] { return w->server()->link().pendingSends() == 0; });
        QCoreApplication::processEvents();
        QCOMPARE(w->session().waitingQsos(), 2);

        // A box runs an event loop of its own, as the real one does; the
        // monitor probes meanwhile.
        int depth = 0;
        u.dialogs.onMessage = [&](const ScriptedDialogs::Shown &) {
            // A probe started from within a message may bring up another one, whose hook runs
            // inside the first. The limit lets depth 0 to 3 through, so at most four levels are
            // nested and a program that keeps repeating the message makes the test fail instead of
            // hanging it.
            if (depth > 3)
                return;
            ++depth;
            // Probe first, then 300 ms of events, so that the probe's answer arrives while the box
            // is still open. That is the moment when a QSO still in the outbox would be sent and
            // refused again.
            w->server()->monitorTick();
            QEventLoop loop;
            QTimer::singleShot(300, &loop, &QEventLoop::quit);
            loop.exec();
            --depth;
        };
        proxy.setMode(LinkProxy::Mode::Pass);
        QSignalSpy flushed(w->server(), &ServerCommands::outboxFlushed);
        w->server()->monitorTick();
        u.waitUntil([&] { return flushed.count() > 0 && u.dialogs.messageTexts().size() > 0; });
        // One more probe after the messages are closed, and the test waits for its result: a
        // refused QSO that was kept for another try would be sent now and add a second message.
        QSignalSpy probed(&w->server()->link(), &ServerLink::probed);
        w->server()->monitorTick();
        u.waitUntil([&] { return probed.count() > 0; });
        QCoreApplication::processEvents();

        // Two refused QSOs give one message with the number 2 in it, followed by the server's
        // reason once.
        QCOMPARE(u.dialogs.messageTexts(),
                 QStringList{"El servidor ha rechazado 2 QSO que esperaban la conexión; no se enviarán de nuevo.\n"
                             "No tienes permisos para cargar los datos de este LOG. Desconectate del servidor para no "
                             "recibir este mensaje."});
        QVERIFY(w->server()->outbox().isEmpty());
        QCOMPARE(w->session().waitingQsos(), 0);
        QCOMPARE(u.db.count(ServerId::Community, QStringLiteral("14ABC002")), 0);
        proxy.setMode(LinkProxy::Mode::Cut);
    }

    // A new QSO is on the disk before its send goes: a program killed
    // before the server answered sends it at the next login, once, also when
    // the server took it and only the answer was lost.
    void qsoIsWrittenBeforeItsSend_data()
    {
        QTest::addColumn<bool>("serverTookIt");
        QTest::newRow("killed while the server stalls") << false;
        QTest::newRow("killed after the server took it, before its answer") << true;
    }
    void qsoIsWrittenBeforeItsSend()
    {
        QFETCH(bool, serverTookIt);
        Station u;
        REQUIRE_TEST_SERVER(u.db);
        u.db.addUser(ServerId::Community, "30KUX001", "clave", 0, "4", 2);
        // Four seconds leave time to read the outbox file while the send is still open; with a
        // very short timeout the send could give up first.
        TFormPrincipal *w = u.startBehindProxy(4);
        LinkProxy &proxy = *u.proxy;
        u.showLog("30KUX001", 0);
        u.logIn("30KUX001", "clave");
        u.dialogs.reset();
        proxy.setMode(LinkProxy::Mode::Freeze);

        u.enterQso("14AT001");
        QVERIFY(w->server()->link().pendingSends() > 0);
        // What the disk holds now is what a kill leaves.
        const QString outbox = u.path("qso-en-espera.json");
        QFile file(outbox);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file is kept in memory as it is at this moment. The window goes on running until it
        // is reset and may rewrite the file meanwhile, which a killed program could not do.
        const QByteArray atKill = file.readAll();
        file.close();
        QVERIFY(atKill.contains("14AT001"));
        // In this row the server really stores the QSO, but the file kept above still lists it as
        // waiting. That is the state left when only the answer is lost.
        if (serverTookIt) {
            proxy.setMode(LinkProxy::Mode::Pass);
            u.waitUntil([&] { return w->server()->link().pendingSends() == 0; });
            QCOMPARE(u.db.count(ServerId::Community, kLog), 1);
        }
        proxy.setMode(LinkProxy::Mode::Cut);
        u.waitUntil([&] { return w->server()->link().pendingSends() == 0; });
        u.w.reset();
        // The killed program did nothing after that moment.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(atKill);
        file.close();

        proxy.setMode(LinkProxy::Mode::Pass);
        w = u.open();
        QCOMPARE(w->session().waitingQsos(), 1);
        u.logIn("30KUX001", "clave");
        u.waitUntil([&] { return w->session().waitingQsos() == 0; });
        // One row in both cases. Where the server already had the QSO, sending it again must not
        // add a second, and the check below makes sure that the user is not told of a refusal
        // either.
        QCOMPARE(u.db.count(ServerId::Community, kLog), 1);
        QCOMPARE(u.dialogs.messageTexts().filter(QStringLiteral("rechazado")), QStringList());
    }

    // Closing or replacing the log offers the upload of unsent changes
    // whatever the monitor last showed, saying when the link is down; an
    // upload that fails leaves them unsent, and they are offered again.
    void unsentChangesAreOfferedWithTheLinkDown_data()
    {
        QTest::addColumn<bool>("closing");
        QTest::newRow("closing") << true;
        QTest::newRow("replacing") << false;
    }
    void unsentChangesAreOfferedWithTheLinkDown()
    {
        QFETCH(bool, closing);
        Station u;
        REQUIRE_TEST_SERVER(u.db);
        u.db.addUser(ServerId::Community, "30KUX001", "clave", 0, "4", 2);
        TFormPrincipal *w = u.startBehindProxy(2);
        LinkProxy &proxy = *u.proxy;
        u.showLog("30KUX001", 0);
        u.logIn("30KUX001", "clave");
        // Entered while the link still works, so the QSO itself reaches the server. The log
        // nevertheless counts as changed until it is uploaded as a whole, and that is what gets
        // offered.
        u.enterQso("30AB777");
        w->session().setCurrentFileName(u.path("log.kux"));
        w->session().setHasFile(true);
        proxy.setMode(LinkProxy::Mode::Cut);
        // The cut makes the upload fail, while this value makes the question mention the missing
        // connection. Both are needed, as the monitor would notice the cut only at its next probe.
        w->session().setConnected(LogSession::no);
        u.dialogs.reset();
        u.dialogs.answers << Answer::Yes;

        // A failed upload does not hold the user back: closing and replacing both go on after the
        // error, with the changes still marked as unsent.
        QVERIFY(closing ? w->close() : w->leaveCurrentLog());

        QCOMPARE(u.dialogs.messageTexts(),
                 (QStringList{"No has subido los cambios al servidor y ahora no hay conexión con él. ¿Deseas intentar "
                              "subirlos ahora? Si no se suben, se te volverán a ofrecer en la próxima conexión.",
                              "No se puede conectar con el servidor. Compruebe su conexión a Internet o inténtelo de "
                              "nuevo más tarde."}));
        QVERIFY(w->session().unsentChanges());

        proxy.setMode(LinkProxy::Mode::Pass);
        // Set by hand instead of waiting for the monitor, so that the question goes back to its
        // normal wording.
        w->session().setConnected(LogSession::yes);
        u.dialogs.reset();
        u.dialogs.answers << Answer::Yes;
        // Used for both rows, also after the window was closed: closing hides the window but the
        // object lives until the fixture lets it go.
        QVERIFY(w->leaveCurrentLog());
        QCOMPARE(u.dialogs.messageTexts(),
                 QStringList{"No has subido los cambios al servidor. ¿Deseas subirlos ahora?"});
        QVERIFY(!w->session().unsentChanges());
        QCOMPARE(u.db.count(ServerId::Community, kLog), 1);
        proxy.setMode(LinkProxy::Mode::Cut);
    }

    // A server that stops answering in the middle of a send: the window
    // goes on before the answer, which comes later, and the QSO waits.
    void frozenServerDuringASend()
    {
        Station u;
        REQUIRE_TEST_SERVER(u.db);
        u.db.addUser(ServerId::Community, "30KUX001", "clave", 0, "4", 2);
        TFormPrincipal *w = u.startBehindProxy(3);
        LinkProxy &proxy = *u.proxy;
        u.showLog("30KUX001", 0);
        u.logIn("30KUX001", "clave");
        u.dialogs.reset();
        proxy.setMode(LinkProxy::Mode::Freeze);

        QElapsedTimer clock;
        clock.start();
        u.enterQso("14AT001");
        const qint64 waited = clock.elapsed();
        // The answer has not come: the window did not wait for it.
        QVERIFY(w->server()->link().pendingSends() > 0);
        qInfo("the window went on after %lld ms", waited);
        QCOMPARE(w->logTable()->qsoCount(), 1);

        // Ends when the frozen call runs into its read timeout of 3 s. Only then is it known that
        // the server did not answer, and the QSO must be found waiting.
        u.waitUntil([&] { return w->server()->link().pendingSends() == 0; });
        QCoreApplication::processEvents();
        QCOMPARE(w->session().waitingQsos(), 1);
        proxy.setMode(LinkProxy::Mode::Cut);
    }

    // "Importar Log" replaces the log: an upload under way ends first.
    void importWaitsForARunningUpload()
    {
        Station u;
        REQUIRE_TEST_SERVER(u.db);
        u.db.addUser(ServerId::Community, "30KUX001", "clave", 0, "4", 8);
        TFormPrincipal *w = u.start();
        u.showLog("30KUX001", 3000);
        u.logIn("30KUX001", "clave");
        u.dialogs.reset();
        u.dialogs.answers << Answer::Yes;
        w->ActionEnviarTabla->trigger();
        QVERIFY(w->server()->uploadRunning());
        // True until the dialog has been seen, so an import that never shows its dialog fails the
        // test too.
        bool uploadRanWhenShown = true;
        TFormAbrir *d = w->server()->formAbrir();
        whenShown(d, [&, d] {
            uploadRanWhenShown = w->server()->uploadRunning();
            // Closed without choosing a log: only the moment at which the dialog appears is of
            // interest, and nothing is imported.
            d->close();
        });
        w->ActionImportarLog->trigger();
        QVERIFY(!uploadRanWhenShown);
        QCOMPARE(u.db.count(ServerId::Community, kLog), 3000);
    }

    void importLeavesTheEntryRowReady()
    {
        Station u;
        REQUIRE_TEST_SERVER(u.db);
        u.db.addUser(ServerId::Community, "30KUX001", "clave", 0, "4", 8);
        u.db.store(ServerId::Community, qsoRows("161QQ", 3), "14ABC002");
        TFormPrincipal *w = u.start();
        u.logIn("30KUX001", "clave");
        u.dialogs.reset();
        TFormAbrir *d = w->server()->formAbrir();
        whenShown(d, [d] {
            // Typed in lower case while the server holds "161QQ", so the search has to find the
            // log whatever the case.
            d->EditBuscar->setText("161qq");
            d->ButtonBuscarClick();
            QTest::mouseClick(d->ButtonAceptar, Qt::LeftButton);
        });

        w->ActionImportarLog->trigger();

        QVERIFY(u.dialogs.messageTexts().isEmpty());
        QCOMPARE(w->logTable()->qsoCount(), 3);
        QCOMPARE(w->LabelActn->text(), QString("161QQ"));
        QCOMPARE(w->LabelActivador1n->text(), QString("14ABC002"));
        QCOMPARE(w->currentRow(), w->logTable()->entryRow());
        // Enter stores a new QSO: the fields hold none of the imported ones.
        QVERIFY(w->EditQrz->text().isEmpty());
        QVERIFY(w->EditQra->text().isEmpty());
        QVERIFY(w->EditComentario->text().isEmpty());
        // The three imported QSOs are followed by number 4, shown with three digits.
        QCOMPARE(w->EditProg->text(), QString("004"));
        QVERIFY(u.enabled(C::ButtonAgregar));
        QVERIFY(u.enabled(C::AnunciarActivacion));
        // An imported log belongs to no file yet. A name left from an earlier log would let a
        // later save write over that file.
        QCOMPARE(w->session().currentFileName(), QString());
    }

    void usersOpensTheWindowOfTheSessionServer()
    {
        Station u;
        REQUIRE_TEST_SERVER(u.db);
        u.db.addUser(ServerId::Community, "30KUX001", "clave", 0, "4", 8);
        u.db.addUser(ServerId::Community, "14ABC002", "clave", 0, "4", 2);
        TFormPrincipal *w = u.start();
        u.logIn("30KUX001", "clave");
        u.dialogs.reset();
        TFormUsuarios *d = w->server()->formUsuarios();
        // A value no table can have, so a window that was never shown is not mistaken for an empty
        // list. Both users are registered on the community server and none on the club's, so
        // finding 2 shows that the list comes from the server of the session.
        int listed = -1;
        whenShown(d, [d, &listed] {
            listed = d->StringGridUsuarios->rowCount();
            d->close();
        });
        w->ActionUsuarios->trigger();
        QVERIFY(u.dialogs.messageTexts().isEmpty());
        QCOMPARE(listed, 2);
    }
};

// Creates the application and runs the private slots; a slot with a matching _data function runs
// once for each of its rows. The moc file has to be included after the class because a class with
// Q_OBJECT is defined here in a source file and not in a header.
QTEST_MAIN(TestServerWiring)
#include "tst_serverwiring.moc"
