// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/SafeFile.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>

#include <sys/time.h>

// Saves that never finish, made by a child copy of the test program, so
// that the temporary files they leave are the program's own:
//  - killed: the child is killed in the middle of a save of path, which
//    leaves what a crash or a power cut leaves;
//  - running: the child stays in the middle of a save of path until
//    stopped, as another copy of the program saving the same log would.
// A suite that uses them calls UnfinishedSave::runChild(argc, argv) first
// thing in main().
namespace UnfinishedSave {

inline const char *killedOption() { return "--killed-save"; }
inline const char *runningOption() { return "--running-save"; }

// In the child: does the save the option asks for. -1 when argv asks for
// no save.
inline int runChild(int argc, char **argv)
{
    if (argc != 3)
        return -1;
    const bool kill = std::strcmp(argv[1], killedOption()) == 0;
    if (!kill && std::strcmp(argv[1], runningOption()) != 0)
        return -1;
    SafeFile file(QString::fromLocal8Bit(argv[2]));
    QIODevice &device = file;
    if (!file.open() || device.write(QByteArray(64 * 1024, 'k')) != 64 * 1024)
        return 1;
    if (kill)
        std::raise(SIGKILL); // no clean-up runs
    std::printf("saving\n");
    std::fflush(stdout);
    // Until the parent closes the input.
    char c = 0;
    while (std::fread(&c, 1, 1, stdin) == 1) {
    }
    file.cancel();
    return 0;
}

// The temporary files in folder, by name: the entries that are neither in
// before nor the log itself.
inline QStringList newEntries(const QString &folder, const QStringList &before)
{
    QStringList out;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!before.contains(name))
            out << name;
    }
    return out;
}

inline QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// A save of path killed half-way; returns the name of the file it left.
inline QString killed(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    const QStringList before = entries(folder);
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(killedOption()), path});
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::CrashExit)
        return {};
    const QStringList left = newEntries(folder, before);
    return left.size() == 1 ? left.first() : QString();
}

// A save of path under way in a child, until the object is destroyed.
class Running
{
public:
    explicit Running(const QString &path)
    {
        const QString folder = QFileInfo(path).absolutePath();
        const QStringList before = entries(folder);
        mChild = std::make_unique<QProcess>();
        mChild->start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(runningOption()), path});
        while (mChild->state() != QProcess::NotRunning && !mChild->canReadLine())
            mChild->waitForReadyRead(-1);
        if (mChild->readLine().trimmed() == "saving") {
            const QStringList left = newEntries(folder, before);
            if (left.size() == 1)
                mName = left.first();
        }
    }
    ~Running()
    {
        mChild->closeWriteChannel();
        mChild->waitForFinished(-1);
    }
    Running(const Running &) = delete;
    Running &operator=(const Running &) = delete;

    // The temporary file of the save; empty when it could not be started.
    QString name() const { return mName; }

private:
    std::unique_ptr<QProcess> mChild;
    QString mName;
};

// Makes the file look last written seconds ago.
inline bool age(const QString &path, int seconds)
{
    timeval now {};
    ::gettimeofday(&now, nullptr);
    timeval times[2] = {now, now};
    times[0].tv_sec -= seconds;
    times[1].tv_sec -= seconds;
    return ::utimes(QFile::encodeName(path).constData(), times) == 0;
}

} // namespace UnfinishedSave
