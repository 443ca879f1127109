// SPDX-License-Identifier: GPL-3.0-or-later
#include "TFormCluster.h"

#include "model/Clock.h"
#include "widgets/DialogSize.h"
#include "model/Dialogs.h"
#include "server/DbConnection.h"
#include "serverui/ClusterBoard.h"
#include "serverui/ClusterRules.h"
#include "model/LogSession.h"

#include <QComboBox>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Shows the announcements read from the community server in a grid and sends a new one for the
// shown log. runCommand() sets the busy cursor and calls prepare(), which opens the connection and
// fills the grid; exec() follows only on success, and showEvent() then sets the cursor back.
// ButtonEnviarClick() uses the same connection and checks the log name, the connection and the
// entry in that order before it sends. done() drops the connection and empties the grid, so the
// next showing needs a new prepare().
const QString kCaption = QStringLiteral("Clúster+Dex");
const QString kUnreachable =
    QStringLiteral("No se puede conectar al servidor. Comprueba su conexión a Internet o pruebe en unos instantes.");

} // namespace

TFormCluster::TFormCluster(QWidget *parent, Dialogs &dialogs, const Clock &clock, const ServerSettings &community,
                           const LogSession &session, MainCursor cursor)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint)
    , mDialogs(dialogs)
    , mClock(clock)
    , mCommunity(community)
    , mSession(session)
    , mCursor(cursor)
{
    setObjectName(QStringLiteral("TFormCluster"));
    setWindowTitle(QStringLiteral("*** Anunciar Activación ***"));
    setWindowModality(Qt::ApplicationModal);
    setFont(QFont(QStringLiteral("Tahoma"), 8));

    StringGridCluster = new QTableWidget(0, 6, this);
    StringGridCluster->setObjectName(QStringLiteral("StringGridCluster"));
    StringGridCluster->setMinimumSize(609, 142);
    StringGridCluster->setHorizontalHeaderLabels({QStringLiteral("id"), QStringLiteral("INDICATIVO"),
                                                  QStringLiteral("F - H (UTC)"), QStringLiteral("FREC."),
                                                  QStringLiteral("MODO"), QStringLiteral("COMENTARIO")});
    StringGridCluster->setColumnHidden(0, true);
    // Each column as designed, or as wide as its caption and its usual
    // values need in this font; the comment takes what is left.
    const int widths[] = {0, 70, 115, 45, 45, 326};
    const QString samples[] = {QString(), QStringLiteral("30KUX002/QRP"), QStringLiteral("2026/12/15-10:30:00"),
                               QStringLiteral("27555"), QStringLiteral("PSK125"), QString()};
    const QFontMetrics header = StringGridCluster->horizontalHeader()->fontMetrics();
    const QFontMetrics cells = StringGridCluster->fontMetrics();
    int used = 0;
    // Column 0 is hidden and column 5 takes the rest, so only columns 1 to 4 are measured and
    // added to used.
    for (int col = 1; col < 5; ++col) {
        const int caption = header.horizontalAdvance(StringGridCluster->horizontalHeaderItem(col)->text()) + 12;
        const int value = cells.horizontalAdvance(samples[col]) + 10;
        StringGridCluster->setColumnWidth(col, std::max({widths[col], caption, value}));
        used += StringGridCluster->columnWidth(col);
    }
    // With the designed widths used is 70 + 115 + 45 + 45 = 275, and the comment gets 609 - 2 -
    // 275 = 332 instead of its 326. If a larger font brings used to 300, only 307 would be left,
    // so the comment keeps 326 and the grid's minimum width grows to 300 + 326 + 2 = 628.
    StringGridCluster->setColumnWidth(5, std::max(widths[5], 609 - 2 - used));
    StringGridCluster->setMinimumWidth(used + StringGridCluster->columnWidth(5) + 2);
    StringGridCluster->verticalHeader()->hide();
    StringGridCluster->verticalHeader()->setDefaultSectionSize(18);
    StringGridCluster->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGridCluster->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGridCluster->setSelectionMode(QAbstractItemView::SingleSelection);
    // With no horizontal bar, a column beyond the right edge would be hard to reach; the minimum
    // width set above therefore covers all visible columns.
    StringGridCluster->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGridCluster->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    EditFrecuencia = new QLineEdit(this);
    EditFrecuencia->setObjectName(QStringLiteral("EditFrecuencia"));
    EditFrecuencia->setMinimumSize(std::max(80, DialogSize::textRoom(EditFrecuencia, QStringLiteral("FRECUENCIA"))), 24);
    EditFrecuencia->setMaxLength(5);
    // The validator admits digits but also an empty or short text, so ButtonEnviarClick() still
    // has to check the frequency through ClusterRules::checkEntry().
    EditFrecuencia->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), EditFrecuencia));
    EditFrecuencia->setToolTip(QStringLiteral("Introduce la frecuencia."));
    EditFrecuencia->setPlaceholderText(QStringLiteral("FRECUENCIA"));

    ComboBoxModo = new QComboBox(this);
    ComboBoxModo->setObjectName(QStringLiteral("ComboBoxModo"));
    DialogSize::atLeast(ComboBoxModo, QSize(80, 24));
    ComboBoxModo->setEditable(true);
    // An editable combo box would otherwise add the typed text to its list on Enter.
    ComboBoxModo->setInsertPolicy(QComboBox::NoInsert);
    ComboBoxModo->addItems(ClusterRules::modes());
    // The mode is taken as typed: completing "ssb" to "SSB" would pass a
    // mode the announcement refuses.
    ComboBoxModo->setCompleter(nullptr);
    // Adding items to an empty combo box selects the first one. That choice is undone here, so
    // that the placeholder shows and no mode is sent unless the user enters one.
    ComboBoxModo->setCurrentIndex(-1);
    ComboBoxModo->clearEditText();
    ComboBoxModo->setToolTip(QStringLiteral("Selecciona el modo."));
    ComboBoxModo->lineEdit()->setPlaceholderText(QStringLiteral("MODO"));

    EditComentario = new QLineEdit(this);
    EditComentario->setObjectName(QStringLiteral("EditComentario"));
    EditComentario->setMinimumSize(265, 24);
    EditComentario->setMaxLength(50);
    EditComentario->setToolTip(QStringLiteral("Introduce un comentario."));
    EditComentario->setPlaceholderText(QStringLiteral("COMENTARIO (Max. 50 caracteres)."));
    // Upper case as typed, the cursor kept where it was.
    connect(EditComentario, &QLineEdit::textEdited, this, [this](const QString &text) {
        const QString upper = text.toUpper();
        if (upper == text)
            return;
        // setText() moves the cursor to the end, so the position is saved first. It emits
        // textChanged but not textEdited, so this handler does not call itself.
        const int position = EditComentario->cursorPosition();
        // Upper case can be longer than the text typed: "ß" becomes "SS", so 50 characters with
        // one "ß" turn into 51 and are cut back to 50.
        EditComentario->setText(upper.left(EditComentario->maxLength()));
        EditComentario->setCursorPosition(position);
    });

    ButtonEnviar = new QPushButton(QStringLiteral("ENVIAR"), this);
    ButtonEnviar->setObjectName(QStringLiteral("ButtonEnviar"));
    DialogSize::atLeast(ButtonEnviar, QSize(78, 24));
    ButtonCerrar = new QPushButton(QStringLiteral("CERRAR"), this);
    ButtonCerrar->setObjectName(QStringLiteral("ButtonCerrar"));
    DialogSize::atLeast(ButtonCerrar, QSize(78, 24));
    // Without a default button, Enter in one of the fields neither sends the announcement nor
    // closes the window.
    for (QPushButton *button : {ButtonEnviar, ButtonCerrar})
        button->setAutoDefault(false);

    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    row->addWidget(EditFrecuencia);
    row->addWidget(ComboBoxModo);
    row->addWidget(EditComentario, 1);
    row->addSpacing(4);
    row->addWidget(ButtonEnviar);
    row->addWidget(ButtonCerrar);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 10);
    layout->setSpacing(12);
    layout->addWidget(StringGridCluster, 1);
    layout->addLayout(row);
    DialogSize::fixToContents(this, QSize(625, 196));

    // The Tab key moves between the two buttons only.
    for (QWidget *w : {static_cast<QWidget *>(StringGridCluster), static_cast<QWidget *>(EditFrecuencia),
                       static_cast<QWidget *>(ComboBoxModo), static_cast<QWidget *>(EditComentario)})
        w->setFocusPolicy(Qt::ClickFocus);
    setTabOrder(ButtonEnviar, ButtonCerrar);

    connect(ButtonEnviar, &QPushButton::clicked, this, &TFormCluster::ButtonEnviarClick);
    connect(ButtonCerrar, &QPushButton::clicked, this, &TFormCluster::ButtonCerrarClick);
}

TFormCluster::~TFormCluster() = default;

DbConnection &TFormCluster::connection()
{
    // Made on first use, and made anew after prepare() has failed or done() has reset it.
    if (!mDb)
        mDb = std::make_unique<DbConnection>(mCommunity, QStringLiteral("TFormCluster"));
    return *mDb;
}

void TFormCluster::runCommand()
{
    mCursor.busy();
    if (prepare())
        exec();
}

bool TFormCluster::prepare()
{
    DbConnection &db = connection();
    std::optional<std::vector<ClusterBoard::Announcement>> rows;
    // rows stays empty when opening fails and also when reading fails, so one branch below handles
    // both.
    if (db.open())
        rows = ClusterBoard::read(db);
    if (!rows) {
        // The window is not shown on this path, so neither done() drops the connection nor
        // showEvent() restores the cursor; both are done here. db refers to the destroyed object
        // from now on and must not be used.
        mDb.reset();
        reportUnreachable();
        mCursor.normal();
        return false;
    }
    StringGridCluster->clearContents();
    // The rows have to exist before setItem() can fill them. An empty result is no failure: the
    // grid then has no rows and the window still opens.
    StringGridCluster->setRowCount(int(rows->size()));
    for (int r = 0; r < int(rows->size()); ++r) {
        const ClusterBoard::Announcement &a = (*rows)[size_t(r)];
        // Same order as the header captions, with the id in the hidden column 0. The grid takes
        // ownership of the items made below.
        const QString cells[] = {a.id, a.de, a.fecha, a.qrg, a.modo, a.comentario};
        for (int col = 0; col < 6; ++col)
            StringGridCluster->setItem(r, col, new QTableWidgetItem(cells[col]));
    }
    return true;
}

void TFormCluster::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Ends the busy cursor set in runCommand(), which so lasts until the window appears.
    mCursor.normal();
}

void TFormCluster::reportUnreachable()
{
    mDialogs.inform(this, QStringLiteral("Error de conexión"), kUnreachable, Dialogs::Icon::Error);
}

void TFormCluster::inform(const QString &text, bool error)
{
    mDialogs.inform(this, kCaption, text, error ? Dialogs::Icon::Error : Dialogs::Icon::Information);
}

void TFormCluster::ButtonEnviarClick()
{
    const QString logName = mSession.logName();
    // The division comes from the log's name and later picks the image. A name that yields none is
    // refused before the connection is touched.
    const std::optional<QString> division = ClusterRules::divisionOfLogName(logName);
    if (!division) {
        inform(QStringLiteral("El nombre del LOG no es correcto."), true);
        return;
    }
    DbConnection &db = connection();
    if (!db.open()) {
        reportUnreachable();
        return;
    }
    const QString frequency = EditFrecuencia->text();
    const QString mode = ComboBoxModo->currentText();
    // Each refusal returns with the fields still filled and the window open, so the user can
    // correct the entry and send again.
    switch (ClusterRules::checkEntry(frequency, mode)) {
    case ClusterRules::EntryProblem::BlankFrequencyOrBadMode:
        inform(QStringLiteral("No se pueden enviar los datos. Frecuencia no debe estar en blanco y Modo debe "
                              "contener uno válido."),
               true);
        return;
    case ClusterRules::EntryProblem::IncompleteFrequency:
        inform(QStringLiteral("No se pueden enviar los datos. Frecuencia incompleta."), true);
        return;
    case ClusterRules::EntryProblem::None:
        break;
    }

    ClusterBoard::Announcement announcement;
    announcement.de = logName;
    // The time is taken at sending, in UTC as the grid's header says, and from the Clock passed to
    // the constructor rather than from the system directly.
    announcement.fecha = ClusterRules::timeText(mClock.utcNow());
    announcement.qrg = frequency;
    announcement.modo = mode;
    announcement.comentario = EditComentario->text();
    announcement.imagen = ClusterRules::imageName(*division);
    // Any result but Sent shows the connection's error text and leaves the window open with the
    // entry kept. db is still alive here, because only done() and a failed prepare() reset it.
    if (ClusterBoard::send(db, ServerCaller::of(mSession), announcement) != ClusterBoard::SendResult::Sent) {
        mDialogs.inform(this, QStringLiteral("Quirvo+Dex"), db.errorText(), Dialogs::Icon::Error);
        return;
    }
    inform(QStringLiteral("Datos enviados correctamente."), false);
    EditFrecuencia->clear();
    EditComentario->clear();
    ComboBoxModo->setCurrentIndex(-1);
    ComboBoxModo->clearEditText();
    // Ends in done(), which empties the grid; the announcement just sent is not added to it here.
    accept();
}

void TFormCluster::ButtonCerrarClick()
{
    reject();
}

void TFormCluster::done(int result)
{
    // accept() and reject() both come through here, so the connection is dropped whether or not
    // something was sent.
    mDb.reset();
    StringGridCluster->clearContents();
    StringGridCluster->setRowCount(0);
    EditFrecuencia->clear();
    EditComentario->clear();
    QDialog::done(result);
}
