// SPDX-License-Identifier: GPL-3.0-or-later
#include "PdfRenderer.h"

#include <QAbstractTextDocumentLayout>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>

// Lays the HTML out as one tall text document and paints it slice by slice onto A4 pages of a PDF,
// adding a footer with the title and page number to each. Layout, footer metrics and painting all
// use the writer's resolution, so their lengths can be combined directly. On failure it returns
// false and fills in error, if one was given.
bool renderHtmlToPdf(const QString &html, const QString &title, const QString &outputPath,
                     QString *error)
{
    QPdfWriter writer(outputPath);
    writer.setResolution(300);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(16, 14, 16, 12), QPageLayout::Millimeter));
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("Quirvo+Dex"));

    QPainter painter;
    if (!painter.begin(&writer)) {
        if (error)
            *error = QStringLiteral("cannot write %1").arg(outputPath);
        return false;
    }

    QFont footerFont(QStringLiteral("DejaVu Sans"));
    footerFont.setPointSizeF(7.5);
    const QFontMetricsF footerMetrics(footerFont, &writer);
    // In units of the line height, the rule lies 0.6 below the body and the text runs from 0.8 to
    // 2.0, which leaves 0.2 spare.
    const qreal footerHeight = footerMetrics.height() * 2.2;

    // The writer's width and height cover only the area inside the margins, here 178 × 271 mm.
    const QSizeF paintSize(writer.width(), writer.height());
    const QSizeF bodySize(paintSize.width(), paintSize.height() - footerHeight);

    QTextDocument document;
    // Lay out at the writer's resolution so that point sizes, paddings and
    // page breaks come out as they will print.
    document.documentLayout()->setPaintDevice(&writer);
    QFont base(QStringLiteral("DejaVu Sans"));
    base.setPointSizeF(10);
    document.setDefaultFont(base);
    document.setHtml(html);
    document.setPageSize(bodySize);

    const int pages = document.pageCount();
    for (int page = 0; page < pages; ++page) {
        // begin has already opened the first page; a newPage there would leave it blank.
        if (page > 0)
            writer.newPage();

        painter.save();
        // Page index 2 moves the document up by two body heights and draws just that slice. The
        // restore puts the footer back into page coordinates.
        painter.translate(0, -page * bodySize.height());
        document.drawContents(&painter, QRectF(QPointF(0, page * bodySize.height()), bodySize));
        painter.restore();

        const qreal lineY = bodySize.height() + footerMetrics.height() * 0.6;
        painter.setPen(QPen(QColor(0x1e, 0x6f, 0xd9), 2));
        painter.drawLine(QPointF(0, lineY), QPointF(paintSize.width(), lineY));
        painter.setFont(footerFont);
        painter.setPen(QColor(0x55, 0x55, 0x55));
        const QRectF footer(0, lineY + footerMetrics.height() * 0.2, paintSize.width(),
                            footerMetrics.height() * 1.2);
        painter.drawText(footer, Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("Quirvo+Dex · ") + title);
        painter.drawText(footer, Qt::AlignRight | Qt::AlignVCenter,
                         QStringLiteral("Página %1 de %2").arg(page + 1).arg(pages));
    }
    // Ending the painter completes the PDF, so the size check must come after it.
    painter.end();

    // The size is also 0 when the file does not exist.
    if (!QFileInfo(outputPath).size()) {
        if (error)
            *error = QStringLiteral("nothing written to %1").arg(outputPath);
        return false;
    }
    return true;
}
