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

std::vector<int> PrintLayout::pageStarts(int qsoCount)
{
    std::vector<int> starts{1};
    if (qsoCount >= RowsPerPage + 1) {
        starts.push_back(RowsPerPage + 1);
        for (int m = 2; qsoCount >= RowsPerPage * m; ++m)
            starts.push_back(starts.back() + RowsPerPage);
    }
    return starts;
}

int PrintLayout::lastRowReaching(int pageStart, int qsoCount, int pageHeight)
{
    if (pageHeight <= FirstRowTop)
        return pageStart - 1;
    const int rows = (pageHeight - FirstRowTop + RowPitch - 1) / RowPitch;
    return std::min(qsoCount, pageStart + rows - 1);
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
