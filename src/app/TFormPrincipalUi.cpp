// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's widgets, menu and timers, as the window is built.
#include "TFormPrincipal.h"

#include "divisions/DivisionTable.h"
#include "model/EntryForm.h"
#include "model/EntryRules.h"
#include "model/LengthValidator.h"
#include "model/LogTable.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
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

#include <optional>

using CommandStates::Command;
using EntryRules::Field;

namespace {

QLabel *captionLabel(QWidget *parent, const QString &text, int x, int y, int w = 120)
{
    auto *label = new QLabel(text, parent);
    label->setGeometry(x, y, w, 14);
    return label;
}

} // namespace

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
    // The table is one stop of the Tab order: Tab leaves it instead of
    // walking its cells, each of which would load its row. The frame shows
    // when it holds the focus.
    Tabla->setTabKeyNavigation(false);
    Tabla->setStyleSheet(QStringLiteral("QTableView:focus { border: 2px solid #1c5fb8; }"));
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
    ButtonAgregar->setAutoDefault(false);
    connect(ButtonAgregar, &QPushButton::clicked, this, &TFormPrincipal::ButtonAgregarClick);

    // Bottom row.
    const int bottom = 86;
    EditProg = makeEdit("EditProg", QStringLiteral("PRG:"), 8, bottom, 34, 3, Field::Prg,
                        QStringLiteral("Número progresivo."));
    EditProg->setText(EntryRules::firstPrg);
    EditQrz = makeEdit("EditQrz", QStringLiteral("QRZ:"), 46, bottom, 86, 10, Field::Qrz,
        QStringLiteral("Indicativo del interlocutor sin puntos y sin guiones (Ejemplo: ***KUX***)."));
    EditQra = makeEdit("EditQra", QStringLiteral("QRA:"), 136, bottom, 82, 10, Field::Free,
                       QStringLiteral("Nombre personal del interlocutor."));
    EditFecha = makeEdit("EditFecha", QStringLiteral("FECHA:"), 222, bottom, 74, 10, Field::Date,
                         QStringLiteral("Fecha del contacto."));
    EditFecha->setPlaceholderText(EntryRules::datePlaceholder);
    EditHora = makeEdit("EditHora", QStringLiteral("HORA:"), 300, bottom, 42, 5, Field::Time,
                        QStringLiteral("Hora del contacto."));
    EditHora->setPlaceholderText(EntryRules::timePlaceholder);
    EditQrg = makeEdit("EditQrg", QStringLiteral("QRG:"), 346, bottom, 46, 5, Field::Qrg,
                       QStringLiteral("Frecuencia del contacto sin decimal (Ejemplo: 27555)."));
    EditQrg->setText(EntryRules::defaultQrg);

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
    EditSeñal->setText(EntryRules::defaultQsa);

    ButtonInicio = new QToolButton(group);
    ButtonInicio->setObjectName(QStringLiteral("ButtonInicio"));
    ButtonInicio->setGeometry(538, bottom - 4, 36, 27);
    ButtonInicio->setArrowType(Qt::UpArrow);
    ButtonInicio->setToolTip(QStringLiteral("Ir a la primera fila."));
    connect(ButtonInicio, &QToolButton::clicked, this, &TFormPrincipal::goToFirstRow);
    ButtonFin = new QToolButton(group);
    ButtonFin->setObjectName(QStringLiteral("ButtonFin"));
    ButtonFin->setGeometry(580, bottom - 4, 36, 27);
    ButtonFin->setArrowType(Qt::DownArrow);
    ButtonFin->setToolTip(QStringLiteral("Ir a la última fila para introducir datos."));
    connect(ButtonFin, &QToolButton::clicked, this, &TFormPrincipal::goToEntryRow);

    // The log name label follows the log name field.
    connect(EditActivacion, &QLineEdit::textChanged, &mSession, &LogSession::setLogName);


    mEntry = std::make_unique<EntryForm>(EntryForm::Widgets{EditActivacion, EditActivador, EditProg, EditQrz, EditQra,
                                                            EditFecha, EditHora, EditQrg, ComboBoxModo, EditSeñal,
                                                            CheckBoxRcv, CheckBoxEnv, EditComentario});
    mCommandControls[size_t(Command::ButtonAgregar)] = ButtonAgregar;
    mCommandControls[size_t(Command::ButtonInicio)] = ButtonInicio;
    mCommandControls[size_t(Command::ButtonFin)] = ButtonFin;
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
        button->setFocusPolicy(Qt::TabFocus);
        return button;
    };
    SpeedButton1 = makeSearchButton("SpeedButton1", QStringLiteral("BUSCAR"), 9,
                                    QStringLiteral("Busca el contenido de la casilla QRZ."));
    SpeedButton2 = makeSearchButton("SpeedButton2", QStringLiteral("SUBIR"), 72, QStringLiteral("Resultado anterior."));
    SpeedButton3 = makeSearchButton("SpeedButton3", QStringLiteral("BAJAR"), 135, QStringLiteral("Resultado siguiente."));
    for (QPushButton *button : {SpeedButton1, SpeedButton2, SpeedButton3})
        button->installEventFilter(this);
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
    const QStringList initial = {LogSession::noLogName, LogSession::noCreator, QStringLiteral("0"),
                                 QStringLiteral("0"), QStringLiteral("NO")};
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

    GroupBoxServidor = new QGroupBox(QStringLiteral("SERVIDOR"), content);
    GroupBoxServidor->setObjectName(QStringLiteral("GroupBoxServidor"));
    GroupBoxServidor->setGeometry(849, 404, 193, 50);
    ButtonEnviar = new QPushButton(QStringLiteral("ENVIAR"), GroupBoxServidor);
    ButtonEnviar->setObjectName(QStringLiteral("ButtonEnviar"));
    ButtonEnviar->setGeometry(8, 18, 70, 25);
    LabelEnlace = new QLabel(GroupBoxServidor);
    LabelEnlace->setObjectName(QStringLiteral("LabelEnlace"));
    LabelEnlace->setGeometry(86, 22, 100, 16);
    GroupBoxServidor->hide();

    // QSOs that wait for the link to reach the servers; shown only then.
    LabelEnEspera = new QLabel(this);
    LabelEnEspera->setObjectName(QStringLiteral("LabelEnEspera"));
    LabelEnEspera->setTextFormat(Qt::PlainText);
    statusBar()->addPermanentWidget(LabelEnEspera);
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
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void TFormPrincipal::buildMenu()
{
    // Enabled and visible states come from the session (applyCommandStates).
    auto add = [this](QMenu *menu, const char *name, const QString &text, const QKeySequence &key,
                      std::optional<Command> command = std::nullopt) {
        auto *action = menu->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
        mMenuActions.append(action);
        if (command)
            mCommandControls[size_t(*command)] = action;
        return action;
    };
    auto addMenu = [this](QMenu *parent, const char *name, const QString &text, Command command) {
        QMenu *menu = parent->addMenu(text);
        menu->setObjectName(QString::fromLatin1(name));
        mCommandControls[size_t(command)] = menu;
        return menu;
    };

    MenuArchivo = menuBar()->addMenu(QStringLiteral("Archivo"));
    MenuArchivo->setObjectName(QStringLiteral("MenuArchivo"));
    ActionNuevo = add(MenuArchivo, "ActionNuevo", QStringLiteral("Nuevo"), QKeySequence(Qt::CTRL | Qt::Key_N),
                      Command::Nuevo);
    ActionAbrir = add(MenuArchivo, "ActionAbrir", QStringLiteral("Abrir..."), QKeySequence(Qt::CTRL | Qt::Key_A),
                      Command::Abrir);
    ActionUnir = add(MenuArchivo, "ActionUnir", QStringLiteral("Unir..."), QKeySequence(Qt::CTRL | Qt::Key_O),
                     Command::Unir);
    ActionGuardar = add(MenuArchivo, "ActionGuardar", QStringLiteral("Guardar"), QKeySequence(Qt::CTRL | Qt::Key_G),
                        Command::Guardar);
    ActionGuardarComo = add(MenuArchivo, "ActionGuardarComo", QStringLiteral("Guardar Como..."),
                            QKeySequence(Qt::CTRL | Qt::Key_H), Command::GuardarComo);
    MenuArchivo->addSeparator();
    MenuExportarImportar = addMenu(MenuArchivo, "MenuExportarImportar", QStringLiteral("Exportar/Importar..."),
                                   Command::ExportarImportar);
    ActionCambiarNombre = add(MenuExportarImportar, "ActionCambiarNombre", QStringLiteral("Cambiar Nombre"),
                              QKeySequence(Qt::CTRL | Qt::Key_E), Command::CambiarNombre);
    ActionCambiarActivador = add(MenuExportarImportar, "ActionCambiarActivador", QStringLiteral("Cambiar Activador"),
                                 QKeySequence(Qt::CTRL | Qt::Key_Q), Command::CambiarActivador);
    ActionExportarAdif = add(MenuExportarImportar, "ActionExportarAdif", QStringLiteral("Exportar ADIF"),
                             QKeySequence(Qt::CTRL | Qt::Key_W), Command::ExportarAdif);
    ActionImportarAdif = add(MenuExportarImportar, "ActionImportarAdif", QStringLiteral("Importar ADIF"),
                             QKeySequence(Qt::CTRL | Qt::Key_X), Command::ImportarAdif);
    ActionUnirAdif = add(MenuExportarImportar, "ActionUnirAdif", QStringLiteral("Unir ADIF"),
                         QKeySequence(Qt::CTRL | Qt::Key_Y), Command::UnirAdif);
    MenuExportarImportar->addSeparator();
    ActionExportarCabrillo = add(MenuExportarImportar, "ActionExportarCabrillo", QStringLiteral("Exportar CABRILLO"),
                                 QKeySequence(Qt::CTRL | Qt::Key_L), Command::ExportarCabrillo);
    MenuArchivo->addSeparator();
    ActionImprimir = add(MenuArchivo, "ActionImprimir", QStringLiteral("Imprimir..."),
                         QKeySequence(Qt::CTRL | Qt::Key_I), Command::Imprimir);
    MenuArchivo->addSeparator();
    ActionCerrar = add(MenuArchivo, "ActionCerrar", QStringLiteral("Cerrar"), QKeySequence(Qt::CTRL | Qt::Key_F4),
                       Command::Cerrar);

    MenuTabla = menuBar()->addMenu(QStringLiteral("Tabla"));
    MenuTabla->setObjectName(QStringLiteral("MenuTabla"));
    MenuOrdenarPor = addMenu(MenuTabla, "MenuOrdenarPor", QStringLiteral("Ordenar Por..."), Command::OrdenarPor);
    MenuOrdenarPor->menuAction()->setToolTip(QStringLiteral("Ordena la Tabla."));
    ActionOrdenarActivador = add(MenuOrdenarPor, "ActionOrdenarActivador", QStringLiteral("Activador"), QKeySequence(Qt::Key_F2));
    ActionOrdenarActivador->setToolTip(QStringLiteral("Ordena la Tabla por Actiavador."));
    ActionOrdenarPrg = add(MenuOrdenarPor, "ActionOrdenarPrg", QStringLiteral("Prg."), QKeySequence(Qt::Key_F3));
    ActionOrdenarPrg->setToolTip(QStringLiteral("Ordena la Tabla por Progresivo."));
    ActionOrdenarQrz = add(MenuOrdenarPor, "ActionOrdenarQrz", QStringLiteral("Qrz"), QKeySequence(Qt::Key_F4));
    ActionOrdenarQrz->setToolTip(QStringLiteral("Ordena la Tabla por Qrz."));
    MenuTabla->addSeparator();
    // The desktop's other undo keys: Ctrl+Z shows the about box.
    ActionDeshacer = add(MenuTabla, "ActionDeshacer", QStringLiteral("Deshacer"), QKeySequence(Qt::ALT | Qt::Key_Backspace));
    ActionDeshacer->setToolTip(QStringLiteral("Deshace el último cambio de la Tabla."));
    ActionRehacer = add(MenuTabla, "ActionRehacer", QStringLiteral("Rehacer"),
                        QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_Backspace));
    ActionRehacer->setToolTip(QStringLiteral("Vuelve a hacer el cambio deshecho."));
    ActionBorrarQso = add(MenuTabla, "ActionBorrarQso", QStringLiteral("Borrar QSO"), QKeySequence());
    ActionBorrarQso->setToolTip(QStringLiteral("Borra de la Tabla el QSO seleccionado."));

    MenuServidor = menuBar()->addMenu(QStringLiteral("Servidor"));
    MenuServidor->setObjectName(QStringLiteral("MenuServidor"));
    ActionConectar = add(MenuServidor, "ActionConectar", QStringLiteral("Conectar"), QKeySequence(Qt::Key_F10),
                         Command::Conectar);
    ActionDesconectar = add(MenuServidor, "ActionDesconectar", QStringLiteral("Desconectar"),
                            QKeySequence(Qt::Key_F11), Command::Desconectar);
    MenuServidor->addSeparator();
    ActionAnunciar = add(MenuServidor, "ActionAnunciar", QStringLiteral("Anunciar Activación"),
                         QKeySequence(Qt::Key_F12), Command::AnunciarActivacion);
    ActionEnviarTabla = add(MenuServidor, "ActionEnviarTabla", QStringLiteral("Enviar Tabla"),
                            QKeySequence(Qt::Key_F7), Command::EnviarTabla);
    ActionBorrarTabla = add(MenuServidor, "ActionBorrarTabla", QStringLiteral("Borrar Tabla"),
                            QKeySequence(Qt::CTRL | Qt::Key_B), Command::BorrarTabla);
    MenuServidor->addSeparator();
    ActionImportarLog = add(MenuServidor, "ActionImportarLog", QStringLiteral("Importar Log"),
                            QKeySequence(Qt::CTRL | Qt::Key_T), Command::ImportarLog);
    ActionUsuarios = add(MenuServidor, "ActionUsuarios", QStringLiteral("Usuarios"),
                         QKeySequence(Qt::CTRL | Qt::Key_U), Command::Usuarios);

    MenuAyuda = menuBar()->addMenu(QStringLiteral("Ayuda"));
    MenuAyuda->setObjectName(QStringLiteral("MenuAyuda"));
    ActionTablaDivisiones = add(MenuAyuda, "ActionTablaDivisiones", QStringLiteral(" Tabla Divisiones"),
                                QKeySequence(Qt::Key_F5), Command::TablaDivisiones);
    ActionTablaFrecuencias = add(MenuAyuda, "ActionTablaFrecuencias", QStringLiteral("Tabla Frecuencias"),
                                 QKeySequence(Qt::Key_F6), Command::TablaFrecuencias);
    ActionAyuda = add(MenuAyuda, "ActionAyuda", QStringLiteral("Ayuda"), QKeySequence(Qt::Key_F1), Command::Ayuda);
    ActionAbout = add(MenuAyuda, "ActionAbout", QStringLiteral("About..."), QKeySequence(Qt::CTRL | Qt::Key_Z),
                      Command::About);

    // The QRZ search by keyboard, on keys no menu command uses.
    auto addKey = [this](const char *name, const QString &text, const QKeySequence &key) {
        auto *action = new QAction(text, this);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
        return action;
    };
    ActionBuscar = addKey("ActionBuscar", QStringLiteral("BUSCAR"), QKeySequence(Qt::CTRL | Qt::Key_F));
    ActionSubir = addKey("ActionSubir", QStringLiteral("SUBIR"), QKeySequence(Qt::Key_F8));
    ActionBajar = addKey("ActionBajar", QStringLiteral("BAJAR"), QKeySequence(Qt::Key_F9));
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
