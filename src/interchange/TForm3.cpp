// SPDX-License-Identifier: GPL-3.0-or-later
#include "TForm3.h"

#include "CabrilloWizard.h"
#include "CabrilloWriter.h"
#include "TForm2.h"
#include "interchange/ExportFlow.h"
#include "model/CommonTexts.h"
#include "model/Dialogs.h"
#include "model/LogTable.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Collects the last answer, the kind of station, and runs the export. Pressing "Aceptar" joins
// that answer with the log identity and operator flag held by the wizard and the call signs still
// in the second page's fields, then hands ExportFlow the file details and a way to make the write
// job. The operator answers are reset only after a written file, so a declined or failed export
// can be tried again with them.
TForm3::TForm3(CabrilloWizard &wizard, QWidget *parent)
    : QDialog(parent)
    , mWizard(wizard)
{
    setObjectName(QStringLiteral("TForm3"));
    setWindowTitle(QStringLiteral("Estación"));

    ComboBoxEstacion = new QComboBox(this);
    ComboBoxEstacion->setObjectName(QStringLiteral("ComboBoxEstacion"));
    // Editable: a kind may be typed by hand, and then gives an empty
    // CATEGORY-STATION line.
    ComboBoxEstacion->setEditable(true);
    // Enter in the editable box would otherwise add the typed text to the list.
    ComboBoxEstacion->setInsertPolicy(QComboBox::NoInsert);
    ComboBoxEstacion->addItems({QStringLiteral("Base"), QStringLiteral("Móvil"), QStringLiteral("Portatil"),
                                QStringLiteral("Expedición"), QStringLiteral("School")});
    ComboBoxEstacion->setCurrentIndex(0);
    ButtonAceptar = new QPushButton(QStringLiteral("Aceptar"), this);
    ButtonAceptar->setObjectName(QStringLiteral("ButtonAceptar"));
    ButtonAceptar->setDefault(true);

    auto *row = new QHBoxLayout;
    row->addWidget(ComboBoxEstacion, 1);
    row->addWidget(ButtonAceptar);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->addWidget(new QLabel(QStringLiteral("Selecciona el tipo de Estación de transmisión:"), this));
    layout->addSpacing(8);
    layout->addLayout(row);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(ButtonAceptar, &QPushButton::clicked, this, &TForm3::ButtonAceptarClick);
}

void TForm3::ButtonAceptarClick()
{
    TForm2 *operators = mWizard.form2();
    CabrilloExport answers;
    answers.contest = mWizard.logName();
    answers.callSign = mWizard.creatorCallSign();
    answers.multiOperator = mWizard.multiOperator();
    answers.operator1 = operators->Edit1->text();
    answers.operator2 = operators->Edit2->text();
    // For an editable box this is the text shown, typed or chosen.
    answers.station = ComboBoxEstacion->currentText();

    const ExportFlow::Outcome outcome = ExportFlow::run(
        mWizard.dialogs(), mWizard.longWork(), this,
        {QStringLiteral("Exportar CABRILLO"), CabrilloWriter::proposedFileName(mWizard.entryLogName()),
         QStringLiteral("CBR|*cbr"), QStringLiteral("cbr"), QStringLiteral("Exportando el archivo Cabrillo...")},
        [&] {
            // The outer lambda captures by reference, which holds only while this handler is
            // running. The job it returns owns a copy of the answers and its snapshot of the log,
            // so it needs neither the widgets nor this stack frame.
            return [answers, rows = ExportFlow::snapshot(mWizard.log())](const QString &path) {
                return CabrilloWriter::writeFile(path, answers, *rows);
            };
        });
    if (outcome == ExportFlow::Outcome::Declined) {
        // The answers stay for the next try, multi-operator included.
        ComboBoxEstacion->setCurrentIndex(0);
        close();
        return;
    }
    // Nothing written: the page stays as it is for another try.
    if (outcome == ExportFlow::Outcome::Failed)
        return;

    // resetOperators() clears only the second page, so the wizard's own flag is cleared
    // separately; otherwise the next export would start as multi-operator.
    mWizard.setMultiOperator(false);
    operators->resetOperators();
    ComboBoxEstacion->setCurrentIndex(0);
    close();
}
