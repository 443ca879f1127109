// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/Dialogs.h"
#include "server/DbConnection.h"

#include <QString>

// A message box a server action asks the window to show.
struct ServerMessage {
    QString caption;
    QString text;
    Dialogs::Icon icon = Dialogs::Icon::Error;

    bool operator==(const ServerMessage &) const = default;
};

// The texts of the server link, shared by the logic and the windows.
namespace ServerTexts {

inline QString title() { return QStringLiteral("Quirvo+Dex"); }
inline QString errorCaption() { return QStringLiteral("Error"); }
inline QString connectionCaption() { return QStringLiteral("Error de conexión"); }
inline QString authCaption() { return QStringLiteral("Error de autenticación"); }
inline QString permissionCaption() { return QStringLiteral("Error de permisos"); }

// Login.
inline QString emptyFields() { return QStringLiteral("Introduce un Indicativo o una contraseña válida."); }
inline QString loginUnreachable()
{
    return QStringLiteral("No se puede conectar al servidor, comprueba su conexión a Internet o pruebe en unos instantes.");
}
inline QString clubRefused()
{
    return QStringLiteral("No se puede conectar al servidor Kilo Uniform Xray, su Indicativo no es correcto, su cuenta "
                          "está bloqueada o debe registrarse en la web. En el primer caso contacte con un administrador.");
}
inline QString clubWrongPassword()
{
    return QStringLiteral("No se puede conectar al servidor Kilo Uniform Xray, su contraseña no es correcta.");
}
inline QString communityRefused()
{
    return QStringLiteral("No se puede conectar al servidor Quirvo+Dex, su Indicativo no es correcto, su cuenta está "
                          "bloqueada o debe registrarse en la web. Para más información visite la sección FAQs de la web.");
}
inline QString communityUnregistered()
{
    return QStringLiteral("No se puede conectar al servidor Quirvo+Dex, su Indicativo no es correcto. Si ya se ha "
                          "registrado en la web pruebe a identificarse, si no regístrese antes. ");
}
inline QString communityWrongPassword()
{
    return QStringLiteral("No se puede conectar al servidor Quirvo+Dex, su contraseña no es correcta.");
}
// The server holds the call sign back after too many wrong passwords.
inline QString loginHeldBack()
{
    return QStringLiteral("Demasiados intentos fallidos con este Indicativo. Espere un minuto y vuelva a intentarlo.");
}
inline QString connectedClub() { return QStringLiteral("Ahora está conectado al servidor Kilo Uniform Xray."); }
inline QString connectedCommunity() { return QStringLiteral("Ahora está conectado al servidor Quirvo+Dex."); }
inline QString connectedCaption() { return QStringLiteral("Conexión correcta"); }

// Uploads, deletes and sends.
inline QString serverUnreachable()
{
    return QStringLiteral("No se puede conectar con el servidor. Compruebe su conexión a Internet o inténtelo de nuevo más tarde.");
}
inline QString nothingToSend() { return QStringLiteral("No hay nada que enviar. Introduzca datos en la tabla."); }
inline QString askUpload() { return QStringLiteral("¿Quieres subir todos los datos del LOG al servidor?"); }
inline QString askUploadChanges() { return QStringLiteral("No has subido los cambios al servidor. ¿Deseas subirlos ahora?"); }
// The same question while the monitor shows the link down: the upload is
// tried all the same, and changes it could not carry are offered again.
inline QString askUploadChangesLinkDown()
{
    return QStringLiteral("No has subido los cambios al servidor y ahora no hay conexión con él. ¿Deseas intentar "
                          "subirlos ahora? Si no se suben, se te volverán a ofrecer en la próxima conexión.");
}
inline QString nameMissing() { return QStringLiteral("Antes asigna un nombre al LOG."); }
inline QString nameTaken() { return QStringLiteral("Este LOG ya existe. No puede existir dos LOG con el mismo nombre."); }
inline QString clubPermlogRefused() { return QStringLiteral("No tienes permisos para cargar LOG. Contacta con la Dirección."); }
inline QString communityPermlogRefused()
{
    return QStringLiteral("No tienes permisos para cargar LOG en Quirvo+Dex. Contacta con la Administración.");
}
inline QString notOwnerOfThis()
{
    return QStringLiteral("No tienes permisos para cargar los datos de este LOG. Desconectate del servidor para no recibir este mensaje.");
}
inline QString notAllowedLog()
{
    return QStringLiteral("No tienes permisos para cargar los datos del LOG. Desconectate del servidor para no recibir este mensaje.");
}
inline QString nothingToDeleteNoLog() { return QStringLiteral("Nada que borrar."); }
inline QString nothingToDelete() { return QStringLiteral("No hay nada que borrar."); }
inline QString askDeleteOwner()
{
    return QStringLiteral("Eliminarás todo el LOG del servidor. Si el LOG tiene varios Activadores y eres su creador, se "
                          "eliminará todo. ¿Deseas continuar?");
}
inline QString askDeleteAdmin() { return QStringLiteral("Eliminarás todo el LOG del servidor. ¿Deseas continuar?"); }
inline QString deleteNotAllowed()
{
    return QStringLiteral("No tienes permisos para eliminar el LOG o no existen datos de mismo.");
}
inline QString foreignAdif()
{
    return QStringLiteral("El archivo ADIF que ha abierto no ha sido creado por Quirvo+Dex y no es compatible con los servidores.");
}

inline ServerMessage error(const QString &caption, const QString &text)
{
    return {caption, text, Dialogs::Icon::Error};
}
inline ServerMessage linkFailure() { return error(connectionCaption(), serverUnreachable()); }

// The server answered, but its certificate was refused (not signed by a
// trusted authority, or not made for the address in the settings) or it
// offered no encryption: not a link to try again later.
inline QString certificateText()
{
    return QStringLiteral("No se puede conectar con el servidor: su certificado no es válido para esta dirección o no "
                          "está firmado por una autoridad de confianza. Compruebe la configuración del servidor.");
}
inline ServerMessage certificateRefused() { return error(connectionCaption(), certificateText()); }

// QSOs waiting in the outbox: the status line, and what the close question
// says before it asks (nothing when none wait).
inline QString waitingQsos(int count)
{
    return QStringLiteral("%1 QSO en espera de conexión").arg(count);
}
inline QString waitingAtClose(int count)
{
    if (count <= 0)
        return {};
    return count == 1 ? QStringLiteral("1 QSO espera todavía la conexión para llegar al servidor; se enviará cuando "
                                       "vuelvas a conectarte. ")
                      : QStringLiteral("%1 QSO esperan todavía la conexión para llegar al servidor; se enviarán "
                                       "cuando vuelvas a conectarte. ")
                            .arg(count);
}

// A new QSO whose send the link could not carry: it waits in the outbox.
inline QString qsoWaits()
{
    return QStringLiteral("Sin conexión con el servidor: el QSO queda en espera y se enviará cuando vuelva la conexión.");
}
// QSOs that waited for the link and that the server refused when they went
// out: they are not sent again.
inline QString waitingRefused(int count, const QString &why)
{
    return (count == 1 ? QStringLiteral("El servidor ha rechazado 1 QSO que esperaba la conexión; no se enviará de "
                                        "nuevo.")
                       : QStringLiteral("El servidor ha rechazado %1 QSO que esperaban la conexión; no se enviarán de "
                                        "nuevo.")
                             .arg(count))
           + QStringLiteral("\n") + why;
}
// Waiting QSOs that no QSO typed in the entry row could be: set aside,
// never sent.
inline QString waitingInvalid(int count, const QString &why, const QString &error)
{
    QString text = QStringLiteral("%1 QSO en espera no son QSO válidos (el primero: %2) y no se enviarán; se han "
                                  "apartado en un archivo junto al de QSO en espera.")
                       .arg(count)
                       .arg(why);
    if (!error.isEmpty())
        text += QStringLiteral(" No se ha podido escribir ese archivo: %1").arg(error);
    return text;
}

// The server refused the connection because the program's account has all
// the connections its site allows it.
inline QString tooManyConnectionsText()
{
    return QStringLiteral("El servidor tiene demasiadas conexiones abiertas en este momento. Inténtelo de nuevo en "
                          "unos minutos.");
}

// QSOs an upload left out because a value is wider than the server's column.
inline ServerMessage qsosTooLong(qint64 count, const QString &first)
{
    return error(errorCaption(),
                 QStringLiteral("El servidor no ha guardado %1 QSO: algún dato es más largo de lo que admite el "
                                "servidor (el primero, PRG %2).")
                     .arg(count)
                     .arg(first));
}
// A QSO a server refused because its value of a field is too long.
inline ServerMessage qsoTooLong(const QString &field)
{
    return error(errorCaption(),
                 QStringLiteral("El servidor no admite este QSO: el campo %1 es más largo de lo que admite el servidor.")
                     .arg(field));
}

// A wait for the server that ran out, named by its setting.
inline QString connectTimedOut(int seconds)
{
    return QStringLiteral("El servidor no ha aceptado la conexión en %1 s (connectTimeout). Compruebe su conexión a "
                          "Internet o inténtelo de nuevo más tarde.")
        .arg(seconds);
}
inline QString readTimedOut(int seconds)
{
    return QStringLiteral("El servidor no ha respondido en %1 s a una operación ya conectado (readTimeout, más un "
                          "segundo por cada %2 filas enviadas). Compruebe su conexión a Internet o inténtelo de nuevo "
                          "más tarde.")
        .arg(seconds)
        .arg(DbConnection::rowsPerSecond);
}

// Why the server refused a statement, in the user's words; the server's
// own text (in English) follows for whoever looks into it.
QString refusalReason(const DbConnection &db);

// The server answered, and refused the data it was sent.
inline ServerMessage serverRefused(const DbConnection &db)
{
    return error(errorCaption(), QStringLiteral("El servidor ha rechazado los datos enviados: %1").arg(refusalReason(db)));
}

// What a failed call shows: the certificate refused, the server full, a
// wait that ran out, the server's refusal of the data, or the link failure.
inline ServerMessage linkFailureFor(const DbConnection &db)
{
    if (db.errorKind() == DbConnection::ErrorKind::Certificate)
        return certificateRefused();
    if (db.tooManyConnections())
        return error(connectionCaption(), tooManyConnectionsText());
    if (db.timedOut() == DbConnection::Timeout::Connect)
        return error(connectionCaption(), connectTimedOut(std::max(1, db.settings().connectTimeout)));
    if (db.timedOut() == DbConnection::Timeout::Read)
        return error(connectionCaption(), readTimedOut(db.callTimeout()));
    // A lock held by another session is the server being busy, not a
    // refusal: it may pass later.
    if (db.errorKind() == DbConnection::ErrorKind::Server && !db.lockedOut())
        return serverRefused(db);
    return linkFailure();
}

} // namespace ServerTexts

