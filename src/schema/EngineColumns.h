#pragma once

// The column editor's PostgreSQL and SQLite pages apart from the widgets: the type rules
// that enable their controls, the lists they offer, and the column as each engine's
// catalogue gives it.

#include "schema/OriginalValues.h"

#include <QString>
#include <QStringList>

class Session;

// Which of a page's controls a data type takes.
struct EngineTypeRules
{
    bool collation = false;
    bool size = false;
    bool decimals = false;
};

// PostgreSQL: the type as the catalogue names it (int4, varchar, bpchar, ...), compared in
// lower case. Only numeric takes decimals.
EngineTypeRules postgresTypeRules(const QString &type);
// SQLite: the type as the page lists it, compared as it stands.
EngineTypeRules sqliteTypeRules(const QString &type);

// The items of the PostgreSQL type list (the catalogue's own names) and of its default box.
QStringList postgresColumnTypes();
QStringList postgresDefaultValues();
// The items of the SQLite type, collation and default lists.
QStringList sqliteColumnTypes();
QStringList sqliteCollations();
QStringList sqliteDefaultValues();

// A column of a table in the session's current schema, under the entries the PostgreSQL page
// loads: "nome_campo", "tipo_campo" (an array type with its leading "_"), "tamanho",
// "decimal", "collation", "valor_padrao", "aceita_nulo" ("YES"/"NO"), "n_dim_matriz",
// "comentario". Empty when the column is not there; server errors pass on.
OriginalValues postgresColumnValues(Session &session, const QString &table, const QString &column);

// A column of a SQLite table under the entries the SQLite page loads: "nome_campo", "tipo"
// (upper case, without its size), "tamanho", "decimal", "collation", "valor_padrao",
// "nao_nulo" ("1" when not null), "chave" ("PRI" for a primary-key column). Empty when the
// column is not there; errors pass on.
OriginalValues sqliteColumnValues(Session &session, const QString &table, const QString &column);

// A declared SQLite type split into its name and its size and decimals:
// "varchar(20)" -> "VARCHAR", "20", ""; "NUMERIC(10, 2)" -> "NUMERIC", "10", "2".
struct SqliteDeclaredType
{
    QString type;
    QString size;
    QString decimals;
};
SqliteDeclaredType parseSqliteType(const QString &declared);
