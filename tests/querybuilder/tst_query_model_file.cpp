/*
 * Checks the text form of a saved query-builder model. writeModelFile turns a QBModelFile into
 * lines grouped under Options, Database, Tables, Links and Columns headings. readModelFile turns
 * lines back into a model, or reports a problem key with its arguments, the file name and usually
 * a line number. sampleModel supplies one known model: the tests write it and compare the exact
 * lines, read it back, or change a single line to see which line the reader blames. The reader is
 * given lists of show and group words and maps any of them to the single word passed after each
 * list.
 */
#include "querybuilder/QueryModelFile.h"

#include <QtTest>

Q_DECLARE_METATYPE(QBModelFile)

namespace {

// Accepted spellings of the show and group marks; read() maps any of these to "Show" and "Group".
const QStringList showWords = { "Show", "Exibir", "Mostrar" };
const QStringList groupWords = { "Group", "Agrupar" };

QBModelFile sampleModel()
{
    QBModelFile model;
    model.top = 104;
    model.left = 656;
    model.databaseName = "vendas";
    // A table is a name, two coordinates, and one tick per field row. The four ticks of clientes
    // write as "clientes,20,30,0,1,1,0;".
    model.tables = { { "clientes", 20, 30, { false, true, true, false } },
        { "pedidos", 40, 300, { false, false, true } } };
    // A link is table, field row, table, field row, operator, then join. The second link joins
    // pedidos to itself with join -1.
    model.links = { { "clientes", 1, "pedidos", 2, 3, 1 }, { "pedidos", 1, "pedidos", 2, 0, -1 } };
    // A column is its grid number, field, table, show, sort, function and group, with empty cells
    // written as nothing between commas.
    model.columns = { { 1, "nome", "clientes", "Show", "Asc", "", "" },
        { 2, "id", "pedidos", "", "Desc", "Count", "Group" } };
    return model;
}

ModelFileReading read(const QStringList &lines)
{
    // The file name given here is the first argument of every problem the reader reports.
    return readModelFile(lines, "model.qb", showWords, "Show", groupWords, "Group");
}

} // namespace

class TestQueryModelFile : public QObject
{
    Q_OBJECT

private slots:
    void writesTheFormat()
    {
        // The first Options line holds the model's top and left, then a height of 620 and a width
        // of 1008 that sampleModel never sets. The second line holds the tables and pages panel
        // values, which are likewise not set.
        const std::optional<QStringList> lines = writeModelFile(sampleModel());
        QVERIFY(lines);
        QCOMPARE(*lines,
            QStringList({ "# Visual Query Builder - Vexa Admin", "# Don't change this file !",
                "[Options]", "104,656,620,1008;", "1,154,1,164;", "[Database]", "vendas,0;",
                "[Tables]", "clientes,20,30,0,1,1,0;", "pedidos,40,300,0,0,1;", "[Links]",
                "clientes,1,pedidos,2,3,1;", "pedidos,1,pedidos,2,0,-1;", "[Columns]",
                "1,nome,clientes,Show,Asc,,;", "2,id,pedidos,,Desc,Count,Group;", "[End]" }));
    }

    void roundTrip_data()
    {
        QTest::addColumn<QBModelFile>("model");
        QTest::newRow("tables, links and columns") << sampleModel();
        // This row changes every window and panel field from the sample, so each one has to
        // survive the round trip.
        QBModelFile maximised = sampleModel();
        maximised.maximized = true;
        maximised.top = maximised.left = 0;
        maximised.height = 620;
        maximised.width = 1008;
        maximised.tablesShown = false;
        maximised.pagesHeight = 200;
        maximised.showSystemTables = true;
        QTest::newRow("maximised, tables hidden") << maximised;
        // A model with no tables, links or columns must still write its empty sections and read
        // back.
        QBModelFile empty;
        empty.databaseName = "bookshop";
        QTest::newRow("empty model") << empty;
    }
    void roundTrip()
    {
        QFETCH(QBModelFile, model);
        // The written lines are fed straight back. If reading fails, the problem's arguments
        // become the failure message.
        const ModelFileReading reading = read(*writeModelFile(model));
        QVERIFY2(reading.model, qPrintable(reading.problem.arguments.join(' ')));
        const QBModelFile &back = *reading.model;
        QCOMPARE(back.maximized, model.maximized);
        QCOMPARE(QList<int>({ back.top, back.left, back.height, back.width }),
            QList<int>({ model.top, model.left, model.height, model.width }));
        QCOMPARE(back.tablesShown, model.tablesShown);
        QCOMPARE(back.tablesWidth, model.tablesWidth);
        QCOMPARE(back.pagesShown, model.pagesShown);
        QCOMPARE(back.pagesHeight, model.pagesHeight);
        QCOMPARE(back.databaseName, model.databaseName);
        QCOMPARE(back.showSystemTables, model.showSystemTables);
        QVERIFY(back.tables == model.tables);
        QVERIFY(back.links == model.links);
        QVERIFY(back.columns == model.columns);
    }

    void marksOfAnotherLanguage()
    {
        QStringList lines = *writeModelFile(sampleModel());
        // Index 14 of the written sample is the first column. Its show and group cells are
        // replaced with the other words in the lists and still read back as "Show" and "Group".
        lines[14] = "1,nome,clientes,Exibir,Asc,,Agrupar;";
        const ModelFileReading reading = read(lines);
        QVERIFY(reading.model);
        QCOMPARE(reading.model->columns.at(0).show, "Show");
        QCOMPARE(reading.model->columns.at(0).group, "Group");
    }

    void malformedFiles_data()
    {
        QTest::addColumn<int>("line"); // the line replaced, from 0; -1 cuts the file there
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("wrong header") << 0 << "# something else"
                                      << "dqb_18" << QStringList { "model.qb" };
        QTest::newRow("truncated") << -6 << ""
                                   << "dqb_21" << QStringList { "model.qb", "7" };
        QTest::newRow("window size not a number") << 3 << "104,656,tall,1008;"
                                                  << "dqb_21" << QStringList { "model.qb", "4" };
        // Window values are refused when too large, negative, zero or far off, so a loaded model
        // cannot place the window out of reach.
        QTest::newRow("window far too wide") << 3 << "104,656,620,2147483647;"
                                             << "dqb_21" << QStringList { "model.qb", "4" };
        QTest::newRow("window of negative height") << 3 << "104,656,-2147483647,1008;"
                                                   << "dqb_21" << QStringList { "model.qb", "4" };
        QTest::newRow("window of no width") << 3 << "104,656,620,0;"
                                            << "dqb_21" << QStringList { "model.qb", "4" };
        QTest::newRow("window far off") << 3 << "-2147483647,656,620,1008;"
                                        << "dqb_21" << QStringList { "model.qb", "4" };
        QTest::newRow("tables list far too wide") << 4 << "1,2147483647,1,164;"
                                                  << "dqb_21" << QStringList { "model.qb", "5" };
        QTest::newRow("pages of negative height") << 4 << "1,154,1,-5;"
                                                  << "dqb_21" << QStringList { "model.qb", "5" };
        // A table box is range-checked the same way as the window.
        QTest::newRow("table box far off") << 8 << "clientes,20,2147483647,0,1;"
                                           << "dqb_21" << QStringList { "model.qb", "9" };
        QTest::newRow("panels cut short") << 4 << "1,154;"
                                          << "dqb_21" << QStringList { "model.qb", "5" };
        QTest::newRow("table position not a number") << 8 << "clientes,x,30,0,1;"
                                                     << "dqb_21" << QStringList { "model.qb", "9" };
        QTest::newRow("tick not a number") << 9 << "pedidos,40,300,0,yes;"
                                           << "dqb_21" << QStringList { "model.qb", "10" };
        // Repeating clientes is refused even in an otherwise readable table line.
        QTest::newRow("table repeated") << 9 << "clientes,40,300,0;"
                                        << "dqb_21" << QStringList { "model.qb", "10" };
        QTest::newRow("link to a missing table") << 11 << "clientes,1,produtos,2,0,0;"
                                                 << "dqb_21" << QStringList { "model.qb", "12" };
        // The link clientes 1 to pedidos 2 already exists, so the same pair written the other way
        // round is refused, as the diagram refuses it.
        QTest::newRow("link repeated the other way")
            << 12 << "pedidos,2,clientes,1,0,0;"
            << "dqb_21" << QStringList { "model.qb", "13" };
        // Operator 6 and join 4 are refused, while the sample's operator 3, join 1 and join -1
        // pass.
        QTest::newRow("operator out of range") << 12 << "pedidos,1,pedidos,2,6,0;"
                                               << "dqb_21" << QStringList { "model.qb", "13" };
        QTest::newRow("join type out of range") << 12 << "pedidos,1,pedidos,2,0,4;"
                                                << "dqb_21" << QStringList { "model.qb", "13" };
        // Field row 0 is the "*" entry, which no link may name.
        QTest::newRow("link to the star") << 12 << "pedidos,0,pedidos,2,0,0;"
                                          << "dqb_21" << QStringList { "model.qb", "13" };
        // Column numbers run on without gaps: after column 1 the next may be 2 but not 3.
        QTest::newRow("column beyond the next free one")
            << 15 << "3,id,pedidos,,Desc,Count,Group;"
            << "dqb_21" << QStringList { "model.qb", "16" };
        QTest::newRow("column number not a number") << 14 << "first,nome,clientes,Show,Asc,,;"
                                                    << "dqb_21" << QStringList { "model.qb", "15" };
        // Only known function names are accepted in the function cell.
        QTest::newRow("unknown function") << 15 << "2,id,pedidos,,Desc,Median,;"
                                          << "dqb_21" << QStringList { "model.qb", "16" };
    }
    void malformedFiles()
    {
        QFETCH(int, line);
        QFETCH(QString, text);
        QFETCH(QString, key);
        QFETCH(QStringList, arguments);
        QStringList lines = *writeModelFile(sampleModel());
        // A negative line keeps only the first -line lines; any other value replaces that one line
        // with text.
        if (line < 0)
            lines = lines.mid(0, -line);
        else
            lines[line] = text;
        const ModelFileReading reading = read(lines);
        QVERIFY(!reading.model);
        QCOMPARE(reading.problem.key, key);
        QCOMPARE(reading.problem.arguments, arguments);
    }

    void namesTheFileCannotHold_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("comma") << "a,b";
        QTest::newRow("semicolon") << "a;b";
    }
    // Commas and semicolons separate and end fields in this format, so a table name holding either
    // cannot be written. writeModelFile then returns nothing and hands back the refused name.
    void namesTheFileCannotHold()
    {
        QFETCH(QString, table);
        QBModelFile model = sampleModel();
        model.tables[0].name = table;
        QString refused;
        QVERIFY(!writeModelFile(model, &refused));
        QCOMPARE(refused, table);
    }
};

QTEST_GUILESS_MAIN(TestQueryModelFile)
#include "tst_query_model_file.moc"
