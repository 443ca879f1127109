// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileSizeLimit.h"
#include "ScriptedDialogs.h"
#include "model/LogTable.h"
#include "model/LongWork.h"
#include "interchange/CabrilloWizard.h"
#include "interchange/TForm1.h"
#include "interchange/TForm2.h"
#include "interchange/TForm3.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;
using C = LogTable::Column;
using Row = LogTable::Row;

namespace {

// The text lines of a page, in the order the page shows them.
QStringList labelTexts(const QWidget *page)
{
    QStringList texts;
    // Labels nested in child widgets are left out. Children come in the order they were added to
    // the page, so the tests that compare these lists depend on the pages creating their labels
    // from top to bottom.
    for (const QLabel *label : page->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
        texts << label->text();
    return texts;
}

// A QSO in which only the operator and the station worked differ. The fixed cells let a test
// predict a whole QSO line, and the columns not set here, such as the comment, stay empty.
Row qso(const QString &operatorCall, const QString &qrz)
{
    Row row;
    row[C::ColLogName] = u"30KUX/A-1"_s;
    row[C::ColOperator] = operatorCall;
    row[C::ColPrg] = u"001"_s;
    row[C::ColQrz] = qrz;
    row[C::ColDate] = u"14/03/2015"_s;
    row[C::ColTime] = u"12:30"_s;
    row[C::ColQrg] = u"27555"_s;
    row[C::ColMode] = u"SSB"_s;
    row[C::ColQsa] = u"59"_s;
    row[C::ColQslRcv] = u"NO"_s;
    row[C::ColQslSent] = u"NO"_s;
    return row;
}

// Shown after a successful export. The disk tests also look for its absence.
const QString kDone = u"El archivo se ha creado correctamente."_s;

// A wizard over a three-QSO log whose identity the test can change, with
// scripted dialogs and a temporary folder for the files.
struct Fixture {
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    LogTable log;
    // These three stand in for texts of the main window. Two start out equal, so a test that must
    // tell them apart has to change one first.
    QString labelActn = u"30KUX/A-1"_s;
    QString labelActivador = u"30KUX004"_s;
    QString editActivacion = u"30KUX/A-1"_s;
    // Declared last so that it is destroyed first, while the log, the dialogs and the strings its
    // callbacks read still exist.
    std::unique_ptr<CabrilloWizard> wizard;

    // Passing false builds the same wizard over a log without rows.
    explicit Fixture(bool withQsos = true)
    {
        std::vector<LogTable::Row> rows;
        if (withQsos)
            rows = {qso(u"30KUX004"_s, u"14AT12"_s), qso(u"30KUX005"_s, u"1AB234"_s), qso(u"30KUX004"_s, u"30AB001"_s)};
        log.replaceAll(LogTable::defaultCaptions(), rows);
        // The callbacks capture this and read the strings at the moment they are called, so a test
        // can still change the identity after the fixture has been built.
        wizard = std::make_unique<CabrilloWizard>(
            nullptr, log, dialogs, LongWork::direct(),
            CabrilloWizard::Sources{[this] { return labelActn; }, [this] { return labelActivador; },
                                    [this] { return editActivacion; }});
    }

    TForm1 *f1() const { return wizard->form1(); }
    TForm2 *f2() const { return wizard->form2(); }
    TForm3 *f3() const { return wizard->form3(); }
    QString path(const QString &name) const { return dir.filePath(name); }

    static void click(QAbstractButton *button) { QTest::mouseClick(button, Qt::LeftButton); }

    // Through TForm1 and TForm2 up to TForm3, without touching TForm2.
    void toStationPage()
    {
        // TForm2 keeps whatever an earlier run left in it, and some tests depend on that. Nothing
        // here checks that a page really opened.
        wizard->start();
        click(f1()->ButtonContinuar);
        click(f2()->ButtonSiguiente);
    }

    // The same with "Multi-Operador" ticked and the operators typed.
    void toStationPage(const QString &op1, const QString &op2)
    {
        wizard->start();
        click(f1()->ButtonContinuar);
        {
            // A click toggles the box, so it is sent only when the box is unticked; a second run
            // may find it ticked already. It has to come before the typing, because disabled
            // fields take no keys.
            if (!f2()->CheckBoxMultiOperador->isChecked())
                f2()->CheckBoxMultiOperador->click();
            // Typing adds to the text already there, so leftovers from an earlier run are removed
            // first.
            f2()->Edit1->clear();
            f2()->Edit2->clear();
            // Key events pass through the field's own input handling, as a user's typing does, so
            // upper-casing and the length limit are exercised too.
            QTest::keyClicks(f2()->Edit1, op1);
            QTest::keyClicks(f2()->Edit2, op2);
        }
        click(f2()->ButtonSiguiente);
    }

    // "Aceptar" with the save dialog answering fileName ("" cancels).
    void accept(const QString &fileName, QList<Dialogs::Answer> answers = {})
    {
        // The answers must be in place before the click, because the whole export, dialogs
        // included, runs inside it.
        dialogs.fileNames = {fileName};
        dialogs.answers = answers;
        click(f3()->ButtonAceptar);
    }

    // A file that ends in a line break gives one empty last element, which the line counts below
    // include. A file that cannot be opened gives an empty list.
    QStringList fileLines(const QString &fileName) const
    {
        QFile f(fileName);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(u"\r\n"_s);
    }
};

} // namespace

// Each test builds its own wizard, log and folder, so no answers carry over from one test to
// another. Where answers must survive between exports, the test runs several exports on one
// fixture.
class TestCabrilloWizard : public QObject
{
    Q_OBJECT
private slots:
    void pagesAndTexts();
    void emptyLogIsRefused();
    void pagesFollowEachOther();
    void singleOperatorExport();
    void multiOperatorExport();
    void operator1Required();
    void operatorFields();
    void stationKinds_data();
    void stationKinds();
    void cancelledSaveDialogResets();
    void flagSurvivesRefusedReplacement();
    void flagSurvivesAbandonedWizard();
    void replaceAnswered();
    void unwritableFile();
    void fullDisk_data();
    void fullDisk();
    void mainWindowOwnsThePages_data();
    void mainWindowOwnsThePages();
};

void TestCabrilloWizard::pagesAndTexts()
{
    Fixture fx;
    QCOMPARE(fx.f1()->windowTitle(), u"Asistente \"Cabrillo\""_s);
    QCOMPARE(labelTexts(fx.f1()), QStringList({u"Este asistente le guiará para completar la información"_s,
                                               u"necesaria y crear el archivo \"Cabrillo\"."_s}));
    QCOMPARE(fx.f1()->ButtonCancelar->text(), u"Cancelar"_s);
    QCOMPARE(fx.f1()->ButtonContinuar->text(), u"Continuar"_s);

    QCOMPARE(fx.f2()->windowTitle(), u"Operadores"_s);
    QCOMPARE(labelTexts(fx.f2()), QStringList({u"Introduce los Indicativos de los Operadores,"_s,
                                               u"en el caso de Multi-Operador, o por el contrario"_s,
                                               u"presiona en \"Continuar\"."_s}));
    QCOMPARE(fx.f2()->CheckBoxMultiOperador->text(), u"Multi-Operador"_s);
    QVERIFY(!fx.f2()->CheckBoxMultiOperador->isChecked());
    QCOMPARE(fx.f2()->Edit1->placeholderText(), u"Operador1"_s);
    QCOMPARE(fx.f2()->Edit2->placeholderText(), u"Operador2"_s);
    QCOMPARE(fx.f2()->ButtonSiguiente->text(), u"Siguiente"_s);

    QCOMPARE(fx.f3()->windowTitle(), u"Estación"_s);
    QCOMPARE(labelTexts(fx.f3()), QStringList{u"Selecciona el tipo de Estación de transmisión:"_s});
    // The order of the entries matters as well as their text: other tests choose a station kind by
    // its index.
    QStringList kinds;
    for (int i = 0; i < fx.f3()->ComboBoxEstacion->count(); ++i)
        kinds << fx.f3()->ComboBoxEstacion->itemText(i);
    QCOMPARE(kinds, QStringList({u"Base"_s, u"Móvil"_s, u"Portatil"_s, u"Expedición"_s, u"School"_s}));
    QCOMPARE(fx.f3()->ComboBoxEstacion->currentText(), u"Base"_s);
    QCOMPARE(fx.f3()->ButtonAceptar->text(), u"Aceptar"_s);

    // Created hidden, shown without blocking anything.
    for (QWidget *page : {static_cast<QWidget *>(fx.f1()), static_cast<QWidget *>(fx.f2()),
                          static_cast<QWidget *>(fx.f3())}) {
        QVERIFY(!page->isVisible());
        QVERIFY(page->isWindow());
    }
    fx.wizard->start();
    QVERIFY(fx.f1()->isVisible());
    QCOMPARE(fx.f1()->windowModality(), Qt::NonModal);
}

void TestCabrilloWizard::emptyLogIsRefused()
{
    // The refusal comes from start() itself, before any page opens, and not from the export at the
    // end.
    Fixture fx(false);
    fx.wizard->start();
    QCOMPARE(fx.dialogs.messages().size(), 1);
    const auto shown = fx.dialogs.messages().constFirst();
    QCOMPARE(shown.caption, u"Quirvo+Dex - Información"_s);
    QCOMPARE(shown.text, u"El archivo CABRILLO no contiene ninguna entrada."_s);
    QCOMPARE(shown.icon, Dialogs::Icon::Error);
    QVERIFY(!fx.f1()->isVisible());
    QVERIFY(!fx.f2()->isVisible());
}

void TestCabrilloWizard::pagesFollowEachOther()
{
    Fixture fx;
    fx.wizard->start();
    QVERIFY(fx.dialogs.shown.isEmpty());
    // Cancelling must leave the wizard ready to be started again, which the next block does on the
    // same fixture.
    Fixture::click(fx.f1()->ButtonCancelar);
    QVERIFY(!fx.f1()->isVisible());
    QVERIFY(!fx.f2()->isVisible());

    fx.wizard->start();
    Fixture::click(fx.f1()->ButtonContinuar);
    QVERIFY(!fx.f1()->isVisible());
    QVERIFY(fx.f2()->isVisible());
    Fixture::click(fx.f2()->ButtonSiguiente);
    QVERIFY(!fx.f2()->isVisible());
    QVERIFY(fx.f3()->isVisible());
    QVERIFY(fx.dialogs.shown.isEmpty());
}

void TestCabrilloWizard::singleOperatorExport()
{
    Fixture fx;
    // Makes the contest name differ from EditActivacion, so the checks below show which source
    // feeds the CONTEST line and which one the suggested file name.
    fx.labelActn = u"DIA DEL 11M"_s;
    fx.toStationPage();
    QVERIFY(!fx.wizard->multiOperator());
    const QString file = fx.path(u"single.cbr"_s);
    fx.accept(file);

    // The save dialog and the final message. No replace question appears because the file does not
    // exist yet.
    QCOMPARE(fx.dialogs.shown.size(), 2);
    const auto save = fx.dialogs.shown.at(0);
    QCOMPARE(save.kind, u"save"_s);
    // The slash and the hyphen of "30KUX/A-1" both become underscores in the suggested name.
    QCOMPARE(save.text, u"30KUX_A_1"_s); // from EditActivacion, not from LabelActn
    QCOMPARE(save.filter, u"CBR|*cbr"_s);
    QCOMPARE(save.defaultSuffix, u"cbr"_s);
    const auto done = fx.dialogs.shown.at(1);
    QCOMPARE(done.text, kDone);
    QCOMPARE(done.caption, u"Quirvo+Dex"_s);
    QCOMPARE(done.icon, Dialogs::Icon::None);
    QVERIFY(!fx.f3()->isVisible());

    const QStringList lines = fx.fileLines(file);
    // Seventeen header lines at 0 to 16, three QSOs at 17 to 19, END-OF-LOG at 20, and the empty
    // piece after the last line break at 21. The fixed indices in the other tests rest on this
    // layout.
    QCOMPARE(lines.size(), 17 + 3 + 1 + 1);
    QCOMPARE(lines.at(1), u"CONTEST: DIA DEL 11M"_s);
    QCOMPARE(lines.at(2), u"CALLSIGN: 30KUX004"_s);
    QCOMPARE(lines.at(4), u"OPERATORS: 30KUX004"_s);
    QCOMPARE(lines.at(5), u"CATEGORY-OPERATOR: SINGLE-OP"_s);
    QCOMPARE(lines.at(11), u"CATEGORY-STATION: FIXED"_s);
    // The cells are converted on the way: SSB becomes PH, 14/03/2015 becomes 2015-03-14 and 12:30
    // becomes 1230. The spaces are part of the check, since the columns have fixed widths.
    QCOMPARE(lines.at(17), u"QSO: 27555 PH 2015-03-14 1230 30KUX004      59  001    14AT12                   0"_s);
    // This QSO was made by 30KUX005, yet a single-operator log gives it 0 like the others.
    QCOMPARE(lines.at(18).right(1), u"0"_s);
    QCOMPARE(lines.at(20), u"END-OF-LOG: "_s);
    QCOMPARE(lines.at(21), QString());
}

void TestCabrilloWizard::multiOperatorExport()
{
    Fixture fx;
    // Typed in lower case on purpose: the OPERATORS line must come out in upper case, and the QSO
    // with 30KUX005 must still match the second operator.
    fx.toStationPage(u"30kux004"_s, u"30kux005"_s);
    QVERIFY(fx.wizard->multiOperator());
    QVERIFY(fx.f3()->isVisible());
    const QString file = fx.path(u"multi.cbr"_s);
    fx.accept(file);

    const QStringList lines = fx.fileLines(file);
    QCOMPARE(lines.at(4), u"OPERATORS: 30KUX004 30KUX005"_s);
    QCOMPARE(lines.at(5), u"CATEGORY-OPERATOR: MULTI-OP"_s);
    QCOMPARE(lines.at(17).right(1), u"0"_s);
    // The last digit tells the operators apart: 1 for the QSO of Operador2, 0 for those of
    // Operador1 before and after it.
    QCOMPARE(lines.at(18), u"QSO: 27555 PH 2015-03-14 1230 30KUX005      59  001    1AB234                   1"_s);
    QCOMPARE(lines.at(19).right(1), u"0"_s);

    // The save dialog ends the multi-operator answer.
    QVERIFY(!fx.wizard->multiOperator());
    QVERIFY(!fx.f2()->CheckBoxMultiOperador->isChecked());
    QVERIFY(fx.f2()->Edit1->text().isEmpty());
    QVERIFY(!fx.f2()->Edit1->isEnabled());
}

void TestCabrilloWizard::operator1Required()
{
    Fixture fx;
    // Filling the second field does not make up for an empty first one.
    fx.toStationPage(QString(), u"30KUX005"_s);
    QCOMPARE(fx.dialogs.messageTexts(), QStringList{u"El campo del Operador1 no puede estar en blanco."_s});
    const auto shown = fx.dialogs.messages().constFirst();
    QCOMPARE(shown.caption, u"Quirvo+Dex"_s);
    QCOMPARE(shown.icon, Dialogs::Icon::None);
    QVERIFY(fx.f2()->isVisible());
    QVERIFY(!fx.f3()->isVisible());
    // The multi-operator answer is not stored when the page refuses to go on.
    QVERIFY(!fx.wizard->multiOperator());
}

void TestCabrilloWizard::operatorFields()
{
    Fixture fx;
    fx.wizard->start();
    Fixture::click(fx.f1()->ButtonContinuar);
    TForm2 *f2 = fx.f2();
    QVERIFY(!f2->Edit1->isEnabled());
    QVERIFY(!f2->Edit2->isEnabled());
    f2->CheckBoxMultiOperador->click();
    QVERIFY(f2->Edit1->isEnabled());
    QVERIFY(f2->Edit2->isEnabled());
    // Seventeen characters are typed and twelve stay: the text is cut after "30KUX/A-1ABC" and
    // turned to upper case, with the slash and the hyphen accepted.
    QTest::keyClicks(f2->Edit1, u"30kux/a-1abcdefgh"_s);
    QCOMPARE(f2->Edit1->text(), u"30KUX/A-1ABC"_s);
    QTest::keyClicks(f2->Edit2, u"14at12"_s);
    QCOMPARE(f2->Edit2->text(), u"14AT12"_s);
    // Unticking empties the fields as well as disabling them, so operators that were typed do not
    // come back when the box is ticked again.
    f2->CheckBoxMultiOperador->click();
    QVERIFY(!f2->Edit1->isEnabled());
    QVERIFY(!f2->Edit2->isEnabled());
    QVERIFY(f2->Edit1->text().isEmpty());
    QVERIFY(f2->Edit2->text().isEmpty());
}

void TestCabrilloWizard::stationKinds_data()
{
    // An index of 0 or more selects an entry of the list. With -1 the test types the text of the
    // first column instead.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("line");
    QTest::newRow("Base") << QString() << 0 << u"CATEGORY-STATION: FIXED"_s;
    QTest::newRow("Móvil") << QString() << 1 << u"CATEGORY-STATION: MOBILE"_s;
    QTest::newRow("Portatil") << QString() << 2 << u"CATEGORY-STATION: PORTABLE"_s;
    QTest::newRow("Expedición") << QString() << 3 << u"CATEGORY-STATION: EXPEDITION"_s;
    QTest::newRow("School") << QString() << 4 << u"CATEGORY-STATION: SCHOOL"_s;
    QTest::newRow("typed by hand") << u"Barco"_s << -1 << QString();
}

void TestCabrilloWizard::stationKinds()
{
    QFETCH(QString, typed);
    QFETCH(int, index);
    QFETCH(QString, line);
    Fixture fx;
    fx.toStationPage();
    if (index >= 0) {
        fx.f3()->ComboBoxEstacion->setCurrentIndex(index);
    } else {
        // Selecting the old text makes the typing replace "Base" instead of adding to it.
        fx.f3()->ComboBoxEstacion->lineEdit()->selectAll();
        QTest::keyClicks(fx.f3()->ComboBoxEstacion->lineEdit(), typed);
    }
    const QString file = fx.path(u"station.cbr"_s);
    fx.accept(file);
    const QStringList lines = fx.fileLines(file);
    // The neighbours are checked too, to show that the station line stands in its place even when
    // it is empty.
    QCOMPARE(lines.at(10), u"CATEGORY-MODE: "_s);
    QCOMPARE(lines.at(11), line);
    QCOMPARE(lines.at(12), u"CLUB: "_s);
    // The export puts the list back to its first entry, also after a kind typed by hand.
    QCOMPARE(fx.f3()->ComboBoxEstacion->currentText(), u"Base"_s);
}

void TestCabrilloWizard::cancelledSaveDialogResets()
{
    Fixture fx;
    fx.toStationPage(u"30KUX004"_s, u"30KUX005"_s);
    // An entry other than the first, so that the return to index 0 below can be seen.
    fx.f3()->ComboBoxEstacion->setCurrentIndex(3);
    fx.accept(QString());
    QCOMPARE(fx.dialogs.shown.size(), 1); // the save dialog, nothing else
    // A cancelled dialog ends the multi-operator answer just as a finished export does, although
    // no file is written.
    QVERIFY(!fx.wizard->multiOperator());
    QVERIFY(!fx.f2()->CheckBoxMultiOperador->isChecked());
    QVERIFY(fx.f2()->Edit1->text().isEmpty());
    QVERIFY(fx.f2()->Edit2->text().isEmpty());
    QVERIFY(!fx.f2()->Edit2->isEnabled());
    QCOMPARE(fx.f3()->ComboBoxEstacion->currentIndex(), 0);
    QVERIFY(!fx.f3()->isVisible());
}

// "No" to the replace question leaves the file alone and the wizard's
// answers as they were: the next export is multi-operator again even when
// "Multi-Operador" is left unticked, until a save dialog has run.
void TestCabrilloWizard::flagSurvivesRefusedReplacement()
{
    Fixture fx;
    const QString existing = fx.path(u"existing.cbr"_s);
    {
        // The inner block closes the file, so its contents are on disk before the wizard looks at
        // it.
        QFile f(existing);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("older contents");
    }
    fx.toStationPage(u"30KUX004"_s, u"30KUX005"_s);
    fx.f3()->ComboBoxEstacion->setCurrentIndex(2);
    fx.accept(existing, {Dialogs::Answer::No});

    const auto question = fx.dialogs.messages().constFirst();
    QCOMPARE(question.caption, u"¡¡Advertencia!!"_s);
    QCOMPARE(question.text, u"El archivo ya existe.\n¿Deseas reemplazarlo?"_s);
    QCOMPARE(question.icon, Dialogs::Icon::Question);
    QCOMPARE(question.buttons, Dialogs::Buttons::YesNo);
    QCOMPARE(fx.dialogs.messages().size(), 1);
    QCOMPARE(fx.fileLines(existing), QStringList{u"older contents"_s});
    QVERIFY(fx.wizard->multiOperator());
    QVERIFY(fx.f2()->CheckBoxMultiOperador->isChecked());
    // The refusal keeps the operators but not the station kind: the list is back at its first
    // entry and the page is closed.
    QCOMPARE(fx.f3()->ComboBoxEstacion->currentIndex(), 0);
    QVERIFY(!fx.f3()->isVisible());

    // Unticking empties the operators but does not end the multi-operator answer.
    fx.dialogs.reset();
    fx.wizard->start();
    Fixture::click(fx.f1()->ButtonContinuar);
    // The box is still ticked from the refused export, so this click unticks it.
    fx.f2()->CheckBoxMultiOperador->click();
    Fixture::click(fx.f2()->ButtonSiguiente);
    const QString second = fx.path(u"second.cbr"_s);
    fx.accept(second);
    QStringList lines = fx.fileLines(second);
    // The two lines come from different state: the operators from the fields, which are now empty,
    // and the category from the stored answer, which is still set.
    QCOMPARE(lines.at(4), u"OPERATORS: "_s);
    QCOMPARE(lines.at(5), u"CATEGORY-OPERATOR: MULTI-OP"_s);

    // That save dialog ended it.
    fx.toStationPage();
    const QString third = fx.path(u"third.cbr"_s);
    fx.accept(third);
    lines = fx.fileLines(third);
    QCOMPARE(lines.at(4), u"OPERATORS: 30KUX004"_s);
    QCOMPARE(lines.at(5), u"CATEGORY-OPERATOR: SINGLE-OP"_s);
}

void TestCabrilloWizard::flagSurvivesAbandonedWizard()
{
    Fixture fx;
    fx.toStationPage(u"30KUX004"_s, u"30KUX005"_s);
    // Closing the page skips the save dialog, and with it the reset of the answers.
    fx.f3()->close(); // the window's close box
    QVERIFY(fx.wizard->multiOperator());

    // The next run finds TForm2 as it was left; unticking empties the fields
    // but the export stays multi-operator.
    fx.wizard->start();
    Fixture::click(fx.f1()->ButtonContinuar);
    QVERIFY(fx.f2()->CheckBoxMultiOperador->isChecked());
    QCOMPARE(fx.f2()->Edit2->text(), u"30KUX005"_s);
    fx.f2()->CheckBoxMultiOperador->click();
    Fixture::click(fx.f2()->ButtonSiguiente);
    QVERIFY(fx.wizard->multiOperator());
    const QString file = fx.path(u"again.cbr"_s);
    fx.accept(file);
    const QStringList lines = fx.fileLines(file);
    QCOMPARE(lines.at(4), u"OPERATORS: "_s);
    QCOMPARE(lines.at(5), u"CATEGORY-OPERATOR: MULTI-OP"_s);
    // This QSO belongs to 30KUX005, but the second operator's field is empty by now, so nothing
    // matches and the digit is 0 although the log is multi-operator.
    QCOMPARE(lines.at(18).right(1), u"0"_s);
    QVERIFY(!fx.wizard->multiOperator());
}

void TestCabrilloWizard::replaceAnswered()
{
    Fixture fx;
    const QString existing = fx.path(u"existing.cbr"_s);
    {
        QFile f(existing);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The old contents hold no line break and would read back as one long line. The first line
        // and the count of 22 below therefore come from the new log.
        f.write(QByteArray(5000, 'x'));
    }
    fx.toStationPage();
    fx.accept(existing, {Dialogs::Answer::Yes});
    // The order counts: the question comes first, and the success message follows the answer.
    QCOMPARE(fx.dialogs.messageTexts(),
             QStringList({u"El archivo ya existe.\n¿Deseas reemplazarlo?"_s, kDone}));
    const QStringList lines = fx.fileLines(existing);
    QCOMPARE(lines.constFirst(), u"START-OF-LOG: 3.0"_s);
    QCOMPARE(lines.size(), 22);
}

void TestCabrilloWizard::unwritableFile()
{
    Fixture fx;
    // An empty second operator is accepted; only the first one is required.
    fx.toStationPage(u"30KUX004"_s, QString());
    // The folder does not exist, so the file cannot be created. No replace question comes up
    // either, and the error is the single message.
    const QString file = fx.path(u"no-such-folder/log.cbr"_s);
    fx.accept(file);
    QCOMPARE(fx.dialogs.messages().size(), 1);
    const auto shown = fx.dialogs.messages().constFirst();
    QCOMPARE(shown.icon, Dialogs::Icon::Error);
    QVERIFY(shown.text.contains(u"log.cbr"_s));
    QVERIFY(!QFile::exists(file));
    // A failed write keeps the multi-operator answer, unlike a cancelled dialog or a finished
    // export.
    QVERIFY(fx.wizard->multiOperator());
}

void TestCabrilloWizard::fullDisk_data()
{
    // The size limit in bytes for a file written during the export. 0 stops the first byte, while
    // 200 lets the log begin but not finish.
    QTest::addColumn<int>("room");
    QTest::addColumn<bool>("oldFile");
    QTest::newRow("nothing free, new file") << 0 << false;
    QTest::newRow("room for part of the file, new file") << 200 << false;
    QTest::newRow("room for part of the file, replacing one") << 200 << true;
}

void TestCabrilloWizard::fullDisk()
{
    QFETCH(int, room);
    QFETCH(bool, oldFile);
    Fixture fx;
    const QString file = fx.path(u"log.cbr"_s);
    if (oldFile) {
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("viejo") == 5);
    }
    fx.toStationPage();
    {
        // The limit object lives in this block alone and surrounds just the export, so the old
        // file is prepared before it and the checks run after it.
        FileSizeLimit limit{rlim_t(room)};
        QVERIFY(limit.ok());
        // The answer is needed only when an old file is there; for a new file no question is
        // asked.
        fx.accept(file, {Dialogs::Answer::Yes});
    }
    const QStringList texts = fx.dialogs.messageTexts();
    QVERIFY(!texts.contains(kDone));
    // The last message is taken because the replacing case shows its question first. The path is
    // expected with the separators of the platform.
    QCOMPARE(texts.constLast(), u"No se puede crear el archivo \"%1\".\nEl archivo supera el tamaño máximo permitido."_s
                                    .arg(QDir::toNativeSeparators(file)));
    QCOMPARE(fx.dialogs.messages().constLast().icon, Dialogs::Icon::Error);
    // No cut-short file; a file that was there is kept whole.
    QCOMPARE(QDir(fx.dir.path()).entryList(QDir::Files | QDir::Hidden),
             oldFile ? QStringList{u"log.cbr"_s} : QStringList());
    if (oldFile)
        QCOMPARE(fx.fileLines(file), QStringList{u"viejo"_s});
}

void TestCabrilloWizard::mainWindowOwnsThePages_data()
{
    QTest::addColumn<bool>("mainWindowGoesFirst");
    QTest::newRow("main window closes first") << true;
    QTest::newRow("wizard goes first") << false;
}

// The pages are windows of their own that belong to the main window; either
// may be torn down first at the end of the program.
void TestCabrilloWizard::mainWindowOwnsThePages()
{
    QFETCH(bool, mainWindowGoesFirst);
    // Built without the fixture, which gives its wizard no parent window.
    LogTable log;
    ScriptedDialogs dialogs;
    auto mainWindow = std::make_unique<QWidget>();
    // The sources are empty functions. That is enough here because the wizard is never started and
    // so has no need of the identity.
    auto wizard = std::make_unique<CabrilloWizard>(mainWindow.get(), log, dialogs, LongWork::direct(), CabrilloWizard::Sources{});
    for (QWidget *page : {static_cast<QWidget *>(wizard->form1()), static_cast<QWidget *>(wizard->form2()),
                          static_cast<QWidget *>(wizard->form3())}) {
        QCOMPARE(page->parentWidget(), mainWindow.get());
        // A child widget normally sits inside its parent; these keep their parent and are still
        // separate windows.
        QVERIFY(page->isWindow());
    }
    if (mainWindowGoesFirst) {
        mainWindow.reset();
        // Deleting the main window deletes its child pages, and the wizard must then report null
        // instead of an old pointer. Its own destruction afterwards must not delete the pages a
        // second time.
        QCOMPARE(wizard->form1(), nullptr);
        wizard.reset();
    } else {
        // A QPointer turns null when its object is deleted, so it shows that the wizard took the
        // page with it while the main window was still alive. A deleted child also leaves its
        // parent's list, so the main window can go next.
        QPointer<QWidget> page = wizard->form3();
        wizard.reset();
        QVERIFY(page.isNull());
        mainWindow.reset();
    }
}

// The pages are widgets and need a full application object, which this macro creates.
QTEST_MAIN(TestCabrilloWizard)
#include "tst_cabrillowizard.moc"
