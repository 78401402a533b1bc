#pragma once

// The MariaDB/MySQL statements of the column editor and its type rules, apart from the
// widgets.

#include "schema/OriginalValues.h"
#include "platform/db/SqlText.h"

#include <QString>
#include <QStringList>

// Which controls of the column editor a data type enables, and the items its attribute and
// default lists offer. The size of TIME, DATETIME and TIMESTAMP is their fractional-second
// precision.
struct MySqlTypeRules
{
    bool size = false;
    bool decimals = false;
    bool values = false; // the ENUM/SET value list
    bool collation = false;
    bool autoIncrement = false;
    bool attribute = false;
    QStringList attributes; // the attribute list's items, the empty item first
    QStringList defaults; // the default box's items, the empty item first
};

// The rules of a type as the editor lists it (compared without regard to case).
MySqlTypeRules mySqlTypeRules(const QString &type);

// The MariaDB/MySQL page of the column editor as the user left it. A control that its type
// disables counts as empty.
struct MySqlColumnForm
{
    QString name;
    QString type;
    QString size;
    QString decimals;
    QString values; // ENUM/SET values as typed, quotes included
    QString attribute;
    bool nullable = true;
    bool autoIncrement = false;
    QString defaultValue; // SQL as typed: a string default carries its quotes
    // The default as the editor loaded it (an existing column): written back as it stands
    // while the box still shows it.
    QString loadedDefault;
    bool onUpdate = false; // ON UPDATE CURRENT_TIMESTAMP
    QString comment;
    QString collation;
    bool first = false; // else after the column `after` (none chosen: no position clause)
    QString after;

    // What the form does not show, written back as loaded.
    bool compressed = false;
    bool invisible = false;
    QString generation; // a generated column's "VIRTUAL" or "STORED"; empty for others
    QString generationExpression;
    QString check; // the column's CHECK condition
};

// The column's statement without the DROP DEFAULT put in front and without the closing
// ";": "ALTER TABLE" + the table (in the schema when one is given), then "ADD COLUMN" (a new
// column) or "CHANGE COLUMN" + the loaded name (original "nome_campo") and the definition.
// The comment (written when not empty or changed from original "comentario") and the
// collation are literals of the backslash mode; the default is written as typed. A generated
// column takes neither nulls, default nor auto increment.
QString mySqlColumnStatement(const QString &schema, const QString &table, bool newColumn,
    const MySqlColumnForm &form, const OriginalValues &original, BackslashMode backslashMode);

// The default as it goes into the statement. A default that still equals the loaded one
// goes as it stands. Any other text goes as typed when it reads as an SQL default (a number,
// NULL, a quoted literal, a hex or bit literal, a parenthesised expression, or one of the
// server's default keywords and functions such as CURRENT_TIMESTAMP(3)); otherwise it is
// taken for the value itself and written as a literal of the backslash mode.
QString mySqlColumnDefault(const MySqlColumnForm &form, BackslashMode backslashMode);

// The statements of GeraDDLCampoMySQL, each without its closing ";", to be sent one by one.
QStringList mySqlColumnStatements(const QString &schema, const QString &table, bool newColumn,
    const MySqlColumnForm &form, const OriginalValues &original, const QString &initialStatement,
    BackslashMode backslashMode);

// The whole statement. A new column: its ADD COLUMN. An edited column (original holds
// "nome_campo" and "tipo_campo"): empty when the statement equals `initialStatement` (the
// statement of the column as loaded); otherwise its CHANGE COLUMN, after an ALTER ... DROP
// DEFAULT when the default is empty and neither type is a text or blob type.
QString GeraDDLCampoMySQL(const QString &schema, const QString &table, bool newColumn,
    const MySqlColumnForm &form, const OriginalValues &original, const QString &initialStatement,
    BackslashMode backslashMode);

// A column's type as the server's catalogue writes it (COLUMN_TYPE: "int(11) unsigned",
// "decimal(10,2)", "enum('a','b')", "datetime(3)"), taken apart for the editor.
struct MySqlColumnType
{
    QString type; // lower case: "int", "decimal", "enum", ...
    QString size; // the first number in parentheses ("11", "10", the fractions of "datetime(3)")
    QString decimals; // the second
    QString values; // ENUM and SET: the value list as written between the parentheses
    QString attribute; // what follows the parentheses, lower case: "unsigned", ...
    bool compressed = false; // the server's COMPRESSED mark, left out of the attribute
};
MySqlColumnType parseColumnType(const QString &columnType);
