// SPDX-License-Identifier: GPL-3.0-or-later
#include "ServerImportRules.h"

#include "serverui/UserAdminRules.h"

namespace ServerImportRules {

bool listsEveryLog(int groupId)
{
    return groupId == UserAdminRules::administratorGroup;
}

QString listStatement(bool everyLog)
{
    return everyLog ? QStringLiteral("SELECT DISTINCT activacion FROM activaciones")
                    : QStringLiteral("SELECT DISTINCT activacion FROM activaciones WHERE creado = ?");
}

QString rowStatement()
{
    return QStringLiteral("SELECT ACTIVACION, ACTIVADOR, PRG, QRZ, QRA, FECHA, HORA, QRG, MODO, QSA, RECIBI, "
                          "ENVIE, COMENTARIO, CREADO FROM activaciones WHERE activacion = ?");
}

int findWholeName(const QStringList &entries, const QString &text)
{
    for (int i = int(entries.size()) - 1; i >= 0; --i) {
        const QString &entry = entries.at(i);
        if (entry.size() == text.size() && entry.compare(text, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace ServerImportRules
