#pragma once

// The Firebird script of the column editor and its type rules, apart from the widgets.
// Every name is written as a quoted identifier, so a column or table whose stored name is
// not all upper case is found as it is.

#include "schema/OriginalValues.h"

#include <QString>
#include <QStringList>

// The basic types the editor offers.
QStringList firebirdColumnTypes();

// Which controls of the basic-type page a type (and, for BLOB, its subtype) enables. Types
// are compared as written.
struct FirebirdTypeRules
{
    bool size = false; // for BLOB the segment size
    bool decimals = false;
    bool subtype = false;
    bool charset = false;
    bool collation = false;
    bool autoIncrement = false; // the "Auto Incremento" tab shows
};
FirebirdTypeRules firebirdTypeRules(const QString &type, const QString &subtype);

// A generator that fills the column, with the trigger and procedure that use it.
struct FirebirdAutoIncrement
{
    bool enabled = false; // its tab shows and "Usar Auto Incremento" is ticked
    bool newGenerator = true; // else `existingGenerator`
    QString newGeneratorName;
    int initialValue = 0;
    QString existingGenerator;
    bool trigger = false;
    QString triggerName;
    bool procedure = false;
    QString procedureName;
};

enum class FirebirdColumnKind { Basic, Domain, Computed };

// The Firebird page as the user left it. Default, check, comment and auto increment are
// those of the kind's page (the computed page has only its comment).
struct FirebirdColumnForm
{
    QString name;
    bool first = false; // else after the item `after` of the position list ("3-NAME")
    QString after;
    FirebirdColumnKind kind = FirebirdColumnKind::Basic;
    bool notNull = false;
    bool primaryKey = false;

    // Basic type; a control that the type disables counts as empty.
    QString type;
    QString size;
    QString decimals;
    QString subtype; // BLOB: "TEXT" or "BINARY"
    QString charset;
    QString collation;
    QString dimensions; // array dimensions as typed ("[1:4]")

    QString domain; // the domain list's choice
    QString expression; // a computed column's expression

    QString defaultValue; // SQL as typed: a string default carries its quotes
    QString check;
    QString comment;
    FirebirdAutoIncrement autoIncrement;
};

// The statement that puts the column where the form says, without a line break after its
// ";"; empty when "after" names no item.
QString firebirdPositionStatement(
    const QString &table, const QString &column, bool first, const QString &after);

// The generator, trigger and procedure of the auto increment, each in its own statement;
// empty when it is not enabled.
QString firebirdAutoIncrementScript(
    const QString &table, const QString &column, const FirebirdAutoIncrement &autoIncrement);

// The script of the Firebird page. A new column: its ADD, the position statement, the
// comment and the auto increment. A changed column (original holds "nome_campo", "posicao",
// "field_description", "field_not_null_constraint", "dominio_name", "field_default_value" as
// loaded): the statements of what differs (rename, position, comment, domain, nulls,
// default), then the auto increment; blank when nothing differs.
QString GeraDDLCampoFirebird(const QString &table, bool newColumn, const FirebirdColumnForm &form,
    const OriginalValues &original);

// A column's type as Firebird's catalogue records it (RDB$FIELDS), taken apart for the editor.
struct FirebirdColumnType
{
    QString type; // as firebirdColumnTypes() lists it; empty for a type the editor lacks
    QString size;
    QString decimals;
    QString subtype; // BLOB: "TEXT" or "BINARY"
};
FirebirdColumnType firebirdColumnType(
    int fieldType, int subType, int characterLength, int precision, int scale, int segmentLength);

// A default as the catalogue keeps it ("DEFAULT 'x'", "default 0") without its keyword.
QString firebirdDefaultValue(const QString &defaultSource);
