// SPDX-License-Identifier: GPL-3.0-or-later
#include "EntryRow.h"

#include "Clock.h"
#include "CommonTexts.h"
#include "LogDocument.h"

#include <algorithm>

using EntryRules::Field;

EntryRow::EntryRow(LogDocument &document, EntryPanel &panel, const Clock &clock, DivisionLookup division,
                   QString noDivisionText, QObject *parent)
    : QObject(parent)
    , mDocument(document)
    , mTable(document.table())
    , mSession(document.session())
    , mPrgIndex(document.prgIndex())
    , mPanel(panel)
    , mClock(clock)
    , mDivision(std::move(division))
    , mNoDivisionText(std::move(noDivisionText))
{
    // A QSO added is the entry row filled (its data changed) and a new
    // entry row below it; anything else drops the kept answers.
    connect(&mTable, &QAbstractItemModel::rowsInserted, this, &EntryRow::qsoAdded);
    connect(&mTable, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &from, const QModelIndex &to) {
                if (from.row() != to.row() || from.row() + 1 != mTable.entryRow()) {
                    tableRowsChanged();
                    return;
                }
                // The entry row filled: the prefix check went over it while
                // it was empty, and goes over it again.
                if (mPrefixAnswer)
                    mPrefixAnswer->rows = std::min(mPrefixAnswer->rows, mTable.entryRow() - 1);
            });
    connect(&mTable, &QAbstractItemModel::rowsRemoved, this, &EntryRow::tableRowsChanged);
    connect(&mTable, &QAbstractItemModel::layoutChanged, this, &EntryRow::tableRowsChanged);
    connect(&mTable, &QAbstractItemModel::modelReset, this, &EntryRow::tableRowsChanged);
    connect(&mTable, &QAbstractItemModel::modelAboutToBeReset, this, &EntryRow::tableAboutToReset);
    connect(&mTable, &QAbstractItemModel::modelReset, this, &EntryRow::tableReset);
    // A new log takes the place of the one shown: a new name was meant for
    // the log that is going, and the next PRG starts again.
    connect(&mDocument, &LogDocument::logCleared, this, [this] {
        leaveRenameMode();
        setPrg(EntryRules::firstPrg);
    });
    connect(&mDocument, &LogDocument::nextPrgComputed, this, &EntryRow::setPrg);
    connect(&mDocument, &LogDocument::historyStepped, this, &EntryRow::historyStepped);
}

// ---------------------------------------------------------------- the fields

void EntryRow::change(const std::function<void(EntryFields &)> &edit)
{
    EntryFields f = mPanel.fields();
    edit(f);
    mPanel.show(f);
}

void EntryRow::setPrg(const QString &prg)
{
    change([&](EntryFields &f) { f.prg = prg; });
}

void EntryRow::clearQslBoxes()
{
    change([](EntryFields &f) { f.qslReceived = f.qslSent = false; });
}

// ---------------------------------------------------------------- current row

bool EntryRow::onEntryRow() const
{
    return mCurrentRow == mTable.entryRow();
}

bool EntryRow::showsStoredQso() const
{
    return mTable.isDataRow(mCurrentRow);
}

QString EntryRow::editingText() const
{
    if (!showsStoredQso())
        return {};
    return QStringLiteral("Editando QSO %1 (Esc: nuevo QSO)").arg(mTable.cell(LogTable::ColPrg, mCurrentRow));
}

void EntryRow::setCurrentRow(int row)
{
    if (row < 1 || row > mTable.entryRow() || row == mCurrentRow) {
        if (mCurrentRow < 1 || mCurrentRow > mTable.entryRow())
            mCurrentRow = mTable.entryRow();
        emit currentRowShown(mCurrentRow, false);
        return;
    }
    mCurrentRow = row;
    emit currentRowShown(mCurrentRow, true);
    selectRow();
}

void EntryRow::clickRow(int row)
{
    if (row < 1 || row > mTable.entryRow())
        return;
    mCurrentRow = row;
    emit currentRowShown(mCurrentRow, false);
    selectRow();
}

void EntryRow::viewMovedTo(int row)
{
    if (row == mCurrentRow || row < 1 || row > mTable.entryRow())
        return;
    mCurrentRow = row;
    selectRow();
}

void EntryRow::selectEntryRow()
{
    mCurrentRow = mTable.entryRow();
    emit currentRowShown(mCurrentRow, true);
    selectRow();
}

bool EntryRow::escape()
{
    if (!showsStoredQso())
        return false;
    selectEntryRow();
    return true;
}

void EntryRow::prepareNewQso(bool withLatest)
{
    const int last = mTable.qsoCount();
    const LogTable::Row lastQso = mTable.row(last);
    change([&](EntryFields &f) {
        f.prepareNewQso(last > 0 ? &lastQso : nullptr, withLatest ? mPrgIndex.latest() : nullptr);
    });
}

void EntryRow::selectRow()
{
    const int y = mCurrentRow;
    const bool entry = y == mTable.entryRow();
    // What is typed for a new QSO is kept while a QSO row is shown, and
    // shown again when the entry row is selected (also when it is selected
    // again while current).
    if (mFieldsOnEntryRow)
        keepDraft();
    mFieldsOnEntryRow = entry;
    mSession.setCommentCharsLeft(EntryRules::commentCharsLeft(mTable.cell(LogTable::ColComment, y)));
    if (entry) {
        mPanel.focus(EntryPanel::Focus::Qrz);
        goToEntryRow();
        prepareNewQso(true);
        restoreDraft();
        mSession.setCommentCharsLeft(EntryRules::commentCharsLeft(mPanel.fields().comment));
        // A call sign shown again (perhaps the text of a search) is selected:
        // Enter stores it, a new call typed replaces it instead of joining it.
        if (!mPanel.fields().qrz.isEmpty())
            mPanel.selectQrz();
    } else {
        mPanel.show(EntryFields::fromRow(mTable.row(y)));
    }
    if (mSession.logName().isEmpty())
        mSession.setLogName(LogSession::noLogName);
    if (mSession.creatorCallSign().isEmpty())
        mSession.setCreatorCallSign(LogSession::noCreator);
    const QString qrz = mPanel.fields().qrz;
    if (qrz == mTable.cell(LogTable::ColQrz, y))
        mPanel.showQrzLogged(true);
    else if (entry)
        mPanel.showQrzLogged(loggedPrefix(qrz)); // a draft's call sign
    mPanel.showDivision(mDivision(qrz, entry));
    mPanel.showNewDivision(entry && isNewDivision(qrz));
    emit stateChanged();
}

void EntryRow::goToFirstRow()
{
    setCurrentRow(1);
    mSession.setCommentCharsLeft(EntryRules::commentCharsLeft(mTable.cell(LogTable::ColComment, 1)));
    mPanel.show(EntryFields::fromRow(mTable.row(mCurrentRow)));
}

void EntryRow::goToEntryRow()
{
    mPanel.focus(EntryPanel::Focus::Qrz);
    mSession.setCommentCharsLeft(EntryRules::commentLength);
    clearQslBoxes();
    // The clock takes over the date and time again, also where they were typed.
    mPanel.releaseDateAndTime();
    emit entryClockWanted(true);
    setCurrentRow(mTable.entryRow());
    mPrgIndex.sort();
    setPrg(mPrgIndex.nextPrg());
}

// ---------------------------------------------------------------- the draft

void EntryRow::keepDraft()
{
    mDraft = Draft{mPanel.fields(), mPanel.typed()};
}

void EntryRow::restoreDraft()
{
    if (!mDraft)
        return;
    const Draft d = std::move(*mDraft);
    mDraft.reset();
    EntryFields f = mPanel.fields();
    f.qrz = d.fields.qrz;
    f.qra = d.fields.qra;
    f.comment = d.fields.comment;
    f.qslReceived = d.fields.qslReceived;
    f.qslSent = d.fields.qslSent;
    if (d.typed.operatorCall)
        f.operatorCall = d.fields.operatorCall;
    if (d.typed.prg)
        f.prg = d.fields.prg;
    if (d.typed.date)
        f.date = d.fields.date;
    if (d.typed.time)
        f.time = d.fields.time;
    if (d.typed.qrg)
        f.qrg = d.fields.qrg;
    if (d.typed.mode)
        f.mode = d.fields.mode;
    // A signal report follows its mode unless it was typed itself.
    if (d.typed.qsa || d.typed.mode)
        f.qsa = d.fields.qsa;
    mPanel.show(f);
    mPanel.markTyped(d.typed);
}

// ---------------------------------------------------------------- store

EntryFields::Problem EntryRow::store()
{
    mSession.setUnsentChanges(true);
    EntryFields fields = mPanel.fields();
    const EntryFields::Problem problem = fields.normalizeForStore(mRenameMode);
    // What the checks normalised before a problem stays in the fields, and
    // stays the user's: the entry clock does not write over a typed date
    // or time that a refused time or date sent back.
    const EntryPanel::Typed marks = mPanel.typed();
    mPanel.show(fields);
    mPanel.markTyped(marks);
    if (problem != EntryFields::Problem::None)
        return problem;

    if (mRenameMode)
        renameEveryRow(fields.logName);
    else
        storeFields(fields);

    mDocument.computeNextPrg();
    followLatestQso();
    setCurrentRow(mTable.entryRow());
    // Counted before the save, so that the file carries the count of the
    // log it holds.
    mDocument.recountDivisions();
    mDocument.save();
    mSession.setUploadMode(QStringLiteral("1"));
    return EntryFields::Problem::None;
}

void EntryRow::showFault(EntryFields::Problem problem)
{
    if (problem == EntryFields::Problem::Date)
        mPanel.focus(EntryPanel::Focus::Date);
    else if (problem == EntryFields::Problem::Time)
        mPanel.focus(EntryPanel::Focus::Time);
}

void EntryRow::renameEveryRow(const QString &logName)
{
    mDocument.renameLog(logName, mNameBeforeRename);
    leaveRenameMode();
    clearQslBoxes();
}

void EntryRow::storeFields(const EntryFields &fields)
{
    const int row = mCurrentRow;
    const bool append = row == mTable.entryRow();
    mDocument.storeQso(row, fields.toRow(mTable.row(row)));
    if (!append) {
        change([&](EntryFields &f) {
            f.clearAfterStore(mTable.row(row));
            f.qrz.clear();
        });
        mPanel.focus(EntryPanel::Focus::Qrz);
        setCurrentRow(mTable.entryRow());
    } else {
        // The fields hold the new QSO now, no longer a draft.
        mFieldsOnEntryRow = false;
        emit newQsoStored(row);
        // The QRZ stays until the entry row is made current.
        change([&](EntryFields &f) {
            f.clearAfterStore(mTable.row(row));
            f.qsa = EntryRules::qsaDefaultForModeText(f.mode);
        });
        mPanel.focus(EntryPanel::Focus::Qrz);
        mSession.setQsoCount(mTable.qsoCount());
    }
    mSession.setCommentCharsLeft(EntryRules::commentLength);
}

QString EntryRow::entryDate() const
{
    // Today as the entry clock writes it: the UTC date, whatever the local
    // date is around midnight.
    return Clock::dateText(mClock.utcNow().date());
}

void EntryRow::followLatestQso()
{
    // After a store the clock follows the latest QSO: it runs when that QSO
    // is dated today, else the fields show the latest QSO's date and time.
    const PrgIndex::Entry *latest = mPrgIndex.latest();
    if (!latest)
        return;
    if (latest->date == entryDate()) {
        emit entryClockWanted(true);
        return;
    }
    emit entryClockWanted(false);
    const EntryPanel::Typed typed = mPanel.typed();
    change([&](EntryFields &f) {
        if (!typed.date)
            f.date = latest->date;
        if (!typed.time)
            f.time = latest->time;
    });
}

// ---------------------------------------------------------------- rename mode

void EntryRow::enterRenameMode()
{
    if (!mRenameMode)
        mNameBeforeRename = mSession.logName();
    mRenameMode = true;
    emit renameModeChanged(true);
}

void EntryRow::leaveRenameMode()
{
    mRenameMode = false;
    emit renameModeChanged(false);
}

// ---------------------------------------------------------------- codes

EntryRow::Code EntryRow::commandCode() const
{
    if (!onEntryRow())
        return Code::None;
    const EntryFields fields = mPanel.fields();
    if (!fields.qrz.isEmpty())
        return Code::None;
    if (fields.qsa == QLatin1String("41"))
        return Code::Connect;
    if (fields.qsa == QLatin1String("28"))
        return Code::Operator;
    if (fields.qsa == QLatin1String("56"))
        return Code::Rename;
    if (fields.qsa == QLatin1String("64"))
        return Code::EmptyLog;
    return Code::None;
}

void EntryRow::emptyLog()
{
    // The counters follow the emptied table; the flags stay. One step of
    // the history: the QSOs come back with "Deshacer".
    leaveRenameMode();
    mDocument.emptyLog();
    mPrgIndex.rebuild(mTable);
    setPrg(EntryRules::firstPrg);
    mSession.setQsoCount(0);
    mDocument.recountDivisions();
    change([](EntryFields &f) { f.resetAfterEmptyLog(); });
    mPanel.focus(EntryPanel::Focus::Qrz);
}

// ---------------------------------------------------------------- search

EntryRow::Search EntryRow::searchFrom(int first, int last, int step)
{
    if (first < 1 || first > mTable.qsoCount() || last < 1)
        return Search::NotFound;
    const int row = mTable.findCall(mPanel.fields().qrz, first, last, step);
    if (row == 0)
        return Search::NotFound;
    // The hit is loaded also when it is the current row: the QRZ field holds
    // the search text, not the row's call sign.
    clickRow(row);
    emit currentRowShown(row, true);
    mSession.setSearchRow(row);
    mSession.setCommentCharsLeft(EntryRules::commentCharsLeft(mTable.cell(LogTable::ColComment, row)));
    return Search::Found;
}

void EntryRow::searchFoundNothing()
{
    // A QSO row whose QRZ field holds a search text instead of its call sign
    // would store that text over the call sign on Enter.
    if (showsStoredQso() && mPanel.fields().qrz != mTable.cell(LogTable::ColQrz, mCurrentRow))
        goToEntryRow();
}

EntryRow::Search EntryRow::search(int first, int last, int step)
{
    if (mPanel.fields().qrz.isEmpty())
        return Search::NoCall;
    const Search found = searchFrom(first, last, step);
    if (found == Search::NotFound)
        searchFoundNothing();
    return found;
}

EntryRow::Search EntryRow::searchFirst()
{
    return search(1, mTable.qsoCount(), 1);
}

EntryRow::Search EntryRow::searchUp()
{
    return search(mSession.searchRow() - 1, 1, -1);
}

EntryRow::Search EntryRow::searchDown()
{
    return search(mSession.searchRow() + 1, mTable.qsoCount(), 1);
}

// ---------------------------------------------------------------- answers

void EntryRow::qrzChanged()
{
    // On every change of the text, typed, pasted, cut or deleted: the
    // division shown is always that of the call in the field. Typed digit
    // by digit it is the division of the digits so far.
    const QString text = mPanel.fields().qrz;
    mPanel.showQrzLogged(loggedPrefix(text));
    mPanel.showDivision(mDivision(text, false));
    mPanel.showNewDivision(isNewDivision(text));
    emit duplicateChanged();
}

bool EntryRow::isNewDivision(const QString &qrz) const
{
    // Once the division part is typed: the digits and a letter after them.
    qsizetype digits = 0;
    while (digits < qrz.size() && qrz[digits].isDigit())
        ++digits;
    if (digits == 0 || digits == qrz.size() || !qrz[digits].isLetter())
        return false;
    const QString stored = EntryRules::qrzAsStored(qrz);
    return mDocument.hasDivisionKey() && mDocument.isDivision(stored) && mDocument.qsosInDivision(stored) == 0;
}

void EntryRow::tableRowsChanged()
{
    mPrefixAnswer.reset();
    mDuplicateAnswer.reset();
}

void EntryRow::qsoAdded()
{
    // Kept only when the answers went over every row but the new QSO: the
    // rows it may change are then the new ones only, which the next
    // question goes over.
    if (mPrefixAnswer && mPrefixAnswer->rows > mTable.entryRow())
        mPrefixAnswer.reset();
    if (mDuplicateAnswer && mDuplicateAnswer->qsos > mTable.qsoCount())
        mDuplicateAnswer.reset();
}

bool EntryRow::loggedPrefix(const QString &text) const
{
    const int rows = mTable.entryRow();
    if (!mPrefixAnswer || mPrefixAnswer->text != text)
        mPrefixAnswer = PrefixAnswer{text, 0, false};
    if (!mPrefixAnswer->logged && mPrefixAnswer->rows < rows)
        mPrefixAnswer->logged = mTable.hasPrefixFrom(LogTable::ColQrz, text, mPrefixAnswer->rows + 1);
    mPrefixAnswer->rows = rows;
    return mPrefixAnswer->logged;
}

QString EntryRow::duplicateText() const
{
    // The call as Enter would store it, against every other QSO of the log.
    const QString stored = EntryRules::qrzAsStored(mPanel.fields().qrz);
    const int exceptRow = showsStoredQso() ? mCurrentRow : -1;
    if (!mDuplicateAnswer || mDuplicateAnswer->call != stored || mDuplicateAnswer->exceptRow != exceptRow)
        mDuplicateAnswer = DuplicateAnswer{stored, exceptRow, 0, {}};
    const int qsos = mTable.qsoCount();
    if (mDuplicateAnswer->qsos < qsos)
        mDuplicateAnswer->worked =
            mTable.workedFrom(stored, exceptRow, mDuplicateAnswer->qsos + 1, mDuplicateAnswer->worked);
    mDuplicateAnswer->qsos = qsos;
    const LogTable::Worked worked = mDuplicateAnswer->worked;
    if (worked.count == 0)
        return {};
    const int row = worked.latestRow;
    const QString latest = QStringLiteral("QSO %1, %2 %3, %4")
                               .arg(mTable.cell(LogTable::ColPrg, row), mTable.cell(LogTable::ColDate, row),
                                    mTable.cell(LogTable::ColTime, row), mTable.cell(LogTable::ColMode, row));
    return worked.count == 1 ? QStringLiteral("Duplicado: ") + latest
                             : QStringLiteral("Duplicado (%1 QSO), el último: ").arg(worked.count) + latest;
}

std::optional<QString> EntryRow::refusal(Field field, QChar c)
{
    if (EntryRules::accepts(field, c))
        return std::nullopt;
    return EntryRules::refusalHint(field);
}

bool EntryRow::refuses(Field field, const QString &text)
{
    for (QChar c : text) {
        const std::optional<QString> hint = refusal(field, c);
        if (!hint)
            continue;
        // Told beside the fields, never in a box: a box would take the
        // focus, and the keys typed next would answer it instead of going
        // into the field.
        if (!hint->isEmpty())
            emit refused(CommonTexts::refusedChar + QLatin1Char(' ') + *hint);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- leaving fields

int EntryRow::prgLeft()
{
    const QString prg = EntryRules::padPrg(mPanel.fields().prg);
    setPrg(prg);
    if (prg.isEmpty())
        return 0;
    return mTable.countPrefix(LogTable::ColPrg, prg, mCurrentRow);
}

void EntryRow::dateLeft()
{
    if (mPanel.fields().date == entryDate())
        emit entryClockWanted(true);
}

void EntryRow::timeLeft()
{
    const EntryFields fields = mPanel.fields();
    if (fields.date == entryDate() && fields.time == mSession.utcTimeText())
        emit entryClockWanted(true);
}

// ---------------------------------------------------------------- whole table

void EntryRow::tableAboutToReset()
{
    mDataRowBeforeReset = mCurrentRow != mTable.entryRow();
}

void EntryRow::tableReset()
{
    // The table holds other rows now: the entry row is current. Fields that
    // showed a QSO are made ready for a new one, since that QSO may be
    // another row now, or gone; a contact being typed stays. A sort loads
    // its first row itself.
    mCurrentRow = mTable.entryRow();
    emit currentRowShown(mCurrentRow, false);
    if (mSorting || mSteppingHistory)
        return;
    // A draft kept for the entry row belonged to the rows that are gone.
    mDraft.reset();
    mFieldsOnEntryRow = true;
    if (!mDataRowBeforeReset)
        return;
    mSession.setCommentCharsLeft(EntryRules::commentLength);
    prepareNewQso(false);
    mPanel.showDivision(mNoDivisionText);
}

void EntryRow::sort(int column)
{
    if (mTable.qsoCount() == 0)
        return;
    // The row that was current stays current: the entry row with what is
    // typed there, a QSO row as the QSO it is, wherever it moved. The fields
    // never change by a sort, so Enter stores what they show where it
    // stored it before.
    const int kept = showsStoredQso() ? mCurrentRow : 0;
    mSorting = true;
    const int moved = mDocument.sortLogTable(column, kept);
    mSorting = false;
    mCurrentRow = kept ? moved : mTable.entryRow();
    emit currentRowShown(mCurrentRow, false);
}

void EntryRow::stepHistory(bool forward)
{
    // The rows change under the fields as a sort changes them: what was
    // typed for a new QSO stays, to be shown again on the entry row.
    mSteppingHistory = true;
    if (forward)
        mDocument.redo();
    else
        mDocument.undo();
    mSteppingHistory = false;
}

void EntryRow::historyStepped()
{
    // The rows moved or changed under the fields: a QSO row shown may be
    // another QSO now, or gone. The entry row takes over, with what was
    // typed there, and the PRG the log now follows.
    leaveRenameMode();
    mPanel.focus(EntryPanel::Focus::Qrz);
    selectEntryRow();
}

void EntryRow::deleteCurrentQso()
{
    const int row = mCurrentRow;
    if (!showsStoredQso())
        return;
    // Saved as an add is: the log changed for the servers, the counters
    // and the next PRG follow; the PRGs of the other QSOs stay.
    mSession.setUnsentChanges(true);
    mDocument.deleteQso(row);
    mSession.setQsoCount(mTable.qsoCount());
    mDocument.computeNextPrg();
    selectEntryRow();
    mDocument.recountDivisions();
    mDocument.save();
    mSession.setUploadMode(QStringLiteral("1"));
}
