/*
 * Drives the definition panes of the object list pages against a test server: initTestCase fills a
 * fixture database with a table, two routines, two triggers and two events, builds the pages in a
 * shown tab widget and loads the routine, trigger and event lists. Each test then presses a pane's
 * show/hide button, moves to rows of a list's dataset and checks the pane's text and its save,
 * select-all and copy controls. The pages and panes are shared by every test, so each test that
 * shows a pane hides it again before it ends. The last test builds a pane of its own to check text
 * set while it is still hidden.
 */
#include "core/LanguageTexts.h"
#include "core/uDados.h"
#include "catalogue/DefinitionPane.h"
#include "catalogue/ObjectListPages.h"
#include "data/TAbaDados.h"
#include "platform/db/Connection.h"
#include "platform/db/MemDataset.h"
#include "platform/db/Query.h"
#include "platform/editor/SqlEditor.h"
#include "support/ObjectListsDatabase.h"
#include "support/TestServer.h"
#include "support/HeldSession.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

namespace {

const QString fixtureDatabase = QStringLiteral("vexa_definition_panes");
// Longer than 70 columns and full of blanks and hyphens, so a wrapper that broke inside quotes
// would split it; the event test looks for it whole.
const QString longLiteral = QStringLiteral("a long text - with hyphens and blanks that runs well "
                                           "past the seventieth column of its line");

} // namespace

class TestDefinitionPanes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void showingLoadsTheCurrentDefinitionAndFollowsTheList_data();
    void showingLoadsTheCurrentDefinitionAndFollowsTheList();
    void eventTextIsWrappedOutsideQuotes();
    void copyFollowsTheSelection();
    void emptyListShowsNothingToSave();
    void otherEnginesSendNothing();
    void textSetBeforeTheFirstShowReachesTheEditor();

private:
    // Looks the pane up among the pages by object name; null when none has that name.
    DefinitionPane *pane(const QString &name) { return m_pages->findChild<DefinitionPane *>(name); }

    // Creates and drops the fixture database in initTestCase and cleanupTestCase.
    ObjectListsDatabase m_database { fixtureDatabase };
    // Owns the tab widget; the data tab and the list pages are created as its children and go with
    // it.
    std::unique_ptr<QTabWidget> m_pages;
    ObjectListPages *m_lists = nullptr;
};

void TestDefinitionPanes::initTestCase()
{
    REQUIRE_TEST_SERVER();
    m_database.create();
    // Two objects of each listed kind, so each list has a second row to move to after the first.
    for (const QString &statement :
        {
            QStringLiteral("CREATE TABLE item (id INT)"),
            QStringLiteral("CREATE FUNCTION f_one() RETURNS INT RETURN 1"),
            QStringLiteral("CREATE PROCEDURE p_two() SELECT 2"),
            QStringLiteral("CREATE TRIGGER t_before BEFORE INSERT ON item FOR EACH ROW SET @a = 1"),
            QStringLiteral("CREATE TRIGGER t_after AFTER INSERT ON item FOR EACH ROW SET @b = 2"),
            QStringLiteral("CREATE EVENT e_short ON SCHEDULE EVERY 1 DAY DO SELECT 1"),
            QStringLiteral("CREATE EVENT e_long ON SCHEDULE EVERY 1 DAY DO INSERT INTO item "
                           "SELECT LENGTH('%1')")
                .arg(longLiteral),
        })
        heldSession(*Conexao).executeDirect(statement);

    // Globals the pages read: a MariaDB server version text and a translation table holding only
    // the erro entry.
    VersaoDoServidor = QStringLiteral("mariadb.org binary distribution - 10.11.6-MariaDB");
    Traducoes->setText(u"erro=Error\n");

    m_pages = std::make_unique<QTabWidget>();
    auto *dataTab = new TAbaDados(m_pages.get());
    // The lists are shown, then loaded before any test locates rows in mRotinas, mGatilhos or
    // mEventos.
    m_lists = new ObjectListPages(m_pages.get(), dataTab, m_pages.get());
    m_pages->resize(1000, 800);
    m_pages->show();
    m_lists->AtualizaRotinas();
    m_lists->AtualizaGatilhos();
    m_lists->AtualizaEventos();
}

void TestDefinitionPanes::cleanupTestCase()
{
    // The widgets are destroyed before the database they list is dropped.
    m_pages.reset();
    m_database.drop();
}

void TestDefinitionPanes::showingLoadsTheCurrentDefinitionAndFollowsTheList_data()
{
    // Each row names a pane's show/hide tool button, its pop-up action, the pane, the dataset
    // behind the list, and two objects: the row the pane opens on and the row it must follow to.
    QTest::addColumn<QString>("toggle");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");

    QTest::newRow("routines") << "btVerOcultRotinaDDL"
                              << "MenuItem144"
                              << "Panel19"
                              << "mRotinas"
                              << "f_one"
                              << "p_two";
    QTest::newRow("triggers") << "btVerOcultGatilhoDDL"
                              << "MenuItem162"
                              << "Panel22"
                              << "mGatilhos"
                              << "t_after"
                              << "t_before";
    QTest::newRow("events") << "btVerOcultEventoDDL"
                            << "MenuItem179"
                            << "Panel26"
                            << "mEventos"
                            << "e_long"
                            << "e_short";
}

void TestDefinitionPanes::showingLoadsTheCurrentDefinitionAndFollowsTheList()
{
    QFETCH(QString, toggle);
    QFETCH(QString, item);
    QFETCH(QString, panel);
    QFETCH(QString, list);
    QFETCH(QString, first);
    QFETCH(QString, second);

    auto *button = m_pages->findChild<QToolButton *>(toggle);
    auto *action = m_lists->findChild<QAction *>(item);
    DefinitionPane *shown = pane(panel);
    // When the dataset is not found as a child by that name, it is looked for among the three
    // datasets the pages hold.
    auto *dataset = m_lists->findChild<MemDataset *>(list);
    if (!dataset) {
        for (MemDataset *candidate :
            { m_lists->mRotinas.get(), m_lists->mGatilhos.get(), m_lists->mEventos.get() })
            if (candidate->objectName() == list)
                dataset = candidate;
    }
    QVERIFY(button && action && shown && dataset);
    QVERIFY(dataset->locate(u"nome", first));

    // Hidden at first, the pane must load the current row's definition as soon as the button shows
    // it.
    QVERIFY(shown->isHidden());
    button->click();
    QVERIFY(!shown->isHidden());
    // The button's check, the action's check and the action's bold font all mark the pane as
    // shown.
    QVERIFY(button->isChecked() && action->isChecked() && action->font().bold());
    QVERIFY2(shown->text().contains(first), qPrintable(shown->text()));
    QVERIFY(shown->text().startsWith(QStringLiteral("CREATE")));
    QVERIFY(shown->saveButton->isEnabled() && shown->selectAllItem->isEnabled());

    // Moving the list's current row must reload the pane while it is shown.
    QVERIFY(dataset->locate(u"nome", second));
    QVERIFY2(shown->text().contains(second), qPrintable(shown->text()));

    // The pop-up action hides it again, and hidden it holds nothing.
    action->trigger();
    QVERIFY(shown->isHidden());
    QVERIFY(!button->isChecked() && !action->font().bold());
    QVERIFY(shown->text().isEmpty());
    QVERIFY(!shown->saveButton->isEnabled());
    // Moving the list while the pane is hidden loads nothing into it.
    QVERIFY(dataset->locate(u"nome", first));
    QVERIFY(shown->text().isEmpty());
}

void TestDefinitionPanes::eventTextIsWrappedOutsideQuotes()
{
    QVERIFY(m_lists->mEventos->locate(u"nome", QStringLiteral("e_long")));
    m_lists->btVerOcultEventoDDL->click();
    // The text is read and the pane hidden again before the checks, so a failing check still
    // leaves the shared pane hidden.
    const QString text = pane(QStringLiteral("Panel26"))->text();
    m_lists->btVerOcultEventoDDL->click();

    QVERIFY2(text.contains(longLiteral), qPrintable(text));
    QVERIFY(text.endsWith(QStringLiteral("\r\n")));
    // Broken somewhere: the server's text is one line far longer than 70 columns.
    QVERIFY(text.count(QStringLiteral("\r\n")) > 1);
    // Run again, the wrapped text makes the same event.
    QString rerun = text;
    // Renamed, so running the text makes a second event beside e_long instead of failing on the
    // existing name.
    rerun.replace(QStringLiteral("`e_long`"), QStringLiteral("`e_long_copy`"));
    heldSession(*Conexao).executeDirect(rerun);
    Query check(Conexao.get());
    // Both rows come back ordered by name, so e_long is read first and the copy second.
    check.setSql(QStringLiteral("SELECT EVENT_DEFINITION FROM information_schema.EVENTS WHERE "
                                "EVENT_SCHEMA = DATABASE() AND EVENT_NAME IN ('e_long', "
                                "'e_long_copy') ORDER BY EVENT_NAME"));
    check.open();
    const QString original = check.value(0).toString();
    check.next();
    // Compared after simplified(), which collapses runs of whitespace, so the line breaks the
    // wrapper added do not count.
    QCOMPARE(check.value(0).toString().simplified(), original.simplified());
    QVERIFY(check.value(0).toString().contains(longLiteral));
    // The copy is dropped so it does not stay in the fixture database.
    heldSession(*Conexao).executeDirect(QStringLiteral("DROP EVENT e_long_copy"));
}

void TestDefinitionPanes::copyFollowsTheSelection()
{
    QVERIFY(m_lists->mGatilhos->locate(u"nome", QStringLiteral("t_before")));
    m_lists->btVerOcultGatilhoDDL->click();
    DefinitionPane *shown = pane(QStringLiteral("Panel22"));
    // Nothing is selected yet, so copy is disabled and a direct copyClick leaves the clipboard as
    // it was.
    QVERIFY(!shown->copyButton->isEnabled());
    QVERIFY(!shown->copyItem->isEnabled());
    QGuiApplication::clipboard()->setText(QStringLiteral("untouched"));
    shown->copyClick();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("untouched"));

    // After ToolButton18 is clicked copy becomes enabled, and clicking ToolButton19 then puts the
    // pane's whole text on the clipboard.
    shown->findChild<QToolButton *>(QStringLiteral("ToolButton18"))->click();
    QVERIFY(shown->copyButton->isEnabled());
    shown->findChild<QToolButton *>(QStringLiteral("ToolButton19"))->click();
    QCOMPARE(QGuiApplication::clipboard()->text(), shown->text());
    m_lists->btVerOcultGatilhoDDL->click();
}

void TestDefinitionPanes::emptyListShowsNothingToSave()
{
    // With the routine dataset closed the shown pane must hold no text and keep save and
    // select-all disabled; the routines are reloaded at the end for the tests after it.
    m_lists->mRotinas->close();
    m_lists->btVerOcultRotinaDDL->click();
    DefinitionPane *shown = pane(QStringLiteral("Panel19"));
    QVERIFY(!shown->isHidden());
    QVERIFY(shown->text().isEmpty());
    QVERIFY(!shown->saveButton->isEnabled());
    QVERIFY(!shown->selectAllButton->isEnabled());
    m_lists->btVerOcultRotinaDDL->click();
    m_lists->AtualizaRotinas();
}

void TestDefinitionPanes::otherEnginesSendNothing()
{
    QVERIFY(m_lists->mRotinas->locate(u"nome", QStringLiteral("p_two")));
    m_lists->btVerOcultRotinaDDL->click();
    DefinitionPane *shown = pane(QStringLiteral("Panel19"));
    const QString before = shown->text();
    QVERIFY(before.contains(QStringLiteral("p_two")));

    // Under a postgresql engine type, moving to f_one and refreshing the routines must leave
    // p_two's text in the pane; the type is set back to mysql before the check, so a failure does
    // not leave it changed.
    TipoBanco = QStringLiteral("postgresql");
    QVERIFY(m_lists->mRotinas->locate(u"nome", QStringLiteral("f_one")));
    m_lists->btAtualizaRotinas->click();
    TipoBanco = QStringLiteral("mysql");
    QCOMPARE(shown->text(), before);
    m_lists->btVerOcultRotinaDDL->click();
}

void TestDefinitionPanes::textSetBeforeTheFirstShowReachesTheEditor()
{
    SqlFileDialogState dialogState;
    QWidget holder;
    // A pane built by hand from nine object names, with no list behind it, inside a holder widget
    // with a layout.
    auto *made
        = new DefinitionPane({ "paneBar", "paneSave", "paneSelectAll", "paneCopy", "paneEditor",
                                 "paneMenu", "paneSaveItem", "paneSelectAllItem", "paneCopyItem" },
            &dialogState, nullptr, &holder);
    auto *layout = new QVBoxLayout(&holder);
    layout->addWidget(made);
    holder.resize(600, 400);
    // Hidden before the holder shows, so setText runs before the pane's editor has ever been
    // shown.
    made->hide();
    holder.show();
    const QString definition = QStringLiteral("CREATE PROCEDURE p()\r\nSELECT 1");
    made->setText(definition);
    QCOMPARE(made->text(), definition);
    // Save and select all follow the text the pane holds, before any editor shows it.
    QVERIFY(made->saveButton->isEnabled() && made->selectAllItem->isEnabled());
    QVERIFY(!made->copyButton->isEnabled());

    made->show();
    auto *editor = holder.findChild<SqlEditor *>(QStringLiteral("paneEditor"));
    QVERIFY(editor);
    QVERIFY(editor->isVisible());
    QVERIFY(editor->isReadOnly());
    QCOMPARE(editor->text(), definition);
    QCOMPARE(made->text(), definition);
    QCOMPARE(editor->textLines(),
        (QStringList { QStringLiteral("CREATE PROCEDURE p()"), QStringLiteral("SELECT 1") }));
    // The editor takes the room below the tool bar.
    QTRY_VERIFY(editor->height() > made->height() / 2);

    // Selecting all enables copy; clear() then empties the editor and disables save and copy
    // again.
    made->findChild<QToolButton *>(QStringLiteral("paneSelectAll"))->click();
    QVERIFY(made->copyButton->isEnabled() && made->copyItem->isEnabled());
    made->clear();
    QVERIFY(editor->text().isEmpty());
    QVERIFY(!made->saveButton->isEnabled() && !made->copyButton->isEnabled());
}

// The panes are widgets and use the clipboard, so the test needs a full application.
QTEST_MAIN(TestDefinitionPanes)
#include "tst_definition_panes.moc"
