// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "divisions/DivisionTable.h"
#include "model/CommandStates.h"
#include "model/EntryRow.h"
#include "model/LogDocument.h"
#include "model/LogSession.h"
#include "model/LogTable.h"
#include "model/LogWindow.h"
#include "model/PrgIndex.h"

#include <QMainWindow>
#include <QString>

#include <memory>
#include <optional>

class AdifCommands;
class AppSettings;
class CabrilloWizard;
class Clock;
class Dialogs;
class DocumentCommands;
class EntryForm;
struct EntryFields;
class LogFileCommands;
class LogPrinter;
class ServerCommands;
class TFormActivador;
class TFormEstadisticas;
class TFormNuevo;
class WidgetLongWork;
class QAction;
class QBoxLayout;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStatusBar;
class QTableView;
class QTimer;
class QToolButton;

// The main window: shows the log table, the entry fields and the session,
// and runs the commands. The program state is the session's; the window
// only shows it and derives the states of its commands from it.
class TFormPrincipal : public QMainWindow, public LogWindow
{
    Q_OBJECT
public:
    TFormPrincipal(AppSettings &settings, Dialogs &dialogs, Clock &clock,
                   const QString &startupFile = QString(), QWidget *parent = nullptr);
    ~TFormPrincipal() override;

    LogDocument &document() { return mDocument; }
    LogSession &session() { return mSession; }
    const LogSession &session() const { return mSession; }
    LogTable *logTable() const { return mTable; }
    EntryForm &entryForm() override { return *mEntry; }
    // The row the entry fields belong to and what Enter, Esc and the
    // searches do with it.
    EntryRow &entryRow() { return *mRow; }
    PrgIndex &prgIndex() { return mPrgIndex; }
    DivisionTable divisionTable;

    // ---- Named operations (the log's own are the document's)
    void addOrUpdateQso();
    void clearLogTable();
    void computeNextPrg();
    void selectRow();
    void goToFirstRow();
    void goToEntryRow();
    void sortLogTable(int column) override;
    void recountDivisions();
    // "Borrar QSO": the current QSO row, after a question naming it.
    void deleteCurrentQso();
    // Only while a log is shown; false when a log with QSOs could not be
    // saved.
    bool leaveCurrentLog() override;
    bool keepUnfiledQsos() override;
    // Saves the shown log to its file, or asks for one; false when the
    // file dialog was cancelled or the write failed.
    bool saveLog() override;

    // The current row of the log table (log numbering: 1 = first QSO).
    int currentRow() const { return mRow->currentRow(); }
    // Makes row current; runs selectRow only when the row changes.
    void setCurrentRow(int row);
    // A click on row: selectRow runs even when the row is already current.
    void clickRow(int row);
    // Keeps the table's selection on the current row after the table was
    // replaced; runs nothing.
    void syncViewToCurrentRow();

    Dialogs &dialogs() const { return mDialogs; }
    AppSettings &settings() const { return mSettings; }
    bool renameMode() const { return mRow->renameMode(); }
    void enterRenameMode();
    void leaveRenameMode();

    // The states of the commands as the session and the table stand.
    CommandStates::States commandStates() const;

    LogFileCommands *logFiles() const { return mLogFiles.get(); }
    TFormNuevo *formNuevo() const;
    TFormActivador *formActivador() const;
    DocumentCommands *documents() const { return mDocuments.get(); }
    AdifCommands *adif() const { return mAdif.get(); }
    CabrilloWizard *cabrillo() const { return mCabrillo; }
    LogPrinter *printer() const { return mPrinter.get(); }
    ServerCommands *server() const { return mServer.get(); }
    // "Estadísticas", made when first asked for.
    TFormEstadisticas *estadisticas();
    // How the reading and writing of files wait: on a thread, with the
    // window painting and the keys typed meanwhile kept.
    WidgetLongWork &longWork() const { return *mLongWork; }

    // ---- LogWindow
    QWidget *widget() override { return this; }
    void selectEntryRow() override;
    void startEntryClock() override;
    void startQslFill() override;
    void stopQslFill() override;
    void disconnectFromServers() override;
    void showUploadProgress() override;
    void closeUploadProgress() override;
    // Uploads the log and waits for the upload to end.
    void uploadLogAndWait() override;
    void closeWindow() override { close(); }
    void showStatus(const QString &text) override;
    // A character a field refused, told in the status line for a few
    // seconds without taking the focus.
    void showRefusal(const QString &text);
    // Says plainly, beside the fields and by the colour of the entry group,
    // when the fields show a stored QSO that Enter would change.
    void showEditingState();
    // Tells, without a box and without holding the store, when the call in
    // the QRZ field is logged already.
    void showDuplicate();
    static constexpr int kRefusalShownMs = 6000;

    // ---- Controls
    QTableView *Tabla = nullptr;
    QLineEdit *EditActivacion = nullptr;
    QLineEdit *EditActivador = nullptr;
    QLineEdit *EditComentario = nullptr;
    QLineEdit *EditProg = nullptr;
    QLineEdit *EditQrz = nullptr;
    QLineEdit *EditQra = nullptr;
    QLineEdit *EditFecha = nullptr;
    QLineEdit *EditHora = nullptr;
    QLineEdit *EditQrg = nullptr;
    QComboBox *ComboBoxModo = nullptr;
    QLineEdit *EditSeñal = nullptr;
    QCheckBox *CheckBoxRcv = nullptr;
    QCheckBox *CheckBoxEnv = nullptr;
    QLabel *LabelCaracteres = nullptr;
    QPushButton *ButtonAgregar = nullptr;
    QToolButton *ButtonInicio = nullptr;
    QToolButton *ButtonFin = nullptr;
    QPushButton *SpeedButton1 = nullptr; // "BUSCAR"
    QPushButton *SpeedButton2 = nullptr; // "SUBIR"
    QPushButton *SpeedButton3 = nullptr; // "BAJAR"
    QLineEdit *Edit12 = nullptr;         // the division box
    QLabel *LabelDivisionNueva = nullptr; // "¡División nueva!" while a call of a division not worked is typed
    QLabel *LabelActn = nullptr;
    QLabel *LabelActivador1n = nullptr;
    QLabel *LabelQsosn = nullptr;
    QLabel *LabelDivisionesn = nullptr;
    QLabel *LabelConectadon = nullptr;
    QGroupBox *GroupBoxServidor = nullptr;
    QPushButton *ButtonEnviar = nullptr;
    QLabel *LabelEnlace = nullptr;       // shows linkIndicator
    QLabel *LabelEnEspera = nullptr;     // shows waitingQsos
    QLabel *LabelEditando = nullptr;     // "Editando QSO 005" while the fields show a stored QSO
    QLabel *LabelDuplicado = nullptr;    // the call typed is logged already: when, and how often
    QGroupBox *GroupBoxDatosQso = nullptr;

    QTimer *Timer1 = nullptr; // entry clock, 200 ms
    QTimer *Timer2 = nullptr; // connection monitor, 60 s
    QTimer *Timer3 = nullptr; // cursor back to normal after a document command, 5 s
    QTimer *Timer4 = nullptr; // utcTimeText, 1 s
    QTimer *Timer5 = nullptr; // QSL fill after an ADIF import, 200 ms

    // ---- Menu
    QMenu *MenuArchivo = nullptr;
    QMenu *MenuExportarImportar = nullptr;
    QMenu *MenuTabla = nullptr;
    QMenu *MenuOrdenarPor = nullptr;
    QMenu *MenuServidor = nullptr;
    QMenu *MenuAyuda = nullptr;
    QAction *ActionNuevo = nullptr;
    QAction *ActionAbrir = nullptr;
    QAction *ActionUnir = nullptr;
    QAction *ActionGuardar = nullptr;
    QAction *ActionGuardarComo = nullptr;
    QAction *ActionCambiarNombre = nullptr;
    QAction *ActionCambiarActivador = nullptr;
    QAction *ActionExportarAdif = nullptr;
    QAction *ActionImportarAdif = nullptr;
    QAction *ActionUnirAdif = nullptr;
    QAction *ActionExportarCabrillo = nullptr;
    QAction *ActionImprimir = nullptr;
    QAction *ActionCerrar = nullptr;
    QAction *ActionOrdenarActivador = nullptr;
    QAction *ActionOrdenarPrg = nullptr;
    QAction *ActionOrdenarQrz = nullptr;
    QAction *ActionDeshacer = nullptr;
    QAction *ActionRehacer = nullptr;
    QAction *ActionBorrarQso = nullptr;
    QAction *ActionEstadisticas = nullptr;
    QAction *ActionConectar = nullptr;
    QAction *ActionDesconectar = nullptr;
    QAction *ActionAnunciar = nullptr;
    QAction *ActionEnviarTabla = nullptr;
    QAction *ActionBorrarTabla = nullptr;
    QAction *ActionImportarLog = nullptr;
    QAction *ActionUsuarios = nullptr;
    QAction *ActionTablaDivisiones = nullptr;
    QAction *ActionTablaFrecuencias = nullptr;
    QAction *ActionAyuda = nullptr;
    QAction *ActionAbout = nullptr;
    // The keys of the QRZ search (not in the menu): "BUSCAR", "SUBIR", "BAJAR".
    QAction *ActionBuscar = nullptr;
    QAction *ActionSubir = nullptr;
    QAction *ActionBajar = nullptr;

    // ---- Event handlers
    void ButtonAgregarClick();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void Timer1Timer();
    void Timer3Timer();
    void Timer4Timer();
    void Timer5Timer();
    void EditProgExit();
    void EditFechaExit();
    void EditHoraExit();
    void ComboBoxModoSelect(int index);
    void runCommandCode();
    void ActionNuevoClick();
    void ActionDesconectarClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // The property that tells an entry field's character set.
    static constexpr const char *kFieldProperty = "qdField";

    // The table above the band of groups, in a scroll area that shows
    // scroll bars only when the window is smaller than the groups.
    void buildContent();
    void buildTable(QWidget *content);
    void buildEntryGroup(QWidget *content, QBoxLayout *band);
    void buildSideGroups(QWidget *content, QBoxLayout *band);
    // The side groups beside DATOS QSO where the content is wide enough for
    // both, else under it, so that no group needs scrolling sideways.
    void arrangeGroups();
    // The size and place of the last run, or the designed size centred,
    // always within a screen.
    void placeWindow();
    // Once the frame is known: a title bar that does not fit the screen
    // brings the window back onto it.
    void keepOnScreen();
    // False when the settings file could not be saved (mSettings.problem()).
    bool saveWindowPlace();
    // A click on the caption of a sortable column runs the menu's sort.
    void headerClicked(int column);
    void buildMenu();
    // "Deshacer", "Rehacer" and "Borrar QSO" follow the history and the
    // current row.
    void showHistoryCommands();
    void stepHistory(bool forward);
    void setEntryTabOrder();
    void buildTimers();
    void loadDivisionTable();
    void createWindows();
    void connectCommands();

    // The labels show the session; the commands take the states it implies.
    void showSession();
    void applyCommandStates();
    bool isEnabled(CommandStates::Command command) const;

    // While connected with unsent changes: asks whether to upload the log
    // first, with the progress window shown; true when the user said yes.
    bool askUploadUnsent();
    // The entry row's current row shown in the table.
    void showCurrentRow(int row, bool scroll);
    void showRenameMode(bool on);
    void runSearch(EntryRow::Search (EntryRow::*search)());

    void onViewCurrentRowChanged(int modelRow);
    void onViewClicked(int modelRow);
    bool handleFieldKeyPress(QObject *watched, QKeyEvent *event);
    // The entry field that receives what is typed into watched (the mode
    // list types into its line), or null.
    QLineEdit *entryEdit(QObject *watched) const;
    // Text pasted or dropped into an entry field goes through the field's
    // filter as typed keys do: no box, refused characters left out, upper
    // case, cut to the room the field has.
    void insertFiltered(QLineEdit *edit, const QString &text);
    void showFieldMenu(QLineEdit *edit, const QPoint &globalPos);
    void commentKeyDown(QKeyEvent *event);
    void commentKeyUp(QKeyEvent *event);
    // The code "64": every QSO removed.
    void emptyLog();

    AppSettings &mSettings;
    Dialogs &mDialogs;
    Clock &mClock;
    QString mStartupFile;
    LogDocument mDocument;
    LogSession &mSession;
    LogTable *mTable = nullptr;
    PrgIndex &mPrgIndex;
    std::unique_ptr<EntryForm> mEntry;
    EntryRow *mRow = nullptr;
    QBoxLayout *mBand = nullptr;
    QWidget *mEntryGroup = nullptr;
    QWidget *mSideGroups = nullptr;
    bool mSyncingView = false;
    int mPendingClickRow = -1;
    bool mFirstShow = true;
    std::unique_ptr<WidgetLongWork> mLongWork;
    std::unique_ptr<LogFileCommands> mLogFiles;
    std::unique_ptr<DocumentCommands> mDocuments;
    std::unique_ptr<AdifCommands> mAdif;
    std::unique_ptr<LogPrinter> mPrinter;
    std::unique_ptr<ServerCommands> mServer;
    CabrilloWizard *mCabrillo = nullptr;
    TFormEstadisticas *mEstadisticas = nullptr;
    QList<QAction *> mMenuActions;
    // The control each command's state is applied to.
    std::array<QObject *, CommandStates::commandCount> mCommandControls{};
    // What applyCommandStates last set, so that an unchanged state sets nothing.
    std::optional<CommandStates::States> mAppliedStates;
};
