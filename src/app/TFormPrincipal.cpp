#include "TFormPrincipal.h"

#include "app/AppSettings.h"
#include "app/Clock.h"
#include "app/Dialogs.h"
#include "app/EntryRules.h"
#include "app/LengthValidator.h"
#include "docs/DocumentCommands.h"
#include "interchange/AdifCommands.h"
#include "interchange/CabrilloWizard.h"
#include "interchange/LogPrinter.h"
#include "logfile/LogFileCommands.h"
#include "logfile/TFormActivador.h"
#include "logfile/TFormNuevo.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

using EntryRules::Field;

namespace {

const QString kTitle = QStringLiteral("Quirvo+Dex");
const QString kNoLogName = QStringLiteral("NOMBRE LOG");
const QString kNoCreator = QStringLiteral("OPERADOR");
const QString kNoDivisionMessage = QStringLiteral("Por favor, compruebe la división que intenta introducir en QRZ.");

const char *const kFieldProperty = "qdField";

const QStringList &modeList()
{
    static const QStringList modes = {
        QStringLiteral("SSB"),    QStringLiteral("FM"),      QStringLiteral("AM"),
        QStringLiteral("CW"),     QStringLiteral("ROS"),     QStringLiteral("PSK31"),
        QStringLiteral("PSK63"),  QStringLiteral("PSK125"),  QStringLiteral("QPSK31"),
        QStringLiteral("QPSK63"), QStringLiteral("QPSK125"), QStringLiteral("RTTY"),
        QStringLiteral("SSTV"),   QStringLiteral("HELL"),    QStringLiteral("JT65"),
        QStringLiteral("DV"),     QStringLiteral("OLIVIA"),  QStringLiteral("CONTESTI")};
    return modes;
}

QLabel *captionLabel(QWidget *parent, const QString &text, int x, int y, int w = 120)
{
    auto *label = new QLabel(text, parent);
    label->setGeometry(x, y, w, 14);
    return label;
}

bool isPrintable(const QString &text)
{
    return !text.isEmpty() && text[0].isPrint();
}

} // namespace

TFormPrincipal::TFormPrincipal(AppSettings &settings, Dialogs &dialogs, Clock &clock,
                               const QString &startupFile, QWidget *parent)
    : QMainWindow(parent)
    , mSettings(settings)
    , mDialogs(dialogs)
    , mClock(clock)
    , mStartupFile(startupFile)
    , mTable(new LogTable(this))
    , mLogFiles(std::make_unique<LogFileCommands>(*this))
{
    setObjectName(QStringLiteral("TFormPrincipal"));
    setWindowTitle(QStringLiteral("*** Quirvo+Dex ***"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setMinimumSize(800, 400);
    setMaximumSize(1066, 640);
    resize(1066, 640);

    // The content keeps its designed size; a smaller window scrolls it.
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    content->setFixedSize(1050, 584);
    buildTable(content);
    buildEntryGroup(content);
    buildSideGroups(content);
    scroll->setWidget(content);
    setCentralWidget(scroll);

    buildMenu();
    buildTimers();

    loadDivisionTable();
    for (int col = 0; col < LogTable::ColumnCount; ++col)
        mTable->setCell(col, 0, LogTable::defaultCaptions()[size_t(col)]);
    ComboBoxModo->addItems(modeList());
    ComboBoxModo->setCurrentIndex(0);

    syncViewToCurrentRow();
    createWindows();
    connectFileCommands();

    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
}

TFormPrincipal::~TFormPrincipal() = default;

// ---------------------------------------------------------------- layout

void TFormPrincipal::buildTable(QWidget *content)
{
    Tabla = new QTableView(content);
    Tabla->setObjectName(QStringLiteral("Tabla"));
    Tabla->setGeometry(8, 8, 1034, 440);
    Tabla->setModel(mTable);
    Tabla->setSelectionBehavior(QAbstractItemView::SelectRows);
    Tabla->setSelectionMode(QAbstractItemView::SingleSelection);
    Tabla->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Tabla->verticalHeader()->setVisible(false);
    Tabla->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    Tabla->verticalHeader()->setDefaultSectionSize(18);
    Tabla->horizontalHeader()->setSectionsClickable(false);
    Tabla->horizontalHeader()->setHighlightSections(false);
    Tabla->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (int col = 0; col < LogTable::ColumnCount; ++col)
        Tabla->setColumnWidth(col, LogTable::columnWidths()[size_t(col)]);
    Tabla->setWordWrap(false);
    Tabla->installEventFilter(this);

    connect(Tabla->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid())
                    onViewCurrentRowChanged(current.row());
            });
    connect(Tabla, &QTableView::clicked, this,
            [this](const QModelIndex &index) { onViewClicked(index.row()); });
    // A reset (sort, load, clear) loses the view's current index.
    connect(mTable, &QAbstractItemModel::modelReset, this, [this] {
        QTimer::singleShot(0, this, [this] { syncViewToCurrentRow(); });
    });
}

void TFormPrincipal::buildEntryGroup(QWidget *content)
{
    auto *group = new QGroupBox(QStringLiteral("DATOS QSO"), content);
    group->setObjectName(QStringLiteral("GroupBoxDatosQso"));
    group->setGeometry(8, 456, 625, 119);

    auto makeEdit = [this, group](const char *name, const QString &caption, int x, int y, int w,
                                  int maxLength, Field field, const QString &hint) {
        captionLabel(group, caption, x, y - 15, w + 40);
        auto *edit = new QLineEdit(group);
        edit->setObjectName(QString::fromUtf8(name));
        edit->setGeometry(x, y, w, 21);
        if (maxLength > 0)
            edit->setValidator(new LengthValidator(maxLength, edit));
        edit->setToolTip(hint);
        edit->setProperty(kFieldProperty, int(field));
        edit->installEventFilter(this);
        return edit;
    };

    // Top row.
    const int top = 32;
    EditActivacion = makeEdit("EditActivacion", QStringLiteral("NOMBRE LOG:"), 8, top, 92, 12, Field::Free,
        QStringLiteral("Nombre de la Activación sin puntos ni guiones. Si su color es verde se puede editar (ver menú Tabla)."));
    EditActivacion->setReadOnly(true);
    EditActivador = makeEdit("EditActivador", QStringLiteral("OPERADOR:"), 106, top, 92, 13, Field::Operator,
        QStringLiteral("Introduce tu Indicativo sin puntos y sin guiones (Ejemplo: ***KUX***)."));
    EditComentario = makeEdit("EditComentario", QStringLiteral("COMENTARIO:"), 204, top, 250, 38, Field::Free,
        QStringLiteral("Escribe un comentario (Max. 38 caracteres)."));
    LabelCaracteres = new QLabel(QStringLiteral("(Máx. 38 caracteres)"), group);
    LabelCaracteres->setObjectName(QStringLiteral("LabelCaracteres"));
    LabelCaracteres->setGeometry(280, top - 15, 170, 14);
    QFont italic = LabelCaracteres->font();
    italic.setItalic(true);
    LabelCaracteres->setFont(italic);
    LabelCaracteres->setStyleSheet(QStringLiteral("color: #404040;"));

    CheckBoxRcv = new QCheckBox(QStringLiteral("QSL RCV"), group);
    CheckBoxRcv->setObjectName(QStringLiteral("CheckBoxRcv"));
    CheckBoxRcv->setGeometry(462, 16, 72, 18);
    CheckBoxRcv->setToolTip(QStringLiteral("Marcar cuando se reciba la confirmación."));
    CheckBoxRcv->installEventFilter(this);
    CheckBoxEnv = new QCheckBox(QStringLiteral("QSL ENV"), group);
    CheckBoxEnv->setObjectName(QStringLiteral("CheckBoxEnv"));
    CheckBoxEnv->setGeometry(462, 36, 72, 18);
    CheckBoxEnv->setToolTip(QStringLiteral("Marcar cuanco se envíe la confirmación."));
    CheckBoxEnv->installEventFilter(this);

    ButtonAgregar = new QPushButton(QStringLiteral("AGREGAR\nACTUALIZAR"), group);
    ButtonAgregar->setObjectName(QStringLiteral("ButtonAgregar"));
    ButtonAgregar->setGeometry(538, 12, 78, 49);
    ButtonAgregar->setToolTip(QStringLiteral("Agrega y modifica QSO's."));
    ButtonAgregar->setEnabled(false);
    ButtonAgregar->setAutoDefault(false);
    connect(ButtonAgregar, &QPushButton::clicked, this, &TFormPrincipal::ButtonAgregarClick);

    // Bottom row.
    const int bottom = 86;
    EditProg = makeEdit("EditProg", QStringLiteral("PRG:"), 8, bottom, 34, 3, Field::Prg,
                        QStringLiteral("Número progresivo."));
    EditProg->setText(QStringLiteral("001"));
    EditQrz = makeEdit("EditQrz", QStringLiteral("QRZ:"), 46, bottom, 86, 10, Field::Qrz,
        QStringLiteral("Indicativo del interlocutor sin puntos y sin guiones (Ejemplo: ***KUX***)."));
    EditQra = makeEdit("EditQra", QStringLiteral("QRA:"), 136, bottom, 82, 10, Field::Free,
                       QStringLiteral("Nombre personal del interlocutor."));
    EditFecha = makeEdit("EditFecha", QStringLiteral("FECHA:"), 222, bottom, 74, 10, Field::Date,
                         QStringLiteral("Fecha del contacto."));
    EditFecha->setPlaceholderText(QStringLiteral("**/**/****"));
    EditHora = makeEdit("EditHora", QStringLiteral("HORA:"), 300, bottom, 42, 5, Field::Time,
                        QStringLiteral("Hora del contacto."));
    EditHora->setPlaceholderText(QStringLiteral("**:**"));
    EditQrg = makeEdit("EditQrg", QStringLiteral("QRG:"), 346, bottom, 46, 5, Field::Qrg,
                       QStringLiteral("Frecuencia del contacto sin decimal (Ejemplo: 27555)."));
    EditQrg->setText(QStringLiteral("27555"));

    captionLabel(group, QStringLiteral("MODO:"), 396, bottom - 15);
    ComboBoxModo = new QComboBox(group);
    ComboBoxModo->setObjectName(QStringLiteral("ComboBoxModo"));
    ComboBoxModo->setGeometry(396, bottom, 80, 21);
    ComboBoxModo->setEditable(true);
    ComboBoxModo->setInsertPolicy(QComboBox::NoInsert);
    ComboBoxModo->setCompleter(nullptr);
    ComboBoxModo->setMaxVisibleItems(18);
    ComboBoxModo->setToolTip(QStringLiteral("Modo de transmisión."));
    ComboBoxModo->installEventFilter(this);
    ComboBoxModo->lineEdit()->setProperty(kFieldProperty, int(Field::Free));
    ComboBoxModo->lineEdit()->installEventFilter(this);
    connect(ComboBoxModo, &QComboBox::activated, this, &TFormPrincipal::ComboBoxModoSelect);
    connect(ComboBoxModo->lineEdit(), &QLineEdit::textEdited, this, [this](const QString &text) {
        ComboBoxModoSelect(ComboBoxModo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
    });

    EditSeñal = makeEdit("EditSeñal", QStringLiteral("QSA:"), 480, bottom, 34, 3, Field::Qsa,
                         QStringLiteral("Introduce la señal recivida (Santiago y Radio)."));
    EditSeñal->setText(QStringLiteral("59"));

    ButtonInicio = new QToolButton(group);
    ButtonInicio->setObjectName(QStringLiteral("ButtonInicio"));
    ButtonInicio->setGeometry(538, bottom - 4, 36, 27);
    ButtonInicio->setArrowType(Qt::UpArrow);
    ButtonInicio->setToolTip(QStringLiteral("Ir a la primera fila."));
    ButtonInicio->setEnabled(false);
    connect(ButtonInicio, &QToolButton::clicked, this, &TFormPrincipal::goToFirstRow);
    ButtonFin = new QToolButton(group);
    ButtonFin->setObjectName(QStringLiteral("ButtonFin"));
    ButtonFin->setGeometry(580, bottom - 4, 36, 27);
    ButtonFin->setArrowType(Qt::DownArrow);
    ButtonFin->setToolTip(QStringLiteral("Ir a la última fila para introducir datos."));
    ButtonFin->setEnabled(false);
    connect(ButtonFin, &QToolButton::clicked, this, &TFormPrincipal::goToEntryRow);

    connect(EditActivacion, &QLineEdit::textChanged, this,
            [this](const QString &text) { LabelActn->setText(text); });

    setTabOrder(EditQrz, EditQra);
    setTabOrder(EditQra, EditFecha);
    setTabOrder(EditFecha, EditHora);
    setTabOrder(EditHora, EditQrg);
    setTabOrder(EditQrg, ComboBoxModo);
    setTabOrder(ComboBoxModo, EditSeñal);
    setTabOrder(EditSeñal, EditComentario);
}

void TFormPrincipal::buildSideGroups(QWidget *content)
{
    auto *division = new QGroupBox(QStringLiteral("DIVISION"), content);
    division->setObjectName(QStringLiteral("GroupBoxDivision"));
    division->setGeometry(641, 456, 204, 53);
    Edit12 = new QLineEdit(DivisionTable::noDivisionText(), division);
    Edit12->setObjectName(QStringLiteral("Edit12"));
    Edit12->setGeometry(11, 22, 182, 21);
    Edit12->setReadOnly(true);
    Edit12->setFocusPolicy(Qt::NoFocus);
    Edit12->installEventFilter(this);

    auto *search = new QGroupBox(QStringLiteral("BUSCAR QRZ"), content);
    search->setObjectName(QStringLiteral("GroupBoxBuscar"));
    search->setGeometry(641, 515, 204, 60);
    auto makeSearchButton = [search](const char *name, const QString &caption, int x, const QString &hint) {
        auto *button = new QPushButton(caption, search);
        button->setObjectName(QString::fromLatin1(name));
        button->setGeometry(x, 24, 60, 25);
        button->setToolTip(hint);
        button->setAutoDefault(false);
        button->setFocusPolicy(Qt::NoFocus);
        return button;
    };
    SpeedButton1 = makeSearchButton("SpeedButton1", QStringLiteral("BUSCAR"), 9,
                                    QStringLiteral("Busca el contenido de la casilla QRZ."));
    SpeedButton2 = makeSearchButton("SpeedButton2", QStringLiteral("SUBIR"), 72, QStringLiteral("Resultado anterior."));
    SpeedButton3 = makeSearchButton("SpeedButton3", QStringLiteral("BAJAR"), 135, QStringLiteral("Resultado siguiente."));
    connect(SpeedButton1, &QPushButton::clicked, this, &TFormPrincipal::SpeedButton1Click);
    connect(SpeedButton2, &QPushButton::clicked, this, &TFormPrincipal::SpeedButton2Click);
    connect(SpeedButton3, &QPushButton::clicked, this, &TFormPrincipal::SpeedButton3Click);

    auto *info = new QGroupBox(QStringLiteral("INFORMACION"), content);
    info->setObjectName(QStringLiteral("GroupBoxInformacion"));
    info->setGeometry(849, 456, 193, 119);
    const QStringList captions = {
        QStringLiteral("NOMBRE LOG - - - - - - - - - - "),
        QStringLiteral("CREADO POR - - - - - - - - - - "),
        QStringLiteral("QSO's - - - - - - - - - - - - - - - - - - - "),
        QStringLiteral("DIVISIONES - - - - - - - - - - - - - -   "),
        QStringLiteral("CONECTADO - - - - - - - - - - - - - ")};
    const QStringList initial = {kNoLogName, kNoCreator, QStringLiteral("0"), QStringLiteral("0"),
                                 QStringLiteral("NO")};
    const char *names[] = {"LabelActn", "LabelActivador1n", "LabelQsosn", "LabelDivisionesn",
                           "LabelConectadon"};
    QLabel *values[5] = {};
    for (int i = 0; i < 5; ++i) {
        auto *caption = new QLabel(captions[i], info);
        caption->setGeometry(6, 20 + i * 19, 108, 16);
        caption->setTextFormat(Qt::PlainText);
        values[i] = new QLabel(initial[i], info);
        values[i]->setObjectName(QString::fromLatin1(names[i]));
        values[i]->setGeometry(116, 20 + i * 19, 74, 16);
        values[i]->setTextFormat(Qt::PlainText);
    }
    LabelActn = values[0];
    LabelActivador1n = values[1];
    LabelQsosn = values[2];
    LabelDivisionesn = values[3];
    LabelConectadon = values[4];
    LabelConectadon->setStyleSheet(QStringLiteral("color: red;"));

    GroupBoxServidor = new QGroupBox(QStringLiteral("SERVIDOR"), content);
    GroupBoxServidor->setObjectName(QStringLiteral("GroupBoxServidor"));
    GroupBoxServidor->setGeometry(849, 404, 193, 50);
    ButtonEnviar = new QPushButton(QStringLiteral("ENVIAR"), GroupBoxServidor);
    ButtonEnviar->setObjectName(QStringLiteral("ButtonEnviar"));
    ButtonEnviar->setGeometry(8, 18, 70, 25);
    LabelEnlace = new QLabel(linkIndicator, GroupBoxServidor);
    LabelEnlace->setObjectName(QStringLiteral("LabelEnlace"));
    LabelEnlace->setGeometry(86, 22, 100, 16);
    GroupBoxServidor->hide();
}

void TFormPrincipal::buildMenu()
{
    auto add = [this](QMenu *menu, const char *name, const QString &text, const QKeySequence &key) {
        auto *action = menu->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
        mMenuActions.append(action);
        return action;
    };

    MenuArchivo = menuBar()->addMenu(QStringLiteral("Archivo"));
    MenuArchivo->setObjectName(QStringLiteral("MenuArchivo"));
    ActionNuevo = add(MenuArchivo, "ActionNuevo", QStringLiteral("Nuevo"), QKeySequence(Qt::CTRL | Qt::Key_N));
    ActionAbrir = add(MenuArchivo, "ActionAbrir", QStringLiteral("Abrir..."), QKeySequence(Qt::CTRL | Qt::Key_A));
    ActionUnir = add(MenuArchivo, "ActionUnir", QStringLiteral("Unir..."), QKeySequence(Qt::CTRL | Qt::Key_O));
    ActionGuardar = add(MenuArchivo, "ActionGuardar", QStringLiteral("Guardar"), QKeySequence(Qt::CTRL | Qt::Key_G));
    ActionGuardar->setVisible(false);
    ActionGuardarComo = add(MenuArchivo, "ActionGuardarComo", QStringLiteral("Guardar Como..."),
                            QKeySequence(Qt::CTRL | Qt::Key_H));
    ActionGuardarComo->setEnabled(false);
    MenuArchivo->addSeparator();
    MenuExportarImportar = MenuArchivo->addMenu(QStringLiteral("Exportar/Importar..."));
    MenuExportarImportar->setObjectName(QStringLiteral("MenuExportarImportar"));
    ActionCambiarNombre = add(MenuExportarImportar, "ActionCambiarNombre", QStringLiteral("Cambiar Nombre"),
                              QKeySequence(Qt::CTRL | Qt::Key_E));
    ActionCambiarNombre->setVisible(false);
    ActionCambiarNombre->setEnabled(false);
    ActionCambiarActivador = add(MenuExportarImportar, "ActionCambiarActivador", QStringLiteral("Cambiar Activador"),
                                 QKeySequence(Qt::CTRL | Qt::Key_Q));
    ActionCambiarActivador->setVisible(false);
    ActionCambiarActivador->setEnabled(false);
    ActionExportarAdif = add(MenuExportarImportar, "ActionExportarAdif", QStringLiteral("Exportar ADIF"),
                             QKeySequence(Qt::CTRL | Qt::Key_W));
    ActionImportarAdif = add(MenuExportarImportar, "ActionImportarAdif", QStringLiteral("Importar ADIF"),
                             QKeySequence(Qt::CTRL | Qt::Key_X));
    ActionUnirAdif = add(MenuExportarImportar, "ActionUnirAdif", QStringLiteral("Unir ADIF"),
                         QKeySequence(Qt::CTRL | Qt::Key_Y));
    MenuExportarImportar->addSeparator();
    ActionExportarCabrillo = add(MenuExportarImportar, "ActionExportarCabrillo", QStringLiteral("Exportar CABRILLO"),
                                 QKeySequence(Qt::CTRL | Qt::Key_L));
    MenuArchivo->addSeparator();
    ActionImprimir = add(MenuArchivo, "ActionImprimir", QStringLiteral("Imprimir..."), QKeySequence(Qt::CTRL | Qt::Key_I));
    MenuArchivo->addSeparator();
    ActionCerrar = add(MenuArchivo, "ActionCerrar", QStringLiteral("Cerrar"), QKeySequence(Qt::CTRL | Qt::Key_F4));
    connect(ActionCerrar, &QAction::triggered, this, &QWidget::close);

    MenuTabla = menuBar()->addMenu(QStringLiteral("Tabla"));
    MenuTabla->setObjectName(QStringLiteral("MenuTabla"));
    MenuOrdenarPor = MenuTabla->addMenu(QStringLiteral("Ordenar Por..."));
    MenuOrdenarPor->setObjectName(QStringLiteral("MenuOrdenarPor"));
    MenuOrdenarPor->menuAction()->setToolTip(QStringLiteral("Ordena la Tabla."));
    MenuOrdenarPor->setEnabled(false);
    ActionOrdenarActivador = add(MenuOrdenarPor, "ActionOrdenarActivador", QStringLiteral("Activador"), QKeySequence(Qt::Key_F2));
    ActionOrdenarActivador->setToolTip(QStringLiteral("Ordena la Tabla por Actiavador."));
    ActionOrdenarPrg = add(MenuOrdenarPor, "ActionOrdenarPrg", QStringLiteral("Prg."), QKeySequence(Qt::Key_F3));
    ActionOrdenarPrg->setToolTip(QStringLiteral("Ordena la Tabla por Progresivo."));
    ActionOrdenarQrz = add(MenuOrdenarPor, "ActionOrdenarQrz", QStringLiteral("Qrz"), QKeySequence(Qt::Key_F4));
    ActionOrdenarQrz->setToolTip(QStringLiteral("Ordena la Tabla por Qrz."));
    MenuTabla->addSeparator();
    // A submenu is switched on and off as a whole: its entry in the parent
    // menu, and with it the shortcuts of its commands, follow the submenu.
    for (QMenu *submenu : {MenuExportarImportar, MenuOrdenarPor}) {
        submenu->menuAction()->setEnabled(submenu->isEnabled());
        submenu->installEventFilter(this);
    }
    connect(ActionOrdenarActivador, &QAction::triggered, this, [this] { sortLogTable(LogTable::ColOperator); });
    connect(ActionOrdenarPrg, &QAction::triggered, this, [this] { sortLogTable(LogTable::ColPrg); });
    connect(ActionOrdenarQrz, &QAction::triggered, this, [this] { sortLogTable(LogTable::ColQrz); });

    MenuServidor = menuBar()->addMenu(QStringLiteral("Servidor"));
    MenuServidor->setObjectName(QStringLiteral("MenuServidor"));
    ActionConectar = add(MenuServidor, "ActionConectar", QStringLiteral("Conectar"), QKeySequence(Qt::Key_F10));
    ActionDesconectar = add(MenuServidor, "ActionDesconectar", QStringLiteral("Desconectar"), QKeySequence(Qt::Key_F11));
    ActionDesconectar->setEnabled(false);
    MenuServidor->addSeparator();
    ActionAnunciar = add(MenuServidor, "ActionAnunciar", QStringLiteral("Anunciar Activación"), QKeySequence(Qt::Key_F12));
    ActionAnunciar->setEnabled(false);
    ActionEnviarTabla = add(MenuServidor, "ActionEnviarTabla", QStringLiteral("Enviar Tabla"), QKeySequence(Qt::Key_F7));
    ActionEnviarTabla->setEnabled(false);
    ActionBorrarTabla = add(MenuServidor, "ActionBorrarTabla", QStringLiteral("Borrar Tabla"), QKeySequence(Qt::CTRL | Qt::Key_B));
    ActionBorrarTabla->setEnabled(false);
    MenuServidor->addSeparator();
    ActionImportarLog = add(MenuServidor, "ActionImportarLog", QStringLiteral("Importar Log"), QKeySequence(Qt::CTRL | Qt::Key_T));
    ActionImportarLog->setEnabled(false);
    ActionUsuarios = add(MenuServidor, "ActionUsuarios", QStringLiteral("Usuarios"), QKeySequence(Qt::CTRL | Qt::Key_U));
    ActionUsuarios->setVisible(false);
    ActionUsuarios->setEnabled(false);

    MenuAyuda = menuBar()->addMenu(QStringLiteral("Ayuda"));
    MenuAyuda->setObjectName(QStringLiteral("MenuAyuda"));
    ActionTablaDivisiones = add(MenuAyuda, "ActionTablaDivisiones", QStringLiteral(" Tabla Divisiones"), QKeySequence(Qt::Key_F5));
    ActionTablaFrecuencias = add(MenuAyuda, "ActionTablaFrecuencias", QStringLiteral("Tabla Frecuencias"), QKeySequence(Qt::Key_F6));
    ActionAyuda = add(MenuAyuda, "ActionAyuda", QStringLiteral("Ayuda"), QKeySequence(Qt::Key_F1));
    ActionAbout = add(MenuAyuda, "ActionAbout", QStringLiteral("About..."), QKeySequence(Qt::CTRL | Qt::Key_Z));
}

void TFormPrincipal::buildTimers()
{
    auto make = [this](const char *name, int interval, bool running) {
        auto *timer = new QTimer(this);
        timer->setObjectName(QString::fromLatin1(name));
        timer->setInterval(interval);
        if (running)
            timer->start();
        return timer;
    };
    Timer1 = make("Timer1", 200, true);
    Timer2 = make("Timer2", 60000, false);
    Timer3 = make("Timer3", 5000, false);
    Timer4 = make("Timer4", 1000, true);
    Timer5 = make("Timer5", 200, false);
    connect(Timer1, &QTimer::timeout, this, &TFormPrincipal::Timer1Timer);
    connect(Timer3, &QTimer::timeout, this, &TFormPrincipal::Timer3Timer);
    connect(Timer4, &QTimer::timeout, this, &TFormPrincipal::Timer4Timer);
    connect(Timer5, &QTimer::timeout, this, &TFormPrincipal::Timer5Timer);
    // The fields and the time text are right from the first moment, not
    // only after the first tick.
    Timer4Timer();
    Timer1Timer();
}

void TFormPrincipal::createWindows()
{
    // Every window lives for the whole run, created here in a fixed order.
    mFormNuevo = new TFormNuevo(*this);
    mPrinter = std::make_unique<LogPrinter>(
        this, *mTable, mDialogs,
        LogPrinter::Sources{[this] { return LabelActn->text(); }, [this] { return LabelQsosn->text(); },
                            [this] { return LabelDivisionesn->text(); }, {}});
    mDocuments = std::make_unique<DocumentCommands>(this, Tabla, mDialogs, mSettings, Timer3,
                                                    [this] { return connected == QLatin1String("SI"); });
    mFormActivador = new TFormActivador(*this);
    mAdif = std::make_unique<AdifCommands>(*this, mClock);
    mCabrillo = new CabrilloWizard(
        this, *mTable, mDialogs,
        CabrilloWizard::Sources{[this] { return LabelActn->text(); }, [this] { return LabelActivador1n->text(); },
                                [this] { return EditActivacion->text(); }},
        this);
}

void TFormPrincipal::connectFileCommands()
{
    connect(ActionNuevo, &QAction::triggered, this, &TFormPrincipal::ActionNuevoClick);
    connect(ActionAbrir, &QAction::triggered, this, [this] { mLogFiles->abrir(); });
    connect(ActionUnir, &QAction::triggered, this, [this] { mLogFiles->unir(); });
    connect(ActionGuardar, &QAction::triggered, this, [this] { mLogFiles->guardar(); });
    connect(ActionGuardarComo, &QAction::triggered, this, [this] { mLogFiles->guardarComo(); });
    connect(ActionCambiarNombre, &QAction::triggered, this, &TFormPrincipal::enterRenameMode);
    connect(ActionCambiarActivador, &QAction::triggered, this, [this] { mFormActivador->exec(); });
    connect(ActionExportarAdif, &QAction::triggered, this, [this] { mAdif->exportarAdif(); });
    connect(ActionImportarAdif, &QAction::triggered, this, [this] { mAdif->importarAdif(); });
    connect(ActionUnirAdif, &QAction::triggered, this, [this] { mAdif->unirAdif(); });
    connect(ActionExportarCabrillo, &QAction::triggered, this, [this] { mCabrillo->start(); });
    connect(ActionImprimir, &QAction::triggered, this, [this] { mPrinter->print(); });
    connect(ActionAyuda, &QAction::triggered, this, [this] { mDocuments->showHelp(); });
    connect(ActionTablaDivisiones, &QAction::triggered, this, [this] { mDocuments->showDivisions(); });
    connect(ActionTablaFrecuencias, &QAction::triggered, this, [this] { mDocuments->showFrequencies(); });
    connect(ActionAbout, &QAction::triggered, this, [this] { mDocuments->showAbout(); });
}

void TFormPrincipal::loadDivisionTable()
{
    const auto used = divisionTable.loadFirst(DivisionTable::searchPaths(mSettings.installFolder()),
                                              mSettings.codePage());
    if (!used)
        mDialogs.inform(this, kTitle, DivisionTable::missingFileMessage(), Dialogs::Icon::Error);
}

void TFormPrincipal::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!mFirstShow)
        return;
    mFirstShow = false;
    EditQrz->setFocus();
    if (!mStartupFile.isEmpty())
        QTimer::singleShot(0, this, [this] { mLogFiles->openStartupFile(mStartupFile); });
}

void TFormPrincipal::closeEvent(QCloseEvent *event)
{
    if (connected == QLatin1String("SI") && unsentChanges) {
        // "No" ends the program at once, without saving.
        if (askUploadUnsent()) {
            uploadLogAndWait();
            saveLog();
        }
        event->accept();
        return;
    }
    if (!mDialogs.ask(this, kTitle, QStringLiteral("¿Quieres cerrar Quirvo+Dex?"))) {
        event->ignore();
        return;
    }
    if (mTable->totalRows() >= 3) {
        sortLogTable(LogTable::ColPrg);
        saveLog();
    }
    event->accept();
}

void TFormPrincipal::ActionNuevoClick()
{
    if (mTable->totalRows() == 2) {
        mFormNuevo->exec();
        return;
    }
    if (logLoaded
        && !mDialogs.ask(this, kTitle,
                         QStringLiteral("Todos los datos contenidos en la tabla se borrarán. ¿Deseas continuar?")))
        return;
    if (LabelActn->text() != kNoLogName)
        leaveCurrentLog();
    mFormNuevo->exec();
}

void TFormPrincipal::leaveCurrentLog()
{
    if (connected == QLatin1String("SI") && unsentChanges) {
        if (askUploadUnsent()) {
            uploadLogAndWait();
            saveLog();
        }
        return;
    }
    if (hasFile) {
        mLogFiles->guardar();
        return;
    }
    sortLogTable(LogTable::ColPrg);
    mLogFiles->saveIfNoFile();
}

void TFormPrincipal::saveLog()
{
    if (hasFile)
        mLogFiles->guardar();
    else
        mLogFiles->saveIfNoFile();
}

bool TFormPrincipal::askUploadUnsent()
{
    return mDialogs.ask(this, kTitle, QStringLiteral("No has subido los cambios al servidor. ¿Deseas subirlos ahora?"));
}

void TFormPrincipal::uploadLogAndWait()
{
}

// ---------------------------------------------------------------- timers

void TFormPrincipal::Timer1Timer()
{
    if (mCurrentRow != mTable->entryRow())
        return;
    const QDateTime now = mClock.utcNow();
    EditFecha->setText(Clock::dateText(now.date()));
    EditHora->setText(Clock::timeText(now.time()));
}

void TFormPrincipal::Timer3Timer()
{
    setCursor(Qt::ArrowCursor);
    Tabla->setCursor(Qt::ArrowCursor);
    Timer3->stop();
}

void TFormPrincipal::Timer4Timer()
{
    utcTimeText = Clock::timeText(mClock.utcNow().time());
}

void TFormPrincipal::Timer5Timer()
{
    mAdif->qslFillTick();
}

// ---------------------------------------------------------------- current row

void TFormPrincipal::syncViewToCurrentRow()
{
    if (mCurrentRow < 1 || mCurrentRow > mTable->entryRow())
        mCurrentRow = mTable->entryRow();
    const QModelIndex index = mTable->index(mCurrentRow - 1, 0);
    mSyncingView = true;
    Tabla->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    mSyncingView = false;
}

void TFormPrincipal::setCurrentRow(int row)
{
    if (row < 1 || row > mTable->entryRow() || row == mCurrentRow) {
        syncViewToCurrentRow();
        return;
    }
    mCurrentRow = row;
    syncViewToCurrentRow();
    Tabla->scrollTo(mTable->index(row - 1, 0));
    selectRow();
}

void TFormPrincipal::clickRow(int row)
{
    if (row < 1 || row > mTable->entryRow())
        return;
    mCurrentRow = row;
    syncViewToCurrentRow();
    selectRow();
}

void TFormPrincipal::onViewCurrentRowChanged(int modelRow)
{
    if (mSyncingView)
        return;
    const int row = modelRow + 1;
    if (row == mCurrentRow)
        return;
    // A mouse press moves the current row before the click arrives; the
    // click then finds its row already loaded.
    if (QApplication::mouseButtons() != Qt::NoButton)
        mPendingClickRow = row;
    mCurrentRow = row;
    selectRow();
}

void TFormPrincipal::onViewClicked(int modelRow)
{
    const int row = modelRow + 1;
    if (row == mPendingClickRow) {
        mPendingClickRow = -1;
        return;
    }
    mPendingClickRow = -1;
    clickRow(row);
}

// ---------------------------------------------------------------- keys

bool TFormPrincipal::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::EnabledChange:
        if (watched == MenuOrdenarPor || watched == MenuExportarImportar) {
            auto *menu = static_cast<QMenu *>(watched);
            menu->menuAction()->setEnabled(menu->isEnabled());
        }
        break;
    case QEvent::ShortcutOverride: {
        // The menu's shortcuts win over the editing keys of the fields
        // (Ctrl+A opens a log, Ctrl+Z shows the about box).
        auto *key = static_cast<QKeyEvent *>(event);
        const QKeySequence pressed(key->keyCombination());
        for (const QAction *action : mMenuActions) {
            if (action->shortcut() == pressed && action->isEnabled())
                return true;
        }
        break;
    }
    case QEvent::KeyPress:
        return handleFieldKeyPress(watched, static_cast<QKeyEvent *>(event));
    case QEvent::KeyRelease: {
        auto *key = static_cast<QKeyEvent *>(event);
        if (watched == EditComentario)
            commentKeyUp(key);
        else if (watched == EditQrz)
            EditQrzKeyUp();
        break;
    }
    case QEvent::MouseButtonPress:
        if (watched == EditQrz)
            searchRow = 0;
        else if (watched == EditFecha || watched == EditHora)
            Timer1->stop();
        else if (watched == Edit12)
            EditQrz->setFocus();
        break;
    case QEvent::FocusOut: {
        // A message box or menu taking the focus is not leaving the field.
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            break;
        if (watched == EditProg)
            EditProgExit();
        else if (watched == EditFecha)
            EditFechaExit();
        else if (watched == EditHora)
            EditHoraExit();
        break;
    }
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

bool TFormPrincipal::handleFieldKeyPress(QObject *watched, QKeyEvent *event)
{
    const bool isEntryControl = watched == Tabla || watched == ComboBoxModo
                                || watched == ComboBoxModo->lineEdit() || watched == CheckBoxRcv
                                || watched == CheckBoxEnv || watched->property(kFieldProperty).isValid();
    if (!isEntryControl)
        return false;

    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (watched != EditProg)
            addOrUpdateQso();
        return true;
    }
    if (key == Qt::Key_Insert) {
        if (watched != EditComentario && ButtonAgregar->isEnabled())
            addOrUpdateQso();
        return watched != EditComentario;
    }
    if (key == Qt::Key_Home && watched != EditComentario)
        runCommandCode();

    if (watched == EditComentario && ButtonAgregar->isEnabled())
        commentKeyDown(event);

    auto *edit = qobject_cast<QLineEdit *>(watched);
    if (!edit || edit->isReadOnly())
        return false;
    const QString text = event->text();
    if (text.isEmpty() || key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Backspace
        || key == Qt::Key_Delete || key == Qt::Key_Escape
        || event->matches(QKeySequence::Copy) || event->matches(QKeySequence::SelectAll))
        return false;

    const auto field = Field(edit->property(kFieldProperty).toInt());
    for (QChar c : text) {
        if (EntryRules::accepts(field, c))
            continue;
        const QString hint = EntryRules::refusalHint(field);
        if (!hint.isEmpty())
            mDialogs.inform(this, QStringLiteral("¡¡Error!!"),
                            EntryRules::refusalFirstLine() + QLatin1Char('\n') + hint, Dialogs::Icon::Error);
        return true;
    }
    if (!isPrintable(text))
        return false;
    if (EntryRules::digitsOnly(field)) {
        for (QChar c : text)
            if (!c.isDigit())
                return true;
    }
    const QString upper = text.toUpper();
    if (upper != text) {
        edit->insert(upper);
        return true;
    }
    return false;
}

void TFormPrincipal::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        addOrUpdateQso();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void TFormPrincipal::commentKeyDown(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Backspace) {
        if (commentCharsLeft < 38)
            ++commentCharsLeft;
    } else if (commentCharsLeft > 0) {
        --commentCharsLeft;
    }
    showCommentCounter();
}

void TFormPrincipal::commentKeyUp(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Insert) {
        if (ButtonAgregar->isEnabled())
            addOrUpdateQso();
        return;
    }
    if (!ButtonAgregar->isEnabled())
        return;
    if (commentCharsLeft < 38) {
        commentCharsLeft = 38 - int(EditComentario->text().size());
        showCommentCounter();
    }
}

void TFormPrincipal::showCommentCounter()
{
    LabelCaracteres->setText(QStringLiteral("(Máx. ") + QString::number(commentCharsLeft)
                             + QStringLiteral(" caracteres)"));
}

void TFormPrincipal::setQrzColour(bool duplicate)
{
    EditQrz->setStyleSheet(duplicate ? QStringLiteral("color: red;") : QStringLiteral("color: green;"));
}

void TFormPrincipal::EditQrzKeyUp()
{
    const QString text = EditQrz->text();
    bool duplicate = false;
    for (int row = 1; row <= mTable->entryRow() && !duplicate; ++row)
        duplicate = EntryRules::prefixMatch(mTable->cell(LogTable::ColQrz, row), text);
    setQrzColour(duplicate);
    if (const auto line = divisionTable.lookupWhileTyping(text))
        Edit12->setText(*line);
}

void TFormPrincipal::EditProgExit()
{
    const QString prg = EntryRules::padPrg(EditProg->text());
    EditProg->setText(prg);
    if (prg.isEmpty())
        return;
    for (int row = 1; row <= mTable->entryRow(); ++row) {
        if (row != mCurrentRow && EntryRules::prefixMatch(mTable->cell(LogTable::ColPrg, row), prg))
            mDialogs.message(this, kTitle, QStringLiteral("El progresivo ya existe"), Dialogs::Icon::Question,
                             Dialogs::Buttons::Ok);
    }
}

QString TFormPrincipal::entryDate() const
{
    return Clock::dateText(mClock.localToday());
}

void TFormPrincipal::EditFechaExit()
{
    if (EditFecha->text() == entryDate())
        Timer1->start();
}

void TFormPrincipal::EditHoraExit()
{
    if (EditFecha->text() == entryDate() && EditHora->text() == utcTimeText)
        Timer1->start();
}

void TFormPrincipal::ComboBoxModoSelect(int index)
{
    EditSeñal->setText(EntryRules::qsaDefaultForModeIndex(index));
}

void TFormPrincipal::runCommandCode()
{
    const QString code = EditSeñal->text();
    if (code == QLatin1String("41")) {
        // The connect dialog arrives with the server link.
    }
    if (code == QLatin1String("28"))
        mFormActivador->exec();
    if (code == QLatin1String("56"))
        enterRenameMode();
    if (code == QLatin1String("64"))
        emptyLog();
}

void TFormPrincipal::enterRenameMode()
{
    mRenameMode = true;
    EditActivacion->setReadOnly(false);
    EditActivacion->setStyleSheet(QStringLiteral("color: green;"));
    EditActivacion->setFocus();
}

void TFormPrincipal::emptyLog()
{
    // Counters and flags stay as they are until the next add.
    mTable->clear();
    mCurrentRow = mTable->entryRow();
    syncViewToCurrentRow();
    EditProg->setText(QStringLiteral("001"));
    EditSeñal->setText(EntryRules::qsaDefaultForModeText(ComboBoxModo->currentText()));
    EditQrz->setFocus();
}

// ---------------------------------------------------------------- add / update

void TFormPrincipal::ButtonAgregarClick()
{
    addOrUpdateQso();
}

void TFormPrincipal::addOrUpdateQso()
{
    unsentChanges = true;
    const QString qrz = EditQrz->text();
    if (EntryRules::divisionRefused(qrz)) {
        mDialogs.inform(this, kTitle, kNoDivisionMessage, Dialogs::Icon::None);
        return;
    }
    if (qrz.size() < 3 && !mRenameMode) {
        mDialogs.inform(this, kTitle, QStringLiteral("El QRZ debe contener, al menos, tres caracteres"),
                        Dialogs::Icon::None);
        return;
    }

    if (mRenameMode) {
        const QString name = EditActivacion->text();
        for (int row = 1; row <= mTable->qsoCount(); ++row)
            mTable->setCell(LogTable::ColLogName, row, name);
        mRenameMode = false;
        EditActivacion->setStyleSheet(QString());
        CheckBoxRcv->setChecked(false);
        CheckBoxEnv->setChecked(false);
    } else {
        if (EditActivador->text().startsWith(u'0'))
            EditActivador->setText(EditActivador->text().mid(1));
        if (EditActivacion->text().startsWith(u'0'))
            EditActivacion->setText(EditActivacion->text().mid(1));

        const auto date = EntryRules::normalizeDate(EditFecha->text());
        if (!date) {
            mDialogs.inform(this, kTitle,
                            QStringLiteral("La Fecha debe contener el siguiente formato:\n"
                                           "día/mes/año(03/03/2014) o día+mes+año(03032014)."),
                            Dialogs::Icon::None);
            EditFecha->setFocus();
            return;
        }
        EditFecha->setText(*date);
        EditHora->setText(EntryRules::normalizeTime(EditHora->text()));
        if (EntryRules::timeRefused(EditHora->text())) {
            mDialogs.inform(this, kTitle, QStringLiteral("La Hora no es correcta, comprueba y modifica por favor."),
                            Dialogs::Icon::None);
            EditHora->setFocus();
            return;
        }
        EditQrz->setText(EntryRules::normalizeQrz(EditQrz->text()));
        EditActivador->setText(EntryRules::normalizeOperator(EditActivador->text()));
        const QString separators = QStringLiteral("-'.");
        EditActivacion->setText(EntryRules::removeChars(EditActivacion->text(), separators));
        EditActivador->setText(EntryRules::removeChars(EditActivador->text(), separators));
        EditQrz->setText(EntryRules::removeChars(EditQrz->text(), separators));
        EditSeñal->setText(EntryRules::removeChars(EditSeñal->text(), QStringLiteral("/")));

        const int row = mCurrentRow;
        const bool append = row == mTable->entryRow();
        LogTable::Row values = mTable->row(row);
        values[LogTable::ColLogName] = EditActivacion->text();
        values[LogTable::ColOperator] = EditActivador->text();
        if (!EditProg->text().isEmpty())
            values[LogTable::ColPrg] = EntryRules::padPrg(EditProg->text());
        values[LogTable::ColQrz] = EditQrz->text();
        values[LogTable::ColQra] = EditQra->text();
        values[LogTable::ColDate] = EditFecha->text();
        values[LogTable::ColTime] = EditHora->text();
        values[LogTable::ColQrg] = EditQrg->text();
        values[LogTable::ColMode] = ComboBoxModo->currentText();
        values[LogTable::ColQsa] = EditSeñal->text();
        values[LogTable::ColQslRcv] = CheckBoxRcv->isChecked() ? QStringLiteral("SI") : QStringLiteral("NO");
        values[LogTable::ColQslSent] = CheckBoxEnv->isChecked() ? QStringLiteral("SI") : QStringLiteral("NO");
        values[LogTable::ColComment] = EditComentario->text();
        mTable->setRow(row, values);

        if (!append) {
            EditActivacion->setText(mTable->cell(LogTable::ColLogName, row));
            EditActivador->setText(mTable->cell(LogTable::ColOperator, row));
            EditQrz->clear();
            EditQra->clear();
            EditSeñal->clear();
            EditComentario->clear();
            CheckBoxRcv->setChecked(false);
            CheckBoxEnv->setChecked(false);
            EditQrz->setFocus();
            setCurrentRow(mTable->entryRow());
        } else {
            sendNewQso(row);
            mTable->appendEntryRow();
            EditActivacion->setText(mTable->cell(LogTable::ColLogName, row));
            EditActivador->setText(mTable->cell(LogTable::ColOperator, row));
            EditQra->clear();
            EditSeñal->clear();
            EditComentario->clear();
            CheckBoxRcv->setChecked(false);
            CheckBoxEnv->setChecked(false);
            EditQrz->setFocus();
            LabelQsosn->setText(QString::number(mTable->qsoCount()));
            EditSeñal->setText(EntryRules::qsaDefaultForModeText(ComboBoxModo->currentText()));
        }
        ButtonInicio->setEnabled(true);
        ButtonFin->setEnabled(true);
        commentCharsLeft = 38;
        showCommentCounter();
    }

    computeNextPrg();
    if (!prgIndex.empty()) {
        const PrgEntry &latest = prgIndex.back();
        if (latest.date == entryDate()) {
            Timer1->start();
        } else {
            Timer1->stop();
            EditFecha->setText(latest.date);
            EditHora->setText(latest.time);
        }
    }
    EditActivacion->setReadOnly(true);
    setCurrentRow(mTable->entryRow());
    // Counted before the save, so that the file carries the count of the
    // log it holds.
    recountDivisions();
    saveAfterStore();
    uploadMode = QStringLiteral("1");
}

void TFormPrincipal::sendNewQso(int row)
{
    Q_UNUSED(row);
}

void TFormPrincipal::saveAfterStore()
{
    saveLog();
}

void TFormPrincipal::clearLogTable()
{
    mTable->clear();
    mCurrentRow = mTable->entryRow();
    syncViewToCurrentRow();
    EditProg->setText(QStringLiteral("001"));
}

namespace {

bool prgLess(const TFormPrincipal::PrgEntry &a, const TFormPrincipal::PrgEntry &b)
{
    return QString::compare(a.prg, b.prg, Qt::CaseSensitive) < 0;
}

void sortPrgIndex(std::vector<TFormPrincipal::PrgEntry> &index)
{
    // Usually already in order (a new QSO has the greatest PRG): checking is
    // linear, sorting only when needed.
    if (!std::is_sorted(index.begin(), index.end(), prgLess))
        std::stable_sort(index.begin(), index.end(), prgLess);
}

} // namespace

void TFormPrincipal::computeNextPrg()
{
    rebuildPrgIndex();
    sortPrgIndex(prgIndex);
    if (prgIndex.empty()) {
        EditProg->setText(QStringLiteral("001"));
        return;
    }
    if (const auto next = EntryRules::nextPrg(prgIndex.back().prg))
        EditProg->setText(*next);
}

void TFormPrincipal::rebuildPrgIndex()
{
    prgIndex.clear();
    prgIndex.reserve(size_t(mTable->qsoCount()));
    for (int row = 1; row <= mTable->qsoCount(); ++row) {
        const LogTable::Row &r = mTable->row(row);
        prgIndex.push_back({r[LogTable::ColPrg], r[LogTable::ColDate], r[LogTable::ColTime],
                            r[LogTable::ColQrg], r[LogTable::ColMode]});
    }
}

void TFormPrincipal::recountDivisions()
{
    std::vector<QString> qrzs;
    qrzs.reserve(size_t(mTable->qsoCount()));
    for (int row = 1; row <= mTable->qsoCount(); ++row)
        qrzs.push_back(mTable->cell(LogTable::ColQrz, row));
    LabelDivisionesn->setText(QString::number(DivisionTable::countDivisions(qrzs)));
}

// ---------------------------------------------------------------- selection

void TFormPrincipal::loadRowIntoFields(int row, bool emptyQslTicks)
{
    const LogTable::Row &r = mTable->row(row);
    EditActivacion->setText(r[LogTable::ColLogName]);
    EditActivador->setText(r[LogTable::ColOperator]);
    EditProg->setText(r[LogTable::ColPrg]);
    EditQrz->setText(r[LogTable::ColQrz]);
    EditQra->setText(r[LogTable::ColQra]);
    EditFecha->setText(r[LogTable::ColDate]);
    EditHora->setText(r[LogTable::ColTime]);
    EditQrg->setText(r[LogTable::ColQrg]);
    ComboBoxModo->setEditText(r[LogTable::ColMode]);
    EditSeñal->setText(r[LogTable::ColQsa]);
    EditComentario->setText(r[LogTable::ColComment]);
    auto ticked = [emptyQslTicks](const QString &cell) {
        if (cell == QLatin1String("NO"))
            return false;
        return emptyQslTicks || !cell.isEmpty();
    };
    CheckBoxRcv->setChecked(ticked(r[LogTable::ColQslRcv]));
    CheckBoxEnv->setChecked(ticked(r[LogTable::ColQslSent]));
}

void TFormPrincipal::selectRow()
{
    const int y = mCurrentRow;
    const bool entry = y == mTable->entryRow();
    commentCharsLeft = 38 - int(mTable->cell(LogTable::ColComment, y).size());
    showCommentCounter();
    if (entry) {
        EditQrz->setFocus();
        goToEntryRow();
        const int last = mTable->qsoCount();
        EditActivacion->setText(mTable->cell(LogTable::ColLogName, last));
        EditActivador->setText(mTable->cell(LogTable::ColOperator, last));
        EditQrz->clear();
        EditQra->clear();
        if (!prgIndex.empty()) {
            EditQrg->setText(prgIndex.back().qrg);
            ComboBoxModo->setEditText(prgIndex.back().mode);
        }
        EditSeñal->setText(EntryRules::qsaDefaultForModeText(ComboBoxModo->currentText()));
        EditComentario->clear();
        CheckBoxRcv->setChecked(false);
        CheckBoxEnv->setChecked(false);
    } else {
        loadRowIntoFields(y, false);
    }
    if (LabelActn->text().isEmpty())
        LabelActn->setText(kNoLogName);
    if (LabelActivador1n->text().isEmpty())
        LabelActivador1n->setText(kNoCreator);
    if (EditQrz->text() == mTable->cell(LogTable::ColQrz, y))
        setQrzColour(true);
    Edit12->setText(divisionTable.lookupOnSelection(EditQrz->text(), entry));
}

void TFormPrincipal::goToFirstRow()
{
    setCurrentRow(1);
    commentCharsLeft = 38 - int(mTable->cell(LogTable::ColComment, 1).size());
    showCommentCounter();
    loadRowIntoFields(mCurrentRow, true);
}

void TFormPrincipal::goToEntryRow()
{
    EditQrz->setFocus();
    commentCharsLeft = 38;
    showCommentCounter();
    CheckBoxRcv->setChecked(false);
    CheckBoxEnv->setChecked(false);
    Timer1->start();
    setCurrentRow(mTable->entryRow());
    sortPrgIndex(prgIndex);
    if (!prgIndex.empty()) {
        if (const auto next = EntryRules::nextPrg(prgIndex.back().prg))
            EditProg->setText(*next);
    }
}

void TFormPrincipal::sortLogTable(int column)
{
    if (mTable->qsoCount() == 0)
        return;
    const bool wasFirst = mCurrentRow == 1;
    mTable->sortByColumn(column);
    if (wasFirst) {
        syncViewToCurrentRow();
        return;
    }
    setCurrentRow(1);
}

// ---------------------------------------------------------------- search

void TFormPrincipal::searchFrom(int first, int last, int step)
{
    const QString text = EditQrz->text();
    for (int row = first; step > 0 ? row <= last : row >= last; row += step) {
        const QString qrz = mTable->cell(LogTable::ColQrz, row);
        if (qrz.isEmpty() || !EntryRules::prefixMatch(qrz, text))
            continue;
        setCurrentRow(row);
        searchRow = row;
        commentCharsLeft = 38 - int(mTable->cell(LogTable::ColComment, row).size());
        showCommentCounter();
        return;
    }
}

void TFormPrincipal::SpeedButton1Click()
{
    if (EditQrz->text().isEmpty()) {
        mDialogs.inform(this, kTitle, QStringLiteral("Introduce un Indicativo en la casilla QRZ."),
                        Dialogs::Icon::Error);
        return;
    }
    searchFrom(1, mTable->qsoCount(), 1);
}

void TFormPrincipal::SpeedButton2Click()
{
    if (!EditQrz->text().isEmpty())
        searchFrom(searchRow - 1, 1, -1);
}

void TFormPrincipal::SpeedButton3Click()
{
    if (!EditQrz->text().isEmpty())
        searchFrom(searchRow + 1, mTable->qsoCount(), 1);
}
