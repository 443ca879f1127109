// SPDX-License-Identifier: GPL-3.0-or-later
#include "Permissions.h"

namespace {

// A log name equal to this text stands for no log at all; isOwner() then says no, whoever the
// creator is.
const QString kNoLog = QStringLiteral("NOMBRE LOG");

ServerMessage permissionRefusal(const QString &text)
{
    return ServerTexts::error(ServerTexts::permissionCaption(), text);
}

// A refusal leaves the targets empty, so a plan carries either a message or servers to write to,
// not both.
Permissions::UploadPlan refuse(const QString &text)
{
    Permissions::UploadPlan p;
    p.refusal = permissionRefusal(text);
    return p;
}

} // namespace

namespace Permissions {

// For example, "ab1/x-2.p" becomes "AB1X2P". Other characters, spaces included, stay and count in
// a comparison.
QString callSignKey(const QString &callSign)
{
    QString s = callSign.toUpper();
    s.remove(QLatin1Char('.'));
    s.remove(QLatin1Char('/'));
    s.remove(QLatin1Char('-'));
    return s;
}

// Two texts with nothing left after the removal are equal as well; isOwner() therefore rejects an
// empty creator before asking.
bool sameCallSign(const QString &a, const QString &b)
{
    return callSignKey(a) == callSignKey(b);
}

bool isOwner(const QString &logName, const QString &creator, const QString &sessionUser)
{
    return logName != kNoLog && !creator.isEmpty() && sameCallSign(sessionUser, creator);
}

// Never refuses and asks for no permlog. In a club session the progress goes 25, 50, 75 over the
// two servers, and the last inserts show nothing; otherwise it is 50 after the delete and 75 after
// each batch.
UploadPlan adminUpload(ServerId session)
{
    UploadPlan p;
    if (session == ServerId::Club)
        p.targets = {{ServerId::Club, 25, 50, false}, {ServerId::Community, 75, 0, false}};
    else
        p.targets = {{ServerId::Community, 50, 75, true}};
    return p;
}

// Each upload granted here requires the owner. Permlog "3", which lets anyone send a single QSO,
// is refused for a whole log in both kinds of session.
UploadPlan userUpload(ServerId session, const QString &permlog, bool owner)
{
    UploadPlan p;
    if (session == ServerId::Club) {
        if (permlog == QLatin1String("2"))
            return refuse(ServerTexts::clubPermlogRefused());
        if (permlog == QLatin1String("1")) {
            if (!owner)
                return refuse(ServerTexts::notOwnerOfThis());
            p.targets = {{ServerId::Club, 75, 0, false}};
            return p;
        }
        if (permlog == QLatin1String("0")) {
            if (!owner)
                return refuse(ServerTexts::notAllowedLog());
            // The community server shows no progress of its own here, so 75 from the club's
            // inserts remains the last value.
            p.targets = {{ServerId::Club, 50, 75, false}, {ServerId::Community, 0, 0, false}};
            return p;
        }
        // Any other value in a club session gets the community rule: "4"
        // writes the owner's log to the community server, as it does for a
        // single QSO; everything else is refused with a message rather than
        // ending in silence.
        if (permlog == QLatin1String("4")) {
            if (!owner)
                return refuse(ServerTexts::notAllowedLog());
            p.targets = {{ServerId::Community, 50, 75, true}};
            return p;
        }
        return refuse(ServerTexts::notAllowedLog());
    }
    if (permlog == QLatin1String("2"))
        return refuse(ServerTexts::communityPermlogRefused());
    if (permlog != QLatin1String("4") || !owner)
        return refuse(ServerTexts::notAllowedLog());
    p.targets = {{ServerId::Community, 75, 0, false}};
    return p;
}

// A plan may come back with neither refusal nor targets, when no rule matches the permlog.
// QsoSend::run reports that as Nothing, so callers must test for both.
SendPlan send(ServerId session, bool admin, const QString &permlog, bool owner)
{
    SendPlan p;
    const bool club = session == ServerId::Club;
    // Fills the shared plan and returns it: the targets for the owner, a refusal for anyone else.
    const auto ownerOnly = [&](std::vector<ServerId> targets) {
        if (owner)
            p.targets = std::move(targets);
        else
            p.refusal = permissionRefusal(ServerTexts::notOwnerOfThis());
        return p;
    };
    // Ownership plays no part for an administrator. Permlog "2" or an unknown value leaves the
    // plan empty, without a message.
    if (admin) {
        if (club) {
            if (permlog == QLatin1String("1"))
                p.targets = {ServerId::Club};
            else if (permlog == QLatin1String("0") || permlog == QLatin1String("3"))
                p.targets = {ServerId::Club, ServerId::Community};
            else if (permlog == QLatin1String("4"))
                p.targets = {ServerId::Community};
        } else if (permlog == QLatin1String("4") || permlog == QLatin1String("3")) {
            p.targets = {ServerId::Community};
        }
        return p;
    }
    // Only "3" lets someone other than the owner write; "0" reaches the same two servers but for
    // the owner alone.
    if (club) {
        if (permlog == QLatin1String("2"))
            p.refusal = permissionRefusal(ServerTexts::clubPermlogRefused());
        else if (permlog == QLatin1String("1"))
            return ownerOnly({ServerId::Club});
        else if (permlog == QLatin1String("0"))
            return ownerOnly({ServerId::Club, ServerId::Community});
        else if (permlog == QLatin1String("3"))
            p.targets = {ServerId::Club, ServerId::Community};
        else if (permlog == QLatin1String("4"))
            return ownerOnly({ServerId::Community});
        return p;
    }
    // In a community session "0" and "1" match nothing and give an empty plan, where userUpload()
    // would refuse with a message.
    if (permlog == QLatin1String("2"))
        p.refusal = permissionRefusal(ServerTexts::communityPermlogRefused());
    else if (permlog == QLatin1String("4"))
        return ownerOnly({ServerId::Community});
    else if (permlog == QLatin1String("3"))
        p.targets = {ServerId::Community};
    return p;
}

} // namespace Permissions
