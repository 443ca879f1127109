// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;

// "Sincronizando Datos": the progress window of every upload and of the
// server delete. It never blocks the main window.
class TFormCargando : public QDialog
{
    Q_OBJECT
public:
    explicit TFormCargando(QWidget *mainWindow);

    // Bar and percentage text together: 0, 25, 50, 75 or 100.
    void setProgress(int percent);
    int progress() const;
    QString percentText() const;

    // Shows it, centred on the main window, without blocking.
    void showOver();

    QProgressBar *ProgressBar1 = nullptr;
    QLabel *LabelPorcentaje = nullptr;

signals:
    // The window was closed: the main window focuses its QRZ field.
    void closed();

protected:
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
};
