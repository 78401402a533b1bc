#include "app/uPrincipal.h"
#include "catalogue/ObjectListMenus.h"
#include "catalogue/ObjectListPages.h"
#include "core/LanguageTexts.h"
#include "core/uDados.h"
#include "data/TAbaDados.h"
#include "catalogue/TableStructurePanel.h"
#include "schema/uInserirEditarCampo.h"
#include "schema/uOpcoesTabela.h"
#include "support/PendingEdits.h"
#include "support/ProgramFixture.h"
#include "support/TestServer.h"

#include "platform/db/Connection.h"
#include "platform/db/MemDataset.h"
#include "platform/db/Query.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Dialogs.h"

#include <QAction>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

namespace {

const QString database = QStringLiteral("vexa_schema_launchers");

QString serverValue(const QString &sql)
{
    const auto rows = TestServer::connect(database)->query(sql).rows;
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

private:
    ProgramFixture m_program;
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
    server->executeDirect(u"DROP DATABASE IF EXISTS "_qs + database);
    server->executeDirect(u"CREATE DATABASE "_qs + database);
    server->executeDirect(
        u"CREATE TABLE %1.notes (id INT PRIMARY KEY, name VARCHAR(20) NOT NULL)"_qs.arg(database));
    server->executeDirect(u"INSERT INTO %1.notes VALUES (1, 'one')"_qs.arg(database));

    m_program.setUp();
    m_program.prepareSettingsFile();
    m_program.saveConnection(
        ProgramFixture::testServerConnection(TestServer::password(), database));
    ProgramFixture::startProgram(m_window);
    ProgramFixture::doubleClickSavedConnection(*m_window);
    QCOMPARE(Conectado, QStringLiteral("sim"));
}

void TestSchemaLaunchers::cleanup()
{
    ProgramFixture::closeProgram(m_window);
    m_program.tearDown();
}

void TestSchemaLaunchers::cleanupTestCase()
{
    if (TestServer::available())
        TestServer::connect()->executeDirect(u"DROP DATABASE IF EXISTS "_qs + database);
}

void TestSchemaLaunchers::pendingEditsAreAskedBeforeTheStatement_data()
{
    QTest::addColumn<bool>("fromMenu"); // else the list's edit button
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("comment"); // on the server afterwards
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("stillPending");

    QTest::newRow("Cancel: nothing runs")
        << false << int(QMessageBox::Cancel) << QString() << u"one"_qs << true;
    QTest::newRow("No: the edit is dropped, the statement runs")
        << true << int(QMessageBox::No) << u"changed"_qs << u"one"_qs << false;
    QTest::newRow("Yes: the edit is stored, the statement runs")
        << false << int(QMessageBox::Yes) << u"changed"_qs << u"edited"_qs << false;
}

void TestSchemaLaunchers::pendingEditsAreAskedBeforeTheStatement()
{
    QFETCH(bool, fromMenu);
    QFETCH(int, answer);
    QFETCH(QString, comment);
    QFETCH(QString, name);
    QFETCH(bool, stillPending);

    editInDataTab(*m_window, u"notes"_qs, u"edited"_qs);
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
        ran = dialog->result() == QDialog::Accepted;
        if (!ran) {
            // Closing unrun asks first.
            DialogSeamTesting::queueButton(QMessageBox::Yes);
            dialog->reject();
        }
    });
    DialogSeamTesting::queueButton(QMessageBox::StandardButton(answer));
    if (answer != QMessageBox::Cancel)
        DialogSeamTesting::queueButton(QMessageBox::Ok);
    if (fromMenu)
        lists->menus->MenuItem45->trigger();
    else
        QTest::mouseClick(lists->btEditarOpcoesTabela, Qt::LeftButton);

    QCOMPARE(DialogSeamTesting::pendingAnswers(), 0);
    QCOMPARE(ran, answer != QMessageBox::Cancel);
    const auto shown = DialogSeamTesting::shown();
    QVERIFY(shown.size() >= 2);
    QCOMPARE(shown[1].text, textOf("dados_pendentes"));
    if (ran)
        QCOMPARE(shown[2].text, textOf("dtbop_10"));
    QCOMPARE(serverValue(u"SELECT table_comment FROM information_schema.tables WHERE "
                         "table_schema = '%1' AND table_name = 'notes'"_qs.arg(database)),
        comment);
    QCOMPARE(serverValue(u"SELECT name FROM notes WHERE id = 1"_qs), name);
    QCOMPARE(m_window->AbaDados->tbDados->updatesPending(), stillPending);
}

void TestSchemaLaunchers::columnEditorRefreshesTheStructure()
{
    ObjectListPages *lists = m_window->objectLists;
    QVERIFY(lists->mTabelas->locate(u"nome_tabela", u"notes"_qs));
    QTest::mouseClick(lists->btVerOcultProp, Qt::LeftButton);
    TableStructurePanel *structure = lists->pgcPropTabela;
    QVERIFY(structure->mCampos->locate(u"nome_campo", u"name"_qs));

    // An edit pending in the data tab: staying with it runs nothing.
    editInDataTab(*m_window, u"notes"_qs, u"edited"_qs);
    DialogSeamTesting::clearShown();
    DialogSeamTesting::queueExec([](QDialog &shown) {
        auto *dialog = qobject_cast<TfInserirEditarCampo *>(&shown);
        QVERIFY(dialog);
        dialog->edMyComentario->setPlainText(u"not yet"_qs);
        QTest::mouseClick(dialog->BitBtn1, Qt::LeftButton);
        QVERIFY(dialog->result() != QDialog::Accepted);
        dialog->reject();
    });
    DialogSeamTesting::queueButton(QMessageBox::Cancel);
    QTest::mouseClick(structure->btEditarCampo, Qt::LeftButton);
    QCOMPARE(DialogSeamTesting::pendingAnswers(), 0);
    QCOMPARE(DialogSeamTesting::shown().last().text, textOf("dados_pendentes"));
    QCOMPARE(serverValue(u"SELECT column_comment FROM information_schema.columns WHERE "
                         "table_schema = '%1' AND column_name = 'name'"_qs.arg(database)),
        QString());
    QVERIFY(m_window->AbaDados->tbDados->updatesPending());

    // Dropping the edit lets the statement run.
    DialogSeamTesting::queueExec([](QDialog &shown) {
        auto *dialog = qobject_cast<TfInserirEditarCampo *>(&shown);
        QVERIFY(dialog);
        QCOMPARE(dialog->edMyNome->text(), u"name"_qs);
        dialog->edMyComentario->setPlainText(u"noted"_qs);
        QTest::mouseClick(dialog->BitBtn1, Qt::LeftButton);
    });
    DialogSeamTesting::queueButton(QMessageBox::No);
    DialogSeamTesting::queueButton(QMessageBox::Ok);
    QTest::mouseClick(structure->btEditarCampo, Qt::LeftButton);
    QCOMPARE(DialogSeamTesting::pendingAnswers(), 0);
    QCOMPARE(DialogSeamTesting::shown().last().text, textOf("dcamp_29"));
    QCOMPARE(serverValue(u"SELECT column_comment FROM information_schema.columns WHERE "
                         "table_schema = '%1' AND column_name = 'name'"_qs.arg(database)),
        u"noted"_qs);
    QVERIFY(m_window->AbaDados->schemaChanged);
    QVERIFY(!m_window->AbaDados->tbDados->updatesPending());
    QCOMPARE(serverValue(u"SELECT name FROM notes WHERE id = 1"_qs), u"one"_qs);
    QVERIFY(structure->mCampos->locate(u"nome_campo", u"name"_qs));
    QCOMPARE(structure->mCampos->asString(u"comentario"), u"noted"_qs);
}

QTEST_MAIN(TestSchemaLaunchers)
#include "tst_schema_launchers.moc"
