// SPDX-License-Identifier: GPL-3.0-or-later
#include "TFormEstadisticas.h"

#include "divisions/DivisionTable.h"
#include "model/CommonTexts.h"
#include "model/Dialogs.h"
#include "model/FileNames.h"
#include "model/LogTable.h"
#include "model/SafeFile.h"
#include "widgets/DialogSize.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QTimer>
#include <QValueAxis>
#include <QVBoxLayout>

namespace {

// Shows statistics of the log as a summary line, two sortable tables and a bar chart, and exports
// the chart as PNG and the divisions as CSV. refresh() computes mStats, and the three show methods
// and the CSV export work from that result. Changes in the log table restart a short timer that
// ends in refresh(), and showing the window refreshes it directly. Both exports hand complete data
// to SafeFile and report a failure through the same message.
QTableWidgetItem *textItem(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

// A number that sorts as a number.
QTableWidgetItem *numberItem(int value)
{
    auto *item = new QTableWidgetItem;
    // Stored as an int, so 9 sorts before 10; as text, "10" would come before "9".
    item->setData(Qt::DisplayRole, value);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

// Gives the unit that follows "por" in the summary and the chart title: 1440 minutes gives "QSOs
// por día". Any width without a case of its own reads as a year, so a new bar width needs a case
// here.
QString spanText(int minutes)
{
    switch (minutes) {
    case 10:
        return QStringLiteral("10 min");
    case 60:
        return QStringLiteral("hora");
    case 24 * 60:
        return QStringLiteral("día");
    case 7 * 24 * 60:
        return QStringLiteral("semana");
    case 30 * 24 * 60:
        return QStringLiteral("30 días");
    default:
        return QStringLiteral("año");
    }
}

} // namespace

// Builds the widgets and connects the signals but computes nothing; the first figures come with
// showEvent().
TFormEstadisticas::TFormEstadisticas(LogTable &table, const DivisionTable &divisions, Dialogs &dialogs,
                                     QWidget *parent)
    : QDialog(parent)
    , mTable(table)
    , mDivisions(divisions)
    , mDialogs(dialogs)
{
    setObjectName(QStringLiteral("TFormEstadisticas"));
    setWindowTitle(QStringLiteral("Estadísticas"));

    LabelResumen = new QLabel(this);
    LabelResumen->setObjectName(QStringLiteral("LabelResumen"));
    LabelResumen->setWordWrap(true);

    TablaDivisiones = new QTableWidget(0, 6, this);
    TablaDivisiones->setObjectName(QStringLiteral("TablaDivisiones"));
    TablaDivisiones->setHorizontalHeaderLabels(
        {QStringLiteral("DIVISIÓN"), QStringLiteral("NOMBRE"), QStringLiteral("QSOS"), QStringLiteral("PRIMER PRG"),
         QStringLiteral("FECHA"), QStringLiteral("HORA")});
    TablaDivisiones->verticalHeader()->setVisible(false);
    TablaDivisiones->setSelectionBehavior(QAbstractItemView::SelectRows);
    TablaDivisiones->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The name column takes the spare width; showDivisions() sizes the others to their contents.
    TablaDivisiones->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    TablaDivisiones->setSortingEnabled(true);
    TablaDivisiones->sortByColumn(0, Qt::AscendingOrder);

    TablaModos = new QTableWidget(0, 2, this);
    TablaModos->setObjectName(QStringLiteral("TablaModos"));
    TablaModos->setHorizontalHeaderLabels({QStringLiteral("MODO"), QStringLiteral("QSOS")});
    TablaModos->verticalHeader()->setVisible(false);
    TablaModos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TablaModos->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    TablaModos->setSortingEnabled(true);
    // The modes start with the most used one on top, while the divisions start in order of their
    // key.
    TablaModos->sortByColumn(1, Qt::DescendingOrder);

    auto *chart = new QChart;
    chart->legend()->hide();
    chart->setMargins(QMargins(4, 4, 4, 4));
    GraficoRitmo = new QChartView(chart, this);
    GraficoRitmo->setObjectName(QStringLiteral("GraficoRitmo"));
    GraficoRitmo->setRenderHint(QPainter::Antialiasing);
    GraficoRitmo->setMinimumHeight(180);

    ButtonPng = new QPushButton(QStringLiteral("Exportar gráfico (PNG)..."), this);
    ButtonPng->setObjectName(QStringLiteral("ButtonPng"));
    ButtonCsv = new QPushButton(QStringLiteral("Exportar divisiones (CSV)..."), this);
    ButtonCsv->setObjectName(QStringLiteral("ButtonCsv"));
    ButtonCerrar = new QPushButton(QStringLiteral("Cerrar"), this);
    ButtonCerrar->setObjectName(QStringLiteral("ButtonCerrar"));
    for (QPushButton *button : {ButtonPng, ButtonCsv, ButtonCerrar})
        button->setMinimumSize(DialogSize::buttonRoom(button));
    connect(ButtonPng, &QPushButton::clicked, this, &TFormEstadisticas::exportChartAsked);
    connect(ButtonCsv, &QPushButton::clicked, this, &TFormEstadisticas::exportDivisionsAsked);
    connect(ButtonCerrar, &QPushButton::clicked, this, &QDialog::close);

    auto *tables = new QHBoxLayout;
    tables->addWidget(TablaDivisiones, 3);
    tables->addWidget(TablaModos, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ButtonPng);
    buttons->addWidget(ButtonCsv);
    buttons->addStretch(1);
    buttons->addWidget(ButtonCerrar);
    auto *column = new QVBoxLayout(this);
    column->addWidget(LabelResumen);
    column->addLayout(tables, 1);
    column->addWidget(GraficoRitmo, 1);
    column->addLayout(buttons);
    // Fits 1366x768 and a 960x540 screen at scale 2.
    resize(760, 500);

    // Each change starts the 150 ms again, so a burst of inserted rows leads to one refresh after
    // the last of them instead of one per row.
    mRefresh = new QTimer(this);
    mRefresh->setSingleShot(true);
    mRefresh->setInterval(150);
    connect(mRefresh, &QTimer::timeout, this, &TFormEstadisticas::refresh);
    const auto changed = [this] {
        // A hidden window ignores changes, since showEvent() computes everything anew anyway.
        if (isVisible())
            mRefresh->start();
    };
    connect(&mTable, &QAbstractItemModel::rowsInserted, this, changed);
    connect(&mTable, &QAbstractItemModel::rowsRemoved, this, changed);
    connect(&mTable, &QAbstractItemModel::dataChanged, this, changed);
    connect(&mTable, &QAbstractItemModel::modelReset, this, changed);
}

void TFormEstadisticas::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    refresh();
}

void TFormEstadisticas::refresh()
{
    // A refresh already waiting would only repeat this one.
    mRefresh->stop();
    // The two functions keep the rules about call signs in DivisionTable. The first returns the
    // division key, or an empty string for a call sign that does not count; the second looks the
    // call sign up in the division table. This has to come before the show methods, which read
    // mStats.
    mStats = LogStatistics::of(
        mTable.qsos(),
        [](QStringView qrz) {
            return DivisionTable::countedKey(qrz) ? DivisionTable::divisionKey(qrz.toString()) : QString();
        },
        [this](const QString &qrz) { return mDivisions.lookupOnSelection(qrz, false); });
    showDivisions();
    showModes();
    showRate();
}

void TFormEstadisticas::showDivisions()
{
    QString summary = QStringLiteral("Divisiones trabajadas: %1 · QSOs: %2")
                          .arg(mStats.divisionsWorked())
                          .arg(mTable.qsoCount());
    // Without a peak, or with one of zero contacts, the summary ends after the totals.
    if (mStats.peak && mStats.peak->qsos > 0) {
        // The count fills %1, then both texts are put in by a single arg() call, so a percent sign
        // in one cannot be taken for the place of the other.
        summary += QStringLiteral(" · Ritmo máximo: %1 QSO por %2 (%3 UTC)")
                       .arg(mStats.peak->qsos)
                       .arg(spanText(mStats.rateMinutes),
                            mStats.peak->start.toString(QStringLiteral("dd/MM/yyyy HH:mm")));
    }
    LabelResumen->setText(summary);

    // Filled with the columns at rest and sized once: a column that sized
    // itself at every cell would go over every row at every cell.
    TablaDivisiones->setUpdatesEnabled(false);
    // With sorting on, setting a cell in the sort column can move its row at once, and the
    // remaining cells of row r would land in another division's row.
    TablaDivisiones->setSortingEnabled(false);
    TablaDivisiones->setRowCount(int(mStats.divisions.size()));
    for (int r = 0; r < int(mStats.divisions.size()); ++r) {
        const LogStatistics::Division &d = mStats.divisions[size_t(r)];
        TablaDivisiones->setItem(r, 0, textItem(d.key));
        TablaDivisiones->setItem(r, 1, textItem(d.name));
        TablaDivisiones->setItem(r, 2, numberItem(d.qsos));
        TablaDivisiones->setItem(r, 3, textItem(d.firstPrg));
        TablaDivisiones->setItem(r, 4, textItem(d.firstDate));
        TablaDivisiones->setItem(r, 5, textItem(d.firstTime));
    }
    // Turning sorting on again sorts at once by the column and order the user last chose.
    TablaDivisiones->setSortingEnabled(true);
    // Column 1 is missing because it stretches.
    for (int c : {0, 2, 3, 4, 5})
        TablaDivisiones->resizeColumnToContents(c);
    TablaDivisiones->setUpdatesEnabled(true);
}

void TFormEstadisticas::showModes()
{
    // Off while filling, for the same reason as in showDivisions().
    TablaModos->setSortingEnabled(false);
    TablaModos->setRowCount(int(mStats.modes.size()));
    for (int r = 0; r < int(mStats.modes.size()); ++r) {
        TablaModos->setItem(r, 0, textItem(mStats.modes[size_t(r)].mode));
        TablaModos->setItem(r, 1, numberItem(mStats.modes[size_t(r)].qsos));
    }
    TablaModos->setSortingEnabled(true);
}

// Rebuilds the chart from mStats.rate, with one bar and one category label for each entry. The two
// must stay equal in number, or the labels would stand under the wrong bars.
void TFormEstadisticas::showRate()
{
    QChart *chart = GraficoRitmo->chart();
    // Old series and axes go first; otherwise each refresh would draw another set beside them.
    chart->removeAllSeries();
    for (QAbstractAxis *axis : chart->axes())
        chart->removeAxis(axis);
    chart->setTitle(QStringLiteral("QSOs por %1").arg(spanText(mStats.rateMinutes)));

    auto *set = new QBarSet(QStringLiteral("QSOs"));
    QStringList labels;
    // Compares only the first and last bar, which relies on the bars being in order of time. The
    // test for empty protects front() and back().
    const bool severalDays = !mStats.rate.empty() && mStats.rate.front().start.date() != mStats.rate.back().start.date();
    // About a dozen times under the bars; the others stay blank (a category
    // is a text of its own, so each blank is another number of invisible
    // spaces).
    const int every = std::max<int>(1, int((mStats.rate.size() + 11) / 12));
    int most = 0;
    for (int i = 0; i < int(mStats.rate.size()); ++i) {
        const LogStatistics::Rate &r = mStats.rate[size_t(i)];
        *set << r.qsos;
        most = std::max(most, r.qsos);
        // With 144 bars, every is (144 + 11) / 12 = 12, so bars 0, 12, 24 and so on get a time.
        // With 12 bars or fewer it is 1 and no label is blank.
        if (i % every != 0) {
            // Bar 1 gets two invisible characters, bar 2 three. Equal blanks would be dropped as
            // duplicates, and the later labels would slide to earlier bars.
            labels << QString(i + 1, QChar(0x200B));
            continue;
        }
        // Bars of a day or more show the full date. Shorter ones show the time, with the day in
        // front when the chart spans more than one date.
        labels << r.start.toString(mStats.rateMinutes >= 24 * 60 ? QStringLiteral("dd/MM/yyyy")
                                   : severalDays              ? QStringLiteral("dd/MM HH:mm")
                                                              : QStringLiteral("HH:mm"));
    }
    auto *series = new QBarSeries;
    series->append(set);
    series->setBarWidth(0.9);
    chart->addSeries(series);
    auto *x = new QBarCategoryAxis;
    x->append(labels);
    x->setLabelsAngle(severalDays ? -45 : 0);
    // Series and axis must both be in the chart before attachAxis() can join them.
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    auto *y = new QValueAxis;
    // At least 0 to 1, so that a chart without contacts still has a range to draw.
    y->setRange(0, std::max(1, most));
    y->setLabelFormat(QStringLiteral("%d"));
    // One tick per whole number for small counts, between 2 and 6 ticks in all: a highest bar of 3
    // gives ticks at 0, 1, 2 and 3, and one of 10 gives six ticks in steps of 2.
    y->setTickCount(std::min(6, std::max(2, most + 1)));
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
}

// Saves the chart as it is drawn now, so the picture has the current size of the view. The PNG is
// encoded in memory first, and if that fails the file is not touched.
bool TFormEstadisticas::exportChart(const QString &path)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!GraficoRitmo->grab().save(&buffer, "PNG")) {
        // There is no file error to quote here, so the message names only the path.
        reportWriteFailure(path, QString());
        return false;
    }
    const SafeFile::Result written = SafeFile::write(path, png);
    if (!written.ok)
        reportWriteFailure(path, written.error);
    return written.ok;
}

// Writes the figures of the last refresh(). The order in which the user sorted the table on screen
// has no influence.
bool TFormEstadisticas::exportDivisions(const QString &path)
{
    const SafeFile::Result written = SafeFile::write(path, mStats.divisionsCsv());
    if (!written.ok)
        reportWriteFailure(path, written.error);
    return written.ok;
}

void TFormEstadisticas::reportWriteFailure(const QString &path, const QString &error)
{
    QString text = QStringLiteral("No se puede crear el archivo \"%1\".").arg(path);
    // The reason, when there is one, goes on a line of its own below the path.
    if (!error.isEmpty())
        text += u'\n' + error;
    mDialogs.inform(this, CommonTexts::title, text, Dialogs::Icon::Error);
}

void TFormEstadisticas::exportChartAsked()
{
    const QString path = mDialogs.saveFileName(this, QStringLiteral("Exportar gráfico"),
                                               QStringLiteral("ritmo.png"), QStringLiteral("PNG|*.png"),
                                               QStringLiteral("png"));
    // An empty path means no file was chosen, and nothing is written.
    if (!path.isEmpty())
        exportChart(path);
}

void TFormEstadisticas::exportDivisionsAsked()
{
    const QString path = mDialogs.saveFileName(this, QStringLiteral("Exportar divisiones"),
                                               QStringLiteral("divisiones.csv"), QStringLiteral("CSV|*.csv"),
                                               QStringLiteral("csv"));
    // The result is not needed here, since exportDivisions() has already reported a failure.
    if (!path.isEmpty())
        exportDivisions(path);
}
