// SPDX-License-Identifier: GPL-3.0-or-later
#include "Login.h"

#include "model/CodePage.h"
#include "server/DbConnection.h"

#include <QCryptographicHash>

namespace {

using Outcome = Login::Result::Outcome;

// What a server's login routine answers: its outcome for the call sign and
// digest ("ok", "sin-clave", "bloqueado", "clave") and, for "ok", the
// user's group; "espera" when the server holds the call sign back after too
// many wrong passwords. Nothing when the call failed.
struct Answer {
    QString outcome;
    qint64 groupId = 0;
};

// A failed call and an answer without a row both come back as nothing, so the caller handles them
// alike; the details of a failed call stay on `db`.
std::optional<Answer> ask(DbConnection &db, const QString &callSign, const QString &digest)
{
    std::optional<DbResult> r =
        db.exec(QStringLiteral("CALL qd_login(?, ?)"), {DbConnection::text(callSign), DbConnection::text(digest)});
    // A fresh result stands before its first row, so next() must succeed before value() can read
    // anything.
    if (!r || !r->next())
        return std::nullopt;
    return Answer{r->value(0).toString(), r->value(1).toLongLong()};
}

// Every return after the links are tried, except the successful one, passes through here, so a
// login that fails leaves neither link open. On success both stay open for the caller.
Login::Result finish(Login::Result r, DbConnection &club, DbConnection &community)
{
    if (r.outcome != Outcome::Success) {
        club.close();
        community.close();
    }
    return r;
}

} // namespace

namespace Login {

// The digest depends on the code page: a password with letters outside ASCII gives other bytes,
// and so another digest, under another page. The result is 32 lower-case hex digits.
QString digest(const QString &password, const QString &codePage)
{
    const QByteArray bytes = CodePage::encode(password, codePage);
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

// Only the three separators go and the case is kept: "ea1abc/p" gives "ea1abcp".
QString userNameOf(const QString &callSign)
{
    QString s = callSign;
    s.remove(QLatin1Char('.'));
    s.remove(QLatin1Char('/'));
    s.remove(QLatin1Char('-'));
    return s;
}

Result run(DbConnection &club, DbConnection &community, const QString &callSign,
           const QString &password, const QString &codePage)
{
    Result r;
    // Only when both fields are empty does the login end here, before a link is touched; with one
    // of them filled the servers decide.
    if (callSign.isEmpty() && password.isEmpty()) {
        r.outcome = Outcome::EmptyFields;
        r.message = ServerTexts::error(ServerTexts::errorCaption(), ServerTexts::emptyFields());
        return r;
    }

    // The club is tried first, and the community is not tried when the club fails. The flag kept
    // here tells below which link holds the error.
    const bool clubOpen = club.open();
    if (!clubOpen || !community.open()) {
        r.outcome = Outcome::Unreachable;
        const DbConnection &failed = clubOpen ? community : club;
        r.message = failed.errorKind() == DbConnection::ErrorKind::Certificate ? ServerTexts::certificateRefused()
                    : failed.tooManyConnections()
                        ? ServerTexts::error(ServerTexts::connectionCaption(), ServerTexts::tooManyConnectionsText())
                        : ServerTexts::error(ServerTexts::connectionCaption(), ServerTexts::loginUnreachable());
        return finish(r, club, community);
    }
    // Set once both links are open, so it also holds for a login that is refused or whose lookup
    // fails later.
    r.monitorStarts = true;

    // Both helpers change the one `r` by reference, so what was set before them, such as
    // monitorStarts, is kept in the result.
    const auto lookupFailed = [&] {
        r.outcome = Outcome::LookupFailed;
        r.message = ServerTexts::error(ServerTexts::connectionCaption(), ServerTexts::loginUnreachable());
        return finish(r, club, community);
    };
    const auto refuse = [&](const QString &text) {
        r.outcome = Outcome::Refused;
        r.message = ServerTexts::error(ServerTexts::authCaption(), text);
        return finish(r, club, community);
    };

    // Each server checks the password itself: the program's account reads
    // no digest. The club decides when it holds a digest for the call sign.
    const QString typedDigest = digest(password, codePage);
    const std::optional<Answer> clubAnswer = ask(club, callSign, typedDigest);
    if (!clubAnswer)
        return lookupFailed();
    ServerId server;
    qint64 groupId = 0;
    // "sin-clave" is the one club answer that passes the question on to the community. A wrong
    // password at the club ends the login, even if the community would accept it.
    if (clubAnswer->outcome != QLatin1String("sin-clave")) {
        if (clubAnswer->outcome == QLatin1String("bloqueado"))
            return refuse(ServerTexts::clubRefused());
        if (clubAnswer->outcome == QLatin1String("espera"))
            return refuse(ServerTexts::loginHeldBack());
        // Tested last, so an outcome not known here is refused like a wrong password and never
        // lets the user in.
        if (clubAnswer->outcome != QLatin1String("ok"))
            return refuse(ServerTexts::clubWrongPassword());
        server = ServerId::Club;
        groupId = clubAnswer->groupId;
    } else {
        const std::optional<Answer> answer = ask(community, callSign, typedDigest);
        if (!answer)
            return lookupFailed();
        if (answer->outcome == QLatin1String("bloqueado"))
            return refuse(ServerTexts::communityRefused());
        // Final here, unlike at the club: no further server is left to ask.
        if (answer->outcome == QLatin1String("sin-clave"))
            return refuse(ServerTexts::communityUnregistered());
        if (answer->outcome == QLatin1String("espera"))
            return refuse(ServerTexts::loginHeldBack());
        if (answer->outcome != QLatin1String("ok"))
            return refuse(ServerTexts::communityWrongPassword());
        server = ServerId::Community;
        groupId = answer->groupId;
    }
    r.outcome = Outcome::Success;
    r.server = server;
    // Three forms of one call sign: typed as "ea1abc/p", callSign keeps it, user becomes
    // "EA1ABC/P" and userName "ea1abcp".
    r.callSign = callSign;
    r.user = callSign.toUpper();
    r.userName = userNameOf(callSign);
    r.groupId = QString::number(groupId);
    r.groupNumber = int(groupId);
    r.digest = typedDigest;
    r.message = {ServerTexts::connectedCaption(),
                 server == ServerId::Club ? ServerTexts::connectedClub() : ServerTexts::connectedCommunity(),
                 Dialogs::Icon::None};
    return r;
}

} // namespace Login
