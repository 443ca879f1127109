// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class Dialogs;
class LogTable;
class LongWork;
class QWidget;
class TForm1;
class TForm2;
class TForm3;

// The Cabrillo export wizard: the three pages TForm1 ("Asistente Cabrillo"),
// TForm2 ("Operadores") and TForm3 ("Estación"), and the state they share.
//
// The main window creates one CabrilloWizard at start, after its other
// windows (this creates TForm1, TForm2 and TForm3, in that order, hidden), and
// calls start() from "Exportar CABRILLO". It passes:
//  - itself, as the window the pages and their messages belong to;
//  - its LogTable, its Dialogs and the LongWork the file is written through;
//  - Sources reading, at the moment of writing, the texts of LabelActn (the
//    contest name), LabelActivador1n (the call sign, and the operator of a
//    single-operator log) and of the entry field EditActivacion (from which
//    the proposed file name is made).
// The pages are independent, non-modal windows; the main window stays usable
// while they are open.
class CabrilloWizard : public QObject
{
    Q_OBJECT
public:
    struct Sources {
        std::function<QString()> logName;         // LabelActn
        std::function<QString()> creatorCallSign; // LabelActivador1n
        std::function<QString()> entryLogName;    // EditActivacion
    };

    CabrilloWizard(QWidget *mainWindow, LogTable &log, Dialogs &dialogs, LongWork &work, Sources sources,
                   QObject *parent = nullptr);
    ~CabrilloWizard() override;

    // "Exportar CABRILLO".
    void start();

    TForm1 *form1() const;
    TForm2 *form2() const;
    TForm3 *form3() const;

    // Set when "Siguiente" accepts ticked "Multi-Operador"; cleared once the
    // save dialog has run. It outlives a wizard left half-way and a refused
    // replacement, so the next export is multi-operator again.
    bool multiOperator() const { return mMultiOperator; }
    void setMultiOperator(bool on) { mMultiOperator = on; }

    QWidget *mainWindow() const { return mMainWindow; }
    LogTable &log() const { return mLog; }
    Dialogs &dialogs() const { return mDialogs; }
    LongWork &longWork() const { return mWork; }
    QString logName() const;
    QString creatorCallSign() const;
    QString entryLogName() const;

    // Shows a page centred on the desktop and brings it to the front.
    static void showPage(QWidget *page);

private:
    QWidget *mMainWindow;
    LogTable &mLog;
    Dialogs &mDialogs;
    LongWork &mWork;
    Sources mSources;
    bool mMultiOperator = false;
    // Children of the main window, which may delete them before this object.
    QPointer<TForm1> mForm1;
    QPointer<TForm2> mForm2;
    QPointer<TForm3> mForm3;
};
