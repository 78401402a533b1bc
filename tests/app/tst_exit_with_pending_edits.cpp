/*
 * Runs the program against a scratch database on the test server. It checks what each way of
 * ending or renewing the session asks about edits cached in the data tab, in a script page's
 * result grid, and in a transaction the user opened. Answers to message boxes and callbacks for
 * modal dialogs are queued on DialogSeamTesting before the action is triggered. Each test then
 * waits until every queued answer is used, turns the recorded dialogs into short labels through
 * shownKinds, and compares each edit's outcome with rows read by serverName through a separate
 * session. init rebuilds the database with two rows and a CHECK that rejects refusedName, so that
 * one commit can be made to fail.
 */
#include "core/ErrorHandler.h"
#include "core/LanguageTexts.h"
#include "core/uDados.h"
#include "app/uPrincipal.h"
#include "connections/ConnectionsPanel.h"
#include "core/EditorWindows.h"
#include "data/TAbaDados.h"
#include "scripts/uScriptsFormMain.h"
#include "scripts/uScriptsSQL.h"
#include "support/FixtureStep.h"
#include "support/PendingEdits.h"
#include "support/ProgramFixture.h"
#include "support/TestServer.h"

#include "platform/db/Connection.h"
#include "platform/db/MemDataset.h"
#include "platform/db/Query.h"
#include "platform/editor/SqlEditor.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Dialogs.h"
#include "support/HeldSession.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

namespace {

// init drops and recreates this database for every data row, and cleanupTestCase drops it once
// more after the last row.
const QString database = QStringLiteral("vexa_exit_pending");
// These are the names of ids 1 and 2 as init inserts them. serverName returns them whenever
// nothing was stored.
const QString original[] = { QStringLiteral("one"), QStringLiteral("two") };
// These are outcome labels: kept means still pending in the grid, stored means written to the
// server, and an empty string means gone.
const QString kept = QStringLiteral("kept");
const QString stored = QStringLiteral("stored");
// The server refuses this name when the edits are committed.
const QString refusedName = QStringLiteral("refused");

using Buttons = QList<int>;

QString serverName(int id)
{
    // This opens a session of its own on the test database, separate from the program's, so a
    // change still inside the program's open transaction does not show here.
    const auto rows = heldSession(*TestServer::connect(database))
                          .query(u"SELECT name FROM notes WHERE id = %1"_qs.arg(id))
                          .rows;
    // Unless exactly one row matches, the result is "(missing)", so a lost row fails the
    // comparison with a readable value.
    return rows.size() == 1 ? rows[0][0].toString() : QStringLiteral("(missing)");
}

// What the user was shown, in order, by kind.
QStringList shownKinds()
{
    // A modal dialog is labelled by its object name, with fErros becoming "error window". A
    // message box is matched by its text or caption against textOf keys. An unmatched box keeps
    // its raw text, so a failing comparison shows what actually appeared.
    QStringList kinds;
    for (const DialogSeamTesting::ShownDialog &shown : DialogSeamTesting::shown()) {
        if (shown.kind == DialogSeamTesting::Kind::ModalDialog)
            kinds << (shown.objectName == u"fErros" ? u"error window"_qs : shown.objectName);
        else if (shown.text == textOf("dados_pendentes"))
            kinds << QStringLiteral("edits");
        else if (shown.text == textOf("desconect_abrir_gerenc"))
            kinds << QStringLiteral("disconnect");
        else if (shown.text == textOf("transacao_usuario_fim_sessao"))
            kinds << QStringLiteral("transaction");
        else if (shown.text == textOf("desc_para_alt_idioma"))
            kinds << QStringLiteral("language");
        else if (shown.caption == textOf("dedit_21"))
            kinds << QStringLiteral("text");
        else if (shown.caption == textOf("erro"))
            kinds << QStringLiteral("failure");
        else
            kinds << shown.text;
    }
    return kinds;
}

} // namespace

// Ending the program, by its exit command or from the error window, with edits cached in the
// data tab and in a script page's result grid: the program started and connected as for a
// user, the edits checked on the test server.
class TestExitWithPendingEdits : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void endingAsksAboutPendingEdits_data();
    void endingAsksAboutPendingEdits();
    void openingTheManagerAsksAboutPendingEdits_data();
    void openingTheManagerAsksAboutPendingEdits();
    void endingTheSessionSettlesTheUserTransaction_data();
    void endingTheSessionSettlesTheUserTransaction();

private:
    TfScriptSQLPanel *editInScriptPage(const QString &name);

    ProgramFixture m_program;
    std::unique_ptr<TfrmInicial> m_window;
};

void TestExitWithPendingEdits::initTestCase()
{
    // This is done once, before any init, so that it holds for every program started in this
    // class.
    ProgramFixture::withoutSecretStore();
}

void TestExitWithPendingEdits::init()
{
    REQUIRE_TEST_SERVER();
    const auto server = TestServer::connect();
    heldSession(*server).executeDirect(u"DROP DATABASE IF EXISTS "_qs + database);
    heldSession(*server).executeDirect(u"CREATE DATABASE "_qs + database);
    // The CHECK refuses refusedName, so typing that name and answering Yes makes the server reject
    // the commit.
    heldSession(*server).executeDirect(
        u"CREATE TABLE %1.notes (id INT PRIMARY KEY, name VARCHAR(20) NOT "
        u"NULL CHECK (name <> '%2'))"_qs.arg(database, refusedName));
    heldSession(*server).executeDirect(u"INSERT INTO %1.notes VALUES (1, '%2'), (2, '%3')"_qs.arg(
        database, original[0], original[1]));

    m_program.setUp();
    FIXTURE_STEP(m_program.startConnectedToTestServer(m_window, database));
    // The start must leave a live connection and no recorded dialog, so that shownKinds later
    // lists only what the case's own action raised.
    QVERIFY(Conectado);
    QVERIFY(DialogSeamTesting::shown().isEmpty());
}

void TestExitWithPendingEdits::cleanup()
{
    // Deleting, unlike closing, asks nothing: whatever a case kept pending goes with it.
    ProgramFixture::closeProgram(m_window);
    m_program.tearDown();
}

void TestExitWithPendingEdits::cleanupTestCase()
{
    // Without a server, init created nothing, so there is nothing to drop.
    if (TestServer::available())
        heldSession(*TestServer::connect())
            .executeDirect(u"DROP DATABASE IF EXISTS "_qs + database);
}

// Opens the script window from its toolbar button, runs a SELECT of every note ordered by id on
// the current page, and types name into result row 1, the note with id 2, leaving the edit cached.
// It returns null if the window did not open, the query left no active dataset, or the edit failed
// an assertion.
TfScriptSQLPanel *TestExitWithPendingEdits::editInScriptPage(const QString &name)
{
    QTest::mouseClick(m_window->btScript, Qt::LeftButton);
    auto *window = qobject_cast<TfScriptSQL *>(fScriptSQL.data());
    if (!window)
        return nullptr;
    TfScriptSQLPanel *page = window->currentPanel();
    page->SynMemo1->setText(u"SELECT * FROM notes ORDER BY id"_qs);
    window->btedExecutarConsulta->click();
    if (!page->tbDados->isActive())
        return nullptr;
    editNameCell(page->GridDados, page->tbDados.get(), page, 1, name);
    // A QVERIFY failing inside editNameCell only returns from that helper, so the failure flag is
    // checked here instead.
    return QTest::currentTestFailed() ? nullptr : page;
}

void TestExitWithPendingEdits::endingAsksAboutPendingEdits_data()
{
    QTest::addColumn<QString>("dataTabEdit"); // the name typed into row 1; empty: none
    QTest::addColumn<QString>("scriptEdit"); // the name typed into row 2; empty: no page
    QTest::addColumn<bool>("fromErrorWindow"); // else the exit command
    QTest::addColumn<Buttons>("answers");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<bool>("ends");
    // What became of each grid's edit: still pending in the grid, stored on the server, or
    // gone (discarded, or never made).
    QTest::addColumn<QString>("dataTabOutcome");
    QTest::addColumn<QString>("scriptOutcome");

    const QString edits = QStringLiteral("edits");
    const QString text = QStringLiteral("text");
    // An empty string means both "no edit" in the input columns and "gone" in the outcome columns.
    const QString gone;
    // These are held as ints for the Buttons list, and each one is turned back into a
    // StandardButton before it is queued.
    const int yes = QMessageBox::Yes, no = QMessageBox::No, cancel = QMessageBox::Cancel;
    const QString changed = QStringLiteral("changed"), scripted = QStringLiteral("scripted");

    QTest::newRow("nothing pending")
        << gone << gone << false << Buttons {} << QStringList {} << true << gone << gone;
    QTest::newRow("data tab: Cancel stays") << changed << gone << false << Buttons { cancel }
                                            << QStringList { edits } << false << kept << gone;
    QTest::newRow("data tab: No discards") << changed << gone << false << Buttons { no }
                                           << QStringList { edits } << true << gone << gone;
    QTest::newRow("data tab: Yes commits") << changed << gone << false << Buttons { yes }
                                           << QStringList { edits } << true << stored << gone;
    // Yes tries the commit and the CHECK refuses it. Ok closes the failure box, and the program
    // stays with the edit still pending.
    QTest::newRow("data tab: a refused commit stays")
        << refusedName << gone << false << Buttons { yes, QMessageBox::Ok }
        << QStringList { edits, "failure" } << false << kept << gone;
    // The script window asks in its own close, page by page: the result's edits, then the
    // page's text.
    QTest::newRow("script page: Cancel stays") << gone << scripted << false << Buttons { cancel }
                                               << QStringList { edits } << false << gone << kept;
    // No to the result's edits, then No at the page's text question; the window closes only after
    // both.
    QTest::newRow("script page: No discards")
        << gone << scripted << false << Buttons { no, no } << QStringList { edits, text } << true
        << gone << gone;
    QTest::newRow("script page: Yes commits")
        << gone << scripted << false << Buttons { yes, no } << QStringList { edits, text } << true
        << gone << stored;
    // The three answers come in asking order: Yes for the data tab, Yes for the page's edits, then
    // No at the text question.
    QTest::newRow("both: the data tab first, then the page")
        << changed << scripted << false << Buttons { yes, yes, no }
        << QStringList { edits, edits, text } << true << stored << stored;
    // No discards the data tab's edit, then Cancel at the page stops the ending. The page's edit
    // stays pending while the data tab's is gone.
    QTest::newRow("both: the page stays") << changed << scripted << false << Buttons { no, cancel }
                                          << QStringList { edits, edits } << false << gone << kept;
    QTest::newRow("error window, nothing pending")
        << gone << gone << true << Buttons {} << QStringList { "error window" } << true << gone
        << gone;
    // Cancel at the first edits question stops the ending there, so the page is never asked and
    // both edits stay.
    QTest::newRow("error window: Cancel stays")
        << changed << scripted << true << Buttons { cancel }
        << QStringList { "error window", edits } << false << kept << kept;
    QTest::newRow("error window: Yes commits")
        << changed << scripted << true << Buttons { yes, yes, no }
        << QStringList { "error window", edits, edits, text } << true << stored << stored;
}

void TestExitWithPendingEdits::endingAsksAboutPendingEdits()
{
    QFETCH(QString, dataTabEdit);
    QFETCH(QString, scriptEdit);
    QFETCH(bool, fromErrorWindow);
    QFETCH(Buttons, answers);
    QFETCH(QStringList, shown);
    QFETCH(bool, ends);
    QFETCH(QString, dataTabOutcome);
    QFETCH(QString, scriptOutcome);

    if (!dataTabEdit.isEmpty())
        FIXTURE_STEP(editInDataTab(*m_window, u"notes"_qs, dataTabEdit));
    TfScriptSQLPanel *page = nullptr;
    if (!scriptEdit.isEmpty())
        page = editInScriptPage(scriptEdit);
    // A failing setup helper leaves the flag set, and returning here avoids queueing answers for a
    // state that was never reached.
    if (QTest::currentTestFailed())
        return;
    QVERIFY(scriptEdit.isEmpty() || page);
    QVERIFY(DialogSeamTesting::shown().isEmpty());

    // The error window is modal, so its BitBtn2 click is queued as an exec callback ahead of the
    // message box answers.
    if (fromErrorWindow) {
        DialogSeamTesting::queueExec([](QDialog &dialog) {
            QTest::mouseClick(dialog.findChild<QPushButton *>("BitBtn2"), Qt::LeftButton);
        });
    }
    for (const int answer : answers)
        DialogSeamTesting::queueButton(QMessageBox::StandardButton(answer));
    if (fromErrorWindow)
        TrataErros(nullptr, QStringLiteral("an unexpected failure"));
    else
        m_window->MenuItem27->trigger();
    // This waits until every queued answer has been used. processEvents then runs any events those
    // answers left pending before the checks read the state.
    QTRY_COMPARE(DialogSeamTesting::pendingAnswers(), 0);
    QCoreApplication::processEvents();

    QCOMPARE(shownKinds(), shown);
    QCOMPARE(m_window->endRequested(), ends);
    // The window is hidden exactly when the ending went through.
    QCOMPARE(m_window->isVisible(), !ends);

    Query *dataTab = m_window->AbaDados->tbDados.get();
    // An inactive dataset counts as not pending, so gone covers both a discarded edit and one
    // never made.
    QCOMPARE(dataTab->isActive() && dataTab->updatesPending(), dataTabOutcome == kept);
    if (dataTabOutcome == kept)
        QCOMPARE(dataTab->valueAt(0, dataTab->fieldIndex(u"name")).toString(), dataTabEdit);
    if (page) {
        // The global is null once the script window has closed. It is non-null only where the
        // page's edit was kept.
        QCOMPARE(bool(fScriptSQL), scriptOutcome == kept);
        if (scriptOutcome == kept) {
            QVERIFY(fScriptSQL->isVisible());
            QVERIFY(page->tbDados->updatesPending());
            QCOMPARE(page->tbDados->valueAt(1, page->tbDados->fieldIndex(u"name")).toString(),
                scriptEdit);
        }
    }
    // The server is read through a separate session, so an edit counts as stored only when its
    // commit reached the server.
    QCOMPARE(serverName(1), dataTabOutcome == stored ? dataTabEdit : original[0]);
    QCOMPARE(serverName(2), scriptOutcome == stored ? scriptEdit : original[1]);
}

void TestExitWithPendingEdits::openingTheManagerAsksAboutPendingEdits_data()
{
    QTest::addColumn<Buttons>("answers"); // the disconnect question's, then the edits'
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("outcome"); // of the data tab's edit, as above

    const int yes = QMessageBox::Yes, no = QMessageBox::No, cancel = QMessageBox::Cancel;
    const QStringList asked { "disconnect", "edits" };
    // No at the disconnect question ends the action: there is no edits question, no manager, and
    // the edit stays.
    QTest::newRow("staying connected keeps the edit")
        << Buttons { no } << QStringList { "disconnect" } << kept;
    QTest::newRow("Cancel stays connected") << Buttons { yes, cancel } << asked << kept;
    // After Yes and No, the session disconnects and the manager dialog fConectar appears. The
    // empty outcome means the edit is gone.
    QTest::newRow("No discards") << Buttons { yes, no } << (asked + QStringList { "fConectar" })
                                 << QString();
    QTest::newRow("Yes commits") << Buttons { yes, yes } << (asked + QStringList { "fConectar" })
                                 << stored;
}

// File › the connection manager while connected: the disconnect it needs settles the data
// tab's pending edits first, as every other way of disconnecting does.
void TestExitWithPendingEdits::openingTheManagerAsksAboutPendingEdits()
{
    QFETCH(Buttons, answers);
    QFETCH(QStringList, shown);
    QFETCH(QString, outcome);

    FIXTURE_STEP(editInDataTab(*m_window, u"notes"_qs, u"changed"_qs));
    if (QTest::currentTestFailed())
        return;
    QVERIFY(DialogSeamTesting::shown().isEmpty());
    for (const int answer : answers)
        DialogSeamTesting::queueButton(QMessageBox::StandardButton(answer));
    // The manager appears only after a disconnect, so its reject callback is queued just for rows
    // that list fConectar.
    const bool opensManager = shown.contains(u"fConectar"_qs);
    if (opensManager)
        DialogSeamTesting::queueExec([](QDialog &manager) { manager.reject(); });
    m_window->findChild<QAction *>(u"MenuItem259"_qs)->trigger();
    QTRY_COMPARE(DialogSeamTesting::pendingAnswers(), 0);

    QCOMPARE(shownKinds(), shown);
    // Every row that showed the manager also disconnected, and every row that stayed connected
    // never showed it.
    QCOMPARE(Conectado, !opensManager);
    Query *dataTab = m_window->AbaDados->tbDados.get();
    QCOMPARE(dataTab->isActive() && dataTab->updatesPending(), outcome == kept);
    QCOMPARE(serverName(1), outcome == stored ? u"changed"_qs : original[0]);
}

void TestExitWithPendingEdits::endingTheSessionSettlesTheUserTransaction_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<bool>("dataTabEdit"); // an edit of row 1 pending in the data tab
    QTest::addColumn<Buttons>("answers");
    QTest::addColumn<QStringList>("shown");
    // What became of the page's transaction: "committed", "rolled back" or "open" (the user
    // stayed, the session with it).
    QTest::addColumn<QString>("transaction");

    const int yes = QMessageBox::Yes, no = QMessageBox::No, cancel = QMessageBox::Cancel;
    const QString committed = QStringLiteral("committed"),
                  rolledBack = QStringLiteral("rolled back"), open = QStringLiteral("open");
    // When the data tab holds an edit, the edits question comes before the transaction question.
    const QStringList edits { "edits", "transaction" };

    // The data tab's Yes writes inside the page's transaction; what the session's end does
    // to the transaction is asked next, and done.
    QTest::newRow("disconnect, edits written, committed")
        << "disconnect" << true << Buttons { yes, yes } << edits << committed;
    QTest::newRow("disconnect, edits written, rolled back")
        << "disconnect" << true << Buttons { yes, no } << edits << rolledBack;
    // Cancel at the transaction question keeps the session, its open transaction, and the data
    // tab's write inside it.
    QTest::newRow("disconnect, stay")
        << "disconnect" << true << Buttons { yes, cancel } << edits << open;
    // The road double-clicks the current database in the connections panel.
    QTest::newRow("change of database, committed")
        << "database" << false << Buttons { yes } << QStringList { "transaction" } << committed;
    QTest::newRow("change of database, stay")
        << "database" << false << Buttons { cancel } << QStringList { "transaction" } << open;
    QTest::newRow("exit, committed")
        << "exit" << false << Buttons { yes } << QStringList { "transaction" } << committed;
    QTest::newRow("exit, rolled back")
        << "exit" << false << Buttons { no } << QStringList { "transaction" } << rolledBack;
    QTest::newRow("exit, stay") << "exit" << false << Buttons { cancel }
                                << QStringList { "transaction" } << open;
    // Yes to disconnect, Yes to commit, then the manager appears and is rejected.
    QTest::newRow("connection manager, committed")
        << "manager" << false << Buttons { yes, yes }
        << QStringList { "disconnect", "transaction", "fConectar" } << committed;
    QTest::newRow("reconnect, rolled back")
        << "reconnect" << false << Buttons { no } << QStringList { "transaction" } << rolledBack;
    QTest::newRow("reconnect, stay")
        << "reconnect" << false << Buttons { cancel } << QStringList { "transaction" } << open;
    // Yes to the language change, Yes to commit, then No to the box whose text is that of
    // msg_at_conf_reg_idioma_at.
    QTest::newRow("language change, committed")
        << "language" << false << Buttons { yes, yes, no }
        << QStringList { "language", "transaction", "msg_at_conf_reg_idioma_at" } << committed;
}

// A script page's START TRANSACTION and UPDATE are open on the session when a road ends or
// renews it: the user is told and chooses, and the server (seen from a second session) shows
// that the choice was carried out.
void TestExitWithPendingEdits::endingTheSessionSettlesTheUserTransaction()
{
    QFETCH(QString, road);
    QFETCH(bool, dataTabEdit);
    QFETCH(Buttons, answers);
    QFETCH(QStringList, shown);
    QFETCH(QString, transaction);

    if (dataTabEdit)
        FIXTURE_STEP(editInDataTab(*m_window, u"notes"_qs, u"changed"_qs));
    Connection &session = *Conexao;
    // CONNECTION_ID is read again at the end. The same id shows that the session was kept rather
    // than replaced.
    const auto sessionId = [&session] {
        return heldSession(session)
            .query(u"SELECT CONNECTION_ID()"_qs)
            .rows.value(0)
            .value(0)
            .toLongLong();
    };
    const qlonglong id = sessionId();
    // The transaction is opened directly on the program's own session, so serverName's separate
    // session sees 'paged' only after a commit.
    heldSession(session).executeDirect(u"START TRANSACTION"_qs);
    heldSession(session).executeDirect(u"UPDATE notes SET name = 'paged' WHERE id = 2"_qs);

    for (const int answer : answers)
        DialogSeamTesting::queueButton(QMessageBox::StandardButton(answer));
    if (shown.contains(u"fConectar"_qs))
        DialogSeamTesting::queueExec([](QDialog &manager) { manager.reject(); });
    if (road == u"disconnect") {
        m_window->findChild<QAction *>(u"MenuItem257"_qs)->trigger();
    } else if (road == u"database") {
        ConnectionsPanel *panel = m_window->pgBancosEsquemasConexoes;
        // This locates the test database's row by the list's first field, so the double-click
        // below acts on it.
        QVERIFY(panel->mBancos->locate(panel->mBancos->field(0).name, database));
        panel->GridBancosDblClick();
    } else if (road == u"exit") {
        m_window->MenuItem27->trigger();
    } else if (road == u"manager") {
        m_window->findChild<QAction *>(u"MenuItem259"_qs)->trigger();
    } else if (road == u"reconnect") {
        m_window->findChild<QAction *>(u"MenuItem256"_qs)->trigger();
    } else if (road == u"language") {
        m_window->mIngles->trigger();
    }
    QTRY_COMPARE(DialogSeamTesting::pendingAnswers(), 0);
    QCoreApplication::processEvents();

    QStringList kinds = shownKinds();
    // shownKinds keeps this box's raw text, which is swapped here for its key so that the expected
    // list can name it.
    for (QString &kind : kinds) {
        if (kind == textOf("msg_at_conf_reg_idioma_at"))
            kind = u"msg_at_conf_reg_idioma_at"_qs;
    }
    QCOMPARE(kinds, shown);
    const bool stayed = transaction == u"open";
    // Only a commit makes 'paged' visible to the separate session. A rollback and a still-open
    // transaction both leave the original name.
    QCOMPARE(serverName(2), transaction == u"committed" ? u"paged"_qs : original[1]);
    if (dataTabEdit)
        QCOMPARE(serverName(1), transaction == u"committed" ? u"changed"_qs : original[0]);
    if (stayed) {
        QVERIFY(Conexao->isConnected());
        QCOMPARE(sessionId(), id);
        // On the program's own session, the uncommitted 'paged' is still visible, so the UPDATE's
        // transaction survived.
        QCOMPARE(heldSession(*Conexao)
                     .query(u"SELECT @@in_transaction, name FROM notes WHERE id = 2"_qs)
                     .rows.value(0)
                     .value(1)
                     .toString(),
            u"paged"_qs);
        QVERIFY(m_window->isVisible());
        QVERIFY(!m_window->endRequested());
        // The data tab says where its edit went, in words.
        QLabel *note = m_window->AbaDados->lbUserTransaction;
        QCOMPARE(note->isVisibleTo(m_window->AbaDados), dataTabEdit);
        if (dataTabEdit)
            QCOMPARE(note->text(), textOf("dados_gravados_transacao_usuario"));
        // This ends the transaction the row left open, so that no uncommitted change stays behind
        // it.
        heldSession(*Conexao).executeDirect(u"ROLLBACK"_qs);
    }
}

QTEST_MAIN(TestExitWithPendingEdits)
#include "tst_exit_with_pending_edits.moc"
