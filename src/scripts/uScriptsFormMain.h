#pragma once

#include "core/EditorWindows.h"
#include "core/StatusArea.h"

#include <QIcon>
#include <QList>
#include <QMainWindow>
#include <QString>

class QAbstractButton;
class QAction;
class QFrame;
class QKeyEvent;
class QLabel;
class QMenu;
class QMenuBar;
class SqlEditor;
class QTabWidget;
class QToolBar;
class QToolButton;
class FindReplaceDialog;
class ScriptFileReader;
class TfScriptSQLPanel;

// The SQL script window: a page per script, each an editor with its own file, and the file,
// print, edit and run commands for the current page. There is one at most (fScriptSQL); it
// closes through its own close protocol, which asks about every page with unsaved text and
// sets FechamentoCancelado when the user keeps the window.
class TfScriptSQL : public QMainWindow, public CancellableClose
{
    Q_OBJECT

public:
    explicit TfScriptSQL(QWidget *owner = nullptr);
    ~TfScriptSQL() override;

    // Refreshes the shared highlighter (dialect, table and view names) for the current
    // connection and database; the first call also opens the first page. The main window
    // calls it again after a change of database.
    void FormShow();
    void FormActivate();

    // The page of the current tab; nullptr while there is none.
    TfScriptSQLPanel *currentPanel() const;
    // The page of a tab.
    TfScriptSQLPanel *panelAt(int tabIndex) const;

    // What other windows use to hand a generated statement to the script window: a new
    // last page holding the text, unsaved. While there is no window, `launcher` (the main
    // window's script button) is clicked to open it as the user would. The window is not
    // brought to the front.
    static void novaAbaComTexto(QAbstractButton *launcher, const QString &text);

    // The main window's script launcher: creates the window once (owned by `owner`), restores
    // it when minimised, repeats `status` (what the main window's status bar shows of the
    // connection) in its own status bar and shows it without blocking.
    static void showFromMainWindow(QWidget *owner, const ConnectionStatus &status = {});

    // The unsaved-change picture of a tab: 0 saved, 1 changed.
    int tabPicture(int tabIndex) const;
    void setTabPicture(int tabIndex, int picture);
    int tabTag(int tabIndex) const;

    // Command handlers. The save commands return false when nothing was saved (cancelled
    // or failed).
    void btedNovoClick();
    void btedAbrirClick();
    bool btedSalvarClick();
    bool btedSalvarComoClick();
    bool btedSalvarTudoClick();
    void MenuItem8Click();
    void mFecharClick();
    void btedVisualizarImprimirClick();
    void btedImprimirClick();
    void btedSairClick();
    void btedPainelInferiorClick();
    // Full screen on and off again (F11).
    void MenuItem60Click();
    // Runs the current page's text as one query into its result grid.
    void btedExecutarConsultaClick();
    // Runs the current page's text as a script on a worker thread behind the modal progress
    // dialog; only a failure to prepare the run lands in the page's messages.
    void btedExecutarScriptClick();
    void PageControl1Change();
    void undoCommand();
    void redoCommand();
    void cutCommand();
    void copyCommand();
    void pasteCommand();
    void selectAllCommand();
    void deleteAllCommand();
    void upperCaseCommand();
    void lowerCaseCommand();
    void toggleCaseCommand();
    void btedAvancarBlocoClick();
    void btedRecuarBlocoClick();
    void btedQuebraLinhasClick();
    void btedLocalizarClick();
    void btedSubstituirClick();
    // Comments or uncomments the selected lines (or the caret line) of the current editor
    // with "-- " in one undo step; with `toggle` the lines' state decides, not `commentOn`.
    void UpdateCommentSelection(bool commentOn, bool toggle);
    // The find and replace dialogs' events.
    void FindSynEdit();
    void FindReplaceSynEdit();
    void ReplaceSynEdit(bool replaceAll);

    // What a page reports about its editor.
    void editorUndoStateChanged(bool canUndo, bool canRedo);
    void editorClipboardStateChanged(bool hasSelection, bool canPaste);
    void editorCaretMoved(int line, int column);
    void editorChanged(TfScriptSQLPanel *panel);

    // The window's own handling of its keys before the focused control sees them.
    bool handleWindowKey(QKeyEvent *event);

    int Tag = 0; // 0 until the first show, then 1

    QToolBar *Panel1 = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QWidget *Panel2 = nullptr;
    QLabel *ImgServidor = nullptr;
    QLabel *lbServidor = nullptr;
    QLabel *ImgUsuario = nullptr;
    QLabel *lbUsuario = nullptr;
    QLabel *ImgBanco = nullptr;
    QLabel *lbBanco = nullptr;
    QFrame *SepStatus1 = nullptr;
    QLabel *lbPosicao = nullptr;
    QMenuBar *MainMenu1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QList<QIcon> ImageList1;
    FindReplaceDialog *FindDialog1 = nullptr;
    FindReplaceDialog *ReplaceDialog1 = nullptr;

    // Tool bar buttons, main menu items and pop-up items of the commands.
    QToolButton *btedNovo = nullptr, *btedAbrir = nullptr, *btedSalvar = nullptr,
                *btedSalvarComo = nullptr, *btedSalvarTudo = nullptr,
                *btedVisualizarImprimir = nullptr, *btedImprimir = nullptr, *btedSair = nullptr,
                *btedExecutarConsulta = nullptr, *btedExecutarScript = nullptr,
                *btedPainelInferior = nullptr, *btedDesfazer = nullptr, *btedRefaser = nullptr,
                *btedRecortar = nullptr, *btedCopiar = nullptr, *btedColar = nullptr,
                *btedApagarScript = nullptr, *btedAvancarBloco = nullptr,
                *btedRecuarBloco = nullptr, *btedQuebraLinhas = nullptr,
                *btedFonteMaiuscula = nullptr, *btedFonteMinuscula = nullptr,
                *btedFonteAlterna = nullptr, *btedLocalizar = nullptr, *btedSubstituir = nullptr,
                *btedComentar = nullptr, *btedSelecionarTudo = nullptr;
    QAction *MenuItem1 = nullptr, *MenuItem2 = nullptr, *MenuItem21 = nullptr,
            *MenuItem24 = nullptr, *MenuItem62 = nullptr, *MenuItem68 = nullptr, *mFechar = nullptr;
    QAction *MenuItem60 = nullptr; // full screen (F11), in the hidden MenuItem24
    QAction *MenuItem3 = nullptr, *MenuItem4 = nullptr, *MenuItem5 = nullptr, *MenuItem6 = nullptr,
            *MenuItem7 = nullptr, *MenuItem8 = nullptr, *MenuItem9 = nullptr, *MenuItem11 = nullptr,
            *MenuItem28 = nullptr, *MenuItem30 = nullptr, *MenuItem63 = nullptr,
            *MenuItem64 = nullptr, *MenuItem12 = nullptr, *MenuItem13 = nullptr,
            *MenuItem15 = nullptr, *MenuItem16 = nullptr, *MenuItem17 = nullptr,
            *MenuItem18 = nullptr, *MenuItem20 = nullptr, *MenuItem43 = nullptr,
            *MenuItem46 = nullptr, *MenuItem48 = nullptr, *MenuItem49 = nullptr,
            *MenuItem52 = nullptr, *MenuItem22 = nullptr, *MenuItem23 = nullptr,
            *MenuItem54 = nullptr, *MenuItem58 = nullptr;
    QAction *MenuItem44 = nullptr, *miAtualizar = nullptr, *miExecutarScript = nullptr,
            *miExecutar = nullptr, *MenuItem47 = nullptr, *MenuItem50 = nullptr,
            *MenuItem45 = nullptr, *MenuItem78 = nullptr, *MenuItem77 = nullptr,
            *MenuItem56 = nullptr, *mDesfazer = nullptr, *mRefazer = nullptr, *mRecortar = nullptr,
            *mCopiar = nullptr, *mColar = nullptr, *MenuItem31 = nullptr, *MenuItem33 = nullptr,
            *MenuItem34 = nullptr, *MenuItem55 = nullptr, *MenuItem35 = nullptr,
            *MenuItem36 = nullptr, *MenuItem37 = nullptr, *MenuItem39 = nullptr,
            *MenuItem40 = nullptr, *MenuItem41 = nullptr, *MenuItem42 = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;

public:
    // Every page's questions (its result's cached edits, its unsaved text), each page shown
    // as it is asked about; nothing closes.
    bool askBeforeClose() override;
    void forgetCloseAnswers() override { m_closeAgreed = false; }

protected:
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;

private:
    void FormCreate();
    void buildCommands();
    void buildStatusBar();
    // The status bar's database: the one the shared session is on now.
    void showSessionDatabase();
    // Saves the page of a tab; asks for a file when it has none or when asked to. False
    // when the user cancelled or the save failed (the failure was shown).
    bool savePage(int tabIndex, bool askForFile);
    // Asks about the unsaved text of a tab before it closes: true to go on closing (saved,
    // or the user discarded it); false to keep the page.
    bool confirmPageClose(int tabIndex);
    void closePage(int tabIndex);
    // Loads the file into the editor; false when the user cancelled. The editor is left empty
    // when the load does not end, by a cancel or a failure. Throws ScriptFileError.
    bool loadScriptFile(ScriptFileReader &file, SqlEditor &editor, const QString &name);
    void printScript(bool preview);
    void replaceSelectionCase(QString (*convert)(const QString &));
    void enablePaste(SqlEditor &editor);
    // The current page is about to run the user's statements: a transaction they open is
    // shown as opened there.
    void noteRunFromCurrentPage();
    // Where the open and save dialogs start for a page: its file's folder, else the last
    // folder a script was opened from or saved to, else the user's home folder (never the
    // program's working folder).
    QString dialogFolder(const TfScriptSQLPanel *panel) const;
    // The tab whose page holds this file; -1 when none does.
    int tabOfFile(const QString &path) const;

    QString m_htmlFolder;
    QString m_lastFolder;
    // askBeforeClose() was answered for every page: the next close asks nothing.
    bool m_closeAgreed = false;
};
