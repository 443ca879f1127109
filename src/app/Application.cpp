// SPDX-License-Identifier: GPL-3.0-or-later
#include "Application.h"

#include "model/CommonTexts.h"
#include "model/Dialogs.h"
#include "model/SystemErrors.h"

#include <QAbstractButton>
#include <QAction>
#include <QDialog>
#include <QPointer>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTimer>
#include <QLibraryInfo>
#include <QLocale>
#include <QMenu>
#include <QTranslator>

#include <exception>

#include <csignal>

#include <cstdint>
#include <cstdlib>

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// A large log's cells are a hundred thousand small strings or more, taken
// from the heap one after the other. The heap is grown once by a stretch
// that the system is asked to back with large pages, so that filling it
// costs a page fault every 2 MiB instead of every 4 KiB. Untouched, the
// stretch costs no memory; without large pages it works as any heap.
void reserveLargePageHeap()
{
    constexpr std::size_t kStretch = std::size_t(64) << 20;
    constexpr std::uintptr_t kLargePage = std::uintptr_t(2) << 20;
    void *block = std::malloc(kStretch);
    if (!block)
        return;
    const std::uintptr_t start = (reinterpret_cast<std::uintptr_t>(block) + kLargePage - 1) & ~(kLargePage - 1);
    std::free(block); // stays with the heap: the trim threshold is higher
    const auto end = reinterpret_cast<std::uintptr_t>(sbrk(0));
    if (end > start + kLargePage)
        madvise(reinterpret_cast<void *>(start), (end - start) & ~(kLargePage - 1), MADV_HUGEPAGE);
}

} // namespace

int &Application::prepare(int &argc)
{
    // A write past the file size limit (ulimit -f) fails with an error
    // instead of ending the program: the save is then reported like a full
    // disk, and the log being written stays in the window.
    std::signal(SIGXFSZ, SIG_IGN);
    // Large logs pass through buffers of tens of megabytes (a .kux or ADIF
    // file, its text). Kept on the heap instead of fresh mappings, freed
    // buffers are reused warm by the next save or import instead of being
    // faulted in page by page every time.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
    // A log is read on a thread of its own and shown by the window's thread.
    // With one heap for all threads its cells come from the prepared heap
    // below, and what a closed log gave back is reused by the next one,
    // instead of a second heap growing page by page beside the first.
    mallopt(M_ARENA_MAX, 1);
    reserveLargePageHeap();
    // The document windows hold web views, which share the GL context.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Loading the X server's GL stack (Mesa and its shader compiler) took a
    // third of a second and 60 MB at every start, only so that the web view
    // of the document windows could draw through GL. Those windows show a
    // page or a PDF: they draw in software, and the program starts without
    // GL. A GL integration chosen in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION")) {
        qputenv("QT_XCB_GL_INTEGRATION", "none");
        sGlIntegrationSet = true;
    }
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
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
    installEventFilter(this);
    // Read when the window system was opened; programs started from here
    // (a PDF viewer) choose their own.
    if (sGlIntegrationSet)
        qunsetenv("QT_XCB_GL_INTEGRATION");
}

bool Application::eventFilter(QObject *watched, QEvent *event)
{
    // When a dialog or message box closes, the window under it becomes the
    // active one again, so its menu shortcuts work and typed keys reach its
    // fields. Window managers do this themselves; without one (a bare X
    // server, a kiosk session) nothing would, and Ctrl+T would be typed
    // into the QRZ field instead of opening "Importar Log".
    if (event->type() == QEvent::Hide) {
        auto *dialog = qobject_cast<QDialog *>(watched);
        if (dialog && dialog->isWindow()) {
            QPointer<QWidget> under = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
            QTimer::singleShot(0, this, [this, under] {
                if (QWidget *active = activeWindow(); active && active->isVisible())
                    return;
                QWidget *next = activeModalWidget();
                if (!next)
                    next = under;
                if (next && next->isVisible())
                    next->activateWindow();
            });
        }
    }
    return QApplication::eventFilter(watched, event);
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        if (SystemErrors::isOwnError(e)) {
            reportEscapedError(QString::fromUtf8(e.what()));
        } else {
            reportEscapedError(failureText(actionName(receiver), SystemErrors::exceptionReason(e)));
        }
    } catch (...) {
        reportEscapedError(failureText(actionName(receiver), SystemErrors::exceptionReason(std::current_exception())));
    }
    return false;
}

QString Application::actionName(QObject *receiver)
{
    // The command the user gave, as the menu or button shows it.
    QString name;
    if (auto *action = qobject_cast<QAction *>(receiver))
        name = action->text();
    else if (auto *menu = qobject_cast<QMenu *>(receiver); menu && menu->activeAction())
        name = menu->activeAction()->text();
    else if (auto *button = qobject_cast<QAbstractButton *>(receiver))
        name = button->text();
    name.remove(QLatin1Char('&'));
    return name.simplified();
}

QString Application::failureText(const QString &action, const QString &reason)
{
    if (action.isEmpty())
        return QStringLiteral("No se ha podido completar la última acción: %1.").arg(reason);
    return QStringLiteral("No se ha podido completar «%1»: %2.").arg(action, reason);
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
