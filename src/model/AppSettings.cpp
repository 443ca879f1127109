// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppSettings.h"

#include "CodePage.h"
#include "InputFile.h"
#include "SafeFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kSettingsOption = QStringLiteral("--settings=");
// Far more than any settings file holds.
constexpr qint64 kMaxFileSize = 1 << 20;
// Earlier files kept the program's keys under this group.
const QString kOldGroup = QStringLiteral("General/");

QString cannotRead(const QString &path, const QString &reason)
{
    return QStringLiteral("No se puede leer el archivo de configuración \"%1\".\n%2")
        .arg(QDir::toNativeSeparators(path), reason);
}

} // namespace

AppSettings::AppSettings(const QString &path)
    : mPath(path)
{
    if (!read())
        return;
    bool complete = true;
    for (const Key &key : keys()) {
        if (mValues.contains(key.name))
            continue;
        complete = false;
        const QString old = kOldGroup + key.name.section(QLatin1Char('/'), -1);
        if (key.name.startsWith(QLatin1String("program/")) && mValues.contains(old))
            mValues.insert(key.name, mValues.take(old));
        else
            mValues.insert(key.name, key.defaultValue);
    }
    if (!complete)
        save();
}

AppSettings::~AppSettings() = default;

const QList<AppSettings::Key> &AppSettings::keys()
{
    static const QList<Key> all{
        // Empty: the installed program's own folder.
        {installFolderKey(), QString()},
        {codePageKey(), CodePage::defaultName()},
        // The document web site; until it is configured, this computer.
        {QStringLiteral("docs/host"), QStringLiteral("127.0.0.1:8000")},
        // Empty: the designed size, centred, and the designed widths.
        {windowSizeKey(), QString()},
        {windowPositionKey(), QString()},
        {windowMaximizedKey(), QStringLiteral("0")},
        {columnWidthsKey(), QString()},
    };
    return all;
}

bool AppSettings::read()
{
    const QFileInfo info(mPath);
    if (!info.exists() && !info.isSymLink())
        return true;
    InputFile::Result input = InputFile::read(mPath, kMaxFileSize);
    if (!input.ok() || input.truncated) {
        mRefused = true;
        mProblem = cannotRead(mPath, input.truncated ? QStringLiteral("Es demasiado grande para ser un archivo de "
                                                                      "configuración.")
                                                     : input.error);
        return false;
    }
    // Text an INI file can hold: no NUL, nothing but UTF-8.
    QStringDecoder utf8(QStringDecoder::Utf8);
    [[maybe_unused]] const QString text = utf8.decode(input.bytes);
    const bool junk = utf8.hasError() || input.bytes.contains('\0');
    const QSettings file(mPath, QSettings::IniFormat);
    if (junk || file.status() != QSettings::NoError) {
        // Kept for whoever wants to look into it; the program goes on with
        // a fresh file of defaults instead of refusing every start.
        const QString aside = mPath + QStringLiteral(".dañado-")
                              + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        if (::rename(QFile::encodeName(mPath).constData(), QFile::encodeName(aside).constData()) != 0) {
            mRefused = true;
            mProblem = cannotRead(mPath, QStringLiteral("No tiene el formato de un archivo de configuración."));
            return false;
        }
        mSetAside = QStringLiteral("El archivo de configuración \"%1\" no tenía el formato de un archivo de "
                                   "configuración: se ha apartado como \"%2\" y se ha escrito uno nuevo con los "
                                   "valores por omisión.")
                        .arg(QDir::toNativeSeparators(mPath), QDir::toNativeSeparators(aside));
        return true;
    }
    for (const QString &key : file.allKeys())
        mValues.insert(key, file.value(key));
    return true;
}

QString AppSettings::problem() const
{
    if (mSetAside.isEmpty())
        return mProblem;
    return mProblem.isEmpty() ? mSetAside : mSetAside + QStringLiteral("\n\n") + mProblem;
}

bool AppSettings::save()
{
    auto failed = [this](const QString &reason) {
        mProblem = QStringLiteral("No se puede guardar el archivo de configuración \"%1\".\n%2")
                       .arg(QDir::toNativeSeparators(mPath), reason);
        return false;
    };
    if (mRefused)
        return false;

    // The INI text is made by the toolkit in a private folder and checked
    // there; the settings file itself is then written in one safe step, so
    // it is never left cut short and never readable by others on the way.
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return failed(QStringLiteral("No se puede crear una carpeta temporal."));
    const QString draft = scratch.filePath(QStringLiteral("settings.ini"));
    {
        QSettings out(draft, QSettings::IniFormat);
        for (auto it = mValues.cbegin(); it != mValues.cend(); ++it)
            out.setValue(it.key(), it.value());
        out.sync();
        if (out.status() != QSettings::NoError)
            return failed(QStringLiteral("No se puede preparar el contenido del archivo."));
    }
    // The toolkit may report a cut-short file as written: the text is read
    // back under a second name, which its cache of the first does not
    // answer for, and must give every value again.
    const QString check = scratch.filePath(QStringLiteral("check.ini"));
    if (::link(QFile::encodeName(draft).constData(), QFile::encodeName(check).constData()) != 0)
        return failed(QStringLiteral("No se puede preparar el contenido del archivo."));
    const QSettings back(check, QSettings::IniFormat);
    for (auto it = mValues.cbegin(); it != mValues.cend(); ++it) {
        if (!back.contains(it.key()) || back.value(it.key()).toString() != it.value().toString())
            return failed(QStringLiteral("No se puede preparar el contenido del archivo."));
    }
    const InputFile::Result text = InputFile::read(draft, kMaxFileSize);
    if (!text.ok() || text.truncated)
        return failed(text.ok() ? QStringLiteral("No se puede preparar el contenido del archivo.") : text.error);

    QDir().mkpath(QFileInfo(mPath).absolutePath());
    // Never through a link: the settings are the program's own file.
    const SafeFile::Result written = SafeFile::write(mPath, text.bytes, S_IRUSR | S_IWUSR, SafeFile::RefuseLinks);
    if (!written)
        return failed(written.error);
    mProblem.clear();
    return true;
}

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

QVariant AppSettings::value(const QString &key, const QVariant &defaultValue) const
{
    return mValues.value(key, defaultValue);
}

bool AppSettings::setValue(const QString &key, const QVariant &value)
{
    mValues.insert(key, value);
    return save();
}

bool AppSettings::setValues(const QList<std::pair<QString, QVariant>> &values)
{
    for (const auto &[key, value] : values)
        mValues.insert(key, value);
    return save();
}

bool AppSettings::addMissing(const QList<Key> &keys)
{
    bool added = false;
    for (const Key &key : keys) {
        if (!mValues.contains(key.name)) {
            mValues.insert(key.name, key.defaultValue);
            added = true;
        }
    }
    return !added || save();
}

QString AppSettings::text(const QString &key) const
{
    const QVariant v = value(key);
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(u',');
    return v.toString();
}

QString AppSettings::installFolder() const
{
    const QString folder = value(installFolderKey()).toString();
    return folder.isEmpty() ? defaultInstallFolder() : folder;
}

QString AppSettings::codePage() const
{
    // Text read in a code page the system cannot convert would come out
    // wrong in every 8-bit letter.
    const QString cp = value(codePageKey()).toString();
    return CodePage::isKnown(cp) ? cp : CodePage::defaultName();
}

QString AppSettings::codePageProblem() const
{
    const QString cp = value(codePageKey()).toString();
    if (cp.isEmpty() || CodePage::isKnown(cp))
        return {};
    return QStringLiteral("La página de códigos \"%1\" del archivo de configuración \"%2\" no existe en este "
                          "sistema: se usa %3.")
        .arg(cp, QDir::toNativeSeparators(mPath), CodePage::defaultName());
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
