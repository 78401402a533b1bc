#pragma once

#include "schema/DdlDialog.h"
#include "schema/KeySql.h"

#include <QPointer>

#include <functional>
#include <memory>

class DataGrid;
class MemDataset;
class QComboBox;
class QLabel;
class QLineEdit;

// The foreign-key editor: adds a foreign key to a table (Modo 'I') or replaces one (Modo
// 'E', the constraint of ValoresOriginais "nome", "campos", "tabela_ref", "campos_ref",
// "update_tipo", "delete_tipo"). The opener sets NomeTabela, Modo and, for an edit, the
// constraint's row of the foreign-key list, then calls setTables and setTableColumns and
// FormShow before the show.
//
// An edit drops the constraint and adds the new one; when the server refuses the new one,
// the original is added back (once more on a new session when the session was lost on the
// way). Should that fail too, the box says the constraint was dropped and gives the statement
// that adds it back.
class TfInserirAlterarChavesEstr : public DdlDialog
{
    Q_OBJECT

public:
    explicit TfInserirAlterarChavesEstr(QWidget *parent = nullptr);
    ~TfInserirAlterarChavesEstr() override;

    // The tables and views a foreign key may reference (ComboBox2's items).
    void setTables(const QStringList &tablesAndViews);
    // The local table's columns in their order; an edit ticks the constraint's columns and
    // puts them first, in its order.
    void setTableColumns(const QStringList &names);
    // Applies the texts and loads the form for the engine. Server errors pass on.
    void FormShow();
    void CarregaChaveEstrangeiraMySQL();
    // The referenced table was chosen: its columns, none ticked. Server errors pass on.
    void ComboBox2Change();

    QString generate() const override { return GeraDDLChaveEstrangeira(); }
    QString GeraDDLChaveEstrangeira() const;
    ForeignKeyForm foreignKeyForm() const;
    ForeignKeyStatements statements() const;

    // An edit whose original could not be restored (the key is gone from the table): the
    // statement that adds it back goes to a new script page, and the lists are read again.
    std::function<void(const QString &)> newScriptPage;
    std::function<void()> afterKeyLost;

    QWidget *TabSheet1 = nullptr;
    QLabel *Label1 = nullptr; // constraint name
    QLineEdit *edMYChave = nullptr;
    QLabel *Label6 = nullptr; // local table
    QLineEdit *Edit1 = nullptr;
    QLabel *Label7 = nullptr; // local columns
    DataGrid *Grid1 = nullptr;
    QLabel *Label8 = nullptr; // referenced table
    QComboBox *ComboBox2 = nullptr;
    QLabel *Label13 = nullptr; // referenced columns
    DataGrid *Grid2 = nullptr;
    QLabel *Label12 = nullptr; // update rule
    QComboBox *ComboBox3 = nullptr;
    QLabel *Label9 = nullptr; // delete rule
    QComboBox *ComboBox4 = nullptr;
    std::unique_ptr<MemDataset> mCamposChave;
    std::unique_ptr<MemDataset> mCamposChaveEstr;

protected:
    bool runStatement(const QString &statement, bool generated) override;

private:
    void applyTexts();
    void referencedTableChosen();
    // The database and table of ComboBox2's current item.
    std::pair<QString, QString> referencedTable() const;

    QStringList m_localColumns;
    std::unique_ptr<ForeignKeyForm> m_original; // an edit: the constraint as loaded
};

// The one foreign-key editor while it is open.
extern QPointer<TfInserirAlterarChavesEstr> fInserirAlterarChavesEstr;
