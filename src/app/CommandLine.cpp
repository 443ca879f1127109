// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandLine.h"

#include "docs/ProgramInfo.h"


CommandLine::CommandLine()
    : mHelp({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Muestra esta ayuda y termina."))
    , mVersion({QStringLiteral("v"), QStringLiteral("version")}, QStringLiteral("Muestra la versión y termina."))
    , mSettings(QStringLiteral("settings"),
                QStringLiteral("Archivo de configuración que se usa en lugar del habitual (también con la "
                               "variable de entorno QUIRVODEX_SETTINGS)."),
                QStringLiteral("archivo"))
{
    mParser.setApplicationDescription(
        QStringLiteral("Quirvo+Dex: el log de activaciones en 27 MHz (banda de 11 m)."));
    mParser.addOption(mHelp);
    mParser.addOption(mVersion);
    mParser.addOption(mSettings);
    mParser.addPositionalArgument(QStringLiteral("log"), QStringLiteral("Archivo de log (.kux) que se abre al empezar."),
                                  QStringLiteral("[log.kux]"));
}

CommandLine::Action CommandLine::parse(const QStringList &arguments)
{
    mSettingsFile.clear();
    mLogFile.clear();
    mProblem.clear();
    if (!mParser.parse(arguments)) {
        const QStringList unknown = mParser.unknownOptionNames();
        if (!unknown.isEmpty()) {
            const QString &name = unknown.constFirst();
            mProblem = QStringLiteral("Opción desconocida: %1%2")
                           .arg(name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--"), name);
        } else {
            mProblem = QStringLiteral("Falta el nombre del archivo tras --settings.");
        }
        return Action::Refuse;
    }
    if (mParser.isSet(mHelp))
        return Action::Help;
    if (mParser.isSet(mVersion))
        return Action::Version;
    const QStringList files = mParser.positionalArguments();
    if (files.size() > 1) {
        mProblem = QStringLiteral("Solo se abre un archivo de log a la vez.");
        return Action::Refuse;
    }
    mLogFile = files.value(0);
    if (mParser.isSet(mSettings)) {
        mSettingsFile = mParser.value(mSettings);
        if (mSettingsFile.isEmpty()) {
            mProblem = QStringLiteral("Falta el nombre del archivo tras --settings.");
            return Action::Refuse;
        }
    }
    return Action::Run;
}

QString CommandLine::versionText()
{
    return QStringLiteral("Quirvo+Dex ") + ProgramInfo::versionText();
}

bool CommandLine::answeredWithTextOnly(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const Action action = CommandLine().parse(arguments);
    const bool noDisplay = qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    return action == Action::Help || action == Action::Version || (action == Action::Refuse && noDisplay);
}
