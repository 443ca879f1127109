// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/LogStatistics.h"

#include <QDialog>

class DivisionTable;
class Dialogs;
class LogTable;
class QChartView;
class QLabel;
class QPushButton;
class QTableWidget;
class QTimer;

// "Estadísticas": the divisions the activation worked (each with its first
// QSO), the QSOs of each mode and the QSO rate as a chart, with the peak
// named. It follows the log while it is open: a QSO stored shows up at
// once. The chart goes out as PNG, the division table as CSV.
class TFormEstadisticas : public QDialog
{
    Q_OBJECT
public:
    TFormEstadisticas(LogTable &table, const DivisionTable &divisions, Dialogs &dialogs, QWidget *parent = nullptr);

    // The figures shown, as last computed.
    const LogStatistics &statistics() const { return mStats; }
    // Computes the figures again from the log and shows them.
    void refresh();
    bool exportChart(const QString &path);
    bool exportDivisions(const QString &path);

    QTableWidget *TablaDivisiones = nullptr;
    QTableWidget *TablaModos = nullptr;
    QChartView *GraficoRitmo = nullptr;
    QLabel *LabelResumen = nullptr;
    QPushButton *ButtonPng = nullptr;
    QPushButton *ButtonCsv = nullptr;
    QPushButton *ButtonCerrar = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showDivisions();
    void showModes();
    void showRate();
    void exportChartAsked();
    void exportDivisionsAsked();
    void reportWriteFailure(const QString &path, const QString &error);

    LogTable &mTable;
    const DivisionTable &mDivisions;
    Dialogs &mDialogs;
    LogStatistics mStats;
    // Changes that come together are shown together.
    QTimer *mRefresh = nullptr;
};
