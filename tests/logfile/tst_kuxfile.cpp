// SPDX-License-Identifier: GPL-3.0-or-later
#include "logfile/KuxFile.h"

#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <limits>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using Row = LogTable::Row;

using namespace TestFiles;

namespace {




// The three records that close a file, in the order the decoder expects them: creator, divisions,
// log name.
QByteArray labels(const QString &creator, const QString &divisions, const QString &logName)
{
    return rec(creator) + rec(divisions) + rec(logName);
}

QByteArray cells(const QStringList &texts)
{
    // Records only, without the two counts in front. The file stores a table column by column, so
    // callers must list the texts in that order.
    QByteArray b;
    for (const QString &t : texts)
        b += rec(t);
    return b;
}

// A row as "a|b|c", the remaining cells empty.
Row row(const QString &joined)
{
    Row r;
    const QStringList parts = joined.split(QLatin1Char('|'));
    // Parts beyond the 13 columns are dropped, so a text with too many bars does not write past
    // the row.
    for (int i = 0; i < parts.size() && i < LogTable::ColumnCount; ++i)
        r[size_t(i)] = parts[i];
    return r;
}

QString joined(const Row &r)
{
    // A null cell and an empty one give the same text, so comparisons made through this helper do
    // not tell them apart.
    return QStringList(r.begin(), r.end()).join(QLatin1Char('|'));
}

const Row &fallback()
{
    // Each caption is different and names its column, which shows in a failed comparison which
    // captions came from the fallback and which from the file.
    static const Row r = row(QStringLiteral("c0|c1|c2|c3|c4|c5|c6|c7|c8|c9|c10|c11|c12"));
    return r;
}

// The fallback captions with the first ones replaced.
QString captionsWith(const QStringList &first)
{
    Row r = fallback();
    for (int i = 0; i < first.size(); ++i)
        r[size_t(i)] = first[i];
    return joined(r);
}

QStringList rowsOf(const KuxTableContents &t)
{
    // Same order as the rows of a file: captions first, then the QSOs, the entry row last. An
    // empty log therefore gives two strings.
    QStringList out;
    out << joined(t.captions);
    for (const Row &q : t.qsos.rows())
        out << joined(q);
    out << joined(t.entry);
    return out;
}



} // namespace

// Lets the damaged file cases carry the expected KuxError in a test data column, which stores its
// values as QVariant.
Q_DECLARE_METATYPE(KuxError)

class TestKuxFile : public QObject
{
    Q_OBJECT

private slots:
    void roundTripKeepsEveryCellAndLabel();
    void largeSaveMatchesEncoding();
    void emptyLogHasExactBytes();
    void nullTextsAreEmptyRecords();
    void longTextsAreCutAsTheyAreRead();
    void textCountIsCodeUnits_data();
    void textCountIsCodeUnits();
    void damagedFileKeepsWhatWasRead_data();
    void damagedFileKeepsWhatWasRead();
    void resultBecomesTable_data();
    void resultBecomesTable();
    void loadRefusesUnreadablePath_data();
    void loadRefusesUnreadablePath();
    void failedSaveIsReportedAndKeepsOldFile_data();
    void failedSaveIsReportedAndKeepsOldFile();
    void saveFailingMidwayKeepsOldFile_data();
    void saveFailingMidwayKeepsOldFile();
};

void TestKuxFile::roundTripKeepsEveryCellAndLabel()
{
    LogTable table;
    // The rows cover what a text can hold: accents, a character outside the BMP, blank cells
    // between filled ones, and a QSO that is blank throughout. With the captions and the entry row
    // the table has 5 rows.
    table.replaceAll(LogTable::defaultCaptions(),
                     {row(QStringLiteral("30KUX/A|30AB004|001|30XY123|JOSÉ MARÍA|01/02/2024|12:34|27555|SSB|59|SI|NO|"
                                         "ÑANDÚ ÇÀÈ \U0001D11E")),
                      row(QStringLiteral("30KUX/A|30AB004|002|14ZZ001||03/02/2024|23:59|27455|FM|+0|NO||")),
                      row(QString())});
    const KuxLabels written{QStringLiteral("30AB004"), QStringLiteral("2"), QStringLiteral("AÑO \U0001F4FB")};

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("log.kux"));
    const KuxWriteResult saved = KuxFile::save(path, table, written);
    QVERIFY2(saved.ok, qPrintable(saved.error));

    // Not const, because toTable takes the result by move further down. All checks on read have to
    // come before that.
    KuxReadResult read = KuxFile::load(path);
    QVERIFY2(read.ok, qPrintable(read.error));
    QCOMPARE(read.errorCode, KuxError::None);
    QCOMPARE(read.columns, 13);
    QCOMPARE(read.rows, table.totalRows());
    QCOMPARE(read.creator, written.creator);
    QCOMPARE(read.divisions, written.divisions);
    QCOMPARE(read.logName, written.logName);

    LogTable reloaded;
    KuxFile::toTable(std::move(read)).applyTo(reloaded);
    QCOMPARE(reloaded.totalRows(), table.totalRows());
    for (int r = 0; r < table.totalRows(); ++r) {
        for (int c = 0; c < LogTable::ColumnCount; ++c)
            QCOMPARE(reloaded.cell(c, r), table.cell(c, r));
    }
    // Saving what was read gives the same file again.
    QCOMPARE(KuxFile::encode(reloaded, written), readAll(path));
}

void TestKuxFile::largeSaveMatchesEncoding()
{
    // Several write chunks, and one cell larger than a chunk on its own.
    std::vector<LogTable::Row> rows(20000);
    for (size_t i = 0; i < rows.size(); ++i) {
        rows[i][LogTable::ColQrz] = QStringLiteral("30AB%1").arg(i);
        rows[i][LogTable::ColComment] = QStringLiteral("COMENTARIO Ñ %1").arg(i);
    }
    // 700,000 code units are 1,400,000 bytes. The position in the middle of the rows puts ordinary
    // records before and after it.
    rows[12345][LogTable::ColComment] = QString(700000, u'Ç');
    LogTable table;
    table.replaceAll(LogTable::defaultCaptions(), std::move(rows));
    const KuxLabels labels{QStringLiteral("30AB004"), QStringLiteral("7"), QStringLiteral("GRANDE")};

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.kux"));
    QVERIFY(KuxFile::save(path, table, labels).ok);
    const QByteArray onDisk = readAll(path);
    // Guards the test itself: if the log shrank below 3 MiB, the comparison could pass without
    // several chunks being written.
    QVERIFY(onDisk.size() > 3 * (1 << 20));
    // The bytes are compared rather than a reloaded table, since reading would cut the long
    // comment to 1,024 characters, while writing leaves it whole.
    QCOMPARE(onDisk, KuxFile::encode(table, labels));
}

void TestKuxFile::emptyLogHasExactBytes()
{
    LogTable table;
    table.replaceAll(LogTable::defaultCaptions(), {});
    const QByteArray bytes = KuxFile::encode(table, {QStringLiteral("OPERADOR"), QStringLiteral("0"),
                                                     QStringLiteral("NOMBRE LOG")});

    // Counts are 32-bit little endian: 13 columns, then 2 rows, the captions and the entry row.
    // The first record is the caption of column 0 with 10 code units. The zero count after it is
    // that column's entry cell, and only then comes the caption of column 1, which proves the
    // column by column order.
    const QByteArray start = QByteArray::fromHex("0D000000" "02000000"
                                                 "0A000000" "4E004F004D0042005200450020004C004F004700"
                                                 "00000000"
                                                 "08000000" "4F00500045005200410044004F005200"
                                                 "00000000");
    QCOMPARE(bytes.left(start.size()), start);

    // Column 9 holds "SEÑAL": 5 code units, the Ñ as D1 00.
    const QByteArray senal = QByteArray::fromHex("05000000" "53004500D10041004C00" "00000000");
    QVERIFY(bytes.contains(senal));

    // Creator, divisions and log name as count and text: 8, 1 and 10 code units. These 50 bytes
    // must be the very last ones.
    const QByteArray end = QByteArray::fromHex("08000000" "4F00500045005200410044004F005200"
                                               "01000000" "3000"
                                               "0A000000" "4E004F004D0042005200450020004C004F004700");
    QVERIFY(bytes.endsWith(end));

    // 2 counts, 26 records (13 captions, 13 empty) and the three labels.
    qsizetype captionUnits = 0;
    for (const QString &c : LogTable::defaultCaptions())
        captionUnits += c.size();
    // The exact size rules out padding or extra records between the parts compared above. A
    // caption takes two bytes for each code unit, a blank record just the 4 bytes of its count.
    QCOMPARE(bytes.size(), 8 + 26 * 4 + 2 * captionUnits + end.size());
}

// A cell or label never set is a null text: it goes out as an empty record,
// in memory and on disk alike (the sanitizer build stops on a null pointer
// given to memcpy, even for no bytes).
void TestKuxFile::nullTextsAreEmptyRecords()
{
    LogTable table;
    // Null captions and one null QSO. The entry row that the table adds itself makes the row count
    // 3.
    table.replaceAll(Row(), {Row()});
    const KuxLabels none;
    QVERIFY(none.creator.isNull());

    const QByteArray bytes = KuxFile::encode(table, none);
    // 13 columns of 3 cells plus the 3 labels are 42 records, each nothing but a zero count: 168
    // bytes after the two table counts.
    QCOMPARE(bytes, QByteArray::fromHex("0D000000" "03000000") + QByteArray((13 * 3 + 3) * 4, '\0'));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("empty.kux"));
    const KuxWriteResult saved = KuxFile::save(path, table, none);
    QVERIFY2(saved.ok, qPrintable(saved.error));
    QCOMPARE(readAll(path), bytes);
}

// A cell longer than its column on the servers takes (255 characters, 1,024
// the comment) is cut as it is read, and so is a label; each cut counts.
void TestKuxFile::longTextsAreCutAsTheyAreRead()
{
    const QString emoji = QStringLiteral("\U0001F4FB"); // two code units, one character
    QString emojis;
    // One character over the limit for a comment, but 2,050 code units. A cut that counted code
    // units would keep only 512 of these characters.
    for (int i = 0; i < 1025; ++i)
        emojis += emoji;
    std::vector<Row> qsos(2);
    qsos[0][LogTable::ColQra] = QString(256, u'A');
    // Exactly at the limit: this cell must come back whole and must not count as cut.
    qsos[0][LogTable::ColQrz] = QString(255, u'Z');
    qsos[0][LogTable::ColComment] = QString(1'000'000, u'C');
    qsos[1][LogTable::ColComment] = emojis;
    LogTable table;
    table.replaceAll(LogTable::defaultCaptions(), qsos);
    // The entry row is subject to the same limits as the QSOs.
    table.setCell(LogTable::ColQra, table.entryRow(), QString(300, u'E'));
    const KuxLabels labels{QStringLiteral("30AB004"), QStringLiteral("3"), QString(300, u'L')};

    KuxReadResult read = KuxFile::decode(KuxFile::encode(table, labels));
    QVERIFY2(read.ok, qPrintable(read.error));
    // The five cuts are the QRA of 256, the two comments, the QRA in the entry row and the log
    // name. The QRZ of 255 and the two short labels are not among them.
    QCOMPARE(read.cellsCut, qint64(5));
    QCOMPARE(read.creator, labels.creator);
    QCOMPARE(read.logName, QString(255, u'L'));
    LogTable back;
    KuxFile::toTable(std::move(read)).applyTo(back);
    // Row 0 holds the captions, so the QSOs start at row 1.
    QCOMPARE(back.cell(LogTable::ColQra, 1), QString(255, u'A'));
    QCOMPARE(back.cell(LogTable::ColQrz, 1), QString(255, u'Z'));
    QCOMPARE(back.cell(LogTable::ColComment, 1), QString(1024, u'C'));
    // 1,024 characters of two code units each, so the cut falls between two characters and never
    // splits a surrogate pair.
    QCOMPARE(back.cell(LogTable::ColComment, 2), emojis.left(2048));
    QCOMPARE(back.cell(LogTable::ColQra, back.entryRow()), QString(255, u'E'));
}

void TestKuxFile::textCountIsCodeUnits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("record");

    QTest::newRow("SEÑAL") << QStringLiteral("SEÑAL") << QByteArray::fromHex("05000000" "53004500D10041004C00");
    // Stored as the surrogates D834 and DD1E, low byte first, with a count of 2.
    QTest::newRow("outside the BMP counts 2") << QStringLiteral("\U0001D11E")
                                              << QByteArray::fromHex("02000000" "34D81EDD");
    QTest::newRow("empty is the count alone") << QString() << QByteArray::fromHex("00000000");
}

void TestKuxFile::textCountIsCodeUnits()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, record);

    // The log name is the last record of the file.
    LogTable table;
    const QByteArray bytes = KuxFile::encode(table, {QStringLiteral("OP"), QStringLiteral("1"), text});
    // The divisions record in front fixes where the last record begins. Without it the four zero
    // bytes expected for an empty text could match the end of something else.
    QVERIFY(bytes.endsWith(QByteArray::fromHex("01000000" "3100") + record));

    const KuxReadResult read = KuxFile::decode(bytes);
    QVERIFY(read.ok);
    QCOMPARE(read.logName, text);
}

namespace {

// The cells a result holds, in file order (column by column).
QStringList cellsInFileOrder(const KuxReadResult &read)
{
    QStringList out;
    // Cells are stored column after column, so with 4 rows cell 5 is column 1, row 1. When no cell
    // was read the loop does not run, and a row count of 0 is never divided by.
    for (qint64 i = 0; i < read.cellsRead; ++i)
        out << read.cell(int(i / read.rows), int(i % read.rows));
    return out;
}

// Texts "C0" .. "C<n-1>".
QStringList numbered(int n)
{
    // Distinct texts, so that a lost or shifted cell shows up in the comparison.
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << QStringLiteral("C%1").arg(i);
    return out;
}

} // namespace

void TestKuxFile::damagedFileKeepsWhatWasRead_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<KuxError>("error");
    QTest::addColumn<QStringList>("cellsRead");
    QTest::addColumn<int>("labelsRead");

    const int maxCount = std::numeric_limits<qint32>::max();
    // A table of one row: the 13 captions.
    const QByteArray size13x1 = i32(13) + i32(1);
    const QStringList all = numbered(13);
    const QByteArray allCells = size13x1 + cells(all);
    const QByteArray someLabels = labels(QStringLiteral("OP"), QStringLiteral("5"), QStringLiteral("LOG"));
    const QStringList none;
    const QStringList a{QStringLiteral("A")};

    // Ending inside one of the two table counts is an unexpected end, not a bad size, because no
    // complete size was read.
    QTest::newRow("empty file") << QByteArray() << KuxError::UnexpectedEnd << none << 0;
    QTest::newRow("inside the column count") << QByteArray::fromHex("0D00") << KuxError::UnexpectedEnd << none << 0;
    QTest::newRow("inside the row count") << i32(13) + QByteArray::fromHex("0200") << KuxError::UnexpectedEnd << none
                                          << 0;
    QTest::newRow("negative columns") << i32(-1) + i32(2) + cells(all) + someLabels << KuxError::BadTableSize << none
                                      << 0;
    QTest::newRow("no columns") << i32(0) + i32(2) + someLabels << KuxError::BadTableSize << none << 0;
    // The program writes 13 columns; other counts are no log of it, whatever follows.
    QTest::newRow("one column") << i32(1) + i32(2) + cells({QStringLiteral("A"), QString()}) + someLabels
                                << KuxError::BadTableSize << none << 0;
    QTest::newRow("fourteen columns") << i32(14) + i32(1) + cells(numbered(14)) + someLabels
                                      << KuxError::BadTableSize << none << 0;
    // Here the count matches the records present exactly, so only the rule of 13 columns can
    // refuse the file.
    QTest::newRow("one column of empty records") << i32(1) + i32(50000) + QByteArray(4 * 50000, '\0') + someLabels
                                                 << KuxError::BadTableSize << none << 0;
    QTest::newRow("negative rows") << i32(13) + i32(-2) + cells(all) + someLabels << KuxError::BadTableSize << none
                                   << 0;
    // 13 times this row count does not fit a 32-bit integer, so the size check must not be done in
    // one.
    QTest::newRow("huge rows") << i32(13) + i32(maxCount) + cells(all) + someLabels << KuxError::BadTableSize << none
                               << 0;
    // 13 x 2^28 records of 4 bytes are 13 GiB: far more than the file holds.
    QTest::newRow("records past the file") << i32(13) + i32(1 << 28) + someLabels << KuxError::BadTableSize << none
                                           << 0;
    // Each case holds at least the 52 bytes that 13 empty records need, so
    // the size is accepted and the damage is met while reading.
    const QString twenty(20, u'X');
    // 6 bytes for A, 44 for the twenty letters and 2 of the next count make exactly 52. The size
    // passes, and reading stops in the middle of the third count.
    QTest::newRow("inside a cell count") << size13x1 + rec(QStringLiteral("A")) + rec(twenty) + QByteArray::fromHex("0100")
                                         << KuxError::UnexpectedEnd << QStringList{QStringLiteral("A"), twenty} << 0;
    // The count asks for 200 bytes and 48 follow. A count that exceeds the rest of the file is
    // reported as a bad length, whereas a count that is itself cut off is an unexpected end.
    QTest::newRow("inside a cell text") << size13x1 + rec(QStringLiteral("A")) + i32(100) + rawText(QStringLiteral("BC"))
                                               + QByteArray(44, 'x')
                                        << KuxError::BadTextLength << a << 0;
    // 24 code units need 48 bytes and 47 are there, the closest miss possible.
    QTest::newRow("half a code unit") << size13x1 + rec(QStringLiteral("A")) + i32(24) + QByteArray(47, 'x')
                                      << KuxError::BadTextLength << a << 0;
    QTest::newRow("negative cell length") << size13x1 + rec(QStringLiteral("A")) + i32(-1) + cells(numbered(11))
                                                 + someLabels
                                          << KuxError::BadTextLength << a << 0;
    // Doubling this count to get bytes exceeds a 32-bit integer; the length must still be
    // recognised as too large.
    QTest::newRow("cell length past the end") << size13x1 + rec(QStringLiteral("A")) + i32(maxCount)
                                                     + cells(numbered(11)) + someLabels
                                              << KuxError::BadTextLength << a << 0;
    // From here on the table is complete. The damage lies in the labels, so all 13 captions must
    // survive.
    QTest::newRow("no trailing records") << allCells << KuxError::UnexpectedEnd << all << 0;
    QTest::newRow("negative creator length") << allCells + i32(-5) + rec(QStringLiteral("5"))
                                             << KuxError::BadTextLength << all << 0;
    QTest::newRow("no divisions count") << allCells + rec(QStringLiteral("OP")) << KuxError::UnexpectedEnd << all << 1;
    // The first of two cases where only the log name is missing, which completeExceptLogName must
    // report. In the other, below, its record is there but too short.
    QTest::newRow("no log name") << allCells + rec(QStringLiteral("OP")) + rec(QStringLiteral("5"))
                                 << KuxError::UnexpectedEnd << all << 2;
    QTest::newRow("log name cut short") << allCells + rec(QStringLiteral("OP")) + rec(QStringLiteral("5")) + i32(3)
                                               + rawText(QStringLiteral("L"))
                                        << KuxError::BadTextLength << all << 2;
}

void TestKuxFile::damagedFileKeepsWhatWasRead()
{
    QFETCH(QByteArray, bytes);
    QFETCH(KuxError, error);
    QFETCH(QStringList, cellsRead);
    QFETCH(int, labelsRead);

    const KuxReadResult read = KuxFile::decode(bytes);
    QVERIFY(!read.ok);
    QCOMPARE(read.errorCode, error);
    QVERIFY(!read.error.isEmpty());
    // The cells before the damage are kept, and the damaged one is not handed out in part.
    QCOMPARE(cellsInFileOrder(read), cellsRead);
    // A label that was not reached has no value at all, which sets it apart from one stored as an
    // empty text.
    QCOMPARE(read.creator.has_value(), labelsRead >= 1);
    QCOMPARE(read.divisions.has_value(), labelsRead >= 2);
    QVERIFY(!read.logName.has_value());
    // True only when the table, creator and divisions were read and the log name was not. Damage
    // any earlier must give false.
    QCOMPARE(read.completeExceptLogName(), labelsRead == 2);
    if (labelsRead >= 1)
        QCOMPARE(*read.creator, QStringLiteral("OP"));
    if (labelsRead >= 2)
        QCOMPARE(*read.divisions, QStringLiteral("5"));
    // A refused table size is not taken over, and nothing is made for it.
    if (error == KuxError::BadTableSize || cellsRead.isEmpty()) {
        // The row count in the file may be enormous, so it must not show up in the result or lead
        // to memory being set aside.
        QCOMPARE(read.rows, 0);
        QVERIFY(read.table.rows() == 0);
    }
}

void TestKuxFile::resultBecomesTable_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("rows");

    const QByteArray someLabels = labels(QStringLiteral("OP"), QStringLiteral("5"), QStringLiteral("LOG"));
    const QString emptyRow = joined(Row());

    // 13 x 3 column by column: column c holds Hc, Qc (the QSO) and Ec (entry).
    QByteArray full = i32(13) + i32(3);
    for (int c = 0; c < 13; ++c)
        full += cells({QStringLiteral("H%1").arg(c), QStringLiteral("Q%1").arg(c), QStringLiteral("E%1").arg(c)});
    QTest::newRow("13 columns")
        << full + someLabels << true
        << QStringList{QStringLiteral("H0|H1|H2|H3|H4|H5|H6|H7|H8|H9|H10|H11|H12"),
                       QStringLiteral("Q0|Q1|Q2|Q3|Q4|Q5|Q6|Q7|Q8|Q9|Q10|Q11|Q12"),
                       QStringLiteral("E0|E1|E2|E3|E4|E5|E6|E7|E8|E9|E10|E11|E12")};

    // Room for 13 x 4 records, but column 1 begins with a length past the end.
    QTest::newRow("cut after column 0 keeps R rows")
        << i32(13) + i32(4) + cells({QStringLiteral("H0"), QStringLiteral("A"), QStringLiteral("B"), QString()})
               + i32(1000) + QByteArray(200, 'x')
        << false
        << QStringList{captionsWith({QStringLiteral("H0")}), joined(row(QStringLiteral("A"))),
                       joined(row(QStringLiteral("B"))), emptyRow};

    // The texts of a refused table are not used, not even the caption: what remains is the
    // fallback captions, no QSO and a blank entry row.
    QTest::newRow("other column count refused")
        << i32(1) + i32(3) + cells({QStringLiteral("H0"), QStringLiteral("Q0"), QString()}) + someLabels << false
        << QStringList{joined(fallback()), emptyRow};

    // The single row becomes the captions. As the file has no entry row, a blank one is supplied.
    QTest::newRow("header row only") << i32(13) + i32(1) + cells(numbered(13)) + someLabels << true
                                     << QStringList{numbered(13).join(QLatin1Char('|')), emptyRow};
    // 13 columns without rows are a valid size, so reading succeeds although the captions have to
    // come from the fallback.
    QTest::newRow("no rows") << i32(13) + i32(0) + someLabels << true << QStringList{joined(fallback()), emptyRow};
    QTest::newRow("refused size") << i32(13) + i32(-3) + someLabels << false
                                  << QStringList{joined(fallback()), emptyRow};
    // Two rows are captions and entry row, so no QSO results.
    QByteArray twoRows = i32(13) + i32(2);
    for (int c = 0; c < 13; ++c)
        twoRows += cells({QStringLiteral("H%1").arg(c), QString()});
    // Decoding ends with the log name; the four bytes after it neither cause an error nor reach
    // the table.
    QTest::newRow("bytes after the log name ignored")
        << twoRows + someLabels + QByteArray::fromHex("DEADBEEF") << true
        << QStringList{QStringLiteral("H0|H1|H2|H3|H4|H5|H6|H7|H8|H9|H10|H11|H12"), emptyRow};
}

void TestKuxFile::resultBecomesTable()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, ok);
    QFETCH(QStringList, rows);

    KuxReadResult read = KuxFile::decode(bytes);
    QCOMPARE(read.ok, ok);
    // The explicit fallback replaces the default captions, which makes captions missing from the
    // file visible. For a file cut after column 0, H0 is followed by c1 to c12.
    const KuxTableContents contents = KuxFile::toTable(std::move(read), fallback());
    QCOMPARE(rowsOf(contents), rows);
}

void TestKuxFile::loadRefusesUnreadablePath_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing file") << QStringLiteral("absent.kux") << QStringLiteral("El archivo o la carpeta no existe.");
    QTest::newRow("a directory") << QStringLiteral("folder.kux") << QStringLiteral("No es un archivo normal.");
    // Opening a pipe for reading would wait for a writer for ever.
    QTest::newRow("a pipe") << QStringLiteral("pipe.kux") << QStringLiteral("No es un archivo normal.");
    // An absolute name, in contrast to the others. The device delivers zero bytes without end, so
    // reading it to the end would not finish.
    QTest::newRow("a device") << QStringLiteral("/dev/zero") << QStringLiteral("No es un archivo normal.");
    QTest::newRow("larger than any log") << QStringLiteral("huge.kux")
                                         << QStringLiteral("El archivo es mayor que cualquier archivo de log.");
}

void TestKuxFile::loadRefusesUnreadablePath()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.kux")));
    QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("pipe.kux"))).constData(), 0600), 0);
    // A sparse file: its size is known without a byte on the disk.
    QFile huge(dir.filePath(QStringLiteral("huge.kux")));
    // The first 8 bytes are a valid size of 13 by 2. The file is then extended to one byte over
    // the limit, so its length is the reason for the refusal.
    QVERIFY(huge.open(QIODevice::WriteOnly) && huge.write(i32(13) + i32(2)) == 8
            && huge.resize(KuxFile::maxFileSize() + 1));
    huge.close();

    // QDir is used here because its filePath returns an absolute name such as /dev/zero unchanged,
    // which QTemporaryDir::filePath does not accept.
    const KuxReadResult read = KuxFile::load(QDir(dir.path()).filePath(name));
    QVERIFY(!read.ok);
    QCOMPARE(read.errorCode, KuxError::OpenFailed);
    // The exact text is compared, because all five cases share the OpenFailed code and only the
    // text tells them apart.
    QCOMPARE(read.error, reason);
    QCOMPARE(read.cellsRead, 0);
    QVERIFY(read.table.rows() == 0);
}

void TestKuxFile::failedSaveIsReportedAndKeepsOldFile_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("readOnlyDir");

    // The targets fail for different reasons: no folder to write into, something at the path that
    // is no regular file, and a folder that takes no new files.
    QTest::newRow("missing directory") << QStringLiteral("absent/log.kux") << false;
    QTest::newRow("target is a directory") << QStringLiteral("folder.kux") << false;
    QTest::newRow("target is a pipe") << QStringLiteral("pipe.kux") << false;
    QTest::newRow("read-only directory") << QStringLiteral("locked/log.kux") << true;
}

void TestKuxFile::failedSaveIsReportedAndKeepsOldFile()
{
    QFETCH(QString, target);
    QFETCH(bool, readOnlyDir);

#ifdef Q_OS_UNIX
    // Root may write into the locked folder, so the save would succeed and the test fail for no
    // fault of the save.
    if (readOnlyDir && ::geteuid() == 0)
        QSKIP("Directory permissions do not stop the superuser.");
#endif
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QDir base(dir.path());
    QVERIFY(base.mkdir(QStringLiteral("folder.kux")));
    QVERIFY(base.mkdir(QStringLiteral("locked")));
    const QByteArray pipe = QFile::encodeName(dir.filePath(QStringLiteral("pipe.kux")));
    QCOMPARE(::mkfifo(pipe.constData(), 0600), 0);
    const QByteArray old("old log");
    const QString oldPath = dir.filePath(QStringLiteral("locked/log.kux"));
    // Has to be written before the folder is locked, since afterwards no file can be created in
    // it.
    QVERIFY(writeAll(oldPath, old));
    const QString lockedPath = dir.filePath(QStringLiteral("locked"));
    if (readOnlyDir)
        QVERIFY(QFile::setPermissions(lockedPath, QFile::ReadOwner | QFile::ExeOwner));

    LogTable table;
    const KuxWriteResult result = KuxFile::save(dir.filePath(target), table,
                                                {QStringLiteral("OP"), QStringLiteral("0"), QStringLiteral("LOG")});
    // The permissions come back before the first check. A failing check leaves the function at
    // once, and QTemporaryDir could then not empty the locked folder.
    if (readOnlyDir)
        QFile::setPermissions(lockedPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QVERIFY(!result.ok);
    QVERIFY(!result.error.isEmpty());
    QCOMPARE(readAll(oldPath), old);
    // A leftover temporary file beside the old log would appear in this list.
    QCOMPARE(QDir(lockedPath).entryList(QDir::Files), QStringList{QStringLiteral("log.kux")});
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("folder.kux"))).isDir());
    // Looks at the type of the path after the save: a save that renamed its new file over the pipe
    // would have left a regular file here.
    struct stat st {};
    QCOMPARE(::stat(pipe.constData(), &st), 0);
    QVERIFY(S_ISFIFO(st.st_mode));
    // Pipes are listed only with QDir::System, and folders are left out by the filter. The pipe
    // being the sole entry means that nothing was left next to the targets either.
    QCOMPARE(base.entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{QStringLiteral("pipe.kux")});
}

void TestKuxFile::saveFailingMidwayKeepsOldFile_data()
{
    QTest::addColumn<int>("qsos");
    // A small file is still in the write buffer when the limit is hit, so
    // only the final flush fails; a large one fails while being written.
    QTest::newRow("fails on the final flush") << 60;
    QTest::newRow("fails while writing") << 2000;
}

void TestKuxFile::saveFailingMidwayKeepsOldFile()
{
    QFETCH(int, qsos);
#ifndef Q_OS_UNIX
    QSKIP("Needs a file size limit.");
#else
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("log.kux"));
    const QByteArray old("old log");
    // Written while the normal limit still applies, as is everything else that prepares the test.
    QVERIFY(writeAll(path, old));

    LogTable table;
    std::vector<LogTable::Row> rows(size_t(qsos), row(QStringLiteral("30KUX|30AB004|001|30XY123|QRA|01/02/2024|12:34")));
    table.replaceAll(LogTable::defaultCaptions(), std::move(rows));
    // Guards the test itself: a log that fits into 4 KiB would be saved without any failure.
    QVERIFY(KuxFile::encode(table, {}).size() > 4096);

    // The system refuses to let a file grow past 4 KiB, so the new file can
    // only be written in part.
    rlimit saved{};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Only the soft limit is lowered. The hard limit stays, as a process without privileges could
    // not raise it again.
    rlimit small = saved;
    small.rlim_cur = 4096;
    // Exceeding the limit sends SIGXFSZ, which by default ends the process. When it is ignored,
    // the write call fails with an error that the save can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const KuxWriteResult result = KuxFile::save(path, table, {QStringLiteral("OP"), QStringLiteral("1"),
                                                              QStringLiteral("30KUX")});
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // Limit and signal handler belong to the whole process, so both are restored before the
    // checks, which may leave the function early and would pass them on to later tests.
    std::signal(SIGXFSZ, oldHandler);

    QVERIFY(!result.ok);
    QVERIFY(!result.error.isEmpty());
    QCOMPARE(readAll(path), old);
    // Hidden files are included, so a temporary file with a leading dot would be noticed too.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("log.kux")});
#endif
}

QTEST_GUILESS_MAIN(TestKuxFile)
#include "tst_kuxfile.moc"
