#pragma once

#include <QString>

#include <algorithm>
#include <cstdint>
#include <vector>

// Stable ascending order of texts by character code (UTF-16 code units, a
// shorter text before a longer one that begins with it), as the log sorts
// its columns. Returns the positions of texts(0..n-1) in sorted order.
//
// Each text is compared by a packed copy of its first four code units first,
// which settles most comparisons without reaching into the texts.
template<typename TextAt>
std::vector<uint32_t> stableTextOrder(size_t n, TextAt textAt)
{
    struct Key {
        uint64_t head;
        uint32_t length;
        uint32_t index;
        const QString *text;
    };
    std::vector<Key> keys(n);
    for (size_t i = 0; i < n; ++i) {
        const QString &text = textAt(i);
        uint64_t head = 0;
        for (qsizetype k = 0; k < 4; ++k)
            head = (head << 16) | (k < text.size() ? text.at(k).unicode() : 0u);
        keys[i] = {head, uint32_t(std::min<qsizetype>(text.size(), UINT32_MAX)), uint32_t(i), &text};
    }
    std::stable_sort(keys.begin(), keys.end(), [](const Key &a, const Key &b) {
        if (a.head != b.head)
            return a.head < b.head;
        if (a.length <= 4 && b.length <= 4 && a.length == b.length)
            return false;
        return QString::compare(*a.text, *b.text, Qt::CaseSensitive) < 0;
    });
    std::vector<uint32_t> order(n);
    for (size_t i = 0; i < n; ++i)
        order[i] = keys[i].index;
    return order;
}
