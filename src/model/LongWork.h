// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

class QWidget;

// The way a command runs what may take long: reading a log or an ADIF file,
// writing an export. The window's implementation runs the work on another
// thread and keeps the window painting meanwhile, shows a progress window
// once the work has taken a moment, and holds back what the user types until
// the work has ended, so that no key is lost and none acts on a log that is
// half read.
//
// The work may therefore run on another thread: it touches nothing that the
// window's thread uses (no widget, no LogTable, no LogDocument, no session),
// takes its inputs by value and hands back its result. Everything before and
// after it runs on the caller's thread as before. An exception the work
// throws comes out of run() on the caller's thread.
class LongWork
{
public:
    virtual ~LongWork() = default;

    // Runs work and returns once it has ended. parent: the window the
    // command belongs to; label: what the user waits for, in Spanish
    // ("Abriendo el log...").
    virtual void run(QWidget *parent, const QString &label, const std::function<void()> &work) = 0;

    // run() for work that gives a result.
    template<typename Work>
    std::invoke_result_t<Work &> compute(QWidget *parent, const QString &label, Work work)
    {
        using Result = std::invoke_result_t<Work &>;
        std::optional<Result> result;
        run(parent, label, [&] { result.emplace(work()); });
        return std::move(*result);
    }

    // Runs the work at once on the calling thread: for tools and for tests
    // of commands that need no window.
    static LongWork &direct();

private:
    class Direct;
};

class LongWork::Direct : public LongWork
{
public:
    void run(QWidget *, const QString &, const std::function<void()> &work) override { work(); }
};

inline LongWork &LongWork::direct()
{
    static Direct instance;
    return instance;
}
