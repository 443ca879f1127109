#include "TFormNuevo.h"

#include "model/Dialogs.h"
#include "model/EntryRules.h"
#include "app/TFormPrincipal.h"
#include "logfile/LogFileCommands.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

TFormNuevo::TFormNuevo(TFormPrincipal &main)
    : IdentityDialog(&main, main.dialogs(), QStringLiteral("TFormNuevo"), QStringLiteral("Crear Log"),
                     {[](QChar c) { return isLetterOrDigit(c) || c == u' ' || c == u'-' || c == u'/'; },
                      QStringLiteral("No se permite el caracter introducido.\n"
                                     "Solamente números, letras sin espacios y caracter '/'.")},
                     {[](QChar c) { return isLetterOrDigit(c) || c == u'-'; },
                      QStringLiteral("No se permite el caracter introducido.\n"
                                     "Solamente números y letras sin espacios.")})
    , mMain(main)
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
    if (name.startsWith(u'0'))
        name.remove(0, 1);
    if (call.startsWith(u'0'))
        call.remove(0, 1);
    call.remove(u'-');
    if (name.isEmpty()) {
        mMain.dialogs().inform(this, QStringLiteral("Quirvo+Dex"),
                               QStringLiteral("Debe de introducir un nombre de Activación."),
                               Dialogs::Icon::Information);
        return;
    }
    if (call.isEmpty()) {
        mMain.dialogs().inform(this, QStringLiteral("Quirvo+Dex"),
                               QStringLiteral("Debe de introducir un nombre de Activador."),
                               Dialogs::Icon::Information);
        return;
    }
    EditActivacionN->setText(name);
    EditActivadorN->setText(call);

    mMain.uploadMode = QStringLiteral("1");
    mMain.clearLogTable();
    mMain.LabelQsosn->setText(QStringLiteral("0"));
    mMain.LabelDivisionesn->setText(QStringLiteral("0"));
    mMain.ButtonAgregar->setEnabled(true);
    mMain.EditActivador->setText(call);
    mMain.EditActivacion->setText(name);
    mMain.EditQrz->clear();
    mMain.EditQra->clear();
    mMain.EditComentario->clear();
    mMain.EditQrg->setText(QStringLiteral("27555"));
    mMain.ComboBoxModo->setCurrentIndex(0);
    mMain.EditSeñal->setText(QStringLiteral("59"));
    mMain.CheckBoxRcv->setChecked(false);
    mMain.CheckBoxEnv->setChecked(false);
    mMain.hasFile = false;
    mMain.currentFileName.clear();
    accept();

    mMain.LabelActivador1n->setText(call);
    if (call.size() >= 4 && call.size() <= 9)
        mMain.EditActivador->setText(EntryRules::normalizeOperator(call));
    mMain.MenuOrdenarPor->setEnabled(true);
    mMain.MenuExportarImportar->setEnabled(true);
    mMain.LabelActivador1n->setText(mMain.EditActivador->text());
    mMain.Timer1->start();
    mMain.ActionGuardarComo->setEnabled(true);
    mMain.logFiles()->guardarComo();
    mMain.logLoaded = true;
}

void TFormNuevo::ButtonCancelarNClick()
{
    mMain.setCurrentRow(mMain.logTable()->entryRow());
    reject();
}
