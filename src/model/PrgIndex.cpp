// SPDX-License-Identifier: GPL-3.0-or-later
#include "PrgIndex.h"

#include "EntryRules.h"
#include "TextOrder.h"

#include <algorithm>
#include <array>
#include <limits>
#include <new>

namespace {

constexpr std::array<int, 5> kColumns = {LogTable::ColPrg, LogTable::ColDate, LogTable::ColTime, LogTable::ColQrg,
                                         LogTable::ColMode};

} // namespace

QStringView PrgIndex::text(const Item &item, int field) const
{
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
        if (units > std::numeric_limits<uint32_t>::max())
            throw std::bad_alloc();
    }
    mText.resize(units);
    char16_t *to = mText.data();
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
    mGreatest = greatest ? greatest - mItems.data() : -1;
}

void PrgIndex::sort()
{
    // Usually already in order (a new QSO has the greatest PRG): checking is
    // linear, sorting only when needed.
    const auto prgAt = [this](std::size_t i) { return text(mItems[i], 0); };
    bool ordered = true;
    for (std::size_t i = 1; i < mItems.size() && ordered; ++i)
        ordered = prgAt(i - 1).compare(prgAt(i), Qt::CaseSensitive) <= 0;
    if (ordered)
        return;
    const std::vector<uint32_t> order = stableTextOrder(mItems.size(), prgAt);
    std::vector<Item, LargeBlock::Allocator<Item>> sorted;
    sorted.reserve(mItems.size());
    for (const uint32_t from : order)
        sorted.push_back(mItems[from]);
    mItems = std::move(sorted);
    findGreatest();
}

const PrgIndex::Entry *PrgIndex::latest() const
{
    if (mItems.empty())
        return nullptr;
    mLatest = entry(mGreatest >= 0 ? std::size_t(mGreatest) : mItems.size() - 1);
    return &mLatest;
}

QString PrgIndex::nextPrg() const
{
    return mGreatest >= 0 ? *EntryRules::nextPrg(text(mItems[std::size_t(mGreatest)], 0).toString())
                          : EntryRules::firstPrg;
}
