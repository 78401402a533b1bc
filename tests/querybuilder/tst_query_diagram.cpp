/*
 * Drives the query builder's diagram and grid inside a real window against the sample database.
 * Tables are dropped onto the diagram, and fields are linked and ticked through the
 * QueryBuilderDrops helpers. The SQL built from the diagram's model is compared to an exact string
 * and then run on the held session. Builder wires an engine, diagram and grid together and shows
 * them, so every test starts from an exposed window. Message boxes and forms are answered through
 * DialogSeamTesting: each answer is queued before the step that raises its dialog, and cleanup
 * fails if any answer is left unused.
 */
#include "core/LanguageTexts.h"
#include "platform/db/Connection.h"
#include "platform/db/SqlError.h"
#include "platform/ui/Dialogs.h"
#include "querybuilder/QBDiagram.h"
#include "querybuilder/QBEZEOS.h"
#include "querybuilder/QBLnkFrm.h"
#include "support/QueryBuilderDrops.h"
#include "support/SampleDatabase.h"
#include "support/TestServer.h"
#include "support/HeldSession.h"

#include <QHBoxLayout>
#include <QMimeData>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <cstring>

using DialogSeamTesting::queueButton;

namespace {

// The diagram over the grid, as the builder window holds them.
struct Builder
{
    QWidget window;
    // The engine is handed to the area by address, so it must stay a member for as long as the
    // area uses it.
    TOQBEngineZEOS engine;
    TOQBArea *area = nullptr;
    TOQBGrid *grid = nullptr;

    explicit Builder(Connection *connection)
    {
        engine.setConnection(connection);
        // missing_table is a name the sample database lacks; unreadableColumnsDiscardTheBox uses
        // it.
        engine.TableNames = { "authors", "books", "customers", "order_items", "orders",
            "publishers", "missing_table" };
        // Aliases come from the whole list before any box is placed. customers becomes c, and
        // orders becomes o2 because order_items, listed earlier, already took o; the titles and
        // SQL below depend on this.
        engine.BuildTableAliases();
        auto *layout = new QVBoxLayout(&window);
        area = new TOQBArea(&window);
        grid = new TOQBGrid(&window);
        area->setEngine(&engine);
        area->setGrid(grid);
        // The area and grid are given each other in both directions before either is laid out.
        grid->setArea(area);
        // The stretch factors give the diagram three parts of the height and the grid one.
        layout->addWidget(area, 3);
        layout->addWidget(grid, 1);
        window.resize(1000, 640);
        window.show();
        // Drops and mouse events need mapped widgets with real geometry, so construction waits for
        // the window to be exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    TOQBTable *place(const QString &table, QPoint point)
    {
        // The tests below show that this returns the new box, the box already shown for a repeated
        // table, or null when the table's columns cannot be read.
        return QueryBuilderDrops::placeTable(area, table, point);
    }

    QString sql() const
    {
        // BuildStatement gives no lists when no column is shown; in that case sql() returns an
        // empty string.
        const std::optional<QBStatementLists> lists = BuildStatement(area->model());
        return lists ? GenerateSQL(*lists) : QString();
    }

    QStringList gridFields() const
    {
        // Lists field columns left to right as full table name, a dot, then field, without
        // aliases.
        QStringList fields;
        for (const QBColumnItem &column : grid->fieldColumns())
            fields << column.table + u'.' + column.field;
        return fields;
    }
};

void processDeletes()
{
    // Closed boxes are removed through deferred deletion. Sending the posted DeferredDelete events
    // lets a test see them gone without running an event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TestQueryDiagram : public QObject
{
    Q_OBJECT

    std::unique_ptr<Connection> m_connection;
    std::unique_ptr<DialogSeamTesting::Scope> m_dialogs;

private slots:
    void initTestCase()
    {
        // Only the English language file is loaded, so every text compared through textOf is the
        // English one.
        for (const Language &language : languages()) {
            if (std::strcmp(language.fileName, "ingles.dat") == 0)
                QVERIFY(loadLanguage(language));
        }
        installLanguageLookup();
        // ShowWord and GroupWord are taken from the loaded texts, so they must be read after
        // loading; the grid cells set below use the same words.
        ShowWord = textOf("dqb_1");
        GroupWord = textOf("dqb_2");
        REQUIRE_TEST_SERVER();
        // One connection to the loaded sample database serves every test.
        m_connection = SampleDatabase::load();
    }

    void init()
    {
        REQUIRE_TEST_SERVER();
        // Each test gets a fresh dialog scope. cleanup requires every queued answer to be used, so
        // a button queued for a box that never shows fails the test.
        m_dialogs = std::make_unique<DialogSeamTesting::Scope>();
    }

    void cleanup()
    {
        QCOMPARE(DialogSeamTesting::pendingAnswers(), 0);
        m_dialogs.reset();
    }

    void placeLinkTickAndGenerate()
    {
        Builder builder(m_connection.get());
        TOQBTable *customers = builder.place("customers", { 20, 20 });
        TOQBTable *orders = builder.place("orders", { 320, 60 });
        QVERIFY(customers && orders);
        QCOMPARE(customers->pos(), QPoint(20, 20));
        QCOMPARE(customers->title(), "customers : c");
        QCOMPARE(orders->title(), "orders : o2");
        QCOMPARE(customers->FieldBox->item(0)->text(), "*");
        // Row 0 of a box is the "*" entry, so full_name at row 3 is the table's third column.
        QCOMPARE(QueryBuilderDrops::fieldRow(customers, "full_name"), 3);

        // A table is on the diagram at most once.
        queueButton(QMessageBox::Ok);
        // A repeated table raises a message box, answered from the queue, and the existing box
        // comes back instead of a second one; the table count stays at 2.
        QCOMPARE(builder.place("customers", { 600, 300 }), customers);
        QCOMPARE(DialogSeamTesting::shown().last().text, textOf("dqb_10"));
        QCOMPARE(builder.area->tables().size(), 2);

        QueryBuilderDrops::linkFields(customers, "id", orders, "customer_id");
        QCOMPARE(builder.area->links().size(), 1);
        const TOQBLink *link = builder.area->links().first();
        QCOMPARE(link->Table1, customers);
        QCOMPARE(link->FieldName2, "customer_id");
        // customers lies to the left of orders here, and the link widget starts one pixel past the
        // right edge of the customers box.
        QCOMPARE(link->HorzArrangement, 1);
        QVERIFY(link->x() == customers->geometry().right() + 1);
        // The same two columns, either way round, are linked once.
        queueButton(QMessageBox::Ok);
        // Dragging from orders to customers names the same pair of columns as the link already
        // made, so it is refused with a message and the count stays at 1.
        QueryBuilderDrops::linkFields(orders, "customer_id", customers, "id");
        QCOMPARE(DialogSeamTesting::shown().last().text, textOf("dqb_11"));
        QCOMPARE(builder.area->links().size(), 1);

        QueryBuilderDrops::tickField(customers, "full_name");
        QueryBuilderDrops::tickField(orders, "id");
        QCOMPARE(builder.gridFields(), QStringList({ "customers.full_name", "orders.id" }));
        // Grid columns follow tick order: column 1 is full_name and column 2 is orders.id. Sorting
        // and grouping column 1 and counting column 2 produce the GROUP BY, ORDER BY and COUNT in
        // the expected text.
        builder.grid->setCell(TOQBGrid::SortRow, 1, "Asc");
        builder.grid->setCell(TOQBGrid::GroupRow, 1, GroupWord);
        builder.grid->setCell(TOQBGrid::FunctionRow, 2, "Count");
        const QString sql = builder.sql();
        QCOMPARE(sql,
            "SELECT  c.full_name, COUNT(o2.id)\r\n"
            "FROM  customers c INNER JOIN orders o2 ON c.id=o2.customer_id\r\n"
            "GROUP BY  c.full_name\r\nORDER BY  c.full_name\r\n");
        // Running the text on the server checks that it is valid SQL as well as the expected
        // string.
        heldSession(*m_connection).query(sql);
    }

    void linksWithinAndAcrossBoxes()
    {
        Builder builder(m_connection.get());
        TOQBTable *orders = builder.place("orders", { 20, 20 });
        TOQBTable *items = builder.place("order_items", { 330, 20 });
        TOQBTable *books = builder.place("books", { 640, 20 });
        // order_items is dragged onto orders, so order_items is the link's first table; the link
        // form shows it as txtTable1 below.
        QueryBuilderDrops::linkFields(items, "order_id", orders, "id");
        QueryBuilderDrops::linkFields(books, "id", items, "book_id");
        // Nothing links "*", and a column dropped on its own row stays unlinked.
        QueryBuilderDrops::linkFields(orders, "*", items, "quantity");
        // Of these two drops, the one from "*" and the one onto the same row, neither adds a link,
        // so only the two cross-box links are counted.
        QueryBuilderDrops::linkFields(orders, "id", orders, "id");
        QCOMPARE(builder.area->links().size(), 2);
        // Two different rows of the same box do link, making a third link.
        QueryBuilderDrops::linkFields(orders, "id", orders, "customer_id");
        QCOMPARE(builder.area->links().size(), 3);
        const TOQBLink *self = builder.area->links().last();
        // A link within one box sits just right of it, 15 pixels wide, with its second point 10
        // pixels in, so the line runs out of the box and back into it.
        QCOMPARE(self->x(), orders->geometry().right() + 1);
        QCOMPARE(self->width(), 15);
        QCOMPARE(self->linePoints().at(1).x(), 10);

        // The link's properties: its operator and join.
        TOQBLink *first = builder.area->links().first();
        // This handler runs in place of the link form's exec. It checks the names shown, picks
        // join index 1 and operator index 0, then accepts.
        DialogSeamTesting::queueExec([](QDialog &dialog) {
            auto &form = static_cast<TOQBLinkForm &>(dialog);
            QCOMPARE(form.txtTable1->text(), "order_items");
            QCOMPARE(form.txtCol2->text(), "id");
            form.setJoinIndex(1);
            form.setOperatorIndex(0);
            dialog.accept();
        });
        // mnuOptionsClick reports that the form was accepted. JoinType takes index 1, which the
        // SQL below writes as LEFT OUTER JOIN.
        QVERIFY(first->mnuOptionsClick());
        QCOMPARE(first->JoinType, 1);

        QueryBuilderDrops::tickField(books, "title");
        QueryBuilderDrops::tickField(orders, "ordered_at");
        const QString sql = builder.sql();
        // The within-box link on orders is not a join of its own. It is joined with AND onto the
        // ON clause of the join that brings orders in.
        QCOMPARE(sql,
            "SELECT  b.title, o2.ordered_at\r\n"
            "FROM  order_items o LEFT OUTER JOIN orders o2 ON o.order_id=o2.id AND "
            "o2.id=o2.customer_id\r\n"
            " INNER JOIN books b ON b.id=o.book_id\r\n");
        heldSession(*m_connection).query(sql);

        // Moving a box refits its links; a box stops at the top-left corner.
        QTest::mousePress(items, Qt::LeftButton, {}, QPoint(30, 8));
        // Dragging items far up and to the left is clamped at (0, 0). The first link, between
        // items and orders, is then refitted and its HorzArrangement becomes 3.
        QTest::mouseMove(items, QPoint(-400, -100));
        QTest::mouseRelease(items, Qt::LeftButton, {}, QPoint(-400, -100));
        QCOMPARE(items->pos(), QPoint(0, 0));
        QCOMPARE(builder.area->links().first()->HorzArrangement, 3);
    }

    void closingABoxFromItsButton()
    {
        Builder builder(m_connection.get());
        TOQBTable *customers = builder.place("customers", { 20, 20 });
        TOQBTable *orders = builder.place("orders", { 320, 20 });
        QueryBuilderDrops::linkFields(customers, "id", orders, "customer_id");
        QueryBuilderDrops::tickField(customers, "city");
        QueryBuilderDrops::tickField(orders, "status");
        // The QPointer becomes null once the box is deleted, which is how the test sees the
        // deletion happen.
        QPointer<TOQBTable> closing = orders;
        QTest::mouseClick(orders->CloseButton, Qt::LeftButton);
        processDeletes();
        QVERIFY(!closing);
        // Closing the box drops its link and its grid columns, so only customers is left in FROM.
        QVERIFY(builder.area->links().isEmpty());
        QCOMPARE(builder.gridFields(), QStringList({ "customers.city" }));
        QCOMPARE(builder.sql(), "SELECT  c.city\r\nFROM  customers c\r\n");
    }

    void gridFollowsTheTicks()
    {
        Builder builder(m_connection.get());
        TOQBTable *customers = builder.place("customers", { 20, 20 });
        TOQBTable *orders = builder.place("orders", { 320, 20 });
        QueryBuilderDrops::tickField(customers, "id");
        QueryBuilderDrops::tickField(orders, "status");
        QueryBuilderDrops::tickField(orders, "id");
        QCOMPARE(
            builder.gridFields(), QStringList({ "customers.id", "orders.status", "orders.id" }));
        // Unticking a field removes the columns of that name whatever their table.
        QueryBuilderDrops::tickField(orders, "id", false);
        QCOMPARE(builder.gridFields(), QStringList({ "orders.status" }));

        // Select all appends the ticked ones again; unselect all removes the table's columns.
        customers->mnuSelectAllClick();
        QCOMPARE(builder.grid->fieldColumns().size(), 7);
        customers->FieldBox->setTicked(2, false);
        customers->mnuSelectAllClick();
        QCOMPARE(builder.grid->fieldColumns().size(), 13);
        // Unselect all removes every customers column, duplicates included, and clears the box's
        // ticks.
        customers->mnuUnSelectAllClick();
        QCOMPARE(builder.gridFields(), QStringList({ "orders.status" }));
        QVERIFY(!customers->FieldBox->isTicked(3));

        // The last field column leaves the grid empty, and the next field goes to column 1.
        builder.grid->RemoveColumn(1);
        QVERIFY(builder.grid->NoColumns);
        QCOMPARE(builder.grid->columnCount(), 2);
        QueryBuilderDrops::tickField(customers, "*");
        QCOMPARE(builder.gridFields(), QStringList({ "customers.*" }));
        // With no links, both boxes are listed in FROM separated by a comma, so orders appears
        // even though none of its columns is shown.
        QCOMPARE(builder.sql(), "SELECT  c.*\r\nFROM  customers c, orders o2\r\n");

        // A column dropped on the grid goes where it was dropped.
        const QRect first = builder.grid->visualRect(builder.grid->model()->index(0, 1));
        // Dropping field data on column 1 inserts orders.note there and pushes customers.* to
        // column 2. The drop also ticks the field in its box.
        QueryBuilderDrops::drop(builder.grid->viewport(), first.center(), fieldMimeType,
            fieldDragData("orders", QueryBuilderDrops::fieldRow(orders, "note")));
        QCOMPARE(builder.gridFields(), QStringList({ "orders.note", "customers.*" }));
        QVERIFY(orders->FieldBox->isTicked(QueryBuilderDrops::fieldRow(orders, "note")));

        // The cell menus: none for the titles or the table row, only the field row of "*".
        QSignalSpy menus(builder.grid, &TOQBGrid::cellMenuRequested);
        auto press = [&](int row, int column) {
            const QRect cell = builder.grid->visualRect(builder.grid->model()->index(row, column));
            // The menu is asked for at the cell's centre, in the viewport coordinates that
            // visualRect returns.
            builder.grid->ShowCellMenu(cell.center().x(), cell.center().y());
        };
        // These three cells raise no menu: the titles column, the table row, and the sort row of
        // the "*" column, which is now column 2.
        press(TOQBGrid::SortRow, 0);
        press(TOQBGrid::TableRow, 1);
        press(TOQBGrid::SortRow, 2);
        QCOMPARE(menus.size(), 0);
        press(TOQBGrid::FieldRow, 2);
        press(TOQBGrid::FunctionRow, 1);
        QCOMPARE(menus.size(), 2);
        // The signal's first argument is the row. MenuColumn keeps the column of the last menu
        // raised.
        QCOMPARE(menus.at(1).at(0).toInt(), int(TOQBGrid::FunctionRow));
        QCOMPARE(builder.grid->MenuColumn, 1);
    }

    // A script page may have made another database current on the shared session.
    void columnsComeFromTheShownDatabase()
    {
        Builder builder(m_connection.get());
        // Another database is made current on the same session while the box is placed. Finding
        // full_name at row 3 shows that the column lookup reads the sample database and not the
        // session's current one.
        heldSession(*m_connection).executeDirect("USE " + TestServer::database());
        const TOQBTable *customers = builder.place("customers", { 20, 20 });
        // The sample database is made current again so that later tests run where they expect.
        heldSession(*m_connection).executeDirect("USE " + SampleDatabase::name());
        QVERIFY(customers);
        QCOMPARE(QueryBuilderDrops::fieldRow(customers, "full_name"), 3);
    }

    void unreadableColumnsDiscardTheBox()
    {
        Builder builder(m_connection.get());
        queueButton(QMessageBox::Ok);
        // A table the database lacks raises a critical box, answered Ok, whose text names the
        // table; nothing is left on the diagram.
        QVERIFY(!builder.place("missing_table", { 20, 20 }));
        const DialogSeamTesting::ShownDialog box = DialogSeamTesting::shown().last();
        QVERIFY2(box.text.contains("missing_table"), qPrintable(box.text));
        QCOMPARE(box.icon, QMessageBox::Critical);
        QVERIFY(builder.area->tables().isEmpty());
    }
};

QTEST_MAIN(TestQueryDiagram)
#include "tst_query_diagram.moc"
