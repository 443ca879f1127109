// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <string_view>

// The 13 columns of a QSO row, each described once: the log table, the
// entry fields, ADIF, the printed report and the servers' table
// `activaciones` all take their columns from here, in this order.
namespace QsoColumns {

enum Index {
    LogName = 0,
    Operator,
    Prg,
    Qrz,
    Qra,
    Date,
    Time,
    Qrg,
    Mode,
    Qsa,
    QslReceived,
    QslSent,
    Comment,
    Count
};

// How a cell is written into an ADIF field and read back from one.
enum class AdifValue {
    Text,      // as it stands (read in upper case)
    Date,      // dd/mm/yyyy <-> YYYYMMDD
    Time,      // hh:mm <-> HHMM[SS]
    Frequency, // kHz <-> MHz
    Qsl,       // SI/NO <-> Y/N
};

struct Column {
    Index index;
    // The caption in the log table's header row.
    std::u16string_view caption;
    // The column's width in the log table, in pixels; the printed report
    // spaces its columns by it too.
    int width;
    // The ADIF field the column is written to and read from.
    std::string_view adifTag;
    AdifValue adifValue;
    // The column of the servers' table `activaciones`.
    std::string_view serverColumn;
    // The most characters that column takes (sql/): a cell read from a file
    // is cut to it.
    int serverLength;
    // Printed in the report (the log name is the report's title instead).
    bool printed;
    // The object name of the entry field that shows and edits the column.
    std::string_view entryWidget;
};

inline constexpr std::array<Column, Count> columns = {{
    {LogName, u"NOMBRE LOG", 85, "CONTEST_ID", AdifValue::Text, "ACTIVACION", 255, false, "EditActivacion"},
    {Operator, u"OPERADOR", 80, "OPERATOR", AdifValue::Text, "ACTIVADOR", 255, true, "EditActivador"},
    {Prg, u"PRG.", 42, "STX_STRING", AdifValue::Text, "PRG", 255, true, "EditProg"},
    {Qrz, u"QRZ", 80, "CALL", AdifValue::Text, "QRZ", 255, true, "EditQrz"},
    {Qra, u"QRA", 88, "NAME", AdifValue::Text, "QRA", 255, true, "EditQra"},
    {Date, u"FECHA", 76, "QSO_DATE", AdifValue::Date, "FECHA", 255, true, "EditFecha"},
    {Time, u"HORA", 42, "TIME_ON", AdifValue::Time, "HORA", 255, true, "EditHora"},
    {Qrg, u"QRG", 47, "FREQ", AdifValue::Frequency, "QRG", 255, true, "EditQrg"},
    {Mode, u"MODO", 72, "MODE", AdifValue::Text, "MODO", 255, true, "ComboBoxModo"},
    {Qsa, u"SEÑAL", 40, "RST_SENT", AdifValue::Text, "QSA", 255, true, "EditSeñal"},
    {QslReceived, u"RECIBI", 54, "QSL_RCVD", AdifValue::Qsl, "RECIBI", 255, true, "CheckBoxRcv"},
    {QslSent, u"ENVIE", 52, "QSL_SENT", AdifValue::Qsl, "ENVIE", 255, true, "CheckBoxEnv"},
    {Comment, u"COMENTARIO", 296, "COMMENT", AdifValue::Text, "COMENTARIO", 1024, true, "EditComentario"},
}};

constexpr bool inOrder()
{
    for (int i = 0; i < Count; ++i) {
        if (columns[size_t(i)].index != i)
            return false;
    }
    return true;
}
static_assert(inOrder(), "every column stands at its own index");

// The printed columns follow each other without a gap.
constexpr int firstPrinted()
{
    for (int i = 0; i < Count; ++i) {
        if (columns[size_t(i)].printed)
            return i;
    }
    return -1;
}
constexpr int lastPrinted()
{
    for (int i = Count - 1; i >= 0; --i) {
        if (columns[size_t(i)].printed)
            return i;
    }
    return -1;
}
constexpr bool printedWithoutGap()
{
    for (int i = firstPrinted(); i <= lastPrinted(); ++i) {
        if (!columns[size_t(i)].printed)
            return false;
    }
    return true;
}
static_assert(printedWithoutGap(), "the printed report shows neighbouring columns");

// The longest cell of any column, in characters.
constexpr int longestCell()
{
    int longest = 0;
    for (const Column &c : columns)
        longest = c.serverLength > longest ? c.serverLength : longest;
    return longest;
}

// The ADIF field written after a column that is no column of the log: the
// band, after the frequency.
inline constexpr Index bandFollows = Qrg;

// How a MODO cell goes out as ADIF's MODE and SUBMODE, from the Mode and
// Submode enumerations of ADIF 3.1.4 (the pairs below are the same in 3.0.4,
// the version the exported header names). A cell of the mode list that the
// enumeration holds as a mode (SSB, FM, AM, CW, ROS, RTTY, SSTV, HELL, JT65,
// OLIVIA, CONTESTI) is no row here and goes out as it is, and so does any
// text that is neither a mode nor a submode: nothing typed is dropped.
// Reading back, a SUBMODE is the cell; a MODE alone is the cell too, except
// where a row here gives that MODE without a SUBMODE ("DIGITALVOICE" is "DV").
struct AdifMode {
    std::u16string_view cell;
    std::string_view mode;
    std::string_view submode; // empty: MODE alone
};

inline constexpr std::array<AdifMode, 9> adifModes = {{
    {u"PSK31", "PSK", "PSK31"},
    {u"PSK63", "PSK", "PSK63"},
    {u"PSK125", "PSK", "PSK125"},
    {u"QPSK31", "PSK", "QPSK31"},
    {u"QPSK63", "PSK", "QPSK63"},
    {u"QPSK125", "PSK", "QPSK125"},
    // Typed by hand: the sidebands are submodes of SSB.
    {u"USB", "SSB", "USB"},
    {u"LSB", "SSB", "LSB"},
    // Digital voice of any kind; the enumeration names no submode for it.
    {u"DV", "DIGITALVOICE", ""},
}};

constexpr bool adifModesAreOneToOne()
{
    for (size_t i = 0; i < adifModes.size(); ++i) {
        for (size_t j = i + 1; j < adifModes.size(); ++j) {
            if (adifModes[i].cell == adifModes[j].cell)
                return false;
            // A MODE alone must lead back to one cell.
            if (adifModes[i].submode.empty() && adifModes[j].submode.empty() && adifModes[i].mode == adifModes[j].mode)
                return false;
        }
    }
    return true;
}
static_assert(adifModesAreOneToOne(), "every mode cell is written one way and read back as itself");

} // namespace QsoColumns
