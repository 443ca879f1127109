// SPDX-License-Identifier: GPL-3.0-or-later
// Every input the fuzzers keep (the seeds and the inputs that once found a
// fault) goes through the readers on every test run.
#include "AdifRoundTrip.h"
#include "interchange/AdifReader.h"
#include "logfile/KuxFile.h"

#include <QDir>
#include <QFile>
#include <QTest>

class TestFuzzCorpus : public QObject
{
    Q_OBJECT

    static void addFiles(const QString &folder)
    {
        QTest::addColumn<QString>("path");
        const QDir dir(QStringLiteral(QD_FUZZ_CORPUS_DIR "/") + folder);
        const QStringList files = dir.entryList(QDir::Files);
        QVERIFY2(!files.isEmpty(), qPrintable(dir.path()));
        for (const QString &name : files)
            QTest::newRow(qPrintable(name)) << dir.filePath(name);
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
        QVERIFY(content.rows.size() <= size_t(data.size() / 5) + 1);
    }

    void adifRoundTripInputs_data() { addFiles(QStringLiteral("adif_roundtrip")); }
    void adifRoundTripInputs()
    {
        QFETCH(QString, path);
        QVERIFY(AdifRoundTrip::holds(bytes(path)));
    }
};

QTEST_GUILESS_MAIN(TestFuzzCorpus)
#include "tst_fuzzcorpus.moc"
