/*
 * Builds three databases, a test account and two InnoDB tables, starts the main window on one of
 * them and, for each data row, runs the user's statements on the program's session before taking
 * one road through takeRoad. takeRoad queues the answers the road will ask for and then clicks or
 * calls into the window. The test then reads every box shown, the statements the server's general
 * log recorded for the session's connection id, and the session's own state next to what a second
 * connection sees. cleanup undoes what the user left before the program closes.
 */
#include "app/uPrincipal.h"
#include "catalogue/ObjectListPages.h"
#include "catalogue/TableStructurePanel.h"
#include "connections/ConnectionsPanel.h"
#include "connections/uExcluirBancos.h"
#include "core/LanguageTexts.h"
#include "core/uDBUtils.h"
#include "core/uDados.h"
#include "data/TAbaDados.h"
#include "schema/TableActions.h"
#include "support/FixtureStep.h"
#include "support/MainThreadCalls.h"
#include "support/ProgramFixture.h"
#include "support/ServerSessions.h"
#include "support/TestServer.h"

#include "platform/db/Connection.h"
#include "platform/db/MemDataset.h"
#include "platform/db/Query.h"
#include "platform/db/SessionControl.h"
#include "platform/db/SqlError.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Dialogs.h"
#include "support/HeldSession.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QtTest>

namespace {

// The database the window connects to and the one all checks expect it to stay on.
const QString shown = QStringLiteral("vexa_session_roads");
// The database the "database change" road tries to switch to.
const QString otherDatabase = QStringLiteral("vexa_session_roads_other");
// The database the "drop database" road checks in the drop dialog.
const QString doomedDatabase = QStringLiteral("vexa_session_roads_doomed");
// The account the "drop account" road picks; it is recreated in init.
const QString account = QStringLiteral("vexa_session_roads_user");

// What the user made of the session on a script page before taking a road.
const QStringList transactionOpen { QStringLiteral("CREATE TEMPORARY TABLE tmp_work (a INT)"),
    QStringLiteral("SET autocommit=0"), QStringLiteral("INSERT INTO t5 VALUES (3, 30, NULL)") };
// A temporary table, then write locks on both fixture tables.
const QStringList tableLocks { QStringLiteral("CREATE TEMPORARY TABLE tmp_work (a INT)"),
    QStringLiteral("LOCK TABLES t5 WRITE, victim WRITE") };
// Like transactionOpen without the INSERT: autocommit is off, but no row has been written.
const QStringList autoCommitOff { QStringLiteral("CREATE TEMPORARY TABLE tmp_work (a INT)"),
    QStringLiteral("SET autocommit=0") };

// A connection of its own, so it sees only what the program's session has committed, and it waits
// on that session's locks.
std::unique_ptr<Connection> secondSession()
{
    return TestServer::connect(shown);
}

// The first cell as text; an empty result gives an empty string.
QString scalar(Connection &connection, const QString &sql)
{
    return heldSession(connection).query(sql).rows.value(0).value(0).toString();
}

QString onSession(const QString &sql)
{
    // The same first-cell read, sent through sessionQuery instead of a connection of its own.
    return sessionQuery(sql).rows.value(0).value(0).toString();
}

} // namespace

// Every road of the main window that writes a statement the server commits on its own, renews
// the session or opens a transaction of its own, walked with what a user made of the session
// on a script page in place (an open transaction, table locks, a temporary table, auto-commit
// switched off): the road asks first where it would change, end or commit any of it, sends
// nothing of its own when the user says No, and leaves the session as the user made it where it
// takes nothing of it. The server's general log and a second session tell.
class TestUserSessionRoads : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void everyRoadAsksBeforeItTakesTheUsersSession_data();
    void everyRoadAsksBeforeItTakesTheUsersSession();

private:
    // road is one of the names used in the data rows; asked says whether a question about the
    // session is expected.
    void takeRoad(const QString &road, bool asked);
    void selectTable(const QString &table);

    ProgramFixture m_program;
    std::unique_ptr<TfrmInicial> m_window;
};

void TestUserSessionRoads::initTestCase()
{
    ProgramFixture::withoutSecretStore();
}

void TestUserSessionRoads::init()
{
    REQUIRE_TEST_SERVER();
    // Databases and the account are dropped first, so a run that stopped halfway leaves nothing
    // behind.
    const auto admin = TestServer::connect();
    for (const QString &name : { shown, otherDatabase, doomedDatabase }) {
        heldSession(*admin).executeDirect(u"DROP DATABASE IF EXISTS "_qs + name);
        heldSession(*admin).executeDirect(u"CREATE DATABASE "_qs + name);
    }
    heldSession(*admin).executeDirect(u"DROP USER IF EXISTS '%1'@'%'"_qs.arg(account));
    heldSession(*admin).executeDirect(u"CREATE USER '%1'@'%'"_qs.arg(account));
    const auto fixture = secondSession();
    // InnoDB, so transactions and row locks apply. t5 holds the column extra that the drop column
    // road removes, and victim is the table the drop table road removes.
    for (const char *sql : { "CREATE TABLE t5 (id INT PRIMARY KEY, a INT, extra INT) ENGINE=InnoDB",
             "INSERT INTO t5 VALUES (1, 10, NULL), (2, 20, NULL)",
             "CREATE TABLE victim (id INT) ENGINE=InnoDB" })
        heldSession(*fixture).executeDirect(QString::fromLatin1(sql));

    m_program.setUp();
    FIXTURE_STEP(m_program.startConnectedToTestServer(m_window, shown));
    QVERIFY(Conectado);
    // Boxes from startup are cleared, so the test body counts only its own.
    DialogSeamTesting::clearShown();
}

void TestUserSessionRoads::cleanup()
{
    // What the user left on the session goes with it, unasked.
    if (Conexao && Conexao->isConnected()) {
        // Run in this order on the program's session: the rollback discards the uncommitted
        // insert, then the locks are released and auto-commit is switched back on.
        for (const char *sql : { "ROLLBACK", "UNLOCK TABLES", "SET autocommit=1" })
            sessionExecute(QString::fromLatin1(sql));
    }
    ProgramFixture::closeProgram(m_window);
    m_program.tearDown();
}

void TestUserSessionRoads::cleanupTestCase()
{
    if (!TestServer::available())
        return;
    const auto admin = TestServer::connect();
    for (const QString &name : { shown, otherDatabase, doomedDatabase })
        heldSession(*admin).executeDirect(u"DROP DATABASE IF EXISTS "_qs + name);
    // The account is dropped too.
    heldSession(*admin).executeDirect(u"DROP USER IF EXISTS '%1'@'%'"_qs.arg(account));
}

void TestUserSessionRoads::selectTable(const QString &table)
{
    ObjectListPages *lists = m_window->objectLists;
    QVERIFY2(lists->mTabelas->locate(u"nome_tabela", table), qPrintable(table));
    if (lists->pgcPropTabela->isHidden())
        QTest::mouseClick(lists->btVerOcultProp, Qt::LeftButton);
    QVERIFY(lists->pgcPropTabela->mCampos->recordCount() > 0);
}

// Takes the road; its own questions are answered Yes, the question about the user's session
// (when `asked`) No, and a success box Ok.
void TestUserSessionRoads::takeRoad(const QString &road, bool asked)
{
    ObjectListPages *lists = m_window->objectLists;
    // Yes answers the road's own confirmation. The second answer is No to the session question
    // when one is expected, otherwise Ok to the success box.
    const auto answerDrop = [asked] {
        DialogSeamTesting::queueButton(QMessageBox::Yes);
        DialogSeamTesting::queueButton(asked ? QMessageBox::No : QMessageBox::Ok);
    };
    if (road == u"drop table") {
        // victim becomes the current table before the drop.
        QVERIFY(lists->mTabelas->locate(u"nome_tabela", u"victim"_qs));
        answerDrop();
        lists->btExcluirTabela->click();
    } else if (road == u"drop column") {
        // extra becomes the current column before the drop.
        QVERIFY(lists->pgcPropTabela->mCampos->locate(u"nome_campo", u"extra"_qs));
        answerDrop();
        lists->pgcPropTabela->btExcluirCampos->click();
    } else if (road == u"drop database") {
        // The drop dialog is handled while it runs: doomedDatabase is checked, the answers are
        // queued, BitBtn1 is clicked, and reject then closes the dialog.
        DialogSeamTesting::queueExec([asked](QDialog &dialog) {
            auto *drop = qobject_cast<TfExcluirBancos *>(&dialog);
            QVERIFY(drop);
            const auto found = drop->CheckListBox1->findItems(doomedDatabase, Qt::MatchExactly);
            QCOMPARE(found.size(), 1);
            found[0]->setCheckState(Qt::Checked);
            DialogSeamTesting::queueButton(QMessageBox::Yes);
            DialogSeamTesting::queueButton(asked ? QMessageBox::No : QMessageBox::Ok);
            drop->BitBtn1->click();
            drop->reject();
        });
        QTest::mouseClick(m_window->pgBancosEsquemasConexoes->btExcluirBancos, Qt::LeftButton);
    } else if (road == u"drop account") {
        MemDataset &users = *lists->mUsuarios;
        bool found = false;
        // The users list is searched by its "nome" field for the test account.
        for (int row = 0; row < users.recordCount() && !found; ++row) {
            if (users.valueAt(row, users.fieldIndex(u"nome")).toString() == account) {
                users.moveTo(row);
                found = true;
            }
        }
        QVERIFY(found);
        answerDrop();
        lists->ToolButton43->click();
    } else if (road == u"a DDL dialog's run") {
        if (asked)
            DialogSeamTesting::queueButton(QMessageBox::No);
        // The return value is expected true only when no question is asked, i.e. the statement
        // ran.
        QCOMPARE(ExecutaSQLThread(u"ALTER TABLE t5 ADD COLUMN added INT"_qs, false), !asked);
    } else if (road == u"the data tab's table change") {
        // The column editor closed with its change made: the data tab let go of the table.
        m_window->tableActions->afterColumnChange();
        TAbaDados *data = m_window->AbaDados;
        const int at = data->cbTabelas->findText(u"t5"_qs, Qt::MatchExactly);
        QVERIFY(at >= 0);
        data->cbTabelas->setCurrentIndex(at);
        // setCurrentIndex does not emit activated, so the signal is raised by hand, as a user's
        // choice would raise it.
        emit data->cbTabelas->activated(at);
        QVERIFY(data->tbDados->isActive());
    } else if (road == u"database change" || road == u"Reconnect") {
        // One No answers the renewal question; when none is expected nothing is queued.
        if (asked)
            DialogSeamTesting::queueButton(QMessageBox::No);
        ConnectionsPanel *panel = m_window->pgBancosEsquemasConexoes;
        if (road == u"Reconnect") {
            panel->MenuItem211bClick();
        } else {
            Dataset &databases = *panel->mBancos;
            bool found = false;
            for (int row = 0; row < databases.recordCount() && !found; ++row) {
                if (databases.valueAt(row, 0).toString() == otherDatabase) {
                    databases.moveTo(row);
                    found = true;
                }
            }
            QVERIFY(found);
            // Calls the double-click handler directly on the row of otherDatabase.
            panel->GridBancosDblClick();
        }
    } else {
        // Any other road name fails the row.
        QFAIL(qPrintable(road));
    }
}

void TestUserSessionRoads::everyRoadAsksBeforeItTakesTheUsersSession_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<QStringList>("userStatements");
    // Empty means no session question is expected for this row.
    QTest::addColumn<QString>("question"); // the key of the question about the session

    const QString aboutTransaction = QStringLiteral("transacao_usuario_aberta_confirmar");
    const QString aboutLocks = QStringLiteral("transacao_usuario_bloqueios_confirmar");
    const QString aboutRenewal = QStringLiteral("sessao_usuario_renovacao_confirmar");
    // Every drop with an open transaction asks about the transaction.
    for (const char *drop : { "drop table", "drop column", "drop database", "drop account" })
        QTest::addRow("%s, transaction open", drop) << drop << transactionOpen << aboutTransaction;
    // Auto-commit off alone asks nothing before a table drop.
    QTest::newRow("drop table, auto-commit off") << "drop table" << autoCommitOff << "";
    QTest::newRow("a DDL dialog's run, transaction open")
        << "a DDL dialog's run" << transactionOpen << aboutTransaction;
    QTest::newRow("a DDL dialog's run, table locks")
        << "a DDL dialog's run" << tableLocks << aboutLocks;
    QTest::newRow("a DDL dialog's run, auto-commit off")
        << "a DDL dialog's run" << autoCommitOff << "";
    // Across all three states, the data tab's table change asks nothing, while a database change
    // always asks about renewal.
    for (const auto &[state, statements] : { std::pair { "transaction open", transactionOpen },
             std::pair { "table locks", tableLocks },
             std::pair { "auto-commit off", autoCommitOff } }) {
        QTest::addRow("the data tab's table change, %s", state)
            << "the data tab's table change" << statements << "";
        QTest::addRow("database change, %s", state)
            << "database change" << statements << aboutRenewal;
    }
    // Reconnect is covered only with table locks held.
    QTest::newRow("Reconnect, table locks") << "Reconnect" << tableLocks << aboutRenewal;
}

void TestUserSessionRoads::everyRoadAsksBeforeItTakesTheUsersSession()
{
    QFETCH(QString, road);
    QFETCH(QStringList, userStatements);
    QFETCH(QString, question);
    const bool asked = !question.isEmpty();

    // What a script page's F5 leaves on the session; the lists and the data tab first read
    // what they show, as a user would have them before.
    FIXTURE_STEP(selectTable(u"t5"_qs));
    for (const QString &sql : std::as_const(userStatements))
        sessionExecute(sql);
    // The connection id identifies the session both in the log and after the road.
    const QString session = onSession(u"SELECT CONNECTION_ID()"_qs);
    DialogSeamTesting::clearShown();
    // The log starts here, so it records only what the road sends.
    const GeneralLog log;

    FIXTURE_STEP(takeRoad(road, asked));
    // Every queued answer was used.
    QCOMPARE(DialogSeamTesting::pendingAnswers(), 0);

    // The question about the session was asked, or none was.
    const QString questionText = asked ? textOf(question) : QString();
    // The question text before its first '%' placeholder; the shown text starts with this prefix
    // once the placeholder is filled.
    const QString lead = questionText.left(questionText.indexOf(u'%'));
    bool askedNow = false;
    for (const auto &box : DialogSeamTesting::shown()) {
        // Any session question other than the expected one fails the row;
        // transacao_usuario_fim_sessao is never expected here.
        for (const char *key :
            { "transacao_usuario_aberta_confirmar", "transacao_usuario_bloqueios_confirmar",
                "sessao_usuario_renovacao_confirmar", "transacao_usuario_fim_sessao" }) {
            const QString text = textOf(key);
            if (box.text.startsWith(text.left(text.indexOf(u'%')))
                && !(asked && text == questionText))
                QFAIL(qPrintable(u"asked: "_qs + box.text));
        }
        if (asked && box.text.startsWith(lead)) {
            askedNow = true;
            QCOMPARE(box.defaultButton, QMessageBox::No);
        }
    }
    QCOMPARE(askedNow, asked);
    // The renewal question lists what would be lost: temporary tables in every row, since every
    // list creates tmp_work; locks only after LOCK TABLES; auto-commit only after SET
    // autocommit=0.
    if (question == u"sessao_usuario_renovacao_confirmar") {
        // The question names what the session holds.
        const QString text = DialogSeamTesting::shown().last().text;
        QVERIFY2(text.contains(textOf("sessao_usuario_perde_temporarias")), qPrintable(text));
        QCOMPARE(text.contains(textOf("sessao_usuario_perde_bloqueios")),
            userStatements.join(u' ').contains(u"LOCK TABLES"));
        QCOMPARE(text.contains(textOf("sessao_usuario_perde_autocommit")),
            userStatements.contains(u"SET autocommit=0"_qs));
    }

    // Said No to, the road sent nothing that changes, ends or commits the session.
    const QStringList sent = log.queries(session.toLongLong());
    // Matches statements that begin, after any leading whitespace, with one of these words in any
    // case.
    static const QRegularExpression changing(
        QStringLiteral(
            R"(^\s*(DROP|ALTER|CREATE|COMMIT|ROLLBACK|START|BEGIN|UNLOCK|USE|SET\s+AUTOCOMMIT)\b)"),
        QRegularExpression::CaseInsensitiveOption);
    // Only checked after a No; without a question the road is meant to do its work.
    if (asked) {
        for (const QString &statement : sent)
            QVERIFY2(!changing.match(statement).hasMatch(), qPrintable(statement));
    }

    // The session is the one the user made, with all of it.
    QCOMPARE(onSession(u"SELECT CONNECTION_ID()"_qs), session);
    // tmp_work can still be read and is empty, so the temporary table survived.
    QCOMPARE(onSession(u"SELECT COUNT(*) FROM tmp_work"_qs), u"0"_qs);
    QCOMPARE(onSession(u"SELECT @@autocommit"_qs),
        userStatements.contains(u"SET autocommit=0"_qs) ? u"0"_qs : u"1"_qs);
    // No road moved the program's session off shown.
    QCOMPARE(Conexao->database(), shown);
    const auto other = secondSession();
    if (userStatements == transactionOpen) {
        // The transaction is still open, and the second session cannot see row 3, so it was not
        // committed.
        QCOMPARE(onSession(u"SELECT @@in_transaction"_qs), u"1"_qs);
        QCOMPARE(scalar(*other, u"SELECT COUNT(*) FROM t5 WHERE id = 3"_qs), u"0"_qs);
    }
    if (userStatements == tableLocks) {
        // The locks are still held: the second session's UPDATE must fail once its one-second lock
        // wait runs out.
        QVERIFY(Conexao->holdsTableLocks());
        heldSession(*other).executeDirect(u"SET SESSION lock_wait_timeout = 1"_qs);
        QVERIFY_THROWS_EXCEPTION(
            SqlError, heldSession(*other).executeDirect(u"UPDATE t5 SET a = 0"_qs));
    }
    // Without a question the road went through: victim is gone.
    if (!asked && road == u"drop table")
        QCOMPARE(scalar(*other,
                     u"SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = '%1' "
                     u"AND TABLE_NAME = 'victim'"_qs.arg(shown)),
            u"0"_qs);
    // Without a question the DDL ran: t5 now has the column added.
    if (!asked && road == u"a DDL dialog's run")
        QCOMPARE(scalar(*other,
                     u"SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = '%1' "
                     u"AND TABLE_NAME = 't5' AND COLUMN_NAME = 'added'"_qs.arg(shown)),
            u"1"_qs);
}

// QTEST_MAIN supplies main and runs the slots in order.
QTEST_MAIN(TestUserSessionRoads)
#include "tst_user_session_roads.moc"
