/*
 * Checks the pop-up menus of the object lists, the table structure grids and the saved connections
 * in the running main window that ProgramFixture starts. The expected items of each pop-up are
 * written as "|"-separated strings, and the test compares them item by item against the menus'
 * actions and the current language's texts. The enabled items are listed in actingItems, which
 * must match exactly. init starts the program or resumes one that cleanup kept for the language,
 * family and menu-button rows. Tests that need a server call openFixtureDatabase, which repoints
 * the shared Conexao and query objects, and must finish with closeFixtureDatabase.
 */
#include "core/LanguageTexts.h"
#include "core/uDados.h"
#include "app/uPrincipal.h"
#include "catalogue/ObjectListPages.h"
#include "data/TAbaDados.h"
#include "support/FixtureStep.h"
#include "support/Components.h"
#include "support/ProgramFixture.h"
#include "support/PdfText.h"
#include "support/PreviewExports.h"
#include "support/TestServer.h"

#include "platform/db/Connection.h"
#include "platform/db/MemDataset.h"
#include "platform/db/Query.h"
#include "platform/db/ScriptProcessor.h"
#include "platform/db/SqlText.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Dialogs.h"
#include "support/HeldSession.h"

#include <QAction>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The items of each list's pop-up, in order: "name=key" for an item, "-" for a separator,
// "name=key>A,B,-,C" for a sub-menu with fixed captions. The sub-menus' SQL words are not
// translated.
const char *const tablesMenu
    = "MenuItem39=nova_tabela|MenuItem237=novo_campo|MenuItem238=nova_chave|"
      "MenuItem239=novo_relac|mTabelaNovoGatilhoMDB=novo_gatilho>BEFORE INSERT,BEFORE UPDATE,"
      "BEFORE DELETE,-,AFTER INSERT,AFTER UPDATE,AFTER DELETE|-|MenuItem40=refrescar|"
      "MenuItem42=vo_propriedades|MenuItem41=mostrar_dados|-|MenuItem45=editar_opcoes|"
      "MenuItem43=excluir_tabelas|MenuItem44=excluir_dados|-|"
      "MenuItem49=script_para_editor>CREATE,DROP,-,SELECT,INSERT,UPDATE,DELETE|"
      "MenuItem50=script_para_area>CREATE,DROP,-,SELECT,INSERT,UPDATE,DELETE|-|"
      "MenuItem52=exportar|MenuItem248=imprimir|MenuItem199|MenuItem200=ajuda";
const char *const viewsMenu
    = "MenuItem120=nova_visao|-|MenuItem122=refrescar|MenuItem123=vo_propriedades|"
      "MenuItem124=mostrar_dados|-|MenuItem135=editar_visao|MenuItem126=excluir_visao|"
      "MenuItem127=renomear|MenuItem128=edit_coment|-|"
      "MenuItem130=script_para_editor>CREATE,DROP,-,SELECT|"
      "MenuItem138=script_para_area>CREATE,DROP,-,SELECT|-|MenuItem147=ajuda";
const char *const routinesMenu
    = "MenuItem136=nova_rotina|-|MenuItem143=refrescar|MenuItem144=vo_ddl|-|"
      "MenuItem150=editar_rotina|MenuItem149=excluir_rotinas|MenuItem151=renomear|"
      "MenuItem152=edit_coment|-|MenuItem154=script_para_editor>CREATE,DROP|"
      "MenuItem159=script_para_area>CREATE,DROP|-|MenuItem202=ajuda";
const char *const triggersMenu
    = "MenuItem145=novo_gatilho|-|MenuItem158=refrescar|MenuItem162=vo_ddl|-|"
      "MenuItem164=editar_gatilho|MenuItem165=excluir_gatilhos|MenuItem166=renomear|"
      "MenuItem167=edit_coment|-|MenuItem169=script_para_editor>CREATE,DROP|"
      "MenuItem172=script_para_area>CREATE,DROP";
const char *const eventsMenu
    = "MenuItem176=novo_evento|-|MenuItem178=refrescar|MenuItem179=vo_ddl|-|"
      "MenuItem182=editar_evento|MenuItem183=excluir_eventos|MenuItem184=renomear|"
      "MenuItem185=edit_coment|-|MenuItem187=script_para_editor>CREATE,DROP|"
      "MenuItem190=script_para_area>CREATE,DROP";
// The users pop-up has no sub-menus: new, refresh, edit and drop, split by separators.
const char *const usersMenu = "MenuItem181=novo_usuario|-|MenuItem194=refrescar|-|"
                              "MenuItem197=editar_usuario|MenuItem198=excluir_usuarios";
// The table structure grids' pop-ups, and the saved connections' one.
const char *const fieldsMenu = "MenuItem213=novo_campo|-|MenuItem241=refrescar|-|"
                               "MenuItem250=editar_campo|MenuItem251=excluir_campos";
const char *const keysMenu = "MenuItem252=nova_chave|-|MenuItem269=refrescar|-|"
                             "MenuItem271=editar_chave|MenuItem272=excluir_chaves";
const char *const foreignKeysMenu = "MenuItem273=novo_relac|-|MenuItem275=refrescar|-|"
                                    "MenuItem277=editar_relac|MenuItem278=excluir_relac";
// Only the order and captions of this pop-up are checked; onlyWorkingItemsAreEnabled does not walk
// PopupConexoes.
const char *const connectionsMenu
    = "MenuItem89=conectar|MenuItem205=at_conexoes|MenuItem234=exc_conexao|-|"
      "MenuItem175=reconectar|MenuItem203=desconectar|-|MenuItem204=abr_gerenc|"
      "MenuItem236=criar_nbanco";

// The items that act today: refresh and show/hide, show data, empty table, table options,
// new table, export and print of a table and of the list, the users' items, the structure
// grids' new, edit and drop items, the tables' drop, script and trigger template items, the
// new, edit, drop and script items of views, routines, triggers and events, the help items,
// the comment items of routines and events and the rename items of views, events, routines
// and triggers. Everything else waits for its window.
const QStringList actingItems { "MenuItem39", "MenuItem237", "MenuItem238", "MenuItem239",
    "MenuItem40", "MenuItem41", "MenuItem44", "MenuItem45", "MenuItem124", "MenuItem42",
    "MenuItem122", "MenuItem123", "MenuItem143", "MenuItem144", "MenuItem158", "MenuItem162",
    "MenuItem178", "MenuItem179", "MenuItem194", "MenuItem181", "MenuItem197", "MenuItem198",
    "MenuItem241", "MenuItem269", "MenuItem275", "MenuItem213", "MenuItem250", "MenuItem252",
    "MenuItem271", "MenuItem273", "MenuItem277", "MenuItem120", "MenuItem135", "MenuItem126",
    "MenuItem136", "MenuItem150", "MenuItem149", "MenuItem145", "MenuItem164", "MenuItem165",
    "MenuItem176", "MenuItem182", "MenuItem183", "MenuItem131", "MenuItem132", "MenuItem134",
    "MenuItem139", "MenuItem140", "MenuItem142", "MenuItem155", "MenuItem156", "MenuItem160",
    "MenuItem161", "MenuItem170", "MenuItem171", "MenuItem173", "MenuItem174", "MenuItem188",
    "MenuItem189", "MenuItem191", "MenuItem192", "MenuItem147", "MenuItem200", "MenuItem202",
    "MenuItem152", "MenuItem185", "MenuItem128", "MenuItem167", "MenuItem127", "MenuItem184",
    "MenuItem52", "MenuItem248", "MenuItem151", "MenuItem166", "MenuItem43", "MenuItem251",
    "MenuItem272", "MenuItem278", "MenuItem53", "MenuItem56", "MenuItem58", "MenuItem59",
    "MenuItem60", "MenuItem61", "MenuItem54", "MenuItem63", "MenuItem65", "MenuItem66",
    "MenuItem67", "MenuItem68", "MenuItem242", "MenuItem243", "MenuItem245", "MenuItem246",
    "MenuItem247", "NovoGatilhoTabela" };

// openFixtureDatabase drops and recreates this database each time it runs, and cleanupTestCase
// drops it at the end.
const QString fixtureDatabase = QStringLiteral("vexa_list_menus");

} // namespace

// The pop-up menus of the six object lists and their menu buttons, in the running main
// window.
class TestObjectListMenus : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void cleanupTestCase();

    void itemsInOrderCaptionedInEveryLanguage_data();
    void itemsInOrderCaptionedInEveryLanguage();
    void itemsShownByEngineFamily_data();
    void itemsShownByEngineFamily();
    void onlyWorkingItemsAreEnabled();
    void menuButtonBodyOpensItsMenu_data();
    void menuButtonBodyOpensItsMenu();
    void refreshItemsReloadTheirLists_data();
    void refreshItemsReloadTheirLists();
    void printedTableListCarriesDatabaseAndServer();
    void doubleClickOnATableShowsItsData();

private:
    QMenu *menu(const QString &name) const { return component<QMenu>(m_window.get(), name); }
    // Opens the menu as a right click does and closes it again; the family decides on opening.
    void openAndClose(QMenu *popup)
    {
        // QTRY_VERIFY waits until the menu is really visible, so whatever the menu does on showing
        // has run before it is closed.
        popup->popup(QPoint(10, 10));
        QTRY_VERIFY(popup->isVisible());
        popup->close();
    }

    // A fresh fixture database holding one table, with the main window's shared connection
    // opened on it as a connect leaves it.
    void openFixtureDatabase(const QString &table)
    {
        // A separate server connection creates the database, so Conexao can be replaced afterwards
        // by one opened on it.
        const auto server = TestServer::connect();
        const QString db = quoteIdentifier(fixtureDatabase);
        heldSession(*server).executeDirect(u"DROP DATABASE IF EXISTS "_qs + db);
        heldSession(*server).executeDirect(u"CREATE DATABASE "_qs + db);
        heldSession(*server).executeDirect(
            u"CREATE TABLE "_qs + db + u'.' + quoteIdentifier(table) + u" (id INT)"_qs);
        // Replaces the shared connection and repoints both query objects at it; TipoBanco gives
        // the family the menus use when they open.
        Conexao = TestServer::connect(fixtureDatabase);
        qrMetadados->setConnection(Conexao.get());
        qrAuxiliar->setConnection(Conexao.get());
        TipoBanco = QStringLiteral("mysql");
    }
    void closeFixtureDatabase()
    {
        // Detaches the queries before Conexao is reassigned, because assigning a new unique_ptr
        // destroys the connection they still point to.
        qrMetadados->setConnection(nullptr);
        qrAuxiliar->setConnection(nullptr);
        Conexao = std::make_unique<Connection>();
        // The script processor is pointed at the new unconnected connection rather than the
        // destroyed one.
        ProcessadorScript->setConnection(Conexao.get());
    }

    void closeProgram()
    {
        // The window goes before the fixture tears down the program state it was built on.
        m_window.reset();
        m_program.tearDown();
    }

    ProgramFixture m_program;
    std::unique_ptr<TfrmInicial> m_window;
};

void TestObjectListMenus::init()
{
    // A previous row kept the program running, so this row reuses its window instead of starting
    // again.
    if (m_program.resumeKeptProgram())
        return;
    closeProgram();
    m_program.setUp();
    FIXTURE_STEP(ProgramFixture::startProgram(m_window));
}

void TestObjectListMenus::cleanup()
{
    // Cleared after every test so a family set by one row does not carry into the next.
    TipoBanco.clear();
    // Each of these rows sets the language, engine family or page it checks, so one start
    // serves them all; a refresh reloads the lists from a changed server and starts afresh.
    if (m_program.keepForNextRow({ "itemsInOrderCaptionedInEveryLanguage",
            "itemsShownByEngineFamily", "menuButtonBodyOpensItsMenu" }))
        return;
    closeProgram();
    // Disconnects a shared connection still left open, for example by a test that failed before
    // closeFixtureDatabase.
    if (Conexao && Conexao->isConnected())
        heldSession(*Conexao).disconnect();
}

void TestObjectListMenus::cleanupTestCase()
{
    closeProgram();
    // Only touches the server when one is available, since the tests that need it skip otherwise.
    if (TestServer::available())
        heldSession(*TestServer::connect())
            .executeDirect(u"DROP DATABASE IF EXISTS "_qs + quoteIdentifier(fixtureDatabase));
}

void TestObjectListMenus::itemsInOrderCaptionedInEveryLanguage_data()
{
    QTest::addColumn<QString>("savedName");
    // One row per language, named by its file name and carrying its saved name.
    for (const Language &language : languages())
        QTest::newRow(language.fileName) << QString::fromLatin1(language.savedName);
}

void TestObjectListMenus::itemsInOrderCaptionedInEveryLanguage()
{
    QFETCH(QString, savedName);
    const Language *language = languageBySavedName(savedName);
    QVERIFY(language);
    // Loads the language, then TraduzInterface re-captions the running window, so each row checks
    // the captions of its own language.
    QVERIFY(loadLanguage(*language));
    TraduzInterface(m_window.get());

    const std::pair<const char *, const char *> popups[] = {
        { "PopupTabelas", tablesMenu },
        { "PopupVisoes", viewsMenu },
        { "PopupRotinas", routinesMenu },
        { "PopupGatilhos", triggersMenu },
        { "PopupEventos", eventsMenu },
        { "PopupUsuarios", usersMenu },
        { "PopupCampos", fieldsMenu },
        { "PopupChaves", keysMenu },
        { "PopupChavesEstr", foreignKeysMenu },
        { "PopupConexoes", connectionsMenu },
    };
    for (const auto &[popup, items] : popups) {
        // Splitting on "|" gives one entry per action. For example, usersMenu gives six entries:
        // "MenuItem181=novo_usuario", "-", "MenuItem194=refrescar", "-",
        // "MenuItem197=editar_usuario" and "MenuItem198=excluir_usuarios".
        const QStringList expected = QString::fromLatin1(items).split(u'|');
        const QList<QAction *> actions = menu(QString::fromLatin1(popup))->actions();
        QCOMPARE(actions.size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i) {
            const QString &entry = expected[i];
            QAction *action = actions[i];
            // An entry without "=", such as MenuItem199 in tablesMenu, stands for a separator that
            // is checked by object name; a plain "-" is an unnamed one.
            if (entry == u"-" || !entry.contains(u'=')) {
                QVERIFY2(action->isSeparator(), qPrintable(entry));
                if (entry != u"-")
                    QCOMPARE(action->objectName(), entry);
                continue;
            }
            const QString name = entry.section(u'=', 0, 0);
            // For "MenuItem49=script_para_editor>CREATE,DROP,-,SELECT,INSERT,UPDATE,DELETE", name
            // becomes MenuItem49 and key becomes script_para_editor.
            const QString key = entry.section(u'=', 1).section(u'>', 0, 0);
            const QString objectName
                = action->menu() ? action->menu()->objectName() : action->objectName();
            QCOMPARE(objectName, name);
            QVERIFY2(!action->text().trimmed().isEmpty(), qPrintable(name));
            QCOMPARE(action->text(), textOf(key));
            if (!entry.contains(u'>')) {
                QVERIFY2(!action->menu(), qPrintable(name));
                continue;
            }
            QVERIFY2(action->menu(), qPrintable(name));
            QStringList subItems;
            for (const QAction *sub : action->menu()->actions())
                subItems << (sub->isSeparator() ? QStringLiteral("-") : sub->text());
            // Sub-menu captions are compared as fixed, untranslated words, with separators written
            // as "-".
            QCOMPARE(subItems, entry.section(u'>', 1).split(u','));
        }
    }
}

void TestObjectListMenus::itemsShownByEngineFamily_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("exportShown");
    QTest::addColumn<bool>("commentShown");
    // Export items are shown for mysql and postgresql; comment items are shown for postgresql and
    // firebird.
    QTest::newRow("mysql") << "mysql" << true << false;
    QTest::newRow("postgresql") << "postgresql" << true << true;
    QTest::newRow("firebird") << "firebird" << false << true;
    QTest::newRow("sqlite") << "sqlite" << false << false;
}

void TestObjectListMenus::itemsShownByEngineFamily()
{
    QFETCH(QString, family);
    QFETCH(bool, exportShown);
    QFETCH(bool, commentShown);
    // Start from the opposite of what the family gets, so every item must be set on opening.
    TipoBanco = family == u"mysql" ? QStringLiteral("firebird") : QStringLiteral("mysql");
    // Opening the three pop-ups lets each one set the items it holds: MenuItem52 and MenuItem199
    // in the tables pop-up, MenuItem128 in the views pop-up and MenuItem167 in the triggers
    // pop-up.
    for (const char *name : { "PopupTabelas", "PopupVisoes", "PopupGatilhos" })
        openAndClose(menu(QString::fromLatin1(name)));

    TipoBanco = family;
    for (const char *name : { "PopupTabelas", "PopupVisoes", "PopupGatilhos" })
        openAndClose(menu(QString::fromLatin1(name)));
    auto shown = [this](const char *name) {
        return m_window->findChild<QAction *>(QString::fromLatin1(name))->isVisible();
    };
    QCOMPARE(shown("MenuItem52"), exportShown);
    QCOMPARE(shown("MenuItem199"), exportShown);
    QCOMPARE(shown("MenuItem128"), commentShown);
    QCOMPARE(shown("MenuItem167"), commentShown);
    // Nothing else depends on the family.
    QVERIFY(shown("MenuItem200") && shown("MenuItem248") && shown("MenuItem127")
        && shown("MenuItem166"));
}

void TestObjectListMenus::onlyWorkingItemsAreEnabled()
{
    TipoBanco = QStringLiteral("mysql");
    QStringList triggerItems;
    // The first item of the trigger sub-menu is named NovoGatilhoTabela rather than MenuItem…,
    // which is why that name is allowed below.
    for (const QAction *item : menu(u"mTabelaNovoGatilhoMDB"_qs)->actions())
        triggerItems << (item->isSeparator() ? u"-"_qs : item->objectName());
    QCOMPARE(triggerItems,
        QStringList({ "NovoGatilhoTabela", "MenuItem242", "MenuItem243", "-", "MenuItem245",
            "MenuItem246", "MenuItem247" }));
    for (const char *popup : { "PopupTabelas", "PopupVisoes", "PopupRotinas", "PopupGatilhos",
             "PopupEventos", "PopupUsuarios", "PopupCampos", "PopupChaves", "PopupChavesEstr" }) {
        // Walks each pop-up breadth-first: a sub-menu's actions are appended to pending, so nested
        // items are checked, while the action that holds the sub-menu is not.
        QList<QAction *> pending = menu(QString::fromLatin1(popup))->actions();
        while (!pending.isEmpty()) {
            QAction *action = pending.takeFirst();
            if (action->isSeparator())
                continue;
            if (action->menu()) {
                pending += action->menu()->actions();
                continue;
            }
            const QString name = action->objectName();
            QVERIFY2(name.startsWith(u"MenuItem") || name == u"NovoGatilhoTabela",
                qPrintable(action->text()));
            // Checks both directions: each item in actingItems must be enabled, and each item not
            // in it must be disabled.
            QVERIFY2(action->isEnabled() == actingItems.contains(name), qPrintable(name));
        }
    }
}

void TestObjectListMenus::menuButtonBodyOpensItsMenu_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("popup");
    QTest::newRow("tables") << "btMenuTabelas"
                            << "PopupTabelas";
    QTest::newRow("views") << "btMenuVisoes"
                           << "PopupVisoes";
    QTest::newRow("routines") << "btMenuRotinas"
                              << "PopupRotinas";
    QTest::newRow("triggers") << "btMenuGatilhos"
                              << "PopupGatilhos";
    QTest::newRow("events") << "btMenuEventos"
                            << "PopupEventos";
    QTest::newRow("users") << "btMenuUsuarios"
                           << "PopupUsuarios";
}

void TestObjectListMenus::menuButtonBodyOpensItsMenu()
{
    QFETCH(QString, button);
    QFETCH(QString, popup);
    auto *menuButton = m_window->findChild<QToolButton *>(button);
    QVERIFY(menuButton);
    // The button must carry this pop-up as its menu.
    QCOMPARE(menuButton->menu(), menu(popup));
    // The button's page must be on screen for the button to take a click.
    auto *pages = m_window->PageControl1;
    // Makes the tab that contains the button visible and current.
    for (int page = 0; page < pages->count(); ++page) {
        if (pages->widget(page)->isAncestorOf(menuButton)) {
            pages->setTabVisible(page, true);
            pages->setCurrentIndex(page);
        }
    }
    // Wide enough for every button of the tool bar, none folded into its extension.
    m_window->resize(2400, 900);
    QTRY_VERIFY(menuButton->isVisible());

    QWidget *opened = nullptr;
    // The zero-delay timer captures whatever pop-up is active when the event loop next runs, and
    // closes it so the test can carry on.
    QTimer::singleShot(0, this, [&opened] {
        opened = QApplication::activePopupWidget();
        if (opened)
            opened->close();
    });
    // The body, not the arrow at the right edge.
    QTest::mouseClick(menuButton, Qt::LeftButton, {}, QPoint(8, menuButton->height() / 2));
    QTRY_VERIFY(opened != nullptr);
    // The pop-up that opened must be this row's menu.
    QCOMPARE(opened, static_cast<QWidget *>(menu(popup)));
}

void TestObjectListMenus::refreshItemsReloadTheirLists_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("created");
    QTest::newRow("tables") << "MenuItem40"
                            << "mTabelas"
                            << "CREATE TABLE late_table (id INT)"
                            << "late_table";
    QTest::newRow("views") << "MenuItem122"
                           << "mVisoes"
                           << "CREATE VIEW late_view AS SELECT 1 AS one"
                           << "late_view";
    QTest::newRow("routines") << "MenuItem143"
                              << "mRotinas"
                              << "CREATE PROCEDURE late_routine() SELECT 1"
                              << "late_routine";
    // The trigger statement needs the table "base" that openFixtureDatabase creates.
    QTest::newRow("triggers")
        << "MenuItem158"
        << "mGatilhos"
        << "CREATE TRIGGER late_trigger BEFORE INSERT ON base FOR EACH ROW SET NEW.id = 1"
        << "late_trigger";
    QTest::newRow("events") << "MenuItem178"
                            << "mEventos"
                            << "CREATE EVENT late_event ON SCHEDULE EVERY 1 DAY DISABLE DO "
                               "SELECT 1"
                            << "late_event";
}

void TestObjectListMenus::refreshItemsReloadTheirLists()
{
    REQUIRE_TEST_SERVER();
    QFETCH(QString, item);
    QFETCH(QString, list);
    QFETCH(QString, statement);
    QFETCH(QString, created);
    openFixtureDatabase(u"base"_qs);
    VersaoDoServidor.clear();

    ObjectListPages *lists = m_window->objectLists;
    MemDataset *rows = nullptr;
    // Picks the list's dataset by object name from among the five object lists.
    for (MemDataset *candidate : { lists->mTabelas.get(), lists->mVisoes.get(),
             lists->mRotinas.get(), lists->mGatilhos.get(), lists->mEventos.get() }) {
        if (candidate->objectName() == list)
            rows = candidate;
    }
    QVERIFY(rows);
    // The first refresh loads the list before the object exists; no dialog may appear.
    m_window->findChild<QAction *>(item)->trigger();
    QVERIFY(DialogSeamTesting::shown().isEmpty());
    // Scans column 0 of each record for the name.
    auto holds = [rows](const QString &name) {
        for (int row = 0; row < rows->recordCount(); ++row) {
            if (rows->valueAt(row, 0).toString() == name)
                return true;
        }
        return false;
    };
    QVERIFY(!holds(created));

    // The object is created through another connection on the fixture database, so the second
    // refresh must fetch it from the server.
    heldSession(*TestServer::connect(fixtureDatabase)).executeDirect(statement);
    m_window->findChild<QAction *>(item)->trigger();
    QVERIFY(DialogSeamTesting::shown().isEmpty());
    QVERIFY2(holds(created), qPrintable(list));

    closeFixtureDatabase();
}

void TestObjectListMenus::printedTableListCarriesDatabaseAndServer()
{
    REQUIRE_TEST_SERVER();
    openFixtureDatabase(u"printed_table"_qs);
    // Refreshes the tables list so it holds printed_table before printing.
    m_window->findChild<QAction *>(u"MenuItem40"_qs)->trigger();
    // A known server caption that the printed header must carry next to the database name.
    m_window->lbServidor->setText(u"127.0.0.1@Test server"_qs);

    QTemporaryDir folder;
    const QString pdf = folder.filePath(u"tables.pdf"_qs);
    // The print item is run inside exportFromPreview, which is given the PDF export name and the
    // target path; the PDF's text is then searched.
    exportFromPreview(u"previewExportPdf"_qs, pdf,
        [this] { m_window->findChild<QAction *>(u"MenuItem248"_qs)->trigger(); });
    const QString printed = pdfText(pdf);
    QVERIFY2(
        printed.contains(fixtureDatabase + u" ::: 127.0.0.1@Test server"_qs), qPrintable(printed));
    QVERIFY2(printed.contains(u"printed_table"_qs), qPrintable(printed));

    closeFixtureDatabase();
}

void TestObjectListMenus::doubleClickOnATableShowsItsData()
{
    REQUIRE_TEST_SERVER();
    openFixtureDatabase(u"first_table"_qs);
    // Adds a second table with two rows, so after the refresh the list holds first_table and
    // second_table, and the data shown can be counted.
    heldSession(*Conexao).executeDirect(u"CREATE TABLE second_table (id INT)"_qs);
    heldSession(*Conexao).executeDirect(u"INSERT INTO second_table VALUES (7), (8)"_qs);
    m_window->findChild<QAction *>(u"MenuItem40"_qs)->trigger();
    ObjectListPages *lists = m_window->objectLists;
    QCOMPARE(lists->mTabelas->recordCount(), 2);

    DataGrid *grid = lists->GridTabelas;
    const QModelIndex second = grid->model()->index(1, 0);
    // Making row 1 current moves the tables dataset to second_table, which nome_tabela confirms.
    grid->setCurrentIndex(second);
    QCOMPARE(lists->mTabelas->asString(u"nome_tabela"), u"second_table"_qs);
    // The signal is emitted directly, as a double-click on the second row would emit it.
    emit grid->doubleClicked(second);

    auto *dataTab = static_cast<TAbaDados *>(lists->dataTab());
    // The data tab becomes current with second_table chosen and its dataset open on the table's
    // two rows.
    QCOMPARE(m_window->PageControl1->currentWidget(), dataTab);
    QCOMPARE(dataTab->cbTabelas->currentText(), u"second_table"_qs);
    QVERIFY(dataTab->tbDados->isActive());
    QCOMPARE(dataTab->tbDados->recordCount(), 2);
    QVERIFY(DialogSeamTesting::shown().isEmpty());

    closeFixtureDatabase();
}

QTEST_MAIN(TestObjectListMenus)
#include "tst_object_list_menus.moc"
