// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScriptedDialogs.h"

// Answers the program's dialogs without showing any. Each call is first recorded in shown, then
// takes the next reply from the front of a queue: answers for messages, fileNames for open and
// save together, printAnswers for printing. A test therefore fills the queues in the order the
// program will ask. An empty queue gives Yes or Ok for a message, an empty name for a file and
// false for printing.
Dialogs::Answer ScriptedDialogs::message(QWidget *, const QString &caption, const QString &text,
                                         Icon icon, Buttons buttons)
{
    shown.append({QStringLiteral("message"), caption, text, icon, buttons, {}, {}});
    // Runs after the message is recorded but before its answer is taken, so the hook can still
    // queue the answer to this message.
    if (onMessage)
        onMessage(shown.last());
    if (!answers.isEmpty())
        return answers.takeFirst();
    return buttons == Buttons::YesNo || buttons == Buttons::YesNoCancel ? Answer::Yes : Answer::Ok;
}

QString ScriptedDialogs::openFileName(QWidget *, const QString &caption, const QString &filter,
                                      const QString &defaultSuffix)
{
    shown.append({QStringLiteral("open"), caption, {}, Icon::None, Buttons::Ok, filter, defaultSuffix});
    return fileNames.isEmpty() ? QString() : fileNames.takeFirst();
}

QString ScriptedDialogs::saveFileName(QWidget *, const QString &caption, const QString &proposedName,
                                      const QString &filter, const QString &defaultSuffix)
{
    shown.append({QStringLiteral("save"), caption, proposedName, Icon::None, Buttons::Ok, filter,
                  defaultSuffix});
    return fileNames.isEmpty() ? QString() : fileNames.takeFirst();
}

bool ScriptedDialogs::print(QWidget *, QPrinter *)
{
    shown.append({QStringLiteral("print"), {}, {}, Icon::None, Buttons::Ok, {}, {}});
    return printAnswers.isEmpty() ? false : printAnswers.takeFirst();
}

QList<ScriptedDialogs::Shown> ScriptedDialogs::messages() const
{
    QList<Shown> out;
    for (const Shown &s : shown)
        if (s.kind == QLatin1String("message"))
            out << s;
    return out;
}

QStringList ScriptedDialogs::messageTexts() const
{
    QStringList out;
    for (const Shown &s : messages())
        out << s.text;
    return out;
}
