// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class Dialogs;
class LogFileCommands;
class LogSession;
class LogWindow;
class QLineEdit;
class QPushButton;

// "Indicativo": the call sign under which a log is stored.
class TFormActivador : public QDialog
{
    Q_OBJECT
public:
    TFormActivador(LogSession &session, Dialogs &dialogs, LogWindow &window, LogFileCommands &logFiles);

    QLineEdit *Edit1 = nullptr;     // the call sign
    QPushButton *Button1 = nullptr; // "Aceptar"
    QPushButton *Button2 = nullptr; // "Cancelar"

    void Button1Click();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    LogSession &mSession;
    Dialogs &mDialogs;
    LogWindow &mWindow;
    LogFileCommands &mLogFiles;
};
