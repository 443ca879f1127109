// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "server/ServerSettings.h"
#include "serverui/MainCursor.h"

#include <QDialog>

#include <memory>

class DbConnection;
class Dialogs;
class LogDocument;
class LogSession;
class LogWindow;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// "*** Importar Tabla ***": picks a log of the session's server and
// replaces the shown log with it.
class TFormAbrir : public QDialog
{
    Q_OBJECT
public:
    TFormAbrir(QWidget *parent, Dialogs &dialogs, const ServerConfig &servers, LogDocument &document,
               LogWindow &window, MainCursor cursor);
    ~TFormAbrir() override;

    // The command "Importar Log": fills the list and shows the dialog
    // modally; on a failure only the message is shown.
    void runCommand();
    // Connects and fills the list of the session's server. False after a
    // failure, which has been reported and has closed the dialog.
    bool prepare();

    void ButtonBuscarClick();
    void ButtonAceptarClick();
    void ButtonCancelarClick();

    // The group id that decided the list.
    int groupId() const { return mGroupId; }

    QListWidget *ListBoxComunidad = nullptr;
    QListWidget *ListBoxClub = nullptr;
    QGroupBox *GroupBoxBuscar = nullptr;
    QLineEdit *EditBuscar = nullptr;
    QPushButton *ButtonBuscar = nullptr;
    QPushButton *ButtonCancelar = nullptr;
    QPushButton *ButtonAceptar = nullptr;

    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QListWidget *visibleList() const;
    // The dialog's connection to server, made when first needed.
    DbConnection &connection(ServerId server);
    void failAndClose();
    void closeConnections();

    Dialogs &mDialogs;
    const ServerConfig &mServers;
    LogDocument &mDocument;
    LogSession &mSession;
    LogWindow &mWindow;
    MainCursor mCursor;
    std::unique_ptr<DbConnection> mClub;
    std::unique_ptr<DbConnection> mCommunity;
    int mGroupId = 0;
};
