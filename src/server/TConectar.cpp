// SPDX-License-Identifier: GPL-3.0-or-later
#include "TConectar.h"

#include "model/Dialogs.h"
#include "server/DbConnection.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

TConectar::TConectar(QWidget *mainWindow, Dialogs &dialogs, Hooks hooks)
    : QDialog(mainWindow, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint)
    , mDialogs(dialogs)
    , mHooks(std::move(hooks))
{
    setObjectName(QStringLiteral("TConectar"));
    setWindowTitle(QStringLiteral("Conectar"));
    setModal(true);
    setFixedSize(300, 130);

    auto *callLabel = new QLabel(QStringLiteral("INDICATIVO:"), this);
    callLabel->setGeometry(16, 18, 100, 16);
    EditIndicativo = new QLineEdit(this);
    EditIndicativo->setObjectName(QStringLiteral("EditIndicativo"));
    EditIndicativo->setGeometry(120, 15, 160, 22);
    EditIndicativo->setToolTip(QStringLiteral("Introduce un Indicativo válido."));

    auto *passwordLabel = new QLabel(QStringLiteral("CONTRASEÑA:"), this);
    passwordLabel->setGeometry(16, 50, 100, 16);
    EditContrasena = new QLineEdit(this);
    EditContrasena->setObjectName(QStringLiteral("EditContrasena"));
    EditContrasena->setGeometry(120, 47, 160, 22);
    EditContrasena->setEchoMode(QLineEdit::Password);
    EditContrasena->setToolTip(QStringLiteral("Introduce una contraseña válida."));

    ButtonConectar = new QPushButton(QStringLiteral("Conectar"), this);
    ButtonConectar->setObjectName(QStringLiteral("ButtonConectar"));
    ButtonConectar->setGeometry(50, 88, 90, 28);
    ButtonConectar->setToolTip(QStringLiteral("Conectar al servidor."));
    ButtonCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    ButtonCancelar->setObjectName(QStringLiteral("ButtonCancelar"));
    ButtonCancelar->setGeometry(160, 88, 90, 28);
    ButtonCancelar->setToolTip(QStringLiteral("Cancelar conexión al servidor."));
    connect(ButtonConectar, &QPushButton::clicked, this, &TConectar::ButtonConectarClick);
    connect(ButtonCancelar, &QPushButton::clicked, this, &QDialog::reject);

    // Enter anywhere in the dialog connects.
    for (QObject *o : std::initializer_list<QObject *>{this, EditIndicativo, EditContrasena, ButtonConectar, ButtonCancelar})
        o->installEventFilter(this);
}

TConectar::~TConectar() = default;

bool TConectar::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ButtonConectarClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TConectar::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    EditIndicativo->setFocus();
    // The greeting comes once the dialog is on screen.
    QTimer::singleShot(0, this, [this] {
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
    setBusy(false);
    if (mHooks.closed)
        mHooks.closed();
}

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
    if (callSign.isEmpty() && password.isEmpty()) {
        mDialogs.inform(this, ServerTexts::errorCaption(), ServerTexts::emptyFields(), Dialogs::Icon::Error);
        return;
    }
    setBusy(true);
    const ServerConfig config = mHooks.config();
    Login::Result r;
    {
        // The dialog's own connections, for this attempt only.
        DbConnection club(config.club, QStringLiteral("TConectar.club"));
        DbConnection community(config.community, QStringLiteral("TConectar.community"));
        r = Login::run(club, community, callSign, password, config.codePage);
    }
    if (r.monitorStarts && mHooks.startMonitor)
        mHooks.startMonitor();

    switch (r.outcome) {
    case Login::Result::Outcome::EmptyFields:
        break;
    case Login::Result::Outcome::Unreachable:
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
        if (mHooks.openSession)
            mHooks.openSession(r);
        EditContrasena->clear();
        EditIndicativo->clear();
        mDialogs.inform(this, r.message.caption, r.message.text, r.message.icon);
        if (mHooks.confirmSession)
            mHooks.confirmSession(r);
        setBusy(false);
        accept();
        return;
    }
    setBusy(false);
}
