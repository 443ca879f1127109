// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QIODevice>
#include <QString>

#include <functional>

#include <sys/types.h>

// A file that is written in full or not at all: the bytes go to a new file
// in the same folder, and only when every byte was written and has reached
// the disk does that file take the place of the old one. A failure at any
// point (a short write, a full disk, a size limit, a failing sync or close)
// leaves the old file as it was and no cut-short file behind.
//
// The temporary file has a short name of its own, so a file whose name is
// already as long as the system allows can still be saved. The name tells
// which file it stands in for (".qdx", 16 hex digits of a digest of that
// file's name, "-", 6 random letters or digits, ".tmp"), and the file is
// locked for as long as its save runs: a save that was killed leaves a file
// that can be told apart from the saves of other files and from a save
// still under way (see removeLeftovers). An existing file
// keeps its permissions, and one that may not be written is not replaced; a
// new one gets newFileMode (less the umask). A path
// that names a symbolic link writes the file it points to; one that names
// anything but a regular file (a folder, a pipe, a device) is refused.
//
// The program's own files (the settings, the QSOs waiting for the link) are
// written with RefuseLinks: a path that is a symbolic link is refused, so a
// link planted in their folder never makes the program replace another
// file. With OwnerMode the file gets newFileMode on every save, whatever
// the old one had (and whatever the umask).
//
// Writes go straight to the file, unbuffered, so every failure is seen by
// the write that met it. The device may be sought (a writer may fill the
// file out of order).
class SafeFile : public QIODevice
{
    Q_OBJECT
public:
    struct Result
    {
        bool ok = false;
        QString error; // why it failed, a Spanish sentence
        explicit operator bool() const { return ok; }
    };

    enum Option { NoOption = 0, RefuseLinks = 1, OwnerMode = 2 };
    Q_DECLARE_FLAGS(Options, Option)

    explicit SafeFile(const QString &path, mode_t newFileMode = 0666, Options options = NoOption);
    // An uncommitted file is removed.
    ~SafeFile() override;

    // Creates the temporary file; only QIODevice::WriteOnly is accepted.
    bool open(OpenMode mode = WriteOnly) override;
    // Puts the written file in place of the old one. False, with the reason
    // in errorString(), when anything went wrong since open(); the temporary
    // file is then removed.
    bool commit();
    // Drops what was written.
    void cancel();

    bool isSequential() const override { return false; }
    qint64 size() const override { return mSize; }

    // The path the file will have once committed (a link's target).
    QString targetPath() const { return mTarget; }

    // The whole cycle: open, fill (false when it could not produce the
    // contents) and commit.
    static Result write(const QString &path, const std::function<bool(QIODevice &)> &fill,
                        mode_t newFileMode = 0666, Options options = NoOption);
    static Result write(const QString &path, QByteArrayView bytes, mode_t newFileMode = 0666,
                        Options options = NoOption);

    // Removes what killed saves of path left in its folder: the temporary
    // files named for path that are regular files of this user, that no
    // save holds locked and that were last written longer ago than
    // leftoverAge(), so that a save still under way in another copy of the
    // program is never touched. Nothing else is removed. Each save of path
    // does this first.
    static void removeLeftovers(const QString &path);
    // Far longer than a running save leaves its file unwritten.
    static constexpr int leftoverAge() { return 5 * 60; }

    // Text for a path that is there but is no regular file.
    static QString notRegularText() { return QStringLiteral("No es un archivo normal."); }
    // Text for a path that is a symbolic link where none is taken.
    static QString linkText() { return QStringLiteral("Es un enlace simbólico, no un archivo normal."); }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 length) override;

private:
    bool fail(int errorNumber);
    bool fail(const QString &reason);
    void removeTemporary();

    QString mPath;
    QString mTarget;
    QByteArray mTemporary; // encoded name, empty when there is none
    mode_t mNewFileMode;
    Options mOptions;
    int mFd = -1;
    qint64 mSize = 0;
    bool mFailed = false;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(SafeFile::Options)
