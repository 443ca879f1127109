// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScriptedDialogs.h"
#include "ServerTestDb.h"

#include "server/TConectar.h"
#include "server/TFormCargando.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

template<typename Done>
void waitUntil(Done done)
{
    while (!done())
        QTest::qWait(10);
}

const QString kGreeting = QStringLiteral(
    "Desde la ventana Conectar, puedes conectarte al servidor para subir tus LOG a las web compatibles. Introduce el "
    "Indicativo y la contraseña que has utilizado para registrarte en la web. Para que funcione correctamente tienes "
    "que acceder, al menos una vez, en la web Quirvo+Dex, después de haberte registrado.");

} // namespace

class TestServerWindows : public QObject
{
    Q_OBJECT
    std::unique_ptr<ServerTestDb> db;
    ScriptedDialogs dialogs;
    QStringList hookCalls;
    // The dialog gets it through a hook that returns the value at the time of the call, so a test
    // assigns it before the login starts.
    ServerConfig config;

    // The hooks capture this object and the dialog is given the shared recorder, so the returned
    // dialog must not outlive the test class.
    std::unique_ptr<TConectar> makeDialog()
    {
        TConectar::Hooks h;
        h.config = [this] { return config; };
        h.startMonitor = [this] { hookCalls << QStringLiteral("monitor"); };
        h.linkError = [this] { hookCalls << QStringLiteral("linkError"); };
        h.openSession = [this](const Login::Result &r) { hookCalls << QStringLiteral("open ") + r.user; };
        h.confirmSession = [this](const Login::Result &r) { hookCalls << QStringLiteral("confirm ") + r.groupId; };
        h.closed = [this] { hookCalls << QStringLiteral("closed"); };
        auto d = std::make_unique<TConectar>(nullptr, dialogs, std::move(h));
        d->show();
        // The greeting may come only once events are processed after show(). Waiting for it here
        // keeps it from mixing with the messages a test provokes later.
        waitUntil([&] { return !dialogs.shown.isEmpty(); });
        return d;
    }

    // Sets the texts without key events; the login starts only with the key press or click that
    // follows.
    void type(TConectar &d, const QString &call, const QString &password)
    {
        d.EditIndicativo->setText(call);
        d.EditContrasena->setText(password);
    }

private slots:
    void init()
    {
        db = std::make_unique<ServerTestDb>();
        dialogs.reset();
        hookCalls.clear();
    }
    void cleanup() { db.reset(); }

    void progressWindow()
    {
        TFormCargando w(nullptr);
        QCOMPARE(w.windowTitle(), QStringLiteral("Sincronizando Datos"));
        QVERIFY(!w.isModal());
        QVERIFY(!(w.windowFlags() & Qt::WindowCloseButtonHint));
        QCOMPARE(w.cursor().shape(), Qt::WaitCursor);
        QStringList texts;
        for (QLabel *l : w.findChildren<QLabel *>())
            texts << l->text();
        QCOMPARE(texts, (QStringList{"SINCRONIZANDO DATOS.", "ESPERE POR FAVOR,", "ESTA TAREA PUEDE LLEVAR UNOS MINUTOS,",
                                     "EN CUANTO TERMINE,  ESTA VENTANA SE CERRARA.", "0%"}));
        // One call must move both the bar and the text label.
        w.setProgress(75);
        QCOMPARE(w.ProgressBar1->value(), 75);
        QCOMPARE(w.percentText(), QStringLiteral("75%"));
        // The spy is attached before the window is shown, so it also counts a signal sent by the
        // refused close below.
        QSignalSpy closed(&w, &TFormCargando::closed);
        w.showOver();
        QVERIFY(w.isVisible());
        w.close(); // only the program closes it
        QVERIFY(w.isVisible());
        w.hide();
        // One signal in all: hide() sends it, and the refused close() sent none.
        QCOMPARE(closed.size(), 1);
    }

    void greetingAndEmptyFields()
    {
        auto d = makeDialog();
        QCOMPARE(d->windowTitle(), QStringLiteral("Conectar"));
        QVERIFY(!(d->windowFlags() & Qt::WindowCloseButtonHint));
        QCOMPARE(dialogs.shown.first().caption, QStringLiteral("Quirvo+Dex - Información"));
        QCOMPARE(dialogs.shown.first().text, kGreeting);
        QCOMPARE(dialogs.shown.first().icon, Dialogs::Icon::Information);
        QCOMPARE(d->EditContrasena->echoMode(), QLineEdit::Password);
        QCOMPARE(d->EditIndicativo->toolTip(), QStringLiteral("Introduce un Indicativo válido."));

        // Enter in a field, on the cancel button or on the dialog connects.
        for (QWidget *target : std::initializer_list<QWidget *>{d->EditIndicativo, d->ButtonCancelar, d.get()}) {
            // Cleared in each round, so the message checked is the one this key press caused.
            dialogs.reset();
            QTest::keyClick(target, Qt::Key_Return);
            QCOMPARE(dialogs.messageTexts(), QStringList{"Introduce un Indicativo o una contraseña válida."});
            QCOMPARE(dialogs.shown.first().caption, QStringLiteral("Error"));
        }
        // Empty fields are turned down before any hook runs: no monitor, no link error and no
        // session.
        QVERIFY(hookCalls.isEmpty());
        QVERIFY(d->isVisible());
        d->ButtonCancelar->click();
        QVERIFY(!d->isVisible());
        // Cancelling reports just the closing, once.
        QCOMPARE(hookCalls, QStringList{"closed"});
    }

    void refusedLoginKeepsTheTexts()
    {
        REQUIRE_TEST_SERVER(*db);
        config = db->config();
        db->addUser(ServerId::Club, QStringLiteral("30KUX001"), QStringLiteral("bien"), 0, QStringLiteral("0"), 8);
        auto d = makeDialog();
        dialogs.reset();
        type(*d, QStringLiteral("30KUX001"), QStringLiteral("mal"));
        // Key_Enter is the keypad key; the greeting test covers Key_Return. The message is checked
        // without a wait, so the login must be over when the key press returns.
        QTest::keyClick(d->EditContrasena, Qt::Key_Enter);
        QCOMPARE(dialogs.messageTexts(),
                 QStringList{"No se puede conectar al servidor Kilo Uniform Xray, su contraseña no es correcta."});
        QCOMPARE(dialogs.shown.first().caption, QStringLiteral("Error de autenticación"));
        QVERIFY(d->isVisible());
        QCOMPARE(d->EditIndicativo->text(), QStringLiteral("30KUX001"));
        QCOMPARE(d->EditContrasena->text(), QStringLiteral("mal"));
        // The server was reached, so the monitor starts although the password is wrong. No session
        // is opened and the dialog does not close, which leaves the user free to correct the text.
        QCOMPARE(hookCalls, QStringList{"monitor"});
        QCOMPARE(d->cursor().shape(), Qt::ArrowCursor);
    }

    void successOpensTheSession()
    {
        REQUIRE_TEST_SERVER(*db);
        config = db->config();
        // Stored and typed in lower case; the session below must open as 30KUX/001, so the call is
        // put into upper case on the way.
        db->addUser(ServerId::Community, QStringLiteral("30kux/001"), QStringLiteral("bien"), 0, QStringLiteral("4"), 8);
        auto d = makeDialog();
        dialogs.reset();
        type(*d, QStringLiteral("30kux/001"), QStringLiteral("bien"));
        d->ButtonConectar->click();
        QCOMPARE(dialogs.messageTexts(), QStringList{"Ahora está conectado al servidor Quirvo+Dex."});
        QCOMPARE(dialogs.shown.first().caption, QStringLiteral("Conexión correcta"));
        QCOMPARE(dialogs.shown.first().icon, Dialogs::Icon::None);
        // The order matters: the session is opened before it is confirmed, and the closing comes
        // last. The 8 is the group given to addUser() above.
        QCOMPARE(hookCalls, (QStringList{"monitor", "open 30KUX/001", "confirm 8", "closed"}));
        QVERIFY(!d->isVisible());
        // After a success both texts are wiped, unlike after a refused login.
        QVERIFY(d->EditIndicativo->text().isEmpty());
        QVERIFY(d->EditContrasena->text().isEmpty());
    }

    void unreachableClosesTheDialog()
    {
        config = ServerConfig();
        // Both servers are out of reach, so the outcome does not depend on which is tried first.
        config.club.port = config.community.port = ServerTestDb::deadPort();
        auto d = makeDialog();
        dialogs.reset();
        type(*d, QStringLiteral("30KUX001"), QStringLiteral("x"));
        d->ButtonConectar->click();
        QCOMPARE(dialogs.messageTexts(), QStringList{"No se puede conectar al servidor, comprueba su conexión a Internet "
                                                     "o pruebe en unos instantes."});
        QCOMPARE(dialogs.shown.first().caption, QStringLiteral("Error de conexión"));
        // With no link the monitor is not started and the dialog closes by itself, while a wrong
        // password keeps it open.
        QCOMPARE(hookCalls, (QStringList{"linkError", "closed"}));
        QVERIFY(!d->isVisible());
    }
};

// Widgets need a QApplication, which this macro creates; the guiless variant would not.
QTEST_MAIN(TestServerWindows)
#include "tst_serverwindows.moc"
