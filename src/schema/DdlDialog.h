#pragma once

#include "core/SqlFileSave.h"
#include "schema/OriginalValues.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>

class QAbstractButton;
class QAction;
class QCheckBox;
class QKeyEvent;
class QMenu;
class QPushButton;
class QTabWidget;
class QWidget;
class SqlEditor;

// The frame every schema dialog shares: its definition tabs, then the "SQL Script" tab that
// shows the statement generated from them, which the user may edit by hand ("Editar"),
// save, select and copy; "Executar" runs the statement through the statement runner and
// closes the dialog with Accepted only after it ran; "Cancelar" and Escape leave the server
// untouched.
//
// A dialog derives from it, adds its definition tabs with addDefinitionTab() and implements
// generate(), which returns the statement for the form as it stands (empty: nothing to do)
// and has no side effects.
class DdlDialog : public QDialog
{
    Q_OBJECT

public:
    // The dialog's own language keys for the frame's messages and captions.
    struct Keys
    {
        const char *editOffQuestion; // unticking "Editar" over a modified text
        const char *nothingToRun;
        const char *statementRan;
        const char *closeQuestion; // closing with changes; nullptr: closes without asking
        const char *saveDialogTitle;
        const char *saveCaption;
        const char *selectAllCaption;
        const char *copyCaption;
        const char *editCaption; // the "Editar" check box
        const char *runCaption;
        const char *cancelCaption;
    };
    // How the save, select-all and copy commands look: flat buttons on the panel "Panel8"
    // (the table options dialog) or tool buttons on the tool bar "ToolBar5" (the others).
    enum class CommandBar { FlatButtons, ToolBar };

    DdlDialog(const Keys &keys, CommandBar bar, QWidget *parent = nullptr);
    ~DdlDialog() override;

    // Public fields set by the opener before the show.
    QChar Modo = u'E'; // 'I' a new object, 'E' an existing one
    OriginalValues ValoresOriginais;
    QString NomeTabela;

    // Asked before a statement runs, so that nothing the schema change invalidates is left
    // pending (the data tab's cached edits); false keeps the dialog open and runs nothing.
    std::function<bool()> beforeRun;

    // The statement for the current state of the form; empty when there is nothing to do.
    virtual QString generate() const = 0;
    // The statements of generate(), each to be sent whole; empty: the generated text is a
    // script for the statement runner (several statements an engine family writes with its
    // own delimiters).
    virtual QStringList generatedStatements() const;

    // Handlers of the frame.
    void TabSheet5Show();
    void TabSheet5Hide();
    void CheckBox7Change();
    void ScriptSQLPaint(); // enables the commands from the editor's content
    void saveClick();
    void selectAllClick();
    void copyClick();
    void BitBtn1Click();
    void BitBtn2Click();
    // Escape closes the dialog as "Cancelar" does; true when the key was taken.
    bool FormKeyDown(QKeyEvent *event);

    QTabWidget *PageControl1 = nullptr;
    QWidget *TabSheet5 = nullptr;
    SqlEditor *ScriptSQL = nullptr;
    QAbstractButton *saveButton = nullptr; // btSalvar / btSalvarDDL
    QAbstractButton *selectAllButton = nullptr; // btSel / btSelDDL
    QAbstractButton *copyButton = nullptr; // btCopy / btCopyDDL
    QCheckBox *CheckBox7 = nullptr;
    QMenu *PopupDDL = nullptr;
    QAction *saveItem = nullptr;
    QAction *selectAllItem = nullptr;
    QAction *copyItem = nullptr;
    QWidget *Panel1 = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QPushButton *BitBtn2 = nullptr;

protected:
    // Adds a definition tab before the "SQL Script" tab.
    void addDefinitionTab(QWidget *page, const QString &caption);
    // Removes a definition tab (the tabs of other engine families).
    void removeDefinitionTab(QWidget *page);
    // Puts the frame's texts on its components.
    void applyFrameTexts();
    // A last check of the dialog's own before the statement runs; false runs nothing.
    // `generated`: the statement is the generator's, not a text edited by hand.
    virtual bool mayRun(const QString &statement, bool generated);
    // Runs the statement through the statement runner (which reports a failure); true when it
    // ran. A dialog whose generated statements need more care than one run overrides it.
    virtual bool runStatement(const QString &statement, bool generated);

    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void pageChanged(int index);
    void setManualEditing(bool on);

    Keys m_keys;
    SqlFileDialogState m_saveDialog;
    QWidget *m_shownPage = nullptr;
};
