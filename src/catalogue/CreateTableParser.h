#pragma once

// Reading the structure out of a CREATE TABLE text as SHOW CREATE TABLE writes it: the
// keys, the foreign keys and the columns declared DEFAULT NULL. Pure text work, without a
// server or a widget. Lines may end in CR LF (the text passes through an editor), LF or
// CR.

#include <QList>
#include <QSet>
#include <QString>

// One key line ("PRIMARY KEY (`id`)", "UNIQUE KEY `uk` (`a`,`b`) USING BTREE", …).
struct KeyDefinition
{
    QString nome; // the key's name; for an unnamed key the word before KEY (PRIMARY)
    bool indiceUnico = false; // the word before KEY is UNIQUE
    QString campos; // the column list, backticks removed: "a,b", "a(10)"
    QString tipoIndice; // BTREE, HASH, …; FULLTEXT or SPATIAL for such keys; else empty
    // The key's other options as the text writes them, in its order, blank-separated:
    // KEY_BLOCK_SIZE=…, WITH PARSER …, IGNORED, CLUSTERING=…; not USING, COMMENT or the
    // default NOT IGNORED.
    QString opcoes;
    bool tipoIndiceImplicito = false; // tipoIndice is the engine's default, not written
};

// One FOREIGN KEY constraint.
struct ForeignKeyDefinition
{
    QString nome;
    QString campos; // the referencing columns, backticks removed
    QString tabelaRef; // the referenced table, backticks and double quotes removed: t, db.t
    QString camposRef; // the referenced columns, backticks removed
    QString updateTipo; // RESTRICT, CASCADE, SET NULL or NO ACTION (also when absent)
    QString deleteTipo;
};

// The keys of the definition text, in text order. PRIMARY counts as unique; without a USING
// its index type is the engine's default (HASH for MEMORY, else BTREE). Key lines that carry a
// COMMENT, are IGNORED or name a parser still count.
QList<KeyDefinition> parseKeyDefinitions(const QString &ddl);
// The foreign keys of the definition text, in text order.
QList<ForeignKeyDefinition> parseForeignKeyDefinitions(const QString &ddl);
// The columns whose definition line declares DEFAULT NULL (outside any string: a comment
// saying so does not count), by name as they are, quotes removed.
QSet<QString> columnsDeclaredDefaultNull(const QString &ddl);
// Whether the definition line of the column (its name as it is, without quotes)
// declares DEFAULT NULL. Any character may appear in the name.
bool declaresDefaultNull(const QString &ddl, const QString &column);
