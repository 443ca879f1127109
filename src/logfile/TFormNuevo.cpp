#include "TFormNuevo.h"

#include "app/CharFilter.h"
#include "app/Dialogs.h"
#include "app/EntryRules.h"
#include "app/TFormPrincipal.h"
#include "logfile/LogFileCommands.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

namespace {

bool isLetterOrDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'Ñ'
           || c == u'ñ';
}

} // namespace

TFormNuevo::TFormNuevo(TFormPrincipal &main)
    : QDialog(&main, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                         | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , mMain(main)
{
    setObjectName(QStringLiteral("TFormNuevo"));
    setWindowTitle(QStringLiteral("Crear Log"));
    setModal(true);
    setFixedSize(260, 150);

    auto *nameLabel = new QLabel(QStringLiteral("NOMBRE LOG:"), this);
    nameLabel->setGeometry(16, 16, 110, 16);
    EditActivacionN = new QLineEdit(this);
    EditActivacionN->setObjectName(QStringLiteral("EditActivacionN"));
    EditActivacionN->setGeometry(130, 13, 110, 22);
    EditActivacionN->setMaxLength(12);
    EditActivacionN->setToolTip(QStringLiteral("Introduce el nombre de la Activación sin guiones ni espacios."));

    auto *callLabel = new QLabel(QStringLiteral("TU INDICATIVO:"), this);
    callLabel->setGeometry(16, 52, 110, 16);
    EditActivadorN = new QLineEdit(this);
    EditActivadorN->setObjectName(QStringLiteral("EditActivadorN"));
    EditActivadorN->setGeometry(130, 49, 110, 22);
    EditActivadorN->setMaxLength(13);
    EditActivadorN->setToolTip(QStringLiteral("Introduce tu Indicativo sin espacios ni guiones."));

    ButtonAceptarN = new QPushButton(QStringLiteral("Aceptar"), this);
    ButtonAceptarN->setObjectName(QStringLiteral("ButtonAceptarN"));
    ButtonAceptarN->setGeometry(40, 100, 80, 28);
    ButtonAceptarN->setAutoDefault(false);
    ButtonCancelarN = new QPushButton(QStringLiteral("Cancelar"), this);
    ButtonCancelarN->setObjectName(QStringLiteral("ButtonCancelarN"));
    ButtonCancelarN->setGeometry(140, 100, 80, 28);
    ButtonCancelarN->setAutoDefault(false);
    connect(ButtonAceptarN, &QPushButton::clicked, this, &TFormNuevo::ButtonAceptarNClick);
    connect(ButtonCancelarN, &QPushButton::clicked, this, &TFormNuevo::ButtonCancelarNClick);

    new CharFilter(EditActivacionN, main.dialogs(),
                   [](QChar c) { return isLetterOrDigit(c) || c == u' ' || c == u'-' || c == u'/'; },
                   QStringLiteral("No se permite el caracter introducido.\n"
                                  "Solamente números, letras sin espacios y caracter '/'."),
                   [this] { ButtonAceptarNClick(); });
    new CharFilter(EditActivadorN, main.dialogs(), [](QChar c) { return isLetterOrDigit(c) || c == u'-'; },
                   QStringLiteral("No se permite el caracter introducido.\n"
                                  "Solamente números y letras sin espacios."),
                   [this] { ButtonAceptarNClick(); });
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
