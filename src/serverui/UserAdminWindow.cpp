// SPDX-License-Identifier: GPL-3.0-or-later
#include "UserAdminWindow.h"

#include "widgets/DialogSize.h"
#include "model/Dialogs.h"
#include "server/DbConnection.h"
#include "model/LogSession.h"
#include "serverui/UserAccounts.h"

#include <QApplication>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

using UserAdminRules::Action;
using UserAdminRules::State;

namespace {

// Lets an administrator pick a user from a grid and change that user's state on one server, or
// delete the account. runCommand() goes through prepare(), which checks the viewer's group, fills
// the grid and enables the controls; from then on a newly selected user is read with readState(),
// and the radio buttons reach runAction() through the event filter. The connection is made on
// first use and dropped in done(), which also empties the grid, so the same window object can be
// opened again. While the code itself moves or rebuilds rows, mSelecting mutes the row change
// handler.
const QString kTitle = QStringLiteral("Quirvo+Dex");
const QString kUnreachable = QStringLiteral(
    "No se ha podido conectar al servidor. Compruebe su conexión a Internet o intentalo de nuevo más tarde.");
const QString kChangeFailed = QStringLiteral("Error al realizar los cambios. Intentalo de nuevo más tarde.");

} // namespace

UserAdminWindow::UserAdminWindow(ServerId server, QWidget *parent, Dialogs &dialogs, const ServerSettings &settings,
                                 const LogSession &session, MainCursor cursor)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint)
    , mServer(server)
    , mDialogs(dialogs)
    , mSettings(settings)
    , mSession(session)
    , mCursor(cursor)
{
    setWindowTitle(QStringLiteral("*** Usuarios ***"));
    setWindowModality(Qt::ApplicationModal);
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    const UserAdminRules::Layout &layout = UserAdminRules::layout(server);

    StringGridUsuarios = new QTableWidget(0, 2, this);
    StringGridUsuarios->setObjectName(QStringLiteral("StringGridUsuarios"));
    StringGridUsuarios->setMinimumSize(172, 304);
    StringGridUsuarios->setHorizontalHeaderLabels({layout.usernameCaption, QStringLiteral("ID")});
    StringGridUsuarios->setColumnWidth(0, layout.usernameWidth);
    StringGridUsuarios->setColumnWidth(1, layout.idWidth);
    StringGridUsuarios->verticalHeader()->hide();
    StringGridUsuarios->verticalHeader()->setDefaultSectionSize(18);
    StringGridUsuarios->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGridUsuarios->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGridUsuarios->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGridUsuarios->hide();
    // Both signals are needed: a click on the row that is already current changes no current cell,
    // and an arrow key moves the current row without a click.
    connect(StringGridUsuarios, &QTableWidget::cellClicked, this, [this](int row, int) { clickRow(row); });
    connect(StringGridUsuarios, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int previousRow, int) {
                // A move between the two columns stays on the same user, so the server is not
                // asked again.
                if (row != previousRow)
                    onCurrentRowChanged(row);
            });

    GroupBoxAcciones = new QGroupBox(QStringLiteral("ACCIONES"), this);
    GroupBoxAcciones->setObjectName(QStringLiteral("GroupBoxAcciones"));
    auto *actions = new QVBoxLayout(GroupBoxAcciones);
    actions->setContentsMargins(10, 4, 8, 8);
    actions->setSpacing(2);
    auto makeRadio = [this, actions](const char *name, const QString &text) {
        auto *radio = new QRadioButton(text, GroupBoxAcciones);
        radio->setObjectName(QLatin1String(name));
        radio->setMinimumHeight(20);
        actions->addWidget(radio);
        // The checked button always shows the user's state on the server,
        // so only the program checks it.
        radio->setAutoExclusive(false);
        // The filter sees presses and keys before the button does. Without it a click would check
        // the button by itself, whatever the server answers.
        radio->installEventFilter(this);
        return radio;
    };
    RadioButtonActivado = makeRadio("RadioButtonActivado", QStringLiteral("ACTIVADO"));
    RadioButtonBloqueado = makeRadio("RadioButtonBloqueado", QStringLiteral("BLOQUEADO"));
    RadioButtonAislado = makeRadio("RadioButtonAislado", QStringLiteral("AISLADO"));
    ButtonEliminar = new QPushButton(QStringLiteral("ELIMINAR USUARIO"), GroupBoxAcciones);
    ButtonEliminar->setObjectName(QStringLiteral("ButtonEliminar"));
    DialogSize::atLeast(ButtonEliminar, QSize(113, 26));
    actions->addSpacing(8);
    actions->addWidget(ButtonEliminar);

    GroupBoxBuscar = new QGroupBox(QStringLiteral("BUSCAR"), this);
    GroupBoxBuscar->setObjectName(QStringLiteral("GroupBoxBuscar"));
    EditBuscar = new QLineEdit(GroupBoxBuscar);
    EditBuscar->setObjectName(QStringLiteral("EditBuscar"));
    EditBuscar->setMinimumWidth(113);
    ButtonBuscar = new QPushButton(QStringLiteral("BUSCAR"), GroupBoxBuscar);
    ButtonBuscar->setObjectName(QStringLiteral("ButtonBuscar"));
    DialogSize::atLeast(ButtonBuscar, QSize(113, 26));
    auto *search = new QVBoxLayout(GroupBoxBuscar);
    search->setContentsMargins(8, 6, 8, 8);
    search->setSpacing(8);
    search->addWidget(EditBuscar);
    search->addWidget(ButtonBuscar);

    ButtonCerrar = new QPushButton(QStringLiteral("CERRAR"), this);
    ButtonCerrar->setObjectName(QStringLiteral("ButtonCerrar"));
    DialogSize::atLeast(ButtonCerrar, QSize(88, 28));
    // Push buttons in a QDialog are auto-default, so Enter in the search box could otherwise press
    // one of them, ELIMINAR USUARIO included.
    for (QPushButton *button : {ButtonEliminar, ButtonBuscar, ButtonCerrar})
        button->setAutoDefault(false);

    // The list at the left, hidden until it is filled, keeps its place.
    auto *right = new QVBoxLayout;
    right->setSpacing(8);
    right->addWidget(GroupBoxAcciones);
    right->addWidget(GroupBoxBuscar);
    right->addStretch(1);
    right->addWidget(ButtonCerrar, 0, Qt::AlignHCenter);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setHorizontalSpacing(8);
    grid->addWidget(StringGridUsuarios, 0, 0);
    // A layout gives a hidden widget no room, so these two minimums repeat the 172 x 304 minimum
    // size of the list. Change them together.
    grid->setColumnMinimumWidth(0, 172);
    grid->setRowMinimumHeight(0, 304);
    grid->addLayout(right, 0, 1);
    DialogSize::fixToContents(this, QSize(325, 320));

    connect(ButtonEliminar, &QPushButton::clicked, this, &UserAdminWindow::ButtonEliminarClick);
    connect(ButtonBuscar, &QPushButton::clicked, this, &UserAdminWindow::ButtonBuscarClick);
    connect(ButtonCerrar, &QPushButton::clicked, this, &UserAdminWindow::ButtonCerrarClick);

    // Nothing can be used until prepare() has confirmed the group and filled the list.
    setAdministration(false);
}

// Defined here because the header only forward declares DbConnection, and unique_ptr needs the
// complete type to delete it.
UserAdminWindow::~UserAdminWindow() = default;

// Hands out one connection until done() drops it; the next call then makes a new one. Not for use
// in this class's constructor: the name below needs objectName(), which the derived constructors
// set only after the base is built.
DbConnection &UserAdminWindow::connection()
{
    if (!mDb) {
        // The object name comes first, so the two windows get different connection names.
        mDb = std::make_unique<DbConnection>(mSettings,
                                             objectName() + QLatin1Char('.') + ServerSettings::group(mServer));
    }
    return *mDb;
}

// ButtonCerrar is left out on purpose of the list, so the window can be closed when the viewer may
// do nothing else.
void UserAdminWindow::setAdministration(bool enabled)
{
    for (QWidget *w : {static_cast<QWidget *>(GroupBoxAcciones), static_cast<QWidget *>(RadioButtonActivado),
                       static_cast<QWidget *>(RadioButtonBloqueado), static_cast<QWidget *>(RadioButtonAislado),
                       static_cast<QWidget *>(ButtonEliminar), static_cast<QWidget *>(GroupBoxBuscar),
                       static_cast<QWidget *>(EditBuscar), static_cast<QWidget *>(ButtonBuscar)})
        w->setEnabled(enabled);
}

// The checks and queries run before the window appears, so a connection failure is reported first
// and the window opens after it. exec() returns once done() has cleared everything.
void UserAdminWindow::runCommand()
{
    prepare();
    exec();
}

// There are three ways through: no group could be read, which is reported; a group other than the
// administrator's, which opens the window without a message and with the controls still disabled;
// or an administrator, who gets the filled list.
void UserAdminWindow::prepare()
{
    DbConnection &db = connection();
    std::optional<int> group;
    // If the connection does not open, group stays empty, and the test below reports it like a
    // group that could not be read.
    if (db.open())
        group = UserAccounts::groupIdOf(db, ServerCaller::of(mSession));
    if (!group) {
        reportUnreachable();
    } else if (*group == UserAdminRules::administratorGroup) {
        if (!fillList()) {
            reportUnreachable();
        } else {
            StringGridUsuarios->show();
            setAdministration(true);
            if (StringGridUsuarios->rowCount() > 0) {
                // selectRow() mutes the row change handler, so the state is read once, by the
                // explicit call that follows.
                selectRow(0);
                readState(false);
            }
        }
    }
    mCursor.normal();
}

// Reads the users first and touches the grid only when they have arrived, so a failed read leaves
// the rows as they were.
bool UserAdminWindow::fillList()
{
    const auto users = UserAccounts::list(connection(), ServerCaller::of(mSession));
    if (!users)
        return false;
    // Changing the row count can move the current row, and the handler would then query the server
    // from a half-built list.
    mSelecting = true;
    StringGridUsuarios->clearContents();
    StringGridUsuarios->setRowCount(int(users->size()));
    for (int r = 0; r < int(users->size()); ++r) {
        // Column 0 is the key for reading and changing a state, column 1 the key for deleting. The
        // table takes ownership of the items.
        StringGridUsuarios->setItem(r, 0, new QTableWidgetItem((*users)[size_t(r)].username));
        StringGridUsuarios->setItem(r, 1, new QTableWidgetItem((*users)[size_t(r)].id));
    }
    mSelecting = false;
    return true;
}

// Gives -1 both when no row is current and when the current row lies outside the grid, so callers
// need only one test.
int UserAdminWindow::selectedRow() const
{
    const int row = StringGridUsuarios->currentRow();
    return row >= 0 && row < StringGridUsuarios->rowCount() ? row : -1;
}

// A row of -1 or a cell without an item gives an empty string, so selectedRow() can be passed in
// directly.
QString UserAdminWindow::cellOf(int row, int col) const
{
    const QTableWidgetItem *item = row >= 0 ? StringGridUsuarios->item(row, col) : nullptr;
    return item ? item->text() : QString();
}

// Moves the current cell and highlights the row without triggering onCurrentRowChanged(). The
// buttons still show the earlier user afterwards, so the caller has to follow with readState().
void UserAdminWindow::selectRow(int row)
{
    mSelecting = true;
    StringGridUsuarios->setCurrentCell(row, 0);
    StringGridUsuarios->selectRow(row);
    mSelecting = false;
}

// Changes the cursor of this window only; the main window's cursor is handled through mCursor.
void UserAdminWindow::setBusy(bool busy)
{
    setCursor(busy ? Qt::BusyCursor : Qt::ArrowCursor);
}

void UserAdminWindow::reportUnreachable()
{
    mDialogs.inform(this, QStringLiteral("Error de conexión"), kUnreachable, Dialogs::Icon::Error);
}

State UserAdminWindow::shownState() const
{
    if (RadioButtonActivado->isChecked())
        return State::Activado;
    if (RadioButtonBloqueado->isChecked())
        return State::Bloqueado;
    if (RadioButtonAislado->isChecked())
        return State::Aislado;
    return State::None;
}

// Sets all three buttons from one value, because with auto-exclusion off checking one does not
// uncheck the others. State::None clears them all.
void UserAdminWindow::showState(State state)
{
    RadioButtonActivado->setChecked(state == State::Activado);
    RadioButtonBloqueado->setChecked(state == State::Bloqueado);
    RadioButtonAislado->setChecked(state == State::Aislado);
}

bool UserAdminWindow::readState(bool busyCursor, bool quiet)
{
    const int row = selectedRow();
    // Having no user selected is not a failure: the buttons stay as they are and nothing is
    // reported.
    if (row < 0)
        return true;
    if (busyCursor)
        setBusy(true);
    const std::optional<State> state = UserAccounts::stateOf(connection(), ServerCaller::of(mSession), mServer, cellOf(row, 0));
    // Restored before any message, so that the message does not open over a busy cursor.
    setBusy(false);
    if (!state) {
        if (!quiet)
            reportUnreachable();
        return false;
    }
    showState(*state);
    return true;
}

// Reads the state even when the row was already selected, so clicking a user again picks up a
// change made elsewhere.
void UserAdminWindow::clickRow(int row)
{
    if (row < 0 || row >= StringGridUsuarios->rowCount())
        return;
    if (row != selectedRow())
        selectRow(row);
    readState(true);
}

void UserAdminWindow::onCurrentRowChanged(int row)
{
    // A mouse press moves the current row before its click arrives, and
    // the click reads the state.
    if (mSelecting || row < 0 || QApplication::mouseButtons() != Qt::NoButton)
        return;
    // What is left here is a move by keyboard, such as an arrow key.
    readState(true);
}

// Applies the action to the selected user and moves the buttons only once the outcome is known. On
// Done the new state comes from stateAfter(), without another query.
void UserAdminWindow::runAction(Action action)
{
    const QString username = cellOf(selectedRow(), 0);
    setBusy(true);
    const UserAccounts::Outcome outcome = UserAccounts::apply(connection(), ServerCaller::of(mSession), mServer, action, username);
    setBusy(false);
    if (outcome == UserAccounts::Outcome::Done) {
        showState(UserAdminRules::stateAfter(action));
        mDialogs.inform(this, kTitle, QStringLiteral("Cambios realizados con éxito."), Dialogs::Icon::None);
        return;
    }
    // A change that ran but could not be confirmed gets the plain caption; other failures take the
    // caption planned for this action on this server. The state is then read quietly, so one
    // failure does not bring up two messages.
    const QString caption = outcome == UserAccounts::Outcome::NotVerified
                                ? QStringLiteral("Error")
                                : UserAdminRules::plan(mServer, action).failureCaption;
    mDialogs.inform(this, caption, kChangeFailed, Dialogs::Icon::Error);
    // The buttons show what the server holds; when it cannot say, they
    // keep what they showed.
    readState(false, true);
}

// Selects the user found and reads the state. The box is emptied whether or not a name matched.
void UserAdminWindow::ButtonBuscarClick()
{
    const QString text = EditBuscar->text();
    if (!text.isEmpty()) {
        // Filled in row order with a name for each row, so an index into names is also a row
        // number. With rows EA1, EB2, EA3, the text "ea" leads to row 2, the last match.
        QStringList names;
        for (int r = 0; r < StringGridUsuarios->rowCount(); ++r)
            names << cellOf(r, 0);
        const int found = UserAdminRules::lastPrefixMatch(names, text);
        if (found >= 0 && found != selectedRow()) {
            selectRow(found);
            readState(true);
        }
    }
    EditBuscar->clear();
}

void UserAdminWindow::ButtonEliminarClick()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    if (!mDialogs.ask(this, kTitle, QStringLiteral("¿Vas a eliminar al Usuario?")))
        return;
    setBusy(true);
    // fillList() uses this same connection, so errorText() serves for either step failing.
    DbConnection &db = connection();
    // Deletes by the id in column 1, not by the name. The list is read again only if the removal
    // succeeded.
    const bool done = UserAccounts::remove(db, ServerCaller::of(mSession), cellOf(row, 1)) && fillList();
    setBusy(false);
    if (!done) {
        mDialogs.inform(this, kTitle, db.errorText(), Dialogs::Icon::Error);
        return;
    }
    mDialogs.inform(this, kTitle, QStringLiteral("Usuario eliminado correctamente."), Dialogs::Icon::Information);
    // The buttons follow the user now selected, not the one deleted.
    if (StringGridUsuarios->rowCount() > 0) {
        // After the refill the row numbers belong to other users, so the selection starts again at
        // the first.
        selectRow(0);
        readState(true);
    } else {
        // No user is left to read a state for, so the buttons are cleared.
        showState(State::None);
    }
}

void UserAdminWindow::ButtonCerrarClick()
{
    // reject() ends in done(), so this button and the window's close box share the same cleanup.
    reject();
}

// Puts the window back to its starting point: no connection, an empty hidden list, disabled
// controls and an empty search box. The base call comes last because it ends exec().
void UserAdminWindow::done(int result)
{
    mDb.reset();
    mSelecting = true;
    StringGridUsuarios->clearContents();
    StringGridUsuarios->setRowCount(0);
    mSelecting = false;
    StringGridUsuarios->hide();
    setAdministration(false);
    EditBuscar->clear();
    QDialog::done(result);
}

// Turns mouse and key input on the three radio buttons into actions. Returning true swallows the
// event, so the button cannot check itself; showState() does that after the server has answered.
bool UserAdminWindow::eventFilter(QObject *watched, QEvent *event)
{
    auto *radio = qobject_cast<QRadioButton *>(watched);
    if (!radio || (radio != RadioButtonActivado && radio != RadioButtonBloqueado && radio != RadioButtonAislado))
        return QDialog::eventFilter(watched, event);
    const Action action = radio == RadioButtonActivado    ? Action::Activado
                          : radio == RadioButtonBloqueado ? Action::Bloqueado
                                                          : Action::Aislado;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (radio->isEnabled()) {
            // Focus goes to the button before the action runs, so that later character keys arrive
            // at this filter too.
            radio->setFocus(Qt::MouseFocusReason);
            runAction(action);
        }
        return true;
    // The press has already acted. The second press of a quick pair arrives as a double click, so
    // it does not run the action twice.
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        return true;
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        // These keys pass through so that the focus can still move on and Escape can close the
        // window.
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab || key->key() == Qt::Key_Escape)
            return false;
        // Letters, digits and the space are printable and run the action. Arrow keys carry no text
        // and Enter carries a control character, so they are swallowed without effect.
        const QString text = key->text();
        if (!text.isEmpty() && text.at(0).isPrint() && radio->isEnabled())
            runAction(action);
        // Other keys would check a button without changing the server.
        return true;
    }
    case QEvent::KeyRelease:
        // A released space would click the button.
        return static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space;
    default:
        return QDialog::eventFilter(watched, event);
    }
}
