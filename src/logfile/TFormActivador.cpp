#include "TFormActivador.h"

#include "model/CharFilter.h"
#include "model/Dialogs.h"
#include "app/TFormPrincipal.h"
#include "logfile/LogFileCommands.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TFormActivador::TFormActivador(TFormPrincipal &main)
    : QDialog(&main, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                         | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , mMain(main)
{
    setObjectName(QStringLiteral("TFormActivador"));
    setWindowTitle(QStringLiteral("Indicativo"));
    setModal(true);
    setFixedSize(250, 110);

    auto *label = new QLabel(QStringLiteral("TU INDICATIVO:"), this);
    label->setGeometry(16, 18, 100, 16);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(120, 15, 112, 22);
    Button1 = new QPushButton(QStringLiteral("Aceptar"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(36, 64, 80, 28);
    Button1->setAutoDefault(false);
    Button2 = new QPushButton(QStringLiteral("Cancelar"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(134, 64, 80, 28);
    Button2->setAutoDefault(false);
    connect(Button1, &QPushButton::clicked, this, &TFormActivador::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    new CharFilter(Edit1, main.dialogs(),
                   [](QChar c) {
                       return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')
                              || c == u'Ñ' || c == u'ñ';
                   },
                   QStringLiteral("No se permite el caracter introducido.\n"
                                  "Solamente números y letras sin espacios."),
                   [this] { Button1Click(); });
}

void TFormActivador::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    Edit1->setText(mMain.LabelActivador1n->text());
    Edit1->setFocus();
}

void TFormActivador::Button1Click()
{
    const QString call = Edit1->text();
    if (call.isEmpty() || call == QLatin1String("ACTIVADOR")) {
        mMain.dialogs().inform(this, QStringLiteral("Error"),
                               QStringLiteral("Tienes que introducir tu Indicativo de Operador."),
                               Dialogs::Icon::Error);
        return;
    }
    mMain.uploadMode = QStringLiteral("1");
    mMain.LabelActivador1n->setText(call);
    mMain.logFiles()->guardarComo();
    accept();
}

void TFormActivador::done(int result)
{
    mMain.EditSeñal->setText(QStringLiteral("59"));
    QDialog::done(result);
}
