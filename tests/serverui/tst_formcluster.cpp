// SPDX-License-Identifier: GPL-3.0-or-later
#include "FixedClock.h"
#include "ServerTestDb.h"
#include "ServerUiFakes.h"
#include "ScriptedDialogs.h"

#include "serverui/TFormCluster.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimeZone>

namespace {

// Caption of the messages the form raises itself, refusals and the success note alike. A statement
// refused by the server comes under "Quirvo+Dex" and a failed connection under "Error de
// conexión", so the caption tells the three sources apart.
const QString kCaption = QStringLiteral("Clúster+Dex");
const QString kBadEntry = QStringLiteral(
    "No se pueden enviar los datos. Frecuencia no debe estar en blanco y Modo debe contener uno válido.");
const QString kShortFrequency = QStringLiteral("No se pueden enviar los datos. Frecuencia incompleta.");
const QString kUnreachable =
    QStringLiteral("No se puede conectar al servidor. Comprueba su conexión a Internet o pruebe en unos instantes.");

} // namespace

// Drives the cluster window through its public widgets and checks three things after each step:
// the dialogs recorded by ScriptedDialogs, the rows in the community database, and what is left in
// the fields. A test sets up the session first, then builds the form, calls prepare() to load the
// grid, fills the fields with type() and sends with ButtonEnviarClick(). Tests that need a dead
// port build the form themselves instead of calling make().
class TestFormCluster : public QObject
{
    Q_OBJECT

    struct Fixture {
        // Members are destroyed in reverse order, so form, declared last, goes before the dialogs,
        // clock, session and main window it was built with. Keep it last when adding members.
        ServerTestDb db;
        ServerConfig config;
        ScriptedDialogs dialogs;
        FixedClock clock;
        FakeSession session;
        QWidget mainWindow;
        // Owned by mainWindow through Qt's parent link, so nobody deletes it here. mainWindow has
        // to be declared before it because the initializer takes its address.
        QWidget *logView = new QWidget(&mainWindow);
        std::unique_ptr<TFormCluster> form;

        // The session's call sign gets an account with the password
        // "clave" on the session's server.
        void make()
        {
            // Session server "0" puts the account on the club server, any other value on the
            // community one. Call sign and server are read here, so a test must set them before
            // make(). When described() is false the account is skipped and the form is still
            // built, which is how fields() runs without REQUIRE_TEST_SERVER.
            if (ServerTestDb::described())
                db.addUser(session.sessionServer() == QLatin1String("0") ? ServerId::Club : ServerId::Community,
                           session.sessionCallSign(), "clave", 0, "4", 2);
            // Replaces the whole config, so a port set beforehand would be lost. The form gets the
            // community settings whichever server the session belongs to.
            config = db.config();
            form = std::make_unique<TFormCluster>(nullptr, dialogs, clock, config.community, session,
                                                  MainCursor{&mainWindow, logView});
        }
        void type(const QString &frequency, const QString &mode, const QString &comment)
        {
            // Setting the texts from code sends no key events, so neither the key filtering
            // checked in fields() nor the combo box's completion takes part. That lets a test put
            // in values a user could not type.
            form->EditFrecuencia->setText(frequency);
            form->ComboBoxModo->setEditText(mode);
            form->EditComentario->setText(comment);
        }
        // Counts on the community server even for a club session, because that is where
        // announcements are stored.
        int count() { return db.scalar(ServerId::Community, "SELECT COUNT(*) FROM cluster").toInt(); }
    };

private slots:
    // The log name is checked before anything else happens on the network: "QQ30" does not start
    // with a digit and is refused although frequency and mode are valid.
    void refusedLogNameNeedsNoServer()
    {
        Fixture f;
        f.session.setLogName("QQ30");
        // With a dead port, an attempt to connect would add the kUnreachable message, as
        // unreachable() shows, and the comparison of the whole message list below would fail.
        f.config.community.port = ServerTestDb::deadPort();
        f.form = std::make_unique<TFormCluster>(nullptr, f.dialogs, f.clock, f.config.community, f.session,
                                                MainCursor{&f.mainWindow, f.logView});
        f.type("27555", "SSB", "");
        f.form->ButtonEnviarClick();
        // Only this message: no connection was tried.
        QCOMPARE(f.dialogs.messageTexts(), QStringList{"El nombre del LOG no es correcto."});
        QCOMPARE(f.dialogs.shown.front().caption, kCaption);
        QCOMPARE(f.dialogs.shown.front().icon, Dialogs::Icon::Error);
        QCOMPARE(f.form->EditFrecuencia->text(), QString("27555"));
    }

    // An empty message marks the row whose entry is accepted; checks() branches on it.
    void checks_data()
    {
        QTest::addColumn<QString>("frequency");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("message");
        // The entry is neither blank nor in a wrong mode, so it gets the message about length:
        // four digits are too few, the five of the next row are enough.
        QTest::newRow("four digits") << "2755" << "SSB" << kShortFrequency;
        QTest::newRow("five digits") << "27555" << "SSB" << "";
        QTest::newRow("no frequency") << "" << "SSB" << kBadEntry;
        // The mode is compared with the list by exact case, so "ssb" is refused like "USB", which
        // is not in the list at all.
        QTest::newRow("lower-case mode") << "27555" << "ssb" << kBadEntry;
        QTest::newRow("mode outside the list") << "27555" << "USB" << kBadEntry;
        QTest::newRow("no mode") << "27555" << "" << kBadEntry;
    }
    void checks()
    {
        QFETCH(QString, frequency);
        QFETCH(QString, mode);
        QFETCH(QString, message);
        Fixture f;
        REQUIRE_TEST_SERVER(f.db);
        f.session.setLogName("30QQ000");
        f.make();
        QVERIFY(f.form->prepare());
        f.form->show();
        f.type(frequency, mode, "QRV");
        f.form->ButtonEnviarClick();

        // An accepted entry leaves exactly one row in the table and closes the window, so the
        // checks below, which expect both to be untouched, do not apply.
        if (message.isEmpty()) {
            QCOMPARE(f.count(), 1);
            QVERIFY(!f.form->isVisible());
            return;
        }
        QCOMPARE(f.dialogs.messageTexts(), QStringList{message});
        QCOMPARE(f.dialogs.shown.front().caption, kCaption);
        QCOMPARE(f.dialogs.shown.front().icon, Dialogs::Icon::Error);
        QCOMPARE(f.count(), 0);
        // The window stays with what was typed.
        QVERIFY(f.form->isVisible());
        QCOMPARE(f.form->EditFrecuencia->text(), frequency);
        QCOMPARE(f.form->ComboBoxModo->currentText(), mode);
        QCOMPARE(f.form->EditComentario->text(), QString("QRV"));
    }

    // Typed keys go through the combo box's completion, which matched the
    // list regardless of case and turned "ssb" into "SSB".
    void typedLowerCaseModeIsRefused()
    {
        Fixture f;
        REQUIRE_TEST_SERVER(f.db);
        f.session.setLogName("30QQ000");
        f.make();
        QVERIFY(f.form->prepare());
        f.form->show();
        // setFocus() and the key events need a window that is really on screen; this test is about
        // the path of typed keys, which type() goes around.
        QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
        f.form->EditFrecuencia->setText("27555");
        f.form->ComboBoxModo->setFocus();
        QTest::keyClicks(f.form->ComboBoxModo->lineEdit(), "ssb");
        // Tab is the key that leaves the field, a second moment at which a completion could
        // replace the text. The field must still read "ssb" afterwards.
        QTest::keyClick(f.form->ComboBoxModo->lineEdit(), Qt::Key_Tab);
        f.form->ButtonEnviarClick();
        QCOMPARE(f.dialogs.messageTexts(), QStringList{kBadEntry});
        QCOMPARE(f.count(), 0);
        QCOMPARE(f.form->ComboBoxModo->currentText(), QString("ssb"));
    }

    // Follows one announcement from the fields to the table and back into the grid: it starts with
    // two stored rows, sends a third, and reads the grid again with a second prepare().
    void sendStoresNewestFirst()
    {
        Fixture f;
        REQUIRE_TEST_SERVER(f.db);
        // Both rows carry the same FECHA, so the date cannot decide between them. The grid is
        // expected to show them in reverse order of insertion, 1QQ000 above 161QQ.
        for (const char *de : {"161QQ", "1QQ000"})
            f.db.exec(ServerId::Community, "INSERT INTO cluster (DE, FECHA, QRG, MODO, COMENTARIO, Imagen) "
                                           "VALUES (?, '2015/03/01-9:0:0', '27555', 'SSB', '', '/161.gif')",
                      {QString::fromLatin1(de)});
        // Five minutes after midnight at UTC+1: still the 7th in UTC.
        f.clock.utc = QDateTime(QDate(2015, 3, 8), QTime(0, 5, 7), QTimeZone(3600)).toUTC();
        f.session.setLogName("30QQ000");
        f.session.setSessionServer("0"); // a club session announces on the community server too
        f.make();
        QVERIFY(f.form->prepare());
        QCOMPARE(f.form->StringGridCluster->rowCount(), 2);
        f.form->show();
        f.type("27555", "FM", "");
        f.form->ButtonEnviarClick();

        QCOMPARE(f.dialogs.messageTexts(), QStringList{"Datos enviados correctamente."});
        QCOMPARE(f.dialogs.shown.front().caption, kCaption);
        QCOMPARE(f.dialogs.shown.front().icon, Dialogs::Icon::Information);
        QVERIFY(!f.form->isVisible());
        // A successful send empties the mode as well, unlike a plain close, which keeps it (see
        // fields()).
        QVERIFY(f.form->EditFrecuencia->text().isEmpty());
        QVERIFY(f.form->ComboBoxModo->currentText().isEmpty());

        // A plain read returns the new row first.
        f.dialogs.reset();
        QVERIFY(f.form->prepare());
        QTableWidget *grid = f.form->StringGridCluster;
        QCOMPARE(grid->rowCount(), 3);
        QStringList first;
        // Column 0 is left out; columns 1 to 5 are sender, date, frequency, mode and comment.
        for (int col = 1; col < 6; ++col)
            first << grid->item(0, col)->text();
        // The clock's 00:05:07 on 8 March at UTC+1 is 23:05:07 on 7 March in UTC. Month and day
        // are padded to two digits but hour, minute and second are not, hence "23:5:7". The sender
        // is the log name.
        QCOMPARE(first, (QStringList{"30QQ000", "2015/03/07-23:5:7", "27555", "FM", ""}));
        QCOMPARE(grid->item(1, 1)->text(), QString("1QQ000"));
        QCOMPARE(grid->item(2, 1)->text(), QString("161QQ"));
        QCOMPARE(f.db.scalar(ServerId::Community, "SELECT Imagen FROM cluster WHERE DE = '30QQ000'").toString(),
                 QString("/030.gif"));
    }

    // The image name comes from the digits that open the log name, padded to three: "30QQ000"
    // gives 030, "1QQ000" gives 001 and "161QQ" stays 161.
    void imageOfDivision_data()
    {
        QTest::addColumn<QString>("log");
        QTest::addColumn<QString>("image");
        QTest::newRow("30QQ000") << "30QQ000" << "/030.gif";
        QTest::newRow("1QQ000") << "1QQ000" << "/001.gif";
        QTest::newRow("161QQ") << "161QQ" << "/161.gif";
        // A leading zero yields no number at all, so the name is just "/.gif". The announcement is
        // still stored with it, for "030QQ" as for "05Q".
        QTest::newRow("030QQ") << "030QQ" << "/.gif";
        QTest::newRow("05Q") << "05Q" << "/.gif";
    }
    void imageOfDivision()
    {
        QFETCH(QString, log);
        QFETCH(QString, image);
        Fixture f;
        REQUIRE_TEST_SERVER(f.db);
        f.session.setLogName(log);
        f.make();
        QVERIFY(f.form->prepare());
        f.type("27555", "SSB", "5/9 QRV");
        f.form->ButtonEnviarClick();
        // The row is looked up by log name because that is what the form writes to DE.
        QCOMPARE(f.db.scalar(ServerId::Community, "SELECT Imagen FROM cluster WHERE DE = ?", {log}).toString(), image);
        QCOMPARE(f.db.scalar(ServerId::Community, "SELECT COMENTARIO FROM cluster WHERE DE = ?", {log}).toString(),
                 QString("5/9 QRV"));
    }

    // Two different failures. In the first the server answers but the table is gone, so the
    // server's own error text is shown; in the second no connection can be made and a fixed text
    // is shown. Both leave the window usable.
    void unreachable()
    {
        Fixture f;
        REQUIRE_TEST_SERVER(f.db);
        f.session.setLogName("30QQ000");
        f.make();
        QVERIFY(f.form->prepare());
        f.form->show();
        // The server goes away while the window is open.
        f.db.exec(ServerId::Community, "RENAME TABLE cluster TO cluster_old");
        f.type("27555", "SSB", "");
        f.form->ButtonEnviarClick();
        QCOMPARE(f.dialogs.shown.size(), 1);
        QCOMPARE(f.dialogs.shown.front().caption, QString("Quirvo+Dex"));
        QVERIFY(f.dialogs.shown.front().text.contains("cluster"));
        QVERIFY(f.form->isVisible());
        QCOMPARE(f.form->EditFrecuencia->text(), QString("27555"));

        // A second fixture, built without make(), which would overwrite the dead port.
        Fixture g;
        g.session.setLogName("30QQ000");
        g.config.community.port = ServerTestDb::deadPort();
        g.form = std::make_unique<TFormCluster>(nullptr, g.dialogs, g.clock, g.config.community, g.session,
                                                MainCursor{&g.mainWindow, g.logView});
        // Starts with a busy main window to prove that prepare() puts the arrow back on the
        // failing path too.
        g.mainWindow.setCursor(Qt::BusyCursor);
        QVERIFY(!g.form->prepare());
        QCOMPARE(g.dialogs.messageTexts(), QStringList{kUnreachable});
        QCOMPARE(g.dialogs.shown.front().caption, QString("Error de conexión"));
        QCOMPARE(g.mainWindow.cursor().shape(), Qt::ArrowCursor);
        g.dialogs.reset();
        g.type("27555", "SSB", "");
        // Sending makes its own attempt to connect after the failed prepare() and reports the
        // failure again, once.
        g.form->ButtonEnviarClick();
        QCOMPARE(g.dialogs.messageTexts(), QStringList{kUnreachable});
    }

    void fields()
    {
        Fixture f;
        f.session.setLogName("30QQ000");
        f.make();
        f.form->show();
        // Letters are dropped and the length stops at five: 2, 7, then "a" is ignored, 5, 5, 5,
        // and the final 9 no longer fits, which leaves 27555.
        QTest::keyClicks(f.form->EditFrecuencia, "27a5559");
        QCOMPARE(f.form->EditFrecuencia->text(), QString("27555"));
        // The comment is turned into upper case while it is typed; digits and blanks pass
        // unchanged.
        QTest::keyClicks(f.form->EditComentario, "qrv en 27555");
        QCOMPARE(f.form->EditComentario->text(), QString("QRV EN 27555"));
        QCOMPARE(f.form->EditComentario->maxLength(), 50);
        QCOMPARE(f.form->ComboBoxModo->count(), 6);
        QCOMPARE(f.form->EditFrecuencia->placeholderText(), QString("FRECUENCIA"));
        // Tab reaches the two buttons only.
        for (QWidget *w : {static_cast<QWidget *>(f.form->StringGridCluster),
                           static_cast<QWidget *>(f.form->EditFrecuencia), static_cast<QWidget *>(f.form->ComboBoxModo),
                           static_cast<QWidget *>(f.form->EditComentario)})
            QVERIFY(!(w->focusPolicy() & Qt::TabFocus));

        // Closing empties frequency and comment; the mode stays.
        f.form->ComboBoxModo->setEditText("CW");
        f.form->close();
        QVERIFY(f.form->EditFrecuencia->text().isEmpty());
        QVERIFY(f.form->EditComentario->text().isEmpty());
        QCOMPARE(f.form->ComboBoxModo->currentText(), QString("CW"));
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc file is included below
// because a class with Q_OBJECT is defined in this source and not in a header.
QTEST_MAIN(TestFormCluster)
#include "tst_formcluster.moc"
