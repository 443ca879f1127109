// SPDX-License-Identifier: GPL-3.0-or-later
#include "AdifValues.h"

#include <algorithm>

namespace AdifValues {

namespace {

bool allDigits(QStringView text)
{
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

// Leading zeros out, one "0" kept for zero itself.
QStringView withoutLeadingZeros(QStringView digits)
{
    while (digits.size() > 1 && digits.front() == u'0')
        digits = digits.sliced(1);
    return digits;
}

// Adds one to a string of digits, as long as it needs to be.
void increment(QString &digits)
{
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (digits[i] != u'9') {
            digits[i] = QChar(digits[i].unicode() + 1);
            return;
        }
        digits[i] = u'0';
    }
    digits.prepend(u'1');
}

// Appends text without any drop character.
void appendWithout(QString &out, QStringView text, char16_t drop)
{
    for (QChar c : text) {
        if (c != drop)
            out += c;
    }
}

} // namespace

void toAdif(QsoColumns::AdifValue kind, QStringView cell, QString &out)
{
    out.resize(0);
    switch (kind) {
    case QsoColumns::AdifValue::Date: {
        // The digits without "/", as characters 5-8, 3-4 and 1-2.
        appendWithout(out, cell, u'/');
        const qsizetype n = out.size();
        const auto part = [&](qsizetype from, qsizetype count) {
            for (qsizetype i = from; i < std::min(n, from + count); ++i)
                out += out[i];
        };
        part(4, 4);
        part(2, 2);
        part(0, 2);
        out.remove(0, n);
        return;
    }
    case QsoColumns::AdifValue::Time:
        appendWithout(out, cell, u':');
        return;
    case QsoColumns::AdifValue::Qsl:
        out += cell == u"NO" ? u'N' : u'Y';
        return;
    case QsoColumns::AdifValue::Frequency: {
        if (cell.isEmpty() || !allDigits(cell)) {
            out += cell;
            return;
        }
        // Text, not a number type: a cell of any length converts exactly.
        const QStringView digits = withoutLeadingZeros(cell);
        for (qsizetype i = digits.size(); i < 4; ++i)
            out += u'0';
        out += digits;
        out.insert(out.size() - 3, u'.');
        return;
    }
    case QsoColumns::AdifValue::Text:
        break;
    }
    out += cell;
}

namespace {

QString converted(QsoColumns::AdifValue kind, QStringView cell)
{
    QString out;
    toAdif(kind, cell, out);
    return out;
}

} // namespace

QString dateToAdif(const QString &cell)
{
    return converted(QsoColumns::AdifValue::Date, cell);
}

QString timeToAdif(const QString &cell)
{
    return converted(QsoColumns::AdifValue::Time, cell);
}

QString qslToAdif(const QString &cell)
{
    return converted(QsoColumns::AdifValue::Qsl, cell);
}

QString freqToAdif(const QString &cell)
{
    return converted(QsoColumns::AdifValue::Frequency, cell);
}

QString dateFromAdif(const QString &value)
{
    if (value.isEmpty())
        return value;
    return value.mid(6, 2) + u'/' + value.mid(4, 2) + u'/' + value.left(4);
}

QString timeFromAdif(const QString &value)
{
    if (value.isEmpty())
        return value;
    return value.left(2) + u':' + value.mid(2, 2);
}

QString qslFromAdif(const QString &value)
{
    return value == u"N" ? QStringLiteral("NO") : QStringLiteral("SI");
}

QString freqFromAdif(const QString &value)
{
    const QStringView number = QStringView(value).trimmed();
    const qsizetype point = number.indexOf(u'.');
    if (point < 0)
        return value;
    const QStringView whole = number.left(point);
    const QStringView fraction = number.sliced(point + 1);
    if ((whole.isEmpty() && fraction.isEmpty()) || !allDigits(whole) || !allDigits(fraction))
        return value;
    // Megahertz to kilohertz is the point moved three places; the digits
    // are worked as text so that no value is rounded on the way.
    QString kilohertz = whole.toString() + fraction.left(3).toString().leftJustified(3, u'0');
    if (fraction.size() > 3 && fraction[3] >= u'5')
        increment(kilohertz);
    return withoutLeadingZeros(kilohertz).toString();
}

namespace {

// The upper case of a Latin-1 character other than "ß" (whose upper case
// is two letters): one UTF-16 unit.
char16_t upperLatin1(char16_t c)
{
    if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
        return char16_t(c - 0x20);
    if (c == 0xFF)
        return 0x178; // Ÿ
    if (c == 0xB5)
        return 0x39C; // the micro sign's upper case is a Greek capital mu
    return c;
}

// A frequency in megahertz as whole kilohertz, when the value is plain
// digits with a point and at most three decimals: the point moved three
// places without a string on the way. False leaves it to freqFromAdif().
bool plainMegahertz(QStringView value, QString &out)
{
    const qsizetype point = value.indexOf(u'.');
    if (point <= 0 || value.size() - point - 1 > 3)
        return false;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (i != point && (value[i] < u'0' || value[i] > u'9'))
            return false;
    }
    QStringView whole = value.first(point);
    const QStringView fraction = value.sliced(point + 1);
    // Leading zeros go; one digit stays.
    while (!whole.isEmpty() && whole.front() == u'0')
        whole = whole.sliced(1);
    out.resize(0);
    out += whole;
    out += fraction;
    for (qsizetype i = fraction.size(); i < 3; ++i)
        out += u'0';
    qsizetype zeros = 0;
    while (zeros + 1 < out.size() && out[zeros] == u'0')
        ++zeros;
    if (zeros > 0)
        out.remove(0, zeros);
    return true;
}

} // namespace

void cellFromAdif(QsoColumns::AdifValue kind, QStringView value, QString &out)
{
    for (const QChar c : value) {
        if (c.unicode() >= 0x100 || c.unicode() == 0xDF) {
            // Upper case beyond Latin-1 may change the length (ß is SS): the
            // general way, rarely taken.
            out = fromAdif(kind, value.toString().toUpper());
            return;
        }
    }
    // Latin-1: the upper case is made as the value is copied, into room
    // that out already has.
    qsizetype used = 0;
    const auto put = [&out, &used](QStringView part) {
        QChar *to = out.data() + used;
        for (const QChar c : part)
            *to++ = QChar(upperLatin1(c.unicode()));
        used += part.size();
    };
    switch (kind) {
    case QsoColumns::AdifValue::Date:
        if (value.isEmpty())
            break;
        out.resize(value.mid(6, 2).size() + value.mid(4, 2).size() + value.left(4).size() + 2);
        put(value.mid(6, 2));
        put(u"/");
        put(value.mid(4, 2));
        put(u"/");
        put(value.left(4));
        return;
    case QsoColumns::AdifValue::Time:
        if (value.isEmpty())
            break;
        out.resize(value.left(2).size() + value.mid(2, 2).size() + 1);
        put(value.left(2));
        put(u":");
        put(value.mid(2, 2));
        return;
    case QsoColumns::AdifValue::Qsl:
        out.resize(2);
        put(value.size() == 1 && (value[0] == u'N' || value[0] == u'n') ? u"NO" : u"SI");
        return;
    case QsoColumns::AdifValue::Frequency:
        if (!value.contains(u'.'))
            break;
        if (!plainMegahertz(value, out)) {
            out.resize(value.size());
            put(value);
            out = freqFromAdif(out);
        }
        return;
    case QsoColumns::AdifValue::Text:
        break;
    }
    out.resize(value.size());
    put(value);
}

QString toAdif(QsoColumns::AdifValue kind, const QString &cell)
{
    return kind == QsoColumns::AdifValue::Text ? cell : converted(kind, cell);
}

QString fromAdif(QsoColumns::AdifValue kind, const QString &value)
{
    switch (kind) {
    case QsoColumns::AdifValue::Date:
        return dateFromAdif(value);
    case QsoColumns::AdifValue::Time:
        return timeFromAdif(value);
    case QsoColumns::AdifValue::Frequency:
        return freqFromAdif(value);
    case QsoColumns::AdifValue::Qsl:
        return qslFromAdif(value);
    case QsoColumns::AdifValue::Text:
        break;
    }
    return value;
}

const QsoColumns::AdifMode *adifMode(QStringView cell)
{
    for (const QsoColumns::AdifMode &m : QsoColumns::adifModes) {
        if (cell == QStringView(m.cell))
            return &m;
    }
    return nullptr;
}

QStringView modeCell(QStringView mode, QStringView submode)
{
    if (!submode.isEmpty())
        return submode;
    for (const QsoColumns::AdifMode &m : QsoColumns::adifModes) {
        if (m.submode.empty() && mode == QLatin1StringView(m.mode.data(), qsizetype(m.mode.size())))
            return QStringView(m.cell);
    }
    return mode;
}

} // namespace AdifValues
