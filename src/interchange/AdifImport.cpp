// SPDX-License-Identifier: GPL-3.0-or-later
#include "AdifImport.h"

#include "AdifValues.h"
#include "model/EntryRules.h"

namespace AdifImport {

using C = LogTable::Column;

void removeQrgDots(LogCells &rows)
{
    for (int row = 0; row < rows.size(); ++row) {
        // The converted text has no point left, so a cell already done is skipped on a second run.
        if (rows.at(C::ColQrg, row).contains(u'.'))
            rows.setText(C::ColQrg, row, AdifValues::freqFromAdif(rows.text(C::ColQrg, row)));
    }
}

bool canMerge(const AdifContent &content, const QString &shownLogName)
{
    // The match is case-sensitive, and the reader has already put the header's name in upper case.
    return content.ownFile && content.logName == shownLogName;
}

void completeForeignRows(LogCells &rows, const QString &logName)
{
    for (int row = 0; row < rows.size(); ++row)
        rows.setText(C::ColLogName, row, logName);

    // The table's row after the last QSO is the empty entry row, so a single
    // QSO without PRG is numbered too.
    const bool noPrg = !rows.empty() && rows.at(C::ColPrg, 0).isEmpty()
                       && (rows.size() < 2 || rows.at(C::ColPrg, 1).isEmpty());
    // Only the first two rows decide: a PRG in either keeps all rows as they are, while one that
    // first appears in row three is overwritten below.
    if (!noPrg)
        return;
    for (int row = 0; row < rows.size(); ++row)
        rows.setText(C::ColPrg, row, progressiveNumber(row + 1));
}

QString progressiveNumber(int number)
{
    return QString::number(number).rightJustified(3, u'0');
}

QString normalizeForeignCallSign(const QString &callSign)
{
    QString text = callSign;
    // The zero is looked for before the hyphens go, so "0AB-1" becomes "AB1" but "-0AB" becomes
    // "0AB".
    if (text.startsWith(u'0'))
        text.remove(0, 1);
    text.remove(u'-');
    return text;
}

QString normalizeForeignLogName(const QString &logName)
{
    QString text = normalizeForeignCallSign(logName);
    // Every "KUX" gets a slash, and the next step folds the double one this makes: "KUX/5" goes
    // through "KUX//5" back to "KUX/5".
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
    // With no QSO the comparison at the end could match 0 with 0 and report a filled row.
    if (last == 0)
        return false;
    const auto no = [](int, QStringView cell) -> std::optional<QString> {
        if (!cell.isEmpty())
            return std::nullopt;
        return QStringLiteral("NO");
    };
    const int received = table.updateColumn(C::ColQslRcv, no);
    const int sent = table.updateColumn(C::ColQslSent, no);
    // QSO rows count from 1, so the last one's number is the QSO count; filling either column
    // there is enough.
    return std::max(received, sent) == last;
}

QString emptyForeignSignalReport(int modeIndex)
{
    return EntryRules::qsaDefaultForModeIndex(modeIndex);
}

} // namespace AdifImport
