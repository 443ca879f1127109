// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/LogTable.h"
#include "model/PrgIndex.h"

#include "model/TextOrder.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

#include <numeric>
#include <random>

class TestLogTable : public QObject
{
    Q_OBJECT

    // count characters from first on.
    static QString units(char16_t first, int count)
    {
        QString text;
        for (int i = 0; i < count; ++i)
            text += QChar(char16_t(first + i));
        return text;
    }

    static LogTable::Row row(const QString &op, const QString &prg, const QString &qrz)
    {
        LogTable::Row r;
        r[LogTable::ColOperator] = op;
        r[LogTable::ColPrg] = prg;
        r[LogTable::ColQrz] = qrz;
        return r;
    }

private slots:
    void rowKindsAndCounts()
    {
        LogTable t;
        QCOMPARE(t.totalRows(), 2);
        QCOMPARE(t.qsoCount(), 0);
        QCOMPARE(t.entryRow(), 1);
        QCOMPARE(t.rowCount(), 1); // the view shows the entry row only

        t.setCell(LogTable::ColQrz, 0, QStringLiteral("QRZ"));
        QCOMPARE(t.headerData(LogTable::ColQrz, Qt::Horizontal).toString(), QStringLiteral("QRZ"));

        t.setCell(LogTable::ColQrz, t.entryRow(), QStringLiteral("30AB001"));
        t.appendEntryRow();
        QCOMPARE(t.totalRows(), 3);
        QCOMPARE(t.qsoCount(), 1);
        QCOMPARE(t.cell(LogTable::ColQrz, 1), QStringLiteral("30AB001"));
        QCOMPARE(t.cell(LogTable::ColQrz, t.entryRow()), QString());
        QVERIFY(t.isDataRow(1));
        QVERIFY(!t.isDataRow(t.entryRow()));
        QVERIFY(!t.isDataRow(0));
        QCOMPARE(t.cell(LogTable::ColQrz, 99), QString());

        t.clear();
        QCOMPARE(t.totalRows(), 2);
        QCOMPARE(t.cell(LogTable::ColQrz, 0), QStringLiteral("QRZ"));
    }

    // The grid is given no more of a cell than the longest cell a file may
    // bring (it lays out all it is given at every paint); an edit gets it all.
    void gridShowsPartOfALongCell()
    {
        LogTable t;
        LogTable::Row row;
        row[LogTable::ColComment] = QString(10'000'000, u'W');
        row[LogTable::ColQra] = QString(1024, u'Q');
        t.replaceAll(LogTable::defaultCaptions(), {row});
        const QModelIndex comment = t.index(0, LogTable::ColComment);
        QCOMPARE(t.data(comment, Qt::DisplayRole).toString(), QString(1024, u'W'));
        QCOMPARE(t.data(comment, Qt::EditRole).toString().size(), 10'000'000);
        QCOMPARE(t.data(t.index(0, LogTable::ColQra), Qt::DisplayRole).toString(), QString(1024, u'Q'));
    }

    void sortIsStableByCharacterCode_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QStringList>("order"); // QRZs after the sort
        QTest::newRow("qrz: digits before upper before lower")
            << int(LogTable::ColQrz) << QStringList{"14AT1", "30AB1", "30AB1b", "ZZ", "aa"};
        QTest::newRow("operator: equal cells keep their order")
            << int(LogTable::ColOperator) << QStringList{"30AB1", "14AT1", "ZZ", "aa", "30AB1b"};
        QTest::newRow("prg") << int(LogTable::ColPrg) << QStringList{"aa", "14AT1", "ZZ", "30AB1b", "30AB1"};
    }
    void sortIsStableByCharacterCode()
    {
        QFETCH(int, column);
        QFETCH(QStringList, order);
        LogTable t;
        t.replaceAll(LogTable::defaultCaptions(),
                     {row("A", "005", "30AB1"), row("B", "003", "ZZ"), row("A", "002", "14AT1"),
                      row("B", "001", "aa"), row("C", "004", "30AB1b")},
                     row("X", "X", "X"));
        t.sortByColumn(column);
        QStringList got;
        for (int r = 1; r <= t.qsoCount(); ++r)
            got << t.cell(LogTable::ColQrz, r);
        QCOMPARE(got, order);
        QCOMPARE(t.cell(LogTable::ColQrz, t.entryRow()), QString());
        QCOMPARE(t.cell(LogTable::ColQrz, 0), QStringLiteral("QRZ"));
    }

    void prefixScans_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("firstDown"); // findPrefix from row 1 down
        QTest::addColumn<int>("firstUp");   // findPrefix from the last QSO up
        QTest::addColumn<int>("count");     // countPrefix over QSOs and entry row
        QTest::newRow("case ignored") << "30ab" << 1 << 3 << 2;
        QTest::newRow("longer than the cell") << "30AB0011" << 0 << 0 << 0;
        QTest::newRow("whole call") << "14AT1" << 2 << 2 << 1;
        QTest::newRow("empty text: search skips empty cells, count takes all") << "" << 1 << 3 << 5;
    }
    void prefixScans()
    {
        QFETCH(QString, text);
        QFETCH(int, firstDown);
        QFETCH(int, firstUp);
        QFETCH(int, count);
        LogTable t;
        t.replaceAll(LogTable::defaultCaptions(),
                     {row("A", "001", "30AB001"), row("A", "002", "14AT1"), row("A", "003", "30ab002"),
                      row("A", "004", "")});
        QCOMPARE(t.findPrefix(LogTable::ColQrz, text, 1, t.qsoCount(), 1), firstDown);
        QCOMPARE(t.findPrefix(LogTable::ColQrz, text, t.qsoCount(), 1, -1), firstUp);
        QCOMPARE(t.countPrefix(LogTable::ColQrz, text), count);
        QCOMPARE(t.hasPrefix(LogTable::ColQrz, text), count > 0);
        QCOMPARE(t.countPrefix(LogTable::ColPrg, u"00", 2), 3); // the excepted row is left out
        // The search also takes the form a store writes: 30AB1 is 30AB001.
        QCOMPARE(t.findCall(QStringLiteral("30AB1"), 1, t.qsoCount(), 1), 1);
    }

    // The duplicate check: QSOs whose QRZ is exactly the call (case and
    // length count), how many, and the latest by date and time whatever the
    // rows' order; the row being edited is left out.
    void workedBefore_data()
    {
        QTest::addColumn<QString>("qrz");
        QTest::addColumn<int>("exceptRow");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("latest");
        QTest::newRow("three times, latest by date not by row") << "14AB002" << -1 << 3 << 2;
        QTest::newRow("same day, later hour") << "30AB001" << -1 << 2 << 5;
        QTest::newRow("the row being edited left out") << "14AB002" << 2 << 2 << 4;
        QTest::newRow("a prefix is no duplicate") << "14AB00" << -1 << 0 << 0;
        QTest::newRow("other letter case is another call") << "14ab002" << -1 << 0 << 0;
        QTest::newRow("empty") << "" << -1 << 0 << 0;
    }
    void workedBefore()
    {
        QFETCH(QString, qrz);
        QFETCH(int, exceptRow);
        QFETCH(int, count);
        QFETCH(int, latest);
        const auto qso = [](const QString &call, const QString &date, const QString &time) {
            LogTable::Row r = row("A", "001", call);
            r[LogTable::ColDate] = date;
            r[LogTable::ColTime] = time;
            return r;
        };
        LogTable t;
        t.replaceAll(LogTable::defaultCaptions(),
                     {qso("14AB002", "12/03/2026", "10:42"), qso("14AB002", "01/01/2027", "08:00"),
                      qso("30AB001", "05/05/2026", "09:00"), qso("14AB002", "31/12/2026", "23:59"),
                      qso("30AB001", "05/05/2026", "21:30")});
        const LogTable::Worked w = t.worked(qrz, exceptRow);
        QCOMPARE(w.count, count);
        QCOMPARE(w.latestRow, latest);
    }

    // Texts of many shapes, checked against a plain stable sort: the order
    // packs the first units of each text into a key sized to the units the
    // column holds, and compares texts whole only where keys tie.
    void textOrderIsStableCharacterCodeOrder_data()
    {
        QTest::addColumn<QString>("alphabet");
        QTest::addColumn<int>("shortest");
        QTest::addColumn<int>("longest");
        QTest::addColumn<int>("sharingStarts"); // texts that take another's first 6 units
        QTest::addColumn<int>("count");         // random texts

        // Many repeats, whose first-seen order must hold.
        QTest::newRow("few units a place, as call signs") << QStringLiteral("0139ABZaÑ") << 0 << 8 << 0 << 2000;
        // Keys tie and texts go on: compared whole.
        QTest::newRow("long texts alike at their start") << QStringLiteral("AB") << 0 << 14 << 0 << 2000;
        // Keys of 64 bits: no room for the row's number beside them.
        QTest::newRow("a full word a key") << units(0x100, 200) << 8 << 10 << 0 << 2000;
        // More distinct units than eight places fit in a key: fewer places
        // keyed, the rest compared.
        QTest::newRow("more units than a key holds") << units(0x400, 600) << 5 << 12 << 400 << 2000;
        // Enough texts to be gone through in two halves at once.
        QTest::newRow("many texts") << QStringLiteral("0139ABZaÑ") << 0 << 8 << 0 << int(TextOrder::kHalves);
    }
    void textOrderIsStableCharacterCodeOrder()
    {
        QFETCH(QString, alphabet);
        QFETCH(int, shortest);
        QFETCH(int, longest);
        QFETCH(int, sharingStarts);
        QFETCH(int, count);
        QRandomGenerator rng(7);
        QStringList texts;
        for (int i = 0; i < count; ++i) {
            QString t;
            for (int k = shortest + int(rng.bounded(longest - shortest + 1)); k > 0; --k)
                t += alphabet[int(rng.bounded(alphabet.size()))];
            texts << t;
        }
        // Last, so that only the second half of many texts has their units:
        // prefixes of each other, empty and null texts, accents, repeats.
        texts << QStringList{"30AB001", "30AB", "30AB0010", "30A", "", QString(), "ÑAB", "NAB", "30AB001",
                             "1000", "999", "30ab", "30AB\u00011", "\U0001D11E", "ZZZZZ", "ZZZZ"};
        // A code unit 0 is a unit like any other, after the text's end.
        texts << QString::fromUtf16(u"30AB\0", 5) << QString::fromUtf16(u"30AB\0\0", 6);
        for (int i = 0; i < sharingStarts; ++i) {
            const QString &other = texts[int(rng.bounded(texts.size()))];
            texts << other.left(6) + alphabet[int(rng.bounded(alphabet.size()))] + other.mid(7);
        }
        std::vector<int> expected(texts.size());
        std::iota(expected.begin(), expected.end(), 0);
        std::stable_sort(expected.begin(), expected.end(),
                         [&](int a, int b) { return QString::compare(texts[a], texts[b]) < 0; });
        const auto textAt = [&](size_t i) -> const QString & { return texts[qsizetype(i)]; };
        const std::vector<uint32_t> order = stableTextOrder(size_t(texts.size()), textAt);
        QCOMPARE(std::vector<int>(order.begin(), order.end()), expected);

        // The same texts kept in slots of an order of their own, with slots
        // no row refers to, read slot by slot.
        QStringList slotTexts(texts.size() * 3 / 2, QStringLiteral("ZZZ unused"));
        std::vector<uint32_t> rowSlots(texts.size());
        std::iota(rowSlots.begin(), rowSlots.end(), 0u);
        std::shuffle(rowSlots.begin(), rowSlots.end(), std::mt19937(3));
        for (size_t row = 0; row < rowSlots.size(); ++row)
            slotTexts[qsizetype(rowSlots[row])] = texts[qsizetype(row)];
        const std::vector<uint32_t> bySlots =
            stableTextOrder(size_t(slotTexts.size()), [&](size_t s) -> const QString & { return slotTexts[qsizetype(s)]; },
                            rowSlots.size(), rowSlots.data(), textAt);
        QCOMPARE(std::vector<int>(bySlots.begin(), bySlots.end()), expected);
    }

    // The QSO the next one follows (its QRG, mode, date and time) is the one
    // with the greatest number, as the next PRG is, not the last PRG text.
    void latestQsoHasTheGreatestNumber_data()
    {
        QTest::addColumn<QStringList>("prgs");
        QTest::addColumn<QString>("latest");
        QTest::addColumn<QString>("next");
        QTest::newRow("three digits") << QStringList{"001", "003", "002"} << "003" << "004";
        QTest::newRow("past 999") << QStringList{"998", "999", "1000", "1001"} << "1001" << "1002";
        QTest::newRow("past 99999") << QStringList{"99999", "100000"} << "100000" << "100001";
        QTest::newRow("empty and letters") << QStringList{"005", "", "A7"} << "005" << "006";
        QTest::newRow("no number: last in PRG order") << QStringList{"X", "A"} << "X" << "001";
    }

    void latestQsoHasTheGreatestNumber()
    {
        QFETCH(QStringList, prgs);
        QFETCH(QString, latest);
        QFETCH(QString, next);
        LogTable t;
        std::vector<LogTable::Row> rows;
        for (const QString &prg : prgs) {
            LogTable::Row r = row("A", prg, "30AB1");
            r[LogTable::ColMode] = QStringLiteral("MODE") + prg;
            rows.push_back(r);
        }
        t.replaceAll(LogTable::defaultCaptions(), rows);
        PrgIndex index;
        index.rebuild(t);
        index.sort();
        QVERIFY(index.latest());
        QCOMPARE(index.latest()->prg, latest);
        QCOMPARE(index.latest()->mode, QStringLiteral("MODE") + latest);
        QCOMPARE(index.nextPrg(), next);
    }

    void bulkLoadResetsOnce()
    {
        LogTable t;
        QSignalSpy resets(&t, &QAbstractItemModel::modelReset);
        QSignalSpy inserts(&t, &QAbstractItemModel::rowsInserted);
        std::vector<LogTable::Row> rows(1000, row("A", "001", "30AB1"));
        t.replaceAll(LogTable::defaultCaptions(), rows);
        QCOMPARE(resets.count(), 1);
        QCOMPARE(inserts.count(), 0);
        QCOMPARE(t.qsoCount(), 1000);
    }
};

QTEST_GUILESS_MAIN(TestLogTable)
#include "tst_logtable.moc"
