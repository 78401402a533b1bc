/*
 * Checks, against a live test server, how the data tab is reset when the catalogue's table or view
 * list is refreshed or its open table is closed, and how names that need quoting travel from the
 * lists into its box. initTestCase builds four scratch databases and sets the globals TipoBanco,
 * VersaoDoServidor and Traducoes before any test runs, and cleanupTestCase drops the databases.
 * Server-backed tests first set the global Conexao and qrMetadados. They then build a QTabWidget
 * that owns a TAbaDados and an ObjectListPages, and reset those globals only after an inner block
 * has destroyed the widgets.
 */
#include "core/LanguageTexts.h"
#include "core/uDados.h"
#include "catalogue/ObjectListPages.h"
#include "catalogue/uMetadadosMariaDB.h"
#include "data/TAbaDados.h"
#include "platform/db/Connection.h"
#include "platform/db/MemDataset.h"
#include "platform/db/Query.h"
#include "platform/db/SqlText.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TextLookup.h"
#include "support/TestServer.h"
#include "support/HeldSession.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

namespace {

// One database per list shape: tables and views, views only, none, and names needing quotes; each
// run drops and recreates all four.
const QString tablesAndViews = QStringLiteral("vexa_data_tab_tables_views");
const QString viewsOnly = QStringLiteral("vexa_data_tab_views_only");
const QString nothing = QStringLiteral("vexa_data_tab_empty");
const QString oddNames = QStringLiteral("vexa_data_tab_odd_names");

// Tables whose names hold what a quoted name list must carry through: each holds one row
// with its own name, so an open table shows which one the grid reads.
const QStringList oddTables = { QStringLiteral("say \"hi\""), QStringLiteral("it's"),
    QStringLiteral("back`tick"), QStringLiteral("semi;colon"), QStringLiteral("com,ma"),
    QStringLiteral("back\\slash"), QStringLiteral("blank name"), QStringLiteral("line\nbreak") };
// A view whose name holds a double quote and a comma, checked apart from the tables because it
// must land after them in the box.
const QStringList oddViews = { QStringLiteral("view \"a,b\"") };

// Returns the combo's item texts in order, so a whole box can be compared in one QCOMPARE.
QStringList boxItems(const QComboBox &box)
{
    QStringList items;
    for (int i = 0; i < box.count(); ++i)
        items << box.itemText(i);
    return items;
}

} // namespace

class TestDataTabReset : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void listRefreshResetsTheDataTab_data();
    void listRefreshResetsTheDataTab();
    void closingTheTableDisablesTheTabAndReleasesThePanels();
    void enterInAListFilterBoxDoesNothingWithoutATable();
    void listRefreshAsksBeforeDroppingPendingEdits_data();
    void listRefreshAsksBeforeDroppingPendingEdits();
    void oddNamesLoadIntoTheBoxAndOpen_data();
    void oddNamesLoadIntoTheBoxAndOpen();

private:
    // Connection with no default database, used only to create and drop the test databases;
    // cleanupTestCase checks it first, so a run that never connected drops nothing.
    std::unique_ptr<Connection> m_admin;
};

void TestDataTabReset::initTestCase()
{
    REQUIRE_TEST_SERVER();
    m_admin = TestServer::connect();
    for (const QString &database : { tablesAndViews, viewsOnly, nothing, oddNames }) {
        // Dropping first keeps leftovers of an earlier aborted run from making CREATE DATABASE
        // fail.
        heldSession(*m_admin).executeDirect(QStringLiteral("DROP DATABASE IF EXISTS ") + database);
        heldSession(*m_admin).executeDirect(QStringLiteral("CREATE DATABASE ") + database);
    }
    for (const QString &table : oddTables) {
        // quoteIdentifier turns names with quotes, backticks, semicolons or a newline into one
        // identifier; the database name needs no quoting.
        const QString name = oddNames + u'.' + quoteIdentifier(table);
        heldSession(*m_admin).executeDirect(
            QStringLiteral("CREATE TABLE %1 (name VARCHAR(40))").arg(name));
        // Each table stores its own name as a quoted literal in its one row, so the value read
        // back tells which table the grid opened.
        heldSession(*m_admin).executeDirect(
            QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(name, quoteLiteral(table)));
    }
    for (const QString &view : oddViews) {
        // The view selects its own name into a column called name, so it is checked the same way
        // as the tables.
        heldSession(*m_admin).executeDirect(
            QStringLiteral("CREATE VIEW %1.%2 AS SELECT %3 AS name")
                .arg(oddNames, quoteIdentifier(view), quoteLiteral(view)));
    }
    // The expected box for this database is customers, order lines, big_customers; `order lines`
    // needs backticks for its space.
    const QStringList statements = {
        QStringLiteral("CREATE TABLE %1.customers (id INT)").arg(tablesAndViews),
        QStringLiteral("CREATE TABLE %1.`order lines` (id INT)").arg(tablesAndViews),
        QStringLiteral("CREATE VIEW %1.big_customers AS SELECT 1 AS one").arg(tablesAndViews),
        QStringLiteral("CREATE VIEW %1.only_view AS SELECT 1 AS one").arg(viewsOnly),
    };
    for (const QString &statement : statements)
        heldSession(*m_admin).executeDirect(statement);

    TipoBanco = QStringLiteral("mysql");
    VersaoDoServidor = QStringLiteral("mariadb.org binary distribution - 10.11.6-MariaDB");
    Traducoes = std::make_unique<LanguageTexts>();
    // Only the total-rows text is loaded, which the reset test expects back in LabelLT.
    Traducoes->setText(u"total_de_reg=Total rows:");
}

void TestDataTabReset::cleanupTestCase()
{
    // Traducoes is released even when no server connection was made.
    Traducoes.reset();
    if (m_admin) {
        for (const QString &database : { tablesAndViews, viewsOnly, nothing, oddNames })
            heldSession(*m_admin).executeDirect(
                QStringLiteral("DROP DATABASE IF EXISTS ") + database);
    }
}

void TestDataTabReset::listRefreshResetsTheDataTab_data()
{
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("tables");
    QTest::addColumn<QStringList>("views");

    const QStringList tables { "customers", "order lines" };
    const QStringList views { "big_customers" };
    // Either refresh button must rebuild the whole box, tables first and then views, whichever
    // list it refreshes.
    QTest::newRow("tables refresh") << tablesAndViews << "btAtualizaTabelas" << tables << views;
    QTest::newRow("views refresh") << tablesAndViews << "btAtualizaVisoes" << tables << views;
    // With no tables the view starts the box at index 0, and UltimoIndiceTabela must become 0 - 1
    // = -1.
    QTest::newRow("no table: the views start the box")
        << viewsOnly << "btAtualizaTabelas" << QStringList {} << QStringList { "only_view" };
    QTest::newRow("empty database")
        << nothing << "btAtualizaVisoes" << QStringList {} << QStringList {};
}

void TestDataTabReset::listRefreshResetsTheDataTab()
{
    QFETCH(QString, database);
    QFETCH(QString, button);
    QFETCH(QStringList, tables);
    QFETCH(QStringList, views);

    // Set before the widgets are built and reset only after the block below has destroyed them.
    Conexao = TestServer::connect(database);
    qrMetadados = std::make_unique<Query>(Conexao.get());
    qrMetadados->setReadOnly(true);
    {
        QTabWidget pages;
        auto *tab = new TAbaDados(&pages);
        // Both widgets are parented to pages, so the block's end deletes them while the globals
        // still exist.
        auto *lists = new ObjectListPages(&pages, tab, &pages);
        pages.addTab(tab, QStringLiteral("data"));
        // Both lists are loaded once before stale state is staged over them.
        lists->AtualizaTabelas();
        lists->AtualizaVisoes();

        // A table is open and filtered, with its side panel showing.
        tab->cbTabelas->addItems({ QStringLiteral("stale"), QStringLiteral("entries") });
        // Extra box entries and an index of 7 stand for state left by an earlier list, which the
        // refresh must overwrite.
        tab->UltimoIndiceTabela = 7;
        tab->tbDados->setConnection(Conexao.get());
        tab->tbDados->setSql(QStringLiteral("SELECT 1 AS a UNION SELECT 2"));
        tab->tbDados->open();
        tab->tbDados->setFilter(QStringLiteral("a = 2"));
        tab->edFiltrar->setEnabled(true);
        tab->edFiltrar->setText(QStringLiteral("a > 0"));
        tab->btAplicaFiltro->setEnabled(true);
        tab->btCampoMemo->setEnabled(true);
        tab->btCampoMemo->setChecked(true);
        tab->LabelLT->setText(QStringLiteral("something else"));
        tab->lbLinhasTotal->setText(QStringLiteral("000002"));

        // Starts true, so a reset that never reaches afterClose also fails the check below.
        bool columnHandlerWhileClosing = true;
        // Records whether GridDadosOnColEnter was attached while the query closed: the reset must
        // detach it for the close and reattach it afterwards.
        tab->tbDados->afterClose
            = [&](Dataset &) { columnHandlerWhileClosing = bool(tab->GridDadosOnColEnter); };

        pages.findChild<QToolButton *>(button)->click();

        QCOMPARE(boxItems(*tab->cbTabelas), tables + views);
        // Worked value: two tables give 1, the last table's index; no tables give -1.
        QCOMPARE(tab->UltimoIndiceTabela, int(tables.size()) - 1);
        QCOMPARE(tab->LabelLT->text(), QStringLiteral("Total rows:"));
        // The count is zero-padded to six digits, matching the staged "000002".
        QCOMPARE(tab->lbLinhasTotal->text(), QStringLiteral("000000"));
        QVERIFY(tab->edFiltrar->text().isEmpty());
        QVERIFY(!tab->tbDados->isActive());
        QVERIFY(tab->tbDados->filter().isEmpty());
        QVERIFY(!tab->btAplicaFiltro->isEnabled());
        QVERIFY(!tab->edFiltrar->isEnabled());
        QVERIFY(!tab->btCampoMemo->isChecked());
        QVERIFY2(!columnHandlerWhileClosing, "the column handler ran while the tab was reset");
        QVERIFY(tab->GridDadosOnColEnter);
    }
    qrMetadados.reset();
    Conexao.reset();
}

void TestDataTabReset::closingTheTableDisablesTheTabAndReleasesThePanels()
{
    // Built with no parent and no connection; the after-close handler is called directly, as if a
    // table had just closed.
    TAbaDados tab;
    const QList<QWidget *> controls = { tab.edFiltrar, tab.btAplicaFiltro, tab.btRemoveFiltro,
        tab.btAtualizaGridDados, tab.btNovoGridDados, tab.btEditarGridDados, tab.btSalvarGridDados,
        tab.btCancelarGridDados, tab.btExcluirGridDados, tab.btCampoImagem, tab.btCampoMemo,
        tab.btCommitGridDados, tab.btRollbackGridDados, tab.btOrdemAsc, tab.btOrdemDesc,
        tab.btFechaConsulta };
    for (QWidget *control : controls)
        control->setEnabled(true);
    tab.btCampoImagem->setChecked(true);
    int imagePanelToggles = 0;
    connect(tab.btCampoImagem, &QToolButton::toggled, this, [&] { ++imagePanelToggles; });
    tab.GridDados->setMultiSelect(true);

    tab.DepoisDeFecharTabelaDados();

    for (QWidget *control : controls)
        QVERIFY2(!control->isEnabled(), qPrintable(control->objectName()));
    QVERIFY(!tab.btCampoImagem->isChecked());
    // Exactly one toggled signal: unchecking the image button notifies its listeners once.
    QCOMPARE(imagePanelToggles, 1);
    QVERIFY(!tab.btCampoMemo->isChecked());
    QVERIFY(!tab.GridDados->isMultiSelect());
    // The paging controls are not the table's: they keep their state.
    QCOMPARE(tab.edLimiteReg->text(), QStringLiteral("100"));
    QCOMPARE(tab.edPaginaGridDados->text(), QStringLiteral("1"));
    QVERIFY(tab.cbLimitarRegistros->isChecked());
    QVERIFY(tab.PainelLimite->isEnabled());
}

void TestDataTabReset::enterInAListFilterBoxDoesNothingWithoutATable()
{
    // No connection and no open table, so the tab's apply button starts disabled.
    QTabWidget pages;
    auto *tab = new TAbaDados(&pages);
    auto *lists = new ObjectListPages(&pages, tab, &pages);
    int applied = 0;
    connect(tab->btAplicaFiltro, &QToolButton::clicked, this, [&] { ++applied; });

    // btAplicaFiltro is still disabled, so Return in a list's filter box must not count as an
    // apply.
    QTest::keyClick(lists->edFiltrar5, Qt::Key_Return);
    QCOMPARE(applied, 0);

    // With a table open the button is live, and Enter in a list's box applies the tab's
    // own filter.
    tab->btAplicaFiltro->setEnabled(true);
    tab->edFiltrar->setEnabled(true);
    // Keypad Enter in one list's box and Return in the tab's own box each count once, and the
    // letter A does not, giving 2.
    QTest::keyClick(lists->edFiltrar8, Qt::Key_Enter);
    QTest::keyClick(tab->edFiltrar, Qt::Key_Return);
    QTest::keyClick(lists->edFiltrar5, Qt::Key_A);
    QCOMPARE(applied, 2);
}

void TestDataTabReset::listRefreshAsksBeforeDroppingPendingEdits_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("refreshed");
    QTest::addColumn<bool>("editsKept");
    // Cancel keeps the query open with its edits; No lets the refresh close the query and drop
    // them.
    QTest::newRow("cancel stays") << int(QMessageBox::Cancel) << false << true;
    QTest::newRow("no discards") << int(QMessageBox::No) << true << false;
}

// A list refresh closes the data tab's query; its cached edits go only when the user says so.
void TestDataTabReset::listRefreshAsksBeforeDroppingPendingEdits()
{
    QFETCH(int, answer);
    QFETCH(bool, refreshed);
    QFETCH(bool, editsKept);

    Conexao = TestServer::connect(tablesAndViews);
    qrMetadados = std::make_unique<Query>(Conexao.get());
    qrMetadados->setReadOnly(true);
    {
        // While this scope lives, message boxes are recorded in shown() and answered from
        // queueButton.
        DialogSeamTesting::Scope dialogs;
        QTabWidget pages;
        auto *tab = new TAbaDados(&pages);
        auto *lists = new ObjectListPages(&pages, tab, &pages);
        pages.addTab(tab, QStringLiteral("data"));
        lists->AtualizaTabelas();

        tab->tbDados->setConnection(Conexao.get());
        tab->tbDados->setSql(QStringLiteral("SELECT id FROM customers"));
        tab->tbDados->open();
        // append, setValue and post leave the row cached rather than written, which updatesPending
        // confirms.
        tab->tbDados->append();
        tab->tbDados->setValue(u"id", 41);
        tab->tbDados->post();
        QVERIFY(tab->tbDados->updatesPending());

        DialogSeamTesting::queueButton(QMessageBox::StandardButton(answer));
        pages.findChild<QToolButton *>(QStringLiteral("btAtualizaTabelas"))->click();

        // The refresh asks exactly once, with the pending-data text, whichever answer is given.
        QCOMPARE(DialogSeamTesting::shown().size(), 1);
        QCOMPARE(DialogSeamTesting::shown().constFirst().text, lookupText(u"dados_pendentes"));
        // "refreshed" means the query was closed; "editsKept" means it is still open with the
        // cached row pending.
        QCOMPARE(!tab->tbDados->isActive(), refreshed);
        QCOMPARE(tab->tbDados->isActive() && tab->tbDados->updatesPending(), editsKept);
    }
    qrMetadados.reset();
    Conexao.reset();
}

void TestDataTabReset::oddNamesLoadIntoTheBoxAndOpen_data()
{
    QTest::addColumn<QString>("object");

    for (const QString &name : oddTables + oddViews)
        QTest::newRow(qPrintable(QString(name).replace(u'\n', u' '))) << name;
}

// The catalogue's name lists carry every name to the data tab's box as one entry, and the
// entry opens its own object.
void TestDataTabReset::oddNamesLoadIntoTheBoxAndOpen()
{
    QFETCH(QString, object);

    Conexao = TestServer::connect(oddNames);
    qrMetadados = std::make_unique<Query>(Conexao.get());
    qrMetadados->setReadOnly(true);
    // A second read-only query on the same connection, also reset before the connection.
    qrAuxiliar = std::make_unique<Query>(Conexao.get());
    qrAuxiliar->setReadOnly(true);
    {
        DialogSeamTesting::Scope dialogs;
        TAbaDados tab;
        MemDataset tables;
        MemDataset views;
        // Both lists are loaded before resetForLists, which refills cbTabelas with tables first
        // and then views.
        CarregaTabelas(QString(), nullptr, &tables);
        CarregaVisoes(QString(), nullptr, &views);
        tab.resetForLists();
        QCOMPARE(tab.cbTabelas->currentIndex(), -1); // nothing is open, so nothing shows

        QStringList shown = boxItems(*tab.cbTabelas);
        // UltimoIndiceTabela splits the box: with 8 tables it is 7, so mid(0, 8) gives the tables
        // and mid(8) gives the views.
        QStringList listedTables = shown.mid(0, tab.UltimoIndiceTabela + 1);
        QStringList listedViews = shown.mid(tab.UltimoIndiceTabela + 1);
        // Sorted because only which names appear is checked, not the server's listing order.
        listedTables.sort();
        listedViews.sort();
        QStringList expectedTables = oddTables;
        expectedTables.sort();
        QCOMPARE(listedTables, expectedTables);
        QCOMPARE(listedViews, oddViews);

        const int index = tab.cbTabelas->findText(object, Qt::MatchExactly);
        tab.cbTabelas->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, Qt's user-choice signal, so it is emitted by
        // hand to open the entry.
        emit tab.cbTabelas->activated(index);

        QVERIFY(DialogSeamTesting::shown().isEmpty());
        QVERIFY(tab.tbDados->isActive());
        // One row whose name equals the entry shows that the quoted name reached its own table.
        QCOMPARE(tab.tbDados->recordCount(), 1);
        QCOMPARE(tab.tbDados->value(u"name").toString(), object);
    }
    // Queries are released before the connection they were built on.
    qrAuxiliar.reset();
    qrMetadados.reset();
    Conexao.reset();
}

QTEST_MAIN(TestDataTabReset)
#include "tst_data_tab_reset.moc"
