// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "server/ServerSettings.h"
#include "serverui/MainCursor.h"
#include "serverui/UserAdminRules.h"

#include <QDialog>

#include <memory>

class DbConnection;
class Dialogs;
class LogSession;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

// "*** Usuarios ***": an administrator's view of the accounts of one server,
// with the state of the selected user and the actions on it. The windows
// of the two servers differ only in their tables and headings.
class UserAdminWindow : public QDialog
{
    Q_OBJECT
public:
    ~UserAdminWindow() override;

    ServerId server() const { return mServer; }

    // Connects, checks the viewer's group and, for an administrator, reads
    // the users and the state of the first. A failure is reported and
    // leaves the window with what was enabled so far. The main cursor is
    // normal afterwards.
    void prepare();
    // prepare(), then the window modally.
    void runCommand();

    void ButtonBuscarClick();
    void ButtonEliminarClick();
    void ButtonCerrarClick();
    // The action of a radio button: runs on a mouse press on it, or a
    // character key while it has the focus, checked or not.
    void runAction(UserAdminRules::Action action);
    // A click on a row of the list (the selected one included).
    void clickRow(int row);

    // The button that shows the state, or None.
    UserAdminRules::State shownState() const;

    QTableWidget *StringGridUsuarios = nullptr;
    QGroupBox *GroupBoxAcciones = nullptr;
    QRadioButton *RadioButtonActivado = nullptr;
    QRadioButton *RadioButtonBloqueado = nullptr;
    QRadioButton *RadioButtonAislado = nullptr;
    QPushButton *ButtonEliminar = nullptr;
    QGroupBox *GroupBoxBuscar = nullptr;
    QLineEdit *EditBuscar = nullptr;
    QPushButton *ButtonBuscar = nullptr;
    QPushButton *ButtonCerrar = nullptr;

    void done(int result) override;

protected:
    UserAdminWindow(ServerId server, QWidget *parent, Dialogs &dialogs, const ServerSettings &settings,
                    const LogSession &session, MainCursor cursor);
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    DbConnection &connection();
    // The viewer's call sign as this server knows it.
    bool fillList();
    int selectedRow() const;
    QString cellOf(int row, int col) const;
    // Reads the selected user's state and shows it; false after a failure,
    // which has been reported unless quiet.
    bool readState(bool busyCursor, bool quiet = false);
    void showState(UserAdminRules::State state);
    void selectRow(int row);
    void onCurrentRowChanged(int row);
    void setBusy(bool busy);
    void setAdministration(bool enabled);
    void reportUnreachable();

    ServerId mServer;
    Dialogs &mDialogs;
    const ServerSettings &mSettings;
    const LogSession &mSession;
    MainCursor mCursor;
    std::unique_ptr<DbConnection> mDb;
    bool mSelecting = false;
};

// The window of the community server (`quirvo_users`).
class TFormUsuarios : public UserAdminWindow
{
    Q_OBJECT
public:
    TFormUsuarios(QWidget *parent, Dialogs &dialogs, const ServerSettings &community, const LogSession &session,
                  MainCursor cursor)
        : UserAdminWindow(ServerId::Community, parent, dialogs, community, session, cursor)
    {
        setObjectName(QStringLiteral("TFormUsuarios"));
    }
};

// The window of the club server (`jos_users`).
class TFormUsuariosClub : public UserAdminWindow
{
    Q_OBJECT
public:
    TFormUsuariosClub(QWidget *parent, Dialogs &dialogs, const ServerSettings &club, const LogSession &session,
                      MainCursor cursor)
        : UserAdminWindow(ServerId::Club, parent, dialogs, club, session, cursor)
    {
        setObjectName(QStringLiteral("TFormUsuariosClub"));
    }
};
