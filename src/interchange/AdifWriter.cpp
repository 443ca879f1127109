// SPDX-License-Identifier: GPL-3.0-or-later
#include "AdifWriter.h"

#include <QIODevice>

#include "AdifValues.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

// Builds the file's bytes as UTF-8 straight away: a whole log is written
// without a UTF-16 copy of it first.
class Utf8Out
{
public:
    explicit Utf8Out(qsizetype expected) { mBytes.resize(expected); }
    // Sends the text to device in pieces of about chunk bytes instead of
    // keeping the whole file in memory.
    Utf8Out(QIODevice &device, qsizetype chunk) : mDevice(&device), mChunk(chunk) { mBytes.resize(chunk); }

    void ascii(std::string_view text)
    {
        char *p = room(qsizetype(text.size()));
        std::memcpy(p, text.data(), text.size());
        mUsed += qsizetype(text.size());
    }

    void text(QStringView text)
    {
        char *const start = room(3 * text.size());
        char *p = start;
        const qsizetype n = text.size();
        for (qsizetype i = 0; i < n; ++i) {
            char32_t c = text[i].unicode();
            if (c < 0x80) {
                *p++ = char(c);
                continue;
            }
            if (c < 0x800) {
                *p++ = char(0xC0 | (c >> 6));
                *p++ = char(0x80 | (c & 0x3F));
                continue;
            }
            if (QChar::isHighSurrogate(c) && i + 1 < n && text[i + 1].isLowSurrogate()) {
                c = QChar::surrogateToUcs4(char16_t(c), text[++i].unicode());
                *p++ = char(0xF0 | (c >> 18));
                *p++ = char(0x80 | ((c >> 12) & 0x3F));
                *p++ = char(0x80 | ((c >> 6) & 0x3F));
                *p++ = char(0x80 | (c & 0x3F));
                continue;
            }
            if (QChar::isSurrogate(c))
                c = QChar::ReplacementCharacter;
            *p++ = char(0xE0 | (c >> 12));
            *p++ = char(0x80 | ((c >> 6) & 0x3F));
            *p++ = char(0x80 | (c & 0x3F));
        }
        mUsed += p - start;
    }

    void number(qsizetype n)
    {
        char digits[24];
        int at = 24;
        do {
            digits[--at] = char('0' + n % 10);
            n /= 10;
        } while (n > 0);
        ascii(std::string_view(digits + at, size_t(24 - at)));
    }

    // " <NAME:length>value" (no space before the first field of a line);
    // the length counts the characters of the value.
    void field(std::string_view name, QStringView value, bool first = false)
    {
        ascii(first ? "<" : " <");
        ascii(name);
        ascii(":");
        number(value.size());
        ascii(">");
        text(value);
    }

    void field(std::string_view name, std::string_view asciiValue)
    {
        ascii(" <");
        ascii(name);
        ascii(":");
        number(qsizetype(asciiValue.size()));
        ascii(">");
        ascii(asciiValue);
    }

    void line(QStringView text)
    {
        this->text(text);
        ascii("\r\n");
    }

    QByteArray take()
    {
        mBytes.truncate(mUsed);
        return std::move(mBytes);
    }

    // Writes out what is buffered; false once any write to the device failed.
    bool flush()
    {
        if (mDevice && mUsed > 0) {
            mOk = mOk && mDevice->write(mBytes.constData(), mUsed) == mUsed;
            mUsed = 0;
        }
        return mOk;
    }

private:
    char *room(qsizetype more)
    {
        if (mDevice && mUsed + more > mChunk)
            flush();
        if (mBytes.size() - mUsed < more)
            mBytes.resize(std::max(mBytes.size() * 2, mUsed + more));
        return mBytes.data() + mUsed;
    }

    QIODevice *mDevice = nullptr;
    qsizetype mChunk = 0;
    bool mOk = true;
    QByteArray mBytes;
    qsizetype mUsed = 0;
};

} // namespace

namespace AdifWriter {

QString defaultVersionText()
{
    return QStringLiteral("Versión " QD_VERSION_TEXT ".CB");
}

namespace {

// A text of the free header lines: no "<" a reader could take for the start
// of a field, no line break that would move the lines after it.
QString freeText(QStringView text)
{
    QString out = text.toString();
    for (QChar &c : out) {
        if (c == u'<')
            c = AdifValues::headerLessThan;
        else if (c == u'\r' || c == u'\n')
            c = u' ';
    }
    return out;
}

void writeTo(Utf8Out &out, const AdifExportHeader &header, const LogCells &qsos)
{

    // Characters 8 to 25 of the version text: " 5.28.5.15.CB".
    out.line(QString(QStringLiteral("ADIF creado por Quirvo+Dex Ver.:") + freeText(header.versionText.mid(7, 18))));
    out.line(QString(QStringLiteral("DE: ") + freeText(header.creator)));
    out.line(QString(QStringLiteral("FECHA: ") + header.localTime.toString(QStringLiteral("dd/MM/yyyy HH:mm"))
                     + QStringLiteral(" (Local)")));
    out.line(QString(QStringLiteral("ACTIVACION: ") + freeText(header.logName)));
    out.line(QString(QStringLiteral("QSO'S: ") + freeText(header.qsoCount)));
    out.line(QString(QStringLiteral("DIVISIONES: ") + freeText(header.divisionCount)));
    out.line(QString(61, u'-'));
    out.line(u"<ADIF_VER:5>3.0.4");
    out.line(u"<PROGRAMID:10>Quirvo+Dex");
    // A field of its own, but still a header line: the same text as line 2.
    const QString creator = freeText(header.creator);
    out.ascii("<USERDEF1:");
    out.number(creator.size());
    out.ascii(":I>");
    out.line(creator);
    out.line(u"<EOH>");

    QString converted;
    for (int row = 0; row < qsos.size(); ++row) {
        for (const QsoColumns::Column &c : QsoColumns::columns) {
            const QStringView cell = qsos.at(c.index, row);
            if (c.index == QsoColumns::Mode) {
                // ADIF's own names, so that programs that check them take the record.
                if (const QsoColumns::AdifMode *m = AdifValues::adifMode(cell)) {
                    out.field(c.adifTag, m->mode);
                    if (!m->submode.empty())
                        out.field("SUBMODE", m->submode);
                } else {
                    out.field(c.adifTag, cell);
                }
            } else if (c.adifValue == QsoColumns::AdifValue::Text) {
                out.field(c.adifTag, cell, c.index == 0);
            } else {
                AdifValues::toAdif(c.adifValue, cell, converted);
                out.field(c.adifTag, converted, c.index == 0);
            }
            if (c.index == QsoColumns::bandFollows)
                out.field("BAND", u"11M");
        }
        out.line(u" <EOR>");
    }
}

} // namespace

QByteArray write(const AdifExportHeader &header, const LogCells &qsos)
{
    // Room for an all-ASCII log; other text makes the buffer grow.
    qsizetype expected = 1024 + header.creator.size() + header.logName.size() + 200 * qsizetype(qsos.size());
    for (int c = 0; c < LogTable::ColumnCount; ++c) {
        for (int row = 0; row < qsos.size(); ++row)
            expected += qsos.at(c, row).size();
    }
    Utf8Out out(expected);
    writeTo(out, header, qsos);
    return out.take();
}

bool write(const AdifExportHeader &header, const LogCells &qsos, QIODevice &device)
{
    Utf8Out out(device, qsizetype(1) << 20);
    writeTo(out, header, qsos);
    return out.flush();
}

SafeFile::Result writeFile(const QString &path, const AdifExportHeader &header, const LogCells &qsos)
{
    return SafeFile::write(path, [&](QIODevice &device) { return write(header, qsos, device); });
}


} // namespace AdifWriter
