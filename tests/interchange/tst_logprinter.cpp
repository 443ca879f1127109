// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileSizeLimit.h"
#include "ScriptedDialogs.h"
#include "TestFiles.h"
#include "model/LogTable.h"
#include "interchange/LogPrinter.h"
#include "interchange/PrintLayout.h"
#include "model/CommonTexts.h"
#include "model/SystemErrors.h"

#include <QDir>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using C = LogTable::Column;
using Row = LogTable::Row;

namespace {


// Row k of the test logs: every printed cell a single word naming its column
// and its row, so each can be found on the page.
Row numberedRow(int k)
{
    Row row;
    row[C::ColLogName] = u"NOMBRELOG"_s;
    // Indexed by column number. Entry 0 is empty because the log name is set above and the loop
    // starts at 1. The array must have an entry for every column up to ColumnCount, or the loop
    // reads past its end.
    static const char *const prefixes[] = {"", "OP", "P", "QRZ", "QRA", "F", "H", "G", "M", "S", "R", "E", "C"};
    // Column 3 of row 7 becomes "QRZx7". The words hold no blanks, so pdftotext returns each cell
    // as one word.
    for (int col = 1; col < C::ColumnCount; ++col)
        row[size_t(col)] = QLatin1String(prefixes[col]) + u'x' + QString::number(k);
    return row;
}

// Rows are numbered from 1, as the page starts in the tests are; 0 gives an empty log.
void fillLog(LogTable &log, int qsos)
{
    std::vector<LogTable::Row> rows;
    for (int k = 1; k <= qsos; ++k)
        rows.push_back(numberedRow(k));
    log.replaceAll(LogTable::defaultCaptions(), rows);
}

// A PDF printer of the given resolution and paper, with QPrinter's own
// margins, as the print dialog hands it over.
void setUpPdf(QPrinter &printer, const QString &file, int dpi = 600,
              QPageSize::PageSizeId paper = QPageSize::A4)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setResolution(dpi);
    printer.setPageSize(QPageSize(paper));
}

// One word as pdftotext reports it: the page counted from 1 and the box in points, measured from
// the top left corner of the paper, so a smaller y is higher up.
struct Word {
    int page;
    double xMin, yMin, xMax, yMax;
    QString text;
};

struct PdfText {
    int pages = 0;
    QList<Word> words;

    // Compares the whole word, so a search for OPx1 does not also return OPx10 or OPx100. The
    // tests rely on this when they expect exactly one hit per cell.
    QList<Word> find(const QString &text) const
    {
        QList<Word> out;
        for (const Word &w : words)
            if (w.text == text)
                out << w;
        return out;
    }
};

// Gives an empty string when the program is not in the PATH, which is what REQUIRE_TOOL looks for.
QString tool(const QString &name)
{
    return QStandardPaths::findExecutable(name);
}

// Runs pdftotext with its output on stdout and collects the words with their boxes. If the program
// fails, the result has no pages and no words, so the page counts expected by the callers do not
// match and the test fails there.
PdfText readPdf(const QString &file)
{
    PdfText result;
    QProcess p;
    p.start(tool(u"pdftotext"_s), {u"-bbox"_s, file, u"-"_s});
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        return result;
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    // One expression matches either the start of a page or a whole word element. Going through the
    // matches in document order keeps the page count current, so each word gets the number of the
    // page opened last before it.
    static const QRegularExpression tag(
        uR"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"_s);
    auto it = tag.globalMatch(html);
    while (it.hasNext()) {
        const auto m = it.next();
        if (m.captured(0).startsWith(u"<page"_s)) {
            ++result.pages;
            continue;
        }
        QString text = m.captured(5);
        text.replace(u"&amp;"_s, u"&"_s).replace(u"&lt;"_s, u"<"_s).replace(u"&gt;"_s, u">"_s);
        result.words.append({result.pages, m.captured(1).toDouble(), m.captured(2).toDouble(),
                             m.captured(3).toDouble(), m.captured(4).toDouble(), text});
    }
    return result;
}

} // namespace

// poppler-utils comes with scripts/install-dependencies.
#define REQUIRE_TOOL(name) QVERIFY2(!tool(QStringLiteral(name)).isEmpty(), name " (poppler-utils) is not installed")

// Tests that involve the print dialog go through LogPrinter::print() with scripted answers; those
// concerned only with the layout call the static printLog() on a printer of their own. Most then
// read the finished PDF back with the poppler tools, so what is compared is the printed page and
// not the drawing calls.
class TestLogPrinter : public QObject
{
    Q_OBJECT
private slots:
    void pagesAndPositions_data();
    void pagesAndPositions();
    void titleLine();
    void cellsAreClipped();
    void wideCommentFitsThePaper_data();
    void wideCommentFitsThePaper();
    void cancelledDialogPrintsNothing();
    void pdfThatCannotBeWrittenKeepsTheOldFile_data();
    void pdfThatCannotBeWrittenKeepsTheOldFile();

private:
    // Where a point of the layout (in units of a 600 dpi dot) lands on the
    // PDF page, in points, for a report that needs no shrinking.
    QPointF toPoints(const QPrinter &printer, QPoint unit) const
    {
        // The layout counts from the corner of the printable area and the PDF from the corner of
        // the paper, so the margins are added. An x of 150 units is 150 * 72 / 600 = 18 points
        // right of the left margin.
        const QRectF paint = printer.pageLayout().paintRect(QPageLayout::Point);
        return paint.topLeft() + QPointF(unit) * 72.0 / PrintLayout::UnitsPerInch;
    }
};

void TestLogPrinter::pagesAndPositions_data()
{
    QTest::addColumn<int>("dpi");
    QTest::addColumn<int>("paper");
    QTest::addColumn<int>("qsos");
    QTest::addColumn<QList<int>>("pageStarts");

    // A4 less the margins holds 43 rows, Letter 40, at every resolution.
    const QList<int> a4_200 = {1, 44, 87, 130, 173};
    // Each page start is the previous one plus the rows per page. The fifth Letter page runs from
    // 161 to 200 and is exactly full, so a sixth must not follow; the fifth A4 page holds only 173
    // to 200.
    const QList<int> letter_200 = {1, 41, 81, 121, 161};
    for (int dpi : {300, 600, 1200}) {
        const struct {
            const char *name;
            QPageSize::PageSizeId id;
            QList<int> starts200;
            int perPage;
        } papers[] = {{"A4", QPageSize::A4, a4_200, 43}, {"Letter", QPageSize::Letter, letter_200, 40}};
        for (const auto &paper : papers) {
            // 43 and 44 are the last count that fits one A4 page and the first that does not. On
            // Letter both need a second page, which starts at row 41.
            for (int qsos : {1, 43, 44, 200}) {
                QList<int> starts{1};
                if (qsos == 200)
                    starts = paper.starts200;
                else if (qsos > paper.perPage)
                    starts = {1, paper.perPage + 1};
                QTest::addRow("%s, %d dpi, %d rows", paper.name, dpi, qsos)
                    << dpi << int(paper.id) << qsos << starts;
            }
        }
    }
    // A log without rows still prints one page, with its title line and column titles.
    QTest::newRow("empty log") << 600 << int(QPageSize::A4) << 0 << QList<int>{1};
    // 86 is twice 43: the second page ends full, and a page break made after the last row would
    // show up as a third page.
    QTest::newRow("86 rows, no empty third page") << 600 << int(QPageSize::A4) << 86 << QList<int>{1, 44};
    QTest::newRow("90 rows at 1200 dpi") << 1200 << int(QPageSize::A4) << 90 << QList<int>{1, 44, 87};
}

// A real printout through the print command, read back from the PDF: the
// pages, the column titles of every page, and each row exactly once, on its
// page, where the layout puts it, inside the printable area.
void TestLogPrinter::pagesAndPositions()
{
    // The macro is a QVERIFY2, which returns from the function it stands in. It therefore has to
    // be used in the test slot itself; in a helper, the test would carry on without the tool.
    REQUIRE_TOOL("pdftotext");
    QFETCH(int, dpi);
    QFETCH(int, paper);
    QFETCH(int, qsos);
    QFETCH(QList<int>, pageStarts);

    QTemporaryDir dir;
    LogTable log;
    fillLog(log, qsos);
    ScriptedDialogs dialogs;
    dialogs.printAnswers = {true};
    // The title texts are given as functions, here for the log name, the number of rows and the
    // divisions; the fourth is left empty.
    LogPrinter printer(nullptr, log, dialogs,
                       {[] { return u"30KUX/001"_s; }, [qsos] { return QString::number(qsos); },
                        [] { return u"7"_s; }, {}});
    const QString file = dir.filePath(u"log.pdf"_s);
    // The printer set up here is the one that print() uses, in place of what a user would choose
    // in the dialog, so this has to come before the call.
    setUpPdf(printer.printer(), file, dpi, QPageSize::PageSizeId(paper));
    QVERIFY(printer.print());
    // Exactly one dialog, the print dialog: a message box shown during a successful print would
    // raise the count.
    QCOMPARE(dialogs.shown.size(), 1);
    QCOMPARE(dialogs.shown.constFirst().kind, u"print"_s);
    QCOMPARE(printer.printer().docName(), u"30KUX/001"_s);

    const PdfText pdf = readPdf(file);
    // pageStarts has one entry per page, so its size is also the expected number of pages.
    QCOMPARE(pdf.pages, int(pageStarts.size()));
    const PrintLayout layout;
    const double tolerance = 1.0; // points

    // Nothing is printed outside the printable area.
    const QRectF paint = printer.printer().pageLayout().paintRect(QPageLayout::Point);
    for (const Word &w : pdf.words) {
        QVERIFY2(w.xMin >= paint.left() - tolerance && w.xMax <= paint.right() + tolerance, qPrintable(w.text));
        QVERIFY2(w.yMin >= paint.top() - tolerance && w.yMax <= paint.bottom() + tolerance, qPrintable(w.text));
    }

    // Column titles on every page, in the band 250..400.
    const QStringList titles = {u"OPERADOR"_s, u"PRG."_s, u"QRZ"_s, u"QRA"_s, u"FECHA"_s, u"HORA"_s,
                                u"QRG"_s, u"MODO"_s, u"SEÑAL"_s, u"RECIBI"_s, u"ENVIE"_s, u"COMENTARIO"_s};
    // Column 0, the log name, is not printed, so columns start at 1 and title i of the list
    // belongs to column i + 1.
    for (int col = 1; col <= 12; ++col) {
        const QList<Word> found = pdf.find(titles.at(col - 1));
        QCOMPARE(found.size(), pdf.pages);
        for (const Word &w : found) {
            const QPointF at = toPoints(printer.printer(), layout.textOrigin(col, PrintLayout::HeaderTop));
            QVERIFY2(qAbs(w.xMin - at.x()) < tolerance, qPrintable(w.text));
            QVERIFY2(qAbs(w.yMin - at.y()) < 2.0, qPrintable(w.text));
        }
    }
    for (int page = 1; page <= pdf.pages; ++page) {
        bool numbered = false;
        // Only words above unit 250, where the column titles begin, count as the page number. That
        // is 250 * 72 / 600 = 30 points below the top of the printable area.
        for (const Word &w : pdf.words)
            numbered = numbered || (w.page == page && w.text == QString::number(page) && w.yMin < toPoints(printer.printer(), QPoint(0, 250)).y());
        QVERIFY2(numbered, qPrintable(QString::number(page)));
    }

    // Each row, every column, once: on the page that starts with it or
    // after it, and not on the next.
    for (int k = 1; k <= qsos; ++k) {
        int page = 0;
        // Moves on while the next page starts at or before row k. With starts 1, 44, 87 row 44
        // stops at index 1, which is printed page 2, and row 43 stays at index 0.
        while (page + 1 < pageStarts.size() && pageStarts.at(page + 1) <= k)
            ++page;
        const int start = pageStarts.at(page);
        const Row row = numberedRow(k);
        for (int col = 1; col <= 12; ++col) {
            const QList<Word> found = pdf.find(row[size_t(col)]);
            QVERIFY2(found.size() == 1, qPrintable(row[size_t(col)]));
            const Word &w = found.constFirst();
            QCOMPARE(w.page, page + 1);
            // rowTop needs the first row of the page as well as the row itself, since the vertical
            // position starts again on each page.
            const QPointF at = toPoints(printer.printer(), layout.textOrigin(col, PrintLayout::rowTop(start, k)));
            QVERIFY2(qAbs(w.xMin - at.x()) < tolerance, qPrintable(w.text));
            QVERIFY2(qAbs(w.yMin - at.y()) < 2.0, qPrintable(w.text));
        }
    }
    // The log name column never; the title carries the name once.
    QVERIFY(pdf.find(u"NOMBRELOG"_s).isEmpty());
    QCOMPARE(pdf.find(u"30KUX/001"_s).size(), 1);
}

void TestLogPrinter::titleLine()
{
    REQUIRE_TOOL("pdftotext");
    QTemporaryDir dir;
    LogTable log;
    fillLog(log, 90);
    QPrinter printer(QPrinter::HighResolution);
    const QString file = dir.filePath(u"title.pdf"_s);
    setUpPdf(printer, file);
    QVERIFY(LogPrinter::printLog(printer, log, {u"DIA DEL 11M"_s, u"90"_s, u"12"_s}));
    const PdfText pdf = readPdf(file);
    QCOMPARE(pdf.pages, 3);

    // Positions are in layout units and heights in points. The page number starts at 4500 on the
    // first page and at 4400 on the later ones, which have only that in the table.
    const struct {
        QString word;
        int page;
        int x;
        double height; // of the word's box, in points: tells 12 from 6
    } expected[] = {
        {u"NOMBRE"_s, 1, 150, 12}, {u"PROGRESIVOS:"_s, 1, 1650, 12}, {u"DIVISIONES:"_s, 1, 2850, 12},
        {u"Página:"_s, 1, 4500, 6}, {u"Página:"_s, 2, 4400, 6},        {u"Página:"_s, 3, 4400, 6},
    };
    const QList<Word> pageWords = pdf.find(u"Página:"_s);
    QCOMPARE(pageWords.size(), 3);
    for (const auto &e : expected) {
        bool seen = false;
        // "Página:" is found on all three pages, so hits from other pages are passed over. The
        // seen flag is needed because a caption missing from its page would otherwise leave the
        // loop without a single comparison.
        for (const Word &w : pdf.find(e.word)) {
            if (w.page != e.page)
                continue;
            seen = true;
            const QPointF at = toPoints(printer, QPoint(e.x, PrintLayout::TitleY));
            QVERIFY2(qAbs(w.xMin - at.x()) < 1.0, qPrintable(e.word));
            QVERIFY2(qAbs(w.yMin - at.y()) < 2.5, qPrintable(e.word));
            // A margin of 30 percent lets 12 range from 8.4 to 15.6 and 6 from 4.2 to 7.8. The
            // ranges do not overlap, so the two sizes cannot be confused.
            QVERIFY2(qAbs((w.yMax - w.yMin) - e.height) < e.height * 0.3, qPrintable(e.word));
        }
        QVERIFY2(seen, qPrintable(e.word));
    }
    // The values follow their captions.
    QStringList firstLine;
    for (const Word &w : pdf.words)
        if (w.page == 1 && w.yMin < toPoints(printer, QPoint(0, 250)).y())
            firstLine << w.text;
    QCOMPARE(firstLine.join(u' '), u"NOMBRE LOG: DIA DEL 11M PROGRESIVOS: 90 DIVISIONES: 12 Página: 1"_s);
}

// Text is cut at R(s) - 30 and may run over the next columns up to there.
void TestLogPrinter::cellsAreClipped()
{
    REQUIRE_TOOL("pdftoppm");
    QTemporaryDir dir;
    LogTable log;
    // Each row has a single filled cell, so every dark pixel in its band belongs to the text under
    // test, however far it runs over the neighbouring columns.
    Row longQra;
    longQra[C::ColQra] = QString(60, u'W');
    Row longOperator;
    longOperator[C::ColOperator] = QString(60, u'M');
    log.replaceAll(LogTable::defaultCaptions(), {longQra, longOperator});
    QPrinter printer(QPrinter::HighResolution);
    const QString file = dir.filePath(u"clip.pdf"_s);
    setUpPdf(printer, file);
    QVERIFY(LogPrinter::printLog(printer, log, {u"X"_s, u"2"_s, u"0"_s}));

    const int dpi = 150;
    QProcess p;
    // With -singlefile pdftoppm adds no page number to the name, so the picture is exactly
    // clip.png, the name loaded below.
    p.start(tool(u"pdftoppm"_s), {u"-r"_s, QString::number(dpi), u"-gray"_s, u"-png"_s, u"-f"_s, u"1"_s,
                                   u"-l"_s, u"1"_s, u"-singlefile"_s, file, dir.filePath(u"clip"_s)});
    QVERIFY(p.waitForFinished(-1));
    QImage image(dir.filePath(u"clip.png"_s));
    QVERIFY(!image.isNull());

    const PrintLayout layout;
    const QRectF paint = printer.pageLayout().paintRect(QPageLayout::Inch);
    // Layout units to pixels: at 150 dpi four units make one pixel. The margins are added
    // separately from the printable area in inches.
    auto toImage = [&](int px) { return px * dpi / double(PrintLayout::UnitsPerInch); };
    // Row and column of the two long texts: the QRA is column 4 of the first row and the operator
    // column 1 of the second.
    const struct {
        int row;
        int column;
    } cases[] = {{1, 4}, {2, 1}};
    for (const auto &c : cases) {
        const int top = PrintLayout::rowTop(1, c.row);
        // The band is taken one pixel inside the row at top and bottom, so that rounding does not
        // bring in pixels of the row above or below.
        const int y0 = int(paint.top() * dpi + toImage(top)) + 1;
        const int y1 = int(paint.top() * dpi + toImage(top + PrintLayout::RowPitch)) - 1;
        // Start values that no pixel can have: if the row is blank, rightmost stays at -1 and the
        // test says so before the positions are compared.
        int rightmost = -1;
        int leftmost = image.width();
        for (int y = y0; y <= y1; ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qGray(image.pixel(x, y)) < 128) {
                    rightmost = qMax(rightmost, x);
                    leftmost = qMin(leftmost, x);
                }
            }
        }
        const double left = paint.left() * dpi + toImage(layout.left(c.column) + PrintLayout::TextInsetX);
        const double limit = paint.left() * dpi + toImage(layout.clipRight(c.column));
        QVERIFY2(rightmost >= 0, "row printed");
        QVERIFY2(qAbs(leftmost - left) <= 2, qPrintable(QString::number(leftmost)));
        QVERIFY2(rightmost <= limit + 1, qPrintable(QString::number(rightmost)));
        // The lower bound matters as much as the upper one. The text has to come within 6 pixels,
        // or 24 units, of the clip edge; a text cut earlier, at its own column for instance, would
        // also stay below the limit.
        QVERIFY2(rightmost >= limit - 6, qPrintable(QString::number(rightmost)));
    }
}

void TestLogPrinter::wideCommentFitsThePaper_data()
{
    QTest::addColumn<int>("dpi");
    QTest::addColumn<int>("paper");
    for (int dpi : {300, 600, 1200}) {
        QTest::addRow("A4, %d dpi", dpi) << dpi << int(QPageSize::A4);
        QTest::addRow("Letter, %d dpi", dpi) << dpi << int(QPageSize::Letter);
    }
}

// A full comment of the widest letters runs past the paper's edge at the
// report's own size: the report shrinks until the comment ends on the paper,
// and the rows of each page still fit.
void TestLogPrinter::wideCommentFitsThePaper()
{
    REQUIRE_TOOL("pdftotext");
    QFETCH(int, dpi);
    QFETCH(int, paper);

    QTemporaryDir dir;
    LogTable log;
    std::vector<LogTable::Row> rows;
    for (int k = 1; k <= 100; ++k) {
        Row row = numberedRow(k);
        // Row 50 is on the second page of both papers at full size. The width must thus be found
        // from all rows before printing, not from those of the first page.
        if (k == 50)
            row[C::ColComment] = u"PEÑA "_s + QString(33, u'W');
        rows.push_back(row);
    }
    log.replaceAll(LogTable::defaultCaptions(), rows);
    QPrinter printer(QPrinter::HighResolution);
    const QString file = dir.filePath(u"wide.pdf"_s);
    setUpPdf(printer, file, dpi, QPageSize::PageSizeId(paper));
    QVERIFY(LogPrinter::printLog(printer, log, {u"X"_s, u"100"_s, u"0"_s}));

    const PdfText pdf = readPdf(file);
    const QRectF paint = printer.pageLayout().paintRect(QPageLayout::Point);
    // The blank splits the comment into two words for pdftotext, so PEÑA marks where it starts and
    // the 33 letters W where it ends.
    const QList<Word> comment = pdf.find(QString(33, u'W'));
    QCOMPARE(comment.size(), 1);
    QCOMPARE(pdf.find(u"PEÑA"_s).size(), 1);
    QVERIFY2(comment.first().xMax <= paint.right() + 1.0, qPrintable(QString::number(comment.first().xMax)));
    // Smaller print: the comment starts left of where the full size puts it.
    QVERIFY(pdf.find(u"PEÑA"_s).first().xMin < toPoints(printer, QPoint(3760, 0)).x() - 1.0);
    // Every row still appears exactly once and ends inside the printable area, so the smaller
    // scale neither loses rows at a page break nor pushes them off the bottom.
    for (int k = 1; k <= 100; ++k) {
        const QList<Word> found = pdf.find(u"OPx"_s + QString::number(k));
        QVERIFY2(found.size() == 1, qPrintable(QString::number(k)));
        QVERIFY(found.first().yMax <= paint.bottom() + 1.0);
    }
    for (const Word &w : pdf.words)
        QVERIFY2(w.xMax <= paint.right() + 1.0, qPrintable(w.text));
}

// A refused dialog makes print() return false with no further dialog, and no file is created, not
// even an empty one.
void TestLogPrinter::cancelledDialogPrintsNothing()
{
    QTemporaryDir dir;
    LogTable log;
    fillLog(log, 3);
    ScriptedDialogs dialogs;
    dialogs.printAnswers = {false};
    LogPrinter printer(nullptr, log, dialogs, {});
    const QString file = dir.filePath(u"none.pdf"_s);
    setUpPdf(printer.printer(), file);
    QVERIFY(!printer.print());
    QCOMPARE(dialogs.shown.size(), 1);
    QVERIFY(!QFile::exists(file));
}

void TestLogPrinter::pdfThatCannotBeWrittenKeepsTheOldFile_data()
{
    QTest::addColumn<double>("room"); // of the whole PDF's size, as a fraction
    // 0.0 is not taken as a fraction: it selects a fixed limit of 1024 bytes.
    QTest::newRow("a kilobyte") << 0.0;
    QTest::newRow("half the file") << 0.5;
    QTest::newRow("all but the last byte") << 1.0;
}

// "Imprimir..." to a PDF file on a disk without room for it (a size limit
// here): the PDF that was there stays whole, no cut file is left behind,
// and the message names the file and the cause. With room, the same print
// replaces it with a whole PDF.
void TestLogPrinter::pdfThatCannotBeWrittenKeepsTheOldFile()
{
    REQUIRE_TOOL("pdftotext");
    QFETCH(double, room);

    QTemporaryDir dir;
    LogTable log;
    fillLog(log, 200);
    const QString file = dir.filePath(u"log.pdf"_s);
    qint64 whole = 0;
    {
        // The same report is printed once without a limit to learn its size. That file is then
        // removed, because the directory is later expected to hold log.pdf and nothing else.
        QPrinter sizing(QPrinter::HighResolution);
        setUpPdf(sizing, dir.filePath(u"tamaño.pdf"_s));
        QVERIFY(LogPrinter::printPdf(sizing, log, {u"30KUX/001"_s, u"200"_s, u"7"_s}).ok);
        whole = QFileInfo(sizing.outputFileName()).size();
        QVERIFY(QFile::remove(sizing.outputFileName()));
    }
    // Makes sure the limits really bite: above 4096 bytes, both the fixed 1024 and half the file
    // are well short of the whole.
    QVERIFY(whole > 4096);
    const QByteArray old = "%PDF-1.4\n% the report printed yesterday\n%%EOF\n";
    QVERIFY(TestFiles::writeAll(file, old));

    ScriptedDialogs dialogs;
    dialogs.printAnswers = {true, true};
    LogPrinter printer(nullptr, log, dialogs,
                       {[] { return u"30KUX/001"_s; }, [] { return u"200"_s; }, [] { return u"7"_s; }, {}});
    setUpPdf(printer.printer(), file);
    {
        // For a PDF of 100000 bytes the limits are 1024, 50000 and 99999. The last one fails only
        // at the very end of the writing, when nearly everything is already on disk. The block
        // ends the life of the limit object before the file is read back and printed again.
        FileSizeLimit limit(room == 0.0 ? 1024 : rlim_t(room * double(whole)) - (room == 1.0 ? 1 : 0));
        QVERIFY(limit.ok());
        QVERIFY(!printer.print());
    }
    QCOMPARE(TestFiles::readAll(file), old);
    // Hidden files are listed too, so a temporary file with a leading dot would not go unnoticed.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"log.pdf"_s});
    const QStringList texts = dialogs.messageTexts();
    // One message is expected, with the file in native notation and the system's text for EFBIG,
    // the error a write gets when it passes the process's file size limit.
    QCOMPARE(texts, QStringList{CommonTexts::fileNotCreated(QDir::toNativeSeparators(file)) + u'\n'
                                + SystemErrors::text(EFBIG)});
    QCOMPARE(dialogs.messages().constFirst().icon, Dialogs::Icon::Error);

    dialogs.reset();
    dialogs.printAnswers = {true};
    QVERIFY(printer.print());
    QVERIFY(dialogs.messages().isEmpty());
    const QByteArray pdf = TestFiles::readAll(file);
    // Same rows, title and paper as the sizing print, so the size must be the same; a shorter file
    // would be a cut one. trimmed() drops the line end that may follow %%EOF.
    QCOMPARE(pdf.size(), whole);
    QVERIFY(pdf.trimmed().endsWith("%%EOF"));
    QCOMPARE(readPdf(file).pages, 5);
}

// Printing lays out text with fonts, which needs a GUI application object, so the guiless main
// would not do here.
QTEST_MAIN(TestLogPrinter)
#include "tst_logprinter.moc"
