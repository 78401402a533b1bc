/*
 * Turns the builder's model into the parts of a SELECT statement and then into text lines.
 * BuildStatement reads the shown columns into the select list, gathers tables connected by links
 * into join chains for the FROM clause, lists unlinked tables after them, and adds group and order
 * items. Every name passes through builderName, which quotes it only when it cannot stand bare for
 * the engine family. statementLines lays the parts out as wrapped lines under their keywords, and
 * GenerateSQL joins those lines into one text. BuildTableAliases supplies the short aliases that
 * references use when aliases are on.
 */
#include "QueryStatement.h"

#include "platform/db/SqlText.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

// Not const, so they can be replaced while the program runs; BuildStatement selects a column only
// when its show cell equals ShowWord exactly.
QString ShowWord = QStringLiteral("Show");
QString GroupWord = QStringLiteral("Group");

namespace {

// The words MariaDB and MySQL refuse as bare names.
const QSet<QString> &reservedWords()
{
    // Built on the first call only, then shared by every later call.
    static const QSet<QString> words = [] {
        const char *const list[] = { "ACCESSIBLE", "ADD", "ALL", "ALTER", "ANALYZE", "AND", "AS",
            "ASC", "ASENSITIVE", "BEFORE", "BETWEEN", "BIGINT", "BINARY", "BLOB", "BOTH", "BY",
            "CALL", "CASCADE", "CASE", "CHANGE", "CHAR", "CHARACTER", "CHECK", "COLLATE", "COLUMN",
            "CONDITION", "CONSTRAINT", "CONTINUE", "CONVERT", "CREATE", "CROSS", "CUME_DIST",
            "CURRENT_DATE", "CURRENT_ROLE", "CURRENT_TIME", "CURRENT_TIMESTAMP", "CURRENT_USER",
            "CURSOR", "DATABASE", "DATABASES", "DAY_HOUR", "DAY_MICROSECOND", "DAY_MINUTE",
            "DAY_SECOND", "DEC", "DECIMAL", "DECLARE", "DEFAULT", "DELAYED", "DELETE",
            "DELETE_DOMAIN_ID", "DENSE_RANK", "DESC", "DESCRIBE", "DETERMINISTIC", "DISTINCT",
            "DISTINCTROW", "DIV", "DO_DOMAIN_IDS", "DOUBLE", "DROP", "DUAL", "EACH", "ELSE",
            "ELSEIF", "EMPTY", "ENCLOSED", "ESCAPED", "EXCEPT", "EXISTS", "EXIT", "EXPLAIN",
            "FALSE", "FETCH", "FIRST_VALUE", "FLOAT", "FLOAT4", "FLOAT8", "FOR", "FORCE", "FOREIGN",
            "FROM", "FULLTEXT", "GENERAL", "GENERATED", "GET", "GRANT", "GROUP", "GROUPING",
            "GROUPS", "HAVING", "HIGH_PRIORITY", "HOUR_MICROSECOND", "HOUR_MINUTE", "HOUR_SECOND",
            "IF", "IGNORE", "IGNORE_DOMAIN_IDS", "IGNORE_SERVER_IDS", "IN", "INDEX", "INFILE",
            "INNER", "INOUT", "INSENSITIVE", "INSERT", "INT", "INT1", "INT2", "INT3", "INT4",
            "INT8", "INTEGER", "INTERSECT", "INTERVAL", "INTO", "IO_AFTER_GTIDS", "IO_BEFORE_GTIDS",
            "IS", "ITERATE", "JOIN", "JSON_TABLE", "KEY", "KEYS", "KILL", "LAG", "LAST_VALUE",
            "LATERAL", "LEAD", "LEADING", "LEAVE", "LEFT", "LIKE", "LIMIT", "LINEAR", "LINES",
            "LOAD", "LOCALTIME", "LOCALTIMESTAMP", "LOCK", "LONG", "LONGBLOB", "LONGTEXT", "LOOP",
            "LOW_PRIORITY", "MASTER_BIND", "MASTER_HEARTBEAT_PERIOD",
            "MASTER_SSL_VERIFY_SERVER_CERT", "MATCH", "MAXVALUE", "MEDIUMBLOB", "MEDIUMINT",
            "MEDIUMTEXT", "MIDDLEINT", "MINUTE_MICROSECOND", "MINUTE_SECOND", "MOD", "MODIFIES",
            "NATURAL", "NOT", "NO_WRITE_TO_BINLOG", "NTH_VALUE", "NTILE", "NULL", "NUMERIC", "OF",
            "OFFSET", "ON", "OPTIMIZE", "OPTIMIZER_COSTS", "OPTION", "OPTIONALLY", "OR", "ORDER",
            "OUT", "OUTER", "OUTFILE", "OVER", "PAGE_CHECKSUM", "PARSE_VCOL_EXPR", "PARTITION",
            "PERCENT_RANK", "POSITION", "PRECISION", "PRIMARY", "PROCEDURE", "PURGE", "RANGE",
            "RANK", "READ", "READS", "READ_WRITE", "REAL", "RECURSIVE", "REF_SYSTEM_ID",
            "REFERENCES", "REGEXP", "RELEASE", "RENAME", "REPEAT", "REPLACE", "REQUIRE", "RESIGNAL",
            "RESTRICT", "RETURN", "RETURNING", "REVOKE", "RIGHT", "RLIKE", "ROW", "ROWS",
            "ROW_NUMBER", "SCHEMA", "SCHEMAS", "SECOND_MICROSECOND", "SELECT", "SENSITIVE",
            "SEPARATOR", "SET", "SHOW", "SIGNAL", "SLOW", "SMALLINT", "SPATIAL", "SPECIFIC", "SQL",
            "SQLEXCEPTION", "SQLSTATE", "SQLWARNING", "SQL_BIG_RESULT", "SQL_CALC_FOUND_ROWS",
            "SQL_SMALL_RESULT", "SSL", "STARTING", "STATS_AUTO_RECALC", "STATS_PERSISTENT",
            "STATS_SAMPLE_PAGES", "STORED", "STRAIGHT_JOIN", "SYSTEM", "TABLE", "TERMINATED",
            "THEN", "TINYBLOB", "TINYINT", "TINYTEXT", "TO", "TRAILING", "TRIGGER", "TRUE", "UNDO",
            "UNION", "UNIQUE", "UNLOCK", "UNSIGNED", "UPDATE", "USAGE", "USE", "USING", "UTC_DATE",
            "UTC_TIME", "UTC_TIMESTAMP", "VALUES", "VARBINARY", "VARCHAR", "VARCHARACTER",
            "VARYING", "VIRTUAL", "WHEN", "WHERE", "WHILE", "WINDOW", "WITH", "WRITE", "XOR",
            "YEAR_MONTH", "ZEROFILL" };
        QSet<QString> set;
        for (const char *word : list)
            set.insert(QString::fromLatin1(word));
        return set;
    }();
    return words;
}

// How a table appears in the statement: its alias, or its name without aliases.
QString tableReference(const QBTableItem &table, const QBModel &model)
{
    return builderName(model.useTableAliases ? table.alias : table.name, model.engineFamily);
}

// The table as the FROM clause introduces it: name and alias, or the name alone.
QString tableSource(const QBTableItem &table, const QBModel &model)
{
    const QString name = builderName(table.name, model.engineFamily);
    return model.useTableAliases ? name + u' ' + builderName(table.alias, model.engineFamily)
                                 : name;
}

// The table is looked up by name among the model's tables to get its alias, and a table missing
// from the model is written by its own name. "*" is never quoted: table orders with alias o and
// aliases on gives o.id or o.*.
QString columnReference(const QBColumnItem &column, const QBModel &model)
{
    QString reference = builderName(column.table, model.engineFamily);
    for (const QBTableItem &table : model.tables) {
        if (table.name == column.table) {
            reference = tableReference(table, model);
            break;
        }
    }
    const QString field
        = column.field == u"*" ? column.field : builderName(column.field, model.engineFamily);
    return reference + u'.' + field;
}

// Function cells become upper case, so "Sum" gives "SUM"; an empty cell stays empty and means no
// function.
QString functionWord(const QString &cell)
{
    return cell.toUpper();
}

// A group of tables joined by links: its first table, then one join per further table with
// the conditions of every link that reached it.
struct JoinChain
{
    struct Join
    {
        int table = 0;
        int joinType = 0;
        QStringList conditions;
    };
    int first = 0;
    QList<Join> joins;
    QStringList ownConditions; // links between two columns of the first table

    bool holds(int table) const
    {
        if (table == first)
            return true;
        for (const Join &join : joins) {
            if (join.table == table)
                return true;
        }
        return false;
    }

    // The position at which a table entered the chain: 0 for the first table.
    int entry(int table) const
    {
        // A table the chain does not hold also gives 0, so callers ask only for tables the chain
        // holds.
        for (int i = 0; i < joins.size(); ++i) {
            if (joins.at(i).table == table)
                return i + 1;
        }
        return 0;
    }
};

// The join that keeps the same rows when its two sides are written the other way round.
int mirroredJoin(int joinType)
{
    // Types 1 and 2 trade places and any other type is kept. This is used when the new table is
    // the link's first side, so the join is written the other way round.
    if (joinType == 1)
        return 2;
    if (joinType == 2)
        return 1;
    return joinType;
}

// Each join's word from JoinWords is appended straight after the previous text, so any spacing
// comes from the word itself; every join after the first starts on a new line.
QString chainText(const JoinChain &chain, const QBModel &model)
{
    QString text = tableSource(model.tables.at(chain.first), model);
    for (int i = 0; i < chain.joins.size(); ++i) {
        const JoinChain::Join &join = chain.joins.at(i);
        if (i > 0)
            text += QStringLiteral("\r\n");
        text += JoinWords.at(size_t(join.joinType))
            + tableSource(model.tables.at(join.table), model) + QStringLiteral(" ON ")
            + join.conditions.join(QStringLiteral(" AND "));
    }
    return text;
}

} // namespace

// Each alias is the name's first character, or a whole surrogate pair when the name starts with
// one. A clash, ignoring case, adds 2, 3 and so on: orders, Order_items and users give o, O2 and
// u.
QStringList BuildTableAliases(const QStringList &tableNames)
{
    QStringList aliases;
    for (const QString &name : tableNames) {
        const QString first
            = name.isEmpty() ? QString() : name.left(name.at(0).isHighSurrogate() ? 2 : 1);
        QString candidate = first;
        for (int number = 2; aliases.contains(candidate, Qt::CaseInsensitive); ++number)
            candidate = first + QString::number(number);
        aliases << candidate;
    }
    return aliases;
}

QString builderName(const QString &name, const QString &engineFamily)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*$"));
    // A name stays bare only when it is a plain identifier and not a reserved word in any case.
    // "order" and "my col" are quoted, and "$" is allowed after the first character. PostgreSQL
    // names must also be all lower case and Firebird names all upper case, so "Orders" is quoted
    // for both.
    bool bare = plain.match(name).hasMatch() && !reservedWords().contains(name.toUpper());
    // The other engines fold bare names to one case.
    if (bare && engineFamily == u"postgresql")
        bare = name == name.toLower();
    else if (bare && engineFamily == u"firebird")
        bare = name == name.toUpper();
    return bare ? name : quoteIdentifier(name, engineFamily);
}

std::optional<QBStatementLists> BuildStatement(const QBModel &model)
{
    QBStatementLists lists;
    // Select items and their functions are parallel lists, with one entry per shown column in grid
    // order; without a shown column there is no statement.
    for (const QBColumnItem &column : model.columns) {
        if (column.show != ShowWord)
            continue;
        lists.SelectItems << columnReference(column, model);
        lists.SelectFunctions << functionWord(column.function);
    }
    if (lists.SelectItems.isEmpty())
        return std::nullopt;

    QList<JoinChain> chains;
    auto chainOf = [&chains](int table) {
        for (int i = 0; i < chains.size(); ++i) {
            if (chains.at(i).holds(table))
                return i;
        }
        return -1;
    };
    // Links whose join type, operator or table index is out of range are left out, negative join
    // types included.
    for (const QBLinkItem &link : model.links) {
        if (link.joinType < 0 || link.joinType >= int(JoinWords.size()) || link.linkOperator < 0
            || link.linkOperator >= int(LinkOperators.size()) || link.table1 < 0 || link.table2 < 0
            || link.table1 >= model.tables.size() || link.table2 >= model.tables.size())
            continue;
        // The operator text sits directly between the two sides, so any spacing comes from
        // LinkOperators.
        const QString condition = tableReference(model.tables.at(link.table1), model) + u'.'
            + builderName(link.field1, model.engineFamily)
            + LinkOperators.at(size_t(link.linkOperator))
            + tableReference(model.tables.at(link.table2), model) + u'.'
            + builderName(link.field2, model.engineFamily);
        const int chain1 = chainOf(link.table1);
        const int chain2 = chainOf(link.table2);
        // A link between two unchained tables starts a chain with its first table, and a link of a
        // table to itself becomes a WHERE condition.
        if (chain1 < 0 && chain2 < 0) {
            JoinChain chain;
            chain.first = link.table1;
            if (link.table1 == link.table2)
                chain.ownConditions << condition;
            else
                chain.joins.append({ link.table2, link.joinType, { condition } });
            chains.append(chain);
        } else if (chain2 < 0) {
            // Only the first table is chained, so the second joins that chain with the link's own
            // join type.
            chains[chain1].joins.append({ link.table2, link.joinType, { condition } });
        } else if (chain1 < 0) {
            // Only the second table is chained, so the first joins with the mirrored type. Links
            // A-B then C-B give A joined to B, then C joined with the mirrored type, since C is
            // written after B.
            chains[chain2].joins.append(
                { link.table1, mirroredJoin(link.joinType), { condition } });
        } else if (chain1 == chain2) {
            // Both ends are joined already: the condition goes with the later of the two.
            JoinChain &chain = chains[chain1];
            // The larger entry is the table joined later, so the condition lands on the first join
            // at which both tables are present; it is 0 only when both ends are the first table.
            const int entry = std::max(chain.entry(link.table1), chain.entry(link.table2));
            if (entry == 0)
                chain.ownConditions << condition;
            else
                chain.joins[entry - 1].conditions << condition;
        } else {
            // Two groups meet: the second one joins the first as a whole.
            const JoinChain second = chains.takeAt(chain2);
            // takeAt shifts the chains after chain2 down by one: with chains X, Y and Z, chain1 at
            // 2 and chain2 at 0, removing X leaves Z at index 1.
            JoinChain &first = chains[chain2 < chain1 ? chain1 - 1 : chain1];
            // The second chain's first table joins with the link's join type and condition, then
            // its joins follow in their own order.
            first.joins.append({ second.first, link.joinType, { condition } });
            for (const JoinChain::Join &join : second.joins)
                first.joins.append(join);
            first.ownConditions << second.ownConditions;
        }
    }
    // Each chain becomes one FROM item and its own conditions go to WHERE; tables reached by no
    // link follow as separate FROM items, which the text separates by commas.
    QList<bool> joined(model.tables.size(), false);
    for (const JoinChain &chain : chains) {
        lists.FromItems << chainText(chain, model);
        lists.WhereItems << chain.ownConditions;
        joined[chain.first] = true;
        for (const JoinChain::Join &join : chain.joins)
            joined[join.table] = true;
    }
    for (int i = 0; i < model.tables.size(); ++i) {
        if (!joined.at(i))
            lists.FromItems << tableSource(model.tables.at(i), model);
    }

    // Grouping does not depend on showing: any column with a group cell is grouped.
    for (const QBColumnItem &column : model.columns) {
        if (!column.group.isEmpty())
            lists.GroupByItems << columnReference(column, model);
    }
    // shownNumber counts the shown columns up to and including this one. It is raised before the
    // sort check, so unsorted columns still count.
    int shownNumber = 0;
    for (const QBColumnItem &column : model.columns) {
        const bool shown = column.show == ShowWord;
        if (shown)
            ++shownNumber;
        if (column.sort.isEmpty())
            continue;
        // A column with a function is ordered by its position in the select list when shown, and
        // otherwise by the function call itself. Columns that are shown, hidden, then shown with
        // Sum and sort Desc give "2 DESC".
        QString item;
        if (column.function.isEmpty())
            item = columnReference(column, model);
        else if (shown)
            item = QString::number(shownNumber);
        else
            item = functionWord(column.function) + u'(' + columnReference(column, model) + u')';
        // Only "Desc" adds DESC; any other sort word leaves the default ascending order.
        if (column.sort == u"Desc")
            item += QStringLiteral(" DESC");
        lists.OrderByItems << item;
    }
    return lists;
}

QStringList statementLines(const QBStatementLists &lists)
{
    QStringList lines;
    // Items are never split. A line is emitted once it passes 70 characters or holds the last
    // item, so it can run past 70 by one item, and later lines start with two spaces. An empty
    // list emits nothing, not even its keyword.
    auto section
        = [&lines](const QString &keyword, const QStringList &items, const QString &separator) {
              QString line = keyword;
              for (int i = 0; i < items.size(); ++i) {
                  const bool last = i == items.size() - 1;
                  line += items.at(i);
                  if (!last)
                      line += separator;
                  if (line.size() > 70 || last) {
                      lines << line;
                      line = QStringLiteral("  ");
                  }
              }
          };
    QStringList selectItems;
    for (int i = 0; i < lists.SelectItems.size(); ++i) {
        // value gives an empty function when SelectFunctions is shorter than SelectItems, which
        // leaves the item unwrapped.
        const QString function = lists.SelectFunctions.value(i);
        selectItems << (function.isEmpty() ? lists.SelectItems.at(i)
                                           : function + u'(' + lists.SelectItems.at(i) + u')');
    }
    const QString comma = QStringLiteral(", ");
    section(QStringLiteral("SELECT  "), selectItems, comma);
    section(QStringLiteral("FROM  "), lists.FromItems, comma);
    section(QStringLiteral("WHERE  "), lists.WhereItems, QStringLiteral(" AND "));
    section(QStringLiteral("GROUP BY  "), lists.GroupByItems, comma);
    section(QStringLiteral("ORDER BY  "), lists.OrderByItems, comma);
    return lines;
}

// Every line, the last included, ends with CR LF.
QString GenerateSQL(const QBStatementLists &lists)
{
    QString text;
    for (const QString &line : statementLines(lists))
        text += line + QStringLiteral("\r\n");
    return text;
}
