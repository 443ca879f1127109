// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "LogTable.h"

#include <QString>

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

    bool empty() const { return mEntries.empty(); }
    std::size_t size() const { return mEntries.size(); }
    const Entry &front() const { return mEntries.front(); }
    const Entry &back() const { return mEntries.back(); }
    // The entry with the greatest PRG number; the last one when no PRG is a
    // number; nothing for a log without QSOs.
    const Entry *latest() const;

    // The PRG after the greatest number among the entries; "001" when none
    // is a number.
    QString nextPrg() const;

private:
    // The position of the entry with the greatest PRG number, found once
    // when the entries are made or moved; -1 when no PRG is a number.
    void findGreatest();

    // One entry a QSO: megabytes for a large log.
    std::vector<Entry, LargeBlock::Allocator<Entry>> mEntries;
    std::ptrdiff_t mGreatest = -1;
};
