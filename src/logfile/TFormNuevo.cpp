// SPDX-License-Identifier: GPL-3.0-or-later
#include "TFormNuevo.h"

#include "logfile/LogFileCommands.h"
#include "model/CommonTexts.h"
#include "model/Dialogs.h"
#include "widgets/EntryForm.h"
#include "model/EntryRules.h"
#include "model/LogDocument.h"
#include "model/LogSession.h"
#include "model/LogWindow.h"

#include <QLineEdit>

// Asks for a log name and a creator call sign, then turns the window over to a new, empty log. Two
// character filters go to the base dialog, and the name's filter also lets spaces and slashes
// through. Accepting checks both fields first, then empties table and session, closes the dialog
// and saves under a new file; cancelling leaves the log alone.
TFormNuevo::TFormNuevo(LogDocument &document, Dialogs &dialogs, LogWindow &window, LogFileCommands &logFiles)
    : IdentityDialog(window.widget(), dialogs, QStringLiteral("TFormNuevo"), QStringLiteral("Crear Log"),
                     {[](QChar c) { return isLetterOrDigit(c) || c == u' ' || c == u'-' || c == u'/'; },
                      CommonTexts::refusedChar + QStringLiteral("\nSolamente números, letras sin espacios y caracter '/'.")},
                     {[](QChar c) { return isLetterOrDigit(c) || c == u'-'; },
                      CommonTexts::refusedChar + QStringLiteral("\nSolamente números y letras sin espacios.")})
    , mDocument(document)
    , mSession(document.session())
    , mWindow(window)
    , mLogFiles(logFiles)
{
}

void TFormNuevo::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    EditActivacionN->clear();
    EditActivadorN->clear();
    EditActivacionN->setFocus();
}

void TFormNuevo::ButtonAceptarNClick()
{
    // The fields are checked before anything changes: a refused acceptance
    // must leave the shown log, its table and its file as they were.
    QString name = EditActivacionN->text();
    QString call = EditActivadorN->text();
    // One leading zero goes, no more: "00AB" becomes "0AB", and a lone "0" becomes empty and is
    // refused below.
    if (name.startsWith(u'0'))
        name.remove(0, 1);
    if (call.startsWith(u'0'))
        call.remove(0, 1);
    // Hyphens may be typed but are not kept, so a call of only "-" also counts as empty.
    call.remove(u'-');
    if (name.isEmpty()) {
        mDialogs.inform(this, CommonTexts::title, QStringLiteral("Debe de introducir un nombre de Activación."),
                        Dialogs::Icon::Information);
        return;
    }
    if (call.isEmpty()) {
        mDialogs.inform(this, CommonTexts::title, QStringLiteral("Debe de introducir un nombre de Activador."),
                        Dialogs::Icon::Information);
        return;
    }
    EditActivacionN->setText(name);
    EditActivadorN->setText(call);

    mSession.setUploadMode(QStringLiteral("1"));
    mDocument.clearLogTable();
    mSession.setQsoCount(0);
    mSession.setDivisionCount(QStringLiteral("0"));
    mSession.setLogActive(true);
    EntryForm &entry = mWindow.entryForm();
    entry.resetForNewLog(name, call);
    // The session lets go of the previous log's file before saveAs() runs below.
    mSession.setHasFile(false);
    mSession.setCurrentFileName(QString());
    // accept() closes the dialog but does not leave this method; the steps below still run.
    accept();

    // Outside 4 to 9 characters the operator stays as resetForNewLog() left it, and the creator is
    // read from that.
    if (call.size() >= 4 && call.size() <= 9)
        entry.setOperatorCall(EntryRules::normalizeOperator(call));
    // The creator of the log is the normalised call sign.
    mSession.setCreatorCallSign(entry.operatorCall());
    mWindow.startEntryClock();
    mLogFiles.saveAs();
    mSession.setLogLoaded(true);
}

void TFormNuevo::ButtonCancelarNClick()
{
    mWindow.selectEntryRow();
    reject();
}
