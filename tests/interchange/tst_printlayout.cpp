// SPDX-License-Identifier: GPL-3.0-or-later
#include "interchange/PrintLayout.h"

#include <QtTest>

using namespace Qt::StringLiterals;

using Widths = std::array<int, LogTable::ColumnCount>;

// Checks the arithmetic that places a log on printed pages, with no printer or painter involved.
// Expected values are in layout units, 600 to the inch, since 600 dpi gives a scale of 1. A slot
// with a _data partner runs once for each row that the partner adds. Column geometry needs a
// PrintLayout built from table widths, while page breaks, row tops, scale and title line come from
// static functions. The figures depend on one another: the 150 unit row height, for instance,
// enters the cell bands, the row tops and the rows per page.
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
    void rowsPerPage_data();
    void rowsPerPage();
    void scale_data();
    void scale();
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
    // The right clip edge lies beyond the left edge of the next column: column 1 is clipped at 770
    // while column 2 starts at 573. The two series therefore have to be checked separately.
    const int rights[] = {770, 1190, 1990, 2870, 3630, 4050, 4520, 5240, 5640, 6180, 6700, 9660};
    // Printed columns count from 1, the arrays from 0. Column 0, the log name, has no edges here.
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
    // Index 0 is the log name column. Its 999 would push all edges far to the right if it were
    // added in.
    const Widths widths = {999, 10, 0, 33, 100, 1, 1, 1, 1, 1, 1, 1, 1};
    const PrintLayout layout(widths);
    QCOMPARE(layout.left(1), 150);
    QCOMPARE(layout.left(2), 202);  // 150 + 53 - a hair
    QCOMPARE(layout.left(3), 202);  // width 0
    QCOMPARE(layout.left(4), 376);  // 202 + 174.9
    QCOMPARE(layout.left(5), 905);  // 376 + 530 - a hair
    QCOMPARE(layout.left(6), 910);  // 905 + 5.3
    // These right edges equal ten times the widths from column 1 up to the column, less 30: 10 *
    // 10 - 30 = 70, and for column 5 (10 + 0 + 33 + 100 + 1) * 10 - 30 = 1410.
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
    // The header text is inset by the same 50 units, which puts HeaderTop at 250, one band of 150
    // above the first row at 400.
    QCOMPARE(layout.textOrigin(1, PrintLayout::HeaderTop), QPoint(200, 300));
}

void TestPrintLayout::pageStarts_data()
{
    QTest::addColumn<int>("qsos");
    QTest::addColumn<int>("perPage");
    QTest::addColumn<QList<int>>("starts");
    QTest::newRow("empty log") << 0 << 43 << QList<int>{1};
    QTest::newRow("one row") << 1 << 43 << QList<int>{1};
    QTest::newRow("43 rows") << 43 << 43 << QList<int>{1};
    QTest::newRow("44 rows") << 44 << 43 << QList<int>{1, 44};
    QTest::newRow("86 rows: no page without rows") << 86 << 43 << QList<int>{1, 44};
    QTest::newRow("87 rows") << 87 << 43 << QList<int>{1, 44, 87};
    QTest::newRow("200 rows") << 200 << 43 << QList<int>{1, 44, 87, 130, 173};
    QTest::newRow("200 rows on Letter") << 200 << 40 << QList<int>{1, 41, 81, 121, 161};
    QTest::newRow("one row a page") << 3 << 1 << QList<int>{1, 2, 3};
    QTest::newRow("no room is still a row a page") << 2 << 0 << QList<int>{1, 2};
}

void TestPrintLayout::pageStarts()
{
    QFETCH(int, qsos);
    QFETCH(int, perPage);
    QFETCH(QList<int>, starts);
    // An empty log still yields one page starting at row 1, so that there is something to print
    // the title on.
    const std::vector<int> got = PrintLayout::pageStarts(qsos, perPage);
    QCOMPARE(QList<int>(got.begin(), got.end()), starts);

    // Every row on exactly one page, in order.
    int next = 1;
    for (size_t page = 0; page < got.size(); ++page) {
        QCOMPARE(got[page], next);
        // pageStarts treats 0 rows a page as 1, so the same floor is applied here. lastRow stops
        // at the last QSO: the page from 173 ends at 200, not 215. For an empty log it gives 0,
        // which leaves next at 1.
        next = PrintLayout::lastRow(got[page], qsos, std::max(1, perPage)) + 1;
    }
    QCOMPARE(next, qsos + 1);
}

void TestPrintLayout::rowTops_data()
{
    QTest::addColumn<int>("pageStart");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("top");
    QTest::newRow("first page, row 1") << 1 << 1 << 400;
    QTest::newRow("first page, row 43") << 1 << 43 << 6700;
    // rowTop does not test whether the row belongs on the page; it just continues the steps, 400 +
    // 43 * 150 = 6850.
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
    // The top depends only on the distance from the page's first row: row 50 on the page from 44
    // is at 400 + 6 * 150 = 1300.
    QCOMPARE(PrintLayout::rowTop(pageStart, row), top);
}

void TestPrintLayout::rowsPerPage_data()
{
    QTest::addColumn<double>("height"); // paintable height, in units
    QTest::addColumn<int>("rows");
    // Paintable heights of A4 and Letter less QPrinter's 10 point margins,
    // as each resolution rounds them.
    QTest::newRow("A4 at 600 dpi") << 6851.0 << 43;
    QTest::newRow("A4 at 300 dpi") << 3424.0 * 2 << 43;
    QTest::newRow("A4 at 1200 dpi") << 13699.0 / 2 << 43;
    QTest::newRow("Letter at 600 dpi") << 6434.0 << 40;
    // 44 rows would fit, as 400 + 43 * 150 + 110 = 6960 is below 7016, so this row pins the upper
    // limit of 43.
    QTest::newRow("A4 without margins keeps 43") << 7016.0 << 43;
    QTest::newRow("Letter shrunk to fit its width") << 6434.0 * 5660 / 4934 << 43;
    // Row n's text ends 110 units below its band's top.
    QTest::newRow("text of row 2 ends on the edge") << 400.0 + 150 + 110 << 2;
    QTest::newRow("text of row 2 a hair past the edge") << 400.0 + 150 + 109.9 << 1;
    // The lower limit is one row, because a page without rows would never get through the log.
    QTest::newRow("paper too short for any row") << 300.0 << 1;
}

void TestPrintLayout::rowsPerPage()
{
    QFETCH(double, height);
    QFETCH(int, rows);
    QCOMPARE(PrintLayout::rowsPerPage(height), rows);
}

void TestPrintLayout::scale_data()
{
    QTest::addColumn<double>("dpi");
    QTest::addColumn<double>("paperWidth"); // dots
    QTest::addColumn<double>("reportWidth"); // units
    QTest::addColumn<double>("scale");
    QTest::newRow("600 dpi, fits") << 600.0 << 4792.0 << 4750.0 << 1.0;
    QTest::newRow("1200 dpi, fits") << 1200.0 << 9583.0 << 4750.0 << 2.0;
    QTest::newRow("300 dpi, fits") << 300.0 << 2395.0 << 4750.0 << 0.5;
    // At dpi / 600 the report would be 5660 dots wide on 4792, so the scale becomes paper width
    // over report width instead.
    QTest::newRow("600 dpi, too wide") << 600.0 << 4792.0 << 5660.0 << 4792.0 / 5660;
    QTest::newRow("300 dpi, too wide") << 300.0 << 2395.0 << 5660.0 << 2395.0 / 5660;
    // A report width of 0 must not be divided by; the plain dpi / 600 applies.
    QTest::newRow("nothing measured") << 1200.0 << 9583.0 << 0.0 << 2.0;
}

void TestPrintLayout::scale()
{
    QFETCH(double, dpi);
    QFETCH(double, paperWidth);
    QFETCH(double, reportWidth);
    QFETCH(double, scale);
    const double got = PrintLayout::scale(dpi, paperWidth, reportWidth);
    QCOMPARE(got, scale);
    // QCOMPARE tolerates a tiny difference between doubles, this check does not: a scale rounded
    // upwards could push the report over the paper's edge.
    QVERIFY(reportWidth * got <= paperWidth);
}

void TestPrintLayout::titleLine()
{
    const auto first = PrintLayout::titleLine(1, u"30KUX/001"_s, u"12"_s, u"5"_s);
    // Checked before the loop, which indexes expected by the size of first.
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

    // Wide enough for the widest 38-character comment, from the comment's
    // column on.
    QCOMPARE(PrintLayout().widestReport(), 3710 + 50 + 38 * 50);

    const auto third = PrintLayout::titleLine(3, u"30KUX/001"_s, u"12"_s, u"5"_s);
    // Later pages carry the page number alone, and it starts 100 units further left than on page
    // 1.
    QCOMPARE(third.size(), size_t(1));
    QCOMPARE(third[0].x, 4400);
    QCOMPARE(third[0].y, 100);
    QCOMPARE(third[0].pointSize, 6);
    QCOMPARE(third[0].text, u"Página: 3"_s);
}

QTEST_GUILESS_MAIN(TestPrintLayout)
#include "tst_printlayout.moc"
