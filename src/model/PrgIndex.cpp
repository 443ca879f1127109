// SPDX-License-Identifier: GPL-3.0-or-later
#include "PrgIndex.h"

#include "EntryRules.h"
#include "TextOrder.h"

#include <algorithm>

namespace {

bool prgLess(const PrgIndex::Entry &a, const PrgIndex::Entry &b)
{
    return QString::compare(a.prg, b.prg, Qt::CaseSensitive) < 0;
}

const QString &prgOf(const PrgIndex::Entry &e)
{
    return e.prg;
}

} // namespace

void PrgIndex::rebuild(const LogTable &table)
{
    mEntries.clear();
    mEntries.reserve(size_t(table.qsoCount()));
    for (const LogTable::Row &r : table.qsoRows())
        mEntries.push_back({r[LogTable::ColPrg], r[LogTable::ColDate], r[LogTable::ColTime], r[LogTable::ColQrg],
                            r[LogTable::ColMode]});
    findGreatest();
}

void PrgIndex::findGreatest()
{
    const Entry *greatest = EntryRules::greatestNumberedQso(mEntries, prgOf);
    mGreatest = greatest ? greatest - mEntries.data() : -1;
}

void PrgIndex::sort()
{
    // Usually already in order (a new QSO has the greatest PRG): checking is
    // linear, sorting only when needed, each entry moved once.
    if (std::is_sorted(mEntries.begin(), mEntries.end(), prgLess))
        return;
    const std::vector<uint32_t> order =
        stableTextOrder(mEntries.size(), [this](size_t i) -> const QString & { return mEntries[i].prg; });
    applyOrder(mEntries, order);
    findGreatest();
}

const PrgIndex::Entry *PrgIndex::latest() const
{
    if (mEntries.empty())
        return nullptr;
    return mGreatest >= 0 ? &mEntries[size_t(mGreatest)] : &mEntries.back();
}

QString PrgIndex::nextPrg() const
{
    return mGreatest >= 0 ? *EntryRules::nextPrg(mEntries[size_t(mGreatest)].prg) : EntryRules::firstPrg;
}
