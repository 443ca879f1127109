// SPDX-License-Identifier: GPL-3.0-or-later
// A log opened, sorted and saved gives exactly the bytes of the plain
// reading of the file format and the sort, and those the program wrote
// before its open, sort and save were made quicker (their SHA-256, where
// given).

#include "logfile/KuxFile.h"

#include "KuxReference.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using C = LogTable::Column;

class TestKuxSortSave : public QObject
{
    Q_OBJECT
private slots:
    void openSortSave_data();
    void openSortSave();
};

void TestKuxSortSave::openSortSave_data()
{
    QTest::addColumn<int>("qsos");
    QTest::addColumn<bool>("prgOrdered");
    QTest::addColumn<bool>("threeDigitPrg");
    QTest::addColumn<QList<int>>("sorts");
    QTest::addColumn<bool>("edits");
    QTest::addColumn<QByteArray>("sha256");

    const QList<int> none;
    const QList<int> all = {C::ColOperator, C::ColQrz, C::ColPrg, C::ColOperator};
    QTest::newRow("open, save") << 3000 << false << false << none
        << false << QByteArray("7b20a85142d32b481827bd62a04e60499263db0c067ed0392a80eb7d3000fb1e");
    QTest::newRow("open, by operator, save") << 3000 << false << false << QList<int>{C::ColOperator}
        << false << QByteArray("fcec8bfaf52388905584ac8053a1c7cebc0fe3ad26e958ac74145306bf74cc16");
    QTest::newRow("open, by PRG, save") << 3000 << false << false << QList<int>{C::ColPrg}
        << false << QByteArray("7b20a85142d32b481827bd62a04e60499263db0c067ed0392a80eb7d3000fb1e");
    QTest::newRow("open, by QRZ, save") << 3000 << false << false << QList<int>{C::ColQrz}
        << false << QByteArray("8eae561b7603136d89d60d53443719122882c02dfd987495c7b9285b522e3fe8");
    QTest::newRow("open, each way in turn, save") << 3000 << false << false << all
        << false << QByteArray("773d20bb373bb2fa2c547c779c8ac1ce3496c413ca66d39c1dc28fca21fe9982");
    QTest::newRow("file already in PRG order, each way") << 3000 << true << false << all
        << false << QByteArray("773d20bb373bb2fa2c547c779c8ac1ce3496c413ca66d39c1dc28fca21fe9982");
    QTest::newRow("a file larger than a read, each way") << 12000 << false << false << all << false << QByteArray();
    QTest::newRow("a text larger than a read") << -1 << false << false << all << false << QByteArray();
    QTest::newRow("three-digit PRGs, each way") << 3000 << false << true << all << false << QByteArray();
    QTest::newRow("one QSO, by QRZ") << 1 << false << false << QList<int>{C::ColQrz}
        << false << QByteArray("493c76743da7f76d6a43382f3f61fadf8e91946a427d6ac04391b92d35e9700d");
    QTest::newRow("sorted, edited, deleted, added, sorted") << 3000 << false << false << all << true << QByteArray();
    QTest::newRow("edits of a file larger than a read") << 12000 << false << false << QList<int>{C::ColQrz} << true
                                                        << QByteArray();
    QTest::newRow("no QSO, by PRG") << 0 << false << false << QList<int>{C::ColPrg}
        << false << QByteArray("722c1ee7e8e5958c3d99221f71dd241baaa9acb2ccca1920d927af477c7a0c5d");
}

void TestKuxSortSave::openSortSave()
{
    QFETCH(int, qsos);
    QFETCH(bool, prgOrdered);
    QFETCH(bool, threeDigitPrg);
    QFETCH(QList<int>, sorts);
    QFETCH(bool, edits);
    QFETCH(QByteArray, sha256);

    KuxReference::Log log = KuxReference::makeLog(qsos < 0 ? 50 : qsos, 2026, threeDigitPrg);
    if (qsos < 0) // a comment of 1.2 MB: more than the file is read at a time
        log.rows[20][C::ColComment] = QString(600000, u'Ñ') + QStringLiteral("FIN");
    if (prgOrdered)
        KuxReference::sortByColumn(log, C::ColPrg);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.kux"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(KuxReference::encode(log)) > 0);
    }

    // The program: the window sorts by PRG on every open.
    LogTable table;
    KuxReadResult read = KuxFile::load(path);
    QVERIFY(read.ok);
    // The long comment is read past the end of the piece read, and kept as
    // long as a comment may be; every cell after it is read as it is.
    QCOMPARE(read.cellsCut, qint64(qsos < 0 ? 1 : 0));
    if (qsos < 0)
        log.rows[20][C::ColComment].truncate(1024);
    KuxFile::toTable(std::move(read)).applyTo(table);
    table.sortByColumn(C::ColPrg);
    for (int col : sorts)
        table.sortByColumn(col);
    // The same edits on the sorted log and on the plain one: a QSO changed
    // (text from another of its cells too), one taken out, one put in, one
    // added at the end, then another sort.
    const auto edit = [&](auto setRow, auto take, auto insert, auto append) {
        LogTable::Row changed = table.row(5);
        changed[C::ColQrz] = QStringLiteral("14ÑX099");
        changed[C::ColComment] = table.cell(C::ColQra, 7) + QStringLiteral(" Y MÁS");
        setRow(5, changed);
        take(2);
        LogTable::Row added = changed;
        added[C::ColPrg] = QStringLiteral("999");
        insert(3, added);
        added[C::ColQrz] = QString();
        append(added);
    };
    if (edits) {
        edit([&](int row, const LogTable::Row &v) { table.setRow(row, v); }, [&](int row) { table.takeQso(row); },
             [&](int row, const LogTable::Row &v) { table.insertQso(row, v); },
             [&](const LogTable::Row &v) {
                 table.setRow(table.entryRow(), v);
                 table.appendEntryRow();
             });
        table.sortByColumn(C::ColQra);
    }
    const QString saved = dir.filePath(QStringLiteral("saved.kux"));
    QVERIFY(KuxFile::save(saved, table, KuxLabels{log.creator, log.divisions, log.logName}).ok);
    QFile file(saved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();

    KuxReference::sortByColumn(log, C::ColPrg);
    for (int col : sorts)
        KuxReference::sortByColumn(log, col);
    if (edits) {
        std::vector<LogTable::Row> &rows = log.rows; // captions first, entry row last
        LogTable::Row changed = rows[5];
        changed[C::ColQrz] = QStringLiteral("14ÑX099");
        changed[C::ColComment] = rows[7][C::ColQra] + QStringLiteral(" Y MÁS");
        rows[5] = changed;
        rows.erase(rows.begin() + 2);
        LogTable::Row added = changed;
        added[C::ColPrg] = QStringLiteral("999");
        rows.insert(rows.begin() + 3, added);
        added[C::ColQrz] = QString();
        rows.back() = added;
        rows.emplace_back();
        KuxReference::sortByColumn(log, C::ColQra);
    }
    const QByteArray expected = KuxReference::encode(log);
    QCOMPARE(bytes.size(), expected.size());
    QVERIFY(bytes == expected);
    // Cases added since have only the plain reading to compare with.
    if (!sha256.isEmpty())
        QCOMPARE(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex(), sha256);
}

QTEST_GUILESS_MAIN(TestKuxSortSave)
#include "tst_kuxsortsave.moc"
