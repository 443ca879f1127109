// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

// The program's command line: "--help", "--version", "--settings=<file>"
// and at most one log file to open at start. Anything else is refused with
// the usage text before a window is made.
class CommandLine
{
public:
    enum class Action { Run, Help, Version, Refuse };

    CommandLine();

    // arguments as the application holds them (the program first).
    Action parse(const QStringList &arguments);

    // The settings file named with --settings; empty when none was.
    QString settingsFile() const { return mSettingsFile; }
    // The log file to open at start; empty when none was named.
    QString logFile() const { return mLogFile; }
    // Why the command line was refused.
    QString problem() const { return mProblem; }

    // Read after the translations are loaded: the toolkit's own words in it
    // ("Uso:", "Opciones:") come from them.
    QString helpText() const { return mParser.helpText(); }
    static QString versionText();

    // Whether the arguments as given to the program (before the toolkit
    // took its own) are answered with a text only, where no window system
    // can be reached: help and version always, a refusal when no display
    // is set (the program could not have run there anyway).
    static bool answeredWithTextOnly(int argc, char **argv);

private:
    QCommandLineParser mParser;
    QCommandLineOption mHelp;
    QCommandLineOption mVersion;
    QCommandLineOption mSettings;
    QString mSettingsFile;
    QString mLogFile;
    QString mProblem;
};
