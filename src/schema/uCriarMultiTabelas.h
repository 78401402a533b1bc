#pragma once

#include "core/EditorWindows.h"
#include "core/SqlFileSave.h"
#include "schema/MultiTableSql.h"

#include <QPoint>
#include <QWidget>

#include <memory>

class DataGrid;
class FindReplaceDialog;
class MemDataset;
class QAction;
class QMenu;
class QTimer;
class SqlCompletionPopup;
class SqlEditor;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QToolButton;

// The multi-table creation window: the user designs a table as rows of columns, writes it to
// the server and designs the next one in the same window. A single window (fCriarMultiTabelas)
// that outlives connections; closing it with design rows asks first.
class TfCriarMultiTabelas : public QWidget, public CancellableClose
{
    Q_OBJECT

public:
    explicit TfCriarMultiTabelas(QWidget *owner = nullptr);
    ~TfCriarMultiTabelas() override;

    // Opens the one window (created on first use with the main window as owner), shows its
    // design tab and brings it to the front.
    static void btNtabelaClick(QWidget *owner);

    void FormCreate();
    // Refreshes the window for the connection and its current database; the main window
    // calls it again after a change of database.
    Q_INVOKABLE void FormShow();
    void TabSheet1Show();

signals:
    // A script of the window ran on the server: the tables list may lack what it created.
    void tablesWritten();

public:
    // Design tab commands.
    void SpeedButton1Click(); // move the current row up
    void SpeedButton2Click(); // move it down
    void SpeedButton3Click(); // insert a row at the cursor, posted at once
    void SpeedButton4Click(); // append a row
    void SpeedButton5Click(); // delete the selected rows or the current one
    void SpeedButton6Click(); // write the table to the server

    // Script tab.
    void TabSheet2Show();
    void btedAtualizarClick(); // regenerate the script
    void btedSalvarClick();
    void btedExecutarScriptClick(); // run the editor's text
    void btedLocalizarClick();
    void btedSubstituirClick();
    void btedComentarClick();
    void btedAvancarBlocoClick();
    void btedRecuarBlocoClick();
    void btAjudaClick();
    void EditorSQLChange();
    void EditorSQLPaint();
    void Timer1Timer(); // the Firebird domains
    void Timer2Timer(); // focus back on the design after the script tab refused to open
    void Timer3Timer(); // opens the completion
    // Rebuilds the completion's lists for the current database.
    void MontaListaCompletar();

    // The design rows in order (a row being edited is posted first).
    QList<DesignRow> designRows();
    DesignTable designTable() const;
    QString MontaScriptTabelaMySQL();
    QString MontaScriptTabelaFirebird();
    QString MontaScriptTabelaSQLite();
    QString MontaScriptTabelaPostgreSQL();

    bool ScriptAlterado = false;
    int ContadorLinhas = 0;
    QString ListaDominios;

    QLabel *Label2 = nullptr; // the header's title
    QLabel *Label11 = nullptr; // the header's subtitle
    QTabWidget *PageControl1 = nullptr;
    QWidget *TabSheet1 = nullptr; // design
    QWidget *TabSheet2 = nullptr; // script
    QWidget *Panel7 = nullptr;
    QLabel *Label5 = nullptr;
    QLabel *Label6 = nullptr;
    QLabel *Label7 = nullptr;
    QLabel *Label9 = nullptr;
    QLineEdit *edNomeTabela = nullptr;
    QComboBox *cbColacao = nullptr;
    QComboBox *cbEngine = nullptr;
    QPlainTextEdit *edComentario = nullptr;
    QToolButton *SpeedButton1 = nullptr;
    QToolButton *SpeedButton2 = nullptr;
    QToolButton *SpeedButton3 = nullptr;
    QToolButton *SpeedButton4 = nullptr;
    QToolButton *SpeedButton5 = nullptr;
    QToolButton *SpeedButton6 = nullptr;
    QToolButton *SpeedButton8 = nullptr;
    QToolButton *btAjuda = nullptr;
    DataGrid *GridDesignTabela = nullptr;
    std::unique_ptr<MemDataset> MultiCreateTables;
    QLabel *Label23 = nullptr;
    QLabel *Label24 = nullptr;
    QLabel *Label37 = nullptr;
    QLabel *Label38 = nullptr;
    QLabel *lbNumCampos = nullptr;
    QLabel *lbServidor = nullptr;
    QLabel *lbBanco = nullptr;
    QLabel *lbEsquema = nullptr;
    QLabel *Image6 = nullptr;
    QWidget *Bevel10 = nullptr;

    QWidget *Panel1 = nullptr; // the script tab's tool bar
    SqlEditor *EditorSQL = nullptr;
    QMenu *PopupMenu1 = nullptr;
    SqlCompletionPopup *SynCompletion1 = nullptr;
    QMenu *SynCompletion2 = nullptr; // statement templates
    FindReplaceDialog *FindDialog1 = nullptr;
    FindReplaceDialog *ReplaceDialog1 = nullptr;
    QTimer *Timer1 = nullptr;
    QTimer *Timer2 = nullptr;
    QTimer *Timer3 = nullptr;
    QToolButton *btedAtualizar = nullptr;
    QToolButton *btedSalvar = nullptr;
    QToolButton *btedExecutarScript = nullptr;
    QToolButton *btedDesfazer = nullptr;
    QToolButton *btedRefaser = nullptr;
    QToolButton *btedRecortar = nullptr;
    QToolButton *btedCopiar = nullptr;
    QToolButton *btedColar = nullptr;
    QToolButton *btedExcluirTexto = nullptr;
    QToolButton *btedAvancarBloco = nullptr;
    QToolButton *btedRecuarBloco = nullptr;
    QToolButton *btedConvMaiuscula = nullptr;
    QToolButton *btedConvMinuscula = nullptr;
    QToolButton *btedAlternaCaixa = nullptr;
    QToolButton *btedLocalizar = nullptr;
    QToolButton *btedSubstituir = nullptr;
    QToolButton *btedComentar = nullptr;
    QToolButton *btedSelecionarTudo = nullptr;
    QToolButton *btedSair = nullptr;
    QAction *miAtualizar = nullptr;
    QAction *miExecutarScript = nullptr;
    QAction *miExecutar = nullptr;
    QAction *mDesfazer = nullptr;
    QAction *mRefazer = nullptr;
    QAction *mRecortar = nullptr;
    QAction *mCopiar = nullptr;
    QAction *mColar = nullptr;
    QAction *MenuItem14 = nullptr;
    QAction *MenuItem12 = nullptr;
    QAction *MenuItem11 = nullptr;
    QAction *MenuItem10 = nullptr;
    QAction *MenuItem9 = nullptr;
    QAction *MenuItem8 = nullptr;
    QAction *MenuItem6 = nullptr;
    QAction *MenuItem1 = nullptr;
    QAction *MenuItem2 = nullptr;
    QAction *MenuItem4 = nullptr;
    QAction *mSair = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;

public:
    bool askBeforeClose() override;
    void forgetCloseAnswers() override { m_closeAgreed = false; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(class QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildHeader(class QVBoxLayout *layout);
    void buildDesignTab();
    void buildStatusBar(class QVBoxLayout *layout);
    void buildScriptTab();
    void buildScriptCommands(class QHBoxLayout *bar);
    bool FormKeyDown(class QKeyEvent *event);
    // The script the design gives for the connection's engine; null for other engines.
    QString generatedScript();
    // Puts the generated script into the editor; false (text left) for other engines.
    bool loadGeneratedScript();
    // Runs the script through the shared processor; false (after the error box) on failure.
    bool runScript(const QString &script);
    void setUndoRedoEnabled(bool undo, bool redo);
    void createDataset();
    static QString databaseCollation();
    void MultiCreateTablesAfterInsert();
    void MultiCreateTablesBeforePost();
    void showRowCount();
    bool pickItems(const QString &fieldName, QStringList &items) const;
    void moveRow(int step);
    QString newFieldPrefix() const;
    DesignRow currentRow() const;
    void setCurrentRow(const DesignRow &row);
    void hideColumn(const char *field);
    ScriptHeader scriptHeader() const;
    // Reads the Firebird domains into ListaDominios.
    void loadDomains();

    SqlFileDialogState m_saveState;
    // A completion list is to open once the session is free.
    bool m_completionOwed = false;
    // askBeforeClose() was answered: the next close asks nothing.
    bool m_closeAgreed = false;
};
