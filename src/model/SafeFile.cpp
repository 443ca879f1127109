// SPDX-License-Identifier: GPL-3.0-or-later
#include "SafeFile.h"

#include "SystemErrors.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qsizetype kRandomLetters = 6;

// The start of every temporary name made for the file named fileName (its
// last path component, encoded): ".qdx" and 16 hex digits of a digest of
// the name, then "-". Temporary files of other files in the same folder
// start otherwise.
QByteArray temporaryPrefix(const QByteArray &fileName)
{
    const QByteArray digest = QCryptographicHash::hash(fileName, QCryptographicHash::Sha256);
    return ".qdx" + digest.left(8).toHex() + '-';
}

// The prefix, 6 random letters or digits and ".tmp": 31 bytes whatever the
// length of the name it stands in for.
QByteArray temporaryName(const QByteArray &folder, const QByteArray &prefix)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray name = folder + '/' + prefix;
    for (int i = 0; i < kRandomLetters; ++i)
        name += letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)];
    return name + ".tmp";
}

bool isTemporaryName(QByteArrayView name, const QByteArray &prefix)
{
    if (name.size() != prefix.size() + kRandomLetters + 4 || !name.startsWith(prefix) || !name.endsWith(".tmp"))
        return false;
    for (const char c : name.sliced(prefix.size(), kRandomLetters)) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

// The file a path writes: a symbolic link's target.
QString targetOf(const QString &path)
{
    const QFileInfo info(path);
    return info.isSymLink() ? info.symLinkTarget() : info.absoluteFilePath();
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

SafeFile::SafeFile(const QString &path, mode_t newFileMode, Options options)
    : mPath(path)
    , mTarget(path)
    , mNewFileMode(newFileMode)
    , mOptions(options)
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
    // The name goes while the file is still locked, so that no clean-up
    // takes it for a leftover in between.
    if (!mTemporary.isEmpty()) {
        ::unlink(mTemporary.constData());
        mTemporary.clear();
    }
    if (mFd >= 0) {
        ::close(mFd);
        mFd = -1;
    }
}

void SafeFile::removeLeftovers(const QString &path)
{
    const QFileInfo target(targetOf(path));
    const QByteArray prefix = temporaryPrefix(QFile::encodeName(target.fileName()));
    DIR *folder = ::opendir(QFile::encodeName(target.absolutePath()).constData());
    if (!folder)
        return;
    const int folderFd = ::dirfd(folder);
    const uid_t me = ::geteuid();
    while (const dirent *entry = ::readdir(folder)) {
        if (!isTemporaryName(QByteArrayView(entry->d_name), prefix))
            continue;
        // Not through a link, and no other kind of file.
        const int fd = ::openat(folderFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat file {};
        struct stat named {};
        // A save under way holds the lock, and a save that has just made
        // its file (and not yet locked it) made it now.
        if (::fstat(fd, &file) == 0 && S_ISREG(file.st_mode) && file.st_uid == me
            && std::time(nullptr) - file.st_mtime > leftoverAge() && ::flock(fd, LOCK_EX | LOCK_NB) == 0
            && ::fstatat(folderFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == file.st_dev
            && named.st_ino == file.st_ino) {
            ::unlinkat(folderFd, entry->d_name, 0);
        }
        ::close(fd);
    }
    ::closedir(folder);
}

bool SafeFile::open(OpenMode mode)
{
    if (isOpen() || (mode & ~(WriteOnly | Unbuffered | Truncate)) || !(mode & WriteOnly))
        return fail(EINVAL);
    mFailed = false;
    mSize = 0;

    struct stat old {};
    if (mOptions & RefuseLinks) {
        // The rename below replaces a link planted after this check, never
        // the file it names; the check is there to say so instead.
        mTarget = QFileInfo(mPath).absoluteFilePath();
        if (::lstat(QFile::encodeName(mTarget).constData(), &old) == 0 && S_ISLNK(old.st_mode))
            return fail(linkText());
    } else {
        // Write through a symbolic link to the file it names.
        mTarget = targetOf(mPath);
    }
    const QByteArray target = QFile::encodeName(mTarget);

    const bool exists = ::stat(target.constData(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode))
        return fail(notRegularText());
    if (!exists && errno != ENOENT)
        return fail(errno);
    // A file its owner made read-only is not replaced behind his back.
    if (exists && ::access(target.constData(), W_OK) != 0)
        return fail(errno);

    // What earlier saves of this file left when they were killed goes
    // first: it may be the room this save needs.
    removeLeftovers(mTarget);

    const QFileInfo targetInfo(mTarget);
    const QByteArray folder = QFile::encodeName(targetInfo.absolutePath());
    const QByteArray prefix = temporaryPrefix(QFile::encodeName(targetInfo.fileName()));
    for (int attempt = 0; attempt < 100 && mFd < 0; ++attempt) {
        const QByteArray name = temporaryName(folder, prefix);
        mFd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                     exists || (mOptions & OwnerMode) ? 0600 : mNewFileMode);
        if (mFd >= 0)
            mTemporary = name;
        else if (errno != EEXIST)
            return fail(errno);
    }
    if (mFd < 0)
        return fail(EEXIST);
    // Held until the file has its name or is gone: a file system without
    // locks only keeps its leftovers.
    ::flock(mFd, LOCK_EX | LOCK_NB);

    if (mOptions & OwnerMode) {
        // Whatever the old file had or anyone changed it to.
        if (::fchmod(mFd, mNewFileMode & 07777) != 0)
            return fail(errno);
    } else if (exists) {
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
    // Closing reports what a network file system could not write; a copy
    // of the descriptor keeps the file locked until it has its name.
    const int lockFd = ::dup(mFd);
    const int fd = mFd;
    mFd = lockFd;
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
    if (mFd >= 0) {
        ::close(mFd);
        mFd = -1;
    }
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
                                 mode_t newFileMode, Options options)
{
    Result result;
    SafeFile file(path, newFileMode, options);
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

SafeFile::Result SafeFile::write(const QString &path, QByteArrayView bytes, mode_t newFileMode, Options options)
{
    return write(
        path, [bytes](QIODevice &device) { return device.write(bytes.data(), bytes.size()) == bytes.size(); },
        newFileMode, options);
}
