// SPDX-License-Identifier: GPL-3.0-or-later
#include "divisions/DivisionTable.h"
#include "logfile/KuxFile.h"
#include "model/LogDocument.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

// Builds a QSO whose time takes the last two digits of its PRG: 001 is at 10:01 and 010 at 10:10.
// The date is the same for all, so a higher PRG is also a later QSO as long as those digits rise
// and stay below 60.
LogTable::Row qso(const QString &prg, const QString &qrz, const QString &logName = QStringLiteral("ISLA"))
{
    LogTable::Row r;
    r[LogTable::ColLogName] = logName;
    r[LogTable::ColOperator] = QStringLiteral("30KUX001");
    r[LogTable::ColPrg] = prg;
    r[LogTable::ColQrz] = qrz;
    r[LogTable::ColDate] = QStringLiteral("15/12/2026");
    r[LogTable::ColTime] = QStringLiteral("10:") + prg.right(2);
    r[LogTable::ColQrg] = QStringLiteral("27555");
    r[LogTable::ColMode] = QStringLiteral("SSB");
    r[LogTable::ColQsa] = QStringLiteral("59");
    r[LogTable::ColQslRcv] = QStringLiteral("NO");
    r[LogTable::ColQslSent] = QStringLiteral("NO");
    return r;
}

// Each QSO as one line of its cells, so that a failure shows which.
QStringList lines(const LogCells &rows)
{
    // Callers also pass a std::vector of rows, which converts to LogCells on the way in, so
    // tables, files and expected rows compare in one form.
    QStringList out;
    for (const LogTable::Row &r : rows.rows())
        out << QStringList(r.begin(), r.end()).join(u'|');
    return out;
}

// Gives the QSO rows only, without the captions or the entry row, so an emptied log gives an empty
// list.
QStringList column(const LogDocument &doc, int col)
{
    const std::vector<QString> cells = doc.table().column(col);
    return QStringList(cells.begin(), cells.end());
}

// The log of every case: three QSOs of two divisions, next PRG 004.
std::vector<LogTable::Row> threeQsos()
{
    // 30AB001 and 30CD003 share a division and 14XY002 is alone in its own. Deleting 002 therefore
    // lowers the count to 1, while deleting 003 leaves it at 2.
    return std::vector<LogTable::Row>{qso("001", "30AB001"), qso("002", "14XY002"), qso("003", "30CD003")};
}

// A document as a loaded log leaves it, saving into a file of its own as
// the window's save does.
struct Fixture {
    // Declared before path, whose initializer needs it, and before doc, so that the directory is
    // removed only after the document is gone.
    QTemporaryDir dir;
    LogDocument doc{&DivisionTable::countDivisions};
    QString path = dir.filePath(QStringLiteral("log.kux"));
    // Counts the calls of the saver, also those whose write fails, since it is raised before the
    // save.
    int saves = 0;

    Fixture()
    {
        // The labels are read from the session at each save, so a new name or division count
        // reaches the file. The lambda holds this, so the fixture has to stay where it was made.
        doc.setSaver([this] {
            ++saves;
            const LogSession &s = doc.session();
            return KuxFile::save(path, doc.table(), KuxLabels{s.creatorCallSign(), s.divisionCount(), s.logName()})
                .ok;
        });
        doc.clearLogTable();
        // The rows go straight into the table and leave no step in the history; the tests rely on
        // canUndo() being false until they change something. The next PRG and the divisions come
        // last because they are worked out from these rows.
        doc.table().replaceAll(LogTable::defaultCaptions(), threeQsos());
        doc.session().setLogName(QStringLiteral("ISLA"));
        doc.session().setQsoCount(3);
        // Starts at 0 so that a change of the QSOs shows by turning it to 1.
        doc.session().setUploadMode(QStringLiteral("0"));
        doc.computeNextPrg();
        doc.recountDivisions();
    }

    QStringList savedLines() const
    {
        // Reads the file back from disk, so what is compared is what was written. It needs a save
        // to have been made first.
        return lines(KuxFile::toTable(KuxFile::load(path)).qsos);
    }
};

// Names a change so that a row of test data can hold it; run() carries it out.
enum class Op { Add, Update, Delete, DeleteLatest, Empty, Merge, Sort, Rename };

// Row numbers count from 1, since row 0 holds the captions. They mean the QSOs named in the step
// texts only while the log is as the fixture made it; after other changes, row 2 is whichever QSO
// stands there.
void run(Op op, LogDocument &doc)
{
    switch (op) {
    case Op::Add:
        // Storing at the entry row adds a QSO; storing at the row of a QSO, as the update does,
        // replaces it.
        doc.storeQso(doc.table().entryRow(), qso("004", "1ZZ004"));
        break;
    case Op::Update:
        doc.storeQso(2, qso("002", "200QQ002"));
        break;
    case Op::Delete:
        doc.deleteQso(2);
        break;
    case Op::DeleteLatest:
        doc.deleteQso(3);
        break;
    case Op::Empty:
        doc.emptyLog();
        break;
    case Op::Merge: {
        // The rows added bring two kinds of repetition: PRG 001 again under another log name, and
        // the QRZ 30AB001 again with PRG 010. The braces of this case are needed because later
        // labels may not jump over an initialized variable.
        std::vector<LogTable::Row> rows = doc.table().qsos().rows();
        rows.push_back(qso("001", "7AA001", QStringLiteral("OTRA")));
        rows.push_back(qso("010", "30AB001"));
        doc.replaceQsos(std::move(rows), QStringLiteral("unir log"));
        break;
    }
    case Op::Sort:
        doc.sortLogTable(LogTable::ColQrz);
        break;
    case Op::Rename:
        doc.renameLog(QStringLiteral("NUEVA"), QStringLiteral("ISLA"));
        break;
    }
}

} // namespace

// Lets test columns carry Op and lists of it. The macro has to stand outside any namespace and
// before the first use of the types in a test.
Q_DECLARE_METATYPE(Op)
Q_DECLARE_METATYPE(QList<Op>)

class TestLogDocument : public QObject
{
    Q_OBJECT

private slots:
    // The counts kept as QSOs are stored and deleted, and the PRG index a
    // new QSO joins, are what counting and indexing the whole log gives,
    // after every kind of change, its undo and its redo.
    void keptCountsFollowEveryChange_data()
    {
        QTest::addColumn<QList<Op>>("ops");
        QTest::newRow("adds") << QList<Op>{Op::Add, Op::Add, Op::Add};
        // PRG 002 is replaced and then deleted, yet the last add follows 004 and gets 005: the gap
        // is not filled.
        QTest::newRow("add, update, delete") << QList<Op>{Op::Add, Op::Update, Op::Delete, Op::Add};
        // Deleting 003 frees its number, so the adds get 003 and 004.
        QTest::newRow("delete the latest, add") << QList<Op>{Op::DeleteLatest, Op::Add, Op::Add};
        // The merge brings PRG 010, so the adds after the sort get 011 and 012.
        QTest::newRow("merge, sort, add") << QList<Op>{Op::Merge, Op::Sort, Op::Add, Op::Add};
        QTest::newRow("empty, add") << QList<Op>{Op::Empty, Op::Add, Op::Add};
        QTest::newRow("rename, add") << QList<Op>{Op::Rename, Op::Add};
    }
    void keptCountsFollowEveryChange()
    {
        QFETCH(QList<Op>, ops);
        Fixture f;
        // Unlike the fixture's document, this one also gets the key function. Both go through the
        // same operations and must agree after each.
        LogDocument kept(&DivisionTable::countDivisions, &DivisionTable::countedKey);
        kept.clearLogTable();
        kept.table().replaceAll(LogTable::defaultCaptions(), threeQsos());
        kept.computeNextPrg();
        kept.recountDivisions();

        int added = 0;
        // A failed QCOMPARE or QVERIFY returns from this lambda only, so the operations that
        // remain still run.
        const auto check = [&](const QString &when) {
            f.doc.computeNextPrg();
            f.doc.recountDivisions();
            kept.computeNextPrg();
            kept.recountDivisions();
            QCOMPARE(lines(kept.table().qsos()), lines(f.doc.table().qsos()));
            QCOMPARE(kept.session().divisionCount(), f.doc.session().divisionCount());
            // An index built anew from the table is the reference for the one the document has
            // carried through the changes.
            PrgIndex rebuilt;
            rebuilt.rebuild(kept.table());
            rebuilt.sort();
            QVERIFY2(kept.prgIndex().nextPrg() == rebuilt.nextPrg(), qPrintable(when));
            QCOMPARE(kept.prgIndex().size(), rebuilt.size());
            if (const PrgIndex::Entry *latest = rebuilt.latest()) {
                // Checked first because the next line dereferences it; on failure the macro
                // returns before that happens.
                QVERIFY(kept.prgIndex().latest());
                QCOMPARE(kept.prgIndex().latest()->time, latest->time);
            }
            // The starting log has QSOs for the first two calls, the first add brings one for 1ZZ9
            // and the merge one for 7AA1, so counts of zero are compared too.
            for (const QString call : {"30XX1", "14AB2", "1ZZ9", "7AA1"}) {
                int inDivision = 0;
                const auto key = DivisionTable::countedKey(call);
                // Row 0 is the captions, hence r + 1. The key is tested before it is compared, so
                // that two calls without a key do not pass for one division.
                for (int r = 0; r < kept.table().qsoCount(); ++r)
                    inDivision += key && DivisionTable::countedKey(kept.table().cell(LogTable::ColQrz, r + 1)) == key;
                QVERIFY2(kept.qsosInDivision(call) == inDivision, qPrintable(when + u' ' + call));
            }
        };
        for (const Op op : ops) {
            // Each add a QSO of its own, with the next PRG.
            if (op == Op::Add) {
                ++added;
                // The PRG comes from one document and the row is built once, so both store the
                // same QSO. The running number leads the QRZ and opens a new division each time:
                // 1ZZ004, then 2ZZ005. run() would store PRG 004 again.
                const QString prg = f.doc.prgIndex().nextPrg();
                const LogTable::Row row = qso(prg, QStringLiteral("%1ZZ%2").arg(added).arg(prg));
                f.doc.storeQso(f.doc.table().entryRow(), row);
                kept.storeQso(kept.table().entryRow(), row);
            } else {
                run(op, f.doc);
                run(op, kept);
            }
            check(QStringLiteral("after"));
            // The undo is followed by a redo, so the next operation starts from the changed log.
            f.doc.undo();
            kept.undo();
            check(QStringLiteral("undone"));
            f.doc.redo();
            kept.redo();
            check(QStringLiteral("redone"));
        }
    }

    // Every change is one step: undone, the log is as before it, with its
    // counters, PRG index and divisions, and saved as an add saves it; done
    // again, as after it.
    void everyChangeIsUndoneAndRedone_data()
    {
        QTest::addColumn<Op>("op");
        QTest::addColumn<QString>("stepText");
        QTest::addColumn<QStringList>("qrzAfter");
        QTest::addColumn<QStringList>("prgAfter");
        QTest::addColumn<QString>("divisionsAfter");
        QTest::addColumn<QString>("nextPrgAfter");
        QTest::addColumn<bool>("changesQsos");

        QTest::newRow("add") << Op::Add << "agregar QSO 004" << QStringList{"30AB001", "14XY002", "30CD003", "1ZZ004"}
                             << QStringList{"001", "002", "003", "004"} << "3" << "005" << true;
        // The only QSO of its division moves to a new one, so one division goes, one comes, and
        // the count stays at 2.
        QTest::newRow("update") << Op::Update << "actualizar QSO 002" << QStringList{"30AB001", "200QQ002", "30CD003"}
                                << QStringList{"001", "002", "003"} << "2" << "004" << true;
        // The other QSOs keep their PRG; the next PRG follows the greatest left.
        QTest::newRow("delete") << Op::Delete << "borrar QSO 002" << QStringList{"30AB001", "30CD003"}
                                << QStringList{"001", "003"} << "1" << "004" << true;
        // 30AB001 still holds the division of the deleted 30CD003, so the count stays at 2, while
        // the next PRG falls back from 004 to 003.
        QTest::newRow("delete the latest") << Op::DeleteLatest << "borrar QSO 003" << QStringList{"30AB001", "14XY002"}
                                           << QStringList{"001", "002"} << "2" << "003" << true;
        QTest::newRow("empty") << Op::Empty << "vaciar el log" << QStringList{} << QStringList{} << "0" << "001"
                               << true;
        // Of the two rows added only 7AA001 brings a new division. PRG 010 is now the greatest,
        // hence 011, although the log holds just five QSOs.
        QTest::newRow("merge") << Op::Merge << "unir log"
                               << QStringList{"30AB001", "14XY002", "30CD003", "7AA001", "30AB001"}
                               << QStringList{"001", "002", "003", "001", "010"} << "3" << "011" << true;
        // A sort moves rows and changes none: nothing to save or upload.
        QTest::newRow("sort") << Op::Sort << "ordenar por Qrz" << QStringList{"14XY002", "30AB001", "30CD003"}
                              << QStringList{"002", "001", "003"} << "2" << "004" << false;
        // QRZ and PRG stay as they were, yet the QSOs change: the log's name is a cell of each
        // row.
        QTest::newRow("rename") << Op::Rename << "cambiar el nombre del log"
                                << QStringList{"30AB001", "14XY002", "30CD003"} << QStringList{"001", "002", "003"}
                                << "2" << "004" << true;
    }
    void everyChangeIsUndoneAndRedone()
    {
        QFETCH(Op, op);
        QFETCH(QString, stepText);
        QFETCH(QStringList, qrzAfter);
        QFETCH(QStringList, prgAfter);
        QFETCH(QString, divisionsAfter);
        QFETCH(QString, nextPrgAfter);
        QFETCH(bool, changesQsos);

        Fixture f;
        LogDocument &doc = f.doc;
        const LogSession &s = doc.session();
        const QStringList before = lines(doc.table().qsos().rows());
        run(op, doc);
        const QStringList after = lines(doc.table().qsos().rows());
        QCOMPARE(doc.history().undoText(), stepText);
        QCOMPARE(column(doc, LogTable::ColQrz), qrzAfter);
        QCOMPARE(column(doc, LogTable::ColPrg), prgAfter);
        // After an add the stored QSO has a row of its own, and the entry row must be blank again
        // for the next one.
        QCOMPARE(doc.table().cell(LogTable::ColQrz, doc.table().entryRow()), QString());

        // Made after the change itself, so the two signals counted at the end are those of the
        // undo and the redo.
        QSignalSpy stepped(&doc, &LogDocument::historyStepped);
        doc.undo();
        QCOMPARE(lines(doc.table().qsos().rows()), before);
        QCOMPARE(doc.table().cell(LogTable::ColQrz, doc.table().entryRow()), QString());
        QCOMPARE(s.qsoCount(), 3);
        QCOMPARE(s.divisionCount(), QString("2"));
        QCOMPARE(doc.prgIndex().size(), size_t(3));
        QCOMPARE(doc.prgIndex().nextPrg(), QString("004"));
        QCOMPARE(s.logName(), QString("ISLA"));
        // An undo is a change to upload in its own right, even though the rows are back to what
        // they were.
        QCOMPARE(s.unsentChanges(), changesQsos);
        QCOMPARE(s.uploadMode(), changesQsos ? QString("1") : QString("0"));
        // The change made by run() saves nothing; this one save is the undo's, which is why the
        // file holds the rows from before the change. The redo adds the second.
        QCOMPARE(f.saves, changesQsos ? 1 : 0);
        if (changesQsos)
            QCOMPARE(f.savedLines(), before);
        // One change made one step, so a single undo empties the undo side.
        QVERIFY(!doc.canUndo());
        QCOMPARE(doc.history().redoText(), stepText);

        doc.redo();
        QCOMPARE(lines(doc.table().qsos().rows()), after);
        QCOMPARE(s.qsoCount(), int(qrzAfter.size()));
        QCOMPARE(s.divisionCount(), divisionsAfter);
        // Each QSO has its own entry in the index, also where a PRG repeats: after the merge there
        // are five, two of them for 001.
        QCOMPARE(doc.prgIndex().size(), size_t(qrzAfter.size()));
        QCOMPARE(doc.prgIndex().nextPrg(), nextPrgAfter);
        QCOMPARE(f.saves, changesQsos ? 2 : 0);
        if (changesQsos)
            QCOMPARE(f.savedLines(), after);
        if (op == Op::Rename)
            QCOMPARE(s.logName(), QString("NUEVA"));
        QCOMPARE(stepped.count(), 2);
    }

    // Steps refer to rows by place: a sort between them must not make an
    // undo take back another QSO than the one its step changed.
    void stepsAcrossSortsUndoTheirOwnQsos()
    {
        Fixture f;
        LogDocument &doc = f.doc;
        const QStringList start = lines(doc.table().qsos().rows());
        doc.storeQso(doc.table().entryRow(), qso("004", "1ZZ004"));
        doc.sortLogTable(LogTable::ColQrz); // 14XY002, 1ZZ004, 30AB001, 30CD003
        QCOMPARE(doc.table().cell(LogTable::ColQrz, 2), QString("1ZZ004"));
        // Row 3 is now 30AB001, which stood in row 1 before the sort. The delete that follows
        // takes 14XY002, now in row 1.
        doc.storeQso(3, qso("001", "30AB999"));
        doc.deleteQso(1);
        doc.sortLogTable(LogTable::ColPrg);
        const QStringList end = lines(doc.table().qsos().rows());
        QCOMPARE(end, lines(std::vector<LogTable::Row>{qso("001", "30AB999"), qso("003", "30CD003"), qso("004", "1ZZ004")}));

        // Five steps: add, sort, update, delete, sort. The two sorts stay apart because other
        // changes lie between them.
        for (int i = 0; i < 5; ++i)
            doc.undo();
        QCOMPARE(lines(doc.table().qsos().rows()), start);
        for (int i = 0; i < 5; ++i)
            doc.redo();
        QCOMPARE(lines(doc.table().qsos().rows()), end);
        // Saved by the delete's redo; the sort after it saves nothing.
        QStringList saved = f.savedLines();
        // The file still has the order from before the last sort, 004, 001, 003, while the table
        // shows 001, 003, 004. Both lists are sorted so that only their contents are compared.
        QStringList shown = end;
        saved.sort();
        shown.sort();
        QCOMPARE(saved, shown);
    }

    // Sorts one after another are one step, which brings back the order
    // before the first; sorted back into that order, they are none.
    void sortsInARowAreOneStep()
    {
        Fixture f;
        LogDocument &doc = f.doc;
        // PRG 000 is stored last, so the log is not in PRG order, and the two sorts end in an
        // order other than the one they began with.
        doc.storeQso(doc.table().entryRow(), qso("000", "9ZZ000"));
        const QStringList stored = lines(doc.table().qsos().rows());
        doc.sortLogTable(LogTable::ColQrz);
        doc.sortLogTable(LogTable::ColPrg);
        QCOMPARE(column(doc, LogTable::ColPrg), (QStringList{"000", "001", "002", "003"}));
        // The add is one step and the two sorts together are the other, which carries the text of
        // the later sort.
        QCOMPARE(doc.history().count(), 2);
        QCOMPARE(doc.history().undoText(), QString("ordenar por Prg."));
        doc.undo();
        QCOMPARE(lines(doc.table().qsos().rows()), stored);
        QCOMPARE(doc.history().undoText(), QString("agregar QSO 000"));
        doc.redo();
        QCOMPARE(column(doc, LogTable::ColPrg), (QStringList{"000", "001", "002", "003"}));

        Fixture g;
        // This log is in PRG order from the start, so the second sort restores it and the step
        // disappears.
        g.doc.sortLogTable(LogTable::ColQrz);
        g.doc.sortLogTable(LogTable::ColPrg);
        QVERIFY(!g.doc.canUndo());
    }

    // A sort that moves nothing is no step; another log starts a new history.
    void historyHoldsOnlyThisLogsChanges()
    {
        Fixture f;
        LogDocument &doc = f.doc;
        doc.sortLogTable(LogTable::ColPrg);
        QVERIFY(!doc.canUndo());
        // Deleting and undoing leaves a step to redo, so that the clearing below has something to
        // drop.
        doc.deleteQso(1);
        QVERIFY(doc.canUndo());
        doc.undo();
        QVERIFY(doc.canRedo());

        QSignalSpy cleared(&doc, &LogDocument::logCleared);
        doc.clearLogTable();
        QCOMPARE(cleared.count(), 1);
        QVERIFY(!doc.canUndo());
        QVERIFY(!doc.canRedo());
        QCOMPARE(doc.table().qsoCount(), 0);
        QVERIFY(doc.prgIndex().empty());
        // Nothing to take back: nothing changes, nothing is saved.
        const int saves = f.saves;
        doc.undo();
        doc.redo();
        QCOMPARE(f.saves, saves);
    }

    // The entry row and a row that is no QSO are not deleted.
    void onlyQsoRowsAreDeleted()
    {
        Fixture f;
        // With three QSOs the entry row comes after them and row 0 is the captions, so these calls
        // lie just outside either end of the QSO rows. Neither may leave a step behind.
        f.doc.deleteQso(f.doc.table().entryRow());
        f.doc.deleteQso(0);
        QCOMPARE(f.doc.table().qsoCount(), 3);
        QVERIFY(!f.doc.canUndo());
    }
};

QTEST_GUILESS_MAIN(TestLogDocument)
#include "tst_logdocument.moc"
