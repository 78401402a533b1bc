#include "uMetadadosMariaDB.h"

#include "CatalogueGrids.h"
#include "CreateTableParser.h"

#include "core/DataUtils.h"
#include "core/LanguageTexts.h"
#include "core/TextUtils.h"
#include "core/uDados.h"

#include "platform/db/Connection.h"
#include "platform/db/MemDataset.h"
#include "platform/db/Query.h"
#include "platform/db/ServerWait.h"
#include "platform/db/SqlText.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/LongStep.h"

#include <QHeaderView>

#include <initializer_list>
#include <vector>

namespace {

// A long comment would push every other column off the screen.
constexpr int commentColumnMaxWidth = 400;

// Closes the catalogue query on every way out: on success the reader is done with it, and
// after a failing copy it should not keep a large result (the server monitor shares it).
// A list reader takes all it needs from the query before CopiaDataset: the copy resumes the
// list's grid, whose row handlers fill the definition panes through this same query.
class CatalogueQuery
{
public:
    explicit CatalogueQuery(const QString &sql)
    {
        qrMetadados->close();
        qrMetadados->setSql(sql);
        qrMetadados->open();
    }
    ~CatalogueQuery() { qrMetadados->close(); }
    CatalogueQuery(const CatalogueQuery &) = delete;
    CatalogueQuery &operator=(const CatalogueQuery &) = delete;

    Query &operator*() const { return *qrMetadados; }
    Query *operator->() const { return qrMetadados.get(); }
};

// The current database as an SQL literal: a name holding a quote must not end the literal.
QString currentSchemaLiteral()
{
    return quoteLiteral(*Conexao, Conexao->database());
}

// The first column of every row as a name list (see appendToNameList); empty for no row.
QString quotedNameList(const Dataset &result)
{
    QString list;
    const int rows = result.recordCount();
    list.reserve(rows * 24); // a typical name and its quotes: one allocation for most lists
    for (int row = 0; row < rows; ++row)
        appendToNameList(list, valueText(result.valueAt(row, 0)));
    return list;
}

// The position of a field the reader cannot do without; throws DatasetError when absent.
int requiredField(const Dataset &dataset, QStringView name)
{
    dataset.fieldByName(name);
    return dataset.fieldIndex(name);
}

bool isBlank(QChar c)
{
    return c.unicode() <= 32;
}

QString trimmedBlanks(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text.at(begin)))
        ++begin;
    while (end > begin && isBlank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

QString asciiUpper(QString text)
{
    for (QChar &c : text) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
    }
    return text;
}

// The grid shows the visible fields in field order: entry i is the field behind the grid's
// column i. Taken once, before any column is hidden, so that hiding one column does not
// renumber the ones after it.
std::vector<int> gridColumns(const Dataset &dataset)
{
    std::vector<int> columns;
    for (int i = 0; i < dataset.fieldCount(); ++i) {
        if (dataset.field(i).visible)
            columns.push_back(i);
    }
    return columns;
}

void setColumnTitles(
    Dataset &dataset, const std::vector<int> &columns, std::initializer_list<QString> titles)
{
    int column = 0;
    for (const QString &title : titles) {
        if (column >= int(columns.size()))
            break;
        dataset.setDisplayLabel(columns[column++], title);
    }
}

void hideColumns(
    Dataset &dataset, const std::vector<int> &columns, std::initializer_list<int> hidden)
{
    for (const int column : hidden) {
        if (column < int(columns.size()))
            dataset.setFieldVisible(columns[column], false);
    }
}

// The grid rebuilds its columns from the dataset's fields whenever they are replaced, so
// binding it is all that re-attaching takes.
void attachGrid(DataGrid *grid, MemDataset *dataset)
{
    if (grid && grid->dataset() != dataset)
        grid->setDataset(dataset);
}

// Sizes the columns to their contents, makes room for the row icon in front of the name and
// keeps a comment column from growing past its limit (commentColumn: a grid column, or -1).
// The windows repaint first: the list's rows came in a step of their own.
void fitColumns(DataGrid *grid, const std::vector<int> &columns, int commentColumn = -1)
{
    if (!grid || columns.empty())
        return;
    repaintNow();
    fitColumnsWithIconRoom(grid, columns.front());
    if (commentColumn >= 0 && commentColumn < int(columns.size())) {
        const int comment = columns[commentColumn];
        if (grid->columnWidth(comment) > commentColumnMaxWidth)
            grid->setColumnWidth(comment, commentColumnMaxWidth);
    }
}

// Puts a freshly loaded list on its first row into the grid under the given column titles;
// gives back the grid's columns for what else the list adjusts.
std::vector<int> attachList(
    DataGrid *grid, MemDataset *dataset, std::initializer_list<QString> titles)
{
    dataset->first();
    attachGrid(grid, dataset);
    const std::vector<int> columns = gridColumns(*dataset);
    setColumnTitles(*dataset, columns, titles);
    return columns;
}

// Shows a freshly loaded list from its first row, under the given column titles.
void showList(DataGrid *grid, MemDataset *dataset, std::initializer_list<QString> titles,
    int commentColumn = -1)
{
    fitColumns(grid, attachList(grid, dataset, titles), commentColumn);
}

// Puts the rows of the catalogue query into a list's dataset as CopiaDataset copies them, but
// without copying a row: the query is done with them (CatalogueQuery closes it anyway). A list
// of tens of thousands of objects is copied in more time than a frame.
void takeList(MemDataset &dataset, Query &query)
{
    const ControlsDisabled sourceViews(query);
    const ControlsDisabled targetViews(dataset);
    dataset.takeFrom(query);
    dataset.last();
}

// Copies one object list of the current database into its dataset: the statement is `select`,
// the schema literal, then `rest`. Gives back the names in its first column for the name
// lists the editors complete from (see quotedNameList).
QString loadSchemaList(MemDataset &dataset, const QString &select, const QString &rest = QString())
{
    const CatalogueQuery query(select + currentSchemaLiteral() + rest);
    const QString names = quotedNameList(*query);
    takeList(dataset, *query);
    return names;
}

} // namespace

void CarregaCollations()
{
    const CatalogueQuery query(QStringLiteral("select * from information_schema.collations"));
    const int name = requiredField(*query, u"COLLATION_NAME");
    QString list;
    const int rows = query->recordCount();
    for (int row = 0; row < rows; ++row)
        list += valueText(query->valueAt(row, name)) + u',';
    list.chop(1);
    ListaColacoes = list;
}

void CarregaBancos(DataGrid *grid, MemDataset *dataset, const QString &banco)
{
    if (grid)
        grid->horizontalHeader()->show();
    int current = 0;
    {
        const CatalogueQuery query(
            QStringLiteral("SELECT SCHEMA_NAME,0 \"MARCADO\" FROM INFORMATION_SCHEMA.SCHEMATA"));
        // Without a match the query stays on its first row.
        query->locate(u"SCHEMA_NAME", banco);
        current = query->recNo() + 1;
        CopiaDataset(*dataset, *query, true);
    }
    dataset->first();

    const std::vector<int> columns = gridColumns(*dataset);
    setColumnTitles(*dataset, columns, { textOf("bancos_de_dados") });
    hideColumns(*dataset, columns, { 1 });
    if (grid && !columns.empty())
        grid->setColumnWidth(columns.front(), 3000);

    RegistroBancoAtual = current;
    if (current < 1 || dataset->isEmpty())
        return;
    dataset->moveTo(current - 1);
    dataset->edit();
    dataset->setValue(u"MARCADO", 1);
    dataset->post();
}

void CarregaTabelas(const QString &, DataGrid *grid, MemDataset *dataset)
{
    ListaTabelas = loadSchemaList(*dataset,
        QStringLiteral("SELECT table_name \"nome_tabela\",engine,table_rows "
                       "\"numero_linhas\",concat(cast(((data_length+index_length) div 1024) "
                       "as char),' KB') \"tamanho\",auto_increment,cast(create_time as char) "
                       "\"create_time\",cast(update_time as char) \"update_time\","
                       "cast(check_time as char) \"check_time\",table_collation,"
                       "table_comment,create_options,checksum FROM information_schema.tables "
                       "WHERE table_schema = "),
        QStringLiteral(" AND table_type <> 'VIEW'"));
    const std::vector<int> columns = attachList(grid, dataset,
        { textOf("lmdb_t1"), textOf("lmdb_t2"), textOf("lmdb_t3"), textOf("lmdb_t4"),
            textOf("lmdb_t5"), textOf("lmdb_t6"), textOf("lmdb_t7"), textOf("lmdb_t8"),
            textOf("lmdb_t9"), textOf("lmdb_t10") });
    if (columns.size() > 3)
        dataset->setFieldAlignment(columns[3], Qt::AlignRight);
    hideColumns(*dataset, columns, { 10, 11 });
    fitColumns(grid, columns, 9);
}

void CarregaVisoes(const QString &, DataGrid *grid, MemDataset *dataset)
{
    ListaVisoes = loadSchemaList(*dataset,
        QStringLiteral("SELECT table_name \"nome_tabela\" FROM information_schema.tables "
                       "WHERE table_schema = "),
        QStringLiteral(" AND table_type = 'VIEW'"));
    showList(grid, dataset, { textOf("lmdb_v1") });
}

void CarregaRotinas(const QString &, DataGrid *grid, MemDataset *dataset)
{
    {
        const CatalogueQuery query(
            QStringLiteral("SELECT routine_name as nome,routine_type as tipo,DTD_IDENTIFIER "
                           "\"tipo_retorno\", ROUTINE_COMMENT \"comentario\" FROM "
                           "information_schema.routines WHERE routine_schema = ")
            + currentSchemaLiteral());
        const int type = requiredField(*query, u"tipo");
        QString procedures;
        QString functions;
        const int rows = query->recordCount();
        for (int row = 0; row < rows; ++row) {
            const QString kind = trimmedBlanks(asciiUpper(valueText(query->valueAt(row, type))));
            appendToNameList(
                kind == u"FUNCTION" ? functions : procedures, valueText(query->valueAt(row, 0)));
        }
        takeList(*dataset, *query);
        ListaProcedimentos = procedures;
        ListaFuncoes = functions;
    }
    showList(grid, dataset,
        { textOf("lmdb_r1"), textOf("lmdb_r2"), textOf("lmdb_r3"), textOf("lmdb_r4") }, 3);
}

void CarregaGatilhos(const QString &, DataGrid *grid, MemDataset *dataset)
{
    ListaGatilhos = loadSchemaList(*dataset,
        QStringLiteral("select trigger_name as nome,action_timing,event_manipulation,"
                       "event_object_table,action_order from information_schema.triggers "
                       "WHERE trigger_schema = "));
    showList(grid, dataset,
        { textOf("lmdb_g1"), textOf("lmdb_g2"), textOf("lmdb_g3"), textOf("lmdb_g4"),
            textOf("lmdb_g5") });
}

void CarregaEventos(const QString &, DataGrid *grid, MemDataset *dataset)
{
    ListaEventos = loadSchemaList(*dataset,
        QStringLiteral("select event_name as nome,event_type,execute_at,interval_value,"
                       "interval_field,starts,ends,status,on_completion,created,"
                       "last_altered,last_executed,event_comment as comentario from "
                       "information_schema.events WHERE event_schema = "));
    showList(grid, dataset,
        { textOf("lmdb_e1"), textOf("lmdb_e2"), textOf("lmdb_e3"), textOf("lmdb_e4"),
            textOf("lmdb_e5"), textOf("lmdb_e6"), textOf("lmdb_e7"), textOf("lmdb_e8"),
            textOf("lmdb_e9"), textOf("lmdb_e10"), textOf("lmdb_e11"), textOf("lmdb_e12"),
            textOf("lmdb_e13") },
        12);
}

void CarregaUsuarios(DataGrid *grid, MemDataset *dataset)
{
    {
        const CatalogueQuery query(QStringLiteral(
            "select u.user as nome,u.password as senha,u.* from mysql.user as u ORDER BY "
            "u.User, u.Host"));
        CopiaDataset(*dataset, *query, true);
    }
    dataset->first();

    // The user table's columns differ between servers and versions: only those present are
    // adjusted.
    const auto relabel = [dataset](QStringView field, const QString &label) {
        if (dataset->fieldIndex(field) >= 0)
            dataset->setDisplayLabel(field, label);
    };
    relabel(u"max_questions", textOf("lmdb_u1"));
    relabel(u"max_updates", textOf("lmdb_u2"));
    relabel(u"max_connections", textOf("lmdb_u3"));
    relabel(u"max_user_connections", textOf("lmdb_u4"));
    for (const QStringView hidden : { u"plugin", u"authentication_string", u"password_expired",
             u"ssl_type", u"ssl_cipher", u"x509_issuer", u"x509_subject" }) {
        if (dataset->fieldIndex(hidden) >= 0)
            dataset->setFieldVisible(hidden, false);
    }
    attachGrid(grid, dataset);

    const std::vector<int> columns = gridColumns(*dataset);
    setColumnTitles(*dataset, columns, { textOf("lmdb_u5"), textOf("lmdb_u6"), textOf("lmdb_u7") });
    // u.* repeats the account's user and password columns after the two named ones.
    hideColumns(*dataset, columns, { 3, 4 });
    fitColumns(grid, columns);
}

// ---------------------------------------------------------------------------------------
// Server monitor readers

namespace {

void copyServerList(MemDataset *dataset, const QString &sql)
{
    {
        const CatalogueQuery query(sql);
        CopiaDataset(*dataset, *query, true);
    }
    dataset->first();
}

constexpr int variableTextLength = 250;

} // namespace

void CarregaProcessos(MemDataset *dataset)
{
    copyServerList(dataset, QStringLiteral("SHOW FULL PROCESSLIST;"));
}

void CarregaStatusGlobal(MemDataset *dataset)
{
    copyServerList(dataset, QStringLiteral("SHOW GLOBAL STATUS;"));
}

void CarregaVariaveis(MemDataset *dataset)
{
    const QString fields[]
        = { QStringLiteral("variavel"), QStringLiteral("sessao"), QStringLiteral("global") };
    QList<ColumnInfo> columns;
    for (const QString &name : fields) {
        ColumnInfo column;
        column.name = name;
        column.type = FieldType::String;
        column.length = variableTextLength;
        columns << column;
    }
    const auto cut
        = [](const QVariant &value) { return QVariant(valueText(value).left(variableTextLength)); };

    // The rows are gathered first and handed over in one go: hundreds of variables, each
    // looked up by name for its global value, would otherwise repaint the grid each time.
    QList<Row> rows;
    bool complete = false;
    try {
        {
            const CatalogueQuery session(QStringLiteral("SHOW SESSION VARIABLES;"));
            rows.reserve(session->recordCount());
            for (int row = 0; row < session->recordCount(); ++row) {
                rows << Row { cut(session->valueAt(row, 0)), cut(session->valueAt(row, 1)),
                    QStringLiteral("NULL") };
            }
        }
        QHash<QString, qsizetype> rowOfName;
        for (qsizetype i = rows.size() - 1; i >= 0; --i)
            rowOfName.insert(rows[i][0].toString(), i);
        const CatalogueQuery global(QStringLiteral("SHOW GLOBAL VARIABLES;"));
        for (int row = 0; row < global->recordCount(); ++row) {
            const auto found
                = rowOfName.constFind(valueText(global->valueAt(row, 0)).left(variableTextLength));
            if (found != rowOfName.constEnd())
                rows[*found][2] = cut(global->valueAt(row, 1));
        }
        complete = true;
    } catch (const std::exception &) {
        // What was read stays listed.
    }

    const ControlsDisabled views(*dataset);
    dataset->copyFrom(columns, rows);
    dataset->first();
    if (complete) {
        dataset->setDisplayLabel(fields[0], textOf("lmdb_lv1"));
        dataset->setDisplayLabel(fields[1], textOf("lmdb_lv2"));
        dataset->setDisplayLabel(fields[2], textOf("lmdb_lv3"));
    }
}

// ---------------------------------------------------------------------------------------
// Structure readers

namespace {

// The statements of the column readers differ only in what the view reader casts to text
// and whether it reads extra. CHAR_LENGTH: SUBSTRING counts characters, and an enum value
// outside ASCII takes more bytes than characters.
QString columnsStatement(const QString &objectName, bool forView)
{
    const QString types = forView
        ? QStringLiteral("'date','time','timestamp','datetime','year','tinyblob','blob',"
                         "'mediumblob','longblob','tinytext','text','mediumtext','longtext',"
                         "'geometry','point','linestring','polygon','multipoint',"
                         "'multilinestring','multipolygon','geometrycollection','boolean',"
                         "'serial','set','enum'")
        : QStringLiteral("'date','time','timestamp','datetime','year','tinyblob','blob',"
                         "'mediumblob','longblob','tinytext','text','mediumtext','longtext',"
                         "'geometry','point','linestring','polygon','multipoint',"
                         "'multilinestring','multipolygon','geometrycollection','boolean',"
                         "'serial','enum','set'");
    const QString size = forView
        ? QStringLiteral("CAST(if(CHARACTER_MAXIMUM_LENGTH IS NULL,NUMERIC_PRECISION,"
                         "if(data_type in (%1),'',CHARACTER_MAXIMUM_LENGTH)) AS CHAR(2500)) "
                         "\"tamanho\", CAST(if(NUMERIC_SCALE = 0,'',NUMERIC_SCALE) AS "
                         "CHAR(2500)) \"decimal\"")
              .arg(types)
        : QStringLiteral("if(CHARACTER_MAXIMUM_LENGTH IS NULL,NUMERIC_PRECISION,"
                         "if(data_type in (%1),NULL,CHARACTER_MAXIMUM_LENGTH)) \"tamanho\", "
                         "if(NUMERIC_SCALE = 0,'',NUMERIC_SCALE) \"decimal\"")
              .arg(types);
    return QStringLiteral("SELECT  COLUMN_NAME \"nome_campo\", data_type \"tipo_campo\",") + size
        + QStringLiteral(
            ", COLLATION_NAME \"collation\",if(locate('unsigned zerofill',column_type)>0, "
            "'unsigned zerofill',if(locate('unsigned',column_type)>0, 'unsigned',"
            "if(locate('binary',column_type)>0, 'binary', if(locate('set(',column_type)=1, "
            "SUBSTRING(column_type,5,CHAR_LENGTH(column_type)-5) , "
            "if(locate('enum(',column_type)=1, "
            "SUBSTRING(column_type,6,CHAR_LENGTH(column_type)-6), ''))))) as \"atributos\", "
            "IS_NULLABLE \"aceita_nulo\",COLUMN_DEFAULT \"valor_padrao\",")
        + (forView ? QString() : QStringLiteral("extra,"))
        + QStringLiteral("COLUMN_COMMENT \"comentario\",column_key \"chave\",PRIVILEGES "
                         "\"privilegios\" FROM INFORMATION_SCHEMA.COLUMNS WHERE table_name = ")
        + quoteLiteral(*Conexao, objectName) + QStringLiteral(" AND table_schema = ")
        + currentSchemaLiteral();
}

// The placeholder a blank name leaves: the fields the grids expect, all Boolean, no row.
void rebuildEmpty(MemDataset &dataset, std::initializer_list<QLatin1StringView> names)
{
    const ControlsDisabled suspended(dataset);
    dataset.clear();
    for (const QLatin1StringView name : names)
        dataset.addField(QString(name), FieldType::Boolean);
    dataset.createDataset();
}

void setFieldTitles(Dataset &dataset, std::initializer_list<QString> titles)
{
    int field = 0;
    for (const QString &title : titles) {
        if (field >= dataset.fieldCount())
            break;
        dataset.setDisplayLabel(field++, title);
    }
}

} // namespace

void CarregaCamposTabela(const QString &ddl, const QString &tabela, MemDataset *dataset)
{
    ListaCampos.clear();
    if (!trimmedBlanks(tabela).isEmpty()) {
        {
            const CatalogueQuery query(columnsStatement(tabela, false));
            CopiaDataset(*dataset, *query, true);
        }
        // Left suspended on purpose: the caller resumes the controls once it is done.
        dataset->disableControls();
        dataset->first();
        const int name = requiredField(*dataset, u"nome_campo");
        const int defaultValue = requiredField(*dataset, u"valor_padrao");
        const QSet<QString> defaultNull = columnsDeclaredDefaultNull(ddl);
        QString list;
        for (int row = 0; row < dataset->recordCount(); ++row) {
            appendToNameList(list, valueText(dataset->valueAt(row, 0)));
            if (!defaultNull.contains(valueText(dataset->valueAt(row, name))))
                continue;
            dataset->moveTo(row);
            dataset->edit();
            dataset->setValue(defaultValue, QStringLiteral("NULL"));
            dataset->post();
        }
        ListaCampos = list;
    } else {
        rebuildEmpty(*dataset,
            { QLatin1StringView("nome_campo"), QLatin1StringView("tipo_campo"),
                QLatin1StringView("tamanho"), QLatin1StringView("decimal"),
                QLatin1StringView("collation"), QLatin1StringView("atributos"),
                QLatin1StringView("aceita_nulo"), QLatin1StringView("valor_padrao"),
                QLatin1StringView("auto_incremento"), QLatin1StringView("comentario"),
                QLatin1StringView("chave"), QLatin1StringView("privilegios") });
    }

    const ControlsDisabled suspended(*dataset);
    dataset->first();
    for (const int hidden : { 10, 11 }) {
        if (hidden < dataset->fieldCount())
            dataset->setFieldVisible(hidden, false);
    }
    setFieldTitles(*dataset,
        { textOf("lmdb_tc1"), textOf("lmdb_tc2"), textOf("lmdb_tc3"), textOf("lmdb_tc4"),
            textOf("lmdb_tc5"), textOf("lmdb_tc6"), textOf("lmdb_tc7"), textOf("lmdb_tc8"),
            textOf("lmdb_tc9"), textOf("lmdb_tc10") });
    if (dataset->fieldCount() > 3)
        dataset->setFieldAlignment(3, Qt::AlignRight);
}

void CarregaCamposVisao(const QString &, const QString &visao, DataGrid *grid, MemDataset *dataset)
{
    if (!trimmedBlanks(visao).isEmpty()) {
        const CatalogueQuery query(columnsStatement(visao, true));
        CopiaDataset(*dataset, *query, true);
    } else {
        rebuildEmpty(*dataset,
            { QLatin1StringView("nome_campo"), QLatin1StringView("tipo_campo"),
                QLatin1StringView("tamanho"), QLatin1StringView("decimal"),
                QLatin1StringView("collation"), QLatin1StringView("atributos"),
                QLatin1StringView("aceita_nulo"), QLatin1StringView("valor_padrao"),
                QLatin1StringView("comentario"), QLatin1StringView("chave"),
                QLatin1StringView("privilegios") });
    }
    const std::vector<int> columns = attachList(grid, dataset,
        { textOf("lmdb_vc1"), textOf("lmdb_vc2"), textOf("lmdb_vc3"), textOf("lmdb_vc4"),
            textOf("lmdb_vc5"), textOf("lmdb_vc6"), textOf("lmdb_vc7"), textOf("lmdb_vc8"),
            textOf("lmdb_vc9") });
    if (dataset->fieldCount() > 3)
        dataset->setFieldAlignment(3, Qt::AlignRight);
    if (grid && columns.size() > 6)
        grid->setCheckBoxField(
            dataset->field(columns[6]).name, QStringLiteral("YES"), QStringLiteral("NO"));
    hideColumns(*dataset, columns, { 9, 10 });
    fitColumns(grid, columns, 8);
}

void CarregaChaves(const QString &ddl, MemDataset *dataset)
{
    const ControlsDisabled suspended(*dataset);
    dataset->clear();
    dataset->addField(QStringLiteral("nome"), FieldType::String, 250);
    dataset->addField(QStringLiteral("indice_unico"), FieldType::Boolean);
    dataset->addField(QStringLiteral("campos"), FieldType::Memo);
    dataset->addField(QStringLiteral("tipo_indice"), FieldType::String, 250);
    dataset->createDataset();
    for (const KeyDefinition &key : parseKeyDefinitions(ddl)) {
        dataset->append();
        dataset->setValue(0, key.nome);
        dataset->setValue(1, key.indiceUnico);
        dataset->setValue(2, key.campos);
        dataset->setValue(3, key.tipoIndice);
        dataset->post();
    }
    dataset->first();
    setFieldTitles(*dataset,
        { textOf("lmdb_ch1"), textOf("lmdb_ch2"), textOf("lmdb_ch3"), textOf("lmdb_ch4") });
}

void CarregaChavesEstr(const QString &ddl, MemDataset *dataset)
{
    const ControlsDisabled suspended(*dataset);
    dataset->clear();
    dataset->addField(QStringLiteral("nome"), FieldType::String, 250);
    dataset->addField(QStringLiteral("campos"), FieldType::Memo);
    dataset->addField(QStringLiteral("tabela_ref"), FieldType::String, 250);
    dataset->addField(QStringLiteral("campos_ref"), FieldType::Memo);
    dataset->addField(QStringLiteral("update_tipo"), FieldType::String, 250);
    dataset->addField(QStringLiteral("delete_tipo"), FieldType::String, 250);
    dataset->createDataset();
    for (const ForeignKeyDefinition &foreignKey : parseForeignKeyDefinitions(ddl)) {
        dataset->append();
        dataset->setValue(0, foreignKey.nome);
        dataset->setValue(1, foreignKey.campos);
        dataset->setValue(2, foreignKey.tabelaRef);
        dataset->setValue(3, foreignKey.camposRef);
        dataset->setValue(4, foreignKey.updateTipo);
        dataset->setValue(5, foreignKey.deleteTipo);
        dataset->post();
    }
    dataset->first();
    setFieldTitles(*dataset,
        { textOf("lmdb_che1"), textOf("lmdb_che2"), textOf("lmdb_che3"), textOf("lmdb_che4"),
            textOf("lmdb_che5"), textOf("lmdb_che6") });
}

// ---------------------------------------------------------------------------------------
// Definition readers and escaping

namespace {

// Column `column` of the first row of the statement's answer; the empty text for NULL,
// no row, too few columns or any failure. Leaves `qrMetadados` closed.
QString firstRowValue(const QString &name, const QString &statement, int column)
{
    if (trimmedBlanks(name).isEmpty() || !qrMetadados)
        return {};
    try {
        // Of the database the window shows, wherever a script page moved the session.
        const CatalogueQuery query(statement + quoteQualifiedName(shownDatabase(), name));
        if (query->isEmpty() || query->fieldCount() <= column)
            return {};
        return valueText(query->valueAt(0, column));
    } catch (...) {
        try {
            qrMetadados->close();
        } catch (...) {
        }
        return {};
    }
}

bool serverIgnoresBackslashes()
{
    return Conexao && Conexao->engineFamily() == u"mysql"
        && Conexao->backslashMode() == BackslashMode::Ordinary;
}

} // namespace

QString ObtemDDLTabela(const QString &nome)
{
    return firstRowValue(nome, QStringLiteral("SHOW CREATE TABLE "), 1);
}

QString ObtemDDLView(const QString &nome)
{
    const QString text = firstRowValue(nome, QStringLiteral("SHOW CREATE VIEW "), 1);
    return text.isEmpty() ? text : layoutViewDefinition(text);
}

QString ObtemDDLRotina(const QString &nome, const QString &tipo)
{
    const bool function = trimmedBlanks(asciiUpper(tipo)) == u"FUNCTION";
    return firstRowValue(nome,
        function ? QStringLiteral("SHOW CREATE FUNCTION ")
                 : QStringLiteral("SHOW CREATE PROCEDURE "),
        2);
}

QString ObtemDDLGatilho(const QString &nome)
{
    return firstRowValue(nome, QStringLiteral("SHOW CREATE TRIGGER "), 2);
}

QString ObtemDDLEvento(const QString &nome)
{
    return firstRowValue(nome, QStringLiteral("SHOW CREATE EVENT "), 3);
}

QString EscapaCaracteres(const QString &texto, QChar escape, QChar c1, QChar c2, QChar c3, QChar c4)
{
    const auto escaped = [&](QChar c) { return c == c1 || c == c2 || c == c3 || c == c4; };
    qsizetype count = 0;
    for (const QChar c : texto)
        count += escaped(c) ? 1 : 0;
    if (count == 0)
        return texto;
    QString result;
    result.reserve(texto.size() + count);
    for (const QChar c : texto) {
        if (!escaped(c)) {
            result += c;
            continue;
        }
        result += escape;
        if (c == u'\r')
            result += u'r';
        else if (c == u'\n')
            result += u'n';
        else if (c == QChar(0))
            result += u'0';
        else
            result += c;
    }
    return result;
}

QString EscapaStringSQL(
    const QString &texto, bool escapaCuringas, bool adicionaAspas, bool noBackslashEscapes)
{
    QString result;
    if (noBackslashEscapes) {
        result = texto;
        result.replace(u'\'', QStringLiteral("''"));
    } else {
        result = escapaCuringas ? EscapaCaracteres(texto, u'\\', u'\'', u'\\', u'%', u'_')
                                : EscapaCaracteres(texto, u'\\', u'\'', u'\\', u'\'', u'\'');
        result = EscapaCaracteres(result, u'\\', u'\r', u'\n', QChar(0), QChar(0));
    }
    if (adicionaAspas)
        return u'\'' + result + u'\'';
    return result;
}

QString EscapaStringSQL(const QString &texto, bool escapaCuringas, bool adicionaAspas)
{
    return EscapaStringSQL(texto, escapaCuringas, adicionaAspas, serverIgnoresBackslashes());
}
