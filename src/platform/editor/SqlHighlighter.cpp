/*
 * Maps an engine family to a dialect, keeps the highlighting settings the editors share, and turns
 * them into each editor's lexer word lists. Each setter on SqlHighlighter stores only a value that
 * differs, then calls notify(). notify() emits changed() at once, or, while the settings are
 * switched off, only marks a change as pending for setEnabled(true) to emit once. An editor then
 * calls SqlLexer::applySettings. That rebuilds the keyword list from the standard words, the
 * dialect's words and the lower-cased table names, which QScintilla reads back through keywords()
 * by set number.
 */
#include "SqlHighlighter.h"

#include <QColor>
#include <QFont>

namespace {

// Words every dialect shares: the core of the SQL standard and its types.
const char standardWords[]
    = "absolute action add all allocate alter and any are as asc assertion at authorization avg "
      "begin between bit bit_length both by cascade cascaded case cast catalog char character "
      "character_length char_length check close coalesce collate collation column commit "
      "connect connection constraint constraints continue convert corresponding count create "
      "cross current current_date current_time current_timestamp current_user cursor date day "
      "deallocate dec decimal declare default deferrable deferred delete desc describe "
      "descriptor diagnostics disconnect distinct domain double drop else end escape except "
      "exception exec execute exists external extract false fetch first float for foreign found "
      "from full get global go goto grant group having hour identity immediate in indicator "
      "initially inner input insensitive insert int integer intersect interval into is "
      "isolation join key language last leading left level like local lower match max min "
      "minute module month names national natural nchar next no not null nullif numeric "
      "octet_length of on only open option or order outer output overlaps pad partial position "
      "precision prepare preserve primary prior privileges procedure public read real "
      "references relative restrict revoke right rollback rows schema scroll second section "
      "select session session_user set size smallint some space sql sqlcode sqlerror sqlstate "
      "substring sum system_user table temporary then time timestamp timezone_hour "
      "timezone_minute to trailing transaction translate translation trim true union unique "
      "unknown update upper usage user using value values varchar varying view when whenever "
      "where with work write year zone";

// Each dialect's list begins with a blank so that applySettings can append it straight after
// standardWords, which ends without one, and the two lists' words stay apart.
const char mysqlWords[]
    = " after against aggregate algorithm analyze auto_increment avg_row_length bigint binary "
      "blob bool boolean btree call change charset checksum columns comment compressed "
      "concurrent condition data database databases datetime day_hour day_minute day_second "
      "definer delay_key_write delayed delimiter deterministic dual dynamic each elseif "
      "enclosed engine enum escaped event events every explain fields fixed flush force "
      "fulltext function geometry handler hash high_priority hour_minute hour_second if "
      "ignore index indexes infile inout insert_method invoker iterate keys kill leave "
      "limit linear lines linestring load lock long longblob longtext loop low_priority "
      "mediumblob mediumint mediumtext merge middleint minute_second mod modifies multipoint "
      "multipolygon mediumint no_write_to_binlog optimize optionally out outfile pack_keys "
      "partition point polygon procedure processlist purge reads regexp rename repair "
      "repeat replace require returns return rlike row_format schedule security separator "
      "serial share show signal spatial sql_big_result sql_calc_found_rows sql_small_result "
      "sql_security starting starts status straight_join tables terminated text tinyblob "
      "tinyint tinytext trigger truncate undo unlock unsigned until use utc_date utc_time "
      "utc_timestamp variables varbinary while xor year_month zerofill";

const char postgresqlWords[]
    = " analyse analyze array asymmetric bigint bigserial boolean bytea call cluster comment "
      "concurrently copy cycle database declare do elsif explain extension function if ilike "
      "inherits instead jsonb json language limit listen loop materialized notify notnull "
      "offset oids owner perform plpgsql raise recursive refresh reindex replace returning "
      "returns return rule sequence serial setof similar stable strict text trigger truncate "
      "uuid vacuum verbose volatile";

const char interbaseWords[]
    = " active after ascending base_name before blob cache check_point_length computed "
      "conditional containing cstring database debug descending do entry exit file filter "
      "function gdscode generator gen_id if inactive input_type length lock_timeout "
      "log_buffer_size manual maximum_segment message minimum module_name num_log_buffers "
      "output_type overflow page page_size pages parameter password plan post_event "
      "raw_partitions rdb$db_key record_version release reserv reserving retain returning_values "
      "returns role segment shadow shared singular snapshot sort stability starting starts "
      "statistics sub_type suspend trigger variable wait weekday while yearday";

// Functions form a class of their own, keyword set 5 shown in FunctionStyle, and are the same for
// every dialect: applySettings never changes them.
const char functionWords[]
    = "abs acos ascii asin atan atan2 avg bin bit_and bit_count bit_or ceiling char_length "
      "coalesce concat concat_ws conv cos cot count curdate curtime date_add date_format "
      "date_sub dayname dayofmonth dayofweek dayofyear degrees elt exp field find_in_set floor "
      "format from_days from_unixtime greatest group_concat hex ifnull instr isnull "
      "last_insert_id lcase least left length locate log log10 lower lpad ltrim max md5 mid "
      "min mod monthname now nullif oct ord pi pow power quarter radians rand round rpad rtrim "
      "sec_to_time sha1 sign sin soundex sqrt std stddev strcmp substring substring_index sum "
      "sysdate tan time_format time_to_sec to_days trim truncate ucase unix_timestamp upper "
      "uuid version week weekday";

} // namespace

// The match is exact and case-sensitive: "mysql" gives MySql, while "MySQL" or "sqlite" fall
// through to Standard.
SqlDialect dialectForEngine(const QString &engineFamily)
{
    if (engineFamily == QLatin1String("mysql"))
        return SqlDialect::MySql;
    if (engineFamily == QLatin1String("postgresql"))
        return SqlDialect::PostgreSql;
    if (engineFamily == QLatin1String("firebird"))
        return SqlDialect::InterBase6;
    return SqlDialect::Standard;
}

SqlHighlighter::SqlHighlighter(QObject *parent)
    : QObject(parent)
{
}

// Setting the current dialect again emits nothing, so editors do not rebuild their lexers without
// a change.
void SqlHighlighter::setDialect(SqlDialect dialect)
{
    if (dialect == m_dialect)
        return;
    m_dialect = dialect;
    notify();
}

void SqlHighlighter::setTableNames(const QStringList &names)
{
    // Lists compare element by element, in order, so the same names in another order count as a
    // change and emit.
    if (names == m_tableNames)
        return;
    m_tableNames = names;
    notify();
}

// Switching off emits nothing. Switching on emits changed() once if any setter changed a value
// meanwhile, however many did: setDialect and setTableNames while off give a single signal on
// enable.
void SqlHighlighter::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    if (m_enabled && m_pending) {
        m_pending = false;
        emit changed();
    }
}

void SqlHighlighter::notify()
{
    // The new value is already stored, so the one signal sent later carries every change made
    // while off.
    if (!m_enabled) {
        m_pending = true;
        return;
    }
    emit changed();
}

SqlLexer::SqlLexer(QObject *parent)
    : QsciLexerSQL(parent)
{
    // Backslash escapes are on from the start, as applySettings sets them for MySQL, the settings'
    // default dialect, until applySettings sets them by the actual one.
    setBackslashEscapes(true);
    // Colours go by style number; FunctionStyle and TableNameStyle are the styles of keyword sets
    // 5 and 6.
    setColor(QColor(0, 0, 160), Keyword);
    setColor(QColor(128, 0, 128), FunctionStyle);
    setColor(QColor(0, 112, 112), TableNameStyle);
    setColor(QColor(0, 128, 0), Comment);
    setColor(QColor(0, 128, 0), CommentLine);
    setColor(QColor(0, 128, 0), CommentLineHash);
    setColor(QColor(0, 128, 0), CommentDoc);
    setColor(QColor(160, 0, 0), SingleQuotedString);
    setColor(QColor(160, 0, 0), DoubleQuotedString);
    setColor(QColor(128, 64, 0), QuotedIdentifier);
    setColor(QColor(0, 0, 255), Number);
    m_functions = functionWords;
}

void SqlLexer::applySettings(const SqlHighlighter &settings)
{
    // Starts again from the standard words on every call, so no word of an earlier dialect stays
    // behind.
    m_keywords = standardWords;
    switch (settings.dialect()) {
    case SqlDialect::MySql:
        m_keywords += mysqlWords;
        break;
    case SqlDialect::PostgreSql:
        m_keywords += postgresqlWords;
        break;
    case SqlDialect::InterBase6:
        m_keywords += interbaseWords;
        break;
    case SqlDialect::Standard:
        break;
    }
    // MySQL strings take backslash escapes; the others double their quotes only.
    setBackslashEscapes(settings.dialect() == SqlDialect::MySql);
    // MySQL quotes names in backquotes, inside which a ' or " is part of the name.
    setQuotedIdentifiers(settings.dialect() == SqlDialect::MySql);

    // The lexer compares the lower-cased word with these lists, which makes every class
    // case-insensitive as long as the lists are lower case; a name with a blank cannot be
    // one word of the text, so it is left out.
    QStringList names;
    for (const QString &name : settings.tableNames()) {
        const QString lower = name.trimmed().toLower();
        if (!lower.isEmpty() && !lower.contains(QLatin1Char(' ')))
            names << lower;
    }
    // The names are joined by single blanks into one UTF-8 string, the form of the other word
    // lists. For example, " Orders ", "order items" and "" give just "orders".
    m_tables = names.join(QLatin1Char(' ')).toUtf8();
}

const char *SqlLexer::keywords(int set) const
{
    // The set numbers are the lexer's own: 1 holds the keywords, 5 the functions and 6 the table
    // names. Every other set gets no list.
    switch (set) {
    case 1:
        // Before the first applySettings, m_keywords is empty, so the editor still gets the
        // standard words.
        return m_keywords.isEmpty() ? standardWords : m_keywords.constData();
    case 5:
        return m_functions.constData();
    case 6:
        return m_tables.constData();
    default:
        return nullptr;
    }
}
