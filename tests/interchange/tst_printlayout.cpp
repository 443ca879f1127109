#include "interchange/PrintLayout.h"

#include <QtTest>

using namespace Qt::StringLiterals;

using Widths = std::array<int, LogTable::ColumnCount>;

class TestPrintLayout : public QObject
{
    Q_OBJECT
private slots:
    void columnEdges_data();
    void columnEdges();
    void otherWidths();
    void cellGeometry();
    void pageStarts_data();
    void pageStarts();
    void rowTops_data();
    void rowTops();
    void lastRowReaching_data();
    void lastRowReaching();
    void titleLine();
};

void TestPrintLayout::columnEdges_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("clipRight");
    // The edges for the design widths. A step whose product would be whole
    // is cut a pixel short: columns 1 and 9 (widths 80 and 40).
    const int lefts[] = {150, 573, 795, 1218, 1684, 2086, 2308, 2557, 2938, 3149, 3435, 3710};
    const int rights[] = {770, 1190, 1990, 2870, 3630, 4050, 4520, 5240, 5640, 6180, 6700, 9660};
    for (int s = 1; s <= 12; ++s)
        QTest::addRow("column %d", s) << s << lefts[s - 1] << rights[s - 1];
}

void TestPrintLayout::columnEdges()
{
    QFETCH(int, column);
    QFETCH(int, left);
    QFETCH(int, clipRight);
    const PrintLayout layout;
    QCOMPARE(layout.left(column), left);
    QCOMPARE(layout.clipRight(column), clipRight);
}

// Widths that a resized table could have: a column of 0 pixels adds nothing,
// a whole product falls short, the log name column never counts.
void TestPrintLayout::otherWidths()
{
    const Widths widths = {999, 10, 0, 33, 100, 1, 1, 1, 1, 1, 1, 1, 1};
    const PrintLayout layout(widths);
    QCOMPARE(layout.left(1), 150);
    QCOMPARE(layout.left(2), 202);  // 150 + 53 - a hair
    QCOMPARE(layout.left(3), 202);  // width 0
    QCOMPARE(layout.left(4), 376);  // 202 + 174.9
    QCOMPARE(layout.left(5), 905);  // 376 + 530 - a hair
    QCOMPARE(layout.left(6), 910);  // 905 + 5.3
    QCOMPARE(layout.clipRight(1), 70);
    QCOMPARE(layout.clipRight(2), 70);
    QCOMPARE(layout.clipRight(3), 400);
    QCOMPARE(layout.clipRight(5), 1410);
}

void TestPrintLayout::cellGeometry()
{
    const PrintLayout layout;
    // QSO row 1 on the first page: band 400..550, text 50 pixels in and down.
    QCOMPARE(layout.clipRect(4, 400), QRect(QPoint(1218, 400), QPoint(2869, 549)));
    QCOMPARE(layout.textOrigin(4, 400), QPoint(1268, 450));
    QCOMPARE(layout.textOrigin(1, PrintLayout::HeaderTop), QPoint(200, 300));
}

void TestPrintLayout::pageStarts_data()
{
    QTest::addColumn<int>("qsos");
    QTest::addColumn<QList<int>>("starts");
    QTest::newRow("empty log") << 0 << QList<int>{1};
    QTest::newRow("43 rows") << 43 << QList<int>{1};
    QTest::newRow("44 rows") << 44 << QList<int>{1, 44};
    QTest::newRow("85 rows") << 85 << QList<int>{1, 44};
    QTest::newRow("86 rows: third page of titles only") << 86 << QList<int>{1, 44, 87};
    QTest::newRow("128 rows") << 128 << QList<int>{1, 44, 87};
    QTest::newRow("129 rows") << 129 << QList<int>{1, 44, 87, 130};
    QTest::newRow("130 rows") << 130 << QList<int>{1, 44, 87, 130};
    QTest::newRow("172 rows") << 172 << QList<int>{1, 44, 87, 130, 173};
}

void TestPrintLayout::pageStarts()
{
    QFETCH(int, qsos);
    QFETCH(QList<int>, starts);
    const std::vector<int> got = PrintLayout::pageStarts(qsos);
    QCOMPARE(QList<int>(got.begin(), got.end()), starts);
}

void TestPrintLayout::rowTops_data()
{
    QTest::addColumn<int>("pageStart");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("top");
    QTest::newRow("first page, row 1") << 1 << 1 << 400;
    QTest::newRow("first page, row 43") << 1 << 43 << 6700;
    QTest::newRow("first page, row 44") << 1 << 44 << 6850;
    QTest::newRow("second page, row 44") << 44 << 44 << 400;
    QTest::newRow("second page, row 50") << 44 << 50 << 1300;
    QTest::newRow("third page, row 87") << 87 << 87 << 400;
}

void TestPrintLayout::rowTops()
{
    QFETCH(int, pageStart);
    QFETCH(int, row);
    QFETCH(int, top);
    QCOMPARE(PrintLayout::rowTop(pageStart, row), top);
}

void TestPrintLayout::lastRowReaching_data()
{
    QTest::addColumn<int>("pageStart");
    QTest::addColumn<int>("qsos");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("last");
    // 6814 pixels: A4 at 600 dpi less the margins. Row 44's band begins at
    // 6850, row 43's at 6700.
    QTest::newRow("A4, long log") << 1 << 1000 << 6814 << 43;
    QTest::newRow("band starting on the edge is out") << 1 << 1000 << 6850 << 43;
    QTest::newRow("band starting just above the edge is in") << 1 << 1000 << 6851 << 44;
    QTest::newRow("short log ends first") << 44 << 50 << 6814 << 50;
    QTest::newRow("page without rows") << 87 << 86 << 6814 << 86;
    QTest::newRow("paper too short for any row") << 1 << 10 << 400 << 0;
}

void TestPrintLayout::lastRowReaching()
{
    QFETCH(int, pageStart);
    QFETCH(int, qsos);
    QFETCH(int, height);
    QFETCH(int, last);
    QCOMPARE(PrintLayout::lastRowReaching(pageStart, qsos, height), last);
}

void TestPrintLayout::titleLine()
{
    const auto first = PrintLayout::titleLine(1, u"30KUX/001"_s, u"12"_s, u"5"_s);
    QCOMPARE(first.size(), size_t(4));
    const struct {
        int x, pointSize;
        QString text;
    } expected[] = {
        {150, 12, u"NOMBRE LOG: 30KUX/001"_s},
        {1650, 12, u"PROGRESIVOS: 12"_s},
        {2850, 12, u"DIVISIONES: 5"_s},
        {4500, 6, u"Página: 1"_s},
    };
    for (size_t i = 0; i < first.size(); ++i) {
        QCOMPARE(first[i].x, expected[i].x);
        QCOMPARE(first[i].y, 100);
        QCOMPARE(first[i].pointSize, expected[i].pointSize);
        QCOMPARE(first[i].text, expected[i].text);
    }

    const auto third = PrintLayout::titleLine(3, u"30KUX/001"_s, u"12"_s, u"5"_s);
    QCOMPARE(third.size(), size_t(1));
    QCOMPARE(third[0].x, 4400);
    QCOMPARE(third[0].y, 100);
    QCOMPARE(third[0].pointSize, 6);
    QCOMPARE(third[0].text, u"Página: 3"_s);
}

QTEST_GUILESS_MAIN(TestPrintLayout)
#include "tst_printlayout.moc"
