// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

namespace FileNames {

// The file name a save dialog proposes for a log: the log name with every
// character of replaced turned into "_" (by default "/" and the space). A
// '"' is always replaced too: the file dialog reads a quoted part of a
// name as a file name of its own.
inline QString proposed(const QString &logName, QStringView replaced = u"/ ")
{
    QString name = logName;
    for (QChar &c : name) {
        if (c == u'"' || replaced.contains(c))
            c = u'_';
    }
    return name;
}

} // namespace FileNames
