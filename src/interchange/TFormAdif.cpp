#include "TFormAdif.h"

#include "model/Dialogs.h"
#include "app/TFormPrincipal.h"
#include "interchange/AdifImport.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

TFormAdif::TFormAdif(TFormPrincipal &main)
    : IdentityDialog(&main, main.dialogs(), QStringLiteral("TFormAdif"), QStringLiteral("Datos ADIF"),
                     {[](QChar c) { return isLetterOrDigit(c) || c == u' ' || c == u'-' || c == u'/'; },
                      QStringLiteral("No se permite el caracter introducido.\n"
                                     "Solamente números, letras y caracter '/'.")},
                     {[](QChar c) { return isLetterOrDigit(c) || c == u' ' || c == u'-'; },
                      QStringLiteral("No se permite el caracter introducido.\n"
                                     "Solamente números y letras.")})
    , mMain(main)
{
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
