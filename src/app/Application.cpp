#include "Application.h"

#include "model/CommonTexts.h"
#include "model/Dialogs.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <exception>

#include <malloc.h>
#include <unistd.h>

int &Application::prepare(int &argc)
{
    // Large logs pass through buffers of tens of megabytes (a .kux or ADIF
    // file, its text). Kept on the heap instead of fresh mappings, freed
    // buffers are reused warm by the next save or import instead of being
    // faulted in page by page every time.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
    // The document windows hold web views, which share the GL context.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The web view's sandbox cannot run as root.
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox");
    return argc;
}

Application::Application(int &argc, char **argv)
    : QApplication(prepare(argc), argv)
{
    setApplicationName(CommonTexts::title);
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
    mDialogs->inform(activeWindow(), CommonTexts::title, text, Dialogs::Icon::Error);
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
