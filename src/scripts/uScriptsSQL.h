#pragma once

#include "scripts/ScriptFiles.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

class QPlainTextEdit;
class QSplitter;
class QTabWidget;
class QTimer;
class SqlCompletionPopup;
class SqlEditor;
class TfScriptSQL;

// One page of the SQL script window: an SQL editor above a result area that stays hidden
// until a result is shown. The page keeps its own file and tells its window about its
// caret, its undo state, the clipboard commands and its unsaved change.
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

    // The window the page belongs to; the page reports its editor's state to it.
    void setScriptWindow(TfScriptSQL *window) { m_window = window; }

    int Tag = 0; // the page's index in PaineisScript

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

protected:
    explicit TfScriptSQLPanel(QWidget *parent = nullptr);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void SynMemo1Change();
    void SynMemo1Paint();
    void SynMemo1Enter();
    void SynMemo1CharAdded(int character);
    void Timer3Timer();
    void showCaretPosition();

    QPointer<TfScriptSQL> m_window;
    QStringList m_keywords;
    QStringList m_dataTypes;
    QStringList m_functions;
};

// The class every page is made of.
class TSqlScriptPainel : public TfScriptSQLPanel
{
    Q_OBJECT

public:
    explicit TSqlScriptPainel(QWidget *parent = nullptr)
        : TfScriptSQLPanel(parent)
    {
    }
};

// Creates a page without parent, appends it to PaineisScript, sets its Tag to its index in
// the list and returns that index.
int NovoPainelScript();
