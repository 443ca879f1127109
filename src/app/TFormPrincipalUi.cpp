// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's widgets, menu and timers, as the window is built.
#include "TFormPrincipal.h"

#include "divisions/DivisionTable.h"
#include "widgets/EntryForm.h"
#include "model/EntryRules.h"
#include "widgets/LengthValidator.h"
#include "model/AppSettings.h"
#include "widgets/DialogSize.h"
#include "model/LogTable.h"
#include "model/WindowPlace.h"

#include <QAction>
#include <QGuiApplication>
#include <QScreen>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>
#include <QStatusBar>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <optional>

using CommandStates::Command;
using EntryRules::Field;

namespace {

// Room for text in a line edit or a label: the text itself, the style's
// frame and margins, and a little air so that no letter touches the border.
int textRoom(const QWidget *widget, const QString &sample)
{
    // The sample is measured in the font the widget has at the time of the call, so a font change
    // has to come before it: LabelCaracteres is made italic first and measured afterwards.
    const int text = widget->fontMetrics().horizontalAdvance(sample);
    const int frame = widget->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, widget);
    // The frame counts twice, once for each side. A sample 60 pixels wide in a style with a
    // 2-pixel frame gives 60 + 4 + 12 = 76.
    return text + 2 * frame + 12;
}

// A field never narrower than it was designed nor than its longest usual
// value; it keeps that width when the window grows.
void fitWidth(QWidget *field, int designed, const QString &sample)
{
    // A fixed width sets the minimum and the maximum together. With a designed width of 34 and a
    // text room of 40 the field becomes 40 wide; with a room of 30 it stays at 34.
    field->setFixedWidth(std::max(designed, textRoom(field, sample)));
}

// A caption above its field, as every entry field is shown.
QVBoxLayout *captioned(QWidget *parent, const QString &caption, QWidget *field, QWidget *beside = nullptr)
{
    // The label belongs to parent, while the layouts made here have no owner yet: the caller must
    // add the returned cell to a layout of its own, which then takes it over.
    auto *label = new QLabel(caption, parent);
    label->setTextFormat(Qt::PlainText);
    label->setBuddy(field);
    auto *cell = new QVBoxLayout;
    cell->setSpacing(1);
    // A widget given as beside shares the caption's line, and the stretch behind it keeps both at
    // the left however wide the field grows. COMENTARIO uses this for its character count.
    if (beside) {
        auto *top = new QHBoxLayout;
        top->setSpacing(6);
        top->addWidget(label);
        top->addWidget(beside);
        top->addStretch();
        cell->addLayout(top);
    } else {
        cell->addWidget(label);
    }
    cell->addWidget(field);
    return cell;
}

} // namespace

// The steps depend on each other. buildTable and the two group builders fill the control members,
// and the lines after them put those members into the layout, the EntryForm and the Tab order.
// mTable must exist before the call, because buildTable hands it to the view and connects to its
// reset signal.
void TFormPrincipal::buildContent()
{
    // Content smaller than the groups' room scrolls; any other room goes to
    // the table. The scroll area is no stop of the Tab order: it would hold
    // the focus where nothing shows it.
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("ScrollContent"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    // Without this the content would keep its own preferred size inside the scroll area, and the
    // table could not grow with the window. Scroll bars still appear once the viewport is smaller
    // than the content's minimum.
    scroll->setWidgetResizable(true);
    // Made without a parent; scroll->setWidget at the end takes ownership. The widgets built
    // meanwhile are children of content and go along with it.
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("Content"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(8, 8, 8, 6);
    column->setSpacing(8);
    buildTable(content);
    // The stretch of 1 against the band's 0 sends spare height to the table, so the groups below
    // keep their own height.
    column->addWidget(Tabla, 1);
    auto *band = new QHBoxLayout;
    band->setSpacing(8);
    buildEntryGroup(content, band);
    buildSideGroups(content, band);
    // The widgets are passed by position, so their order must match EntryForm::Widgets. Many
    // neighbours are plain QLineEdit pointers, and two of them swapped would still compile. Edit12
    // and LabelDivisionNueva come from buildSideGroups, so the form can be made only after both
    // groups are built. entryForm() dereferences mEntry, which is set here.
    mEntry = std::make_unique<EntryForm>(EntryForm::Widgets{EditActivacion, EditActivador, EditProg, EditQrz, EditQra,
                                                            EditFecha, EditHora, EditQrg, ComboBoxModo, EditSeñal,
                                                            CheckBoxRcv, CheckBoxEnv, EditComentario, Edit12,
                                                            LabelDivisionNueva});
    column->addLayout(band);
    setEntryTabOrder();
    // Qt asks for the content's layout to be in place before it is given to the scroll area, so
    // this comes after the table and the band were added.
    scroll->setWidget(content);
    setCentralWidget(scroll);
}

// Joins the view to the program in two directions: a new current row or a click in the view goes
// to onViewCurrentRowChanged or onViewClicked, and a reset of the model brings the selection back
// through syncViewToCurrentRow.
void TFormPrincipal::buildTable(QWidget *content)
{
    Tabla = new QTableView(content);
    Tabla->setObjectName(QStringLiteral("Tabla"));
    // The model comes first: the column widths and the selection model used further down belong to
    // it. Another setModel later would give the view a new selection model, and the
    // currentRowChanged connection below would stay with the old one.
    Tabla->setModel(mTable);
    Tabla->setSelectionBehavior(QAbstractItemView::SelectRows);
    Tabla->setSelectionMode(QAbstractItemView::SingleSelection);
    Tabla->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Tabla->verticalHeader()->setVisible(false);
    // Rows are not resizable by hand, so the default height set next holds for the whole table and
    // the minimum height below can be computed from it.
    Tabla->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // A row as high as its text, 18 pixels as designed with the designed font.
    Tabla->verticalHeader()->setDefaultSectionSize(std::max(18, Tabla->fontMetrics().height() + 4));
    // Only the sortable captions react to a click (headerClicked); none is
    // drawn as pressed or selected.
    Tabla->horizontalHeader()->setSectionsClickable(true);
    Tabla->horizontalHeader()->setHighlightSections(false);
    Tabla->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(Tabla->horizontalHeader(), &QHeaderView::sectionClicked, this, &TFormPrincipal::headerClicked);
    // Room for the header, four rows and 4 pixels more: a 24-pixel header and 18-pixel rows give
    // 24 + 72 + 4 = 100. The row height has to be set before this line reads it. The minimum also
    // counts in the content's smallest size, which placeWindow asks for.
    Tabla->setMinimumHeight(Tabla->horizontalHeader()->sizeHint().height()
                            + 4 * Tabla->verticalHeader()->defaultSectionSize() + 4);
    // The widths the user left, else the designed ones; where this font
    // needs more for the caption or for a usual value, the column is wider.
    const auto saved = WindowPlace::parseWidths(mSettings.text(AppSettings::columnWidthsKey()),
                                                LogTable::ColumnCount);
    // One sample for each column, in the order of the model's columns. A new column needs its
    // sample at the same place here: a surplus entry does not compile, but a forgotten one shifts
    // the samples behind it without a word from the compiler.
    static const char *const usual[LogTable::ColumnCount] = {
        "30MONTSERRAT", "30KUX002FAR", "000", "30KUX002AB", "FRANCISCO", "00/00/0000", "00:00",
        "00000", "CONTESTI", "599", "SI", "SI", ""};
    // The header may have a font of its own, so captions and cell values are measured with
    // separate metrics.
    const QFontMetrics header = Tabla->horizontalHeader()->fontMetrics();
    const QFontMetrics cells = Tabla->fontMetrics();
    // The style's header margin for the left and the right side, and 4 pixels more; caption and
    // value both get it.
    const int margin = 2 * Tabla->horizontalHeader()->style()->pixelMetric(QStyle::PM_HeaderMargin) + 4;
    // Saved widths are taken as they are. Only without them does the largest of three count:
    // designed 60, caption 48 and value 71 give a column of 71. The saved list is read at every
    // column index, which is why parseWidths is told ColumnCount.
    for (int col = 0; col < LogTable::ColumnCount; ++col) {
        const int designed = LogTable::columnWidths()[size_t(col)];
        const int caption = header.horizontalAdvance(LogTable::defaultCaptions()[size_t(col)]) + margin;
        const int value = cells.horizontalAdvance(QString::fromLatin1(usual[col])) + margin;
        Tabla->setColumnWidth(col, saved ? (*saved)[col] : std::max({designed, caption, value}));
    }
    // A long text stays on one line and is cut off at the cell's edge, as the fixed row height has
    // no room for a second line.
    Tabla->setWordWrap(false);
    // COMENTARIO, the last column, takes the width the others leave.
    Tabla->horizontalHeader()->setStretchLastSection(true);
    // The table is one stop of the Tab order: Tab leaves it instead of
    // walking its cells, each of which would load its row. The frame shows
    // when it holds the focus.
    Tabla->setTabKeyNavigation(false);
    Tabla->setStyleSheet(QStringLiteral("QTableView:focus { border: 2px solid #1c5fb8; }"));
    Tabla->installEventFilter(this);

    // This follows each change of the current row, whether by mouse, by key or by program. The
    // index can also become invalid, as when the current index is cleared; its row would be -1, so
    // it is not passed on.
    connect(Tabla->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid())
                    onViewCurrentRowChanged(current.row());
            });
    // A click on the row that is already current changes no row and gives no currentRowChanged, so
    // it needs this signal of its own. A click on another row gives both, the row change on the
    // press and the click on the release.
    connect(Tabla, &QTableView::clicked, this,
            [this](const QModelIndex &index) { onViewClicked(index.row()); });
    // A reset (sort, load, clear) loses the view's current index.
    connect(mTable, &QAbstractItemModel::modelReset, this, [this] {
        // The zero timer puts the work off until control is back in the event loop, when everyone
        // who listens to the reset, the view among them, has finished with it. With the window as
        // context, the call is dropped if the window is gone by then.
        QTimer::singleShot(0, this, [this] { syncViewToCurrentRow(); });
    });
}

// Triggers the menu's actions instead of sorting directly, so that a header click and a menu
// choice take one path. The enabled state is asked of the menu because buildMenu registers a
// command for MenuOrdenarPor and none for its three entries.
void TFormPrincipal::headerClicked(int column)
{
    // The same commands as the menu "Ordenar Por...", while it is offered.
    if (!MenuOrdenarPor->isEnabled())
        return;
    // A click on the caption of another column matches no branch and does nothing.
    if (column == LogTable::ColOperator)
        ActionOrdenarActivador->trigger();
    else if (column == LogTable::ColPrg)
        ActionOrdenarPrg->trigger();
    else if (column == LogTable::ColQrz)
        ActionOrdenarQrz->trigger();
}

// Makes the widgets first and lays them out at the end, in a grid of two rows: fields at the left,
// buttons at the right. The order of creation therefore says nothing about the order on the
// screen, and setEntryTabOrder sets the order of the keyboard.
void TFormPrincipal::buildEntryGroup(QWidget *content, QBoxLayout *band)
{
    auto *group = new QGroupBox(QStringLiteral("DATOS QSO"), content);
    group->setObjectName(QStringLiteral("GroupBoxDatosQso"));
    GroupBoxDatosQso = group;

    // What the entry fields have in common. The sample serves only to find the width, while
    // maxLength goes to the validator; the two need not agree: EditActivador is measured with 12
    // characters and takes 13.
    auto makeEdit = [this, group](const char *name, int width, const QString &sample, int maxLength, Field field,
                                  const QString &hint) {
        auto *edit = new QLineEdit(group);
        edit->setObjectName(QString::fromUtf8(name));
        fitWidth(edit, width, sample);
        // A maxLength of 0 or less means a field without a length limit. The validator is a child
        // of the edit and is deleted with it.
        if (maxLength > 0)
            edit->setValidator(new LengthValidator(maxLength, edit));
        edit->setToolTip(hint);
        // Kept as a plain int, so whoever reads the property has to cast it back to Field. It is
        // set before the event filter is installed, so the filter finds the character set from the
        // first event on.
        edit->setProperty(kFieldProperty, int(field));
        edit->installEventFilter(this);
        return edit;
    };

    // Top row: the log's fields, the comment, the QSL boxes.
    EditActivacion = makeEdit("EditActivacion", 92, QStringLiteral("30MONTSERRAT"), 12, Field::Free,
        QStringLiteral("Nombre de la Activación sin puntos ni guiones. Si su color es verde se puede editar (ver menú Tabla)."));
    // Read-only stops typing but not setText: a name set by the program still raises textChanged
    // and reaches the session through the connection at the end of this method.
    EditActivacion->setReadOnly(true);
    EditActivador = makeEdit("EditActivador", 92, QStringLiteral("30KUX002/QRP"), 13, Field::Operator,
        QStringLiteral("Introduce tu Indicativo sin puntos y sin guiones (Ejemplo: ***KUX***)."));
    EditComentario = makeEdit("EditComentario", 250, QString(), 38, Field::Free,
        QStringLiteral("Escribe un comentario (Max. 38 caracteres)."));
    // The designed width at least; in a wider window the comment takes the
    // room DATOS QSO gets.
    EditComentario->setMaximumWidth(QWIDGETSIZE_MAX);
    // fitWidth had fixed both limits. The call above lifts the maximum alone, so the field's first
    // width remains its minimum, and the expanding policy with the stretch of 1 in the top row
    // lets it grow from there.
    EditComentario->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    LabelCaracteres = new QLabel(QStringLiteral("(Máx. 38 caracteres)"), group);
    LabelCaracteres->setObjectName(QStringLiteral("LabelCaracteres"));
    // The font is changed before the label is measured below, since italic letters may need
    // another width than upright ones.
    QFont italic = LabelCaracteres->font();
    italic.setItalic(true);
    LabelCaracteres->setFont(italic);
    LabelCaracteres->setStyleSheet(QStringLiteral("color: #404040;"));
    // Room for the widest count, so that counting down never moves it.
    LabelCaracteres->setMinimumWidth(textRoom(LabelCaracteres, QStringLiteral("(Máx. 38 caracteres)")) - 8);

    CheckBoxRcv = new QCheckBox(QStringLiteral("QSL RCV"), group);
    CheckBoxRcv->setObjectName(QStringLiteral("CheckBoxRcv"));
    CheckBoxRcv->setToolTip(QStringLiteral("Marcar cuando se reciba la confirmación."));
    // The check boxes do not come from makeEdit, so the filter is installed by hand. They carry no
    // kFieldProperty, as nothing is typed into them.
    CheckBoxRcv->installEventFilter(this);
    CheckBoxEnv = new QCheckBox(QStringLiteral("QSL ENV"), group);
    CheckBoxEnv->setObjectName(QStringLiteral("CheckBoxEnv"));
    CheckBoxEnv->setToolTip(QStringLiteral("Marcar cuanco se envíe la confirmación."));
    CheckBoxEnv->installEventFilter(this);

    ButtonAgregar = new QPushButton(QStringLiteral("AGREGAR\nACTUALIZAR"), group);
    ButtonAgregar->setObjectName(QStringLiteral("ButtonAgregar"));
    DialogSize::atLeast(ButtonAgregar, QSize(78, 49));
    // Keeps the button at its own size in the middle of its grid cell when the cell is larger.
    ButtonAgregar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    ButtonAgregar->setToolTip(QStringLiteral("Agrega y modifica QSO's."));
    ButtonAgregar->setAutoDefault(false);
    connect(ButtonAgregar, &QPushButton::clicked, this, &TFormPrincipal::ButtonAgregarClick);

    // Bottom row: the QSO itself.
    EditProg = makeEdit("EditProg", 34, QStringLiteral("000"), 3, Field::Prg, QStringLiteral("Número progresivo."));
    // The starting PRG, QRG and QSA are taken from EntryRules and not written out here, so a
    // change of those rules reaches the fields as well.
    EditProg->setText(EntryRules::firstPrg);
    EditQrz = makeEdit("EditQrz", 86, QStringLiteral("30KUX002AB"), 10, Field::Qrz,
        QStringLiteral("Indicativo del interlocutor sin puntos y sin guiones (Ejemplo: ***KUX***)."));
    EditQra = makeEdit("EditQra", 82, QStringLiteral("FRANCISCOS"), 10, Field::Free,
                       QStringLiteral("Nombre personal del interlocutor."));
    EditFecha = makeEdit("EditFecha", 74, QStringLiteral("00/00/0000"), 10, Field::Date,
                         QStringLiteral("Fecha del contacto."));
    // A placeholder is only drawn: text() of the field stays empty until something is entered, so
    // the pattern is not taken for a date. HORA does the same.
    EditFecha->setPlaceholderText(EntryRules::datePlaceholder);
    EditHora = makeEdit("EditHora", 42, QStringLiteral("00:00"), 5, Field::Time, QStringLiteral("Hora del contacto."));
    EditHora->setPlaceholderText(EntryRules::timePlaceholder);
    EditQrg = makeEdit("EditQrg", 46, QStringLiteral("00000"), 5, Field::Qrg,
                       QStringLiteral("Frecuencia del contacto sin decimal (Ejemplo: 27555)."));
    EditQrg->setText(EntryRules::defaultQrg);

    ComboBoxModo = new QComboBox(group);
    ComboBoxModo->setObjectName(QStringLiteral("ComboBoxModo"));
    // Must come before the lines below that use lineEdit(), which is null while a combo box is not
    // editable.
    ComboBoxModo->setEditable(true);
    // A mode typed by hand and confirmed with Enter is not added to the list.
    ComboBoxModo->setInsertPolicy(QComboBox::NoInsert);
    // An editable combo box gets a completer from Qt when it is made editable. Taken away
    // afterwards, it cannot extend what is typed with a mode nobody chose.
    ComboBoxModo->setCompleter(nullptr);
    ComboBoxModo->setMaxVisibleItems(18);
    ComboBoxModo->setToolTip(QStringLiteral("Modo de transmisión."));
    // The longest mode, "CONTESTI", and room for the arrow beside it.
    fitWidth(ComboBoxModo, 80, QStringLiteral("CONTESTI000"));
    // The combo box and the line edit inside it are two objects with events of their own, so both
    // are watched. The field property sits on the line edit, which holds the text.
    ComboBoxModo->installEventFilter(this);
    ComboBoxModo->lineEdit()->setProperty(kFieldProperty, int(Field::Free));
    ComboBoxModo->lineEdit()->installEventFilter(this);
    // activated comes when the user picks an entry, not when the program sets the index.
    connect(ComboBoxModo, &QComboBox::activated, this, &TFormPrincipal::ComboBoxModoSelect);
    // Typing picks no entry, so the typed text is looked up in the list here. Without an exact
    // match findText gives -1, and ComboBoxModoSelect is called with that: with CONTESTI in the
    // list, "CONTEST" passes -1 unless it is an entry too, and the last letter passes the index of
    // CONTESTI.
    connect(ComboBoxModo->lineEdit(), &QLineEdit::textEdited, this, [this](const QString &text) {
        ComboBoxModoSelect(ComboBoxModo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
    });

    EditSeñal = makeEdit("EditSeñal", 34, QStringLiteral("599"), 3, Field::Qsa,
                         QStringLiteral("Introduce la señal recivida (Santiago y Radio)."));
    EditSeñal->setText(EntryRules::defaultQsa);

    ButtonInicio = new QToolButton(group);
    ButtonInicio->setObjectName(QStringLiteral("ButtonInicio"));
    DialogSize::atLeast(ButtonInicio, QSize(36, 27));
    ButtonInicio->setArrowType(Qt::UpArrow);
    ButtonInicio->setToolTip(QStringLiteral("Ir a la primera fila."));
    connect(ButtonInicio, &QToolButton::clicked, this, &TFormPrincipal::goToFirstRow);
    ButtonFin = new QToolButton(group);
    ButtonFin->setObjectName(QStringLiteral("ButtonFin"));
    DialogSize::atLeast(ButtonFin, QSize(36, 27));
    ButtonFin->setArrowType(Qt::DownArrow);
    ButtonFin->setToolTip(QStringLiteral("Ir a la última fila para introducir datos."));
    connect(ButtonFin, &QToolButton::clicked, this, &TFormPrincipal::goToEntryRow);

    auto *top = new QHBoxLayout;
    top->setSpacing(6);
    top->addLayout(captioned(group, QStringLiteral("NOMBRE LOG:"), EditActivacion));
    top->addLayout(captioned(group, QStringLiteral("OPERADOR:"), EditActivador));
    // The one stretch in this row; width beyond the fixed fields goes to the comment.
    top->addLayout(captioned(group, QStringLiteral("COMENTARIO:"), EditComentario, LabelCaracteres), 1);
    auto *qsl = new QVBoxLayout;
    qsl->setSpacing(2);
    qsl->addWidget(CheckBoxRcv);
    qsl->addWidget(CheckBoxEnv);
    top->addLayout(qsl);

    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(4);
    bottom->addLayout(captioned(group, QStringLiteral("PRG:"), EditProg));
    bottom->addLayout(captioned(group, QStringLiteral("QRZ:"), EditQrz));
    bottom->addLayout(captioned(group, QStringLiteral("QRA:"), EditQra));
    bottom->addLayout(captioned(group, QStringLiteral("FECHA:"), EditFecha));
    bottom->addLayout(captioned(group, QStringLiteral("HORA:"), EditHora));
    bottom->addLayout(captioned(group, QStringLiteral("QRG:"), EditQrg));
    bottom->addLayout(captioned(group, QStringLiteral("MODO:"), ComboBoxModo));
    bottom->addLayout(captioned(group, QStringLiteral("QSA:"), EditSeñal));
    // The fields of this row have fixed widths. The stretch takes what is left, so they stay
    // together at the left.
    bottom->addStretch(1);

    auto *rowButtons = new QHBoxLayout;
    rowButtons->setSpacing(6);
    rowButtons->addWidget(ButtonInicio);
    rowButtons->addWidget(ButtonFin);

    // The add button stands over the two row buttons at the right.
    auto *grid = new QGridLayout(group);
    grid->setContentsMargins(8, 4, 8, 8);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);
    // The alignment names only the vertical side, so the row still fills the cell's whole width;
    // that is how added width gets to the comment field.
    grid->addLayout(top, 0, 0, Qt::AlignBottom);
    grid->addWidget(ButtonAgregar, 0, 1, Qt::AlignCenter);
    grid->addLayout(bottom, 1, 0, Qt::AlignBottom);
    grid->addLayout(rowButtons, 1, 1, Qt::AlignBottom);
    // Wider than designed only in a wide window: the comment field takes
    // the room the group gets.
    group->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    mEntryGroup = group;
    // Both groups are added to the band with a stretch of 1. The top alignment keeps each at its
    // own height instead of pulling the lower one to the height of the other.
    band->addWidget(group, 1, Qt::AlignTop);

    // The log name label follows the log name field.
    connect(EditActivacion, &QLineEdit::textChanged, &mSession, &LogSession::setLogName);


    // The array is indexed by the command's number and starts with null pointers, so a command
    // that nobody registers keeps a null entry. These three buttons are entered here, the menu
    // commands in buildMenu.
    mCommandControls[size_t(Command::ButtonAgregar)] = ButtonAgregar;
    mCommandControls[size_t(Command::ButtonInicio)] = ButtonInicio;
    mCommandControls[size_t(Command::ButtonFin)] = ButtonFin;
}

// Builds DIVISION, BUSCAR QRZ, SERVIDOR and INFORMACION, wraps them in one widget that can be
// moved as a whole, and adds the labels of the status bar. It also keeps the band in mBand for
// arrangeGroups.
void TFormPrincipal::buildSideGroups(QWidget *content, QBoxLayout *band)
{
    auto *division = new QGroupBox(QStringLiteral("DIVISION"), content);
    division->setObjectName(QStringLiteral("GroupBoxDivision"));
    Edit12 = new QLineEdit(DivisionTable::noDivisionText(), division);
    Edit12->setObjectName(QStringLiteral("Edit12"));
    Edit12->setMinimumWidth(182);
    Edit12->setReadOnly(true);
    // The box only shows a result: neither Tab nor a click can put the cursor there, and it is
    // therefore absent from setEntryTabOrder.
    Edit12->setFocusPolicy(Qt::NoFocus);
    // Said while a call is typed whose division has no QSO in this log.
    LabelDivisionNueva = new QLabel(QStringLiteral("¡División nueva!"), division);
    LabelDivisionNueva->setObjectName(QStringLiteral("LabelDivisionNueva"));
    LabelDivisionNueva->setStyleSheet(QStringLiteral("QLabel { color: #00701a; font-weight: bold; }"));
    // Hidden by an explicit call, it stays hidden when the window is shown, and the layout keeps
    // no room for it until it is made visible.
    LabelDivisionNueva->hide();
    Edit12->installEventFilter(this);
    auto *divisionLayout = new QVBoxLayout(division);
    divisionLayout->setContentsMargins(10, 4, 10, 8);
    divisionLayout->addWidget(Edit12);
    divisionLayout->addWidget(LabelDivisionNueva);

    auto *search = new QGroupBox(QStringLiteral("BUSCAR QRZ"), content);
    search->setObjectName(QStringLiteral("GroupBoxBuscar"));
    auto *searchLayout = new QHBoxLayout(search);
    searchLayout->setContentsMargins(8, 4, 8, 8);
    searchLayout->setSpacing(3);
    auto makeSearchButton = [search, searchLayout](const char *name, const QString &caption, const QString &hint) {
        auto *button = new QPushButton(caption, search);
        button->setObjectName(QString::fromLatin1(name));
        DialogSize::atLeast(button, QSize(60, 25));
        button->setToolTip(hint);
        button->setAutoDefault(false);
        // A click on a search button leaves the focus where it was, so typing can go on in the
        // same field; Tab still reaches the button.
        button->setFocusPolicy(Qt::TabFocus);
        searchLayout->addWidget(button);
        return button;
    };
    SpeedButton1 = makeSearchButton("SpeedButton1", QStringLiteral("BUSCAR"),
                                    QStringLiteral("Busca el contenido de la casilla QRZ."));
    SpeedButton2 = makeSearchButton("SpeedButton2", QStringLiteral("SUBIR"), QStringLiteral("Resultado anterior."));
    SpeedButton3 = makeSearchButton("SpeedButton3", QStringLiteral("BAJAR"), QStringLiteral("Resultado siguiente."));
    for (QPushButton *button : {SpeedButton1, SpeedButton2, SpeedButton3})
        button->installEventFilter(this);
    connect(SpeedButton1, &QPushButton::clicked, this, &TFormPrincipal::SpeedButton1Click);
    connect(SpeedButton2, &QPushButton::clicked, this, &TFormPrincipal::SpeedButton2Click);
    connect(SpeedButton3, &QPushButton::clicked, this, &TFormPrincipal::SpeedButton3Click);

    // DIVISION above BUSCAR QRZ, as high together as DATOS QSO.
    auto *middle = new QVBoxLayout;
    middle->setSpacing(6);
    middle->addWidget(division);
    middle->addWidget(search);
    auto *side = new QHBoxLayout;
    // Once this layout belongs to a widget it would get the style's default margins. At zero, the
    // block's outer edges line up with DATOS QSO.
    side->setContentsMargins(0, 0, 0, 0);
    side->setSpacing(8);
    side->addLayout(middle);

    auto *info = new QGroupBox(QStringLiteral("INFORMACION"), content);
    info->setObjectName(QStringLiteral("GroupBoxInformacion"));
    // captions, initial and names run in parallel with the assignments after the loop: row 0 is
    // LabelActn and row 4 is LabelConectadon. Moving a row means moving it in all four places.
    const QStringList captions = {
        QStringLiteral("NOMBRE LOG - - - - - - - - - - "),
        QStringLiteral("CREADO POR - - - - - - - - - - "),
        QStringLiteral("QSO's - - - - - - - - - - - - - - - - - - - "),
        QStringLiteral("DIVISIONES - - - - - - - - - - - - - -   "),
        QStringLiteral("CONECTADO - - - - - - - - - - - - - ")};
    const QStringList initial = {LogSession::noLogName, LogSession::noCreator, QStringLiteral("0"),
                                 QStringLiteral("0"), QStringLiteral("NO")};
    const char *names[] = {"LabelActn", "LabelActivador1n", "LabelQsosn", "LabelDivisionesn",
                           "LabelConectadon"};
    auto *infoLayout = new QGridLayout(info);
    infoLayout->setContentsMargins(6, 4, 6, 6);
    infoLayout->setHorizontalSpacing(2);
    infoLayout->setVerticalSpacing(3);
    QLabel *values[5] = {};
    for (int i = 0; i < 5; ++i) {
        auto *caption = new QLabel(captions[i], info);
        caption->setTextFormat(Qt::PlainText);
        values[i] = new QLabel(initial[i], info);
        values[i]->setObjectName(QString::fromLatin1(names[i]));
        // A QLabel otherwise guesses the format, and a log name or creator that looks like markup
        // would be drawn as such instead of letter by letter.
        values[i]->setTextFormat(Qt::PlainText);
        // A log name (12 letters) or a creator (13) of the widest usual
        // letters, so that the group keeps its width as logs change.
        values[i]->setMinimumWidth(std::max(74, textRoom(values[i], QStringLiteral("30KUX002/QRP")) - 10));
        infoLayout->addWidget(caption, i, 0);
        infoLayout->addWidget(values[i], i, 1);
    }
    // The captions' column takes spare width, so the values stay at the right edge.
    infoLayout->setColumnStretch(0, 1);
    // Rows 0 to 4 hold the labels. Row 5 is empty and takes spare height, so the lines do not
    // drift apart.
    infoLayout->setRowStretch(5, 1);
    LabelActn = values[0];
    LabelActivador1n = values[1];
    LabelQsosn = values[2];
    LabelDivisionesn = values[3];
    LabelConectadon = values[4];

    GroupBoxServidor = new QGroupBox(QStringLiteral("SERVIDOR"), content);
    GroupBoxServidor->setObjectName(QStringLiteral("GroupBoxServidor"));
    ButtonEnviar = new QPushButton(QStringLiteral("ENVIAR"), GroupBoxServidor);
    ButtonEnviar->setObjectName(QStringLiteral("ButtonEnviar"));
    DialogSize::atLeast(ButtonEnviar, QSize(70, 25));
    LabelEnlace = new QLabel(GroupBoxServidor);
    LabelEnlace->setObjectName(QStringLiteral("LabelEnlace"));
    auto *serverLayout = new QHBoxLayout(GroupBoxServidor);
    serverLayout->setContentsMargins(8, 4, 8, 6);
    serverLayout->addWidget(ButtonEnviar);
    serverLayout->addWidget(LabelEnlace, 1);
    // While hidden, the group takes no room and INFORMACION, with its stretch of 1, has the full
    // height of the column.
    GroupBoxServidor->hide();

    auto *right = new QVBoxLayout;
    right->setSpacing(6);
    right->addWidget(GroupBoxServidor);
    right->addWidget(info, 1);
    side->addLayout(right, 1);
    // DIVISION, BUSCAR QRZ and INFORMACION as one block: beside DATOS QSO
    // where the window is wide enough for both, else under it.
    mSideGroups = new QWidget(content);
    mSideGroups->setObjectName(QStringLiteral("SideGroups"));
    // The groups were made as children of content. Setting the layout makes them children of
    // mSideGroups, so moving that one widget moves them all.
    mSideGroups->setLayout(side);
    mSideGroups->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    band->addWidget(mSideGroups, 1, Qt::AlignTop);
    // Kept as a QBoxLayout, whose direction can still be changed after it is filled; that allows
    // the side block to stand beside DATOS QSO or under it.
    mBand = band;

    // QSOs that wait for the link to reach the servers; shown only then.
    LabelEnEspera = new QLabel(this);
    LabelEnEspera->setObjectName(QStringLiteral("LabelEnEspera"));
    LabelEnEspera->setTextFormat(Qt::PlainText);
    statusBar()->addPermanentWidget(LabelEnEspera);
    LabelEditando = new QLabel(this);
    LabelEditando->setObjectName(QStringLiteral("LabelEditando"));
    LabelEditando->setTextFormat(Qt::PlainText);
    LabelEditando->setStyleSheet(QStringLiteral("color: #8a4b00; font-weight: bold;"));
    statusBar()->insertPermanentWidget(0, LabelEditando);
    LabelDuplicado = new QLabel(this);
    LabelDuplicado->setObjectName(QStringLiteral("LabelDuplicado"));
    LabelDuplicado->setTextFormat(Qt::PlainText);
    LabelDuplicado->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold;"));
    LabelDuplicado->hide();
    // Each insertion at index 0 goes to the left of the labels already there. The result from left
    // to right is LabelDuplicado, LabelEditando, LabelEnEspera. As permanent widgets they are not
    // covered by the status bar's temporary messages.
    statusBar()->insertPermanentWidget(0, LabelDuplicado);
    LabelEnEspera->hide();
}

void TFormPrincipal::setEntryTabOrder()
{
    // A QSO in the order it is heard, then the buttons, the search and the
    // table, then the log's own fields.
    const QList<QWidget *> order = {EditQrz, EditQra, EditFecha, EditHora, EditQrg, ComboBoxModo, EditSeñal,
                                    EditComentario, CheckBoxRcv, CheckBoxEnv, ButtonAgregar, ButtonInicio,
                                    ButtonFin, SpeedButton1, SpeedButton2, SpeedButton3, Tabla,
                                    EditActivacion, EditActivador, EditProg};
    // Each call places one widget right after the one before it, so the pairs have to be set from
    // first to last. The widgets must all exist by now; a new entry field belongs in the list, or
    // Tab reaches it out of turn.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

// Besides making the menus, this fills mCommandControls for the commands that have a menu entry
// and mMenuActions with the entries made by add. It makes no connections for the actions.
void TFormPrincipal::buildMenu()
{
    // Enabled and visible states come from the session (applyCommandStates).
    auto add = [this](QMenu *menu, const char *name, const QString &text, const QKeySequence &key,
                      std::optional<Command> command = std::nullopt) {
        auto *action = menu->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        // No key may be given twice in this window: when two enabled actions share one, Qt reports
        // it as ambiguous and triggers neither.
        action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
        mMenuActions.append(action);
        // Entries added without a command are left out of the command states. These are the three
        // sorts, undo, redo, "Borrar QSO" and the statistics.
        if (command)
            mCommandControls[size_t(*command)] = action;
        return action;
    };
    auto addMenu = [this](QMenu *parent, const char *name, const QString &text, Command command) {
        QMenu *menu = parent->addMenu(text);
        menu->setObjectName(QString::fromLatin1(name));
        // The menu itself is stored, so mCommandControls holds buttons, actions and menus side by
        // side as QObject pointers; code that applies a state has to tell them apart by their
        // type.
        mCommandControls[size_t(command)] = menu;
        return menu;
    };

    MenuArchivo = menuBar()->addMenu(QStringLiteral("&Archivo"));
    MenuArchivo->setObjectName(QStringLiteral("MenuArchivo"));
    ActionNuevo = add(MenuArchivo, "ActionNuevo", QStringLiteral("&Nuevo"), QKeySequence(Qt::CTRL | Qt::Key_N),
                      Command::Nuevo);
    ActionAbrir = add(MenuArchivo, "ActionAbrir", QStringLiteral("&Abrir..."), QKeySequence(Qt::CTRL | Qt::Key_A),
                      Command::Abrir);
    ActionUnir = add(MenuArchivo, "ActionUnir", QStringLiteral("&Unir..."), QKeySequence(Qt::CTRL | Qt::Key_O),
                     Command::Unir);
    ActionGuardar = add(MenuArchivo, "ActionGuardar", QStringLiteral("&Guardar"), QKeySequence(Qt::CTRL | Qt::Key_G),
                        Command::Guardar);
    ActionGuardarComo = add(MenuArchivo, "ActionGuardarComo", QStringLiteral("Guardar &Como..."),
                            QKeySequence(Qt::CTRL | Qt::Key_H), Command::GuardarComo);
    MenuArchivo->addSeparator();
    MenuExportarImportar = addMenu(MenuArchivo, "MenuExportarImportar", QStringLiteral("&Exportar/Importar..."),
                                   Command::ExportarImportar);
    ActionCambiarNombre = add(MenuExportarImportar, "ActionCambiarNombre", QStringLiteral("Cambiar &Nombre"),
                              QKeySequence(Qt::CTRL | Qt::Key_E), Command::CambiarNombre);
    ActionCambiarActivador = add(MenuExportarImportar, "ActionCambiarActivador", QStringLiteral("Cambiar &Activador"),
                                 QKeySequence(Qt::CTRL | Qt::Key_Q), Command::CambiarActivador);
    ActionExportarAdif = add(MenuExportarImportar, "ActionExportarAdif", QStringLiteral("&Exportar ADIF"),
                             QKeySequence(Qt::CTRL | Qt::Key_W), Command::ExportarAdif);
    ActionImportarAdif = add(MenuExportarImportar, "ActionImportarAdif", QStringLiteral("&Importar ADIF"),
                             QKeySequence(Qt::CTRL | Qt::Key_X), Command::ImportarAdif);
    ActionUnirAdif = add(MenuExportarImportar, "ActionUnirAdif", QStringLiteral("&Unir ADIF"),
                         QKeySequence(Qt::CTRL | Qt::Key_Y), Command::UnirAdif);
    MenuExportarImportar->addSeparator();
    ActionExportarCabrillo = add(MenuExportarImportar, "ActionExportarCabrillo", QStringLiteral("Exportar &CABRILLO"),
                                 QKeySequence(Qt::CTRL | Qt::Key_L), Command::ExportarCabrillo);
    MenuArchivo->addSeparator();
    ActionImprimir = add(MenuArchivo, "ActionImprimir", QStringLiteral("&Imprimir..."),
                         QKeySequence(Qt::CTRL | Qt::Key_I), Command::Imprimir);
    MenuArchivo->addSeparator();
    // The mnemonic letters are unique within each menu. Here it is the r, as C belongs to "Guardar
    // Como". Ctrl+F4 is also a different key from the plain F4, which sorts by QRZ.
    ActionCerrar = add(MenuArchivo, "ActionCerrar", QStringLiteral("Ce&rrar"), QKeySequence(Qt::CTRL | Qt::Key_F4),
                       Command::Cerrar);

    MenuTabla = menuBar()->addMenu(QStringLiteral("&Tabla"));
    MenuTabla->setObjectName(QStringLiteral("MenuTabla"));
    MenuOrdenarPor = addMenu(MenuTabla, "MenuOrdenarPor", QStringLiteral("&Ordenar Por..."), Command::OrdenarPor);
    MenuOrdenarPor->menuAction()->setToolTip(QStringLiteral("Ordena la Tabla."));
    ActionOrdenarActivador = add(MenuOrdenarPor, "ActionOrdenarActivador", QStringLiteral("&Activador"), QKeySequence(Qt::Key_F2));
    ActionOrdenarActivador->setToolTip(QStringLiteral("Ordena la Tabla por Actiavador."));
    ActionOrdenarPrg = add(MenuOrdenarPor, "ActionOrdenarPrg", QStringLiteral("&Prg."), QKeySequence(Qt::Key_F3));
    ActionOrdenarPrg->setToolTip(QStringLiteral("Ordena la Tabla por Progresivo."));
    ActionOrdenarQrz = add(MenuOrdenarPor, "ActionOrdenarQrz", QStringLiteral("&Qrz"), QKeySequence(Qt::Key_F4));
    ActionOrdenarQrz->setToolTip(QStringLiteral("Ordena la Tabla por Qrz."));
    MenuTabla->addSeparator();
    // The desktop's other undo keys: Ctrl+Z shows the about box.
    ActionDeshacer = add(MenuTabla, "ActionDeshacer", QStringLiteral("&Deshacer"), QKeySequence(Qt::ALT | Qt::Key_Backspace));
    ActionDeshacer->setToolTip(QStringLiteral("Deshace el último cambio de la Tabla."));
    ActionRehacer = add(MenuTabla, "ActionRehacer", QStringLiteral("&Rehacer"),
                        QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_Backspace));
    ActionRehacer->setToolTip(QStringLiteral("Vuelve a hacer el cambio deshecho."));
    // The empty key sequence leaves this command without a shortcut.
    ActionBorrarQso = add(MenuTabla, "ActionBorrarQso", QStringLiteral("&Borrar QSO"), QKeySequence());
    ActionBorrarQso->setToolTip(QStringLiteral("Borra de la Tabla el QSO seleccionado."));
    MenuTabla->addSeparator();
    ActionEstadisticas = add(MenuTabla, "ActionEstadisticas", QStringLiteral("&Estadísticas"),
                             QKeySequence(Qt::CTRL | Qt::Key_K));
    ActionEstadisticas->setToolTip(QStringLiteral("Divisiones trabajadas, modos y ritmo de QSOs del log."));

    MenuServidor = menuBar()->addMenu(QStringLiteral("&Servidor"));
    MenuServidor->setObjectName(QStringLiteral("MenuServidor"));
    ActionConectar = add(MenuServidor, "ActionConectar", QStringLiteral("&Conectar"), QKeySequence(Qt::Key_F10),
                         Command::Conectar);
    ActionDesconectar = add(MenuServidor, "ActionDesconectar", QStringLiteral("D&esconectar"),
                            QKeySequence(Qt::Key_F11), Command::Desconectar);
    MenuServidor->addSeparator();
    ActionAnunciar = add(MenuServidor, "ActionAnunciar", QStringLiteral("&Anunciar Activación"),
                         QKeySequence(Qt::Key_F12), Command::AnunciarActivacion);
    ActionEnviarTabla = add(MenuServidor, "ActionEnviarTabla", QStringLiteral("E&nviar Tabla"),
                            QKeySequence(Qt::Key_F7), Command::EnviarTabla);
    ActionBorrarTabla = add(MenuServidor, "ActionBorrarTabla", QStringLiteral("&Borrar Tabla"),
                            QKeySequence(Qt::CTRL | Qt::Key_B), Command::BorrarTabla);
    MenuServidor->addSeparator();
    ActionImportarLog = add(MenuServidor, "ActionImportarLog", QStringLiteral("&Importar Log"),
                            QKeySequence(Qt::CTRL | Qt::Key_T), Command::ImportarLog);
    ActionUsuarios = add(MenuServidor, "ActionUsuarios", QStringLiteral("&Usuarios"),
                         QKeySequence(Qt::CTRL | Qt::Key_U), Command::Usuarios);

    // The mnemonic is the y because Alt+A already opens "Archivo".
    MenuAyuda = menuBar()->addMenu(QStringLiteral("A&yuda"));
    MenuAyuda->setObjectName(QStringLiteral("MenuAyuda"));
    ActionTablaDivisiones = add(MenuAyuda, "ActionTablaDivisiones", QStringLiteral(" &Tabla Divisiones"),
                                QKeySequence(Qt::Key_F5), Command::TablaDivisiones);
    ActionTablaFrecuencias = add(MenuAyuda, "ActionTablaFrecuencias", QStringLiteral("Tabla &Frecuencias"),
                                 QKeySequence(Qt::Key_F6), Command::TablaFrecuencias);
    ActionAyuda = add(MenuAyuda, "ActionAyuda", QStringLiteral("A&yuda"), QKeySequence(Qt::Key_F1), Command::Ayuda);
    ActionAbout = add(MenuAyuda, "ActionAbout", QStringLiteral("&About..."), QKeySequence(Qt::CTRL | Qt::Key_Z),
                      Command::About);

    // The QRZ search by keyboard, on keys no menu command uses.
    auto addKey = [this](const char *name, const QString &text, const QKeySequence &key) {
        auto *action = new QAction(text, this);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
        // A shortcut works only for an action that some widget holds. These three are in no menu,
        // so the window itself holds them. They are not entered in mMenuActions either.
        addAction(action);
        return action;
    };
    ActionBuscar = addKey("ActionBuscar", QStringLiteral("BUSCAR"), QKeySequence(Qt::CTRL | Qt::Key_F));
    ActionSubir = addKey("ActionSubir", QStringLiteral("SUBIR"), QKeySequence(Qt::Key_F8));
    ActionBajar = addKey("ActionBajar", QStringLiteral("BAJAR"), QKeySequence(Qt::Key_F9));
}

// The repeating timers of the window: Timer1 and Timer4 run from the start, the other three wait
// to be started.
void TFormPrincipal::buildTimers()
{
    auto make = [this](const char *name, int interval, bool running) {
        auto *timer = new QTimer(this);
        timer->setObjectName(QString::fromLatin1(name));
        timer->setInterval(interval);
        // None is made single-shot, so a started timer ticks on until something stops it.
        if (running)
            timer->start();
        return timer;
    };
    Timer1 = make("Timer1", 200, true);
    Timer2 = make("Timer2", 60000, false);
    Timer3 = make("Timer3", 5000, false);
    Timer4 = make("Timer4", 1000, true);
    Timer5 = make("Timer5", 200, false);
    // Connecting after the start loses no tick: timeouts are delivered from the event loop, which
    // gets its turn only after this method returns.
    connect(Timer1, &QTimer::timeout, this, &TFormPrincipal::Timer1Timer);
    connect(Timer3, &QTimer::timeout, this, &TFormPrincipal::Timer3Timer);
    connect(Timer4, &QTimer::timeout, this, &TFormPrincipal::Timer4Timer);
    connect(Timer5, &QTimer::timeout, this, &TFormPrincipal::Timer5Timer);
    // The fields and the time text are right from the first moment, not
    // only after the first tick.
    Timer4Timer();
    // Both handlers are called directly, during construction and not from the event loop, so
    // whatever they use must be built before buildTimers runs.
    Timer1Timer();
}

namespace {

// What the window system adds around the window; before the window is first
// shown it is not known, and a usual title bar and border stand in for it.
QMargins frameOf(const QWidget *window)
{
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    if (window->isVisible() && frame != inner)
        return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                frame.bottom() - inner.bottom()};
    // In the order left, top, right, bottom: 16 pixels more in width and 40 in height.
    return {8, 32, 8, 8};
}

std::vector<QRect> availableAreas()
{
    std::vector<QRect> areas;
    // The primary screen goes first because placeWindow takes the front area to limit the smallest
    // size. Without a screen the pointer is null and the list may stay empty, which callers have
    // to expect.
    if (const QScreen *primary = QGuiApplication::primaryScreen())
        areas.push_back(primary->availableGeometry());
    for (const QScreen *screen : QGuiApplication::screens()) {
        // The primary screen is in this list too and must not be added a second time.
        if (screen != QGuiApplication::primaryScreen())
            areas.push_back(screen->availableGeometry());
    }
    return areas;
}

} // namespace

// Needs the content, the menu and the status bar built, since it asks them for their sizes. The
// size comes first, then the place, then the maximised state.
void TFormPrincipal::placeWindow()
{
    // The designed size, or what the groups need in this font, menu and
    // status line included.
    QSize designed(1066, 640);
    // The inner widget is asked, not the scroll area: a scroll area is content with far less room
    // and would hide what the groups need.
    if (auto *scroll = qobject_cast<QScrollArea *>(centralWidget()); scroll && scroll->widget()) {
        QSize need = scroll->widget()->minimumSizeHint();
        need.rheight() += menuBar()->sizeHint().height() + statusBar()->sizeHint().height();
        // The larger value counts for width and height separately: a need of 1100 x 546 with the
        // designed 1066 x 640 gives 1100 x 640.
        designed = designed.expandedTo(need);
    }
    WindowPlace::Saved saved;
    saved.size = WindowPlace::parseSize(mSettings.text(AppSettings::windowSizeKey()));
    saved.position = WindowPlace::parsePosition(mSettings.text(AppSettings::windowPositionKey()));
    // Any text but "1", a missing setting included, means not maximised; saveWindowPlace writes
    // "1" or "0".
    saved.maximized = mSettings.text(AppSettings::windowMaximizedKey()) == QLatin1String("1");
    const QMargins frame = frameOf(this);
    const std::vector<QRect> screens = availableAreas();
    // The designed smallest size, unless the screen is smaller still.
    QSize smallest(800, 400);
    if (!screens.empty())
        smallest = smallest.boundedTo(screens.front().marginsRemoved(frame).size());
    // Set before the resize below, which it limits, and read again by keepOnScreen through
    // minimumSize().
    setMinimumSize(smallest);
    // The frame of the last run was on the screen; this run's is not known
    // before the window shows (keepOnScreen checks it then), so the saved
    // place is taken as it was, and only a new place allows for a frame.
    WindowPlace::Placement place = WindowPlace::place(saved, designed, smallest, QMargins(), screens);
    // The first result stands only if there was a saved position and it came back unchanged. With
    // no saved position, or one that had to be moved, the place is worked out again with the frame
    // allowed for.
    if (!saved.position || place.position != *saved.position)
        place = WindowPlace::place(saved, designed, smallest, frame, screens);
    resize(place.size);
    // For a window, move sets the corner of the outer frame. saveWindowPlace stores that same
    // corner, so the window does not creep by the width of its frame from run to run.
    move(place.position);
    // Comes after the size and place, so that the window has a normal geometry to go back to when
    // it is no longer maximised.
    if (saved.maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void TFormPrincipal::keepOnScreen()
{
    // A maximised or full-screen window gets its geometry from the window system, and moving it
    // here would work against that.
    if (isMaximized() || isFullScreen())
        return;
    const QRect frame = frameGeometry();
    const std::vector<QRect> screens = availableAreas();
    // One screen has to hold the whole frame. A window that lies across two screens is contained
    // in neither and goes on to be placed anew.
    for (const QRect &screen : screens) {
        if (screen.contains(frame))
            return;
    }
    WindowPlace::Saved now;
    now.size = size();
    now.position = frame.topLeft();
    const WindowPlace::Placement place = WindowPlace::place(now, size(), minimumSize(), frameOf(this), screens);
    resize(place.size);
    move(place.position);
}

bool TFormPrincipal::saveWindowPlace()
{
    // A maximised window keeps the size and place it had before, for the
    // day it is no longer maximised.
    const bool full = isMaximized() || isFullScreen();
    // normalGeometry is the geometry without the frame that the window returns to; geometry() of a
    // maximised window would store the size of the screen.
    const QRect normal = full ? normalGeometry() : geometry();
    const QMargins frame = frameOf(this);
    // pos() already is the corner of the frame, while the normal geometry begins inside it. With a
    // frame of 8 at the left and 32 at the top, an inner corner at (108, 132) is stored as (100,
    // 100).
    const QPoint frameTopLeft = full ? normal.topLeft() - QPoint(frame.left(), frame.top()) : pos();
    // One width for each column, the number buildTable asks for when it reads them back. The last
    // column's width is stored too, although it is stretched again at the next start.
    QList<int> widths;
    for (int col = 0; col < LogTable::ColumnCount; ++col)
        widths << Tabla->columnWidth(col);
    // One save for all of them: a full disk fails once, and is told.
    QList<std::pair<QString, QVariant>> values;
    // Without a valid normal geometry the size and place are left out of the save, so that no
    // empty rectangle is written for them.
    if (normal.isValid()) {
        values.append({AppSettings::windowSizeKey(), WindowPlace::sizeText(normal.size())});
        values.append({AppSettings::windowPositionKey(), WindowPlace::positionText(frameTopLeft)});
    }
    // Full screen does not count as maximised here: a window that is only full-screen is stored as
    // "0", along with its normal size and place.
    values.append({AppSettings::windowMaximizedKey(), isMaximized() ? QStringLiteral("1") : QStringLiteral("0")});
    values.append({AppSettings::columnWidthsKey(), WindowPlace::widthsText(widths)});
    return mSettings.setValues(values);
}
