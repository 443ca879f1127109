// SPDX-License-Identifier: GPL-3.0-or-later
#include "TConectar.h"

#include "widgets/DialogSize.h"
#include "model/Dialogs.h"
#include "server/DbConnection.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

// Asks for a call sign and a password and runs the login on the window's thread, so the dialog
// waits until the attempt ends. The click handler opens two connections for that attempt, hands
// them to Login::run() and turns the outcome into messages, hook calls and the closing of the
// dialog. The owner supplies the config and learns of the session, the monitor's start, a link
// error and the closing through the hooks, of which only config must be set. Enter takes the same
// path as the connect button.
TConectar::TConectar(QWidget *mainWindow, Dialogs &dialogs, Hooks hooks)
    : QDialog(mainWindow, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint)
    , mDialogs(dialogs)
    , mHooks(std::move(hooks))
{
    setObjectName(QStringLiteral("TConectar"));
    setWindowTitle(QStringLiteral("Conectar"));
    setModal(true);

    // Two rows of a caption and its field, the buttons below: laid out, so
    // nothing is cut at any scale or font; 300 x 130 is the size it was
    // drawn at and the least it takes.
    auto *callLabel = new QLabel(QStringLiteral("INDICATIVO:"), this);
    EditIndicativo = new QLineEdit(this);
    EditIndicativo->setObjectName(QStringLiteral("EditIndicativo"));
    EditIndicativo->setToolTip(QStringLiteral("Introduce un Indicativo válido."));
    DialogSize::atLeast(EditIndicativo, QSize(160, 22));

    auto *passwordLabel = new QLabel(QStringLiteral("CONTRASEÑA:"), this);
    EditContrasena = new QLineEdit(this);
    EditContrasena->setObjectName(QStringLiteral("EditContrasena"));
    EditContrasena->setEchoMode(QLineEdit::Password);
    EditContrasena->setToolTip(QStringLiteral("Introduce una contraseña válida."));
    DialogSize::atLeast(EditContrasena, QSize(160, 22));

    ButtonConectar = new QPushButton(QStringLiteral("Conectar"), this);
    ButtonConectar->setObjectName(QStringLiteral("ButtonConectar"));
    ButtonConectar->setToolTip(QStringLiteral("Conectar al servidor."));
    DialogSize::atLeast(ButtonConectar, QSize(90, 28));
    ButtonCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    ButtonCancelar->setObjectName(QStringLiteral("ButtonCancelar"));
    ButtonCancelar->setToolTip(QStringLiteral("Cancelar conexión al servidor."));
    DialogSize::atLeast(ButtonCancelar, QSize(90, 28));

    auto *fields = new QGridLayout;
    fields->setHorizontalSpacing(4);
    fields->setVerticalSpacing(10);
    fields->addWidget(callLabel, 0, 0);
    fields->addWidget(EditIndicativo, 0, 1);
    fields->addWidget(passwordLabel, 1, 0);
    fields->addWidget(EditContrasena, 1, 1);
    auto *buttons = new QHBoxLayout;
    // The stretch on either side keeps the two buttons centred when the dialog is wider than they
    // need.
    buttons->addStretch();
    buttons->addWidget(ButtonConectar);
    buttons->addSpacing(20);
    buttons->addWidget(ButtonCancelar);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 15, 16, 14);
    layout->addLayout(fields);
    layout->addSpacing(12);
    layout->addLayout(buttons);
    DialogSize::fixToContents(this, QSize(300, 130));

    connect(ButtonConectar, &QPushButton::clicked, this, &TConectar::ButtonConectarClick);
    connect(ButtonCancelar, &QPushButton::clicked, this, &QDialog::reject);

    // Enter anywhere in the dialog connects.
    for (QObject *o : std::initializer_list<QObject *>{this, EditIndicativo, EditContrasena, ButtonConectar, ButtonCancelar})
        o->installEventFilter(this);
}

TConectar::~TConectar() = default;

// The filter watches the buttons too, so Enter connects even with the focus on Cancelar. Other
// keys go on to QDialog, where Escape rejects the dialog.
bool TConectar::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ButtonConectarClick();
            // The key ends here. Passed on, it could make QDialog click its default button and
            // start a second attempt.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TConectar::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, as when a minimised window is restored; it
    // must not move the focus or repeat the greeting.
    if (event->spontaneous())
        return;
    EditIndicativo->setFocus();
    // The greeting comes once the dialog is on screen.
    QTimer::singleShot(0, this, [this] {
        // The dialog may have been hidden again before the event loop got here. With this as the
        // timer's context, the call is also dropped if the dialog is destroyed first.
        if (!isVisible())
            return;
        mDialogs.inform(this, QStringLiteral("Quirvo+Dex - Información"),
                        QStringLiteral("Desde la ventana Conectar, puedes conectarte al servidor para subir tus LOG a "
                                       "las web compatibles. Introduce el Indicativo y la contraseña que has "
                                       "utilizado para registrarte en la web. Para que funcione correctamente tienes "
                                       "que acceder, al menos una vez, en la web Quirvo+Dex, después de haberte "
                                       "registrado."),
                        Dialogs::Icon::Information);
    });
}

void TConectar::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    if (event->spontaneous())
        return;
    // accept() and reject() both hide the dialog, so this one place restores the cursor and
    // reports the closing for either. A spontaneous hide, such as minimising, has already returned
    // above.
    setBusy(false);
    if (mHooks.closed)
        mHooks.closed();
}

// Changes the cursors only: the buttons stay enabled. Calls do not nest, so one setBusy(false)
// undoes any number of setBusy(true), and repeating it, as the click handler and hideEvent() do,
// has no effect.
void TConectar::setBusy(bool busy)
{
    if (busy) {
        setCursor(Qt::BusyCursor);
        ButtonConectar->setCursor(Qt::BusyCursor);
    } else {
        unsetCursor();
        ButtonConectar->unsetCursor();
    }
}

void TConectar::ButtonConectarClick()
{
    const QString callSign = EditIndicativo->text();
    const QString password = EditContrasena->text();
    // Stops only when both fields are empty; with one of them filled in, the attempt goes on to
    // Login::run().
    if (callSign.isEmpty() && password.isEmpty()) {
        mDialogs.inform(this, ServerTexts::errorCaption(), ServerTexts::emptyFields(), Dialogs::Icon::Error);
        return;
    }
    setBusy(true);
    // Asked for at each attempt, not once in the constructor. This hook is called without a test,
    // so the owner must supply it.
    const ServerConfig config = mHooks.config();
    // Declared outside the block so that the result outlives the two connections, which are gone
    // before any message below is shown.
    Login::Result r;
    {
        // The dialog's own connections, for this attempt only.
        DbConnection club(config.club, QStringLiteral("TConectar.club"));
        DbConnection community(config.community, QStringLiteral("TConectar.community"));
        r = Login::run(club, community, callSign, password, config.codePage);
    }
    // Done ahead of the switch because it depends on monitorStarts alone: a login that did not
    // succeed can start the monitor too.
    if (r.monitorStarts && mHooks.startMonitor)
        mHooks.startMonitor();

    switch (r.outcome) {
    case Login::Result::Outcome::EmptyFields:
        // Shows no message and keeps the dialog open; the setBusy(false) after the switch restores
        // the cursor.
        break;
    case Login::Result::Outcome::Unreachable:
        // The owner hears of the link error before the user reads the message. Unlike a refusal,
        // this outcome then closes the dialog as rejected.
        if (mHooks.linkError)
            mHooks.linkError();
        mDialogs.inform(this, r.message.caption, r.message.text, r.message.icon);
        setBusy(false);
        reject();
        return;
    case Login::Result::Outcome::Refused:
    case Login::Result::Outcome::LookupFailed:
        // The typed texts stay for another try; the session is untouched.
        mDialogs.inform(this, r.message.caption, r.message.text, r.message.icon);
        setBusy(false);
        return;
    case Login::Result::Outcome::Success:
        // The session is opened before the success message and confirmed after it, so the owner
        // already holds the session while the message is on screen.
        if (mHooks.openSession)
            mHooks.openSession(r);
        // Cleared before the message, so the password does not stay in its field while the message
        // is shown.
        EditContrasena->clear();
        EditIndicativo->clear();
        mDialogs.inform(this, r.message.caption, r.message.text, r.message.icon);
        if (mHooks.confirmSession)
            mHooks.confirmSession(r);
        setBusy(false);
        // Hides the dialog and so runs hideEvent(): the hooks fire in the order openSession,
        // confirmSession, closed.
        accept();
        return;
    }
    setBusy(false);
}
