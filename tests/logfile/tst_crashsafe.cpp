// SPDX-License-Identifier: GPL-3.0-or-later
// A program killed while it saves a log must leave the complete old log or
// the complete new one on disk, never a mixture or a cut-off file.
#include "UnfinishedSave.h"
#include "logfile/KuxFile.h"
#include "logfile/LogWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <cstdio>

namespace {

LogTable *makeLog(int qsos, const QString &qra)
{
    auto *table = new LogTable;
    std::vector<LogTable::Row> rows(static_cast<size_t>(qsos));
    for (int i = 0; i < qsos; ++i) {
        LogTable::Row &r = rows[size_t(i)];
        r[LogTable::ColPrg] = QString::number(i + 1);
        r[LogTable::ColQrz] = QStringLiteral("30AB%1").arg(i);
        r[LogTable::ColQra] = qra;
        r[LogTable::ColComment] = QStringLiteral("COMENTARIO CON ACENTOS ÁÉÍÓÚ Ñ");
    }
    table->replaceAll(LogTable::defaultCaptions(), std::move(rows));
    return table;
}

const KuxLabels kLabels{QStringLiteral("30KUX004"), QStringLiteral("1"), QStringLiteral("ISLA")};

// The two logs the child writes in turn: the old one and a longer new one.
QByteArray oldLog()
{
    std::unique_ptr<LogTable> t(makeLog(20000, QStringLiteral("VIEJO")));
    return KuxFile::encode(*t, kLabels);
}

QByteArray newLog()
{
    std::unique_ptr<LogTable> t(makeLog(25000, QStringLiteral("NUEVO")));
    return KuxFile::encode(*t, kLabels);
}

} // namespace

class TestCrashSafe : public QObject
{
    Q_OBJECT
private slots:
    void killedSaveLeavesOldOrNewLog()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("log.kux"));
        const QByteArray before = oldLog();
        const QByteArray after = newLog();
        QVERIFY(KuxFile::writeBytes(path, before).ok);

        QRandomGenerator rng(2026);
        int sawOld = 0;
        int sawNew = 0;
        for (int round = 0; round < 40; ++round) {
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), path});
            QVERIFY(child.waitForStarted());
            auto nextLine = [&child] {
                while (!child.canReadLine())
                    if (!child.waitForReadyRead(-1))
                        return QByteArray();
                return child.readLine().trimmed();
            };
            QCOMPARE(nextLine(), QByteArray("ready"));
            // Let a random number of saves complete, then kill the child
            // somewhere inside one of the next ones.
            QElapsedTimer clock;
            clock.start();
            const int saves = 1 + int(rng.bounded(4));
            for (int i = 0; i < saves; ++i)
                QCOMPARE(nextLine(), QByteArray("saved"));
            const qint64 perSave = std::max<qint64>(1, clock.elapsed() / saves);
            QThread::msleep(rng.bounded(quint32(perSave)));
            child.kill(); // SIGKILL: no clean-up runs
            QVERIFY(child.waitForFinished(-1));

            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray onDisk = file.readAll();
            QVERIFY2(onDisk == before || onDisk == after, qPrintable(QStringLiteral("round %1: %2 bytes")
                                                                          .arg(round).arg(onDisk.size())));
            (onDisk == before ? sawOld : sawNew)++;
        }
        QVERIFY(sawOld > 0);
        QVERIFY(sawNew > 0);

        // The killed saves left their temporary files. Once they are older
        // than any save still running could have left them, the next save
        // of the log removes them.
        QStringList left = UnfinishedSave::entries(dir.path());
        QVERIFY2(left.size() > 1, "no kill fell inside a save");
        for (const QString &name : left)
            QVERIFY(UnfinishedSave::age(dir.filePath(name), 3600));
        QVERIFY(KuxFile::writeBytes(path, before).ok);
        QCOMPARE(UnfinishedSave::entries(dir.path()), QStringList{QStringLiteral("log.kux")});
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--child") == 0) {
        // Saves the old and the new log in turn until killed, on the writer
        // thread as the window does.
        const QString path = QString::fromLocal8Bit(argv[2]);
        const std::unique_ptr<LogTable> logs[] = {std::unique_ptr<LogTable>(makeLog(20000, QStringLiteral("VIEJO"))),
                                                  std::unique_ptr<LogTable>(makeLog(25000, QStringLiteral("NUEVO")))};
        LogWriter writer;
        std::printf("ready\n");
        std::fflush(stdout);
        for (int i = 0;; ++i) {
            writer.submit(path, KuxSnapshot::of(*logs[(i + 1) % 2], kLabels));
            if (!writer.finish().ok)
                return 1;
            std::printf("saved\n");
            std::fflush(stdout);
        }
    }
    TestCrashSafe test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_crashsafe.moc"
