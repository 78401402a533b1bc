#pragma once

#include "schema/ColumnSql.h"
#include "schema/DdlDialog.h"

#include <QPointer>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;

// The column editor: adds a column to a table (Modo 'I') or changes one (Modo 'E', the
// column named by ValoresOriginais "nome_campo") through one ALTER TABLE. The opener sets
// NomeTabela, Modo and, for an edit, the column's name, then calls FormShow before the show.
class TfInserirEditarCampo : public DdlDialog
{
    Q_OBJECT

public:
    explicit TfInserirEditarCampo(QWidget *parent = nullptr);
    ~TfInserirEditarCampo() override;

    // Applies the texts and loads the column of the shown database (edit) or proposes a new
    // one. Server errors pass on to the caller.
    void FormShow();
    void CarregaCampoMySQL();
    // Enables the controls the chosen type takes and offers its attributes and defaults.
    void cbMyTipoChange();

    QString generate() const override { return GeraDDLCampo(); }
    QString GeraDDLCampo() const;
    MySqlColumnForm mySqlForm() const;

    // The statement of the column as loaded, to tell an unchanged edit.
    QString DDLInicial;

    QWidget *TabSheet1 = nullptr;
    QLabel *Label1 = nullptr; // name
    QLineEdit *edMyNome = nullptr;
    QGroupBox *GroupBox1 = nullptr; // position
    QRadioButton *rbMyInicio = nullptr;
    QRadioButton *rbMyDepois = nullptr;
    QComboBox *cbMyPosicao = nullptr;
    QGroupBox *GroupBox2 = nullptr; // parameters
    QLabel *Label2 = nullptr; // type
    QComboBox *cbMyTipo = nullptr;
    QLabel *Label3 = nullptr; // size
    QLineEdit *edMyTamanho = nullptr;
    QLabel *Label4 = nullptr; // decimals
    QLineEdit *edMyDecimal = nullptr;
    QLabel *Label5 = nullptr; // ENUM/SET values
    QLineEdit *edMyEnumSetValores = nullptr;
    QTabWidget *PageControl4 = nullptr;
    QWidget *TabSheet6 = nullptr; // options
    QWidget *TabSheet7 = nullptr; // comment
    QLabel *Label6 = nullptr; // collation
    QComboBox *cbMyColacao = nullptr;
    QLabel *Label7 = nullptr; // attribute
    QComboBox *cbMyAtributos = nullptr;
    QLabel *Label8 = nullptr; // default
    QComboBox *cbMyValorPadrao = nullptr;
    QCheckBox *cbMyAceitaNulo = nullptr;
    QCheckBox *cbMyAutoIncremento = nullptr;
    QCheckBox *cbMyOnUpdate = nullptr;
    QPlainTextEdit *edMyComentario = nullptr;

private:
    void buildMySqlTab();
    void applyTexts();
    // What the form does not show of the loaded column, written back unchanged.
    MySqlColumnForm keptAttributes(const QString &column, const MySqlColumnType &type,
        const QString &extra, const QString &generationExpression) const;

    MySqlColumnForm m_kept;
};

// The one column editor while it is open.
extern QPointer<TfInserirEditarCampo> fInserirEditarCampo;
