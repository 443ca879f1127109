// SPDX-License-Identifier: GPL-3.0-or-later
#include "TFormActivador.h"

#include "logfile/LogFileCommands.h"
#include "widgets/CharFilter.h"
#include "model/CommonTexts.h"
#include "widgets/DialogSize.h"
#include "model/Dialogs.h"
#include "widgets/EntryForm.h"
#include "model/EntryRules.h"
#include "model/LogSession.h"
#include "model/LogWindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

// Asks for the operator's call sign and saves the shown log under it. Each showing fills the field
// from the session. Accepting stores the text back there and then runs the save dialog of
// LogFileCommands, so the written file carries the new call sign. Cancelling leaves session and
// file alone, and both ways out pass through done().
TFormActivador::TFormActivador(LogSession &session, Dialogs &dialogs, LogWindow &window, LogFileCommands &logFiles)
    : QDialog(window.widget(), Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                         | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , mSession(session)
    , mDialogs(dialogs)
    , mWindow(window)
    , mLogFiles(logFiles)
{
    setObjectName(QStringLiteral("TFormActivador"));
    setWindowTitle(QStringLiteral("Indicativo"));
    setModal(true);

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMinimumWidth(std::max(112, DialogSize::textRoom(Edit1, QStringLiteral("30KUX002/QRP"))));
    auto *label = new QLabel(QStringLiteral("TU INDICATIVO:"), this);
    label->setBuddy(Edit1);
    Button1 = new QPushButton(QStringLiteral("Aceptar"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    DialogSize::atLeast(Button1, QSize(80, 28));
    // A QDialog makes its push buttons auto-default, and Enter in the field would then click one
    // of them. With this off on both, the keyboard route to Button1Click is left to the callback
    // given to the filter below.
    Button1->setAutoDefault(false);
    Button2 = new QPushButton(QStringLiteral("Cancelar"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    DialogSize::atLeast(Button2, QSize(80, 28));
    Button2->setAutoDefault(false);

    auto *field = new QHBoxLayout;
    field->setSpacing(8);
    field->addWidget(label);
    field->addWidget(Edit1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(18);
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 15, 16, 16);
    layout->addLayout(field);
    layout->addStretch();
    layout->addLayout(buttons);
    DialogSize::fixToContents(this, QSize(250, 110));
    connect(Button1, &QPushButton::clicked, this, &TFormActivador::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    new CharFilter(Edit1, dialogs,
                   [](QChar c) {
                       // Plain ranges rather than QChar::isLetter, which would also let in
                       // accented and non-Latin letters: 'ñ' and '7' pass, 'Á', '/' and a space do
                       // not.
                       return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')
                              || c == u'Ñ' || c == u'ñ';
                   },
                   CommonTexts::refusedChar + QStringLiteral("\nSolamente números y letras sin espacios."),
                   [this] { Button1Click(); });
}

void TFormActivador::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The dialog object is reused, so text typed before a cancel is overwritten here.
    Edit1->setText(mSession.creatorCallSign());
    Edit1->setFocus();
}

void TFormActivador::Button1Click()
{
    const QString call = Edit1->text();
    // The comparison is exact and case-sensitive. A refused text leaves the dialog open with the
    // session untouched.
    if (call.isEmpty() || call == QLatin1String("ACTIVADOR")) {
        mDialogs.inform(this, QStringLiteral("Error"),
                               QStringLiteral("Tienes que introducir tu Indicativo de Operador."),
                               Dialogs::Icon::Error);
        return;
    }
    mSession.setUploadMode(QStringLiteral("1"));
    // Must come before saveAs(), which takes the creator label from the session when it builds the
    // snapshot.
    mSession.setCreatorCallSign(call);
    mLogFiles.saveAs();
    accept();
}

void TFormActivador::done(int result)
{
    // accept(), reject() and the window's close button all end here, so the QSA field returns to
    // its default whatever the answer.
    mWindow.entryForm().setQsa(EntryRules::defaultQsa);
    QDialog::done(result);
}
