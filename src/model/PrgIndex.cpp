// SPDX-License-Identifier: GPL-3.0-or-later
#include "PrgIndex.h"

#include "EntryRules.h"
#include "TextOrder.h"

#include <algorithm>
#include <array>
#include <limits>
#include <new>

namespace {

// Copies five cells of each QSO into one text block, with an item per QSO that holds the offset
// and the lengths. rebuild fills it in table order, sort then reorders the items by PRG, and
// addLastSorted puts in one new last QSO without starting over. mGreatest, the place of the entry
// with the greatest number or -1, is kept current by all three, and latest and nextPrg answer from
// it. The order of this array is the field number used throughout, with PRG as 0.
constexpr std::array<int, 5> kColumns = {LogTable::ColPrg, LogTable::ColDate, LogTable::ColTime, LogTable::ColQrg,
                                         LogTable::ColMode};

} // namespace

QStringView PrgIndex::text(const Item &item, int field) const
{
    // The cells of a QSO lie back to back: with lengths 3, 10 and 5, field 2 begins 13 units after
    // the offset.
    std::size_t at = item.offset;
    for (int f = 0; f < field; ++f)
        at += item.length[f];
    return QStringView(mText.data() + at, qsizetype(item.length[field]));
}

PrgIndex::Entry PrgIndex::entry(std::size_t at) const
{
    const Item &item = mItems[at];
    return {text(item, 0).toString(), text(item, 1).toString(), text(item, 2).toString(), text(item, 3).toString(),
            text(item, 4).toString()};
}

void PrgIndex::rebuild(const LogTable &table)
{
    const LogCells &qsos = table.qsos();
    const int n = qsos.size();
    mItems.resize(std::size_t(n));
    std::size_t units = 0;
    for (int row = 0; row < n; ++row) {
        Item &item = mItems[std::size_t(row)];
        item.offset = uint32_t(units);
        for (std::size_t f = 0; f < kColumns.size(); ++f) {
            item.length[f] = uint32_t(qsos.at(kColumns[f], row).size());
            units += item.length[f];
        }
        // Offsets are 32 bits wide, so a text too long for them is refused before anything is
        // copied.
        if (units > std::numeric_limits<uint32_t>::max())
            throw std::bad_alloc();
    }
    mText.resize(units);
    mSorted = false;
    char16_t *to = mText.data();
    // Must walk rows and columns in the order of the measuring pass, or the offsets would point at
    // other cells.
    for (int row = 0; row < n; ++row) {
        for (const int c : kColumns) {
            const QStringView cell = qsos.at(c, row);
            std::copy_n(cell.utf16(), cell.size(), to);
            to += cell.size();
        }
    }
    findGreatest();
}

void PrgIndex::findGreatest()
{
    const Item *greatest =
        EntryRules::greatestNumberedQso(mItems, [this](const Item &item) { return text(item, 0); });
    // Kept as a place and not as a pointer, which would not outlast a change of mItems.
    mGreatest = greatest ? greatest - mItems.data() : -1;
}

void PrgIndex::sort()
{
    // Usually already in order (a new QSO has the greatest PRG): checking is
    // linear, sorting only when needed.
    const auto prgAt = [this](std::size_t i) { return text(mItems[i], 0); };
    if (mSorted)
        return;
    bool ordered = true;
    for (std::size_t i = 1; i < mItems.size() && ordered; ++i)
        ordered = prgAt(i - 1).compare(prgAt(i), Qt::CaseSensitive) <= 0;
    mSorted = true;
    if (ordered)
        return;
    const std::vector<uint32_t> order = stableTextOrder(mItems.size(), prgAt);
    std::vector<Item, LargeBlock::Allocator<Item>> sorted;
    sorted.reserve(mItems.size());
    for (const uint32_t from : order)
        sorted.push_back(mItems[from]);
    // Only the items move; their offsets still fit, as the text stays where it is.
    mItems = std::move(sorted);
    findGreatest();
}

namespace {

// The number a PRG text stands for; -1 when it is none (as the greatest
// number of a log reads it).
qint64 prgNumber(QStringView prg)
{
    // Nine digits is the most that counts as a number. Leading zeros do not matter: 007 reads as
    // 7.
    if (prg.isEmpty() || prg.size() > 9)
        return -1;
    qint64 value = 0;
    for (QChar c : prg) {
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

} // namespace

void PrgIndex::addLastSorted(const LogTable &table)
{
    const LogCells &qsos = table.qsos();
    const int row = qsos.size() - 1;
    // The short way needs a sorted index that lacks just the last QSO. Only that row is read, so
    // changes to earlier rows need a rebuild.
    if (!mSorted || row < 0 || std::size_t(row) != mItems.size()) {
        rebuild(table);
        sort();
        return;
    }
    Item item{};
    item.offset = uint32_t(mText.size());
    for (std::size_t f = 0; f < kColumns.size(); ++f) {
        const QStringView cell = qsos.at(kColumns[f], row);
        if (mText.size() + std::size_t(cell.size()) > std::numeric_limits<uint32_t>::max())
            throw std::bad_alloc();
        item.length[f] = uint32_t(cell.size());
        mText.insert(mText.end(), cell.utf16(), cell.utf16() + cell.size());
    }
    // After every entry of the same PRG: where a stable sort of the rows
    // in table order puts the last one.
    const QStringView prg = text(item, 0);
    // With 001, 002, 002, 003 in the index, another 002 goes to place 3.
    const auto at = std::upper_bound(mItems.begin(), mItems.end(), prg, [this](QStringView p, const Item &other) {
        return p.compare(text(other, 0), Qt::CaseSensitive) < 0;
    });
    const std::ptrdiff_t place = at - mItems.begin();
    mItems.insert(at, item);
    // The greatest number is the first entry in order that holds it.
    const qint64 value = prgNumber(prg);
    // An entry put in at or before the greatest one pushes it one place on.
    if (mGreatest >= 0 && place <= mGreatest)
        ++mGreatest;
    if (value >= 0) {
        const qint64 greatest = mGreatest >= 0 ? prgNumber(text(mItems[std::size_t(mGreatest)], 0)) : -1;
        // Different texts can hold the same number: 07 sorts before 7, so when it is added later
        // it takes over as the greatest.
        if (value > greatest || (value == greatest && place < mGreatest))
            mGreatest = place;
    }
}

const PrgIndex::Entry *PrgIndex::latest() const
{
    if (mItems.empty())
        return nullptr;
    // Without any numbered PRG the last entry stands in. The result lives in mLatest, so the next
    // call overwrites what an earlier pointer shows.
    mLatest = entry(mGreatest >= 0 ? std::size_t(mGreatest) : mItems.size() - 1);
    return &mLatest;
}

QString PrgIndex::nextPrg() const
{
    // An index that is empty or has no numbered PRG starts at firstPrg.
    return mGreatest >= 0 ? *EntryRules::nextPrg(text(mItems[std::size_t(mGreatest)], 0).toString())
                          : EntryRules::firstPrg;
}
