// SPDX-License-Identifier: GPL-3.0-or-later
#include "LogDocument.h"

#include <QUndoCommand>

namespace {

// One step of the history. The change is made when the step is recorded;
// redo() makes it again only after an undo.
class LogStep : public QUndoCommand
{
public:
    LogStep(LogDocument &document, const QString &text, bool changesQsos)
        : QUndoCommand(text)
        , mDocument(document)
        , mChangesQsos(changesQsos)
    {
    }
    // A sort moves rows and changes none: it is not saved and is no change
    // for the servers.
    bool changesQsos() const { return mChangesQsos; }

    void redo() final
    {
        if (mDone) {
            mDone = false;
            return;
        }
        apply();
    }
    void undo() final { takeBack(); }

protected:
    virtual void apply() = 0;
    virtual void takeBack() = 0;
    LogTable &table() { return mDocument.table(); }
    LogSession &session() { return mDocument.session(); }

private:
    LogDocument &mDocument;
    bool mChangesQsos;
    bool mDone = true;
};

class StoreStep : public LogStep
{
public:
    StoreStep(LogDocument &document, int row, bool append, LogTable::Row before, LogTable::Row after)
        : LogStep(document,
                  (append ? QStringLiteral("agregar QSO ") : QStringLiteral("actualizar QSO "))
                      + LogDocument::qsoName(after),
                  true)
        , mRow(row)
        , mAppend(append)
        , mBefore(std::move(before))
        , mAfter(std::move(after))
    {
    }

private:
    void apply() override
    {
        table().setRow(mRow, mAfter);
        if (mAppend)
            table().appendEntryRow();
    }
    void takeBack() override
    {
        if (!mAppend) {
            table().setRow(mRow, mBefore);
            return;
        }
        // The QSO goes; the empty entry row below it takes its place.
        table().takeQso(mRow);
        table().setRow(table().entryRow(), mBefore);
    }

    int mRow;
    bool mAppend;
    LogTable::Row mBefore, mAfter;
};

class RenameStep : public LogStep
{
public:
    RenameStep(LogDocument &document, QString oldName, QString newName, std::vector<QString> oldCells)
        : LogStep(document, QStringLiteral("cambiar el nombre del log"), true)
        , mOldName(std::move(oldName))
        , mNewName(std::move(newName))
        , mOldCells(std::move(oldCells))
    {
    }

private:
    void apply() override
    {
        table().updateColumn(LogTable::ColLogName, [this](int, QStringView cell) -> std::optional<QString> {
            if (cell == mNewName)
                return std::nullopt;
            return mNewName;
        });
        session().setLogName(mNewName);
    }
    void takeBack() override
    {
        table().updateColumn(LogTable::ColLogName, [this](int i, QStringView cell) -> std::optional<QString> {
            const QString &old = mOldCells[size_t(i)];
            if (cell == old)
                return std::nullopt;
            return old;
        });
        session().setLogName(mOldName);
    }

    QString mOldName, mNewName;
    std::vector<QString> mOldCells;
};

class DeleteStep : public LogStep
{
public:
    DeleteStep(LogDocument &document, int row, LogTable::Row values)
        : LogStep(document, QStringLiteral("borrar QSO ") + LogDocument::qsoName(values), true)
        , mRow(row)
        , mValues(std::move(values))
    {
    }

private:
    void apply() override { table().takeQso(mRow); }
    void takeBack() override { table().insertQso(mRow, mValues); }

    int mRow;
    LogTable::Row mValues;
};

// The QSO rows as a whole before and after: emptying the log, a merge.
class RowsStep : public LogStep
{
public:
    RowsStep(LogDocument &document, const QString &text, LogCells before, LogCells after)
        : LogStep(document, text, true)
        , mBefore(std::move(before))
        , mAfter(std::move(after))
    {
    }

private:
    void apply() override { table().replaceAll(table().row(0), mAfter); }
    void takeBack() override { table().replaceAll(table().row(0), mBefore); }

    LogCells mBefore, mAfter;
};

class SortStep : public LogStep
{
public:
    SortStep(LogDocument &document, int column, std::vector<uint32_t> order)
        : LogStep(document, QStringLiteral("ordenar por ") + columnName(column), false)
        , mOrder(std::move(order))
    {
    }

private:
    // The names of the menu "Ordenar Por...".
    static QString columnName(int column)
    {
        switch (column) {
        case LogTable::ColOperator:
            return QStringLiteral("Activador");
        case LogTable::ColPrg:
            return QStringLiteral("Prg.");
        case LogTable::ColQrz:
            return QStringLiteral("Qrz");
        default:
            return LogTable::defaultCaptions()[size_t(column)];
        }
    }
    // Sorts one after the other are one step: the order before the first
    // comes back at once, and a log sorted again and again keeps one
    // order of its rows, not one per sort.
    int id() const override { return 1; }
    bool mergeWith(const QUndoCommand *other) override
    {
        const auto *next = static_cast<const SortStep *>(other);
        if (next->mOrder.size() != mOrder.size())
            return false;
        // The row at k came from next->mOrder[k], which came from mOrder[that].
        std::vector<uint32_t> combined(mOrder.size());
        for (size_t k = 0; k < combined.size(); ++k)
            combined[k] = mOrder[next->mOrder[k]];
        mOrder = std::move(combined);
        setText(other->text());
        bool moved = false;
        for (size_t k = 0; k < mOrder.size() && !moved; ++k)
            moved = mOrder[k] != k;
        // Back where the first sort found the rows: no step at all.
        setObsolete(!moved);
        return true;
    }
    void apply() override { table().reorder(mOrder, false); }
    void takeBack() override { table().reorder(mOrder, true); }

    std::vector<uint32_t> mOrder;
};

// Whether a step, or one of the steps it is made of, changed QSOs.
bool changesQsos(const QUndoCommand *command)
{
    if (const auto *step = dynamic_cast<const LogStep *>(command))
        return step->changesQsos();
    for (int i = 0; i < command->childCount(); ++i) {
        if (changesQsos(command->child(i)))
            return true;
    }
    return false;
}

} // namespace

LogDocument::LogDocument(DivisionCounter countDivisions, QObject *parent)
    : LogDocument(std::move(countDivisions), DivisionKey(), parent)
{
}

LogDocument::LogDocument(DivisionCounter countDivisions, DivisionKey key, QObject *parent)
    : QObject(parent)
    , mTable(new LogTable(this))
    , mCountDivisions(std::move(countDivisions))
    , mDivisionKey(std::move(key))
{
    connect(mTable, &QAbstractItemModel::modelReset, this, &LogDocument::tableChangedElsewhere);
    connect(mTable, &QAbstractItemModel::layoutChanged, this, &LogDocument::tableChangedElsewhere);
    connect(mTable, &QAbstractItemModel::rowsInserted, this, &LogDocument::tableChangedElsewhere);
    connect(mTable, &QAbstractItemModel::rowsRemoved, this, &LogDocument::tableChangedElsewhere);
    connect(mTable, &QAbstractItemModel::dataChanged, this, &LogDocument::tableChangedElsewhere);
    // The captions stand in the header row from the start.
    mTable->setRow(0, LogTable::defaultCaptions());
    // Far more steps than a session takes back; a bound all the same for
    // the rows that deleted and emptied steps keep.
    mHistory.setUndoLimit(1000);
}

LogDocument::~LogDocument()
{
    // The steps refer to the table: they go first.
    mHistory.clear();
}

QString LogDocument::qsoName(const LogTable::Row &row)
{
    const QString &prg = row[LogTable::ColPrg];
    return prg.isEmpty() ? row[LogTable::ColQrz] : prg;
}

void LogDocument::clearLogTable()
{
    mHistory.clear();
    mTable->clear();
    // The next PRG of the emptied log must not follow the QSOs it had.
    mPrgIndex.rebuild(*mTable);
    emit logCleared();
}

void LogDocument::tableChangedElsewhere()
{
    if (mOwnChange)
        return;
    mCountsValid = false;
    mPrgIndexCurrent = false;
}

void LogDocument::computeNextPrg()
{
    if (mPrgIndexCurrent && mLastAddPending && mPrgIndex.sorted()) {
        // Only a QSO was added since: it joins the index in its place.
        mPrgIndex.addLastSorted(*mTable);
    } else {
        mTable->layOutQsos();
        mPrgIndex.rebuild(*mTable);
        mPrgIndex.sort();
    }
    mPrgIndexCurrent = true;
    mLastAddPending = false;
    emit nextPrgComputed(mPrgIndex.nextPrg());
}

void LogDocument::countQrz(QStringView qrz, int by)
{
    if (!mCountsValid)
        return;
    const std::optional<uint64_t> key = mDivisionKey(qrz);
    if (!key)
        return;
    int &count = mDivisionQsos[*key];
    count += by;
    if (count <= 0)
        mDivisionQsos.erase(*key);
}

void LogDocument::countAllDivisions()
{
    mDivisionQsos.clear();
    const LogCells &qsos = mTable->qsos();
    for (int row = 0; row < qsos.size(); ++row) {
        if (const std::optional<uint64_t> key = mDivisionKey(qsos.at(LogTable::ColQrz, row)))
            ++mDivisionQsos[*key];
    }
    mCountsValid = true;
}

void LogDocument::recountDivisions()
{
    int count = 0;
    if (mDivisionKey) {
        if (!mCountsValid)
            countAllDivisions();
        count = int(mDivisionQsos.size());
    } else if (mCountDivisions) {
        count = mCountDivisions(mTable->qsos());
    }
    mSession.setDivisionCount(QString::number(count));
}

int LogDocument::qsosInDivision(QStringView qrz)
{
    if (!mDivisionKey)
        return 0;
    if (!mCountsValid)
        countAllDivisions();
    const std::optional<uint64_t> key = mDivisionKey(qrz);
    if (!key)
        return 0;
    const auto found = mDivisionQsos.find(*key);
    return found == mDivisionQsos.end() ? 0 : found->second;
}

int LogDocument::sortLogTable(int column, int follow)
{
    std::vector<uint32_t> order;
    const int moved = mTable->sortByColumn(column, follow, &order);
    if (!order.empty())
        mHistory.push(new SortStep(*this, column, std::move(order)));
    return moved;
}

int LogDocument::storeQso(int row, const LogTable::Row &values)
{
    const bool append = row == mTable->entryRow();
    if (!append && !mTable->isDataRow(row))
        return 0;
    LogTable::Row before = mTable->row(row);
    const QString qrzBefore = before[LogTable::ColQrz];
    mOwnChange = true;
    mTable->setRow(row, values);
    if (append)
        mTable->appendEntryRow();
    mHistory.push(new StoreStep(*this, row, append, std::move(before), values));
    mOwnChange = false;
    if (!append)
        countQrz(qrzBefore, -1);
    countQrz(values[LogTable::ColQrz], +1);
    // An added QSO joins the PRG index by itself; a changed one may have
    // moved in it.
    if (append && !mLastAddPending) {
        mLastAddPending = mPrgIndexCurrent;
    } else {
        mPrgIndexCurrent = false;
        mLastAddPending = false;
    }
    return row;
}

void LogDocument::renameLog(const QString &logName, const QString &previousName)
{
    std::vector<QString> oldCells = mTable->column(LogTable::ColLogName);
    auto *step = new RenameStep(*this, previousName, logName, std::move(oldCells));
    mTable->updateColumn(LogTable::ColLogName, [&logName](int, QStringView cell) -> std::optional<QString> {
        if (cell == logName)
            return std::nullopt;
        return logName;
    });
    mHistory.push(step);
}

void LogDocument::deleteQso(int row)
{
    if (!mTable->isDataRow(row))
        return;
    mOwnChange = true;
    LogTable::Row values = mTable->takeQso(row);
    const QString qrz = values[LogTable::ColQrz];
    mHistory.push(new DeleteStep(*this, row, std::move(values)));
    mOwnChange = false;
    countQrz(qrz, -1);
    mPrgIndexCurrent = false;
}

void LogDocument::emptyLog()
{
    LogCells before = mTable->qsos();
    mTable->clear();
    mHistory.push(new RowsStep(*this, QStringLiteral("vaciar el log"), std::move(before), LogCells()));
}

void LogDocument::replaceQsos(LogCells rows, const QString &text)
{
    LogCells before = mTable->qsos();
    LogCells after = rows;
    mTable->replaceAll(mTable->row(0), std::move(rows));
    mHistory.push(new RowsStep(*this, text, std::move(before), std::move(after)));
}

void LogDocument::undo()
{
    if (!mHistory.canUndo())
        return;
    const bool changedQsos = changesQsos(mHistory.command(mHistory.index() - 1));
    mHistory.undo();
    afterHistoryStep(changedQsos);
}

void LogDocument::redo()
{
    if (!mHistory.canRedo())
        return;
    const bool changedQsos = changesQsos(mHistory.command(mHistory.index()));
    mHistory.redo();
    afterHistoryStep(changedQsos);
}

void LogDocument::afterHistoryStep(bool changedQsos)
{
    // As after an add: counters, index and divisions true to the rows,
    // counted before the save so that the file carries them; then the
    // window readies the entry row, and the log is saved.
    if (changedQsos)
        mSession.setUnsentChanges(true);
    mSession.setQsoCount(mTable->qsoCount());
    // The index and the count read every row, and so does the save that
    // follows.
    mTable->layOutQsos();
    mPrgIndex.rebuild(*mTable);
    mPrgIndex.sort();
    recountDivisions();
    emit historyStepped();
    if (!changedQsos)
        return;
    if (mSaver)
        mSaver();
    mSession.setUploadMode(QStringLiteral("1"));
}
