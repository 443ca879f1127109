// SPDX-License-Identifier: GPL-3.0-or-later
#include "TextOrder.h"

#include <array>
#include <bit>
#include <memory>
#include <utility>

namespace TextOrder {

namespace {

// The room a sort of many texts takes is asked for as a block of large
// pages: small pages fresh from the system cost more to fill than the sort
// costs.
std::size_t roomFor(std::size_t bytes)
{
    constexpr std::size_t kMedium = std::size_t(256) << 10;
    return bytes >= kMedium ? std::max(bytes, LargeBlock::kLargePage) : bytes;
}

// A row's key and its number side by side; when both fit in one word, the
// word is the key shifted up and the number in the low bits.
struct Wide {
    uint64_t key;
    uint32_t index;
};

template<typename Item>
struct Access;
template<>
struct Access<uint64_t> {
    int shift;
    uint64_t key(uint64_t item) const { return item >> shift; }
    uint32_t row(uint64_t item) const { return uint32_t(item & ((uint64_t(1) << shift) - 1)); }
};
template<>
struct Access<Wide> {
    uint64_t key(const Wide &item) const { return item.key; }
    uint32_t row(const Wide &item) const { return item.index; }
};

// Sorts items by the low bits bits of their keys, keeping the order of
// equal keys: one counting pass for every digit, the lowest digit first.
template<typename Item>
void sortByKeys(Item *items, Item *spare, std::size_t n, int bits, Access<Item> access)
{
    if (bits == 0 || n < 2)
        return;
    const int passes = (bits + 10) / 11;
    const int digit = (bits + passes - 1) / passes;
    const std::size_t buckets = std::size_t(1) << digit;
    const uint64_t mask = buckets - 1;
    std::vector<uint32_t> counts(std::size_t(passes) * buckets, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const uint64_t key = access.key(items[i]);
        for (int pass = 0; pass < passes; ++pass)
            ++counts[std::size_t(pass) * buckets + ((key >> (pass * digit)) & mask)];
    }
    Item *from = items;
    Item *to = spare;
    for (int pass = 0; pass < passes; ++pass) {
        uint32_t *const start = counts.data() + std::size_t(pass) * buckets;
        const int shift = pass * digit;
        // A digit every key has alike moves nothing.
        if (start[(access.key(from[0]) >> shift) & mask] == n)
            continue;
        uint32_t sum = 0;
        for (std::size_t b = 0; b < buckets; ++b)
            sum += std::exchange(start[b], sum);
        for (std::size_t i = 0; i < n; ++i)
            to[start[(access.key(from[i]) >> shift) & mask]++] = from[i];
        std::swap(from, to);
    }
    if (from != items)
        std::copy_n(from, n, items);
}

// Rows of equal keys whose texts go on past what the keys hold are set in
// order by their whole texts; equal texts keep their order.
template<typename Item>
void orderTies(Item *items, std::size_t n, Access<Item> access, const std::function<int(uint32_t, uint32_t)> &compare)
{
    for (std::size_t first = 0; first < n;) {
        std::size_t end = first + 1;
        while (end < n && access.key(items[end]) == access.key(items[first]))
            ++end;
        if (end - first > 1) {
            // Often they are the same text (a comment many QSOs share).
            const uint32_t a = access.row(items[first]);
            const bool alike = std::all_of(items + first + 1, items + end,
                                           [&](const Item &item) { return compare(a, access.row(item)) == 0; });
            if (!alike) {
                std::stable_sort(items + first, items + end, [&](const Item &x, const Item &y) {
                    return compare(access.row(x), access.row(y)) < 0;
                });
            }
        }
        first = end;
    }
}

template<typename Item>
std::vector<uint32_t> rowsInOrder(Item *items, Item *spare, std::size_t n, int keyBits, Access<Item> access,
                                  bool tiesToOrder, const std::function<int(uint32_t, uint32_t)> &compare)
{
    sortByKeys(items, spare, n, keyBits, access);
    if (tiesToOrder)
        orderTies(items, n, access, compare);
    std::vector<uint32_t> result(n);
    for (std::size_t i = 0; i < n; ++i)
        result[i] = access.row(items[i]);
    return result;
}

} // namespace

Keys::Keys(const Places &places)
    : mRank(new uint32_t[kPlaces * kUnits])
{
    for (int place = 0; place < kPlaces; ++place) {
        uint32_t next = (places.mEnded >> place) & 1u;
        for (std::size_t word = 0; word < Places::kWords; ++word) {
            for (uint64_t set = places.mSeen[std::size_t(place) * Places::kWords + word]; set != 0; set &= set - 1)
                mRank[std::size_t(place) * kUnits + word * 64 + std::size_t(std::countr_zero(set))] = next++;
        }
        const int width = next <= 1 ? 0 : int(std::bit_width(next - 1));
        if (mKeyBits + width > 64)
            break;
        mBits[std::size_t(place)] = width;
        mKeyBits += width;
        mKeyed = place + 1;
    }
    mLonger = places.mLongest > mKeyed;
}

LargeBlock::Buffer keyRoom(std::size_t count)
{
    return LargeBlock::Buffer(roomFor(count * sizeof(uint64_t)));
}

std::vector<uint32_t> rowsByKeys(const uint64_t *slotKeys, std::size_t rows, const uint32_t *rowSlots,
                                 const Keys &keys, const std::function<int(uint32_t, uint32_t)> &compare)
{
    const std::size_t n = rows;
    if (n == 0)
        return {};
    const auto keyOfRow = [&](std::size_t row) {
        // Rows an earlier sort has scattered find their keys all over.
        if (rowSlots && row + 16 < n)
            __builtin_prefetch(slotKeys + rowSlots[row + 16]);
        return slotKeys[rowSlots ? rowSlots[row] : row];
    };
    const LargeBlock::Buffer room(roomFor(n * 2 * sizeof(Wide)));
    const int rowBits = int(std::bit_width(n - 1));
    if (keys.bits() + rowBits <= 64) {
        auto *const items = reinterpret_cast<uint64_t *>(room.data());
        for (std::size_t row = 0; row < n; ++row)
            items[row] = keyOfRow(row) << rowBits | row;
        return rowsInOrder(items, items + n, n, keys.bits(), Access<uint64_t>{rowBits}, keys.longer(), compare);
    }
    auto *const items = reinterpret_cast<Wide *>(room.data());
    for (std::size_t row = 0; row < n; ++row)
        items[row] = {keyOfRow(row), uint32_t(row)};
    return rowsInOrder(items, items + n, n, keys.bits(), Access<Wide>{}, keys.longer(), compare);
}

} // namespace TextOrder
