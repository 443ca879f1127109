// SPDX-License-Identifier: GPL-3.0-or-later
#include "KuxFile.h"

#include "model/CellLength.h"
#include "model/InputFile.h"
#include "model/SafeFile.h"
#include "model/SystemErrors.h"

#include <QSysInfo>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <cerrno>
#include <limits>
#include <new>

#include <unistd.h>

namespace {

constexpr qsizetype kCountSize = 4;
constexpr qint64 kMaxCount = std::numeric_limits<qint32>::max();

char *putCount(char *p, qint32 n)
{
    qToLittleEndian<qint32>(n, p);
    return p + kCountSize;
}

char *putText(char *p, QStringView text)
{
    const qsizetype n = text.size();
    p = putCount(p, qint32(n));
    // An empty cell may be a null text: no units to copy, and no pointer
    // that may be handed to memcpy.
    if (n > 0)
        qToLittleEndian<quint16>(text.utf16(), n, p);
    return p + 2 * n;
}

// A cursor over the input that never reads past its end. The input is
// either bytes in memory or an open file, read through a buffer of its own
// so that a large log never has all of its bytes in memory at once. The
// bytes a read gives stay valid until the next read.
class Input
{
public:
    explicit Input(QByteArrayView bytes) : mData(bytes.data()), mSize(bytes.size()), mTotal(bytes.size()) {}
    // size: the file's size when it was opened.
    Input(int fd, qint64 size) : mFd(fd), mTotal(size) {}

    qint64 remaining() const { return mTotal - mConsumed; }

    bool readCount(qint32 *n)
    {
        const char *p = nullptr;
        if (!take(kCountSize, &p))
            return false;
        *n = qFromLittleEndian<qint32>(p);
        return true;
    }

    // The 2n bytes of n code units, if they are there.
    bool readUnits(qint32 n, QByteArrayView *units)
    {
        const char *p = nullptr;
        if (n < 0 || qint64(n) * 2 > remaining() || !take(qsizetype(n) * 2, &p))
            return false;
        *units = QByteArrayView(p, qsizetype(n) * 2);
        return true;
    }

private:
    static constexpr qsizetype kChunk = qsizetype(1) << 20;

    bool take(qsizetype n, const char **p)
    {
        if (n > remaining() || (mSize - mPos < n && !fill(n)))
            return false;
        *p = mData + mPos;
        mPos += n;
        mConsumed += n;
        return true;
    }

    // Keeps the bytes not yet taken and reads on until n are there; false
    // when the file ends first (it shrank while read) or cannot be read.
    bool fill(qsizetype n)
    {
        if (mFd < 0)
            return false;
        const qsizetype kept = mSize - mPos;
        if (mBuffer.size() < std::max(n, kChunk)) {
            QByteArray larger(std::max(n, kChunk), Qt::Uninitialized);
            if (kept > 0)
                std::memcpy(larger.data(), mData + mPos, size_t(kept));
            mBuffer = std::move(larger);
        } else if (kept > 0) {
            std::memmove(mBuffer.data(), mData + mPos, size_t(kept));
        }
        mData = mBuffer.constData();
        mPos = 0;
        mSize = kept;
        while (mSize < n) {
            const ssize_t got = ::read(mFd, mBuffer.data() + mSize, size_t(mBuffer.size() - mSize));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return false;
            mSize += got;
        }
        return true;
    }

    const char *mData = nullptr;
    qsizetype mSize = 0; // bytes at mData
    qsizetype mPos = 0;
    int mFd = -1;
    QByteArray mBuffer;
    qint64 mTotal;
    qint64 mConsumed = 0;
};

KuxReadResult failed(KuxReadResult &&r, KuxError code, const QString &error)
{
    r.ok = false;
    r.errorCode = code;
    r.error = error;
    return std::move(r);
}

// "de una celda", "del creador": what a record is, after "de".
QString ofWhat(const char *what)
{
    const QString text = QString::fromUtf8(what);
    return text.startsWith(QLatin1String("el ")) ? QStringLiteral("del ") + text.mid(3) : QStringLiteral("de ") + text;
}

// Reads one text record's count and finds its bytes; on failure records why
// in r, in words the user reads after the log file message.
bool readRecord(Input &in, KuxReadResult &r, const char *what, QByteArrayView *units)
{
    qint32 n = 0;
    if (!in.readCount(&n)) {
        r.errorCode = KuxError::UnexpectedEnd;
        r.error = QStringLiteral("El archivo termina antes de la longitud %1.").arg(ofWhat(what));
        return false;
    }
    if (!in.readUnits(n, units)) {
        r.errorCode = KuxError::BadTextLength;
        r.error = n < 0 ? QStringLiteral("Longitud negativa %1 en %2.").arg(n).arg(QString::fromUtf8(what))
                        : QStringLiteral("El texto de %1 caracteres %2 sobrepasa el final del archivo.")
                              .arg(n)
                              .arg(ofWhat(what));
        return false;
    }
    return true;
}

QString textOf(QByteArrayView units)
{
    const qsizetype n = units.size() / 2;
    if (n == 0)
        return {};
    QString text(n, Qt::Uninitialized);
    qFromLittleEndian<quint16>(units.data(), n, text.data());
    return text;
}

// How many of the n code units at bytes (UTF-16LE) a text of at most
// maxChars characters keeps; counts a cut in r.
qsizetype boundedUnits(const char *bytes, qsizetype n, qsizetype maxChars, KuxReadResult &r)
{
    const qsizetype keep = CellLength::fit(n, maxChars, [bytes](qsizetype i) {
        return char16_t(qFromLittleEndian<quint16>(bytes + 2 * i));
    });
    if (keep < n)
        ++r.cellsCut;
    return keep;
}

bool readText(Input &in, KuxReadResult &r, const char *what, QString *text)
{
    QByteArrayView units;
    if (!readRecord(in, r, what, &units))
        return false;
    *text = textOf(units.first(2 * boundedUnits(units.data(), units.size() / 2, CellLength::maxLabelChars, r)));
    return true;
}

} // namespace

bool KuxReadResult::hasCell(int col, int row) const
{
    if (col < 0 || col >= columns || row < 0 || row >= rows)
        return false;
    return qint64(col) * rows + row < cellsRead;
}

QString KuxReadResult::cell(int col, int row) const
{
    if (!hasCell(col, row))
        return {};
    return table.at(col, row).toString();
}

QByteArray KuxFile::encode(const LogTable &table, const KuxLabels &labels)
{
    const int rows = table.totalRows();
    const int columns = LogTable::ColumnCount;

    // Size the buffer exactly first, so the bytes are written in one go
    // without regrowing.
    qint64 total = 2 * kCountSize;
    auto account = [&total](QStringView text) {
        if (text.size() > kMaxCount)
            return false;
        total += kCountSize + 2 * qint64(text.size());
        return true;
    };
    for (int c = 0; c < columns; ++c) {
        for (int r = 0; r < rows; ++r) {
            if (!account(table.cellView(c, r)))
                return {};
        }
    }
    if (!account(labels.creator) || !account(labels.divisions) || !account(labels.logName))
        return {};
    if (total > qint64(std::numeric_limits<qsizetype>::max()))
        return {};

    QByteArray bytes(qsizetype(total), Qt::Uninitialized);
    char *p = bytes.data();
    p = putCount(p, columns);
    p = putCount(p, rows);
    for (int c = 0; c < columns; ++c) {
        for (int r = 0; r < rows; ++r)
            p = putText(p, table.cellView(c, r));
    }
    p = putText(p, labels.creator);
    p = putText(p, labels.divisions);
    p = putText(p, labels.logName);
    Q_ASSERT(p == bytes.constData() + bytes.size());
    return bytes;
}

KuxWriteResult KuxFile::writeBytes(const QString &path, const QByteArray &bytes)
{
    KuxWriteResult result;
    if (bytes.isEmpty()) {
        result.error = QStringLiteral("No se ha podido preparar el contenido del archivo.");
        return result;
    }
    const SafeFile::Result written = SafeFile::write(path, bytes);
    result.ok = written.ok;
    result.error = written.error;
    return result;
}

namespace {

// The file's records, written front to back through a small buffer.
class RecordWriter
{
public:
    static constexpr qsizetype kChunk = qsizetype(64) << 10;

    explicit RecordWriter(QIODevice &file) : mFile(&file) {}

    void count(qint32 n)
    {
        reserve(kCountSize);
        putCount(mBuffer.data() + mUsed, n);
        mUsed += kCountSize;
    }

    void text(QStringView text)
    {
        const qsizetype bytes = kCountSize + 2 * text.size();
        if (bytes > kChunk) {
            // A text larger than the buffer goes out on its own.
            flush();
            QByteArray whole(bytes, Qt::Uninitialized);
            putText(whole.data(), text);
            write(whole.constData(), bytes);
            return;
        }
        reserve(bytes);
        putText(mBuffer.data() + mUsed, text);
        mUsed += bytes;
    }

    void flush()
    {
        write(mBuffer.constData(), mUsed);
        mUsed = 0;
    }

    bool ok() const { return mOk; }

private:
    void reserve(qsizetype bytes)
    {
        if (mBuffer.isEmpty())
            mBuffer.resize(kChunk);
        if (mUsed + bytes > kChunk)
            flush();
    }

    void write(const char *data, qsizetype size)
    {
        if (size == 0 || !mOk)
            return;
        mOk = mFile->write(data, size) == size;
    }

    QIODevice *mFile;
    QByteArray mBuffer;
    qsizetype mUsed = 0;
    bool mOk = true;
};

} // namespace

namespace {

// Writes a table of rows rows whose cells cell(c, r) gives, header and entry
// row included, then the labels.
template<typename Cell>
KuxWriteResult saveCells(const QString &path, int rows, const Cell &cell, const KuxLabels &labels)
{
    KuxWriteResult result;
    const int columns = LogTable::ColumnCount;
    auto tooLong = [](QStringView text) { return text.size() > kMaxCount; };
    bool fits = !tooLong(labels.creator) && !tooLong(labels.divisions) && !tooLong(labels.logName);
    for (int c = 0; c < columns && fits; ++c) {
        for (int r = 0; r < rows && fits; ++r)
            fits = !tooLong(cell(c, r));
    }
    if (!fits) {
        result.error = QStringLiteral("Un texto del log es demasiado largo para el archivo.");
        return result;
    }

    // The log keeps its cells column by column, as the file does: the
    // bytes go out front to back.
    const SafeFile::Result saved = SafeFile::write(path, [&](QIODevice &file) {
        RecordWriter out(file);
        out.count(columns);
        out.count(rows);
        for (int c = 0; c < columns; ++c) {
            for (int r = 0; r < rows; ++r)
                out.text(cell(c, r));
        }
        out.text(labels.creator);
        out.text(labels.divisions);
        out.text(labels.logName);
        out.flush();
        return out.ok();
    });
    result.ok = saved.ok;
    result.error = saved.error;
    return result;
}

} // namespace

KuxWriteResult KuxFile::save(const QString &path, const LogTable &table, const KuxLabels &labels)
{
    return saveCells(path, table.totalRows(), [&](int c, int r) { return table.cellView(c, r); }, labels);
}

KuxWriteResult KuxFile::save(const QString &path, const KuxSnapshot &snapshot)
{
    const int qsos = snapshot.qsos.size();
    const auto cell = [&](int c, int r) -> QStringView {
        if (r == 0)
            return snapshot.captions[size_t(c)];
        if (r == qsos + 1)
            return snapshot.entry[size_t(c)];
        return snapshot.qsos.at(c, r - 1);
    };
    return saveCells(path, qsos + 2, cell, snapshot.labels);
}

KuxSnapshot KuxSnapshot::of(const LogTable &table, const KuxLabels &labels)
{
    return KuxSnapshot{table.row(0), table.qsos(), table.row(table.entryRow()), labels};
}

namespace {

KuxReadResult decodeFrom(Input &in)
{
    KuxReadResult r;

    qint32 columns = 0;
    qint32 rows = 0;
    if (!in.readCount(&columns) || !in.readCount(&rows))
        return failed(std::move(r), KuxError::UnexpectedEnd, QStringLiteral("El archivo termina dentro del tamaño de la tabla."));
    // The program writes 13 columns and reads no other count: a file with
    // another one is not a log of this program, and taking it would cost 13
    // cells a row for what may be a single column of empty records.
    if (columns != LogTable::ColumnCount || rows < 0)
        return failed(std::move(r), KuxError::BadTableSize,
                      QStringLiteral("Una tabla de %1 columnas y %2 filas no es un log.").arg(columns).arg(rows));
    // Each record takes at least its 4-byte count; both factors are below
    // 2^31, so the product cannot overflow 64 bits. The rows are made only
    // after this, so they never cost more than the file can fill.
    const qint64 records = qint64(columns) * qint64(rows);
    if (records > in.remaining() / kCountSize)
        return failed(std::move(r), KuxError::BadTableSize,
                      QStringLiteral("%1 columnas de %2 filas no caben en el archivo.").arg(columns).arg(rows));

    r.columns = columns;
    r.rows = rows;
    // The texts take at most what remains of the file after the counts;
    // room not filled costs nothing.
    r.table = LogCells::Builder(rows, qsizetype((in.remaining() - records * kCountSize) / 2));
    for (int c = 0; c < columns; ++c) {
        for (int row = 0; row < rows; ++row) {
            QByteArrayView units;
            if (!readRecord(in, r, "una celda", &units))
                return r;
            r.table.setFromLittleEndian(c, row, units.data(),
                                        boundedUnits(units.data(), units.size() / 2, CellLength::maxChars(c), r));
            ++r.cellsRead;
        }
    }

    QString text;
    if (!readText(in, r, "el creador", &text))
        return r;
    r.creator = std::move(text);
    if (!readText(in, r, "el número de divisiones", &text))
        return r;
    r.divisions = std::move(text);
    if (!readText(in, r, "el nombre del log", &text))
        return r;
    r.logName = std::move(text);

    r.ok = true;
    return r;
}

} // namespace

KuxReadResult KuxFile::decode(QByteArrayView bytes)
{
    Input in(bytes);
    return decodeFrom(in);
}

KuxReadResult KuxFile::load(const QString &path)
{
    // The file is read as it is decoded: a file that declares another
    // column count is refused on its first bytes, and a large log never
    // has its whole file in memory next to its rows.
    QString error;
    qint64 size = 0;
    const int fd = InputFile::openRegular(path, &error, &size);
    if (fd < 0)
        return failed(KuxReadResult(), KuxError::OpenFailed, error);
    if (size > maxFileSize()) {
        ::close(fd);
        return failed(KuxReadResult(), KuxError::OpenFailed,
                      QStringLiteral("El archivo es mayor que cualquier archivo de log."));
    }
    try {
        Input in(fd, size);
        KuxReadResult result = decodeFrom(in);
        ::close(fd);
        return result;
    } catch (const std::bad_alloc &) {
        ::close(fd);
        // What was read so far is given up with the memory it held.
        return failed(KuxReadResult(), KuxError::OpenFailed, SystemErrors::text(ENOMEM));
    }
}

KuxTableContents KuxFile::toTable(KuxReadResult result, const LogTable::Row &fallbackCaptions)
{
    KuxTableContents out;
    out.captions = fallbackCaptions;
    const int rows = result.rows;
    if (result.columns != LogTable::ColumnCount || rows < 1)
        return out;

    for (int c = 0; c < LogTable::ColumnCount; ++c) {
        if (result.hasCell(c, 0))
            out.captions[size_t(c)] = result.table.at(c, 0).toString();
    }
    if (rows >= 2) {
        for (int c = 0; c < LogTable::ColumnCount; ++c)
            out.entry[size_t(c)] = result.table.at(c, rows - 1).toString();
        out.qsos = result.table.take(1, rows - 2);
    }
    return out;
}
