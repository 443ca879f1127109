// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Captions and messages that several windows show alike.
namespace CommonTexts {

// The caption of every box that names no other.
inline const QString title = QStringLiteral("Quirvo+Dex");
inline const QString infoTitle = QStringLiteral("Quirvo+Dex - Información");
// The caption of the box for a character a field does not take, and the
// first line of its text.
inline const QString refusedCharTitle = QStringLiteral("¡¡Error!!");
inline const QString refusedChar = QStringLiteral("No se permite el caracter introducido.");
// Asked before QSOs that no file holds would be replaced: Sí saves them
// (a file is asked for), No drops them, Cancelar keeps them.
inline const QString unfiledQsosQuestion =
    QStringLiteral("La Tabla tiene QSO que no están guardados en ningún archivo. ¿Quieres guardarlos antes?");

// Asked before a command replaces the log shown.
inline const QString replaceLogQuestion =
    QStringLiteral("Todos los datos contenidos en la tabla se borrarán. ¿Deseas continuar?");
// Asked before a save replaces an existing file.
inline const QString replaceFileTitle = QStringLiteral("¡¡Advertencia!!");
inline const QString replaceFileQuestion = QStringLiteral("El archivo ya existe.\n¿Deseas reemplazarlo?");
// An export written whole, and one that could not be.
inline const QString fileCreated = QStringLiteral("El archivo se ha creado correctamente.");
inline QString fileNotCreated(const QString &nativePath)
{
    return QStringLiteral("No se puede crear el archivo \"%1\".").arg(nativePath);
}

} // namespace CommonTexts
