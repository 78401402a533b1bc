#pragma once

// The query builder's statement, computed from a plain description of the diagram and the
// columns grid, so that it can be tested without a window.

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// The words the builder writes; an index comes from a menu item's tag minus one, a link's
// operator or its join type.
inline const std::array<QString, 3> SortWords
    = { QString(), QStringLiteral("Asc"), QStringLiteral("Desc") };
inline const std::array<QString, 6> FunctionWords = { QString(), QStringLiteral("Avg"),
    QStringLiteral("Count"), QStringLiteral("Max"), QStringLiteral("Min"), QStringLiteral("Sum") };
inline const std::array<QString, 6> LinkOperators = { QStringLiteral("="), QStringLiteral("<"),
    QStringLiteral(">"), QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("<>") };
inline const std::array<QString, 4> JoinWords
    = { QStringLiteral(" INNER JOIN "), QStringLiteral(" LEFT OUTER JOIN "),
          QStringLiteral(" RIGHT OUTER JOIN "), QStringLiteral(" CROSS JOIN ") };

// The cell texts of a shown and of a grouped column: the current language's words once the
// builder window has been created.
extern QString ShowWord;
extern QString GroupWord;

// A table box on the diagram.
struct QBTableItem
{
    QString name;
    QString alias;
};

// A link between a column of one box and a column of another (or of the same) box; the
// tables are indexes into QBModel::tables.
struct QBLinkItem
{
    int table1 = 0;
    int table2 = 0;
    QString field1;
    QString field2;
    int linkOperator = 0; // index into LinkOperators
    int joinType = 0; // index into JoinWords; a negative type leaves the link out
};

// One field column of the columns grid, its cells as they stand.
struct QBColumnItem
{
    QString field;
    QString table;
    QString show;
    QString sort;
    QString function;
    QString group;
};

// The diagram and the grid: boxes and links in the diagram's order, grid columns in order.
struct QBModel
{
    QList<QBTableItem> tables;
    QList<QBLinkItem> links;
    QList<QBColumnItem> columns;
    bool useTableAliases = true;
    QString engineFamily = QStringLiteral("mysql"); // how names are quoted
};

// The items of the statement's clauses.
struct QBStatementLists
{
    QStringList SelectItems;
    QStringList SelectFunctions; // parallel to SelectItems: the upper-case function or empty
    QStringList FromItems;
    QStringList WhereItems;
    QStringList GroupByItems;
    QStringList OrderByItems;
};

// The aliases of the tables, one per name, same order: the name's first character, or that
// character followed by 2, 3, ... when an earlier alias already is it (compared without
// regard to case). clientes, compras, pedidos give c, c2, p.
QStringList BuildTableAliases(const QStringList &tableNames);

// A name as the statement writes it: as it stands when the server reads it so (letters,
// digits, "_" and "$", not starting with a digit, not a reserved word), else quoted.
QString builderName(const QString &name, const QString &engineFamily = QStringLiteral("mysql"));

// The clauses of the model's statement, or none when no column is shown. Names and aliases
// keep their case. The FROM clause holds one item per group of linked tables, in link order,
// then the unlinked tables; a link between two tables already joined (also two columns of one
// table) adds its condition to the later join, or to WHERE when both ends are the group's
// first table. A sorted column with a function is ordered by its place among the shown
// columns, or by its expression when it is not shown.
std::optional<QBStatementLists> BuildStatement(const QBModel &model);

// The statement's text: SELECT, FROM, WHERE, GROUP BY and ORDER BY sections, each skipped
// when empty; an item is followed by ", " (" AND " in WHERE) unless it is its section's last,
// and a line is closed after the item that makes it longer than 70 characters, the next one
// starting with two blanks. Every line ends with CR LF.
QStringList statementLines(const QBStatementLists &lists);
QString GenerateSQL(const QBStatementLists &lists);
