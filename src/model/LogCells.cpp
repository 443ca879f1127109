// SPDX-License-Identifier: GPL-3.0-or-later
#include "LogCells.h"

#include "TextOrder.h"

#include <QSysInfo>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <numeric>
#include <type_traits>
#include <utility>

namespace {

// A cell's offset is 32 bits: the texts of one log stay below 2^32 code
// units (a log file is at most a few hundred megabytes).
constexpr std::size_t kMaxUnits = std::numeric_limits<uint32_t>::max();
// Texts left behind by edits are dropped once they take this much and half
// of all the text.
constexpr std::size_t kGarbageToCompact = std::size_t(1) << 20;

} // namespace

LogCells::Units::Units(const Units &other)
{
    reserve(other.mSize);
    if (other.mSize)
        std::memcpy(mBlock.data(), other.mBlock.data(), other.mSize * sizeof(char16_t));
    mSize = other.mSize;
}

void LogCells::Units::reserve(std::size_t units)
{
    if (units * sizeof(char16_t) <= mBlock.size())
        return;
    LargeBlock::Buffer larger(units * sizeof(char16_t));
    if (mSize)
        std::memcpy(larger.data(), mBlock.data(), mSize * sizeof(char16_t));
    mBlock = std::move(larger);
}

char16_t *LogCells::Units::grow(std::size_t units)
{
    if (units > kMaxUnits - mSize)
        throw std::bad_alloc();
    const std::size_t needed = mSize + units;
    if (needed * sizeof(char16_t) > mBlock.size())
        reserve(std::max({needed, 2 * (mBlock.size() / sizeof(char16_t)), std::size_t(4096)}));
    char16_t *at = reinterpret_cast<char16_t *>(mBlock.data()) + mSize;
    mSize = needed;
    return at;
}

LogCells::RefColumns::RefColumns(const RefColumns &other)
{
    reserve(other.mRows);
    for (std::size_t c = 0; c < std::size_t(ColumnCount); ++c) {
        if (other.mRows)
            std::memcpy((*this)[c], other[c], other.mRows * sizeof(Ref));
    }
    mRows = other.mRows;
}

void LogCells::RefColumns::reserve(std::size_t rows)
{
    if (rows <= mCapacity)
        return;
    if (rows > std::numeric_limits<std::size_t>::max() / (sizeof(Ref) * ColumnCount))
        throw std::bad_alloc();
    LargeBlock::Buffer larger(rows * sizeof(Ref) * ColumnCount);
    Ref *const to = reinterpret_cast<Ref *>(larger.data());
    for (std::size_t c = 0; c < std::size_t(ColumnCount); ++c) {
        if (mRows)
            std::memcpy(to + c * rows, (*this)[c], mRows * sizeof(Ref));
    }
    mBlock = std::move(larger);
    mCapacity = rows;
}

void LogCells::RefColumns::resize(std::size_t rows)
{
    reserve(rows);
    for (std::size_t c = 0; c < std::size_t(ColumnCount) && rows > mRows; ++c)
        std::fill((*this)[c] + mRows, (*this)[c] + rows, Ref());
    mRows = rows;
}

std::size_t LogCells::RefColumns::addRow()
{
    if (mRows == mCapacity)
        reserve(std::max<std::size_t>(2 * mCapacity, 64));
    for (std::size_t c = 0; c < std::size_t(ColumnCount); ++c)
        (*this)[c][mRows] = Ref();
    return mRows++;
}

void LogCells::RefColumns::squeeze()
{
    if (mRows == mCapacity)
        return;
    Ref *const at = base();
    for (std::size_t c = 1; c < std::size_t(ColumnCount) && mRows > 0; ++c)
        std::memmove(at + c * mRows, at + c * mCapacity, mRows * sizeof(Ref));
    // Nothing reads or writes past the columns any more.
    mBlock.discardFrom(std::size_t(ColumnCount) * mRows * sizeof(Ref));
    mCapacity = mRows;
}

LogCells::Ref LogCells::Store::add(QStringView units)
{
    const std::size_t n = std::size_t(units.size());
    if (n == 0)
        return {};
    // The text may be a cell of these same cells, which a larger block
    // would move.
    const char16_t *from = units.utf16();
    const bool inside = from >= text.data() && from < text.data() + text.size();
    const std::size_t fromOffset = inside ? std::size_t(from - text.data()) : 0;
    const std::size_t offset = text.size();
    char16_t *to = text.grow(n);
    if (inside)
        from = text.data() + fromOffset;
    std::memcpy(to, from, n * sizeof(char16_t));
    return {uint32_t(offset), uint32_t(n)};
}

namespace {

// A hash of a text's first twelve and last four code units and its length.
template<typename UnitAt>
std::size_t hashOf(std::size_t n, UnitAt unitAt)
{
    std::size_t h = n * 0x9E3779B1u;
    const std::size_t head = std::min<std::size_t>(n, 12);
    for (std::size_t i = 0; i < head; ++i)
        h = (h ^ unitAt(i)) * 0x100000001B3ull;
    for (std::size_t i = std::max(head, n - std::min<std::size_t>(n, 4)); i < n; ++i)
        h = (h ^ unitAt(i)) * 0x100000001B3ull;
    return h ^ (h >> 29);
}

std::size_t unitsHash(const char16_t *units, std::size_t n)
{
    return hashOf(n, [units](std::size_t i) { return std::size_t(units[i]); });
}

// The same hash of little-endian UTF-16 bytes.
std::size_t unitsHashOfBytes(const char *bytes, std::size_t n)
{
    const auto *b = reinterpret_cast<const unsigned char *>(bytes);
    return hashOf(n, [b](std::size_t i) { return std::size_t(b[2 * i]) | std::size_t(b[2 * i + 1]) << 8; });
}

} // namespace

LogCells::Ref LogCells::Store::addShared(int col, QStringView units)
{
    const std::size_t n = std::size_t(units.size());
    if (n == 0)
        return {};
    Ref &seen = recent[std::size_t(col)][unitsHash(units.utf16(), n) % kRecent];
    if (seen.length == n && std::memcmp(text.data() + seen.offset, units.utf16(), n * sizeof(char16_t)) == 0)
        return seen;
    seen = add(units);
    return seen;
}

LogCells::LogCells()
{
    // Every empty log shares one empty store until it gets a row.
    static const std::shared_ptr<Store> none = std::make_shared<Store>();
    mStore = none;
}

LogCells::LogCells(std::initializer_list<Row> rows)
    : LogCells()
{
    for (const Row &values : rows)
        append(values);
}

LogCells::LogCells(const std::vector<Row> &rows)
    : LogCells()
{
    for (const Row &values : rows)
        append(values);
}

std::vector<LogCells::Row> LogCells::rows() const
{
    std::vector<Row> all;
    all.reserve(std::size_t(size()));
    for (int r = 0; r < size(); ++r)
        all.push_back(row(r));
    return all;
}

LogCells::Row LogCells::row(int row) const
{
    Row values;
    for (int c = 0; c < ColumnCount; ++c)
        values[std::size_t(c)] = text(c, row);
    return values;
}

LogCells::Store &LogCells::own()
{
    if (mGarbage > kGarbageToCompact && mGarbage > mStore->text.size() / 2)
        compact();
    else if (mStore.use_count() > 1)
        mStore = std::make_shared<Store>(*mStore);
    return *mStore;
}

void LogCells::compact()
{
    auto fresh = std::make_shared<Store>();
    std::size_t units = 0;
    for (int c = 0; c < ColumnCount; ++c) {
        for (const uint32_t at : mOrder)
            units += mStore->refs[std::size_t(c)][at].length;
    }
    fresh->text.reserve(units);
    fresh->refs.resize(mOrder.size());
    for (int c = 0; c < ColumnCount; ++c) {
        for (int row = 0; row < size(); ++row)
            fresh->refs[std::size_t(c)][std::size_t(row)] = fresh->addShared(c, at(c, row));
    }
    mStore = std::move(fresh);
    std::iota(mOrder.begin(), mOrder.end(), 0u);
    mGarbage = 0;
    mScattered = false;
}

template<typename Values>
uint32_t LogCells::addStored(const Values &values, unsigned sameAsLast)
{
    Store &store = own();
    if (store.refs.rows() >= std::numeric_limits<uint32_t>::max())
        throw std::bad_alloc();
    const std::size_t at = store.refs.addRow();
    for (int c = 0; c < ColumnCount; ++c) {
        Ref *const refs = store.refs[std::size_t(c)];
        if ((sameAsLast >> c & 1u) && at > 0)
            refs[at] = refs[at - 1];
        else
            refs[at] = store.addShared(c, values[std::size_t(c)]);
    }
    return uint32_t(at);
}

void LogCells::append(const Row &values, unsigned sameAsLast)
{
    mOrder.push_back(addStored(values, sameAsLast));
}

void LogCells::append(const RowView &values, unsigned sameAsLast)
{
    mOrder.push_back(addStored(values, sameAsLast));
}

void LogCells::append(const LogCells &other)
{
    if (other.empty())
        return;
    if (empty() && mGarbage == 0 && mStore->refs.rows() == 0) {
        *this = other;
        return;
    }
    std::size_t units = 0;
    for (int c = 0; c < ColumnCount; ++c) {
        for (int row = 0; row < other.size(); ++row)
            units += std::size_t(other.at(c, row).size());
    }
    reserve(other.size(), qsizetype(units));
    Store &store = own();
    const std::size_t first = store.refs.rows();
    store.refs.resize(first + std::size_t(other.size()));
    for (int c = 0; c < ColumnCount; ++c) {
        for (int row = 0; row < other.size(); ++row)
            store.refs[std::size_t(c)][first + std::size_t(row)] = store.addShared(c, other.at(c, row));
    }
    for (int row = 0; row < other.size(); ++row)
        mOrder.push_back(uint32_t(first + std::size_t(row)));
}

void LogCells::insert(int row, const Row &values)
{
    const uint32_t at = addStored(values);
    mOrder.insert(mOrder.begin() + row, at);
}

LogCells::Row LogCells::take(int row)
{
    Row values = this->row(row);
    for (const QString &text : values)
        mGarbage += std::size_t(text.size());
    mOrder.erase(mOrder.begin() + row);
    return values;
}

void LogCells::setRow(int row, const Row &values)
{
    for (int c = 0; c < ColumnCount; ++c)
        setText(c, row, values[std::size_t(c)]);
}

void LogCells::setText(int col, int row, QStringView text)
{
    if (at(col, row) == text)
        return;
    mGarbage += std::size_t(at(col, row).size());
    Store &store = own();
    // own() may have put the rows back in place: the row is looked up after.
    store.refs[std::size_t(col)][mOrder[std::size_t(row)]] = store.addShared(col, text);
}

void LogCells::clear()
{
    *this = LogCells();
}

void LogCells::reserve(int rows, qsizetype units)
{
    Store &store = own();
    store.refs.reserve(store.refs.rows() + std::size_t(rows));
    store.text.reserve(store.text.size() + std::size_t(units));
    mOrder.reserve(mOrder.size() + std::size_t(rows));
}

void LogCells::squeeze()
{
    if (mStore.use_count() == 1)
        mStore->refs.squeeze();
}

void LogCells::permute(const std::vector<uint32_t> &order)
{
    std::vector<uint32_t> placed(order.size());
    for (std::size_t k = 0; k < order.size(); ++k)
        placed[k] = mOrder[order[k]];
    mOrder = std::move(placed);
    // Rows that mostly keep their neighbours (a row or a few put elsewhere)
    // are still read front to back with a few jumps; rows scattered more
    // than that (a jump every sixteen rows) are for layOut() to lay out
    // again: that costs about what the jumps would cost a single reader.
    std::size_t jumps = 0;
    for (std::size_t k = 1; k < mOrder.size(); ++k)
        jumps += mOrder[k] != mOrder[k - 1] + 1;
    mScattered = jumps > mOrder.size() / 16;
}

std::vector<uint32_t> LogCells::sortOrder(int col) const
{
    const std::size_t n = mOrder.size();
    const auto rowText = [&](std::size_t row) { return at(col, int(row)); };
    const std::size_t stored = mStore->refs.rows();
    if (stored > 2 * n) {
        // Most of what is stored is no row's any more.
        return stableTextOrder(n, rowText);
    }
    // The texts are read as they are stored, which after a sort is not the
    // rows' order: reading them by row would wait on memory for nearly
    // every one.
    const Ref *const refs = mStore->refs[std::size_t(col)];
    const char16_t *const text = mStore->text.data();
    const auto storedText = [&](std::size_t at) {
        return QStringView(text + refs[at].offset, qsizetype(refs[at].length));
    };
    return stableTextOrder(stored, storedText, n, mOrder.data(), rowText);
}

void LogCells::layOut()
{
    if (mScattered)
        layOutInOrder();
}

void LogCells::layOutInOrder()
{
    // After a sort the cells of one row lie all over the block, and a
    // writer that walks the rows would wait on memory for nearly every
    // cell. They are laid out again in the rows' order, column after column
    // as a log file holds them, so that every writer reads front to back.
    // A text several cells share is copied once while it is among the
    // last ones met in its column.
    struct Copied {
        uint32_t from = std::numeric_limits<uint32_t>::max();
        Ref to;
    };
    constexpr unsigned kCopiedBits = 10;
    std::vector<Copied> copied(std::size_t(1) << kCopiedBits);

    const std::size_t n = mOrder.size();
    // Cells no other copy shares are laid out where they are, a column at
    // a time through a spare one.
    const bool alone = mStore.use_count() == 1;
    const std::shared_ptr<Store> target = alone ? mStore : std::make_shared<Store>();
    Units text;
    // Room for as much text as there was: shared texts make it less, and
    // room never filled costs nothing.
    text.reserve(mStore->text.size());
    const char16_t *const oldText = mStore->text.data();
    std::vector<Ref> spare(alone ? n : 0);
    if (!alone)
        target->refs.resize(n);
    for (int c = 0; c < ColumnCount; ++c) {
        const Ref *const from = mStore->refs[std::size_t(c)];
        Ref *const placed = alone ? spare.data() : target->refs[std::size_t(c)];
        // First the refs in their new order, then the texts they point to:
        // each pass asks for the memory it needs well ahead.
        constexpr std::size_t kAhead = 32;
        for (std::size_t k = 0; k < n; ++k) {
            if (k + kAhead < n)
                __builtin_prefetch(&from[mOrder[k + kAhead]]);
            placed[k] = from[mOrder[k]];
        }
        std::fill(copied.begin(), copied.end(), Copied());
        for (std::size_t k = 0; k < n; ++k) {
            if (k + kAhead < n)
                __builtin_prefetch(oldText + placed[k + kAhead].offset);
            Ref &ref = placed[k];
            if (ref.length == 0)
                continue;
            Copied &seen = copied[(ref.offset * 0x9E3779B1u) >> (32 - kCopiedBits)];
            if (seen.from != ref.offset || seen.to.length != ref.length) {
                seen.from = ref.offset;
                seen.to = {uint32_t(text.size()), ref.length};
                std::memcpy(text.grow(ref.length), oldText + ref.offset, ref.length * sizeof(char16_t));
            }
            ref = seen.to;
        }
        if (alone && n > 0)
            std::memcpy(target->refs[std::size_t(c)], spare.data(), n * sizeof(Ref));
    }
    if (alone)
        target->refs.resize(n);
    target->text = std::move(text);
    // The texts met lately were those of the old block.
    target->recent = {};
    mStore = target;
    std::iota(mOrder.begin(), mOrder.end(), 0u);
    mGarbage = 0;
    mScattered = false;
}

bool LogCells::operator==(const LogCells &other) const
{
    if (size() != other.size())
        return false;
    for (int c = 0; c < ColumnCount; ++c) {
        for (int row = 0; row < size(); ++row) {
            if (at(c, row) != other.at(c, row))
                return false;
        }
    }
    return true;
}

LogCells::Builder::Builder(int rows, qsizetype units)
    : mStore(std::make_shared<Store>())
    , mRows(rows)
{
    mStore->text.reserve(std::size_t(std::max<qsizetype>(units, 0)));
    mStore->refs.resize(std::size_t(rows));
}

void LogCells::Builder::setFromLittleEndian(int col, int row, const char *bytes, qsizetype units)
{
    if (units <= 0)
        return;
    if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
        // The bytes are the units as they are kept (perhaps not aligned as
        // char16_t is: they are only compared and copied as bytes).
        const std::size_t n = std::size_t(units);
        Store &store = *mStore;
        Ref &seen = store.recent[std::size_t(col)][unitsHashOfBytes(bytes, n) % Store::kRecent];
        if (seen.length != n || std::memcmp(store.text.data() + seen.offset, bytes, n * sizeof(char16_t)) != 0) {
            seen.offset = uint32_t(store.text.size());
            seen.length = uint32_t(n);
            std::memcpy(store.text.grow(n), bytes, n * sizeof(char16_t));
        }
        store.refs[std::size_t(col)][std::size_t(row)] = seen;
    } else {
        QString text(units, Qt::Uninitialized);
        qFromLittleEndian<quint16>(bytes, units, text.data());
        set(col, row, text);
    }
}

void LogCells::Builder::set(int col, int row, QStringView text)
{
    mStore->refs[std::size_t(col)][std::size_t(row)] = mStore->addShared(col, text);
}

QStringView LogCells::Builder::at(int col, int row) const
{
    const Ref ref = mStore->refs[std::size_t(col)][std::size_t(row)];
    return QStringView(mStore->text.data() + ref.offset, qsizetype(ref.length));
}

LogCells LogCells::Builder::take(int first, int count)
{
    LogCells cells;
    cells.mStore = std::move(mStore);
    cells.mOrder.resize(std::size_t(std::max(count, 0)));
    std::iota(cells.mOrder.begin(), cells.mOrder.end(), uint32_t(first));
    for (int c = 0; c < ColumnCount; ++c) {
        for (int row = 0; row < mRows; ++row) {
            if (row < first || row >= first + count)
                cells.mGarbage += cells.mStore->refs[std::size_t(c)][std::size_t(row)].length;
        }
    }
    mStore = std::make_shared<Store>();
    mRows = 0;
    return cells;
}
