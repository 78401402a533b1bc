#pragma once

#include <QObject>

#include <functional>

class DataGrid;
class Dataset;
class DdlDialog;
class QAction;

// The main window's actions on the table of the tables list's current row: the schema
// dialogs, the drops of tables, columns, keys and foreign keys, and the table's scripts. The
// frame hands it the lists and wires the buttons and menu items.
class TableActions : public QObject
{
    Q_OBJECT

public:
    explicit TableActions(QObject *parent = nullptr);

    // The tables list (`mTabelas`); the actions do nothing while it is closed or empty.
    Dataset *tables = nullptr;
    // Asked before a schema statement runs: the data tab's pending edits (true: go on).
    std::function<bool()> confirmPendingEdits;
    // The refresh of the tables list, after a statement ran.
    std::function<void()> refreshTables;
    // Tells the tables list which table its next refresh lands on (a renamed table's new name).
    std::function<void(const QString &)> landTablesOn;
    // The columns list of the table shown below the tables list (`mCampos`).
    Dataset *columns = nullptr;
    // After a column statement ran: the table's structure read again, the data tab reset.
    std::function<void()> afterColumnChange;
    // The keys and foreign keys lists of that table (`mChaves`, `mChavesEstr`).
    Dataset *keys = nullptr;
    Dataset *foreignKeys = nullptr;
    // After a key or foreign-key statement ran: the table's structure read again.
    std::function<void()> afterKeyChange;
    // The grids of the four lists, whose multi-selection the drops act on.
    DataGrid *tablesGrid = nullptr;
    DataGrid *columnsGrid = nullptr;
    DataGrid *keysGrid = nullptr;
    DataGrid *foreignKeysGrid = nullptr;
    // After columns, keys or foreign keys were dropped: the table's structure read again and
    // the data tab, when it shows a table, opened afresh.
    std::function<void()> afterStructureDrop;
    // Closes the data tab (before a table drop where the engine family needs it).
    std::function<void()> closeDataTab;
    // Opens a new last page of the script window holding the text.
    std::function<void(const QString &)> newScriptPage;

    // The table options dialog for the current table; the list is refreshed after it ran
    // its statement. A server error while the dialog loads shows the error box.
    void btEditarOpcoesTabelaClick();

    // The column editor for a new column of the current table, or for the current column of
    // the columns list.
    void btNovoCampoClick();
    void btEditarCampoClick();

    // The key editor for a new key of the current table, or for the current key of the keys
    // list; the foreign-key editor likewise.
    void ToolButton2Click();
    void ToolButton3Click();
    void ToolButton5Click();
    void ToolButton6Click();

    // Drops, after a question, the selected rows of the list's grid in multi-select or else
    // its current row, in one script on the database the main window shows; the data tab's
    // pending edits are asked about before anything runs. Dropping every column of the
    // table drops the table (a table cannot be left without columns), after a question that
    // says so.
    void btExcluirCamposClick();
    void ToolButton4Click(); // keys
    void ToolButton7Click(); // foreign keys
    void btExcluirTabelaClick();

    // The current table's CREATE text, DROP statement and the SELECT, INSERT, UPDATE and
    // DELETE statements to a new script page (opened for every engine family; CREATE and
    // DROP are written for "mysql" only) or to the clipboard (CREATE and DROP left as they
    // were for the other families). Nothing happens while the tables list is empty.
    void MenuItem53Click();
    void MenuItem56Click();
    void MenuItem58Click();
    void MenuItem59Click();
    void MenuItem60Click();
    void MenuItem61Click();
    void MenuItem54Click();
    void MenuItem63Click();
    void MenuItem65Click();
    void MenuItem66Click();
    void MenuItem67Click();
    void MenuItem68Click();

    // A new script page with the CREATE TRIGGER template on the current table ("mysql";
    // empty for the other families), the item's caption its timing and event.
    void NovoGatilhoTabelaClick(const QAction *item);

private:
    enum class Target { Page, Clipboard };
    void script(const QString &kind, Target target);
    void dropWholeTable();
    QString currentTable() const;

    void openColumnEditor(QChar mode);
    void openKeyEditor(QChar mode);
    void openForeignKeyEditor(QChar mode);
    // The fields every key and foreign-key editor gets: the table, the mode and, for an edit,
    // the list's current row; the caption; the pending edits' question.
    void prepare(DdlDialog &dialog, QChar mode, const Dataset *list, QStringView newTitleKey,
        QStringView editTitleKey) const;
};
