// SPDX-License-Identifier: GPL-3.0-or-later
#include "EntryFields.h"

#include "EntryRules.h"

namespace {

// Turns a log table row into the plain values of the entry fields and back, and edits those values
// between QSOs. A store runs normalizeForStore on the fields, then toRow lays them over the row
// being replaced, and clearAfterStore refreshes them from the row just written. The functions work
// only on the struct and the rows handed to them, so EntryRow has to show the result in its panel
// itself.
const QString kYes = QStringLiteral("SI");
const QString kNo = QStringLiteral("NO");

} // namespace

EntryFields EntryFields::fromRow(const LogTable::Row &r)
{
    // Any text but an exact "NO" ticks the box, so a cell holding "X" loads as ticked and toRow
    // writes it back as "SI".
    auto ticked = [](const QString &cell) { return !cell.isEmpty() && cell != kNo; };
    EntryFields f;
    f.logName = r[LogTable::ColLogName];
    f.operatorCall = r[LogTable::ColOperator];
    f.prg = r[LogTable::ColPrg];
    f.qrz = r[LogTable::ColQrz];
    f.qra = r[LogTable::ColQra];
    f.date = r[LogTable::ColDate];
    f.time = r[LogTable::ColTime];
    f.qrg = r[LogTable::ColQrg];
    f.mode = r[LogTable::ColMode];
    f.qsa = r[LogTable::ColQsa];
    f.qslReceived = ticked(r[LogTable::ColQslRcv]);
    f.qslSent = ticked(r[LogTable::ColQslSent]);
    f.comment = r[LogTable::ColComment];
    return f;
}

LogTable::Row EntryFields::toRow(const LogTable::Row &previous) const
{
    // Starting from the old row is what lets the PRG cell survive when the field is empty.
    LogTable::Row r = previous;
    r[LogTable::ColLogName] = logName;
    r[LogTable::ColOperator] = operatorCall;
    if (!prg.isEmpty())
        r[LogTable::ColPrg] = EntryRules::padPrg(prg);
    r[LogTable::ColQrz] = qrz;
    r[LogTable::ColQra] = qra;
    r[LogTable::ColDate] = date;
    r[LogTable::ColTime] = time;
    r[LogTable::ColQrg] = qrg;
    r[LogTable::ColMode] = mode;
    r[LogTable::ColQsa] = qsa;
    r[LogTable::ColQslRcv] = qslReceived ? kYes : kNo;
    r[LogTable::ColQslSent] = qslSent ? kYes : kNo;
    r[LogTable::ColComment] = comment;
    return r;
}

EntryFields::Problem EntryFields::normalizeForStore(bool renameMode)
{
    // Checked on the call as typed, before qrzAsStored rewrites it further down.
    if (EntryRules::divisionRefused(qrz))
        return Problem::Division;
    if (qrz.size() < 3 && !renameMode)
        return Problem::ShortQrz;
    if (renameMode)
        return Problem::None;

    // Only one zero goes: "007" becomes "07".
    if (operatorCall.startsWith(u'0'))
        operatorCall.remove(0, 1);
    if (logName.startsWith(u'0'))
        logName.remove(0, 1);
    const std::optional<QString> normalDate = EntryRules::normalizeDate(date);
    if (!normalDate)
        return Problem::Date;
    date = *normalDate;
    // Written back before the check, so a refused time returns to the user in its normalised form,
    // beside a date already normalised.
    time = EntryRules::normalizeTime(time);
    if (EntryRules::timeRefused(time))
        return Problem::Time;
    qrz = EntryRules::qrzAsStored(qrz);
    operatorCall = EntryRules::normalizeOperator(operatorCall);
    const QString separators = QStringLiteral("-'.");
    logName = EntryRules::removeChars(logName, separators);
    operatorCall = EntryRules::removeChars(operatorCall, separators);
    qsa = EntryRules::removeChars(qsa, QStringLiteral("/"));
    return Problem::None;
}

QString EntryFields::message(Problem problem)
{
    switch (problem) {
    case Problem::None:
        break;
    case Problem::Division:
        return QStringLiteral("Por favor, compruebe la división que intenta introducir en QRZ.");
    case Problem::ShortQrz:
        return QStringLiteral("El QRZ debe contener, al menos, tres caracteres");
    case Problem::Date:
        return QStringLiteral("La Fecha debe contener el siguiente formato:\n"
                              "día/mes/año(03/03/2014) o día+mes+año(03032014).");
    case Problem::Time:
        return QStringLiteral("La Hora no es correcta, comprueba y modifica por favor.");
    }
    // Reached for None, which has no text.
    return {};
}

void EntryFields::clearContact()
{
    qrz.clear();
    qra.clear();
    comment.clear();
    qslReceived = false;
    qslSent = false;
}

// Leaves qrz alone: EntryRow clears it after an edited QSO and keeps it after an added one.
void EntryFields::clearAfterStore(const LogTable::Row &stored)
{
    logName = stored[LogTable::ColLogName];
    operatorCall = stored[LogTable::ColOperator];
    qra.clear();
    qsa.clear();
    comment.clear();
    qslReceived = false;
    qslSent = false;
}

// Either pointer may be null, and the fields it would fill then keep their values.
void EntryFields::prepareNewQso(const LogTable::Row *lastQso, const PrgIndex::Entry *latest)
{
    if (lastQso) {
        logName = (*lastQso)[LogTable::ColLogName];
        operatorCall = (*lastQso)[LogTable::ColOperator];
    }
    qrz.clear();
    qra.clear();
    if (latest) {
        qrg = latest->qrg;
        mode = latest->mode;
    }
    // Must follow the mode assignment above, or the report would belong to the previous mode.
    qsa = EntryRules::qsaDefaultForModeText(mode);
    comment.clear();
    qslReceived = false;
    qslSent = false;
}

void EntryFields::resetForNewLog(const QString &name, const QString &call)
{
    logName = name;
    operatorCall = call;
    prg = EntryRules::firstPrg;
    clearContact();
    qrg = EntryRules::defaultQrg;
    mode = EntryRules::defaultMode;
    qsa = EntryRules::defaultQsa;
}

void EntryFields::resetToEmpty(const QString &signalReport, bool dropMode)
{
    logName.clear();
    operatorCall.clear();
    comment.clear();
    qrz.clear();
    qra.clear();
    prg = EntryRules::firstPrg;
    qrg = EntryRules::defaultQrg;
    // Taken as given, not derived from the mode, which stays as it was unless dropMode is set.
    qsa = signalReport;
    if (dropMode) {
        mode = EntryRules::defaultMode;
        date.clear();
        time.clear();
    }
}

void EntryFields::resetAfterEmptyLog()
{
    prg = EntryRules::firstPrg;
    // The mode itself is kept, so the report matches what the field still shows.
    qsa = EntryRules::qsaDefaultForModeText(mode);
}
