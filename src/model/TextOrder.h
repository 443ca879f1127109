// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

#include <algorithm>
#include <cstdint>
#include <vector>

// The value of a text of exactly three ASCII digits, else -1.
inline int threeDigitValue(QStringView text)
{
    if (text.size() != 3)
        return -1;
    const char16_t a = text[0].unicode(), b = text[1].unicode(), c = text[2].unicode();
    if (a < u'0' || a > u'9' || b < u'0' || b > u'9' || c < u'0' || c > u'9')
        return -1;
    return (a - u'0') * 100 + (b - u'0') * 10 + (c - u'0');
}

// Stable ascending order of texts by character code (UTF-16 code units, a
// shorter text before a longer one that begins with it), as the log sorts
// its columns. Returns the positions of texts(0..n-1) in sorted order.
template<typename TextAt>
std::vector<uint32_t> stableTextOrder(size_t n, TextAt textAt)
{
    // A column of three-digit numbers (the PRG column) is ordered by
    // counting: for such texts the order by character code is that of
    // their values.
    {
        std::vector<uint16_t> values(n);
        bool digits = true;
        for (size_t i = 0; i < n && digits; ++i) {
            const int v = threeDigitValue(QStringView(textAt(i)));
            digits = v >= 0;
            values[i] = uint16_t(v);
        }
        if (digits) {
            std::vector<uint32_t> start(1001, 0);
            for (uint16_t v : values)
                ++start[size_t(v) + 1];
            for (size_t v = 1; v < start.size(); ++v)
                start[v] += start[v - 1];
            std::vector<uint32_t> order(n);
            for (size_t i = 0; i < n; ++i)
                order[start[values[i]]++] = uint32_t(i);
            return order;
        }
    }

    // Each text is compared by packed copies of its first eight code units
    // first, which settle most comparisons without reaching into the texts;
    // equal texts keep their order by their positions, which makes the
    // (quicker) unstable sort stable.
    struct Key {
        uint64_t head;
        uint64_t next;
        uint32_t length;
        uint32_t index;
        const char16_t *units;
    };
    std::vector<Key> keys(n);
    for (size_t i = 0; i < n; ++i) {
        const QStringView text(textAt(i));
        const qsizetype size = text.size();
        const char16_t *units = text.utf16();
        uint64_t head = 0;
        uint64_t next = 0;
        for (qsizetype k = 0; k < 4; ++k)
            head = (head << 16) | (k < size ? units[k] : 0u);
        for (qsizetype k = 4; k < 8; ++k)
            next = (next << 16) | (k < size ? units[k] : 0u);
        keys[i] = {head, next, uint32_t(std::min<qsizetype>(size, UINT32_MAX)), uint32_t(i), units};
    }
    std::sort(keys.begin(), keys.end(), [](const Key &a, const Key &b) {
        if (a.head != b.head)
            return a.head < b.head;
        if (a.next != b.next)
            return a.next < b.next;
        if (a.length != b.length || a.length > 8) {
            // The first eight units are equal (a shorter text is padded with
            // zeros, which a longer one may hold too).
            const int c = QStringView(a.units, a.length).compare(QStringView(b.units, b.length), Qt::CaseSensitive);
            if (c != 0)
                return c < 0;
        }
        return a.index < b.index;
    });
    std::vector<uint32_t> order(n);
    for (size_t i = 0; i < n; ++i)
        order[i] = keys[i].index;
    return order;
}

// Puts the elements of items in the given order (items[k] becomes the old
// items[order[k]]) in place, moving each element once along the cycles of
// the permutation instead of building a second array.
template<typename T, typename Alloc>
void applyOrder(std::vector<T, Alloc> &items, const std::vector<uint32_t> &order)
{
    std::vector<bool> done(order.size(), false);
    for (size_t start = 0; start < order.size(); ++start) {
        if (done[start] || order[start] == start) {
            continue;
        }
        T held = std::move(items[start]);
        size_t at = start;
        while (order[at] != start) {
            items[at] = std::move(items[order[at]]);
            done[at] = true;
            at = order[at];
        }
        items[at] = std::move(held);
        done[at] = true;
    }
}
