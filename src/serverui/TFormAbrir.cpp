// SPDX-License-Identifier: GPL-3.0-or-later
#include "TFormAbrir.h"

#include "widgets/DialogSize.h"
#include "model/Dialogs.h"
#include "server/DbConnection.h"
#include "serverui/ServerImport.h"
#include "serverui/ServerLogs.h"
#include "model/LogDocument.h"
#include "model/LogWindow.h"
#include "serverui/UserAccounts.h"

#include <QEvent>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Fills a modal dialog with the logs the session's user may import and replaces the shown log with
// the one picked. prepare() has to run before the dialog is shown: it picks the list for the
// session's server, opens the connection and adds the names, and runCommand() enters exec() only
// when it returns true. Accepting reads the chosen log completely before the document is touched.
// accept(), reject() and failAndClose() all end in done(), which drops the connections and empties
// the lists, so the same dialog can be prepared again.
const QString kUnreachable =
    QStringLiteral("No se puede conectar al servidor, comprueba su conexión a Internet o pruebe en unos instantes.");

} // namespace

TFormAbrir::TFormAbrir(QWidget *parent, Dialogs &dialogs, const ServerConfig &servers, LogDocument &document,
                       LogWindow &window, MainCursor cursor)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint)
    , mDialogs(dialogs)
    , mServers(servers)
    , mDocument(document)
    , mSession(document.session())
    , mWindow(window)
    , mCursor(cursor)
{
    setObjectName(QStringLiteral("TFormAbrir"));
    setWindowTitle(QStringLiteral("*** Importar Tabla ***"));
    setWindowModality(Qt::ApplicationModal);
    setFont(QFont(QStringLiteral("Tahoma"), 8));

    // The two lists take the same place; the session's server shows one.
    auto makeList = [this](const char *name) {
        auto *list = new QListWidget(this);
        list->setObjectName(QLatin1String(name));
        list->setMinimumSize(242, 94);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        // Both lists start hidden and prepare() shows the one in use; visibleList() tells the
        // server's list by this state.
        list->hide();
        // A double click anywhere on the list, on an entry or not, accepts.
        list->viewport()->installEventFilter(this);
        return list;
    };
    ListBoxComunidad = makeList("ListBoxComunidad");
    ListBoxClub = makeList("ListBoxClub");

    GroupBoxBuscar = new QGroupBox(QStringLiteral("BUSCAR"), this);
    GroupBoxBuscar->setObjectName(QStringLiteral("GroupBoxBuscar"));
    EditBuscar = new QLineEdit(GroupBoxBuscar);
    EditBuscar->setObjectName(QStringLiteral("EditBuscar"));
    EditBuscar->setMinimumWidth(148);
    ButtonBuscar = new QPushButton(QStringLiteral("BUSCAR"), GroupBoxBuscar);
    ButtonBuscar->setObjectName(QStringLiteral("ButtonBuscar"));
    DialogSize::atLeast(ButtonBuscar, QSize(72, 24));
    ButtonBuscar->setAutoDefault(false);
    auto *searchLayout = new QHBoxLayout(GroupBoxBuscar);
    searchLayout->setContentsMargins(8, 4, 8, 6);
    searchLayout->addWidget(EditBuscar, 1);
    searchLayout->addWidget(ButtonBuscar);

    const QString grey = QStringLiteral("color: gray;");
    auto *line1 = new QLabel(QStringLiteral("Desde aquí puedes importar todas los LOG"), this);
    line1->setStyleSheet(grey);
    auto *line2 = new QLabel(QStringLiteral("que tu hayas creado, así como modificarlas."), this);
    line2->setStyleSheet(grey);

    ButtonCancelar = new QPushButton(QStringLiteral("CANCELAR"), this);
    ButtonCancelar->setObjectName(QStringLiteral("ButtonCancelar"));
    DialogSize::atLeast(ButtonCancelar, QSize(80, 24));
    ButtonAceptar = new QPushButton(QStringLiteral("ACEPTAR"), this);
    ButtonAceptar->setObjectName(QStringLiteral("ButtonAceptar"));
    DialogSize::atLeast(ButtonAceptar, QSize(80, 24));
    // QDialog clicks its default button on Enter, and an auto-default button can become that one.
    // With this off, Enter in the search field neither imports nor cancels.
    for (QPushButton *button : {ButtonCancelar, ButtonAceptar})
        button->setAutoDefault(false);

    auto *lists = new QGridLayout;
    lists->addWidget(ListBoxComunidad, 0, 0);
    lists->addWidget(ListBoxClub, 0, 0);
    // Both lists are hidden while the constructor runs, and a layout gives hidden widgets no room.
    // The row's minimum height keeps their place.
    lists->setRowMinimumHeight(0, 94);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(18);
    buttons->addStretch();
    buttons->addWidget(ButtonCancelar);
    buttons->addWidget(ButtonAceptar);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 5);
    layout->addLayout(lists, 1);
    layout->addWidget(GroupBoxBuscar);
    layout->setSpacing(2);
    layout->addWidget(line1);
    layout->addWidget(line2);
    layout->addLayout(buttons);
    DialogSize::fixToContents(this, QSize(258, 215));

    connect(ButtonBuscar, &QPushButton::clicked, this, &TFormAbrir::ButtonBuscarClick);
    connect(ButtonAceptar, &QPushButton::clicked, this, &TFormAbrir::ButtonAceptarClick);
    connect(ButtonCancelar, &QPushButton::clicked, this, &TFormAbrir::ButtonCancelarClick);
}

TFormAbrir::~TFormAbrir() = default;

DbConnection &TFormAbrir::connection(ServerId server)
{
    // A reference to the member, not to a temporary: the connection made below stays in the slot,
    // so ButtonAceptarClick() gets the one prepare() made, until closeConnections() resets it.
    std::unique_ptr<DbConnection> &slot = server == ServerId::Club ? mClub : mCommunity;
    if (!slot) {
        slot = std::make_unique<DbConnection>(mServers.of(server),
                                              QStringLiteral("TFormAbrir.") + ServerSettings::group(server));
    }
    return *slot;
}

QListWidget *TFormAbrir::visibleList() const
{
    // isVisibleTo() asks whether the list would show if the dialog did, so the answer also holds
    // before exec(), when isVisible() would be false for both lists.
    if (ListBoxComunidad->isVisibleTo(this))
        return ListBoxComunidad;
    if (ListBoxClub->isVisibleTo(this))
        return ListBoxClub;
    return nullptr;
}

void TFormAbrir::runCommand()
{
    mCursor.busy();
    // prepare() sets the cursor back on each of its paths, so the modal dialog never runs under
    // the busy one.
    if (prepare())
        exec();
}

bool TFormAbrir::prepare()
{
    const std::optional<ServerId> server = mSession.sessionServerId();
    // Without a session server the dialog still opens, with both lists hidden. Accepting then ends
    // in failAndClose().
    if (!server) {
        mCursor.normal();
        return true;
    }
    QListWidget *shown = *server == ServerId::Community ? ListBoxComunidad : ListBoxClub;
    QListWidget *hidden = shown == ListBoxComunidad ? ListBoxClub : ListBoxComunidad;
    hidden->hide();
    shown->show();

    DbConnection &db = connection(*server);
    if (!db.open()) {
        failAndClose();
        return false;
    }
    mCursor.normal();

    if (*server == ServerId::Community) {
        // The community login stored the group it found.
        mGroupId = mSession.sessionGroupId().toInt();
    } else {
        // The club's group is asked from the server at each prepare(). Nothing here means that the
        // query failed, and the command ends before the names are read.
        const std::optional<int> group = UserAccounts::groupIdOf(db, ServerCaller::of(mSession));
        if (!group) {
            failAndClose();
            return false;
        }
        mGroupId = *group;
    }
    const std::optional<QStringList> names =
        ServerLogs::names(db, ServerCaller::of(mSession));
    if (!names) {
        failAndClose();
        return false;
    }
    // addItems() appends, so a second prepare() without done() in between would list each name
    // twice.
    shown->addItems(*names);
    return true;
}

void TFormAbrir::ButtonBuscarClick()
{
    if (QListWidget *list = visibleList()) {
        QStringList entries;
        entries.reserve(list->count());
        for (int i = 0; i < list->count(); ++i)
            entries << list->item(i)->text();
        // entries is built in row order, so the index found is also the row to select. A negative
        // result leaves the selection as it was; the search field is emptied either way.
        const int found = ServerImportRules::findWholeName(entries, EditBuscar->text());
        if (found >= 0)
            list->setCurrentRow(found);
    }
    EditBuscar->clear();
}

void TFormAbrir::ButtonAceptarClick()
{
    const std::optional<ServerId> server = mSession.sessionServerId();
    QListWidget *list = visibleList();
    if (!server || !list) {
        failAndClose();
        return;
    }
    DbConnection &db = connection(*server);
    if (!db.open()) {
        failAndClose();
        return;
    }
    const QList<QListWidgetItem *> selected = list->selectedItems();
    if (selected.isEmpty()) {
        failAndClose();
        return;
    }
    // A log that is gone from the server meanwhile fails here too: the
    // shown log is replaced only by rows that were read.
    std::optional<ServerImportRules::ServerLog> log = ServerLogs::read(db, ServerCaller::of(mSession), selected.front()->text());
    if (!log || log->rows.empty()) {
        failAndClose();
        return;
    }
    // Both questions about the shown log come before load(), which replaces it. The new log is
    // already in memory by then, and when keepUnfiledQsos() returns false the document stays
    // untouched and the dialog closes.
    ServerImport::offerUpload(mSession, mWindow, mDialogs);
    if (!mWindow.keepUnfiledQsos()) {
        reject();
        return;
    }
    ServerImport::load(mDocument, mWindow, std::move(*log));
    accept();
}

void TFormAbrir::ButtonCancelarClick()
{
    reject();
}

void TFormAbrir::failAndClose()
{
    mDialogs.inform(this, QStringLiteral("Error de conexión"), kUnreachable, Dialogs::Icon::Error);
    mCursor.normal();
    // Called even when exec() never ran, as after a failure in prepare(), so that the connections
    // and lists are cleared on that path too.
    done(QDialog::Rejected);
}

void TFormAbrir::closeConnections()
{
    // Destroys the connections, so a reference got from connection() dangles from here on. This is
    // why the callers of failAndClose() return at once and no longer use db.
    mClub.reset();
    mCommunity.reset();
}

void TFormAbrir::done(int result)
{
    closeConnections();
    for (QListWidget *list : {ListBoxComunidad, ListBoxClub}) {
        list->clear();
        list->hide();
    }
    mCursor.normal();
    QDialog::done(result);
}

bool TFormAbrir::eventFilter(QObject *watched, QEvent *event)
{
    // A list widget receives its mouse events on its viewport, so that is the object compared
    // here.
    if (event->type() == QEvent::MouseButtonDblClick
        && (watched == ListBoxComunidad->viewport() || watched == ListBoxClub->viewport())) {
        ButtonAceptarClick();
        // The event is consumed: the click may have closed the dialog and cleared the list, and
        // the list must not handle it afterwards.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
