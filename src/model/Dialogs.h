// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

class QPrinter;
class QWidget;

// Every message box, question and file or print dialog of the program goes
// through this interface, so that windows can be driven from a script.
class Dialogs
{
public:
    enum class Icon { None, Information, Warning, Error, Question };
    enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
    enum class Answer { Ok, Cancel, Yes, No };

    virtual ~Dialogs() = default;

    // A modal message box. Returns the button the user pressed.
    virtual Answer message(QWidget *parent, const QString &caption, const QString &text,
                           Icon icon, Buttons buttons = Buttons::Ok) = 0;

    // Open dialog for one file; empty when cancelled.
    virtual QString openFileName(QWidget *parent, const QString &caption, const QString &filter,
                                 const QString &defaultSuffix) = 0;
    // Save dialog proposing proposedName; the suffix is appended when the user
    // types a name without one. Empty when cancelled.
    virtual QString saveFileName(QWidget *parent, const QString &caption,
                                 const QString &proposedName, const QString &filter,
                                 const QString &defaultSuffix) = 0;
    // Print dialog for printer; false when cancelled.
    virtual bool print(QWidget *parent, QPrinter *printer) = 0;

    // Convenience forms used all over the windows.
    void inform(QWidget *parent, const QString &caption, const QString &text, Icon icon)
    {
        message(parent, caption, text, icon, Buttons::Ok);
    }
    bool ask(QWidget *parent, const QString &caption, const QString &text)
    {
        return message(parent, caption, text, Icon::Question, Buttons::YesNo) == Answer::Yes;
    }
};
