// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FixedClock.h"
#include "ScriptedDialogs.h"
#include "model/AppSettings.h"
#include "app/TFormPrincipal.h"
#include "logfile/LogFileCommands.h"
#include "logfile/LogWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <memory>

// Runs f once dialog is on screen (a modal dialog blocks the caller).
template<typename F>
void whenShown(QWidget *dialog, F f)
{
    auto *poll = new QTimer(dialog);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, dialog, [dialog, poll, f] {
        if (!dialog->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        f();
    });
    poll->start();
}

// A main window over a temporary installation folder holding a small
// division table ("linea N" on line N, 1..140), with scripted dialogs and a
// fixed clock (15/12/2026 10:30 UTC).
struct MainWindowFixture {
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    FixedClock clock;
    std::unique_ptr<AppSettings> settings;
    std::unique_ptr<TFormPrincipal> w;

    explicit MainWindowFixture(bool withDivisions = true)
    {
        QDir(dir.path()).mkdir(QStringLiteral("install"));
        if (withDivisions) {
            QFile f(dir.filePath(QStringLiteral("install/divisiones.txt")));
            if (f.open(QIODevice::WriteOnly)) {
                for (int i = 1; i <= 140; ++i)
                    f.write(QStringLiteral("linea %1\r\n").arg(i).toUtf8());
            }
        }
        settings = std::make_unique<AppSettings>(dir.filePath(QStringLiteral("q.ini")));
        settings->setValue(AppSettings::installFolderKey(), dir.filePath(QStringLiteral("install")));
    }

    TFormPrincipal *open(const QString &startupFile = QString())
    {
        w = std::make_unique<TFormPrincipal>(*settings, dialogs, clock, startupFile);
        w->show();
        // Offscreen windows are exposed at once; no time limit is set here.
        // A window closed at once (an unreadable start-up file) is never exposed.
        waitUntil([this] { return !w->isVisible() || (w->windowHandle() && w->windowHandle()->isExposed()); });
        return w.get();
    }

    // The saves handed to the writer thread have ended, and a failure among
    // them was told: what a test reads from the log's file is the log.
    void settle()
    {
        w->logFiles()->writer().finish();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    // Lets the event loop run until done() holds; no time limit.
    template<typename Done>
    static void waitUntil(Done done)
    {
        while (!done())
            QTest::qWait(10);
    }

    // Types a QSO into the entry fields and stores it with Enter in the QRZ field.
    void enterQso(const QString &qrz, const QString &qra = QString(), const QString &comment = QString())
    {
        w->EditQrz->clear();
        QTest::keyClicks(w->EditQrz, qrz);
        w->EditQra->setText(qra);
        w->EditComentario->setText(comment);
        QTest::keyClick(w->EditQrz, Qt::Key_Return);
    }

    // Types text key by key, letters beyond ASCII included.
    static void type(QWidget *widget, const QString &text)
    {
        for (QChar c : text)
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
    }

    QString path(const QString &name) const { return dir.filePath(name); }

    QString cell(int col, int row) const { return w->logTable()->cell(col, row); }
};
