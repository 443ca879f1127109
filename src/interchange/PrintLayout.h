// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/LogTable.h"

#include <QRect>
#include <QString>

#include <array>
#include <vector>

// Where the printed report puts everything, in units of one dot of a 600 dpi
// printer (a row is a quarter inch). LogPrinter scales the units to the
// printer's own resolution, so the report has the same size on paper at
// 300, 600 or 1200 dpi, and shrinks it where it would be wider than the
// paper. No painting here; LogPrinter draws what this describes.
//
// The printed columns are those QsoColumns marks printed (OPERADOR to
// COMENTARIO); the log name is left out because the title carries it.
class PrintLayout
{
public:
    static constexpr int FirstColumn = QsoColumns::firstPrinted();
    static constexpr int LastColumn = QsoColumns::lastPrinted();

    static constexpr int UnitsPerInch = 600;

    static constexpr int TitleY = 100;
    static constexpr int TitlePointSize = 12;
    static constexpr int PointSize = 6; // column titles, cells, page number
    static constexpr int RowPitch = 150;
    static constexpr int HeaderTop = 250; // band of the column titles
    static constexpr int FirstRowTop = HeaderTop + RowPitch;
    static constexpr int TextInsetX = 50;
    static constexpr int TextInsetY = 50;
    // The line of text in a band, from the band's top: a row whose text
    // ends on the paper fits, the blank rest of its band may fall into the
    // printer's margin.
    static constexpr int TextBottom = TextInsetY + 60;
    // A page holds at most 43 rows, also where the paper has room for more.
    static constexpr int MaxRowsPerPage = 43;
    // The comment the entry field takes, in characters: the report shrinks,
    // where it must, until a comment this long in the widest letters fits
    // across the paper, and no further.
    static constexpr int CommentLength = 38;

    // Units for a font size in points.
    static constexpr int units(int points) { return points * UnitsPerInch / 72; }

    // One piece of the title line: text whose top-left corner is at (x, y).
    struct TitleItem {
        int x = 0;
        int y = 0;
        int pointSize = PointSize;
        QString text;
    };

    // widths: the on-screen widths of the log table's columns, index = column.
    explicit PrintLayout(const std::array<int, LogTable::ColumnCount> &widths = LogTable::columnWidths());

    // L(s): left edge of the clip rectangle of column s.
    int left(int column) const { return mLeft[size_t(column)]; }
    // R(s) - 30: where the clip rectangle of column s ends.
    int clipRight(int column) const { return mClipRight[size_t(column)]; }
    // Clip rectangle of column s in the row band that begins at bandTop.
    QRect clipRect(int column, int bandTop) const;
    // Top-left corner of the text of column s in that band.
    QPoint textOrigin(int column, int bandTop) const;

    // The widest the report gets: a full comment of the widest letters.
    // Longer texts are cut at the paper's edge rather than shrink the whole
    // report further.
    int widestReport() const { return left(LastColumn) + TextInsetX + CommentLength * units(PointSize); }

    // QSO rows whose text ends on a page pageHeight units high: at most
    // MaxRowsPerPage, at least one (a row on too short a paper is cut, but
    // every row still gets its page).
    static int rowsPerPage(double pageHeight);
    // First QSO row of every page, in page order: 1, 1 + n, 1 + 2n, ... for
    // n rows per page, as long as a row is left for the page. An empty log
    // has its one page of titles.
    static std::vector<int> pageStarts(int qsoCount, int rowsPerPage = MaxRowsPerPage);
    // Last QSO row of the page that begins with pageStart.
    static int lastRow(int pageStart, int qsoCount, int rowsPerPage)
    {
        return qsoCount < pageStart + rowsPerPage - 1 ? qsoCount : pageStart + rowsPerPage - 1;
    }
    // Top of the band of QSO row `row` on the page that begins with pageStart.
    static int rowTop(int pageStart, int row) { return FirstRowTop + RowPitch * (row - pageStart); }

    // Printer dots per unit for a printer of dotsPerInch whose paper is
    // paperWidth dots wide: its resolution over 600, less when reportWidth
    // units would not fit across the paper.
    static double scale(double dotsPerInch, double paperWidth, double reportWidth);

    // Title line of page `page` (from 1): the log name and both counters on
    // the first page, the page number on every page.
    static std::vector<TitleItem> titleLine(int page, const QString &logName, const QString &qsoCount,
                                            const QString &divisionCount);

private:
    std::array<int, LogTable::ColumnCount> mLeft{};
    std::array<int, LogTable::ColumnCount> mClipRight{};
};
