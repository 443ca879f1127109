// SPDX-License-Identifier: GPL-3.0-or-later
#include "PrintLayout.h"

#include <algorithm>

namespace {

// The left edges advance by width x 5.3 per column, cut to a whole pixel
// after each step, where 5.3 is the double nearest to it, a hair below 5.3:
// a product that ought to be whole (80 x 5.3 = 424) falls just short of it
// and is cut one pixel lower. Tenths of a pixel give exactly that without
// depending on how wide this compiler's long double is.
int advance(int edge, int width)
{
    const long long tenths = 10LL * edge + 53LL * width;
    if (width > 0 && tenths % 10 == 0)
        return int((tenths - 1) / 10);
    return int(tenths / 10);
}

} // namespace

PrintLayout::PrintLayout(const std::array<int, LogTable::ColumnCount> &widths)
{
    int edge = 150;
    int widthSum = 0;
    for (int col = FirstColumn; col <= LastColumn; ++col) {
        mLeft[size_t(col)] = edge;
        widthSum += widths[size_t(col)];
        mClipRight[size_t(col)] = 10 * widthSum - 30;
        edge = advance(edge, widths[size_t(col)]);
    }
}

QRect PrintLayout::clipRect(int column, int bandTop) const
{
    return QRect(QPoint(left(column), bandTop), QPoint(clipRight(column) - 1, bandTop + RowPitch - 1));
}

QPoint PrintLayout::textOrigin(int column, int bandTop) const
{
    return QPoint(left(column) + TextInsetX, bandTop + TextInsetY);
}

int PrintLayout::rowsPerPage(double pageHeight)
{
    const double room = pageHeight - FirstRowTop - TextBottom;
    if (room < 0)
        return 1;
    return std::min(MaxRowsPerPage, 1 + int(room / RowPitch));
}

std::vector<int> PrintLayout::pageStarts(int qsoCount, int rowsPerPage)
{
    rowsPerPage = std::max(1, rowsPerPage);
    std::vector<int> starts{1};
    while (starts.back() + rowsPerPage <= qsoCount)
        starts.push_back(starts.back() + rowsPerPage);
    return starts;
}

double PrintLayout::scale(double dotsPerInch, double paperWidth, double reportWidth)
{
    const double atResolution = dotsPerInch / UnitsPerInch;
    if (reportWidth <= 0 || reportWidth * atResolution <= paperWidth)
        return atResolution;
    return paperWidth / reportWidth;
}

std::vector<PrintLayout::TitleItem> PrintLayout::titleLine(int page, const QString &logName,
                                                           const QString &qsoCount,
                                                           const QString &divisionCount)
{
    const QString pageText = QStringLiteral("Página: ") + QString::number(page);
    if (page > 1)
        return {{4400, TitleY, PointSize, pageText}};
    return {
        {150, TitleY, TitlePointSize, QStringLiteral("NOMBRE LOG: ") + logName},
        {1650, TitleY, TitlePointSize, QStringLiteral("PROGRESIVOS: ") + qsoCount},
        {2850, TitleY, TitlePointSize, QStringLiteral("DIVISIONES: ") + divisionCount},
        {4500, TitleY, PointSize, pageText},
    };
}
