// SPDX-License-Identifier: GPL-3.0-or-later
#include "EntryRules.h"

#include <QDate>

namespace EntryRules {

namespace {

// Stateless text rules for the fields of a QSO. Single characters are filtered first with accepts
// or pastedText; whole texts are then normalised or refused by their length and by what stands at
// fixed positions. The order matters for times, because timeRefused reads the minutes where
// normalizeTime puts them. The mode list and the signal report rules are tied by list index. Only
// ASCII digits count as digits here.
bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isUpperLetter(QChar c)
{
    return c >= u'A' && c <= u'Z';
}

bool isCallSignChar(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'Ñ' || c == u'ñ'
           || isDigit(c) || c == u'-' || c == u'/';
}

// True for an empty text too, so callers check the length before they rely on it.
bool allDigits(QStringView s)
{
    for (QChar c : s)
        if (!isDigit(c))
            return false;
    return true;
}

} // namespace

const QStringList &modes()
{
    // The order is part of the rules: ROS at 4 and PSK31 to CONTESTI at 5 to 17 are the numbers
    // qsaDefaultForModeIndex tests.
    static const QStringList modes = {
        QStringLiteral("SSB"),    QStringLiteral("FM"),      QStringLiteral("AM"),
        QStringLiteral("CW"),     QStringLiteral("ROS"),     QStringLiteral("PSK31"),
        QStringLiteral("PSK63"),  QStringLiteral("PSK125"),  QStringLiteral("QPSK31"),
        QStringLiteral("QPSK63"), QStringLiteral("QPSK125"), QStringLiteral("RTTY"),
        QStringLiteral("SSTV"),   QStringLiteral("HELL"),    QStringLiteral("JT65"),
        QStringLiteral("DV"),     QStringLiteral("OLIVIA"),  QStringLiteral("CONTESTI")};
    return modes;
}

int modeIndex(const QString &mode)
{
    // The match is exact and case counts: "ssb" gives -1 and is treated as a mode typed by hand.
    return int(modes().indexOf(mode));
}

int commentCharsLeft(const QString &comment)
{
    // Goes below zero for a longer comment: 40 characters give -2.
    return commentLength - int(comment.size());
}

bool accepts(Field field, QChar c)
{
    switch (field) {
    case Field::Operator:
    case Field::Qrz:
    case Field::Qrg:
        return isCallSignChar(c);
    case Field::Date:
        return isDigit(c) || c == u'/';
    case Field::Time:
        return isDigit(c) || c == u':';
    case Field::Qsa:
        return isDigit(c) || c == u'+' || c == u'-';
    case Field::Prg:
        return isDigit(c);
    case Field::Free:
        return true;
    }
    return true;
}

QString refusalHint(Field field)
{
    switch (field) {
    case Field::Operator:
    case Field::Qrz:
    case Field::Qrg:
        return QStringLiteral("Solamente números y letras sin espacios y caracter '/'.");
    case Field::Date:
        return QStringLiteral("Solamente números y caracter '/'.");
    case Field::Time:
        return QStringLiteral("Solamente números y caracter ':'.");
    case Field::Qsa:
        return QStringLiteral("Solamente números y caracter '-'.");
    case Field::Prg:
    case Field::Free:
        break;
    }
    return {};
}

bool digitsOnly(Field field)
{
    return field == Field::Prg || field == Field::Qrg;
}

QString pastedText(Field field, const QString &text)
{
    QString out;
    // Upper case comes first, so the checks see the characters that will enter. isPrint matters
    // for the Free field, which accepts everything else. Pasting "27.555 a" into QRG gives
    // "27555": the dot and space fail accepts, the A fails only the digits rule.
    for (QChar c : text.toUpper()) {
        if (!c.isPrint() || !accepts(field, c) || (digitsOnly(field) && !isDigit(c)))
            continue;
        out += c;
    }
    return out;
}

bool divisionRefused(const QString &qrz)
{
    // Only the first three characters are weighed: "351AB1" passes here, "352AB1" is refused.
    if (qrz.size() >= 3 && allDigits(QStringView(qrz).left(3)) && QStringView(qrz).left(3).toInt() >= 352)
        return true;
    // Grows the leading part one character at a time. "123AB" ends at the A with false, "0000"
    // passes, and "0012" is refused because only two of its four digits are zeros.
    for (qsizetype n = 4; n <= qrz.size(); ++n) {
        const QStringView head = QStringView(qrz).left(n);
        if (!allDigits(head))
            return false;
        if (head.count(u'0') != n)
            return true;
    }
    return false;
}

std::optional<QString> normalizeDate(const QString &d)
{
    QString date;
    // The length is tested first, so the indexing stays in range. The slash tests turn away short
    // forms such as "3/3/2014", also eight characters long, and the year must begin with 2.
    if (d.size() == 8 && d[1] != u'/' && d[3] != u'/' && d[4] == u'2')
        date = d.mid(0, 2) + u'/' + d.mid(2, 2) + u'/' + d.mid(4, 4);
    else if (d.size() == 10 && d[1] != u'/' && d[3] != u'/' && d[6] == u'2' && d[2] == u'/' && d[5] == u'/')
        date = d;
    else
        return std::nullopt;
    // A day the calendar does not have (45/13/2026, 31/02/2026) would go
    // out as such in ADIF, Cabrillo and to the servers.
    if (!QDate::fromString(date, QStringLiteral("dd/MM/yyyy")).isValid())
        return std::nullopt;
    return date;
}

QString normalizeTime(const QString &h)
{
    // A colon counts only as second or third character; without one, lengths other than 3 and 4
    // come back unchanged.
    const bool colon = (h.size() >= 2 && h[1] == u':') || (h.size() >= 3 && h[2] == u':');
    if (!colon) {
        if (h.size() == 3)
            return QStringLiteral("0") + h[0] + u':' + h.mid(1, 2);
        if (h.size() == 4)
            return h.mid(0, 2) + u':' + h.mid(2, 2);
        return h;
    }
    if (h.size() == 4)
        return QStringLiteral("0") + h;
    return h;
}

bool timeRefused(const QString &h)
{
    // Shorter texts, the empty one included, are not refused here.
    if (h.size() < 4)
        return false;
    // Text order equals number order because both sides have two digits: "24:00" is refused,
    // "23:59" passes. Without the colon the minutes would be read from the wrong place, so
    // normalizeTime has to run first.
    return QString::compare(h.mid(0, 2), QStringLiteral("23")) > 0
           || QString::compare(h.mid(3, 2), QStringLiteral("59")) > 0;
}

QString normalizeQrz(const QString &qrz)
{
    const qsizetype n = qrz.size();
    if (n < 4 || n > 9)
        return qrz;
    const QChar first = qrz[0];
    const QChar last = qrz[n - 1];
    // A call ending in 0 is left alone: "30AB10" stays as it is.
    if (first < u'1' || first > u'9' || last < u'1' || last > u'9')
        return qrz;
    // Three digits must be tested before two, or "30AB045" would be padded again to "30AB0045".
    if (allDigits(QStringView(qrz).right(3)))
        return qrz;
    if (allDigits(QStringView(qrz).right(2)))
        return qrz.left(n - 2) + u'0' + qrz.right(2);
    return qrz.left(n - 1) + QStringLiteral("00") + qrz.right(1);
}

QString qrzAsStored(const QString &qrz)
{
    // Padding sees the text before the characters are removed, and the order changes the result:
    // "30AB1-2" becomes "30AB1-002" and then "30AB1002", while removing first would give
    // "30AB012".
    return removeChars(normalizeQrz(qrz), QStringLiteral("-'."));
}

QString normalizeOperator(const QString &call)
{
    const qsizetype n = call.size();
    if (n < 4 || n > 9)
        return call;
    const QChar a = call[n - 3];
    const QChar b = call[n - 2];
    const QChar c = call[n - 1];
    // With a letter at the end every zero goes, wherever it stands: "300AB" gives "3AB".
    if (isUpperLetter(c))
        return QString(call).remove(u'0');
    if (isUpperLetter(a) && isDigit(b))
        return call.left(n - 2) + u'0' + call.right(2);
    // Here the last two letters stand before a single final character: "14AT2" gives "14AT002".
    if (isUpperLetter(a))
        return call.left(n - 1) + QStringLiteral("00") + call.right(1);
    // Reached only when the third character from the end is no capital letter, as in "14AT012",
    // which is padded already.
    if (isDigit(b))
        return call;
    if (n <= 5)
        return call.left(n - 1) + QStringLiteral("00") + call.right(1);
    return call;
}

QString removeChars(QString text, const QString &chars)
{
    for (QChar c : chars)
        text.remove(c);
    return text;
}

QString padPrg(const QString &prg)
{
    // Only the length is looked at; an empty PRG stays empty.
    if (prg.size() == 1)
        return QStringLiteral("00") + prg;
    if (prg.size() == 2)
        return QStringLiteral("0") + prg;
    return prg;
}

std::optional<QString> nextPrg(const QString &prg)
{
    // Nine digits keep the sum within int. greatestNumberedQso applies the same limits, and
    // nextPrgInLog dereferences this result unchecked, so the two must change together.
    if (prg.isEmpty() || prg.size() > 9 || !allDigits(prg))
        return std::nullopt;
    // The new number decides the padding: "009" gives "010", "099" gives "100", "999" gives
    // "1000".
    const int next = prg.toInt() + 1;
    if (next < 10)
        return QStringLiteral("00") + QString::number(next);
    if (next < 100)
        return QStringLiteral("0") + QString::number(next);
    return QString::number(next);
}

bool prefixMatch(QStringView cell, QStringView text)
{
    // Every cell begins with the empty text, an empty (null) cell too.
    if (text.isEmpty())
        return true;
    return cell.size() >= text.size() && cell.startsWith(text, Qt::CaseInsensitive);
}

QString qsaDefaultForModeText(const QString &mode)
{
    return qsaDefaultForModeIndex(modeIndex(mode));
}

QString qsaDefaultForModeIndex(int index)
{
    if (index == 4)
        return QStringLiteral("+0");
    // The upper bound is the last index of modes(); a mode appended there would get "59" until
    // this bound is raised.
    if (index >= 5 && index <= 17)
        return QStringLiteral("599");
    return QStringLiteral("59");
}

} // namespace EntryRules
