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

// Whether the statement only reads, so that sending it again changes nothing on the server nor
// in the session: a SELECT, WITH, SHOW, DESCRIBE, DESC or EXPLAIN, alone (a trailing ";" at
// most), that takes no lock (FOR UPDATE, FOR SHARE, LOCK IN SHARE MODE), writes nowhere (INTO,
// PROCEDURE, a WITH that ends in UPDATE or DELETE, a user variable set with ":="), draws no
// sequence value and reads none this session drew (NEXT VALUE FOR, seq.NEXTVAL, seq.CURRVAL of
// sql_mode=ORACLE, the name after the dot quoted or not) and calls only built-in functions known to
// have no effect and to take no time of their own (a stored function, a loadable one, SLEEP,
// GET_LOCK, BENCHMARK, NEXTVAL, LAST_INSERT_ID(expr) and any other name are not). The text is read
// as the server would in either backslash mode, and with whichever reading is in doubt (a text left
// open, a name quoted and called) it is not a plain read.
bool isPlainRead(QStringView sql);
