#include "Application.h"

#include "app/Dialogs.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <exception>

Application::Application(int &argc, char **argv)
    : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Quirvo+Dex"));
    setApplicationDisplayName(QString());
    setOrganizationName(QStringLiteral("quirvodex"));
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        reportEscapedError(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        reportEscapedError(QStringLiteral("Error desconocido."));
    }
    return false;
}

void Application::reportEscapedError(const QString &text)
{
    // An error inside the box itself must not loop back into another box.
    if (!mDialogs || mReporting)
        return;
    mReporting = true;
    mDialogs->inform(activeWindow(), QStringLiteral("Quirvo+Dex"), text, Dialogs::Icon::Error);
    mReporting = false;
}

void Application::installSpanishTranslations()
{
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    auto *translator = new QTranslator(this);
    if (translator->load(QLocale(QLocale::Spanish), QStringLiteral("qt"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(translator);
    else
        delete translator;
}
