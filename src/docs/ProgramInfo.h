#pragma once

#include <QString>

// Texts that name this build of the program.
namespace ProgramInfo {

// Shown by the about box and written at the head of every ADIF file.
inline QString versionText()
{
    return QStringLiteral("Versión " QD_VERSION_TEXT ".CB");
}

} // namespace ProgramInfo
