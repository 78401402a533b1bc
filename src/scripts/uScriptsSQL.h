#pragma once

#include "platform/db/ScriptCharset.h"
#include "scripts/ScriptFiles.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

struct GridEditingControls;
class CellPictureLabel;
class DataGrid;
class GridEditor;
class Query;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QSplitter;
class QTabWidget;
class QTimer;
class QToolBar;
class QToolButton;
class SqlCompletionPopup;
class SqlEditor;
class TfScriptSQL;

// One page of the SQL script window: an SQL editor above a result area that stays hidden
// until a result is shown. The page keeps its own file and tells its window about its
// caret, its undo state, the clipboard commands and its unsaved change.
//
// The result area holds the page's own query tbDados on the shared connection: run as a
// query, the editor's text fills the grid GridDados, whose rows are filtered and sorted in
// memory, edited into the query's cache and committed to the one table they come from.
class TfScriptSQLPanel : public QWidget
{
    Q_OBJECT

public:
    // The page's file, as its save dialog keeps it between uses.
    struct PageFile
    {
        QString FileName; // full path; empty for a page never opened from or saved to a file
        QString InitialDir;
        QString Title;
        ScriptEncoding Encoding = ScriptEncoding::Utf8;
    };

    ~TfScriptSQLPanel() override;

    void FormCreate();
    void FormShow();
    // Run when the window closes the page: the page is released once its handlers finished.
    void FormClose();

    // Rebuilds the completion list from the highlighter's table names and, for "mysql",
    // the server's keywords, data types and functions.
    void MontaListaCompletar();

    // Whether the result area is shown.
    bool resultAreaVisible() const;
    void setResultAreaVisible(bool visible);

    // --- the result area
    // Run as query: the editor's whole text, as typed, opened into the result grid, with
    // the outcome in mMensagens (blue: the row count, the time taken and the statement;
    // red: the server's message and the statement). An empty text only shows the
    // "dedit_13" box. Edits still cached in the previous result are asked about first.
    void runAsQuery();
    // Where the page's text came from, which decides the bytes a run sends it as (the run as
    // query and the run as script alike): a file's own bytes, or, for a page never opened from
    // or saved to a file, its characters in the character set in force.
    ScriptSourceEncoding sourceEncoding() const;
    // Shows on the page whether a transaction is open on the session all pages share, and
    // which page opened it.
    void showOpenTransaction();
    // Puts a report into mMensagens: the text replaces what was there, in red for an
    // error, in blue otherwise.
    void showMessages(const QString &text, bool isError);
    // The refresh a page owes after a run (tbDadosTag 1): the query is read again from the
    // server, a failure ignored; a result with edits the user has not committed is left
    // alone, and so is a statement that is not a plain read (isPlainRead) or one the session
    // would not run as a transaction of its own (a transaction open, auto-commit off, table
    // locks held), or one read on a session or a database the session is no longer on:
    // nothing but such a read is sent without the user's run. The tag is 0
    // afterwards in every case, but while the connection is in use (a page's rows still
    // arriving) nothing happens and the refresh stays owed.
    void refreshPendingResult();
    // With edits cached in the result (or a changed row still open), asks whether to commit
    // them (Yes), drop them (No) or stay (Cancel). True when the caller may go on.
    bool confirmPendingEdits();

    void tbDadosAfterOpen();
    void tbDadosAfterClose();
    // Closes the result; false when the user chose to keep pending edits and the result.
    bool btFechaConsultaClick();
    // The filter box's text as the query's filter, '%' wildcards written as '*'. An
    // expression the dataset cannot read is shown with its reason; the rows stay.
    void btAplicaFiltroClick();
    void btRemoveFiltroClick();
    void btOrdemAscClick();
    void btOrdemDescClick();
    // Sorts by the clicked column: descending when already sorted by it ascending, else
    // ascending.
    void GridDadosTitleClick(int column);
    void btAtualizaGridDadosClick();
    void btNovoGridDadosClick();
    void btEditarGridDadosClick();
    void btSalvarGridDadosClick();
    void btCancelarGridDadosClick();
    void tbDadosAfterPost();
    void tbDadosAfterDelete();
    void btRollbackGridDadosClick();
    // Writes the cached edits to the one table the result comes from, in one transaction,
    // keeping the session; a result of several tables or of expressions only is refused.
    void btCommitGridDadosClick();
    void btExcluirGridDadosClick();
    void dsDadosStateChange();
    void dsDadosDataChange();
    void GridDadosColEnter();
    void btCampoMemoClick();
    void btCampoImagemClick();
    void GridDadosEditButtonClick(int column);
    void MenuItem29Click(); // copy the selected cell's text
    void MenuItem210Click(); // paste into the selected cell
    void MenuItem211Click(); // set the selected cell to NULL
    void MenuItem1Click(); // fit the column widths to their contents
    void MenuItem2Click(); // every column 100 wide, also in later runs
    void btImprimirDadosClick();

    // The window the page belongs to; the page reports its editor's state to it.
    void setScriptWindow(TfScriptSQL *window) { m_window = window; }

    int Tag = 0; // the page's index in PaineisScript

    QLabel *lbTransacaoAberta = nullptr; // shown while a transaction is open on the session
    QWidget *Panel3 = nullptr;
    SqlEditor *SynMemo1 = nullptr;
    QSplitter *DividePainelResultados = nullptr;
    QWidget *Panel1 = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QWidget *TabSheet1 = nullptr;
    QWidget *TabSheet2 = nullptr;
    QWidget *TabSheet4 = nullptr;
    QPlainTextEdit *mMensagens = nullptr;
    SqlCompletionPopup *SynCompletion1 = nullptr;
    QTimer *Timer3 = nullptr;
    PageFile SaveDialog1;

    // The result of a run as query, with cached updates and filtering on.
    std::unique_ptr<Query> tbDados;
    // 1 from each open of tbDados until the next page change or window activation, which
    // read the result again.
    int tbDadosTag = 0;
    // The session (Connection::sessionSerial()) and the database the result was last read on.
    quint64 m_readOnSession = 0;
    std::optional<QString> m_readOnDatabase;
    // Runs when the grid's current column changes; empty while a run or a reload detaches
    // it.
    std::function<void()> GridDadosOnColEnter;

    QToolBar *Panel16 = nullptr;
    QToolButton *btNovoGridDados = nullptr;
    QToolButton *btCommitGridDados = nullptr;
    QToolButton *btCancelarGridDados = nullptr;
    QToolButton *btRollbackGridDados = nullptr;
    QToolButton *btExcluirGridDados = nullptr;
    QToolButton *btSalvarGridDados = nullptr;
    QToolButton *btEditarGridDados = nullptr;
    QToolButton *btAtualizaGridDados = nullptr;
    QToolButton *btCampoImagem = nullptr; // toggles the picture panel
    QToolButton *btCampoMemo = nullptr; // toggles the memo panel
    QWidget *navegaGridDados = nullptr; // first, prior, next, last
    QToolButton *btOrdemAsc = nullptr;
    QToolButton *btOrdemDesc = nullptr;
    QToolButton *btRemoveFiltro = nullptr;
    QToolButton *btAplicaFiltro = nullptr;
    QLabel *Label3 = nullptr;
    QComboBox *edFiltrar = nullptr; // the filter; its list holds the result's column names
    QToolButton *btImprimirDados = nullptr;
    QLabel *Label4 = nullptr;
    QLineEdit *Edit1 = nullptr; // the title of the printed rows
    QToolButton *btFechaConsulta = nullptr;
    DataGrid *GridDados = nullptr;
    QToolButton *GridDadosEditButton = nullptr; // the ellipsis over a long-text or blob cell
    QWidget *Panel11 = nullptr;
    QPlainTextEdit *mmCampoMemo = nullptr;
    QWidget *PainelImagem = nullptr;
    CellPictureLabel *imgCampoImagem = nullptr;

    QMenu *PopupDados = nullptr;
    QAction *MenuItem29 = nullptr; // copy
    QAction *MenuItem210 = nullptr; // paste
    QAction *MenuItem211 = nullptr; // NULL
    QAction *MenuItem209 = nullptr; // refresh
    QAction *MenuItem30 = nullptr; // insert
    QAction *MenuItem85 = nullptr; // edit
    QAction *MenuItem84 = nullptr; // post
    QAction *MenuItem88 = nullptr; // cancel
    QAction *MenuItem108 = nullptr; // delete
    QAction *MenuItem87 = nullptr; // commit
    QAction *MenuItem113 = nullptr; // roll back
    QAction *MenuItem111 = nullptr; // picture panel
    QAction *MenuItem112 = nullptr; // memo panel
    QAction *MenuItem115 = nullptr; // ascending
    QAction *MenuItem116 = nullptr; // descending
    QAction *MenuItem207 = nullptr; // export: hidden
    QAction *MenuItem208 = nullptr; // print
    QAction *MenuItem1 = nullptr; // fit column widths
    QAction *MenuItem2 = nullptr; // equal column widths
    QAction *MenuItem5 = nullptr; // close the result

protected:
    explicit TfScriptSQLPanel(QWidget *parent = nullptr);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildResultArea();
    void applyResultTexts();
    // The page's editing controls by their role, for the editing shared with the data tab.
    GridEditingControls editingControls() const;
    bool commitPendingEdits();
    // Closes tbDados and opens it again on the same statement, the grid's column handler
    // detached meanwhile; SqlError passes on.
    void reopenResult();
    // Notes the session the result was just read on, and the database it was on before.
    void noteReadOn(const std::optional<QString> &database);
    void showResultArea();
    void sortBy(int column, Qt::SortOrder order);
    // Marks the grid title of the column the result is sorted by.
    void showSortIndicator();
    // Shows or hides the memo and picture panels as their buttons are, giving them room.
    void arrangeCellPanels();
    // The lower pane of a two-pane splitter was just shown. A splitter shows a widget that was
    // hidden at its smallest: the first time the pane takes `percent` of the room, between its
    // minimum height and `preferred` (all of `preferred` while the splitter has no size yet);
    // a height the user chose afterwards stays.
    static void sizeShownLowerPane(QSplitter &splitter, int percent, int preferred);

    void SynMemo1Change();
    void SynMemo1Paint();
    void SynMemo1Enter();
    void SynMemo1CharAdded(int character);
    void Timer3Timer();
    void showCaretPosition();

    QPointer<TfScriptSQL> m_window;
    bool m_equalWidths = false; // columns 100 wide instead of fitted, also in later runs
    bool m_showResultOnOpen = false; // a run shows the result area once the result opens
    bool m_completionOwed = false; // a completion list opens once the session is free
    QStringList m_keywords;
    QStringList m_dataTypes;
    QStringList m_functions;
    // The result grid's editing, over tbDados with the page's controls; made after tbDados,
    // gone before it.
    std::unique_ptr<GridEditor> m_editor;
};

// The class every page is made of. It adds nothing on purpose: the program's design names
// the pages' class TSqlScriptPainel and the form they are built from TfScriptSQLPanel, and
// both names stay.
class TSqlScriptPainel : public TfScriptSQLPanel
{
    Q_OBJECT

public:
    explicit TSqlScriptPainel(QWidget *parent = nullptr)
        : TfScriptSQLPanel(parent)
    {
    }
};

// The pages of the SQL script window, in the order they were opened; a page's tab keeps its
// index here. The list only grows while the window lives (a closed page reads as null) and is
// emptied when the window closes.
extern QList<QPointer<TSqlScriptPainel>> PaineisScript;

// Creates a page without parent, appends it to PaineisScript, sets its Tag to its index in
// the list and returns that index.
int NovoPainelScript();
