// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class TFormPrincipal;

// For the start-up benchmark only: with QUIRVODEX_PAINT_PROBE set the
// program reports on its standard output when the log table was first
// painted with the rows it waits for, and then quits.
//   QUIRVODEX_PAINT_PROBE=start          the first paint of the table (with
//                                        the QSOs of the file given on the
//                                        command line, when one is given)
//   QUIRVODEX_PAINT_PROBE=import=<path>  after the first paint, "Importar
//                                        ADIF" with <path> typed into its
//                                        file dialog; reports the time from
//                                        accepting the dialog until the rows
//                                        were painted
//   QUIRVODEX_PAINT_PROBE=add=<n>        after the first paint, <n> QSOs
//                                        typed into QRZ and stored with
//                                        Return, one a second as a fast
//                                        operator logs them; reports the
//                                        median time from the Return until
//                                        the table was painted with the QSO
//                                        and the window was ready for the
//                                        next one
// Without the variable nothing of this is made.
namespace PaintProbe {

// withStartupFile: the program was given a log to open at start.
void installIfAsked(TFormPrincipal &window, bool withStartupFile);

} // namespace PaintProbe
