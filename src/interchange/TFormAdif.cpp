#include "TFormAdif.h"

#include "app/CharFilter.h"
#include "app/Dialogs.h"
#include "app/TFormPrincipal.h"
#include "interchange/AdifImport.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace {

bool isLetterOrDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'Ñ'
           || c == u'ñ';
}

} // namespace

TFormAdif::TFormAdif(TFormPrincipal &main)
    : QDialog(&main, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                         | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , mMain(main)
{
    setObjectName(QStringLiteral("TFormAdif"));
    setWindowTitle(QStringLiteral("Datos ADIF"));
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
    connect(ButtonAceptarN, &QPushButton::clicked, this, &TFormAdif::ButtonAceptarNClick);
    connect(ButtonCancelarN, &QPushButton::clicked, this, &TFormAdif::ButtonCancelarNClick);

    new CharFilter(EditActivacionN, main.dialogs(),
                   [](QChar c) { return isLetterOrDigit(c) || c == u' ' || c == u'-' || c == u'/'; },
                   QStringLiteral("No se permite el caracter introducido.\n"
                                  "Solamente números, letras y caracter '/'."),
                   [this] { ButtonAceptarNClick(); });
    new CharFilter(EditActivadorN, main.dialogs(),
                   [](QChar c) { return isLetterOrDigit(c) || c == u' ' || c == u'-'; },
                   QStringLiteral("No se permite el caracter introducido.\n"
                                  "Solamente números y letras."),
                   [this] { ButtonAceptarNClick(); });
}

void TFormAdif::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    EditActivacionN->setFocus();
}

void TFormAdif::ButtonAceptarNClick()
{
    // Pressing "Aceptar" is enough to tie the program to a foreign file,
    // even when the fields are then refused.
    mMain.foreignAdifLoaded = true;
    if (EditActivacionN->text().isEmpty()) {
        mMain.dialogs().inform(this, QStringLiteral("Quirvo+Dex"), QStringLiteral("Debe de introducir un nombre de LOG."),
                               Dialogs::Icon::Information);
        return;
    }
    if (EditActivadorN->text().isEmpty()) {
        mMain.dialogs().inform(this, QStringLiteral("Quirvo+Dex"), QStringLiteral("Debe de introducir un creador."),
                               Dialogs::Icon::Information);
        return;
    }
    const QString call = AdifImport::normalizeForeignCallSign(EditActivadorN->text());
    mAcceptedLogName = AdifImport::normalizeForeignLogName(EditActivacionN->text());

    mMain.LabelActivador1n->setText(call);
    // The entry field is limited to 12 characters and "KUX/" may make the
    // name longer: the label is written last so that it keeps the whole name.
    mMain.EditActivacion->setText(mAcceptedLogName);
    mMain.LabelActn->setText(mAcceptedLogName);

    // The fill's first pass comes once the import has filled the table.
    mMain.Timer5->start();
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
    mAcceptedLogName.clear();
}
