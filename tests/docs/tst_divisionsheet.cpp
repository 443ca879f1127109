// SPDX-License-Identifier: GPL-3.0-or-later
// The table of divisions made for DIVISIONES.pdf: reading divisiones.txt and
// laying the divisions out in columns.

#include "DivisionSheet.h"

#include <QRegularExpression>
#include <QTest>

using Rows = QList<QList<int>>;

// Checks the three steps that turn the bytes of the divisions file into a printed sheet: splitting
// into lines, taking the description out of a line, and laying the numbers out in HTML tables. A
// line's position gives its division number, which is why empty lines must survive the first step.
// The layout is compared as numbers: pagesOf reads the generated HTML back into pages, rows and
// places, so styles and descriptions do not matter there. The steps are static calls, and the
// tests share no state.
class TestDivisionSheet : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs a slot named like a test plus "_data" first and then calls the test once for
    // each row it added.
    void splitLines_data();
    void splitLines();
    void description_data();
    void description();
    void layout_data();
    void layout();
    void descriptionsAreEscaped();

private:
    // Not a slot, so Qt Test does not take it for a test.
    static QList<Rows> pagesOf(const QString &html);
};

void TestDivisionSheet::splitLines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");

    const QStringList spain{QStringLiteral("1 - Italia"), QStringLiteral("30 - España")};
    QTest::newRow("UTF-8 BOM, CR LF") << QByteArray("\xEF\xBB\xBF" "1 - Italia\r\n30 - Espa\xC3\xB1" "a\r\n")
                                      << spain;
    QTest::newRow("UTF-8, LF, no last line end")
        << QByteArray("1 - Italia\n30 - Espa\xC3\xB1" "a") << spain;
    QTest::newRow("CR only") << QByteArray("1 - Italia\r30 - Espa\xC3\xB1" "a\r") << spain;
    // splitLines is given no encoding. F1 before an "a" is invalid UTF-8, and from that it has to
    // fall back to an 8-bit reading where F1 is ñ.
    QTest::newRow("8-bit, not UTF-8") << QByteArray("1 - Italia\r\n30 - Espa\xF1" "a\r\n") << spain;

    // The length is given because the mark is raw bytes; the text then follows low byte first.
    QByteArray utf16("\xFF\xFE", 2);
    for (QChar c : QStringLiteral("1 - Italia\r\n30 - España\r\n"))
        utf16.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    QTest::newRow("UTF-16 LE BOM") << utf16 << spain;

    // "cuatro" must stay fourth: dropping the two empty lines would make it division 2.
    QTest::newRow("empty lines stay in place")
        << QByteArray("uno\n\n\ncuatro\n")
        << QStringList{QStringLiteral("uno"), QString(), QString(), QStringLiteral("cuatro")};
    QTest::newRow("empty file") << QByteArray() << QStringList();
}

void TestDivisionSheet::splitLines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    QCOMPARE(DivisionSheet::splitLines(bytes), lines);
}

void TestDivisionSheet::description_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("text");

    QTest::newRow("number and name") << 30 << QStringLiteral("30 - España") << QStringLiteral("España");
    // The line says no more than its number, so no description is left to print.
    QTest::newRow("only the number") << 123 << QStringLiteral("División 123") << QString();
    // "División 123" begins with "División 12", but the numbers differ. The number has to match as
    // a whole, or 12 would lose its text.
    QTest::newRow("another number's placeholder")
        << 12 << QStringLiteral("División 123") << QStringLiteral("División 123");
    QTest::newRow("longer number is not a prefix")
        << 30 << QStringLiteral("300 - Isla") << QStringLiteral("300 - Isla");
    QTest::newRow("free text") << 1 << QStringLiteral("Italia") << QStringLiteral("Italia");
    QTest::newRow("empty line") << 7 << QString() << QString();
}

void TestDivisionSheet::description()
{
    QFETCH(int, number);
    QFETCH(QString, line);
    QFETCH(QString, text);
    QCOMPARE(DivisionSheet::description(number, line), text);
}

// The division numbers of the sheet, page by page and row by row; 0 stands
// for an empty place.
QList<Rows> TestDivisionSheet::pagesOf(const QString &html)
{
    // The dot does not match a line break by default, so a table is found only if the HTML keeps
    // it on one line. The lazy .*? stops at the first end tag and keeps two pages from being read
    // as one.
    static const QRegularExpression table(QStringLiteral("<table.*?</table>"));
    static const QRegularExpression row(QStringLiteral("<tr>(.*?)</tr>"));
    // A filled place is found by its number cell, an empty one by its two empty cells, since a
    // place takes one cell for the number and one for the text.
    static const QRegularExpression cell(
        QStringLiteral("<td class=\"num\">(\\d+)</td>|<td></td><td></td>"));
    QList<Rows> pages;
    for (const auto &t : table.globalMatch(html)) {
        Rows rows;
        for (const auto &r : row.globalMatch(t.captured(0))) {
            QList<int> numbers;
            // For an empty place the group captures nothing, and toInt() turns the empty string
            // into 0.
            for (const auto &c : cell.globalMatch(r.captured(1)))
                numbers.append(c.captured(1).toInt());
            // A row without any place, as a heading would be, does not count as a row of the
            // layout.
            if (!numbers.isEmpty())
                rows.append(numbers);
        }
        pages.append(rows);
    }
    return pages;
}

void TestDivisionSheet::layout_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("rowsPerColumn");
    QTest::addColumn<QList<Rows>>("pages");

    // Numbers run down the columns. Ten over three columns need 4 rows, so the last column holds 9
    // and 10 and two empty places.
    QTest::newRow("last page shared evenly")
        << 10 << 4 << QList<Rows>{{{1, 5, 9}, {2, 6, 10}, {3, 7, 0}, {4, 8, 0}}};
    QTest::newRow("full pages") << 12 << 2
                                << QList<Rows>{{{1, 3, 5}, {2, 4, 6}}, {{7, 9, 11}, {8, 10, 12}}};
    // A page holds 2 x 3 = 6 numbers. The 2 left over are spread over the columns in one row, not
    // stacked in the first column.
    QTest::newRow("full page then a short one")
        << 8 << 2 << QList<Rows>{{{1, 3, 5}, {2, 4, 6}}, {{7, 8, 0}}};
}

void TestDivisionSheet::layout()
{
    QFETCH(int, count);
    QFETCH(int, rowsPerColumn);
    QFETCH(QList<Rows>, pages);

    QStringList lines;
    // These lines have an empty description, yet their numbers must still be printed.
    for (int n = 1; n <= count; ++n)
        lines << QStringLiteral("División %1").arg(n);
    QCOMPARE(pagesOf(DivisionSheet::html(lines, rowsPerColumn, 3)), pages);
}

void TestDivisionSheet::descriptionsAreEscaped()
{
    // Unescaped, <A> would be taken for a tag and vanish from the sheet. The page measures are
    // left at their defaults.
    const QString html = DivisionSheet::html({QStringLiteral("1 - Islas <A> & B")});
    QVERIFY(html.contains(QStringLiteral("Islas &lt;A&gt; &amp; B")));
}

QTEST_GUILESS_MAIN(TestDivisionSheet)
#include "tst_divisionsheet.moc"
