/*
 * Drives the multi-table design window against a live test server, checking how it fills and
 * checks design rows, lays out its grid, generates and runs the script, writes the designed table
 * and answers a close. Each test opens a fresh window through open() or the launcher, fills rows
 * through addRow() or designedTable(), and reads results from the dataset, the widgets, the
 * answers queued into the dialog seam, or the server's SHOW CREATE TABLE output. The shared global
 * session Conexao is set to the fixture database before each test; the admin session of m_database
 * creates tables the tests need and drops every table afterwards. Message texts come from the
 * English key/value block loaded in init(), so expected box texts match those values.
 */
#include "core/EditorWindows.h"
#include "core/LanguageTexts.h"
#include "core/uDados.h"
#include "platform/db/Connection.h"
#include "platform/db/MemDataset.h"
#include "platform/db/Result.h"
#include "platform/db/ScriptProcessor.h"
#include "platform/db/SqlText.h"
#include "platform/editor/FindReplaceDialog.h"
#include "platform/editor/SqlCompletionPopup.h"
#include "platform/editor/SqlEditor.h"
#include "platform/editor/SqlHighlighter.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Dialogs.h"
#include "schema/DesignGridDelegate.h"
#include "schema/uCriarMultiTabelas.h"
#include "support/ServerSessions.h"
#include "support/Components.h"
#include "support/ObjectListsDatabase.h"
#include "support/ShownBoxes.h"
#include "support/TestServer.h"
#include "support/HeldSession.h"

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

namespace {

// Created once per run through m_database; cleanup() drops every table in it after each test, so
// each test starts with an empty schema.
const QString fixtureDatabase = QStringLiteral("vexa_multi_table");
// A second database the tests switch the session to, to show that the window writes into the
// database it shows rather than the session's current one.
const QString otherDatabase = QStringLiteral("vexa_multi_table_other");

// One key=value pair per line, loaded before each test; tests compare the shown box texts against
// these values, such as "dctab_c4" giving "The table was created.".
const char *const texts = "erro=Error\n"
                          "mensagem=Message\n"
                          "confirmacao=Confirm\n"
                          "erro_inesperado=An unexpected error has occurred\n"
                          "excluir=Delete\n"
                          "regs_select=selected rows\n"
                          "excluir_reg_select=Delete the selected row?\n"
                          "dctab_c1=Close and lose the design?\n"
                          "dctab_c3=Enter the table's name.\n"
                          "dctab_c4=The table was created.\n"
                          "dctab_c5=The table could not be created.\n"
                          "dctab_c2=replaced.\n"
                          "dctab_c6=Add a column.\n"
                          "dctab_c7=Generate the script again?\n";

// A generated script without its header's time: two generations a second apart differ there.
QString withoutGenerationTime(QString script)
{
    // Static, so the pattern is built once; it stops before the line break, so only the time text
    // is blanked and the rest of the header stays.
    static const QRegularExpression time(QStringLiteral("-- Date/Time: [^\r\n]*"));
    // The parameter is a copy, so the replace changes only the local string, which is returned.
    return script.replace(time, QStringLiteral("-- Date/Time:"));
}

} // namespace

// The multi-table window on the test server: its design rows, their rules and commands, the
// write of the designed table and the close protocol.
class TestMultiTableWindow : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls initTestCase and cleanupTestCase once around the run, and init and cleanup
    // around each test function and each of its data rows.
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    // Each _data slot adds rows; the test of the same name then runs once per row, with init and
    // cleanup around every run.
    void newRowsTakeDefaults_data();
    void newRowsTakeDefaults();
    void rowCheckRunsOnPost();
    void gridLayoutForTheEngine();
    void gridTitlesFitInEveryLanguage_data();
    void gridTitlesFitInEveryLanguage();
    void showRefreshesTheSharedHighlighter();
    void pickListsAndDigitsFilter();
    void upAndDownLeaveAPickList();
    void movesSwapWholeRows();
    void deleteAsksAndDeletes();
    void writeCreatesInTheShownDatabaseAndClears();
    void writeKeepsTheGridsColumns();
    void clashKeepsTheDesign();
    void writeWithoutNameAsks();
    void writeRefusedKeepsTheScript_data();
    void writeRefusedKeepsTheScript();
    void scriptTabAsksAfterAHandEdit();
    void scriptTabRefusesWithoutDesign_data();
    void scriptTabRefusesWithoutDesign();
    void runLeavesTheDesignAlone();
    void scriptKeysOnlyOnTheScriptTab();
    void replaceAllCountsInTheWindowsText();
    void saveWritesTheEditorsText();
    void completionOffersTablesColumnsAndTemplates_data();
    void completionOffersTablesColumnsAndTemplates();
    void closeProtocol_data();
    void closeProtocol();
    void launcherOpensOneWindow();

private:
    TfCriarMultiTabelas *open();
    void addRow(const QString &name, const QString &type, const QString &size = {});
    QString definition(const QString &table) const;
    TfCriarMultiTabelas *designedTable(const QString &name);
    void showScriptTab();

    // Owns the fixture database; its admin() session sets up tables and reads definitions, while
    // the window does its work through the global Conexao.
    ObjectListsDatabase m_database { fixtureDatabase };
    // A fresh dialog scope per test, made in init and reset in cleanup only after the windows are
    // deleted, so boxes raised while they close still fall inside it.
    std::unique_ptr<DialogSeamTesting::Scope> m_boxes;
    // A QPointer, so a window that closes itself (Esc, the close protocol) leaves null here and
    // cleanup's delete does nothing.
    QPointer<TfCriarMultiTabelas> m_window;
};

void TestMultiTableWindow::initTestCase()
{
    // Skips the whole case when no test server is reachable; cleanupTestCase checks the same
    // condition.
    REQUIRE_TEST_SERVER();
    m_database.create();
    // Dropped first so a database left by an earlier run cannot make the CREATE fail.
    heldSession(m_database.admin()).executeDirect("DROP DATABASE IF EXISTS " + otherDatabase);
    heldSession(m_database.admin()).executeDirect("CREATE DATABASE " + otherDatabase);
    // The global script processor is built over Conexao for the window's runs, and reset in
    // cleanupTestCase before the databases go.
    ProcessadorScript = std::make_unique<ScriptProcessor>(Conexao.get());
}

void TestMultiTableWindow::init()
{
    // Reloaded each test because some tests replace the texts or load a whole language file.
    Traducoes->setText(QString::fromUtf8(texts));
    TipoBanco = QStringLiteral("mysql");
    m_boxes = std::make_unique<DialogSeamTesting::Scope>();
    // Some tests move the session to otherDatabase; this puts it back in the fixture database.
    heldSession(*Conexao).executeDirect("USE " + fixtureDatabase);
}

void TestMultiTableWindow::cleanup()
{
    // Deletes both the test's own window and the launcher's global one; deleting a null pointer
    // does nothing.
    delete m_window.data();
    delete fCriarMultiTabelas.data();
    m_boxes.reset();
    // Lists the fixture's tables through information_schema and drops each by its qualified name,
    // so names with spaces or hyphens still work.
    const auto tables
        = heldSession(m_database.admin())
              .query("SELECT table_name FROM information_schema.tables WHERE table_schema = '"
                  + fixtureDatabase + "'");
    for (const Row &row : tables.rows)
        heldSession(m_database.admin())
            .executeDirect(
                "DROP TABLE " + quoteQualifiedName(fixtureDatabase, row.value(0).toString()));
}

void TestMultiTableWindow::cleanupTestCase()
{
    // Without a server nothing was created, so there is nothing to drop.
    if (!TestServer::available())
        return;
    ProcessadorScript.reset();
    m_database.drop();
    // A new connection drops the second database, since the fixture's admin session belongs to the
    // database just dropped.
    heldSession(*TestServer::connect()).executeDirect("DROP DATABASE IF EXISTS " + otherDatabase);
}

TfCriarMultiTabelas *TestMultiTableWindow::open()
{
    // Kept in m_window so cleanup deletes it even when the test fails halfway.
    m_window = new TfCriarMultiTabelas;
    m_window->show();
    return m_window;
}

void TestMultiTableWindow::addRow(const QString &name, const QString &type, const QString &size)
{
    // SpeedButton4 starts an insert filled with defaults (see newRowsTakeDefaults); the name and
    // type are overwritten, the size only when given, and post() runs the window's row check.
    Dataset &rows = *m_window->MultiCreateTables;
    m_window->SpeedButton4->click();
    rows.setValue(u"campo", name);
    rows.setValue(u"tipo", type);
    if (!size.isEmpty())
        rows.setValue(u"tamanho", size);
    rows.post();
}

QString TestMultiTableWindow::definition(const QString &table) const
{
    // SHOW CREATE TABLE returns the table name in column 0 and the full statement in column 1.
    return heldSession(m_database.admin())
        .query("SHOW CREATE TABLE " + quoteQualifiedName(fixtureDatabase, table))
        .rows.first()
        .value(1)
        .toString();
}

void TestMultiTableWindow::newRowsTakeDefaults_data()
{
    QTest::addColumn<QString>("unexpectedError"); // the language's text of "erro_inesperado"
    QTest::addColumn<QString>("prefix");
    // The default name prefix follows the loaded language; only the erro_inesperado text differs
    // between the two rows.
    QTest::newRow("english") << "An unexpected error has occurred"
                             << "new_field";
    QTest::newRow("portuguese") << "Ocorreu um erro inesperado"
                                << "novo_campo";
}

void TestMultiTableWindow::newRowsTakeDefaults()
{
    QFETCH(QString, unexpectedError);
    QFETCH(QString, prefix);
    // Replaces all texts with this one key, so only it tells the window which language is loaded.
    Traducoes->setText(QStringLiteral("erro_inesperado=") + unexpectedError);
    TfCriarMultiTabelas *window = open();
    Dataset &rows = *window->MultiCreateTables;

    // The add button leaves the row in Insert, with prefix plus "1", type INT, identity 1 and
    // every flag false.
    window->SpeedButton4->click();
    QCOMPARE(rows.state(), Dataset::State::Insert);
    QCOMPARE(rows.asString(u"campo"), prefix + "1");
    QCOMPARE(rows.asString(u"tipo"), QStringLiteral("INT"));
    QCOMPARE(rows.asInteger(u"linha"), 1);
    for (const char *flag : { "pk", "uk", "indx", "nn", "ai" })
        QCOMPARE(rows.value(QString::fromLatin1(flag)), QVariant(false));
    rows.post();
    // The field counter shows the row count padded to four digits.
    QCOMPARE(window->lbNumCampos->text(), QStringLiteral("0001"));

    // The insert button posts at once; a deleted row's identity is not given again.
    window->SpeedButton3->click();
    QCOMPARE(rows.state(), Dataset::State::Browse);
    QCOMPARE(rows.recordCount(), 2);
    QCOMPARE(rows.asString(u"campo"), prefix + "2");
    QCOMPARE(rows.asInteger(u"linha"), 2);
    // The answer is queued before the click, because the seam hands out queued answers in place of
    // a modal box.
    DialogSeamTesting::queueButton(QMessageBox::Yes);
    window->SpeedButton5->click();
    // After the second row is deleted, one row is left, so the counter is back at 0001.
    QCOMPARE(window->lbNumCampos->text(), QStringLiteral("0001"));
    window->SpeedButton4->click();
    // The identity goes on from the counter to 3, while the name suffix follows the row count: one
    // row plus the new one gives prefix + "2".
    QCOMPARE(rows.asInteger(u"linha"), 3);
    QCOMPARE(rows.asString(u"campo"), prefix + "2");
}

void TestMultiTableWindow::rowCheckRunsOnPost()
{
    TfCriarMultiTabelas *window = open();
    Dataset &rows = *window->MultiCreateTables;
    window->SpeedButton4->click();
    // An empty name, a VARCHAR without size, a decimal and an attribute on VARCHAR, and a primary
    // key test four rules of the row check in one post.
    rows.setValue(u"campo", QString());
    rows.setValue(u"tipo", QStringLiteral("VARCHAR"));
    rows.setValue(u"decimal", QStringLiteral("2"));
    rows.setValue(u"atributos", QStringLiteral("UNSIGNED"));
    rows.setValue(u"pk", true);
    rows.post();
    // The empty name is replaced by the prefix and nine digits.
    QVERIFY2(QRegularExpression("^new_field\\d{9}$").match(rows.asString(u"campo")).hasMatch(),
        qPrintable(rows.asString(u"campo")));
    // A VARCHAR without size gets 1; decimal and attributes are cleared; the primary key turns on
    // NOT NULL.
    QCOMPARE(rows.asString(u"tamanho"), QStringLiteral("1"));
    QVERIFY(rows.isNull(u"decimal"));
    QVERIFY(rows.isNull(u"atributos"));
    QVERIFY(rows.asBoolean(u"nn"));

    // Clearing the key later leaves NOT NULL as it is.
    rows.edit();
    rows.setValue(u"pk", false);
    // A size with no digits is set back to 1 on post.
    rows.setValue(u"tamanho", QStringLiteral("abc"));
    rows.post();
    QVERIFY(rows.asBoolean(u"nn"));
    QCOMPARE(rows.asString(u"tamanho"), QStringLiteral("1"));
}

void TestMultiTableWindow::gridLayoutForTheEngine()
{
    TfCriarMultiTabelas *window = open();
    const Dataset &rows = *window->MultiCreateTables;
    DataGrid *grid = component<DataGrid>(window, "GridDesignTabela");
    // The row identity is the dataset's first field and its grid column is hidden, like charset
    // and valor_computado; collation stays shown.
    QCOMPARE(rows.fields().first().name, QStringLiteral("linha"));
    QVERIFY(grid->isColumnHidden(rows.fieldIndex(u"linha")));
    QVERIFY(grid->isColumnHidden(rows.fieldIndex(u"charset")));
    QVERIFY(grid->isColumnHidden(rows.fieldIndex(u"valor_computado")));
    QVERIFY(!grid->isColumnHidden(rows.fieldIndex(u"collation")));
    QCOMPARE(rows.field(rows.fieldIndex(u"nn")).displayLabel, QStringLiteral("NN"));
    QVERIFY(grid->checkBoxColumn(rows.fieldIndex(u"pk")));
    // The engine starts at InnoDB, and the script tab is enabled from the start.
    QCOMPARE(component<QComboBox>(window, "cbEngine")->currentText(), QStringLiteral("InnoDB"));
    QVERIFY(window->PageControl1->isTabEnabled(window->PageControl1->indexOf(window->TabSheet2)));
}

void TestMultiTableWindow::gridTitlesFitInEveryLanguage_data()
{
    QTest::addColumn<QString>("languageFile");
    // One data row per known language, named by its saved name and pointing at its file.
    for (const Language &language : languages())
        QTest::newRow(language.savedName) << languageFilePath(language);
}

// Every shown column of the design grid is at least as wide as its title needs.
void TestMultiTableWindow::gridTitlesFitInEveryLanguage()
{
    QFETCH(QString, languageFile);
    QVERIFY(Traducoes->loadFromFile(languageFile));
    TfCriarMultiTabelas *window = open();
    DataGrid *grid = component<DataGrid>(window, "GridDesignTabela");
    const QHeaderView *titles = grid->horizontalHeader();
    for (int column = 0; column < grid->model()->columnCount(); ++column) {
        // Hidden columns need no width.
        if (grid->isColumnHidden(column))
            continue;
        const QString title = grid->model()->headerData(column, Qt::Horizontal).toString();
        // Two checks: the header's own size hint, and a width strictly greater than the title's
        // text advance in the header font.
        QVERIFY2(grid->columnWidth(column) >= titles->sectionSizeHint(column), qPrintable(title));
        QVERIFY2(grid->columnWidth(column) > titles->fontMetrics().horizontalAdvance(title),
            qPrintable(title));
    }
}

// The window's editor shares the program's highlighter: showing the window points it at the
// engine's dialect and the database's tables and views, whichever window set it before.
void TestMultiTableWindow::showRefreshesTheSharedHighlighter()
{
    // dm is made for this test only; the guard deletes the window before resetting dm, then clears
    // the two global lists, however the test ends.
    dm = std::make_unique<Tdm>();
    const auto freeModule = qScopeGuard([this] {
        delete m_window.data();
        dm.reset();
        ListaTabelas.clear();
        ListaVisoes.clear();
    });
    SqlHighlighter &highlighter = *dm->SynSQLSyn1;
    // The highlighter is first put in another dialect with a foreign table name, so the checks
    // below show that the window's show replaced both.
    highlighter.setDialect(SqlDialect::Standard);
    highlighter.setTableNames({ QStringLiteral("elsewhere") });
    // The global lists hold quoted names joined by commas.
    ListaTabelas = QStringLiteral("\"customers\",\"orders\"");
    ListaVisoes = QStringLiteral("\"recent\"");

    open();
    // TipoBanco is "mysql" from init, hence the MySQL dialect; names lose their quotes and come as
    // tables then views.
    QCOMPARE(highlighter.dialect(), SqlDialect::MySql);
    QCOMPARE(highlighter.tableNames(),
        (QStringList {
            QStringLiteral("customers"), QStringLiteral("orders"), QStringLiteral("recent") }));
    QVERIFY(highlighter.isEnabled());
}

void TestMultiTableWindow::pickListsAndDigitsFilter()
{
    // The collation pick list is built from this global, with an empty first entry for no
    // collation.
    ListaColacoes = QStringLiteral("latin1_bin,utf8mb4_bin");
    TfCriarMultiTabelas *window = open();
    addRow("a", "INT");
    DataGrid *grid = window->GridDesignTabela;
    const Dataset &rows = *window->MultiCreateTables;
    // Builds the editor the grid's delegate would make for the cell in row 0, owned by a
    // unique_ptr so it is deleted after the check.
    const auto editorOf = [&](const char *field) {
        const QModelIndex cell = rows.index(0, rows.fieldIndex(QString::fromLatin1(field)));
        return std::unique_ptr<QWidget>(
            grid->itemDelegate()->createEditor(grid->viewport(), QStyleOptionViewItem(), cell));
    };
    // Gives an empty list for an editor that is not a combo box, which is how the name column is
    // checked below.
    const auto items = [](QWidget *editor) {
        auto *list = qobject_cast<QComboBox *>(editor);
        QStringList texts;
        for (int i = 0; list && i < list->count(); ++i)
            texts << list->itemText(i);
        return texts;
    };
    auto type = editorOf("tipo");
    QCOMPARE(items(type.get()).size(), 39);
    QCOMPARE(items(type.get()).first(), QStringLiteral("INT"));
    QCOMPARE(qobject_cast<QComboBox *>(type.get())->maxVisibleItems(), 20);
    QCOMPARE(items(editorOf("collation").get()),
        (QStringList { QString(), "latin1_bin", "utf8mb4_bin" }));
    QCOMPARE(items(editorOf("atributos").get()),
        (QStringList { "UNSIGNED", "UNSIGNED ZEROFILL", "BINARY" }));
    QCOMPARE(items(editorOf("valor_padrao").get()),
        (QStringList { "0", "0.00", "NULL", "CURRENT_DATE", "CURRENT_TIME", "CURRENT_TIMESTAMP" }));
    QVERIFY(!qobject_cast<QComboBox *>(editorOf("campo").get()));

    // The size column gets a line edit that filters keys as they are typed.
    auto size = editorOf("tamanho");
    auto *digits = qobject_cast<QLineEdit *>(size.get());
    QVERIFY(digits);
    // Shown so the key events from QTest reach the editor.
    digits->show();
    QTest::keyClicks(digits, "1a2,x(3q");
    QCOMPARE(digits->text(), QStringLiteral("12(3q"));
}

void TestMultiTableWindow::upAndDownLeaveAPickList()
{
    TfCriarMultiTabelas *window = open();
    addRow("a", "INT");
    addRow("b", "INT");
    DataGrid *grid = window->GridDesignTabela;
    const Dataset &rows = *window->MultiCreateTables;
    const int type = rows.fieldIndex(u"tipo");
    const QModelIndex first = rows.index(0, type);
    grid->setCurrentIndex(first);
    grid->edit(first);
    // openEditor() returns the editor opened by the edit() call above.
    auto *list = qobject_cast<QComboBox *>(grid->openEditor());
    QVERIFY(list);
    list->setCurrentText(QStringLiteral("BIGINT"));
    // Down in an open pick list moves to the next row instead of the next item; the chosen BIGINT
    // is committed and the dataset is back in Browse.
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(grid->currentIndex(), rows.index(1, type));
    QCOMPARE(rows.state(), Dataset::State::Browse);
    QCOMPARE(rows.valueAt(0, type).toString(), QStringLiteral("BIGINT"));
}

void TestMultiTableWindow::movesSwapWholeRows()
{
    TfCriarMultiTabelas *window = open();
    Dataset &rows = *window->MultiCreateTables;
    addRow("a", "INT");
    addRow("b", "VARCHAR", "10");
    addRow("c", "TEXT");
    // Lists each row as "name:identity" in dataset order, so a swap shows that the identity
    // travels with its row.
    const auto names = [&rows] {
        QStringList list;
        for (int i = 0; i < rows.recordCount(); ++i)
            list << rows.valueAt(i, rows.fieldIndex(u"campo")).toString() + u':'
                    + rows.valueAt(i, rows.fieldIndex(u"linha")).toString();
        return list;
    };

    // Row 1 is "b"; moving it up swaps it with "a", the selection follows to row 0, and its size
    // 10 goes with it.
    rows.moveTo(1);
    window->SpeedButton1->click();
    QCOMPARE(names(), (QStringList { "b:2", "a:1", "c:3" }));
    QCOMPARE(rows.recNo(), 0);
    QCOMPARE(rows.asString(u"tamanho"), QStringLiteral("10"));
    window->SpeedButton1->click(); // the first row goes no higher
    QCOMPARE(names(), (QStringList { "b:2", "a:1", "c:3" }));
    // Two moves down take "b" from row 0 to row 1 and then to row 2.
    window->SpeedButton2->click();
    window->SpeedButton2->click();
    QCOMPARE(names(), (QStringList { "a:1", "c:3", "b:2" }));
    QCOMPARE(rows.recNo(), 2);
    window->SpeedButton2->click(); // nor the last lower
    QCOMPARE(names(), (QStringList { "a:1", "c:3", "b:2" }));
}

void TestMultiTableWindow::deleteAsksAndDeletes()
{
    TfCriarMultiTabelas *window = open();
    Dataset &rows = *window->MultiCreateTables;
    for (const char *name : { "a", "b", "c", "d" })
        addRow(QString::fromLatin1(name), "INT");

    // With "b" selected, No keeps all four rows and Yes deletes one.
    rows.moveTo(1);
    DialogSeamTesting::queueButton(QMessageBox::No);
    window->SpeedButton5->click();
    QCOMPARE(rows.recordCount(), 4);
    DialogSeamTesting::queueButton(QMessageBox::Yes);
    window->SpeedButton5->click();
    QCOMPARE(rows.recordCount(), 3);
    QCOMPARE(
        shownBoxTexts(), (QStringList { "Delete the selected row?", "Delete the selected row?" }));

    DialogSeamTesting::clearShown();
    DataGrid *grid = window->GridDesignTabela;
    // With a, c, d left, selecting rows 0 and 2 marks a and d; one question counts both, c alone
    // is left, and multi-select is turned off.
    grid->setMultiSelect(true);
    grid->setRowSelected(0, true);
    grid->setRowSelected(2, true);
    DialogSeamTesting::queueButton(QMessageBox::Yes);
    window->SpeedButton5->click();
    QCOMPARE(shownBoxTexts(), QStringList { "Delete 2 selected rows?" });
    QCOMPARE(rows.recordCount(), 1);
    QCOMPARE(rows.asString(u"campo"), QStringLiteral("c"));
    QVERIFY(!grid->isMultiSelect());
    QCOMPARE(window->lbNumCampos->text(), QStringLiteral("0001"));
}

void TestMultiTableWindow::writeCreatesInTheShownDatabaseAndClears()
{
    TfCriarMultiTabelas *window = open();
    // Set after open, so the write appends the new name to whatever the list holds when the write
    // runs.
    ListaTabelas = QStringLiteral("\"old\"");
    Dataset &rows = *window->MultiCreateTables;
    window->SpeedButton4->click();
    rows.setValue(u"campo", QStringLiteral("id"));
    rows.setValue(u"pk", true);
    rows.setValue(u"ai", true);
    window->SpeedButton4->click();
    rows.setValue(u"campo", QStringLiteral("unit price"));
    rows.setValue(u"tipo", QStringLiteral("decimal"));
    rows.setValue(u"tamanho", QStringLiteral("10"));
    rows.setValue(u"decimal", QStringLiteral("2"));
    rows.setValue(u"indx", true);
    // A trailing backslash and the quote in the table comment check escaping: the server shows the
    // backslash doubled and the quote doubled.
    rows.setValue(u"comentario", QStringLiteral("ends in \\"));
    // A table name with a hyphen and a column name with a space must be quoted with backticks,
    // index name included.
    window->edNomeTabela->setText(QStringLiteral("order-lines"));
    window->edComentario->setPlainText(QStringLiteral("it's"));
    window->cbColacao->setCurrentText(QStringLiteral("utf8mb4_general_ci"));

    // A script page moved the session elsewhere: the table still goes where the window shows.
    heldSession(*Conexao).executeDirect("USE " + otherDatabase);
    // Ok answers the information box that reports success.
    DialogSeamTesting::queueButton(QMessageBox::Ok);
    window->SpeedButton6->click();

    QCOMPARE(shownBoxTexts(), QStringList { "The table was created." });
    const QString created = definition("order-lines");
    // The index takes the name indx_<table>_<column>.
    for (const char *part : { "`id` int(11) NOT NULL AUTO_INCREMENT",
             "`unit price` decimal(10,2) DEFAULT NULL COMMENT 'ends in \\\\'", "PRIMARY KEY (`id`)",
             "KEY `indx_order-lines_unit price` (`unit price`)", "ENGINE=InnoDB",
             "COMMENT='it''s'" })
        QVERIFY2(created.contains(QString::fromUtf8(part)), qPrintable(created));
    // A successful write clears the rows, the name and the comment, and sets the engine back to
    // InnoDB.
    QCOMPARE(rows.recordCount(), 0);
    QVERIFY(window->edNomeTabela->text().isEmpty());
    QVERIFY(window->edComentario->toPlainText().isEmpty());
    // The new name is appended in the same quoted form as the list.
    QCOMPARE(ListaTabelas, QStringLiteral("\"old\",\"order-lines\""));
    QCOMPARE(window->cbEngine->currentText(), QStringLiteral("InnoDB"));
    // The counter goes on for the next table.
    window->SpeedButton4->click();
    QCOMPARE(rows.asInteger(u"linha"), 3);
}

// After a write the grid is set for the next table as it was for the first: the row identity
// hidden, the titles of the language, the widths and the order of the columns; the next row
// is the first again, numbered on from the counter.
void TestMultiTableWindow::writeKeepsTheGridsColumns()
{
    // Loads the English file by matching its file name in the language list.
    for (const Language &language : languages()) {
        if (qstrcmp(language.fileName, "ingles.dat") == 0)
            QVERIFY(Traducoes->loadFromFile(languageFilePath(language)));
    }
    TfCriarMultiTabelas *window = open();
    DataGrid *grid = component<DataGrid>(window, "GridDesignTabela");
    Dataset &rows = *window->MultiCreateTables;
    // For each visual position, the title plus the width or "hidden", so the order, titles, widths
    // and hiding are all compared at once.
    const auto layout = [grid] {
        QStringList columns;
        const QHeaderView *titles = grid->horizontalHeader();
        for (int visual = 0; visual < titles->count(); ++visual) {
            const int column = titles->logicalIndex(visual);
            columns << grid->model()->headerData(column, Qt::Horizontal).toString() + u' '
                    + (grid->isColumnHidden(column) ? QStringLiteral("hidden")
                                                    : QString::number(grid->columnWidth(column)));
        }
        return columns;
    };
    const QStringList before = layout();
    QVERIFY(grid->isColumnHidden(rows.fieldIndex(u"linha")));
    QCOMPARE(grid->model()->headerData(rows.fieldIndex(u"campo"), Qt::Horizontal).toString(),
        textOf("dctab_g4"));
    QCOMPARE(grid->columnWidth(rows.fieldIndex(u"tipo")), 180);
    QCOMPARE(grid->horizontalHeader()->visualIndex(rows.fieldIndex(u"atributos")),
        grid->horizontalHeader()->visualIndex(rows.fieldIndex(u"decimal")) + 1);

    // One row with all defaults is added and posted, then written as mt_probe.
    window->SpeedButton4->click();
    rows.post();
    window->edNomeTabela->setText(QStringLiteral("mt_probe"));
    DialogSeamTesting::queueButton(QMessageBox::Ok);
    window->SpeedButton6->click();
    QCOMPARE(shownBoxTexts(), QStringList { textOf("dctab_c4") });
    QVERIFY2(definition("mt_probe").contains(QStringLiteral("`new_field1` int(11)")),
        qPrintable(definition("mt_probe")));
    QCOMPARE(rows.recordCount(), 0);
    QCOMPARE(layout(), before);

    window->SpeedButton4->click();
    QCOMPARE(rows.recordCount(), 1);
    // The name restarts at new_field1 because the grid is empty again, while the identity goes on
    // to 2; the row header still counts from 1.
    QCOMPARE(rows.asString(u"campo"), QStringLiteral("new_field1"));
    QCOMPARE(rows.asInteger(u"linha"), 2);
    QCOMPARE(grid->model()->headerData(0, Qt::Vertical).toString(), QStringLiteral("1"));
    QCOMPARE(layout(), before);
}

void TestMultiTableWindow::clashKeepsTheDesign()
{
    // A table already named taken makes the window's CREATE fail.
    heldSession(m_database.admin())
        .executeDirect("CREATE TABLE " + fixtureDatabase + ".taken (x INT)");
    TfCriarMultiTabelas *window = open();
    addRow("a", "INT");
    window->edNomeTabela->setText(QStringLiteral("taken"));
    DialogSeamTesting::queueButton(QMessageBox::Ok);
    window->SpeedButton6->click();

    const auto boxes = DialogSeamTesting::shown();
    QCOMPARE(boxes.size(), 1);
    // The failure box starts with the message and a blank line, then the server's error, which
    // names the table; the icon is Critical.
    QVERIFY2(boxes.first().text.startsWith("The table could not be created.\r\n\r\n"),
        qPrintable(boxes.first().text));
    QVERIFY(boxes.first().text.contains("taken"));
    QCOMPARE(boxes.first().icon, QMessageBox::Critical);
    // A failed write keeps the design rows and the name, and the table already there is not
    // changed.
    QCOMPARE(window->MultiCreateTables->recordCount(), 1);
    QCOMPARE(window->edNomeTabela->text(), QStringLiteral("taken"));
    QVERIFY(definition("taken").contains("`x` int(11)"));
}

void TestMultiTableWindow::writeWithoutNameAsks()
{
    TfCriarMultiTabelas *window = open();
    addRow("a", "INT");
    // A name of only spaces counts as no name; the write stops with a question and the row stays.
    window->edNomeTabela->setText(QStringLiteral("  "));
    DialogSeamTesting::queueButton(QMessageBox::Ok);
    window->SpeedButton6->click();
    QCOMPARE(shownBoxTexts(), QStringList { "Enter the table's name." });
    QCOMPARE(window->MultiCreateTables->recordCount(), 1);
}

// Opens a window with two rows, id INT and label VARCHAR(20), and the given table name, ready for
// the script tab.
TfCriarMultiTabelas *TestMultiTableWindow::designedTable(const QString &name)
{
    TfCriarMultiTabelas *window = open();
    addRow("id", "INT");
    addRow("label", "VARCHAR", "20");
    window->edNomeTabela->setText(name);
    return window;
}

void TestMultiTableWindow::showScriptTab()
{
    // Entering the script tab is what makes the window check the design and generate the script,
    // as the later tests show.
    m_window->PageControl1->setCurrentWidget(m_window->TabSheet2);
}

void TestMultiTableWindow::writeRefusedKeepsTheScript_data()
{
    QTest::addColumn<QString>("collation");
    QTest::addColumn<bool>("clash");
    // Two ways the server refuses the write: a table of the same name, or a collation it does not
    // know.
    QTest::newRow("name clash") << "utf8mb4_general_ci" << true;
    QTest::newRow("unknown collation") << "no_such_collation" << false;
}

void TestMultiTableWindow::writeRefusedKeepsTheScript()
{
    QFETCH(QString, collation);
    QFETCH(bool, clash);
    if (clash)
        heldSession(m_database.admin())
            .executeDirect("CREATE TABLE " + fixtureDatabase + ".goods (x INT)");
    TfCriarMultiTabelas *window = designedTable("goods");
    window->cbColacao->setCurrentText(collation);
    showScriptTab();
    // A hand edit on the script tab sets ScriptAlterado; the write then runs from the design tab
    // and fails.
    window->EditorSQL->append(QStringLiteral("\r\n-- kept"));
    const QString script = window->EditorSQL->text();
    window->PageControl1->setCurrentWidget(window->TabSheet1);
    DialogSeamTesting::queueButton(QMessageBox::Ok);
    window->SpeedButton6->click();

    const auto boxes = DialogSeamTesting::shown();
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes.first().text.startsWith("The table could not be created.\r\n\r\n"),
        qPrintable(boxes.first().text));
    QCOMPARE(window->MultiCreateTables->recordCount(), 2);
    QCOMPARE(window->edNomeTabela->text(), QStringLiteral("goods"));
    // After a refused write the edited script and its flag are left as they were.
    QCOMPARE(window->EditorSQL->text(), script);
    QVERIFY(window->ScriptAlterado);
}

void TestMultiTableWindow::scriptTabAsksAfterAHandEdit()
{
    TfCriarMultiTabelas *window = designedTable("parts");
    showScriptTab();
    // The first entry generates without a question; the script names the table qualified by the
    // fixture database.
    QVERIFY(DialogSeamTesting::shown().isEmpty());
    const QString generated = window->EditorSQL->text();
    QVERIFY2(generated.contains("CREATE TABLE `" + fixtureDatabase + "`.`parts`"),
        qPrintable(generated));
    // Panel7 is disabled while the script tab is shown and enabled again on the design tab.
    QVERIFY(!window->Panel7->isEnabled());
    QVERIFY(!window->ScriptAlterado);

    // Entering again without an edit asks nothing.
    window->PageControl1->setCurrentWidget(window->TabSheet1);
    QVERIFY(window->Panel7->isEnabled());
    showScriptTab();
    QVERIFY(DialogSeamTesting::shown().isEmpty());

    // A hand edit sets the flag and enables undo, so the next entry to the tab asks before it
    // generates again.
    window->EditorSQL->append(QStringLiteral("\r\n-- by hand"));
    QVERIFY(window->ScriptAlterado);
    QVERIFY(window->btedDesfazer->isEnabled());
    window->PageControl1->setCurrentWidget(window->TabSheet1);
    DialogSeamTesting::queueButton(QMessageBox::No);
    showScriptTab();
    QCOMPARE(shownBoxTexts(), QStringList { "Generate the script again?" });
    // No keeps the hand edit.
    QVERIFY(window->EditorSQL->text().endsWith("-- by hand"));

    window->PageControl1->setCurrentWidget(window->TabSheet1);
    DialogSeamTesting::queueButton(QMessageBox::Yes);
    showScriptTab();
    // Yes generates again; the times are removed because the two generations can fall in different
    // seconds.
    QCOMPARE(withoutGenerationTime(window->EditorSQL->text()), withoutGenerationTime(generated));
    QVERIFY(!window->ScriptAlterado);
    QVERIFY(!window->btedDesfazer->isEnabled());

    // F5 regenerates over edits without a question.
    window->EditorSQL->append(QStringLiteral("\r\n-- again"));
    // F5 generates again with no question, so the count of shown boxes stays at the two answers
    // above.
    QTest::keyClick(window->EditorSQL, Qt::Key_F5);
    QCOMPARE(withoutGenerationTime(window->EditorSQL->text()), withoutGenerationTime(generated));
    QVERIFY(!window->ScriptAlterado);
    QCOMPARE(DialogSeamTesting::shown().size(), 2);
}

void TestMultiTableWindow::scriptTabRefusesWithoutDesign_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("rows");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    // Each row is a design the script tab refuses: a name of spaces, or no rows; the window names
    // the field to fill and gives it focus.
    QTest::newRow("no name") << " " << true << "Enter the table's name."
                             << "edNomeTabela";
    QTest::newRow("no rows") << "t" << false << "Add a column."
                             << "GridDesignTabela";
}

void TestMultiTableWindow::scriptTabRefusesWithoutDesign()
{
    QFETCH(QString, name);
    QFETCH(bool, rows);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    TfCriarMultiTabelas *window = open();
    // The window is made active so that focus changes inside it can be checked.
    QApplication::setActiveWindow(window);
    if (rows)
        addRow("a", "INT");
    window->edNomeTabela->setText(name);
    // Focus is first put on the editor so the move to the named widget can be seen.
    window->EditorSQL->setFocus();
    DialogSeamTesting::queueButton(QMessageBox::Ok);
    showScriptTab();
    QCOMPARE(shownBoxTexts(), QStringList { message });
    QCOMPARE(window->PageControl1->currentWidget(), window->TabSheet1);
    QVERIFY(window->Panel7->isEnabled());
    // QTRY, because the focus may move only after events are processed.
    QTRY_COMPARE(
        QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : "", focus);
}

void TestMultiTableWindow::runLeavesTheDesignAlone()
{
    ListaTabelas = QStringLiteral("\"old\"");
    // The list is set before the run to show that running the script, unlike a write, does not add
    // the new name.
    TfCriarMultiTabelas *window = designedTable("runs");
    showScriptTab();
    const QString script = window->EditorSQL->text();
    // A script page moved the session elsewhere: the generated text names the shown database.
    heldSession(*Conexao).executeDirect("USE " + otherDatabase);
    DialogSeamTesting::queueButton(QMessageBox::Ok);
    // F9 on the script tab runs the editor's text; the design, the name and the text all stay.
    QTest::keyClick(window->EditorSQL, Qt::Key_F9);
    QCOMPARE(shownBoxTexts(), QStringList { "The table was created." });
    QVERIFY(definition("runs").contains("`label` varchar(20)"));
    QCOMPARE(window->MultiCreateTables->recordCount(), 2);
    QCOMPARE(window->edNomeTabela->text(), QStringLiteral("runs"));
    QCOMPARE(window->EditorSQL->text(), script);
    QCOMPARE(ListaTabelas, QStringLiteral("\"old\""));

    // The same text again fails on the table it made; nothing of the window changes.
    DialogSeamTesting::queueButton(QMessageBox::Ok);
    // The second run fails because the first made the table; the box is Critical and the text
    // stays.
    QTest::keyClick(window->EditorSQL, Qt::Key_F9);
    const auto boxes = DialogSeamTesting::shown();
    QCOMPARE(boxes.size(), 2);
    QVERIFY(boxes.last().text.startsWith("The table could not be created.\r\n\r\n"));
    QCOMPARE(boxes.last().icon, QMessageBox::Critical);
    QCOMPARE(window->EditorSQL->text(), script);

    // The write from the design tab empties the editor with the design.
    window->PageControl1->setCurrentWidget(window->TabSheet1);
    window->edNomeTabela->setText(QStringLiteral("runs2"));
    DialogSeamTesting::queueButton(QMessageBox::Ok);
    window->SpeedButton6->click();
    QVERIFY(definition("runs2").contains("`id` int(11)"));
    QVERIFY(window->EditorSQL->text().isEmpty());
    QVERIFY(!window->ScriptAlterado);
    QCOMPARE(ListaTabelas, QStringLiteral("\"old\",\"runs2\""));
}

void TestMultiTableWindow::scriptKeysOnlyOnTheScriptTab()
{
    TfCriarMultiTabelas *window = designedTable("keys");
    // On the design tab F9 runs nothing.
    QTest::keyClick(window->GridDesignTabela, Qt::Key_F9);
    QVERIFY(DialogSeamTesting::shown().isEmpty());
    showScriptTab();
    window->EditorSQL->setText(QStringLiteral("select 1;\nselect 2;"));
    window->EditorSQL->setCursorPosition(1, 0);
    QTest::keyClick(window->EditorSQL, Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(window->EditorSQL->text(), QStringLiteral("select 1;\n-- select 2;"));
    window->btedAvancarBloco->click();
    QCOMPARE(window->EditorSQL->text(), QStringLiteral("select 1;\n  -- select 2;"));
    QVERIFY(!window->btedCopiar->isEnabled());
    window->EditorSQL->setSelection(0, 0, 0, 6);
    QVERIFY(window->btedCopiar->isEnabled());
    QVERIFY(window->mRecortar->isEnabled());
    window->btedConvMaiuscula->click();
    QCOMPARE(window->EditorSQL->text(), QStringLiteral("SELECT 1;\n  -- select 2;"));
    // Esc in the editor closes the window, through its question about the design.
    DialogSeamTesting::queueButton(QMessageBox::Yes);
    QTest::keyClick(window->EditorSQL, Qt::Key_Escape);
    QCOMPARE(shownBoxTexts(), QStringList { "Close and lose the design?" });
    // QTRY, because the window is deleted only after events are processed.
    QTRY_VERIFY(m_window.isNull());
}

void TestMultiTableWindow::replaceAllCountsInTheWindowsText()
{
    TfCriarMultiTabelas *window = designedTable("words");
    showScriptTab();
    window->EditorSQL->setText(QStringLiteral("select a from a;"));
    // The cursor sits at the end of the 16-character text, yet replace-all still changes both "a"
    // words.
    window->EditorSQL->setCursorPosition(0, 16);
    window->btedSubstituir->click();
    QVERIFY(window->ReplaceDialog1->isVisible());
    window->ReplaceDialog1->setFindText(QStringLiteral("a"));
    window->ReplaceDialog1->setReplaceText(QStringLiteral("b"));
    DialogSeamTesting::queueButton(QMessageBox::Ok);
    window->ReplaceDialog1->findChild<QPushButton *>(QStringLiteral("replaceAll"))->click();
    QCOMPARE(window->EditorSQL->text(), QStringLiteral("select b from b;"));
    // The box joins the count with the dctab_c2 text: 2 replacements give "2 replaced.".
    QCOMPARE(shownBoxTexts(), QStringList { "2 replaced." });
    // Opening find hides the replace dialog.
    window->btedLocalizar->click();
    QVERIFY(window->FindDialog1->isVisible());
    QVERIFY(!window->ReplaceDialog1->isVisible());
}

void TestMultiTableWindow::saveWritesTheEditorsText()
{
    TfCriarMultiTabelas *window = designedTable("saved");
    showScriptTab();
    window->EditorSQL->setText(QStringLiteral("select 1;\nselect 2;"));
    QTemporaryDir folder;
    const QString path = folder.filePath("out.sql");
    // The save dialog's answer is queued; the file gets CRLF line ends and a final CRLF, while the
    // editor keeps its LF text.
    DialogSeamTesting::queueFileName(path);
    QTest::keyClick(window->EditorSQL, Qt::Key_S, Qt::ControlModifier);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("select 1;\r\nselect 2;\r\n"));
    QCOMPARE(window->EditorSQL->text(), QStringLiteral("select 1;\nselect 2;"));
}

void TestMultiTableWindow::completionOffersTablesColumnsAndTemplates_data()
{
    QTest::addColumn<bool>("heldByWorker"); // while the dot is typed
    QTest::newRow("session free") << false;
    QTest::newRow("session held by a worker") << true;
}

void TestMultiTableWindow::completionOffersTablesColumnsAndTemplates()
{
    QFETCH(bool, heldByWorker);
    // A real table the completion can read columns from; ListaTabelas names it so the editor knows
    // "stock" as a table.
    heldSession(m_database.admin())
        .executeDirect(
            "CREATE TABLE " + fixtureDatabase + ".stock (item_id INT, qty DECIMAL(6,2))");
    ListaTabelas = QStringLiteral("\"stock\"");
    TfCriarMultiTabelas *window = designedTable("orders");
    // The window must be active for the typed keys to reach the editor.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    showScriptTab();
    SqlEditor *editor = window->EditorSQL;
    editor->loadText(QString());
    editor->setFocus();
    // A worker (a script run's, say) holds the session without a wait of the UI thread.
    std::optional<WorkerHold> worker;
    if (heldByWorker)
        worker.emplace(*Conexao);
    QTest::keyClicks(editor, QStringLiteral("select stock."));
    SqlCompletionPopup *popup = window->SynCompletion1;
    if (heldByWorker) {
        // The list waits for the worker to let go of the session.
        QTest::qWait(300);
        QVERIFY(!popup->isOpen());
        worker->release();
    }
    QTRY_VERIFY(popup->isOpen());
    QStringList items;
    for (const CompletionItem &item : popup->shownItems())
        items << item.text;
    // Each item is the column name and its type joined by " :"; Return inserts only the name.
    QCOMPARE(items, QStringList({ "item_id :INT", "qty :DECIMAL(6,2)" }));
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(editor->text(), QStringLiteral("select stock.item_id"));

    // Ctrl+J lists the statement templates; a chosen one goes in as it stands.
    QTest::keyClick(editor, Qt::Key_J, Qt::ControlModifier);
    const QList<QAction *> templates = window->SynCompletion2->actions();
    // The templates are the second popup's actions.
    QCOMPARE(templates.size(), 23);
    QTRY_VERIFY(window->SynCompletion2->isVisible());
    templates.at(12)->trigger();
    // The chosen template is inserted at the cursor with no space before it.
    window->SynCompletion2->close();
    QCOMPARE(editor->text(), QStringLiteral("select stock.item_idSELECT * FROM [table name];"));
}

void TestMultiTableWindow::closeProtocol_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("answer"); // 0: no question expected
    QTest::addColumn<bool>("staysOpen");
    QTest::newRow("no rows") << 0 << 0 << false;
    QTest::newRow("rows, kept") << 1 << int(QMessageBox::No) << true;
    QTest::newRow("rows, let go") << 2 << int(QMessageBox::Yes) << false;
}

void TestMultiTableWindow::closeProtocol()
{
    QFETCH(int, rows);
    QFETCH(int, answer);
    QFETCH(bool, staysOpen);
    // The launcher with no owner makes the global window; it goes in m_window so cleanup deletes
    // it.
    TfCriarMultiTabelas::btNtabelaClick(nullptr);
    auto *window = qobject_cast<TfCriarMultiTabelas *>(fCriarMultiTabelas.data());
    QVERIFY(window);
    m_window = window;
    for (int i = 0; i < rows; ++i)
        addRow(QStringLiteral("c%1").arg(i), "INT");
    if (answer)
        DialogSeamTesting::queueButton(QMessageBox::StandardButton(answer));

    // The return value says whether the window stayed open; a question is shown only when there
    // are rows.
    QCOMPARE(closeKeepsWindowOpen(fCriarMultiTabelas, true), staysOpen);
    QCOMPARE(
        shownBoxTexts(), answer ? QStringList { "Close and lose the design?" } : QStringList());
    // QTRY, because a closed window is deleted only after events are processed.
    QTRY_COMPARE(fCriarMultiTabelas.isNull(), !staysOpen);
    if (staysOpen) {
        // A refused close sets FechamentoCancelado and keeps every row.
        QVERIFY(window->FechamentoCancelado);
        QCOMPARE(window->MultiCreateTables->recordCount(), rows);
    }
}

void TestMultiTableWindow::launcherOpensOneWindow()
{
    QWidget owner;
    // The launcher parents the window to the given owner and shows it.
    TfCriarMultiTabelas::btNtabelaClick(&owner);
    QPointer<QWidget> first = fCriarMultiTabelas;
    QVERIFY(first && first->isVisible());
    QCOMPARE(first->parentWidget(), &owner);
    auto *window = qobject_cast<TfCriarMultiTabelas *>(first.data());
    // A second call reuses the same window and brings it back to the design tab.
    TfCriarMultiTabelas::btNtabelaClick(&owner);
    QCOMPARE(fCriarMultiTabelas.data(), first.data());
    QCOMPARE(window->PageControl1->currentWidget(), window->TabSheet1);
    // Called again after a change of database, the window shows the new one.
    Conexao->setDatabase(otherDatabase);
    // FormShow is called through the meta-object; it reads the connection's current database into
    // lbBanco.
    QVERIFY(QMetaObject::invokeMethod(window, "FormShow"));
    QCOMPARE(window->lbBanco->text(), otherDatabase);
    // The database is set back so later tests find the fixture.
    Conexao->setDatabase(fixtureDatabase);
    // Deleted before owner goes out of scope; the global QPointer becomes null.
    delete window;
    QVERIFY(fCriarMultiTabelas.isNull());
}

// QTEST_MAIN builds the application and runs every private slot; the .moc include is needed
// because the Q_OBJECT class is declared in this file.
QTEST_MAIN(TestMultiTableWindow)
#include "tst_multi_table_window.moc"
