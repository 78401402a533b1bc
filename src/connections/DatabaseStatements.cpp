/*
 * Builds the SQL text that creates or drops whole databases: a generic CREATE DATABASE,
 * PostgreSQL's multi-line form, Firebird's form, and a drop script. It also holds the fixed
 * character-set tables the create dialogs offer. One is a table of sets with blank-separated
 * collations, read by collationsOf. The other is a Firebird list of set=collation pairs, split
 * once and then filtered by firebirdCharacterSets and firebirdCollations. Names and typed values
 * go through quoteIdentifier or quoteLiteral, except Firebird's page size, set and collation; no
 * builder keeps state between calls.
 */
#include "DatabaseStatements.h"

#include "platform/db/Connection.h"
#include "platform/db/SqlText.h"

namespace {

// Each entry pairs a set with one blank-separated string of collations. The "default" entry has an
// empty string, which collationsOf turns into an empty list.
constexpr CharacterSetCollations characterSets[] = {
    { u"default", u"" },
    { u"armscii8", u"armscii8_bin armscii8_general_ci" },
    { u"ascii", u"ascii_bin ascii_general_ci" },
    { u"big5", u"big5_chinese_ci big5_bin" },
    { u"binary", u"binary" },
    { u"cp1250",
        u"cp1250_general_ci cp1250_polish_ci cp1250_bin cp1250_croatian_ci cp1250_czech_cs" },
    { u"cp1251",
        u"cp1251_general_cs cp1251_general_ci cp1251_bin cp1251_ukrainian_ci cp1251_bulgarian_ci" },
    { u"cp1256", u"cp1256_bin cp1256_general_ci" },
    { u"cp1257", u"cp1257_general_ci cp1257_bin cp1257_lithuanian_ci" },
    { u"cp850", u"cp850_bin cp850_general_ci" },
    { u"cp852", u"cp852_bin cp852_general_ci" },
    { u"cp866", u"cp866_bin cp866_general_ci" },
    { u"cp932", u"cp932_bin cp932_japanese_ci" },
    { u"dec8", u"dec8_bin dec8_swedish_ci" },
    { u"eucjpms", u"eucjpms_bin eucjpms_japanese_ci" },
    { u"euckr", u"euckr_bin euckr_korean_ci" },
    { u"gb2312", u"gb2312_bin gb2312_chinese_ci" },
    { u"gbk", u"gbk_bin gbk_chinese_ci" },
    { u"geostd8", u"geostd8_bin geostd8_general_ci" },
    { u"greek", u"greek_bin greek_general_ci" },
    { u"hebrew", u"hebrew_bin hebrew_general_ci" },
    { u"hp8", u"hp8_bin hp8_english_ci" },
    { u"keybcs2", u"keybcs2_bin keybcs2_general_ci" },
    { u"koi8r", u"koi8r_bin koi8r_general_ci" },
    { u"koi8u", u"koi8u_bin koi8u_general_ci" },
    { u"latin1",
        u"latin1_swedish_ci latin1_german1_ci latin1_spanish_ci latin1_general_cs "
        u"latin1_general_ci latin1_bin latin1_german2_ci latin1_danish_ci" },
    { u"latin2",
        u"latin2_croatian_ci latin2_hungarian_ci latin2_general_ci latin2_czech_cs latin2_bin" },
    { u"latin5", u"latin5_bin latin5_turkish_ci" },
    { u"latin7", u"latin7_bin latin7_general_cs latin7_general_ci latin7_estonian_cs" },
    { u"macce", u"macce_bin macce_general_ci" },
    { u"macroman", u"macroman_bin macroman_general_ci" },
    { u"sjis", u"sjis_bin sjis_japanese_ci" },
    { u"swe7", u"swe7_bin swe7_swedish_ci" },
    { u"tis620", u"tis620_bin tis620_thai_ci" },
    { u"ucs2",
        u"ucs2_hungarian_ci ucs2_spanish_ci ucs2_esperanto_ci ucs2_estonian_ci ucs2_persian_ci "
        u"ucs2_polish_ci ucs2_roman_ci ucs2_slovenian_ci ucs2_spanish2_ci ucs2_romanian_ci "
        u"ucs2_slovak_ci ucs2_latvian_ci ucs2_lithuanian_ci ucs2_icelandic_ci ucs2_danish_ci "
        u"ucs2_unicode_ci ucs2_czech_ci ucs2_bin ucs2_turkish_ci ucs2_general_ci ucs2_sinhala_ci "
        u"ucs2_swedish_ci" },
    { u"ujis", u"ujis_bin ujis_japanese_ci" },
    { u"utf16",
        u"utf16_general_ci utf16_sinhala_ci utf16_swedish_ci utf16_hungarian_ci utf16_spanish_ci "
        u"utf16_esperanto_ci utf16_estonian_ci utf16_persian_ci utf16_polish_ci utf16_roman_ci "
        u"utf16_slovenian_ci utf16_spanish2_ci utf16_romanian_ci utf16_slovak_ci utf16_latvian_ci "
        u"utf16_lithuanian_ci utf16_icelandic_ci utf16_danish_ci utf16_unicode_ci utf16_czech_ci "
        u"utf16_bin utf16_turkish_ci" },
    { u"utf32",
        u"utf32_romanian_ci utf32_slovak_ci utf32_latvian_ci utf32_lithuanian_ci "
        u"utf32_icelandic_ci utf32_danish_ci utf32_unicode_ci utf32_czech_ci utf32_bin "
        u"utf32_turkish_ci utf32_general_ci utf32_sinhala_ci utf32_swedish_ci utf32_hungarian_ci "
        u"utf32_spanish_ci utf32_esperanto_ci utf32_estonian_ci utf32_persian_ci utf32_polish_ci "
        u"utf32_roman_ci utf32_slovenian_ci utf32_spanish2_ci" },
    { u"utf8",
        u"utf8_sinhala_ci utf8_swedish_ci utf8_hungarian_ci utf8_spanish_ci utf8_esperanto_ci "
        u"utf8_estonian_ci utf8_persian_ci utf8_polish_ci utf8_roman_ci utf8_slovenian_ci "
        u"utf8_spanish2_ci utf8_romanian_ci utf8_slovak_ci utf8_latvian_ci utf8_lithuanian_ci "
        u"utf8_icelandic_ci utf8_danish_ci utf8_unicode_ci utf8_czech_ci utf8_bin utf8_turkish_ci "
        u"utf8_general_ci" },
    { u"utf8mb4",
        u"utf8mb4_spanish2_ci utf8mb4_romanian_ci utf8mb4_slovak_ci utf8mb4_latvian_ci "
        u"utf8mb4_lithuanian_ci utf8mb4_icelandic_ci utf8mb4_danish_ci utf8mb4_unicode_ci "
        u"utf8mb4_czech_ci utf8mb4_bin utf8mb4_turkish_ci utf8mb4_general_ci utf8mb4_sinhala_ci "
        u"utf8mb4_swedish_ci utf8mb4_hungarian_ci utf8mb4_spanish_ci utf8mb4_esperanto_ci "
        u"utf8mb4_estonian_ci utf8mb4_persian_ci utf8mb4_polish_ci utf8mb4_roman_ci "
        u"utf8mb4_slovenian_ci" },
};

} // namespace

// Returns a view over the static array itself, so the span stays valid for the whole run.
std::span<const CharacterSetCollations> characterSetTable()
{
    return characterSets;
}

// Scans the entries in order and splits the first exact, case-sensitive match on blanks, dropping
// empty parts. For example, "ascii" gives ascii_bin and ascii_general_ci, while "ASCII" or an
// unknown set gives an empty list.
QStringList collationsOf(const QString &charset)
{
    for (const CharacterSetCollations &entry : characterSets) {
        if (charset == QStringView(entry.charset))
            return QString::fromUtf16(entry.collations).split(u' ', Qt::SkipEmptyParts);
    }
    return {};
}

// Example: name " shop ", set "latin1" and collation "" give CREATE DATABASE, the quoted shop,
// DEFAULT CHARACTER SET = with the quoted latin1, then the closing semicolon.
QString createDatabaseStatement(const Connection &connection, const QString &name,
    const QString &charset, const QString &collation)
{
    // The server keeps leading blanks of a quoted name: the name is the one the blank check
    // read, not the edit's raw text.
    QString statement = QStringLiteral("CREATE DATABASE ") + quoteIdentifier(name.trimmed());
    if (charset != u"default")
        statement
            += QStringLiteral(" DEFAULT CHARACTER SET = ") + quoteLiteral(connection, charset);
    // The collation clause is tested on its own, so "default" with a chosen collation still writes
    // DEFAULT COLLATE.
    if (!collation.isEmpty())
        statement += QStringLiteral(" DEFAULT COLLATE = ") + quoteLiteral(connection, collation);
    return statement + u';';
}

// With no names the script is empty, or holds only the END TRANSACTION line for "postgresql".
// Names are written in the given order with no de-duplication, so a repeated name gives two DROP
// lines.
QString dropDatabasesScript(const QStringList &names, const QString &engineFamily)
{
    const QString lineEnd = QStringLiteral("\r\n");
    QString script;
    // Ending the open transaction first lets the DROP lines run outside a transaction block, which
    // PostgreSQL requires for DROP DATABASE.
    if (engineFamily == u"postgresql")
        script += QStringLiteral("END TRANSACTION;") + lineEnd;
    for (const QString &name : names)
        script += QStringLiteral("DROP DATABASE ") + quoteIdentifier(name, engineFamily)
            + QStringLiteral(";") + lineEnd;
    return script;
}

QString createPostgresDatabaseStatement(
    const Connection &connection, const PostgresDatabaseOptions &options)
{
    const QString engine = QStringLiteral("postgresql");
    const QString lineEnd = QStringLiteral("\r\n");
    // Every line, the name's included, ends in CR LF before the semicolon is appended, so ";"
    // stands on a line of its own; with no options the result is exactly two lines.
    QString statement
        = QStringLiteral("CREATE DATABASE ") + quoteIdentifier(options.name, engine) + lineEnd;
    const auto line
        = [&](const QString &text) { statement += QStringLiteral("  ") + text + lineEnd; };
    // The encoding is quoted as a literal, while owner, template and tablespace are quoted as
    // PostgreSQL identifiers.
    if (!options.encoding.isEmpty())
        line(QStringLiteral("WITH ENCODING=") + quoteLiteral(connection, options.encoding));
    if (!options.owner.isEmpty())
        line(QStringLiteral("OWNER=") + quoteIdentifier(options.owner, engine));
    if (!options.templateName.isEmpty())
        line(QStringLiteral("TEMPLATE=") + quoteIdentifier(options.templateName, engine));
    // This tests whether a limit is present, not its value, so a limit of 0 is written as
    // CONNECTION LIMIT=0, and -1 is written too.
    if (options.connectionLimit)
        line(QStringLiteral("CONNECTION LIMIT=") + QString::number(*options.connectionLimit));
    if (!options.tablespace.isEmpty())
        line(QStringLiteral("TABLESPACE=") + quoteIdentifier(options.tablespace, engine));
    return statement + u';';
}

// `valid` must point at a bool: it is set true first and cleared only for bad input. Examples: "
// " gives nullopt and true, " 5 " gives 5, "-1" gives -1, and "-2" or "5x" give nullopt and false.
std::optional<int> connectionLimitOf(const QString &text, bool *valid)
{
    *valid = true;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    bool ok = false;
    const int limit = trimmed.toInt(&ok);
    if (!ok || limit < -1) {
        *valid = false;
        return std::nullopt;
    }
    return limit;
}

namespace {

// Firebird's character sets with their collations, set=collation, in the server's order.
const char firebirdCharsets[]
    = "NONE=,ASCII=ASCII,BIG_5=BIG_5,CP943C=CP943C,CP943C=CP943C_UNICODE,CYRL=CYRL,CYRL=DB_RUS,"
      "CYRL=PDOX_CYRL,DOS437=DB_DEU437,DOS437=DB_ESP437,DOS437=DB_FIN437,DOS437=DB_FRA437,"
      "DOS437=DB_ITA437,DOS437=DB_NLD437,DOS437=DB_SVE437,DOS437=DB_UK437,DOS437=DB_US437,"
      "DOS437=DOS437,DOS437=PDOX_ASCII,DOS437=PDOX_INTL,DOS437=PDOX_SWEDFIN,DOS737=DOS737,"
      "DOS775=DOS775,DOS850=DB_DEU850,DOS850=DB_ESP850,DOS850=DB_FRA850,DOS850=DB_FRC850,"
      "DOS850=DB_ITA850,DOS850=DB_NLD850,DOS850=DB_PTB850,DOS850=DB_SVE850,DOS850=DB_UK850,"
      "DOS850=DB_US850,DOS850=DOS850,DOS852=DB_CSY,DOS852=DB_PLK,DOS852=DB_SLO,DOS852=DOS852,"
      "DOS852=PDOX_CSY,DOS852=PDOX_HUN,DOS852=PDOX_PLK,DOS852=PDOX_SLO,DOS857=DB_TRK,"
      "DOS857=DOS857,DOS858=DOS858,DOS860=DB_PTG860,DOS860=DOS860,DOS861=DOS861,"
      "DOS861=PDOX_ISL,DOS862=DOS862,DOS863=DB_FRC863,DOS863=DOS863,DOS864=DOS864,"
      "DOS865=DB_DAN865,DOS865=DB_NOR865,DOS865=DOS865,DOS865=PDOX_NORDAN4,DOS866=DOS866,"
      "DOS869=DOS869,EUCJ_0208=EUCJ_0208,GB18030=GB18030,GB18030=GB18030_UNICODE,GBK=GBK,"
      "GBK=GBK_UNICODE,GB_2312=GB_2312,ISO8859_1=DA_DA,ISO8859_1=DE_DE,ISO8859_1=DU_NL,"
      "ISO8859_1=EN_UK,ISO8859_1=EN_US,ISO8859_1=ES_ES,ISO8859_1=ES_ES_CI_AI,ISO8859_1=FI_FI,"
      "ISO8859_1=FR_CA,ISO8859_1=FR_FR,ISO8859_1=FR_FR_CI_AI,ISO8859_1=ISO8859_1,"
      "ISO8859_1=IS_IS,ISO8859_1=IT_IT,ISO8859_1=NO_NO,ISO8859_1=PT_BR,ISO8859_1=PT_PT,"
      "ISO8859_1=SV_SV,ISO8859_13=ISO8859_13,ISO8859_13=LT_LT,ISO8859_2=CS_CZ,"
      "ISO8859_2=ISO8859_2,ISO8859_2=ISO_HUN,ISO8859_2=ISO_PLK,ISO8859_3=ISO8859_3,"
      "ISO8859_4=ISO8859_4,ISO8859_5=ISO8859_5,ISO8859_6=ISO8859_6,ISO8859_7=ISO8859_7,"
      "ISO8859_8=ISO8859_8,ISO8859_9=ISO8859_9,KOI8R=KOI8R,KOI8R=KOI8R_RU,KOI8U=KOI8U,"
      "KOI8U=KOI8U_UA,KSC_5601=KSC_5601,KSC_5601=KSC_DICTIONARY,NEXT=NEXT,NEXT=NXT_DEU,"
      "NEXT=NXT_ESP,NEXT=NXT_FRA,NEXT=NXT_ITA,NEXT=NXT_US,NONE=NONE,OCTETS=OCTETS,"
      "SJIS_0208=SJIS_0208,TIS620=TIS620,TIS620=TIS620_UNICODE,UNICODE_FSS=UNICODE_FSS,"
      "UTF8=UCS_BASIC,UTF8=UNICODE,UTF8=UNICODE_CI,UTF8=UNICODE_CI_AI,UTF8=UTF8,WIN1250=BS_BA,"
      "WIN1250=PXW_CSY,WIN1250=PXW_HUN,WIN1250=PXW_HUNDC,WIN1250=PXW_PLK,WIN1250=PXW_SLOV,"
      "WIN1250=WIN1250,WIN1250=WIN_CZ,WIN1250=WIN_CZ_CI_AI,WIN1251=PXW_CYRL,WIN1251=WIN1251,"
      "WIN1251=WIN1251_UA,WIN1252=PXW_INTL,WIN1252=PXW_INTL850,WIN1252=PXW_NORDAN4,"
      "WIN1252=PXW_SPAN,WIN1252=PXW_SWEDFIN,WIN1252=WIN1252,WIN1252=WIN_PTBR,"
      "WIN1253=PXW_GREEK,WIN1253=WIN1253,WIN1254=PXW_TURK,WIN1254=WIN1254,WIN1255=WIN1255,"
      "WIN1256=WIN1256,WIN1257=WIN1257,WIN1257=WIN1257_EE,WIN1257=WIN1257_LT,"
      "WIN1257=WIN1257_LV,WIN1258=WIN1258";

// Returns everything before the first '='; for "NONE=" that is NONE.
QString charsetOfPair(const QString &pair)
{
    return pair.section(u'=', 0, 0);
}

} // namespace

// The list is built on the first call, and every later call returns a reference to the same list.
const QStringList &firebirdCharsetPairs()
{
    static const QStringList pairs = QString::fromLatin1(firebirdCharsets).split(u',');
    return pairs;
}

// A set is added only when it differs from the last one added, so this merges runs of neighbouring
// pairs rather than all duplicates. CYRL=CYRL, CYRL=DB_RUS and CYRL=PDOX_CYRL give one CYRL, but a
// set that recurs after another set is listed again.
QStringList firebirdCharacterSets(const QStringList &pairs)
{
    QStringList sets;
    for (const QString &pair : pairs) {
        const QString set = charsetOfPair(pair);
        if (sets.isEmpty() || sets.constLast() != set)
            sets.append(set);
    }
    return sets;
}

// section(u'=', 1) takes everything after the first '=', so an empty collation such as the one in
// "NONE=" is skipped. "UTF8" gives UCS_BASIC, UNICODE, UNICODE_CI, UNICODE_CI_AI and UTF8; an
// unknown set gives an empty list.
QStringList firebirdCollations(const QStringList &pairs, const QString &charset)
{
    QStringList collations;
    for (const QString &pair : pairs) {
        const QString collation = pair.section(u'=', 1);
        if (charsetOfPair(pair) == charset && !collation.isEmpty())
            collations.append(collation);
    }
    return collations;
}

// Only the file, user and password are quoted, as Firebird literals; page size, set and collation
// are appended verbatim. Unlike the other builders, the text ends without a semicolon.
QString createFirebirdDatabaseStatement(const FirebirdDatabaseOptions &options)
{
    const QString engine = QStringLiteral("firebird");
    QString sql = QStringLiteral("CREATE DATABASE ") + quoteLiteral(options.file, engine)
        + QStringLiteral(" USER ") + quoteLiteral(options.user, engine)
        + QStringLiteral(" PASSWORD ") + quoteLiteral(options.password, engine)
        + QStringLiteral(" PAGE_SIZE ") + options.pageSize;
    // NONE leaves out the character-set clause, but the collation clause is added on its own test,
    // even with NONE.
    if (options.charset != u"NONE")
        sql += QStringLiteral(" DEFAULT CHARACTER SET ") + options.charset;
    if (!options.collation.isEmpty())
        sql += QStringLiteral(" COLLATION ") + options.collation;
    return sql;
}
