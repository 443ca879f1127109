// SPDX-License-Identifier: GPL-3.0-or-later
#include "DivisionTable.h"

#include "model/CodePage.h"
#include "model/InputFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <unordered_set>

namespace {

bool isDigit(QChar c)
{
    // Only the ASCII digits count. QChar::isDigit() also accepts those of other scripts, for which
    // subtracting '0' would give a wrong number.
    return c >= u'0' && c <= u'9';
}

// Number formed by the first n characters when they are all digits.
std::optional<int> digitPrefix(QStringView text, int n)
{
    // A text shorter than n gives nothing, which also keeps the loop inside the text.
    if (text.size() < n)
        return std::nullopt;
    int value = 0;
    for (int i = 0; i < n; ++i) {
        if (!isDigit(text[i]))
            return std::nullopt;
        // For "30AB" and n = 2 the value goes 0, 3, 30; with n = 3 the 'A' ends the attempt.
        value = value * 10 + (text[i].unicode() - u'0');
    }
    return value;
}

} // namespace

QStringList DivisionTable::searchPaths(const QString &installFolder)
{
    // The order decides: the copy in the installation folder wins over the system-wide one, and
    // the current folder comes last.
    return {QDir(installFolder).filePath(QStringLiteral("divisiones.txt")),
            QStringLiteral("/usr/share/quirvodex/divisiones.txt"),
            QDir::current().filePath(QStringLiteral("divisiones.txt"))};
}

std::optional<QString> DivisionTable::loadFirst(const QStringList &paths, const QString &codePage)
{
    // Cleared before the search, so that a failed load leaves an empty table and no message of an
    // earlier load survives.
    mLines.clear();
    mWarning.clear();
    mUnreadablePath.clear();
    mUnreadableCause.clear();
    for (const QString &path : paths) {
        // Only a regular file: a pipe in its place would never end.
        const InputFile::Result input = InputFile::read(path, maxBytes(), InputFile::Oversize::ReadPart);
        if (!input.ok()) {
            const QFileInfo place(path);
            // Only the first such place is kept. A symbolic link whose target is gone does not
            // count as existing, hence the separate test; a path with nothing there is passed over
            // silently.
            if (mUnreadablePath.isEmpty() && (place.exists() || place.isSymLink())) {
                mUnreadablePath = path;
                mUnreadableCause = input.error;
            }
            continue;
        }
        bool endsWithBreak = false;
        mLines = decodeLines(input.bytes, codePage, &endsWithBreak);
        bool cut = input.truncated;
        // The last line read may be cut in the middle: it is left out.
        if (cut && !endsWithBreak && !mLines.isEmpty())
            mLines.removeLast();
        // Reached also by a file within the byte limit but with many short lines: 1200 lines are
        // reduced to 999, and the warning is given as for a truncated read.
        if (mLines.size() > maxLines()) {
            mLines.resize(maxLines());
            cut = true;
        }
        if (cut) {
            mWarning = QStringLiteral("El archivo de divisiones \"%1\" es más largo que una tabla de divisiones: "
                                      "solo se han leído sus %2 primeras líneas.")
                           .arg(QDir::toNativeSeparators(path))
                           .arg(mLines.size());
        }
        return path;
    }
    return std::nullopt;
}

QString DivisionTable::failureMessage() const
{
    if (mUnreadablePath.isEmpty())
        return missingFileMessage();
    return QStringLiteral("Quirvo+Dex no puede leer el archivo de divisiones \"%1\".\n%2")
        .arg(QDir::toNativeSeparators(mUnreadablePath), mUnreadableCause);
}

QStringList DivisionTable::decodeLines(const QByteArray &bytes, const QString &codePage, bool *endsWithBreak)
{
    QString text;
    // Without a byte-order mark there is no encoding here, and codePage decides below.
    if (auto encoding = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*encoding);
        text = decoder.decode(bytes);
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
    } else {
        // Latin-1 gives every byte a character, so there is text to split even when
        // CodePage::decode() returns nothing.
        text = CodePage::decode(bytes, codePage).value_or(QString::fromLatin1(bytes));
    }
    if (endsWithBreak)
        *endsWithBreak = text.endsWith(u'\n') || text.endsWith(u'\r');

    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines << text.mid(start, i - start);
        // CR LF is one break. Taken as two it would add an empty line, and since a line's position
        // is its division number, all later divisions would shift.
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    // A last line without a line break still counts; a final break adds none.
    if (start < n)
        lines << text.mid(start);
    return lines;
}

std::optional<QString> DivisionTable::line(int n) const
{
    // Divisions count from 1 and the list from 0; a number such as 0, or one past the end, gives
    // nothing.
    if (n < 1 || n > mLines.size())
        return std::nullopt;
    return mLines[n - 1];
}

std::optional<QString> DivisionTable::lookupWhileTyping(const QString &text) const
{
    if (text.isEmpty())
        return std::nullopt;
    for (QChar c : text)
        if (!isDigit(c))
            return std::nullopt;
    // Leading zeros select by number (030 is line 30); a long run of digits
    // stops as soon as it passes the last line.
    qint64 value = 0;
    // Stopping at the first value past the table keeps the number small however many digits are
    // typed, so neither the multiplication nor the cast to int can overflow. "000" ends as 0,
    // which line() refuses.
    for (QChar c : text) {
        value = value * 10 + (c.unicode() - u'0');
        if (value > mLines.size())
            return std::nullopt;
    }
    return line(int(value));
}

QString DivisionTable::lookupOnSelection(const QString &qrz, bool entryRow) const
{
    QString shown = noDivisionText();
    for (int n = 1; n <= 3; ++n) {
        const auto number = digitPrefix(qrz, n);
        const auto found = number ? line(*number) : std::nullopt;
        if (found)
            shown = *found;
        else if (n == 1)
            shown = noDivisionText();
    }
    return entryRow ? noDivisionText() : shown;
}

QString DivisionTable::divisionKey(const QString &qrz)
{
    // Three digits are the key as they stand. Otherwise the number is padded to three: "30AB004"
    // gives "030" and "5AB" gives "005".
    if (digitPrefix(qrz, 3))
        return qrz.left(3);
    if (const auto two = digitPrefix(qrz, 2)) {
        if (*two >= 10)
            return QLatin1Char('0') + qrz.left(2);
        // Two digits below 10 start with a zero already, so nothing is put in front: "05AB" keeps
        // "05A".
        return qrz.left(3);
    }
    if (!qrz.isEmpty() && qrz[0] >= u'1' && qrz[0] <= u'9')
        return QStringLiteral("00") + qrz[0];
    return qrz.left(3);
}

namespace {

// divisionKey() as a number: its (at most three) code units and its length,
// for counting without making a string a QSO.
std::optional<uint64_t> divisionKeyCode(QStringView qrz)
{
    // The branches below mirror divisionKey() and have to change together with it, or the count
    // would no longer agree with the keys.
    char16_t units[3] = {};
    int length = 0;
    const auto take = [&](QStringView text) {
        // Cutting the text to the room left keeps the index inside units: after "0" at most two
        // more characters are taken.
        for (QChar c : text.left(3 - length))
            units[length++] = c.unicode();
    };
    if (digitPrefix(qrz, 3)) {
        take(qrz.left(3));
    } else if (const auto two = digitPrefix(qrz, 2)) {
        if (*two >= 10)
            take(u"0");
        take(qrz.left(two >= 10 ? 2 : 3));
    } else if (!qrz.isEmpty() && qrz[0] >= u'1' && qrz[0] <= u'9') {
        take(u"00");
        take(qrz.left(1));
    } else {
        take(qrz.left(3));
    }
    // The test looks at the padded key, not at the QRZ: "45AB" becomes "045" and counts, while
    // "450AB" stays "450" and does not.
    if (length == 0 || units[0] < u'0' || units[0] > u'3')
        return std::nullopt;
    // Each unit has 16 bits of its own and the length lies above them, so different keys never
    // share a number, not even a short key and one filled up with null characters.
    return uint64_t(length) << 48 | uint64_t(units[0]) << 32 | uint64_t(units[1]) << 16 | units[2];
}

} // namespace

std::optional<uint64_t> DivisionTable::countedKey(QStringView qrz)
{
    return divisionKeyCode(qrz);
}

int DivisionTable::countDivisions(const LogCells &qsos)
{
    std::unordered_set<uint64_t> keys;
    for (int row = 0; row < qsos.size(); ++row) {
        // Rows without a counted key are skipped, and the set merges repeated ones, so the result
        // is a number of divisions, not of QSOs.
        if (const auto key = divisionKeyCode(qsos.at(QsoColumns::Qrz, row)))
            keys.insert(*key);
    }
    return int(keys.size());
}
