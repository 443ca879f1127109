// SPDX-License-Identifier: GPL-3.0-or-later
// What the readers of outside files cost in memory, measured in a child
// process whose address space is capped, so that an input that would take
// gigabytes ends there instead of taking the machine.
#include "divisions/DivisionTable.h"
#include "interchange/AdifReader.h"
#include "logfile/KuxFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <cstdio>
#include <fstream>
#include <new>
#include <string>

#include <sys/resource.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QD_ADDRESS_SANITIZER
#endif
#endif

namespace {

// The child may grow its address space by this much over what it has at
// start; far more than any accepted input below needs.
constexpr qint64 kBudget = qint64(256) << 20;

// Finds the line of /proc/self/status that starts with the field's name and returns its number in
// KiB. The colon in the prefix keeps a name from matching a longer one, and stoll skips the
// padding before the digits and stops at the unit after them. Gives -1 when no line matches.
qint64 statusKiB(const char *field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0)
            return std::stoll(line.substr(prefix.size()));
    }
    return -1;
}

// Child side: reads one input as the program does and prints what came of
// it and how much the resident memory grew at its peak.
int runChild(const QString &kind, const QString &path)
{
    rlimit cap{};
    // Status figures are in KiB and the limit in bytes, hence the factor. Soft and hard limits are
    // both set, before any input is opened; the exit code 3 below fails the parent's check.
    cap.rlim_cur = cap.rlim_max = rlim_t(statusKiB("VmSize") * 1024 + kBudget);
    if (::setrlimit(RLIMIT_AS, &cap) != 0)
        return 3;
    // The baseline is what is resident now, while VmHWM further down is the highest value ever
    // reached, so memory freed again before the end still counts.
    const qint64 before = statusKiB("VmRSS");
    QString outcome;
    try {
        if (kind == QLatin1String("kux")) {
            KuxReadResult read = KuxFile::load(path);
            outcome = read.ok ? QStringLiteral("read %1 rows").arg(read.rows) : QStringLiteral("refused");
            // The conversion to a table is part of the measured cost. The outcome is taken first
            // because the rows are moved away here.
            const KuxTableContents table = KuxFile::toTable(std::move(read));
            Q_UNUSED(table);
        } else if (kind == QLatin1String("adif")) {
            QString error;
            const auto content = AdifReader::readFile(path, QStringLiteral("windows-1252"), &error);
            outcome = content ? QStringLiteral("read %1 rows").arg(content->rows.size()) : QStringLiteral("refused");
        } else {
            DivisionTable table;
            table.loadFirst({path}, QStringLiteral("windows-1252"));
            outcome = QStringLiteral("read %1 rows").arg(table.lines().size());
        }
    } catch (const std::bad_alloc &) {
        // The child still exits with 0, so the parent reports this text against the expected
        // outcome. The literal needs no heap memory, which may be exhausted at this point.
        outcome = QStringLiteral("out of memory");
    }
    const qint64 peak = statusKiB("VmHWM") - before;
    std::printf("%s\n%lld\n", qPrintable(outcome), static_cast<long long>(peak));
    return 0;
}

QByteArray i32(qint32 v)
{
    QByteArray b(4, Qt::Uninitialized);
    qToLittleEndian<qint32>(v, b.data());
    return b;
}

// A record is the count of UTF-16 units, then each unit low byte first: "SI" becomes 02 00 00 00
// 53 00 49 00. An empty string is four zero bytes, which is why the rows below can use plain runs
// of zeros as empty records.
QByteArray rec(const QString &s)
{
    QByteArray b = i32(qint32(s.size()));
    for (QChar ch : s) {
        b.append(char(ch.unicode() & 0xff));
        b.append(char(ch.unicode() >> 8));
    }
    return b;
}

QByteArray kuxLabels()
{
    return rec(QStringLiteral("30AB004")) + rec(QStringLiteral("1")) + rec(QStringLiteral("PRUEBA"));
}

// A log of n QSOs with values of the usual kind, as the program writes it.
QByteArray realLog(int n)
{
    // Cells are stored column after column. Each column holds its caption, n values and an empty
    // closing record, so 20000 QSOs are declared, and expected back, as 20002 rows.
    QByteArray b = i32(13) + i32(n + 2);
    const LogTable::Row &captions = LogTable::defaultCaptions();
    for (int c = 0; c < 13; ++c) {
        b += rec(captions[size_t(c)]);
        for (int i = 0; i < n; ++i) {
            const QString values[13] = {
                QStringLiteral("30KUX/A"), QStringLiteral("30AB004"), QStringLiteral("%1").arg(i + 1, 3, 10, QLatin1Char('0')),
                QStringLiteral("%1AB%2").arg(i % 350 + 1).arg(i % 1000), QStringLiteral("OPERADOR %1").arg(i % 500),
                QStringLiteral("%1/03/2024").arg(i % 28 + 1, 2, 10, QLatin1Char('0')),
                QStringLiteral("%1:%2").arg(i / 60 % 24, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0')),
                QStringLiteral("27555"), QStringLiteral("SSB"), QStringLiteral("59"), QStringLiteral("NO"),
                QStringLiteral("SI"), QStringLiteral("COMENTARIO %1").arg(i % 97)};
            b += rec(values[c]);
        }
        b += rec(QString());
    }
    return b + kuxLabels();
}

} // namespace

// Every data row gets a child process of its own, since a process's peak never falls and one input
// would hide the cost of the next.
class TestInputMemory : public QObject
{
    Q_OBJECT
private slots:
    void memoryFollowsWhatTheFileHolds_data();
    void memoryFollowsWhatTheFileHolds();
};

void TestInputMemory::memoryFollowsWhatTheFileHolds_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<int>("perByte"); // peak growth allowed per byte of the file, plus a fixed 16 MiB

    // One column of a million empty records: 4 bytes a row in the file, a
    // whole row of the table each if it were taken.
    QTest::newRow("kux: one column of empty records")
        << QStringLiteral("kux") << i32(1) + i32(1000000) + QByteArray(4 * 1000000, '\0') + kuxLabels()
        << QStringLiteral("refused") << 2;
    QTest::newRow("kux: 13 columns of empty records")
        << QStringLiteral("kux") << i32(13) + i32(80000) + QByteArray(4 * 13 * 80000, '\0') + kuxLabels()
        << QStringLiteral("read 80000 rows") << 8;
    // The count promises 13 columns of two billion records, at least 104 GB, over a body of about
    // 4 MB. It has to be refused without reserving room for the declared rows.
    QTest::newRow("kux: rows declared past the end")
        << QStringLiteral("kux") << i32(13) + i32(2000000000) + QByteArray(4 * 13 * 80000, '\0')
        << QStringLiteral("refused") << 2;
    QTest::newRow("kux: a log of 20,000 QSOs") << QStringLiteral("kux") << realLog(20000)
                                               << QStringLiteral("read 20002 rows") << 8;

    QByteArray eor;
    for (int i = 0; i < 1000000; ++i)
        eor += "<EOR>";
    QTest::newRow("adif: records without fields") << QStringLiteral("adif") << eor << QStringLiteral("read 0 rows")
                                                  << 4;
    // Each record is 16 bytes and well formed, but leaves no row behind.
    QByteArray unknown;
    for (int i = 0; i < 300000; ++i)
        unknown += "<BAND:3>11M<EOR>";
    QTest::newRow("adif: records without a field of the log")
        << QStringLiteral("adif") << unknown << QStringLiteral("read 0 rows") << 4;

    // About 456,000 lines of 46 bytes, of which 999 are kept. With 0 per byte only the fixed 16
    // MiB is allowed, less than the file itself, so reading it whole would fail the row.
    QByteArray divisions;
    while (divisions.size() < (20 << 20))
        divisions += "DIVISION DE PRUEBA CON UNA DESCRIPCION LARGA\r\n";
    QTest::newRow("divisions: 20 MB of lines") << QStringLiteral("divisions") << divisions
                                               << QStringLiteral("read 999 rows") << 0;
}

void TestInputMemory::memoryFollowsWhatTheFileHolds()
{
#if defined(__SANITIZE_ADDRESS__) || defined(QD_ADDRESS_SANITIZER)
    QSKIP("The sanitizer's allocator keeps freed memory and maps its own: the figures would not be the program's.");
#endif
    QFETCH(QString, kind);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, outcome);
    QFETCH(int, perByte);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("entrada"));
    {
        // The inner scope closes the file, so its bytes are written out before the child opens it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    }
    // The test starts its own executable again; main() sees the --child argument and goes to
    // runChild().
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), kind, path});
    QVERIFY(child.waitForFinished(-1));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    // Without trimming, the final newline would give a third, empty element.
    const QList<QByteArray> lines = child.readAllStandardOutput().trimmed().split('\n');
    QCOMPARE(lines.size(), 2);
    QCOMPARE(QString::fromUtf8(lines[0]), outcome);
    const qint64 peakKiB = lines[1].toLongLong();
    // Bytes are scaled to KiB, then 16 MiB is added: 4,160,048 bytes at 8 per byte give 32500 +
    // 16384 = 48884 KiB.
    const qint64 allowedKiB = (qint64(perByte) * bytes.size() >> 10) + (16 << 10);
    qInfo("%s: %lld KiB file, peak growth %lld KiB (allowed %lld KiB)", qPrintable(kind),
          static_cast<long long>(bytes.size() >> 10), static_cast<long long>(peakKiB),
          static_cast<long long>(allowedKiB));
    QVERIFY2(peakKiB <= allowedKiB, qPrintable(QStringLiteral("%1 KiB").arg(peakKiB)));
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Checked before QTest sees the arguments, as it would take --child for an option of its own.
    if (argc == 4 && qstrcmp(argv[1], "--child") == 0)
        return runChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    TestInputMemory test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_inputmemory.moc"
