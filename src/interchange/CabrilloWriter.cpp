// SPDX-License-Identifier: GPL-3.0-or-later
#include "CabrilloWriter.h"

#include "model/FileNames.h"

#include <QStringEncoder>

using C = LogTable::Column;

namespace {

// Appends text without blanks and without any `drop` character, padded with
// spaces to width characters (a longer text goes in whole). Contest robots
// split a QSO line at its blanks: a blank inside a field would shift every
// field after it.
void appendField(QString &out, QStringView text, qsizetype width, QChar drop = u' ')
{
    const qsizetype start = out.size();
    for (QChar c : text) {
        if (c != drop && !c.isSpace())
            out += c;
    }
    for (qsizetype i = out.size() - start; i < width; ++i)
        out += u' ';
}

// FECHA is dd/mm/yyyy; Cabrillo wants yyyy-mm-dd. Cells of another shape are
// cut at the same places, as the digits come.
void appendDate(QString &out, QStringView cell)
{
    QString digits = cell.toString();
    digits.remove(u'/');
    out += QStringView(digits).mid(4, 4);
    out += u'-';
    out += QStringView(digits).mid(2, 2);
    out += u'-';
    out += QStringView(digits).left(2);
}

void appendTime(QString &out, QStringView cell)
{
    for (QChar c : cell) {
        if (c != u':')
            out += c;
    }
}

// The cells of one QSO row.
using RowView = std::array<QStringView, LogTable::ColumnCount>;

void appendQsoLine(QString &out, const RowView &row, const QString &secondOperator)
{
    const QStringView operatorCall = row[C::ColOperator];
    out += QLatin1String("QSO: ");
    out += row[C::ColQrg];
    out += u' ';
    out += CabrilloWriter::modeCode(row[C::ColMode]);
    out += u' ';
    appendDate(out, row[C::ColDate]);
    out += u' ';
    appendTime(out, row[C::ColTime]);
    out += u' ';
    appendField(out, operatorCall, 13, u'-');
    out += u' ';
    appendField(out, row[C::ColQsa], 3, u'.');
    out += u' ';
    // The sent exchange: the progressive number, as ADIF's STX_STRING too.
    appendField(out, row[C::ColPrg], 6);
    out += u' ';
    appendField(out, row[C::ColQrz], 13, u'-');
    // Nothing of the other station's report and exchange is logged: their
    // columns stay blank before the transmitter.
    out += QLatin1String("            ");
    out += (!secondOperator.isEmpty() && operatorCall == secondOperator) ? u'1' : u'0';
}

} // namespace

namespace CabrilloWriter {

QString stationLine(const QString &station)
{
    static const struct {
        const char16_t *kind;
        const char16_t *category;
    } kinds[] = {
        {u"Base", u"FIXED"},          {u"Móvil", u"MOBILE"},
        {u"Portatil", u"PORTABLE"},   {u"Expedición", u"EXPEDITION"},
        {u"School", u"SCHOOL"},
    };
    for (const auto &k : kinds) {
        if (station == QStringView(k.kind))
            return QStringLiteral("CATEGORY-STATION: ") + QString::fromUtf16(k.category);
    }
    return QString();
}

QString modeCode(QStringView mode)
{
    static const struct {
        const char16_t *mode;
        const char16_t *code;
    } known[] = {
        // The first six are the program's oldest ("ROS" counts as phone,
        // "PSK" alone as RTTY).
        {u"SSB", u"PH"}, {u"AM", u"PH"},   {u"ROS", u"PH"}, {u"FM", u"FM"},
        {u"CW", u"CW"},  {u"PSK", u"RY"},  {u"RTTY", u"RY"}, {u"DV", u"PH"},
        {u"USB", u"PH"}, {u"LSB", u"PH"},  {u"DIGITALVOICE", u"PH"},
    };
    for (const auto &k : known) {
        if (mode == QStringView(k.mode))
            return QString::fromUtf16(k.code);
    }
    // The rest of the mode list (PSK31 ... QPSK125, SSTV, HELL, JT65, OLIVIA,
    // CONTESTI) and any mode typed by hand are data modes. No mode goes out
    // empty: that would move the date into the mode's place.
    return QStringLiteral("DG");
}

QString secondOperator(const CabrilloExport &answers)
{
    return answers.multiOperator ? answers.operator2 : QString();
}

QStringList headerLines(const CabrilloExport &answers)
{
    QString operators = QStringLiteral("OPERATORS: ");
    if (!answers.multiOperator) {
        operators += answers.callSign;
    } else {
        operators += answers.operator1;
        if (!answers.operator2.isEmpty())
            operators += u' ' + answers.operator2; // Cabrillo's list is blank-separated
    }
    return {
        QStringLiteral("START-OF-LOG: 3.0"),
        QStringLiteral("CONTEST: ") + answers.contest,
        QStringLiteral("CALLSIGN: ") + answers.callSign,
        QStringLiteral("LOCATION: "),
        operators,
        answers.multiOperator ? QStringLiteral("CATEGORY-OPERATOR: MULTI-OP")
                              : QStringLiteral("CATEGORY-OPERATOR: SINGLE-OP"),
        QStringLiteral("CATEGORY-TRANSMITTER: "),
        QStringLiteral("CATEGORY-ASSISTED: "),
        QStringLiteral("CATEGORY-BAND: 11M "),
        QStringLiteral("CATEGORY-POWER: LOW "),
        QStringLiteral("CATEGORY-MODE: "),
        stationLine(answers.station),
        QStringLiteral("CLUB: "),
        QStringLiteral("NAME: "),
        QStringLiteral("ADDRESS: "),
        QStringLiteral("ADDRESS: "),
        QStringLiteral("SOAPBOX: CREADO CON QUIRVO+DEX"),
    };
}

QString qsoLine(const LogTable::Row &row, const QString &secondOperator)
{
    QString line;
    line.reserve(96);
    RowView view;
    for (size_t c = 0; c < view.size(); ++c)
        view[c] = row[c];
    appendQsoLine(line, view, secondOperator);
    return line;
}

QByteArray write(const CabrilloExport &answers, const LogCells &qsos)
{
    const QString second = secondOperator(answers);
    QByteArray out;
    // A QSO line is 81 characters and its line end when every cell has its
    // usual length. Lines are encoded one by one straight into the result, so
    // that a long log never needs a second copy of itself in UTF-16.
    out.reserve(qsizetype(qsos.size()) * 84 + 512);
    QStringEncoder utf8(QStringEncoder::Utf8);
    auto put = [&](const QString &line) {
        const qsizetype at = out.size();
        out.resize(at + utf8.requiredSpace(line.size()) + 2);
        char *end = utf8.appendToBuffer(out.data() + at, line);
        *end++ = '\r';
        *end++ = '\n';
        out.truncate(end - out.constData());
    };
    for (const QString &line : headerLines(answers))
        put(line);
    QString line;
    line.reserve(128);
    RowView view;
    for (int row = 0; row < qsos.size(); ++row) {
        for (int c = 0; c < LogTable::ColumnCount; ++c)
            view[size_t(c)] = qsos.at(c, row);
        line.resize(0); // keeps the buffer, unlike clear()
        appendQsoLine(line, view, second);
        put(line);
    }
    put(QStringLiteral("END-OF-LOG: "));
    return out;
}

SafeFile::Result writeFile(const QString &path, const CabrilloExport &answers, const LogCells &qsos)
{
    return SafeFile::write(path, write(answers, qsos));
}

QString proposedFileName(const QString &logName)
{
    return FileNames::proposed(logName, u"/ -");
}

} // namespace CabrilloWriter
