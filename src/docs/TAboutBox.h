// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// "About...": the program icon, the word mark, the version and the credits.
class TAboutBox : public QDialog
{
    Q_OBJECT
public:
    explicit TAboutBox(QWidget *parent = nullptr);

    // The version text; the ADIF header carries the same one.
    static QString versionText();

    QPushButton *buttonOk() const { return mButtonOk; }
    QLabel *labelVersion() const { return mLabelVersion; }

    // Centred on the screen, modal; returns when "OK" or the close box ends it.
    int showCentred();

private:
    QLabel *mLabelVersion = nullptr;
    QPushButton *mButtonOk = nullptr;
};
