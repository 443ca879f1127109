#include "AppSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {
const QString kSettingsOption = QStringLiteral("--settings=");
}

AppSettings::AppSettings(const QString &path)
    : mSettings(std::make_unique<QSettings>(path, QSettings::IniFormat))
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!QFileInfo::exists(path)) {
        // Write the defaults once so that the user finds every key to edit.
        mSettings->setValue(QStringLiteral("general/installFolder"), QString());
        mSettings->setValue(QStringLiteral("general/codePage"), QStringLiteral("windows-1252"));
        mSettings->sync();
    }
    restrictPermissions();
}

AppSettings::~AppSettings() = default;

QString AppSettings::pathFor(const QStringList &arguments)
{
    for (const QString &arg : arguments) {
        if (arg.startsWith(kSettingsOption))
            return arg.mid(kSettingsOption.size());
    }
    const QString env = qEnvironmentVariable("QUIRVODEX_SETTINGS");
    if (!env.isEmpty())
        return env;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/quirvodex/quirvodex.ini");
}

QStringList AppSettings::positionalArguments(const QStringList &arguments)
{
    QStringList out;
    for (const QString &arg : arguments) {
        if (!arg.startsWith(kSettingsOption))
            out << arg;
    }
    return out;
}

QString AppSettings::path() const
{
    return mSettings->fileName();
}

QVariant AppSettings::value(const QString &key, const QVariant &defaultValue) const
{
    return mSettings->value(key, defaultValue);
}

void AppSettings::setValue(const QString &key, const QVariant &value)
{
    mSettings->setValue(key, value);
    mSettings->sync();
    restrictPermissions();
}

QString AppSettings::installFolder() const
{
    const QString folder = value(QStringLiteral("general/installFolder")).toString();
    return folder.isEmpty() ? defaultInstallFolder() : folder;
}

QString AppSettings::codePage() const
{
    const QString cp = value(QStringLiteral("general/codePage")).toString();
    return cp.isEmpty() ? QStringLiteral("windows-1252") : cp;
}

QString AppSettings::defaultInstallFolder()
{
    const QString installed = QStringLiteral(QD_INSTALL_DATA_DIR);
    const QString appDir = QCoreApplication::applicationDirPath();
    // An installed program lives in <prefix>/bin next to <prefix>/share/quirvodex.
    const QString besideBinary = QDir(appDir).filePath(QStringLiteral("../share/quirvodex"));
    if (!appDir.isEmpty() && QFileInfo(besideBinary).isDir())
        return QDir::cleanPath(besideBinary);
    // A program run from its build folder: the build's data folder holds the
    // division table and the documents made from their sources.
    const QString buildData = QStringLiteral(QD_BUILD_DATA_DIR);
    if (QFileInfo::exists(buildData + QStringLiteral("/divisiones.txt")))
        return buildData;
    const QString sourceData = QStringLiteral(QD_SOURCE_DATA_DIR);
    if (QFileInfo(sourceData).isDir())
        return sourceData;
    return installed;
}

void AppSettings::restrictPermissions() const
{
    QFile::setPermissions(mSettings->fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}
