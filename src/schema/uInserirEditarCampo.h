#pragma once

#include "schema/ColumnSql.h"
#include "schema/DdlDialog.h"
#include "schema/FirebirdColumnSql.h"

#include <QPointer>

#include <array>
#include <utility>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class SqlEditor;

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
    QStringList generatedStatements() const override;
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

    // The PostgreSQL tab: loads the column (edit) or proposes one and keeps the controls
    // consistent with the type; the statement is not generated for this engine.
    void CarregaCampoPostgreSQL();
    void cbPgTipoChange();

    QWidget *TabSheet2 = nullptr;
    QLineEdit *edPgNome = nullptr;
    QComboBox *cbPgTipo = nullptr;
    QLabel *pgSizeLabel = nullptr;
    QLineEdit *edPgTamanho = nullptr;
    QLabel *pgDecimalsLabel = nullptr;
    QLineEdit *edPgDecimal = nullptr;
    QLabel *pgCollationLabel = nullptr;
    QComboBox *cbPgColacao = nullptr;
    QComboBox *edPgValorPadrao = nullptr;
    QCheckBox *cbPgAceitaNulo = nullptr;
    QSpinBox *edPgMatriz = nullptr; // array dimensions
    QPlainTextEdit *edPgComentario = nullptr;

    // The SQLite tab, the same way.
    void CarregaCampoSQLite();
    void cbSqTipoChange();

    QWidget *TabSheet3 = nullptr;
    QLineEdit *edSqNome = nullptr;
    QComboBox *cbSqTipo = nullptr;
    QLabel *sqSizeLabel = nullptr;
    QLineEdit *edSqTamanho = nullptr;
    QLabel *sqDecimalsLabel = nullptr;
    QLineEdit *edSqDecimal = nullptr;
    QLabel *sqCollationLabel = nullptr;
    QComboBox *cbSqColacao = nullptr;
    QComboBox *cbSqValorPadrao = nullptr;
    QCheckBox *cbSqNaoNulo = nullptr;
    QCheckBox *cbSqChavePrimaria = nullptr;
    QGroupBox *GroupBox5 = nullptr; // hint on redefining the primary key

    // The Firebird tab: a column of a basic type, of a domain, or computed.
    void CarregaCampoFirebird();
    FirebirdColumnForm firebirdForm() const;
    void rbFbTipoBasicoChange();
    void rbFbDominioChange();
    void rbFbProcessadoChange();
    void cbFbTipoChange();
    void cbFbSubTipoChange();
    void cbFbTabCaracteresChange();
    void TabSheet8Show();
    void TabSheet11Show();
    void CheckBox1Change();
    void CheckBox4Change();
    void RadioButton1Change();
    void RadioButton3Change();
    void CheckBox2Change();
    void CheckBox3Change();
    void CheckBox5Change();
    void CheckBox6Change();

    QWidget *TabSheet4 = nullptr;
    QLineEdit *edFbNome = nullptr;
    QGroupBox *GroupBox3 = nullptr; // position
    QRadioButton *rbFbInicio = nullptr;
    QRadioButton *rbFbDepois = nullptr;
    QComboBox *cbFbPosicao = nullptr; // items "number-name"
    QRadioButton *rbFbTipoBasico = nullptr;
    QRadioButton *rbFbDominio = nullptr;
    QRadioButton *rbFbProcessado = nullptr;
    QCheckBox *cbFBAceitaNulo = nullptr; // "Não Nulo"
    QCheckBox *cbFbChavePri = nullptr;
    QStackedWidget *Notebook1 = nullptr;

    // Page of a basic type.
    QWidget *Tipo_Basico = nullptr;
    QTabWidget *basicTabs = nullptr;
    QComboBox *cbFbTipo = nullptr;
    QLabel *fbSizeLabel = nullptr;
    QLineEdit *edFbTamanho = nullptr;
    QLabel *fbDecimalsLabel = nullptr;
    QLineEdit *edFbDecimal = nullptr;
    QLabel *fbSubtypeLabel = nullptr;
    QComboBox *cbFbSubTipo = nullptr;
    QLabel *fbCharsetLabel = nullptr;
    QComboBox *cbFbTabCaracteres = nullptr;
    QLabel *fbCollationLabel = nullptr;
    QComboBox *cbFbColacao = nullptr;
    QComboBox *cbFbValorPadrao = nullptr;
    QPlainTextEdit *edFbValidador = nullptr;
    QLineEdit *edFbMatriz = nullptr;
    QWidget *TabSheet8 = nullptr; // auto increment
    QCheckBox *CheckBox1 = nullptr;
    QTabWidget *PageControl2 = nullptr;
    QRadioButton *RadioButton1 = nullptr;
    QRadioButton *RadioButton2 = nullptr;
    QLabel *newGeneratorLabel = nullptr;
    QLineEdit *Edit1 = nullptr;
    QLabel *initialValueLabel = nullptr;
    QSpinBox *SpinEdit1 = nullptr;
    QLabel *existingGeneratorLabel = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QCheckBox *CheckBox2 = nullptr;
    QLabel *triggerLabel = nullptr;
    QLineEdit *Edit2 = nullptr;
    QCheckBox *CheckBox3 = nullptr;
    QLabel *procedureLabel = nullptr;
    QLineEdit *Edit3 = nullptr;
    QPlainTextEdit *edFbComentario = nullptr;

    // Page of a domain.
    QWidget *Dominio = nullptr;
    QTabWidget *domainTabs = nullptr;
    QComboBox *cbFbDominios = nullptr;
    QPushButton *BitBtn3 = nullptr; // "Modificar Domínio": no action
    QPushButton *BitBtn4 = nullptr; // "Criar Domínio": no action
    QComboBox *cbFbValorPadraoPaginaDominio = nullptr;
    QPlainTextEdit *edMyComentario2 = nullptr; // check condition
    QWidget *TabSheet11 = nullptr; // auto increment
    QCheckBox *CheckBox4 = nullptr;
    QTabWidget *PageControl5 = nullptr;
    QRadioButton *RadioButton3 = nullptr;
    QRadioButton *RadioButton4 = nullptr;
    QLabel *newGeneratorLabel2 = nullptr;
    QLineEdit *Edit4 = nullptr;
    QLabel *initialValueLabel2 = nullptr;
    QSpinBox *SpinEdit2 = nullptr;
    QLabel *existingGeneratorLabel2 = nullptr;
    QComboBox *ComboBox2 = nullptr;
    QCheckBox *CheckBox5 = nullptr;
    QLabel *triggerLabel2 = nullptr;
    QLineEdit *Edit5 = nullptr;
    QCheckBox *CheckBox6 = nullptr;
    QLabel *procedureLabel2 = nullptr;
    QLineEdit *Edit6 = nullptr;
    SqlEditor *ScriptDominio = nullptr;
    QPlainTextEdit *edMyComentario3 = nullptr; // comment

    // Page of a computed column.
    QWidget *Processado = nullptr;
    QPlainTextEdit *Memo1 = nullptr; // expression
    QPlainTextEdit *Memo3 = nullptr; // comment

private:
    // The controls of one auto-increment tab (the basic page's or the domain page's).
    struct AutoIncrementControls
    {
        QTabWidget *tabs;
        QWidget *tab;
        QCheckBox *use;
        QTabWidget *pages;
        QRadioButton *newGenerator;
        QRadioButton *existingGenerator;
        QLabel *newNameLabel;
        QLineEdit *newName;
        QLabel *initialLabel;
        QSpinBox *initial;
        QLabel *existingLabel;
        QComboBox *existing;
        QCheckBox *trigger;
        QLabel *triggerLabel;
        QLineEdit *triggerName;
        QCheckBox *procedure;
        QLabel *procedureLabel;
        QLineEdit *procedureName;
    };

    void buildMySqlTab();
    void buildPostgresTab();
    void buildFirebirdTab();
    void buildSqliteTab();
    // A new column's proposed name: "new_field", or with the date and time behind it when the
    // table's column names hold that text anywhere.
    static QString proposedColumnName(const QStringList &columns);
    // names: the tab, the check box, the page control, the two radio buttons, the name, the
    // initial value, the existing generator, the trigger box and name, the procedure box and
    // name.
    AutoIncrementControls buildAutoIncrementTab(
        QTabWidget *parent, const std::array<const char *, 12> &names, const char *labelSuffix);
    static FirebirdAutoIncrement autoIncrementOf(const AutoIncrementControls &controls);
    static void copyAutoIncrement(
        const AutoIncrementControls &from, const AutoIncrementControls &to);
    void proposeAutoIncrementNames(const AutoIncrementControls &controls);
    static void generatorChoiceChanged(const AutoIncrementControls &controls);
    void loadFirebirdLists();
    void loadFirebirdColumn(const QStringList &columns);
    void showFirebirdPage(QWidget *page);
    // Carries comment, default, check and auto increment between the basic-type page and the
    // domain page.
    void carryPageValues(bool toDomain);
    void applyTexts();
    // What the form does not show of the loaded column, written back unchanged.
    MySqlColumnForm keptAttributes(const QString &column, const MySqlColumnType &type,
        const QString &extra, const QString &generationExpression) const;

    MySqlColumnForm m_kept;
    QString m_loadedDefault; // the default box's text as loaded
    // Firebird's collations by character set, in the server's order.
    QList<std::pair<QString, QString>> m_charCollations;
    // The basic-type page's and the domain page's auto-increment controls.
    AutoIncrementControls m_basicAutoIncrement {};
    AutoIncrementControls m_domainAutoIncrement {};
};

// The one column editor while it is open.
extern QPointer<TfInserirEditarCampo> fInserirEditarCampo;
