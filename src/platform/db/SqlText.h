#pragma once

#include <QString>

// The one place that quotes names and literals in SQL the program writes.
// engineFamily: "mysql", "postgresql", "firebird", "sqlite".

// `name` with inner backticks doubled for "mysql"; "name" with inner double quotes
// doubled for the others.
QString quoteIdentifier(const QString &name, const QString &engineFamily = QStringLiteral("mysql"));

// A name in a schema (a database of MariaDB/MySQL, an attached database of SQLite):
// schema.name with both parts quoted as above; the name alone when the schema is empty.
QString quoteQualifiedName(const QString &schema, const QString &name,
    const QString &engineFamily = QStringLiteral("mysql"));

// 'text' with single quotes doubled; for "mysql" backslashes are doubled too (the server
// reads a backslash as an escape unless NO_BACKSLASH_ESCAPES is set).
QString quoteLiteral(const QString &text, const QString &engineFamily = QStringLiteral("mysql"));
