// Errors that escape a command reach the user in Spanish, naming the command.
#include "ScriptedDialogs.h"
#include "app/Application.h"

#include <QAction>
#include <QPushButton>
#include <QShortcutEvent>
#include <QtTest>

#include <cerrno>
#include <functional>
#include <new>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace {

enum class Thrown { BadAlloc, DiskFull, TooLong, OutOfRange, Own, NotAnException };
enum class Source { Button, Shortcut, Other };

[[noreturn]] void throwIt(Thrown thrown)
{
    switch (thrown) {
    case Thrown::BadAlloc:
        throw std::bad_alloc();
    case Thrown::DiskFull:
        throw std::system_error(ENOSPC, std::generic_category(), "write");
    case Thrown::TooLong:
        // What the library itself throws for a vector too large.
        std::vector<int>().reserve(std::vector<int>().max_size() + 1);
        break;
    case Thrown::OutOfRange:
        (void)std::vector<int>().at(3);
        break;
    case Thrown::Own:
        throw std::runtime_error("El programa dice esto.");
    case Thrown::NotAnException:
        throw 42;
    }
    throw std::logic_error("unreachable");
}

class Thrower : public QObject
{
public:
    std::function<void()> onEvent;
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User)
            onEvent();
        return QObject::event(e);
    }
};

} // namespace

Q_DECLARE_METATYPE(Thrown)
Q_DECLARE_METATYPE(Source)

class TestApplication : public QObject
{
    Q_OBJECT
private slots:
    void escapedErrorsAreTold_data();
    void escapedErrorsAreTold();
};

void TestApplication::escapedErrorsAreTold_data()
{
    QTest::addColumn<Thrown>("thrown");
    QTest::addColumn<Source>("source");
    QTest::addColumn<QString>("text");

    QTest::newRow("no memory, button") << Thrown::BadAlloc << Source::Button
                                       << QStringLiteral("No se ha podido completar «AGREGAR ACTUALIZAR»: no hay "
                                                         "memoria suficiente.");
    QTest::newRow("no memory, menu shortcut") << Thrown::BadAlloc << Source::Shortcut
                                              << QStringLiteral("No se ha podido completar «Abrir...»: no hay "
                                                                "memoria suficiente.");
    QTest::newRow("no memory, elsewhere") << Thrown::BadAlloc << Source::Other
                                          << QStringLiteral("No se ha podido completar la última acción: no hay "
                                                            "memoria suficiente.");
    QTest::newRow("full disk") << Thrown::DiskFull << Source::Button
                               << QStringLiteral("No se ha podido completar «AGREGAR ACTUALIZAR»: no queda espacio "
                                                 "libre en el disco.");
    QTest::newRow("too large") << Thrown::TooLong << Source::Shortcut
                               << QStringLiteral("No se ha podido completar «Abrir...»: los datos son demasiado "
                                                 "grandes para la memoria.");
    QTest::newRow("library check") << Thrown::OutOfRange << Source::Other
                                   << QStringLiteral("No se ha podido completar la última acción: error interno del "
                                                     "programa.");
    QTest::newRow("not an exception") << Thrown::NotAnException << Source::Button
                                      << QStringLiteral("No se ha podido completar «AGREGAR ACTUALIZAR»: error "
                                                        "desconocido.");
    // The program's own errors are already written for the user.
    QTest::newRow("the program's own") << Thrown::Own << Source::Button << QStringLiteral("El programa dice esto.");
}

void TestApplication::escapedErrorsAreTold()
{
    QFETCH(Thrown, thrown);
    QFETCH(Source, source);
    QFETCH(QString, text);

    auto *app = qobject_cast<Application *>(QCoreApplication::instance());
    QVERIFY(app);
    ScriptedDialogs dialogs;
    app->setDialogs(&dialogs);
    auto fail = [thrown] { throwIt(thrown); };

    switch (source) {
    case Source::Button: {
        QPushButton button(QStringLiteral("AGREGAR\nACTUALIZAR"));
        QObject::connect(&button, &QPushButton::clicked, &button, fail);
        button.show();
        // The error ends the release before the button could accept it.
        QTest::ignoreMessage(QtWarningMsg, "Mouse event \"MouseRelease\" not accepted by receiving widget");
        QTest::mouseClick(&button, Qt::LeftButton);
        break;
    }
    case Source::Shortcut: {
        QAction action(QStringLiteral("&Abrir..."));
        action.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
        QObject::connect(&action, &QAction::triggered, &action, fail);
        QShortcutEvent event(action.shortcut(), 0);
        QCoreApplication::sendEvent(&action, &event);
        break;
    }
    case Source::Other: {
        Thrower thrower;
        thrower.onEvent = fail;
        QEvent event(QEvent::User);
        QCoreApplication::sendEvent(&thrower, &event);
        break;
    }
    }
    app->setDialogs(nullptr);

    QCOMPARE(dialogs.messageTexts(), QStringList{text});
    QCOMPARE(dialogs.messages().constFirst().caption, QStringLiteral("Quirvo+Dex"));
    QCOMPARE(dialogs.messages().constFirst().icon, Dialogs::Icon::Error);
}

int main(int argc, char **argv)
{
    Application app(argc, argv);
    TestApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_application.moc"
