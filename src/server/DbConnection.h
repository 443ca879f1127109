// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "server/ServerSettings.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <algorithm>
#include <optional>
#include <vector>

struct st_mysql;
struct st_mysql_stmt;

// The rows a statement answered, read whole when it ran, and the rows it
// changed. Every value is text: a QString, or a null QVariant of type
// QString for SQL NULL; value() outside a row is an invalid QVariant.
class DbResult
{
public:
    // Moves to the next row; false after the last.
    bool next();
    QVariant value(int column) const;
    qint64 numRowsAffected() const { return mAffected; }
    int rowCount() const { return mColumns ? int(mNull.size() / size_t(mColumns)) : 0; }

private:
    friend class DbConnection;
    friend class DbStatement;
    // The values as the server sent them, UTF-8 one after another, row
    // after row; a QString is made for the value asked for.
    void append(const char *utf8, size_t length);
    void appendNull();

    int mColumns = 0;
    QByteArray mBytes;
    std::vector<qsizetype> mEnds; // where each value ends in mBytes
    std::vector<bool> mNull;
    int mRow = -1;
    qint64 mAffected = 0;
};

class DbConnection;

// A statement prepared once on a connection and run many times with new
// values. It must not outlive its connection; once the connection is closed
// or opened again it fails as a closed link.
class DbStatement
{
public:
    DbStatement(DbStatement &&other) noexcept;
    DbStatement &operator=(DbStatement &&other) noexcept;
    DbStatement(const DbStatement &) = delete;
    DbStatement &operator=(const DbStatement &) = delete;
    ~DbStatement();

    // Runs the statement with its values bound in order; a failure is
    // recorded on the connection (errorText(), errorKind()).
    std::optional<DbResult> exec(const QVariantList &values = {});

private:
    friend class DbConnection;
    DbStatement(DbConnection &db, st_mysql_stmt *stmt, quint64 link);
    void release();
    void fail();

    DbConnection *mDb = nullptr;
    st_mysql_stmt *mStmt = nullptr;
    quint64 mLink = 0;
};

// One database connection of one window or worker, talking to the server
// through MariaDB Connector/C. It may be used from the thread that made it
// (never from two threads at once). Every statement that carries values is
// a prepared one with the values bound; the text protocol carries only
// statements without values.
//
// With `tls` on (the default) the link is encrypted, the server's
// certificate must be signed by `caFile` or a certificate authority of the
// system and name the host the settings give; a server that offers no
// encryption is refused. Connecting (with the TLS handshake) waits no longer
// than the connect timeout; on an open link each call waits no longer than
// the read timeout for its answer, which grows with the rows the call
// carries (setCallRows). The character set is utf8mb4.
class DbConnection
{
public:
    enum class Compression { AsSettings, On };
    // What the last failure was: the certificate or encryption refused, the
    // link itself (cannot connect, lost, timed out), or a statement or login
    // the server answered with an error.
    enum class ErrorKind { None, Link, Certificate, Server };
    // Which wait ran out when the link failed for want of an answer.
    enum class Timeout { None, Connect, Read };
    // What one call may carry more per second of the read timeout.
    static constexpr qint64 rowsPerSecond = 50;

    DbConnection(const ServerSettings &settings, const QString &name,
                 Compression compression = Compression::AsSettings);
    ~DbConnection();
    DbConnection(const DbConnection &) = delete;
    DbConnection &operator=(const DbConnection &) = delete;

    // The name given, made unique with a serial number.
    QString name() const { return mName; }
    const ServerSettings &settings() const { return mSettings; }

    // The calls on the links opened from now on carry up to rows rows: each
    // waits the read timeout and one second more per rowsPerSecond rows.
    void setCallRows(qint64 rows) { mCallRows = std::max<qint64>(0, rows); }
    // Seconds a call waits for its answer.
    int callTimeout() const;

    // Opens the link (closing it first when it is open). False with
    // errorText() and errorKind() when the server cannot be reached, its
    // certificate is refused or it refuses the account.
    bool open();
    void close();
    // False once a failure of the link has closed it.
    bool isOpen() const;

    // Runs one statement with its values bound in order: texts as text,
    // integers as integers. Nothing on failure.
    std::optional<DbResult> exec(const QString &sql, const QVariantList &values = {});
    // The first column of the first row: an invalid QVariant when there is
    // no row, nothing on failure.
    std::optional<QVariant> scalar(const QString &sql, const QVariantList &values = {});
    // Prepares a statement to run many times; nothing on failure.
    std::optional<DbStatement> prepare(const QString &sql);

    // A statement without values through the text protocol, for those the
    // server cannot prepare. queryDirect also returns the rows.
    bool execDirect(const QString &sql);
    std::optional<DbResult> queryDirect(const QString &sql);

    bool begin();
    bool commit();
    // Undoes the open transaction. A link that failed is closed instead: the
    // server undoes the transaction of a session that ends. The last failure
    // stays what it was.
    void rollback();

    // The server's id for this session, for monitoring and tests; -1 when
    // the link is not open.
    qint64 serverSessionId() const;

    // The text of the last failure (the library's or the server's message;
    // never a password).
    QString errorText() const { return mError; }
    ErrorKind errorKind() const { return mErrorKind; }
    // The server's or the library's number of the last failure; 0 for none.
    unsigned int errorCode() const { return mErrorCode; }
    // The last failure of the link was a wait that ran out, and which one.
    Timeout timedOut() const { return mTimedOut; }
    // The server refused the last statement because of another session's
    // locks (a lock wait timed out, or a deadlock): it may pass later.
    bool lockedOut() const;
    // The server refused the connection: it, or the account, has all the
    // connections it may have (max_connections, max_user_connections or
    // the account's own MAX_USER_CONNECTIONS).
    bool tooManyConnections() const;

    // A text as a bound value: a null text is stored as an empty one, never
    // as NULL.
    static QVariant text(const QString &s) { return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s); }

private:
    friend class DbStatement;
    void fail(ErrorKind kind, const QString &message);
    // Records the library's last error and closes a link that failed.
    void failFromLink();
    void noteError(unsigned int code, const QString &message, bool connecting);
    // A call to the server starts: its wait is measured from here.
    void startCall() { mCallTimer.start(); }
    bool linkIs(quint64 link) const { return mMysql && mLink == link; }

    ServerSettings mSettings;
    bool mCompress = false;
    QString mName;
    QString mError;
    ErrorKind mErrorKind = ErrorKind::None;
    unsigned int mErrorCode = 0; // the server's or the library's number
    Timeout mTimedOut = Timeout::None;
    qint64 mCallRows = 0;
    QElapsedTimer mCallTimer;
    st_mysql *mMysql = nullptr;
    // Counts the links opened, so a statement of an earlier one is refused.
    quint64 mLink = 0;
};
