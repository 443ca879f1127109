// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/LogTable.h"
#include "interchange/PrintLayout.h"
#include "model/SafeFile.h"

#include <QString>

#include <array>
#include <functional>
#include <memory>

class Dialogs;
class QPagedPaintDevice;
class QPrinter;
class QWidget;

// The printed report of "Imprimir...": the log table as a plain list, straight
// to the printer chosen in the print dialog, no preview.
//
// The main window creates one LogPrinter at start and calls print() from its
// "Imprimir..." command. It passes:
//  - itself as the parent of the print dialog and of any message;
//  - its LogTable and its Dialogs;
//  - Sources reading, at the moment of printing, the texts of LabelActn (the
//    log name, also the print job's title), LabelQsosn and LabelDivisionesn,
//    and optionally the on-screen widths of Tabla's 13 columns (the fixed
//    design widths when left empty).
class LogPrinter
{
public:
    struct Sources {
        std::function<QString()> logName;       // LabelActn
        std::function<QString()> qsoCount;      // LabelQsosn
        std::function<QString()> divisionCount; // LabelDivisionesn
        std::function<std::array<int, LogTable::ColumnCount>()> columnWidths; // optional
    };

    // What one printout says besides the rows.
    struct Report {
        QString logName;
        QString qsoCount;
        QString divisionCount;
    };

    LogPrinter(QWidget *mainWindow, LogTable &log, Dialogs &dialogs, Sources sources);
    ~LogPrinter();

    // "Imprimir...": the print dialog, then the whole log, to the printer
    // or, when the dialog chose to print to a file, into a PDF file
    // (printPdf). False when the dialog was cancelled, the printer could not
    // be used or the file could not be written; the last two are told.
    bool print();

    // The printer the dialog edits, made on first use; it keeps the user's
    // choices from one printout to the next.
    QPrinter &printer();

    // Prints the report onto a printer that is ready; false when the printer
    // cannot be opened.
    static bool printLog(QPrinter &printer, const LogTable &log, const Report &report,
                         const PrintLayout &layout = PrintLayout());

    // Prints the report as a PDF file at the printer's output file name,
    // with its page layout and resolution, the way every file of the
    // program is written (SafeFile): into a new file in the same folder,
    // every write checked, the painter's end too, and only then in place of
    // the old file. A full disk or a size limit keeps the old file and
    // gives the cause.
    static SafeFile::Result printPdf(const QPrinter &printer, const LogTable &log, const Report &report,
                                     const PrintLayout &layout = PrintLayout());

private:
    // The report onto a device that is ready, at resolution dots per inch.
    static bool paint(QPagedPaintDevice &printer, int resolution, const LogTable &log, const Report &report,
                      const PrintLayout &layout);

    QWidget *mMainWindow;
    LogTable &mLog;
    Dialogs &mDialogs;
    Sources mSources;
    std::unique_ptr<QPrinter> mPrinter;
};
