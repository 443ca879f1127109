#include "model/AppSettings.h"
#include "app/Application.h"
#include "model/Clock.h"
#include "app/TFormPrincipal.h"
#include "app/WidgetDialogs.h"

#include <QFont>

int main(int argc, char *argv[])
{
    Application app(argc, argv);
    app.installSpanishTranslations();
    // The windows are designed for Tahoma and Times New Roman; Liberation
    // fonts have the same metrics where those are missing.
    QFont::insertSubstitution(QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"));

    const QStringList arguments = app.arguments();
    AppSettings settings(AppSettings::pathFor(arguments));
    WidgetDialogs dialogs;
    app.setDialogs(&dialogs);
    SystemClock clock;

    const QStringList positional = AppSettings::positionalArguments(arguments);
    TFormPrincipal mainWindow(settings, dialogs, clock, positional.value(1));
    mainWindow.show();
    return app.exec();
}
