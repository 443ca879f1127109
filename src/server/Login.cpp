// SPDX-License-Identifier: GPL-3.0-or-later
#include "Login.h"

#include "model/CodePage.h"
#include "server/DbConnection.h"

#include <QCryptographicHash>

namespace {

using Outcome = Login::Result::Outcome;

struct Tables {
    QString users;
    QString map;
};

Tables tablesOf(ServerId id)
{
    if (id == ServerId::Club)
        return {QStringLiteral("jos_users"), QStringLiteral("jos_user_usergroup_map")};
    return {QStringLiteral("quirvo_users"), QStringLiteral("quirvo_user_usergroup_map")};
}

// One column of the user's row; no row or NULL gives an empty text,
// nothing when the statement failed.
std::optional<QString> userColumn(DbConnection &db, ServerId id, const char *column, const QString &callSign)
{
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE username = ? LIMIT 1")
                            .arg(QLatin1String(column), tablesOf(id).users);
    const std::optional<QVariant> v = db.scalar(sql, {callSign});
    if (!v)
        return std::nullopt;
    return v->isNull() ? QString() : v->toString();
}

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

QString digest(const QString &password, const QString &codePage)
{
    const QByteArray bytes = CodePage::encode(password, codePage);
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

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
    if (callSign.isEmpty() && password.isEmpty()) {
        r.outcome = Outcome::EmptyFields;
        r.message = ServerTexts::error(ServerTexts::errorCaption(), ServerTexts::emptyFields());
        return r;
    }

    const bool clubOpen = club.open();
    if (!clubOpen || !community.open()) {
        r.outcome = Outcome::Unreachable;
        const DbConnection &failed = clubOpen ? community : club;
        r.message = failed.errorKind() == DbConnection::ErrorKind::Certificate
                        ? ServerTexts::certificateRefused()
                        : ServerTexts::error(ServerTexts::connectionCaption(), ServerTexts::loginUnreachable());
        return finish(r, club, community);
    }
    r.monitorStarts = true;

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

    const std::optional<QString> clubDigest = userColumn(club, ServerId::Club, "logpassword", callSign);
    if (!clubDigest)
        return lookupFailed();

    ServerId server;
    const QString typedDigest = digest(password, codePage);
    if (!clubDigest->isEmpty()) {
        const std::optional<QString> block = userColumn(club, ServerId::Club, "block", callSign);
        if (!block)
            return lookupFailed();
        if (*block != QLatin1String("0"))
            return refuse(ServerTexts::clubRefused());
        if (typedDigest != *clubDigest)
            return refuse(ServerTexts::clubWrongPassword());
        server = ServerId::Club;
    } else {
        const std::optional<QString> block = userColumn(community, ServerId::Community, "block", callSign);
        if (!block)
            return lookupFailed();
        if (*block != QLatin1String("0"))
            return refuse(ServerTexts::communityRefused());
        const std::optional<QString> stored = userColumn(community, ServerId::Community, "logpassword", callSign);
        if (!stored)
            return lookupFailed();
        if (stored->isEmpty())
            return refuse(ServerTexts::communityUnregistered());
        if (typedDigest != *stored)
            return refuse(ServerTexts::communityWrongPassword());
        server = ServerId::Community;
    }

    // The user's group: the first map row of his id; a missing row is 0.
    DbConnection &db = server == ServerId::Club ? club : community;
    const std::optional<QString> id = userColumn(db, server, "id", callSign);
    if (!id)
        return lookupFailed();
    qint64 groupId = 0;
    if (!id->isEmpty()) {
        const std::optional<QVariant> group = db.scalar(
            QStringLiteral("SELECT group_id FROM %1 WHERE user_id = ? LIMIT 1").arg(tablesOf(server).map),
            {id->toLongLong()});
        if (!group)
            return lookupFailed();
        groupId = group->isValid() ? group->toLongLong() : 0;
    }

    r.outcome = Outcome::Success;
    r.server = server;
    r.callSign = callSign;
    r.user = callSign.toUpper();
    r.userName = userNameOf(callSign);
    r.groupId = QString::number(groupId);
    r.groupNumber = int(groupId);
    r.message = {ServerTexts::connectedCaption(),
                 server == ServerId::Club ? ServerTexts::connectedClub() : ServerTexts::connectedCommunity(),
                 Dialogs::Icon::None};
    return r;
}

} // namespace Login
