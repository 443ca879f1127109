// SPDX-License-Identifier: GPL-3.0-or-later
// The ADIF export as other programs see it: read by an ADIF parser that is
// not this program's (an npm package, see adifreader/), and read back by our
// own import, also in the form that earlier versions of the program wrote.

#include "interchange/AdifImport.h"
#include "interchange/AdifReader.h"
#include "interchange/AdifWriter.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using C = LogTable::Column;
using Row = LogTable::Row;

namespace {

// QStringLiteral joins its prefix to the argument at compile time, so QD_ADIF_READER_DIR has to
// expand to a quoted string. The folder holds read-adif.js and the node_modules that the script
// uses.
const QString kReaderDir = QStringLiteral(QD_ADIF_READER_DIR);

// A log with what a real one holds: every mode of the mode list, the two
// sidebands and a mode nobody knows, names and
// comments with Ñ and accents, empty cells, midnight, a leap day, the
// channels of the band and a frequency of more digits than the field takes.
std::vector<LogTable::Row> sampleLog()
{
    // Twenty-one modes over 40 rows: each mode appears at least once and the first 19 twice. A
    // list grown beyond 40 entries would leave its tail untested unless the loop grows too.
    const QStringList modes = {u"SSB"_s,    u"FM"_s,      u"AM"_s,    u"CW"_s,     u"ROS"_s,  u"PSK31"_s,
                               u"PSK63"_s,  u"PSK125"_s,  u"QPSK31"_s, u"QPSK63"_s, u"QPSK125"_s, u"RTTY"_s,
                               u"SSTV"_s,   u"HELL"_s,    u"JT65"_s,  u"DV"_s,     u"OLIVIA"_s, u"CONTESTI"_s,
                               u"USB"_s,    u"LSB"_s,     u"MODO RARO"_s};
    const QStringList names = {u"JOSÉ"_s, u"MARÍA JESÚS"_s, u"PEÑA"_s, QString(), u"ÁNGEL"_s, u"NÚÑEZ"_s};
    const QStringList comments = {u"AÑO NUEVO"_s, QString(), u"SEÑAL DÉBIL, QSB"_s, u"CAÑÓN DEL RÍO"_s,
                                  u"COMENTARIO DE TREINTA Y OCHO LETRAS!!"_s};
    const QStringList qrgs = {u"27555"_s, u"26965"_s, u"27405"_s, u"144300"_s, u"500"_s, u"27000"_s};
    const QStringList dates = {u"14/03/2015"_s, u"29/02/2016"_s, u"31/12/2024"_s, u"01/01/2025"_s};
    const QStringList times = {u"12:30"_s, u"00:00"_s, u"23:59"_s, u"09:05"_s};
    const QStringList qsl = {u"SI"_s, u"NO"_s, QString()};
    // Each list is walked with i modulo its own length, so lists of different lengths drift
    // against each other and the cells meet in changing combinations. Row 4, for example, has ROS,
    // 30KUX005, 500 kHz and 14/03/2015.
    std::vector<LogTable::Row> rows;
    for (int i = 0; i < 40; ++i) {
        Row row;
        row[C::ColLogName] = u"30KUX/001"_s;
        row[C::ColOperator] = i % 5 == 4 ? u"30KUX005"_s : u"30KUX004"_s;
        row[C::ColPrg] = AdifImport::progressiveNumber(i + 1);
        row[C::ColQrz] = QString::number(i % 351 + 1) + u"AB"_s + AdifImport::progressiveNumber(i + 7);
        row[C::ColQra] = names.at(i % names.size());
        row[C::ColDate] = dates.at(i % dates.size());
        row[C::ColTime] = times.at(i % times.size());
        row[C::ColQrg] = qrgs.at(i % qrgs.size());
        row[C::ColMode] = modes.at(i % modes.size());
        // Modulo 21, index 4 is ROS, so rows 4 and 25 carry a signed report. The plus sign has to
        // survive the export as well as the plain digits do.
        row[C::ColQsa] = i % modes.size() == 4 ? u"+0"_s : u"59"_s;
        row[C::ColQslRcv] = qsl.at(i % 3);
        // Dividing by 3 first makes this column change once for each full turn of the received
        // one. Nine rows in a row therefore cover all nine pairs: row 0 is SI/SI, row 1 NO/SI, row
        // 2 empty/SI, row 3 SI/NO.
        row[C::ColQslSent] = qsl.at((i / 3) % 3);
        row[C::ColComment] = comments.at(i % comments.size());
        rows.push_back(row);
    }
    return rows;
}

// Fixed values, the local time included, keep the exported header the same on every run. Only the
// QSO count follows the log that is passed in.
AdifExportHeader sampleHeader(qsizetype qsos)
{
    AdifExportHeader header;
    header.creator = u"30KUX004"_s;
    header.logName = u"30KUX/001"_s;
    header.qsoCount = QString::number(qsos);
    header.divisionCount = u"40"_s;
    header.localTime = QDateTime(QDate(2025, 1, 2), QTime(10, 15));
    return header;
}

// What the other parser found. On a failure header and records stay empty, so callers look at
// error before they use them.
struct Parsed {
    QJsonObject header;
    QJsonArray records;
    QString error;
};

// Runs read-adif.js under node with the file as its argument and takes the JSON object it prints
// on standard output, with the keys "header" and "records". The two checks before the start turn a
// missing installation into a message that names what to install.
Parsed readWithOtherParser(const QString &file)
{
    Parsed parsed;
    const QString node = QStandardPaths::findExecutable(u"node"_s);
    if (node.isEmpty()) {
        parsed.error = u"node is not installed (scripts/install-dependencies)"_s;
        return parsed;
    }
    if (!QFile::exists(kReaderDir + u"/node_modules/adif-parser-ts/package.json"_s)) {
        parsed.error = u"the ADIF parser is not installed (scripts/install-dependencies)"_s;
        return parsed;
    }
    QProcess process;
    process.start(node, {kReaderDir + u"/read-adif.js"_s, file});
    // The wait has no time limit, and it also returns false when the program could not be started.
    // The exit status is tested before the exit code because the code means nothing after a crash.
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        parsed.error = QString::fromUtf8(process.readAllStandardError());
        return parsed;
    }
    QJsonParseError jsonError;
    const QJsonDocument json = QJsonDocument::fromJson(process.readAllStandardOutput(), &jsonError);
    // fromJson gives a null document for text that is not valid JSON, and jsonError then holds the
    // reason.
    if (json.isNull()) {
        parsed.error = jsonError.errorString();
        return parsed;
    }
    parsed.header = json.object().value(u"header"_s).toObject();
    parsed.records = json.object().value(u"records"_s).toArray();
    return parsed;
}

// Comparing the count with the full size rejects a short write as well as a failed one. The QFile
// closes on return, so the bytes are flushed before node opens the file.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The rows as our import leaves them: upper case, QSL states as the import
// reads "Y" and "N" (only "NO" goes out as "N").
std::vector<LogTable::Row> asImported(std::vector<LogTable::Row> rows)
{
    for (Row &row : rows) {
        for (QString &cell : row)
            cell = cell.toUpper();
        // An empty QSL cell becomes "SI" here: the export writes "Y" for anything but "NO", and
        // the import reads that back as "SI". The round trip is therefore not an identity for
        // empty QSL cells, and the expected rows have to allow for it.
        for (const int col : {C::ColQslRcv, C::ColQslSent})
            row[size_t(col)] = row[size_t(col)] == u"NO" ? u"NO"_s : u"SI"_s;
    }
    return rows;
}

// The import path without its user interface: decode, parse, then bring the frequencies back to
// the log's form without a point. Content that has errors or is not recognised as this program's
// own gives no rows, which the callers notice when they compare row counts.
std::vector<LogTable::Row> importText(const QByteArray &bytes)
{
    AdifContent content = AdifReader::read(AdifReader::decode(bytes, u"WINDOWS-1252"_s));
    if (!content.ok() || !content.ownFile)
        return {};
    AdifImport::removeQrgDots(content.rows);
    return content.rows.rows();
}

} // namespace

class TestAdifInterop : public QObject
{
    Q_OBJECT
private slots:
    void anotherParserReadsEveryField();
    void exportReadsBackToTheSameTable();
    void earlierExportReadsBackToTheSameTable();
};

void TestAdifInterop::anotherParserReadsEveryField()
{
    QTemporaryDir dir;
    // The same rows are written out and later serve as the expected values, so record i of the
    // file has to describe row i.
    const std::vector<LogTable::Row> rows = sampleLog();
    const QString path = dir.filePath(u"log.adi"_s);
    QVERIFY(writeFile(path, AdifWriter::write(sampleHeader(qsizetype(rows.size())), rows)));

    const Parsed parsed = readWithOtherParser(path);
    QVERIFY2(parsed.error.isEmpty(), qPrintable(parsed.error));

    QCOMPARE(parsed.header.value(u"adif_ver"_s).toString(), u"3.0.4"_s);
    QCOMPARE(parsed.header.value(u"programid"_s).toString(), u"Quirvo+Dex"_s);
    QCOMPARE(parsed.header.value(u"userdef1"_s).toString(), u"30KUX004"_s);
    QVERIFY(parsed.header.value(u"text"_s).toString().startsWith(u"ADIF creado por Quirvo+Dex"_s));

    QCOMPARE(parsed.records.size(), qsizetype(rows.size()));
    // These names must stay in alphabetical order, because they are compared as a list with the
    // sorted keys of a record. They are required of records with empty cells too: row 3 has no
    // name, yet its "name" key must be there.
    const QStringList fieldNames = {u"band"_s,     u"call"_s,     u"comment"_s,    u"contest_id"_s, u"freq"_s,
                                    u"mode"_s,     u"name"_s,     u"operator"_s,   u"qsl_rcvd"_s,   u"qsl_sent"_s,
                                    u"qso_date"_s, u"rst_sent"_s, u"stx_string"_s, u"time_on"_s};
    for (qsizetype i = 0; i < parsed.records.size(); ++i) {
        const QJsonObject record = parsed.records.at(i).toObject();
        const Row &row = rows[size_t(i)];
        const QByteArray where = "record " + QByteArray::number(i + 1);
        // ADIF's MODE and SUBMODE for the MODO cell.
        static const QHash<QString, std::pair<QString, QString>> adifModes = {
            {u"PSK31"_s, {u"PSK"_s, u"PSK31"_s}},   {u"PSK63"_s, {u"PSK"_s, u"PSK63"_s}},
            {u"PSK125"_s, {u"PSK"_s, u"PSK125"_s}}, {u"QPSK31"_s, {u"PSK"_s, u"QPSK31"_s}},
            {u"QPSK63"_s, {u"PSK"_s, u"QPSK63"_s}}, {u"QPSK125"_s, {u"PSK"_s, u"QPSK125"_s}},
            {u"USB"_s, {u"SSB"_s, u"USB"_s}},       {u"LSB"_s, {u"SSB"_s, u"LSB"_s}},
            {u"DV"_s, {u"DIGITALVOICE"_s, QString()}},
        };
        // A mode that is not in the table goes out as its own MODE with no SUBMODE, so "MODO RARO"
        // is expected unchanged. DV is translated but has an empty second part, so it has no
        // submode either.
        const std::pair<QString, QString> mode =
            adifModes.value(row[C::ColMode], std::pair<QString, QString>(row[C::ColMode], QString()));

        QStringList keys = record.keys();
        keys.sort();
        QStringList expectedNames = fieldNames;
        if (!mode.second.isEmpty()) {
            // The name is appended at the end and the list sorted again, which puts it between
            // "stx_string" and "time_on".
            expectedNames << u"submode"_s;
            expectedNames.sort();
        }
        // Whole lists are compared, so an extra field fails just as a missing one does. The
        // message carries the record number and the keys that were found.
        QVERIFY2(keys == expectedNames, (where + ": " + keys.join(u',').toUtf8()).constData());
        auto value = [&record](const QString &name) { return record.value(name).toString(); };

        QCOMPARE(value(u"contest_id"_s), row[C::ColLogName]);
        QCOMPARE(value(u"operator"_s), row[C::ColOperator]);
        QCOMPARE(value(u"stx_string"_s), row[C::ColPrg]);
        QCOMPARE(value(u"call"_s), row[C::ColQrz]);
        QCOMPARE(value(u"name"_s), row[C::ColQra]);           // Ñ and accents whole
        QCOMPARE(value(u"comment"_s), row[C::ColComment]);
        QCOMPARE(value(u"mode"_s), mode.first);
        if (!mode.second.isEmpty())
            QCOMPARE(value(u"submode"_s), mode.second);
        QCOMPARE(value(u"rst_sent"_s), row[C::ColQsa]);
        QCOMPARE(value(u"band"_s), u"11M"_s);
        // An empty cell is expected as "Y", since "NO" alone maps to "N".
        QCOMPARE(value(u"qsl_rcvd"_s), row[C::ColQslRcv] == u"NO" ? u"N"_s : u"Y"_s);
        QCOMPARE(value(u"qsl_sent"_s), row[C::ColQslSent] == u"NO" ? u"N"_s : u"Y"_s);

        // A date and a time as ADIF has them, and the same as the log's.
        const QDate date = QDate::fromString(value(u"qso_date"_s), u"yyyyMMdd"_s);
        // Two invalid dates compare equal, so validity is checked before the comparison. A good
        // value is "20160229" for the cell 29/02/2016.
        QVERIFY2(date.isValid(), where.constData());
        QCOMPARE(date, QDate::fromString(row[C::ColDate], u"dd/MM/yyyy"_s));
        const QTime time = QTime::fromString(value(u"time_on"_s), u"HHmm"_s);
        QVERIFY2(time.isValid(), where.constData());
        QCOMPARE(time, QTime::fromString(row[C::ColTime], u"HH:mm"_s));

        // The frequency in megahertz: a decimal number a thousand times
        // smaller than the log's kilohertz.
        const QString freq = value(u"freq"_s);
        // Digits are required on both sides of the point. The 500 kHz row therefore needs a
        // leading zero, and the 27000 kHz row needs decimals although it is a whole number of
        // megahertz.
        static const QRegularExpression number(u"^[0-9]+\\.[0-9]+$"_s);
        QVERIFY2(number.match(freq).hasMatch(), qPrintable(freq));
        bool ok = false;
        const double megahertz = freq.toDouble(&ok);
        QVERIFY(ok);
        // Rounding is needed because a value such as 27.555 has no exact binary form, and its
        // product with 1000 may lie just beside 27555.
        QCOMPARE(qRound64(megahertz * 1000), row[C::ColQrg].toLongLong());
    }
}

void TestAdifInterop::exportReadsBackToTheSameTable()
{
    const std::vector<LogTable::Row> rows = sampleLog();
    const std::vector<LogTable::Row> back = importText(AdifWriter::write(sampleHeader(qsizetype(rows.size())), rows));
    const std::vector<LogTable::Row> expected = asImported(rows);
    // Sizes are compared first so that the loop can index both lists with i. This is also where a
    // refused import shows up, as it returns no rows.
    QCOMPARE(back.size(), expected.size());
    for (size_t i = 0; i < back.size(); ++i)
        QCOMPARE(QStringList(back[i].begin(), back[i].end()), QStringList(expected[i].begin(), expected[i].end()));
}

// Files of earlier versions carry FREQ as the kilohertz of the cell, without
// a point: they still import to the table they were written from.
void TestAdifInterop::earlierExportReadsBackToTheSameTable()
{
    const std::vector<LogTable::Row> rows = sampleLog();
    QString text = QString::fromUtf8(AdifWriter::write(sampleHeader(qsizetype(rows.size())), rows));
    // Matches the tag with its length and the digits and points after it, so that both can be
    // exchanged together.
    static const QRegularExpression freq(u"<FREQ:[0-9]+>[0-9.]*"_s);
    // Offset just past the last rewritten field. The next search starts there, so one field is not
    // rewritten twice.
    qsizetype replaced = 0;
    for (const Row &row : rows) {
        // The search for FREQ begins at the next CONTEST_ID, which skips the header and moves on
        // one record per row. It relies on CONTEST_ID standing before FREQ inside a record.
        const QRegularExpressionMatch m = freq.match(text, text.indexOf(u"<CONTEST_ID:"_s, replaced));
        QVERIFY(m.hasMatch());
        // The tag's length must agree with the new data: 27555 gives "<FREQ:5>27555" and 500 gives
        // "<FREQ:3>500". A wrong length would make a reader cut the value at the wrong place.
        const QString earlier = u"<FREQ:%1>%2"_s.arg(row[C::ColQrg].size()).arg(row[C::ColQrg]);
        text.replace(m.capturedStart(), m.capturedLength(), earlier);
        replaced = m.capturedStart() + earlier.size();
    }
    // Both checks look at the first row's 27555 kHz and prove that the text really changed.
    // Without them a rewrite that did nothing would repeat the previous test and pass.
    QVERIFY(!text.contains(u"<FREQ:6>27.555"_s));
    QVERIFY(text.contains(u"<FREQ:5>27555"_s));

    const std::vector<LogTable::Row> back = importText(text.toUtf8());
    const std::vector<LogTable::Row> expected = asImported(rows);
    QCOMPARE(back.size(), expected.size());
    for (size_t i = 0; i < back.size(); ++i)
        QCOMPARE(QStringList(back[i].begin(), back[i].end()), QStringList(expected[i].begin(), expected[i].end()));
}

// No widgets are used here, so the test runs without a GUI application or a display.
QTEST_GUILESS_MAIN(TestAdifInterop)
#include "tst_adifinterop.moc"
