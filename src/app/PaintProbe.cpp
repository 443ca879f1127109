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

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

class Probe : public QObject
{
public:
    Probe(TFormPrincipal &window, bool withFile, QString importPath, int adds = 0)
        : QObject(&window)
        , mWindow(window)
        , mWaitForRows(withFile)
        , mImportPath(std::move(importPath))
        , mAdds(adds)
    {
        window.Tabla->viewport()->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && mAdding && mTimer.isValid()
            && mWindow.logTable()->qsoCount() == mRowsBeforeAdd + 1) {
            // The paint with the new QSO; ready once it reached the screen.
            mRowsBeforeAdd = -1;
            QMetaObject::invokeMethod(this, [this] { addPainted(); }, Qt::QueuedConnection);
        }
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
        if (mAdds > 0 && !mAdding) {
            mAdding = true;
            mReported = true;
            QTimer::singleShot(0, this, [this] { typeQso(); });
            return;
        }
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

    void typeQso()
    {
        QLineEdit *qrz = mWindow.EditQrz;
        qrz->setFocus();
        qrz->setText(QStringLiteral("30ZZ%1").arg(mAddMs.size() + 1));
        mRowsBeforeAdd = mWindow.logTable()->qsoCount();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
        mTimer.start();
        QApplication::sendEvent(qrz, &press);
        QApplication::sendEvent(qrz, &release);
        mWindow.Tabla->viewport()->update();
    }

    void addPainted()
    {
        mAddMs.push_back(double(mTimer.nsecsElapsed()) / 1e6);
        mTimer.invalidate();
        if (int(mAddMs.size()) < mAdds) {
            QTimer::singleShot(1000, this, [this] { typeQso(); });
            return;
        }
        std::vector<double> sorted = mAddMs;
        std::sort(sorted.begin(), sorted.end());
        std::printf("painted %d %.3f\n", mWindow.logTable()->qsoCount(), sorted[sorted.size() / 2]);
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
    int mAdds = 0;
    bool mAdding = false;
    int mRowsBeforeAdd = -1;
    std::vector<double> mAddMs;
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
    else if (mode.startsWith(QLatin1String("add=")))
        new Probe(window, withStartupFile, QString(), std::max(1, mode.mid(4).toInt()));
    else
        new Probe(window, withStartupFile, QString());
}

} // namespace PaintProbe
