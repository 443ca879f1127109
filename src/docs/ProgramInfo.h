// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Texts that name this build of the program.
namespace ProgramInfo {

// Shown by the about box and written at the head of every ADIF file.
inline QString versionText()
{
    return QStringLiteral("Versión " QD_VERSION_TEXT ".CB");
}

// The licence the program is distributed under, named in the about box.
inline QString licenceText()
{
    return QStringLiteral("Software libre: GNU GPL versión 3 o posterior "
                          "(GPL-3.0-or-later).");
}

} // namespace ProgramInfo
