// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/QsoColumns.h"

#include <QString>

// Conversions between log cells and ADIF field values, in both directions.
// The log stores dates as dd/mm/yyyy, times as hh:mm, the QSL state as
// "SI"/"NO"; ADIF carries yyyymmdd, hhmm and "Y"/"N".
namespace AdifValues {

// What an exported file's free header lines hold instead of "<": a reader
// must find no field in them (a log name such as "<CALL:6>X <EOR>" would be
// a QSO to some). Our own reader turns it back into "<" in the creator and
// the log name.
inline constexpr char16_t headerLessThan = u'\u2039'; // SINGLE LEFT-POINTING ANGLE QUOTATION MARK

// A cell as the ADIF field of its column holds it, and back (a value read
// is already in upper case).
QString toAdif(QsoColumns::AdifValue kind, const QString &cell);
// The same written into out (emptied first, its room kept): a whole log
// converts without a string a cell.
void toAdif(QsoColumns::AdifValue kind, QStringView cell, QString &out);
QString fromAdif(QsoColumns::AdifValue kind, const QString &value);
// A value read (any letter case) as the cell of its column, written into
// out (emptied first, its room kept): the value in upper case, then
// fromAdif(). A file's repeated conversions then make no string each.
void cellFromAdif(QsoColumns::AdifValue kind, QStringView value, QString &out);

// The MODE and SUBMODE a MODO cell goes out as: its row of
// QsoColumns::adifModes, or nullptr when the cell goes out as MODE unchanged.
const QsoColumns::AdifMode *adifMode(QStringView cell);
// The MODO cell of a record's MODE and SUBMODE (upper case, either may be
// empty): the SUBMODE when there is one, else the cell that MODE alone
// stands for, else MODE. A view of mode, of submode or of static text.
QStringView modeCell(QStringView mode, QStringView submode);

// FECHA dd/mm/yyyy to QSO_DATE yyyymmdd: the "/" are dropped and the rest is
// taken as characters 5-8, 3-4 and 1-2.
QString dateToAdif(const QString &cell);
// HORA hh:mm to TIME_ON hhmm: every ":" is dropped.
QString timeToAdif(const QString &cell);
// RECIBI/ENVIE to QSL_RCVD/QSL_SENT: only "NO" is "N", anything else "Y".
QString qslToAdif(const QString &cell);
// QRG in whole kilohertz to FREQ in megahertz, always with three decimals so
// that the point marks it as megahertz (27555 -> 27.555, 500 -> 0.500). A cell
// that is not all digits (empty, or left so by an import) goes out unchanged.
QString freqToAdif(const QString &cell);

// QSO_DATE yyyymmdd to dd/mm/yyyy; an empty value stays empty.
QString dateFromAdif(const QString &value);
// TIME_ON hhmm (or hhmmss, whose seconds are dropped) to hh:mm; an empty
// value stays empty.
QString timeFromAdif(const QString &value);
// QSL_RCVD/QSL_SENT: "N" is "NO", anything else (an empty value too) "SI".
QString qslFromAdif(const QString &value);
// FREQ to QRG. A value with a decimal point is megahertz and becomes whole
// kilohertz, rounded half up (27.555000 -> 27555, 27.5 -> 27500,
// 27.5555 -> 27556). The result keeps every digit it needs: 144.300 gives
// 144300, longer than the five digits one can type into the QRG field, but
// the same frequency; the program never cuts a frequency it did not type.
// A value without a point (the kilohertz of earlier files of this program)
// and one that is no decimal number (27.555.0, -27.5) stay as they are.
QString freqFromAdif(const QString &value);

} // namespace AdifValues
