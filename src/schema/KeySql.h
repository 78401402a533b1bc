#pragma once

// The MariaDB/MySQL statements of the key editor and the foreign-key editor, apart from the
// widgets, and the reading of the column lists the structure lists give.

#include "schema/OriginalValues.h"
#include "platform/db/SqlText.h"

#include <QList>
#include <QString>
#include <QStringList>

// One column of a key: its name, its prefix length (digits; empty for none) and its order
// ("", "ASC" or "DESC").
struct KeyColumn
{
    QString name;
    QString length;
    QString order;

    bool operator==(const KeyColumn &) const = default;
};

// Reads a key's column list as the structure lists write it, names without their quotes:
// "a(10) DESC,b", also with blanks after the commas. Names are matched against the table's
// columns (the longest that fits first), so a name holding a comma, a blank or a parenthesis
// is read whole; a name the table lacks is read up to the next comma.
QList<KeyColumn> parseKeyColumns(const QString &list, const QStringList &tableColumns);
// The same list written back: name, "(length)" when there is one, " ORDER" when there is
// one, joined by commas.
QString keyColumnList(const QList<KeyColumn> &columns);
// Only the names of the list.
QStringList keyColumnNames(const QList<KeyColumn> &columns);

// The key editor's form as the user left it.
struct KeyForm
{
    QString name;
    QString kind; // "PRIMARY", "KEY", "UNIQUE", "FULLTEXT" or "SPATIAL"
    QString algorithm; // "", "BTREE", "HASH"
    QString comment;
    QList<KeyColumn> columns; // the ticked columns in their order
    // What the form does not show, written back as loaded after the comment: the key's other
    // options as SHOW CREATE TABLE writes them (KEY_BLOCK_SIZE=…, WITH PARSER …, IGNORED).
    QString options;
};

// The values of a key as the editor loaded it: "nome", "tipo", "algoritmo", "comentario" and
// "campos" (keyColumnList of its columns).
OriginalValues keyOriginalValues(const KeyForm &loaded);

// The key's ALTER TABLE on the table in the schema (none: unqualified). A new key: its ADD.
// An edited key (newKey false, original as keyOriginalValues gives): empty when nothing
// differs from the original; otherwise one statement that drops the original key (the
// primary key when the original was the primary key, else the index by its original name)
// and adds the key as the form has it. The primary key is added without a name; the comment
// is a literal of the backslash mode. No ticked column: empty.
QString GeraDDLChaveMySQL(const QString &schema, const QString &table, bool newKey,
    const KeyForm &form, const OriginalValues &original, BackslashMode backslashMode);

// The foreign-key editor's form as the user left it.
struct ForeignKeyForm
{
    QString name;
    QStringList columns; // the ticked local columns in their order
    QString refSchema; // the referenced table's database; empty: the table's own
    QString refTable;
    QStringList refColumns;
    QString onUpdate; // "CASCADE", "NO ACTION", "RESTRICT" or "SET NULL"
    QString onDelete;

    bool operator==(const ForeignKeyForm &) const = default;
};

// The statements of a foreign-key change, one ALTER TABLE each.
struct ForeignKeyStatements
{
    QString drop; // an edit: the original constraint dropped
    QString add; // the constraint as the form has it
    QString restore; // an edit: the original constraint added again

    bool isEmpty() const { return add.isEmpty(); }
    // What the script tab shows and runs: the drop, then the add.
    QString text() const { return drop + add; }
};

// The statements for the foreign key of the table in the schema. A new foreign key
// (`original` null): its ADD. An edit: nothing when the form equals the original; otherwise
// the drop of the original constraint, the new constraint, and the original's own ADD to
// restore it when the new one is refused. No ticked local or referenced column, or no
// referenced table: nothing.
ForeignKeyStatements foreignKeyStatements(const QString &schema, const QString &table,
    const ForeignKeyForm &form, const ForeignKeyForm *original);
