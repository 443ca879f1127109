// SPDX-License-Identifier: GPL-3.0-or-later
// Every input the fuzzers keep (the seeds and the inputs that once found a
// fault) goes through the readers on every test run.
#include "AdifRoundTrip.h"
#include "interchange/AdifReader.h"
#include "logfile/KuxFile.h"
#include "model/AppSettings.h"
#include "server/Outbox.h"
#include "server/ServerSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Each test slot takes its rows from the _data slot of the same name, which lists one corpus
// folder, so a file is one row and a failure names it. A row carries the path alone and the slot
// loads the bytes itself. The kux and adif slots decode in memory and check that the result stays
// in proportion to the input; the outbox and settings slots first write the bytes into a temporary
// folder, because those classes are built from a path.
class TestFuzzCorpus : public QObject
{
    Q_OBJECT

    static void addFiles(const QString &folder)
    {
        QTest::addColumn<QString>("path");
        const QDir dir(QStringLiteral(QD_FUZZ_CORPUS_DIR "/") + folder);
        const QStringList files = dir.entryList(QDir::Files);
        // A wrong or empty folder fails here, instead of leaving the slot with no input to check.
        QVERIFY2(!files.isEmpty(), qPrintable(dir.path()));
        for (const QString &name : files)
            QTest::newRow(qPrintable(name)) << dir.filePath(name);
    }

    // A copy of the input where the program keeps the file, owner-only.
    static QString placed(const QTemporaryDir &dir, const QString &name, const QByteArray &data)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(data);
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }

    static QByteArray bytes(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void kuxInputs_data() { addFiles(QStringLiteral("kux")); }
    void kuxInputs()
    {
        QFETCH(QString, path);
        const QByteArray data = bytes(path);
        KuxReadResult result = KuxFile::decode(data);
        // A whole file holds its declared cells; a refused one never more,
        // and the rows made never outnumber what the file could fill.
        QVERIFY(result.cellsRead <= data.size() / 4);
        // A cell takes at least 4 bytes, so a row of 13 needs 52. The cast comes first so that the
        // product is made in 64 bits.
        QVERIFY(qint64(result.table.rows()) * LogTable::ColumnCount * 4 <= data.size());
        if (result.ok)
            QCOMPARE(result.cellsRead, qint64(result.columns) * result.rows);
        KuxFile::toTable(std::move(result));
    }

    void adifInputs_data() { addFiles(QStringLiteral("adif")); }
    void adifInputs()
    {
        QFETCH(QString, path);
        const QByteArray data = bytes(path);
        const AdifContent content = AdifReader::read(AdifReader::decode(data, QStringLiteral("windows-1252")));
        // The shortest record, "<EOR>", has 5 characters: 12 bytes hold at most 2, and the bound
        // allows 3.
        QVERIFY(content.rows.size() <= size_t(data.size() / 5) + 1);
    }

    void adifRoundTripInputs_data() { addFiles(QStringLiteral("adif_roundtrip")); }
    void adifRoundTripInputs()
    {
        QFETCH(QString, path);
        QVERIFY(AdifRoundTrip::holds(bytes(path)));
    }

    void outboxInputs_data() { addFiles(QStringLiteral("outbox")); }
    void outboxInputs()
    {
        QFETCH(QString, path);
        QTemporaryDir dir;
        const QString file = placed(dir, QStringLiteral("qso-en-espera.json"), bytes(path));
        Outbox outbox(file);
        QVERIFY(outbox.count() <= Outbox::maxEntries);
        for (const Outbox::Entry &e : outbox.entries()) {
            QVERIFY(!Outbox::invalidReason(e.request));
            QVERIFY(!e.request.admin);
        }
        const int count = outbox.count();
        const quint64 seq = outbox.takeSeq();
        // An empty outbox lends no request, so a default one stands in; otherwise the first
        // entry's, which has just passed the checks above, is added again under the new number.
        QVERIFY(outbox.add(seq, outbox.isEmpty() ? QsoSend::Request() : outbox.entries().front().request));
        QVERIFY(outbox.remove(seq));
        // A second Outbox on the same path checks what the add and remove left in the file, not in
        // memory.
        QCOMPARE(Outbox(file).count(), count);
    }

    void settingsInputs_data() { addFiles(QStringLiteral("settings")); }
    void settingsInputs()
    {
        QFETCH(QString, path);
        QTemporaryDir dir;
        const QString file = placed(dir, QStringLiteral("quirvodex.ini"), bytes(path));
        {
            // The inner scope destroys these settings before the file is opened again below.
            AppSettings settings(file);
            QVERIFY(!settings.refused());
            ServerSettings::writeMissingDefaults(settings);
            const ServerConfig config = ServerConfig::read(settings);
            QVERIFY(config.club.connectTimeout > 0 && config.community.readTimeout > 0);
        }
        const AppSettings again(file);
        QCOMPARE(again.problem(), QString());
    }
};

QTEST_GUILESS_MAIN(TestFuzzCorpus)
#include "tst_fuzzcorpus.moc"
