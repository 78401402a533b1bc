#pragma once

#include "schema/DdlDialog.h"
#include "schema/TableOptionsSql.h"

#include <QPointer>

class Dataset;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

// The table options dialog: a table's name, comment, default collation, character-set
// conversion, engine, row format, checksum, auto-increment value, average row length,
// maximum rows and, for MERGE tables, union list and insert method, changed through one
// ALTER TABLE holding only what changed. The opener points TabelasRef at the tables list,
// positioned on the table, and shows the dialog; Accepted means the statement ran.
class TfOpcoesTabela : public DdlDialog
{
    Q_OBJECT

public:
    explicit TfOpcoesTabela(QWidget *parent = nullptr);
    ~TfOpcoesTabela() override;

    Dataset *TabelasRef = nullptr;

    void FormCreate();
    // Reads the table from TabelasRef through the loader of the engine family; the opener
    // calls it before the dialog shows. Server errors pass on to the caller.
    void FormShow();
    void cbMyEngineChange();

    void CarregaOpcoesTabelaMySQL();
    void CarregaOpcoesTabelaPostgreSQL();
    void CarregaOpcoesTabelaFirebird();
    void CarregaOpcoesTabelaSQLite();

    QString generate() const override { return GeraDDLOpcoesTabela(); }
    QString GeraDDLOpcoesTabela() const;
    // The MariaDB/MySQL page as the user left it.
    MySqlTableOptions mySqlForm() const;
    // The table's name as the page of the engine family holds it (a new one after a rename).
    QString tableName() const;

    QWidget *TabSheet1 = nullptr; // MySQL
    QWidget *TabSheet2 = nullptr; // PostgreSQL
    QWidget *TabSheet4 = nullptr; // Firebird
    QWidget *TabSheet3 = nullptr; // SQLite

    QLabel *Label1 = nullptr; // name
    QLabel *Label2 = nullptr; // comment
    QLabel *Label3 = nullptr; // default collation
    QLabel *Label4 = nullptr; // engine
    QLabel *Label5 = nullptr; // auto-increment value
    QLabel *Label6 = nullptr; // average row length
    QLabel *Label7 = nullptr; // maximum rows
    QLabel *Label8 = nullptr; // row format
    QLabel *Label9 = nullptr; // union
    QLabel *Label10 = nullptr; // insert method
    QLineEdit *edMYNome = nullptr;
    QPlainTextEdit *edMYComent = nullptr;
    QComboBox *cbMyColacao = nullptr;
    QCheckBox *cbMyConverter = nullptr;
    QComboBox *cbMyEngine = nullptr;
    QComboBox *cbMyFormatoLinha = nullptr;
    QCheckBox *cbMyChecksum = nullptr;
    QLineEdit *edMyAutoInc = nullptr;
    QLineEdit *edMyCompLinha = nullptr;
    QLineEdit *edMyNumLinhas = nullptr;
    QPlainTextEdit *edMyUniao = nullptr;
    QComboBox *cbMyMetodoInserir = nullptr;

    QLineEdit *edPGNome = nullptr;
    QPlainTextEdit *edPGComent = nullptr;
    QComboBox *cbPGProprietario = nullptr;
    QComboBox *cbPGEspaco = nullptr;
    QLineEdit *edPGFator = nullptr;
    QCheckBox *cbPGOids = nullptr;

    QPlainTextEdit *edFBComent = nullptr;

    QLineEdit *edSQLiteNome = nullptr;

protected:
    // Switching a table that holds rows to MERGE would empty it: refused, naming the rows.
    bool mayRun(const QString &statement, bool generated) override;

private:
    void buildMySqlTab();
    void buildOtherTabs();
    void keepOnlyTab(QWidget *kept);
    QString field(const char *name) const;

    CollationTable m_collations;
};

// The one dialog while it is open.
extern QPointer<TfOpcoesTabela> fOpcoesTabela;
