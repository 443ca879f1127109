#include "SafeFile.h"

#include "SystemErrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// ".qdx" + 6 characters + ".tmp": 14 bytes whatever the length of the name
// it stands in for.
QByteArray temporaryName(const QByteArray &folder)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray name = folder + "/.qdx";
    for (int i = 0; i < 6; ++i)
        name += letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)];
    return name + ".tmp";
}

void syncFolder(const QByteArray &folder)
{
    // Makes the new name itself durable; some file systems cannot sync a
    // folder, which costs nothing but that.
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

SafeFile::SafeFile(const QString &path, mode_t newFileMode)
    : mPath(path)
    , mTarget(path)
    , mNewFileMode(newFileMode)
{
}

SafeFile::~SafeFile()
{
    cancel();
}

bool SafeFile::fail(int errorNumber)
{
    return fail(SystemErrors::text(errorNumber));
}

bool SafeFile::fail(const QString &reason)
{
    // The first failure is the one that explains the others.
    if (!mFailed) {
        mFailed = true;
        setErrorString(reason);
    }
    return false;
}

void SafeFile::removeTemporary()
{
    if (mFd >= 0) {
        ::close(mFd);
        mFd = -1;
    }
    if (!mTemporary.isEmpty()) {
        ::unlink(mTemporary.constData());
        mTemporary.clear();
    }
}

bool SafeFile::open(OpenMode mode)
{
    if (isOpen() || (mode & ~(WriteOnly | Unbuffered | Truncate)) || !(mode & WriteOnly))
        return fail(EINVAL);
    mFailed = false;
    mSize = 0;

    // Write through a symbolic link to the file it names.
    QFileInfo info(mPath);
    mTarget = info.isSymLink() ? info.symLinkTarget() : info.absoluteFilePath();
    const QByteArray target = QFile::encodeName(mTarget);

    struct stat old {};
    const bool exists = ::stat(target.constData(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode))
        return fail(notRegularText());
    if (!exists && errno != ENOENT)
        return fail(errno);
    // A file its owner made read-only is not replaced behind his back.
    if (exists && ::access(target.constData(), W_OK) != 0)
        return fail(errno);

    const QByteArray folder = QFile::encodeName(QFileInfo(mTarget).absolutePath());
    for (int attempt = 0; attempt < 100 && mFd < 0; ++attempt) {
        const QByteArray name = temporaryName(folder);
        mFd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, exists ? 0600 : mNewFileMode);
        if (mFd >= 0)
            mTemporary = name;
        else if (errno != EEXIST)
            return fail(errno);
    }
    if (mFd < 0)
        return fail(EEXIST);

    if (exists) {
        // The new file takes the old one's place with its permissions and,
        // where allowed, its owner.
        ::fchmod(mFd, old.st_mode & 07777);
        if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
            if (::fchown(mFd, old.st_uid, old.st_gid) != 0) {
                // Not allowed for an ordinary user; the file stays theirs.
            }
        }
    }
    return QIODevice::open(WriteOnly | Unbuffered);
}

qint64 SafeFile::writeData(const char *data, qint64 length)
{
    if (mFd < 0 || mFailed)
        return -1;
    qint64 at = pos();
    qint64 left = length;
    while (left > 0) {
        const ssize_t n = ::pwrite(mFd, data, size_t(left), off_t(at));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(errno);
            return -1;
        }
        if (n == 0) {
            fail(EIO);
            return -1;
        }
        data += n;
        left -= n;
        at += n;
    }
    mSize = std::max(mSize, at);
    return length;
}

bool SafeFile::commit()
{
    if (!isOpen() || mFd < 0) {
        fail(EINVAL);
        removeTemporary();
        return false;
    }
    QIODevice::close();
    if (mFailed) {
        removeTemporary();
        return false;
    }
    // Every byte on the disk before the new file is given the name: a crash
    // or a full disk later must not leave a named file with holes in it.
    if (::fsync(mFd) != 0) {
        fail(errno);
        removeTemporary();
        return false;
    }
    const int fd = mFd;
    mFd = -1;
    if (::close(fd) != 0) {
        fail(errno);
        removeTemporary();
        return false;
    }
    const QByteArray target = QFile::encodeName(mTarget);
    if (::rename(mTemporary.constData(), target.constData()) != 0) {
        fail(errno);
        removeTemporary();
        return false;
    }
    mTemporary.clear();
    syncFolder(QFile::encodeName(QFileInfo(mTarget).absolutePath()));
    return true;
}

void SafeFile::cancel()
{
    if (isOpen())
        QIODevice::close();
    removeTemporary();
}

SafeFile::Result SafeFile::write(const QString &path, const std::function<bool(QIODevice &)> &fill,
                                 mode_t newFileMode)
{
    Result result;
    SafeFile file(path, newFileMode);
    if (!file.open()) {
        result.error = file.errorString();
        return result;
    }
    if (!fill(file)) {
        // A failed write gives its own reason; otherwise the contents
        // could not be made.
        result.error = file.mFailed ? file.errorString()
                                    : QStringLiteral("No se ha podido preparar el contenido del archivo.");
        file.cancel();
        return result;
    }
    if (!file.commit()) {
        result.error = file.errorString();
        return result;
    }
    result.ok = true;
    return result;
}

SafeFile::Result SafeFile::write(const QString &path, QByteArrayView bytes, mode_t newFileMode)
{
    return write(
        path, [bytes](QIODevice &device) { return device.write(bytes.data(), bytes.size()) == bytes.size(); },
        newFileMode);
}
