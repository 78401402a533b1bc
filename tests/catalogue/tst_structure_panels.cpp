/*
 * Tests the structure panels beside the table and view lists against a live test server.
 * initTestCase creates a fixture database with a customer and an invoice table joined by a foreign
 * key, twelve numbered tables and one view. It then sets the texts and the shared Tdm, and loads
 * the table and view lists. init hides both panels before each case, so each case starts from a
 * panel that shows nothing. The cases toggle panels, click rows and menu items, and count SHOW
 * CREATE TABLE statements to see how often a structure is read; the save cases route file dialogs
 * and boxes through DialogSeamTesting and read back the files written.
 */
#include "core/LanguageTexts.h"
#include "core/uDados.h"
#include "catalogue/DefinitionPane.h"
#include "catalogue/ObjectListPages.h"
#include "catalogue/TableStructurePanel.h"
#include "catalogue/ViewStructurePanel.h"
#include "data/TAbaDados.h"
#include "platform/db/Connection.h"
#include "platform/db/MemDataset.h"
#include "platform/db/Query.h"
#include "platform/editor/SqlEditor.h"
#include "platform/editor/SqlHighlighter.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Dialogs.h"
#include "support/ObjectListsDatabase.h"
#include "support/TestColumns.h"
#include "support/TestServer.h"
#include "support/HeldSession.h"

#include <QAction>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {

const QString fixtureDatabase = QStringLiteral("vexa_structure_panels");
// With customer and invoice, the list holds fourteen tables, so rows 0 to 13 exist for the clicks
// on row 11.
constexpr int tableCount = 12;

QString tableName(int i)
{
    return QStringLiteral("part_%1").arg(i, 2, 10, QLatin1Char('0'));
}

// SHOW CREATE TABLE statements this session has sent so far.
qlonglong showCreateTableCount()
{
    // Session status counts only this connection's statements, so it must be the program's own.
    // Column 1 of SHOW STATUS is Value; callers take differences, so earlier statements do not
    // matter.
    Query status(Conexao.get());
    status.setSql(QStringLiteral("SHOW SESSION STATUS LIKE 'Com_show_create_table'"));
    status.open();
    return status.value(1).toLongLong();
}

// Keeps the order the list holds rather than sorting, so columns compare in their definition
// order.
QStringList columnNames(const Dataset &list)
{
    QStringList names;
    const int field = list.fieldIndex(u"nome_campo");
    for (int row = 0; row < list.recordCount(); ++row)
        names << list.valueAt(row, field).toString();
    return names;
}

} // namespace

class TestStructurePanels : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void showingLoadsTheCurrentTableAndHidingEmptiesIt();
    void viewPanelShowsColumnsAndDefinition();
    void selectingReadsTheStructureOncePerSelection_data();
    void selectingReadsTheStructureOncePerSelection();
    void hiddenPanelReadsNothing();
    void refreshKeepsTheRowAndItsStructure();
    void popupRefreshReadsTheStructureAgain_data();
    void popupRefreshReadsTheStructureAgain();
    void definitionPageSetsTheSharedDialect_data();
    void definitionPageSetsTheSharedDialect();
    void nullsColumnIsACheckBoxWhereTheEngineSaysYesOrNo_data();
    void nullsColumnIsACheckBoxWhereTheEngineSaysYesOrNo();
    void savingWritesTheTextWithCrLf();
    void failedSaveShowsTheBoxAndKeepsTheFolder();

private:
    void clickRow(DataGrid *grid, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    ObjectListsDatabase m_database { fixtureDatabase };
    std::unique_ptr<QTabWidget> m_pages;
    ObjectListPages *m_lists = nullptr;
    QTemporaryDir m_folder;
};

// Scrolls first so the row's rectangle lies inside the viewport. It then clicks the centre of the
// row's first cell with the given modifiers, so the grid's own selection handling runs as it would
// for a user.
void TestStructurePanels::clickRow(DataGrid *grid, int row, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex index = grid->model()->index(row, 0);
    grid->scrollTo(index);
    QTest::mouseClick(
        grid->viewport(), Qt::LeftButton, modifiers, grid->visualRect(index).center());
}

void TestStructurePanels::initTestCase()
{
    REQUIRE_TEST_SERVER();
    m_database.create();
    heldSession(*Conexao).executeDirect(QStringLiteral(
        "CREATE TABLE customer (id INT NOT NULL AUTO_INCREMENT, name VARCHAR(40) DEFAULT NULL,"
        " code CHAR(3) NOT NULL, PRIMARY KEY (id), UNIQUE KEY uk_code (code))"));
    // For invoice, the showing case expects two keys (the primary key and ix_c) and the one
    // foreign key fk_customer with CASCADE on delete.
    heldSession(*Conexao).executeDirect(QStringLiteral(
        "CREATE TABLE invoice (id INT PRIMARY KEY, customer_id INT, note TEXT, KEY ix_c "
        "(customer_id), CONSTRAINT fk_customer FOREIGN KEY (customer_id) REFERENCES customer "
        "(id) ON DELETE CASCADE)"));
    // Each table gets its own second column c<i>, so a panel showing part_07 lists "id" and "c7".
    for (int i = 1; i <= tableCount; ++i)
        heldSession(*Conexao).executeDirect(
            QStringLiteral("CREATE TABLE %1 (id INT, c%2 INT)").arg(tableName(i)).arg(i));
    heldSession(*Conexao).executeDirect(
        QStringLiteral("CREATE VIEW customer_names AS SELECT id, name FROM customer"));

    VersaoDoServidor = QStringLiteral("mariadb.org binary distribution - 10.11.6-MariaDB");
    Traducoes->setText(u"erro=Error\n"
                       u"nao_possivel_acao_sql=Could not complete the action.%1Server message:%2\n"
                       u"erro_salvar_arquivo=Could not save the file.%1Reason:%2\n"
                       u"salvar_arquivo_sql=Save SQL script as\n");
    // The definition-page case reads the dialect from dm->SynSQLSyn1, so dm must exist before any
    // panel shows a definition.
    dm = std::make_unique<Tdm>();

    m_pages = std::make_unique<QTabWidget>();
    auto *dataTab = new TAbaDados(m_pages.get());
    dataTab->tbDados->setConnection(Conexao.get());
    m_lists = new ObjectListPages(m_pages.get(), dataTab, m_pages.get());
    m_pages->addTab(dataTab, QStringLiteral("data"));
    m_lists->applyTexts();
    m_pages->resize(1000, 800);
    m_pages->show();
    // Waits until the window is on screen, so mouse clicks at visual rectangles reach the grid.
    QVERIFY(QTest::qWaitForWindowExposed(m_pages.get()));
    m_lists->AtualizaTabelas();
    m_lists->AtualizaVisoes();
}

void TestStructurePanels::cleanupTestCase()
{
    // The widgets go before dm and the database that they use.
    m_pages.reset();
    dm.reset();
    m_database.drop();
}

void TestStructurePanels::init()
{
    // Every case starts with the panels hidden.
    for (QToolButton *toggle : { m_lists->btVerOcultProp, m_lists->btVerOcultPropVisoes }) {
        // A click toggles the button, so only a checked one is clicked; clicking an unchecked one
        // would show its panel instead.
        if (toggle->isChecked())
            toggle->click();
    }
    m_pages->setCurrentWidget(m_lists->AbaTabelas);
}

void TestStructurePanels::showingLoadsTheCurrentTableAndHidingEmptiesIt()
{
    TableStructurePanel *panel = m_lists->pgcPropTabela;
    // The row is chosen before the panel is shown: showing must load whatever row is current.
    QVERIFY(m_lists->mTabelas->locate(u"nome_tabela", QStringLiteral("invoice")));
    QVERIFY(panel->isHidden());

    m_lists->btVerOcultProp->click();
    QVERIFY(!panel->isHidden());
    QVERIFY(m_lists->btVerOcultProp->isChecked());
    QVERIFY(m_lists->btVerOcultProp->isEnabled());
    // The menu item follows the button, checked and in bold while the panel shows.
    QVERIFY(m_lists->MenuItem42->isChecked());
    QVERIFY(m_lists->MenuItem42->font().bold());
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);

    QCOMPARE(columnNames(*panel->mCampos), (QStringList { "id", "customer_id", "note" }));
    QCOMPARE(panel->mChaves->recordCount(), 2);
    QCOMPARE(panel->mChavesEstr->recordCount(), 1);
    QCOMPARE(panel->mChavesEstr->asString(u"nome"), QStringLiteral("fk_customer"));
    QCOMPARE(panel->mChavesEstr->asString(u"delete_tipo"), QStringLiteral("CASCADE"));
    // The definition page is not the one shown: its pane holds the text.
    const QString ddl = panel->TabSheet8->text();
    QVERIFY2(ddl.startsWith(QStringLiteral("CREATE TABLE `invoice`")), qPrintable(ddl));
    QVERIFY(panel->findChild<QToolButton *>(QStringLiteral("ToolButton8"))->isEnabled());
    // The grids show the lists' visible fields: ten columns, comment at most 400 wide.
    QCOMPARE(panel->GridCamposTabela->model()->columnCount(), 12);
    QVERIFY(panel->GridCamposTabela->isColumnHidden(10));
    QVERIFY(panel->GridCamposTabela->checkBoxColumn(6).has_value());

    // Triggering the menu item hides the panel as well and sets the button and item back.
    m_lists->MenuItem42->trigger();
    QVERIFY(panel->isHidden());
    QVERIFY(!m_lists->btVerOcultProp->isChecked());
    QVERIFY(!m_lists->MenuItem42->isChecked());
    QVERIFY(!m_lists->MenuItem42->font().bold());
    // Hiding closes each of the four lists and drops their fields, rather than only emptying their
    // rows.
    for (MemDataset *list : { panel->mCampos.get(), panel->mChaves.get(), panel->mChavesEstr.get(),
             panel->mValidadores.get() }) {
        QVERIFY(!list->isActive());
        QCOMPARE(list->fieldCount(), 0);
    }
    QVERIFY(panel->TabSheet8->text().isEmpty());
    QVERIFY(!panel->findChild<QToolButton *>(QStringLiteral("ToolButton8"))->isEnabled());
}

void TestStructurePanels::viewPanelShowsColumnsAndDefinition()
{
    m_pages->setCurrentWidget(m_lists->AbaVisoes);
    // Same pattern as the table panel: choose the row, show the panel, and expect the columns and
    // definition, then expect all of it emptied when hidden.
    QVERIFY(m_lists->mVisoes->locate(u"nome_tabela", QStringLiteral("customer_names")));
    m_lists->btVerOcultPropVisoes->click();
    ViewStructurePanel *panel = m_lists->pgVisoesProp;
    QVERIFY(!panel->isHidden());
    QCOMPARE(columnNames(*panel->mCampVisoes), (QStringList { "id", "name" }));
    const QString ddl = panel->TabSheet2->text();
    QVERIFY2(ddl.contains(QStringLiteral("customer_names")), qPrintable(ddl));

    m_lists->btVerOcultPropVisoes->click();
    QVERIFY(panel->isHidden());
    QVERIFY(!panel->mCampVisoes->isActive());
    QCOMPARE(panel->mCampVisoes->fieldCount(), 0);
    QVERIFY(panel->TabSheet2->text().isEmpty());
}

void TestStructurePanels::selectingReadsTheStructureOncePerSelection_data()
{
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("reads");
    QTest::addColumn<int>("selected");

    // A range keeps the row chosen before it: the panel already shows that one.
    QTest::newRow("plain click") << int(Qt::NoModifier) << 1 << 0;
    // Worked: from row 2, a shift click on row 11 selects rows 2 to 11, ten rows, and must send no
    // SHOW CREATE TABLE.
    QTest::newRow("shift click over nine rows") << int(Qt::ShiftModifier) << 0 << 10;
    QTest::newRow("ctrl click") << int(Qt::ControlModifier) << 1 << 1;
}

void TestStructurePanels::selectingReadsTheStructureOncePerSelection()
{
    QFETCH(int, modifiers);
    QFETCH(int, reads);
    QFETCH(int, selected);

    DataGrid *grid = m_lists->GridTabelas;
    m_lists->btVerOcultProp->click();
    // A plain click puts the cursor on row 2 and the panel reads that table; its text is kept to
    // compare with later.
    clickRow(grid, 2);
    QCOMPARE(m_lists->mTabelas->recNo(), 2);
    const QString shown = m_lists->pgcPropTabela->TabSheet8->text();

    // Taken just before the second click, so the difference counts that click's reads alone.
    const qlonglong before = showCreateTableCount();
    clickRow(grid, 11, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(showCreateTableCount() - before, qlonglong(reads));
    QCOMPARE(grid->selectedRows().size(), selected);

    // The panel shows the current row's table.
    const QString current = m_lists->mTabelas->asString(u"nome_tabela");
    QVERIFY2(m_lists->pgcPropTabela->TabSheet8->text().contains(
                 QStringLiteral("CREATE TABLE `%1`").arg(current)),
        qPrintable(current));
    // When nothing was read, the text must still be row 2's exactly.
    if (reads == 0)
        QCOMPARE(m_lists->pgcPropTabela->TabSheet8->text(), shown);
    // Leaves a single plain selection on row 0 for the cases that follow.
    clickRow(grid, 0);
}

void TestStructurePanels::hiddenPanelReadsNothing()
{
    // init has hidden the panel: moving the cursor by clicks and by last() must read no structure
    // at all.
    const qlonglong before = showCreateTableCount();
    for (int row = 0; row < 8; ++row)
        clickRow(m_lists->GridTabelas, row);
    m_lists->mTabelas->last();
    QCOMPARE(showCreateTableCount(), before);
    QVERIFY(!m_lists->pgcPropTabela->mCampos->isActive());
}

void TestStructurePanels::refreshKeepsTheRowAndItsStructure()
{
    m_lists->btVerOcultProp->click();
    // part_07 has its own column c7, so the panel's column list after the reload shows which table
    // it holds.
    QVERIFY(m_lists->mTabelas->locate(u"nome_tabela", tableName(7)));
    const int row = m_lists->mTabelas->recNo();
    m_lists->btAtualizaTabelas->click();
    QCOMPARE(m_lists->mTabelas->recNo(), row);
    QVERIFY(!m_lists->mTabelas->controlsDisabled());
    QCOMPARE(columnNames(*m_lists->pgcPropTabela->mCampos), (QStringList { "id", "c7" }));
    QVERIFY(m_lists->pgcPropTabela->TabSheet8->text().contains(tableName(7)));
    QCOMPARE(m_lists->GridTabelas->currentIndex().row(), row);
}

void TestStructurePanels::popupRefreshReadsTheStructureAgain_data()
{
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QString>("popup");
    QTest::addColumn<QString>("item");
    QTest::newRow("columns") << "GridCamposTabela"
                             << "PopupCampos"
                             << "MenuItem241";
    QTest::newRow("keys") << "GridChaves"
                          << "PopupChaves"
                          << "MenuItem269";
    QTest::newRow("foreign keys") << "GridChavesEstr"
                                  << "PopupChavesEstr"
                                  << "MenuItem275";
}

void TestStructurePanels::popupRefreshReadsTheStructureAgain()
{
    QFETCH(QString, grid);
    QFETCH(QString, popup);
    QFETCH(QString, item);
    const DialogSeamTesting::Scope boxes;
    TableStructurePanel *panel = m_lists->pgcPropTabela;
    // Dropping first keeps CREATE from failing on a table left behind by an earlier aborted run.
    heldSession(*Conexao).executeDirect(QStringLiteral("DROP TABLE IF EXISTS grown"));
    heldSession(*Conexao).executeDirect(QStringLiteral("CREATE TABLE grown (id INT PRIMARY KEY)"));
    // Reloads so the new table is in the list for locate.
    m_lists->AtualizaTabelas();
    m_lists->btVerOcultProp->click();
    QVERIFY(m_lists->mTabelas->locate(u"nome_tabela", QStringLiteral("grown")));
    QCOMPARE(columnNames(*panel->mCampos), QStringList { "id" });

    // The grid's right click opens its own menu.
    auto *structureGrid = panel->findChild<DataGrid *>(grid);
    auto *menu = panel->findChild<QMenu *>(popup);
    QVERIFY(structureGrid && menu);
    // Emitting the signal stands in for a right click on the grid. QTRY_VERIFY runs the event loop
    // until the menu shows, or fails after its timeout.
    emit structureGrid->customContextMenuRequested(QPoint(5, 5));
    QTRY_VERIFY(menu->isVisible());
    menu->close();

    // The structure changes behind the panel; only the menu's refresh item is expected to pick
    // that up.
    heldSession(*Conexao).executeDirect(
        QStringLiteral("ALTER TABLE grown ADD COLUMN parent INT, ADD "
                       "CONSTRAINT fk_parent FOREIGN KEY (parent) "
                       "REFERENCES grown (id)"));
    QAction *refresh = menu->findChild<QAction *>(item);
    QVERIFY(refresh && refresh->isEnabled());
    refresh->trigger();
    QVERIFY(DialogSeamTesting::shown().isEmpty());
    QCOMPARE(columnNames(*panel->mCampos), (QStringList { "id", "parent" }));
    QVERIFY(panel->mChavesEstr->locate(u"nome", QStringLiteral("fk_parent")));
    QVERIFY(panel->TabSheet8->text().contains(u"fk_parent"));
    // Removes the table and reloads, so the list matches the fixture again.
    heldSession(*Conexao).executeDirect(QStringLiteral("DROP TABLE grown"));
    m_lists->AtualizaTabelas();
}

void TestStructurePanels::definitionPageSetsTheSharedDialect_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<SqlDialect>("dialect");
    QTest::newRow("postgresql") << "postgresql" << SqlDialect::PostgreSql;
    QTest::newRow("firebird") << "firebird" << SqlDialect::InterBase6;
    QTest::newRow("sqlite") << "sqlite" << SqlDialect::Standard;
    QTest::newRow("mysql") << "mysql" << SqlDialect::MySql;
}

void TestStructurePanels::definitionPageSetsTheSharedDialect()
{
    QFETCH(QString, family);
    QFETCH(SqlDialect, dialect);
    TableStructurePanel *panel = m_lists->pgcPropTabela;
    // Starts on another page, so that showing TabSheet8 is a real change of page.
    panel->setCurrentIndex(0);
    // TipoBanco is set only while the page changes and put back at once; the dialect chosen then
    // must stay, for example firebird giving InterBase6 and sqlite giving Standard.
    TipoBanco = family;
    panel->setCurrentWidget(panel->TabSheet8);
    TipoBanco = QStringLiteral("mysql");
    QCOMPARE(dm->SynSQLSyn1->dialect(), dialect);
    QVERIFY(dm->SynSQLSyn1->isEnabled());
    panel->setCurrentIndex(0);
}

void TestStructurePanels::savingWritesTheTextWithCrLf()
{
    m_lists->btVerOcultProp->click();
    QVERIFY(m_lists->mTabelas->locate(u"nome_tabela", QStringLiteral("customer")));
    m_pages->setCurrentWidget(m_lists->AbaVisoes);
    QVERIFY(m_lists->mVisoes->locate(u"nome_tabela", QStringLiteral("customer_names")));
    m_lists->btVerOcultPropVisoes->click();

    // The first name has no extension, and the file is read back with ".sql" added. The second
    // already ends in ".SQL" and is read as given.
    const QString first = m_folder.filePath(QStringLiteral("customer"));
    const QString second = m_folder.filePath(QStringLiteral("names.SQL"));
    const DialogSeamTesting::Scope scope;
    DialogSeamTesting::queueFileName(first);
    DialogSeamTesting::queueFileName(second);
    m_lists->pgcPropTabela->findChild<QToolButton *>(QStringLiteral("ToolButton8"))->click();
    m_lists->pgVisoesProp->findChild<QAction *>(QStringLiteral("MenuItem73"))->trigger();

    const auto shown = DialogSeamTesting::shown();
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown[0].caption, QStringLiteral("Save SQL script as"));
    // The filter uses the "name|patterns" form, with the three spellings of the extension.
    QCOMPARE(shown[0].filter, QStringLiteral("Script SQL|*.sql;*.SQL;*.Sql"));
    QCOMPARE(shown[0].defaultName, QStringLiteral("script.sql"));
    // The second save starts where the first wrote, with the name last chosen.
    QCOMPARE(shown[1].folder, m_folder.path());
    QCOMPARE(shown[1].defaultName, QStringLiteral("customer.sql"));

    QFile table(first + QStringLiteral(".sql"));
    QVERIFY(table.open(QIODevice::ReadOnly));
    const QByteArray written = table.readAll();
    const QStringList lines = SqlEditor::linesOf(m_lists->pgcPropTabela->TabSheet8->text());
    // The file must hold the pane's lines joined with CRLF, plus a final CRLF, in UTF-8.
    QCOMPARE(written, (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    QVERIFY(written.startsWith("CREATE TABLE `customer`"));
    // No doubled CR, and each LF belongs to a CRLF.
    QVERIFY(!written.contains("\r\r") && written.count('\n') == written.count("\r\n"));

    QFile view(second);
    QVERIFY(view.open(QIODevice::ReadOnly));
    QVERIFY(view.readAll().contains("customer_names"));
}

void TestStructurePanels::failedSaveShowsTheBoxAndKeepsTheFolder()
{
    m_lists->btVerOcultProp->click();
    DefinitionPane *pane = m_lists->pgcPropTabela->TabSheet8;
    QVERIFY(!pane->text().isEmpty());
    const DialogSeamTesting::Scope scope;
    // Queued in order: the first save writes good.sql. The second fails because the missing folder
    // does not exist, and the Ok answers its error box. The empty name ends the third dialog
    // without saving.
    DialogSeamTesting::queueFileName(m_folder.filePath(QStringLiteral("good.sql")));
    DialogSeamTesting::queueFileName(m_folder.filePath(QStringLiteral("missing/bad.sql")));
    DialogSeamTesting::queueButton(QMessageBox::Ok);
    DialogSeamTesting::queueFileName(QString());
    pane->saveClick();
    pane->saveClick();
    pane->saveClick();

    const auto shown = DialogSeamTesting::shown();
    // Four entries: three file dialogs plus the one error box, which comes third.
    QCOMPARE(shown.size(), 4);
    QCOMPARE(shown[2].kind, DialogSeamTesting::Kind::MessageBox);
    QCOMPARE(shown[2].caption, QStringLiteral("Error"));
    QCOMPARE(shown[2].icon, QMessageBox::Critical);
    QVERIFY2(
        shown[2].text.startsWith(QStringLiteral("Could not save the file.\r\n\r\nReason:\r\n")),
        qPrintable(shown[2].text));
    // The failed file's name is kept; the folder stays the last good one.
    QCOMPARE(shown[3].folder, m_folder.path());
    QCOMPARE(shown[3].defaultName, QStringLiteral("bad.sql"));
    QVERIFY(!pane->text().isEmpty());
}

void TestStructurePanels::nullsColumnIsACheckBoxWhereTheEngineSaysYesOrNo_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("checkBox");
    QTest::newRow("postgresql") << "postgresql" << true;
    QTest::newRow("sqlite") << "sqlite" << false;
    QTest::newRow("firebird") << "firebird" << false;
    QTest::newRow("mysql") << "mysql" << true;
}

// The column list's nulls column reads YES/NO under MariaDB/MySQL and PostgreSQL, where it
// shows as a check box; the other engines' lists carry no such column.
void TestStructurePanels::nullsColumnIsACheckBoxWhereTheEngineSaysYesOrNo()
{
    QFETCH(QString, family);
    QFETCH(bool, checkBox);
    TableStructurePanel *panel = m_lists->pgcPropTabela;
    // Binds the grid to the column list the case fills by hand.
    panel->GridCamposTabela->setDataset(panel->mCampos.get());
    // As a first connection finds it: no engine has set the column up yet.
    panel->GridCamposTabela->clearCheckBoxField(u"aceita_nulo"_qs);
    // Two columns, one YES and one NO, in a string field, the form the check box reads.
    panel->mCampos->copyFrom(
        { testColumn("nome_campo", FieldType::String), testColumn("tipo_campo", FieldType::String),
            testColumn("aceita_nulo", FieldType::String) },
        { Row { u"a"_qs, u"int4"_qs, u"YES"_qs }, Row { u"b"_qs, u"text"_qs, u"NO"_qs } });
    TipoBanco = family;
    // Sets up the grids under the chosen engine, then puts TipoBanco back for later cases.
    panel->ConfGridsTabela();
    TipoBanco = QStringLiteral("mysql");
    const std::optional<DataGrid::CheckBoxValues> shown
        = panel->GridCamposTabela->checkBoxColumn(2);
    // Empties the list before comparing, so a failing check does not leave these test rows in the
    // panel.
    panel->mCampos->clear();
    QCOMPARE(shown.has_value(), checkBox);
    if (checkBox)
        QCOMPARE(shown->checked, QVariant(u"YES"_qs));
}

QTEST_MAIN(TestStructurePanels)
#include "tst_structure_panels.moc"
