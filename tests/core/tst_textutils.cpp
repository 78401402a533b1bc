/*
 * Qt Test suite that checks the text helpers, dataset copying and catalogue listing. The text
 * helpers cover case mapping over ASCII and a fixed set of accented letters, line-break conversion
 * and detection, and the splitting and writing of quoted, comma-separated name lists. Copying
 * moves rows between in-memory datasets, and the listing helpers read tables, views and columns
 * from MySQL-style, SQLite and PostgreSQL connections. Each data-driven slot has a matching _data
 * slot that builds named rows, which the test slot reads with QFETCH. The database tests set the
 * shared globals Conexao and TipoBanco before calling a helper and clear them afterwards, so no
 * later test inherits a connection.
 */
#include "core/DataUtils.h"
#include "core/TextUtils.h"
#include "core/uDados.h"

#include "platform/db/Connection.h"
#include "platform/db/MemDataset.h"
#include "platform/db/SqlError.h"

#include "support/TestServer.h"
#include "support/HeldSession.h"

#include <QtTest>

#include <atomic>
#include <thread>

namespace {

// A source list like the catalogue queries give: a number, a text and a nullable text.
void fillSource(MemDataset &source, int rows)
{
    source.addField(QStringLiteral("id"), FieldType::Integer);
    source.addField(QStringLiteral("nome"), FieldType::String, 64);
    source.addField(QStringLiteral("comentario"), FieldType::Memo);
    source.createDataset();
    for (int i = 1; i <= rows; ++i) {
        source.append();
        source.setValue(0, i);
        source.setValue(1, QStringLiteral("row %1").arg(i));
        // Odd ids get a null comentario and even ids get "even", so id 1 is null and id 2 is
        // "even"; copyDataset checks this pattern after the copy.
        source.setValue(2, i % 2 ? QVariant() : QVariant(QStringLiteral("even")));
        source.post();
    }
}

} // namespace

// QTest runs each private slot as a test in declaration order, and a slot ending in _data feeds
// rows to the slot of the same name without that suffix.
class TstTextUtils : public QObject
{
    Q_OBJECT

private slots:
    void upperAndLowerCase_data();
    void upperAndLowerCase();
    void swapCase_data();
    void swapCase();
    void swapCaseTwiceIsIdentity_data();
    void swapCaseTwiceIsIdentity();
    void convertLineBreaks_data();
    void convertLineBreaks();
    void detectLineBreaks_data();
    void detectLineBreaks();
    void splitNameList_data();
    void splitNameList();
    void nameListRoundTrip_data();
    void nameListRoundTrip();
    void copyDataset_data();
    void copyDataset();
    void copyDatasetByPositionIntoOwnFields();
    void copyDatasetRefusedValueResumesViews();
    void tablesThenViews_data();
    void tablesThenViews();
    void tableColumnsOnServer_data();
    void tableColumnsOnServer();
    void tableColumnsOnSqlite();
    void tableColumnsOnPostgres_data();
    void tableColumnsOnPostgres();
    void tableColumnsKeepOffAConnectionInUse();
};

// Each row: a lower-case text and its upper-case form; both directions are checked, so
// the letters the helpers must leave alone appear on both sides unchanged.
void TstTextUtils::upperAndLowerCase_data()
{
    QTest::addColumn<QString>("lower");
    QTest::addColumn<QString>("upper");

    QTest::newRow("the whole accented table")
        << QStringLiteral("áâãàéêíóôõúüûçñ") << QStringLiteral("ÁÂÃÀÉÊÍÓÔÕÚÜÛÇÑ");
    QTest::newRow("ascii alphabet") << QStringLiteral("abcdefghijklmnopqrstuvwxyz")
                                    << QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    QTest::newRow("portuguese sentence")
        << QStringLiteral("são paulo ñ ü") << QStringLiteral("SÃO PAULO Ñ Ü");
    // The emoji takes two UTF-16 units in a QString, and both must come through unchanged, like
    // the symbol, the digits and the CJK characters.
    QTest::newRow("symbols, digits, CJK and emoji untouched")
        << QStringLiteral("© 123 東京 😀 x") << QStringLiteral("© 123 東京 😀 X");
    // A null QString must give back an empty string in both directions.
    QTest::newRow("empty") << QString() << QString();
}

void TstTextUtils::upperAndLowerCase()
{
    QFETCH(QString, lower);
    QFETCH(QString, upper);
    QCOMPARE(ConverteMaiusculas(lower), upper);
    // Both directions are checked on the same pair, so the two helpers must be exact inverses over
    // every character in these rows.
    QCOMPARE(ConverteMinusculas(upper), lower);
}

void TstTextUtils::swapCase_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // Each letter flips on its own, so "Ação" gives "aÇÃO": A becomes a, while ç, ã and o become
    // Ç, Ã and O.
    QTest::newRow("accented word") << QStringLiteral("Ação") << QStringLiteral("aÇÃO");
    QTest::newRow("mixed ascii") << QStringLiteral("Select * From t")
                                 << QStringLiteral("sELECT * fROM T");
    QTest::newRow("every table letter")
        << QStringLiteral("áÁñÑçÇüÜwWyYvVxXzZ") << QStringLiteral("ÁáÑñÇçÜüWwYyVvXxZz");
    // These letters are outside ASCII and the accented set, and the row expects them unchanged in
    // either case.
    QTest::newRow("letters outside the tables")
        << QStringLiteral("è È ß ÿ α Ω © 東") << QStringLiteral("è È ß ÿ α Ω © 東");
}

void TstTextUtils::swapCase()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(AlternaCaixa(text), expected);
}

void TstTextUtils::swapCaseTwiceIsIdentity_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("portuguese") << QStringLiteral("Ação, Informação, Não, Pão de Açúcar");
    QTest::newRow("both tables") << QStringLiteral("áâãàéêíóôõúüûçñÁÂÃÀÉÊÍÓÔÕÚÜÛÇÑ");
    QTest::newRow("others mixed in") << QStringLiteral("È©東😀ßabcXYZ\r\n\t");
}

void TstTextUtils::swapCaseTwiceIsIdentity()
{
    QFETCH(QString, text);
    // Swapping twice returns the input only if every letter the swap changes maps back to where it
    // came from.
    QCOMPARE(AlternaCaixa(AlternaCaixa(text)), text);
}

void TstTextUtils::convertLineBreaks_data()
{
    QTest::addColumn<QString>("text");
    // As the rows show, mode 0 asks for CRLF, 1 for LF and 2 for CR, and any other value returns
    // the text unchanged.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("expected");

    const QString mixed = QStringLiteral("a\nb\rc\r\nd");
    // LF, CR and CRLF each count as one break, so "a\nb\rc\r\nd" has three breaks and becomes
    // "a\r\nb\r\nc\r\nd" in mode 0.
    QTest::newRow("mixed to CRLF") << mixed << 0 << QStringLiteral("a\r\nb\r\nc\r\nd");
    QTest::newRow("mixed to LF") << mixed << 1 << QStringLiteral("a\nb\nc\nd");
    QTest::newRow("mixed to CR") << mixed << 2 << QStringLiteral("a\rb\rc\rd");
    // An existing CRLF must be read as one break, or mode 0 would write two breaks for it.
    QTest::newRow("CRLF stays CRLF, not doubled")
        << QStringLiteral("a\r\nb\r\n") << 0 << QStringLiteral("a\r\nb\r\n");
    // Only CR followed by LF forms a pair, so LF then CR is two separate breaks.
    QTest::newRow("LF CR is two breaks")
        << QStringLiteral("a\n\rb") << 1 << QStringLiteral("a\n\nb");
    QTest::newRow("unknown mode leaves text") << mixed << 7 << mixed;
    QTest::newRow("negative mode leaves text") << mixed << -1 << mixed;
}

void TstTextUtils::convertLineBreaks()
{
    QFETCH(QString, text);
    QFETCH(int, mode);
    QFETCH(QString, expected);
    QCOMPARE(ConverteQuebraLinha(text, mode), expected);
}

void TstTextUtils::detectLineBreaks_data()
{
    QTest::addColumn<QString>("text");
    // The expected mode uses the same numbering as ConverteQuebraLinha.
    QTest::addColumn<int>("mode");

    // The text starts with a CRLF, and that gives 0 even though a bare LF follows.
    QTest::newRow("CRLF first, LF later") << QStringLiteral("a\r\nb\nc") << 0;
    // A lone CR gives 2 even after an earlier LF, so this row expects 2 rather than 1.
    QTest::newRow("LF, then a lone CR") << QStringLiteral("a\nb\rc") << 2;
    QTest::newRow("LF only") << QStringLiteral("a\nb") << 1;
    QTest::newRow("CR at the end") << QStringLiteral("a\r") << 2;
    // A text made of a single CR is expected to give 0, the same as text with no break, while
    // "a\r" on the line before gives 2.
    QTest::newRow("one carriage return alone") << QStringLiteral("\r") << 0;
    QTest::newRow("no break") << QStringLiteral("abc") << 0;
    QTest::newRow("empty") << QString() << 0;
    // A bare CR before a CRLF gives 2, so the CRLF later in the text does not change the answer.
    QTest::newRow("first CR decides over later CRLF") << QStringLiteral("a\rb\r\nc") << 2;
}

void TstTextUtils::detectLineBreaks()
{
    QFETCH(QString, text);
    QFETCH(int, mode);
    QCOMPARE(DetectaQuebraLinha(text), mode);
}

void TstTextUtils::splitNameList_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QStringList>("names");

    // Each name sits inside double quotes, and the names are separated by commas outside the
    // quotes.
    QTest::newRow("quoted names") << QStringLiteral("\"clientes\",\"pedidos\"")
                                  << QStringList { "clientes", "pedidos" };
    QTest::newRow("comma and spaces inside quotes")
        << QStringLiteral("\"a, b\",\"c d\"") << QStringList { "a, b", "c d" };
    // Inside quotes, a doubled quote stands for one quote character in the name.
    QTest::newRow("doubled quote")
        << QStringLiteral("\"say \"\"hi\"\"\"") << QStringList { "say \"hi\"" };
    QTest::newRow("one name") << QStringLiteral("\"v\"") << QStringList { "v" };
    // Names are taken whole between their quotes and commas: each boundary must cut there.
    QTest::newRow("unquoted names") << QStringLiteral("a,b") << QStringList { "a", "b" };
    // Quotes only switch quoting on and off within one name, so ab"c,d"e is the single name abc,de
    // because its comma lies inside the quotes.
    QTest::newRow("quoted part between unquoted ones")
        << QStringLiteral("ab\"c,d\"e") << QStringList { "abc,de" };
    // Tracing """x": the first quote opens, the doubled pair gives one quote, x follows and the
    // last quote closes, which yields "x.
    QTest::newRow("doubled quote first") << QStringLiteral("\"\"\"x\"") << QStringList { "\"x" };
    QTest::newRow("doubled quote last, then an unquoted name")
        << QStringLiteral("\"a\"\"\",b") << QStringList { "a\"", "b" };
    // Outside quotes, "" opens and closes an empty quoted part that adds nothing, so x""y gives xy
    // and not a name holding a quote.
    QTest::newRow("empty quotes between unquoted letters")
        << QStringLiteral("x\"\"y") << QStringList { "xy" };
    // An empty input gives one empty name rather than an empty list.
    QTest::newRow("empty list") << QString() << QStringList { "" };
    // A trailing comma ends the last name, so a final empty name follows it.
    QTest::newRow("trailing comma") << QStringLiteral("\"a\",") << QStringList { "a", "" };
    // An unclosed quote keeps the text up to the end as the name.
    QTest::newRow("quote never closed") << QStringLiteral("\"ab") << QStringList { "ab" };
}

void TstTextUtils::splitNameList()
{
    QFETCH(QString, list);
    QFETCH(QStringList, names);
    // The :: prefix selects the free function, because this slot has the same name.
    QCOMPARE(::splitNameList(list), names);
}

// Each row: names as the catalogue gives them and the list they make, which must split
// back into the same names, one entry each.
void TstTextUtils::nameListRoundTrip_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("list");

    QTest::newRow("ordinary names")
        << QStringList { "clientes", "pedidos" } << QStringLiteral("\"clientes\",\"pedidos\"");
    QTest::newRow("one name") << QStringList { "v" } << QStringLiteral("\"v\"");
    QTest::newRow("none") << QStringList {} << QString();
    // The expected lists show each name wrapped in quotes, with inner quotes doubled and names
    // joined by commas without spaces.
    QTest::newRow("double quote") << QStringList { "a\"b", "\"", "c" }
                                  << QStringLiteral("\"a\"\"b\",\"\"\"\",\"c\"");
    QTest::newRow("quote") << QStringList { "it's", "c" } << QStringLiteral("\"it's\",\"c\"");
    QTest::newRow("backtick") << QStringList { "a`b", "c" } << QStringLiteral("\"a`b\",\"c\"");
    QTest::newRow("semicolon") << QStringList { "a;b", "c" } << QStringLiteral("\"a;b\",\"c\"");
    QTest::newRow("comma") << QStringList { "a,b", "," } << QStringLiteral("\"a,b\",\",\"");
    // A backslash is not an escape, so "c\" is written as-is and the backslash sits just before
    // the closing quote.
    QTest::newRow("backslash") << QStringList { "a\\b", "c\\" }
                               << QStringLiteral("\"a\\b\",\"c\\\"");
    QTest::newRow("blank") << QStringList { "a b", " " } << QStringLiteral("\"a b\",\" \"");
    QTest::newRow("line break") << QStringList { "a\nb", "c\r\n" }
                                << QStringLiteral("\"a\nb\",\"c\r\n\"");
    // The name starts and ends with a quote, so the list opens with three quotes (the opening
    // quote plus a doubled one) and the name closes the same way.
    QTest::newRow("all at once, quote last")
        << QStringList { "\"'`;,\\ \n\"", "x" } << QStringLiteral("\"\"\"'`;,\\ \n\"\"\",\"x\"");
}

void TstTextUtils::nameListRoundTrip()
{
    QFETCH(QStringList, names);
    QFETCH(QString, list);

    // The string starts empty, and the expected lists show a comma only between names, never
    // before the first one.
    QString written;
    for (const QString &name : names)
        appendToNameList(written, name);
    QCOMPARE(written, list);
    // With no names the written list is empty, and splitting it would give one empty name, so the
    // round trip is checked only when there are names.
    if (!names.isEmpty())
        QCOMPARE(::splitNameList(written), names);
}

void TstTextUtils::copyDataset_data()
{
    // With rebuild true the target takes the source's field definitions; with false it keeps its
    // own fields and fills them by position.
    QTest::addColumn<bool>("rebuild");
    QTest::addColumn<int>("sourceRows"); // -1: the source is closed

    QTest::newRow("rebuild, rows") << true << 3;
    QTest::newRow("rebuild, empty result") << true << 0;
    QTest::newRow("rebuild, closed source") << true << -1;
    QTest::newRow("own fields, rows") << false << 3;
    QTest::newRow("own fields, empty result") << false << 0;
    QTest::newRow("own fields, closed source") << false << -1;
}

void TstTextUtils::copyDataset()
{
    QFETCH(bool, rebuild);
    QFETCH(int, sourceRows);

    MemDataset source;
    // qMax lets the closed-source rows still define fields with zero rows before the source is
    // closed.
    fillSource(source, qMax(sourceRows, 0));
    if (sourceRows < 0)
        source.close();

    // The target holds rows and fields of an earlier load, which must all be replaced.
    MemDataset target;
    target.addField(QStringLiteral("old_a"), FieldType::Integer);
    target.addField(QStringLiteral("old_b"), FieldType::String, 10);
    target.addField(QStringLiteral("old_c"), FieldType::String, 10);
    target.createDataset();
    // The leftover row holding 99 means the record count checks below prove that the rows of the
    // earlier load were dropped.
    target.append();
    target.setValue(0, 99);
    target.post();

    // These spies count the model signals, and the copy must emit exactly one modelReset and no
    // rowsInserted.
    QSignalSpy resets(&target, &QAbstractItemModel::modelReset);
    QSignalSpy inserts(&target, &QAbstractItemModel::rowsInserted);
    CopiaDataset(target, source, rebuild);

    // Both datasets must have their controls re-enabled after the copy, on every path tested here,
    // including the closed source.
    QVERIFY(!target.controlsDisabled());
    QVERIFY(!source.controlsDisabled());
    QCOMPARE(inserts.count(), 0); // bound grids repaint once, not per row
    QCOMPARE(resets.count(), 1);
    // A closed source leaves the target inactive and empty, yet one reset is still emitted.
    if (sourceRows < 0) {
        QVERIFY(!target.isActive());
        QCOMPARE(target.recordCount(), 0);
        return;
    }
    QVERIFY(target.isActive());
    QCOMPARE(target.recordCount(), sourceRows);
    const QStringList expectedNames = rebuild ? QStringList { "id", "nome", "comentario" }
                                              : QStringList { "old_a", "old_b", "old_c" };
    QCOMPARE(target.fieldNames(), expectedNames);
    if (rebuild) {
        // A rebuild copies each field's type and size, so nome stays a 64-character string and
        // comentario stays a memo, while id is not marked required.
        QCOMPARE(target.field(1).type, FieldType::String);
        QCOMPARE(target.field(1).size, 64);
        QCOMPARE(target.field(2).type, FieldType::Memo);
        QVERIFY(!target.field(0).required);
    }
    for (int row = 0; row < sourceRows; ++row) {
        QCOMPARE(target.valueAt(row, 0).toInt(), row + 1);
        QCOMPARE(target.valueAt(row, 1).toString(), QStringLiteral("row %1").arg(row + 1));
        // Zero-based row 0 holds id 1, which is odd, so fillSource left its comentario null; row 1
        // holds id 2 with "even".
        QCOMPARE(target.valueAt(row, 2).isNull(), row % 2 == 0);
    }
    if (sourceRows > 0) {
        // After the copy the target sits on its last record, with recNo 2 for three rows, and the
        // source has been read to eof; this is checked only when rows exist.
        QCOMPARE(target.recNo(), sourceRows - 1);
        QVERIFY(source.eof());
    }
}

void TstTextUtils::copyDatasetByPositionIntoOwnFields()
{
    MemDataset source;
    fillSource(source, 2);
    MemDataset target;
    // The target was never created with createDataset, and the copy must still leave it holding
    // the two rows. Its field names and types differ from the source, so values land by position:
    // the integer id goes into a LargeInt and the memo goes into a String.
    target.addField(QStringLiteral("numero"), FieldType::LargeInt);
    target.addField(QStringLiteral("texto"), FieldType::String, 20);
    target.addField(QStringLiteral("nota"), FieldType::String, 20);

    CopiaDataset(target, source, false);

    QCOMPARE(target.recordCount(), 2);
    target.first();
    QCOMPARE(target.value(u"numero").toLongLong(), 1);
    QCOMPARE(target.value(u"texto").toString(), "row 1");
    // The first source row has a null comentario, and that null must carry over as a null nota.
    QVERIFY(target.isNull(u"nota"));
    target.next();
    QCOMPARE(target.value(u"nota").toString(), "even");
}

void TstTextUtils::copyDatasetRefusedValueResumesViews()
{
    MemDataset source;
    // An untyped string field holds text that the target's Integer field cannot take.
    source.addField(QStringLiteral("texto"), FieldType::String);
    source.createDataset();
    source.append();
    source.setValue(0, QStringLiteral("not a number"));
    source.post();
    MemDataset target;
    target.addField(QStringLiteral("numero"), FieldType::Integer);

    // The failed conversion must leave CopiaDataset as a std::exception, yet both datasets still
    // get their controls re-enabled.
    QVERIFY_THROWS_EXCEPTION(std::exception, CopiaDataset(target, source, false));
    QVERIFY(!target.controlsDisabled());
    QVERIFY(!source.controlsDisabled());
}

void TstTextUtils::tablesThenViews_data()
{
    QTest::addColumn<QString>("tables");
    QTest::addColumn<QString>("views");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("two tables, no views") << "\"clientes\",\"pedidos\""
                                          << "" << QStringList { "clientes", "pedidos" };
    QTest::newRow("no tables, one view") << ""
                                         << "\"v_total\"" << QStringList { "v_total" };
    // Lists made only of blanks yield no names at all, not one empty name.
    QTest::newRow("blank lists") << "  "
                                 << " " << QStringList {};
    // Tables come before views, and a comma inside quotes stays part of its name.
    QTest::newRow("tables first, names with commas")
        << "\"a,b\""
        << "\"v\",\"w x\"" << QStringList { "a,b", "v", "w x" };
}

void TstTextUtils::tablesThenViews()
{
    QFETCH(QString, tables);
    QFETCH(QString, views);
    QFETCH(QStringList, expected);
    // CarregaTabelasVisoes reads these globals, so they are set here and cleared at the end to
    // keep other tests from seeing these values.
    ListaTabelas = tables;
    ListaVisoes = views;
    // The leftover entry must be gone from every expected result, so the function replaces the
    // list's contents instead of appending to them.
    QStringList list { "left over" };
    CarregaTabelasVisoes(list);
    QCOMPARE(list, expected);
    ListaTabelas.clear();
    ListaVisoes.clear();
}

void TstTextUtils::tableColumnsOnServer_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<bool>("withTypes");
    QTest::addColumn<QStringList>("expected");

    // With types, each entry is the lower-cased name, then " :" and the upper-case declared type;
    // without types, the names keep their declared case, such as ID and Nome.
    QTest::newRow("with types") << "ListaCampos_t" << true
                                << QStringList { "id :INT", "nome :VARCHAR(60)",
                                       "apelido :VARCHAR(60)", "sigla :CHAR(3)",
                                       "preco :DECIMAL(10,2)", "criado :DATETIME" };
    QTest::newRow("names only") << "ListaCampos_t" << false
                                << QStringList { "ID", "Nome", "apelido", "sigla", "preco",
                                       "criado" };
    QTest::newRow("missing table") << "no_such_table" << true << QStringList {};
    // The row expects an empty list, so the quoted text must match only a table of that exact name
    // and must not widen the query.
    QTest::newRow("quote in the name") << "x' OR '1'='1" << false << QStringList {};
}

void TstTextUtils::tableColumnsOnServer()
{
    REQUIRE_TEST_SERVER();
    QFETCH(QString, table);
    QFETCH(bool, withTypes);
    QFETCH(QStringList, expected);

    // ListaCamposTabela reads these globals to find the connection and the server kind.
    Conexao = TestServer::connect();
    TipoBanco = QStringLiteral("mysql");
    // Dropping first means a table left behind by an interrupted run does not make the CREATE
    // fail.
    heldSession(*Conexao).executeDirect(QStringLiteral("DROP TABLE IF EXISTS ListaCampos_t"));
    // nome counts 240 bytes in utf8mb4, apelido 60 in latin1: both read as 60 characters.
    heldSession(*Conexao).executeDirect(QStringLiteral(
        "CREATE TABLE ListaCampos_t (ID INT, Nome VARCHAR(60) CHARACTER SET utf8mb4, "
        "apelido VARCHAR(60) CHARACTER SET latin1, sigla CHAR(3), preco DECIMAL(10,2), "
        "criado DATETIME)"));
    QStringList list { "left over" };
    ListaCamposTabela(list, table, withTypes);
    // The table is dropped and the globals are reset before QCOMPARE, because a failed comparison
    // returns from the slot at once and would skip this cleanup.
    heldSession(*Conexao).executeDirect(QStringLiteral("DROP TABLE ListaCampos_t"));
    Conexao.reset();
    TipoBanco.clear();
    QCOMPARE(list, expected);
}

void TstTextUtils::tableColumnsOnSqlite()
{
    // The temporary folder is deleted when the slot ends, and Conexao is reset before that so the
    // database file is no longer open.
    QTemporaryDir folder;
    Conexao = std::make_unique<Connection>();
    Conexao->setProtocol(QStringLiteral("sqlite-3"));
    Conexao->setDatabase(folder.filePath(QStringLiteral("columns.db")));
    heldSession(*Conexao).connect();
    TipoBanco = QStringLiteral("sqlite");
    heldSession(*Conexao).executeDirect(QStringLiteral(
        "CREATE TABLE itens (Nome VARCHAR(60), preco DECIMAL(10, 2), id INTEGER, foto BLOB)"));
    QStringList list;
    ListaCamposTabela(list, QStringLiteral("itens"), true);
    Conexao.reset();
    TipoBanco.clear();
    QCOMPARE(list,
        (QStringList { "nome :VARCHAR(60)", "preco :DECIMAL(10,2)", "id :INTEGER", "foto :BLOB" }));
}

void TstTextUtils::tableColumnsOnPostgres_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<bool>("withTypes");
    QTest::addColumn<QStringList>("expected");

    // The types appear as the server reports them, such as INT4 and NUMERIC, and varchar or
    // numeric columns declared without a size show no parentheses.
    QTest::newRow("with types") << "listacampos_pg" << true
                                << QStringList { "id :INT4", "nome :VARCHAR(60)", "sigla :CHAR(3)",
                                       "preco :NUMERIC(10,2)", "criado :TIMESTAMP", "notas :TEXT",
                                       "livre :VARCHAR", "medida :NUMERIC" };
    QTest::newRow("names only") << "listacampos_pg" << false
                                << QStringList { "id", "Nome", "sigla", "preco", "criado", "notas",
                                       "livre", "medida" };
    // A real table named it's exists, so a single quote in the name must still find that table's
    // column.
    QTest::newRow("quote in the name") << "it's" << true << QStringList { "x :VARCHAR(5)" };
    QTest::newRow("only in another schema") << "listacampos_elsewhere" << false << QStringList {};
    QTest::newRow("missing table") << "no_such_table" << true << QStringList {};
}

// The columns come from the session's own schema of the connection's database; a table of the
// same name in another schema adds nothing.
void TstTextUtils::tableColumnsOnPostgres()
{
    REQUIRE_POSTGRES_TEST_SERVER();
    QFETCH(QString, table);
    QFETCH(bool, withTypes);
    QFETCH(QStringList, expected);

    Conexao = PostgresTestServer::connect();
    TipoBanco = QStringLiteral("postgresql");
    // The statements run in order: old objects are dropped first, and then the second schema is
    // created with its own listacampos_pg, whose extra column must not show up in the results.
    const QStringList setup {
        "DROP SCHEMA IF EXISTS listacampos_other CASCADE",
        "DROP TABLE IF EXISTS listacampos_pg, \"it's\"",
        "CREATE TABLE listacampos_pg (ID int4, \"Nome\" varchar(60), sigla char(3), "
        "preco numeric(10,2), criado timestamp, notas text, livre varchar, medida numeric)",
        "CREATE TABLE \"it's\" (x varchar(5))",
        "CREATE SCHEMA listacampos_other",
        "CREATE TABLE listacampos_other.listacampos_pg (extra int4)",
        "CREATE TABLE listacampos_other.listacampos_elsewhere (extra int4)",
    };
    for (const QString &statement : setup)
        heldSession(*Conexao).executeDirect(statement);
    QStringList list { "left over" };
    ListaCamposTabela(list, table, withTypes);
    // Cleanup runs before QCOMPARE for the same reason as in the MySQL test.
    heldSession(*Conexao).executeDirect(QStringLiteral("DROP SCHEMA listacampos_other CASCADE"));
    heldSession(*Conexao).executeDirect(QStringLiteral("DROP TABLE listacampos_pg, \"it's\""));
    Conexao.reset();
    TipoBanco.clear();
    QCOMPARE(list, expected);
}

// While a worker holds the connection, the list sends nothing on it and comes back empty; the
// worker's statement is undisturbed.
void TstTextUtils::tableColumnsKeepOffAConnectionInUse()
{
    REQUIRE_TEST_SERVER();
    Conexao = TestServer::connect();
    TipoBanco = QStringLiteral("mysql");
    heldSession(*Conexao).executeDirect(
        QStringLiteral("CREATE OR REPLACE TABLE ListaCampos_busy (id INT)"));
    // The flag is atomic because the worker writes it while the main thread polls it.
    std::atomic<bool> holding = false;
    QVariant slept;
    QString failure;
    std::thread worker([&] {
        const ClientThreadScope clientThread;
        const HeldSession held(*Conexao);
        // The flag is raised only after held has been constructed, so the main thread's call below
        // always runs while held is alive.
        holding = true;
        try {
            // The SLEEP keeps a statement running on the connection during the main thread's call,
            // and it returns 0 when it is not interrupted, which is checked below.
            slept
                = heldSession(*Conexao).query(QStringLiteral("SELECT SLEEP(0.3)")).rows.at(0).at(0);
        } catch (const SqlError &error) {
            // The error is stored instead of rethrown, because an exception escaping a std::thread
            // ends the program.
            failure = error.message();
        }
    });
    // Spin until the worker has its session, so the call below always meets a connection in use.
    while (!holding)
        std::this_thread::yield();
    QStringList during { "left over" };
    ListaCamposTabela(during, QStringLiteral("ListaCampos_busy"), false);
    // The join comes before slept and failure are read, and before the second call, which must
    // find the connection free.
    worker.join();
    QStringList after;
    // Once the worker is done, the same call lists the table's single column.
    ListaCamposTabela(after, QStringLiteral("ListaCampos_busy"), false);
    heldSession(*Conexao).executeDirect(QStringLiteral("DROP TABLE ListaCampos_busy"));
    Conexao.reset();
    TipoBanco.clear();

    // The comparisons run after cleanup, so a failure cannot leave the table or the globals set.
    QCOMPARE(during, QStringList());
    QCOMPARE(failure, QString());
    QCOMPARE(slept, QVariant(qlonglong(0)));
    QCOMPARE(after, QStringList { QStringLiteral("id") });
}

// This macro generates a main without a GUI application, and the moc include is needed because a
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TstTextUtils)
#include "tst_textutils.moc"
