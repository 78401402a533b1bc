#include "core/LanguageTexts.h"
#include "core/uDados.h"
#include "app/uPrincipal.h"
#include "connections/ConnectionsPanel.h"
#include "core/EditorWindows.h"
#include "scripts/uScriptsFormMain.h"
#include "scripts/uScriptsSQL.h"
#include "support/FixtureStep.h"
#include "support/ProgramFixture.h"
#include "support/ServerSessions.h"
#include "support/TestServer.h"

#include "platform/db/Connection.h"
#include "platform/db/MemDataset.h"
#include "platform/db/SessionControl.h"
#include "platform/db/Query.h"
#include "platform/editor/SqlEditor.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Dialogs.h"
#include "support/HeldSession.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

namespace {

const QString database = QStringLiteral("vexa_script_session");
const QString otherDatabase = QStringLiteral("vexa_script_session_other");

int valueOfA()
{
    return heldSession(*TestServer::connect(database))
        .query(QStringLiteral("SELECT a FROM t5 WHERE id = 1"))
        .rows.at(0)
        .at(0)
        .toInt();
}

} // namespace

// The script pages and the main window over the one session they share, with the program
// started as for a user and connected to the test server: what a page ran is not sent again
// behind the user's back, and a transaction a page opened shows on every page and in the main
// window's status bar until it ends.
class TestScriptSession : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void onlyAPlainReadIsReadAgainOnItsOwn_data();
    void onlyAPlainReadIsReadAgainOnItsOwn();
    void aRefreshIsDroppedWithTheSessionOrDatabaseItWasReadOn_data();
    void aRefreshIsDroppedWithTheSessionOrDatabaseItWasReadOn();
    void anOpenTransactionShowsOnEveryPageUntilItEnds_data();
    void anOpenTransactionShowsOnEveryPageUntilItEnds();
    void aClosedPageIsNoLongerNamedAsTheTransactions();
    void disconnectAsksEverythingBeforeClosingAnything();

private:
    TfScriptSQL *openScriptWindow();
    void run(TfScriptSQLPanel *page, const QString &sql);
    void activate(QWidget *window);
    void doubleClickDatabase(const QString &name);
    // Whether the mark shows on a page, and what it says.
    static QString pageMark(TfScriptSQLPanel *page);
    QString statusMark() const;

    ProgramFixture m_program;
    std::unique_ptr<TfrmInicial> m_window;
};

void TestScriptSession::initTestCase()
{
    ProgramFixture::withoutSecretStore();
}

void TestScriptSession::init()
{
    REQUIRE_TEST_SERVER();
    const auto server = TestServer::connect();
    for (const QString &name : { database, otherDatabase }) {
        heldSession(*server).executeDirect(u"DROP DATABASE IF EXISTS "_qs + name);
        heldSession(*server).executeDirect(u"CREATE DATABASE "_qs + name);
    }
    heldSession(*server).executeDirect(
        u"CREATE TABLE %1.t5 (id INT PRIMARY KEY, a INT) ENGINE=InnoDB"_qs.arg(database));
    heldSession(*server).executeDirect(
        u"INSERT INTO %1.t5 VALUES (1, 1), (2, 10)"_qs.arg(database));
    heldSession(*server).executeDirect(
        u"CREATE TABLE %1.tx (id INT) ENGINE=InnoDB"_qs.arg(database));
    heldSession(*server).executeDirect(u"CREATE SEQUENCE %1.s START WITH 1001"_qs.arg(database));

    m_program.setUp();
    FIXTURE_STEP(m_program.startConnectedToTestServer(m_window, database));
    QVERIFY(Conectado);
}

void TestScriptSession::cleanup()
{
    ProgramFixture::closeProgram(m_window);
    m_program.tearDown();
}

void TestScriptSession::cleanupTestCase()
{
    if (!TestServer::available())
        return;
    const auto server = TestServer::connect();
    for (const QString &name : { database, otherDatabase })
        heldSession(*server).executeDirect(u"DROP DATABASE IF EXISTS "_qs + name);
}

TfScriptSQL *TestScriptSession::openScriptWindow()
{
    QTest::mouseClick(m_window->btScript, Qt::LeftButton);
    auto *window = qobject_cast<TfScriptSQL *>(fScriptSQL.data());
    if (window)
        activate(window);
    return window;
}

void TestScriptSession::run(TfScriptSQLPanel *page, const QString &sql)
{
    auto *window = qobject_cast<TfScriptSQL *>(fScriptSQL.data());
    QVERIFY(window);
    page->SynMemo1->setText(sql);
    window->btedExecutarConsulta->click();
    // What follows a run from the event loop has happened.
    QCoreApplication::processEvents();
}

void TestScriptSession::activate(QWidget *window)
{
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QCoreApplication::processEvents();
}

void TestScriptSession::doubleClickDatabase(const QString &name)
{
    DataGrid *grid = m_window->pgBancosEsquemasConexoes->GridBancos;
    QVERIFY(grid->isVisible());
    int row = -1;
    for (int at = 0; at < grid->dataset()->recordCount(); ++at) {
        if (grid->dataset()->valueAt(at, 0).toString() == name)
            row = at;
    }
    QVERIFY2(row >= 0, qPrintable(name));
    const QModelIndex index = grid->model()->index(row, 0);
    grid->scrollTo(index);
    const QRect rect = grid->visualRect(index);
    const QPoint at(rect.left() + 30, rect.center().y());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
}

QString TestScriptSession::pageMark(TfScriptSQLPanel *page)
{
    return page->lbTransacaoAberta->isHidden() ? QString() : page->lbTransacaoAberta->text();
}

QString TestScriptSession::statusMark() const
{
    return m_window->lbTransacao->isHidden() ? QString() : m_window->lbTransacao->text();
}

void TestScriptSession::onlyAPlainReadIsReadAgainOnItsOwn_data()
{
    QTest::addColumn<QString>("sqlMode"); // the session's, set before the run when given
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("timesSent"); // by the end of the walk
    QTest::addColumn<int>("a"); // t5.a of row 1 by then

    // The result a page owes after a run: read once more on the first return, and only then.
    QTest::newRow("a plain read") << QString() << "SELECT * FROM t5 ORDER BY id" << 2 << 1;
    QTest::newRow("a write") << QString() << "UPDATE t5 SET a=a+1 WHERE id=1" << 1 << 2;
    QTest::newRow("a read that takes row locks")
        << QString() << "SELECT * FROM t5 FOR UPDATE" << 1 << 1;
    QTest::newRow("a read that waits") << QString() << "SELECT SLEEP(1)" << 1 << 1;
    QTest::newRow("a read that sets a variable")
        << QString() << "SELECT @n := IFNULL(@n, 0) + 1" << 1 << 1;
    QTest::newRow("table locks") << QString() << "LOCK TABLES tx WRITE" << 1 << 1;
    QTest::newRow("a sequence drawn") << QString() << "SELECT NEXTVAL(s)" << 1 << 1;
    QTest::newRow("a sequence drawn the oracle way") << "ORACLE"
                                                     << "SELECT s.nextval" << 1 << 1;
    QTest::newRow("a sequence's current value the oracle way") << "ORACLE"
                                                               << "SELECT s.currval" << 1 << 1;
}

// F5 on a page, then what a user does around it with its result open: the main window and back,
// the result's tabs, another page and back, another database in the main window and back.
void TestScriptSession::onlyAPlainReadIsReadAgainOnItsOwn()
{
    QFETCH(QString, sqlMode);
    QFETCH(QString, sql);
    QFETCH(int, timesSent);
    QFETCH(int, a);

    TfScriptSQL *window = openScriptWindow();
    QVERIFY(window);
    TfScriptSQLPanel *page = window->currentPanel();
    QVERIFY(page);
    if (!sqlMode.isEmpty()) {
        run(page, u"SET SESSION sql_mode = '%1'"_qs.arg(sqlMode));
        // A sequence's current value is there once this session has drawn one.
        if (sql.contains(u"currval"_qs))
            run(page, QStringLiteral("SELECT NEXT VALUE FOR s"));
    }
    const GeneralLog log;
    run(page, sql);
    QCOMPARE(log.timesSent(sql), 1);

    for (int round = 0; round < 2; ++round) {
        activate(m_window.get());
        activate(window);
    }
    page->PageControl1->setCurrentWidget(page->TabSheet2);
    page->PageControl1->setCurrentWidget(page->TabSheet1);
    window->btedNovo->click();
    QCOMPARE(window->PageControl1->count(), 2);
    for (int round = 0; round < 2; ++round) {
        window->PageControl1->setCurrentIndex(0);
        window->PageControl1->setCurrentIndex(1);
    }
    window->PageControl1->setCurrentIndex(0);

    activate(m_window.get());
    // The change of database ends the session's table locks: the user agrees to it.
    if (sql.startsWith(u"LOCK"))
        DialogSeamTesting::queueButton(QMessageBox::Yes);
    FIXTURE_STEP(doubleClickDatabase(otherDatabase));
    QCOMPARE(DialogSeamTesting::pendingAnswers(), 0);
    QCOMPARE(Conexao->database(), otherDatabase);
    activate(window);
    window->PageControl1->setCurrentIndex(1);
    window->PageControl1->setCurrentIndex(0);
    FIXTURE_STEP(activate(m_window.get()));
    FIXTURE_STEP(doubleClickDatabase(database));
    activate(window);
    QCoreApplication::processEvents();

    QCOMPARE(log.timesSent(sql), timesSent);
    QCOMPARE(valueOfA(), a);
}

void TestScriptSession::aRefreshIsDroppedWithTheSessionOrDatabaseItWasReadOn_data()
{
    QTest::addColumn<QString>("move"); // what takes the session elsewhere before the return

    QTest::newRow("another database chosen in the main window") << "database";
    QTest::newRow("a USE on another page") << "use";
    QTest::newRow("the session renewed after a kill") << "kill";
}

// F5 on a page, then the session is moved before the page is shown again: the read it owes is
// dropped rather than sent on a session or a database the user did not run it on, and the
// script window's status bar names the database the session is on.
void TestScriptSession::aRefreshIsDroppedWithTheSessionOrDatabaseItWasReadOn()
{
    QFETCH(QString, move);

    TfScriptSQL *window = openScriptWindow();
    QVERIFY(window);
    TfScriptSQLPanel *page = window->currentPanel();
    QVERIFY(page);
    QCOMPARE(window->lbBanco->text(), database);
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM t5");
    const GeneralLog log;
    run(page, sql);
    QCOMPARE(log.timesSent(sql), 1);

    QString sessionDatabase = database;
    if (move == u"database") {
        activate(m_window.get());
        FIXTURE_STEP(doubleClickDatabase(otherDatabase));
        QCOMPARE(Conexao->database(), otherDatabase);
        sessionDatabase = otherDatabase;
        activate(window);
    } else {
        window->btedNovo->click();
        TfScriptSQLPanel *other = window->currentPanel();
        QVERIFY(other && other != page);
        if (move == u"use") {
            run(other, u"USE "_qs + otherDatabase);
            sessionDatabase = otherDatabase;
        } else {
            auto admin = TestServer::connect();
            QVERIFY(killSession(*admin, qint64(serverSessionId(*Conexao))));
            // The next statement finds the session gone and runs on a new one.
            run(other, QStringLiteral("SELECT 1"));
            QCOMPARE(other->tbDados->recordCount(), 1);
        }
        window->PageControl1->setCurrentIndex(0);
        activate(m_window.get());
        activate(window);
    }
    QCoreApplication::processEvents();

    QCOMPARE(log.timesSent(sql), 1);
    QCOMPARE(heldSession(*Conexao).currentDatabase(), sessionDatabase);
    QCOMPARE(window->lbBanco->text(), sessionDatabase);
}

void TestScriptSession::anOpenTransactionShowsOnEveryPageUntilItEnds_data()
{
    QTest::addColumn<bool>("asScript"); // opened by a run as script (F9), else as query (F5)
    QTest::addColumn<QString>("end"); // what ends the transaction
    QTest::addColumn<int>("endingPage"); // the page it is run on, counted from 0
    QTest::addColumn<bool>("kill"); // the session is killed from outside first

    QTest::newRow("COMMIT on the other page") << false << "COMMIT" << 1 << false;
    QTest::newRow("ROLLBACK on the page that opened it") << false << "ROLLBACK" << 0 << false;
    QTest::newRow("the session killed, seen by the next run") << false << "SELECT 1" << 1 << true;
    QTest::newRow("opened by a script, COMMIT on the other page") << true << "COMMIT" << 1 << false;
}

void TestScriptSession::anOpenTransactionShowsOnEveryPageUntilItEnds()
{
    QFETCH(bool, asScript);
    QFETCH(QString, end);
    QFETCH(int, endingPage);
    QFETCH(bool, kill);

    TfScriptSQL *window = openScriptWindow();
    QVERIFY(window);
    TfScriptSQLPanel *first = window->currentPanel();
    window->btedNovo->click();
    TfScriptSQLPanel *second = window->currentPanel();
    QVERIFY(first && second && first != second);
    const QString firstName = window->PageControl1->tabText(0);

    // Reads and writes under auto-commit leave no transaction open.
    run(second, QStringLiteral("UPDATE t5 SET a = 5 WHERE id = 2"));
    QCOMPARE(pageMark(first), QString());
    QCOMPARE(pageMark(second), QString());
    QCOMPARE(statusMark(), QString());

    window->PageControl1->setCurrentIndex(0);
    if (asScript) {
        first->SynMemo1->setText(QStringLiteral("START TRANSACTION;"));
        DialogSeamTesting::queueExec([](QDialog &dialog) {
            auto *close = dialog.findChild<QPushButton *>(QStringLiteral("BitBtn1"));
            QVERIFY(close);
            QTRY_VERIFY_WITH_TIMEOUT(close->text() == textOf("dtred_3"), 20000);
            close->click();
        });
        window->btedExecutarScript->click();
        QCOMPARE(DialogSeamTesting::pendingAnswers(), 0);
    } else {
        run(first, QStringLiteral("START TRANSACTION"));
    }
    const QString onPage = textOf("transacao_aberta_sessao_pagina").arg(firstName);
    QCOMPARE(pageMark(first), onPage);
    QCOMPARE(pageMark(second), onPage);
    QCOMPARE(statusMark(), textOf("transacao_aberta_status_pagina").arg(firstName));

    // The other page's statements run inside it; the mark still names the page that opened it,
    // and a page opened now shows it too.
    window->PageControl1->setCurrentIndex(1);
    run(second, QStringLiteral("UPDATE t5 SET a = a + 1 WHERE id = 1"));
    QCOMPARE(pageMark(second), onPage);
    window->btedNovo->click();
    TfScriptSQLPanel *third = window->currentPanel();
    QCOMPARE(pageMark(third), onPage);
    QCOMPARE(statusMark(), textOf("transacao_aberta_status_pagina").arg(firstName));

    if (kill) {
        auto admin = TestServer::connect();
        const qint64 session = heldSession(*Conexao)
                                   .query(QStringLiteral("SELECT CONNECTION_ID()"))
                                   .rows.at(0)
                                   .at(0)
                                   .toLongLong();
        QVERIFY(killSession(*admin, session));
        // The session is seen gone without a statement, and its transaction with it.
        QTRY_COMPARE(statusMark(), QString());
        for (TfScriptSQLPanel *page : { first, second, third })
            QCOMPARE(pageMark(page), QString());
    }
    window->PageControl1->setCurrentIndex(endingPage);
    run(window->currentPanel(), end);
    for (TfScriptSQLPanel *page : { first, second, third })
        QCOMPARE(pageMark(page), QString());
    QCOMPARE(statusMark(), QString());
    QCOMPARE(valueOfA(), end == u"COMMIT" ? 2 : 1);
}

// The page whose run opened the transaction is closed while the transaction stays open: the
// marks say a transaction is open, no longer on which page.
void TestScriptSession::aClosedPageIsNoLongerNamedAsTheTransactions()
{
    TfScriptSQL *window = openScriptWindow();
    QVERIFY(window);
    TfScriptSQLPanel *first = window->currentPanel();
    window->btedNovo->click();
    TfScriptSQLPanel *second = window->currentPanel();
    window->PageControl1->setCurrentIndex(0);
    run(first, QStringLiteral("START TRANSACTION"));
    const QString firstName = window->PageControl1->tabText(0);
    QCOMPARE(statusMark(), textOf("transacao_aberta_status_pagina").arg(firstName));

    DialogSeamTesting::queueButton(QMessageBox::No); // its text is not kept
    window->mFecharClick();
    QCOMPARE(window->PageControl1->count(), 1);
    QVERIFY(sessionInTransaction(*Conexao));
    QCOMPARE(statusMark(), textOf("transacao_aberta_status"));
    QCOMPARE(pageMark(second), textOf("transacao_aberta_sessao"));
    heldSession(*Conexao).executeDirect(QStringLiteral("ROLLBACK"));
}

// A disconnect with two pages of unsaved text and a transaction open on the session: the pages'
// questions and the transaction's are all asked before anything closes, Enter at the last keeps
// the session, and Cancel there keeps every page, the session and its transaction as they were.
void TestScriptSession::disconnectAsksEverythingBeforeClosingAnything()
{
    TfScriptSQL *window = openScriptWindow();
    QVERIFY(window);
    TfScriptSQLPanel *first = window->currentPanel();
    window->btedNovo->click();
    TfScriptSQLPanel *second = window->currentPanel();
    second->SynMemo1->setText(QStringLiteral("SELECT 2"));
    window->PageControl1->setCurrentIndex(0);
    run(first, QStringLiteral("START TRANSACTION"));
    run(first, QStringLiteral("UPDATE t5 SET a = 7 WHERE id = 1"));
    const QString firstName = window->PageControl1->tabText(0);
    const QStringList pageQuestions { Dialogs::formatText(textOf("dedit_20"), { firstName }),
        Dialogs::formatText(textOf("dedit_20"), { window->PageControl1->tabText(1) }) };
    QCOMPARE(statusMark(), textOf("transacao_aberta_status_pagina").arg(firstName));
    DialogSeamTesting::clearShown();

    DialogSeamTesting::queueButton(QMessageBox::No);
    DialogSeamTesting::queueButton(QMessageBox::No);
    DialogSeamTesting::queueButton(QMessageBox::Cancel);
    m_window->btConDesc->click();
    auto shown = DialogSeamTesting::shown();
    QCOMPARE(shown.size(), 3);
    QCOMPARE(shown[0].text, pageQuestions[0]);
    QCOMPARE(shown[1].text, pageQuestions[1]);
    QCOMPARE(shown[2].text, textOf("transacao_usuario_fim_sessao"));
    QCOMPARE(shown[2].defaultButton, QMessageBox::Cancel);
    QCOMPARE(fScriptSQL.data(), window);
    QCOMPARE(window->PageControl1->count(), 2);
    QCOMPARE(window->currentPanel()->SynMemo1->text().isEmpty(), false);
    QVERIFY(Conectado);
    QVERIFY(sessionInTransaction(*Conexao));
    QCOMPARE(statusMark(), textOf("transacao_aberta_status_pagina").arg(firstName));
    QCOMPARE(valueOfA(), 1);

    // Asked again, the same questions: No to both pages and ROLLBACK end it all.
    DialogSeamTesting::clearShown();
    DialogSeamTesting::queueButton(QMessageBox::No);
    DialogSeamTesting::queueButton(QMessageBox::No);
    DialogSeamTesting::queueButton(QMessageBox::No);
    m_window->btConDesc->click();
    shown = DialogSeamTesting::shown();
    QCOMPARE(shown.size(), 3);
    QCOMPARE(shown[0].text, pageQuestions[0]);
    QCOMPARE(shown[2].text, textOf("transacao_usuario_fim_sessao"));
    QTRY_VERIFY(!fScriptSQL);
    QVERIFY(!Conectado);
    QCOMPARE(statusMark(), QString());
    QCOMPARE(valueOfA(), 1);
}

QTEST_MAIN(TestScriptSession)
#include "tst_script_session.moc"
