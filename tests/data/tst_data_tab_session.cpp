#include "core/LanguageTexts.h"
#include "core/uDados.h"
#include "data/TAbaDados.h"
#include "platform/db/Connection.h"
#include "platform/db/MemDataset.h"
#include "platform/db/Query.h"
#include "platform/db/ServerWait.h"
#include "platform/db/SessionControl.h"
#include "platform/db/SqlError.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TextLookup.h"
#include "support/FixtureStep.h"
#include "support/DataTabFixture.h"
#include "support/ServerSessions.h"
#include "support/TestServer.h"
#include "support/HeldSession.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

// The data tab works on the one session a script page runs its statements on: what the
// script page set up there (an open transaction, temporary tables, variables, its current
// database) must outlive the tab's work, and the tab must work on the database the main
// window shows, wherever the script page moved the session.

namespace {

// The database the main window shows as current, and the one a script page moves the
// session to with USE: both hold a table "items", of different rows.
const QString windowDatabase = QStringLiteral("vexa_data_tab_session");
const QString scriptDatabase = QStringLiteral("vexa_data_tab_session_other");

using Rows = QList<QStringList>;

Rows rowsOf(Connection &connection, const QString &sql)
{
    Rows rows;
    const ResultSet result = heldSession(connection).query(sql);
    for (const Row &row : result.rows) {
        QStringList values;
        for (const QVariant &value : row)
            values << (value.isNull() ? QStringLiteral("NULL") : valueText(value));
        rows << values;
    }
    return rows;
}

QString scalar(Connection &connection, const QString &sql)
{
    return rowsOf(connection, sql).value(0).value(0);
}

QList<int> firstColumn(const QAbstractItemModel &model)
{
    QList<int> ids;
    for (int row = 0; row < model.rowCount(); ++row)
        ids << model.data(model.index(row, 0)).toInt();
    return ids;
}

// A tables list of the catalogue with one row.
std::unique_ptr<MemDataset> listOf(const QString &name)
{
    auto list = std::make_unique<MemDataset>();
    list->addField(QStringLiteral("nome_tabela"), FieldType::String, 64);
    list->open();
    list->append();
    list->setValue(u"nome_tabela", name);
    list->post();
    return list;
}

QList<int> range(int first, int last, int step = 1)
{
    QList<int> ids;
    for (int id = first; step > 0 ? id <= last : id >= last; id += step)
        ids << id;
    return ids;
}

} // namespace

class TestDataTabSession : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void aScriptSessionOutlivesTheDataTab_data();
    void aScriptSessionOutlivesTheDataTab();
    void aStructureChangeKeepsTheSession_data();
    void aStructureChangeKeepsTheSession();
    void actionsActOnTheShownDatabase_data();
    void actionsActOnTheShownDatabase();
    void showDataOfAnObjectTheBoxLacksClosesTheShownOne_data();
    void showDataOfAnObjectTheBoxLacksClosesTheShownOne();
    void editsKeptOverAKilledSessionCommitOnANewOne_data();
    void editsKeptOverAKilledSessionCommitOnANewOne();
    void aCommitNeverReleasesTheUserTableLocks_data();
    void aCommitNeverReleasesTheUserTableLocks();
    void emptyingInsideTheUserTransactionSaysCommitMakesItFinal_data();
    void emptyingInsideTheUserTransactionSaysCommitMakesItFinal();
    void theTransactionNoteShowsOnlyWhileItIsTrue_data();
    void theTransactionNoteShowsOnlyWhileItIsTrue();

private:
    void open(const QString &table);
    void click(const char *button);
    // An edit of the first row's name, saved into the cache.
    void changeFirstName();
    // The same for the row at `row` (from 0).
    void changeName(int row, const QString &name);
    // The steps of an action of the data tab on its open table, by name.
    void act(const QString &action);

    std::unique_ptr<Connection> m_admin;
    DataTabFixture m_data;
    TAbaDados *m_tab = nullptr;
};

void TestDataTabSession::initTestCase()
{
    REQUIRE_TEST_SERVER();
    m_admin = TestServer::connect();
    TipoBanco = QStringLiteral("mysql");
    Traducoes = std::make_unique<LanguageTexts>();
    Traducoes->setText(u"total_de_reg=Total rows:\n"
                       u"erro_acesso_dados=Cannot read.%1Server:%2\n"
                       u"dados_pendentes=Commit the changes?\n"
                       u"conf_exc_dados_tabela=Empty %1?\n"
                       u"conf_exc_dados_tabela_banco=Empty %1 of %2?\n"
                       u"sucesso_excluir_tabela=%1 emptied.\n"
                       u"atencao=Warning\n"
                       u"objeto_nao_selecionavel=%1 is not in the box.\n"
                       u"dados_gravados_transacao_usuario=Written inside the open transaction.\n"
                       u"dados_transacao_usuario_desfeita=The transaction was rolled back.\n"
                       u"dados_bloqueios_tabela_usuario=Your table locks stay; nothing written.\n"
                       u"sucesso_excluir_tabela_transacao=%1 emptied inside the transaction.\n");
    installLanguageLookup();
}

void TestDataTabSession::init()
{
    for (const QString &name : { windowDatabase, scriptDatabase }) {
        heldSession(*m_admin).executeDirect(QStringLiteral("DROP DATABASE IF EXISTS ") + name);
        heldSession(*m_admin).executeDirect(QStringLiteral("CREATE DATABASE ") + name);
    }
    auto other = TestServer::connect(scriptDatabase);
    heldSession(*other).executeDirect(
        QStringLiteral("CREATE TABLE items (id INT PRIMARY KEY, name VARCHAR(40))"));
    heldSession(*other).executeDirect(
        QStringLiteral("INSERT INTO items SELECT seq, concat('other ', seq) FROM seq_1_to_5"));
    auto fixture = TestServer::connect(windowDatabase);
    for (const char *statement : {
             "CREATE TABLE items (id INT PRIMARY KEY, name VARCHAR(40))",
             "INSERT INTO items SELECT seq, concat('shown ', seq) FROM seq_1_to_30",
             "CREATE TABLE script_side (id INT PRIMARY KEY, v VARCHAR(20))",
             "INSERT INTO script_side VALUES (1, 'before')",
         })
        heldSession(*fixture).executeDirect(QString::fromUtf8(statement));
    m_tab = m_data.setUp(windowDatabase, { "items", "script_side" });
    m_tab->edLimiteReg->setText(QStringLiteral("10"));
}

void TestDataTabSession::cleanup()
{
    m_data.tearDown();
    m_tab = nullptr;
}

void TestDataTabSession::cleanupTestCase()
{
    setTextLookup({});
    Traducoes.reset();
    if (m_admin) {
        for (const QString &name : { windowDatabase, scriptDatabase })
            heldSession(*m_admin).executeDirect(QStringLiteral("DROP DATABASE IF EXISTS ") + name);
    }
}

void TestDataTabSession::open(const QString &table)
{
    FIXTURE_STEP(m_data.choose(table));
    QVERIFY(m_tab->tbDados->isActive());
}

void TestDataTabSession::click(const char *button)
{
    FIXTURE_STEP(m_data.click(button));
}

void TestDataTabSession::changeFirstName()
{
    changeName(0, QStringLiteral("changed"));
}

void TestDataTabSession::changeName(int row, const QString &name)
{
    m_tab->GridDados->setCurrentIndex(m_tab->tbDados->index(row, 1));
    click("btEditarGridDados");
    m_tab->tbDados->setValue(u"name", name);
    click("btSalvarGridDados");
}

void TestDataTabSession::act(const QString &action)
{
    if (action == u"open") {
        open(QStringLiteral("items"));
    } else if (action == u"next page") {
        click("btPaginaProxima");
    } else if (action == u"filter" || action == u"filter removed") {
        m_tab->edFiltrar->setText(QStringLiteral("shown 2"));
        click("btAplicaFiltro");
        if (action == u"filter removed")
            click("btRemoveFiltro");
    } else if (action == u"sort") {
        click("btOrdemDesc");
    } else if (action == u"refresh") {
        click("btAtualizaGridDados");
    } else if (action == u"commit") {
        changeFirstName();
        click("btCommitGridDados");
    } else if (action == u"empty") {
        DialogSeamTesting::queueButton(QMessageBox::Yes);
        DialogSeamTesting::queueButton(QMessageBox::Ok);
        m_tab->MenuItem44Click(*listOf(QStringLiteral("items")));
    } else {
        QFAIL(qPrintable(action));
    }
}

void TestDataTabSession::aScriptSessionOutlivesTheDataTab_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QList<int>>("ids"); // the grid's rows afterwards

    QTest::newRow("open") << "open" << range(1, 10);
    QTest::newRow("next page") << "next page" << range(11, 20);
    QTest::newRow("filter") << "filter" << (QList<int> { 2 } + range(20, 28));
    QTest::newRow("filter removed") << "filter removed" << range(1, 10);
    QTest::newRow("sort") << "sort" << range(30, 21, -1);
    QTest::newRow("refresh") << "refresh" << range(1, 10);
    QTest::newRow("commit") << "commit" << range(1, 10);
}

void TestDataTabSession::aScriptSessionOutlivesTheDataTab()
{
    QFETCH(QString, action);
    QFETCH(QList<int>, ids);

    // A table already open is where a user pages, filters and commits.
    if (action != u"open")
        open(QStringLiteral("items"));
    // What a script page leaves in the session, statement by statement as it runs them.
    Connection &session = *Conexao;
    const QString id = scalar(session, QStringLiteral("SELECT CONNECTION_ID()"));
    for (const char *statement : {
             "SET @kept = 42",
             "CREATE TEMPORARY TABLE scratch (n INT)",
             "INSERT INTO scratch VALUES (1), (2)",
             "START TRANSACTION",
             "UPDATE script_side SET v = 'uncommitted' WHERE id = 1",
         })
        heldSession(session).executeDirect(QString::fromUtf8(statement));

    act(action);
    QVERIFY2(DialogSeamTesting::shown().isEmpty(), "a box was shown");
    QCOMPARE(firstColumn(*m_tab->tbDados), ids);

    QCOMPARE(scalar(session, QStringLiteral("SELECT CONNECTION_ID()")), id);
    QCOMPARE(scalar(session, QStringLiteral("SELECT @kept")), QStringLiteral("42"));
    QCOMPARE(scalar(session, QStringLiteral("SELECT count(*) FROM scratch")), QStringLiteral("2"));
    QCOMPARE(scalar(session, QStringLiteral("SELECT v FROM script_side")),
        QStringLiteral("uncommitted"));
    // Still the script's own transaction, a commit of the tab's edits included: nobody else
    // sees its row yet, nor the edit the tab wrote inside it; the tab's status says where the
    // edit went.
    QCOMPARE(scalar(session, QStringLiteral("SELECT @@in_transaction")), QStringLiteral("1"));
    auto other = TestServer::connect(windowDatabase);
    QCOMPARE(scalar(*other, QStringLiteral("SELECT v FROM script_side")), QStringLiteral("before"));
    const QString firstName
        = QStringLiteral("SELECT name FROM %1.items WHERE id = 1").arg(windowDatabase);
    QCOMPARE(scalar(*other, firstName), QStringLiteral("shown 1"));
    const bool committed = action == u"commit";
    QCOMPARE(scalar(session, firstName),
        committed ? QStringLiteral("changed") : QStringLiteral("shown 1"));
    QCOMPARE(m_tab->lbUserTransaction->isVisibleTo(m_tab), committed);
    if (committed)
        QCOMPARE(m_tab->lbUserTransaction->text(),
            QStringLiteral("Written inside the open transaction."));
    heldSession(session).executeDirect(QStringLiteral("ROLLBACK"));
}

void TestDataTabSession::aStructureChangeKeepsTheSession_data()
{
    QTest::addColumn<QStringList>("userStatements");
    QTest::newRow("idle session") << QStringList();
    QTest::newRow("a script page's transaction open")
        << QStringList { "START TRANSACTION", "UPDATE script_side SET v = 'uncommitted'" };
    QTest::newRow("table locks") << QStringList { "LOCK TABLES items WRITE, script_side WRITE" };
    QTest::newRow("a temporary table and a variable, auto-commit off")
        << QStringList { "CREATE TEMPORARY TABLE kept_rows (a INT)", "SET @kept = 7",
               "SET autocommit=0" };
}

// A column was added to the table while the user's session held what a script page made of
// it: opening the table shows the new column, read on the same session, which keeps all of it.
void TestDataTabSession::aStructureChangeKeepsTheSession()
{
    QFETCH(QStringList, userStatements);
    const auto restore = qScopeGuard([] {
        heldSession(*Conexao).executeDirect(QStringLiteral("ROLLBACK"));
        heldSession(*Conexao).executeDirect(QStringLiteral("UNLOCK TABLES"));
        heldSession(*Conexao).executeDirect(QStringLiteral("SET autocommit=1"));
    });
    open(QStringLiteral("items"));
    const auto session = [] { return scalar(*Conexao, QStringLiteral("SELECT CONNECTION_ID()")); };
    const QString first = session();
    for (const QString &sql : std::as_const(userStatements))
        heldSession(*Conexao).executeDirect(sql);
    const bool locks = userStatements.value(0).startsWith(u"LOCK");
    // The column editor's statement; under the user's locks only the session that holds them
    // may change the table.
    const QString alter = QStringLiteral("ALTER TABLE items ADD COLUMN added INT DEFAULT 5");
    if (locks)
        heldSession(*Conexao).executeDirect(alter);
    else
        heldSession(*TestServer::connect(windowDatabase)).executeDirect(alter);

    open(QStringLiteral("script_side"));
    open(QStringLiteral("items"));
    QVERIFY2(DialogSeamTesting::shown().isEmpty(), "a box was shown");
    QVERIFY(m_tab->tbDados->fieldIndex(u"added") >= 0);
    QCOMPARE(m_tab->tbDados->asString(u"added"), QStringLiteral("5"));
    QCOMPARE(session(), first);
    if (userStatements.value(0) == u"START TRANSACTION") {
        QCOMPARE(scalar(*Conexao, QStringLiteral("SELECT @@in_transaction")), QStringLiteral("1"));
        QCOMPARE(scalar(*Conexao, QStringLiteral("SELECT v FROM script_side")),
            QStringLiteral("uncommitted"));
    }
    if (locks) {
        QVERIFY(Conexao->holdsTableLocks());
        // Another session still waits for the locks.
        auto other = TestServer::connect(windowDatabase);
        heldSession(*other).executeDirect(QStringLiteral("SET SESSION lock_wait_timeout = 1"));
        QVERIFY_THROWS_EXCEPTION(SqlError,
            heldSession(*other).executeDirect(QStringLiteral("UPDATE items SET name = 'x'")));
    }
    if (userStatements.contains(QStringLiteral("SET @kept = 7"))) {
        QCOMPARE(scalar(*Conexao, QStringLiteral("SELECT COUNT(*) FROM kept_rows")),
            QStringLiteral("0"));
        QCOMPARE(scalar(*Conexao, QStringLiteral("SELECT @kept")), QStringLiteral("7"));
        QCOMPARE(scalar(*Conexao, QStringLiteral("SELECT @@autocommit")), QStringLiteral("0"));
    }
}

void TestDataTabSession::actionsActOnTheShownDatabase_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QList<int>>("ids"); // the grid's rows afterwards
    QTest::addColumn<QString>("total");
    QTest::addColumn<Rows>("shownItems"); // the row count and the first row, on the server

    const Rows untouched { { "30", "shown 1" } };
    QTest::newRow("open") << "open" << range(1, 10) << "000030" << untouched;
    QTest::newRow("next page") << "next page" << range(11, 20) << "000030" << untouched;
    QTest::newRow("filter") << "filter" << (QList<int> { 2 } + range(20, 28)) << "000030"
                            << untouched;
    QTest::newRow("sort") << "sort" << range(30, 21, -1) << "000030" << untouched;
    QTest::newRow("refresh") << "refresh" << range(1, 10) << "000030" << untouched;
    QTest::newRow("edit and commit")
        << "commit" << range(1, 10) << "000030" << Rows { { "30", "changed" } };
    QTest::newRow("empty the table")
        << "empty" << QList<int>() << "000000" << Rows { { "0", "NULL" } };
}

void TestDataTabSession::actionsActOnTheShownDatabase()
{
    QFETCH(QString, action);
    QFETCH(QList<int>, ids);
    QFETCH(QString, total);
    QFETCH(Rows, shownItems);

    // A script page ran USE: the session is elsewhere, the window still shows its database.
    heldSession(*Conexao).executeDirect(QStringLiteral("USE ") + scriptDatabase);
    if (action != u"open")
        open(QStringLiteral("items"));
    act(action);

    QCOMPARE(firstColumn(*m_tab->tbDados), ids);
    QCOMPARE(m_tab->lbLinhasTotal->text(), total);
    auto reader = TestServer::connect(windowDatabase);
    QCOMPARE(rowsOf(*reader,
                 QStringLiteral("SELECT count(*), (SELECT name FROM items ORDER BY id LIMIT 1) "
                                "FROM items")),
        shownItems);
    QCOMPARE(rowsOf(*reader,
                 QStringLiteral("SELECT group_concat(name ORDER BY id) FROM ") + scriptDatabase
                     + QStringLiteral(".items")),
        (Rows { { "other 1,other 2,other 3,other 4,other 5" } }));
    // The script page's next statement still runs where it sent the session.
    QCOMPARE(heldSession(*Conexao).currentDatabase(), scriptDatabase);

    const auto shown = DialogSeamTesting::shown();
    if (action == u"empty") {
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.at(0).text, QStringLiteral("Empty items of ") + windowDatabase + u'?');
        QCOMPARE(shown.at(1).text, QStringLiteral("items emptied."));
    } else {
        QVERIFY2(shown.isEmpty(), qPrintable(shown.value(0).text));
    }
}

void TestDataTabSession::showDataOfAnObjectTheBoxLacksClosesTheShownOne_data()
{
    QTest::addColumn<bool>("pendingEdit");
    QTest::addColumn<QMessageBox::StandardButton>("answer"); // to the pending edits' question
    QTest::addColumn<bool>("closed");

    QTest::newRow("nothing pending") << false << QMessageBox::NoButton << true;
    QTest::newRow("pending, committed") << true << QMessageBox::Yes << true;
    QTest::newRow("pending, dropped") << true << QMessageBox::No << true;
    QTest::newRow("pending, stay") << true << QMessageBox::Cancel << false;
}

// A list row the table box has no entry for (a name the box could not hold, a list read
// after the box): the table shown before must not stay behind an empty box, where an edit
// would go to it.
void TestDataTabSession::showDataOfAnObjectTheBoxLacksClosesTheShownOne()
{
    QFETCH(bool, pendingEdit);
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(bool, closed);

    open(QStringLiteral("items"));
    if (pendingEdit) {
        changeFirstName();
        DialogSeamTesting::queueButton(answer);
    }
    if (closed)
        DialogSeamTesting::queueButton(QMessageBox::Ok);
    m_tab->MenuItem41Click(*listOf(QStringLiteral("a \"quoted\" name")));

    const auto shown = DialogSeamTesting::shown();
    QCOMPARE(shown.size(), int(pendingEdit) + int(closed));
    if (closed) {
        QCOMPARE(shown.last().text, QStringLiteral("a \"quoted\" name is not in the box."));
        QCOMPARE(shown.last().caption, QStringLiteral("Warning"));
        QCOMPARE(shown.last().icon, QMessageBox::Warning);
        QVERIFY(!m_tab->tbDados->isActive());
        QCOMPARE(m_tab->GridDados->model()->rowCount(), 0);
        QVERIFY(!m_tab->btEditarGridDados->isEnabled());
        QVERIFY(!m_tab->btFechaConsulta->isEnabled());
        QCOMPARE(m_tab->cbTabelas->currentIndex(), -1);
        QCOMPARE(m_tab->lbLinhasTotal->text(), QStringLiteral("000000"));
    } else {
        QVERIFY(m_tab->tbDados->isActive());
        QVERIFY(m_tab->tbDados->updatesPending());
        QCOMPARE(m_tab->cbTabelas->currentText(), QStringLiteral("items"));
    }
    auto reader = TestServer::connect(windowDatabase);
    QCOMPARE(scalar(*reader, QStringLiteral("SELECT name FROM items WHERE id = 1")),
        answer == QMessageBox::Yes ? QStringLiteral("changed") : QStringLiteral("shown 1"));
}

void TestDataTabSession::editsKeptOverAKilledSessionCommitOnANewOne_data()
{
    QTest::addColumn<bool>("moved"); // a script page's USE moved the session before the kill
    QTest::addColumn<bool>("refused"); // the server refuses the first new session
    QTest::addColumn<QString>("retry"); // how the user commits the kept edits again

    QTest::newRow("commit again") << false << false << "commit";
    QTest::newRow("commit again, session moved by a script") << true << false << "commit";
    QTest::newRow("commit again after a refused login") << false << true << "commit";
    QTest::newRow("yes to the pending edits question") << false << false << "question";
}

// The server ends the session under cached edits (killed, timed out, restarted): the commit
// that meets it fails and keeps the edits, and the user's next commit renews the session on
// the database the window shows and writes them.
void TestDataTabSession::editsKeptOverAKilledSessionCommitOnANewOne()
{
    QFETCH(bool, moved);
    QFETCH(bool, refused);
    QFETCH(QString, retry);

    open(QStringLiteral("items"));
    changeFirstName();
    if (moved)
        heldSession(*Conexao).executeDirect(QStringLiteral("USE ") + scriptDatabase);
    const QString killed = scalar(*Conexao, QStringLiteral("SELECT CONNECTION_ID()"));
    heldSession(*m_admin).executeDirect(QStringLiteral("KILL ") + killed);
    const auto shownItem = [] {
        return scalar(*TestServer::connect(windowDatabase),
            QStringLiteral("SELECT name FROM items WHERE id = 1"));
    };

    // The commit that meets the end cannot open a new session either (an idle session the
    // server ended is otherwise renewed before anything is sent).
    const QString password = Conexao->password();
    Conexao->setPassword(QStringLiteral("not the password"));
    DialogSeamTesting::queueButton(QMessageBox::Ok);
    click("btCommitGridDados");
    Conexao->setPassword(password);
    auto shown = DialogSeamTesting::shown();
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.first().text.startsWith(u"Cannot read.\r\n\r\nServer:"),
        qPrintable(shown.first().text));
    QCOMPARE(shown.first().icon, QMessageBox::Critical);
    QCOMPARE(shownItem(), QStringLiteral("shown 1"));
    QVERIFY(m_tab->tbDados->updatesPending());
    QVERIFY(m_tab->btCommitGridDados->isEnabled());

    if (refused) {
        // The server down, or the login refused: the edits wait for the next try.
        Conexao->setPassword(QStringLiteral("not the password"));
        DialogSeamTesting::queueButton(QMessageBox::Ok);
        click("btCommitGridDados");
        shown = DialogSeamTesting::shown();
        QCOMPARE(shown.size(), 2);
        QVERIFY2(shown.last().text.contains(u"Access denied"), qPrintable(shown.last().text));
        QCOMPARE(shownItem(), QStringLiteral("shown 1"));
        QVERIFY(m_tab->tbDados->updatesPending());
        Conexao->setPassword(TestServer::password());
    }
    const int before = int(shown.size());
    if (retry == u"commit") {
        click("btCommitGridDados");
    } else {
        DialogSeamTesting::queueButton(QMessageBox::Yes);
        open(QStringLiteral("script_side"));
        QCOMPARE(m_tab->cbTabelas->currentText(), QStringLiteral("script_side"));
    }
    shown = DialogSeamTesting::shown();
    // Nothing but the question, when it was asked.
    QCOMPARE(shown.size(), before + (retry == u"commit" ? 0 : 1));
    QCOMPARE(shownItem(), QStringLiteral("changed"));
    QVERIFY(!m_tab->tbDados->updatesPending());
    QVERIFY(Conexao->isConnected());
    QVERIFY(scalar(*Conexao, QStringLiteral("SELECT CONNECTION_ID()")) != killed);
    QCOMPARE(heldSession(*Conexao).currentDatabase(), windowDatabase);
}

void TestDataTabSession::aCommitNeverReleasesTheUserTableLocks_data()
{
    QTest::addColumn<QString>("lock"); // what a script page ran before the commit
    QTest::addColumn<QStringList>("names"); // typed into the first rows, one each
    QTest::addColumn<QString>("box"); // what the commit showed; empty: nothing
    QTest::addColumn<bool>("written");

    const QString write = QStringLiteral("LOCK TABLES items WRITE");
    QTest::newRow("one row under a write lock")
        << write << QStringList { "changed" } << QString() << true;
    QTest::newRow("one row under a write lock taken with auto-commit off")
        << QStringLiteral("SET autocommit = 0; LOCK TABLES items WRITE")
        << QStringList { "changed" } << QString() << true;
    // Two statements need a transaction to be all or nothing, and its START TRANSACTION would
    // let go of the lock: the commit is refused and the edits wait.
    QTest::newRow("two rows under a write lock")
        << write << QStringList { "changed", "changed too" }
        << QStringLiteral("Your table locks stay; nothing written.") << false;
    QTest::newRow("one row under a read lock")
        << QStringLiteral("LOCK TABLES items READ") << QStringList { "changed" }
        << QStringLiteral("Cannot read.") << false;
}

// A script page took table locks on the session: the tab's commit writes under them or not at
// all, and never lets them go; what it reads back afterwards reads the locked table only.
void TestDataTabSession::aCommitNeverReleasesTheUserTableLocks()
{
    QFETCH(QString, lock);
    QFETCH(QStringList, names);
    QFETCH(QString, box);
    QFETCH(bool, written);

    open(QStringLiteral("items"));
    Connection &session = *Conexao;
    for (const QString &statement : lock.split(QStringLiteral("; ")))
        heldSession(session).executeDirect(statement);
    for (int row = 0; row < names.size(); ++row)
        changeName(row, names.at(row));
    if (!box.isEmpty())
        DialogSeamTesting::queueButton(QMessageBox::Ok);
    click("btCommitGridDados");

    const auto shown = DialogSeamTesting::shown();
    QCOMPARE(shown.size(), box.isEmpty() ? 0 : 1);
    if (!box.isEmpty())
        QVERIFY2(shown.first().text.startsWith(box), qPrintable(shown.first().text));
    QCOMPARE(m_tab->tbDados->updatesPending(), !written);
    QVERIFY(session.holdsTableLocks());
    QCOMPARE(m_tab->lbLinhasTotal->text(), QStringLiteral("000030"));
    if (written)
        QCOMPARE(m_tab->tbDados->valueAt(0, 1).toString(), names.first());

    // Another session still waits for the lock, and sees what was written once it is gone.
    auto other = TestServer::connect(windowDatabase);
    heldSession(*other).executeDirect(QStringLiteral("SET SESSION lock_wait_timeout = 1"));
    QVERIFY_THROWS_EXCEPTION(SqlError,
        heldSession(*other).executeDirect(
            QStringLiteral("UPDATE items SET name = 'other' WHERE id = 30")));
    if (lock.contains(u"autocommit"))
        heldSession(session).executeDirect(QStringLiteral("COMMIT"));
    heldSession(session).executeDirect(QStringLiteral("UNLOCK TABLES"));
    heldSession(session).executeDirect(QStringLiteral("SET autocommit = 1"));
    QStringList stored;
    for (int id = 1; id <= names.size(); ++id)
        stored << scalar(*other, QStringLiteral("SELECT name FROM items WHERE id = %1").arg(id));
    QStringList expected;
    for (int id = 1; id <= names.size(); ++id)
        expected << (written ? names.at(id - 1) : QStringLiteral("shown %1").arg(id));
    QCOMPARE(stored, expected);
}

void TestDataTabSession::emptyingInsideTheUserTransactionSaysCommitMakesItFinal_data()
{
    QTest::addColumn<QString>("before"); // what a script page ran; empty: nothing
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("othersSee"); // rows another session counts afterwards

    QTest::newRow("no transaction") << QString() << "items emptied."
                                    << "0";
    QTest::newRow("a script page's transaction") << "START TRANSACTION"
                                                 << "items emptied inside the transaction."
                                                 << "30";
    QTest::newRow("auto-commit turned off") << "SET autocommit = 0"
                                            << "items emptied inside the transaction."
                                            << "30";
}

// Emptying the table inside the user's open transaction deletes the rows there, uncommitted:
// the message must not say they are gone for good.
void TestDataTabSession::emptyingInsideTheUserTransactionSaysCommitMakesItFinal()
{
    QFETCH(QString, before);
    QFETCH(QString, message);
    QFETCH(QString, othersSee);

    Connection &session = *Conexao;
    if (!before.isEmpty())
        heldSession(session).executeDirect(before);
    act(QStringLiteral("empty"));
    const auto shown = DialogSeamTesting::shown();
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.at(1).text, message);
    const auto counted = [] {
        return scalar(
            *TestServer::connect(windowDatabase), QStringLiteral("SELECT count(*) FROM items"));
    };
    QCOMPARE(counted(), othersSee);
    // The user's ROLLBACK brings the rows back where they were only deleted inside it.
    heldSession(session).executeDirect(QStringLiteral("ROLLBACK"));
    heldSession(session).executeDirect(QStringLiteral("SET autocommit = 1"));
    QCOMPARE(counted(), othersSee);
}

void TestDataTabSession::theTransactionNoteShowsOnlyWhileItIsTrue_data()
{
    QTest::addColumn<QString>("then"); // what happens after the commit into the transaction
    QTest::addColumn<QString>("note"); // the note afterwards: none, "written" or "undone"

    const QString written = QStringLiteral("written");
    const QString undone = QStringLiteral("undone");
    QTest::newRow("nothing") << "" << written;
    QTest::newRow("the table refreshed") << "refresh" << written;
    QTest::newRow("another statement in the transaction")
        << "UPDATE script_side SET v = 'more'" << written;
    QTest::newRow("COMMIT on a script page") << "COMMIT" << QString();
    QTest::newRow("ROLLBACK on a script page") << "ROLLBACK" << undone;
    QTest::newRow("ROLLBACK to a savepoint") << "SAVEPOINT s; ROLLBACK TO SAVEPOINT s" << written;
    QTest::newRow("COMMIT, then a new transaction") << "COMMIT; START TRANSACTION" << QString();
    QTest::newRow("COMMIT, then a new transaction rolled back")
        << "COMMIT; START TRANSACTION; ROLLBACK" << QString();
    QTest::newRow("a statement that commits on its own")
        << "CREATE TABLE committed_it (id INT)" << QString();
    QTest::newRow("the session killed") << "kill" << undone;
    QTest::newRow("another table opened") << "open script_side" << QString();
    QTest::newRow("another database shown") << "change database" << QString();
    QTest::newRow("disconnected") << "disconnect" << QString();
}

// The note under the grid says the tab's changes went into a transaction still open: it goes
// as soon as that is no longer so, whoever ended the transaction, and it does not follow the
// tab to another table or database. A transaction rolled back (or gone with its session) took
// the changes with it: the grid, which still shows them, says so until it reads the table
// again. However long the note, the footer asks no more width for it.
void TestDataTabSession::theTransactionNoteShowsOnlyWhileItIsTrue()
{
    QFETCH(QString, then);
    QFETCH(QString, note);

    open(QStringLiteral("items"));
    Connection &session = *Conexao;
    // The footer asks for the width of what it had before the note and a few letters more
    // at most, never for the note's whole text.
    const int footerWidth = m_tab->Panel20->minimumSizeHint().width();
    const auto footerFits = [this, footerWidth] {
        const QLabel *shown = m_tab->lbUserTransaction;
        const int allowed
            = footerWidth + shown->fontMetrics().horizontalAdvance(shown->text().left(4));
        return m_tab->Panel20->minimumSizeHint().width() <= allowed;
    };
    heldSession(session).executeDirect(QStringLiteral("START TRANSACTION"));
    changeFirstName();
    click("btCommitGridDados");
    QVERIFY(m_tab->lbUserTransaction->isVisibleTo(m_tab));
    QVERIFY(footerFits());

    if (then == u"kill") {
        QVERIFY(killSession(*m_admin, qint64(serverSessionId(session))));
    } else if (then == u"refresh") {
        click("btAtualizaGridDados");
    } else if (then == u"open script_side") {
        open(QStringLiteral("script_side"));
    } else if (then == u"change database") {
        m_tab->resetForDatabaseChange();
        m_tab->resetForLoadedLists();
    } else if (then == u"disconnect") {
        m_tab->resetForDisconnect();
    } else if (!then.isEmpty()) {
        // Sent as a script page's F5 sends them, one run at a time: through a wait on the
        // session, whose end is followed from the event loop.
        for (const QString &statement : then.split(QStringLiteral("; "))) {
            waitForServer(session, [&](Session &session) { session.executeDirect(statement); });
            QCoreApplication::processEvents();
        }
    }
    const QString firstShown = [this] { return m_tab->tbDados->valueAt(0, 1).toString(); }();
    if (note == u"written") {
        QTest::qWait(600);
        QVERIFY(m_tab->lbUserTransaction->isVisibleTo(m_tab));
        QCOMPARE(m_tab->lbUserTransaction->text(), textOf(u"dados_gravados_transacao_usuario"));
    } else if (note == u"undone") {
        QTRY_COMPARE(m_tab->lbUserTransaction->text(), textOf(u"dados_transacao_usuario_desfeita"));
        QVERIFY(m_tab->lbUserTransaction->isVisibleTo(m_tab));
        QCOMPARE(m_tab->lbUserTransaction->toolTip(), m_tab->lbUserTransaction->text());
        QVERIFY(footerFits());
        // The grid still shows the change, marked; read again, it shows the server's row.
        QCOMPARE(firstShown, QStringLiteral("changed"));
        if (then == u"kill") {
            // The first statement on a session lost with a transaction open says so.
            QVERIFY_THROWS_EXCEPTION(
                SqlError, heldSession(session).executeDirect(QStringLiteral("SELECT 1")));
        } else {
            click("btAtualizaGridDados");
            QCOMPARE(m_tab->tbDados->valueAt(0, 1).toString(), QStringLiteral("shown 1"));
            QVERIFY(!m_tab->lbUserTransaction->isVisibleTo(m_tab));
        }
    } else {
        QTRY_VERIFY(!m_tab->lbUserTransaction->isVisibleTo(m_tab));
    }
    // Back on the table, the note is true again while the transaction is still open.
    if (then.startsWith(u"open")) {
        open(QStringLiteral("items"));
        QVERIFY(m_tab->lbUserTransaction->isVisibleTo(m_tab));
    }
    if (session.isConnected())
        heldSession(session).executeDirect(QStringLiteral("ROLLBACK"));
    QVERIFY2(
        DialogSeamTesting::shown().isEmpty(), qPrintable(DialogSeamTesting::shown().value(0).text));
}

QTEST_MAIN(TestDataTabSession)
#include "tst_data_tab_session.moc"
