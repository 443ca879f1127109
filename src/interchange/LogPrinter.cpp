#include "LogPrinter.h"

#include "model/CommonTexts.h"
#include "model/Dialogs.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>

namespace {

const QString kReportFont = QStringLiteral("Times New Roman");

// The report is set in Times New Roman; where it is missing, Liberation Serif
// has the same metrics.
void ensureFontSubstitute()
{
    if (QFont::substitutes(kReportFont).isEmpty())
        QFont::insertSubstitution(kReportFont, QStringLiteral("Liberation Serif"));
}

QFont reportFont(int pointSize, bool bold = false)
{
    QFont font(kReportFont);
    font.setPointSize(pointSize);
    font.setBold(bold);
    return font;
}

// Text whose top-left corner is at (x, y).
void drawAt(QPainter &painter, int x, int y, const QString &text)
{
    painter.drawText(QPoint(x, y + painter.fontMetrics().ascent()), text);
}

// One band of cells: columns 1 to 12 of row, each clipped to its rectangle.
void drawBand(QPainter &painter, const PrintLayout &layout, const LogTable::Row &row, int bandTop)
{
    const int ascent = painter.fontMetrics().ascent();
    for (int col = PrintLayout::FirstColumn; col <= PrintLayout::LastColumn; ++col) {
        const QString &text = row[size_t(col)];
        if (text.isEmpty())
            continue;
        painter.setClipRect(layout.clipRect(col, bandTop));
        const QPoint origin = layout.textOrigin(col, bandTop);
        painter.drawText(QPoint(origin.x(), origin.y() + ascent), text);
    }
    painter.setClipping(false);
}

} // namespace

LogPrinter::LogPrinter(QWidget *mainWindow, const LogTable &log, Dialogs &dialogs, Sources sources)
    : mMainWindow(mainWindow)
    , mLog(log)
    , mDialogs(dialogs)
    , mSources(std::move(sources))
{
}

LogPrinter::~LogPrinter() = default;

QPrinter &LogPrinter::printer()
{
    // Not at start: looking up the system's printers can take a while.
    if (!mPrinter)
        mPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *mPrinter;
}

bool LogPrinter::print()
{
    QPrinter &target = printer();
    if (!mDialogs.print(mMainWindow, &target))
        return false;
    // The whole log is always printed, whatever pages the dialog offered.
    target.setPrintRange(QPrinter::AllPages);
    target.setPageRanges(QPageRanges());

    Report report;
    report.logName = mSources.logName ? mSources.logName() : QString();
    report.qsoCount = mSources.qsoCount ? mSources.qsoCount() : QString();
    report.divisionCount = mSources.divisionCount ? mSources.divisionCount() : QString();
    const PrintLayout layout = mSources.columnWidths ? PrintLayout(mSources.columnWidths()) : PrintLayout();
    if (!printLog(target, mLog, report, layout)) {
        mDialogs.inform(mMainWindow, CommonTexts::title,
                        QStringLiteral("La impresora seleccionada no es válida."), Dialogs::Icon::Error);
        return false;
    }
    return true;
}

bool LogPrinter::printLog(QPrinter &printer, const LogTable &log, const Report &report,
                          const PrintLayout &layout)
{
    ensureFontSubstitute();
    printer.setDocName(report.logName);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;

    const int qsos = log.qsoCount();
    const int pageHeight = printer.height();
    const std::vector<int> starts = PrintLayout::pageStarts(qsos);
    const QFont cellFont = reportFont(PrintLayout::PointSize);
    const QFont titleFont = reportFont(PrintLayout::PointSize, true);

    for (size_t page = 0; page < starts.size(); ++page) {
        if (page > 0)
            printer.newPage();
        for (const PrintLayout::TitleItem &item : PrintLayout::titleLine(
                 int(page) + 1, report.logName, report.qsoCount, report.divisionCount)) {
            painter.setFont(reportFont(item.pointSize));
            drawAt(painter, item.x, item.y, item.text);
        }
        painter.setFont(titleFont);
        drawBand(painter, layout, log.row(0), PrintLayout::HeaderTop);

        // Every page lists the rows from its start to the end of the log;
        // those below the paper are cut off, so they are not drawn at all.
        painter.setFont(cellFont);
        const int start = starts[page];
        const int last = PrintLayout::lastRowReaching(start, qsos, pageHeight);
        for (int row = start; row <= last; ++row)
            drawBand(painter, layout, log.row(row), PrintLayout::rowTop(start, row));
    }
    return painter.end();
}
