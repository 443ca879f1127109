// SPDX-License-Identifier: GPL-3.0-or-later
#include "InputFile.h"

#include "SafeFile.h"
#include "SystemErrors.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace InputFile {

// Opens regular files through POSIX calls and reads them whole up to a byte limit. read gets its
// descriptor from openRegular, which checks the type on the open descriptor, so the file checked
// is the file read. On success the caller of openRegular owns the descriptor and must close it; on
// failure it gets -1 and an error text.
int openRegular(const QString &path, QString *error, qint64 *size)
{
    const QByteArray name = QFile::encodeName(path);
    // Opening a pipe for reading waits for a writer; without blocking the
    // open returns at once and the check below refuses it.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *error = SystemErrors::text(errno);
        return -1;
    }
    struct stat st {};
    // errno is turned into text before close, which could overwrite it.
    if (::fstat(fd, &st) != 0) {
        *error = SystemErrors::text(errno);
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        *error = SafeFile::notRegularText();
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    *size = std::max<qint64>(st.st_size, 0);
    return fd;
}

Result read(const QString &path, qint64 maxBytes, Oversize oversize)
{
    Result result;
    qint64 size = 0;
    const int fd = openRegular(path, &result.error, &size);
    if (fd < 0)
        return result;
    // Refused before any reading: bytes and error both stay empty, and truncated alone tells the
    // caller.
    if (oversize == Oversize::Refuse && size > maxBytes) {
        result.truncated = true;
        ::close(fd);
        return result;
    }

    // Running out of memory becomes an error text, and the close below is still reached.
    try {
        // The size is only a hint: the file may grow or shrink while read.
        QByteArray bytes;
        bytes.reserve(qsizetype(std::min<qint64>(size, maxBytes)));
        char buffer[64 * 1024];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                result.error = SystemErrors::text(errno);
                break;
            }
            if (n == 0)
                break;
            // With a limit of 100000 and 65536 bytes held, room is 34464; a longer read is cut to
            // that and marked truncated. A file of exactly the limit ends with a read of 0,
            // unmarked.
            const qint64 room = maxBytes - bytes.size();
            bytes.append(buffer, qsizetype(std::min<qint64>(n, room)));
            if (n > room) {
                result.truncated = true;
                break;
            }
        }
        // After a read error the part already read is dropped.
        if (result.error.isEmpty())
            result.bytes = std::move(bytes);
    } catch (const std::bad_alloc &) {
        result.error = SystemErrors::text(ENOMEM);
    }
    ::close(fd);
    return result;
}

bool isRegularFile(const QString &path)
{
    struct stat st {};
    // stat follows symbolic links; a path it cannot examine counts as not regular.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace InputFile
