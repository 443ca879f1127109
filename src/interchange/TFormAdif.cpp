// SPDX-License-Identifier: GPL-3.0-or-later
#include "TFormAdif.h"

#include "interchange/AdifImport.h"
#include "model/CommonTexts.h"
#include "model/Dialogs.h"
#include "widgets/EntryForm.h"
#include "model/LogSession.h"
#include "model/LogWindow.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

// Asks for the log name and creator call sign, then passes them on in normalised form. The base
// class gets two character filters, each with its refusal message; only the first lets '/'
// through. Accepting checks that both fields are filled, updates the session and the entry form,
// starts the QSL fill and closes the dialog, while cancelling leaves the identity as it was.
// Nothing here empties the typed text before clearFields() is called.
TFormAdif::TFormAdif(LogSession &session, Dialogs &dialogs, LogWindow &window)
    : IdentityDialog(window.widget(), dialogs, QStringLiteral("TFormAdif"), QStringLiteral("Datos ADIF"),
                     {[](QChar c) { return isLetterOrDigit(c) || c == u' ' || c == u'-' || c == u'/'; },
                      CommonTexts::refusedChar + QStringLiteral("\nSolamente números, letras y caracter '/'.")},
                     {[](QChar c) { return isLetterOrDigit(c) || c == u' ' || c == u'-'; },
                      CommonTexts::refusedChar + QStringLiteral("\nSolamente números y letras.")})
    , mSession(session)
    , mWindow(window)
{
}

void TFormAdif::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // On a screen area of 1920 by 1040 at the origin the centre is (959, 519), so a dialog of
        // 400 by 200 goes to (759, 419).
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    EditActivacionN->setFocus();
}

void TFormAdif::ButtonAceptarNClick()
{
    // Pressing "Aceptar" is enough to tie the program to a foreign file,
    // even when the fields are then refused.
    mSession.setForeignAdifLoaded(true);
    if (EditActivacionN->text().isEmpty()) {
        mDialogs.inform(this, CommonTexts::title, QStringLiteral("Debe de introducir un nombre de LOG."),
                               Dialogs::Icon::Information);
        return;
    }
    if (EditActivadorN->text().isEmpty()) {
        mDialogs.inform(this, CommonTexts::title, QStringLiteral("Debe de introducir un creador."),
                               Dialogs::Icon::Information);
        return;
    }
    const QString call = AdifImport::normalizeForeignCallSign(EditActivadorN->text());
    mAcceptedLogName = AdifImport::normalizeForeignLogName(EditActivacionN->text());

    mSession.setCreatorCallSign(call);
    mWindow.entryForm().setLogName(mAcceptedLogName);
    mSession.setLogName(mAcceptedLogName);

    // The fill's first pass comes once the import has filled the table.
    mWindow.startQslFill();
    // Last, so that whoever waits for the dialog finds the identity already stored.
    accept();
}

void TFormAdif::ButtonCancelarNClick()
{
    reject();
}

void TFormAdif::clearFields()
{
    EditActivacionN->clear();
    EditActivadorN->clear();
    // Forgotten too, so acceptedLogName() is empty until the next accepted entry.
    mAcceptedLogName.clear();
}
