// SPDX-License-Identifier: GPL-3.0-or-later
#include "ServerImportRules.h"

#include "serverui/UserAdminRules.h"

namespace ServerImportRules {

bool listsEveryLog(int groupId)
{
    return groupId == UserAdminRules::administratorGroup;
}

int findWholeName(const QStringList &entries, const QString &text)
{
    // Searching from the end makes the first hit the last match: for "Ea1" in "EA1", "ea1",
    // "EA10", index 2 fails on length and 1 is returned.
    for (int i = int(entries.size()) - 1; i >= 0; --i) {
        const QString &entry = entries.at(i);
        if (entry.size() == text.size() && entry.compare(text, Qt::CaseInsensitive) == 0)
            return i;
    }
    // An empty list also ends here, as the loop then starts at -1.
    return -1;
}

} // namespace ServerImportRules
