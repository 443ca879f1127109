// SPDX-License-Identifier: GPL-3.0-or-later
#include "AdifImport.h"

#include "AdifValues.h"
#include "model/EntryRules.h"

namespace AdifImport {

using C = LogTable::Column;

void removeQrgDots(LogTable::Rows &rows)
{
    for (LogTable::Row &row : rows) {
        QString &qrg = row[C::ColQrg];
        if (qrg.contains(u'.'))
            qrg = AdifValues::freqFromAdif(qrg);
    }
}

bool canMerge(const AdifContent &content, const QString &shownLogName)
{
    return content.ownFile && content.logName == shownLogName;
}

void completeForeignRows(LogTable::Rows &rows, const QString &logName)
{
    for (LogTable::Row &row : rows)
        row[C::ColLogName] = logName;

    // The table's row after the last QSO is the empty entry row, so a single
    // QSO without PRG is numbered too.
    const bool noPrg = !rows.empty() && rows[0][C::ColPrg].isEmpty()
                       && (rows.size() < 2 || rows[1][C::ColPrg].isEmpty());
    if (!noPrg)
        return;
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i][C::ColPrg] = progressiveNumber(int(i) + 1);
}

QString progressiveNumber(int number)
{
    return QString::number(number).rightJustified(3, u'0');
}

QString normalizeForeignCallSign(const QString &callSign)
{
    QString text = callSign;
    if (text.startsWith(u'0'))
        text.remove(0, 1);
    text.remove(u'-');
    return text;
}

QString normalizeForeignLogName(const QString &logName)
{
    QString text = normalizeForeignCallSign(logName);
    text.replace(QStringLiteral("KUX"), QStringLiteral("KUX/"));
    text.replace(QStringLiteral("KUX//"), QStringLiteral("KUX/"));
    return text;
}

bool fillEmptyQsl(LogTable::Row &row)
{
    bool changed = false;
    for (const int column : {C::ColQslRcv, C::ColQslSent}) {
        QString &cell = row[size_t(column)];
        if (cell.isEmpty()) {
            cell = QStringLiteral("NO");
            changed = true;
        }
    }
    return changed;
}

bool fillQslPass(LogTable &table)
{
    const int last = table.qsoCount();
    return last > 0 && table.updateDataRows([](LogTable::Row &row) { return fillEmptyQsl(row); }) == last;
}

QString emptyForeignSignalReport(int modeIndex)
{
    return EntryRules::qsaDefaultForModeIndex(modeIndex);
}

} // namespace AdifImport
