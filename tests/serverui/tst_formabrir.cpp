// SPDX-License-Identifier: GPL-3.0-or-later
#include "ServerTestDb.h"
#include "ServerUiFakes.h"
#include "ScriptedDialogs.h"

#include "divisions/DivisionTable.h"
#include "serverui/TFormAbrir.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

// Expected both when the logs cannot be listed and when a chosen log cannot be imported. The rows
// of failures() have different causes, yet each must end in this same text.
const QString kUnreachable =
    QStringLiteral("No se puede conectar al servidor, comprueba su conexión a Internet o pruebe en unos instantes.");

// Takes the list by value, so the caller's order is untouched. Expected lists must be written in
// this order, which compares character by character: "161QQ" comes before "1QQ000" because '6'
// sorts before 'Q'.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// Keeps the order of the list box, so an index in the result is also a row number there;
// searchLastMatchWins() relies on that.
QStringList entries(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Only the operator is replaced; the other cells stay as qsoRow() fills them. The same call can
// therefore build both a stored row and the whole row expected back after an import.
LogTable::Row row(const QString &log, const QString &op, const QString &prg)
{
    LogTable::Row r = qsoRow(log, prg);
    r[LogTable::ColOperator] = op;
    return r;
}

} // namespace

// Runs the dialog that lists a server's logs and imports the chosen one, against a test database
// and with a recording main window. Each case builds its own Fixture, fills the database and
// session, then calls make(), prepare() and, where needed, select() before accepting or
// cancelling. Results are read from the document's table and session, the scripted dialogs and the
// window's list of calls.
class TestFormAbrir : public QObject
{
    Q_OBJECT

    // What every case needs: its databases, a session, the main window as
    // an import sees it, and the dialog.
    struct Fixture {
        // The order of the members matters. They are built from top to bottom, and session, table
        // and window refer to the document above them. The form comes after all it is given, so it
        // is destroyed before them.
        ServerTestDb db;
        // Filled by make(), and changed by unreachableAtShow() after the form exists, which works
        // only if the form reads this object and not an earlier copy.
        ServerConfig config;
        ScriptedDialogs dialogs;
        LogDocument document{&DivisionTable::countDivisions};
        // fakeLogin() returns the session it was given, so this reference is to the document's own
        // session, already logged in to server "1" when the case starts.
        LogSession &session = fakeLogin(document.session());
        LogTable &table = document.table();
        FakeLogWindow window{document};
        // Separate from the widget inside FakeLogWindow: this is the one whose cursor the cases
        // set to busy and check afterwards.
        QWidget mainWindow;
        // Owned by mainWindow through the parent link, so it needs no delete.
        QWidget *logView = new QWidget(&mainWindow);
        // Null until make() runs; shownList() and select() must not be called before that.
        std::unique_ptr<TFormAbrir> form;
        // make() gives the session's call sign an account on the session's
        // server, with the session's group and the password "clave".
        bool addAccount = true;

        // Reads the session as it stands at the call, so a case sets server, call sign and group
        // first. Changes made later reach the form through the document but not the account in the
        // database.
        void make()
        {
            // Only "0" and "1" name a server with accounts. Without this test, another value such
            // as "-" would fall through to the community side of the choice below.
            if (addAccount && (session.sessionServer() == QLatin1String("0") || session.sessionServer() == QLatin1String("1")))
                db.addUser(session.sessionServer() == QLatin1String("0") ? ServerId::Club : ServerId::Community,
                           session.sessionCallSign(), "clave", 0, "4", session.sessionGroupId().toInt());
            config = db.config();
            form = std::make_unique<TFormAbrir>(nullptr, dialogs, config, document, window,
                                                MainCursor{&mainWindow, logView});
        }
        // Logs on both servers by two creators.
        void storeLogs()
        {
            // An administrator of the community should see three logs here, and 30KUX001 as a
            // plain user two of them. The club holds one log for each creator, so a list from the
            // wrong server shows up at once.
            db.store(ServerId::Community, {row("30QQ000", "30KUX001", "001")}, "30KUX001");
            db.store(ServerId::Community, {row("161QQ", "30KUX001", "001")}, "30KUX001");
            db.store(ServerId::Community, {row("1QQ000", "14ABC002", "001")}, "14ABC002");
            db.store(ServerId::Club, {row("CLUB1", "30KUX001", "001")}, "30KUX001");
            db.store(ServerId::Club, {row("CLUB2", "14ABC002", "001")}, "14ABC002");
        }
        // Follows the session's server at the time of the call; a value other than "0" gives the
        // community list.
        QListWidget *shownList() const
        {
            return session.sessionServer() == QLatin1String("0") ? form->ListBoxClub : form->ListBoxComunidad;
        }
        // Selects through the dialog's own search, so prepare() must have filled the list. A name
        // that is not found raises no error here and leaves the selection as it was.
        void select(const QString &name)
        {
            form->EditBuscar->setText(name);
            form->ButtonBuscarClick();
        }
    };

private slots:
    // "groupId" is what the session has stored, while "group" is what the account holds and the
    // form must report. The two differ in the club rows on purpose.
    void lists_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("callSign");
        QTest::addColumn<QString>("groupId");
        QTest::addColumn<int>("group");
        QTest::addColumn<QStringList>("logs");
        QTest::newRow("community administrator")
            << "1" << "30KUX001" << "8" << 8 << QStringList{"161QQ", "1QQ000", "30QQ000"};
        QTest::newRow("community user: own logs") << "1" << "30KUX001" << "2" << 2 << QStringList{"161QQ", "30QQ000"};
        QTest::newRow("community user without logs") << "1" << "99ZZ999" << "2" << 2 << QStringList{};
        // The club dialog looks the group up again; the stored one is not used.
        QTest::newRow("club administrator") << "0" << "30kux001" << "0" << 8 << QStringList{"CLUB1", "CLUB2"};
        // The stored 8 would list CLUB1 as well; the account's 2 narrows the list to the user's
        // own CLUB2.
        QTest::newRow("club user: own logs") << "0" << "14ABC002" << "8" << 2 << QStringList{"CLUB2"};
        // The account is added with group -1, and the form must report it as 0.
        QTest::newRow("club user in no group") << "0" << "99ZZ999" << "8" << 0 << QStringList{};
    }
    void lists()
    {
        QFETCH(QString, server);
        QFETCH(QString, callSign);
        QFETCH(QString, groupId);
        QFETCH(int, group);
        QFETCH(QStringList, logs);
        Fixture f;
        REQUIRE_TEST_SERVER(f.db);
        f.storeLogs();
        f.db.addUser(ServerId::Club, "30KUX001", "clave", 0, "0", 8);
        f.db.addUser(ServerId::Club, "14ABC002", "clave", 0, "0", 2);
        f.db.addUser(ServerId::Club, "99ZZ999", "clave", 0, "0", -1);
        if (server == "1")
            f.db.addUser(ServerId::Community, callSign, "clave", 0, "4", group);
        // make() would create the account with the session's group, which in the club rows is
        // deliberately not the real one. The accounts are added by hand above instead.
        f.addAccount = false;
        f.session.setSessionServer(server);
        f.session.setSessionCallSign(callSign);
        f.session.setSessionUserName(callSign);
        f.session.setSessionGroupId(groupId);
        f.make();
        // A new widget already has the arrow cursor, so without this the cursor check below would
        // pass even if prepare() never touched it.
        f.mainWindow.setCursor(Qt::BusyCursor);

        QVERIFY(f.form->prepare());
        QCOMPARE(f.form->groupId(), group);
        QCOMPARE(sorted(entries(f.shownList())), logs);
        // The form has not been shown, so isVisible() would be false for both lists. isVisibleTo()
        // tells whether the list would appear once the form does.
        QVERIFY(f.shownList()->isVisibleTo(f.form.get()));
        QListWidget *other = f.shownList() == f.form->ListBoxClub ? f.form->ListBoxComunidad : f.form->ListBoxClub;
        QVERIFY(!other->isVisibleTo(f.form.get()));
        QCOMPARE(other->count(), 0);
        QCOMPARE(f.mainWindow.cursor().shape(), Qt::ArrowCursor);
        QVERIFY(f.dialogs.shown.isEmpty());
    }

    // A name matches only as a whole, with letter case ignored: "161qq" finds "161QQ", but "30QQ"
    // does not find "30QQ000".
    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("selected"); // "" = nothing selected
        QTest::newRow("other letter case") << "161qq" << "161QQ";
        QTest::newRow("exact") << "1QQ000" << "1QQ000";
        QTest::newRow("part of a name") << "30QQ" << "";
        QTest::newRow("longer than a name") << "161QQX" << "";
        QTest::newRow("empty") << "" << "";
    }
    void search()
    {
        QFETCH(QString, text);
        QFETCH(QString, selected);
        Fixture f;
        REQUIRE_TEST_SERVER(f.db);
        f.storeLogs();
        // Group 8 lists the logs of both creators; the "exact" row needs that, since 1QQ000
        // belongs to 14ABC002.
        f.session.setSessionGroupId("8");
        f.make();
        QVERIFY(f.form->prepare());

        f.select(text);
        const QList<QListWidgetItem *> items = f.shownList()->selectedItems();
        QCOMPARE(items.isEmpty() ? QString() : items.front()->text(), selected);
        // The search box is emptied whether or not something was found.
        QVERIFY(f.form->EditBuscar->text().isEmpty());
        QVERIFY(f.dialogs.shown.isEmpty());
    }

    void searchLastMatchWins()
    {
        Fixture f;
        REQUIRE_TEST_SERVER(f.db);
        // Log names are told apart by letter case on the server.
        f.db.store(ServerId::Community, {row("30qq000", "30KUX001", "001")}, "30KUX001");
        f.db.store(ServerId::Community, {row("161QQ", "30KUX001", "001")}, "30KUX001");
        f.db.store(ServerId::Community, {row("30QQ000", "30KUX001", "001")}, "30KUX001");
        f.session.setSessionGroupId("8");
        f.make();
        QVERIFY(f.form->prepare());
        const QStringList names = entries(f.shownList());
        QCOMPARE(names.size(), 3);
        // The order in which the server returns the names is not assumed: whichever of the two
        // spellings sits lower in the list is the expected match.
        const int last = std::max(names.indexOf("30qq000"), names.indexOf("30QQ000"));

        // Matches both spellings when case is ignored and equals neither exactly, so an exact
        // match cannot decide the result.
        f.select("30Qq000");
        QCOMPARE(f.shownList()->currentRow(), last);
        // A search that finds nothing leaves the selection as it was.
        f.select("30Q");
        QCOMPARE(f.shownList()->currentRow(), last);
    }

    void acceptImports_data()
    {
        QTest::addColumn<bool>("doubleClick");
        QTest::newRow("ACEPTAR") << false;
        QTest::newRow("double click") << true;
    }
    void acceptImports()
    {
        QFETCH(bool, doubleClick);
        Fixture f;
        REQUIRE_TEST_SERVER(f.db);
        // The first rows the server returns carry the creator shown.
        f.db.store(ServerId::Community, {row("30QQ000", "30KUX001", "002"), row("30QQ000", "30KUX001", "001")},
                   "30KUX001");
        f.db.store(ServerId::Community, {row("30QQ000", "14ABC002", "003")}, "14ABC002");
        // A second log that must stay out of the import: the table is to end with 3 rows, not 4.
        f.db.store(ServerId::Community, {row("161QQ", "30KUX001", "001")}, "30KUX001");
        f.session.setSessionGroupId("8");
        f.table.replaceAll(LogTable::defaultCaptions(), {row("OLD", "30KUX001", "001")});
        f.make();
        QVERIFY(f.form->prepare());
        // The double click needs a laid-out list, and the later check that the form has closed
        // means something only if it was open.
        f.form->show();
        f.select("30QQ000");
        if (doubleClick) {
            QListWidget *list = f.shownList();
            // Item views take mouse events on their viewport, and visualItemRect() gives its
            // rectangle in the same coordinates.
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {},
                               list->visualItemRect(list->currentItem()).center());
        } else {
            f.form->ButtonAceptarClick();
        }

        QVERIFY(f.dialogs.shown.isEmpty());
        QCOMPARE(f.form->result(), int(QDialog::Accepted));
        QVERIFY(!f.form->isVisible());
        const LogTable &t = f.table;
        QCOMPARE(t.qsoCount(), 3);
        // By operator, and by PRG within each operator.
        QCOMPARE(t.cell(LogTable::ColOperator, 1), QString("14ABC002"));
        QCOMPARE(t.cell(LogTable::ColPrg, 2), QString("001"));
        QCOMPARE(t.cell(LogTable::ColPrg, 3), QString("002"));
        QCOMPARE(t.row(2), row("30QQ000", "30KUX001", "001"));
        QCOMPARE(f.session.logName(), QString("30QQ000"));
        QCOMPARE(f.session.creatorCallSign(), QString("30KUX001"));
        QCOMPARE(f.session.qsoCount(), 3);
        QCOMPARE(f.session.uploadMode(), QString("0"));
        // The session started with "/logs/shown.kux"; an imported log belongs to no file, so the
        // name must be gone.
        QCOMPARE(f.session.currentFileName(), QString());
        QVERIFY(f.session.logLoaded());
        QVERIFY(f.session.logActive());
        QVERIFY(f.session.hasLogIdentity());
        // The entry row is current with its fields ready for a new QSO
        // after the last sort, which loaded row 1.
        QCOMPARE(f.window.calls.mid(f.window.calls.lastIndexOf("sortLogTable 1") + 1),
                 (QStringList{"selectEntryRow", "startEntryClock"}));
        // The import's sorts are no steps to take back.
        QVERIFY(!f.document.canUndo());
        QCOMPARE(f.form->ListBoxComunidad->count(), 0);
        QVERIFY(!f.form->ListBoxComunidad->isVisibleTo(f.form.get()));
    }

    // The question is expected only with the link at "SI" and upload mode "1". In rows where it is
    // not expected, "yes" must stay true, because uploadOffer() tells them from the "no" row by
    // that.
    void uploadOffer_data()
    {
        QTest::addColumn<QString>("connected");
        QTest::addColumn<QString>("uploadMode");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QStringList>("before"); // calls before the table is cleared
        QTest::newRow("yes: upload, then save")
            << "SI" << "1" << true
            << QStringList{"uploadLogAndWait", "saveLog", "keepUnfiledQsos"};
        // The question comes before any progress window.
        // QSOs in no file are offered one in every case.
        QTest::newRow("no: nothing uploaded or saved") << "SI" << "1" << false << QStringList{"keepUnfiledQsos"};
        QTest::newRow("uploaded already") << "SI" << "0" << true << QStringList{"keepUnfiledQsos"};
        QTest::newRow("link down") << "NO" << "1" << true << QStringList{"keepUnfiledQsos"};
    }
    void uploadOffer()
    {
        QFETCH(QString, connected);
        QFETCH(QString, uploadMode);
        QFETCH(bool, yes);
        QFETCH(QStringList, before);
        Fixture f;
        REQUIRE_TEST_SERVER(f.db);
        f.db.store(ServerId::Community, qsoRows("30QQ000", 2), "30KUX001");
        f.session.setSessionGroupId("8");
        f.session.setConnected(connected);
        f.session.setUploadMode(uploadMode);
        f.make();
        QVERIFY(f.form->prepare());
        f.select("30QQ000");
        // Queued even when no question is due; the answer then simply goes unused.
        f.dialogs.answers << (yes ? Dialogs::Answer::Yes : Dialogs::Answer::No);
        f.form->ButtonAceptarClick();

        // Everything recorded before the table is emptied. If it were never emptied, indexOf()
        // would give -1 and mid() would return the whole list.
        QCOMPARE(f.window.calls.mid(0, f.window.calls.indexOf("clearLogTable")), before);
        if (before.size() == 1 && yes) {
            QVERIFY(f.dialogs.shown.isEmpty());
        } else {
            QCOMPARE(f.dialogs.shown.size(), 1);
            const ScriptedDialogs::Shown &q = f.dialogs.shown.front();
            QCOMPARE(q.caption, QString("Quirvo+Dex"));
            QCOMPARE(q.text, QString("No has subido los cambios al servidor. ¿Deseas subirlos ahora?"));
            QCOMPARE(q.icon, Dialogs::Icon::Question);
            QCOMPARE(q.buttons, Dialogs::Buttons::YesNo);
        }
        // The import follows whatever the answer.
        QCOMPARE(f.table.qsoCount(), 2);
        QCOMPARE(f.session.uploadMode(), QString("0"));
    }

    // Five different causes with one expected outcome: the connection error, a rejected and closed
    // form, and the shown log left as it was.
    void failures_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("nothing selected") << "nothing selected";
        QTest::newRow("double click beside the entries") << "double click";
        QTest::newRow("log gone from the server") << "log gone";
        QTest::newRow("row query refused") << "query fails";
        QTest::newRow("no login") << "no login";
    }
    void failures()
    {
        QFETCH(QString, kind);
        Fixture f;
        REQUIRE_TEST_SERVER(f.db);
        f.db.store(ServerId::Community, qsoRows("30QQ000", 2), "30KUX001");
        f.session.setSessionGroupId("8");
        // With the link up, this mode would bring the upload question. Finding the error as the
        // first dialog and no window calls shows that the failure is noticed before anything is
        // offered, saved or cleared.
        f.session.setUploadMode("1");
        const LogTable::Row shown = row("OLD", "30KUX001", "001");
        f.table.replaceAll(LogTable::defaultCaptions(), {shown});
        f.make();
        // Set after make(), so the account on server "1" exists and only the session has lost its
        // login. prepare() is still expected to succeed.
        if (kind == "no login")
            f.session.setSessionServer("-");
        QVERIFY(f.form->prepare());
        f.form->show();
        if (kind != "nothing selected" && kind != "double click")
            f.select("30QQ000");
        // Done after the list was filled and the name selected, so the entry is still there but
        // its rows are not.
        if (kind == "log gone")
            f.db.exec(ServerId::Community, "DELETE FROM activaciones");
        // Here the query itself fails for want of its table, unlike the empty result of the case
        // above.
        if (kind == "query fails")
            f.db.exec(ServerId::Community, "RENAME TABLE activaciones TO activaciones_old");
        // Set only now because prepare() puts the arrow cursor back itself.
        f.mainWindow.setCursor(Qt::BusyCursor);
        // The list holds a single entry, and this point is 85 pixels down, below it at ordinary
        // row heights.
        if (kind == "double click")
            QTest::mouseDClick(f.form->ListBoxComunidad->viewport(), Qt::LeftButton, {}, QPoint(10, 85));
        else
            f.form->ButtonAceptarClick();

        QCOMPARE(f.dialogs.messageTexts(), QStringList{kUnreachable});
        QCOMPARE(f.dialogs.shown.front().caption, QString("Error de conexión"));
        QCOMPARE(f.dialogs.shown.front().icon, Dialogs::Icon::Error);
        QVERIFY(!f.form->isVisible());
        QCOMPARE(f.form->result(), int(QDialog::Rejected));
        QVERIFY(f.window.calls.isEmpty());
        QCOMPARE(f.table.qsoCount(), 1);
        QCOMPARE(f.table.row(1), shown);
        QCOMPARE(f.session.uploadMode(), QString("1"));
        QCOMPARE(f.session.currentFileName(), QString("/logs/shown.kux"));
        QCOMPARE(f.form->ListBoxComunidad->count(), 0);
        QCOMPARE(f.mainWindow.cursor().shape(), Qt::ArrowCursor);
    }

    void unreachableAtShow()
    {
        Fixture f;
        REQUIRE_TEST_SERVER(f.db);
        f.make();
        // Changed after make(), which would otherwise overwrite it with the working configuration.
        f.config.community.port = ServerTestDb::deadPort();
        f.mainWindow.setCursor(Qt::BusyCursor);
        QVERIFY(!f.form->prepare());
        QCOMPARE(f.dialogs.messageTexts(), QStringList{kUnreachable});
        QCOMPARE(f.dialogs.shown.front().caption, QString("Error de conexión"));
        QCOMPARE(f.mainWindow.cursor().shape(), Qt::ArrowCursor);
        QVERIFY(f.window.calls.isEmpty());
    }

    // "A01" and "7B" cannot be read as plain numbers, yet they must not stop the import or bring
    // up a message. The resulting order is not checked.
    void prgNotNumber()
    {
        Fixture f;
        REQUIRE_TEST_SERVER(f.db);
        f.db.store(ServerId::Community,
                   {row("30QQ000", "30KUX001", "A01"), row("30QQ000", "30KUX001", "7B"),
                    row("30QQ000", "30KUX001", "002")},
                   "30KUX001");
        f.session.setSessionGroupId("8");
        f.make();
        QVERIFY(f.form->prepare());
        f.select("30QQ000");
        f.form->ButtonAceptarClick();
        // The rows are loaded and the import ends like any other.
        QVERIFY(f.dialogs.shown.isEmpty());
        QCOMPARE(f.table.qsoCount(), 3);
        QVERIFY(f.session.logLoaded());
        QCOMPARE(f.window.calls.last(), QString("startEntryClock"));
    }

    // Clicks the real button, so its connection to the handler is tested too; most other cases
    // call the handlers directly. The text left in the search box must make no difference.
    void cancel()
    {
        Fixture f;
        REQUIRE_TEST_SERVER(f.db);
        f.db.store(ServerId::Community, qsoRows("30QQ000", 1), "30KUX001");
        f.session.setSessionGroupId("8");
        f.make();
        QVERIFY(f.form->prepare());
        f.form->show();
        f.form->EditBuscar->setText("30");
        QTest::mouseClick(f.form->ButtonCancelar, Qt::LeftButton);
        QVERIFY(!f.form->isVisible());
        QCOMPARE(f.form->ListBoxComunidad->count(), 0);
        QVERIFY(f.window.calls.isEmpty());
        QVERIFY(f.dialogs.shown.isEmpty());
    }
};

// Supplies a main() with the application object that the widgets in Fixture need before they can
// be created.
QTEST_MAIN(TestFormAbrir)
#include "tst_formabrir.moc"
