// SPDX-License-Identifier: GPL-3.0-or-later
// Errors that escape a command reach the user in Spanish, naming the command.
#include "ScriptedDialogs.h"
#include "app/Application.h"
#include "logfile/KuxFile.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <QAction>
#include <QDialog>
#include <QTimer>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

#include <cerrno>
#include <functional>
#include <new>
#include <stdexcept>
#include <system_error>
#include <vector>

#include <cstdio>

#include <sys/resource.h>

namespace {

enum class Thrown { BadAlloc, DiskFull, TooLong, OutOfRange, Own, NotAnException };
enum class Source { Button, Shortcut, Other }; // a button, a menu command, anything else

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

// Fails when it receives a user event. The receiver's kind is what names
// the command; going through a real click or shortcut would only add the
// toolkit's own bookkeeping, which an exception cut short leaves behind.
template<typename Base>
class Thrower : public Base
{
public:
    using Base::Base;
    std::function<void()> onEvent;
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User)
            onEvent();
        return Base::event(e);
    }
};

void sendUserEvent(QObject *receiver)
{
    QEvent event(QEvent::User);
    QCoreApplication::sendEvent(receiver, &event);
}

} // namespace

Q_DECLARE_METATYPE(Thrown)
Q_DECLARE_METATYPE(Source)

class TestApplication : public QObject
{
    Q_OBJECT
private slots:
    void escapedErrorsAreTold_data();
    void escapedErrorsAreTold();
    void windowUnderAClosedDialogIsActiveAgain_data();
    void windowUnderAClosedDialogIsActiveAgain();
    void saveOverTheFileSizeLimitIsAnError();
    void commandLine_data();
    void commandLine();
};

void TestApplication::escapedErrorsAreTold_data()
{
    QTest::addColumn<Thrown>("thrown");
    QTest::addColumn<Source>("source");
    QTest::addColumn<QString>("text");

    QTest::newRow("no memory, button") << Thrown::BadAlloc << Source::Button
                                       << QStringLiteral("No se ha podido completar «AGREGAR ACTUALIZAR»: no hay "
                                                         "memoria suficiente.");
    QTest::newRow("no memory, menu command") << Thrown::BadAlloc << Source::Shortcut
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
        Thrower<QPushButton> button(QStringLiteral("AGREGAR\nACTUALIZAR"));
        button.onEvent = fail;
        sendUserEvent(&button);
        break;
    }
    case Source::Shortcut: {
        Thrower<QAction> action(QStringLiteral("&Abrir..."));
        action.onEvent = fail;
        sendUserEvent(&action);
        break;
    }
    case Source::Other: {
        Thrower<QObject> thrower;
        thrower.onEvent = fail;
        sendUserEvent(&thrower);
        break;
    }
    }
    app->setDialogs(nullptr);

    QCOMPARE(dialogs.messageTexts(), QStringList{text});
    QCOMPARE(dialogs.messages().constFirst().caption, QStringLiteral("Quirvo+Dex"));
    QCOMPARE(dialogs.messages().constFirst().icon, Dialogs::Icon::Error);
}

void TestApplication::windowUnderAClosedDialogIsActiveAgain_data()
{
    QTest::addColumn<bool>("nested");
    QTest::newRow("dialog over the window") << false;
    QTest::newRow("message box over a dialog") << true;
}

void TestApplication::windowUnderAClosedDialogIsActiveAgain()
{
    // Without a window manager nobody else gives the activation back, and
    // the window's shortcuts would stop working after the first message.
    QFETCH(bool, nested);
    QWidget main;
    main.resize(300, 200);
    main.show();
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));

    QDialog dialog(&main);
    QDialog box(&dialog);
    QWidget *expected = nested ? static_cast<QWidget *>(&dialog) : &main;
    QWidget *activeAfterClose = nullptr;
    // The activation is handed on through posted events: let them run.
    const auto settle = [] {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    };
    QTimer::singleShot(0, &dialog, [&] {
        if (nested) {
            QTimer::singleShot(0, &box, [&] { box.accept(); });
            box.exec();
            settle();
            activeAfterClose = QApplication::activeWindow();
        }
        dialog.accept();
    });
    dialog.exec();
    if (!nested) {
        settle();
        activeAfterClose = QApplication::activeWindow();
    }
    QCOMPARE(activeAfterClose, expected);
}

void TestApplication::saveOverTheFileSizeLimitIsAnError()
{
    // The child starts as the program does and saves a log larger than the
    // file size limit lets it write: the save must fail with a reason and
    // the program run on, instead of being ended by the system.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("isla.kux"));
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--save-over-limit"), path});
    QVERIFY(child.waitForFinished(-1));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()).trimmed(),
             QStringLiteral("El archivo supera el tamaño máximo permitido."));
    // Neither the cut-short temporary file nor the log is left.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

namespace {

// The child of saveOverTheFileSizeLimitIsAnError: prints why the save
// failed ("saved" when it did not).
int saveOverLimit(const QString &path)
{
    LogTable table;
    std::vector<LogTable::Row> rows(2000);
    for (LogTable::Row &row : rows)
        row[LogTable::ColComment] = QStringLiteral("COMENTARIO DE UN CONTACTO");
    table.replaceAll(LogTable::defaultCaptions(), std::move(rows));
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0)
        return 2;
    limit.rlim_cur = 16 * 1024;
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
        return 2;
    const KuxWriteResult saved = KuxFile::save(path, table, {QStringLiteral("30KUX004"), QStringLiteral("1"),
                                                             QStringLiteral("ISLA")});
    std::printf("%s\n", saved.ok ? "saved" : saved.error.toUtf8().constData());
    return 0;
}

} // namespace

void TestApplication::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out"); // a line the standard output holds
    QTest::addColumn<QString>("err"); // a line the error output holds
    QTest::newRow("--help") << QStringList{"--help"} << 0 << "  --settings <archivo>" << "";
    QTest::newRow("-h") << QStringList{"-h"} << 0 << "  -v, --version" << "";
    QTest::newRow("--version") << QStringList{"--version"} << 0 << "Quirvo+Dex Versión " QD_VERSION_TEXT ".CB"
                               << "";
    QTest::newRow("unknown option") << QStringList{"--ayuda"} << 2 << "" << "Opción desconocida: --ayuda";
    QTest::newRow("unknown short option") << QStringList{"-x", "log.kux"} << 2 << "" << "Opción desconocida: -x";
    QTest::newRow("two log files") << QStringList{"a.kux", "b.kux"} << 2 << ""
                                   << "Solo se abre un archivo de log a la vez.";
    QTest::newRow("settings without a file") << QStringList{"--settings"} << 2 << ""
                                             << "Falta el nombre del archivo tras --settings.";
}

void TestApplication::commandLine()
{
    // The program itself, as started from a terminal. Each case ends before
    // a window is made: a window would wait for the user, and the program
    // would not end on its own. Neither needs a window system: they are
    // tried where there is none.
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(QD_PROGRAM), arguments);
    QVERIFY(program.waitForFinished(-1));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    const QStringList outLines = QString::fromUtf8(program.readAllStandardOutput()).split(u'\n');
    const QStringList errLines = QString::fromUtf8(program.readAllStandardError()).split(u'\n');
    QCOMPARE(program.exitCode(), exitCode);
    if (!out.isEmpty())
        QVERIFY2(outLines.contains(out) || outLines.filter(out).size() == 1, qPrintable(outLines.join(u'|')));
    if (!err.isEmpty()) {
        // The reason, then the usage (the toolkit may have written a warning
        // of its own before them).
        const qsizetype at = errLines.indexOf(err);
        QVERIFY2(at >= 0, qPrintable(errLines.join(u'|')));
        QCOMPARE(errLines.mid(at).filter(QStringLiteral("--settings <archivo>")).size(), 1);
    }
}

int main(int argc, char **argv)
{
    Application app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--save-over-limit") == 0)
        return saveOverLimit(QString::fromLocal8Bit(argv[2]));
    TestApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_application.moc"
