// SPDX-License-Identifier: GPL-3.0-or-later
#include "interchange/CabrilloWriter.h"

#include <QFile>
#include <QRegularExpression>
#include <QtTest>

using namespace Qt::StringLiterals;
using C = LogTable::Column;
using Row = LogTable::Row;

namespace {

// A QSO row from its interesting cells; the rest are what the entry fields give.
Row qso(const QString &operatorCall, const QString &qrz, const QString &mode = u"SSB"_s,
        const QString &report = u"59"_s, const QString &date = u"14/03/2015"_s,
        const QString &time = u"12:30"_s, const QString &qrg = u"27555"_s)
{
    Row row;
    // The log name, QRA, QSL and comment cells are filled although no expected QSO line below
    // contains them, so a writer that let one of them leak into its output would break the exact
    // comparisons.
    row[C::ColLogName] = u"30KUX/001"_s;
    row[C::ColOperator] = operatorCall;
    row[C::ColPrg] = u"001"_s;
    row[C::ColQrz] = qrz;
    row[C::ColQra] = u"JOSÉ"_s;
    row[C::ColDate] = date;
    row[C::ColTime] = time;
    row[C::ColQrg] = qrg;
    row[C::ColMode] = mode;
    row[C::ColQsa] = report;
    row[C::ColQslRcv] = u"NO"_s;
    row[C::ColQslSent] = u"SI"_s;
    row[C::ColComment] = u"AÑO NUEVO"_s;
    return row;
}

// Answers for a log with one operator. Only contest, call sign and station are set; tests that
// need a multi-operator log fill in multiOperator, operator1 and operator2 on the returned copy.
CabrilloExport singleOperator()
{
    CabrilloExport answers;
    answers.contest = u"30KUX/001"_s;
    answers.callSign = u"30KUX004"_s;
    answers.station = u"Base"_s;
    return answers;
}

// The macro has to be defined by the build as a string literal, because it is joined to the "/" at
// compile time; a plain path without quotes would not compile.
QString fixturePath(const QString &name)
{
    return QStringLiteral(QD_CABRILLO_FIXTURES "/") + name;
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs each slot once per row of the
// _data slot that bears its name. A slot and its _data partner must therefore be renamed together.
class TestCabrilloWriter : public QObject
{
    Q_OBJECT
private slots:
    void qsoLine_data();
    void qsoLine();
    void modeCode_data();
    void modeCode();
    void fieldsInTheirColumns_data();
    void fieldsInTheirColumns();
    void transmitter_data();
    void transmitter();
    void header_data();
    void header();
    void stationLine_data();
    void stationLine();
    void wholeFile();
    void proposedFileName_data();
    void proposedFileName();
    void largeLog();
};

// Pairs of a row and the exact line it must give. The widths behind the spaces are 5 for the
// frequency, 13 for the operator, 3 for the report, 6 for the PRG and 13 for the QRZ, each
// followed by one blank; 11 more blanks stand before the transmitter digit, which lands in column
// 81.
void TestCabrilloWriter::qsoLine_data()
{
    QTest::addColumn<Row>("row");
    QTest::addColumn<QString>("line");

    // The line every contest robot sees most: 81 characters, the PRG as the
    // sent exchange in its six columns.
    QTest::newRow("ssb example") << qso(u"30KUX004"_s, u"14AT12"_s)
        << u"QSO: 27555 PH 2015-03-14 1230 30KUX004      59  001    14AT12                   0"_s;
    QTest::newRow("psk31 is data") << qso(u"30KUX004"_s, u"14AT12"_s, u"PSK31"_s)
        << u"QSO: 27555 DG 2015-03-14 1230 30KUX004      59  001    14AT12                   0"_s;
    // "+0" has two characters, so one blank pads it to three and a second one separates it from
    // the PRG.
    QTest::newRow("ros report +0 gets one space") << qso(u"30KUX004"_s, u"14AT12"_s, u"ROS"_s, u"+0"_s)
        << u"QSO: 27555 PH 2015-03-14 1230 30KUX004      +0  001    14AT12                   0"_s;
    QTest::newRow("three-digit report fills its field") << qso(u"30KUX004"_s, u"14AT12"_s, u"CW"_s, u"599"_s)
        << u"QSO: 27555 CW 2015-03-14 1230 30KUX004      599 001    14AT12                   0"_s;
    // With 13 characters there is no padding left, and only the separating blank keeps the
    // operator and the report apart.
    QTest::newRow("13-character operator fills its field") << qso(u"30KUX004ABCDE"_s, u"14AT12"_s)
        << u"QSO: 27555 PH 2015-03-14 1230 30KUX004ABCDE 59  001    14AT12                   0"_s;
    // 15 characters overrun the field by two, so everything after it moves two columns right and
    // the line grows to 83. Cutting the call sign to keep the columns would log a different
    // station.
    QTest::newRow("longer operator is written whole, the rest shifts")
        << qso(u"30KUX004ABCDEFG"_s, u"14AT12"_s)
        << u"QSO: 27555 PH 2015-03-14 1230 30KUX004ABCDEFG 59  001    14AT12                   0"_s;
    QTest::newRow("longer qrz is written whole") << qso(u"30KUX004"_s, u"14AT12345678901"_s)
        << u"QSO: 27555 PH 2015-03-14 1230 30KUX004      59  001    14AT12345678901            0"_s;
    // A blank inside a field would split it in two for a contest robot.
    QTest::newRow("dashes leave the call signs") << qso(u"30KUX-4"_s, u"1-AT-12"_s)
        << u"QSO: 27555 PH 2015-03-14 1230 30KUX4        59  001    1AT12                    0"_s;
    // Blanks go before the padding is worked out: "30KUX 4" becomes the six characters 30KUX4,
    // followed by seven of padding and the separator.
    QTest::newRow("blanks leave the call signs") << qso(u"30KUX 4"_s, u"EA 1AB"_s)
        << u"QSO: 27555 PH 2015-03-14 1230 30KUX4        59  001    EA1AB                    0"_s;
    // The dot is taken out first, so "5.9" is padded as the two characters 59 and not written as a
    // full three-character field.
    QTest::newRow("dots leave the report") << qso(u"30KUX004"_s, u"14AT12"_s, u"SSB"_s, u"5.9"_s)
        << u"QSO: 27555 PH 2015-03-14 1230 30KUX004      59  001    14AT12                   0"_s;
    // The report keeps its three columns even when empty. Ten blanks then follow 30KUX004: five of
    // padding, a separator, the three of the report and another separator.
    QTest::newRow("empty report is three spaces") << qso(u"30KUX004"_s, u"14AT12"_s, u"SSB"_s, QString())
        << u"QSO: 27555 PH 2015-03-14 1230 30KUX004          001    14AT12                   0"_s;
    // The frequency is neither rounded nor cut: the seven characters of 26965.5 push the rest two
    // columns right. The date is turned from day/month/year to year-month-day, and 00:05 loses
    // only its colon.
    QTest::newRow("frequency goes unchanged, midnight keeps its zeros")
        << qso(u"30KUX004"_s, u"14AT12"_s, u"FM"_s, u"59"_s, u"01/12/2016"_s, u"00:05"_s, u"26965.5"_s)
        << u"QSO: 26965.5 FM 2016-12-01 0005 30KUX004      59  001    14AT12                   0"_s;
    // The call sign has seven characters but nine bytes in UTF-8. Six blanks of padding show that
    // the width is counted before encoding; counting bytes would give four.
    QTest::newRow("non-ascii call sign counts characters") << qso(u"30ÑÚ004"_s, u"14AT12"_s)
        << u"QSO: 27555 PH 2015-03-14 1230 30ÑÚ004       59  001    14AT12                   0"_s;
    Row bigPrg = qso(u"30KUX004"_s, u"14AT12"_s);
    // The helper fixes the PRG at 001, so it is changed afterwards. Four digits still fit the six
    // columns and the QRZ stays where it was.
    bigPrg[C::ColPrg] = u"1000"_s;
    QTest::newRow("four-digit PRG") << bigPrg
        << u"QSO: 27555 PH 2015-03-14 1230 30KUX004      59  1000   14AT12                   0"_s;
}

// No second operator is passed, so the default argument applies and the transmitter digit is 0 in
// every expected line.
void TestCabrilloWriter::qsoLine()
{
    QFETCH(Row, row);
    QFETCH(QString, line);
    QCOMPARE(CabrilloWriter::qsoLine(row), line);
}

// Expected codes for the modes of the list and for texts outside it. The match is on the whole
// text, not on its beginning: PSK gives RY while PSK31 gives DG.
void TestCabrilloWriter::modeCode_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("code");
    // The mode list, in its order.
    QTest::newRow("SSB") << u"SSB"_s << u"PH"_s;
    QTest::newRow("FM") << u"FM"_s << u"FM"_s;
    QTest::newRow("AM") << u"AM"_s << u"PH"_s;
    QTest::newRow("CW") << u"CW"_s << u"CW"_s;
    QTest::newRow("ROS") << u"ROS"_s << u"PH"_s;
    QTest::newRow("PSK31") << u"PSK31"_s << u"DG"_s;
    QTest::newRow("PSK63") << u"PSK63"_s << u"DG"_s;
    QTest::newRow("PSK125") << u"PSK125"_s << u"DG"_s;
    QTest::newRow("QPSK31") << u"QPSK31"_s << u"DG"_s;
    QTest::newRow("QPSK63") << u"QPSK63"_s << u"DG"_s;
    QTest::newRow("QPSK125") << u"QPSK125"_s << u"DG"_s;
    QTest::newRow("RTTY") << u"RTTY"_s << u"RY"_s;
    QTest::newRow("SSTV") << u"SSTV"_s << u"DG"_s;
    QTest::newRow("HELL") << u"HELL"_s << u"DG"_s;
    QTest::newRow("JT65") << u"JT65"_s << u"DG"_s;
    QTest::newRow("DV") << u"DV"_s << u"PH"_s;
    QTest::newRow("OLIVIA") << u"OLIVIA"_s << u"DG"_s;
    QTest::newRow("CONTESTI") << u"CONTESTI"_s << u"DG"_s;
    // Typed by hand or imported.
    QTest::newRow("PSK") << u"PSK"_s << u"RY"_s;
    QTest::newRow("USB") << u"USB"_s << u"PH"_s;
    QTest::newRow("LSB") << u"LSB"_s << u"PH"_s;
    QTest::newRow("FT8") << u"FT8"_s << u"DG"_s;
    // Neither case nor blanks are normalised. "ssb" and "SSB " are not recognised as SSB and fall
    // to DG, the code for whatever has no entry of its own, the empty text included.
    QTest::newRow("lower case ssb") << u"ssb"_s << u"DG"_s;
    QTest::newRow("trailing space") << u"SSB "_s << u"DG"_s;
    QTest::newRow("empty") << QString() << u"DG"_s;
}

void TestCabrilloWriter::modeCode()
{
    QFETCH(QString, mode);
    QFETCH(QString, code);
    QCOMPARE(CabrilloWriter::modeCode(mode), code);
}

// A contest robot reads a QSO line as its blank-separated words:
// QSO: freq mo date time call-sent rst-sent exch-sent call-rcvd ... t.
void TestCabrilloWriter::fieldsInTheirColumns_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("report");
    // Each mode comes with a report in a style used with it, so that two-digit, three-digit and
    // signed reports such as -12 all pass through the three-column field.
    const struct {
        const char16_t *mode, *code, *report;
    } modes[] = {
        {u"SSB", u"PH", u"59"},     {u"FM", u"FM", u"59"},     {u"AM", u"PH", u"59"},
        {u"CW", u"CW", u"599"},     {u"ROS", u"PH", u"+0"},    {u"PSK31", u"DG", u"599"},
        {u"PSK63", u"DG", u"599"},  {u"PSK125", u"DG", u"599"}, {u"QPSK31", u"DG", u"599"},
        {u"QPSK63", u"DG", u"599"}, {u"QPSK125", u"DG", u"599"}, {u"RTTY", u"RY", u"599"},
        {u"SSTV", u"DG", u"59"},    {u"HELL", u"DG", u"59"},   {u"JT65", u"DG", u"-12"},
        {u"DV", u"PH", u"59"},      {u"OLIVIA", u"DG", u"599"}, {u"CONTESTI", u"DG", u"599"},
    };
    // newRow takes a const char pointer, hence the detour through UTF-8. The temporary byte array
    // lives until the end of the whole statement, long enough for the call.
    for (const auto &m : modes)
        QTest::newRow(QString::fromUtf16(m.mode).toUtf8().constData())
            << QString::fromUtf16(m.mode) << QString::fromUtf16(m.code) << QString::fromUtf16(m.report);
}

void TestCabrilloWriter::fieldsInTheirColumns()
{
    QFETCH(QString, mode);
    QFETCH(QString, code);
    QFETCH(QString, report);

    CabrilloExport answers = singleOperator();
    answers.multiOperator = true;
    answers.operator1 = u"30KUX004"_s;
    answers.operator2 = u"30KUX005"_s;
    // The two contacts lie on either side of midnight, two minutes apart, so date and time have to
    // come from each row on its own. They also differ in operator, PRG and frequency, which shows
    // up any value carried over from one line to the next.
    Row first = qso(u"30KUX004"_s, u"14AT12"_s, mode, report, u"14/03/2015"_s, u"23:59"_s, u"27555"_s);
    Row second = qso(u"30KUX005"_s, u"1ÑA234"_s, mode, report, u"15/03/2015"_s, u"00:01"_s, u"26965"_s);
    second[C::ColPrg] = u"002"_s;
    const std::vector<LogTable::Row> rows = {first, second};
    const QStringList lines = QString::fromUtf8(CabrilloWriter::write(answers, rows)).split(u"\r\n"_s);

    // Ten words to a line: the received report and exchange are left blank, so the transmitter
    // follows directly on the received call sign. It is 1 in the second line because 30KUX005 is
    // operator2.
    const QStringList expected[] = {
        {u"QSO:"_s, u"27555"_s, code, u"2015-03-14"_s, u"2359"_s, u"30KUX004"_s, report, u"001"_s, u"14AT12"_s, u"0"_s},
        {u"QSO:"_s, u"26965"_s, code, u"2015-03-15"_s, u"0001"_s, u"30KUX005"_s, report, u"002"_s, u"1ÑA234"_s, u"1"_s},
    };
    static const QRegularExpression blanks(u"\\s+"_s);
    // The header takes indexes 0 to 16, so the QSO lines start at 17. Runs of padding collapse in
    // the split, which is why the length is compared separately.
    for (int i = 0; i < 2; ++i) {
        const QString &line = lines.at(17 + i);
        QCOMPARE(line.split(blanks, Qt::SkipEmptyParts), expected[i]);
        // The fixed columns hold too: the transmitter in column 81.
        QCOMPARE(line.size(), 81);
    }
    // The operators are a list of call signs, blank-separated.
    QVERIFY(lines.at(4).startsWith(u"OPERATORS: "_s));
    // 11 is the length of "OPERATORS: " with its blank; what remains is only the call signs.
    QCOMPARE(lines.at(4).mid(11).split(blanks, Qt::SkipEmptyParts), (QStringList{u"30KUX004"_s, u"30KUX005"_s}));
}

// The digit is 1 only when the log is multi-operator and the row's operator equals a non-empty
// operator2 exactly, case included. Anyone else, even a call sign that is neither operator, counts
// as transmitter 0.
void TestCabrilloWriter::transmitter_data()
{
    QTest::addColumn<bool>("multi");
    QTest::addColumn<QString>("operator2");
    QTest::addColumn<QString>("rowOperator");
    QTest::addColumn<QChar>("last");
    QTest::newRow("multi, second operator") << true << u"30KUX005"_s << u"30KUX005"_s << QChar(u'1');
    QTest::newRow("multi, first operator") << true << u"30KUX005"_s << u"30KUX004"_s << QChar(u'0');
    QTest::newRow("multi, someone else") << true << u"30KUX005"_s << u"14AT12"_s << QChar(u'0');
    QTest::newRow("multi, other case") << true << u"30KUX005"_s << u"30kux005"_s << QChar(u'0');
    // Both the second operator and the row's cell are empty here. A bare comparison would call
    // them equal and give 1, so an empty second operator must match nothing.
    QTest::newRow("multi without operator 2") << true << QString() << QString() << QChar(u'0');
    QTest::newRow("single operator ignores a leftover field") << false << u"30KUX005"_s << u"30KUX005"_s
                                                              << QChar(u'0');
}

// secondOperator decides from the answers whether there is a second operator at all, and qsoLine
// compares its result with the row. The length of 81 also holds for the row whose operator cell is
// empty.
void TestCabrilloWriter::transmitter()
{
    QFETCH(bool, multi);
    QFETCH(QString, operator2);
    QFETCH(QString, rowOperator);
    QFETCH(QChar, last);
    CabrilloExport answers = singleOperator();
    answers.multiOperator = multi;
    answers.operator1 = u"30KUX004"_s;
    answers.operator2 = operator2;
    const QString line = CabrilloWriter::qsoLine(qso(rowOperator, u"14AT12"_s),
                                                 CabrilloWriter::secondOperator(answers));
    QCOMPARE(line.back(), last);
    QCOMPARE(line.size(), 81);
}

void TestCabrilloWriter::header_data()
{
    QTest::addColumn<bool>("multi");
    QTest::addColumn<QString>("operator1");
    QTest::addColumn<QString>("operator2");
    QTest::addColumn<QString>("operators");
    QTest::addColumn<QString>("category");
    // The operator fields hold other call signs on purpose: a single-operator header has to take
    // 30KUX004 from callSign and ignore both of them.
    QTest::newRow("single operator names the creator")
        << false << u"30KUX009"_s << u"30KUX010"_s << u"OPERATORS: 30KUX004"_s << u"CATEGORY-OPERATOR: SINGLE-OP"_s;
    QTest::newRow("multi with two operators")
        << true << u"30KUX004"_s << u"30KUX005"_s << u"OPERATORS: 30KUX004 30KUX005"_s
        << u"CATEGORY-OPERATOR: MULTI-OP"_s;
    QTest::newRow("multi with operator 1 only")
        << true << u"30KUX006"_s << QString() << u"OPERATORS: 30KUX006"_s << u"CATEGORY-OPERATOR: MULTI-OP"_s;
}

void TestCabrilloWriter::header()
{
    QFETCH(bool, multi);
    QFETCH(QString, operator1);
    QFETCH(QString, operator2);
    QFETCH(QString, operators);
    QFETCH(QString, category);
    CabrilloExport answers = singleOperator();
    answers.multiOperator = multi;
    answers.operator1 = operator1;
    answers.operator2 = operator2;
    const QStringList lines = CabrilloWriter::headerLines(answers);
    // The header always has 17 lines, whatever the answers. Other tests find the first QSO line at
    // index 17, so a line added to the header means changing those indexes too.
    QCOMPARE(lines.size(), 17);
    QCOMPARE(lines.at(4), operators);
    QCOMPARE(lines.at(5), category);
}

// Station names are matched exactly, accents and case included: Móvil is known, Movil is not. An
// unknown name gives an empty text, not a line with an empty value.
void TestCabrilloWriter::stationLine_data()
{
    QTest::addColumn<QString>("station");
    QTest::addColumn<QString>("line");
    QTest::newRow("Base") << u"Base"_s << u"CATEGORY-STATION: FIXED"_s;
    QTest::newRow("Móvil") << u"Móvil"_s << u"CATEGORY-STATION: MOBILE"_s;
    QTest::newRow("Portatil") << u"Portatil"_s << u"CATEGORY-STATION: PORTABLE"_s;
    QTest::newRow("Expedición") << u"Expedición"_s << u"CATEGORY-STATION: EXPEDITION"_s;
    QTest::newRow("School") << u"School"_s << u"CATEGORY-STATION: SCHOOL"_s;
    QTest::newRow("typed by hand") << u"Barco"_s << QString();
    QTest::newRow("without accent") << u"Movil"_s << QString();
    QTest::newRow("other case") << u"base"_s << QString();
}

void TestCabrilloWriter::stationLine()
{
    QFETCH(QString, station);
    QFETCH(QString, line);
    QCOMPARE(CabrilloWriter::stationLine(station), line);
}

// The whole file against a fixture kept as bytes: line ends, no byte-order
// mark, trailing spaces, the empty station line and UTF-8 of the cells.
void TestCabrilloWriter::wholeFile()
{
    CabrilloExport answers;
    answers.contest = u"ACTIVACIÓN 30KUX/001"_s;
    answers.callSign = u"30KUX004"_s;
    answers.multiOperator = true;
    answers.operator1 = u"30KUX004"_s;
    answers.operator2 = u"30KUX005"_s;
    // "Velero" is not one of the known stations, so this header contains the empty station line.
    // The accented contest name and QRZ put multi-byte characters in both the header and the QSO
    // lines.
    answers.station = u"Velero"_s;
    const std::vector<LogTable::Row> rows = {
        qso(u"30KUX004"_s, u"14AT12"_s),
        qso(u"30KUX005"_s, u"1ÑA234"_s, u"PSK31"_s, u"+0"_s, u"15/03/2015"_s, u"23:59"_s),
    };

    QFile expected(fixturePath(u"multi-operator.cbr"_s));
    // Opened without the Text flag, so the CR LF pairs arrive untouched and the comparison below
    // is byte for byte. On failure the message gives the path that was tried.
    QVERIFY2(expected.open(QIODevice::ReadOnly), qPrintable(expected.fileName()));
    const QByteArray bytes = CabrilloWriter::write(answers, rows);
    QCOMPARE(bytes, expected.readAll());
}

// Slash, dash and blank each become an underscore; dot, plus and accented letters stay. The result
// carries no extension.
void TestCabrilloWriter::proposedFileName_data()
{
    QTest::addColumn<QString>("logName");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("slash and dash") << u"30KUX/A-1"_s << u"30KUX_A_1"_s;
    QTest::newRow("spaces") << u"DIA DEL 11 M"_s << u"DIA_DEL_11_M"_s;
    QTest::newRow("other characters stay") << u"30KUX.Ñ+1"_s << u"30KUX.Ñ+1"_s;
}

void TestCabrilloWriter::proposedFileName()
{
    QFETCH(QString, logName);
    QFETCH(QString, fileName);
    QCOMPARE(CabrilloWriter::proposedFileName(logName), fileName);
}

// A long log is written line for line, in table order.
void TestCabrilloWriter::largeLog()
{
    std::vector<LogTable::Row> rows;
    rows.reserve(100000);
    // Only the QRZ changes, and it holds the index, so a line that is lost, doubled or out of
    // order can be recognised by its number.
    for (int i = 0; i < 100000; ++i)
        rows.push_back(qso(u"30KUX004"_s, u"14AT"_s + QString::number(i)));
    const QByteArray bytes = CabrilloWriter::write(singleOperator(), rows);
    // Splitting at the line feed alone leaves the carriage return at the end of each piece, which
    // is why the expected lines end in \r.
    const QList<QByteArray> lines = bytes.split('\n');
    // 17 header lines, the QSO lines, the END-OF-LOG line, and the empty piece that split returns
    // after the last line feed: 100019 in all.
    QCOMPARE(lines.size(), 17 + 100000 + 1 + 1);
    QCOMPARE(lines.at(17), QByteArray("QSO: 27555 PH 2015-03-14 1230 30KUX004      59  001    14AT0                    0\r"));
    QCOMPARE(lines.at(17 + 99999), QByteArray("QSO: 27555 PH 2015-03-14 1230 30KUX004      59  001    14AT99999                0\r"));
    QCOMPARE(lines.at(17 + 100000), QByteArray("END-OF-LOG: \r"));
}

// The writer works on strings and bytes only, so a QCoreApplication is enough and no display is
// needed. The moc file is included below because the Q_OBJECT class is defined in this source
// file.
QTEST_GUILESS_MAIN(TestCabrilloWriter)
#include "tst_cabrillowriter.moc"
