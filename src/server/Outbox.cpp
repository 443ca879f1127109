// SPDX-License-Identifier: GPL-3.0-or-later
#include "Outbox.h"

#include "model/EntryRules.h"
#include "model/LogSession.h"
#include "model/SafeFile.h"
#include "model/SystemErrors.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Owner only: the entries name the user, and nobody else may add any.
constexpr mode_t kMode = S_IRUSR | S_IWUSR;
// Every write in this file passes these options together with kMode, so the outbox and the files
// of set-aside QSOs are created under the same terms.
constexpr SafeFile::Options kOwnFile = SafeFile::RefuseLinks | SafeFile::OwnerMode;
// Far past any number the program gives in one life of the file, and within
// what a JSON number and a double keep exactly.
constexpr quint64 kMaxSeq = quint64(1) << 50;
// The server's columns: 255 characters, the comment more.
constexpr qsizetype kMaxCell = 255;
constexpr qsizetype kMaxComment = 1024;

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// Entries are kept as JSON, one object each, with the row's 13 cells.
QJsonObject toJson(const Outbox::Entry &e)
{
    const QsoSend::Request &r = e.request;
    QJsonArray cells;
    for (const QString &cell : r.row)
        cells.append(cell);
    // The number is stored as text, and fromJson accepts it only as text. Whatever key is added
    // here must be checked there too, or an entry loses it over a restart.
    return QJsonObject{{QStringLiteral("seq"), QString::number(e.seq)},
                       {QStringLiteral("sessionServer"), sessionServerText(r.sessionServer)},
                       {QStringLiteral("sessionUser"), r.sessionUser},
                       {QStringLiteral("logName"), r.logName},
                       {QStringLiteral("creator"), r.creator},
                       {QStringLiteral("row"), cells}};
}

// Judges the form only: types, cell count, number and server. Whether the content could be a QSO
// is left to invalidReason(), which load() asks next. The first mismatch gives nothing, so a
// half-filled entry never gets out.
std::optional<Outbox::Entry> fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    const QJsonValue row = o.value(QStringLiteral("row"));
    // The exact count keeps the cell loop below within both the array and the row.
    if (!row.isArray() || row.toArray().size() != LogTable::ColumnCount)
        return std::nullopt;
    for (const char *key : {"seq", "sessionServer", "sessionUser", "logName", "creator"}) {
        if (!o.value(QLatin1String(key)).isString())
            return std::nullopt;
    }
    Outbox::Entry e;
    bool ok = false;
    e.seq = o.value(QStringLiteral("seq")).toString().toULongLong(&ok);
    // Zero is refused because numbering starts at 1. The upper bound keeps the seq + 1 in load()
    // from wrapping: 1125899906842623 is the last number accepted, and 1125899906842624 (2^50) is
    // refused.
    if (!ok || e.seq == 0 || e.seq >= kMaxSeq)
        return std::nullopt;
    QsoSend::Request &r = e.request;
    // Needed for sending at all: QsoSend::run returns at once for a request whose session is not
    // open.
    r.sessionOpen = true;
    const std::optional<ServerId> server = serverIdOf(o.value(QStringLiteral("sessionServer")).toString());
    if (!server)
        return std::nullopt;
    r.sessionServer = *server;
    r.sessionUser = o.value(QStringLiteral("sessionUser")).toString();
    // Rights are the sending session's: whatever the file says of them is
    // not read.
    r.admin = false;
    r.logName = o.value(QStringLiteral("logName")).toString();
    r.creator = o.value(QStringLiteral("creator")).toString();
    const QJsonArray cells = row.toArray();
    for (int i = 0; i < LogTable::ColumnCount; ++i) {
        if (!cells.at(i).isString())
            return std::nullopt;
        r.row[size_t(i)] = cells.at(i).toString();
    }
    // The program may have ended after a server stored the QSO and before the entry left the file,
    // so a QSO read back always counts as a repeated send.
    r.again = true;
    r.seq = e.seq;
    return e;
}

// Besides control characters such as tab and newline, this catches invisible format characters
// such as the zero-width space U+200B, and the separators U+2028 and U+2029.
bool hasControl(QStringView s)
{
    return std::any_of(s.begin(), s.end(), [](QChar c) {
        return c.category() == QChar::Other_Control || c.category() == QChar::Other_Format
               || c.category() == QChar::Separator_Line || c.category() == QChar::Separator_Paragraph;
    });
}

// True for an empty text as well; a column that must not be empty needs a test of its own.
bool allOf(QStringView s, EntryRules::Field field)
{
    return std::all_of(s.begin(), s.end(), [field](QChar c) { return EntryRules::accepts(field, c); });
}

// ASCII digits only, so digits of other scripts fail. An empty text passes, which is why the PRG
// is tested for emptiness separately while an empty QRG is accepted.
bool allDigits(QStringView s)
{
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Local time down to the millisecond, as in 20300131-235959-007. Two calls can give the same text,
// so whoever builds a file name from it must still look for a free one.
QString stamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
}

} // namespace

Outbox::Outbox(QString path) : mPath(std::move(path))
{
    if (!mPath.isEmpty())
        load();
}

// Refuses in two sizes. A file that fails as a whole is renamed by keepAside() and the outbox
// starts empty; single bad entries go to a file of their own and the rest are kept. When the file
// cannot even be examined or opened, it stays where it is and only a notice is left.
void Outbox::load()
{
    const QByteArray name = QFile::encodeName(mPath);
    struct stat st {};
    // lstat looks at the link itself, so a link whose target is gone is noticed too. A missing
    // file is the ordinary first start and gives no notice.
    if (::lstat(name.constData(), &st) != 0) {
        if (errno != ENOENT)
            mNotices << QStringLiteral("No se puede leer el archivo de QSO en espera \"%1\": %2")
                            .arg(shown(mPath), SystemErrors::text(errno));
        return;
    }
    if (S_ISLNK(st.st_mode)) {
        keepAside(QStringLiteral("El archivo de QSO en espera \"%1\" es un enlace simbólico, no un archivo del "
                                 "programa: no se lee.")
                      .arg(shown(mPath)));
        return;
    }
    // Opened without following a link planted since, and checked on what
    // was opened.
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    // With O_NONBLOCK the open does not hang on a named pipe without a writer; the test for a
    // regular file below then refuses it.
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        // Saved first, since close() may overwrite errno.
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        mNotices << QStringLiteral("No se puede leer el archivo de QSO en espera \"%1\": %2")
                        .arg(shown(mPath), SystemErrors::text(error));
        return;
    }
    // Holds the first reason found. The later steps run only while it is empty, so that the
    // descriptor is closed in one place before the file is moved.
    QString refusal;
    const QString path = shown(mPath);
    if (!S_ISREG(st.st_mode))
        refusal = QStringLiteral("El archivo de QSO en espera \"%1\" no es un archivo normal: no se lee.").arg(path);
    else if (st.st_uid != ::geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)))
        refusal = QStringLiteral("El archivo de QSO en espera \"%1\" no es suyo o pueden modificarlo otros usuarios: "
                                 "no se lee.")
                      .arg(path);
    QByteArray bytes;
    // A file already known to be too large is not read at all.
    if (refusal.isEmpty() && st.st_size <= maxFileBytes) {
        QFile file;
        // The descriptor stays ours: QFile leaves it open and the close below ends it. One byte
        // more than the limit is asked for because the file may have grown since fstat; getting
        // 8388609 bytes instead of at most 8388608 proves it too large.
        if (file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
            bytes = file.read(maxFileBytes + 1);
        if (file.error() != QFileDevice::NoError)
            refusal = QStringLiteral("No se puede leer el archivo de QSO en espera \"%1\": %2").arg(path, file.errorString());
    }
    if (refusal.isEmpty() && (st.st_size > maxFileBytes || bytes.size() > maxFileBytes)) {
        refusal = QStringLiteral("El archivo de QSO en espera \"%1\" es demasiado grande (más de %2 MB): no se lee.")
                      .arg(path, QString::number(maxFileBytes >> 20));
    }
    ::close(fd);
    if (!refusal.isEmpty()) {
        keepAside(refusal);
        return;
    }

    QJsonParseError parse{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parse);
    if (parse.error != QJsonParseError::NoError || !document.isArray()) {
        keepAside(QStringLiteral("El archivo de QSO en espera \"%1\" está dañado y no se puede leer.").arg(shown(mPath)));
        return;
    }
    const QJsonArray list = document.array();
    // Holds the values just as they were read, so that what is set aside loses nothing, not even
    // parts fromJson would not understand.
    QJsonArray invalid;
    QString firstReason;
    for (const QJsonValue &v : list) {
        std::optional<Entry> e = fromJson(v);
        // The shape is tested first because the later tests look into the entry. Of two entries
        // with the same number the first in the file wins: with 5, 7, 5 the third is set aside.
        std::optional<QString> reason;
        if (!e)
            reason = QStringLiteral("no tiene la forma de un QSO en espera");
        else if (int(mEntries.size()) >= maxEntries)
            reason = QStringLiteral("hay más de %1 QSO en espera").arg(maxEntries);
        else if (std::any_of(mEntries.begin(), mEntries.end(), [&](const Entry &x) { return x.seq == e->seq; }))
            reason = QStringLiteral("repite el número de otro QSO en espera");
        else
            reason = invalidReason(e->request);
        if (reason) {
            if (firstReason.isEmpty())
                firstReason = *reason;
            invalid.append(v);
            continue;
        }
        // Keeps new numbers above all accepted ones: entries 3, 9 and 4 move it to 4, then 10, and
        // leave it at 10. The number is read before the entry is moved away.
        mNextSeq = std::max(mNextSeq, e->seq + 1);
        mEntries.push_back(std::move(*e));
    }
    // add() finds its place by assuming ascending numbers, and the file's order is not relied on
    // for that.
    std::sort(mEntries.begin(), mEntries.end(), [](const Entry &a, const Entry &b) { return a.seq < b.seq; });
    if (invalid.isEmpty())
        return;
    // Set aside first, so that no entry is ever only in memory.
    QString where;
    const QString aside = setAsidePath();
    const SafeFile::Result kept = SafeFile::write(aside, QJsonDocument(invalid).toJson(QJsonDocument::Compact), kMode,
                                                  kOwnFile);
    if (kept)
        where = QStringLiteral(" Se han apartado en \"%1\".").arg(shown(aside));
    else
        where = QStringLiteral(" No se han podido apartar (%1).").arg(kept.error);
    // The reason and the place go into one arg() call, so a "%1" inside a path is not taken for a
    // placeholder.
    mNotices << QStringLiteral("%1 QSO del archivo de QSO en espera no son QSO válidos y no se enviarán (el primero: "
                               "%2).%3")
                    .arg(invalid.size())
                    .arg(firstReason, where);
    // Rewrites the outbox without the invalid entries; otherwise the next start would find and
    // report them again.
    save();
}

// Moves the whole file away by renaming it, which for a link moves the link and not its target.
// Once that works, the name is free and the next save() starts a new file. The notice joins the
// reason to what became of the file.
void Outbox::keepAside(const QString &why)
{
    QString aside = mPath + QStringLiteral(".apartado-") + stamp();
    // rename() would replace an existing file, so a free name is looked for first. exists()
    // follows links and misses one without a target, hence the second test. Further tries end in
    // -2, -3 and so on.
    for (int n = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
        aside = mPath + QStringLiteral(".apartado-") + stamp() + QStringLiteral("-%1").arg(n);
    if (::rename(QFile::encodeName(mPath).constData(), QFile::encodeName(aside).constData()) == 0) {
        mNotices << why + QStringLiteral(" Se ha apartado como \"%1\"; no se envía ninguno de sus QSO.").arg(shown(aside));
    } else {
        mNotices << why + QStringLiteral(" No se ha podido apartar: %1").arg(SystemErrors::text(errno));
    }
}

// Gives the first reason found, with the tests on length and control characters ahead of those for
// single columns. Texts are judged as they stand and never corrected.
std::optional<QString> Outbox::invalidReason(const QsoSend::Request &r)
{
    using F = EntryRules::Field;
    const LogTable::Row &row = r.row;
    if (r.sessionUser.isEmpty() || r.sessionUser.size() > kMaxCell || hasControl(r.sessionUser))
        return QStringLiteral("no dice qué usuario lo anotó");
    // An empty creator passes. An empty log name passes here too, but is refused further down.
    for (const QString *text : {&r.logName, &r.creator}) {
        if (text->size() > kMaxCell || hasControl(*text))
            return QStringLiteral("el nombre del LOG o su creador no son válidos");
    }
    for (int col = 0; col < LogTable::ColumnCount; ++col) {
        const QString &cell = row[size_t(col)];
        // Counted in UTF-16 units: 255 pass and 256 do not; for the comment the limit is 1024.
        if (cell.size() > (col == LogTable::ColComment ? kMaxComment : kMaxCell))
            return QStringLiteral("un campo es más largo de lo que admite el servidor");
        if (hasControl(cell))
            return QStringLiteral("un campo tiene caracteres de control");
    }
    const QString &logName = row[LogTable::ColLogName];
    // Both names are needed: the one in the row, and the one of the request, from which the send
    // works out the owner.
    if (logName.trimmed().isEmpty() || logName == LogSession::noLogName || r.logName.trimmed().isEmpty())
        return QStringLiteral("no tiene nombre de LOG");
    if (!allOf(row[LogTable::ColOperator], F::Operator))
        return QStringLiteral("el operador tiene caracteres que no admite un indicativo");
    const QString &prg = row[LogTable::ColPrg];
    // One to nine digits, so the largest value, 999999999, still fits a 32-bit integer.
    if (prg.isEmpty() || prg.size() > 9 || !allDigits(prg))
        return QStringLiteral("el PRG no es un número");
    const QString &qrz = row[LogTable::ColQrz];
    if (qrz.size() < 3)
        return QStringLiteral("el QRZ tiene menos de tres caracteres");
    if (!allOf(qrz, F::Qrz))
        return QStringLiteral("el QRZ tiene caracteres que no admite un indicativo");
    if (EntryRules::divisionRefused(qrz))
        return QStringLiteral("la división del QRZ no es válida");
    const QString &date = row[LogTable::ColDate];
    // Valid only when normalizing changes nothing; a date that would have to be rewritten is
    // refused rather than repaired.
    if (EntryRules::normalizeDate(date) != date)
        return QStringLiteral("la fecha no es válida");
    const QString &time = row[LogTable::ColTime];
    if (time.size() > 5 || !allOf(time, F::Time) || EntryRules::timeRefused(time))
        return QStringLiteral("la hora no es válida");
    if (!allDigits(row[LogTable::ColQrg]))
        return QStringLiteral("la QRG no es un número");
    if (!allOf(row[LogTable::ColQsa], F::Qsa))
        return QStringLiteral("el QSA no es válido");
    // Compared exactly: an empty cell or a lower-case "si" is refused.
    for (int col : {int(LogTable::ColQslRcv), int(LogTable::ColQslSent)}) {
        if (row[size_t(col)] != QLatin1String("SI") && row[size_t(col)] != QLatin1String("NO"))
            return QStringLiteral("una QSL no dice SI ni NO");
    }
    return std::nullopt;
}

// Looks for the first entry whose number is not below seq. If it is the same number, the QSO
// already waits and the call succeeds without changing or writing anything, even in a full outbox.
// Otherwise it is the place to insert: with 2 and 5 waiting, 4 goes before 5, so a QSO added late
// still keeps its turn.
bool Outbox::add(quint64 seq, const QsoSend::Request &request)
{
    mError.clear();
    const auto at = std::find_if(mEntries.begin(), mEntries.end(), [seq](const Entry &x) { return x.seq >= seq; });
    if (at != mEntries.end() && at->seq == seq)
        return true;
    if (count() >= maxEntries) {
        mError = QStringLiteral("ya hay %1 QSO en espera, los que caben").arg(maxEntries);
        return false;
    }
    Entry e;
    e.seq = seq;
    e.request = request;
    // The request repeats the entry's number, which QsoSend::run copies into its result; the two
    // must agree for an answer to be matched to its entry.
    e.request.seq = seq;
    e.request.sessionOpen = true;
    // Whatever happened to the first try, the server may hold the QSO by now.
    e.request.again = true;
    // Never kept: the password's digest, and the rights.
    e.request.caller = {};
    e.request.admin = false;
    // Changes nothing for a number from takeSeq(); a higher one given by the caller is not handed
    // out again.
    mNextSeq = std::max(mNextSeq, seq + 1);
    mEntries.insert(at, std::move(e));
    return save();
}

// A number that is not waiting counts as removed, so a second call succeeds without touching the
// file.
bool Outbox::remove(quint64 seq)
{
    const auto it = std::find_if(mEntries.begin(), mEntries.end(), [seq](const Entry &e) { return e.seq == seq; });
    if (it == mEntries.end())
        return true;
    mEntries.erase(it);
    return save();
}

// The bound is exclusive: with upTo 7, entry 6 goes and entry 7 stays. The name compared is the
// one in the row's cell, exactly as written, and the file is rewritten only when something was
// dropped.
bool Outbox::dropLog(const QString &logName, quint64 upTo)
{
    const auto n = std::erase_if(mEntries, [&](const Entry &e) {
        return e.seq < upTo && e.request.row[LogTable::ColLogName] == logName;
    });
    return n == 0 || save();
}

bool Outbox::setAside(quint64 seq)
{
    const auto it = std::find_if(mEntries.begin(), mEntries.end(), [seq](const Entry &e) { return e.seq == seq; });
    if (it == mEntries.end())
        return true;
    // Copied out before the erase, which invalidates the iterator.
    const QJsonArray one{toJson(*it)};
    mEntries.erase(it);
    mError.clear();
    bool ok = true;
    // An outbox kept only in memory has no folder to set anything aside in; there the entry is
    // just dropped.
    if (!mPath.isEmpty()) {
        const SafeFile::Result kept = SafeFile::write(
            setAsidePath(), QJsonDocument(one).toJson(QJsonDocument::Compact), kMode, kOwnFile);
        if (!kept) {
            mError = kept.error;
            ok = false;
        }
    }
    // save() clears mError, so the earlier failure is held here and put back afterwards, taking
    // precedence over one from save().
    const QString error = mError;
    // save() stands first so that it runs even when setting aside failed; the other way round, &&
    // would skip it and the entry would return at the next start.
    ok = save() && ok;
    if (!error.isEmpty())
        mError = error;
    return ok;
}

QString Outbox::setAsidePath() const
{
    // A file of its own each time: nothing set aside earlier is read back
    // or replaced.
    const QDir folder = QFileInfo(mPath).absoluteDir();
    const QString base = QStringLiteral("qso-apartados-") + stamp();
    QString path = folder.filePath(base + QStringLiteral(".json"));
    for (int n = 2; QFileInfo::exists(path) || QFileInfo(path).isSymLink(); ++n)
        path = folder.filePath(base + QStringLiteral("-%1.json").arg(n));
    return path;
}

// Writes the whole list anew on each change. Every path sets mError afresh, so it is empty after a
// success.
bool Outbox::save()
{
    mError.clear();
    if (mPath.isEmpty())
        return true;
    // With nothing waiting and no file there is nothing to create. If a file exists it must still
    // be written, as an empty list, or its old entries would come back at the next start.
    if (mEntries.empty() && !QFileInfo::exists(mPath) && !QFileInfo(mPath).isSymLink())
        return true;
    QJsonArray list;
    for (const Entry &e : mEntries)
        list.append(toJson(e));
    const SafeFile::Result r = SafeFile::write(mPath, QJsonDocument(list).toJson(QJsonDocument::Compact), kMode, kOwnFile);
    if (!r)
        mError = r.error;
    return bool(r);
}
