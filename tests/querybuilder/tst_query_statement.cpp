/*
 * Checks how the query builder turns a QBModel into SQL: table aliases from BuildTableAliases,
 * name quoting per engine from builderName, and whole statements from BuildStatement followed by
 * GenerateSQL. Small helpers build models from short text, so each data row reads like the diagram
 * it stands for. Every generated statement is compared to its exact text and then, when the test
 * server is up, run on the sample database. A further group runs statements shaped in ways the
 * builder avoids, and expects the server to refuse each with a given error code.
 */
#include "platform/db/Connection.h"
#include "platform/db/SqlError.h"
#include "querybuilder/QueryStatement.h"
#include "support/SampleDatabase.h"
#include "support/TestServer.h"
#include "support/HeldSession.h"

#include <QtTest>

Q_DECLARE_METATYPE(QBModel)

namespace {

// These are join codes as links carry them. -1, used below, marks a link with no join type.
enum Join { Inner = 0, Left = 1, Right = 2, Cross = 3 };

// A model over tables given as "name alias" pairs.
QBModel tables(const QStringList &namesAndAliases, bool aliases = true)
{
    QBModel model;
    model.useTableAliases = aliases;
    for (const QString &pair : namesAndAliases) {
        const QStringList parts = pair.split(u' ');
        // value(1) leaves the alias empty for a name given without one.
        model.tables.append({ parts.at(0), parts.value(1) });
    }
    return model;
}

int tableIndex(const QBModel &model, const QString &name)
{
    for (int i = 0; i < model.tables.size(); ++i) {
        if (model.tables.at(i).name == name)
            return i;
    }
    // qFatal ends the run on a name not in the model, so a mistyped link cannot point at a wrong
    // table.
    qFatal("no table %s in the model", qPrintable(name));
}

// A link written "table.field=table.field".
void link(QBModel &model, const QString &text, int join = Inner, int op = 0)
{
    const QStringList ends = text.split(u'=');
    const QStringList first = ends.at(0).split(u'.');
    const QStringList second = ends.at(1).split(u'.');
    // The first table.field becomes the link's first end. The defaults of operator 0 and Inner
    // write "=" and INNER JOIN.
    model.links.append({ tableIndex(model, first.at(0)), tableIndex(model, second.at(0)),
        first.at(1), second.at(1), op, join });
}

// A grid column written "table.field", shown unless told otherwise.
void column(QBModel &model, const QString &text, bool shown = true, const QString &sort = {},
    const QString &function = {}, bool grouped = false)
{
    const QStringList parts = text.split(u'.');
    // Show and group cells hold ShowWord and GroupWord, the words the builder looks for, or are
    // left empty.
    model.columns.append({ parts.at(1), parts.at(0), shown ? ShowWord : QString(), sort, function,
        grouped ? GroupWord : QString() });
}

QString lines(const QStringList &list)
{
    // Every line of generated SQL ends in CRLF, the last one included.
    return list.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

} // namespace

class TestQueryStatement : public QObject
{
    Q_OBJECT

    std::unique_ptr<Connection> m_connection;

private slots:
    void initTestCase()
    {
        // Without a server the connection stays null; the tests that use it stop at
        // REQUIRE_TEST_SERVER before touching it.
        if (TestServer::available())
            m_connection = SampleDatabase::load();
    }

    void aliases_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("expected");
        // Each alias is the first letter of the name, and a repeat gets a count: compras clashes
        // with c and becomes c2.
        QTest::newRow("first letters")
            << QStringList { "clientes", "compras", "pedidos" } << QStringList { "c", "c2", "p" };
        // Clientes becomes C. compras clashes with it regardless of case and becomes c2. Contas
        // becomes C3, keeping its own case. c2x gets c4, because c, c2 and C3 are all taken.
        QTest::newRow("case kept, compared without case") << QStringList { "Clientes", "compras",
            "Contas", "c2x" } << QStringList { "C", "c2", "C3", "c4" };
        // A leading digit is used like a letter: 2024_sales becomes 2, and 2023_sales, finding 2
        // taken, becomes 22.
        QTest::newRow("digit-leading")
            << QStringList { "2024_sales", "2023_sales" } << QStringList { "2", "22" };
    }
    void aliases()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, expected);
        QCOMPARE(BuildTableAliases(names), expected);
    }

    void names_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("expected");
        // MySQL quotes with backticks a name that starts with a digit, is a reserved word or holds
        // a blank, and doubles any backtick inside. PostgreSQL quotes a name with upper case, and
        // Firebird quotes even a lower-case one.
        QTest::newRow("plain") << "customers"
                               << "mysql"
                               << "customers";
        QTest::newRow("mixed case kept") << "Clientes"
                                         << "mysql"
                                         << "Clientes";
        QTest::newRow("leading digit") << "2024_sales"
                                       << "mysql"
                                       << "`2024_sales`";
        QTest::newRow("digits only") << "2"
                                     << "mysql"
                                     << "`2`";
        QTest::newRow("reserved word") << "order"
                                       << "mysql"
                                       << "`order`";
        QTest::newRow("blank") << "order lines"
                               << "mysql"
                               << "`order lines`";
        QTest::newRow("backtick") << "a`b"
                                  << "mysql"
                                  << "`a``b`";
        QTest::newRow("postgresql upper case") << "Clientes"
                                               << "postgresql"
                                               << "\"Clientes\"";
        QTest::newRow("postgresql lower case") << "clientes"
                                               << "postgresql"
                                               << "clientes";
        QTest::newRow("firebird lower case") << "clientes"
                                             << "firebird"
                                             << "\"clientes\"";
    }
    void names()
    {
        QFETCH(QString, name);
        QFETCH(QString, engine);
        QFETCH(QString, expected);
        QCOMPARE(builderName(name, engine), expected);
    }

    void statements_data()
    {
        QTest::addColumn<QBModel>("model");
        QTest::addColumn<QString>("expected");

        // With aliases, fields are written alias.field and FROM lists name and alias. A sort of
        // Asc adds the field to ORDER BY with no keyword.
        QBModel model = tables({ "customers c" });
        column(model, "customers.full_name");
        column(model, "customers.city", true, "Asc");
        QTest::newRow("single table")
            << model
            << lines({ "SELECT  c.full_name, c.city", "FROM  customers c", "ORDER BY  c.city" });

        model = tables({ "authors", "publishers" }, false);
        column(model, "authors.last_name");
        column(model, "publishers.name", true, "Desc");
        QTest::newRow("no aliases, two unlinked tables")
            << model
            << lines({ "SELECT  authors.last_name, publishers.name", "FROM  authors, publishers",
                   "ORDER BY  publishers.name DESC" });

        // A table that no link reaches follows the joined chain after a comma.
        model = tables({ "authors", "books", "publishers" }, false);
        column(model, "books.title");
        link(model, "authors.id=books.author_id");
        QTest::newRow("no aliases, a link and an unlinked table")
            << model
            << lines({ "SELECT  books.title",
                   "FROM  authors INNER JOIN books ON authors.id=books.author_id, "
                   "publishers" });

        model = tables({ "customers c", "orders o", "order_items o2" });
        column(model, "customers.full_name");
        column(model, "order_items.quantity");
        link(model, "customers.id=orders.customer_id");
        link(model, "orders.id=order_items.order_id");
        QTest::newRow("inner chain in order")
            << model
            << lines({ "SELECT  c.full_name, o2.quantity",
                   "FROM  customers c INNER JOIN orders o ON c.id=o.customer_id\r\n"
                   " INNER JOIN order_items o2 ON o.id=o2.order_id" });

        // The chain starts from the first link's tables, so orders leads even though customers is
        // listed first. The later link then joins customers, the one table not yet present, and
        // its ON keeps the link's own field order.
        model = tables({ "customers c", "orders o", "order_items o2" });
        column(model, "customers.full_name");
        link(model, "orders.id=order_items.order_id");
        link(model, "customers.id=orders.customer_id");
        QTest::newRow("chain built from its far end")
            << model
            << lines({ "SELECT  c.full_name",
                   "FROM  orders o INNER JOIN order_items o2 ON o.id=o2.order_id\r\n"
                   " INNER JOIN customers c ON c.id=o.customer_id" });

        model = tables({ "customers c", "orders o", "order_items o2" });
        column(model, "customers.full_name");
        column(model, "order_items.book_id");
        // The second link names order_items first, but order_items is the table being joined onto
        // the chain. Its left join is therefore written as RIGHT OUTER JOIN, which keeps the outer
        // side on orders.
        link(model, "customers.id=orders.customer_id", Left);
        link(model, "order_items.order_id=orders.id", Left);
        QTest::newRow("left joins, the second one reaching back")
            << model
            << lines({ "SELECT  c.full_name, o2.book_id",
                   "FROM  customers c LEFT OUTER JOIN orders o ON c.id=o.customer_id\r\n"
                   " RIGHT OUTER JOIN order_items o2 ON o2.order_id=o.id" });

        model = tables({ "books b", "publishers p" });
        column(model, "books.title");
        column(model, "publishers.name");
        link(model, "books.publisher_id=publishers.id", Right, 0);
        QTest::newRow("right join")
            << model
            << lines({ "SELECT  b.title, p.name",
                   "FROM  books b RIGHT OUTER JOIN publishers p ON b.publisher_id=p.id" });

        model = tables({ "books b", "publishers p" });
        column(model, "books.title");
        // Operator 5 writes <>, and a cross join still carries its ON condition.
        link(model, "books.publisher_id=publishers.id", Cross, 5);
        QTest::newRow("cross join, another operator")
            << model
            << lines({ "SELECT  b.title",
                   "FROM  books b CROSS JOIN publishers p ON b.publisher_id<>p.id" });

        // Two chains that share no table are separated by a comma.
        model = tables({ "customers c", "orders o", "books b", "authors a" });
        column(model, "customers.full_name");
        column(model, "authors.last_name");
        link(model, "customers.id=orders.customer_id");
        link(model, "books.author_id=authors.id");
        QTest::newRow("two separate chains")
            << model
            << lines({ "SELECT  c.full_name, a.last_name",
                   "FROM  customers c INNER JOIN orders o ON c.id=o.customer_id, "
                   "books b INNER JOIN authors a ON b.author_id=a.id" });

        // The chain grows from customers through whichever link reaches it next.
        // orders–order_items comes before order_items–books, since books can only join once
        // order_items is in.
        model = tables({ "customers c", "orders o", "order_items o2", "books b" });
        column(model, "books.title");
        link(model, "customers.id=orders.customer_id");
        link(model, "order_items.book_id=books.id");
        link(model, "orders.id=order_items.order_id");
        QTest::newRow("two chains joined by a later link")
            << model
            << lines({ "SELECT  b.title",
                   "FROM  customers c INNER JOIN orders o ON c.id=o.customer_id\r\n"
                   " INNER JOIN order_items o2 ON o.id=o2.order_id\r\n"
                   " INNER JOIN books b ON o2.book_id=b.id" });

        // Both tables of the third link are already joined, so it is added with AND to the ON
        // clause that brings order_items in; operator 1 writes <.
        model = tables({ "customers c", "orders o", "order_items o2" });
        column(model, "customers.full_name");
        link(model, "customers.id=orders.customer_id");
        link(model, "orders.id=order_items.order_id");
        link(model, "customers.id=order_items.order_id", Inner, 1);
        QTest::newRow("a link closing a ring")
            << model
            << lines({ "SELECT  c.full_name",
                   "FROM  customers c INNER JOIN orders o ON c.id=o.customer_id\r\n"
                   " INNER JOIN order_items o2 ON o.id=o2.order_id AND "
                   "c.id<o2.order_id" });

        // A link within a table that is never joined goes to WHERE.
        model = tables({ "books b" });
        column(model, "books.title");
        link(model, "books.id=books.author_id");
        QTest::newRow("a link within one table")
            << model << lines({ "SELECT  b.title", "FROM  books b", "WHERE  b.id=b.author_id" });

        // Operator 4 writes >=. A link within a table that is joined goes into that table's ON
        // clause.
        model = tables({ "customers c", "orders o" });
        column(model, "orders.id");
        link(model, "customers.id=orders.customer_id");
        link(model, "orders.id=orders.customer_id", Inner, 4);
        QTest::newRow("a link within a joined table")
            << model
            << lines({ "SELECT  o.id",
                   "FROM  customers c INNER JOIN orders o ON c.id=o.customer_id AND "
                   "o.id>=o.customer_id" });

        // Join -1 drops the link, so both tables stay comma-separated.
        model = tables({ "books b", "publishers p" });
        column(model, "books.title");
        link(model, "books.publisher_id=publishers.id", -1);
        QTest::newRow("a link without join type is left out")
            << model << lines({ "SELECT  b.title", "FROM  books b, publishers p" });

        // Grouped columns go to GROUP BY. A sorted function column is sorted by its place in the
        // select list, 2, rather than by its expression.
        model = tables({ "customers c", "orders o" });
        column(model, "customers.full_name", true, "Asc", {}, true);
        column(model, "orders.id", true, "Desc", "Count");
        link(model, "customers.id=orders.customer_id");
        QTest::newRow("group by with a function")
            << model
            << lines({ "SELECT  c.full_name, COUNT(o.id)",
                   "FROM  customers c INNER JOIN orders o ON c.id=o.customer_id",
                   "GROUP BY  c.full_name", "ORDER BY  c.full_name, 2 DESC" });

        // c.city groups without being selected. COUNT(o.id) is second among the shown columns,
        // though third in the grid, so it sorts as 2. The hidden MAX has no place in the list and
        // is sorted by its expression.
        model = tables({ "customers c", "orders o" });
        column(model, "customers.city", false, {}, {}, true);
        column(model, "customers.full_name", true, {}, {}, true);
        column(model, "orders.id", true, "Desc", "Count");
        column(model, "orders.ordered_at", false, "Asc", "Max");
        link(model, "customers.id=orders.customer_id");
        QTest::newRow("sorted functions after a hidden column, and a hidden one")
            << model
            << lines({ "SELECT  c.full_name, COUNT(o.id)",
                   "FROM  customers c INNER JOIN orders o ON c.id=o.customer_id",
                   "GROUP BY  c.city, c.full_name", "ORDER BY  2 DESC, MAX(o.ordered_at)" });

        model = tables({ "books b" });
        column(model, "books.format", true, {}, {}, true);
        column(model, "books.price", true, {}, "Avg");
        column(model, "books.stock", true, {}, "Sum");
        column(model, "books.published", true, {}, "Min");
        QTest::newRow("functions in the select list")
            << model
            << lines({ "SELECT  b.format, AVG(b.price), SUM(b.stock), MIN(b.published)",
                   "FROM  books b", "GROUP BY  b.format" });

        // Once the select line passes 70 characters it ends after ", " and goes on, indented by
        // two spaces.
        model = tables({ "books b" });
        column(model, "books.isbn");
        column(model, "books.title");
        column(model, "books.description");
        column(model, "books.author_id");
        column(model, "books.publisher_id");
        column(model, "books.price");
        column(model, "books.published");
        QTest::newRow("a select line past 70 characters goes on indented")
            << model
            << lines({ "SELECT  b.isbn, b.title, b.description, b.author_id, "
                       "b.publisher_id, b.price, ",
                   "  b.published", "FROM  books b" });

        // The alias 2 is quoted just like the name. The hidden 2024_sales.* column adds nothing to
        // the statement.
        model = tables({ "Clientes C", "2024_sales 2" });
        column(model, "Clientes.Nome");
        column(model, "2024_sales.Amount", true, "Desc", "Sum");
        column(model, "2024_sales.*", false);
        link(model, "Clientes.Id=2024_sales.Cliente_Id");
        QTest::newRow("mixed case and a digit-leading name")
            << model
            << lines({ "SELECT  C.Nome, SUM(`2`.Amount)",
                   "FROM  Clientes C INNER JOIN `2024_sales` `2` ON C.Id=`2`.Cliente_Id",
                   "ORDER BY  2 DESC" });

        // Without aliases, the quoted name itself prefixes each field.
        model = tables({ "Clientes", "2024_sales" }, false);
        column(model, "2024_sales.*");
        link(model, "2024_sales.Cliente_Id=Clientes.Id");
        QTest::newRow("digit-leading name without aliases")
            << model
            << lines({ "SELECT  `2024_sales`.*",
                   "FROM  `2024_sales` INNER JOIN Clientes ON "
                   "`2024_sales`.Cliente_Id=Clientes.Id" });
    }
    void statements()
    {
        QFETCH(QBModel, model);
        QFETCH(QString, expected);
        const std::optional<QBStatementLists> lists = BuildStatement(model);
        QVERIFY(lists);
        const QString sql = GenerateSQL(*lists);
        QCOMPARE(sql, expected);

        // The text check runs even without a server; only running the statement needs one.
        REQUIRE_TEST_SERVER();
        // A server error fails the row with the server's own message.
        try {
            heldSession(*m_connection).query(sql);
        } catch (const SqlError &error) {
            QFAIL(qPrintable(error.message()));
        }
    }

    // What the statement looked like when names were lower-cased and written bare, when each
    // later link named only its second table, and when a sorted function counted hidden
    // columns: the server refuses each.
    void formerStatementsFail_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("code");
        // Each row pairs a statement with the error code the server is expected to return for it.
        QTest::newRow("lower-cased name") << "SELECT  c.nome\r\nFROM  clientes c\r\n" << 1146;
        QTest::newRow("bare digit alias") << "SELECT  2.amount\r\nFROM  2024_sales 2\r\n" << 1064;
        QTest::newRow("chain from its far end")
            << "SELECT  c.full_name\r\nFROM  orders o INNER JOIN order_items o2 ON "
               "o.id=o2.order_id\r\n INNER JOIN orders o ON c.id=o.customer_id\r\n"
            << 1066;
        QTest::newRow("link within one table")
            << "SELECT  b.title\r\nFROM  books b INNER JOIN books b ON b.id=b.author_id\r\n"
            << 1066;
        QTest::newRow("order by counting hidden columns")
            << "SELECT  c.full_name, COUNT(o.id)\r\nFROM  customers c INNER JOIN orders o ON "
               "c.id=o.customer_id\r\nGROUP BY  c.city, c.full_name\r\nORDER BY  3 DESC\r\n"
            << 1054;
    }
    void formerStatementsFail()
    {
        QFETCH(QString, sql);
        QFETCH(int, code);
        REQUIRE_TEST_SERVER();
        // The row fails if the server runs the statement; otherwise only the error code is
        // compared.
        try {
            heldSession(*m_connection).query(sql);
            QFAIL("the server ran it");
        } catch (const SqlError &error) {
            QCOMPARE(error.code(), code);
        }
    }

    void nothingShown()
    {
        QBModel model = tables({ "books b" });
        // With no column, or with only a hidden one, even a sorted one, BuildStatement gives no
        // lists at all.
        QVERIFY(!BuildStatement(model));
        column(model, "books.title", false, "Asc");
        QVERIFY(!BuildStatement(model));
    }
};

QTEST_GUILESS_MAIN(TestQueryStatement)
#include "tst_query_statement.moc"
