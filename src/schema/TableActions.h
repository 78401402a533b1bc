#pragma once

#include <QObject>

#include <functional>

class Dataset;

// The main window's actions on the table of the tables list's current row that open a
// schema dialog. The frame hands it the list and wires the buttons and menu items.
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
    // The columns list of the table shown below the tables list (`mCampos`).
    Dataset *columns = nullptr;
    // After a column statement ran: the table's structure read again, the data tab reset.
    std::function<void()> afterColumnChange;

    // The table options dialog for the current table; the list is refreshed after it ran
    // its statement. A server error while the dialog loads shows the error box.
    void btEditarOpcoesTabelaClick();

    // The column editor for a new column of the current table, or for the current column of
    // the columns list.
    void btNovoCampoClick();
    void btEditarCampoClick();

private:
    void openColumnEditor(QChar mode);
};
