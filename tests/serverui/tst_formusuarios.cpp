// SPDX-License-Identifier: GPL-3.0-or-later
#include "ServerTestDb.h"
#include "ServerUiFakes.h"
#include "ScriptedDialogs.h"

#include "serverui/UserAdminWindow.h"
#include "serverui/UsersCommand.h"

#include <QApplication>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

using UserAdminRules::Action;
using UserAdminRules::State;

// These declarations let the types travel in a QVariant, which is how addColumn and QFETCH pass
// test data. The macro specializes a Qt template and has to stay outside any namespace.
Q_DECLARE_METATYPE(ServerId)
Q_DECLARE_METATYPE(UserAdminRules::Action)
Q_DECLARE_METATYPE(UserAdminRules::State)

namespace {

// The tests compare these texts character by character, accents and spelling included, so a change
// of wording in the window has to be made here as well.
const QString kDone = QStringLiteral("Cambios realizados con éxito.");
const QString kFailed = QStringLiteral("Error al realizar los cambios. Intentalo de nuevo más tarde.");
// Shown by the window itself when it cannot connect. UsersCommand has its own, differently worded
// message, checked in command().
const QString kUnreachable = QStringLiteral(
    "No se ha podido conectar al servidor. Compruebe su conexión a Internet o intentalo de nuevo más tarde.");

// The same kind of account table has a different name on each server. It is put into the SQL as
// text because a table name cannot be a bound parameter.
QString usersTable(ServerId id)
{
    return id == ServerId::Club ? QStringLiteral("jos_users") : QStringLiteral("quirvo_users");
}

} // namespace

// Runs the user administration windows of both servers against a test database, then the command
// that opens them. A test adds accounts, builds the window with make(), lets prepare() check the
// rights and fill the grid, and selects a user, which sets the radio buttons from the server's
// data. Actions and deletions are then checked three ways: by the recorded dialogs, by the
// account's columns in the database, and by shownState(). Accounts have to be added before
// prepare(), since that call reads the list.
class TestFormUsuarios : public QObject
{
    Q_OBJECT

    struct Fixture {
        // The form is declared last and so destroyed first, while the dialogs, session, config and
        // main window handed to it still exist.
        ServerTestDb db;
        ServerConfig config;
        ScriptedDialogs dialogs;
        FakeSession session;
        QWidget mainWindow;
        QWidget *logView = new QWidget(&mainWindow);
        // Held by the common base class, so the same test body can drive the community or the club
        // window.
        std::unique_ptr<UserAdminWindow> form;

        // The administrator 30KUX001 and the users given, in this order.
        void make(ServerId id)
        {
            // Overwrites the whole config. A test that needs a dead port therefore changes it
            // after make() and builds the form anew.
            config = db.config();
            session.setSessionServer(id == ServerId::Club ? "0" : "1");
            const MainCursor cursor{&mainWindow, logView};
            // Each window is paired with the settings of its own server, in step with the session
            // server set above.
            if (id == ServerId::Club)
                form = std::make_unique<TFormUsuariosClub>(nullptr, dialogs, config.club, session, cursor);
            else
                form = std::make_unique<TFormUsuarios>(nullptr, dialogs, config.community, session, cursor);
        }
        // Block 0, permlog "3" and group 8. The group is what opens the administration, as
        // rightsOfTheLoggedInAccount shows; a permlog of "3" matches none of the three radio
        // buttons, so this account is shown as State::None.
        int addAdministrator(ServerId id) { return db.addUser(id, "30KUX001", "clave", 0, "3", 8); }
        QString value(ServerId id, const QString &column, const QString &username)
        {
            // Column and table go into the text, the user name is bound. Results come back as
            // strings, so numeric columns such as block are compared with "0" or "1".
            return db.scalar(id, QStringLiteral("SELECT %1 FROM %2 WHERE username = ?").arg(column, usersTable(id)),
                             {username})
                .toString();
        }
        int rowOf(const QString &username) const
        {
            // Tests look rows up by name instead of relying on the server's order.
            // MatchFixedString alone ignores case, so the second flag is needed to keep names that
            // differ in case apart.
            const QList<QTableWidgetItem *> found =
                form->StringGridUsuarios->findItems(username, Qt::MatchFixedString | Qt::MatchCaseSensitive);
            // -1 says the name is not in the grid; deleteUser relies on that after a deletion.
            return found.isEmpty() ? -1 : found.front()->row();
        }
        QString selectedName() const
        {
            const int row = form->StringGridUsuarios->currentRow();
            // An empty name stands for no current row, since item() must not be asked for row -1.
            return row < 0 ? QString() : form->StringGridUsuarios->item(row, 0)->text();
        }
    };

private slots:
    void administratorSeesUsers_data()
    {
        QTest::addColumn<ServerId>("server");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("width");
        QTest::newRow("community") << ServerId::Community << "Indicativo" << 80;
        QTest::newRow("club") << ServerId::Club << "INDICATIVO" << 90;
    }
    void administratorSeesUsers()
    {
        QFETCH(ServerId, server);
        QFETCH(QString, caption);
        QFETCH(int, width);
        Fixture f;
        REQUIRE_TEST_SERVER(f.db);
        // The first user shown is isolated: that wins over his permlog.
        const int first = f.db.addUser(server, "14ABC002", "clave", 1, "4", 2);
        // Added after 14ABC002, so the isolated user is expected in row 0 and the administrator in
        // row 1.
        f.addAdministrator(server);
        f.session.setSessionCallSign("30kux001"); // the club window looks the call sign up in upper case
        f.make(server);
        f.mainWindow.setCursor(Qt::BusyCursor);
        f.form->prepare();

        QVERIFY(f.dialogs.shown.isEmpty());
        QTableWidget *grid = f.form->StringGridUsuarios;
        // The window is not shown in this test, so isVisible() would be false whatever prepare()
        // did. isVisibleTo() asks whether the grid would appear together with its window.
        QVERIFY(grid->isVisibleTo(f.form.get()));
        QCOMPARE(grid->columnCount(), 2);
        QCOMPARE(grid->horizontalHeaderItem(0)->text(), caption);
        QCOMPARE(grid->columnWidth(0), width);
        QCOMPARE(grid->rowCount(), 2);
        QCOMPARE(grid->item(0, 0)->text(), QString("14ABC002"));
        // The second column carries the account's id, as returned by addUser.
        QCOMPARE(grid->item(0, 1)->text(), QString::number(first));
        QVERIFY(f.form->GroupBoxAcciones->isEnabled() && f.form->RadioButtonAislado->isEnabled());
        QVERIFY(f.form->GroupBoxBuscar->isEnabled() && f.form->ButtonBuscar->isEnabled());
        // Nothing was clicked: prepare() selects the first row itself and reads its state. That
        // user has block 1 and permlog "4", and the block decides.
        QCOMPARE(f.form->shownState(), State::Aislado);
        QCOMPARE(f.mainWindow.cursor().shape(), Qt::ArrowCursor);
    }

    void othersSeeNothing_data()
    {
        QTest::addColumn<ServerId>("server");
        QTest::addColumn<int>("group");
        // The number is the group stored on the server; -1 leaves the account without a group.
        QTest::newRow("community user") << ServerId::Community << 2;
        QTest::newRow("club user") << ServerId::Club << 2;
        // An administrator at login whose group changed meanwhile.
        QTest::newRow("community, no group any more") << ServerId::Community << -1;
        QTest::newRow("club, no group any more") << ServerId::Club << -1;
    }
    void othersSeeNothing()
    {
        QFETCH(ServerId, server);
        QFETCH(int, group);
        Fixture f;
        REQUIRE_TEST_SERVER(f.db);
        f.db.addUser(server, "30KUX001", "clave", 0, "4", group);
        // The session still claims group 8. The window has to go by what the database says now,
        // not by what was known at login.
        f.session.setSessionGroupId("8");
        f.make(server);
        f.form->prepare();
        f.form->show();
        // Lacking the rights is not an error: no message appears, the window opens empty and the
        // Close button works.
        QVERIFY(f.dialogs.shown.isEmpty());
        QVERIFY(!f.form->StringGridUsuarios->isVisible());
        QCOMPARE(f.form->StringGridUsuarios->rowCount(), 0);
        QVERIFY(!f.form->GroupBoxAcciones->isEnabled());
        QVERIFY(!f.form->GroupBoxBuscar->isEnabled());
        QVERIFY(f.form->ButtonCerrar->isEnabled());
        QTest::mouseClick(f.form->ButtonCerrar, Qt::LeftButton);
        QVERIFY(!f.form->isVisible());
    }

    // The window's rights are those of the account that logged in, never
    // those of another account whose name is the login's without its dots;
    // and a dotted account whose name without dots is another account's
    // has none at all (the logs of both would be one user's).
    void rightsOfTheLoggedInAccount_data()
    {
        QTest::addColumn<int>("loginGroup");
        QTest::addColumn<int>("undottedGroup"); // -1: no such account
        QTest::addColumn<bool>("administration");
        // The stored call sign is 30.KUX.001 with group 2, while 30KUX001 is an administrator. A
        // lookup by the name without dots would hand over the rights of group 8.
        QTest::newRow("the undotted account is an administrator") << 2 << 8 << false;
        // Here the login itself has group 8, yet the existence of 30KUX001 is enough to refuse it.
        // The last row has the same login without that second account and is let in.
        QTest::newRow("the login is an administrator beside an undotted account") << 8 << 2 << false;
        QTest::newRow("the login is an administrator") << 8 << -1 << true;
    }
    void rightsOfTheLoggedInAccount()
    {
        QFETCH(int, loginGroup);
        QFETCH(int, undottedGroup);
        QFETCH(bool, administration);
        Fixture f;
        REQUIRE_TEST_SERVER(f.db);
        // A negative group means the undotted account is not created at all, not that it exists
        // without a group.
        if (undottedGroup >= 0)
            f.db.addUser(ServerId::Community, "30KUX001", "otra", 0, "3", undottedGroup);
        f.db.addUser(ServerId::Community, "30.KUX.001", "clave", 0, "3", loginGroup);
        f.session.setSessionCallSign("30.KUX.001");
        f.session.setSessionUserName("30KUX001");
        f.make(ServerId::Community);
        f.form->prepare();
        QCOMPARE(f.form->StringGridUsuarios->isVisibleTo(f.form.get()), administration);
        QCOMPARE(f.form->GroupBoxAcciones->isEnabled(), administration);
        // Refused by the server: the window says it could not check.
        QCOMPARE(f.dialogs.shown.isEmpty(), undottedGroup < 0);
    }

    // Each row gives permlog and block before the action, what must be stored after it, and the
    // button that must then be checked.
    void actions_data()
    {
        QTest::addColumn<ServerId>("server");
        QTest::addColumn<Action>("action");
        QTest::addColumn<QString>("permlogBefore");
        QTest::addColumn<int>("blockBefore");
        QTest::addColumn<QString>("permlogAfter");
        QTest::addColumn<QString>("blockAfter");
        QTest::addColumn<State>("shown");
        const auto C = ServerId::Community;
        const auto K = ServerId::Club;
        // Activating clears the block on both servers but writes permlog "4" on the community
        // server and "0" on the club's. Blocking writes "2" on both and clears the block too.
        QTest::newRow("community ACTIVADO") << C << Action::Activado << "2" << 1 << "4" << "0" << State::Activado;
        QTest::newRow("club ACTIVADO") << K << Action::Activado << "2" << 1 << "0" << "0" << State::Activado;
        QTest::newRow("community BLOQUEADO") << C << Action::Bloqueado << "4" << 1 << "2" << "0" << State::Bloqueado;
        QTest::newRow("club BLOQUEADO") << K << Action::Bloqueado << "0" << 1 << "2" << "0" << State::Bloqueado;
        // Isolating sets block to 1 and leaves permlog alone, so the earlier value is still stored
        // while the user is isolated.
        QTest::newRow("community AISLADO keeps permlog") << C << Action::Aislado << "4" << 0 << "4" << "1"
                                                         << State::Aislado;
        QTest::newRow("club AISLADO keeps permlog") << K << Action::Aislado << "1" << 0 << "1" << "1" << State::Aislado;
        QTest::newRow("an administrator changes like anyone")
            << C << Action::Bloqueado << "3" << 0 << "2" << "0" << State::Bloqueado;
        // The update changes no value here and still has to report success. A MySQL server counts
        // no changed row in that case unless the client asks for matched rows, so that count is no
        // measure of failure.
        QTest::newRow("already in that state") << C << Action::Activado << "4" << 0 << "4" << "0" << State::Activado;
    }
    void actions()
    {
        QFETCH(ServerId, server);
        QFETCH(Action, action);
        QFETCH(QString, permlogBefore);
        QFETCH(int, blockBefore);
        QFETCH(QString, permlogAfter);
        QFETCH(QString, blockAfter);
        QFETCH(State, shown);
        Fixture f;
        REQUIRE_TEST_SERVER(f.db);
        f.addAdministrator(server);
        f.db.addUser(server, "14ABC002", "clave", blockBefore, permlogBefore, 2);
        // A bystander: an UPDATE that reached more than the selected user would show up in his
        // values, checked at the end together with the administrator's permlog.
        f.db.addUser(server, "14ABC003", "clave", 0, "2", 2);
        f.make(server);
        f.form->prepare();
        f.form->show();
        f.form->clickRow(f.rowOf("14ABC002"));
        // Selecting a user raises no message, so the one found after the click below belongs to
        // the action.
        QVERIFY(f.dialogs.shown.isEmpty());

        QRadioButton *radio = action == Action::Activado    ? f.form->RadioButtonActivado
                              : action == Action::Bloqueado ? f.form->RadioButtonBloqueado
                                                            : f.form->RadioButtonAislado;
        // A real click on the button, so the link from the radio button to its action is tested
        // along with the action.
        QTest::mouseClick(radio, Qt::LeftButton);

        QCOMPARE(f.dialogs.messageTexts(), QStringList{kDone});
        QCOMPARE(f.dialogs.shown.front().caption, QString("Quirvo+Dex"));
        QCOMPARE(f.dialogs.shown.front().icon, Dialogs::Icon::None);
        QCOMPARE(f.value(server, "permlog", "14ABC002"), permlogAfter);
        QCOMPARE(f.value(server, "block", "14ABC002"), blockAfter);
        QCOMPARE(f.form->shownState(), shown);
        // Nobody else changed.
        QCOMPARE(f.value(server, "permlog", "14ABC003"), QString("2"));
        QCOMPARE(f.value(server, "block", "14ABC003"), QString("0"));
        QCOMPARE(f.value(server, "permlog", "30KUX001"), QString("3"));
    }

    // Qt moves the checked button of a group with the arrow keys. Here that would change an
    // account by mere navigation, so Down must leave both state and database alone while Space
    // does what a click does.
    void keyRunsAction()
    {
        Fixture f;
        REQUIRE_TEST_SERVER(f.db);
        f.addAdministrator(ServerId::Community);
        f.db.addUser(ServerId::Community, "14ABC002", "clave", 0, "4", 2);
        f.make(ServerId::Community);
        f.form->prepare();
        f.form->show();
        f.form->clickRow(f.rowOf("14ABC002"));
        f.form->RadioButtonAislado->setFocus();
        // A character key on the focused button runs its action; arrow keys
        // change nothing.
        QTest::keyClick(f.form->RadioButtonAislado, Qt::Key_Down);
        QVERIFY(f.dialogs.shown.isEmpty());
        QCOMPARE(f.form->shownState(), State::Activado);
        QTest::keyClick(f.form->RadioButtonAislado, Qt::Key_Space);
        QCOMPARE(f.dialogs.messageTexts(), QStringList{kDone});
        QCOMPARE(f.value(ServerId::Community, "block", "14ABC002"), QString("1"));
        QCOMPARE(f.form->shownState(), State::Aislado);
    }

    // Two ways to fail: "refuse" makes the UPDATE end in an error, "trigger" lets it pass without
    // one and keeps the old values. The second shows that the absence of an error does not prove
    // the change.
    void failedActions_data()
    {
        QTest::addColumn<Action>("action");
        QTest::addColumn<QString>("breakage");
        QTest::addColumn<QString>("caption");
        QTest::newRow("ACTIVADO refused") << Action::Activado << "refuse" << "Error";
        QTest::newRow("BLOQUEADO refused") << Action::Bloqueado << "refuse" << "Error";
        // Isolating is the odd one out: a refused statement comes under "Quirvo+Dex", while the
        // same action that merely did not stick comes under "Error".
        QTest::newRow("AISLADO refused") << Action::Aislado << "refuse" << "Quirvo+Dex";
        QTest::newRow("ACTIVADO not kept") << Action::Activado << "trigger" << "Error";
        QTest::newRow("AISLADO not kept") << Action::Aislado << "trigger" << "Error";
    }
    void failedActions()
    {
        QFETCH(Action, action);
        QFETCH(QString, breakage);
        QFETCH(QString, caption);
        Fixture f;
        REQUIRE_TEST_SERVER(f.db);
        f.addAdministrator(ServerId::Community);
        f.db.addUser(ServerId::Community, "14ABC002", "clave", 0, "0", 2);
        f.make(ServerId::Community);
        f.form->prepare();
        f.form->clickRow(f.rowOf("14ABC002"));
        // On the community server permlog "0" matches no button, whereas on the club server it
        // means activated. Starting from None makes a button left checked after the failure stand
        // out.
        QCOMPARE(f.form->shownState(), State::None);
        if (breakage == "refuse") {
            // The triggers are created after prepare() and the selection, so loading the window is
            // unaffected and the action alone meets them.
            QVERIFY(f.db.exec(ServerId::Community, "CREATE TRIGGER refuse BEFORE UPDATE ON quirvo_users FOR EACH ROW "
                                                   "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'"));
        } else {
            QVERIFY(f.db.exec(ServerId::Community, "CREATE TRIGGER keep BEFORE UPDATE ON quirvo_users FOR EACH ROW "
                                                   "SET NEW.permlog = OLD.permlog, NEW.block = OLD.block"));
        }
        // Called directly, so no click has checked a radio button beforehand and shownState()
        // below reflects what the action itself left behind.
        f.form->runAction(action);
        QCOMPARE(f.dialogs.messageTexts(), QStringList{kFailed});
        QCOMPARE(f.dialogs.shown.front().caption, caption);
        QCOMPARE(f.dialogs.shown.front().icon, Dialogs::Icon::Error);
        // The buttons still show what the server holds.
        QCOMPARE(f.form->shownState(), State::None);
        QCOMPARE(f.value(ServerId::Community, "permlog", "14ABC002"), QString("0"));
    }

    void stateOnClickAndKeys()
    {
        Fixture f;
        REQUIRE_TEST_SERVER(f.db);
        f.addAdministrator(ServerId::Club);
        f.db.addUser(ServerId::Club, "14ABC002", "clave", 0, "2", 2);
        f.db.addUser(ServerId::Club, "14ABC003", "clave", 0, "0", 2);
        // Expected state by name, because the test does not fix the order of the rows. The club's
        // permlog "0" means activated, "2" blocked, and the administrator's "3" none of them.
        QHash<QString, State> states{{"30KUX001", State::None}, {"14ABC002", State::Bloqueado},
                                     {"14ABC003", State::Activado}};
        f.make(ServerId::Club);
        f.form->prepare();
        f.form->show();
        QTableWidget *grid = f.form->StringGridUsuarios;
        // The first user in the server's order is shown at once.
        QCOMPARE(grid->currentRow(), 0);
        QCOMPARE(f.form->shownState(), states.value(f.selectedName()));

        // visualItemRect() gives viewport coordinates, so the clicks go to the viewport and not to
        // the table. The rectangle stays valid for the second click because the rows do not move.
        const QRect rect = grid->visualItemRect(grid->item(f.rowOf("14ABC002"), 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rect.center());
        QCOMPARE(f.selectedName(), QString("14ABC002"));
        QCOMPARE(f.form->shownState(), State::Bloqueado);

        // The server changed meanwhile: a click on the same row reads again.
        f.db.exec(ServerId::Club, "UPDATE jos_users SET permlog = '0' WHERE username = '14ABC002'");
        // The expectation follows the change in the database, because the walk through the rows
        // below reads this user again.
        states["14ABC002"] = State::Activado;
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rect.center());
        QCOMPARE(f.form->shownState(), State::Activado);

        // Each row the keys reach is read.
        grid->setFocus();
        // Goes down and back up, so inner rows are entered from both sides. The inner loop presses
        // one arrow key at a time until the wanted row is current, whichever row the clicks above
        // left selected.
        for (int row : {0, 1, 2, 1, 0}) {
            while (grid->currentRow() != row)
                QTest::keyClick(grid, grid->currentRow() < row ? Qt::Key_Down : Qt::Key_Up);
            QCOMPARE(f.form->shownState(), states.value(f.selectedName()));
        }
        QVERIFY(f.dialogs.shown.isEmpty());
    }

    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<State>("shown");
        // Three names match "ab" without regard to case: ab1, AB2 and aBc. The search does not
        // stop at the first, so aBc, the last one added, ends up selected and its state is read.
        QTest::newRow("last of several, any case") << "ab" << "aBc" << State::Bloqueado;
        QTest::newRow("upper-case text") << "AB1" << "ab1" << State::Activado;
        // No name matches, so the selection stays on the administrator, the first row since
        // prepare(). An empty text leaves it there as well and does not match everyone.
        QTest::newRow("name shorter than the text") << "abcd" << "30KUX001" << State::None;
        QTest::newRow("empty") << "" << "30KUX001" << State::None;
    }
    void search()
    {
        QFETCH(QString, text);
        QFETCH(QString, selected);
        QFETCH(State, shown);
        Fixture f;
        REQUIRE_TEST_SERVER(f.db);
        f.addAdministrator(ServerId::Community);
        f.db.addUser(ServerId::Community, "ab1", "clave", 0, "4", 2);
        f.db.addUser(ServerId::Community, "30XY001", "clave", 0, "4", 2);
        f.db.addUser(ServerId::Community, "AB2", "clave", 1, "4", 2);
        f.db.addUser(ServerId::Community, "aBc", "clave", 0, "2", 2);
        f.make(ServerId::Community);
        f.form->prepare();
        f.form->EditBuscar->setText(text);
        f.form->ButtonBuscarClick();
        QCOMPARE(f.selectedName(), selected);
        QCOMPARE(f.form->shownState(), shown);
        // The search field is emptied whether or not a name was found, and a search without result
        // raises no message.
        QVERIFY(f.form->EditBuscar->text().isEmpty());
        QVERIFY(f.dialogs.shown.isEmpty());
    }

    void deleteUser_data()
    {
        QTest::addColumn<ServerId>("server");
        QTest::addColumn<bool>("yes");
        QTest::newRow("community") << ServerId::Community << true;
        QTest::newRow("club") << ServerId::Club << true;
        QTest::newRow("answered No") << ServerId::Community << false;
    }
    void deleteUser()
    {
        QFETCH(ServerId, server);
        QFETCH(bool, yes);
        Fixture f;
        REQUIRE_TEST_SERVER(f.db);
        f.addAdministrator(server);
        const int id = f.db.addUser(server, "14ABC002", "clave", 0, "2", 2);
        f.make(server);
        f.form->prepare();
        f.form->clickRow(f.rowOf("14ABC002"));
        // The answer is queued before the click because the question is asked while the click is
        // still being handled.
        f.dialogs.answers << (yes ? Dialogs::Answer::Yes : Dialogs::Answer::No);
        QTest::mouseClick(f.form->ButtonEliminar, Qt::LeftButton);

        // The table that ties users to groups, again named differently on each server.
        const QString map = server == ServerId::Club ? "jos_user_usergroup_map" : "quirvo_user_usergroup_map";
        const int users = f.db.scalar(server, QStringLiteral("SELECT COUNT(*) FROM %1").arg(usersTable(server))).toInt();
        QCOMPARE(f.dialogs.shown.front().text, QString("¿Vas a eliminar al Usuario?"));
        QCOMPARE(f.dialogs.shown.front().icon, Dialogs::Icon::Question);
        QCOMPARE(f.dialogs.shown.front().buttons, Dialogs::Buttons::YesNo);
        // Answering No ends it after the question: no second message, and both accounts remain in
        // the database and in the grid.
        if (!yes) {
            QCOMPARE(f.dialogs.shown.size(), 1);
            QCOMPARE(users, 2);
            QCOMPARE(f.form->StringGridUsuarios->rowCount(), 2);
            return;
        }
        QCOMPARE(f.dialogs.messageTexts().last(), QString("Usuario eliminado correctamente."));
        QCOMPARE(f.dialogs.shown.last().icon, Dialogs::Icon::Information);
        QCOMPARE(users, 1);
        QCOMPARE(f.form->StringGridUsuarios->rowCount(), 1);
        QCOMPARE(f.rowOf("14ABC002"), -1);
        // His group rows go with him: an id given again starts with none.
        QCOMPARE(f.db.scalar(server, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE user_id = ?").arg(map), {id}).toInt(), 0);
        // The deleted user was the selected one. The selection moves to the remaining row and its
        // state is read anew, so the buttons do not keep showing the deleted user's "blocked".
        QCOMPARE(f.selectedName(), QString("30KUX001"));
        QCOMPARE(f.form->shownState(), State::None);
    }

    void deleteRefused()
    {
        Fixture f;
        REQUIRE_TEST_SERVER(f.db);
        f.addAdministrator(ServerId::Community);
        f.db.addUser(ServerId::Community, "14ABC002", "clave", 0, "2", 2);
        f.make(ServerId::Community);
        f.form->prepare();
        f.form->clickRow(f.rowOf("14ABC002"));
        // Renamed after the user has been selected, so the list and the state could still be read
        // and the deletion is the first statement to miss the table.
        f.db.exec(ServerId::Community, "RENAME TABLE quirvo_users TO quirvo_users_old");
        f.form->ButtonEliminarClick();
        // The question and then the error. No answer is queued here, so the test depends on what
        // ScriptedDialogs replies by itself: the deletion must go ahead.
        QCOMPARE(f.dialogs.shown.size(), 2);
        QCOMPARE(f.dialogs.shown.last().caption, QString("Quirvo+Dex"));
        QCOMPARE(f.dialogs.shown.last().icon, Dialogs::Icon::Error);
        QVERIFY(f.dialogs.shown.last().text.contains("quirvo_users"));
        // The window's own cursor has to return to the arrow after a failed deletion too.
        QCOMPARE(f.form->cursor().shape(), Qt::ArrowCursor);
    }

    void unreachable()
    {
        Fixture f;
        REQUIRE_TEST_SERVER(f.db);
        // Called for the valid settings and session. The port is then replaced and a second window
        // takes the place of the first.
        f.make(ServerId::Community);
        f.config.community.port = ServerTestDb::deadPort();
        f.form = std::make_unique<TFormUsuarios>(nullptr, f.dialogs, f.config.community, f.session,
                                                 MainCursor{&f.mainWindow, f.logView});
        f.mainWindow.setCursor(Qt::BusyCursor);
        f.form->prepare();
        QCOMPARE(f.dialogs.messageTexts(), QStringList{kUnreachable});
        QCOMPARE(f.dialogs.shown.front().caption, QString("Error de conexión"));
        QVERIFY(!f.form->GroupBoxAcciones->isEnabled());
        QCOMPARE(f.mainWindow.cursor().shape(), Qt::ArrowCursor);
    }

    void closeResets()
    {
        Fixture f;
        REQUIRE_TEST_SERVER(f.db);
        f.addAdministrator(ServerId::Community);
        f.db.addUser(ServerId::Community, "14ABC002", "clave", 0, "4", 2);
        f.make(ServerId::Community);
        f.form->prepare();
        f.form->show();
        f.form->clickRow(f.rowOf("14ABC002"));
        f.form->EditBuscar->setText("14");
        f.form->close();
        // After close() the whole window is hidden and isVisible() would be false in any case;
        // isVisibleTo() proves that the grid itself was hidden again, ready for a showing by
        // someone without rights.
        QVERIFY(!f.form->StringGridUsuarios->isVisibleTo(f.form.get()));
        QCOMPARE(f.form->StringGridUsuarios->rowCount(), 0);
        QVERIFY(!f.form->GroupBoxAcciones->isEnabled());
        QVERIFY(!f.form->RadioButtonActivado->isEnabled());
        QVERIFY(!f.form->ButtonEliminar->isEnabled());
        QVERIFY(!f.form->EditBuscar->isEnabled());
        QVERIFY(f.form->EditBuscar->text().isEmpty());
        // Only the checked button lasts to the next showing.
        QCOMPARE(f.form->shownState(), State::Activado);
    }

    void command_data()
    {
        QTest::addColumn<QString>("server");
        // What the callback given to UsersCommand returns. False stands for a server that could
        // not be reached.
        QTest::addColumn<bool>("reopens");
        QTest::addColumn<QString>("connected");
        QTest::addColumn<QString>("shown"); // window shown, "" none
        QTest::addColumn<bool>("message");
        QTest::newRow("community session") << "1" << true << "SI" << "TFormUsuarios" << false;
        QTest::newRow("club session") << "0" << true << "SI" << "TFormUsuariosClub" << false;
        // With the callback failing, no window opens. The link state then decides about the
        // message: "SI" produces it, "NO", where the link is already shown as down, stays silent.
        QTest::newRow("club server unreachable") << "1" << false << "SI" << "" << true;
        QTest::newRow("unreachable, link shown down") << "1" << false << "NO" << "" << false;
    }
    void command()
    {
        QFETCH(QString, server);
        QFETCH(bool, reopens);
        QFETCH(QString, connected);
        QFETCH(QString, shown);
        QFETCH(bool, message);
        ServerConfig config;
        // Both servers are out of reach on purpose, so the test needs no database. It checks which
        // window is opened, not what that window loads.
        config.club.port = config.community.port = ServerTestDb::deadPort();
        ScriptedDialogs dialogs;
        FakeSession session;
        session.setSessionServer(server);
        session.setConnected(connected);
        QWidget mainWindow;
        const MainCursor cursor{&mainWindow, nullptr};
        TFormUsuarios community(nullptr, dialogs, config.community, session, cursor);
        TFormUsuariosClub club(nullptr, dialogs, config.club, session, cursor);
        UsersCommand command(dialogs, session, cursor, [reopens] { return reopens; }, community, club);

        QString modal;
        // Queued before run() because a modal window holds run() until it is closed. The timer
        // fires inside the window's own event loop, notes the object name and closes it, which
        // lets run() return. If no window opens, modal stays empty and matches the rows that
        // expect none.
        QTimer::singleShot(0, this, [&modal] {
            if (QWidget *w = QApplication::activeModalWidget()) {
                modal = w->objectName();
                w->close();
            }
        });
        command.run();
        QCOMPARE(modal, shown);
        const QStringList texts = dialogs.messageTexts();
        // In the rows where a window opens, the messages are left unchecked, because a window
        // facing a dead port may report that itself.
        if (message) {
            QCOMPARE(texts, QStringList{"No se puede conectar con el servidor. Compruebe su conexión a Internet o "
                                        "inténtelo de nuevo más tarde."});
            QCOMPARE(dialogs.shown.front().caption, QString("Error de conexión"));
        } else if (shown.isEmpty()) {
            QVERIFY(texts.isEmpty());
        }
        QCOMPARE(mainWindow.cursor().shape(), Qt::ArrowCursor);
    }
};

// Each of the two test sources defines its own main(), so they have to be built as separate
// programs.
QTEST_MAIN(TestFormUsuarios)
#include "tst_formusuarios.moc"
