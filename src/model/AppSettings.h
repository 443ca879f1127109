// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <utility>

// The program's INI settings file. Its path comes from "--settings=<path>" on
// the command line, else from QUIRVODEX_SETTINGS, else the user's config
// folder.
//
// Every key the program knows is in the file, so that the user finds each
// one to edit: a missing file is created with the defaults, readable by its
// owner only (it holds passwords), and a file that lacks keys gets them
// added. Nothing else is ever written but the main window's size, place
// and column widths as it closes, and the permissions of a file the user
// made are left as they are. A path that names no regular file (a
// folder, a pipe) is refused and neither read nor changed. The file is
// never written through a symbolic link. A file that is no settings file
// (binary junk, text the INI syntax cannot read) is renamed aside and a
// fresh one written with the defaults, which problem() says once.
class AppSettings
{
public:
    struct Key
    {
        QString name;
        QString defaultValue;
    };

    explicit AppSettings(const QString &path);
    ~AppSettings();

    // Path chosen from the arguments and the environment, as described above.
    static QString pathFor(const QStringList &arguments);
    // The arguments without the options this program consumes (argv[0] kept).
    static QStringList positionalArguments(const QStringList &arguments);

    // Every key of the file with its default, in the order written.
    static const QList<Key> &keys();
    static QString installFolderKey() { return QStringLiteral("program/installFolder"); }
    static QString codePageKey() { return QStringLiteral("program/codePage"); }
    // The main window as the user left it: its size ("1066x640"), the top
    // left of its frame ("x,y"), whether it was maximised ("1"/"0") and the
    // widths of the log table's columns ("85,80,..."). Empty: as designed,
    // centred on the screen.
    static QString windowSizeKey() { return QStringLiteral("window/size"); }
    static QString windowPositionKey() { return QStringLiteral("window/position"); }
    static QString windowMaximizedKey() { return QStringLiteral("window/maximized"); }
    static QString columnWidthsKey() { return QStringLiteral("window/columnWidths"); }

    QString path() const { return mPath; }
    QVariant value(const QString &key, const QVariant &defaultValue = {}) const;
    // A value as text; a list the INI syntax made of a text with commas
    // ("85,80,42") reads back as that text.
    QString text(const QString &key) const;
    // Sets a value and saves the file; false when it could not be saved
    // (problem() says why). The value holds for this run either way.
    bool setValue(const QString &key, const QVariant &value);
    // Sets several values and saves the file once; as setValue.
    bool setValues(const QList<std::pair<QString, QVariant>> &values);
    // Gives every key of keys that has no value yet its default and saves
    // the file once; true when nothing was missing or the file was saved.
    bool addMissing(const QList<Key> &keys);

    // The path names something that is not a regular file: the program
    // should say so and stop rather than run on other settings.
    bool refused() const { return mRefused; }
    // Why the file could not be read or saved (the last save), and what was
    // done with a file that could not be read as settings, for the user;
    // empty when all went well.
    QString problem() const;

    // Folder holding divisiones.txt and the documents.
    QString installFolder() const;
    // The 8-bit code page of text files without a byte-order mark: the
    // default when the file names one the system does not know.
    QString codePage() const;
    // Why the code page of the file is not used, for the user; empty when
    // it is.
    QString codePageProblem() const;

    // The folder an installed program uses, or the source tree's data folder
    // when the program runs from its build folder.
    static QString defaultInstallFolder();

private:
    bool read();
    bool save();

    QString mPath;
    QMap<QString, QVariant> mValues;
    bool mRefused = false;
    QString mProblem;
    // What was done with a file that held no settings.
    QString mSetAside;
};
