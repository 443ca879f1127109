// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <exception>

// Spanish texts for what the system and the C++ library report in English
// (error numbers, exceptions), so that a failure reaches the user in the
// program's language and says what went wrong.
namespace SystemErrors {

// The reason behind an error number, as a sentence: "No queda espacio libre
// en el disco.".
QString text(int errorNumber);

// The reason behind an exception of the C++ library, as a short clause
// without a final stop ("no hay memoria suficiente"). An exception the
// program throws itself (a plain std::runtime_error) keeps its own text.
QString exceptionReason(const std::exception &error);
QString exceptionReason(std::exception_ptr error);
// A plain std::runtime_error: the program's own error, whose text is already
// meant for the user.
bool isOwnError(const std::exception &error);

} // namespace SystemErrors
