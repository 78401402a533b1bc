#pragma once

// The multi-table window's work apart from its widgets: the rules a design row obeys before
// it is stored, and the CREATE TABLE scripts written from the design rows.

#include "platform/db/SqlText.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QTime>

// One row of the design grid: a column of the table being designed.
struct DesignRow
{
    int linha = 0; // the row's identity, never reused while the window lives
    bool pk = false; // part of the primary key
    bool uk = false; // a unique key of its own
    bool indx = false; // a plain index of its own
    bool nn = false; // NOT NULL
    bool ai = false; // auto increment (only the first such row counts)
    QString campo; // the column's name
    QString tipo; // its type as typed or picked
    QString tamanho; // length or precision
    QString decimal; // scale
    QString valor_computado; // a Firebird computed column's expression
    QString valor_padrao; // the default, written as typed
    QString collation;
    QString charset;
    QString atributos; // "UNSIGNED", "BINARY", ...; a Firebird blob's sub-type
    QString comentario;
};

// What the row check needs besides the row.
struct DesignRowRules
{
    QString engine; // the connection's engine family ("mysql", "sqlite", ...)
    QString namePrefix; // what an unnamed column's generated name starts with
    QTime now; // the time an unnamed column's name is made of
    QString domains; // the Firebird domain names, each preceded by a comma
    // The Firebird character sets and their collations (set, collation).
    QList<QPair<QString, QString>> charCollations;
};

// Corrects a row as it is about to be stored: sizes and scales that are no whole number
// above 0 are cleared, an unnamed column gets a name, a primary-key column becomes NOT NULL,
// and what the engine's type takes no part of (a size, an attribute, a collation) is dropped.
// Type names are compared without regard to case.
void checkDesignRow(DesignRow &row, const DesignRowRules &rules);

// The table's own fields of the design tab.
struct DesignTable
{
    QString name;
    QString engine; // MariaDB/MySQL: the storage engine, as typed
    QString collation; // MariaDB/MySQL: the table's collation, as typed
    QString comment;
};

// What the script's header names: the program and the moment of writing, as shown.
struct ScriptHeader
{
    QString software;
    QString dateTime;
};

// The MariaDB/MySQL script: a header of comment lines and one CREATE TABLE of the table in
// `schema` (unqualified when empty), lines ended by CR LF. Names are quoted as identifiers,
// comments are literals of the backslash mode; types, defaults, collations and the engine
// are written as typed. Type names are compared without regard to case.
QString MontaScriptTabelaMySQL(const QString &schema, const DesignTable &table,
    const QList<DesignRow> &rows, const ScriptHeader &header, BackslashMode backslashMode);

// The Firebird script: CREATE TABLE, its index statements, a generator and trigger for the
// first auto-increment column, and the table's and columns' comments.
QString MontaScriptTabelaFirebird(
    const DesignTable &table, const QList<DesignRow> &rows, const ScriptHeader &header);

// The SQLite script: CREATE TABLE, then its index statements.
QString MontaScriptTabelaSQLite(
    const DesignTable &table, const QList<DesignRow> &rows, const ScriptHeader &header);

// PostgreSQL tables are not designed here: always the empty text.
QString MontaScriptTabelaPostgreSQL();
