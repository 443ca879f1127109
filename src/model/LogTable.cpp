// SPDX-License-Identifier: GPL-3.0-or-later
#include "LogTable.h"

#include "model/EntryRules.h"
#include "model/TextOrder.h"

#include <algorithm>

LogTable::LogTable(QObject *parent)
    : QAbstractTableModel(parent)
    , mRows(1)
{
}

const LogTable::Row &LogTable::defaultCaptions()
{
    static const Row captions = [] {
        Row r;
        for (const QsoColumns::Column &c : QsoColumns::columns)
            r[size_t(c.index)] = QString::fromUtf16(c.caption.data(), qsizetype(c.caption.size()));
        return r;
    }();
    return captions;
}

const std::array<int, LogTable::ColumnCount> &LogTable::columnWidths()
{
    static const std::array<int, ColumnCount> widths = [] {
        std::array<int, ColumnCount> w{};
        for (const QsoColumns::Column &c : QsoColumns::columns)
            w[size_t(c.index)] = c.width;
        return w;
    }();
    return widths;
}

QString LogTable::cell(int col, int row) const
{
    if (col < 0 || col >= ColumnCount || row < 0 || row >= totalRows())
        return {};
    if (row == 0)
        return mCaptions[size_t(col)];
    return mRows[size_t(row - 1)][size_t(col)];
}

void LogTable::setCell(int col, int row, const QString &text)
{
    if (col < 0 || col >= ColumnCount || row < 0 || row >= totalRows())
        return;
    if (row == 0) {
        mCaptions[size_t(col)] = text;
        emit headerDataChanged(Qt::Horizontal, col, col);
        return;
    }
    mRows[size_t(row - 1)][size_t(col)] = text;
    const QModelIndex idx = index(row - 1, col);
    emit dataChanged(idx, idx, {Qt::DisplayRole});
}

const LogTable::Row &LogTable::row(int row) const
{
    static const Row empty;
    if (row == 0)
        return mCaptions;
    if (row < 1 || row >= totalRows())
        return empty;
    return mRows[size_t(row - 1)];
}

void LogTable::setRow(int row, const Row &values)
{
    if (row == 0) {
        mCaptions = values;
        emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
        return;
    }
    if (row < 1 || row >= totalRows())
        return;
    mRows[size_t(row - 1)] = values;
    emit dataChanged(index(row - 1, 0), index(row - 1, ColumnCount - 1), {Qt::DisplayRole});
}

LogTable::Rows LogTable::dataRows() const
{
    return Rows(mRows.begin(), mRows.end() - 1);
}

int LogTable::findPrefix(int col, QStringView text, int first, int last, int step) const
{
    if (col < 0 || col >= ColumnCount || step == 0)
        return 0;
    first = std::clamp(first, 1, entryRow());
    last = std::clamp(last, 1, entryRow());
    for (int row = first; step > 0 ? row <= last : row >= last; row += step) {
        const QString &cell = mRows[size_t(row - 1)][size_t(col)];
        if (!cell.isEmpty() && EntryRules::prefixMatch(cell, text))
            return row;
    }
    return 0;
}

int LogTable::countPrefix(int col, QStringView text, int exceptRow) const
{
    if (col < 0 || col >= ColumnCount)
        return 0;
    int count = 0;
    for (int row = 1; row <= entryRow(); ++row) {
        if (row != exceptRow && EntryRules::prefixMatch(mRows[size_t(row - 1)][size_t(col)], text))
            ++count;
    }
    return count;
}

bool LogTable::hasPrefix(int col, QStringView text) const
{
    if (col < 0 || col >= ColumnCount)
        return false;
    return std::any_of(mRows.begin(), mRows.end(),
                       [&](const Row &row) { return EntryRules::prefixMatch(row[size_t(col)], text); });
}

std::vector<QString> LogTable::column(int col) const
{
    std::vector<QString> values;
    if (col < 0 || col >= ColumnCount)
        return values;
    values.reserve(size_t(qsoCount()));
    for (int i = 0; i < qsoCount(); ++i)
        values.push_back(mRows[size_t(i)][size_t(col)]);
    return values;
}

int LogTable::updateDataRows(const std::function<bool(Row &)> &change)
{
    int first = 0;
    int last = 0;
    for (int i = 0; i < qsoCount(); ++i) {
        if (!change(mRows[size_t(i)]))
            continue;
        if (first == 0)
            first = i + 1;
        last = i + 1;
    }
    if (last > 0)
        emit dataChanged(index(first - 1, 0), index(last - 1, ColumnCount - 1), {Qt::DisplayRole});
    return last;
}

void LogTable::appendEntryRow()
{
    const int at = int(mRows.size());
    beginInsertRows(QModelIndex(), at, at);
    mRows.emplace_back();
    endInsertRows();
}

void LogTable::clear()
{
    beginResetModel();
    mRows.assign(1, Row());
    endResetModel();
}

void LogTable::replaceAll(const Row &captions, Rows qsos, const Row &entry)
{
    beginResetModel();
    mCaptions = captions;
    mRows = std::move(qsos);
    mRows.push_back(entry);
    endResetModel();
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

int LogTable::sortByColumn(int col, int follow, std::vector<uint32_t> *order)
{
    if (order)
        order->clear();
    if (!isDataRow(follow))
        follow = 0;
    if (col < 0 || col >= ColumnCount || qsoCount() == 0)
        return follow;
    beginResetModel();
    // Same order as repeated neighbour exchanges that swap only on "greater":
    // ascending by character code, equal cells keep their order. A column
    // already in order (the PRG column of a saved log) is left as it is;
    // otherwise the order is found first and the rows are put into it in
    // place, each moved once.
    const size_t n = mRows.size() - 1;
    const auto cellAt = [&](size_t i) -> const QString & { return mRows[i][size_t(col)]; };
    bool ordered = true;
    for (size_t i = 1; i < n && ordered; ++i)
        ordered = QString::compare(cellAt(i - 1), cellAt(i), Qt::CaseSensitive) <= 0;
    mRows.back() = Row();
    if (!ordered) {
        std::vector<uint32_t> places = stableTextOrder(n, cellAt);
        places.push_back(uint32_t(n)); // the entry row stays last
        applyOrder(mRows, places);
        if (follow) {
            // places[k] is the old place of the row now at k.
            const auto at = std::find(places.begin(), places.end(), uint32_t(follow - 1));
            follow = int(at - places.begin()) + 1;
        }
        if (order) {
            places.pop_back();
            *order = std::move(places);
        }
    }
    endResetModel();
    return follow;
}

void LogTable::reorder(const std::vector<uint32_t> &order, bool inverse)
{
    if (order.empty() || order.size() != mRows.size() - 1)
        return;
    beginResetModel();
    std::vector<uint32_t> places(order.size() + 1);
    if (inverse) {
        // The row now at k came from order[k]: it goes back there.
        for (size_t k = 0; k < order.size(); ++k)
            places[order[k]] = uint32_t(k);
    } else {
        std::copy(order.begin(), order.end(), places.begin());
    }
    places.back() = uint32_t(order.size());
    applyOrder(mRows, places);
    endResetModel();
}

void LogTable::insertQso(int row, const Row &values)
{
    if (row < 1 || row > entryRow())
        return;
    beginInsertRows(QModelIndex(), row - 1, row - 1);
    mRows.insert(mRows.begin() + (row - 1), values);
    endInsertRows();
}

LogTable::Row LogTable::takeQso(int row)
{
    if (!isDataRow(row))
        return {};
    beginRemoveRows(QModelIndex(), row - 1, row - 1);
    Row taken = std::move(mRows[size_t(row - 1)]);
    mRows.erase(mRows.begin() + (row - 1));
    endRemoveRows();
    return taken;
}

int LogTable::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(mRows.size());
}

int LogTable::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant LogTable::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return mRows[size_t(index.row())][size_t(index.column())];
}

QVariant LogTable::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal && section >= 0 && section < ColumnCount)
        return mCaptions[size_t(section)];
    return {};
}
