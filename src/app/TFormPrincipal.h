#pragma once

#include "model/EntryRules.h"
#include "model/LogTable.h"
#include "divisions/DivisionTable.h"

#include <QMainWindow>
#include <QString>

#include <memory>
#include <vector>

class AdifCommands;
class AppSettings;
class CabrilloWizard;
class LogPrinter;
class DocumentCommands;
class LogFileCommands;
class TFormActivador;
class TFormNuevo;
class Clock;
class Dialogs;
class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;
class QTimer;
class QToolButton;

// The main window: the log table, the entry fields and all program state.
class TFormPrincipal : public QMainWindow
{
    Q_OBJECT
public:
    TFormPrincipal(AppSettings &settings, Dialogs &dialogs, Clock &clock,
                   const QString &startupFile = QString(), QWidget *parent = nullptr);
    ~TFormPrincipal() override;

    // The 18 modes of the mode list, in their order.
    static const QStringList &modes();

    // One entry of prgIndex: the values of a QSO that the next QSO follows.
    struct PrgEntry {
        QString prg, date, time, qrg, mode;
    };

    // ---- Main-window state ----
    bool logLoaded = false;
    bool hasFile = false;
    QString currentFileName;
    bool unsentChanges = false;
    int commentCharsLeft = 38;
    int searchRow = 0;
    QString utcTimeText;
    bool mergeStarted = false;
    bool mergeUnderway = false;
    bool foreignAdifLoaded = false;

    // Login state; the placeholders match no value a login gives.
    bool sessionOpen = false;
    QString connected = QStringLiteral("NO");
    QString sessionServer = QStringLiteral("-");
    QString sessionCallSign = QStringLiteral("-");
    QString sessionUser = QStringLiteral("-");
    QString sessionUserName = QStringLiteral("-");
    QString sessionGroupId = QStringLiteral("-");
    QString uploadMode = QStringLiteral("-");
    QString linkIndicator = QStringLiteral("-");

    std::vector<PrgEntry> prgIndex;
    DivisionTable divisionTable;

    // ---- Named operations ----
    void addOrUpdateQso();
    void clearLogTable();
    void computeNextPrg();
    void selectRow();
    void goToFirstRow();
    void goToEntryRow();
    void sortLogTable(int column);
    void recountDivisions();
    void leaveCurrentLog();
    // prgIndex from the QSO rows in table order, not sorted.
    void rebuildPrgIndex();

    // The current row of the log table (log numbering: 1 = first QSO).
    int currentRow() const { return mCurrentRow; }
    // Makes row current; runs selectRow only when the row changes.
    void setCurrentRow(int row);
    // A click on row: selectRow runs even when the row is already current.
    void clickRow(int row);

    LogTable *logTable() const { return mTable; }
    Dialogs &dialogs() const { return mDialogs; }
    AppSettings &settings() const { return mSettings; }
    bool renameMode() const { return mRenameMode; }
    void enterRenameMode();
    // Keeps the table's selection on the current row after the table was
    // replaced; runs nothing.
    void syncViewToCurrentRow();

    LogFileCommands *logFiles() const { return mLogFiles.get(); }
    TFormNuevo *formNuevo() const { return mFormNuevo; }
    TFormActivador *formActivador() const { return mFormActivador; }
    DocumentCommands *documents() const { return mDocuments.get(); }
    AdifCommands *adif() const { return mAdif.get(); }
    CabrilloWizard *cabrillo() const { return mCabrillo; }
    LogPrinter *printer() const { return mPrinter.get(); }

    // ---- Controls ----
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
    QPushButton *SpeedButton1 = nullptr;
    QPushButton *SpeedButton2 = nullptr;
    QPushButton *SpeedButton3 = nullptr;
    QLineEdit *Edit12 = nullptr;
    QLabel *LabelActn = nullptr;
    QLabel *LabelActivador1n = nullptr;
    QLabel *LabelQsosn = nullptr;
    QLabel *LabelDivisionesn = nullptr;
    QLabel *LabelConectadon = nullptr;
    QGroupBox *GroupBoxServidor = nullptr;
    QPushButton *ButtonEnviar = nullptr;
    QLabel *LabelEnlace = nullptr;

    QTimer *Timer1 = nullptr;
    QTimer *Timer2 = nullptr;
    QTimer *Timer3 = nullptr;
    QTimer *Timer4 = nullptr;
    QTimer *Timer5 = nullptr;

    // ---- Menu ----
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

    // ---- Event handlers ----
    void ButtonAgregarClick();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void Timer1Timer();
    void Timer3Timer();
    void Timer4Timer();
    void Timer5Timer();
    void EditQrzKeyUp();
    void EditProgExit();
    void EditFechaExit();
    void EditHoraExit();
    void ComboBoxModoSelect(int index);
    void runCommandCode();
    void ActionNuevoClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // The property that tells an entry field's character set.
    static constexpr const char *kFieldProperty = "qdField";

    void buildTable(QWidget *content);
    void buildEntryGroup(QWidget *content);
    void buildSideGroups(QWidget *content);
    void buildMenu();
    void buildTimers();
    void loadDivisionTable();
    void createWindows();
    void connectFileCommands();
    // Saves the shown log to its file, or asks for one.
    void saveLog();
    // While connected with unsent changes: asks whether to upload the log
    // first; true when the user said yes.
    bool askUploadUnsent();
    // Uploads the log and waits for the upload to end; arrives with the
    // server link.
    void uploadLogAndWait();
    void onViewCurrentRowChanged(int modelRow);
    void onViewClicked(int modelRow);
    bool handleFieldKeyPress(QObject *watched, QKeyEvent *event);
    void commentKeyDown(QKeyEvent *event);
    void commentKeyUp(QKeyEvent *event);
    void showCommentCounter();
    void setQrzColour(bool duplicate);
    void loadRowIntoFields(int row, bool emptyQslTicks);
    void searchFrom(int first, int last, int step);
    QString entryDate() const;
    void emptyLog();
    // The PRG that follows the log's greatest, from prgIndex.
    std::optional<QString> nextPrgFromIndex() const;
    // Where the log is saved after each stored QSO, and where a new QSO goes
    // to the server; both arrive with the log file and the server link.
    void saveAfterStore();
    void sendNewQso(int row);

    AppSettings &mSettings;
    Dialogs &mDialogs;
    Clock &mClock;
    QString mStartupFile;
    LogTable *mTable = nullptr;
    int mCurrentRow = 1;
    bool mSyncingView = false;
    int mPendingClickRow = -1;
    bool mRenameMode = false;
    bool mFirstShow = true;
    std::unique_ptr<LogFileCommands> mLogFiles;
    TFormNuevo *mFormNuevo = nullptr;
    TFormActivador *mFormActivador = nullptr;
    std::unique_ptr<DocumentCommands> mDocuments;
    std::unique_ptr<AdifCommands> mAdif;
    std::unique_ptr<LogPrinter> mPrinter;
    CabrilloWizard *mCabrillo = nullptr;
    QList<QAction *> mMenuActions;
};
