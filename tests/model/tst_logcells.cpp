// SPDX-License-Identifier: GPL-3.0-or-later
// The log's cells against a plain vector of rows: every change of the
// table's rows; a copy keeps the rows it was given while the cells it was
// taken from go on changing (an upload's snapshot, a step of the history);
// texts taken from the cells themselves; and the clean-up of texts that
// edits left behind.

#include "model/LogCells.h"

#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>
#include <numeric>

using Row = LogCells::Row;

namespace {

Row makeRow(QRandomGenerator &rng, int textLength)
{
    Row r;
    for (QString &cell : r) {
        const int n = int(rng.bounded(textLength + 1));
        cell.reserve(n);
        for (int i = 0; i < n; ++i)
            cell += QChar(char16_t(rng.bounded(4) == 0 ? u'Ñ' + rng.bounded(40) : u'A' + rng.bounded(26)));
    }
    return r;
}

bool same(const LogCells &cells, const std::vector<Row> &rows)
{
    return cells.rows() == rows;
}

} // namespace

class TestLogCells : public QObject
{
    Q_OBJECT
private slots:
    void changesAndCopies_data();
    void changesAndCopies();
    void builtFromAFile();
    void manyRowsGiveBackTheirRoom();
};

void TestLogCells::changesAndCopies_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("textLength");
    QTest::addColumn<int>("steps");
    QTest::newRow("short texts") << 1u << 8 << 3000;
    QTest::newRow("empty texts mostly") << 2u << 1 << 3000;
    // Long texts: edits leave megabytes behind, which are cleaned up while
    // copies still hold the old cells.
    QTest::newRow("long texts") << 3u << 4000 << 1500;
}

void TestLogCells::changesAndCopies()
{
    QFETCH(quint32, seed);
    QFETCH(int, textLength);
    QFETCH(int, steps);

    QRandomGenerator rng(seed);
    LogCells cells;
    std::vector<Row> rows;
    // Copies taken along the way, with what they held then.
    std::vector<std::pair<LogCells, std::vector<Row>>> copies;

    for (int step = 0; step < steps; ++step) {
        const quint32 op = rng.bounded(100);
        const int n = int(rows.size());
        if (op < 30 || n == 0) {
            const Row r = makeRow(rng, textLength);
            cells.append(r);
            rows.push_back(r);
            // As a reader does once it has read its last row.
            if (rng.bounded(16) == 0)
                cells.squeeze();
        } else if (op < 45) {
            const int at = int(rng.bounded(n + 1));
            const Row r = makeRow(rng, textLength);
            cells.insert(at, r);
            rows.insert(rows.begin() + at, r);
        } else if (op < 55) {
            const int at = int(rng.bounded(n));
            QCOMPARE(cells.take(at), rows[size_t(at)]);
            rows.erase(rows.begin() + at);
        } else if (op < 70) {
            const int at = int(rng.bounded(n));
            const Row r = makeRow(rng, textLength);
            cells.setRow(at, r);
            rows[size_t(at)] = r;
        } else if (op < 85) {
            // A cell's text taken from another cell of the same rows.
            const int to = int(rng.bounded(n));
            const int from = int(rng.bounded(n));
            const int c = int(rng.bounded(LogCells::ColumnCount));
            const int fromCol = int(rng.bounded(LogCells::ColumnCount));
            cells.setText(c, to, cells.at(fromCol, from));
            rows[size_t(to)][size_t(c)] = rows[size_t(from)][size_t(fromCol)];
        } else if (op < 92) {
            std::vector<uint32_t> order(static_cast<size_t>(n));
            std::iota(order.begin(), order.end(), 0u);
            std::shuffle(order.begin(), order.end(), std::mt19937(rng.generate()));
            cells.permute(order);
            std::vector<Row> moved;
            for (uint32_t from : order)
                moved.push_back(rows[from]);
            rows = std::move(moved);
            // A writer lays the rows out before it reads them all.
            if (rng.bounded(2))
                cells.layOut();
            // The order of a column, from cells scattered or not, some of
            // them no row's any more (now and then: the rows grow many).
            if (rng.bounded(4) == 0) {
                const int c = int(rng.bounded(LogCells::ColumnCount));
                std::vector<uint32_t> expected(rows.size());
                std::iota(expected.begin(), expected.end(), 0u);
                std::stable_sort(expected.begin(), expected.end(), [&](uint32_t a, uint32_t b) {
                    return QString::compare(rows[a][size_t(c)], rows[b][size_t(c)]) < 0;
                });
                QCOMPARE(cells.sortOrder(c), expected);
            }
        } else if (op < 97) {
            copies.emplace_back(cells, rows);
        } else if (op < 98) {
            cells.clear();
            rows.clear();
        } else {
            // Rows appended from another log, and from these rows themselves.
            const LogCells other = rng.bounded(2) ? LogCells(rows) : cells;
            const std::vector<Row> otherRows = rows;
            cells.append(other);
            rows.insert(rows.end(), otherRows.begin(), otherRows.end());
        }
        QCOMPARE(cells.size(), int(rows.size()));
    }
    QVERIFY(same(cells, rows));
    for (const auto &[copy, held] : copies)
        QVERIFY(same(copy, held));
    QVERIFY(cells == LogCells(rows));
}

void TestLogCells::builtFromAFile()
{
    // A file's rows: captions, two QSOs, the entry row; cells left unset
    // (the file ended early) are empty.
    LogCells::Builder builder(4, 64);
    const QByteArray bytes = QByteArrayLiteral("J\0O\0S\0\xC9\0");
    builder.setFromLittleEndian(0, 1, bytes.constData(), 4);
    builder.set(3, 2, u"14AT012");
    builder.set(3, 0, u"QRZ");
    builder.set(3, 3, u"EN CURSO");
    QCOMPARE(builder.at(3, 3), u"EN CURSO");
    LogCells qsos = builder.take(1, 2);
    QCOMPARE(qsos.size(), 2);
    QCOMPARE(qsos.text(0, 0), QStringLiteral("JOSÉ"));
    QCOMPARE(qsos.text(3, 1), QStringLiteral("14AT012"));
    QCOMPARE(qsos.text(3, 0), QString());
    // Changes after the build keep the other rows' texts.
    qsos.append(qsos.row(0));
    qsos.setText(3, 0, qsos.at(3, 1));
    QCOMPARE(qsos.text(3, 0), QStringLiteral("14AT012"));
    QCOMPARE(qsos.text(0, 2), QStringLiteral("JOSÉ"));
    // Sorted, the rows keep their texts; the captions and the entry row the
    // file held are no rows of them.
    const std::vector<Row> before = qsos.rows();
    qsos.permute({2, 0, 1});
    QCOMPARE(qsos.rows(), (std::vector<Row>{before[2], before[0], before[1]}));
    qsos.append(before[1]);
    QCOMPARE(qsos.rows().back(), before[1]);
}

void TestLogCells::manyRowsGiveBackTheirRoom()
{
    // Rows enough for the room ahead of them to be pages of its own, as an
    // ADIF file of a large log gives.
    QRandomGenerator rng(7);
    LogCells cells;
    std::vector<Row> rows;
    for (int i = 0; i < 30000; ++i) {
        rows.push_back(makeRow(rng, 3));
        cells.append(rows.back());
    }
    cells.squeeze();
    QVERIFY(same(cells, rows));
    const LogCells copy = cells;
    for (int i = 0; i < 100; ++i) {
        rows.push_back(makeRow(rng, 3));
        cells.append(rows.back());
    }
    QVERIFY(same(cells, rows));
    QCOMPARE(copy.size(), 30000);
    QVERIFY(copy.rows() == std::vector<Row>(rows.begin(), rows.begin() + 30000));
}

QTEST_GUILESS_MAIN(TestLogCells)
#include "tst_logcells.moc"
