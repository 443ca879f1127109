// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

#include <functional>

class Dialogs;
class QLineEdit;

// Key filter for the single-line fields of the small dialogs: letters are
// shown in upper case, Enter runs the dialog's accept action, and a typed
// character outside the field's set is discarded with a "¡¡Error!!" box.
class CharFilter : public QObject
{
    Q_OBJECT
public:
    using Accepts = std::function<bool(QChar)>;

    CharFilter(QLineEdit *edit, Dialogs &dialogs, Accepts accepts, QString refusalText,
               std::function<void()> onEnter);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *mEdit;
    Dialogs &mDialogs;
    Accepts mAccepts;
    QString mRefusalText;
    std::function<void()> mOnEnter;
};
