// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <csignal>

#include <sys/resource.h>

// A disk with little room left, for as long as the object lives: no file of
// this process may grow past the given size, so a write that would meet a
// full disk fails the same way (part written, then an error). Only the soft
// limit is lowered, which any user may do and undo, so it works on every
// Linux machine without mounting anything.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // Without this the limit would end the process with SIGXFSZ.
        mOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        mOk = ::getrlimit(RLIMIT_FSIZE, &mSaved) == 0;
        rlimit small = mSaved;
        small.rlim_cur = bytes;
        mOk = mOk && ::setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &mSaved);
        std::signal(SIGXFSZ, mOldHandler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    // The limit is in force; a test must fail, not pass, when it is not.
    bool ok() const { return mOk; }

private:
    rlimit mSaved{};
    void (*mOldHandler)(int) = nullptr;
    bool mOk = false;
};
