// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and writing files on a thread while the window runs on: the
// progress window, the keys typed meanwhile, and results that are those of
// the plain reading and writing.
#include "MainWindowFixture.h"
#include "KuxReference.h"
#include "TestFiles.h"

#include "app/WidgetLongWork.h"
#include "interchange/AdifReader.h"
#include "interchange/AdifWriter.h"
#include "interchange/CabrilloWizard.h"
#include "interchange/CabrilloWriter.h"
#include "interchange/TForm1.h"
#include "interchange/TForm2.h"
#include "interchange/TForm3.h"
#include "model/LogSession.h"

#include <QAction>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSemaphore>
#include <QThread>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

enum class Command { Open, StartupOpen, ImportAdif, ExportAdif, ExportCabrillo };

// Far longer than any test runs: the progress window never shows.
constexpr int kNever = 24 * 60 * 60 * 1000;
constexpr int kQsos = 300;

struct Files {
    QString kux;
    QString adif;
};

// A log file of the program's making and an ADIF file of its export.
Files writeInputs(MainWindowFixture &f)
{
    const KuxReference::Log log = KuxReference::makeLog(kQsos, 26, true);
    Files files{f.path(u"isla.kux"_s), f.path(u"isla.adi"_s)};
    TestFiles::writeAll(files.kux, KuxReference::encode(log));
    AdifExportHeader header;
    header.creator = log.creator;
    header.logName = log.logName;
    header.qsoCount = QString::number(kQsos);
    header.divisionCount = log.divisions;
    header.localTime = f.clock.utcNow().toLocalTime();
    const LogCells qsos(std::vector<LogTable::Row>(log.rows.begin() + 1, log.rows.end() - 1));
    AdifWriter::writeFile(files.adif, header, qsos);
    return files;
}

// The main window, started with startupFile when given; the progress delay
// is set and onWorking connected before anything is read.
template<typename F>
TFormPrincipal *openWindow(MainWindowFixture &f, int delay, F onWorking, const QString &startupFile = QString())
{
    f.w = std::make_unique<TFormPrincipal>(*f.settings, f.dialogs, f.clock, startupFile);
    f.w->longWork().setProgressDelay(delay);
    QObject::connect(&f.w->longWork(), &WidgetLongWork::working, f.w.get(), onWorking);
    f.w->show();
    MainWindowFixture::waitUntil([&f] { return f.w->windowHandle() && f.w->windowHandle()->isExposed(); });
    return f.w.get();
}

// Runs command; an export first opens the log (with the delay out of the
// way), which is not what is looked at.
void runCommand(MainWindowFixture &f, Command command, const Files &files)
{
    TFormPrincipal *w = f.w.get();
    if (command == Command::ExportAdif || command == Command::ExportCabrillo) {
        const int kept = w->longWork().progressDelay();
        w->longWork().setProgressDelay(kNever);
        f.dialogs.fileNames = {files.kux};
        const QSignalBlocker quiet(&w->longWork());
        w->ActionAbrir->trigger();
        w->longWork().setProgressDelay(kept);
        f.dialogs.reset();
    }
    switch (command) {
    case Command::Open:
        f.dialogs.fileNames = {files.kux};
        w->ActionAbrir->trigger();
        break;
    case Command::StartupOpen:
        // Read when the window was first shown.
        break;
    case Command::ImportAdif:
        f.dialogs.fileNames = {files.adif};
        w->ActionImportarAdif->trigger();
        break;
    case Command::ExportAdif:
        f.dialogs.fileNames = {f.path(u"salida.adi"_s)};
        w->ActionExportarAdif->trigger();
        break;
    case Command::ExportCabrillo:
        w->cabrillo()->start();
        w->cabrillo()->form1()->ButtonContinuarClick();
        w->cabrillo()->form2()->ButtonSiguienteClick();
        f.dialogs.fileNames = {f.path(u"salida.cbr"_s)};
        w->cabrillo()->form3()->ButtonAceptarClick();
        break;
    }
}

const Command kCommands[] = {Command::Open, Command::StartupOpen, Command::ImportAdif, Command::ExportAdif,
                             Command::ExportCabrillo};

QString nameOf(Command command)
{
    switch (command) {
    case Command::Open:
        return u"Abrir"_s;
    case Command::StartupOpen:
        return u"log given at start"_s;
    case Command::ImportAdif:
        return u"Importar ADIF"_s;
    case Command::ExportAdif:
        return u"Exportar ADIF"_s;
    case Command::ExportCabrillo:
        return u"Exportar CABRILLO"_s;
    }
    return QString();
}

void addCommandRows()
{
    for (Command c : kCommands)
        QTest::newRow(qPrintable(nameOf(c))) << c;
}

QString labelOf(Command command)
{
    switch (command) {
    case Command::Open:
    case Command::StartupOpen:
        return u"Abriendo el log..."_s;
    case Command::ImportAdif:
        return u"Leyendo el archivo ADIF..."_s;
    case Command::ExportAdif:
        return u"Exportando el archivo ADIF..."_s;
    case Command::ExportCabrillo:
        return u"Exportando el archivo Cabrillo..."_s;
    }
    return QString();
}

} // namespace

class TestLongWork : public QObject
{
    Q_OBJECT

private slots:
    void workRunsWhileTheWindowRunsOn();
    void failureOfTheWorkReachesTheCommand();
    void progressShowsOnlyForWorkThatOutlastsTheDelay_data();
    void progressShowsOnlyForWorkThatOutlastsTheDelay();
    void keysTypedDuringTheWorkFollowInOrder_data();
    void keysTypedDuringTheWorkFollowInOrder();
    void shortcutTypedDuringTheWorkActsAfterIt();
    void clicksDuringTheWorkAreDropped();
    void resultsAreThoseOfThePlainReadAndWrite_data();
    void resultsAreThoseOfThePlainReadAndWrite();
};

void TestLongWork::workRunsWhileTheWindowRunsOn()
{
    // The work waits for the window's thread to hand out an event: work run
    // on the window's thread, or a window that waits without handing out
    // events, would never end.
    WidgetLongWork work;
    QSemaphore go;
    connect(&work, &WidgetLongWork::working, &work, [&go] { go.release(); });
    const QThread *windowThread = QThread::currentThread();
    const QThread *ranOn = nullptr;
    work.run(nullptr, u"Abriendo el log..."_s, [&] {
        ranOn = QThread::currentThread();
        go.acquire();
    });
    QVERIFY(ranOn);
    QVERIFY(ranOn != windowThread);
    QVERIFY(!work.isWorking());
}

void TestLongWork::failureOfTheWorkReachesTheCommand()
{
    // What the work throws ends the command on the window's thread, as it
    // did when the command read the file itself (the program then shows it).
    WidgetLongWork work;
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             work.run(nullptr, u"Abriendo el log..."_s, [] { throw std::runtime_error("roto"); }));
    QVERIFY(!work.isWorking());
    // The next work runs as ever.
    bool ran = false;
    work.run(nullptr, u"Abriendo el log..."_s, [&ran] { ran = true; });
    QVERIFY(ran);
}

void TestLongWork::progressShowsOnlyForWorkThatOutlastsTheDelay_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<int>("delay");
    QTest::addColumn<bool>("shown");
    const std::pair<int, bool> delays[] = {{0, true}, {kNever, false}};
    for (auto [delay, shown] : delays) {
        const QString what = shown ? u" outlasting the delay"_s : u" ending within the delay"_s;
        for (Command c : kCommands)
            QTest::newRow(qPrintable(nameOf(c) + what)) << c << delay << shown;
    }
}

void TestLongWork::progressShowsOnlyForWorkThatOutlastsTheDelay()
{
    QFETCH(Command, command);
    QFETCH(int, delay);
    QFETCH(bool, shown);

    MainWindowFixture f;
    const Files files = writeInputs(f);
    QStringList seen; // the progress window's label while the work ran
    int workingCount = 0;
    auto onWorking = [&] {
        ++workingCount;
        QProgressDialog *progress = f.w->longWork().progressWindow();
        seen << (progress && progress->isVisible() ? progress->labelText() : QString());
    };
    openWindow(f, delay, onWorking, command == Command::StartupOpen ? files.kux : QString());
    if (command == Command::StartupOpen)
        MainWindowFixture::waitUntil([&] { return workingCount > 0 && !f.w->longWork().isWorking(); });
    runCommand(f, command, files);

    QCOMPARE(seen, QStringList{shown ? labelOf(command) : QString()});
    // Gone once the command has ended.
    MainWindowFixture::waitUntil([&] { return !f.w->longWork().progressWindow(); });
    QVERIFY(QApplication::overrideCursor() == nullptr);
}

void TestLongWork::keysTypedDuringTheWorkFollowInOrder_data()
{
    QTest::addColumn<Command>("command");
    addCommandRows();
}

void TestLongWork::keysTypedDuringTheWorkFollowInOrder()
{
    QFETCH(Command, command);

    MainWindowFixture f;
    const Files files = writeInputs(f);
    QString duringWork = u"(no work)"_s;
    bool typed = false;
    auto onWorking = [&] {
        if (typed)
            return;
        typed = true;
        QTest::keyClicks(f.w->EditQrz, u"30AB"_s);
        duringWork = f.w->EditQrz->text();
    };
    openWindow(f, 0, onWorking, command == Command::StartupOpen ? files.kux : QString());
    f.w->EditQrz->setFocus();
    if (command == Command::StartupOpen)
        MainWindowFixture::waitUntil([&] { return typed && !f.w->longWork().isWorking(); });
    runCommand(f, command, files);
    QVERIFY(typed);

    // Held while the work ran: nothing reached a field of a log being replaced.
    QCOMPARE(duringWork, QString());
    // A key typed once the command has ended comes after them.
    QTest::keyClicks(f.w->EditQrz, u"4"_s);
    MainWindowFixture::waitUntil([&] { return f.w->longWork().heldInput() == 0; });
    QCOMPARE(f.w->EditQrz->text(), u"30AB4"_s);
    QCOMPARE(f.w->focusWidget(), f.w->EditQrz);
}

void TestLongWork::shortcutTypedDuringTheWorkActsAfterIt()
{
    // F4 ("Ordenar Por..." QRZ) between two parts of a call sign, typed
    // while a log is being read: acted on at once it would sort the empty
    // table and the read log would come up sorted by PRG; kept, it sorts the
    // log that was read, between the keys typed before and after it.
    MainWindowFixture f;
    const Files files = writeInputs(f);
    auto onWorking = [&] {
        QTest::keyClicks(f.w->EditQrz, u"14AT"_s);
        QTest::keyClick(f.w->EditQrz, Qt::Key_F4);
        QTest::keyClicks(f.w->EditQrz, u"12"_s);
    };
    openWindow(f, 0, onWorking);
    f.w->activateWindow();
    MainWindowFixture::waitUntil([&] { return QApplication::activeWindow() == f.w.get(); });
    f.dialogs.fileNames = {files.kux};
    f.w->ActionAbrir->trigger();
    MainWindowFixture::waitUntil([&] { return f.w->longWork().heldInput() == 0; });

    KuxReference::Log log = *KuxReference::decode(TestFiles::readAll(files.kux));
    KuxReference::sortByColumn(log, LogTable::ColQrz);
    for (int row = 1; row <= kQsos; ++row)
        QCOMPARE(f.cell(LogTable::ColQrz, row), log.rows[size_t(row)][LogTable::ColQrz]);
    QCOMPARE(f.w->EditQrz->text(), u"14AT12"_s);
}

void TestLongWork::clicksDuringTheWorkAreDropped()
{
    // A click on "Agregar" while a log is being read would store a QSO in a
    // log that is being replaced; it goes nowhere.
    MainWindowFixture f;
    const Files files = writeInputs(f);
    auto onWorking = [&] {
        f.w->EditQrz->setText(u"30AB12"_s);
        QTest::mouseClick(f.w->ButtonAgregar, Qt::LeftButton);
    };
    openWindow(f, 0, onWorking);
    const QByteArray before = TestFiles::readAll(files.kux);
    f.dialogs.fileNames = {files.kux};
    f.w->ActionAbrir->trigger();
    QCoreApplication::processEvents();

    // Nothing was stored (and saved into the file being read), nothing asked.
    QCOMPARE(f.dialogs.shown.size(), 1);
    QCOMPARE(TestFiles::readAll(files.kux), before);
    QCOMPARE(f.w->logTable()->qsoCount(), kQsos);
    QCOMPARE(f.w->EditQrz->text(), u"30AB12"_s);
}

void TestLongWork::resultsAreThoseOfThePlainReadAndWrite_data()
{
    QTest::addColumn<Command>("command");
    addCommandRows();
}

void TestLongWork::resultsAreThoseOfThePlainReadAndWrite()
{
    QFETCH(Command, command);

    MainWindowFixture f;
    const Files files = writeInputs(f);
    openWindow(f, 0, [] {}, command == Command::StartupOpen ? files.kux : QString());
    if (command == Command::StartupOpen)
        MainWindowFixture::waitUntil([&] { return f.w->session().qsoCount() > 0; });
    runCommand(f, command, files);
    TFormPrincipal *w = f.w.get();
    LogTable &table = *w->logTable();

    // The log shown is the file's, sorted as an open sorts it (an import
    // keeps the file's order).
    KuxReference::Log log = *KuxReference::decode(TestFiles::readAll(files.kux));
    if (command == Command::ImportAdif) {
        QString error;
        const std::vector<LogTable::Row> imported =
            AdifReader::readFile(files.adif, u"windows-1252"_s, &error)->rows.rows();
        std::copy(imported.begin(), imported.end(), log.rows.begin() + 1);
    } else {
        KuxReference::sortByColumn(log, LogTable::ColPrg);
    }
    QCOMPARE(table.qsoCount(), kQsos);
    for (int row = 1; row <= kQsos; ++row) {
        for (int col = 0; col < LogTable::ColumnCount; ++col) {
            const QString &expected = log.rows[size_t(row)][size_t(col)];
            if (table.cell(col, row) != expected)
                QFAIL(qPrintable(u"row %1 column %2: %3, not %4"_s.arg(row).arg(col).arg(table.cell(col, row), expected)));
        }
    }
    QCOMPARE(w->session().logName(), log.logName);
    QCOMPARE(w->session().creatorCallSign(), log.creator);

    // The files are those of the writers run on the window's own thread.
    if (command == Command::ExportAdif) {
        AdifExportHeader header;
        header.creator = w->session().creatorCallSign();
        header.logName = w->session().logName();
        header.qsoCount = QString::number(w->session().qsoCount());
        header.divisionCount = w->session().divisionCount();
        header.localTime = f.clock.utcNow().toLocalTime();
        const QString plain = f.path(u"plain.adi"_s);
        QVERIFY(AdifWriter::writeFile(plain, header, table.qsos()));
        QCOMPARE(TestFiles::readAll(f.path(u"salida.adi"_s)), TestFiles::readAll(plain));
    }
    if (command == Command::ExportCabrillo) {
        CabrilloExport answers;
        answers.contest = w->session().logName();
        answers.callSign = w->session().creatorCallSign();
        answers.station = u"Base"_s;
        const QString plain = f.path(u"plain.cbr"_s);
        QVERIFY(CabrilloWriter::writeFile(plain, answers, table.qsos()));
        QCOMPARE(TestFiles::readAll(f.path(u"salida.cbr"_s)), TestFiles::readAll(plain));
    }
    // And the boxes are those of the command: the dialogs, then what it ended with.
    QStringList boxes;
    for (const ScriptedDialogs::Shown &shown : f.dialogs.shown)
        boxes << shown.kind + u": "_s + (shown.kind == u"message"_s ? shown.text : shown.caption);
    switch (command) {
    case Command::Open:
        QCOMPARE(boxes, QStringList{u"open: Abrir"_s});
        break;
    case Command::StartupOpen:
        QCOMPARE(boxes, QStringList());
        break;
    case Command::ImportAdif:
        QCOMPARE(boxes, QStringList{u"open: Importar ADIF"_s});
        break;
    case Command::ExportAdif:
        QCOMPARE(boxes, (QStringList{u"save: Exportar ADIF"_s, u"message: El archivo se ha creado correctamente."_s}));
        break;
    case Command::ExportCabrillo:
        QCOMPARE(boxes,
                 (QStringList{u"save: Exportar CABRILLO"_s, u"message: El archivo se ha creado correctamente."_s}));
        break;
    }
}

QTEST_MAIN(TestLongWork)
#include "tst_longwork.moc"
