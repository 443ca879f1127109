// SPDX-License-Identifier: GPL-3.0-or-later
// The writer thread: changes handed over while it writes go into the next
// write, nothing handed over is dropped, and a failure is told once.
#include "logfile/LogWriter.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <condition_variable>
#include <mutex>

namespace {

// The number of QSOs marks a snapshot: the tests tell from the rows in the file which submit was
// saved. The serial number is padded to three digits, so i = 7 gives "007" and "30AB007", and i =
// 1000 keeps its four digits.
KuxSnapshot logOf(int qsos)
{
    std::vector<LogTable::Row> rows;
    for (int i = 1; i <= qsos; ++i) {
        LogTable::Row r;
        r[LogTable::ColPrg] = QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
        r[LogTable::ColQrz] = QStringLiteral("30AB%1").arg(i, 3, 10, QLatin1Char('0'));
        rows.push_back(r);
    }
    LogTable table;
    table.replaceAll(LogTable::defaultCaptions(), LogCells(rows));
    return KuxSnapshot::of(table, KuxLabels{QStringLiteral("30KUX001"), QStringLiteral("1"), QStringLiteral("ISLA")});
}

// Holds the first write until opened, as a slow disk would.
struct Gate {
    // The mutex guards both flags, and one condition variable carries both signals, so every wait
    // checks its own flag.
    std::mutex mutex;
    std::condition_variable changed;
    // It is not set back to false: once the gate is open, later writes pass without stopping.
    bool open = false;
    bool entered = false;

    void waitUntilEntered()
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return entered; });
    }
    void release()
    {
        std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }
    void pass()
    {
        std::unique_lock lock(mutex);
        // Told before waiting for open; the other way round the test and the write would wait for
        // each other for ever.
        entered = true;
        changed.notify_all();
        changed.wait(lock, [this] { return open; });
    }
};

} // namespace

class TestLogWriter : public QObject
{
    Q_OBJECT
private slots:
    void changesDuringAWriteGoIntoTheNext()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("log.kux"));
        // Declared before the writer, so it is destroyed after it: the save function holds a
        // reference to the gate.
        Gate gate;
        LogWriter writer([&](const QString &p, const KuxSnapshot &s) {
            gate.pass();
            return KuxFile::save(p, s);
        });
        writer.submit(path, logOf(1));
        // Without this wait the first write might not have begun, and logOf(1) could be merged
        // with the later ones, giving one write and not two.
        gate.waitUntilEntered();
        // Three QSOs added while the first write runs: one write follows.
        writer.submit(path, logOf(2));
        writer.submit(path, logOf(3));
        writer.submit(path, logOf(4));
        QVERIFY(!writer.idle());
        gate.release();
        QVERIFY(writer.finish().ok);
        // The last snapshot wins: 4 QSOs make 6 rows, as load counts two rows more than the QSOs.
        QCOMPARE(KuxFile::load(path).rows, 4 + 2);
        QCOMPARE(writer.figures().writes, 2);
    }

    void aWriteForAnotherFileIsNeverDropped()
    {
        QTemporaryDir dir;
        const QString first = dir.filePath(QStringLiteral("a.kux"));
        const QString second = dir.filePath(QStringLiteral("b.kux"));
        Gate gate;
        LogWriter writer([&](const QString &p, const KuxSnapshot &s) {
            gate.pass();
            return KuxFile::save(p, s);
        });
        writer.submit(first, logOf(1));
        gate.waitUntilEntered();
        writer.submit(first, logOf(2)); // waits behind the running write
        // Handed over from a second thread, so that this one can still open the gate if the submit
        // has to wait for the running write.
        std::thread other([&] { writer.submit(second, logOf(5)); });
        gate.release();
        // finish() must come after the second file has been handed over.
        other.join();
        QVERIFY(writer.finish().ok);
        // 4 rows show that logOf(2), still waiting, was written and not replaced by the snapshot
        // for the other file.
        QCOMPARE(KuxFile::load(first).rows, 2 + 2);
        QCOMPARE(KuxFile::load(second).rows, 5 + 2);
    }

    void theEndWritesWhatWasHandedOver()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("log.kux"));
        {
            // There is no call of finish() here: the end of the block alone must get the last
            // snapshot, 1000 QSOs, onto the disk.
            LogWriter writer;
            for (int n = 1; n <= 20; ++n)
                writer.submit(path, logOf(n * 50));
        }
        QCOMPARE(KuxFile::load(path).rows, 1000 + 2);
    }

    void aFailureIsToldOnceAndALaterWriteClearsIt()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("log.kux"));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("log.kux"))); // not a file: every write fails
        LogWriter writer;
        QSignalSpy failed(&writer, &LogWriter::failed);
        writer.submit(folder, logOf(3));
        QVERIFY(!writer.finish().ok);
        QVERIFY(writer.lastWriteFailed());
        // Waits with the event loop running, as the signal may arrive later than finish() returns.
        QTRY_COMPARE(failed.size(), 1);
        QCOMPARE(failed.first().at(0).toString(), folder);
        QVERIFY(!failed.first().at(1).toString().isEmpty());

        // A write its caller waits for tells its failure itself.
        writer.submit(folder, logOf(3), false);
        QVERIFY(!writer.finish().ok);
        // Gives a signal still in the queue its chance to arrive; otherwise a count of 1 would
        // prove little.
        QCoreApplication::processEvents();
        QCOMPARE(failed.size(), 1);

        const QString good = dir.filePath(QStringLiteral("otro.kux"));
        // A good write clears the failure even though it goes to another path.
        writer.submit(good, logOf(3));
        QVERIFY(writer.finish().ok);
        QVERIFY(!writer.lastWriteFailed());
    }
};

QTEST_GUILESS_MAIN(TestLogWriter)
#include "tst_logwriter.moc"
