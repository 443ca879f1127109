#include "KuxFile.h"

#include <QHash>

#include <QFile>
#include <QSaveFile>
#include <QtEndian>

#include <algorithm>
#include <limits>

namespace {

constexpr qsizetype kCountSize = 4;
constexpr qint64 kMaxCount = std::numeric_limits<qint32>::max();

char *putCount(char *p, qint32 n)
{
    qToLittleEndian<qint32>(n, p);
    return p + kCountSize;
}

char *putText(char *p, const QString &text)
{
    const qsizetype n = text.size();
    p = putCount(p, qint32(n));
    qToLittleEndian<quint16>(text.constData(), n, p);
    return p + 2 * n;
}

// A cursor over the input that never reads past its end.
class Input
{
public:
    explicit Input(QByteArrayView bytes) : mData(bytes.data()), mSize(bytes.size()) {}

    qsizetype remaining() const { return mSize - mPos; }

    bool readCount(qint32 *n)
    {
        if (remaining() < kCountSize)
            return false;
        *n = qFromLittleEndian<qint32>(mData + mPos);
        mPos += kCountSize;
        return true;
    }

    // The 2n bytes of n code units, if they are there.
    bool readUnits(qint32 n, QByteArrayView *units)
    {
        if (n < 0 || qint64(n) * 2 > remaining())
            return false;
        *units = QByteArrayView(mData + mPos, qsizetype(n) * 2);
        mPos += units->size();
        return true;
    }

private:
    const char *mData;
    qsizetype mSize;
    qsizetype mPos = 0;
};

KuxReadResult failed(KuxReadResult &&r, KuxError code, const QString &error)
{
    r.ok = false;
    r.errorCode = code;
    r.error = error;
    return std::move(r);
}

// Reads one text record's count and finds its bytes; on failure records why
// in r.
bool readRecord(Input &in, KuxReadResult &r, const char *what, QByteArrayView *units)
{
    qint32 n = 0;
    if (!in.readCount(&n)) {
        r.errorCode = KuxError::UnexpectedEnd;
        r.error = QStringLiteral("The file ends before the length of %1.").arg(QLatin1StringView(what));
        return false;
    }
    if (!in.readUnits(n, units)) {
        r.errorCode = KuxError::BadTextLength;
        r.error = n < 0 ? QStringLiteral("Negative length %1 for %2.").arg(n).arg(QLatin1StringView(what))
                        : QStringLiteral("The %1 of %2 characters runs past the end of the file.")
                              .arg(QLatin1StringView(what))
                              .arg(n);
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

bool readText(Input &in, KuxReadResult &r, const char *what, QString *text)
{
    QByteArrayView units;
    if (!readRecord(in, r, what, &units))
        return false;
    *text = textOf(units);
    return true;
}

} // namespace

bool KuxReadResult::hasCell(int col, int row) const
{
    if (col < 0 || col >= columns || row < 0 || row >= rows)
        return false;
    return qint64(col) * rows + row < qint64(cells.size());
}

QString KuxReadResult::cell(int col, int row) const
{
    if (!hasCell(col, row))
        return {};
    return cells[size_t(qint64(col) * rows + row)];
}

QByteArray KuxFile::encode(const LogTable &table, const KuxLabels &labels)
{
    const int rows = table.totalRows();
    const int columns = LogTable::ColumnCount;

    // Size the buffer exactly first, so the bytes are written in one go
    // without regrowing.
    qint64 total = 2 * kCountSize;
    auto account = [&total](const QString &text) {
        if (text.size() > kMaxCount)
            return false;
        total += kCountSize + 2 * qint64(text.size());
        return true;
    };
    for (int r = 0; r < rows; ++r) {
        for (const QString &text : table.row(r)) {
            if (!account(text))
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
            p = putText(p, table.row(r)[size_t(c)]);
    }
    p = putText(p, labels.creator);
    p = putText(p, labels.divisions);
    p = putText(p, labels.logName);
    Q_ASSERT(p == bytes.constData() + bytes.size());
    return bytes;
}

namespace {

// Puts a written file in place of the old one, or drops it when anything
// went wrong; the old file stays whole either way.
KuxWriteResult finishSave(QSaveFile &file, bool written)
{
    KuxWriteResult result;
    // Flush before commit(): commit() flushes too, but a failure there (disk
    // full, size limit) is not seen by it, and a cut file would replace the
    // old one.
    if (!written || !file.flush() || file.error() != QFileDevice::NoError) {
        result.error = file.errorString();
        file.cancelWriting();
        return result;
    }
    if (!file.commit()) {
        result.error = file.errorString();
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace

KuxWriteResult KuxFile::writeBytes(const QString &path, const QByteArray &bytes)
{
    KuxWriteResult result;
    if (bytes.isEmpty()) {
        result.error = QStringLiteral("Nothing to write: the log could not be encoded.");
        return result;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        result.error = file.errorString();
        return result;
    }
    return finishSave(file, file.write(bytes) == bytes.size());
}

namespace {

// One column's stretch of the file, filled front to back through a small
// buffer that goes out at the column's own file position.
class ColumnWriter
{
public:
    static constexpr qsizetype kChunk = qsizetype(64) << 10;

    ColumnWriter(QFileDevice &file, qint64 position) : mFile(&file), mPosition(position) {}

    void count(qint32 n)
    {
        reserve(kCountSize);
        putCount(mBuffer.data() + mUsed, n);
        mUsed += kCountSize;
    }

    void text(const QString &text)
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
        mOk = mFile->seek(mPosition) && mFile->write(data, size) == size;
        mPosition += size;
    }

    QFileDevice *mFile;
    qint64 mPosition;
    QByteArray mBuffer;
    qsizetype mUsed = 0;
    bool mOk = true;
};

} // namespace

KuxWriteResult KuxFile::save(const QString &path, const LogTable &table, const KuxLabels &labels)
{
    KuxWriteResult result;
    const int rows = table.totalRows();
    const int columns = LogTable::ColumnCount;
    auto tooLong = [](const QString &text) { return text.size() > kMaxCount; };
    for (int r = 0; r < rows; ++r) {
        const LogTable::Row &row = table.row(r);
        if (std::any_of(row.begin(), row.end(), tooLong)) {
            result.error = QStringLiteral("Nothing to write: the log could not be encoded.");
            return result;
        }
    }
    if (tooLong(labels.creator) || tooLong(labels.divisions) || tooLong(labels.logName)) {
        result.error = QStringLiteral("Nothing to write: the log could not be encoded.");
        return result;
    }

    // The file holds the table column by column while the log keeps it row
    // by row. Reading the rows in their own order and sending each cell to
    // its column's place in the file keeps a save of a large log quick.
    std::array<qint64, LogTable::ColumnCount + 1> start{};
    start[0] = 2 * kCountSize;
    std::array<qint64, LogTable::ColumnCount> columnBytes{};
    for (int r = 0; r < rows; ++r) {
        const LogTable::Row &row = table.row(r);
        for (int c = 0; c < columns; ++c)
            columnBytes[size_t(c)] += kCountSize + 2 * qint64(row[size_t(c)].size());
    }
    for (int c = 0; c < columns; ++c)
        start[size_t(c) + 1] = start[size_t(c)] + columnBytes[size_t(c)];

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        result.error = file.errorString();
        return result;
    }
    std::vector<ColumnWriter> writers;
    writers.reserve(size_t(columns) + 1);
    for (int c = 0; c <= columns; ++c)
        writers.emplace_back(file, start[size_t(c)]);
    ColumnWriter head(file, 0);
    head.count(columns);
    head.count(rows);
    for (int r = 0; r < rows; ++r) {
        const LogTable::Row &row = table.row(r);
        for (int c = 0; c < columns; ++c)
            writers[size_t(c)].text(row[size_t(c)]);
    }
    ColumnWriter &tail = writers.back();
    tail.text(labels.creator);
    tail.text(labels.divisions);
    tail.text(labels.logName);
    bool written = true;
    for (ColumnWriter *w : {&head}) {
        w->flush();
        written = written && w->ok();
    }
    for (ColumnWriter &w : writers) {
        w.flush();
        written = written && w.ok();
    }
    return finishSave(file, written);
}

KuxReadResult KuxFile::decode(QByteArrayView bytes)
{
    KuxReadResult r;
    Input in(bytes);

    qint32 columns = 0;
    qint32 rows = 0;
    if (!in.readCount(&columns) || !in.readCount(&rows))
        return failed(std::move(r), KuxError::UnexpectedEnd, QStringLiteral("The file ends inside the table size."));
    if (columns < 1 || rows < 0)
        return failed(std::move(r), KuxError::BadTableSize,
                      QStringLiteral("Impossible table size of %1 columns and %2 rows.").arg(columns).arg(rows));
    // Each record takes at least its 4-byte count; both factors are below
    // 2^31, so the product cannot overflow 64 bits.
    const qint64 records = qint64(columns) * qint64(rows);
    if (records > in.remaining() / kCountSize)
        return failed(std::move(r), KuxError::BadTableSize,
                      QStringLiteral("%1 columns of %2 rows cannot fit in the file.").arg(columns).arg(rows));

    r.columns = columns;
    r.rows = rows;
    r.cells.reserve(size_t(records));
    // Most cells repeat a value seen before (log name, operator, date, time,
    // QRG, mode, signal report, QSL flags, frequent comments): such a cell
    // shares the text already made instead of allocating its own, which
    // keeps a large log small in memory and quick to load. The cell above
    // is tried first; short values are also looked up among those seen.
    constexpr qsizetype kShortValue = 64;   // bytes
    constexpr qsizetype kMaxShared = 1 << 16; // distinct values remembered
    QHash<QByteArrayView, QString> seen;
    QByteArrayView previous;
    for (qint64 i = 0; i < records; ++i) {
        QByteArrayView units;
        if (!readRecord(in, r, "a cell", &units))
            return r;
        if (!units.isEmpty() && units == previous) {
            r.cells.push_back(r.cells.back());
        } else if (units.isEmpty() || units.size() > kShortValue) {
            r.cells.push_back(textOf(units));
        } else if (const auto it = seen.constFind(units); it != seen.cend()) {
            r.cells.push_back(*it);
        } else {
            r.cells.push_back(textOf(units));
            if (seen.size() < kMaxShared)
                seen.insert(units, r.cells.back());
        }
        previous = units;
    }

    QString text;
    if (!readText(in, r, "the creator", &text))
        return r;
    r.creator = std::move(text);
    if (!readText(in, r, "the divisions count", &text))
        return r;
    r.divisions = std::move(text);
    if (!readText(in, r, "the log name", &text))
        return r;
    r.logName = std::move(text);

    r.ok = true;
    return r;
}

KuxReadResult KuxFile::load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failed(KuxReadResult(), KuxError::OpenFailed, file.errorString());

    const qint64 limit = maxFileSize();
    const QString tooLarge = QStringLiteral("The file is larger than any log file.");
    QByteArray bytes;
    if (file.isSequential()) {
        // A pipe or device has no size to check first: read in chunks up to
        // the limit.
        constexpr qint64 chunk = 64 * 1024;
        QByteArray buffer(chunk, Qt::Uninitialized);
        for (;;) {
            const qint64 got = file.read(buffer.data(), chunk);
            if (got < 0)
                return failed(KuxReadResult(), KuxError::OpenFailed, file.errorString());
            if (got == 0)
                break;
            if (bytes.size() + got > limit)
                return failed(KuxReadResult(), KuxError::OpenFailed, tooLarge);
            bytes.append(buffer.constData(), got);
        }
    } else {
        if (file.size() > limit)
            return failed(KuxReadResult(), KuxError::OpenFailed, tooLarge);
        bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            return failed(KuxReadResult(), KuxError::OpenFailed, file.errorString());
    }
    return decode(bytes);
}

KuxTableContents KuxFile::toTable(KuxReadResult result, const LogTable::Row &fallbackCaptions)
{
    KuxTableContents out;
    out.captions = fallbackCaptions;
    const qint64 rows = result.rows;
    if (result.columns < 1 || rows < 1)
        return out;

    if (rows >= 2) {
        // One spare slot: LogTable::replaceAll appends the entry row to the
        // QSO rows, which would otherwise move every row to a new block.
        out.qsos.reserve(size_t(rows - 1));
        out.qsos.resize(size_t(rows - 2));
    }
    const int kept = std::min<int>(result.columns, LogTable::ColumnCount);
    const qint64 read = qint64(result.cells.size());
    // Row by row, so the rows are filled in memory order; a cell was read
    // when its file position comes before the first unread one.
    for (qint64 r = 0; r < rows; ++r) {
        LogTable::Row &target = r == 0 ? out.captions : r == rows - 1 ? out.entry : out.qsos[size_t(r - 1)];
        for (int c = 0; c < kept; ++c) {
            const qint64 at = c * rows + r;
            if (at >= read)
                break;
            target[size_t(c)] = std::move(result.cells[size_t(at)]);
        }
    }
    return out;
}
