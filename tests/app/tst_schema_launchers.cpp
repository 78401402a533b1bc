/*
 * Drives the main window's schema launchers against a throwaway database on the test server and
 * checks what the server and the lists hold afterwards. Each test starts the program connected to
 * a freshly made database holding a one-row notes table. It then queues dialog bodies and
 * message-box answers with DialogSeamTesting before clicking a button or triggering an action.
 * After that it checks that every queued answer was used, which messages appeared in which order,
 * and what serverValue reads back over a separate session. cleanup closes the window before the
 * fixture is torn down, and cleanupTestCase drops the database once at the end.
 */
#include "app/uPrincipal.h"
#include "catalogue/ObjectListMenus.h"
#include "catalogue/ObjectListPages.h"
#include "core/LanguageTexts.h"
#include "core/TextUtils.h"
#include "core/uDados.h"
#include "data/TAbaDados.h"
#include "catalogue/TableStructurePanel.h"
#include "connections/ConnectionsPanel.h"
#include "core/EditorWindows.h"
#include "schema/uCriarMultiTabelas.h"
#include "schema/uInserirEditarCampo.h"
#include "schema/uInserirEditarChaves.h"
#include "schema/uInserirEditarChavesEstr.h"
#include "schema/uOpcoesTabela.h"
#include "support/FixtureStep.h"
#include "support/PendingEdits.h"
#include "support/ProgramFixture.h"
#include "support/TestServer.h"

#include "platform/db/Connection.h"
#include "platform/db/MemDataset.h"
#include "platform/db/Query.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Dialogs.h"
#include "support/HeldSession.h"

#include <QAction>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

namespace {

// Every test works in this one database; init drops and recreates it, so a table or key written by
// one test never reaches the next.
const QString database = QStringLiteral("vexa_schema_launchers");

QString serverValue(const QString &sql)
{
    // A new connection for each read, so the value comes from the server rather than from anything
    // the program's own session holds.
    const auto rows = heldSession(*TestServer::connect(database)).query(sql).rows;
    // Anything but exactly one row gives "(missing)", so an absent table or column fails the
    // QCOMPARE instead of indexing out of range.
    return rows.size() == 1 ? rows[0][0].toString() : QStringLiteral("(missing)");
}

} // namespace

// The schema dialogs as the main window opens them from the tables list and the table's
// structure: edits of the data tab still pending are settled before the statement runs, and
// the lists are read again after it.
class TestSchemaLaunchers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void pendingEditsAreAskedBeforeTheStatement_data();
    void pendingEditsAreAskedBeforeTheStatement();
    void columnEditorRefreshesTheStructure();
    void keyEditorsFromTheStructure();
    void tablesMenuOpensTheStructureEditors_data();
    void tablesMenuOpensTheStructureEditors();
    void newTableLaunchersShowOneWindow();
    void multiTableWindowFollowsTheDatabase();

private:
    ProgramFixture m_program;
    // Filled by startConnectedToTestServer in init and emptied by closeProgram in cleanup.
    std::unique_ptr<TfrmInicial> m_window;
};

void TestSchemaLaunchers::initTestCase()
{
    ProgramFixture::withoutSecretStore();
}

void TestSchemaLaunchers::init()
{
    REQUIRE_TEST_SERVER();
    const auto server = TestServer::connect();
    // Dropping first clears what an earlier failed run left behind, such as written_table, owners
    // or the by_name key.
    heldSession(*server).executeDirect(u"DROP DATABASE IF EXISTS "_qs + database);
    heldSession(*server).executeDirect(u"CREATE DATABASE "_qs + database);
    heldSession(*server).executeDirect(
        u"CREATE TABLE %1.notes (id INT PRIMARY KEY, name VARCHAR(20) NOT NULL)"_qs.arg(database));
    // Row (1, 'one') is the baseline: the pending-edit tests compare against 'one' to tell a
    // dropped edit from a stored one.
    heldSession(*server).executeDirect(u"INSERT INTO %1.notes VALUES (1, 'one')"_qs.arg(database));

    // setUp must come before the program starts; the connected flag checked next confirms the
    // start reached the server.
    m_program.setUp();
    FIXTURE_STEP(m_program.startConnectedToTestServer(m_window, database));
    QVERIFY(Conectado);
}

void TestSchemaLaunchers::cleanup()
{
    // The window is closed while the fixture still stands, and only then is the fixture torn down.
    ProgramFixture::closeProgram(m_window);
    m_program.tearDown();
}

void TestSchemaLaunchers::cleanupTestCase()
{
    // Guarded so that a run without a test server does not fail during this final teardown.
    if (TestServer::available())
        heldSession(*TestServer::connect())
            .executeDirect(u"DROP DATABASE IF EXISTS "_qs + database);
}

void TestSchemaLaunchers::pendingEditsAreAskedBeforeTheStatement_data()
{
    // Rows alternate between the menu item and the button, so both launchers are covered.
    QTest::addColumn<bool>("fromMenu"); // else the list's edit button
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("comment"); // on the server afterwards
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("stillPending");

    // Cancel leaves the comment empty, the name 'one' and the data tab's edit still pending.
    QTest::newRow("Cancel: nothing runs")
        << false << int(QMessageBox::Cancel) << QString() << u"one"_qs << true;
    QTest::newRow("No: the edit is dropped, the statement runs")
        << true << int(QMessageBox::No) << u"changed"_qs << u"one"_qs << false;
    QTest::newRow("Yes: the edit is stored, the statement runs")
        << false << int(QMessageBox::Yes) << u"changed"_qs << u"edited"_qs << false;
}

// The edit in the data tab leaves an unsaved change. The dialog body then sets a comment and
// presses OK, which raises the pending-edits question. That question takes the queued answer, and
// a statement that runs is followed by a success message answered Ok.
void TestSchemaLaunchers::pendingEditsAreAskedBeforeTheStatement()
{
    QFETCH(bool, fromMenu);
    QFETCH(int, answer);
    QFETCH(QString, comment);
    QFETCH(QString, name);
    QFETCH(bool, stillPending);

    FIXTURE_STEP(editInDataTab(*m_window, u"notes"_qs, u"edited"_qs));
    ObjectListPages *lists = m_window->objectLists;
    QVERIFY(lists->mTabelas->locate(u"nome_tabela", u"notes"_qs));
    QVERIFY(lists->btEditarOpcoesTabela->isEnabled());

    bool ran = false;
    DialogSeamTesting::queueExec([&ran](QDialog &shown) {
        auto *dialog = qobject_cast<TfOpcoesTabela *>(&shown);
        QVERIFY(dialog);
        QCOMPARE(dialog->edMYNome->text(), u"notes"_qs);
        dialog->edMYComent->setPlainText(u"changed"_qs);
        QTest::mouseClick(dialog->BitBtn1, Qt::LeftButton);
        // ran is true only when OK closed the dialog accepted, which means the statement went to
        // the server.
        ran = dialog->result() == QDialog::Accepted;
        // After Cancel the dialog stays open; rejecting it asks a closing question, answered Yes
        // here so that it closes.
        if (!ran) {
            // Closing unrun asks first.
            DialogSeamTesting::queueButton(QMessageBox::Yes);
            dialog->reject();
        }
    });
    DialogSeamTesting::queueButton(QMessageBox::StandardButton(answer));
    // Only a statement that ran shows the success message, so its Ok is queued only then.
    if (answer != QMessageBox::Cancel)
        DialogSeamTesting::queueButton(QMessageBox::Ok);
    if (fromMenu)
        lists->menus->MenuItem45->trigger();
    else
        QTest::mouseClick(lists->btEditarOpcoesTabela, Qt::LeftButton);

    // A question that was never shown would leave its answer queued and make this count nonzero.
    QCOMPARE(DialogSeamTesting::pendingAnswers(), 0);
    QCOMPARE(ran, answer != QMessageBox::Cancel);
    const auto shown = DialogSeamTesting::shown();
    QVERIFY(shown.size() >= 2);
    // The second message shown is the one under dados_pendentes, so the question came before any
    // statement.
    QCOMPARE(shown[1].text, textOf("dados_pendentes"));
    if (ran)
        QCOMPARE(shown[2].text, textOf("dtbop_10"));
    QCOMPARE(serverValue(u"SELECT table_comment FROM information_schema.tables WHERE "
                         "table_schema = '%1' AND table_name = 'notes'"_qs.arg(database)),
        comment);
    // 'edited' shows that Yes stored the edit; 'one' shows that No or Cancel left the row
    // untouched.
    QCOMPARE(serverValue(u"SELECT name FROM notes WHERE id = 1"_qs), name);
    QCOMPARE(m_window->AbaDados->tbDados->updatesPending(), stillPending);
}

void TestSchemaLaunchers::columnEditorRefreshesTheStructure()
{
    ObjectListPages *lists = m_window->objectLists;
    QVERIFY(lists->mTabelas->locate(u"nome_tabela", u"notes"_qs));
    // The structure panel opens for the list's current row, so notes must be located first.
    QTest::mouseClick(lists->btVerOcultProp, Qt::LeftButton);
    TableStructurePanel *structure = lists->pgcPropTabela;
    QVERIFY(structure->mCampos->locate(u"nome_campo", u"name"_qs));

    // An edit pending in the data tab: staying with it runs nothing.
    FIXTURE_STEP(editInDataTab(*m_window, u"notes"_qs, u"edited"_qs));
    // Cleared so that shown().last() below refers only to messages from this click.
    DialogSeamTesting::clearShown();
    DialogSeamTesting::queueExec([](QDialog &shown) {
        auto *dialog = qobject_cast<TfInserirEditarCampo *>(&shown);
        QVERIFY(dialog);
        dialog->edMyComentario->setPlainText(u"not yet"_qs);
        QTest::mouseClick(dialog->BitBtn1, Qt::LeftButton);
        // With Cancel to the pending-edits question, OK leaves the dialog open, so the body
        // rejects it itself.
        QVERIFY(dialog->result() != QDialog::Accepted);
        dialog->reject();
    });
    DialogSeamTesting::queueButton(QMessageBox::Cancel);
    QTest::mouseClick(structure->btEditarCampo, Qt::LeftButton);
    QCOMPARE(DialogSeamTesting::pendingAnswers(), 0);
    QCOMPARE(DialogSeamTesting::shown().last().text, textOf("dados_pendentes"));
    // The column comment is still empty on the server: nothing ran.
    QCOMPARE(serverValue(u"SELECT column_comment FROM information_schema.columns WHERE "
                         "table_schema = '%1' AND column_name = 'name'"_qs.arg(database)),
        QString());
    QVERIFY(m_window->AbaDados->tbDados->updatesPending());

    // Dropping the edit lets the statement run.
    DialogSeamTesting::queueExec([](QDialog &shown) {
        auto *dialog = qobject_cast<TfInserirEditarCampo *>(&shown);
        QVERIFY(dialog);
        // The title is the text under editar followed by table.column, here notes.name.
        QCOMPARE(dialog->windowTitle(), textOf("editar") + u" notes.name"_qs);
        QCOMPARE(dialog->edMyNome->text(), u"name"_qs);
        dialog->edMyComentario->setPlainText(u"noted"_qs);
        QTest::mouseClick(dialog->BitBtn1, Qt::LeftButton);
    });
    // No drops the pending edit and lets the statement run; Ok then acknowledges the success
    // message under dcamp_29.
    DialogSeamTesting::queueButton(QMessageBox::No);
    DialogSeamTesting::queueButton(QMessageBox::Ok);
    QTest::mouseClick(structure->btEditarCampo, Qt::LeftButton);
    QCOMPARE(DialogSeamTesting::pendingAnswers(), 0);
    QCOMPARE(DialogSeamTesting::shown().last().text, textOf("dcamp_29"));
    QCOMPARE(serverValue(u"SELECT column_comment FROM information_schema.columns WHERE "
                         "table_schema = '%1' AND column_name = 'name'"_qs.arg(database)),
        u"noted"_qs);
    // The data tab let go of the table; its next opening reads the new shape.
    QVERIFY(!m_window->AbaDados->tbDados->isActive());
    QVERIFY(!m_window->AbaDados->tbDados->updatesPending());
    // The dropped edit never reached the server.
    QCOMPARE(serverValue(u"SELECT name FROM notes WHERE id = 1"_qs), u"one"_qs);
    // The structure's column list has been read again after the statement, so it shows the new
    // comment.
    QVERIFY(structure->mCampos->locate(u"nome_campo", u"name"_qs));
    QCOMPARE(structure->mCampos->asString(u"comentario"), u"noted"_qs);

    // A new column's editor names the table it adds to.
    QVERIFY(!textOf("titulo_inc_novo_campo").isEmpty());
    DialogSeamTesting::queueExec([](QDialog &shown) {
        auto *dialog = qobject_cast<TfInserirEditarCampo *>(&shown);
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), textOf("titulo_inc_novo_campo").arg(u"notes"_qs));
        QVERIFY(dialog->windowTitle().contains(u"notes"_qs));
        dialog->reject();
    });
    QTest::mouseClick(structure->btNovoCampo, Qt::LeftButton);
    // Nothing was queued for the reject, so a zero count confirms that closing the new-column
    // editor asks no question.
    QCOMPARE(DialogSeamTesting::pendingAnswers(), 0);
}

void TestSchemaLaunchers::keyEditorsFromTheStructure()
{
    const auto server = TestServer::connect(database);
    // Made over a separate session after the program connected, as the target of the foreign key
    // below.
    heldSession(*server).executeDirect(u"CREATE TABLE owners (id INT PRIMARY KEY)"_qs);
    heldSession(*server).executeDirect(u"INSERT INTO owners VALUES (1)"_qs);
    ObjectListPages *lists = m_window->objectLists;
    QVERIFY(lists->mTabelas->locate(u"nome_tabela", u"notes"_qs));
    QTest::mouseClick(lists->btVerOcultProp, Qt::LeftButton);
    TableStructurePanel *structure = lists->pgcPropTabela;
    // All four key buttons are enabled once a table's structure is shown.
    for (QToolButton *button : { structure->ToolButton2, structure->ToolButton3,
             structure->ToolButton5, structure->ToolButton6 })
        QVERIFY(button->isEnabled());
    // Marks a column's row in one of a dialog's in-memory column lists by setting marca to 'sim'.
    // A failed locate returns only from the lambda, but the failure is still recorded.
    const auto tick = [](MemDataset &rows, const QString &column) {
        QVERIFY(rows.locate(u"campo", column));
        rows.edit();
        rows.setValue(u"marca", u"sim"_qs);
        rows.post();
    };

    // A new key over an edit pending in the data tab: Cancel runs nothing, No runs it.
    FIXTURE_STEP(editInDataTab(*m_window, u"notes"_qs, u"edited"_qs));
    // Cancel comes first so that the same pending edit is still there for No; after No it is gone,
    // as checked below.
    for (const QMessageBox::StandardButton answer : { QMessageBox::Cancel, QMessageBox::No }) {
        DialogSeamTesting::queueExec([&tick](QDialog &shown) {
            auto *dialog = qobject_cast<TfInserirEditarChave *>(&shown);
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), textOf("nova_chave"));
            dialog->edNome->setText(u"by_name"_qs);
            tick(*dialog->mCamposChave, u"name"_qs);
            QTest::mouseClick(dialog->BitBtn1, Qt::LeftButton);
            // After Cancel the key dialog is rejected with no answer queued, so closing it must
            // ask nothing.
            if (dialog->result() != QDialog::Accepted)
                dialog->reject();
        });
        DialogSeamTesting::queueButton(answer);
        if (answer != QMessageBox::Cancel)
            DialogSeamTesting::queueButton(QMessageBox::Ok);
        QTest::mouseClick(structure->ToolButton2, Qt::LeftButton);
        QCOMPARE(DialogSeamTesting::pendingAnswers(), 0);
        // The key list shows by_name only after the No round ran the statement.
        QCOMPARE(structure->mChaves->locate(u"nome", u"by_name"_qs), answer != QMessageBox::Cancel);
    }
    // The last message is the success message under dchav_23 from the No round.
    QCOMPARE(DialogSeamTesting::shown().last().text, textOf("dchav_23"));
    QVERIFY(!m_window->AbaDados->tbDados->updatesPending());

    // The key list's row opens in the editor as it is.
    QVERIFY(structure->mChaves->locate(u"nome", u"by_name"_qs));
    // An existing key reopened unchanged generates no statement, as the empty generate() shows.
    DialogSeamTesting::queueExec([](QDialog &shown) {
        auto *dialog = qobject_cast<TfInserirEditarChave *>(&shown);
        QVERIFY(dialog);
        QCOMPARE(dialog->edNome->text(), u"by_name"_qs);
        QCOMPARE(keyColumnList(dialog->keyForm().columns), u"name"_qs);
        QVERIFY(dialog->generate().isEmpty());
        dialog->reject();
    });
    QTest::mouseClick(structure->ToolButton3, Qt::LeftButton);
    QCOMPARE(DialogSeamTesting::pendingAnswers(), 0);

    // A new foreign key, then the list's row in its editor.
    DialogSeamTesting::queueExec([&tick](QDialog &shown) {
        auto *dialog = qobject_cast<TfInserirAlterarChavesEstr *>(&shown);
        QVERIFY(dialog);
        QCOMPARE(dialog->Edit1->text(), u"notes"_qs);
        dialog->edMYChave->setText(u"owned"_qs);
        // owners was created behind the program's back, so the list may lack it; it is added
        // before being chosen.
        if (dialog->ComboBox2->findText(u"owners"_qs) < 0)
            dialog->ComboBox2->addItem(u"owners"_qs);
        dialog->ComboBox2->setCurrentText(u"owners"_qs);
        // Called by hand after the choice; the tick on the second column list below needs owners'
        // id to be listed there.
        dialog->ComboBox2Change();
        tick(*dialog->mCamposChave, u"id"_qs);
        tick(*dialog->mCamposChaveEstr, u"id"_qs);
        QTest::mouseClick(dialog->BitBtn1, Qt::LeftButton);
    });
    // No edit is pending any more, so the only message is the success message, answered Ok.
    DialogSeamTesting::queueButton(QMessageBox::Ok);
    QTest::mouseClick(structure->ToolButton5, Qt::LeftButton);
    QCOMPARE(DialogSeamTesting::pendingAnswers(), 0);
    QCOMPARE(DialogSeamTesting::shown().last().text, textOf("destr_21"));
    QVERIFY(structure->mChavesEstr->locate(u"nome", u"owned"_qs));
    DialogSeamTesting::queueExec([](QDialog &shown) {
        auto *dialog = qobject_cast<TfInserirAlterarChavesEstr *>(&shown);
        QVERIFY(dialog);
        QCOMPARE(dialog->edMYChave->text(), u"owned"_qs);
        QCOMPARE(dialog->ComboBox2->currentText(), u"owners"_qs);
        // The foreign key reopened as listed, with owners as its target, generates no statement.
        QVERIFY(dialog->generate().isEmpty());
        dialog->reject();
    });
    QTest::mouseClick(structure->ToolButton6, Qt::LeftButton);
    QCOMPARE(DialogSeamTesting::pendingAnswers(), 0);
}

// The new-table button, the main menu's, the tables list's and the databases list's items
// all show the one multi-table window, owned by the main window; a change of database
// reaches it.
void TestSchemaLaunchers::newTableLaunchersShowOneWindow()
{
    // fCriarMultiTabelas is a guarded pointer; it is null until a launcher shows the window.
    QVERIFY(!fCriarMultiTabelas);
    const QList<std::function<void()>> launchers {
        [this] { m_window->btNtabela->click(); },
        [this] { m_window->MenuItem262->trigger(); },
        [this] { m_window->objectLists->menus->MenuItem39->trigger(); },
        [this] { m_window->pgBancosEsquemasConexoes->MenuItem223->trigger(); },
    };
    // Holds the window shown by the first launcher; each later launcher must show that same
    // object.
    QPointer<QWidget> first;
    for (const auto &launch : launchers) {
        launch();
        QVERIFY(fCriarMultiTabelas);
        QVERIFY(fCriarMultiTabelas->isVisible());
        if (!first)
            first = fCriarMultiTabelas;
        QCOMPARE(fCriarMultiTabelas.data(), first.data());
    }
    // The window belongs to the main window.
    QCOMPARE(first->parentWidget(), m_window.get());
    // The objectName goes into the failure message, so a disabled launcher is named.
    for (QObject *item : { static_cast<QObject *>(m_window->btNtabela),
             static_cast<QObject *>(m_window->MenuItem262),
             static_cast<QObject *>(m_window->objectLists->menus->MenuItem39),
             static_cast<QObject *>(m_window->pgBancosEsquemasConexoes->MenuItem223) })
        QVERIFY2(item->property("enabled").toBool(), qPrintable(item->objectName()));

    auto *window = qobject_cast<TfCriarMultiTabelas *>(first.data());
    QCOMPARE(window->lbBanco->text(), database);
    // The database changes on the connection and the editor windows are refreshed; the window's
    // label must follow.
    Conexao->setDatabase(u"elsewhere"_qs);
    m_window->pgBancosEsquemasConexoes->window.refreshEditorWindows();
    QCOMPARE(window->lbBanco->text(), u"elsewhere"_qs);
    // Put back so that the test ends on the database it started with.
    Conexao->setDatabase(database);
}

// The multi-table window proposes the database's own collation, and the table it writes shows
// in the tables list at once.
void TestSchemaLaunchers::multiTableWindowFollowsTheDatabase()
{
    // The collation changes on the server after the program connected, so the window must read it
    // from there.
    heldSession(*TestServer::connect())
        .executeDirect(
            u"ALTER DATABASE %1 CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci"_qs.arg(database));
    // The user's place: a table open in the data tab.
    TAbaDados *data = m_window->AbaDados;
    const int notes = data->cbTabelas->findText(u"notes"_qs, Qt::MatchExactly);
    QVERIFY(notes >= 0);
    data->cbTabelas->setCurrentIndex(notes);
    // setCurrentIndex does not emit activated, so it is emitted here as a user's choice would be.
    emit data->cbTabelas->activated(notes);
    QVERIFY(data->tbDados->isActive());
    m_window->btNtabela->click();
    auto *window = qobject_cast<TfCriarMultiTabelas *>(fCriarMultiTabelas.data());
    QVERIFY(window);
    QCOMPARE(window->cbColacao->currentText(), u"utf8mb4_unicode_ci"_qs);
    QVERIFY2(window->windowTitle().startsWith(u"Vexa Admin for MariaDB [Linux] ::: "_qs),
        qPrintable(window->windowTitle()));

    Dataset &rows = *window->MultiCreateTables;
    // The row filled next is the current row of MultiCreateTables after this click; the table gets
    // one column, id.
    window->SpeedButton4->click();
    rows.setValue(u"campo", u"id"_qs);
    window->edNomeTabela->setText(u"written_table"_qs);
    // Ok answers the success message under dctab_c4 that follows writing the table.
    DialogSeamTesting::queueButton(QMessageBox::Ok);
    window->SpeedButton6->click();
    QCOMPARE(DialogSeamTesting::pendingAnswers(), 0);
    QCOMPARE(DialogSeamTesting::shown().last().text, textOf("dctab_c4"));
    // The new table took the database's collation, as the window proposed.
    QCOMPARE(serverValue(u"SELECT table_collation FROM information_schema.tables WHERE "
                         "table_schema = '%1' AND table_name = 'written_table'"_qs.arg(database)),
        u"utf8mb4_unicode_ci"_qs);
    QVERIFY(m_window->objectLists->mTabelas->locate(u"nome_tabela", u"written_table"_qs));
    // Named once wherever the table names are read (the query builder, the foreign-key
    // editor, completion), and once in the data tab's box, which still shows the open table.
    QCOMPARE(splitNameList(ListaTabelas).count(u"written_table"_qs), 1);
    // Counts the data tab's table box entries; a duplicate would show as a count of 2.
    QStringList boxed;
    for (int i = 0; i < data->cbTabelas->count(); ++i)
        boxed << data->cbTabelas->itemText(i);
    QCOMPARE(boxed.count(u"written_table"_qs), 1);
    // Adding the table to the box did not close or move the open table: it is still notes, with
    // row 1 readable.
    QVERIFY(data->tbDados->isActive());
    QCOMPARE(data->cbTabelas->currentText(), u"notes"_qs);
    QCOMPARE(data->tbDados->asString(u"name"), u"one"_qs);
}

// The tables pop-up's new column, key and foreign key show the table's structure on the page of
// that kind and open its editor for the list's current table.
void TestSchemaLaunchers::tablesMenuOpensTheStructureEditors_data()
{
    // Each row pairs an action's objectName with the structure page it shows and the class of the
    // dialog it opens.
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("dialog");
    // The class names come from the meta-objects, so the expected dialog follows the class itself.
    QTest::newRow("column") << u"MenuItem237"_qs << u"TabSheet4"_qs
                            << QString::fromLatin1(
                                   TfInserirEditarCampo::staticMetaObject.className());
    QTest::newRow("key") << u"MenuItem238"_qs << u"TabSheet5"_qs
                         << QString::fromLatin1(TfInserirEditarChave::staticMetaObject.className());
    QTest::newRow("foreign key") << u"MenuItem239"_qs << u"TabSheet6"_qs
                                 << QString::fromLatin1(
                                        TfInserirAlterarChavesEstr::staticMetaObject.className());
}

void TestSchemaLaunchers::tablesMenuOpensTheStructureEditors()
{
    QFETCH(QString, item);
    QFETCH(QString, page);
    QFETCH(QString, dialog);
    ObjectListPages *lists = m_window->objectLists;
    QVERIFY(lists->mTabelas->locate(u"nome_tabela", u"notes"_qs));
    TableStructurePanel *structure = lists->pgcPropTabela;
    // Hidden at the start, so the check after the trigger proves that the action opened the panel.
    QVERIFY(structure->isHidden());
    // Looked up under the lists' menus first, then anywhere under the main window.
    auto *action = lists->menus->findChild<QAction *>(item);
    if (!action)
        action = m_window->findChild<QAction *>(item);
    QVERIFY(action);
    QVERIFY(action->isEnabled());

    QString shown;
    DialogSeamTesting::queueExec([&shown](QDialog &opened) {
        // Records which dialog class opened and rejects it, so no answer is needed.
        shown = QString::fromLatin1(opened.metaObject()->className());
        opened.reject();
    });
    action->trigger();
    QCOMPARE(DialogSeamTesting::pendingAnswers(), 0);
    QCOMPARE(shown, dialog);
    QVERIFY(!structure->isHidden());
    // The panel shows the page of the edited kind, named in the data row.
    QCOMPARE(structure->currentWidget()->objectName(), page);
}

// The class is declared in this .cpp with Q_OBJECT, so the generated moc file is included after
// it.
QTEST_MAIN(TestSchemaLaunchers)
#include "tst_schema_launchers.moc"
