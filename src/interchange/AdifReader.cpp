// SPDX-License-Identifier: GPL-3.0-or-later
#include "AdifReader.h"


#include "AdifValues.h"
#include "model/CellLength.h"
#include "model/CodePage.h"
#include "model/InputFile.h"
#include "model/SystemErrors.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <new>

#include <unistd.h>

#include <QStringDecoder>

namespace {

using C = LogTable::Column;

// The fields that fill the log are the columns' ADIF tags; every other
// field (BAND too) is skipped.

char16_t upperAscii(char16_t c)
{
    return c >= u'a' && c <= u'z' ? char16_t(c - (u'a' - u'A')) : c;
}

// Whether name is tag (upper case ASCII) in any letter case. Letters beyond
// ASCII are compared by their Unicode case folding, so a name written with
// "ſ" (long s, which folds to "s") is the same field as one written with "s".
bool sameName(QStringView name, std::string_view tag)
{
    if (name.size() != qsizetype(tag.size()))
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        if (c >= 0x80)
            return name.compare(QLatin1StringView(tag.data(), qsizetype(tag.size())), Qt::CaseInsensitive) == 0;
        if (upperAscii(c) != char16_t(tag[size_t(i)]))
            return false;
    }
    return true;
}

int columnOf(QStringView name)
{
    // The tags are told apart by length, first and last letter: one look
    // in a table finds the only tag a name can be. A name that begins or
    // ends beyond ASCII is compared with every tag of its length.
    constexpr int kShortest = 4;
    constexpr int kLongest = 10;
    const qsizetype n = name.size();
    if (n < kShortest || n > kLongest)
        return -1;
    const char16_t first = upperAscii(name[0].unicode());
    const char16_t last = upperAscii(name[n - 1].unicode());
    if (first >= 0x80 || last >= 0x80) {
        for (const QsoColumns::Column &c : QsoColumns::columns) {
            if (qsizetype(c.adifTag.size()) == n && sameName(name, c.adifTag))
                return c.index;
        }
        return -1;
    }
    if (first < u'A' || first > u'Z' || last < u'A' || last > u'Z')
        return -1;
    const auto key = [](std::size_t length, char16_t a, char16_t z) {
        return ((length - kShortest) * 26 + std::size_t(a - u'A')) * 26 + std::size_t(z - u'A');
    };
    static const auto tagAt = [&key] {
        std::array<signed char, (kLongest - kShortest + 1) * 26 * 26> at;
        at.fill(-1);
        for (const QsoColumns::Column &c : QsoColumns::columns) {
            const std::string_view tag = c.adifTag;
            signed char &place = at[key(tag.size(), char16_t(tag.front()), char16_t(tag.back()))];
            Q_ASSERT(place < 0);
            place = static_cast<signed char>(c.index);
        }
        return at;
    }();
    const int column = tagAt[key(std::size_t(n), first, last)];
    return column >= 0 && sameName(name, QsoColumns::columns[std::size_t(column)].adifTag) ? column : -1;
}

bool isTag(QStringView name, std::string_view tag)
{
    return sameName(name, tag);
}

// The first `count` lines of the text; a line ends at CR, LF or CR LF.
std::vector<QStringView> firstLines(QStringView text, int count)
{
    std::vector<QStringView> lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    while (int(lines.size()) < count && start < n) {
        qsizetype end = start;
        while (end < n && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        lines.push_back(text.sliced(start, end - start));
        if (end < n && text[end] == u'\r' && end + 1 < n && text[end + 1] == u'\n')
            ++end;
        start = end + 1;
    }
    return lines;
}

void readOwnHeader(QStringView text, AdifContent &content)
{
    const std::vector<QStringView> lines = firstLines(text, 4);
    if (lines.empty() || lines[0].mid(16, 10).compare(u"QUIRVO+DEX", Qt::CaseInsensitive) != 0)
        return;
    content.ownFile = true;
    // Names as long as a log name may be; a longer line is cut.
    const auto name = [&content](QStringView line) {
        QString text = CellLength::bounded(line, CellLength::maxLabelChars, content.cellsCut).toString().toUpper();
        text.truncate(CellLength::fit(text, CellLength::maxLabelChars));
        return text.replace(AdifValues::headerLessThan, u'<');
    };
    if (lines.size() >= 2)
        content.creator = name(lines[1].mid(4));
    if (lines.size() >= 4)
        content.logName = name(lines[3].mid(12));
}

QString shownName(QStringView name)
{
    // A damaged file may hold any text where a name belongs; keep the message short.
    return name.left(40).toString().toUpper();
}

QString notANumber(QStringView name, qsizetype record)
{
    return QStringLiteral("El archivo ADIF está dañado: la longitud del campo %1 del registro %2 no es un número.")
        .arg(shownName(name), QString::number(record));
}

QString pastTheEnd(QStringView name, qsizetype record)
{
    return QStringLiteral("El archivo ADIF está dañado: el campo %1 del registro %2 sobrepasa el final del archivo.")
        .arg(shownName(name), QString::number(record));
}

QString endsInRecord(qsizetype record)
{
    return QStringLiteral("El archivo ADIF está dañado: el archivo termina dentro del registro %1.")
        .arg(QString::number(record));
}

} // namespace

namespace AdifReader {

QString decode(const QByteArray &bytes, const QString &codePage)
{
    if (auto encoding = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*encoding);
        QString text = decoder.decode(bytes);
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        return text;
    }
    QStringDecoder utf8(QStringConverter::Utf8);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return CodePage::decode(bytes, codePage).value_or(QString::fromLatin1(bytes));
}

} // namespace AdifReader

namespace {

// Text that is all there at once.
class WholeText
{
public:
    explicit WholeText(QStringView text) : mText(text) {}
    QStringView view() const { return mText; }
    bool more(qsizetype) { return false; }

private:
    QStringView mText;
};

// Reads text from source, which shows a window of it (view()) and on more()
// drops what lies before a position of the window and adds the text that
// follows (false when there is none). The window grows as far as a field
// needs, so every field is read as from the whole text.
template<typename Source>
AdifContent readFrom(Source &source)
{
    AdifContent content;
    // The header lines are read from the first window once it holds them.
    while (firstLines(source.view(), 5).size() < 5 && source.more(0)) {
    }
    QStringView text = source.view();
    qsizetype pos = 0;
    if (text.startsWith(QChar(0xFEFF)))
        pos = 1;
    readOwnHeader(text.sliced(pos), content);
    // A text that begins with anything but "<" (blanks aside) begins with a
    // header, which ends at <EOH>: what its free text holds is no record,
    // even where it reads like one. Records seen before the <EOH> are given
    // up there; a text without <EOH> keeps them, as a file that left out
    // its header's end.
    bool inHeader = false;
    const qint64 cutInNames = content.cellsCut;
    for (qsizetype i = pos; i < text.size(); ++i) {
        if (!text[i].isSpace()) {
            inHeader = text[i] != u'<';
            break;
        }
    }

    qsizetype n = text.size();
    size_t rowCount = 0;
    const auto finish = [&]() -> AdifContent { return std::move(content); };
    // The cells of the record being read: each a view of its column's last
    // value, or empty.
    std::array<QStringView, LogTable::ColumnCount> record;
    unsigned filled = 0; // one bit per column: the first field of a kind counts
    unsigned filledBefore = 0; // the columns the record appended last had
    unsigned changed = 0; // columns whose last value was made anew since then
    // A field was read since the last <EOR> or <EOH>, or the text ends
    // inside a tag: the file was cut inside a record.
    bool inRecord = false;
    // Logs repeat most values from one QSO to the next (log name, operator,
    // date, QRG, mode): such a value is not made again.
    // The strings of the last values are kept from one value to the next,
    // so a changed value takes their room instead of a string of its own.
    std::array<QStringView, LogTable::ColumnCount> lastRaw;
    LogTable::Row lastValue;
    std::array<bool, LogTable::ColumnCount> grownPastCell{}; // a last value cut after it was made
    unsigned seen = 0; // columns that have a last value
    // The record's SUBMODE (the first one counts): the MODO cell instead of
    // its MODE.
    QString submode;
    bool hasSubmode = false;
    constexpr unsigned modeBit = 1u << C::ColMode;

    // The next window starts at keepFrom of this one. The last raw values
    // pointed into the old one: the next values are looked up anew.
    const auto moreText = [&](qsizetype keepFrom) {
        if (!source.more(keepFrom))
            return false;
        text = source.view();
        n = text.size();
        pos = 0;
        seen = 0;
        return true;
    };

    while (pos < n || moreText(n)) {
        const qsizetype open = text.indexOf(u'<', pos);
        if (open < 0) {
            if (moreText(n))
                continue;
            break;
        }

        qsizetype at = open + 1;
        while (at < n && text[at] != u':' && text[at] != u'>' && text[at] != u'<')
            ++at;
        if (at >= n) {
            if (moreText(open))
                continue;
            // An unclosed "<" at the end: the tag was cut.
            inRecord = true;
            break;
        }
        if (text[at] == u'<') {
            pos = at; // a stray "<" in free text; the tag starts at the next one
            continue;
        }
        const QStringView name = text.sliced(open + 1, at - open - 1);
        const qsizetype recordNumber = qsizetype(rowCount) + 1;

        qsizetype valueStart = at + 1;
        qsizetype length = 0;
        if (text[at] == u':') {
            ++at;
            const qsizetype digitsStart = at;
            while (at < n && text[at] >= u'0' && text[at] <= u'9') {
                // Stop growing once past the text: such a length fails below anyway.
                if (length <= n)
                    length = length * 10 + (text[at].unicode() - u'0');
                ++at;
            }
            if (at >= n) {
                // The message is made first: a failed read may already have
                // moved the window that name points into.
                QString error = pastTheEnd(name, recordNumber);
                if (moreText(open))
                    continue;
                content.error = std::move(error);
                return finish();
            }
            if (at == digitsStart || (text[at] != u'>' && text[at] != u':')) {
                content.error = notANumber(name, recordNumber);
                return finish();
            }
            if (text[at] == u':') { // type indicator
                while (at < n && text[at] != u'>' && text[at] != u'<')
                    ++at;
                if (at >= n) {
                    QString error = pastTheEnd(name, recordNumber);
                    if (moreText(open))
                        continue;
                    content.error = std::move(error);
                    return finish();
                }
                if (text[at] == u'<') {
                    content.error = notANumber(name, recordNumber);
                    return finish();
                }
            }
            valueStart = at + 1;
            if (length > n - valueStart) {
                QString error = pastTheEnd(name, recordNumber);
                if (moreText(open))
                    continue;
                content.error = std::move(error);
                return finish();
            }
        }
        pos = valueStart + length;

        inRecord = true;
        if (isTag(name, "EOR")) {
            // The mode as the log names it. A cell taken from the SUBMODE,
            // or named for a MODE alone, is not MODE's last value.
            unsigned ownMode = 0;
            const QStringView mode = record[C::ColMode];
            const QStringView named = AdifValues::modeCell(mode, hasSubmode ? QStringView(submode) : QStringView());
            if (named.data() != mode.data() || named.size() != mode.size()) {
                record[C::ColMode] = named;
                ownMode = modeBit;
            }
            // A record that gives the log no value is no QSO: a file of
            // bare <EOR> marks must not become a log of empty rows.
            if (std::any_of(record.begin(), record.end(), [](QStringView cell) { return !cell.isEmpty(); })) {
                // A column that both this record and the one before took
                // from a last value not made anew since holds that
                // record's text.
                const unsigned same = filled & filledBefore & ~changed & ~ownMode;
                content.rows.append(record, rowCount > 0 ? same : 0u);
                filledBefore = filled & ~ownMode;
                changed = 0;
                ++rowCount;
            }
            record = {};
            filled = 0;
            hasSubmode = false;
            inRecord = false;
        } else if (isTag(name, "EOH")) {
            if (inHeader && rowCount > 0) {
                content.rows.clear();
                content.cellsCut = cutInNames;
                rowCount = 0;
                filledBefore = 0;
            }
            inHeader = false;
            record = {};
            filled = 0;
            hasSubmode = false;
            inRecord = false;
        } else if (isTag(name, "SUBMODE")) {
            if (!hasSubmode) {
                hasSubmode = true;
                AdifValues::cellFromAdif(QsoColumns::AdifValue::Text,
                                         CellLength::bounded(text.sliced(valueStart, length),
                                                             CellLength::maxChars(C::ColMode), content.cellsCut),
                                         submode);
                submode.truncate(CellLength::fit(submode, CellLength::maxChars(C::ColMode)));
            }
        } else if (const int column = columnOf(name); column >= 0 && !(filled & (1u << column))) {
            filled |= 1u << column;
            // A value longer than a cell may be is cut before anything is
            // made of it: a field of megabytes costs no more than a full cell.
            const qsizetype most = CellLength::maxChars(column);
            const qint64 cutBefore = content.cellsCut;
            const QStringView raw = CellLength::bounded(text.sliced(valueStart, length), most, content.cellsCut);
            const size_t c = size_t(column);
            if (!(seen & (1u << column)) || raw.size() != lastRaw[c].size() || raw != lastRaw[c]) {
                seen |= 1u << column;
                changed |= 1u << column;
                lastRaw[c] = raw;
                AdifValues::cellFromAdif(QsoColumns::columns[c].adifValue, raw, lastValue[c]);
                // Upper case may be longer than the letter (ß, SS).
                const qsizetype keep = CellLength::fit(lastValue[c], most);
                grownPastCell[c] = keep < lastValue[c].size();
                lastValue[c].truncate(keep);
            }
            if (grownPastCell[c] && content.cellsCut == cutBefore)
                ++content.cellsCut;
            record[c] = lastValue[c];
        }
    }
    // The record the text ends in is not a QSO, and is not dropped without
    // a word.
    if (inRecord)
        content.error = endsInRecord(qsizetype(rowCount) + 1);
    content.rows.squeeze();
    return finish();
}

} // namespace

namespace AdifReader {

AdifContent read(QStringView text)
{
    WholeText whole(text);
    return readFrom(whole);
}

namespace {

// The text of a UTF-8 file without a byte-order mark, made piece by piece
// as the file is read. Once the file shows it is no such file (or grew
// while read) it gives no more text and says so.
class Utf8File
{
public:
    Utf8File(int fd, qint64 size) : mFd(fd), mSize(size), mPiece(kPiece, Qt::Uninitialized) {}

    QStringView view() const { return mText; }
    bool failed() const { return mFailed; }

    bool more(qsizetype keepFrom)
    {
        while (!mFailed) {
            const ssize_t n = ::read(mFd, mPiece.data(), size_t(kPiece));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                mFailed = n < 0;
                return false;
            }
            const QByteArrayView bytes(mPiece.constData(), n);
            mFailed = (mRead == 0 && QStringConverter::encodingForData(bytes)) || (mRead += n) > mSize;
            if (mFailed)
                return false;
            // The text kept moves to the front of the same room: a window
            // taken anew each time would cost the system fresh pages for
            // every megabyte of the file.
            const qsizetype kept = mText.size() - keepFrom;
            if (kept > 0 && keepFrom > 0)
                std::memmove(mText.data(), mText.constData() + keepFrom, size_t(kept) * sizeof(QChar));
            mText.resize(kept + mDecoder.requiredSpace(n));
            const QChar *const end = mDecoder.appendToBuffer(mText.data() + kept, bytes);
            mText.resize(end - mText.constData());
            mFailed = mDecoder.hasError();
            return !mFailed;
        }
        return false;
    }

private:
    static constexpr qsizetype kPiece = qsizetype(1) << 20;
    int mFd;
    qint64 mSize;
    qint64 mRead = 0;
    QByteArray mPiece;
    QStringDecoder mDecoder{QStringConverter::Utf8};
    QString mText;
    bool mFailed = false;
};

// Most files are UTF-8 without a byte-order mark: their text is read as the
// file is, a megabyte at a time, so that neither the file's bytes nor
// its whole text are ever held. Nothing when the file is not such a file
// (or grew while read): then it is read whole as any other.
std::optional<AdifContent> readUtf8(int fd, qint64 size)
{
    Utf8File file(fd, size);
    AdifContent content = readFrom(file);
    if (file.failed())
        return std::nullopt;
    return content;
}

} // namespace

std::optional<AdifContent> readFile(const QString &path, const QString &codePage, QString *error)
{
    const QString tooLarge = QStringLiteral("El archivo es mayor que cualquier archivo ADIF de un log.");
    qint64 size = 0;
    const int fd = InputFile::openRegular(path, error, &size);
    if (fd < 0)
        return std::nullopt;
    if (size > maxFileSize()) {
        ::close(fd);
        *error = tooLarge;
        return std::nullopt;
    }
    try {
        std::optional<AdifContent> content = readUtf8(fd, size);
        ::close(fd);
        if (content)
            return content;
    } catch (const std::bad_alloc &) {
        ::close(fd);
        *error = SystemErrors::text(ENOMEM);
        return std::nullopt;
    }

    InputFile::Result input = InputFile::read(path, maxFileSize());
    if (!input.ok()) {
        *error = input.error;
        return std::nullopt;
    }
    if (input.truncated) {
        *error = tooLarge;
        return std::nullopt;
    }
    try {
        const QString text = decode(input.bytes, codePage);
        input.bytes = QByteArray();
        return read(text);
    } catch (const std::bad_alloc &) {
        *error = SystemErrors::text(ENOMEM);
        return std::nullopt;
    }
}

} // namespace AdifReader
