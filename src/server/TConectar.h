// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "server/Login.h"
#include "server/ServerSettings.h"

#include <QDialog>

#include <functional>
#include <memory>

class DbConnection;
class Dialogs;
class QLineEdit;
class QPushButton;

// "Conectar": logs the operator in with his call sign and password, first
// on the club server, then on the community server. It holds a connection
// to each server while it works and closes them when it is done.
class TConectar : public QDialog
{
    Q_OBJECT
public:
    // What a login changes outside the dialog.
    struct Hooks {
        std::function<ServerConfig()> config;
        // Both servers answered: the connection monitor runs from now on.
        std::function<void()> startMonitor;
        // A server could not be reached.
        std::function<void()> linkError;
        // Success, before the confirmation is shown: the session opens.
        std::function<void(const Login::Result &)> openSession;
        // Success, after the confirmation: the link is up.
        std::function<void(const Login::Result &)> confirmSession;
        // The dialog was closed, by any way.
        std::function<void()> closed;
    };

    TConectar(QWidget *mainWindow, Dialogs &dialogs, Hooks hooks);
    ~TConectar() override;

    QLineEdit *EditIndicativo = nullptr;
    QLineEdit *EditContrasena = nullptr;
    QPushButton *ButtonConectar = nullptr;
    QPushButton *ButtonCancelar = nullptr;

    void ButtonConectarClick();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setBusy(bool busy);

    Dialogs &mDialogs;
    Hooks mHooks;
};
