// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// The rules of an activation announcement ("Clúster+Dex"): the division a
// log name announces, the picture named after it, the checks of the typed
// values and the UTC time text stored with the announcement.
namespace ClusterRules {

// The modes an announcement may carry, in the order of the mode box.
const QStringList &modes();

// The three-digit division that the log name begins with: the first three
// characters when they are a number from 100 to 999, else "0" and the first
// two when they are a number from 10 to 99, else "00" and the first one when
// it is a digit from 1 to 9. Only ASCII digits make a number, and a name
// shorter than three (or two) characters is judged by the characters it has.
// Leading digits that fit none of these (030QQ, 05Q, 0Q) give an empty
// division. Nothing when the name does not begin with a digit: such a log
// cannot be announced.
std::optional<QString> divisionOfLogName(const QString &logName);

// "/" + division + ".gif"; "/.gif" for an empty division.
QString imageName(const QString &division);

// Why typed values cannot be sent, if they cannot.
enum class EntryProblem {
    None,
    BlankFrequencyOrBadMode, // an empty frequency, or a mode not in modes() (letter case counts)
    IncompleteFrequency,     // fewer than five characters
};
EntryProblem checkEntry(const QString &frequency, const QString &mode);

// The stored time: "yyyy/mm/dd-H:M:S" in UTC, the date with leading zeros,
// hour, minute and second without (9:05:00 on 7 March 2015 is
// "2015/03/07-9:5:0").
QString timeText(const QDateTime &now);

} // namespace ClusterRules
