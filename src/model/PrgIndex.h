// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "LogTable.h"

#include <QString>

#include <cstdint>
#include <vector>

// prgIndex: the values of every QSO that the next QSO follows, kept apart
// from the table so that its order by PRG does not move the rows. The
// latest QSO, the one with the greatest PRG number, is the source of the
// next PRG, of the QRG and mode offered for the next QSO, and of the date
// and time the entry fields follow.
class PrgIndex
{
public:
    struct Entry {
        QString prg, date, time, qrg, mode;
    };

    // One entry per QSO row, in table order, not sorted.
    void rebuild(const LogTable &table);
    // Stable ascending order by PRG text, as the log sorts its PRG column.
    void sort();
    bool sorted() const { return mSorted; }
    // The last QSO row of table, added to a sorted index of the rows before
    // it: the index is then what rebuild() and sort() would make of table,
    // without going over every row again.
    void addLastSorted(const LogTable &table);

    bool empty() const { return mItems.empty(); }
    std::size_t size() const { return mItems.size(); }
    Entry front() const { return entry(0); }
    Entry back() const { return entry(mItems.size() - 1); }
    // The entry with the greatest PRG number; the last one when no PRG is a
    // number; nothing for a log without QSOs. Valid until the next call.
    const Entry *latest() const;

    // The PRG after the greatest number among the entries; "001" when none
    // is a number.
    QString nextPrg() const;

private:
    // The five texts of an entry, kept one after another in mText: one
    // block for a large log instead of five strings a QSO.
    struct Item {
        uint32_t offset;
        uint32_t length[5];
    };
    QStringView text(const Item &item, int field) const;
    Entry entry(std::size_t at) const;
    // The position of the entry with the greatest PRG number, found once
    // when the entries are made or moved; -1 when no PRG is a number.
    void findGreatest();

    std::vector<char16_t, LargeBlock::Allocator<char16_t>> mText;
    std::vector<Item, LargeBlock::Allocator<Item>> mItems;
    std::ptrdiff_t mGreatest = -1;
    bool mSorted = false;
    mutable Entry mLatest;
};
