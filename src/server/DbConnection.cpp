// SPDX-License-Identifier: GPL-3.0-or-later
#include "DbConnection.h"

#include "server/ServerMessages.h"

#include <QAtomicInteger>
#include <QFile>
#include <QFileInfo>

#include <errmsg.h>
#include <mysql.h>
#include <ma_pvio.h>
#include <mysqld_error.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace {

QAtomicInteger<quint64> gSerial;

// The certificate authorities of the system, as Debian keeps them; without
// the file the TLS library's own default places are used.
const char *const kSystemAuthorities = "/etc/ssl/certs/ca-certificates.crt";

// Bytes read per column before a longer value is fetched again whole.
constexpr unsigned long kColumnBuffer = 256;

const QString kNotOpen = QStringLiteral("La conexión no está abierta.");

// mysql_init() starts the library when it has not been started, which is
// not safe from two threads at once; uploads and the server link open
// connections on threads of their own. Connector/C 3 keeps no state per
// thread (mysql_thread_init and mysql_thread_end do nothing), so nothing
// has to be ended when one of those threads ends.
void startLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] { mysql_library_init(0, nullptr, nullptr); });
}

QString messageOf(const char *text)
{
    const QString t = QString::fromUtf8(text).trimmed();
    return t.isEmpty() ? QStringLiteral("Error de base de datos") : t;
}

// Whether a TLS error while connecting came from the link under it (the
// system's error number closes the library's text, as in "Connection timed
// out (110)", or the server hung up) rather than from what the server's
// certificate or encryption offered.
bool tlsErrorOfTheLink(const QString &message)
{
    if (message.contains(QLatin1String("unexpected eof"), Qt::CaseInsensitive))
        return true;
    if (!message.endsWith(QLatin1Char(')')))
        return false;
    const qsizetype open = message.lastIndexOf(QLatin1Char('('));
    if (open < 0 || open + 2 >= message.size())
        return false;
    const QStringView number = QStringView(message).mid(open + 1, message.size() - open - 2);
    return std::all_of(number.begin(), number.end(), [](QChar c) { return c.isDigit(); });
}

// The values of one run of a statement, bound in order: integers as
// integers, byte arrays as the UTF-8 text they hold, everything else as
// UTF-8 text; only an empty QVariant is NULL.
// The texts share one buffer: a batch of rows is thousands of values.
class Params
{
public:
    explicit Params(const QVariantList &values)
    {
        const size_t n = size_t(values.size());
        mBinds.resize(n);
        mNumbers.resize(n);
        mLengths.resize(n);
        std::vector<qsizetype> starts(n, -1);
        for (size_t i = 0; i < n; ++i) {
            const QVariant &v = values[qsizetype(i)];
            MYSQL_BIND &b = mBinds[i];
            switch (v.metaType().id()) {
            case QMetaType::Bool:
            case QMetaType::Char:
            case QMetaType::SChar:
            case QMetaType::UChar:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Long:
            case QMetaType::LongLong:
                mNumbers[i] = v.toLongLong();
                b.buffer_type = MYSQL_TYPE_LONGLONG;
                b.buffer = &mNumbers[i];
                break;
            case QMetaType::ULong:
            case QMetaType::ULongLong:
                mNumbers[i] = static_cast<long long>(v.toULongLong());
                b.buffer_type = MYSQL_TYPE_LONGLONG;
                b.buffer = &mNumbers[i];
                b.is_unsigned = 1;
                break;
            case QMetaType::UnknownType:
                b.buffer_type = MYSQL_TYPE_NULL;
                break;
            case QMetaType::QByteArray:
                // Text already in UTF-8 (a batch of rows as JSON): sent as it is.
                starts[i] = mTexts.size();
                mTexts += v.toByteArray();
                mLengths[i] = static_cast<unsigned long>(mTexts.size() - starts[i]);
                b.buffer_type = MYSQL_TYPE_STRING;
                break;
            default:
                // A null QString is an empty text, never NULL.
                starts[i] = mTexts.size();
                mTexts += v.toString().toUtf8();
                mLengths[i] = static_cast<unsigned long>(mTexts.size() - starts[i]);
                b.buffer_type = MYSQL_TYPE_STRING;
                break;
            }
        }
        // The buffer no longer grows: the texts can be pointed at.
        for (size_t i = 0; i < n; ++i) {
            if (starts[i] < 0)
                continue;
            mBinds[i].buffer = const_cast<char *>(mTexts.constData()) + starts[i];
            mBinds[i].buffer_length = mLengths[i];
            mBinds[i].length = &mLengths[i];
        }
    }

    MYSQL_BIND *binds() { return mBinds.data(); }

private:
    std::vector<MYSQL_BIND> mBinds;
    QByteArray mTexts;
    std::vector<long long> mNumbers;
    std::vector<unsigned long> mLengths;
};

QVariant sqlNull()
{
    return QVariant(QMetaType::fromType<QString>());
}

} // namespace

// ---------------------------------------------------------------- DbResult

bool DbResult::next()
{
    if (mRow + 1 >= rowCount()) {
        mRow = rowCount();
        return false;
    }
    ++mRow;
    return true;
}

QVariant DbResult::value(int column) const
{
    if (mRow < 0 || mRow >= rowCount() || column < 0 || column >= mColumns)
        return QVariant();
    const size_t i = size_t(mRow) * size_t(mColumns) + size_t(column);
    if (mNull[i])
        return sqlNull();
    const qsizetype begin = i ? mEnds[i - 1] : 0;
    return QString::fromUtf8(mBytes.constData() + begin, mEnds[i] - begin);
}

void DbResult::append(const char *utf8, size_t length)
{
    mBytes.append(utf8, qsizetype(length));
    mEnds.push_back(mBytes.size());
    mNull.push_back(false);
}

void DbResult::appendNull()
{
    mEnds.push_back(mBytes.size());
    mNull.push_back(true);
}

// ------------------------------------------------------------- DbStatement

DbStatement::DbStatement(DbConnection &db, st_mysql_stmt *stmt, quint64 link) : mDb(&db), mStmt(stmt), mLink(link) {}

DbStatement::DbStatement(DbStatement &&other) noexcept
    : mDb(std::exchange(other.mDb, nullptr)), mStmt(std::exchange(other.mStmt, nullptr)), mLink(other.mLink)
{
}

DbStatement &DbStatement::operator=(DbStatement &&other) noexcept
{
    if (this != &other) {
        release();
        mDb = std::exchange(other.mDb, nullptr);
        mStmt = std::exchange(other.mStmt, nullptr);
        mLink = other.mLink;
    }
    return *this;
}

DbStatement::~DbStatement()
{
    release();
}

void DbStatement::release()
{
    // Safe after the link was closed: closing it detaches its statements.
    if (mStmt)
        mysql_stmt_close(mStmt);
    mStmt = nullptr;
}

void DbStatement::fail()
{
    // The error is taken before the statement lets go of its rows, and the
    // link may be closed only after that.
    const unsigned int code = mysql_stmt_errno(mStmt);
    const QString message = messageOf(mysql_stmt_error(mStmt));
    mysql_stmt_free_result(mStmt);
    mDb->noteError(code, message, false);
}

std::optional<DbResult> DbStatement::exec(const QVariantList &values)
{
    if (!mDb)
        return std::nullopt;
    mDb->startCall();
    if (!mStmt || !mDb->linkIs(mLink)) {
        mDb->fail(DbConnection::ErrorKind::Link, kNotOpen);
        return std::nullopt;
    }
    if (mysql_stmt_param_count(mStmt) != static_cast<unsigned long>(values.size())) {
        mDb->fail(DbConnection::ErrorKind::Server,
                  QStringLiteral("La instrucción espera %1 valores y recibe %2.")
                      .arg(mysql_stmt_param_count(mStmt))
                      .arg(values.size()));
        return std::nullopt;
    }
    Params params(values);
    if ((!values.isEmpty() && mysql_stmt_bind_param(mStmt, params.binds())) || mysql_stmt_execute(mStmt)) {
        fail();
        return std::nullopt;
    }

    DbResult result;
    const unsigned int columns = mysql_stmt_field_count(mStmt);
    if (columns > 0) {
        result.mColumns = int(columns);
        std::vector<MYSQL_BIND> binds(columns);
        std::vector<QByteArray> buffers(columns, QByteArray(kColumnBuffer, Qt::Uninitialized));
        std::vector<unsigned long> lengths(columns);
        std::unique_ptr<my_bool[]> nulls(new my_bool[columns]());
        std::unique_ptr<my_bool[]> truncated(new my_bool[columns]());
        for (unsigned int c = 0; c < columns; ++c) {
            binds[c].buffer_type = MYSQL_TYPE_STRING;
            binds[c].buffer = buffers[c].data();
            binds[c].buffer_length = kColumnBuffer;
            binds[c].length = &lengths[c];
            binds[c].is_null = &nulls[c];
            binds[c].error = &truncated[c];
        }
        if (mysql_stmt_bind_result(mStmt, binds.data())) {
            fail();
            return std::nullopt;
        }
        for (;;) {
            const int rc = mysql_stmt_fetch(mStmt);
            if (rc == MYSQL_NO_DATA)
                break;
            if (rc != 0 && rc != MYSQL_DATA_TRUNCATED) {
                fail();
                return std::nullopt;
            }
            for (unsigned int c = 0; c < columns; ++c) {
                if (nulls[c]) {
                    result.appendNull();
                } else if (truncated[c] || lengths[c] > kColumnBuffer) {
                    // Longer than the buffer: read the column again, whole.
                    QByteArray whole(qsizetype(lengths[c]), Qt::Uninitialized);
                    unsigned long length = 0;
                    MYSQL_BIND one{};
                    one.buffer_type = MYSQL_TYPE_STRING;
                    one.buffer = whole.data();
                    one.buffer_length = lengths[c];
                    one.length = &length;
                    if (mysql_stmt_fetch_column(mStmt, &one, c, 0)) {
                        fail();
                        return std::nullopt;
                    }
                    result.append(whole.constData(), std::min(length, lengths[c]));
                } else {
                    result.append(buffers[c].constData(), lengths[c]);
                }
            }
        }
        mysql_stmt_free_result(mStmt);
    }
    const my_ulonglong affected = mysql_stmt_affected_rows(mStmt);
    result.mAffected = affected == static_cast<my_ulonglong>(-1) ? -1 : qint64(affected);
    // A CALL answers with its result sets and then its own status: the
    // first set is the answer, the rest is read past so that the next
    // statement finds the connection ready. An error raised by the routine
    // after its first set is a failure of the call.
    while (mysql_stmt_more_results(mStmt)) {
        const int rc = mysql_stmt_next_result(mStmt);
        if (rc > 0) {
            fail();
            return std::nullopt;
        }
        if (rc < 0)
            break;
        if (mysql_stmt_field_count(mStmt) > 0)
            mysql_stmt_free_result(mStmt);
    }
    return result;
}

// ------------------------------------------------------------ DbConnection

DbConnection::DbConnection(const ServerSettings &settings, const QString &name, Compression compression)
    : mSettings(settings)
    , mCompress(settings.compression || compression == Compression::On)
    , mName(name + QLatin1Char('#') + QString::number(++gSerial))
{
}

DbConnection::~DbConnection()
{
    close();
}

bool DbConnection::open()
{
    close();
    mError.clear();
    mErrorKind = ErrorKind::None;
    mErrorCode = 0;
    mTimedOut = Timeout::None;
    startCall();

    QByteArray authorities;
    if (mSettings.tls) {
        if (!mSettings.caFile.isEmpty()) {
            // A missing file must never mean an unchecked link.
            if (!QFileInfo(mSettings.caFile).isReadable()) {
                fail(ErrorKind::Certificate, QStringLiteral("No se puede leer el certificado %1.").arg(mSettings.caFile));
                return false;
            }
            authorities = QFile::encodeName(mSettings.caFile);
        } else if (QFileInfo::exists(QString::fromLatin1(kSystemAuthorities))) {
            authorities = kSystemAuthorities;
        }
    }

    startLibrary();
    MYSQL *m = mysql_init(nullptr);
    if (!m) {
        fail(ErrorKind::Link, QStringLiteral("Memoria insuficiente para la conexión."));
        return false;
    }
    // Connecting, the handshakes included, waits no longer than the connect
    // timeout; the calls get their own wait once the link is up.
    const unsigned int timeout = unsigned(std::max(1, mSettings.connectTimeout));
    mysql_options(m, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    mysql_options(m, MYSQL_OPT_READ_TIMEOUT, &timeout);
    mysql_options(m, MYSQL_OPT_WRITE_TIMEOUT, &timeout);
    // Always over the network, so "localhost" too is reached (and checked)
    // as a host; the server may never ask for a file of this computer.
    const unsigned int tcp = MYSQL_PROTOCOL_TCP;
    mysql_options(m, MYSQL_OPT_PROTOCOL, &tcp);
    const unsigned int noLocalFiles = 0;
    mysql_options(m, MYSQL_OPT_LOCAL_INFILE, &noLocalFiles);
    mysql_options(m, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    if (mCompress)
        mysql_options(m, MYSQL_OPT_COMPRESS, nullptr);
    if (mSettings.tls) {
        const my_bool on = 1;
        mysql_options(m, MYSQL_OPT_SSL_ENFORCE, &on);
        mysql_options(m, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &on);
        if (!authorities.isEmpty())
            mysql_options(m, MYSQL_OPT_SSL_CA, authorities.constData());
    }

    const QByteArray host = mSettings.host.toUtf8();
    const QByteArray user = mSettings.user.toUtf8();
    const QByteArray password = mSettings.password.toUtf8();
    const QByteArray database = mSettings.database.toUtf8();
    if (!mysql_real_connect(m, host.constData(), user.constData(), password.constData(),
                            database.isEmpty() ? nullptr : database.constData(), unsigned(mSettings.port), nullptr,
                            CLIENT_MULTI_RESULTS)) {
        const unsigned int code = mysql_errno(m);
        const QString message = messageOf(mysql_error(m));
        mysql_close(m);
        noteError(code, message, true);
        return false;
    }
    // A server that stops answering in the middle of a call ends it instead
    // of holding it, but a call that carries many rows may take its time.
    // The library keeps the waits of the open link with the link itself.
    if (MARIADB_PVIO *pvio = m->net.pvio; pvio && pvio->methods && pvio->methods->set_timeout) {
        pvio->methods->set_timeout(pvio, PVIO_READ_TIMEOUT, callTimeout());
        pvio->methods->set_timeout(pvio, PVIO_WRITE_TIMEOUT, callTimeout());
    }
    mMysql = m;
    ++mLink;
    return true;
}

int DbConnection::callTimeout() const
{
    const qint64 seconds = std::max(1, mSettings.readTimeout) + mCallRows / rowsPerSecond;
    return int(std::min<qint64>(seconds, 24 * 3600));
}

void DbConnection::close()
{
    if (mMysql)
        mysql_close(mMysql);
    mMysql = nullptr;
}

bool DbConnection::isOpen() const
{
    return mMysql != nullptr;
}

void DbConnection::fail(ErrorKind kind, const QString &message)
{
    mErrorKind = kind;
    mError = message;
    mErrorCode = 0;
    mTimedOut = Timeout::None;
}

bool DbConnection::lockedOut() const
{
    return mErrorCode == ER_LOCK_WAIT_TIMEOUT || mErrorCode == ER_LOCK_DEADLOCK;
}

bool DbConnection::tooManyConnections() const
{
    return mErrorCode == ER_CON_COUNT_ERROR || mErrorCode == ER_TOO_MANY_USER_CONNECTIONS
           || mErrorCode == ER_USER_LIMIT_REACHED;
}

void DbConnection::noteError(unsigned int code, const QString &message, bool connecting)
{
    ErrorKind kind = ErrorKind::Server;
    if (code >= CR_MIN_ERROR && code <= CR_MAX_ERROR) {
        kind = ErrorKind::Link;
        // Once the link is up its certificate was accepted: a TLS error
        // later is the link failing.
        if (code == CR_SSL_CONNECTION_ERROR && connecting && !tlsErrorOfTheLink(message))
            kind = ErrorKind::Certificate;
    } else if (code == 0) {
        kind = ErrorKind::Link;
    }
    fail(kind, message);
    mErrorCode = code;
    // A link that failed when its wait was up ran out of that wait (the
    // library's texts for it vary with the step that waited).
    if (kind == ErrorKind::Link) {
        const qint64 waited = connecting ? std::max(1, mSettings.connectTimeout) : callTimeout();
        if (mCallTimer.isValid() && mCallTimer.elapsed() >= waited * 1000 - 250)
            mTimedOut = connecting ? Timeout::Connect : Timeout::Read;
    }
    // After a failure of the link the answers on it can no longer be told
    // apart: it is closed, and the server undoes what was not committed.
    if (kind != ErrorKind::Server)
        close();
}

void DbConnection::failFromLink()
{
    if (!mMysql) {
        fail(ErrorKind::Link, kNotOpen);
        return;
    }
    noteError(mysql_errno(mMysql), messageOf(mysql_error(mMysql)), false);
}

std::optional<DbStatement> DbConnection::prepare(const QString &sql)
{
    if (!mMysql) {
        fail(ErrorKind::Link, kNotOpen);
        return std::nullopt;
    }
    startCall();
    MYSQL_STMT *stmt = mysql_stmt_init(mMysql);
    if (!stmt) {
        failFromLink();
        return std::nullopt;
    }
    const QByteArray text = sql.toUtf8();
    if (mysql_stmt_prepare(stmt, text.constData(), static_cast<unsigned long>(text.size()))) {
        const unsigned int code = mysql_stmt_errno(stmt);
        const QString message = messageOf(mysql_stmt_error(stmt));
        mysql_stmt_close(stmt);
        noteError(code, message, false);
        return std::nullopt;
    }
    return DbStatement(*this, stmt, mLink);
}

std::optional<DbResult> DbConnection::exec(const QString &sql, const QVariantList &values)
{
    std::optional<DbStatement> statement = prepare(sql);
    if (!statement)
        return std::nullopt;
    return statement->exec(values);
}

std::optional<QVariant> DbConnection::scalar(const QString &sql, const QVariantList &values)
{
    std::optional<DbResult> result = exec(sql, values);
    if (!result)
        return std::nullopt;
    if (!result->next())
        return QVariant();
    return result->value(0);
}

std::optional<DbResult> DbConnection::queryDirect(const QString &sql)
{
    if (!mMysql) {
        fail(ErrorKind::Link, kNotOpen);
        return std::nullopt;
    }
    startCall();
    const QByteArray text = sql.toUtf8();
    if (mysql_real_query(mMysql, text.constData(), static_cast<unsigned long>(text.size()))) {
        failFromLink();
        return std::nullopt;
    }
    DbResult result;
    MYSQL_RES *rows = mysql_store_result(mMysql);
    if (!rows) {
        if (mysql_field_count(mMysql) > 0) {
            failFromLink();
            return std::nullopt;
        }
        result.mAffected = qint64(mysql_affected_rows(mMysql));
        return result;
    }
    const unsigned int columns = mysql_num_fields(rows);
    result.mColumns = int(columns);
    while (MYSQL_ROW row = mysql_fetch_row(rows)) {
        const unsigned long *lengths = mysql_fetch_lengths(rows);
        for (unsigned int c = 0; c < columns; ++c) {
            if (row[c])
                result.append(row[c], lengths[c]);
            else
                result.appendNull();
        }
    }
    mysql_free_result(rows);
    result.mAffected = -1;
    return result;
}

bool DbConnection::execDirect(const QString &sql)
{
    return queryDirect(sql).has_value();
}

bool DbConnection::begin()
{
    return execDirect(QStringLiteral("START TRANSACTION"));
}

bool DbConnection::commit()
{
    return execDirect(QStringLiteral("COMMIT"));
}

void DbConnection::rollback()
{
    if (!mMysql)
        return;
    const QString error = mError;
    const ErrorKind kind = mErrorKind;
    const unsigned int code = mErrorCode;
    const Timeout timedOut = mTimedOut;
    execDirect(QStringLiteral("ROLLBACK"));
    mError = error;
    mErrorKind = kind;
    mErrorCode = code;
    mTimedOut = timedOut;
}

qint64 DbConnection::serverSessionId() const
{
    return mMysql ? qint64(mysql_thread_id(mMysql)) : -1;
}

QString ServerTexts::refusalReason(const DbConnection &db)
{
    const QString text = db.errorText();
    // The column a server names as 'NAME' in its message.
    const auto named = [&text]() -> QString {
        const qsizetype from = text.indexOf(u'\'');
        const qsizetype to = from < 0 ? -1 : text.indexOf(u'\'', from + 1);
        return to > from + 1 ? text.mid(from + 1, to - from - 1) : QString();
    };
    QString why;
    switch (db.errorCode()) {
    case ER_DATA_TOO_LONG:
        why = named().isEmpty() ? QStringLiteral("un dato es más largo de lo que admite el servidor")
                                : QStringLiteral("el dato de %1 es más largo de lo que admite el servidor").arg(named());
        break;
    case ER_TRUNCATED_WRONG_VALUE:
    case ER_TRUNCATED_WRONG_VALUE_FOR_FIELD:
    case ER_WARN_DATA_OUT_OF_RANGE:
        why = QStringLiteral("un dato no tiene la forma que admite el servidor");
        break;
    case ER_BAD_NULL_ERROR:
        why = QStringLiteral("falta un dato que el servidor exige");
        break;
    case ER_DUP_ENTRY:
        why = QStringLiteral("el servidor ya guarda un registro con esos datos");
        break;
    case ER_PROCACCESS_DENIED_ERROR:
    case ER_TABLEACCESS_DENIED_ERROR:
    case ER_COLUMNACCESS_DENIED_ERROR:
    case ER_DBACCESS_DENIED_ERROR:
    case ER_SPECIFIC_ACCESS_DENIED_ERROR:
        why = QStringLiteral("la cuenta del programa no tiene permiso para esta operación en el servidor");
        break;
    case ER_SP_DOES_NOT_EXIST:
    case ER_NO_SUCH_TABLE:
    case ER_BAD_FIELD_ERROR:
        why = QStringLiteral("el servidor no tiene las tablas o las rutinas que usa esta versión del programa");
        break;
    case ER_SIGNAL_EXCEPTION:
        // The program's own routines refuse in words of their own.
        return text;
    default:
        why = QStringLiteral("el servidor ha devuelto un error");
        break;
    }
    return QStringLiteral("%1 (error %2: %3).").arg(why).arg(db.errorCode()).arg(text);
}
