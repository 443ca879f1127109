#pragma once

#include <QString>

// Conversions between log cells and ADIF field values, in both directions.
// The log stores dates as dd/mm/yyyy, times as hh:mm, the QSL state as
// "SI"/"NO"; ADIF carries yyyymmdd, hhmm and "Y"/"N".
namespace AdifValues {

// FECHA dd/mm/yyyy to QSO_DATE yyyymmdd: the "/" are dropped and the rest is
// taken as characters 5-8, 3-4 and 1-2.
QString dateToAdif(const QString &cell);
// HORA hh:mm to TIME_ON hhmm: every ":" is dropped.
QString timeToAdif(const QString &cell);
// RECIBI/ENVIE to QSL_RCVD/QSL_SENT: only "NO" is "N", anything else "Y".
QString qslToAdif(const QString &cell);

// QSO_DATE yyyymmdd to dd/mm/yyyy; an empty value stays empty.
QString dateFromAdif(const QString &value);
// TIME_ON hhmm (or hhmmss, whose seconds are dropped) to hh:mm; an empty
// value stays empty.
QString timeFromAdif(const QString &value);
// QSL_RCVD/QSL_SENT: "N" is "NO", anything else (an empty value too) "SI".
QString qslFromAdif(const QString &value);

} // namespace AdifValues
