#pragma once

// The statements of the table options dialog and the text work of its loader, apart from the
// widgets. The generators compare the form with the values loaded when the dialog opened
// and write only the clauses that changed; they return an empty text when nothing changed.

#include "schema/OriginalValues.h"
#include "platform/db/SqlText.h"

#include <QHash>
#include <QString>

class Session;

// A collation's character set, and whether the collation is that set's default.
struct CollationInfo
{
    QString charset;
    bool isDefault = false;
};
// Every collation of a server by name.
using CollationTable = QHash<QString, CollationInfo>;

// The server's collation table (information_schema.COLLATIONS). Throws SqlError.
CollationTable readCollationTable(Session &session);

// The MariaDB/MySQL page of the dialog as the user left it.
struct MySqlTableOptions
{
    QString name;
    QString comment;
    QString collation;
    bool convert = false; // convert the columns' data to the collation's character set
    QString engine;
    QString rowFormat;
    bool checksum = false;
    QString autoIncrement;
    QString avgRowLength;
    QString maxRows;
    QString unionTables; // MERGE only: the tables as written between UNION's parentheses
    QString insertMethod; // MERGE only: "NO", "FIRST", "LAST"
};

// "ALTER TABLE" + the table (in the schema when one is given) + one line per changed
// option, each begun by CR LF and two blanks, separated by commas, ended by ";". Literals
// follow the backslash mode the server will read them in; names are quoted as identifiers.
// The character-set conversion takes the set from the collation table (and adds COLLATE when
// the collation is not the set's default); a collation the table does not know converts
// nothing. UNION and INSERT_METHOD are written only for the MERGE engine.
QString GeraDDLOpcoesTabelaMySQL(const QString &schema, const QString &table,
    const MySqlTableOptions &form, const OriginalValues &original, BackslashMode backslashMode,
    const CollationTable &collations);

// A numeric option the statement would write (changed from the original) whose text is not
// a whole number the server takes for it: its name ("AUTO_INCREMENT", "AVG_ROW_LENGTH",
// "MAX_ROWS") and the largest value it takes. Name empty: every written number is good.
struct NumericOptionProblem
{
    QString option;
    QString largest;
};
NumericOptionProblem checkNumericOptions(
    const MySqlTableOptions &form, const OriginalValues &original);

// "COMMENT ON TABLE" for Firebird when the comment is not empty or differs from the loaded
// one, with CR LF after its ";"; empty otherwise.
QString GeraDDLOpcoesTabelaFirebird(
    const QString &table, const QString &comment, const OriginalValues &original);

// The SQLite rename when the name differs from the loaded one, with CR LF after its ";".
QString GeraDDLOpcoesTabelaSQLite(
    const QString &table, const QString &name, const OriginalValues &original);

// The server's create options ("checksum=1 row_format=DYNAMIC ...", blank-separated) as
// entries by name.
OriginalValues parseCreateOptions(const QString &createOptions);

// The storage engine as the dialog lists it: the server's name of a MERGE table,
// "MRG_MyISAM" (or "MRG_MYISAM"), reads as "MERGE"; other names stay.
QString listedEngine(const QString &engine);

// What SHOW CREATE TABLE says of a MERGE table: its insert method ("NO" when the text names
// none) and the tables between UNION's parentheses, as the server writes them.
struct MergeTableOptions
{
    QString insertMethod = QStringLiteral("NO");
    QString unionTables;
};
MergeTableOptions mergeTableOptions(const QString &createTable);
