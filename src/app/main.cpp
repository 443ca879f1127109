#include "model/AppSettings.h"
#include "app/Application.h"
#include "model/Clock.h"
#include "app/PaintProbe.h"
#include "app/TFormPrincipal.h"
#include "app/WidgetDialogs.h"
#include "server/ServerSettings.h"

#include <QFont>

int main(int argc, char *argv[])
{
    Application app(argc, argv);
    app.installSpanishTranslations();
    // The windows are designed for Tahoma and Times New Roman; Liberation
    // fonts have the same metrics where those are missing.
    QFont::insertSubstitution(QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"));

    WidgetDialogs dialogs;
    app.setDialogs(&dialogs);
    const QStringList arguments = app.arguments();
    AppSettings settings(AppSettings::pathFor(arguments));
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

    const QStringList positional = AppSettings::positionalArguments(arguments);
    TFormPrincipal mainWindow(settings, dialogs, clock, positional.value(1));
    PaintProbe::installIfAsked(mainWindow, !positional.value(1).isEmpty());
    mainWindow.show();
    return app.exec();
}
