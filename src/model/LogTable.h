// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/LogCells.h"
#include "model/QsoColumns.h"

#include <QAbstractTableModel>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <vector>

// The log: the one model of every QSO the program holds.
//
// Rows are numbered as the program talks about them: row 0 is the header
// row with the column captions, rows 1..qsoCount() are QSOs and the last row,
// entryRow(), is the row a new QSO is typed into. totalRows() is therefore
// qsoCount() + 2. The Qt model shows rows 1..entryRow() (model row r is log
// row r + 1) and row 0 as the horizontal header.
class LogTable : public QAbstractTableModel
{
    Q_OBJECT
public:
    // The columns of QsoColumns, under the table's names.
    enum Column {
        ColLogName = QsoColumns::LogName,
        ColOperator = QsoColumns::Operator,
        ColPrg = QsoColumns::Prg,
        ColQrz = QsoColumns::Qrz,
        ColQra = QsoColumns::Qra,
        ColDate = QsoColumns::Date,
        ColTime = QsoColumns::Time,
        ColQrg = QsoColumns::Qrg,
        ColMode = QsoColumns::Mode,
        ColQsa = QsoColumns::Qsa,
        ColQslRcv = QsoColumns::QslReceived,
        ColQslSent = QsoColumns::QslSent,
        ColComment = QsoColumns::Comment,
        ColumnCount = QsoColumns::Count
    };
    using Row = LogCells::Row;

    explicit LogTable(QObject *parent = nullptr);

    static const Row &defaultCaptions();
    static const std::array<int, ColumnCount> &columnWidths();

    int totalRows() const { return mQsos.size() + 2; }
    int qsoCount() const { return mQsos.size(); }
    int entryRow() const { return mQsos.size() + 1; }
    bool isDataRow(int row) const { return row >= 1 && row <= qsoCount(); }

    QString cell(int col, int row) const;
    // The same text without a copy; valid until the table changes.
    QStringView cellView(int col, int row) const;
    void setCell(int col, int row, const QString &text);
    Row row(int row) const;
    void setRow(int row, const Row &values);

    // The QSO rows, without header and entry row, in the table's order; a
    // copy is cheap and stays as it is when the table changes.
    const LogCells &qsos() const { return mQsos; }
    // Lays the QSOs out in the table's order once a sort has scattered
    // them; a reader of every row asks for it first (see LogCells::layOut).
    void layOutQsos() { mQsos.layOut(); }

    // Scans by prefix (letter case ignored, a cell at least as long as the
    // text). Rows first..last are walked in the direction of step (+1 or
    // -1); rows with an empty cell are passed over. Returns the first
    // matching row, or 0.
    // A scan first lays the rows out when a sort has scattered them.
    int findPrefix(int col, QStringView text, int first, int last, int step);
    // Rows 1..entryRow() other than exceptRow whose cell begins with text
    // (an empty text begins every cell).
    int countPrefix(int col, QStringView text, int exceptRow = -1);
    // The QRZ search: findPrefix of the call as typed and of the form a
    // store writes it in (30AB12 is logged as 30AB012), the nearer hit in
    // the direction of step.
    int findCall(const QString &typed, int first, int last, int step);
    bool hasPrefix(int col, QStringView text);
    // QSO rows other than exceptRow whose QRZ is exactly qrz: how many, and
    // the latest of them by date and time (0 when none).
    struct Worked {
        int count = 0;
        int latestRow = 0;
    };
    Worked worked(QStringView qrz, int exceptRow = -1);
    // The same over the QSO rows from firstRow on, going on from what the
    // rows before gave (seed): an answer kept up to date as QSOs are added.
    Worked workedFrom(QStringView qrz, int exceptRow, int firstRow, Worked seed);
    // hasPrefix over the rows from firstRow on.
    bool hasPrefixFrom(int col, QStringView text, int firstRow);
    // One column of the QSO rows.
    std::vector<QString> column(int col) const;

    // Lets change edit every QSO row (it returns whether it changed
    // the row); the view hears of all changes at once. Returns the last
    // changed row, 0 when none changed.
    int updateDataRows(const std::function<bool(Row &)> &change);
    // The same for one column: change gives a QSO row's (0-based) new text
    // for the cell, or nothing to leave it.
    int updateColumn(int col, const std::function<std::optional<QString>(int, QStringView)> &change);

    // Adds an empty row at the end: the old entry row becomes the last QSO.
    void appendEntryRow();
    // Removes every QSO and empties the entry row.
    void clear();
    // Replaces the whole table: captions, QSO rows and an entry row whose
    // content is given (a loaded file may carry one).
    void replaceAll(const Row &captions, LogCells qsos, const Row &entry = Row());
    // Stable ascending sort of the QSO rows by one column, comparing the
    // cells by character code; the entry row is emptied. Only the rows'
    // order changes, not where their cells are kept. Returns the row
    // that QSO row follow has moved to (0 when follow is no QSO row). When
    // order is given it receives, for each QSO place after the sort, the
    // place (0-based) its row came from; it stays empty when no row moved.
    int sortByColumn(int col, int follow = 0, std::vector<uint32_t> *order = nullptr);
    // Puts the QSO rows into an order that sortByColumn reported, or back
    // out of it (inverse).
    void reorder(const std::vector<uint32_t> &order, bool inverse);
    // A QSO row put in at row (1..entryRow()); the rows from there on move
    // down one.
    void insertQso(int row, const Row &values);
    // Takes QSO row row out of the log; the rows below move up one.
    Row takeQso(int row);

    // QAbstractTableModel
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    Row mCaptions;
    // mQsos.row(i) is log row i + 1.
    LogCells mQsos;
    Row mEntry;
};
