// SPDX-License-Identifier: GPL-3.0-or-later
#include "SystemErrors.h"

#include <cerrno>
#include <functional>
#include <new>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <typeinfo>
#include <variant>

namespace SystemErrors {

// Each sentence must be non-empty, open with a capitalised ordinary word and end in exactly one
// full stop, because exceptionReason() cuts the last character and lowers the first to turn it
// into a clause.
QString text(int errorNumber)
{
    switch (errorNumber) {
    // Zero means that no error number was recorded, so it gets a text of its own instead of
    // "número 0" from the default branch.
    case 0:
        return QStringLiteral("Error desconocido.");
    case ENOSPC:
        return QStringLiteral("No queda espacio libre en el disco.");
#ifdef EDQUOT
    case EDQUOT:
        return QStringLiteral("Se ha superado la cuota de disco del usuario.");
#endif
    case EFBIG:
        return QStringLiteral("El archivo supera el tamaño máximo permitido.");
    case EACCES:
    case EPERM:
        return QStringLiteral("No tiene permiso para acceder a ese archivo o carpeta.");
    case EROFS:
        return QStringLiteral("El disco es de solo lectura.");
    case ENOENT:
        return QStringLiteral("El archivo o la carpeta no existe.");
    case ENOTDIR:
        return QStringLiteral("Una parte de la ruta no es una carpeta.");
    case EISDIR:
        return QStringLiteral("Es una carpeta, no un archivo.");
    case ENAMETOOLONG:
        return QStringLiteral("El nombre del archivo es demasiado largo.");
    case EIO:
        return QStringLiteral("Error de lectura o escritura en el disco.");
    case ENOMEM:
        return QStringLiteral("No hay memoria suficiente.");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("Hay demasiados archivos abiertos.");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("El archivo está en uso.");
    case EXDEV:
        return QStringLiteral("El archivo está en otro disco.");
    case ELOOP:
        return QStringLiteral("La ruta contiene demasiados enlaces simbólicos.");
    case EINVAL:
        return QStringLiteral("El sistema no admite esta operación en ese archivo.");
    // An unlisted number stays visible for diagnosis: 9999 gives "Error del sistema número 9999.".
    default:
        return QStringLiteral("Error del sistema número %1.").arg(errorNumber);
    }
}

QString exceptionReason(const std::exception &error)
{
    // Most specific first: several library errors derive from runtime_error,
    // which the program itself uses for its own, Spanish, texts.
    if (dynamic_cast<const std::bad_alloc *>(&error))
        return QStringLiteral("no hay memoria suficiente");
    // Must come before isOwnError() is asked, and carries an error number: ENOSPC becomes "no
    // queda espacio libre en el disco".
    if (const auto *system = dynamic_cast<const std::system_error *>(&error)) {
        QString reason = text(system->code().value());
        reason.chop(1); // a clause, without its stop
        reason[0] = reason[0].toLower();
        return reason;
    }
    // length_error derives from logic_error, so the next test would take it if this one came
    // later.
    if (dynamic_cast<const std::length_error *>(&error))
        return QStringLiteral("los datos son demasiado grandes para la memoria");
    if (dynamic_cast<const std::logic_error *>(&error) || dynamic_cast<const std::range_error *>(&error)
        || dynamic_cast<const std::overflow_error *>(&error) || dynamic_cast<const std::underflow_error *>(&error))
        return QStringLiteral("error interno del programa");
    // The text is passed on unchanged, so what() has to hold UTF-8.
    if (isOwnError(error))
        return QString::fromUtf8(error.what());
    return QStringLiteral("error interno del programa");
}

// typeid compares the exact dynamic type. A dynamic_cast would also accept derived classes such as
// std::system_error or std::overflow_error, whose texts come from the library.
bool isOwnError(const std::exception &error)
{
    return typeid(error) == typeid(std::runtime_error);
}

// Rethrowing is the way to reach the object behind the pointer, which must not be null. Catching
// by reference keeps the dynamic type that the other overload tests.
QString exceptionReason(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return exceptionReason(e);
    } catch (...) {
        // Reached when the thrown object does not derive from std::exception, an int for example,
        // and so has no what() to read.
        return QStringLiteral("error desconocido");
    }
}

} // namespace SystemErrors
