#include "PrgIndex.h"

#include "EntryRules.h"
#include "TextOrder.h"

#include <algorithm>

namespace {

bool prgLess(const PrgIndex::Entry &a, const PrgIndex::Entry &b)
{
    return QString::compare(a.prg, b.prg, Qt::CaseSensitive) < 0;
}

} // namespace

void PrgIndex::rebuild(const LogTable &table)
{
    mEntries.clear();
    mEntries.reserve(size_t(table.qsoCount()));
    for (const LogTable::Row &r : table.qsoRows())
        mEntries.push_back({r[LogTable::ColPrg], r[LogTable::ColDate], r[LogTable::ColTime], r[LogTable::ColQrg],
                            r[LogTable::ColMode]});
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
}

const PrgIndex::Entry *PrgIndex::latest() const
{
    if (mEntries.empty())
        return nullptr;
    const Entry *greatest = EntryRules::greatestNumberedQso(mEntries, [](const Entry &e) -> const QString & { return e.prg; });
    return greatest ? greatest : &mEntries.back();
}

QString PrgIndex::nextPrg() const
{
    return EntryRules::nextPrgInLog(mEntries, [](const Entry &e) -> const QString & { return e.prg; });
}
