// SPDX-License-Identifier: GPL-3.0-or-later
// Every window of the program on the screen it is run on (CTest runs this
// suite on several screen sizes and scale factors): each control lies
// inside its window, each window on the screen, and no text is cut.
#include "MainWindowFixture.h"

#include "docs/DocumentCommands.h"
#include "docs/TAboutBox.h"
#include "interchange/AdifCommands.h"
#include "interchange/CabrilloWizard.h"
#include "interchange/TForm1.h"
#include "interchange/TForm2.h"
#include "interchange/TForm3.h"
#include "interchange/TFormAdif.h"
#include "logfile/TFormActivador.h"
#include "logfile/TFormNuevo.h"
#include "widgets/DialogSize.h"
#include "model/WindowPlace.h"
#include "server/TConectar.h"
#include "server/TFormCargando.h"
#include "serverui/ServerCommands.h"
#include "serverui/TFormAbrir.h"
#include "serverui/TFormCluster.h"
#include "serverui/UserAdminWindow.h"
#include "stats/TFormEstadisticas.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QTableWidget>

#include <functional>

namespace {

// Names a control in a failure message by class, object name and shown text. Labels, buttons and
// group boxes have text here; for other classes the quotes stay empty.
QString nameOf(const QWidget *w)
{
    const QString name = w->objectName();
    QString text;
    if (auto *label = qobject_cast<const QLabel *>(w))
        text = label->text();
    else if (auto *button = qobject_cast<const QAbstractButton *>(w))
        text = button->text();
    else if (auto *group = qobject_cast<const QGroupBox *>(w))
        text = group->title();
    // The three values go into one arg() call, so a "%1" inside a control's own text is not taken
    // for a place marker.
    return QStringLiteral("%1 %2 \"%3\"").arg(QString::fromLatin1(w->metaObject()->className()), name, text);
}

// Gives the tail of a "cut" message, such as "needs 80x20, has 64x20".
QString sizes(QSize need, QSize got)
{
    return QStringLiteral("needs %1x%2, has %3x%4").arg(need.width()).arg(need.height()).arg(got.width()).arg(got.height());
}

// Room for text inside a line edit: its width without the frame and the
// margins the line edit keeps on either side.
int lineEditRoom(const QLineEdit *edit)
{
    const QMargins m = edit->textMargins();
    // A line edit without a frame loses nothing to it, so the style's frame width counts only when
    // hasFrame() is true.
    const int frame = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit) : 0;
    // With a width of 100, a frame of 2 and no text margins, 100 - 4 - 4 leaves 92 pixels for
    // text.
    return edit->width() - 2 * frame - 2 * 2 - m.left() - m.right();
}

// What is wrong with window as it stands: controls outside it, texts that
// do not fit their control.
QStringList misfits(QWidget *window)
{
    QStringList found;
    const QRect inside = window->rect();
    // findChildren searches the whole tree, so controls nested in group boxes and tables are
    // checked too.
    const QList<QWidget *> children = window->findChildren<QWidget *>();
    for (QWidget *c : children) {
        // A child that is a window of its own has its own place on the screen, and a hidden
        // control cuts nothing the user sees.
        if (c->isWindow() || !c->isVisibleTo(window))
            continue;
        // A control's own position is relative to its direct parent; mapTo turns it into the
        // coordinates of window, so nested controls compare correctly with inside.
        const QRect at(c->mapTo(window, QPoint(0, 0)), c->size());
        if (!inside.contains(at))
            found << QStringLiteral("%1 lies outside the window").arg(nameOf(c));

        if (auto *label = qobject_cast<QLabel *>(c)) {
            // A label that wraps may take more lines instead of more width, so its size hint does
            // not tell whether text is cut. Empty labels and pictures have no text to cut.
            if (!label->wordWrap() && !label->text().isEmpty() && label->pixmap().isNull()) {
                const QSize need = label->sizeHint();
                if (need.width() > label->width() || need.height() > label->height())
                    found << QStringLiteral("%1 is cut: %2").arg(nameOf(c), sizes(need, label->size()));
            }
        } else if (auto *button = qobject_cast<QAbstractButton *>(c)) {
            if (!button->text().isEmpty()) {
                const QSize need = DialogSize::buttonRoom(button);
                if (need.width() > button->width() || need.height() > button->height())
                    found << QStringLiteral("%1 is cut: %2").arg(nameOf(c), sizes(need, button->size()));
            }
        } else if (auto *group = qobject_cast<QGroupBox *>(c)) {
            // The 16 pixels are room beside the title: a title 100 pixels wide needs a box of 116.
            const int need = group->fontMetrics().horizontalAdvance(group->title()) + 16;
            if (need > group->width())
                found << QStringLiteral("%1 title is cut: needs %2, has %3").arg(nameOf(c)).arg(need).arg(group->width());
        } else if (auto *edit = qobject_cast<QLineEdit *>(c)) {
            // Other echo modes do not show the text as typed, so its width would say nothing. The
            // continue goes on to the next control.
            if (edit->echoMode() != QLineEdit::Normal)
                continue;
            // An empty line edit shows its placeholder, which must fit just as typed text must.
            const QString text = edit->text().isEmpty() ? edit->placeholderText() : edit->text();
            const int need = edit->fontMetrics().horizontalAdvance(text);
            if (need > lineEditRoom(edit))
                found << QStringLiteral("%1 \"%2\" is cut: needs %3, has %4")
                             .arg(nameOf(c), text)
                             .arg(need)
                             .arg(lineEditRoom(edit));
        } else if (auto *header = qobject_cast<QHeaderView *>(c)) {
            // Only column captions are measured; a header without a model has none to ask for.
            if (header->orientation() != Qt::Horizontal || !header->model())
                continue;
            const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
            for (int i = 0; i < header->count(); ++i) {
                // A hidden section reports size 0 and would be taken for a cut column.
                if (header->isSectionHidden(i))
                    continue;
                const QString caption = header->model()->headerData(i, Qt::Horizontal).toString();
                // The style's margin counts on both sides: a caption of 40 pixels with a margin of
                // 4 needs a section of 48.
                const int need = header->fontMetrics().horizontalAdvance(caption) + 2 * margin;
                if (need > header->sectionSize(i))
                    found << QStringLiteral("column \"%1\" of %2 is cut: needs %3, has %4")
                                 .arg(caption, nameOf(header->parentWidget()))
                                 .arg(need)
                                 .arg(header->sectionSize(i));
            }
        }
    }
    return found;
}

// Shows the window unless it is already visible, then waits until the window system has exposed
// it. Sizes and frame read before that may not be the final ones.
void showAndWait(QWidget *window)
{
    if (!window->isVisible())
        window->show();
    MainWindowFixture::waitUntil([window] { return window->windowHandle() && window->windowHandle()->isExposed(); });
    // Layouts settle on the next turn of the event loop.
    QTest::qWait(20);
}

// The main window with a log whose identity has the longest usual values,
// and a QSO in the fields.
QWidget *mainWindowWithLog(MainWindowFixture &f)
{
    // Call it after f.open(), which makes the window ready; the fixture keeps ownership of the
    // window returned.
    TFormPrincipal *w = f.w.get();
    w->session().setLogActive(true);
    w->EditActivacion->setText(QStringLiteral("30MONTSERRAT"));
    w->session().setCreatorCallSign(QStringLiteral("30KUX002FAR"));
    w->session().setDivisionCount(QStringLiteral("351"));
    w->EditActivador->setText(QStringLiteral("30KUX002/QRP"));
    w->EditQrz->setText(QStringLiteral("30KUX002AB"));
    w->EditQra->setText(QStringLiteral("FRANCISCOS"));
    w->EditComentario->setText(QStringLiteral("QSO DESDE LA CIMA"));
    w->ComboBoxModo->setCurrentText(QStringLiteral("CONTESTI"));
    w->EditSeñal->setText(QStringLiteral("599"));
    return w;
}

using Builder = std::function<QWidget *(MainWindowFixture &)>;

// One row of windowFits: the name is the test's data tag and the base of its picture's file name,
// and build makes the window from a fixture that is already open.
struct Window
{
    const char *name;
    Builder build;
};

// The list is built once and keeps its order, so the index that windowFits_data stores picks the
// same entry in windowFits.
const QList<Window> &windows()
{
    static const QList<Window> all = {
        {"*** Quirvo+Dex ***", mainWindowWithLog},
        {"Crear Log", [](MainWindowFixture &f) -> QWidget * { return f.w->formNuevo(); }},
        {"Indicativo", [](MainWindowFixture &f) -> QWidget * { return f.w->formActivador(); }},
        {"Datos ADIF", [](MainWindowFixture &f) -> QWidget * { return f.w->adif()->formAdif(); }},
        {"Asistente \"Cabrillo\"", [](MainWindowFixture &f) -> QWidget * { return f.w->cabrillo()->form1(); }},
        {"Operadores", [](MainWindowFixture &f) -> QWidget * { return f.w->cabrillo()->form2(); }},
        {"Estación", [](MainWindowFixture &f) -> QWidget * { return f.w->cabrillo()->form3(); }},
        {"Conectar", [](MainWindowFixture &f) -> QWidget * { return f.w->server()->conectar(); }},
        {"Sincronizando Datos", [](MainWindowFixture &f) -> QWidget * { return f.w->server()->progressWindow(); }},
        {"*** Importar Tabla ***",
         [](MainWindowFixture &f) -> QWidget * {
             TFormAbrir *form = f.w->server()->formAbrir();
             // misfits passes over hidden controls; showing the list makes sure it is measured.
             form->ListBoxComunidad->show();
             return form;
         }},
        {"Estadísticas",
         [](MainWindowFixture &f) -> QWidget * {
             f.w->EditActivacion->setText(QStringLiteral("30MONTSERRAT"));
             // The contacts are entered before the statistics window is asked for, so that there
             // is something to count.
             for (const QString &call : {QStringLiteral("30AB1"), QStringLiteral("14CD2"), QStringLiteral("EA1ABC")})
                 f.enterQso(call);
             return f.w->estadisticas();
         }},
        {"*** Anunciar Activación ***",
         [](MainWindowFixture &f) -> QWidget * {
             TFormCluster *form = f.w->server()->formCluster();
             // A board of announcements with long call signs and dates.
             form->StringGridCluster->setRowCount(2);
             const QStringList row = {QStringLiteral("7"), QStringLiteral("30KUX002/QRP"),
                                      QStringLiteral("2026/12/15-10:30:00"), QStringLiteral("27555"),
                                      QStringLiteral("PSK125"), QStringLiteral("DESDE LA CIMA")};
             // The table takes ownership of each item. The six values fill the first row, and the
             // second stays empty.
             for (int col = 0; col < row.size(); ++col)
                 form->StringGridCluster->setItem(0, col, new QTableWidgetItem(row[col]));
             return form;
         }},
        {"*** Usuarios ***",
         [](MainWindowFixture &f) -> QWidget * {
             // Static, so the settings are still there when this lambda has returned and the form
             // lives on.
             static ServerSettings settings;
             auto *form = new TFormUsuarios(f.w.get(), f.dialogs, settings, f.w->session(),
                                            MainCursor{f.w.get(), f.w->Tabla});
             // The close() at the end of windowFits then also deletes the form, which nothing else
             // in this test deletes by hand.
             form->setAttribute(Qt::WA_DeleteOnClose);
             // Shown for the same reason as the list above: a hidden table would not be measured.
             form->StringGridUsuarios->show();
             return form;
         }},
        {"*** Usuarios *** (club)",
         [](MainWindowFixture &f) -> QWidget * {
             static ServerSettings settings;
             // The club's window is a class of its own, so it gets its own row and its controls
             // are measured separately.
             auto *form = new TFormUsuariosClub(f.w.get(), f.dialogs, settings, f.w->session(),
                                                MainCursor{f.w.get(), f.w->Tabla});
             form->setAttribute(Qt::WA_DeleteOnClose);
             form->StringGridUsuarios->show();
             return form;
         }},
        {"About...", [](MainWindowFixture &f) -> QWidget * { return f.w->documents()->aboutBox(); }},
    };
    return all;
}

// True when one screen holds the whole window, title bar and borders included. The available area
// leaves out panels and docks, and a window that spans two screens does not count.
bool onScreen(const QWidget *window)
{
    const QRect frame = window->frameGeometry();
    for (const QScreen *screen : QGuiApplication::screens()) {
        if (screen->availableGeometry().contains(frame))
            return true;
    }
    return false;
}

} // namespace

// Each test opens a fixture of its own, so a log or a size left by one does not reach the next.
// windowFits runs once for each entry of windows().
class TestWindowFit : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void windowFits_data();
    void windowFits();
    void mainWindowOpensOnScreenWithDesignedSize();
    void mainWindowUsesItsRoom();
    void placeAndWidthsAreRemembered();
    void placeOffEveryScreenIsNotRestored();
};

// Qt Test runs this before the tests, and a failure here stops them. The line it prints tells
// which screen a later failure belongs to.
void TestWindowFit::initTestCase()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    QVERIFY(screen);
    qInfo("screen %dx%d (available %dx%d), scale %.2f, device pixel ratio %.2f", screen->geometry().width(),
          screen->geometry().height(), screen->availableGeometry().width(), screen->availableGeometry().height(),
          qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble(), screen->devicePixelRatio());
}

void TestWindowFit::windowFits_data()
{
    // Only the index travels through the data table; the builder function stays in windows() and
    // needs no meta type.
    QTest::addColumn<int>("index");
    for (int i = 0; i < windows().size(); ++i)
        QTest::newRow(windows()[i].name) << i;
}

void TestWindowFit::windowFits()
{
    QFETCH(int, index);
    MainWindowFixture f;
    f.open();
    QWidget *window = windows()[index].build(f);
    QVERIFY(window);
    showAndWait(window);
    // On a screen narrower or lower than the groups need, the main window
    // scrolls them: then they must fit the scrolled content.
    QWidget *inside = window;
    // Windows without this scroll area give null here and are measured whole.
    if (auto *scroll = window->findChild<QScrollArea *>(QStringLiteral("ScrollContent"))) {
        if (scroll->horizontalScrollBar()->isVisible() || scroll->verticalScrollBar()->isVisible()) {
            qInfo("the groups scroll on this screen");
            // misfits measures against the widget it is given, so the limits become those of the
            // scrolled content instead of the part in view.
            inside = scroll->widget();
        }
    }
    // QD_WINDOW_SHOTS=<folder> keeps a picture of each window as tested.
    if (const QString shots = qEnvironmentVariable("QD_WINDOW_SHOTS"); !shots.isEmpty()) {
        QString file = QString::fromLatin1(QTest::currentDataTag());
        // Each run of other characters becomes one underscore: "*** Usuarios *** (club)" gives
        // "_Usuarios_club_", which stays apart from "_Usuarios_".
        file.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
        // Taken before the checks, so a window that fails leaves its picture too.
        window->grab().save(QDir(shots).filePath(file + QStringLiteral(".png")));
    }
    const QStringList found = misfits(inside);
    // Every problem is printed first, since a failing QVERIFY2 leaves the function at once and
    // names only their number.
    for (const QString &problem : found)
        qWarning("%s", qPrintable(problem));
    QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("%1 problems in %2").arg(found.size()).arg(windows()[index].name)));
    QVERIFY2(onScreen(window), qPrintable(QStringLiteral("frame %1,%2 %3x%4")
                                              .arg(window->frameGeometry().x())
                                              .arg(window->frameGeometry().y())
                                              .arg(window->frameGeometry().width())
                                              .arg(window->frameGeometry().height())));
    // Closed while the fixture still lives, because the forms use its main window and session.
    window->close();
}

void TestWindowFit::mainWindowOpensOnScreenWithDesignedSize()
{
    MainWindowFixture f;
    TFormPrincipal *w = f.open();
    QVERIFY(onScreen(w));
    // The designed size where the screen has room for it and for what the
    // groups need in this font; never more than the screen shows.
    const QRect area = w->screen()->availableGeometry();
    // What the title bar and borders add to the window's own size; resize() does not count them,
    // but the screen must hold them.
    const QSize frame = w->frameGeometry().size() - w->size();
    QVERIFY(w->width() + frame.width() <= area.width());
    QVERIFY(w->height() + frame.height() <= area.height());
    if (area.width() >= 1200 && area.height() >= 800) {
        // The width may exceed 1066 when the groups need more in this font, while the height must
        // be exactly 640.
        QVERIFY(w->width() >= 1066);
        QCOMPARE(w->height(), 640);
    }
    // The table takes the room the groups leave.
    const int tableBefore = w->Tabla->height();
    // The exact comparison holds only if neither the table nor the window meets its minimum height
    // on the way down.
    if (tableBefore - 100 >= w->Tabla->minimumHeight() && w->height() - 100 >= w->minimumHeight()) {
        w->resize(w->width(), w->height() - 100);
        QTest::qWait(20);
        QCOMPARE(w->Tabla->height(), tableBefore - 100);
    }
    // After the step down by 100, adding 200 leaves the table 100 above its first height; if that
    // step was skipped, it gains 200. The check for at least 100 covers both.
    w->resize(w->width() + 300, w->height() + 200);
    QTest::qWait(20);
    QVERIFY(w->Tabla->height() >= tableBefore + 100);
    QVERIFY(w->Tabla->width() >= w->width() - 20);
}

void TestWindowFit::mainWindowUsesItsRoom()
{
    MainWindowFixture f;
    f.open();
    auto *w = static_cast<TFormPrincipal *>(mainWindowWithLog(f));
    const auto shot = [&](const char *name) {
        if (const QString shots = qEnvironmentVariable("QD_WINDOW_SHOTS"); !shots.isEmpty())
            w->grab().save(QDir(shots).filePath(QString::fromLatin1(name) + QStringLiteral(".png")));
    };
    auto *scroll = w->findChild<QScrollArea *>(QStringLiteral("ScrollContent"));
    QVERIFY(scroll);
    // Hidden columns have size 0, so the sum is the width of those in view.
    const auto columnsWidth = [w] {
        int sum = 0;
        for (int c = 0; c < w->Tabla->horizontalHeader()->count(); ++c)
            sum += w->Tabla->horizontalHeader()->sectionSize(c);
        return sum;
    };

    // Down to 960x540 (a 1920x1080 screen at scale 2) every group shows
    // whole at the default size, without scrolling.
    showAndWait(w);
    shot("main-default");
    const QRect area = w->screen()->availableGeometry();
    // Smaller screens may scroll, so nothing is asked of them here.
    if (area.width() >= 960 && area.height() >= 540) {
        QVERIFY2(!scroll->horizontalScrollBar()->isVisible(), qPrintable(sizes(w->size(), area.size())));
        QVERIFY(!scroll->verticalScrollBar()->isVisible());
        const QStringList found = misfits(w);
        for (const QString &problem : found)
            qWarning("%s", qPrintable(problem));
        QVERIFY(found.isEmpty());
    }
    // Where the designed arrangement fits, it stays: INFORMACION beside DATOS QSO.
    if (area.width() >= 1366) {
        const auto *entryGroup = w->findChild<QGroupBox *>(QStringLiteral("GroupBoxDatosQso"));
        const auto *infoGroup = w->findChild<QGroupBox *>(QStringLiteral("GroupBoxInformacion"));
        // Equal top edges mean that the two groups stand in the same row.
        QCOMPARE(infoGroup->mapTo(w, QPoint(0, 0)).y(), entryGroup->mapTo(w, QPoint(0, 0)).y());
    }

    // Maximised, the columns fill the table, and the groups take the width.
    w->showMaximized();
    MainWindowFixture::waitUntil([w] { return w->isMaximized(); });
    // The maximised state can arrive before the layouts have finished; the measurements below need
    // the final sizes.
    QTest::qWait(50);
    shot("main-maximised");
    QVERIFY(!scroll->horizontalScrollBar()->isVisible());
    // (A narrow screen leaves the columns wider than the table: it scrolls
    // them; no room is left empty.)
    QVERIFY2(columnsWidth() >= w->Tabla->viewport()->width(),
             qPrintable(QStringLiteral("columns %1 of %2").arg(columnsWidth()).arg(w->Tabla->viewport()->width())));
    const auto *entry = w->findChild<QGroupBox *>(QStringLiteral("GroupBoxDatosQso"));
    const auto *info = w->findChild<QGroupBox *>(QStringLiteral("GroupBoxInformacion"));
    QVERIFY(entry && info);
    const int right = info->mapTo(w, QPoint(info->width(), 0)).x();
    // Either INFORMACION reaches within 40 pixels of the right edge (1880 or more in a window 1920
    // wide), or it has moved to a row below DATOS QSO.
    QVERIFY2(right >= w->width() - 40 || info->mapTo(w, QPoint(0, 0)).y() > entry->mapTo(w, QPoint(0, 0)).y(),
             qPrintable(QStringLiteral("INFORMACION ends at %1 of %2").arg(right).arg(w->width())));
    QVERIFY(misfits(w).isEmpty());
    w->close();
}

void TestWindowFit::placeAndWidthsAreRemembered()
{
    MainWindowFixture f;
    TFormPrincipal *w = f.open();
    // A size and place of the user's, on the screen whatever its size.
    const QRect area = w->screen()->availableGeometry();
    const QSize frame = w->frameGeometry().size() - w->size();
    // The frame and 12 spare pixels are taken off the screen's area first. With no frame, an
    // 800x480 area gives 788x468, while a large screen keeps 900x500; the window's minimum size
    // wins over both.
    const QSize size = QSize(900, 500).boundedTo(area.size() - frame - QSize(12, 12)).expandedTo(w->minimumSize());
    w->resize(size);
    // The offset is 10 across and 12 down, or less if the minimum size leaves less room. As they
    // differ, exchanged coordinates would show.
    w->move(area.topLeft() + QPoint(std::min(10, area.width() - size.width() - frame.width()),
                                    std::min(12, area.height() - size.height() - frame.height())));
    w->Tabla->setColumnWidth(LogTable::ColQra, 150);
    QTest::qWait(20);
    // Read back instead of computed, since the window system may have put the window elsewhere
    // than asked.
    const QPoint place = w->pos();
    // Closing is what stores the size, as the next comparison shows, so the settings must be read
    // after it.
    QVERIFY(w->close());
    QCOMPARE(f.settings->text(AppSettings::windowSizeKey()), WindowPlace::sizeText(size));

    // The settings file as the next run reads it.
    MainWindowFixture f2;
    // A new object on the same path takes the values from the file, not from the first object's
    // memory. It must be in place before open(), where the window reads them.
    f2.settings = std::make_unique<AppSettings>(f.settings->path());
    TFormPrincipal *w2 = f2.open();
    QCOMPARE(w2->size(), size);
    QCOMPARE(w2->pos(), place);
    QCOMPARE(w2->Tabla->columnWidth(LogTable::ColQra), 150);
}

void TestWindowFit::placeOffEveryScreenIsNotRestored()
{
    MainWindowFixture f;
    // Both values must be in the settings before open(). The position lies off the screen and the
    // size is larger than it, so restoring either as stored could not leave the frame inside one
    // screen.
    f.settings->setValue(AppSettings::windowPositionKey(), QStringLiteral("-5000,-5000"));
    f.settings->setValue(AppSettings::windowSizeKey(), QStringLiteral("20000x20000"));
    TFormPrincipal *w = f.open();
    QVERIFY(onScreen(w));
}

// Supplies main() with the QApplication that widgets need.
QTEST_MAIN(TestWindowFit)
#include "tst_windowfit.moc"
