#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class QSettings;

// The program's INI settings file. Its path comes from "--settings=<path>" on
// the command line, else from QUIRVODEX_SETTINGS, else the user's config
// folder. The file is kept readable by its owner only: it holds passwords.
class AppSettings
{
public:
    explicit AppSettings(const QString &path);
    ~AppSettings();

    // Path chosen from the arguments and the environment, as described above.
    static QString pathFor(const QStringList &arguments);
    // The arguments without the options this program consumes (argv[0] kept).
    static QStringList positionalArguments(const QStringList &arguments);

    QString path() const;
    QVariant value(const QString &key, const QVariant &defaultValue = {}) const;
    void setValue(const QString &key, const QVariant &value);

    // Folder holding divisiones.txt and the documents.
    QString installFolder() const;
    // The 8-bit code page of text files without a byte-order mark.
    QString codePage() const;

    // The folder an installed program uses, or the source tree's data folder
    // when the program runs from its build folder.
    static QString defaultInstallFolder();

private:
    void restrictPermissions() const;
    std::unique_ptr<QSettings> mSettings;
};
