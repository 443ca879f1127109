// SPDX-License-Identifier: GPL-3.0-or-later
// The states of the main window's commands for the states the program goes
// through: no log, a log without and with a file, a foreign ADIF file, and
// sessions of users and administrators on either server, open and ended.

#include "model/CommandStates.h"
#include "model/LogSession.h"

#include <QMetaEnum>
#include <QTest>

using CommandStates::Command;

namespace {

// What a row of the table sets up, spelled as words: "log" (a log to work
// on, named and with a creator), "qsos", "file", "foreign", "user" or "admin"
// with "club" or "community" (an open session), "ended" (a session was
// closed before), "linkdown" (the monitor lost the link).
struct Setup {
    LogSession session;
    CommandStates::WindowFacts facts;

    explicit Setup(const QStringList &words)
    {
        if (words.contains(QLatin1String("ended"))) {
            session.setSessionOpen(true);
            session.setSessionOpen(false);
        }
        if (words.contains(QLatin1String("log"))) {
            session.setLogActive(true);
            session.setLogName(QStringLiteral("ISLA"));
            session.setCreatorCallSign(QStringLiteral("30KUX004"));
        }
        if (words.contains(QLatin1String("qsos")))
            facts.qsoCount = 3;
        if (words.contains(QLatin1String("file")))
            session.setHasFile(true);
        if (words.contains(QLatin1String("foreign")))
            session.setForeignAdifLoaded(true);
        const bool user = words.contains(QLatin1String("user"));
        const bool admin = words.contains(QLatin1String("admin"));
        if (user || admin) {
            session.setSessionOpen(true);
            session.setConnected(words.contains(QLatin1String("linkdown")) ? LogSession::no : LogSession::yes);
            session.setSessionServer(words.contains(QLatin1String("club")) ? QStringLiteral("0") : QStringLiteral("1"));
            session.setSessionGroupId(admin ? QStringLiteral("8") : QStringLiteral("2"));
        }
    }
};

QString name(Command command)
{
    return QString::fromLatin1(QMetaEnum::fromType<Command>().valueToKey(int(command)));
}

const QStringList kAlways = {"Nuevo", "Abrir", "Guardar", "ExportarImportar", "ExportarAdif", "ImportarAdif",
                             "UnirAdif", "ExportarCabrillo", "Imprimir", "Cerrar", "TablaDivisiones",
                             "TablaFrecuencias", "Ayuda", "About"};
const QStringList kLog = {"GuardarComo", "OrdenarPor", "ButtonAgregar"};
const QStringList kRows = {"ButtonInicio", "ButtonFin"};
const QStringList kServer = {"Desconectar", "EnviarTabla", "BorrarTabla", "ImportarLog"};
const QStringList kAdminCommands = {"Usuarios", "CambiarNombre", "CambiarActivador"};

} // namespace

class TestCommandStates : public QObject
{
    Q_OBJECT
private slots:
    void everyCommandHasOneRow();
    void states_data();
    void states();
};

void TestCommandStates::everyCommandHasOneRow()
{
    const auto &table = CommandStates::table();
    for (size_t i = 0; i < table.size(); ++i)
        QCOMPARE(name(table[i].command), name(Command(i)));
}

void TestCommandStates::states_data()
{
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QStringList>("enabled");
    QTest::addColumn<QStringList>("hidden");

    const QStringList startHidden = QStringList{"Guardar"} + kAdminCommands;
    QTest::newRow("start") << QStringList{} << kAlways + QStringList{"Unir", "Conectar"} << startHidden;
    QTest::newRow("log without file, no QSO")
        << QStringList{"log"} << kAlways + kLog + QStringList{"Unir", "Conectar"} << startHidden;
    QTest::newRow("log with file and QSOs")
        << QStringList{"log", "qsos", "file"} << kAlways + kLog + kRows + QStringList{"Unir", "Conectar"}
        << startHidden;
    QTest::newRow("QSOs without a log") << QStringList{"qsos"} << kAlways + kRows + QStringList{"Unir", "Conectar"}
                                        << startHidden;
    // Connecting is refused by the command itself, with its message.
    QTest::newRow("foreign ADIF file")
        << QStringList{"log", "qsos", "foreign"} << kAlways + kLog + kRows + QStringList{"Unir", "Conectar"}
        << startHidden;

    const QStringList inSession = kAlways + kLog + kRows + kServer;
    QTest::newRow("user, community server")
        << QStringList{"log", "qsos", "user", "community"} << inSession + QStringList{"Unir", "AnunciarActivacion"}
        << startHidden;
    QTest::newRow("user, club server")
        << QStringList{"log", "qsos", "user", "club"} << inSession + QStringList{"Unir", "AnunciarActivacion"}
        << startHidden;
    QTest::newRow("administrator, community server")
        << QStringList{"log", "qsos", "admin", "community"}
        << inSession + kAdminCommands + QStringList{"Unir", "AnunciarActivacion"} << QStringList{"Guardar"};
    QTest::newRow("administrator, club server")
        << QStringList{"log", "qsos", "admin", "club"}
        << inSession + QStringList{"Usuarios", "Unir", "AnunciarActivacion"}
        << QStringList{"Guardar", "CambiarNombre", "CambiarActivador"};
    QTest::newRow("session open, no log")
        << QStringList{"user", "community"} << kAlways + kServer + QStringList{"Unir"} << startHidden;
    // The monitor's probe failing once does not withdraw the announcement:
    // only the login, its end and the log shown switch it.
    QTest::newRow("link lost while logged in")
        << QStringList{"log", "qsos", "user", "community", "linkdown"}
        << inSession + QStringList{"Unir", "AnunciarActivacion"} << startHidden;

    // "Desconectar" withdraws the merge of log files until an administrator
    // logs in.
    QTest::newRow("after Desconectar")
        << QStringList{"log", "qsos", "ended"} << kAlways + kLog + kRows + QStringList{"Conectar"}
        << startHidden + QStringList{"Unir"};
    QTest::newRow("user after an ended session")
        << QStringList{"log", "qsos", "ended", "user", "community"}
        << inSession + QStringList{"AnunciarActivacion"} << startHidden + QStringList{"Unir"};
    QTest::newRow("administrator after an ended session")
        << QStringList{"log", "qsos", "ended", "admin", "club"}
        << inSession + QStringList{"Usuarios", "Unir", "AnunciarActivacion"}
        << QStringList{"Guardar", "CambiarNombre", "CambiarActivador"};
}

void TestCommandStates::states()
{
    QFETCH(QStringList, setup);
    QFETCH(QStringList, enabled);
    QFETCH(QStringList, hidden);
    const Setup s(setup);
    const CommandStates::States states = CommandStates::compute(s.session, s.facts);
    QStringList gotEnabled;
    QStringList gotHidden;
    for (size_t i = 0; i < states.size(); ++i) {
        if (states[i].enabled)
            gotEnabled << name(Command(i));
        if (!states[i].visible)
            gotHidden << name(Command(i));
    }
    enabled.sort();
    hidden.sort();
    gotEnabled.sort();
    gotHidden.sort();
    QCOMPARE(gotEnabled, enabled);
    QCOMPARE(gotHidden, hidden);
}

QTEST_APPLESS_MAIN(TestCommandStates)

#include "tst_commandstates.moc"
