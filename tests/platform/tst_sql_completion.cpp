/*
 * Tests SqlCompletionModel. contextAt splits the text before the cursor into the word being typed
 * and any table named before a dot. allItems merges the word lists into one list, sorted without
 * regard to case, giving each word one category. itemsFor switches to a table's columns, which the
 * column lister supplies, only when a known table stands before the dot. filtered narrows a list
 * by prefix, insertionFor turns an accepted item into the text to insert, and quoteForEngine picks
 * the identifier quote. Column items remain known to categoryOf only until the next full list.
 */
#include "platform/editor/SqlCompletion.h"

#include <QtTest>

// Registering the enum lets it serve as a QTest data column in
// acceptedItemIsInsertedByCategory_data.
Q_DECLARE_METATYPE(CompletionCategory)

namespace {

// The words overlap on purpose: "user" is both a table and a keyword, and "SET" is both a keyword
// and a data type. This lets the tests check that each shared word is listed once. "sales 2024"
// holds a blank, so it needs quoting.
CompletionWords mysqlWords()
{
    CompletionWords words;
    words.tables = { QStringLiteral("orders"), QStringLiteral("Order_Items"),
        QStringLiteral("user"), QStringLiteral("sales 2024") };
    words.keywords = { QStringLiteral("SELECT"), QStringLiteral("SET"), QStringLiteral("user"),
        QStringLiteral("ORDER") };
    words.dataTypes = { QStringLiteral("INT"), QStringLiteral("SET"), QStringLiteral("DATE") };
    words.functions = { QStringLiteral("SUM"), QStringLiteral("ABS") };
    return words;
}

// The tests compare item texts and order; categories are checked separately.
QStringList texts(const QList<CompletionItem> &items)
{
    QStringList list;
    for (const CompletionItem &item : items)
        list << item.text;
    return list;
}

} // namespace

class TestSqlCompletion : public QObject
{
    Q_OBJECT

private slots:
    void contextFindsTheWordAndTheTableBeforeTheDot_data();
    void contextFindsTheWordAndTheTableBeforeTheDot();
    void fullListIsSortedWithoutRegardToCaseAndCategorised();
    void knownTableBeforeADotListsItsColumns_data();
    void knownTableBeforeADotListsItsColumns();
    void typedPrefixNarrowsTheList_data();
    void typedPrefixNarrowsTheList();
    void acceptedItemIsInsertedByCategory_data();
    void acceptedItemIsInsertedByCategory();
    void quoteFollowsTheEngineFamily_data();
    void quoteFollowsTheEngineFamily();
};

void TestSqlCompletion::contextFindsTheWordAndTheTableBeforeTheDot_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("table");
    QTest::newRow("empty") << ""
                           << ""
                           << "";
    QTest::newRow("word at line start") << "sel"
                                        << "sel"
                                        << "";
    QTest::newRow("word after blank") << "select * fr"
                                      << "fr"
                                      << "";
    QTest::newRow("word after operator") << "a+su"
                                         << "su"
                                         << "";
    QTest::newRow("after a blank") << "select "
                                   << ""
                                   << "";
    // A dot with nothing after it gives an empty word, with the table taken from before the dot.
    QTest::newRow("bare table, nothing typed") << "select orders."
                                               << ""
                                               << "orders";
    QTest::newRow("bare table, word begun") << "select o.na"
                                            << "na"
                                            << "o";
    // The quotes around the table name are stripped, whether they are backquotes, double quotes or
    // square brackets.
    QTest::newRow("backquoted") << "from `orders`.to"
                                << "to"
                                << "orders";
    QTest::newRow("double quoted") << "from \"orders\"."
                                   << ""
                                   << "orders";
    QTest::newRow("square brackets") << "from [orders].i"
                                     << "i"
                                     << "orders";
    QTest::newRow("quoted name with blank") << "from `sales 2024`."
                                            << ""
                                            << "sales 2024";
    // A dot with no name before it, at line start or after a blank, gives no table but still
    // yields the word after it.
    QTest::newRow("dot at line start") << ".id"
                                       << "id"
                                       << "";
    QTest::newRow("dot after a blank") << "x .id"
                                       << "id"
                                       << "";
    // Non-ASCII letters such as "é" count as part of the word.
    QTest::newRow("non-ASCII word") << "select café"
                                    << "café"
                                    << "";
}

void TestSqlCompletion::contextFindsTheWordAndTheTableBeforeTheDot()
{
    QFETCH(QString, before);
    QFETCH(QString, word);
    QFETCH(QString, table);
    const CompletionContext context = SqlCompletionModel::contextAt(before);
    QCOMPARE(context.word, word);
    QCOMPARE(context.table, table);
    // wordStart is where the word begins. For example, "select * fr" has 11 characters and word
    // "fr" has 2, so it must be 9. An empty word gives the full length.
    QCOMPARE(context.wordStart, before.size() - word.size());
}

void TestSqlCompletion::fullListIsSortedWithoutRegardToCaseAndCategorised()
{
    SqlCompletionModel model;
    model.setWords(mysqlWords());
    const QList<CompletionItem> items = model.allItems();
    // Thirteen words make eleven items, because "user" and "SET" appear once each. Order_Items
    // sorts before orders, as it does when letters are compared in lower case, since '_' sorts
    // before 's'.
    QCOMPARE(texts(items),
        QStringList({ "ABS", "DATE", "INT", "ORDER", "Order_Items", "orders", "sales 2024",
            "SELECT", "SET", "SUM", "user" }));
    QHash<QString, CompletionCategory> categories;
    for (const CompletionItem &item : items)
        categories.insert(item.text, item.category);
    QCOMPARE(categories.value("orders"), CompletionCategory::Table);
    QCOMPARE(categories.value("sales 2024"), CompletionCategory::Table);
    // A word of two lists is offered once, as the first list it is in.
    QCOMPARE(categories.value("user"), CompletionCategory::Table);
    // "SET" is listed as a keyword rather than a data type.
    QCOMPARE(categories.value("SET"), CompletionCategory::Keyword);
    QCOMPARE(categories.value("INT"), CompletionCategory::DataType);
    QCOMPARE(categories.value("SUM"), CompletionCategory::Function);
    // A text in no list has category None.
    QCOMPARE(model.categoryOf("nothing"), CompletionCategory::None);
}

void TestSqlCompletion::knownTableBeforeADotListsItsColumns_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("askedFor");
    QTest::addColumn<QStringList>("items");
    // Column items read "name :TYPE". "a:b" checks a name that itself holds a colon.
    const QStringList columns = { "id :INT", "total :DECIMAL(10,2)", "a:b :VARCHAR(5)" };
    const QStringList all = { "ABS", "DATE", "INT", "ORDER", "Order_Items", "orders", "sales 2024",
        "SELECT", "SET", "SUM", "user" };
    QTest::newRow("bare") << "select orders."
                          << "orders" << columns;
    // The lister is asked with the name as typed, and all three columns still come back. So the
    // table is known without regard to case, and the word "to" after the dot does not narrow the
    // columns.
    QTest::newRow("other case") << "select ORDERS.to"
                                << "ORDERS" << columns;
    QTest::newRow("backquoted") << "select `orders`."
                                << "orders" << columns;
    QTest::newRow("double quoted") << "select \"orders\"."
                                   << "orders" << columns;
    QTest::newRow("square brackets") << "select [orders]."
                                     << "orders" << columns;
    QTest::newRow("name with blank") << "select `sales 2024`."
                                     << "sales 2024" << columns;
    // For an unknown table or no dot, the lister is never asked, so asked stays empty, and the
    // full list is returned.
    QTest::newRow("unknown table gives the full list") << "select stock."
                                                       << "" << all;
    QTest::newRow("no dot gives the full list") << "select ord"
                                                << "" << all;
}

void TestSqlCompletion::knownTableBeforeADotListsItsColumns()
{
    QFETCH(QString, before);
    QFETCH(QString, askedFor);
    QFETCH(QStringList, items);
    SqlCompletionModel model;
    model.setWords(mysqlWords());
    QString asked;
    // The lister records which table it was asked for, for the check on askedFor.
    model.setColumnLister([&](const QString &table) {
        asked = table;
        return QStringList { "id :INT", "total :DECIMAL(10,2)", "a:b :VARCHAR(5)" };
    });
    const QList<CompletionItem> found = model.itemsFor(before);
    QCOMPARE(texts(found), items);
    QCOMPARE(asked, askedFor);
    if (!askedFor.isEmpty()) {
        QCOMPARE(found.at(0).category, CompletionCategory::Column);
        QCOMPARE(model.categoryOf("total :DECIMAL(10,2)"), CompletionCategory::Column);
        // The column list is the last table's only: the full list forgets it.
        model.itemsFor(QStringLiteral("select "));
        QCOMPARE(model.categoryOf("total :DECIMAL(10,2)"), CompletionCategory::None);
    }
}

void TestSqlCompletion::typedPrefixNarrowsTheList_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QStringList>("items");
    // "zz" matches nothing and yet gives back the whole list, not an empty one.
    const QStringList all = { "ABS", "orders", "sales 2024", "SELECT", "SET" };
    QTest::newRow("nothing typed") << "" << all;
    // The prefix is matched without regard to case, so "se" finds "SELECT" and "SET".
    QTest::newRow("prefix, other case") << "se" << QStringList({ "SELECT", "SET" });
    QTest::newRow("whole word") << "set" << QStringList({ "SET" });
    QTest::newRow("table name with a blank") << "sal" << QStringList({ "sales 2024" });
    QTest::newRow("no item starts with it") << "zz" << all;
}

void TestSqlCompletion::typedPrefixNarrowsTheList()
{
    QFETCH(QString, prefix);
    QFETCH(QStringList, items);
    CompletionWords words;
    words.keywords = { QStringLiteral("SELECT"), QStringLiteral("SET") };
    words.functions = { QStringLiteral("ABS") };
    words.tables = { QStringLiteral("orders"), QStringLiteral("sales 2024") };
    SqlCompletionModel model;
    model.setWords(words);
    QCOMPARE(texts(SqlCompletionModel::filtered(model.allItems(), prefix)), items);
}

void TestSqlCompletion::acceptedItemIsInsertedByCategory_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<CompletionCategory>("category");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QChar>("quote");
    QTest::addColumn<QChar>("endKey");
    QTest::addColumn<QString>("inserted");
    QTest::addColumn<bool>("opensColumns");

    const auto table = CompletionCategory::Table;
    QTest::newRow("table, mysql") << "orders" << table << "orders" << QChar(u'`') << QChar()
                                  << "`orders`" << false;
    // A dot as the key that ended the choice is appended after the quoted name and makes the
    // editor open that table's columns.
    QTest::newRow("table ended by dot")
        << "orders" << table << "orders" << QChar(u'`') << QChar(u'.') << "`orders`." << true;
    QTest::newRow("table, postgresql")
        << "orders" << table << "orders" << QChar(u'"') << QChar() << "\"orders\"" << false;
    // A null quote inserts the name bare.
    QTest::newRow("table, no quote")
        << "orders" << table << "orders" << QChar() << QChar(u'.') << "orders." << true;
    QTest::newRow("name with a blank") << "sales 2024" << table << "sales 2024" << QChar(u'`')
                                       << QChar() << "`sales 2024`" << false;
    // A quote character inside the name is doubled: odd`name becomes `odd``name`.
    QTest::newRow("quote inside the name is doubled")
        << "odd`name" << table << "odd`name" << QChar(u'`') << QChar() << "`odd``name`" << false;
    // A column is inserted as its name alone, without the type and without quotes, even when a
    // backquote is given.
    QTest::newRow("column without its type")
        << "total :DECIMAL(10,2)" << CompletionCategory::Column << "total" << QChar(u'`') << QChar()
        << "total" << false;
    // Only the " :TYPE" part is cut, so the colon inside "a:b" stays.
    QTest::newRow("column name holding a colon")
        << "a:b :VARCHAR(5)" << CompletionCategory::Column << "a:b" << QChar(u'`') << QChar()
        << "a:b" << false;
    // Keywords and functions go in as listed. A dot key neither quotes them nor opens any columns.
    QTest::newRow("keyword as listed") << "SELECT" << CompletionCategory::Keyword << "SELECT"
                                       << QChar(u'`') << QChar(u'.') << "SELECT" << false;
    QTest::newRow("function as listed") << "SUM" << CompletionCategory::Function << "SUM"
                                        << QChar(u'`') << QChar() << "SUM" << false;
}

void TestSqlCompletion::acceptedItemIsInsertedByCategory()
{
    QFETCH(QString, text);
    QFETCH(CompletionCategory, category);
    QFETCH(QString, name);
    QFETCH(QChar, quote);
    QFETCH(QChar, endKey);
    QFETCH(QString, inserted);
    QFETCH(bool, opensColumns);

    // The items as the model makes them, not hand-built.
    SqlCompletionModel model;
    CompletionWords words;
    words.keywords = { QStringLiteral("SELECT") };
    words.functions = { QStringLiteral("SUM") };
    // Only table rows put their name in the table list. Other rows use "x", which the column rows
    // type before the dot so that the lister is asked.
    words.tables = { category == CompletionCategory::Table ? name : QStringLiteral("x") };
    model.setWords(words);
    model.setColumnLister([](const QString &) {
        return QStringList { "total :DECIMAL(10,2)", "a:b :VARCHAR(5)" };
    });
    // Column items exist only after itemsFor has met a known table before a dot, so those rows ask
    // for "select x.".
    const QList<CompletionItem> items = category == CompletionCategory::Column
        ? model.itemsFor(QStringLiteral("select x."))
        : model.allItems();
    const auto item = std::find_if(items.cbegin(), items.cend(),
        [&](const CompletionItem &candidate) { return candidate.text == text; });
    QVERIFY2(item != items.cend(), qPrintable(text));
    QCOMPARE(item->category, category);

    // opens starts as the opposite of the expected value, so the comparison proves that
    // insertionFor wrote it.
    bool opens = !opensColumns;
    QCOMPARE(SqlCompletionModel::insertionFor(*item, quote, endKey, &opens), inserted);
    QCOMPARE(opens, opensColumns);
}

void TestSqlCompletion::quoteFollowsTheEngineFamily_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QChar>("quote");
    QTest::newRow("mysql") << "mysql" << QChar(u'`');
    QTest::newRow("postgresql") << "postgresql" << QChar(u'"');
    // SQLite uses the same double quote as PostgreSQL.
    QTest::newRow("sqlite") << "sqlite" << QChar(u'"');
    // Firebird and unknown families get a null QChar, which means names are inserted unquoted.
    QTest::newRow("firebird") << "firebird" << QChar();
    QTest::newRow("unknown") << "oracle" << QChar();
}

void TestSqlCompletion::quoteFollowsTheEngineFamily()
{
    QFETCH(QString, family);
    QFETCH(QChar, quote);
    QCOMPARE(SqlCompletionModel::quoteForEngine(family), quote);
}

QTEST_GUILESS_MAIN(TestSqlCompletion)
#include "tst_sql_completion.moc"
