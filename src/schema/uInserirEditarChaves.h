#pragma once

#include "schema/DdlDialog.h"
#include "schema/KeySql.h"

#include <QPointer>

#include <memory>

class DataGrid;
class MemDataset;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

// The rows of a key's column grid ("marca" "sim" for a column of the key, "campo" its name):
// the key's columns first, ticked, in the key's order, then the table's other columns in
// the table's order. withLengths adds the key editor's "tamanho", "permitir" and "ordem";
// `prefixable` names the columns whose type takes a prefix length.
void fillKeyColumnRows(MemDataset &rows, bool withLengths, const QStringList &tableColumns,
    const QList<KeyColumn> &keyColumns, const QStringList &prefixable = {});
// The ticked rows in grid order (lengths only where "permitir" allows one).
QList<KeyColumn> tickedKeyColumns(const MemDataset &rows);
// A grid over such rows, after each fill: the tick as a check box, the name read-only.
void showKeyColumnRows(DataGrid *grid, MemDataset &rows, int nameWidth);

// The index and key editor: adds a key to a table (Modo 'I') or replaces one (Modo 'E', the
// key of ValoresOriginais "nome", "indice_unico", "campos", "tipo_indice") through one ALTER
// TABLE. The opener sets NomeTabela, Modo and, for an edit, the key's row of the key list,
// calls setTableColumns, then FormShow before the show.
class TfInserirEditarChave : public DdlDialog
{
    Q_OBJECT

public:
    explicit TfInserirEditarChave(QWidget *parent = nullptr);
    ~TfInserirEditarChave() override;

    // The table's columns in their order with their types (as the column list gives them):
    // one grid row each, the edited key's columns ticked and first.
    void setTableColumns(const QStringList &names, const QStringList &types);
    // Applies the texts and loads the form for the engine. Server errors pass on.
    void FormShow();
    void CarregaChaveMySQL();
    // The other engines' loaders show their own controls; their statement is not generated.
    void CarregaChavePostgreSQL();
    void CarregaChaveFirebird();
    void CarregaChaveSQLite();

    // Row commands: move the current row up or down, tick or untick every row.
    void SpeedButton11Click();
    void SpeedButton12Click();
    void SpeedButton13Click();
    void SpeedButton14Click();

    QString generate() const override { return GeraDDLChave(); }
    QString GeraDDLChave() const;
    KeyForm keyForm() const;

    QWidget *TabSheet1 = nullptr;
    QLabel *Label1 = nullptr; // name
    QLineEdit *edNome = nullptr;
    QLabel *Label34 = nullptr; // kind
    QComboBox *cbTipo = nullptr;
    QLabel *Label18 = nullptr; // algorithm
    QComboBox *cbAlgoritmoOrdem = nullptr;
    QLabel *Label2 = nullptr; // comment
    QPlainTextEdit *edComentario = nullptr;
    QLabel *Label7 = nullptr; // columns
    DataGrid *GridCampos = nullptr;
    QToolButton *SpeedButton11 = nullptr;
    QToolButton *SpeedButton12 = nullptr;
    QToolButton *SpeedButton13 = nullptr;
    QToolButton *SpeedButton14 = nullptr;
    QCheckBox *cbUnico = nullptr;
    QCheckBox *cbChavePrimaria = nullptr;
    QCheckBox *cbClustered = nullptr;
    QLineEdit *edNomeIndice = nullptr;
    std::unique_ptr<MemDataset> mCamposChave;

private:
    void applyTexts();
    void showRows();
    void moveRow(int step);
    void markAll(const QString &mark);

    QStringList m_tableColumns;
    QString m_keptOptions; // the edited key's options the form does not show
    QStringList m_prefixable;
};

// The one key editor while it is open.
extern QPointer<TfInserirEditarChave> fInserirEditarChave;

// A new key's or foreign key's proposed name: the prefix, then the local date and time as a
// day count with its fraction, without the decimal separator.
QString proposedKeyName(const QString &prefix);
