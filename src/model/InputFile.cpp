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

Result read(const QString &path, qint64 maxBytes, Oversize oversize)
{
    Result result;
    const QByteArray name = QFile::encodeName(path);
    // Opening a pipe for reading waits for a writer; without blocking the
    // open returns at once and the check below refuses it.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        result.error = SystemErrors::text(errno);
        return result;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        result.error = SystemErrors::text(errno);
        ::close(fd);
        return result;
    }
    if (!S_ISREG(st.st_mode)) {
        result.error = SafeFile::notRegularText();
        ::close(fd);
        return result;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (oversize == Oversize::Refuse && st.st_size > maxBytes) {
        result.truncated = true;
        ::close(fd);
        return result;
    }

    try {
        // The size is only a hint: the file may grow or shrink while read.
        QByteArray bytes;
        bytes.reserve(qsizetype(std::min<qint64>(std::max<qint64>(st.st_size, 0), maxBytes)));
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
            const qint64 room = maxBytes - bytes.size();
            bytes.append(buffer, qsizetype(std::min<qint64>(n, room)));
            if (n > room) {
                result.truncated = true;
                break;
            }
        }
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
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace InputFile
