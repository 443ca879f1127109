// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "server/ServerSettings.h"
#include "serverui/MainCursor.h"

#include <QDialog>

#include <memory>

class Clock;
class DbConnection;
class Dialogs;
class LogSession;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

// "*** Anunciar Activación ***": the latest announcements of the community
// server and the announcement of the shown log.
class TFormCluster : public QDialog
{
    Q_OBJECT
public:
    TFormCluster(QWidget *parent, Dialogs &dialogs, const Clock &clock, const ServerSettings &community,
                 const LogSession &session, MainCursor cursor);
    ~TFormCluster() override;

    // The command "Anunciar Activación": reads the announcements and shows
    // the window modally; on a failure only the message is shown.
    void runCommand();
    // Connects and reads the announcements into the grid. False after a
    // failure, which has been reported.
    bool prepare();

    void ButtonEnviarClick();
    void ButtonCerrarClick();

    QTableWidget *StringGridCluster = nullptr;
    QLineEdit *EditFrecuencia = nullptr;
    QComboBox *ComboBoxModo = nullptr;
    QLineEdit *EditComentario = nullptr;
    QPushButton *ButtonEnviar = nullptr;
    QPushButton *ButtonCerrar = nullptr;

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    DbConnection &connection();
    void reportUnreachable();
    void inform(const QString &text, bool error);

    Dialogs &mDialogs;
    const Clock &mClock;
    const ServerSettings &mCommunity;
    const LogSession &mSession;
    MainCursor mCursor;
    std::unique_ptr<DbConnection> mDb;
};
