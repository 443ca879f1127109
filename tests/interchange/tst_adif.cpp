// SPDX-License-Identifier: GPL-3.0-or-later
#include "interchange/AdifImport.h"
#include "interchange/AdifReader.h"
#include "interchange/AdifValues.h"
#include "model/FileNames.h"
#include "interchange/AdifWriter.h"
#include "interchange/CabrilloWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using C = LogTable::Column;
using Row = LogTable::Row;

namespace {

// Cells fill the columns from the first one on, and columns not given stay empty. Nothing here
// checks the count, so a list must not have more cells than a Row.
Row makeRow(std::initializer_list<QString> cells)
{
    Row row;
    size_t i = 0;
    for (const QString &cell : cells)
        row[i++] = cell;
    return row;
}

// As string lists, two rows can be compared with QCOMPARE, which names the first index that
// differs; the expected side often comes from split().
QStringList cellsOf(const Row &row)
{
    return QStringList(row.begin(), row.end());
}

// The tables below spell a row as its cells joined by "|"; trailing empty
// cells may be left out.
QStringList split(const QString &joined)
{
    // "|||AAAA" gives three empty cells and the call sign in the fourth, and the loop adds empty
    // ones up to the column count. A text with too many cells is not shortened, so the comparison
    // with a real row fails.
    QStringList cells = joined.split(u'|');
    while (cells.size() < C::ColumnCount)
        cells << QString();
    return cells;
}

// The counts are texts that go into the header as they stand, so the QSO count has to be kept
// equal to the rows of sampleRows() by hand. The one-digit hour and month show that the writer
// pads them: 9:05 goes out as "09:05".
AdifExportHeader sampleHeader()
{
    AdifExportHeader header;
    header.creator = QStringLiteral("30KUX004");
    header.logName = QStringLiteral("30KUX/001");
    header.qsoCount = QStringLiteral("2");
    header.divisionCount = QStringLiteral("2");
    header.localTime = QDateTime(QDate(2015, 3, 14), QTime(9, 5));
    header.versionText = QStringLiteral("Versión 5.28.5.15.CB");
    return header;
}

// The first row has letters outside ASCII and every cell filled; the second leaves the name, the
// received QSL and the comment empty. Many expected texts below are spelled out from these cells,
// so a change here has to be made there too.
std::vector<LogTable::Row> sampleRows()
{
    return {
        makeRow({u"30KUX/001"_s, u"30KUX004"_s, u"001"_s, u"14AT12"_s, u"José"_s, u"14/03/2015"_s,
                 u"12:30"_s, u"27555"_s, u"SSB"_s, u"59"_s, u"NO"_s, u"SI"_s, u"AÑO NUEVO"_s}),
        makeRow({u"30KUX/001"_s, u"30KUX004"_s, u"002"_s, u"1AB234"_s, QString(), u"15/03/2015"_s,
                 u"00:05"_s, u"27455"_s, u"FM"_s, u"+0"_s, QString(), u"NO"_s, QString()}),
    };
}

// The bytes are turned back into text, so positions and field lengths in it count characters, as
// the reader counts them, and lines end in CR LF.
QString sampleFileText()
{
    const std::vector<LogTable::Row> rows = sampleRows();
    return QString::fromUtf8(AdifWriter::write(sampleHeader(), rows));
}

} // namespace

// The slots follow a log out and back in: first the exact text the writer makes, then single
// values converted each way, then what the reader takes from whole, foreign and damaged text, and
// last the steps an import applies to the rows read. A slot with a _data partner runs once for
// each row that partner adds, and its QFETCH names and types must match the columns declared
// there. Several export tests read their own output back, so a fault in the reader can fail them
// as well.
class TestAdif : public QObject
{
    Q_OBJECT

private slots:
    void exportSmallLog();
    void exportDateTimeLengths_data();
    void exportDateTimeLengths();
    void modeFields_data();
    void modeFields();
    void headerTextMakesNoRecord_data();
    void headerTextMakesNoRecord();
    void longValuesAreCut_data();
    void longValuesAreCut();
    void frequencyToAdif_data();
    void frequencyToAdif();
    void frequencyFromAdif_data();
    void frequencyFromAdif();
    void removeQrgDots();
    void proposedFileName_data();
    void proposedFileName();

    void read_data();
    void read();
    void ownFileHeader_data();
    void ownFileHeader();
    void everyCutOfAnOwnFileReadsCleanly();
    void everyCutInsideARecordIsTold();
    void decode_data();
    void decode();
    void readFileTakesOnlyRegularFiles_data();
    void readFileTakesOnlyRegularFiles();

    void foreignFileImport();
    void foreignNumbering_data();
    void foreignNumbering();
    void foreignDialogNormalisation_data();
    void foreignDialogNormalisation();
    void canMerge_data();
    void canMerge();
    void fillEmptyQsl_data();
    void fillEmptyQsl();
};

void TestAdif::exportSmallLog()
{
    const QByteArray bytes = AdifWriter::write(sampleHeader(), sampleRows());

    QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
    QVERIFY(bytes.endsWith("\r\n"));
    // The file ends in CR LF, so the split leaves one empty piece at the end. It is taken off
    // before the lines are compared, and no line may then hold a stray CR or LF of its own.
    QStringList lines = QString::fromUtf8(bytes).split(u"\r\n"_s);
    QCOMPARE(lines.takeLast(), QString()); // after the final CR LF
    for (const QString &line : std::as_const(lines))
        QVERIFY2(!line.contains(u'\r') && !line.contains(u'\n'), qPrintable(line));

    // The whole file is fixed text, so any change of order, spacing or wording shows. In the
    // records the date turns from 14/03/2015 to 20150314 and 27555 becomes 27.555. An empty name
    // or comment is still written, with length 0, but the empty received QSL of the second row
    // goes out as Y.
    const QStringList expected = {
        u"ADIF creado por Quirvo+Dex Ver.: 5.28.5.15.CB"_s,
        u"DE: 30KUX004"_s,
        u"FECHA: 14/03/2015 09:05 (Local)"_s,
        u"ACTIVACION: 30KUX/001"_s,
        u"QSO'S: 2"_s,
        u"DIVISIONES: 2"_s,
        QString(61, u'-'),
        u"<ADIF_VER:5>3.0.4"_s,
        u"<PROGRAMID:10>Quirvo+Dex"_s,
        u"<USERDEF1:8:I>30KUX004"_s,
        u"<EOH>"_s,
        // "José" and "AÑO NUEVO" are 4 and 9 characters, 5 and 10 bytes.
        u"<CONTEST_ID:9>30KUX/001 <OPERATOR:8>30KUX004 <STX_STRING:3>001 <CALL:6>14AT12 <NAME:4>José "
        "<QSO_DATE:8>20150314 <TIME_ON:4>1230 <FREQ:6>27.555 <BAND:3>11M <MODE:3>SSB <RST_SENT:2>59 "
        "<QSL_RCVD:1>N <QSL_SENT:1>Y <COMMENT:9>AÑO NUEVO <EOR>"_s,
        u"<CONTEST_ID:9>30KUX/001 <OPERATOR:8>30KUX004 <STX_STRING:3>002 <CALL:6>1AB234 <NAME:0> "
        "<QSO_DATE:8>20150315 <TIME_ON:4>0005 <FREQ:6>27.455 <BAND:3>11M <MODE:2>FM <RST_SENT:2>+0 "
        "<QSL_RCVD:1>Y <QSL_SENT:1>N <COMMENT:0> <EOR>"_s,
    };
    // The sizes are compared first, because the loop below reads lines by the index of the
    // expected list.
    QCOMPARE(lines.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(lines.at(i), expected.at(i));
}

void TestAdif::modeFields_data()
{
    // Three kinds of cell are covered: modes written as they are, modes that are a SUBMODE of
    // another MODE, and one that goes out under a different name. modeFields() also reads each of
    // them back.
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("fields"); // as written between BAND and RST_SENT

    // The mode list, in its order.
    QTest::newRow("SSB") << u"SSB"_s << u"<MODE:3>SSB"_s;
    QTest::newRow("FM") << u"FM"_s << u"<MODE:2>FM"_s;
    QTest::newRow("AM") << u"AM"_s << u"<MODE:2>AM"_s;
    QTest::newRow("CW") << u"CW"_s << u"<MODE:2>CW"_s;
    QTest::newRow("ROS") << u"ROS"_s << u"<MODE:3>ROS"_s;
    // The PSK and QPSK speeds share the MODE "PSK"; the cell itself goes into the SUBMODE, from
    // which the reader takes it back.
    QTest::newRow("PSK31") << u"PSK31"_s << u"<MODE:3>PSK <SUBMODE:5>PSK31"_s;
    QTest::newRow("PSK63") << u"PSK63"_s << u"<MODE:3>PSK <SUBMODE:5>PSK63"_s;
    QTest::newRow("PSK125") << u"PSK125"_s << u"<MODE:3>PSK <SUBMODE:6>PSK125"_s;
    QTest::newRow("QPSK31") << u"QPSK31"_s << u"<MODE:3>PSK <SUBMODE:6>QPSK31"_s;
    QTest::newRow("QPSK63") << u"QPSK63"_s << u"<MODE:3>PSK <SUBMODE:6>QPSK63"_s;
    QTest::newRow("QPSK125") << u"QPSK125"_s << u"<MODE:3>PSK <SUBMODE:7>QPSK125"_s;
    QTest::newRow("RTTY") << u"RTTY"_s << u"<MODE:4>RTTY"_s;
    QTest::newRow("SSTV") << u"SSTV"_s << u"<MODE:4>SSTV"_s;
    QTest::newRow("HELL") << u"HELL"_s << u"<MODE:4>HELL"_s;
    QTest::newRow("JT65") << u"JT65"_s << u"<MODE:4>JT65"_s;
    // DV has no SUBMODE to carry it, so the way back depends on the reader turning DIGITALVOICE
    // into DV again.
    QTest::newRow("DV") << u"DV"_s << u"<MODE:12>DIGITALVOICE"_s;
    QTest::newRow("OLIVIA") << u"OLIVIA"_s << u"<MODE:6>OLIVIA"_s;
    QTest::newRow("CONTESTI") << u"CONTESTI"_s << u"<MODE:8>CONTESTI"_s;
    // Typed by hand.
    QTest::newRow("USB") << u"USB"_s << u"<MODE:3>SSB <SUBMODE:3>USB"_s;
    QTest::newRow("LSB") << u"LSB"_s << u"<MODE:3>SSB <SUBMODE:3>LSB"_s;
    // A mode of no list goes out unchanged. Its length is 5, the number of characters, though Ñ
    // takes two bytes in the file.
    QTest::newRow("unknown mode") << u"SÑ-77"_s << u"<MODE:5>SÑ-77"_s;
    QTest::newRow("PSK alone") << u"PSK"_s << u"<MODE:3>PSK"_s;
    QTest::newRow("empty") << QString() << u"<MODE:0>"_s;
}

// Each MODO cell goes out under ADIF's names and comes back as it was.
void TestAdif::modeFields()
{
    QFETCH(QString, cell);
    QFETCH(QString, fields);

    std::vector<LogTable::Row> rows = sampleRows();
    // With a single record left, the searches below can only find the fields of the row whose mode
    // was set.
    rows.resize(1);
    rows[0][C::ColMode] = cell;
    const QString text = QString::fromUtf8(AdifWriter::write(sampleHeader(), rows));
    // The slice starts after "<BAND:3>11M ", which is 8 + 3 + 1 = 12 characters long, hence the 12
    // below. The second mark begins with the blank before RST_SENT, so the slice has no blank at
    // its end.
    const qsizetype from = text.indexOf(u"<BAND:3>11M "_s);
    const qsizetype to = text.indexOf(u" <RST_SENT:"_s);
    // indexOf() gives -1 when a mark is missing; this stops the test before a slice is taken from
    // a wrong place.
    QVERIFY(from > 0 && to > from);
    QCOMPARE(text.mid(from + 12, to - from - 12), fields);

    const AdifContent back = AdifReader::read(text);
    QVERIFY2(back.ok(), qPrintable(back.error));
    QCOMPARE(back.rows.size(), 1);
    QCOMPARE(back.rows.text(C::ColMode, 0), cell);
}

void TestAdif::headerTextMakesNoRecord_data()
{
    // The last two columns are the names as read back. They equal the input except for line
    // breaks, where CR and LF turn into one blank each, so "\r\n" leaves two blanks.
    QTest::addColumn<QString>("creator");
    QTest::addColumn<QString>("logName");
    QTest::addColumn<QString>("creatorBack");
    QTest::addColumn<QString>("logNameBack");

    QTest::newRow("a record in the log name")
        << u"30KUX004"_s << u"30KUX<CALL:6>PHANTM <EOR>"_s << u"30KUX004"_s << u"30KUX<CALL:6>PHANTM <EOR>"_s;
    QTest::newRow("a record and the header's end in the creator")
        << u"<CALL:6>PHANTM <EOR><EOH>"_s << u"30KUX/001"_s << u"<CALL:6>PHANTM <EOR><EOH>"_s << u"30KUX/001"_s;
    // A line break would move the log name out of its line.
    QTest::newRow("line breaks")
        << u"30KUX004\r\n<CALL:6>PHANTM <EOR>"_s << u"A\nB"_s << u"30KUX004  <CALL:6>PHANTM <EOR>"_s << u"A B"_s;
}

// Names from a log file may hold any text: the free lines of the header
// carry no "<", so an export read back (by us or anyone) gains no QSO, and
// the names come back as they were.
void TestAdif::headerTextMakesNoRecord()
{
    QFETCH(QString, creator);
    QFETCH(QString, logName);
    QFETCH(QString, creatorBack);
    QFETCH(QString, logNameBack);

    AdifExportHeader header = sampleHeader();
    header.creator = creator;
    header.logName = logName;
    const QString text = QString::fromUtf8(AdifWriter::write(header, sampleRows()));
    const QStringList lines = text.split(u"\r\n"_s);
    // 11 header lines, 2 records and the empty piece after the last CR LF. A line break that got
    // through from a name would raise the count.
    QCOMPARE(lines.size(), 11 + 2 + 1);
    for (int i = 0; i < 7; ++i)
        QVERIFY2(!lines.at(i).contains(u'<'), qPrintable(lines.at(i)));
    // The last "<" is also the first character, so the tag's own is the only one and the creator's
    // name inside the value brings none.
    QCOMPARE(lines.at(9).lastIndexOf(u'<'), 0); // <USERDEF1:n:I> and its value
    QCOMPARE(lines.at(10), u"<EOH>"_s);

    const AdifContent back = AdifReader::read(text);
    QVERIFY2(back.ok(), qPrintable(back.error));
    QVERIFY(back.ownFile);
    QCOMPARE(back.creator, creatorBack);
    QCOMPARE(back.logName, logNameBack);
    const std::vector<LogTable::Row> rows = sampleRows();
    QCOMPARE(back.rows.size(), int(rows.size()));
    // Only the call signs are compared: the reader puts names into upper case, so "José" would
    // come back as "JOSÉ" and a comparison of whole rows would fail.
    for (int i = 0; i < back.rows.size(); ++i)
        QCOMPARE(back.rows.text(C::ColQrz, i), rows[size_t(i)][C::ColQrz]);
}

void TestAdif::longValuesAreCut_data()
{
    // Each row gives the text to read, the column to look at, that column's cell in each record,
    // and how many cells the reader has to report as cut.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("cells"); // the column's cell of each row
    QTest::addColumn<int>("cut");

    // The declared length is value.size(), which counts UTF-16 code units, so one emoji counts as
    // 2. The blank at the end separates the field from the next one.
    const auto field = [](const QString &name, const QString &value) {
        return u"<%1:%2>%3 "_s.arg(name).arg(value.size()).arg(value);
    };
    const QString emoji = u"\U0001F4FB"_s; // two code units, one character
    QString emojis1025;
    for (int i = 0; i < 1025; ++i)
        emojis1025 += emoji;

    // 255 is the last length that fits a name; the next row, with 256, loses one character and
    // counts one cut.
    QTest::newRow("name of 255") << field(u"NAME"_s, QString(255, u'A')) + u"<EOR>"_s << int(C::ColQra)
                                 << QStringList{QString(255, u'A')} << 0;
    QTest::newRow("name of 256") << field(u"NAME"_s, QString(256, u'A')) + u"<EOR>"_s << int(C::ColQra)
                                 << QStringList{QString(255, u'A')} << 1;
    // 1,025 emoji are 2,050 code units. The first 2,048 of them are 1,024 whole emoji, so the cut
    // must not leave half a pair behind.
    QTest::newRow("comment of 1,025 characters of two units")
        << field(u"COMMENT"_s, emojis1025) + u"<EOR>"_s << int(C::ColComment)
        << QStringList{emojis1025.left(2048)} << 1;
    // Upper case turns each ß into SS, so 200 characters grow to 400. The limit has to be applied
    // after that step: measured before it, the value would seem to fit.
    QTest::newRow("upper case grows past the cell")
        << field(u"NAME"_s, QString(200, u'ß')) + u"<EOR>"_s << int(C::ColQra) << QStringList{QString(255, u'S')} << 1;
    // Each record's cell counts, also when its value repeats the last one.
    QTest::newRow("the same long value in three records")
        << (field(u"CALL"_s, QString(300, u'X')) + u"<EOR>"_s).repeated(3) << int(C::ColQrz)
        << QStringList{QString(255, u'X'), QString(255, u'X'), QString(255, u'X')} << 3;
    // The SUBMODE gives the cell in place of the MODE, so the limit must hold for it too, and the
    // one cell counts as one cut.
    QTest::newRow("long submode") << field(u"MODE"_s, u"SSB"_s) + field(u"SUBMODE"_s, QString(400, u'U')) + u"<EOR>"_s
                                  << int(C::ColMode) << QStringList{QString(255, u'U')} << 1;
    // Text before <EOH> makes no rows, so its 300 characters must not reach the count either; only
    // the record after it is read.
    QTest::newRow("a long field of a record in the header is no cut")
        << u"Log\r\n"_s + field(u"CALL"_s, QString(300, u'X')) + u"<EOR><EOH>"_s + field(u"CALL"_s, u"AAAA"_s)
               + u"<EOR>"_s
        << int(C::ColQrz) << QStringList{u"AAAA"_s} << 0;
}

// A value longer than its cell (the length of the servers' column) is cut
// where it is read, and the cut is counted once for each cell.
void TestAdif::longValuesAreCut()
{
    QFETCH(QString, text);
    QFETCH(int, column);
    QFETCH(QStringList, cells);
    QFETCH(int, cut);

    const AdifContent content = AdifReader::read(text);
    QVERIFY2(content.ok(), qPrintable(content.error));
    QCOMPARE(content.rows.size(), int(cells.size()));
    for (int i = 0; i < content.rows.size(); ++i)
        QCOMPARE(content.rows.text(column, i), cells.at(i));
    // QCOMPARE wants the same type on both sides, hence the cast of the int column.
    QCOMPARE(content.cellsCut, qint64(cut));
}

void TestAdif::exportDateTimeLengths_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("dateField");
    QTest::addColumn<QString>("timeField");

    QTest::newRow("well formed") << u"14/03/2015"_s << u"12:30"_s
                                 << u"<QSO_DATE:8>20150314"_s << u"<TIME_ON:4>1230"_s;
    // The blank after the tag is part of the expected text: it shows that no character of a value
    // follows a length of 0.
    QTest::newRow("empty cells") << QString() << QString() << u"<QSO_DATE:0> "_s << u"<TIME_ON:0> "_s;
    // Without separators the digits are taken as day, month, year: "2015" has day 20, month 15 and
    // no year, and in the order year, month, day that makes "1520". The length must then say 4,
    // not the usual 8.
    QTest::newRow("no separators") << u"2015"_s << u"1230"_s << u"<QSO_DATE:4>1520"_s << u"<TIME_ON:4>1230"_s;
    // Seconds are written out, with length 6. The reader keeps only hours and minutes, as the
    // "type indicators" row of read_data() shows.
    QTest::newRow("seconds") << u"14/03/2015"_s << u"12:30:45"_s
                             << u"<QSO_DATE:8>20150314"_s << u"<TIME_ON:6>123045"_s;
}

void TestAdif::exportDateTimeLengths()
{
    QFETCH(QString, date);
    QFETCH(QString, time);
    QFETCH(QString, dateField);
    QFETCH(QString, timeField);

    // The rest of the row stays that of the first sample, so the frequency and comment expected at
    // the end are known.
    Row row = sampleRows().front();
    row[C::ColDate] = date;
    row[C::ColTime] = time;
    const std::vector<LogTable::Row> rows{row};
    const QString text = QString::fromUtf8(AdifWriter::write(sampleHeader(), rows));
    QVERIFY2(text.contains(dateField), qPrintable(text));
    QVERIFY2(text.contains(timeField), qPrintable(text));

    // The record stays readable: the fields after the date and time are intact.
    const AdifContent back = AdifReader::read(text);
    QVERIFY2(back.ok(), qPrintable(back.error));
    QCOMPARE(back.rows.size(), 1);
    // FREQ comes straight after TIME_ON and COMMENT is the last field. A date or time whose length
    // did not match its text would make the reader start the next field at a wrong place, and one
    // of these two would show it.
    QCOMPARE(back.rows.text(C::ColQrg, 0), u"27555"_s);
    QCOMPARE(back.rows.text(C::ColComment, 0), u"AÑO NUEVO"_s);
}

void TestAdif::frequencyToAdif_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("freq");
    // A cell of digits alone is kilohertz, and its last three digits become the decimals. Short
    // cells are filled with zeros on the left, so "5" gives "0.005", and leading zeros are
    // dropped.
    QTest::newRow("channel") << u"27555"_s << u"27.555"_s;
    QTest::newRow("whole megahertz keeps its point") << u"27000"_s << u"27.000"_s;
    QTest::newRow("below one megahertz") << u"500"_s << u"0.500"_s;
    QTest::newRow("a few kilohertz") << u"5"_s << u"0.005"_s;
    QTest::newRow("zero") << u"0"_s << u"0.000"_s;
    QTest::newRow("leading zero") << u"027555"_s << u"27.555"_s;
    QTest::newRow("six digits") << u"144300"_s << u"144.300"_s;
    QTest::newRow("empty") << QString() << QString();
    // A cell with anything but digits in it is passed on unchanged, also when it is megahertz
    // already.
    QTest::newRow("already megahertz") << u"27.555"_s << u"27.555"_s;
    QTest::newRow("not a number") << u"CANAL 5"_s << u"CANAL 5"_s;
}

void TestAdif::frequencyToAdif()
{
    QFETCH(QString, cell);
    QFETCH(QString, freq);
    // Cells that go out unchanged are not sent back below: "27.555" would return as "27555", which
    // is right for the value but not equal to the cell.
    QCOMPARE(AdifValues::freqToAdif(cell), freq);
    // What goes out comes back as the same kilohertz (leading zeros aside).
    if (!freq.isEmpty() && freq != cell)
        QCOMPARE(AdifValues::freqFromAdif(freq), QString::number(cell.toLongLong()));
}

void TestAdif::frequencyFromAdif_data()
{
    QTest::addColumn<QString>("freq");
    QTest::addColumn<QString>("cell");
    // A point is what marks a value as megahertz. The digits after it are brought to three, so
    // "27.5" is 27500 and not 275.
    QTest::newRow("three decimals") << u"27.555"_s << u"27555"_s;
    QTest::newRow("six decimals") << u"27.555000"_s << u"27555"_s;
    QTest::newRow("one decimal") << u"27.5"_s << u"27500"_s;
    QTest::newRow("point at the end") << u"27."_s << u"27000"_s;
    QTest::newRow("point at the start") << u".5"_s << u"500"_s;
    QTest::newRow("below one megahertz") << u"0.5"_s << u"500"_s;
    // 27.5555 MHz is 27,555.5 kHz. An exact half goes up, while 27.5554999 stays below it and
    // gives 27555.
    QTest::newRow("half a kilohertz rounds up") << u"27.5555"_s << u"27556"_s;
    QTest::newRow("less than half rounds down") << u"27.5554999"_s << u"27555"_s;
    // 27,999.9 kHz rounds to 28000, so the carry runs through every nine; in the next row 99,999.5
    // becomes 100000, one digit longer than the number before it.
    QTest::newRow("rounding carries") << u"27.9999"_s << u"28000"_s;
    QTest::newRow("rounding adds a digit") << u"99.9995"_s << u"100000"_s;
    QTest::newRow("blanks around") << u" 27.555 "_s << u"27555"_s;
    // More than the five digits the field takes: kept whole, the same
    // frequency, never cut to another.
    QTest::newRow("two metres") << u"144.300"_s << u"144300"_s;
    // The result has 27 digits, more than a 64-bit integer can hold, so the conversion has to work
    // without going through one.
    QTest::newRow("beyond any integer")
        << u"123456789012345678901234.5"_s << u"123456789012345678901234500"_s;
    // No point: the kilohertz of this program's earlier files, as they are.
    QTest::newRow("kilohertz") << u"27555"_s << u"27555"_s;
    // The same digits mean different things with and without a point: "275" stays 275 kHz, whereas
    // "27.5" above is 27500.
    QTest::newRow("short kilohertz") << u"275"_s << u"275"_s;
    QTest::newRow("long without point") << u"27555000"_s << u"27555000"_s;
    // No decimal number: left for the operator to see.
    QTest::newRow("two points") << u"27.555.0"_s << u"27.555.0"_s;
    QTest::newRow("negative") << u"-27.555"_s << u"-27.555"_s;
    QTest::newRow("decimal comma") << u"27,555"_s << u"27,555"_s;
    QTest::newRow("exponent") << u"2.7555E1"_s << u"2.7555E1"_s;
    QTest::newRow("unit") << u"27.555 MHZ"_s << u"27.555 MHZ"_s;
    // A point needs a digit on at least one side: "27." and ".5" are numbers, a lone point is not
    // and stays.
    QTest::newRow("point alone") << u"."_s << u"."_s;
    QTest::newRow("empty") << QString() << QString();
}

void TestAdif::frequencyFromAdif()
{
    QFETCH(QString, freq);
    QFETCH(QString, cell);
    QCOMPARE(AdifValues::freqFromAdif(freq), cell);
    // The same as a file's value is read into a cell.
    QString read = u"a string with room"_s;
    // The string handed in already holds text, so this also shows that the old content is replaced
    // and not added to, even when the value is empty.
    AdifValues::cellFromAdif(QsoColumns::AdifValue::Frequency, freq, read);
    QCOMPARE(read, cell);
}

void TestAdif::removeQrgDots()
{
    std::vector<LogTable::Row> rows(5);
    // The step converts and does more than strip the point: "27.5" has to become 27500, not 275.
    // "27.555.0" is no number and keeps its points.
    const QStringList before = {u"27.455"_s, u"27555"_s, u"27.5"_s, u"27.555.0"_s, QString()};
    const QStringList after = {u"27455"_s, u"27555"_s, u"27500"_s, u"27.555.0"_s, QString()};
    for (int i = 0; i < before.size(); ++i)
        rows[size_t(i)][C::ColQrg] = before.at(i);
    LogCells cells = rows;
    for (int pass = 0; pass < 2; ++pass) { // a second pass changes nothing
        AdifImport::removeQrgDots(cells);
        for (int i = 0; i < after.size(); ++i)
            QCOMPARE(cells.text(C::ColQrg, i), after.at(i));
    }
}

void TestAdif::proposedFileName_data()
{
    QTest::addColumn<QString>("logName");
    QTest::addColumn<QString>("proposed");
    QTest::addColumn<QString>("cabrillo");

    // Each replaced character gives its own underscore and runs are not joined. In the last row
    // the blank and the quote before PEÑA make two, and the quote, blank, slash and blank after it
    // make four; the apostrophe stays.
    QTest::newRow("slash and space") << u"30KUX/001 CABO"_s << u"30KUX_001_CABO"_s << u"30KUX_001_CABO"_s;
    // The hyphen is where the two names part: it stays in the general one and becomes an
    // underscore in the Cabrillo one.
    QTest::newRow("hyphen") << u"30KUX/A-1"_s << u"30KUX_A-1"_s << u"30KUX_A_1"_s;
    // The file dialog reads a quoted part of a name as a name of its own.
    QTest::newRow("quotes") << u"30KUX004 \"PEÑA\" / O'NEIL"_s << u"30KUX004__PEÑA____O'NEIL"_s
                            << u"30KUX004__PEÑA____O'NEIL"_s;
}

void TestAdif::proposedFileName()
{
    QFETCH(QString, logName);
    QFETCH(QString, proposed);
    QFETCH(QString, cabrillo);
    QCOMPARE(FileNames::proposed(logName), proposed);
    QCOMPARE(CabrilloWriter::proposedFileName(logName), cabrillo);
}

void TestAdif::read_data()
{
    // When a text is damaged, the rows column still lists the records before the damage, and
    // errorField holds a part of the message: the name of the faulty field, or the text for a file
    // that ends inside a record.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("rows"); // each row: 13 cells joined by "|"
    QTest::addColumn<QString>("errorField"); // empty: the whole text reads

    // The round trip is not an exact copy. The name comes back in upper case, and the empty
    // received QSL of the second row comes back as SI, because the writer gave it as Y.
    QTest::newRow("own file round trip")
        << sampleFileText()
        << QStringList{u"30KUX/001|30KUX004|001|14AT12|JOSÉ|14/03/2015|12:30|27555|SSB|59|NO|SI|AÑO NUEVO"_s,
                       u"30KUX/001|30KUX004|002|1AB234||15/03/2015|00:05|27455|FM|+0|SI|NO|"_s}
        << QString();
    QTest::newRow("one field per line")
        << u"<CALL:4>AAAA\n<QSO_DATE:8>20150314\n<TIME_ON:4>1230\n<EOR>\n"
           "<CALL:4>BBBB\n<TIME_ON:4>0900\n<EOR>\n"_s
        << QStringList{u"|||AAAA||14/03/2015|12:30"_s, u"|||BBBB|||09:00"_s} << QString();
    // The length 10 is 5 for LINEA, 2 for CR LF and 3 for DOS, so a line break inside a value
    // counts and is kept.
    QTest::newRow("value across a line break")
        << u"<COMMENT:10>LINEA\r\nDOS <CALL:4>AAAA <EOR>"_s
        << QStringList{u"|||AAAA|||||||||LINEA\r\nDOS"_s} << QString();
    QTest::newRow("several records on one line")
        << u"<CALL:4>AAAA <EOR><CALL:4>BBBB<EOR> <CALL:4>CCCC <EOR>\r\n"_s
        << QStringList{u"|||AAAA"_s, u"|||BBBB"_s, u"|||CCCC"_s} << QString();
    QTest::newRow("record missing a field")
        << u"<CALL:4>AAAA <EOR>\r\n<CALL:4>BBBB <NAME:3>ANA <EOR>\r\n"_s
        << QStringList{u"|||AAAA"_s, u"|||BBBB|ANA"_s} << QString();
    // 100 letters and the 20 characters "<CALL:4>ZZZZ<EOR>123" make 120. The reader steps over a
    // value by its length, so tags inside it are plain text and do not end the record.
    QTest::newRow("three-digit length")
        << u"<COMMENT:120>"_s + QString(100, u'X') + u"<CALL:4>ZZZZ<EOR>123"_s + u"<CALL:4>AAAA <EOR>"_s
        << QStringList{u"|||AAAA|||||||||"_s + QString(100, u'X') + u"<CALL:4>ZZZZ<EOR>123"_s} << QString();
    // The type letter after the second colon has no effect on the cell, and the seconds of the
    // time are dropped.
    QTest::newRow("type indicators")
        << u"<CALL:6:S>14AT12 <QSO_DATE:8:D>20150314 <TIME_ON:6:T>123045 <FREQ:6:N>27.555 <EOR>"_s
        << QStringList{u"|||14AT12||14/03/2015|12:30|27555"_s} << QString();
    // Earlier versions of this program wrote the kilohertz as they are.
    QTest::newRow("earlier file, kilohertz without a point")
        << u"<CALL:4>AAAA <FREQ:5>27555 <EOR><CALL:4>BBBB <FREQ:3>275 <EOR>"_s
        << QStringList{u"|||AAAA||||27555"_s, u"|||BBBB||||275"_s} << QString();
    QTest::newRow("megahertz of another program")
        << u"<CALL:4>AAAA <FREQ:9>27.555000 <EOR><CALL:4>BBBB <FREQ:4>27.5 <EOR>"_s
        << QStringList{u"|||AAAA||||27555"_s, u"|||BBBB||||27500"_s} << QString();
    // Tag names and QSL letters count in either case, and values are put into upper case on the
    // way into the cell.
    QTest::newRow("lower case")
        << u"<call:6>14at12 <name:4>josé <qsl_rcvd:1>n <qsl_sent:1>y <eor>"_s
        << QStringList{u"|||14AT12|JOSÉ||||||NO|SI"_s} << QString();
    // Upper case that is longer than the letter, or leaves Latin-1.
    QTest::newRow("lower case beyond ASCII")
        << u"<call:4>ab1c <name:5>straß <comment:6>\u00FF \u00B5 \u00E7\u00E0 <eor>"_s
        << QStringList{u"|||AB1C|STRASS||||||||\u0178 \u039C \u00C7\u00C0"_s} << QString();
    // A value that a record in between lacks is the later record's again,
    // not that record's empty cell.
    QTest::newRow("value missing from the record between")
        << u"<CALL:4>AAAA <NAME:3>ANA <FREQ:6>27.555 <EOR><CALL:4>BBBB <EOR>"
           "<CALL:4>CCCC <NAME:3>ANA <FREQ:6>27.555 <EOR><CALL:4>DDDD <NAME:3>ANA <EOR>"_s
        << QStringList{u"|||AAAA|ANA|||27555"_s, u"|||BBBB"_s, u"|||CCCC|ANA|||27555"_s, u"|||DDDD|ANA"_s}
        << QString();
    // A QSL field of length 0 reads as SI, and that value is enough to keep the record. Compare
    // the row of empty CALL, NAME and COMMENT further down, which gives no QSO.
    QTest::newRow("empty values")
        << u"<QSL_RCVD:0> <QSL_SENT:0> <QSO_DATE:0> <TIME_ON:0> <CALL:0> <EOR>"_s
        << QStringList{u"||||||||||SI|SI"_s} << QString();
    QTest::newRow("first of a repeated field counts")
        << u"<CALL:4>AAAA <CALL:4>BBBB <EOR>"_s << QStringList{u"|||AAAA"_s} << QString();
    // "<today>" has no length and is no error in free text, and the CALL before <EOH> must not end
    // up in the first record.
    QTest::newRow("header with EOH")
        << u"Exported by another program <today>\r\n<ADIF_VER:5>3.1.4 <CALL:5>HEADR\r\n<EOH>\r\n"
           "<CALL:4>AAAA <EOR>\r\n"_s
        << QStringList{u"|||AAAA"_s} << QString();
    // MODO is the SUBMODE when a record has one, else the MODE, in any order
    // and letter case; records that take it from the SUBMODE and records
    // that take it from the MODE follow each other without taking each
    // other's cell.
    QTest::newRow("modes and submodes")
        << u"<MODE:3>SSB <SUBMODE:3>USB <EOR><MODE:3>SSB <EOR><submode:3>lsb <mode:3>ssb <EOR>"
           "<MODE:3>PSK <SUBMODE:5>PSK31 <EOR><MODE:3>PSK <SUBMODE:5>PSK31 <EOR><MODE:3>PSK <EOR>"
           "<MODE:12>DIGITALVOICE <SUBMODE:5>DSTAR <EOR><MODE:12>DIGITALVOICE <EOR><MODE:12>DIGITALVOICE <EOR>"
           "<CALL:4>AAAA <SUBMODE:6>QPSK63 <EOR><MODE:5>PSK63 <EOR><MODE:2>FM <SUBMODE:0> <EOR>"
           "<MODE:3>PSK <SUBMODE:5>PSK63 <SUBMODE:6>PSK125 <EOR>"_s
        << QStringList{u"||||||||USB"_s,    u"||||||||SSB"_s,   u"||||||||LSB"_s, u"||||||||PSK31"_s,
                       u"||||||||PSK31"_s,  u"||||||||PSK"_s,   u"||||||||DSTAR"_s, u"||||||||DV"_s,
                       u"||||||||DV"_s,     u"|||AAAA|||||QPSK63"_s, u"||||||||PSK63"_s,
                       u"||||||||FM"_s,     u"||||||||PSK63"_s}
        << QString();
    QTest::newRow("a SUBMODE alone is a QSO") << u"<SUBMODE:3>USB <EOR>"_s << QStringList{u"||||||||USB"_s}
                                               << QString();
    // A header is the text before <EOH> of a file that does not begin with
    // a field: whatever its free text holds, it is no record.
    QTest::newRow("record in a header")
        << u"Log <CALL:6>PHANTM <EOR>\r\n<CALL:5>HEADR <EOR>\r\n<ADIF_VER:5>3.1.4\r\n<EOH>\r\n"
           "<CALL:4>AAAA <EOR>\r\n"_s
        << QStringList{u"|||AAAA"_s} << QString();
    // With no <EOH> anywhere, the text at the start is passed over and the records count from the
    // first one.
    QTest::newRow("records and no header's end")
        << u"Log of 30KUX\r\n<CALL:4>AAAA <EOR>\r\n<CALL:4>BBBB <EOR>\r\n"_s
        << QStringList{u"|||AAAA"_s, u"|||BBBB"_s} << QString();
    // Blanks before the first field do not make a header. The <EOH> in the middle is then skipped,
    // and the record before it is kept.
    QTest::newRow("a file that begins with a field has no header")
        << u"\r\n <CALL:4>AAAA <EOR> <EOH> <CALL:4>BBBB <EOR>"_s
        << QStringList{u"|||AAAA"_s, u"|||BBBB"_s} << QString();
    QTest::newRow("empty file") << QString() << QStringList() << QString();
    // A record that gives the log no value is no QSO.
    QTest::newRow("records without fields")
        << u"<EOR><eor>\r\n<EOR>\r\n<CALL:4>AAAA <EOR> <EOR>"_s << QStringList{u"|||AAAA"_s} << QString();
    // BAND has no column in the log, so a record with nothing else gives no row; beside a call
    // sign it is simply left out.
    QTest::newRow("records of fields the log does not keep")
        << u"<BAND:3>11M <EOR>\r\n<CALL:4>AAAA <BAND:3>11M <EOR>"_s << QStringList{u"|||AAAA"_s} << QString();
    QTest::newRow("records of empty values only")
        << u"<CALL:0> <NAME:0> <COMMENT:0> <EOR>\r\n<CALL:4>AAAA <EOR>"_s << QStringList{u"|||AAAA"_s} << QString();

    // Reading ends at the first damaged field. The record it stands in is dropped whole, and the
    // well-formed CCCC after it is not read either.
    QTest::newRow("length not a number")
        << u"<CALL:4>AAAA <EOR>\r\n<NAME:X>ANA <CALL:4>BBBB <EOR>\r\n<CALL:4>CCCC <EOR>\r\n"_s
        << QStringList{u"|||AAAA"_s} << u"NAME"_s;
    // The length is a 1 followed by the letter O. It has to be refused and not read as 1, which
    // would leave the rest of the comment to be taken for free text.
    QTest::newRow("letter after the digits")
        << u"<CALL:4>AAAA <EOR>\r\n<COMMENT:1O>UNO DOS TRES <EOR>\r\n"_s << QStringList{u"|||AAAA"_s} << u"COMMENT"_s;
    QTest::newRow("length with a sign")
        << u"<CALL:4>AAAA <EOR>\r\n<QSO_DATE:-2> <EOR>\r\n"_s << QStringList{u"|||AAAA"_s} << u"QSO_DATE"_s;
    QTest::newRow("length past the end")
        << u"<CALL:4>AAAA <EOR>\r\n<COMMENT:50>CORTO <EOR>\r\n"_s << QStringList{u"|||AAAA"_s} << u"COMMENT"_s;
    // So many digits overflow any integer; the length must end as an error and never wrap round to
    // a small number that seems to fit.
    QTest::newRow("length beyond any integer")
        << u"<CALL:4>AAAA <EOR><CALL:99999999999999999999999>B<EOR>"_s << QStringList{u"|||AAAA"_s}
        << u"CALL"_s;
    // Once the colon is there the error names the field. A cut before it, as in "<NA" below, is
    // told as a file that ends inside the record.
    QTest::newRow("unclosed length at the end")
        << u"<CALL:4>AAAA <EOR><CALL:12"_s << QStringList{u"|||AAAA"_s} << u"CALL"_s;
    // A file that ends inside a record (a broken copy, a full disk) is
    // damaged wherever the cut falls, not only inside a value.
    const QString cutRecord = u"termina dentro del registro 2"_s;
    // One whole record comes before the cut, so the message speaks of record 2.
    QTest::newRow("cut after a value")
        << u"<CALL:4>AAAA <EOR>\r\n<CALL:4>BBBB\r\n"_s << QStringList{u"|||AAAA"_s} << cutRecord;
    QTest::newRow("cut between fields")
        << u"<CALL:4>AAAA <EOR>\r\n<CALL:4>BBBB <NAME:3>ANA "_s << QStringList{u"|||AAAA"_s} << cutRecord;
    QTest::newRow("cut inside a tag name")
        << u"<CALL:4>AAAA <EOR>\r\n<CALL:4>BBBB <NA"_s << QStringList{u"|||AAAA"_s} << cutRecord;
    QTest::newRow("cut inside the EOR")
        << u"<CALL:4>AAAA <EOR>\r\n<CALL:4>BBBB <EO"_s << QStringList{u"|||AAAA"_s} << cutRecord;
    // A single "<" is enough to count as the start of a record.
    QTest::newRow("cut after the first character of a record")
        << u"<CALL:4>AAAA <EOR>\r\n<"_s << QStringList{u"|||AAAA"_s} << cutRecord;
    // A field the log does not keep still opens a record, so the missing <EOR> has to be told
    // although no cell would be lost.
    QTest::newRow("fields of no column, then the end")
        << u"<CALL:4>AAAA <EOR>\r\n<BAND:3>11M"_s << QStringList{u"|||AAAA"_s} << cutRecord;
}

void TestAdif::read()
{
    QFETCH(QString, text);
    QFETCH(QStringList, rows);
    QFETCH(QString, errorField);

    const AdifContent content = AdifReader::read(text);
    if (errorField.isEmpty()) {
        QVERIFY2(content.ok(), qPrintable(content.error));
    } else {
        QVERIFY(!content.ok());
        QVERIFY2(content.error.contains(errorField), qPrintable(content.error));
    }
    // The rows are compared in the damaged cases as well: what was read before the error has to be
    // there in full, and nothing of the broken record.
    QCOMPARE(content.rows.size(), int(rows.size()));
    for (int i = 0; i < rows.size(); ++i)
        QCOMPARE(cellsOf(content.rows.row(i)), split(rows.at(i)));
}

void TestAdif::ownFileHeader_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ownFile");
    QTest::addColumn<QString>("creator");
    QTest::addColumn<QString>("logName");

    QTest::newRow("exported") << sampleFileText() << true << u"30KUX004"_s << u"30KUX/001"_s;
    // The creator stands in the second line and the log name in the fourth, which is why "fecha:
    // x" must be there to fill the third. Letter case does not matter, and both names come back in
    // upper case.
    QTest::newRow("edited in lower case")
        << u"adif creado por quirvo+dex ver.: 5.0\nde: 30kux004\nfecha: x\nactivacion: 30kux/001\n"_s << true
        << u"30KUX004"_s << u"30KUX/001"_s;
    // The program's name alone is not enough: the first line has to hold the phrase the writer
    // uses. Otherwise the names are left empty, even with both lines in place.
    QTest::newRow("name elsewhere in the line")
        << u"ADIF from Quirvo+Dex\r\nDE: 30KUX004\r\n\r\nACTIVACION: 30KUX/001\r\n"_s << false << QString()
        << QString();
    QTest::newRow("first line only") << u"ADIF creado por Quirvo+Dex"_s << true << QString() << QString();
    // The names in the header have the same limit of 255 as the cells, so 256 and 300 characters
    // are both cut to it.
    QTest::newRow("names longer than a log name")
        << u"ADIF creado por Quirvo+Dex\nDE: "_s + QString(256, u'c') + u"\nx\nACTIVACION: "_s + QString(300, u'n')
        << true << QString(255, u'C') << QString(255, u'N');
    QTest::newRow("foreign file") << u"<CALL:4>AAAA <EOR>"_s << false << QString() << QString();
}

void TestAdif::ownFileHeader()
{
    QFETCH(QString, text);
    QFETCH(bool, ownFile);
    QFETCH(QString, creator);
    QFETCH(QString, logName);

    const AdifContent content = AdifReader::read(text);
    QCOMPARE(content.ownFile, ownFile);
    QCOMPARE(content.creator, creator);
    QCOMPARE(content.logName, logName);
}

void TestAdif::everyCutOfAnOwnFileReadsCleanly()
{
    // A file cut anywhere (a broken copy, a full disk) gives whole records
    // from its start and at most an error, never a half-filled row.
    const QString text = sampleFileText();
    const AdifContent whole = AdifReader::read(text);
    QVERIFY(whole.ok());
    // Each shorter beginning of the text is tried, from the empty one to the one that lacks just
    // the last character.
    for (qsizetype cut = 0; cut < text.size(); ++cut) {
        const AdifContent head = AdifReader::read(QStringView(text).left(cut));
        QVERIFY(head.rows.size() <= whole.rows.size());
        // Record i of a cut file has to equal record i of the whole one, so a record missing only
        // its last field or its <EOR> must not appear as a row.
        for (int i = 0; i < head.rows.size(); ++i)
            QCOMPARE(cellsOf(head.rows.row(i)), cellsOf(whole.rows.row(i)));
    }
}

void TestAdif::everyCutInsideARecordIsTold()
{
    // Cut after a whole record (or the line break after it) the file reads
    // cleanly; cut anywhere inside one, it is damaged and the records
    // before the cut are kept.
    const QString text = sampleFileText();
    // 5 is the length of "<EOH>". A tag that is not found gives -1 + 5 = 4, which the check below
    // refuses; the same holds for "<EOR>" in the loop.
    const qsizetype body = text.indexOf(u"<EOH>"_s) + 5;
    QVERIFY(body > 5);
    std::vector<std::pair<qsizetype, qsizetype>> records; // [first "<", end of "<EOR>")
    // The search jumps from one record's end to the next "<", so the fields within a record are
    // never taken for starts.
    for (qsizetype at = text.indexOf(u'<', body); at >= 0; at = text.indexOf(u'<', at)) {
        const qsizetype end = text.indexOf(u"<EOR>"_s, at) + 5;
        // Without this check a missing <EOR> would set the position back to 4, and the loop would
        // find the same record for ever.
        QVERIFY(end > 5);
        records.emplace_back(at, end);
        at = end;
    }
    QCOMPARE(records.size(), size_t(2));
    // The cuts start behind <EOH>, so the header is whole in each of them and only the records are
    // under test.
    for (qsizetype cut = body; cut < text.size(); ++cut) {
        qsizetype whole = 0;
        bool inside = false;
        for (const auto &[start, end] : records) {
            // A cut of n keeps the characters before n. At the start of a record its "<" is not
            // yet included and the text is clean; one further, the record is open; at its end it
            // is whole.
            if (cut >= end)
                ++whole;
            else if (cut > start)
                inside = true;
        }
        const AdifContent head = AdifReader::read(QStringView(text).left(cut));
        // A clean reading and a cut inside a record exclude each other, so the two flags must
        // differ at every position.
        QVERIFY2(head.ok() != inside, qPrintable(u"cut at %1: \"%2\""_s.arg(cut).arg(head.error)));
        QCOMPARE(qsizetype(head.rows.size()), whole);
        if (inside)
            QVERIFY2(head.error.startsWith(u"El archivo ADIF está dañado: "_s), qPrintable(head.error));
    }
}

void TestAdif::decode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    // The literal is split before the "A" because A is a hexadecimal digit and would otherwise be
    // read as part of the escape \x91.
    QTest::newRow("utf-8 with mark") << QByteArray("\xEF\xBB\xBF<NAME:4>PE\xC3\x91" "A") << u"<NAME:4>PEÑA"_s;
    QTest::newRow("utf-8") << QByteArray("<NAME:4>PE\xC3\x91" "A") << u"<NAME:4>PEÑA"_s;
    // 0xD1 opens a two-byte sequence in UTF-8 and "A" cannot continue it, so the bytes are not
    // valid UTF-8 and the code page that was passed in decides: there 0xD1 is Ñ.
    QTest::newRow("windows-1252") << QByteArray("<NAME:4>PE\xD1" "A") << u"<NAME:4>PEÑA"_s;
}

void TestAdif::decode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(AdifReader::decode(bytes, u"WINDOWS-1252"_s), text);
}

void TestAdif::readFileTakesOnlyRegularFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("error"); // empty: read
    QTest::newRow("a file") << u"log.adi"_s << QString();
    // Opening a pipe for reading would wait for a writer for ever.
    QTest::newRow("a pipe") << u"pipe.adi"_s << u"No es un archivo normal."_s;
    QTest::newRow("a folder") << u"folder.adi"_s << u"No es un archivo normal."_s;
    QTest::newRow("missing") << u"absent.adi"_s << u"El archivo o la carpeta no existe."_s;
    QTest::newRow("larger than any log's") << u"huge.adi"_s
                                           << u"El archivo es mayor que cualquier archivo ADIF de un log."_s;
}

void TestAdif::readFileTakesOnlyRegularFiles()
{
    QFETCH(QString, name);
    QFETCH(QString, error);
    QTemporaryDir dir;
    QDir base(dir.path());
    QFile log(base.filePath(u"log.adi"_s));
    // The text is 8 + 4 + 1 + 5 = 18 bytes; comparing with that number makes sure that all of it
    // was written.
    QVERIFY(log.open(QIODevice::WriteOnly) && log.write("<CALL:4>AAAA <EOR>") == 18);
    log.close();
    // Every row gets the same set of files, and the name picks one of them. "absent.adi" is the
    // one that is never made.
    QCOMPARE(::mkfifo(QFile::encodeName(base.filePath(u"pipe.adi"_s)).constData(), 0600), 0);
    QVERIFY(base.mkdir(u"folder.adi"_s));
    // A sparse file: its size is known without a byte on the disk.
    QFile huge(base.filePath(u"huge.adi"_s));
    // One byte above the limit is the smallest size that has to be refused.
    QVERIFY(huge.open(QIODevice::WriteOnly) && huge.resize(AdifReader::maxFileSize() + 1));
    huge.close();

    QString reason;
    const std::optional<AdifContent> content = AdifReader::readFile(base.filePath(name), u"windows-1252"_s, &reason);
    // A file that is read leaves the reason empty, so one column serves for the message and for
    // whether there is content.
    QCOMPARE(reason, error);
    QCOMPARE(content.has_value(), error.isEmpty());
    if (content)
        QCOMPARE(content->rows.size(), size_t(1));
}

void TestAdif::foreignFileImport()
{
    QFile file(QFINDTESTDATA("adif/foreign_logger.adi"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const AdifContent content = AdifReader::read(AdifReader::decode(file.readAll(), u"WINDOWS-1252"_s));
    QVERIFY2(content.ok(), qPrintable(content.error));
    QVERIFY(!content.ownFile);

    // The steps of the import change the cells in place, so they work on a copy of the const
    // content.
    LogCells rows = content.rows;
    AdifImport::completeForeignRows(rows, u"30KUX/001"_s);
    AdifImport::removeQrgDots(rows);

    QCOMPARE(rows.size(), 2);
    // The log name comes from the caller and the numbers from the order of the rows; the second
    // cell, the creator, stays empty.
    QCOMPARE(cellsOf(rows.row(0)),
             split(u"30KUX/001||001|14AT12|JOSÉ|01/07/2024|18:30|27555|SSB|59|NO|SI|PRIMER CONTACTO DEL DÍA"_s));
    // The QSL cells without a value stay empty here: filling them is the work of fillEmptyQsl(),
    // which this path does not call.
    QCOMPARE(cellsOf(rows.row(1)), split(u"30KUX/001||002|30AB004||02/07/2024|09:05|27455|FM|+0|||"_s));
}

void TestAdif::foreignNumbering_data()
{
    QTest::addColumn<QStringList>("prgs");
    QTest::addColumn<QStringList>("expected");

    // 120 empty numbers, enough to go past the change from two digits to three.
    QStringList none(120);
    QStringList numbered;
    for (int i = 1; i <= 120; ++i)
        numbered << AdifImport::progressiveNumber(i);
    QTest::newRow("no PRG") << none << numbered;
    QTest::newRow("one QSO without PRG") << QStringList{QString()} << QStringList{u"001"_s};
    // A number in the first or the second row means that the file numbers its own QSOs, and then
    // the gaps are left open. Only when both lack one, or the single row does, are numbers given.
    QTest::newRow("PRG from the file") << QStringList{u"005"_s, QString()} << QStringList{u"005"_s, QString()};
    QTest::newRow("only the second row has one")
        << QStringList{QString(), u"007"_s} << QStringList{QString(), u"007"_s};
    QTest::newRow("first two rows without") << QStringList{QString(), QString(), u"003"_s}
                                            << QStringList{u"001"_s, u"002"_s, u"003"_s};
}

void TestAdif::foreignNumbering()
{
    QFETCH(QStringList, prgs);
    QFETCH(QStringList, expected);

    std::vector<LogTable::Row> rows(size_t(prgs.size()));
    for (int i = 0; i < prgs.size(); ++i)
        rows[size_t(i)][C::ColPrg] = prgs.at(i);
    LogCells cells = rows;
    AdifImport::completeForeignRows(cells, u"LOG"_s);
    rows = cells.rows();
    for (int i = 0; i < prgs.size(); ++i) {
        QCOMPARE(rows[size_t(i)][C::ColPrg], expected.at(i));
        QCOMPARE(rows[size_t(i)][C::ColLogName], u"LOG"_s);
    }
    // The expected list of the long case was made with progressiveNumber() itself, so a fault
    // there would go unseen. These fixed texts check the padding where the number of digits
    // changes.
    if (prgs.size() >= 100) {
        QCOMPARE(rows[8][C::ColPrg], u"009"_s);
        QCOMPARE(rows[9][C::ColPrg], u"010"_s);
        QCOMPARE(rows[99][C::ColPrg], u"100"_s);
    }
}

void TestAdif::foreignDialogNormalisation_data()
{
    QTest::addColumn<QString>("logName");
    QTest::addColumn<QString>("callSign");
    QTest::addColumn<QString>("normalLogName");
    QTest::addColumn<QString>("normalCallSign");

    QTest::newRow("plain") << u"CABO"_s << u"30AB004"_s << u"CABO"_s << u"30AB004"_s;
    // The dashes go, and so does a single leading zero: "00-CABO-1" gives "00CABO1" and then
    // "0CABO1", with its second zero kept.
    QTest::newRow("one leading zero, dashes")
        << u"00-CABO-1"_s << u"030-AB-004"_s << u"0CABO1"_s << u"30AB004"_s;
    // The slash is put in after KUX in a log name; a call sign gets none.
    QTest::newRow("KUX gets its slash") << u"30KUX001"_s << u"30KUX"_s << u"30KUX/001"_s << u"30KUX"_s;
    QTest::newRow("KUX keeps one slash") << u"30KUX/001"_s << u"1AB1"_s << u"30KUX/001"_s << u"1AB1"_s;
}

void TestAdif::foreignDialogNormalisation()
{
    QFETCH(QString, logName);
    QFETCH(QString, callSign);
    QFETCH(QString, normalLogName);
    QFETCH(QString, normalCallSign);
    QCOMPARE(AdifImport::normalizeForeignLogName(logName), normalLogName);
    QCOMPARE(AdifImport::normalizeForeignCallSign(callSign), normalCallSign);
}

void TestAdif::canMerge_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shownLogName");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("same log") << sampleFileText() << u"30KUX/001"_s << true;
    QTest::newRow("another log") << sampleFileText() << u"30KUX/002"_s << false;
    // The shown name has to match exactly, so a difference in letter case alone refuses the merge.
    QTest::newRow("letter case differs") << sampleFileText() << u"30kux/001"_s << false;
    // The record names the same log in CONTEST_ID, but that does not count: without the header of
    // an own file there is no log name to compare.
    QTest::newRow("foreign file") << u"<CONTEST_ID:9>30KUX/001 <EOR>"_s << u"30KUX/001"_s << false;
}

void TestAdif::canMerge()
{
    QFETCH(QString, text);
    QFETCH(QString, shownLogName);
    QFETCH(bool, accepted);
    QCOMPARE(AdifImport::canMerge(AdifReader::read(text), shownLogName), accepted);
}

void TestAdif::fillEmptyQsl_data()
{
    QTest::addColumn<QString>("received");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QString>("receivedAfter");
    QTest::addColumn<QString>("sentAfter");

    // A cell is empty here when the record had no such field; a field of length 0 has already been
    // read as SI. Each empty cell becomes NO by itself, without regard to the other one.
    QTest::newRow("both empty") << QString() << QString() << true << u"NO"_s << u"NO"_s;
    // A received card stays received when the file says nothing of one sent.
    QTest::newRow("sent empty") << u"SI"_s << QString() << true << u"SI"_s << u"NO"_s;
    QTest::newRow("received empty") << QString() << u"SI"_s << true << u"NO"_s << u"SI"_s;
    QTest::newRow("received NO, sent empty") << u"NO"_s << QString() << true << u"NO"_s << u"NO"_s;
    // Nothing was empty, so the function reports no change and leaves both cells as they were.
    QTest::newRow("both set") << u"SI"_s << u"NO"_s << false << u"SI"_s << u"NO"_s;
}

void TestAdif::fillEmptyQsl()
{
    QFETCH(QString, received);
    QFETCH(QString, sent);
    QFETCH(bool, changed);
    QFETCH(QString, receivedAfter);
    QFETCH(QString, sentAfter);

    Row row;
    row[C::ColQslRcv] = received;
    row[C::ColQslSent] = sent;
    QCOMPARE(AdifImport::fillEmptyQsl(row), changed);
    QCOMPARE(row[C::ColQslRcv], receivedAfter);
    QCOMPARE(row[C::ColQslSent], sentAfter);
}

QTEST_GUILESS_MAIN(TestAdif)
#include "tst_adif.moc"
