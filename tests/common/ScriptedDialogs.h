// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/Dialogs.h"

#include <QList>
#include <functional>
#include <QString>
#include <QStringList>

// Dialogs for tests: records every box and dialog and answers from a script.
// Message boxes without a scripted answer get the first button (OK, or Yes
// for questions); file dialogs without one are cancelled.
class ScriptedDialogs : public Dialogs
{
public:
    struct Shown {
        QString kind;     // "message", "open", "save", "print"
        QString caption;
        QString text;     // message text, or the proposed name of a save dialog
        Icon icon = Icon::None;
        Buttons buttons = Buttons::Ok;
        QString filter;
        QString defaultSuffix;
    };

    QList<Shown> shown;
    QList<Answer> answers;        // next message-box answers, in order
    QStringList fileNames;        // next open/save answers ("" = cancel)
    QList<bool> printAnswers;
    // Runs as each message box is shown, before it is answered: what the
    // windows show at that moment can be looked at.
    std::function<void(const Shown &)> onMessage;

    Answer message(QWidget *parent, const QString &caption, const QString &text, Icon icon,
                   Buttons buttons) override;
    QString openFileName(QWidget *parent, const QString &caption, const QString &filter,
                         const QString &defaultSuffix) override;
    QString saveFileName(QWidget *parent, const QString &caption, const QString &proposedName,
                         const QString &filter, const QString &defaultSuffix) override;
    bool print(QWidget *parent, QPrinter *printer) override;

    // Messages only, in order.
    QList<Shown> messages() const;
    QStringList messageTexts() const;
    void reset() { shown.clear(); answers.clear(); fileNames.clear(); printAnswers.clear(); }
};
