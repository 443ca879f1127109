// SPDX-License-Identifier: GPL-3.0-or-later
#include "AdifValues.h"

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

} // namespace

QString dateToAdif(const QString &cell)
{
    QString digits = cell;
    digits.remove(u'/');
    return digits.mid(4, 4) + digits.mid(2, 2) + digits.left(2);
}

QString timeToAdif(const QString &cell)
{
    QString digits = cell;
    digits.remove(u':');
    return digits;
}

QString qslToAdif(const QString &cell)
{
    return cell == u"NO" ? QStringLiteral("N") : QStringLiteral("Y");
}

QString freqToAdif(const QString &cell)
{
    if (cell.isEmpty() || !allDigits(cell))
        return cell;
    // Text, not a number type: a cell of any length converts exactly.
    const QString digits = withoutLeadingZeros(cell).toString().rightJustified(4, u'0');
    return digits.left(digits.size() - 3) + u'.' + digits.right(3);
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

QString toAdif(QsoColumns::AdifValue kind, const QString &cell)
{
    switch (kind) {
    case QsoColumns::AdifValue::Date:
        return dateToAdif(cell);
    case QsoColumns::AdifValue::Time:
        return timeToAdif(cell);
    case QsoColumns::AdifValue::Frequency:
        return freqToAdif(cell);
    case QsoColumns::AdifValue::Qsl:
        return qslToAdif(cell);
    case QsoColumns::AdifValue::Text:
        break;
    }
    return cell;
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

} // namespace AdifValues
