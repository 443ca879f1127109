// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/QsoColumns.h"

#include <QChar>
#include <QString>
#include <QStringView>

// How long a text may be where it enters the log from a file (ADIF, .kux):
// as long as its column on the servers takes, counted as the servers count
// (a character beyond the 16-bit range, two code units here, is one there).
// What is longer is cut, and the user is told how many cells were.
namespace CellLength {

inline qsizetype maxChars(int column)
{
    return QsoColumns::columns[size_t(column)].serverLength;
}

// The texts a log carries besides its cells (creator, log name, divisions
// count) take as much as the log name's column.
inline constexpr qsizetype maxLabelChars = QsoColumns::columns[QsoColumns::LogName].serverLength;

// The grid shows no more of a cell than the longest cell a file may bring:
// a longer one that came some other way is not laid out whole.
inline constexpr qsizetype shownChars = QsoColumns::longestCell();

// How many of a text's `units` code units its first maxChars characters
// take; unitAt(i) gives unit i. A pair of surrogates is never split. Only
// the units it keeps are looked at.
template<typename UnitAt>
qsizetype fit(qsizetype units, qsizetype maxChars, UnitAt unitAt)
{
    if (units <= maxChars)
        return units;
    qsizetype at = 0;
    for (qsizetype chars = 0; chars < maxChars && at < units; ++chars) {
        const bool pair =
            QChar::isHighSurrogate(unitAt(at)) && at + 1 < units && QChar::isLowSurrogate(unitAt(at + 1));
        at += pair ? 2 : 1;
    }
    return at;
}

inline qsizetype fit(QStringView text, qsizetype maxChars)
{
    return fit(text.size(), maxChars, [text](qsizetype i) { return text[i].unicode(); });
}

// Text cut to maxChars characters; counts the cut in cut.
inline QStringView bounded(QStringView text, qsizetype maxChars, qint64 &cut)
{
    const qsizetype keep = fit(text, maxChars);
    if (keep == text.size())
        return text;
    ++cut;
    return text.first(keep);
}

// The one message after a file whose texts were cut.
inline QString cutMessage(qint64 cells)
{
    const QString limits = QStringLiteral("(%1 caracteres; %2 el comentario)")
                               .arg(maxChars(QsoColumns::Qrz))
                               .arg(maxChars(QsoColumns::Comment));
    if (cells == 1)
        return QStringLiteral("Una celda del archivo era más larga de lo que admiten los servidores y se ha "
                              "recortado %1.")
            .arg(limits);
    return QStringLiteral("%1 celdas del archivo eran más largas de lo que admiten los servidores y se han "
                          "recortado %2.")
        .arg(cells)
        .arg(limits);
}

} // namespace CellLength
