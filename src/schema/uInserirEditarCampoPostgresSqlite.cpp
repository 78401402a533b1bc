// The PostgreSQL and SQLite tabs of the column editor: their controls, their type rules and
// their loaders. Neither engine's statement is generated; the tabs show the column as the
// catalogue holds it, and a statement edited by hand on the script tab runs as typed.

#include "uInserirEditarCampo.h"

#include "core/LanguageTexts.h"
#include "core/uDados.h"
#include "platform/db/Connection.h"
#include "platform/db/Result.h"
#include "platform/db/ServerWait.h"
#include "platform/db/SqlText.h"
#include "schema/CaptionRows.h"
#include "schema/EngineColumns.h"
#include "schema/FormControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// An array type's catalogue name starts with "_": the page shows its element type.
QString withoutArrayMark(const QString &type)
{
    // Only one leading underscore is removed, so "_int4" becomes "int4" and "text" is returned
    // unchanged.
    return type.startsWith(u'_') ? type.mid(1) : type;
}

QStringList columnNames(const ResultSet &result, int column)
{
    QStringList names;
    for (const Row &row : result.rows)
        names << row.value(column).toString();
    return names;
}

} // namespace

// Every control is parented to TabSheet2 and added through CaptionRows, which advances the shared
// row counter. The size, decimals and collation captions are kept so cbPgTipoChange can switch
// them with their fields. The type list stays empty here and is filled by CarregaCampoPostgreSQL.
void TfInserirEditarCampo::buildPostgresTab()
{
    TabSheet2 = named(new QWidget(PageControl1), "TabSheet2");
    CaptionRows rows(TabSheet2);
    QGridLayout *layout = rows.grid;
    int &row = rows.row;
    edPgNome = named(new QLineEdit(TabSheet2), "edPgNome");
    cbPgTipo = named(new QComboBox(TabSheet2), "cbPgTipo");
    cbPgTipo->setMaxVisibleItems(20);
    edPgTamanho = named(new QLineEdit(TabSheet2), "edPgTamanho");
    edPgDecimal = named(new QLineEdit(TabSheet2), "edPgDecimal");
    cbPgColacao = named(new QComboBox(TabSheet2), "cbPgColacao");
    edPgValorPadrao = defaultBox(TabSheet2, "edPgValorPadrao", postgresDefaultValues());
    edPgMatriz = named(new QSpinBox(TabSheet2), "edPgMatriz");
    edPgMatriz->setRange(0, 10000);
    cbPgAceitaNulo
        = named(new QCheckBox(QStringLiteral("Aceita Nulo"), TabSheet2), "cbPgAceitaNulo");
    edPgComentario = named(new QPlainTextEdit(TabSheet2), "edPgComentario");
    edPgComentario->setTabChangesFocus(true);
    rows.add(QStringLiteral("Nome:"), edPgNome);
    rows.add(QStringLiteral("Tipo:"), cbPgTipo);
    pgSizeLabel = rows.add(QStringLiteral("Tamanho:"), edPgTamanho);
    pgDecimalsLabel = rows.add(QStringLiteral("Decimais:"), edPgDecimal);
    pgCollationLabel = rows.add(QStringLiteral("Colação:"), cbPgColacao);
    rows.add(QStringLiteral("Valor Padrão:"), edPgValorPadrao);
    rows.add(QStringLiteral("Dimensões da Matriz:"), edPgMatriz);
    // The checkbox carries its own text, so it goes straight into the field column with no
    // caption, and the counter is advanced by hand.
    layout->addWidget(cbPgAceitaNulo, row++, 1);
    rows.add(QStringLiteral("Comentário:"), edPgComentario);
    layout->setColumnStretch(1, 1);
    // At this point row is the next free row, so row - 1 is the comment box, which takes all spare
    // height.
    layout->setRowStretch(row - 1, 1);
    addDefinitionTab(TabSheet2, QStringLiteral("PostgreSQL"));
    connect(cbPgTipo, &QComboBox::currentIndexChanged, this, &TfInserirEditarCampo::cbPgTipoChange);
}

// Unlike the PostgreSQL tab, this one fills its type and collation lists when it is built, and it
// has no comment or array fields.
void TfInserirEditarCampo::buildSqliteTab()
{
    TabSheet3 = named(new QWidget(PageControl1), "TabSheet3");
    CaptionRows rows(TabSheet3);
    QGridLayout *layout = rows.grid;
    int &row = rows.row;
    edSqNome = named(new QLineEdit(TabSheet3), "edSqNome");
    cbSqTipo = named(new QComboBox(TabSheet3), "cbSqTipo");
    cbSqTipo->addItems(sqliteColumnTypes());
    edSqTamanho = named(new QLineEdit(TabSheet3), "edSqTamanho");
    edSqDecimal = named(new QLineEdit(TabSheet3), "edSqDecimal");
    cbSqColacao = named(new QComboBox(TabSheet3), "cbSqColacao");
    cbSqColacao->addItems(sqliteCollations());
    cbSqValorPadrao = defaultBox(TabSheet3, "cbSqValorPadrao", sqliteDefaultValues());
    cbSqNaoNulo = named(new QCheckBox(QStringLiteral("Não Nulo"), TabSheet3), "cbSqNaoNulo");
    cbSqChavePrimaria
        = named(new QCheckBox(QStringLiteral("Chave Primária"), TabSheet3), "cbSqChavePrimaria");
    rows.add(QStringLiteral("Nome:"), edSqNome);
    rows.add(QStringLiteral("Tipo:"), cbSqTipo);
    sqSizeLabel = rows.add(QStringLiteral("Tamanho:"), edSqTamanho);
    sqDecimalsLabel = rows.add(QStringLiteral("Decimais:"), edSqDecimal);
    sqCollationLabel = rows.add(QStringLiteral("Colação:"), cbSqColacao);
    rows.add(QStringLiteral("Valor Padrão:"), cbSqValorPadrao);
    layout->addWidget(cbSqNaoNulo, row++, 1);
    layout->addWidget(cbSqChavePrimaria, row++, 1);
    GroupBox5 = named(new QGroupBox(QStringLiteral("Chave Primária"), TabSheet3), "GroupBox5");
    auto *hint = new QVBoxLayout(GroupBox5);
    auto *hintText = new QLabel(QStringLiteral("O SQLite não altera a chave primária de uma "
                                               "tabela existente: para redefini-la, a tabela "
                                               "precisa ser criada de novo."),
        GroupBox5);
    hintText->setWordWrap(true);
    hint->addWidget(hintText);
    // The hint box spans both grid columns, below the two checkboxes.
    layout->addWidget(GroupBox5, row++, 0, 1, 2);
    layout->setColumnStretch(1, 1);
    // Here row is the empty row after the hint box, so spare height gathers below the controls
    // instead of stretching one of them.
    layout->setRowStretch(row, 1);
    addDefinitionTab(TabSheet3, QStringLiteral("SQLite"));
    connect(cbSqTipo, &QComboBox::currentIndexChanged, this, &TfInserirEditarCampo::cbSqTipoChange);
}

// The tab is first titled for a new column and is retitled with the column name in edit mode. Edit
// mode fills the fields from ValoresOriginais; insert mode sets defaults and proposes a name from
// the table's existing columns. Both paths apply the type rules before the tab is shown.
void TfInserirEditarCampo::CarregaCampoPostgreSQL()
{
    const int tab = PageControl1->indexOf(TabSheet2);
    PageControl1->setTabText(tab, textOf(u"dcamp_25"));
    setItems(cbPgTipo, postgresColumnTypes());
    setItems(
        cbPgColacao, QStringList { QString() } + ListaColacoes.split(u',', Qt::SkipEmptyParts));
    const QString table = NomeTabela;
    if (Modo == u'E') {
        const QString column = ValoresOriginais.value(QStringLiteral("nome_campo"));
        PageControl1->setTabText(tab, textOf(u"dcamp_26") + u' ' + column);
        // The column list's row when the opener handed it over, else the catalogue's.
        if (!ValoresOriginais.contains(QStringLiteral("tipo_campo")) && Conexao) {
            // This blocks until the catalogue read returns, then merges its keys into
            // ValoresOriginais, overwriting any key of the same name.
            const OriginalValues read = waitForResult(*Conexao,
                [&](Session &session) { return postgresColumnValues(session, table, column); });
            for (auto value = read.begin(); value != read.end(); ++value)
                ValoresOriginais.insert(value.key(), value.value());
        }
        const auto value = [this](const char *entry) {
            return ValoresOriginais.value(QString::fromLatin1(entry));
        };
        edPgNome->setText(column);
        const QString type = withoutArrayMark(value("tipo_campo"));
        // The element type is written back, so later comparisons with the original type see the
        // same text the combo shows.
        ValoresOriginais.insert(QStringLiteral("tipo_campo"), type);
        showOrAdd(cbPgTipo, type);
        // currentIndexChanged fires only when the index moves, so the rules are applied here for
        // the loaded type before the dependent fields are filled.
        cbPgTipoChange();
        const EngineTypeRules rules = postgresTypeRules(type);
        // A stored size of "0" leaves the size field blank instead of showing 0.
        if (rules.size && value("tamanho") != u"0")
            edPgTamanho->setText(value("tamanho"));
        if (rules.decimals)
            edPgDecimal->setText(value("decimal"));
        if (rules.collation)
            showOrAdd(cbPgColacao, value("collation"));
        edPgValorPadrao->setCurrentText(value("valor_padrao"));
        // Only the exact text "YES" checks the box; any other value leaves it unchecked.
        cbPgAceitaNulo->setChecked(value("aceita_nulo") == u"YES");
        // A missing or non-numeric value converts to 0. The spin box range caps it at 10000.
        edPgMatriz->setValue(value("n_dim_matriz").toInt());
        edPgComentario->setPlainText(value("comentario"));
    } else {
        // Records the insert-mode baseline as not nullable, matching the unchecked box.
        ValoresOriginais.insert(QStringLiteral("aceita_nulo"), QStringLiteral("no"));
        cbPgAceitaNulo->setChecked(false);
        showOrAdd(cbPgTipo, QStringLiteral("int4"));
        QStringList names;
        if (Conexao) {
            // Only the current schema is searched, and names come back in column order, for
            // proposedColumnName.
            const QString sql
                = QStringLiteral("SELECT column_name FROM information_schema.columns WHERE "
                                 "table_schema = current_schema() AND table_name = ")
                + quoteLiteral(*Conexao, table) + QStringLiteral(" ORDER BY ordinal_position");
            names = columnNames(
                waitForResult(*Conexao, [&sql](Session &session) { return session.query(sql); }),
                0);
        }
        edPgNome->setText(proposedColumnName(names));
        cbPgTipoChange();
    }
    // Tab-change signals stay blocked while the page is switched, so handlers tied to them do not
    // run. The blocker releases when the method returns.
    const QSignalBlocker quiet(PageControl1);
    PageControl1->setCurrentWidget(TabSheet2);
}

// Each type change enables or disables the collation, size and decimal fields with their captions,
// according to postgresTypeRules.
void TfInserirEditarCampo::cbPgTipoChange()
{
    const EngineTypeRules rules = postgresTypeRules(cbPgTipo->currentText());
    enableOrEmpty(pgCollationLabel, cbPgColacao, rules.collation);
    enableOrEmpty(pgSizeLabel, edPgTamanho, rules.size);
    enableOrEmpty(pgDecimalsLabel, edPgDecimal, rules.decimals);
}

// Unlike the PostgreSQL loader, catalogue values are read into a local copy here. ValoresOriginais
// is never merged with them or given the stripped type. The key that decides whether to read the
// catalogue is "tipo", not "tipo_campo".
void TfInserirEditarCampo::CarregaCampoSQLite()
{
    const int tab = PageControl1->indexOf(TabSheet3);
    PageControl1->setTabText(tab, textOf(u"dcamp_25"));
    const QString table = NomeTabela;
    if (Modo == u'E') {
        const QString column = ValoresOriginais.value(QStringLiteral("nome_campo"));
        PageControl1->setTabText(tab, textOf(u"dcamp_26") + u' ' + column);
        // The column list's row when the opener handed it over, else the catalogue's.
        OriginalValues row = ValoresOriginais;
        if (!row.contains(QStringLiteral("tipo")) && Conexao)
            row = waitForResult(*Conexao,
                [&](Session &session) { return sqliteColumnValues(session, table, column); });
        const auto value
            = [&row](const char *entry) { return row.value(QString::fromLatin1(entry)); };
        edSqNome->setText(column);
        const QString type = withoutArrayMark(value("tipo"));
        showOrAdd(cbSqTipo, type);
        cbSqTipoChange();
        const EngineTypeRules rules = sqliteTypeRules(type);
        if (rules.size && value("tamanho") != u"0")
            edSqTamanho->setText(value("tamanho"));
        if (rules.decimals)
            edSqDecimal->setText(value("decimal"));
        if (rules.collation)
            showOrAdd(cbSqColacao, value("collation"));
        cbSqValorPadrao->setCurrentText(value("valor_padrao"));
        // Not-null is checked only by "1", and primary key only by "PRI"; any other value leaves
        // the box unchecked.
        cbSqNaoNulo->setChecked(value("nao_nulo") == u"1");
        cbSqChavePrimaria->setChecked(value("chave") == u"PRI");
    } else {
        cbSqNaoNulo->setChecked(false);
        showOrAdd(cbSqTipo, QStringLiteral("INTEGER"));
        QStringList names;
        if (Conexao) {
            const QString sql = QStringLiteral("PRAGMA table_info(")
                + quoteIdentifier(table, QStringLiteral("sqlite")) + u')';
            names = columnNames(
                waitForResult(*Conexao, [&sql](Session &session) { return session.query(sql); }),
                1);
        }
        edSqNome->setText(proposedColumnName(names));
        cbSqTipoChange();
    }
    const QSignalBlocker quiet(PageControl1);
    PageControl1->setCurrentWidget(TabSheet3);
}

void TfInserirEditarCampo::cbSqTipoChange()
{
    const EngineTypeRules rules = sqliteTypeRules(cbSqTipo->currentText());
    // Collation uses plain setEnabled rather than enableOrEmpty, so whatever it holds stays in
    // place while it is disabled.
    sqCollationLabel->setEnabled(rules.collation);
    cbSqColacao->setEnabled(rules.collation);
    enableOrEmpty(sqSizeLabel, edSqTamanho, rules.size);
    enableOrEmpty(sqDecimalsLabel, edSqDecimal, rules.decimals);
}
