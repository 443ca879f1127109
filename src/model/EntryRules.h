// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <iterator>
#include <optional>

// The rules of QSO entry: character sets of the fields, the checks and
// normalisations applied when a QSO is stored, progressive numbers and the
// signal report that goes with a mode.
namespace EntryRules {

// The longest comment; the comment counter starts from it.
inline constexpr int commentLength = 38;

// What the fields hold in a fresh window and for a new log.
inline const QString firstPrg = QStringLiteral("001");
inline const QString defaultQrg = QStringLiteral("27555");
inline const QString defaultMode = QStringLiteral("SSB");
inline const QString defaultQsa = QStringLiteral("59");
// The hints the date and time fields show while empty.
inline const QString datePlaceholder = QStringLiteral("**/**/****");
inline const QString timePlaceholder = QStringLiteral("**:**");

// The 18 modes of the mode list, in their order (the index of a mode is used
// by the signal report rules below).
const QStringList &modes();
// The place of a mode text in the list, -1 for a mode typed by hand.
int modeIndex(const QString &mode);

enum class Field { Operator, Qrz, Qrg, Date, Time, Qsa, Prg, Free };

// Whether a typed character may enter the field (before the digits-only rule
// of the PRG and QRG fields).
bool accepts(Field field, QChar c);
// Second line of the "¡¡Error!!" box for a refused character; empty for
// fields that refuse silently.
QString refusalHint(Field field);
inline QString refusalFirstLine() { return QStringLiteral("No se permite el caracter introducido."); }
// The PRG and QRG fields take digits only.
bool digitsOnly(Field field);
// Text pasted or dropped into a field, as the field would have taken it
// typed key by key: characters the field refuses, and line breaks, tabs and
// other control characters, are left out; letters are upper case.
QString pastedText(Field field, const QString &text);

// Division checks on the QRZ: a division of 352 or more, or four or more
// leading digits that are not all zeros. True when the QRZ is refused.
bool divisionRefused(const QString &qrz);

// "03032014" -> "03/03/2014"; a valid 10-character date stays. Nothing when
// the date is refused.
std::optional<QString> normalizeDate(const QString &date);
// "930" -> "09:30", "1230" -> "12:30", "9:30" -> "09:30".
QString normalizeTime(const QString &time);
// Hours above "23" or minutes above "59", compared as text.
bool timeRefused(const QString &time);

// 30AB4 -> 30AB004, 30AB45 -> 30AB045.
QString normalizeQrz(const QString &qrz);
// A typed QRZ as a store writes it: normalised, without "-", "'" and ".".
QString qrzAsStored(const QString &qrz);
// 14AT12 -> 14AT012, 30AB -> 3AB, 12A3 -> 12A003.
QString normalizeOperator(const QString &call);
// Every occurrence of each character of chars removed.
QString removeChars(QString text, const QString &chars);

// One digit gets two zeros in front, two digits one; anything else stays.
QString padPrg(const QString &prg);
// The PRG after prg: its number plus one, three digits below 100. Nothing
// when prg is not a number.
std::optional<QString> nextPrg(const QString &prg);

// The QSO with the greatest PRG number, whatever order the QSOs are in and
// whatever other texts the PRG cells hold (an empty PRG, letters from an
// import); nothing when no PRG is a number. Past 999 the order of the PRG
// texts is not the order of their numbers ("999" after "1000").
template<typename Range, typename PrgOf>
auto greatestNumberedQso(const Range &qsos, PrgOf prgOf) -> decltype(&*std::begin(qsos))
{
    decltype(&*std::begin(qsos)) greatest = nullptr;
    qint64 greatestValue = -1;
    for (const auto &entry : qsos) {
        const QStringView prg(prgOf(entry));
        if (prg.isEmpty() || prg.size() > 9)
            continue;
        qint64 value = 0;
        bool number = true;
        for (QChar c : prg) {
            if (c < u'0' || c > u'9') {
                number = false;
                break;
            }
            value = value * 10 + (c.unicode() - u'0');
        }
        if (number && value > greatestValue) {
            greatestValue = value;
            greatest = &entry;
        }
    }
    return greatest;
}

// The PRG that follows a log: after its greatest number. "001" for a log
// without a numbered QSO.
template<typename Range, typename PrgOf>
QString nextPrgInLog(const Range &allPrgs, PrgOf prgOf)
{
    const auto *greatest = greatestNumberedQso(allPrgs, prgOf);
    return greatest ? *nextPrg(prgOf(*greatest)) : firstPrg;
}

// cell begins with text, letter case ignored.
bool prefixMatch(QStringView cell, QStringView text);

// The comment counter: characters still free in a comment of this length.
int commentCharsLeft(const QString &comment);

// The signal report of a mode: "+0" for ROS, "599" for the digital modes
// from PSK31 on, "59" for SSB, FM, AM, CW and a mode typed by hand. By the
// mode's place in the list (-1: typed), or by its text.
QString qsaDefaultForModeIndex(int index);
QString qsaDefaultForModeText(const QString &mode);

} // namespace EntryRules
