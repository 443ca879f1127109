#pragma once

#include "model/LogTable.h"

#include <QRect>
#include <QString>

#include <array>
#include <vector>

// Where the printed report puts everything, in device pixels of the printer
// (so the report scales with the printer's resolution: at 600 dpi a row is a
// quarter inch). No painting here; LogPrinter draws what this describes.
//
// Printed columns are 1 (OPERADOR) to 12 (COMENTARIO) of the log table; the
// log name column is left out because the title carries the name.
class PrintLayout
{
public:
    static constexpr int FirstColumn = LogTable::ColOperator;
    static constexpr int LastColumn = LogTable::ColComment;

    static constexpr int TitleY = 100;
    static constexpr int TitlePointSize = 12;
    static constexpr int PointSize = 6; // column titles, cells, page number
    static constexpr int RowPitch = 150;
    static constexpr int HeaderTop = 250; // band of the column titles
    static constexpr int FirstRowTop = HeaderTop + RowPitch;
    static constexpr int TextInsetX = 50;
    static constexpr int TextInsetY = 50;
    static constexpr int RowsPerPage = 43; // rows a following page begins after its predecessor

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

    // First QSO row of every page, in page order: 1, then 44, 87, 130, ...
    // Page 2 exists from 44 rows on; page m + 1 (m >= 2) from 43 * m rows on,
    // so 86 rows give a third page with nothing but its titles.
    static std::vector<int> pageStarts(int qsoCount);
    // Top of the band of QSO row `row` on the page that begins with pageStart.
    static int rowTop(int pageStart, int row) { return FirstRowTop + RowPitch * (row - pageStart); }
    // Last row of the page that begins with pageStart whose band begins above
    // pageHeight; the rest would be cut off by the printer anyway. pageStart - 1
    // when none is.
    static int lastRowReaching(int pageStart, int qsoCount, int pageHeight);

    // Title line of page `page` (from 1): the log name and both counters on
    // the first page, the page number on every page.
    static std::vector<TitleItem> titleLine(int page, const QString &logName, const QString &qsoCount,
                                            const QString &divisionCount);

private:
    std::array<int, LogTable::ColumnCount> mLeft{};
    std::array<int, LogTable::ColumnCount> mClipRight{};
};
