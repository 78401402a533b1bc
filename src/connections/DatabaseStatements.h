#pragma once

#include <QString>
#include <QStringList>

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
QString dropDatabasesScript(const QStringList &names, const QString &engineFamily);
