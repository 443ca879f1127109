// Prints how long the everyday operations take on logs of 1,000, 10,000 and
// 100,000 QSOs, and the peak memory of the program holding the largest one.
//   build/bench/bench_log [--sizes=1000,10000,100000] [--runs=5]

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

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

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

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    QList<int> sizes = {1000, 10000, 100000};
    int runs = 5;
    for (const QString &arg : app.arguments()) {
        if (arg.startsWith(QLatin1String("--sizes="))) {
            sizes.clear();
            for (const QString &s : arg.mid(8).split(u','))
                sizes << s.toInt();
        } else if (arg.startsWith(QLatin1String("--runs="))) {
            runs = std::max(1, arg.mid(7).toInt());
        }
    }

    QTemporaryDir dir;
    AppSettings settings(dir.filePath(QStringLiteral("bench.ini")));
    BenchDialogs dialogs;
    BenchClock clock;

    std::printf("Quirvo+Dex benchmark: median of %d runs\n", runs);
    for (int n : sizes) {
        std::printf("\n%d QSOs\n", n);
        const QString path = dir.filePath(QStringLiteral("log%1.kux").arg(n));
        {
            // The generated log lives only while its file is written.
            LogTable table;
            table.replaceAll(LogTable::defaultCaptions(), makeRows(n));
            const KuxLabels labels{QStringLiteral("30KUX004"), QStringLiteral("351"), QStringLiteral("ISLA NORTE")};
            row(".kux write", medianMs(runs, {}, [&] { KuxFile::save(path, table, labels); }));
        }
        row(".kux read", medianMs(runs, {}, [&] { KuxFile::toTable(KuxFile::load(path)); }));
        row(".kux bytes only (I/O floor)", medianMs(runs, {}, [&] {
                QFile f(path);
                f.open(QIODevice::ReadOnly);
                f.readAll();
            }));

        std::unique_ptr<TFormPrincipal> w;
        dialogs.file = path;
        row("open in the main window (\"Abrir...\")", medianMs(runs,
            [&] {
                w.reset();
                w = std::make_unique<TFormPrincipal>(settings, dialogs, clock);
                w->show();
                QCoreApplication::processEvents();
            },
            [&] {
                w->logFiles()->open();
                QCoreApplication::processEvents();
            }));

        std::printf("  %-44s %10ld MB\n", "peak resident memory with the log shown", peakRssMb());

        int next = 0;
        row("append with save and division count", medianMs(runs,
            [&] { w->EditQrz->setText(QStringLiteral("30AB%1").arg(++next)); },
            [&] { w->addOrUpdateQso(); }));

        std::vector<double> keys;
        const QStringList typed = {QStringLiteral("3"), QStringLiteral("30"), QStringLiteral("30A"),
                                   QStringLiteral("30AB"), QStringLiteral("30ABZ")};
        for (int i = 0; i < std::max(runs, 5) * 4; ++i) {
            w->EditQrz->setText(typed[i % typed.size()]);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
            keys.push_back(timeMs([&] { QApplication::sendEvent(w->EditQrz, &release); }));
        }
        row("key release in the QRZ field", median(keys));

        row("sort by operator", medianMs(runs, [&] { w->sortLogTable(LogTable::ColQrz); },
                                         [&] { w->sortLogTable(LogTable::ColOperator); }));
        row("sort by PRG", medianMs(runs, [&] { w->sortLogTable(LogTable::ColQrz); },
                                    [&] { w->sortLogTable(LogTable::ColPrg); }));
        row("sort by QRZ", medianMs(runs, [&] { w->sortLogTable(LogTable::ColPrg); },
                                    [&] { w->sortLogTable(LogTable::ColQrz); }));

        const std::span<const LogTable::Row> rows = w->logTable()->qsoRows();
        AdifExportHeader header;
        header.creator = QStringLiteral("30KUX004");
        header.logName = QStringLiteral("ISLA NORTE");
        header.qsoCount = QString::number(rows.size());
        header.divisionCount = QStringLiteral("351");
        const QString adifPath = dir.filePath(QStringLiteral("log%1.adi").arg(n));
        row("ADIF export (to its file)", medianMs(runs, {}, [&] {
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

        if (n <= 10000) {
            std::vector<LogTable::Row> copy = makeRows(n);
            row("exchange sort by QRZ (replaced baseline)", timeMs([&] { exchangeSort(copy, LogTable::ColQrz); }));
        }
        std::printf("  %-44s %10ld MB\n", "peak resident memory after all steps", peakRssMb());
    }
    return 0;
}
