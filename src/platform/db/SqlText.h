#pragma once

#include <QString>
#include <QStringList>

class Connection;

// The one place that quotes names and literals in SQL the program writes.
// engineFamily: "mysql", "postgresql", "firebird", "sqlite".

// `name` with inner backticks doubled for "mysql"; "name" with inner double quotes
// doubled for the others.
QString quoteIdentifier(const QString &name, const QString &engineFamily = QStringLiteral("mysql"));

// A name in a schema (a database of MariaDB/MySQL, an attached database of SQLite):
// schema.name with both parts quoted as above; the name alone when the schema is empty.
QString quoteQualifiedName(const QString &schema, const QString &name,
    const QString &engineFamily = QStringLiteral("mysql"));

// How a MariaDB/MySQL server reads a backslash inside a string literal: as an escape (its
// default mode) or as an ordinary character (sql_mode NO_BACKSLASH_ESCAPES).
enum class BackslashMode { Escape, Ordinary };

// The literal helper every statement sent on a connection uses: 'text' by the rules of the
// connection's engine and of the backslash mode its server reports at this call.
QString quoteLiteral(const Connection &connection, const QString &text);

// 'text' with single quotes doubled; for "mysql" and "postgresql" under BackslashMode::Escape
// (PostgreSQL: standard_conforming_strings off) backslashes are doubled too. For text that goes on
// no connection (a file that sets its own SQL_MODE, the settings database): the caller names the
// mode the text will be read in.
QString quoteLiteral(const QString &text, const QString &engineFamily, BackslashMode mode);
// The same in the engine's default mode (Ordinary for "postgresql", Escape for the others).
QString quoteLiteral(const QString &text, const QString &engineFamily = QStringLiteral("mysql"));

// The first `count` words of a statement, upper-cased: what kind of statement it is. Blanks and
// comments before and between the words are skipped, and an executable comment (/*!NNNNN …*/,
// /*M!NNNNN …*/) is read as the text inside it, since the server runs that. Reading stops at
// the first character that is neither (a quote, a bracket, an operator), so fewer words may
// come back.
QStringList leadingWords(QStringView sql, int count);
