#pragma once

// Ready-to-edit statements for a table (SELECT, INSERT, UPDATE, DELETE with named
// parameters, and the SELECT the data tab opens a Firebird table with) and the SELECT of a
// view. The generators take the columns as parameters; the two-argument forms read them from
// the current database of `Conexao` first.
//
// Layout, CRLF line ends: one clause word per line followed by a blank, one column or
// condition per line indented by two blanks. Names are quoted for the engine family
// ("mysql": backticks; the others: double quotes). A parameter is ":" + the column name when
// the name is a plain word (letters, digits, underscores), else ':"' + name + '"' with
// inner double quotes doubled; it is never quoted as a name.

#include <QList>
#include <QString>
#include <QStringList>

class Dataset;

// One column as the generator needs it.
struct TableColumn
{
    QString name; // "nome_campo"
    QString key; // "chave": "PRI" or "PRIMARY KEY" (exactly) make a key column
    int length = 0; // "dimensao": the declared length (Firebird's column list only)
};

// The statement of the kind for the table: "SELECT", "INSERT", "UPDATE", "DELETE" or
// "SELECT_FB" (compared exactly); any other kind gives an empty text. UPDATE and DELETE find
// the row by the key columns, or by every column when the table has no key. "SELECT_FB"
// selects a column with a declared length as a BLOB ("CAST(CAST(c AS VARCHAR(32000)) AS
// BLOB) AS c").
QString GeraScripts(const QString &kind, const QString &table, const QList<TableColumn> &columns,
    const QString &engine);

// The same for a table of the current database of `Conexao`, engine `TipoBanco`: its columns
// are read from the server first (hourglass meanwhile). A database error shows the box
// "nao_possivel_acao_sql" with the error's message and gives an empty text.
QString GeraScripts(const QString &kind, const QString &table);

// The columns of a column-list dataset (fields "nome_campo", "chave" and, when present,
// "dimensao"), in row order. Reads the rows in place: the current row does not move.
QList<TableColumn> tableColumns(const Dataset &columnList);

// The columns of a table of the current database of `Conexao`, in column order, read from
// information_schema (MariaDB/MySQL; other engines give none). Throws SqlError.
QList<TableColumn> readTableColumns(const QString &table, const QString &engine);

// "SELECT " + the columns, joined by commas, + " FROM " + the view, wrapped after the first
// comma beyond column 70 of each line (never inside a quoted name), every line ending in
// CRLF. No semicolon.
QString GeraSelectView(const QString &view, const QStringList &columns, const QString &engine);

// The same for a view of the current database of `Conexao`, engine `TipoBanco`. A database
// error while reading the columns shows the box "nao_possivel_acao_sql" and the SELECT is
// written with the columns read so far (none).
QString GeraSelectView(const QString &view);

// The column names of a view (or table) of the current database of `Conexao`, in column
// order (MariaDB/MySQL; other engines give none). Throws SqlError.
QStringList readViewColumns(const QString &view, const QString &engine);

// Statements of the table actions, for the engine family, each with its semicolon. The
// names are quoted for the family; for "mysql" the table is qualified with database (the
// database the main window shows), so the statement acts there whatever database the
// session has moved to. Families without the statement give an empty text.
//
// - A key: "mysql" drops the key named exactly "PRIMARY" with DROP PRIMARY KEY and any
//   other with DROP INDEX; "firebird" with DROP INDEX.
// - A foreign key: DROP FOREIGN KEY ("mysql", "firebird").
// - A column: DROP COLUMN ("mysql"), DROP ("firebird").
// - A table: DROP TABLE for every family.
QString keyDropStatement(
    const QString &table, const QString &key, const QString &engineFamily, const QString &database);
QString foreignKeyDropStatement(const QString &table, const QString &constraint,
    const QString &engineFamily, const QString &database);
QString columnDropStatement(const QString &table, const QString &column,
    const QString &engineFamily, const QString &database);
QString tableDropStatement(
    const QString &table, const QString &engineFamily, const QString &database);

// The CREATE text of a table for a script page or the clipboard: its definition as SHOW
// CREATE TABLE gives it, then ";" (";" alone when the definition could not be read).
QString tableCreateText(const QString &definition);

// The CREATE TRIGGER template of a new trigger on the table, for the user to complete in a
// script page. timingEvent: the timing and the event, such as "AFTER DELETE". CRLF line
// ends, none after the last line.
QString tableTriggerTemplate(const QString &timingEvent, const QString &table);
