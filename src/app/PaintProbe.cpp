// SPDX-License-Identifier: GPL-3.0-or-later
#include "PaintProbe.h"

#include "app/TFormPrincipal.h"
#include "model/LogTable.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>

#include <cstdio>

namespace {

class Probe : public QObject
{
public:
    Probe(TFormPrincipal &window, bool withFile, QString importPath)
        : QObject(&window)
        , mWindow(window)
        , mWaitForRows(withFile)
        , mImportPath(std::move(importPath))
    {
        window.Tabla->viewport()->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !mReported) {
            const int rows = mWindow.logTable()->qsoCount();
            if (mImporting ? rows > 0 && mTimer.isValid() : !mWaitForRows || rows > 0) {
                mReported = true;
                // The report goes out once this paint reached the screen.
                QMetaObject::invokeMethod(this, [this, rows] { report(rows); }, Qt::QueuedConnection);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void report(int rows)
    {
        if (!mImportPath.isEmpty() && !mImporting) {
            mImporting = true;
            mReported = false;
            QTimer::singleShot(0, this, [this] { startImport(); });
            return;
        }
        const double ms = mTimer.isValid() ? double(mTimer.nsecsElapsed()) / 1e6 : 0.0;
        std::printf("painted %d %.3f\n", rows, ms);
        std::fflush(stdout);
        QCoreApplication::exit(0);
    }

    void startImport()
    {
        // The file dialog is answered as a user would: the path, then Return.
        QTimer::singleShot(0, this, [this] { answerDialog(); });
        mWindow.ActionImportarAdif->trigger();
    }

    void answerDialog()
    {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            QTimer::singleShot(1, this, [this] { answerDialog(); });
            return;
        }
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (!name) {
            std::printf("no file name field\n");
            QCoreApplication::exit(1);
            return;
        }
        name->setText(mImportPath);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
        mTimer.start();
        QApplication::sendEvent(name, &press);
        QApplication::sendEvent(name, &release);
    }

    TFormPrincipal &mWindow;
    bool mWaitForRows;
    QString mImportPath;
    bool mImporting = false;
    bool mReported = false;
    QElapsedTimer mTimer;
};

} // namespace

namespace PaintProbe {

void installIfAsked(TFormPrincipal &window, bool withStartupFile)
{
    const QString mode = qEnvironmentVariable("QUIRVODEX_PAINT_PROBE");
    if (mode.isEmpty())
        return;
    if (mode.startsWith(QLatin1String("import=")))
        new Probe(window, false, mode.mid(7));
    else
        new Probe(window, withStartupFile, QString());
}

} // namespace PaintProbe
