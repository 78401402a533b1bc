#include "app/uPrincipal.h"
#include "connections/uMonitorMariaDB.h"
#include "core/EditorWindows.h"
#include "core/ErrorHandler.h"
#include "core/LanguageTexts.h"
#include "core/uDados.h"

#include "support/FixtureStep.h"
#include "support/ProgramFixture.h"
#include "support/TestServer.h"

#include "platform/FormatSettings.h"
#include "platform/db/Connection.h"
#include "platform/db/MemDataset.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/editor/SqlEditor.h"
#include "scripts/uScriptsFormMain.h"
#include "scripts/uScriptsSQL.h"
#include "scripts/uThreadExecScript.h"
#include "support/HeldSession.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTimer>
#include <QtTest>

#include <thread>

namespace {

// Short enough that the tests see several ticks in a second or two.
constexpr int testInterval = 150;

// A second session that runs one long statement on a thread of its own until it is killed.
class SleepingSession
{
public:
    SleepingSession()
    {
        m_session = TestServer::connect();
        m_id = heldSession(*m_session)
                   .query(u"SELECT CONNECTION_ID()"_qs)
                   .rows.first()
                   .first()
                   .toLongLong();
        m_thread = std::thread([this] {
            const ClientThreadScope scope;
            try {
                heldSession(*m_session).executeDirect(u"SELECT SLEEP(30)"_qs);
            } catch (const std::exception &) {
                // Killed at the end of the test.
            }
        });
    }
    ~SleepingSession()
    {
        heldSession(*TestServer::connect()).executeDirect(u"KILL QUERY %1"_qs.arg(m_id));
        m_thread.join();
    }
    qint64 id() const { return m_id; }

private:
    std::unique_ptr<Connection> m_session;
    qint64 m_id = 0;
    std::thread m_thread;
};

QStringList columnValues(const Dataset &dataset, const QString &field)
{
    QStringList values;
    const int column = dataset.fieldIndex(field);
    for (int row = 0; column >= 0 && row < dataset.recordCount(); ++row)
        values << valueText(dataset.valueAt(row, column));
    return values;
}

} // namespace

// The server monitor on the test server: its lists, their filters, the timer's refresh, and
// what a lost connection does to it.
class TestServerMonitor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void processListShowsAnotherSessionWithinOneTick();
    void filtersKeepTheRowsThatBeginWithTheText_data();
    void filtersKeepTheRowsThatBeginWithTheText();
    void variablesPairSessionAndGlobalValues();
    void lostConnectionShowsOneBoxAndTheListReturns();
    void closingAndOpeningAgainStartsAfresh();
    void tickWhileAScriptRunsIsSkipped();

private:
    TfMonitorMariaDB *openMonitor();

    ProgramFixture m_program;
    std::unique_ptr<TfrmInicial> m_window;
};

void TestServerMonitor::initTestCase()
{
    ProgramFixture::withoutSecretStore();
}

void TestServerMonitor::init()
{
    REQUIRE_TEST_SERVER();
    m_program.setUp();
    formatSettings() = FormatSettings();
    FIXTURE_STEP(m_program.startConnectedToTestServer(m_window, TestServer::database()));
    QVERIFY(Conectado);
}

void TestServerMonitor::cleanup()
{
    VexaApplication::setExceptionHandler({});
    delete fMonitorMariaDB.data();
    ProgramFixture::closeProgram(m_window);
    m_program.tearDown();
}

TfMonitorMariaDB *TestServerMonitor::openMonitor()
{
    m_window->MenuItem253->trigger();
    auto *monitor = qobject_cast<TfMonitorMariaDB *>(fMonitorMariaDB.data());
    if (monitor) {
        monitor->Timer1->setInterval(testInterval);
        monitor->Timer1->start();
    }
    return monitor;
}

void TestServerMonitor::processListShowsAnotherSessionWithinOneTick()
{
    TfMonitorMariaDB *monitor = openMonitor();
    QVERIFY(monitor);
    QVERIFY(monitor->isVisible());
    QCOMPARE(monitor->PageControl1->currentWidget(), monitor->TabSheet2);
    QVERIFY(monitor->Timer1->isActive());
    QCOMPARE(monitor->GridUsuarios->dataset(), monitor->mProcessos.get());
    const int idColumn = monitor->mProcessos->fieldIndex(u"Id");
    QVERIFY(idColumn >= 0);
    QVERIFY(monitor->mProcessos->fieldIndex(u"Info") >= 0);

    const SleepingSession sleeping;
    const QString id = QString::number(sleeping.id());
    // Started after the monitor's own reading, the session shows with the next ticks.
    QTRY_VERIFY_WITH_TIMEOUT(columnValues(*monitor->mProcessos, u"Id"_qs).contains(id), 3000);
    const int row = int(columnValues(*monitor->mProcessos, u"Id"_qs).indexOf(id));
    QCOMPARE(valueText(monitor->mProcessos->valueAt(row, monitor->mProcessos->fieldIndex(u"Info"))),
        u"SELECT SLEEP(30)"_qs);

    // The user filter stays across the refreshes, and each refresh goes back to the first row.
    monitor->edFiltrar8->setText(TestServer::user().left(2));
    QVERIFY(columnValues(*monitor->mProcessos, u"Id"_qs).contains(id));
    monitor->mProcessos->last();
    QVERIFY(monitor->mProcessos->recNo() > 0);
    QTRY_COMPARE_WITH_TIMEOUT(monitor->mProcessos->recNo(), 0, 3000);
    QVERIFY(columnValues(*monitor->mProcessos, u"Id"_qs).contains(id));
    for (const QString &user : columnValues(*monitor->mProcessos, u"User"_qs))
        QVERIFY(user.startsWith(TestServer::user().left(2)));
    monitor->edFiltrar8->setText(u"no such user"_qs);
    QTRY_COMPARE_WITH_TIMEOUT(monitor->mProcessos->recordCount(), 0, 3000);
    // And it stays so over the next refreshes.
    int ticks = 0;
    const QObject tickCounter;
    QObject::connect(monitor->Timer1, &QTimer::timeout, &tickCounter, [&ticks] { ++ticks; });
    QTRY_VERIFY_WITH_TIMEOUT(ticks >= 3, 5000);
    QCOMPARE(monitor->mProcessos->recordCount(), 0);
}

void TestServerMonitor::filtersKeepTheRowsThatBeginWithTheText_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("anyRow");

    QTest::newRow("variables by prefix")
        << u"edFiltrar9"_qs << u"variavel"_qs << u"max_"_qs << true;
    QTest::newRow("variables, case counts")
        << u"edFiltrar9"_qs << u"variavel"_qs << u"Max_"_qs << false;
    QTest::newRow("variables, a quote in the text")
        << u"edFiltrar9"_qs << u"variavel"_qs << u"o'x"_qs << false;
    QTest::newRow("status by prefix")
        << u"edFiltrar10"_qs << u"Variable_name"_qs << u"Uptime"_qs << true;
    QTest::newRow("status, no such counter")
        << u"edFiltrar10"_qs << u"Variable_name"_qs << u"uptime"_qs << false;
}

void TestServerMonitor::filtersKeepTheRowsThatBeginWithTheText()
{
    QFETCH(QString, edit);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(bool, anyRow);
    TfMonitorMariaDB *monitor = openMonitor();
    QVERIFY(monitor);
    auto *filter = monitor->findChild<QLineEdit *>(edit);
    QVERIFY(filter);
    MemDataset &dataset = edit == u"edFiltrar9" ? *monitor->mVariaveis : *monitor->mStatus;
    const int all = dataset.recordCount();
    QVERIFY(all > 10);

    QTest::keyClicks(filter, typed);
    const QStringList names = columnValues(dataset, field);
    QCOMPARE(!names.isEmpty(), anyRow);
    QVERIFY(names.size() < all);
    for (const QString &name : names)
        QVERIFY2(name.startsWith(typed), qPrintable(name));

    // A refresh reads the lists again and shows them filtered still.
    QTest::mouseClick(monitor->btAtualizarUsuarios3, Qt::LeftButton);
    QCOMPARE(columnValues(dataset, field), names);
    filter->clear();
    QCOMPARE(dataset.recordCount(), all);
}

void TestServerMonitor::variablesPairSessionAndGlobalValues()
{
    heldSession(*Conexao).executeDirect(u"SET SESSION sql_mode = 'ANSI_QUOTES'"_qs);
    heldSession(*Conexao).executeDirect(u"SET SESSION max_join_size = 12345"_qs);
    TfMonitorMariaDB *monitor = openMonitor();
    QVERIFY(monitor);
    const MemDataset &variables = *monitor->mVariaveis;
    QCOMPARE(variables.fieldCount(), 3);
    QCOMPARE(variables.field(0).displayLabel, textOf("lmdb_lv1"));
    QCOMPARE(variables.field(2).displayLabel, textOf("lmdb_lv3"));
    const int sessionCount
        = int(heldSession(*Conexao).query(u"SHOW SESSION VARIABLES"_qs).rows.size());
    QCOMPARE(variables.recordCount(), sessionCount);

    const QStringList names = columnValues(variables, u"variavel"_qs);
    const auto valuesOf = [&](const QString &name) {
        const int row = int(names.indexOf(name));
        return row < 0 ? QStringList()
                       : QStringList { valueText(variables.valueAt(row, 1)),
                             valueText(variables.valueAt(row, 2)) };
    };
    QCOMPARE(valuesOf(u"sql_mode"_qs).value(0), u"ANSI_QUOTES"_qs);
    QVERIFY(valuesOf(u"sql_mode"_qs).value(1) != u"ANSI_QUOTES"_qs);
    QCOMPARE(valuesOf(u"max_join_size"_qs).value(0), u"12345"_qs);
    // A session-only variable has no global value.
    QCOMPARE(valuesOf(u"timestamp"_qs).value(1), u"NULL"_qs);
    for (const QString &value : columnValues(variables, u"sessao"_qs))
        QVERIFY(value.size() <= 250);
}

// A killed session that cannot be renewed (its password no longer works) makes the next tick
// fail. The failure is shown once however long it stays on screen (ticks keep coming
// meanwhile, also inside its modal loop), and once it is gone, the password working again,
// the next tick opens a new session and the list is back.
void TestServerMonitor::lostConnectionShowsOneBoxAndTheListReturns()
{
    TfMonitorMariaDB *monitor = openMonitor();
    QVERIFY(monitor);
    int shown = 0;
    int depth = 0;
    int deepest = 0;
    VexaApplication::setExceptionHandler([&](QObject *sender, const QString &message) {
        ++shown;
        deepest = std::max(deepest, ++depth);
        // The user reads the box for a while: ticks fire in its loop.
        QTest::qWait(8 * testInterval);
        Conexao->setPassword(TestServer::password());
        DialogSeamTesting::queueButton(QMessageBox::Ok);
        TrataErros(sender, message);
        --depth;
    });
    const qint64 oldId = heldSession(*Conexao)
                             .query(u"SELECT CONNECTION_ID()"_qs)
                             .rows.first()
                             .first()
                             .toLongLong();
    heldSession(*TestServer::connect()).executeDirect(u"KILL %1"_qs.arg(oldId));
    Conexao->setPassword(u"not the password"_qs);

    QTRY_VERIFY_WITH_TIMEOUT(shown > 0, 3000);
    QTRY_VERIFY_WITH_TIMEOUT(depth == 0, 5000);
    QCOMPARE(deepest, 1);
    const QString oldIdText = QString::number(oldId);
    QTRY_VERIFY_WITH_TIMEOUT(!columnValues(*monitor->mProcessos, u"Id"_qs).isEmpty()
            && !columnValues(*monitor->mProcessos, u"Id"_qs).contains(oldIdText),
        3000);
    // No second box over the next ticks.
    int ticks = 0;
    const QObject tickCounter;
    QObject::connect(monitor->Timer1, &QTimer::timeout, &tickCounter, [&ticks] { ++ticks; });
    QTRY_VERIFY_WITH_TIMEOUT(ticks >= 4, 5000);

    QCOMPARE(shown, 1);
    const auto boxes = DialogSeamTesting::shown();
    QCOMPARE(boxes.size(), 1);
    QVERIFY(boxes.first().text.startsWith(textOf("erro_acesso_dados").left(10)));
    QVERIFY(Conexao->isConnected());
    QVERIFY(monitor->Timer1->isActive());
}

void TestServerMonitor::closingAndOpeningAgainStartsAfresh()
{
    TfMonitorMariaDB *monitor = openMonitor();
    QVERIFY(monitor);
    QCOMPARE(monitor->windowTitle(), textOf("dmoni_titulo"));
    QCOMPARE(monitor->parentWidget(), m_window.get());
    monitor->edFiltrar9->setText(u"max_"_qs);
    // A second click brings back the same window.
    monitor->showMinimized();
    QCOMPARE(openMonitor(), monitor);
    QVERIFY(!monitor->isMinimized());

    const QPointer<TfMonitorMariaDB> first = monitor;
    monitor->close();
    QTRY_VERIFY(!first);
    QVERIFY(!fMonitorMariaDB);
    TfMonitorMariaDB *second = openMonitor();
    QVERIFY(second);
    QVERIFY(second->edFiltrar9->text().isEmpty());
    QVERIFY(second->mVariaveis->filter().isEmpty());
    QVERIFY(second->mVariaveis->recordCount() > 10);

    // Escape closes it, as it closes every dialog, from the filter or from a list.
    for (const auto focused : { &TfMonitorMariaDB::edFiltrar9, &TfMonitorMariaDB::edFiltrar8 }) {
        TfMonitorMariaDB *shown = openMonitor();
        QVERIFY(shown);
        const QPointer<TfMonitorMariaDB> closing = shown;
        QTest::keyClick(shown->*focused, Qt::Key_Escape);
        QTRY_VERIFY(!closing);
    }
    TfMonitorMariaDB *shown = openMonitor();
    QVERIFY(shown);
    const QPointer<TfMonitorMariaDB> closing = shown;
    QTest::keyClick(shown->GridUsuarios, Qt::Key_Escape);
    QTRY_VERIFY(!closing);
}

// A script page's run (F9) holds the shared connection on its worker while the UI thread
// waits in the progress dialog's loop, where the timer still fires: those ticks leave the
// connection alone, and the ticks after the run read again.
void TestServerMonitor::tickWhileAScriptRunsIsSkipped()
{
    TfMonitorMariaDB *monitor = openMonitor();
    QVERIFY(monitor);
    int failures = 0;
    VexaApplication::setExceptionHandler([&failures](QObject *, const QString &message) {
        ++failures;
        qWarning("tick failed: %s", qPrintable(message));
    });
    int readings = 0;
    int readingsWhileHeld = 0;
    connect(monitor->mProcessos.get(), &QAbstractItemModel::modelReset, this, [&] {
        ++readings;
        if (Conexao->inUse())
            ++readingsWhileHeld;
    });

    m_window->btScript->click();
    auto *window = qobject_cast<TfScriptSQL *>(fScriptSQL.data());
    QVERIFY(window);
    TfScriptSQLPanel *panel = window->currentPanel();
    panel->SynMemo1->setText(u"SELECT SLEEP(1);\nSELECT SLEEP(1);\n"_qs);
    int ticksWhileHeld = 0;
    DialogSeamTesting::queueExec([&](QDialog &dialog) {
        auto &form = static_cast<TfThreadExecScripts &>(dialog);
        QTRY_VERIFY(Conexao->inUse());
        // The timer keeps firing in this loop while the worker holds the connection.
        QTimer probe;
        connect(&probe, &QTimer::timeout, [&] { ticksWhileHeld += Conexao->inUse() ? 1 : 0; });
        probe.start(testInterval);
        QTRY_VERIFY_WITH_TIMEOUT(form.BitBtn1->text() == textOf("dtred_3"), 20000);
        form.BitBtn1->click();
    });
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    panel->SynMemo1->setFocus();
    QTest::keyClick(panel->SynMemo1, Qt::Key_F9);

    QVERIFY(ticksWhileHeld >= 3);
    QCOMPARE(readingsWhileHeld, 0);
    QCOMPARE(failures, 0);
    const int afterRun = readings;
    QTRY_VERIFY(readings > afterRun);
    QCOMPARE(failures, 0);
}

QTEST_MAIN(TestServerMonitor)
#include "tst_server_monitor.moc"
