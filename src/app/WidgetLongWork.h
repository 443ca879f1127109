// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/LongWork.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

class QEvent;
class QProgressDialog;

// The window's LongWork. The work runs on a thread of its own while the
// window's thread goes on painting (no picture of a closed file dialog stays
// over the grid). Work that is still running after progressDelay()
// milliseconds shows a progress window with its label; shorter work shows
// nothing. The progress window stays until the command has ended (it is
// closed once the window's thread is free to paint the log in its place).
//
// While the work runs, the keys the user types (and the command shortcuts)
// are held back and handed, in the order typed, to the window's focus widget
// once the command has ended: they reach the entry field after the log has
// been read, not a table that is being replaced. Clicks on the windows are
// dropped meanwhile, and closing the main window waits until the work has
// ended. A message box that the command opens afterwards gets the keys typed
// into it; the held ones follow once it has closed.
class WidgetLongWork : public QObject, public LongWork
{
    Q_OBJECT
public:
    static constexpr int defaultProgressDelay = 100;

    explicit WidgetLongWork(QObject *parent = nullptr);
    ~WidgetLongWork() override;

    void run(QWidget *parent, const QString &label, const std::function<void()> &work) override;

    // Milliseconds of work before the progress window shows; 0 shows it as
    // soon as the work starts.
    void setProgressDelay(int ms) { mProgressDelay = ms; }
    int progressDelay() const { return mProgressDelay; }

    bool isWorking() const { return mWorking; }
    // The progress window while it shows, else null.
    QProgressDialog *progressWindow() const;
    // Input held back and not yet handed on.
    int heldInput() const { return int(mHeld.size()); }

signals:
    // Emitted once on the window's thread while the work runs, after the
    // progress window was shown when the delay is 0.
    void working();
    // The progress window has been shown with label.
    void progressShown(const QString &label);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Held {
        QPointer<QObject> receiver;
        std::unique_ptr<QEvent> event;
    };

    void showProgress(QWidget *parent, const QString &label);
    void closeProgress();
    // Whether input goes to the windows of the command (no box opened since
    // the work began): only that input is held back.
    bool inputForCommandWindows() const;
    void hold(QObject *receiver, QEvent *event);
    void scheduleReplay();
    void send(QObject *receiver, QEvent *event);
    // Hands the held input on, unless a box of the command is still open.
    void replayHeldInput();
    void updateFilter();

    int mProgressDelay = defaultProgressDelay;
    bool mWorking = false;
    bool mReplaying = false;
    // The held event being handed on.
    QEvent *mSending = nullptr;
    bool mReplayScheduled = false;
    bool mFiltering = false;
    bool mOverrideCursor = false;
    // The modal window that was active when the work began (null: none).
    QPointer<QWidget> mModalAtStart;
    QPointer<QProgressDialog> mProgress;
    std::vector<Held> mHeld;
};
