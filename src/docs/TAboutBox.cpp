// SPDX-License-Identifier: GPL-3.0-or-later
#include "TAboutBox.h"

#include "docs/ProgramArt.h"
#include "docs/ProgramInfo.h"
#include "widgets/DialogSize.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

// Builds the complete about box in the constructor: a sunken panel with the pictures and texts,
// and below it the OK button, whose click goes to accept. showCentred then places the finished box
// on its screen and runs it until it is closed. The version text comes from ProgramInfo, so the
// label and other users of that function agree.
TAboutBox::TAboutBox(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("TAboutBox"));
    setWindowTitle(QStringLiteral("About..."));
    setModal(true);

    // The pictures are rendered with this ratio so that they stay sharp on a dense screen while
    // still taking up 56 logical pixels in height.
    const qreal ratio = devicePixelRatioF();

    auto *panel = new QFrame(this);
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFrameShadow(QFrame::Sunken);

    auto *programIcon = new QLabel(panel);
    programIcon->setObjectName(QStringLiteral("ProgramIcon"));
    programIcon->setPixmap(QPixmap::fromImage(ProgramArt::icon(56, ratio)));
    programIcon->setFixedSize(56, 56);

    auto *logo = new QLabel(panel);
    logo->setObjectName(QStringLiteral("Logo"));
    logo->setPixmap(QPixmap::fromImage(ProgramArt::wordMark(QSize(212, 56), ratio)));

    mLabelVersion = new QLabel(versionText(), panel);
    mLabelVersion->setObjectName(QStringLiteral("LabelVersion"));
    // font() gives the label's current font; the change to this copy takes effect only through
    // setFont.
    QFont bold = mLabelVersion->font();
    bold.setBold(true);
    mLabelVersion->setFont(bold);

    auto *credits = new QLabel(panel);
    credits->setObjectName(QStringLiteral("LabelCreditos"));
    credits->setWordWrap(true);
    // qVersion() reports the Qt library in use at run time, not the one compiled against.
    credits->setText(QStringLiteral("Cuaderno de activaciones de 11 metros.\n"
                                    "Desarrollo: el equipo de Quirvo+Dex.\n"
                                    "Hecho con Qt %1.")
                         .arg(QString::fromLatin1(qVersion())));

    auto *licence = new QLabel(ProgramInfo::licenceText(), panel);
    licence->setObjectName(QStringLiteral("LabelLicencia"));
    licence->setWordWrap(true);

    auto *top = new QHBoxLayout;
    top->addWidget(programIcon, 0, Qt::AlignTop);
    top->addWidget(logo, 1, Qt::AlignTop);

    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(8, 8, 8, 8);
    panelLayout->addLayout(top);
    panelLayout->addWidget(mLabelVersion);
    panelLayout->addWidget(credits);
    panelLayout->addWidget(licence);
    panelLayout->addStretch();

    mButtonOk = new QPushButton(QStringLiteral("OK"), this);
    mButtonOk->setObjectName(QStringLiteral("OKButton"));
    mButtonOk->setDefault(true);
    mButtonOk->setAutoDefault(true);
    connect(mButtonOk, &QPushButton::clicked, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(panel, 1);
    layout->addWidget(mButtonOk, 0, Qt::AlignHCenter);

    // Comes after the last addWidget, when the layout holds all the contents.
    DialogSize::fixToContents(this, QSize(321, 224));
}

QString TAboutBox::versionText()
{
    return ProgramInfo::versionText();
}

int TAboutBox::showCentred()
{
    // The local variable hides QWidget::screen() even in its own initialiser, hence this->.
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        QRect frame = frameGeometry();
        // Both frameGeometry() and move() refer to the window with its frame, so the corner can be
        // passed on unchanged. Without a screen the position is left to the window system.
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    mButtonOk->setFocus();
    // Gives QDialog::Accepted after OK and QDialog::Rejected after the close box or Escape.
    return exec();
}
