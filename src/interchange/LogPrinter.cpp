// SPDX-License-Identifier: GPL-3.0-or-later
#include "LogPrinter.h"

#include "model/CommonTexts.h"
#include "model/Dialogs.h"

#include <QDir>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include <algorithm>

namespace {

const QString kReportFont = QStringLiteral("Times New Roman");

// The report is set in Times New Roman; where it is missing, Liberation Serif
// has the same metrics.
void ensureFontSubstitute()
{
    if (QFont::substitutes(kReportFont).isEmpty())
        QFont::insertSubstitution(kReportFont, QStringLiteral("Liberation Serif"));
}

// Sized in the layout's units: the painter's scale makes them points on paper.
QFont reportFont(int pointSize, bool bold = false)
{
    QFont font(kReportFont);
    font.setPixelSize(PrintLayout::units(pointSize));
    font.setBold(bold);
    return font;
}

// How far right the report reaches, in units: the title line and every cell
// as far as its clip rectangle lets it, but no wider than the layout's widest.
double reportWidth(const QPaintDevice &printer, const LogTable &log, const std::vector<PrintLayout::TitleItem> &title,
                   const PrintLayout &layout)
{
    double width = 0;
    for (const PrintLayout::TitleItem &item : title)
        width = std::max(width, item.x + QFontMetricsF(reportFont(item.pointSize), &printer).horizontalAdvance(item.text));

    auto widen = [&](const QFontMetricsF &metrics, int row) {
        const LogTable::Row &cells = log.row(row);
        for (int col = PrintLayout::FirstColumn; col <= PrintLayout::LastColumn; ++col) {
            const QString &text = cells[size_t(col)];
            const double start = layout.left(col) + PrintLayout::TextInsetX;
            // Most cells cannot reach past what is known already; only the
            // others are measured.
            if (text.isEmpty() || start + text.size() * metrics.maxWidth() <= width)
                continue;
            width = std::max(width, std::min<double>(layout.clipRight(col), start + metrics.horizontalAdvance(text)));
        }
    };
    widen(QFontMetricsF(reportFont(PrintLayout::PointSize, true), &printer), 0);
    const QFontMetricsF cellMetrics(reportFont(PrintLayout::PointSize), &printer);
    for (int row = 1; row <= log.qsoCount() && width < layout.widestReport(); ++row)
        widen(cellMetrics, row);
    return std::min<double>(width, layout.widestReport());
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

LogPrinter::LogPrinter(QWidget *mainWindow, LogTable &log, Dialogs &dialogs, Sources sources)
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
    mLog.layOutQsos();
    // The print job's title, also the title of a PDF file.
    target.setDocName(report.logName);
    if (target.outputFormat() == QPrinter::PdfFormat && !target.outputFileName().isEmpty()) {
        const SafeFile::Result written = printPdf(target, mLog, report, layout);
        if (!written) {
            mDialogs.inform(mMainWindow, CommonTexts::title,
                            CommonTexts::fileNotCreated(QDir::toNativeSeparators(target.outputFileName())) + u'\n'
                                + written.error,
                            Dialogs::Icon::Error);
        }
        return written.ok;
    }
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
    printer.setDocName(report.logName);
    return paint(printer, printer.resolution(), log, report, layout);
}

SafeFile::Result LogPrinter::printPdf(const QPrinter &printer, const LogTable &log, const Report &report,
                                      const PrintLayout &layout)
{
    return SafeFile::write(printer.outputFileName(), [&](QIODevice &file) {
        QPdfWriter pdf(&file);
        pdf.setPageLayout(printer.pageLayout());
        pdf.setResolution(printer.resolution());
        pdf.setPdfVersion(printer.pdfVersion());
        pdf.setTitle(report.logName);
        pdf.setCreator(printer.creator());
        return paint(pdf, printer.resolution(), log, report, layout);
    });
}

bool LogPrinter::paint(QPagedPaintDevice &printer, int resolution, const LogTable &log, const Report &report,
                       const PrintLayout &layout)
{
    ensureFontSubstitute();
    QPainter painter;
    if (!painter.begin(&printer))
        return false;

    const int qsos = log.qsoCount();
    const double scale =
        PrintLayout::scale(resolution, printer.width(),
                           reportWidth(printer, log,
                                       PrintLayout::titleLine(1, report.logName, report.qsoCount, report.divisionCount),
                                       layout));
    painter.scale(scale, scale);
    // Each page takes the rows that fit on it, and the next page goes on
    // with the row after: every row is printed once, whatever the paper.
    const int perPage = PrintLayout::rowsPerPage(printer.height() / scale);
    const std::vector<int> starts = PrintLayout::pageStarts(qsos, perPage);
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

        painter.setFont(cellFont);
        const int start = starts[page];
        const int last = PrintLayout::lastRow(start, qsos, perPage);
        for (int row = start; row <= last; ++row)
            drawBand(painter, layout, log.row(row), PrintLayout::rowTop(start, row));
    }
    return painter.end();
}
