#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <span>

class Connection;

// The statements that create and drop whole databases, apart from any window.

// A character set the create-database dialog offers, with its collations in the order the
// dialog lists them ("default" has none: the server's own choice).
struct CharacterSetCollations
{
    const char16_t *charset;
    const char16_t *collations; // separated by single blanks
};

// The fixed table of character sets and collations the create-database dialog offers, first
// "default", then the 39 sets in alphabetical order.
std::span<const CharacterSetCollations> characterSetTable();

// The collations the table pairs with a character set, in table order; none for "default"
// or a set the table lacks.
QStringList collationsOf(const QString &charset);

// CREATE DATABASE for `name` (trimmed as the dialog's blank check reads it, quoted as an
// identifier), with " DEFAULT CHARACTER SET = 'set'" unless the set is "default" and
// " DEFAULT COLLATE = 'collation'" when one is chosen, both literals for `connection`.
QString createDatabaseStatement(const Connection &connection, const QString &name,
    const QString &charset, const QString &collation);

// The script that drops the databases `names` in this order, one "DROP DATABASE" line each
// with the name quoted for the engine family; for "postgresql" it first ends the open
// transaction. Every line ends with CR LF.
// What a new PostgreSQL database is made with; empty texts (and no limit) are left out.
struct PostgresDatabaseOptions
{
    QString name;
    QString encoding;
    QString owner;
    QString templateName;
    std::optional<int> connectionLimit;
    QString tablespace;
};

// CREATE DATABASE for PostgreSQL: the quoted name on the first line, then one line of two
// blanks each, in this order, for what is given: "WITH ENCODING=" and the literal, OWNER=,
// TEMPLATE= with quoted names, "CONNECTION LIMIT=" and the number, TABLESPACE= with the
// quoted name; every line ends with CR LF and ";" stands alone last.
QString createPostgresDatabaseStatement(
    const Connection &connection, const PostgresDatabaseOptions &options);

// The connection limit as typed: nothing for a blank text, the number for a whole number
// from -1 (no limit) up, and false in `*valid` for anything else.
std::optional<int> connectionLimitOf(const QString &text, bool *valid);

QString dropDatabasesScript(const QStringList &names, const QString &engineFamily);

// The Firebird character sets and their collations the Firebird create-database dialog
// offers, as "set=collation" pairs in table order; the first, "NONE=", stands for no
// character set and has no collation.
const QStringList &firebirdCharsetPairs();

// The character sets of those pairs, each once per run of equal neighbours, in table order.
QStringList firebirdCharacterSets(const QStringList &pairs);

// The collations the pairs give a character set, in table order.
QStringList firebirdCollations(const QStringList &pairs, const QString &charset);

// What a new Firebird database is made with.
struct FirebirdDatabaseOptions
{
    QString file; // path and file name on the server
    QString user;
    QString password;
    QString pageSize;
    QString charset; // "NONE": no default character set
    QString collation; // empty: none
};

// CREATE DATABASE 'file' USER 'user' PASSWORD 'password' PAGE_SIZE n, then
// " DEFAULT CHARACTER SET set" unless the set is "NONE", then " COLLATION c" when a
// collation is chosen. File, user and password are literals; page size, set and collation
// come from the dialog's fixed lists and stand as they are.
QString createFirebirdDatabaseStatement(const FirebirdDatabaseOptions &options);
