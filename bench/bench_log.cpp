// SPDX-License-Identifier: GPL-3.0-or-later
// Prints how long the everyday operations take on logs of 1,000, 10,000 and
// 100,000 QSOs, and the peak memory of the program holding the largest one.
//   build/bench/bench_log [--sizes=1000,10000,100000] [--runs=5]
//                         [--program=build/src/quirvodex] [--display=:N]
//                         [--field-day] [--help]
//
// Two kinds of figures, printed side by side at the end:
//  - warm: timed inside this one long-lived process, which has already
//    built, written and read the same log;
//  - fresh process: what a user waits for. The real program is started
//    anew for every run (offscreen, or on the X display given) and timed
//    from its start until the table was painted with the log's rows, and
//    from the Return in the file dialog of "Importar ADIF" until the rows
//    were painted; the peak memory is that of those processes.
// Next to them the floor of the same run: reading the file's bytes and
// turning them into text. At the largest size the log is also opened,
// sorted each way and saved, and its bytes checked against a plain
// reading of the format.

#include "model/AppSettings.h"
#include "app/Application.h"
#include "model/Clock.h"
#include "model/Dialogs.h"
#include "model/EntryRules.h"
#include "app/TFormPrincipal.h"
#include "interchange/AdifReader.h"
#include "interchange/AdifWriter.h"
#include "logfile/KuxFile.h"
#include "logfile/LogFileCommands.h"
#include "logfile/LogWriter.h"
#include "stats/TFormEstadisticas.h"

#include "KuxReference.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

extern char **environ;

namespace {

// Answers every question with yes and every file dialog with a fixed path.
class BenchDialogs : public Dialogs
{
public:
    QString file;
    Answer message(QWidget *, const QString &, const QString &, Icon, Buttons b) override
    {
        return b == Buttons::YesNo ? Answer::Yes : Answer::Ok;
    }
    QString openFileName(QWidget *, const QString &, const QString &, const QString &) override { return file; }
    QString saveFileName(QWidget *, const QString &, const QString &, const QString &, const QString &) override
    {
        return file;
    }
    bool print(QWidget *, QPrinter *) override { return false; }
};

class BenchClock : public Clock
{
public:
    QDateTime utcNow() const override { return QDateTime(QDate(2026, 12, 15), QTime(10, 30), Qt::UTC); }
    QDate localToday() const override { return QDate(2026, 12, 15); }
};

const char *const kNames[] = {"JOSÉ", "MARÍA", "ÁNGEL", "NÚRIA", "IÑAKI", "PEDRO", "LUCÍA", "JÜRGEN", "ÓSCAR", "ANA"};
const char *const kComments[] = {"ACTIVACIÓN EN LA ISLA", "SEÑAL MUY BUENA", "QSL VÍA BURÓ", "",
                                 "PRIMER CONTACTO CON ESPAÑA", "MAÑANA OTRA VEZ", "73 Y BUEN DX"};
const char *const kModes[] = {"SSB", "FM", "AM", "CW", "PSK31"};

std::vector<LogTable::Row> makeRows(int n)
{
    QRandomGenerator rng(12345);
    std::vector<LogTable::Row> rows(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        LogTable::Row &r = rows[size_t(i)];
        const int division = 1 + int(rng.bounded(351));
        const QString letters = QString(QChar(u'A' + rng.bounded(26))) + QChar(u'A' + rng.bounded(26));
        r[LogTable::ColLogName] = QStringLiteral("ISLA NORTE");
        r[LogTable::ColOperator] = QStringLiteral("30KUX%1").arg(1 + rng.bounded(3), 3, 10, QLatin1Char('0'));
        r[LogTable::ColPrg] = QStringLiteral("%1").arg(i + 1, 3, 10, QLatin1Char('0'));
        r[LogTable::ColQrz] = QStringLiteral("%1%2%3").arg(division).arg(letters).arg(rng.bounded(1, 999), 3, 10, QLatin1Char('0'));
        r[LogTable::ColQra] = QString::fromUtf8(kNames[rng.bounded(10)]);
        r[LogTable::ColDate] = QDate(2020, 1, 1).addDays(i / 300).toString(QStringLiteral("dd/MM/yyyy"));
        r[LogTable::ColTime] = QTime(0, 0).addSecs(60 * (i % 1440)).toString(QStringLiteral("HH:mm"));
        r[LogTable::ColQrg] = QString::number(27000 + rng.bounded(1000));
        r[LogTable::ColMode] = QString::fromLatin1(kModes[rng.bounded(5)]);
        r[LogTable::ColQsa] = QStringLiteral("59");
        r[LogTable::ColQslRcv] = rng.bounded(2) ? QStringLiteral("SI") : QStringLiteral("NO");
        r[LogTable::ColQslSent] = QStringLiteral("NO");
        r[LogTable::ColComment] = QString::fromUtf8(kComments[rng.bounded(7)]);
    }
    return rows;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

double timeMs(const std::function<void()> &f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

double medianMs(int runs, const std::function<void()> &prepare, const std::function<void()> &work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        if (prepare)
            prepare();
        times.push_back(timeMs(work));
    }
    return median(times);
}

long peakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// The neighbour-exchange sort the table's sort replaces, for comparison.
void exchangeSort(std::vector<LogTable::Row> &rows, int col)
{
    bool swapped = true;
    while (swapped) {
        swapped = false;
        for (size_t i = 0; i + 1 < rows.size(); ++i) {
            if (QString::compare(rows[i][size_t(col)], rows[i + 1][size_t(col)]) > 0) {
                std::swap(rows[i], rows[i + 1]);
                swapped = true;
            }
        }
    }
}

void row(const char *what, double ms)
{
    std::printf("  %-44s %10.2f ms\n", what, ms);
}

double monotonicMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// One run of the real program in a fresh process.
struct ChildRun
{
    bool ok = false;
    double waitMs = 0;  // from the start of the process to the report of the paint
    double innerMs = 0; // what the program timed itself (the import)
    int rows = -1;      // QSOs in the table when it was painted
    double peakMb = 0;
    QByteArray report; // what it printed, and how it ended, for a failed run
};

// Starts args[0] with args[1..] and times it; runs in the spawner.
ChildRun spawnAndTime(std::vector<QByteArray> args, const QByteArray &probe, const QByteArray &display)
{
    ChildRun run;
    std::vector<char *> argv;
    for (QByteArray &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<QByteArray> env;
    for (char **e = environ; *e; ++e) {
        const QByteArray entry(*e);
        if (!entry.startsWith("QT_QPA_PLATFORM=") && !entry.startsWith("DISPLAY=")
            && !entry.startsWith("QUIRVODEX_PAINT_PROBE="))
            env.push_back(entry);
    }
    env.push_back("QUIRVODEX_PAINT_PROBE=" + probe);
    if (display.isEmpty())
        env.push_back("QT_QPA_PLATFORM=offscreen");
    else
        env.push_back("QT_QPA_PLATFORM=xcb"), env.push_back("DISPLAY=" + display);
    std::vector<char *> envp;
    for (QByteArray &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const double start = monotonicMs();
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return run;
    }
    QByteArray line;
    char c = 0;
    while (read(out[0], &c, 1) == 1) {
        if (c == '\n') {
            run.waitMs = monotonicMs() - start;
            break;
        }
        line.append(c);
    }
    close(out[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.peakMb = double(usage.ru_maxrss) / 1024.0;
    const QList<QByteArray> parts = line.split(' ');
    if (parts.size() == 3 && parts[0] == "painted" && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        run.ok = true;
        run.rows = parts[1].toInt();
        run.innerMs = parts[2].toDouble();
    }
    run.report = line + " (exit status " + QByteArray::number(status) + ")";
    return run;
}


// A process of its own starts the program for every run. The kernel counts
// the peak memory of the process that replaced itself with the program
// from that process's own start, so the program is started by this small
// process forked before the benchmark grew, not by the benchmark itself.
class Spawner
{
public:
    void start()
    {
        int fds[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
            return;
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            serve(fds[1]);
            _exit(0);
        }
        close(fds[1]);
        mSocket = pid > 0 ? fds[0] : -1;
    }

    ChildRun run(const QString &program, const QStringList &arguments, const QByteArray &probe,
                 const QString &display)
    {
        QByteArrayList fields{program.toLocal8Bit(), display.toLocal8Bit(), probe};
        for (const QString &a : arguments)
            fields.push_back(a.toLocal8Bit());
        ChildRun run;
        if (mSocket < 0 || !sendBlock(mSocket, fields.join('\0')))
            return run;
        QByteArray reply;
        if (!receiveBlock(mSocket, &reply) || reply.size() < qsizetype(sizeof(Figures)))
            return run;
        Figures f;
        std::memcpy(&f, reply.constData(), sizeof f);
        run.ok = f.ok;
        run.waitMs = f.waitMs;
        run.innerMs = f.innerMs;
        run.rows = f.rows;
        run.peakMb = f.peakMb;
        run.report = reply.mid(sizeof f);
        return run;
    }

private:
    struct Figures
    {
        bool ok;
        int rows;
        double waitMs, innerMs, peakMb;
    };

    static bool sendBlock(int fd, const QByteArray &data)
    {
        const quint32 n = quint32(data.size());
        return write(fd, &n, sizeof n) == sizeof n && write(fd, data.constData(), n) == ssize_t(n);
    }

    static bool receiveBlock(int fd, QByteArray *data)
    {
        quint32 n = 0;
        if (read(fd, &n, sizeof n) != sizeof n)
            return false;
        data->resize(n);
        qsizetype got = 0;
        while (got < qsizetype(n)) {
            const ssize_t r = read(fd, data->data() + got, n - size_t(got));
            if (r <= 0)
                return false;
            got += r;
        }
        return true;
    }

    static void serve(int fd)
    {
        QByteArray request;
        while (receiveBlock(fd, &request)) {
            const QByteArrayList fields = request.split('\0');
            if (fields.size() < 3)
                return;
            std::vector<QByteArray> args{fields[0]};
            for (qsizetype i = 3; i < fields.size(); ++i)
                args.push_back(fields[i]);
            const ChildRun run = spawnAndTime(args, fields[2], fields[1]);
            const Figures f{run.ok, run.rows, run.waitMs, run.innerMs, run.peakMb};
            QByteArray reply(reinterpret_cast<const char *>(&f), sizeof f);
            if (!sendBlock(fd, reply + run.report))
                return;
        }
    }

    int mSocket = -1;
};

Spawner spawner;

ChildRun runProgram(const QString &program, const QStringList &arguments, const QByteArray &probe,
                    const QString &display)
{
    return spawner.run(program, arguments, probe, display);
}

struct Fresh
{
    double waitMs = 0;
    double innerMs = 0;
    double peakMb = 0;
    bool ok = true;
};

// The median of every figure over the runs; not ok when a run failed or
// painted another number of rows than expected.
Fresh freshRuns(int runs, int expectedRows, const std::function<ChildRun()> &once)
{
    std::vector<double> wait, inner, peak;
    Fresh f;
    for (int i = 0; i < runs; ++i) {
        const ChildRun r = once();
        if (f.ok && !(r.ok && r.rows == expectedRows))
            std::printf("  !! a fresh-process run printed \"%s\"\n", r.report.constData());
        f.ok = f.ok && r.ok && r.rows == expectedRows;
        wait.push_back(r.waitMs);
        inner.push_back(r.innerMs);
        peak.push_back(r.peakMb);
    }
    f.waitMs = median(wait);
    f.innerMs = median(inner);
    f.peakMb = median(peak);
    return f;
}

struct SizeFigures
{
    int qsos = 0;
    // Return in the QRZ field until the QSO is painted and the next can be typed.
    Fresh freshAdd;
    double warmOpen = 0, warmImport = 0;
    Fresh freshOpen, freshImport;
    // Start with the log less the empty start, run by run: the two runs of
    // a pair are made one after the other, so the machine's drift cancels.
    double logAddsMs = 0;
    double kuxRead = 0, kuxText = 0, adifRead = 0, adifText = 0, kuxWrite = 0;
    double warmPeakMb = 0;
};

// A .kux file's bytes as one text, the least any reading of it must do.
QString kuxAsText(const QByteArray &bytes)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()), bytes.size() / 2);
}

QByteArray readBytes(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// The log opened, sorted each way and saved, as the program does it,
// against the plain reading of the format and the sort.
bool sameBytesAfterSorts(const QString &dirPath, int n, bool threeDigitPrg)
{
    KuxReference::Log log = KuxReference::makeLog(n, 2026, threeDigitPrg);
    const QString path = dirPath + QStringLiteral("/check.kux");
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(KuxReference::encode(log)) < 0)
            return false;
    }
    LogTable table;
    KuxFile::toTable(KuxFile::load(path)).applyTo(table);
    const int sorts[] = {LogTable::ColPrg, LogTable::ColOperator, LogTable::ColQrz, LogTable::ColPrg};
    bool same = true;
    for (int col : sorts) {
        table.sortByColumn(col);
        KuxReference::sortByColumn(log, col);
        const QString saved = dirPath + QStringLiteral("/check-saved.kux");
        same = same && KuxFile::save(saved, table, KuxLabels{log.creator, log.divisions, log.logName}).ok
               && readBytes(saved) == KuxReference::encode(log);
    }
    QFile::remove(path);
    return same;
}

} // namespace

constexpr int kAddsPerRun = 5;

const char kUsage[] =
    "usage: bench_log [--sizes=1000,10000,100000] [--runs=5] [--program=PATH] [--display=:N]\n"
    "                 [--field-day] [--help]\n"
    "  --sizes=N,...   the log sizes, in QSOs\n"
    "  --runs=N        runs per figure; the median is printed\n"
    "  --program=PATH  the program the fresh-process figures start\n"
    "  --display=:N    an X display for the fresh processes (else offscreen)\n"
    "  --field-day     at the largest size, also a QSO every 2 s for a minute:\n"
    "                  how many full writes ran, and the longest time a QSO\n"
    "                  was only in memory\n";

// One fresh process: the log at path opened, then QSOs typed and stored
// with Return; the figure is the median time from Return until the row was
// painted and the window took keys again. The log is copied first, so that
// every run starts from the same file.
ChildRun freshAdds(const QString &program, const QString &settingsArg, const QString &path, const QString &display)
{
    const QString copy = path + QStringLiteral(".add.kux");
    QFile::remove(copy);
    QFile::copy(path, copy);
    ChildRun r = runProgram(program, {settingsArg, copy}, "add=" + QByteArray::number(kAddsPerRun), display);
    QFile::remove(copy);
    return r;
}

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (!arg.startsWith("--sizes=") && !arg.startsWith("--runs=") && !arg.startsWith("--program=")
            && !arg.startsWith("--display=") && arg != "--field-day") {
            std::fprintf(stderr, "bench_log: unknown option %s\n%s", argv[i], kUsage);
            return 2;
        }
    }
    spawner.start();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    QList<int> sizes = {1000, 10000, 100000};
    int runs = 5;
    QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/../src/quirvodex");
    QString display;
    bool fieldDay = false;
    for (const QString &arg : app.arguments()) {
        if (arg.startsWith(QLatin1String("--sizes="))) {
            sizes.clear();
            for (const QString &s : arg.mid(8).split(u','))
                sizes << s.toInt();
        } else if (arg.startsWith(QLatin1String("--runs="))) {
            runs = std::max(1, arg.mid(7).toInt());
        } else if (arg.startsWith(QLatin1String("--program="))) {
            program = arg.mid(10);
        } else if (arg.startsWith(QLatin1String("--display="))) {
            display = arg.mid(10);
        } else if (arg == QLatin1String("--field-day")) {
            fieldDay = true;
        }
    }

    QTemporaryDir dir;
    if (qEnvironmentVariableIsSet("QD_BENCH_KEEP"))
        dir.setAutoRemove(false), std::printf("files kept in %s\n", qPrintable(dir.path()));
    AppSettings settings(dir.filePath(QStringLiteral("bench.ini")));
    BenchDialogs dialogs;
    BenchClock clock;

    // The program started afresh reads its own settings file.
    const QString programSettings = QStringLiteral("--settings=") + dir.filePath(QStringLiteral("program.ini"));
    runProgram(program, {programSettings}, "start", display); // writes the settings file

    std::printf("Quirvo+Dex benchmark: median of %d runs\n", runs);
    std::printf("\nEmpty start (fresh process, %s)\n", display.isEmpty() ? "offscreen" : qPrintable(display));
    for (int i = 0; i < 2; ++i) // warm-up: the program's files in the page cache
        runProgram(program, {programSettings}, "start", display);
    const Fresh emptyStart = freshRuns(runs, 0, [&] { return runProgram(program, {programSettings}, "start", display); });
    row("start until the empty table is painted", emptyStart.waitMs);
    std::printf("  %-44s %10.1f MB\n", "peak resident memory", emptyStart.peakMb);
    // What adding a QSO costs where the log is smallest: a log of one QSO.
    const QString smallest = dir.filePath(QStringLiteral("log1.kux"));
    {
        LogTable table;
        table.replaceAll(LogTable::defaultCaptions(), makeRows(1));
        KuxFile::save(smallest, table, KuxLabels{QStringLiteral("30KUX004"), QStringLiteral("1"), QStringLiteral("ISLA")});
    }
    const Fresh smallAdd = freshRuns(runs, 1 + kAddsPerRun,
                                     [&] { return freshAdds(program, programSettings, smallest, display); });
    row("fresh process: Return to the next QSO ready, 1 QSO", smallAdd.innerMs);

    std::vector<SizeFigures> figures;
    for (int n : sizes) {
        SizeFigures fig;
        fig.qsos = n;
        std::printf("\n%d QSOs\n", n);
        const QString path = dir.filePath(QStringLiteral("log%1.kux").arg(n));
        {
            // The generated log lives only while its file is written.
            LogTable table;
            table.replaceAll(LogTable::defaultCaptions(), makeRows(n));
            const KuxLabels labels{QStringLiteral("30KUX004"), QStringLiteral("351"), QStringLiteral("ISLA NORTE")};
            fig.kuxWrite = medianMs(runs, {}, [&] { KuxFile::save(path, table, labels); });
            row(".kux write (file floor of a save)", fig.kuxWrite);
        }
        row(".kux read", medianMs(runs, {}, [&] { KuxFile::toTable(KuxFile::load(path)); }));
        row(".kux bytes only (I/O floor)", medianMs(runs, {}, [&] {
                QFile f(path);
                f.open(QIODevice::ReadOnly);
                f.readAll();
            }));

        std::unique_ptr<TFormPrincipal> w;
        dialogs.file = path;
        fig.kuxRead = medianMs(runs, {}, [&] { readBytes(path); });
        fig.kuxText = medianMs(runs, {}, [&] { kuxAsText(readBytes(path)); }) - fig.kuxRead;
        fig.warmOpen = medianMs(runs,
            [&] {
                w.reset();
                w = std::make_unique<TFormPrincipal>(settings, dialogs, clock);
                w->show();
                QCoreApplication::processEvents();
            },
            [&] {
                w->logFiles()->open();
                QCoreApplication::processEvents();
            });
        row("open in the main window (\"Abrir...\")", fig.warmOpen);

        std::printf("  %-44s %10ld MB\n", "peak resident memory with the log shown", peakRssMb());

        int next = 0;
        row("add a QSO (warm; the save goes to the writer)", medianMs(runs,
            [&] {
                // Each add after the last write ended, as at the entry row.
                w->logFiles()->writer().finish();
                w->EditQrz->setText(QStringLiteral("30AB%1").arg(++next));
            },
            [&] { w->addOrUpdateQso(); }));
        w->logFiles()->writer().finish();
        if (fieldDay && n == *std::max_element(sizes.begin(), sizes.end())) {
            // A QSO every 2 s for a minute, as on a busy field day.
            const LogWriter::Figures before = w->logFiles()->writer().figures();
            QElapsedTimer minute;
            minute.start();
            std::vector<double> returns;
            int added = 0;
            while (minute.elapsed() < 60000) {
                w->EditQrz->setText(QStringLiteral("30FD%1").arg(++added));
                returns.push_back(timeMs([&] { w->addOrUpdateQso(); }));
                QElapsedTimer pause;
                pause.start();
                while (pause.elapsed() < 2000)
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            }
            w->logFiles()->writer().finish();
            const LogWriter::Figures after = w->logFiles()->writer().figures();
            std::printf("  field day, a QSO every 2 s for a minute: %d QSOs, %d full writes, longest only in "
                        "memory %lld ms, Return median %.2f ms, max %.2f ms\n",
                        added, after.writes - before.writes, qlonglong(after.longestInMemoryMs), median(returns),
                        *std::max_element(returns.begin(), returns.end()));
        }

        // A key in the QRZ field: the text changes, and the window looks up
        // the division, the prefix colour and the duplicate line. The two
        // checks are also timed alone, on calls logged and not logged.
        std::vector<double> keys, prefixes, duplicates;
        const QStringList typed = {QStringLiteral("3"), QStringLiteral("30"), QStringLiteral("30A"),
                                   QStringLiteral("30AB"), QStringLiteral("30AB1"), QStringLiteral("30ABZ")};
        LogTable *table = w->logTable();
        for (int i = 0; i < std::max(runs, 5) * 6; ++i) {
            const QString text = typed[i % typed.size()];
            keys.push_back(timeMs([&] { w->EditQrz->setText(text); }));
            prefixes.push_back(timeMs([&] { table->hasPrefix(LogTable::ColQrz, text); }));
            const QString stored = EntryRules::qrzAsStored(text);
            duplicates.push_back(timeMs([&] { table->worked(stored); }));
        }
        std::vector<double> flags;
        for (int i = 0; i < std::max(runs, 5) * 6; ++i) {
            const QString text = typed[i % typed.size()];
            flags.push_back(timeMs([&] { w->entryRow().isNewDivision(text); }));
        }
        row("a key in the QRZ field (all it looks up)", median(keys));
        row("  new-division flag alone", median(flags));
        row("\"Estadísticas\" opened, until painted", medianMs(runs, [&] { w->estadisticas()->hide(); }, [&] {
                w->ActionEstadisticas->trigger();
                w->estadisticas()->repaint();
                QCoreApplication::processEvents();
            }));
        w->estadisticas()->hide();
        row("  prefix colour check alone", median(prefixes));
        row("  duplicate check alone", median(duplicates));

        row("sort by operator", medianMs(runs, [&] { w->sortLogTable(LogTable::ColQrz); },
                                         [&] { w->sortLogTable(LogTable::ColOperator); }));
        row("sort by PRG", medianMs(runs, [&] { w->sortLogTable(LogTable::ColQrz); },
                                    [&] { w->sortLogTable(LogTable::ColPrg); }));
        row("sort by QRZ", medianMs(runs, [&] { w->sortLogTable(LogTable::ColPrg); },
                                    [&] { w->sortLogTable(LogTable::ColQrz); }));

        const LogCells &rows = w->logTable()->qsos();
        AdifExportHeader header;
        header.creator = QStringLiteral("30KUX004");
        header.logName = QStringLiteral("ISLA NORTE");
        header.qsoCount = QString::number(rows.size());
        header.divisionCount = QStringLiteral("351");
        const QString adifPath = dir.filePath(QStringLiteral("log%1.adi").arg(n));
        // "Exportar ADIF" as the user gives it: right after a sort, when the
        // rows are first laid out in their new order, and again.
        dialogs.file = adifPath;
        const auto exportAdif = [&] {
            w->ActionExportarAdif->trigger();
            QCoreApplication::processEvents();
        };
        int sorted = 0;
        const auto sortAnotherWay = [&] { w->sortLogTable(++sorted % 2 ? LogTable::ColPrg : LogTable::ColQrz); };
        row("\"Exportar ADIF\" right after a sort", medianMs(runs, sortAnotherWay, exportAdif));
        row("\"Exportar ADIF\" again", medianMs(runs, {}, exportAdif));
        row("ADIF writer alone (to its file)", medianMs(runs, {}, [&] {
                QSaveFile file(adifPath);
                file.open(QIODevice::WriteOnly);
                AdifWriter::write(header, rows, file);
                file.commit();
            }));
        QByteArray adif;
        {
            QFile file(adifPath);
            file.open(QIODevice::ReadOnly);
            adif = file.readAll();
        }
        row("ADIF bytes to text alone (decoding floor)", medianMs(runs, {}, [&] {
                AdifReader::decode(adif, QStringLiteral("windows-1252"));
            }));
        row("ADIF import (from its bytes)", medianMs(runs, {}, [&] {
                AdifReader::read(AdifReader::decode(adif, QStringLiteral("windows-1252")));
            }));
        fig.adifRead = medianMs(runs, {}, [&] { readBytes(adifPath); });
        fig.adifText = medianMs(runs, {}, [&] {
                AdifReader::decode(readBytes(adifPath), QStringLiteral("windows-1252"));
            }) - fig.adifRead;
        {
            std::unique_ptr<TFormPrincipal> iw;
            dialogs.file = adifPath;
            fig.warmImport = medianMs(runs,
                [&] {
                    iw.reset();
                    iw = std::make_unique<TFormPrincipal>(settings, dialogs, clock);
                    iw->show();
                    QCoreApplication::processEvents();
                },
                [&] {
                    iw->ActionImportarAdif->trigger();
                    QCoreApplication::processEvents();
                });
            row("\"Importar ADIF\" in the main window", fig.warmImport);
        }
        fig.warmPeakMb = double(peakRssMb());

        // The append above added a QSO to the file, and the export has it.
        const int shownQsos = int(rows.size());
        std::vector<double> adds;
        fig.freshOpen = freshRuns(runs, shownQsos, [&] {
            const ChildRun empty = runProgram(program, {programSettings}, "start", display);
            ChildRun opened = runProgram(program, {programSettings, path}, "start", display);
            adds.push_back(opened.waitMs - empty.waitMs);
            return opened;
        });
        fig.logAddsMs = median(adds);
        fig.freshImport = freshRuns(runs, shownQsos, [&] {
            return runProgram(program, {programSettings}, "import=" + adifPath.toLocal8Bit(), display);
        });
        fig.freshAdd = freshRuns(runs, shownQsos + kAddsPerRun,
                                 [&] { return freshAdds(program, programSettings, path, display); });
        row("fresh process: start with the log, rows painted", fig.freshOpen.waitMs);
        row("fresh process: Return to the next QSO ready", fig.freshAdd.innerMs);
        std::printf("  %-44s %10.2f x\n", "  against a log of 1 QSO", fig.freshAdd.innerMs / smallAdd.innerMs);
        row("  less an empty start just before (paired)", fig.logAddsMs);
        row("fresh process: \"Importar ADIF\", Return to painted", fig.freshImport.innerMs);
        std::printf("  %-44s %10.1f MB\n", "fresh process: peak memory, log opened", fig.freshOpen.peakMb);
        std::printf("  %-44s %10.1f MB\n", "fresh process: peak memory, log imported", fig.freshImport.peakMb);

        if (n <= 10000) {
            std::vector<LogTable::Row> copy = makeRows(n);
            row("exchange sort by QRZ (replaced baseline)", timeMs([&] { exchangeSort(copy, LogTable::ColQrz); }));
        }
        std::printf("  %-44s %10ld MB\n", "peak resident memory after all steps", peakRssMb());
        figures.push_back(fig);
    }

    std::printf("\nSide by side (medians, ms; memory in MB). warm = inside this long-lived process;\n"
                "fresh = the real program started anew each run, until the rows are painted.\n");
    std::printf("  empty start: fresh %.1f ms, peak %.1f MB\n", emptyStart.waitMs, emptyStart.peakMb);
    std::printf("  %8s | %-23s | %-23s | %-21s | %-21s\n", "QSOs", "open: warm / fresh", "import: warm / fresh",
                "floor .kux read/text", "floor ADIF read/text");
    for (const SizeFigures &f : figures) {
        std::printf("  %8d | %9.1f / %9.1f | %9.1f / %9.1f | %8.1f / %8.1f | %8.1f / %8.1f\n", f.qsos, f.warmOpen,
                    f.freshOpen.waitMs, f.warmImport, f.freshImport.innerMs, f.kuxRead, f.kuxText, f.adifRead,
                    f.adifText);
    }
    std::printf("  %8s | %-31s | %-21s\n", "QSOs", "fresh: Return to next ready", "floor .kux write");
    std::printf("  %8d | %9.2f ms                    |\n", 1, smallAdd.innerMs);
    for (const SizeFigures &f : figures)
        std::printf("  %8d | %9.2f ms (%5.2f x 1 QSO)     | %8.1f ms\n", f.qsos, f.freshAdd.innerMs,
                    f.freshAdd.innerMs / smallAdd.innerMs, f.kuxWrite);
    std::printf("  %8s | %-23s | %-23s\n", "QSOs", "fresh open: log adds", "peak MB: opened / imported");
    for (const SizeFigures &f : figures) {
        std::printf("  %8d | %9.1f ms           | %9.1f / %9.1f (log adds %.1f)\n", f.qsos,
                    f.logAddsMs, f.freshOpen.peakMb, f.freshImport.peakMb,
                    f.freshOpen.peakMb - emptyStart.peakMb);
    }

    const int checked = sizes.isEmpty() ? 0 : *std::max_element(sizes.begin(), sizes.end());
    if (checked > 0) {
        std::printf("\n%d QSOs opened, sorted by PRG, operator, QRZ and PRG, saved after each: %s\n", checked,
                    sameBytesAfterSorts(dir.path(), checked, false) && sameBytesAfterSorts(dir.path(), checked, true) ? "same bytes as the plain reading" : "BYTES DIFFER");
    }
    return 0;
}
