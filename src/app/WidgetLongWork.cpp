// SPDX-License-Identifier: GPL-3.0-or-later
#include "WidgetLongWork.h"

#include "model/CommonTexts.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QProgressDialog>
#include <QShortcut>
#include <QThread>
#include <QTimer>

#include <exception>
#include <utility>

namespace {

bool isTyping(QEvent::Type type)
{
    return type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::InputMethod;
}

bool isClick(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

// Where a held key goes: the focus widget of the window it was typed into,
// as it stands now (the command may have moved the focus); the widget it was
// typed into when that window has none; else the application's focus widget.
QWidget *keyTarget(QObject *receiver)
{
    if (auto *widget = qobject_cast<QWidget *>(receiver)) {
        QWidget *window = widget->window();
        if (window->isVisible()) {
            if (QWidget *focus = window->focusWidget())
                return focus;
            return widget;
        }
    }
    return QApplication::focusWidget();
}

} // namespace

WidgetLongWork::WidgetLongWork(QObject *parent)
    : QObject(parent)
{
}

WidgetLongWork::~WidgetLongWork()
{
    if (mFiltering)
        qApp->removeEventFilter(this);
    if (mOverrideCursor)
        QGuiApplication::restoreOverrideCursor();
}

QProgressDialog *WidgetLongWork::progressWindow() const
{
    return mProgress.data();
}

void WidgetLongWork::run(QWidget *parent, const QString &label, const std::function<void()> &work)
{
    // Work that a timer starts while other work runs is run at once: the
    // window waits for the first anyway.
    if (mWorking) {
        work();
        return;
    }
    mWorking = true;
    if (mHeld.empty())
        mModalAtStart = QApplication::activeModalWidget();
    updateFilter();

    std::exception_ptr failure;
    QEventLoop loop;
    QThread *thread = QThread::create([&work, &failure] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    });
    // Queued: the loop ends once it has handed out what came before.
    connect(thread, &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);

    QPointer<QWidget> owner(parent);
    QTimer delay;
    delay.setSingleShot(true);
    connect(&delay, &QTimer::timeout, this, [this, owner, label] { showProgress(owner, label); });
    if (mProgressDelay <= 0)
        showProgress(owner, label);
    else
        delay.start(mProgressDelay);
    // Posted before the thread starts, so it comes before the end of the work.
    QMetaObject::invokeMethod(
        this, [this] {
            if (mWorking)
                emit working();
        },
        Qt::QueuedConnection);

    thread->start();
    loop.exec();
    // The loop may have been ended from outside (the program quits): the
    // result is needed all the same.
    thread->wait();
    delete thread;
    delay.stop();
    mWorking = false;
    // The command goes on to show what was read; the progress window stays
    // over the grid until the window paints again, instead of leaving the
    // picture of itself behind.
    if (mProgress)
        QTimer::singleShot(0, this, [this] {
            if (!mWorking)
                closeProgress();
        });
    if (!mHeld.empty())
        scheduleReplay();
    updateFilter();
    if (failure)
        std::rethrow_exception(failure);
}

void WidgetLongWork::showProgress(QWidget *parent, const QString &label)
{
    if (!mWorking)
        return;
    if (mProgress) {
        // Still up from the work before.
        mProgress->setLabelText(label);
        emit progressShown(label);
        return;
    }
    auto *dialog = new QProgressDialog(label, QString(), 0, 0, parent,
                                       Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    dialog->setObjectName(QStringLiteral("ProgresoTrabajo"));
    dialog->setWindowTitle(CommonTexts::title);
    dialog->setCancelButton(nullptr);
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    dialog->setMinimumDuration(0);
    // The keys stay with the window they were typed into.
    dialog->setAttribute(Qt::WA_ShowWithoutActivating);
    dialog->setFocusPolicy(Qt::NoFocus);
    dialog->show();
    mProgress = dialog;
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    mOverrideCursor = true;
    emit progressShown(label);
}

void WidgetLongWork::closeProgress()
{
    delete mProgress.data();
    if (mOverrideCursor) {
        QGuiApplication::restoreOverrideCursor();
        mOverrideCursor = false;
    }
}

bool WidgetLongWork::inputForCommandWindows() const
{
    QWidget *modal = QApplication::activeModalWidget();
    return !modal || modal == mModalAtStart;
}

void WidgetLongWork::updateFilter()
{
    const bool wanted = mWorking || !mHeld.empty();
    if (wanted == mFiltering)
        return;
    mFiltering = wanted;
    if (wanted)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

void WidgetLongWork::hold(QObject *receiver, QEvent *event)
{
    mHeld.push_back({receiver, std::unique_ptr<QEvent>(event->clone())});
    event->accept();
}

bool WidgetLongWork::eventFilter(QObject *watched, QEvent *event)
{
    // What is handed on here goes its way (a key may pass on to the
    // field's parents); keys typed meanwhile are held as ever.
    if (event == mSending)
        return false;
    const QEvent::Type type = event->type();
    if (!mWorking) {
        // The work has ended and keys wait: once no box of the command is
        // open any more they go first, then whatever comes now.
        if (type == QEvent::Hide && watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow())
            scheduleReplay();
        else if ((isTyping(type) || type == QEvent::Shortcut || isClick(type)) && inputForCommandWindows())
            replayHeldInput();
        return false;
    }
    if (!inputForCommandWindows())
        return false; // a box opened meanwhile takes its own input
    if (type == QEvent::Shortcut) {
        hold(watched, event);
        return true;
    }
    if (!watched->isWidgetType())
        return false;
    if (isTyping(type)) {
        hold(watched, event);
        return true;
    }
    if (isClick(type)) {
        event->accept();
        return true;
    }
    if (type == QEvent::Close && event->spontaneous() && static_cast<QWidget *>(watched)->isWindow()) {
        // The close box: the window closes (with its questions) after the work.
        mHeld.push_back({watched, std::unique_ptr<QEvent>(event->clone())});
        event->ignore();
        return true;
    }
    return false;
}

void WidgetLongWork::scheduleReplay()
{
    if (mReplayScheduled)
        return;
    mReplayScheduled = true;
    QTimer::singleShot(0, this, [this] {
        mReplayScheduled = false;
        replayHeldInput();
    });
}

void WidgetLongWork::send(QObject *receiver, QEvent *event)
{
    QEvent *outer = std::exchange(mSending, event);
    event->accept();
    QCoreApplication::sendEvent(receiver, event);
    mSending = outer;
}

void WidgetLongWork::replayHeldInput()
{
    if (mWorking || mReplaying || mHeld.empty() || !inputForCommandWindows())
        return;
    std::vector<Held> held;
    held.swap(mHeld);
    mReplaying = true;
    for (Held &item : held) {
        QObject *receiver = item.receiver.data();
        QEvent *event = item.event.get();
        if (event->type() == QEvent::Shortcut) {
            auto *action = qobject_cast<QAction *>(receiver);
            auto *shortcut = qobject_cast<QShortcut *>(receiver);
            if (!receiver || (action && !action->isEnabled()) || (shortcut && !shortcut->isEnabled()))
                continue;
            send(receiver, event);
        } else if (event->type() == QEvent::Close) {
            if (auto *window = qobject_cast<QWidget *>(receiver))
                window->close();
        } else if (QWidget *target = keyTarget(receiver)) {
            send(target, event);
        }
    }
    mReplaying = false;
    // Keys held by work that a replayed key started wait for their own turn.
    updateFilter();
}
