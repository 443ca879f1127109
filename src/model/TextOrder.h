// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/LargeBlock.h"

#include <QString>
#include <QStringView>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

// Stable ascending order of texts by character code (UTF-16 code units, a
// shorter text before a longer one that begins with it), as the log sorts
// its columns.
//
// A text's key is, place by place over its first eight units, the rank of
// its unit among the units the texts have at that place (a text that has
// ended there ranks first), in as few bits as those ranks need. The keys
// compare as the texts' beginnings do, and the texts of a column have few
// distinct units at each place, so a whole column's keys fit in a word and
// are sorted by counting. Texts the keys leave tied that go on past the
// places keyed are compared whole.
namespace TextOrder {

constexpr int kPlaces = 8;
// The values of a UTF-16 code unit.
constexpr std::size_t kUnits = 65536;
// From this many texts on, two threads go through them.
constexpr std::size_t kHalves = 65536;

// The units met at each place, while the texts are gone through once.
class Places
{
public:
    Places() : mSeen(kPlaces * kWords, 0) {}
    void see(QStringView text)
    {
        const int places = int(std::min<qsizetype>(text.size(), kPlaces));
        for (int place = 0; place < places; ++place) {
            const unsigned unit = text[place].unicode();
            mSeen[std::size_t(place) * kWords + unit / 64] |= uint64_t(1) << (unit % 64);
        }
        mEnded |= (0xFFu << places) & 0xFFu;
        mLongest = std::max(mLongest, text.size());
    }
    // What other saw too.
    void add(const Places &other)
    {
        for (std::size_t i = 0; i < mSeen.size(); ++i)
            mSeen[i] |= other.mSeen[i];
        mEnded |= other.mEnded;
        mLongest = std::max(mLongest, other.mLongest);
    }

private:
    friend class Keys;
    static constexpr std::size_t kWords = kUnits / 64;
    // A bit for every unit met at each place; a bit for every place some
    // text ends before; the length of the longest text.
    std::vector<uint64_t> mSeen;
    unsigned mEnded = 0;
    qsizetype mLongest = 0;
};

// The keys of texts whose units were all seen by places.
class Keys
{
public:
    explicit Keys(const Places &places);
    uint64_t of(QStringView text) const
    {
        const int places = int(std::min<qsizetype>(text.size(), kPlaces));
        uint64_t key = 0;
        for (int place = 0; place < mKeyed; ++place) {
            const uint64_t value = place < places ? mRank[std::size_t(place) * kUnits + text[place].unicode()] : 0;
            key = (key << mBits[std::size_t(place)]) | value;
        }
        return key;
    }
    int bits() const { return mKeyBits; }
    // Whether some text goes on past the places keyed.
    bool longer() const { return mLonger; }

private:
    // Only the entries of units met are written.
    std::unique_ptr<uint32_t[]> mRank;
    std::array<int, kPlaces> mBits{};
    int mKeyed = 0;
    int mKeyBits = 0;
    bool mLonger = false;
};

// The rows in the order of their keys: row k has the key slotKeys[rowSlots[k]]
// (without rowSlots, slotKeys[k]); equal keys keep the rows' order, or,
// when keys.longer(), are put in order by compare(a, b), which compares the
// texts of rows a and b whole (<0, 0, >0).
std::vector<uint32_t> rowsByKeys(const uint64_t *slotKeys, std::size_t rows, const uint32_t *rowSlots,
                                 const Keys &keys, const std::function<int(uint32_t, uint32_t)> &compare);

// Runs work(first, end) over the ranges of 0..count: many items in two
// halves at once, on this thread and another (the memory they are read from
// is what they wait for); few, or when no thread can be started, here.
template<typename Work>
void inHalves(std::size_t count, const Work &work)
{
    const std::size_t half = count >= kHalves ? count / 2 : count;
    std::thread helper;
    if (half < count) {
        try {
            helper = std::thread([&work, half, count] { work(half, count); });
        } catch (const std::system_error &) {
        }
    }
    work(std::size_t(0), half);
    if (helper.joinable())
        helper.join();
    else if (half < count)
        work(half, count);
}

// Room for count keys; many are given large pages (see LargeBlock).
LargeBlock::Buffer keyRoom(std::size_t count);

} // namespace TextOrder

// The order of rows whose texts are kept in slots of their own order
// (as the log keeps its cells): slotText(s) is the text of slot s, rowSlots[k]
// the slot of row k, textOfRow(k) the text of row k. The texts are read slot
// after slot, so that texts an earlier sort left scattered among the rows
// are still read front to back. Returns the rows in sorted order.
template<typename SlotText, typename RowText>
std::vector<uint32_t> stableTextOrder(std::size_t slotCount, SlotText slotText, std::size_t rows,
                                      const uint32_t *rowSlots, RowText textOfRow)
{
    // Each half of the slots has its own places, taken together after.
    TextOrder::Places places[2];
    TextOrder::inHalves(slotCount, [&](std::size_t first, std::size_t end) {
        TextOrder::Places &part = places[first == 0 ? 0 : 1];
        for (std::size_t slot = first; slot < end; ++slot)
            part.see(QStringView(slotText(slot)));
    });
    places[0].add(places[1]);
    const TextOrder::Keys keys(places[0]);
    const LargeBlock::Buffer room = TextOrder::keyRoom(slotCount);
    auto *const slotKeys = reinterpret_cast<uint64_t *>(room.data());
    TextOrder::inHalves(slotCount, [&](std::size_t first, std::size_t end) {
        for (std::size_t slot = first; slot < end; ++slot)
            slotKeys[slot] = keys.of(QStringView(slotText(slot)));
    });
    return TextOrder::rowsByKeys(slotKeys, rows, rowSlots, keys, [&](uint32_t a, uint32_t b) {
        return QStringView(textOfRow(a)).compare(QStringView(textOfRow(b)), Qt::CaseSensitive);
    });
}

// Returns the positions of texts(0..n-1) in sorted order.
template<typename TextAt>
std::vector<uint32_t> stableTextOrder(std::size_t n, TextAt textAt)
{
    return stableTextOrder(n, textAt, n, nullptr, textAt);
}
