// SPDX-License-Identifier: GPL-3.0-or-later
#include "LogTable.h"

#include "model/CellLength.h"
#include "model/EntryRules.h"

#include <algorithm>

// Maps one row numbering over three stores, the captions, the QSO cells and the entry row: log row
// r is QSO place r - 1 and model row r - 1. Reads go through cellView or row. Writes change a
// store and then signal the view, or stand between begin and end calls when rows are added,
// removed, reordered or replaced. The prefix and QRZ scans lay the QSOs out before taking views of
// cells, which is why they are not const. A sort can report the order it applied, and reorder
// applies that order again or undoes it.
LogTable::LogTable(QObject *parent)
    : QAbstractTableModel(parent)
{
}

const LogTable::Row &LogTable::defaultCaptions()
{
    // Built once, at the first call. Each caption is stored under its own column index, so the
    // order of the column list does not matter.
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
    return cellView(col, row).toString();
}

QStringView LogTable::cellView(int col, int row) const
{
    // Outside the table a cell reads as empty, so callers may probe any row or column.
    if (col < 0 || col >= ColumnCount || row < 0 || row >= totalRows())
        return {};
    if (row == 0)
        return mCaptions[size_t(col)];
    // The entry row has no place in mQsos: with 3 QSOs it is row 4, and the last line would ask
    // for place 3, one past the last QSO.
    if (row == entryRow())
        return mEntry[size_t(col)];
    return mQsos.at(col, row - 1);
}

void LogTable::setCell(int col, int row, const QString &text)
{
    if (col < 0 || col >= ColumnCount || row < 0 || row >= totalRows())
        return;
    if (row == 0) {
        mCaptions[size_t(col)] = text;
        // The captions are no model row, so the view hears of them through the header signal and
        // not through dataChanged.
        emit headerDataChanged(Qt::Horizontal, col, col);
        return;
    }
    if (row == entryRow())
        mEntry[size_t(col)] = text;
    else
        mQsos.setText(col, row - 1, text);
    const QModelIndex idx = index(row - 1, col);
    emit dataChanged(idx, idx, {Qt::DisplayRole});
}

LogTable::Row LogTable::row(int row) const
{
    if (row == 0)
        return mCaptions;
    if (row == entryRow())
        return mEntry;
    if (row < 1 || row >= totalRows())
        return {};
    return mQsos.row(row - 1);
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
    if (row == entryRow())
        mEntry = values;
    else
        mQsos.setRow(row - 1, values);
    emit dataChanged(index(row - 1, 0), index(row - 1, ColumnCount - 1), {Qt::DisplayRole});
}

int LogTable::findPrefix(int col, QStringView text, int first, int last, int step)
{
    if (col < 0 || col >= ColumnCount || step == 0)
        return 0;
    // Must come before the first cellView, since a view holds only until the table changes.
    mQsos.layOut();
    // Both ends are drawn into the table: with 3 QSOs, 0..99 becomes 1..4. A range wholly outside
    // still looks at the nearest row, so 7..9 becomes 4..4.
    first = std::clamp(first, 1, entryRow());
    last = std::clamp(last, 1, entryRow());
    for (int row = first; step > 0 ? row <= last : row >= last; row += step) {
        const QStringView cell = cellView(col, row);
        // An empty text begins every cell, so without the first test a search for it would stop at
        // a blank cell.
        if (!cell.isEmpty() && EntryRules::prefixMatch(cell, text))
            return row;
    }
    return 0;
}

int LogTable::findCall(const QString &typed, int first, int last, int step)
{
    int row = findPrefix(ColQrz, typed, first, last, step);
    const QString stored = EntryRules::qrzAsStored(typed);
    // When the stored form is the typed one, or there is none, a second scan could add nothing.
    if (stored == typed || stored.isEmpty())
        return row;
    const int other = findPrefix(ColQrz, stored, first, last, step);
    // Row 0 means no hit, so it must not win as the smaller number. With hits at 12 and 7, a
    // downward scan keeps 7 and an upward one keeps 12.
    if (other != 0 && (row == 0 || (step > 0 ? other < row : other > row)))
        row = other;
    return row;
}

int LogTable::countPrefix(int col, QStringView text, int exceptRow)
{
    if (col < 0 || col >= ColumnCount)
        return 0;
    mQsos.layOut();
    int count = 0;
    // Takes in the entry row, and blank cells too when text is empty, unlike findPrefix. The
    // default exceptRow of -1 leaves out no row.
    for (int row = 1; row <= entryRow(); ++row) {
        if (row != exceptRow && EntryRules::prefixMatch(cellView(col, row), text))
            ++count;
    }
    return count;
}

LogTable::Worked LogTable::worked(QStringView qrz, int exceptRow)
{
    return workedFrom(qrz, exceptRow, 1, Worked());
}

LogTable::Worked LogTable::workedFrom(QStringView qrz, int exceptRow, int firstRow, Worked seed)
{
    // An empty QRZ gives the seed back unchanged, so QSOs with a blank QRZ are not counted as one
    // station.
    Worked w = seed;
    if (qrz.isEmpty())
        return w;
    mQsos.layOut();
    // dd/mm/yyyy and hh:mm as one text that sorts by time.
    const auto when = [this](int row) {
        const QStringView date = cellView(ColDate, row);
        const QStringView time = cellView(ColTime, row);
        QString at;
        // 05/03/2024 with 14:30 becomes 2024030514:30. A date of another length is used as it
        // stands and compared as plain text.
        if (date.size() == 10)
            at.append(date.mid(6, 4)).append(date.mid(3, 2)).append(date.mid(0, 2));
        else
            at.append(date);
        return at.append(time);
    };
    // The time of the seed's row is read again from the table, so latestRow must still number the
    // same QSO. After a sort, or an insertion above it, the count has to start afresh.
    QString latest = w.latestRow > 0 ? when(w.latestRow) : QString();
    const int last = qsoCount();
    for (int row = std::max(1, firstRow); row <= last; ++row) {
        if (row == exceptRow)
            continue;
        const QStringView cell = cellView(ColQrz, row);
        if (cell.size() != qrz.size() || cell != qrz)
            continue;
        ++w.count;
        const QString at = when(row);
        // With equal times the lower row in the table wins, as the one reached later.
        if (w.latestRow == 0 || at >= latest) {
            w.latestRow = row;
            latest = at;
        }
    }
    return w;
}

bool LogTable::hasPrefix(int col, QStringView text)
{
    return hasPrefixFrom(col, text, 1);
}

bool LogTable::hasPrefixFrom(int col, QStringView text, int firstRow)
{
    if (col < 0 || col >= ColumnCount)
        return false;
    mQsos.layOut();
    // Goes on to the entry row, where workedFrom stops at the last QSO.
    for (int row = std::max(1, firstRow); row <= entryRow(); ++row) {
        if (EntryRules::prefixMatch(cellView(col, row), text))
            return true;
    }
    return false;
}

std::vector<QString> LogTable::column(int col) const
{
    std::vector<QString> values;
    if (col < 0 || col >= ColumnCount)
        return values;
    values.reserve(size_t(qsoCount()));
    for (int i = 0; i < qsoCount(); ++i)
        values.push_back(mQsos.text(col, i));
    return values;
}

int LogTable::updateDataRows(const std::function<bool(Row &)> &change)
{
    int first = 0;
    int last = 0;
    for (int i = 0; i < qsoCount(); ++i) {
        // change edits a copy: when it returns false, whatever it did to the row is dropped.
        Row values = mQsos.row(i);
        if (!change(values))
            continue;
        mQsos.setRow(i, values);
        if (first == 0)
            first = i + 1;
        last = i + 1;
    }
    // One signal spans the first to the last changed row, unchanged ones between included: changes
    // in log rows 2 and 5 report model rows 1 to 4.
    if (last > 0)
        emit dataChanged(index(first - 1, 0), index(last - 1, ColumnCount - 1), {Qt::DisplayRole});
    return last;
}

int LogTable::updateColumn(int col, const std::function<std::optional<QString>(int, QStringView)> &change)
{
    if (col < 0 || col >= ColumnCount)
        return 0;
    int first = 0;
    int last = 0;
    for (int i = 0; i < qsoCount(); ++i) {
        const std::optional<QString> text = change(i, mQsos.at(col, i));
        if (!text)
            continue;
        mQsos.setText(col, i, *text);
        if (first == 0)
            first = i + 1;
        last = i + 1;
    }
    if (last > 0)
        emit dataChanged(index(first - 1, col), index(last - 1, col), {Qt::DisplayRole});
    return last;
}

void LogTable::appendEntryRow()
{
    // The view has entryRow() rows, so this is the place just past them: with 3 QSOs, model row 4.
    // The old entry row keeps its place and becomes a QSO; the row that is new to the view is the
    // emptied one.
    const int at = entryRow();
    beginInsertRows(QModelIndex(), at, at);
    mQsos.append(mEntry);
    mEntry = Row();
    endInsertRows();
}

void LogTable::clear()
{
    beginResetModel();
    mQsos.clear();
    mEntry = Row();
    endResetModel();
}

void LogTable::replaceAll(const Row &captions, LogCells qsos, const Row &entry)
{
    beginResetModel();
    mCaptions = captions;
    mQsos = std::move(qsos);
    mEntry = entry;
    endResetModel();
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

int LogTable::sortByColumn(int col, int follow, std::vector<uint32_t> *order)
{
    // Cleared before any return, so an empty order means that no row moved, and reorder then does
    // nothing.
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
    // otherwise the order is found and only the rows' order changes.
    const size_t n = size_t(qsoCount());
    const auto cellAt = [&](size_t i) { return mQsos.at(col, int(i)); };
    bool ordered = true;
    // Equal neighbours count as ordered, and the check ends at the first pair out of order.
    for (size_t i = 1; i < n && ordered; ++i)
        ordered = cellAt(i - 1).compare(cellAt(i), Qt::CaseSensitive) <= 0;
    // Emptied even when the QSOs are already in order, so the reset is needed in both cases.
    mEntry = Row();
    if (!ordered) {
        std::vector<uint32_t> places = mQsos.sortOrder(col);
        mQsos.permute(places);
        if (follow) {
            // places[k] is the old place of the row now at k.
            const auto at = std::find(places.begin(), places.end(), uint32_t(follow - 1));
            // With places {2, 0, 1} and follow 3, old place 2 is found at 0, so the QSO is now row
            // 1. This comes before places is moved into order.
            follow = int(at - places.begin()) + 1;
        }
        if (order)
            *order = std::move(places);
    }
    endResetModel();
    return follow;
}

void LogTable::reorder(const std::vector<uint32_t> &order, bool inverse)
{
    // An order fits only the number of QSOs it was made for. With another count the log is left as
    // it is.
    if (order.empty() || order.size() != size_t(qsoCount()))
        return;
    beginResetModel();
    if (inverse) {
        // The row now at k came from order[k]: it goes back there.
        std::vector<uint32_t> places(order.size());
        // Order {2, 0, 1} gives places {1, 2, 0}, which brings each row back to where it was
        // before the sort.
        for (size_t k = 0; k < order.size(); ++k)
            places[order[k]] = uint32_t(k);
        mQsos.permute(places);
    } else {
        mQsos.permute(order);
    }
    endResetModel();
}

void LogTable::insertQso(int row, const Row &values)
{
    // entryRow() is allowed and puts the QSO after the last one; the entry row keeps its text and
    // moves down.
    if (row < 1 || row > entryRow())
        return;
    beginInsertRows(QModelIndex(), row - 1, row - 1);
    mQsos.insert(row - 1, values);
    endInsertRows();
}

LogTable::Row LogTable::takeQso(int row)
{
    if (!isDataRow(row))
        return {};
    beginRemoveRows(QModelIndex(), row - 1, row - 1);
    Row taken = mQsos.take(row - 1);
    endRemoveRows();
    return taken;
}

int LogTable::rowCount(const QModelIndex &parent) const
{
    // A table has no child rows, so a valid parent gets 0. The extra row is the entry row.
    return parent.isValid() ? 0 : qsoCount() + 1;
}

int LogTable::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant LogTable::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    // Editing gets the whole text; a shortened one would lose its end when written back.
    if (role == Qt::EditRole)
        return cell(index.column(), index.row() + 1);
    // The grid lays out what it is given, all of it, at every paint and
    // resize: a cell longer than any a file may bring is shown in part.
    const QStringView text = cellView(index.column(), index.row() + 1);
    return text.first(CellLength::fit(text, CellLength::shownChars)).toString();
}

QVariant LogTable::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal && section >= 0 && section < ColumnCount)
        return mCaptions[size_t(section)];
    return {};
}
