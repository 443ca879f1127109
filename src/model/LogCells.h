// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/LargeBlock.h"
#include "model/QsoColumns.h"

#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

// The QSO rows of a log, held as its file holds them: the texts of the
// cells one after another in one large block of UTF-16, each cell an offset
// and a length into it, column by column. A QString is made only for a
// cell that is shown, edited or written. The rows have an order of their
// own: a sort or a deletion changes that order, never the cells.
//
// A copy is cheap (the cells are shared until either copy changes), so a
// copy can go to another thread or into the undo history as it is. The
// views at() gives are valid until these cells change.
class LogCells
{
    struct Ref {
        uint32_t offset = 0;
        uint32_t length = 0;
    };
    // Code units in one block, appended to, never moved within.
    class Units
    {
    public:
        Units() = default;
        Units(const Units &other);
        Units &operator=(const Units &) = delete;
        Units(Units &&) noexcept = default;
        Units &operator=(Units &&) noexcept = default;
        const char16_t *data() const { return reinterpret_cast<const char16_t *>(mBlock.data()); }
        std::size_t size() const { return mSize; }
        void reserve(std::size_t units);
        // Room for units more; returns where they go.
        char16_t *grow(std::size_t units);

    private:
        LargeBlock::Buffer mBlock;
        std::size_t mSize = 0;
    };
    // The refs of every column in one block, column c from c * capacity on:
    // a log of many rows takes a few large pages instead of a column's
    // worth of small ones each.
    class RefColumns
    {
    public:
        RefColumns() = default;
        RefColumns(const RefColumns &other);
        RefColumns &operator=(const RefColumns &) = delete;
        Ref *operator[](std::size_t col) { return base() + col * mCapacity; }
        const Ref *operator[](std::size_t col) const { return base() + col * mCapacity; }
        std::size_t rows() const { return mRows; }
        // Room for rows rows in every column.
        void reserve(std::size_t rows);
        // rows rows; rows added are empty cells.
        void resize(std::size_t rows);
        // A row of empty cells more; returns where it is.
        std::size_t addRow();
        // Moves the columns together and gives the room beyond them back
        // to the system.
        void squeeze();

    private:
        Ref *base() const { return reinterpret_cast<Ref *>(mBlock.data()); }
        LargeBlock::Buffer mBlock;
        std::size_t mCapacity = 0;
        std::size_t mRows = 0;
    };
    struct Store {
        Units text;
        RefColumns refs;
        // Texts added lately to each column, by a hash of their units: a
        // cell that repeats one of them (a log name, a date, a mode) refers
        // to the same text instead of adding it again.
        static constexpr std::size_t kRecent = 512;
        std::array<std::array<Ref, kRecent>, QsoColumns::Count> recent{};
        Ref add(QStringView units);
        Ref addShared(int col, QStringView units);
    };

public:
    using Row = std::array<QString, QsoColumns::Count>;
    static constexpr int ColumnCount = QsoColumns::Count;

    LogCells();
    // Rows made one by one (a few: a server's answer, a test).
    LogCells(std::initializer_list<Row> rows);
    LogCells(const std::vector<Row> &rows);

    int size() const { return int(mOrder.size()); }
    bool empty() const { return mOrder.empty(); }

    // Row row (0-based, in the rows' order), column col; both must exist.
    QStringView at(int col, int row) const
    {
        const Ref ref = mStore->refs[std::size_t(col)][mOrder[std::size_t(row)]];
        return QStringView(mStore->text.data() + ref.offset, qsizetype(ref.length));
    }
    QString text(int col, int row) const { return at(col, row).toString(); }
    Row row(int row) const;
    // Every row as texts.
    std::vector<Row> rows() const;

    // sameAsLast: columns (one bit each) known to hold the texts of the row
    // stored last, which a reader can tell without a look-up.
    void append(const Row &values, unsigned sameAsLast = 0);
    // The same from views of texts kept elsewhere (a reader's), copied in.
    using RowView = std::array<QStringView, QsoColumns::Count>;
    void append(const RowView &values, unsigned sameAsLast = 0);
    // Puts a row in at row (0..size()); the rows from there on move down one.
    void insert(int row, const Row &values);
    // Takes a row out; the rows below move up one.
    Row take(int row);
    void setRow(int row, const Row &values);
    void setText(int col, int row, QStringView text);
    // Appends the rows of other after these.
    void append(const LogCells &other);
    void clear();
    // Room for rows more rows and units more code units of text.
    void reserve(int rows, qsizetype units);
    // Gives back the room the rows took ahead while they were appended one
    // by one (a reader calls it when it has read the last one).
    void squeeze();

    // Puts the rows into a new order: row k becomes the row that was at
    // order[k] (a permutation of 0..size()-1). Only the order changes.
    void permute(const std::vector<uint32_t> &order);
    // When the rows' order has scattered them (after a sort), stores the
    // cells again in that order, their texts too, so that reading the rows
    // one after another reads memory front to back. A reader of every row
    // (a writer of a file, an upload, a scan) is quicker by far after it;
    // when nothing is scattered it costs nothing. Copies keep theirs.
    void layOut();
    // The rows in ascending order of their texts in column col, as
    // LogTable sorts them (see stableTextOrder): element k is the row that
    // comes k-th. Quick also when an earlier sort has scattered the rows.
    std::vector<uint32_t> sortOrder(int col) const;

    // The same texts in the same order.
    bool operator==(const LogCells &other) const;
    bool operator!=(const LogCells &other) const { return !(*this == other); }

    // Cells set one by one, in any order, as a reader of a file finds them;
    // every cell is empty at first.
    class Builder
    {
    public:
        // units: how many code units the texts take at most (a bound: room
        // never used costs nothing until touched).
        Builder(int rows, qsizetype units);
        Builder() : Builder(0, 0) {}
        // Sets a cell from little-endian UTF-16 bytes.
        void setFromLittleEndian(int col, int row, const char *bytes, qsizetype units);
        void set(int col, int row, QStringView text);
        QStringView at(int col, int row) const;
        int rows() const { return mRows; }
        // The rows first..first+count-1, in that order; the builder is spent.
        LogCells take(int first, int count);

    private:
        std::shared_ptr<Store> mStore;
        int mRows;
    };

private:
    // Makes the cells this copy's own before a change, and drops texts no
    // row refers to once they have grown large.
    Store &own();
    template<typename Values>
    uint32_t addStored(const Values &values, unsigned sameAsLast = 0);
    void compact();
    // Stores the cells again in the rows' order.
    void layOutInOrder();

    std::shared_ptr<Store> mStore;
    // Row k of the rows' order is stored at mOrder[k].
    std::vector<uint32_t> mOrder;
    // Code units of text no row of this copy refers to any more.
    std::size_t mGarbage = 0;
    // Whether a new order has scattered the rows over the cells.
    bool mScattered = false;
};
