// SPDX-License-Identifier: GPL-3.0-or-later
#include "TFormCargando.h"

#include "widgets/DialogSize.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>

TFormCargando::TFormCargando(QWidget *mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("TFormCargando"));
    setWindowTitle(QStringLiteral("Sincronizando Datos"));
    setModal(false);
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setCursor(Qt::WaitCursor);

    // Four lines of text, the bar and the percentage, one below the other;
    // 360 x 170 is the size it was drawn at and the least it takes.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(2);
    const QStringList lines{
        QStringLiteral("SINCRONIZANDO DATOS."),
        QStringLiteral("ESPERE POR FAVOR,"),
        QStringLiteral("ESTA TAREA PUEDE LLEVAR UNOS MINUTOS,"),
        QStringLiteral("EN CUANTO TERMINE,  ESTA VENTANA SE CERRARA."),
    };
    for (const QString &text : lines) {
        auto *label = new QLabel(text, this);
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
    }
    layout->addSpacing(12);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setMinimumHeight(20);
    layout->addWidget(ProgressBar1);
    layout->addSpacing(8);
    LabelPorcentaje = new QLabel(QStringLiteral("0%"), this);
    LabelPorcentaje->setObjectName(QStringLiteral("LabelPorcentaje"));
    LabelPorcentaje->setAlignment(Qt::AlignCenter);
    layout->addWidget(LabelPorcentaje);
    DialogSize::fixToContents(this, QSize(360, 170));
}

void TFormCargando::setProgress(int percent)
{
    ProgressBar1->setValue(percent);
    LabelPorcentaje->setText(QString::number(percent) + QLatin1Char('%'));
}

int TFormCargando::progress() const
{
    return ProgressBar1->value();
}

QString TFormCargando::percentText() const
{
    return LabelPorcentaje->text();
}

void TFormCargando::showOver()
{
    if (QWidget *main = parentWidget()) {
        const QRect r = main->frameGeometry();
        move(r.center() - QPoint(width() / 2, height() / 2));
    }
    show();
    raise();
}

void TFormCargando::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    // A minimised main window hides it too; only the program closes it.
    if (!event->spontaneous())
        emit closed();
}

void TFormCargando::keyPressEvent(QKeyEvent *event)
{
    // Escape would close it behind the upload's back.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFormCargando::closeEvent(QCloseEvent *event)
{
    // Only the program closes it, by hiding it.
    event->ignore();
}
