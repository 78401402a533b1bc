#pragma once

// The data tab keeps the statement of its data query as text and reshapes it with these
// rewriters instead of parsing SQL. Each one does one thing to a statement the data tab
// wrote itself, in these shapes (t a table, c a quoted column, n and m numbers):
//   SELECT * FROM `t`                                       (AbreTabela)
//   base + " ORDER BY " + c + " asc " or " desc " (+ a paging tail)
//   base + " WHERE " + condition + " " + order part + " " + paging tail
//   base + " LIMIT m,n" (mysql), base + " LIMIT n OFFSET m" (sqlite, postgresql),
//   "SELECT FIRST n SKIP m" + the base from its first blank on (firebird)
// Keywords ("LIMIT ", "ORDER BY ", "WHERE ", "SKIP ", " asc", " desc") are matched case-
// sensitively, first occurrence, and only outside quotes, backticks and double-quoted
// names, so a name or a filter literal holding one of them cannot cut the statement.
//
// engine is the engine family of the connection (`TipoBanco`): "mysql", "sqlite",
// "postgresql", "firebird"; any other value is treated as an unknown engine. Names are
// quoted through quoteIdentifier for that family, literals through quoteLiteral in the
// backslash mode of the query's connection.

#include "platform/db/Result.h"
#include "platform/db/SqlText.h"

#include <QList>
#include <QString>

struct Field;
class Query;

// Closes the query, switches its filter off and gives it the first statement of a table or
// view: "SELECT * FROM `" + name + "`" (backticks for every engine), the name qualified with
// `database` when one is given. Does not open it.
void AbreTabela(const QString &Tabela, Query &Consulta, const QString &database = {});

// SQL with its ORDER BY replaced by Coluna. Coluna is a quoted column, optionally followed
// by " asc" or " desc"; without a direction the order toggles: " desc " when the statement
// already sorts with " asc ", else " asc ". A LIMIT tail (not Firebird's FIRST/SKIP head)
// is kept behind the new order. tieBreakers (quoted columns) follow the direction as
// ", a, b": rows with equal values then come in one fixed order, so the pages of a sorted
// statement neither repeat nor skip rows.
QString OrdenaSQL(const QString &SQL, const QString &Coluna, const QString &engine,
    const QStringList &tieBreakers = {});

// The quoted columns that settle ties of a sort by the field `sorted`: the key columns of
// the result, or every column where it has no key; the sorted field itself is left out.
QStringList sortTieBreakers(const QList<ColumnInfo> &columns, int sorted, const QString &engine);

// The ORDER BY that OrdenaSQL wrote into SQL: its quoted column as it stands there and
// whether it sorts descending (tie-breakers aside); an empty column when the statement sorts
// by nothing.
struct GridOrder
{
    QString column;
    bool descending = false;
};
GridOrder sortOrderOf(const QString &SQL, const QString &engine);

// Counts the rows of the table (of `database` when one is given) on `qrAuxiliar` (attached to
// `Conexao`), stores the count in `TotalRegs` and returns it with at least six digits
// ("000042", "1234567").
// Never raises: on any failure it returns "000000" and `TotalRegs` keeps its value.
QString TotalRegistros(const QString &Tabela, const QString &engine, const QString &database = {});

// The open data query's statement with its quick filter replaced by one that looks for
// Texto in every column whose type can hold it (see quickFilterCondition). The number of
// matching rows goes to `TotalRegs`, counted on `qrAuxiliar`; a failed count is swallowed
// and leaves `TotalRegs` as it was. A blank Texto returns the statement unchanged. Tabela is
// counted in `database` when one is given.
QString FiltraSQL(const Query &Consulta, const QString &Texto, const QString &Tabela,
    const QString &engine, const QString &database = {});

// SQL with its paging replaced by the window of page Pagina (1-based) of Linhas rows.
// Pagina is clamped to the last page of Total rows (0 when there are none) and handed back.
// Throws std::invalid_argument when Linhas is 0. An unknown engine gets SQL unchanged.
QString PaginaSQL(const QString &SQL, int Linhas, int &Pagina, qint64 Total, const QString &engine);

// --- the steps of FiltraSQL

// The quick-filter condition for the text over the fields, in field order:
// "(" + part + ") or (" + part + ")" …, or an empty text when no field takes the text.
// Texts, long texts: a LIKE with '%text%'; integers: the text read as a 32-bit integer;
// Booleans: a number or true/false; floats and decimals: the text with "." removed and its
// first "," read as the regional decimal separator; dates, date-times and time stamps: the
// text read in the regional short date format; times: the text read as a time. A field
// whose type cannot hold the text, and binary fields, give no part. Every value written is
// the one read from the text, in SQL's own notation, for a server reading backslashes by mode.
QString quickFilterCondition(
    const QList<Field> &fields, const QString &text, const QString &engine, BackslashMode mode);

// The statement with an earlier quick filter dropped and condition (when not empty) put in
// its place, in front of its ORDER BY and LIMIT tails.
QString replaceQuickFilter(const QString &sql, const QString &condition);
