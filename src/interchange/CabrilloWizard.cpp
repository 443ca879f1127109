// SPDX-License-Identifier: GPL-3.0-or-later
#include "CabrilloWizard.h"

#include "TForm1.h"
#include "TForm2.h"
#include "TForm3.h"
#include "model/CommonTexts.h"
#include "model/Dialogs.h"
#include "model/LogTable.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

// Builds the three pages once, hidden, each with a reference back to this object, then shows the
// first whenever an export starts. The log, the dialogs and the other shared services are reached
// through the accessors. Log texts are not stored: each call runs its Sources callback again, and
// an unset callback gives an empty string.
CabrilloWizard::CabrilloWizard(QWidget *mainWindow, LogTable &log, Dialogs &dialogs, LongWork &work,
                               Sources sources, QObject *parent)
    : QObject(parent)
    , mMainWindow(mainWindow)
    , mLog(log)
    , mDialogs(dialogs)
    , mWork(work)
    , mSources(std::move(sources))
{
    mForm1 = new TForm1(*this, mainWindow);
    mForm2 = new TForm2(*this, mainWindow);
    mForm3 = new TForm3(*this, mainWindow);
}

// A page already deleted with its parent reads as null through its QPointer, and deleting null
// does nothing.
CabrilloWizard::~CabrilloWizard()
{
    // The pages call back into this object; they must not outlive it.
    delete mForm3.data();
    delete mForm2.data();
    delete mForm1.data();
}

void CabrilloWizard::start()
{
    showPage(mForm1);
    // Checked after the page is up, so an empty log opens it, gives the message and closes it
    // again.
    if (mLog.qsoCount() == 0) {
        mDialogs.inform(mMainWindow, CommonTexts::infoTitle,
                        QStringLiteral("El archivo CABRILLO no contiene ninguna entrada."),
                        Dialogs::Icon::Error);
        mForm1->close();
    }
}

TForm1 *CabrilloWizard::form1() const
{
    return mForm1;
}

TForm2 *CabrilloWizard::form2() const
{
    return mForm2;
}

TForm3 *CabrilloWizard::form3() const
{
    return mForm3;
}

QString CabrilloWizard::logName() const
{
    return mSources.logName ? mSources.logName() : QString();
}

QString CabrilloWizard::creatorCallSign() const
{
    return mSources.creatorCallSign ? mSources.creatorCallSign() : QString();
}

QString CabrilloWizard::entryLogName() const
{
    return mSources.entryLogName ? mSources.entryLogName() : QString();
}

void CabrilloWizard::showPage(QWidget *page)
{
    if (page->isVisible()) {
        // Left open behind other windows: bring it back.
        page->raise();
        page->activateWindow();
        return;
    }
    // The size must be settled before centring: 800 wide on an area 1920 wide starting at 0 puts
    // the left edge at 560.
    page->adjustSize();
    if (QScreen *screen = page->screen() ? page->screen() : QGuiApplication::primaryScreen()) {
        QRect frame = page->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        page->move(frame.topLeft());
    }
    page->show();
    page->activateWindow();
}
