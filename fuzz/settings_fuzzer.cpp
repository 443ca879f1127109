// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: the settings file. Any bytes in it give settings the
// program runs on (or a refusal), and what the program writes back reads
// again without a problem.
#include "model/AppSettings.h"
#include "server/ServerSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("quirvodex.ini"));
    for (const QString &name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System))
        QFile::remove(dir.filePath(name));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return 0;
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    file.close();

    {
        AppSettings settings(path);
        if (settings.refused())
            return 0;
        ServerSettings::writeMissingDefaults(settings);
        const ServerConfig config = ServerConfig::read(settings);
        if (config.club.connectTimeout <= 0 || config.club.readTimeout <= 0 || config.community.port <= 0)
            std::abort();
        (void)settings.codePage();
        (void)settings.text(AppSettings::columnWidthsKey());
    }
    // Once written by the program, the file is a settings file.
    const AppSettings again(path);
    if (again.refused() || !again.problem().isEmpty())
        std::abort();
    return 0;
}
