// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/AppSettings.h"
#include "app/Application.h"
#include "app/CommandLine.h"
#include "model/Clock.h"
#include "app/PaintProbe.h"
#include "app/TFormPrincipal.h"
#include "app/WidgetDialogs.h"
#include "server/ServerSettings.h"

#include <QFont>

#include <cstdio>

int main(int argc, char *argv[])
{
    // Help, version and a refused command line are texts for a terminal:
    // they need no window system, and answer where there is none.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && CommandLine::answeredWithTextOnly(argc, argv))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    app.installSpanishTranslations();

    // The toolkit has taken its own options (-style, -platform) out of the
    // arguments; the rest is the program's, read before any window is made.
    CommandLine line;
    switch (line.parse(app.arguments())) {
    case CommandLine::Action::Run:
        break;
    case CommandLine::Action::Help:
        std::fputs(qPrintable(line.helpText()), stdout);
        return 0;
    case CommandLine::Action::Version:
        std::fputs(qPrintable(CommandLine::versionText() + QLatin1Char('\n')), stdout);
        return 0;
    case CommandLine::Action::Refuse:
        std::fputs(qPrintable(line.problem() + QStringLiteral("\n\n") + line.helpText()), stderr);
        return 2;
    }

    // The windows are designed for Tahoma and Times New Roman; Liberation
    // fonts have the same metrics where those are missing.
    QFont::insertSubstitution(QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"));

    WidgetDialogs dialogs;
    app.setDialogs(&dialogs);
    AppSettings settings(line.settingsFile().isEmpty() ? AppSettings::pathFor({}) : line.settingsFile());
    // The keys of both servers join the file like every other key, with
    // their defaults, so that the user finds them to edit.
    if (!settings.refused())
        ServerSettings::writeMissingDefaults(settings);
    if (!settings.problem().isEmpty()) {
        // Settings that cannot be read would leave the program on other ones
        // than the user keeps; settings that cannot be saved only lose the
        // defaults written for the user to edit.
        dialogs.inform(nullptr, QStringLiteral("Quirvo+Dex"), settings.problem(),
                       settings.refused() ? Dialogs::Icon::Error : Dialogs::Icon::Warning);
        if (settings.refused())
            return 1;
    }
    SystemClock clock;

    TFormPrincipal mainWindow(settings, dialogs, clock, line.logFile());
    PaintProbe::installIfAsked(mainWindow, !line.logFile().isEmpty());
    mainWindow.show();
    return app.exec();
}
