/*
 * Tests the connection manager dialog against a live server and the program's real settings file:
 * saving, editing, renaming and deleting saved connections, where passwords go (a secret store or
 * this run only), the Test button, the database drop-down, keys, and connecting the main window
 * from the dialog, plus the port and Firebird version helpers. Each test calls start to write rows
 * into a fresh settings file and start the main window, then openManager builds the dialog, which
 * must register itself as fConectar. The dialog's fields follow the current row of dm->tbHosts.
 * cleanup destroys the dialog before the window, switches the secret store back, and clears both
 * kinds of password for every name in m_names.
 */
#include "core/LanguageTexts.h"
#include "core/uDados.h"
#include "app/uPrincipal.h"
#include "catalogue/ObjectListPages.h"
#include "connections/ConnectionsPanel.h"
#include "connections/SavedConnections.h"
#include "connections/uConectar.h"
#include "support/FixtureStep.h"
#include "support/Components.h"
#include "support/ListContents.h"
#include "support/ProgramFixture.h"
#include "support/SecretStoreSwitch.h"
#include "support/TestServer.h"

#include "platform/db/Connection.h"
#include "platform/db/FirebirdServer.h"
#include "platform/db/MemDataset.h"
#include "platform/db/Query.h"
#include "platform/db/ScriptProcessor.h"
#include "platform/db/SqlText.h"
#include "platform/os/SecretStore.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Dialogs.h"
#include "support/HeldSession.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyleOptionFrame>
#include <QtTest>

namespace {

// Reason given to QSKIP when a test asks for the throwaway secret store and none is there.
const char noSecretService[]
    = "no secret service here: run under scripts/with-secret-service (the test command does)";

// Holds one table, invoices, so a connect from the manager has a known table to find in the object
// lists.
const QString fixtureDatabase = QStringLiteral("vexa_manager_fixture");
const QString mysqlLabel = QStringLiteral("MySQL 5.x / MariaDB 5.x");

using HostRow = ProgramFixture::SavedConnection;

} // namespace

// The connection manager on the real server and the real settings file: new, save, edit,
// rename and delete of saved connections with their passwords in the secret store (or, where
// none answers, in the private settings file), test, the database drop-down, the keys, and
// connecting the program from the window.
class TestConnectionManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void emptyListOpensOnNewRow();
    void connectionsPopupOpensTheManager();
    void saveStoresRowAndPassword_data();
    void saveStoresRowAndPassword();
    void saveKeepsTheSavedConnectionSelected_data();
    void saveKeepsTheSavedConnectionSelected();
    void renameMovesPasswordAndDeleteRemovesIt_data();
    void renameMovesPasswordAndDeleteRemovesIt();
    void nameFieldHoldsALongName();
    void leavingAChangedRowAsksFirst_data();
    void leavingAChangedRowAsksFirst();
    void deleteMovesToRememberedRow_data();
    void deleteMovesToRememberedRow();
    void testReportsSuccessAndFailure_data();
    void testReportsSuccessAndFailure();
    void databaseDropDown_data();
    void databaseDropDown();
    void keysConnectOrClose_data();
    void keysConnectOrClose();
    void connectFromManagerFillsMainWindow();
    void failedConnectLeavesNothingBehind();
    void portTextNormalised_data();
    void portTextNormalised();
    void firebirdVersionReordered_data();
    void firebirdVersionReordered();
    void firebirdConnectAsksServiceManager_data();
    void firebirdConnectAsksServiceManager();

private:
    // An empty list gives a settings file with no saved connections.
    void start(const QList<HostRow> &saved = {});
    QList<HostRow> hostRows();
    // Must come after start: the dialog opens over the running main window.
    void openManager();
    void fillFields(
        const QString &name, const QString &password, const QString &port, const QString &database);
    // A saved row for the test server with the fixture database and status "salvo"; the password
    // may be empty.
    HostRow serverRow(const QString &name, const QString &password) const;
    // Switches the secret store off for this test (none answers) or checks that the throwaway
    // one is there.
    // Off: no store answers for the rest of the test. On: whether the throwaway store is
    // here; the test function skips when it is not, since a skip only leaves the function
    // it is written in.
    bool useSecretStore(bool on);
    // Searches the manager dialog, so openManager must have run first.
    template<typename T> T *find(const char *name) const
    {
        return component<T>(m_manager.get(), QString::fromLatin1(name));
    }
    QString settingsFile() const { return m_program.settingsFile(); }

    // Home folder and settings file, renewed in init for each test.
    ProgramFixture m_program;
    std::unique_ptr<TfrmInicial> m_window;
    // Reset first in cleanup, before the main window is closed.
    std::unique_ptr<TfConectar> m_manager;
    // Switches the secret store off for one test; restore in cleanup switches it back.
    SecretStoreSwitch m_secrets;
    QStringList m_names; // secrets to remove after each test
};

void TestConnectionManager::initTestCase()
{
    m_secrets.setUp();
    if (!TestServer::available())
        return;
    const auto server = TestServer::connect();
    const QString db = quoteIdentifier(fixtureDatabase);
    heldSession(*server).executeDirect(u"DROP DATABASE IF EXISTS "_qs + db);
    heldSession(*server).executeDirect(u"CREATE DATABASE "_qs + db);
    heldSession(*server).executeDirect(
        u"CREATE TABLE "_qs + db + u".invoices (id INT PRIMARY KEY)"_qs);
}

void TestConnectionManager::cleanupTestCase()
{
    if (TestServer::available())
        heldSession(*TestServer::connect())
            .executeDirect(u"DROP DATABASE IF EXISTS "_qs + quoteIdentifier(fixtureDatabase));
}

void TestConnectionManager::init()
{
    REQUIRE_TEST_SERVER();
    m_program.setUp();
}

void TestConnectionManager::cleanup()
{
    // The dialog goes while the main window and fixture it was opened over still exist.
    m_manager.reset();
    ProgramFixture::closeProgram(m_window);
    m_program.tearDown();
    m_secrets.restore();
    // Both the secret-store entry and the session-only password are cleared for each name, so
    // later tests and runs start without them.
    for (const QString &name : std::as_const(m_names)) {
        forgetPassword(name, mysqlLabel);
        keepPasswordForSession({ name, mysqlLabel }, QString());
    }
    m_names.clear();
}

bool TestConnectionManager::useSecretStore(bool on)
{
    if (on)
        return m_secrets.available();
    // Switching off is tied to the fixture's home folder and always reports success.
    m_secrets.switchOff(m_program.homeFolder());
    return true;
}

void TestConnectionManager::start(const QList<HostRow> &saved)
{
    FIXTURE_STEP(m_program.prepareSettingsFile());
    for (const HostRow &row : saved)
        m_program.saveConnection(row);
    FIXTURE_STEP(ProgramFixture::startProgram(m_window));
}

QList<HostRow> TestConnectionManager::hostRows()
{
    // Read back from the settings file itself, so the checks see what was written, not what the
    // dialog holds.
    return m_program.savedConnections();
}

HostRow TestConnectionManager::serverRow(const QString &name, const QString &password) const
{
    return { name, mysqlLabel, TestServer::host(), QString::number(TestServer::port()),
        TestServer::user(), password, QString(), QStringLiteral("kept"), fixtureDatabase,
        QStringLiteral("salvo") };
}

void TestConnectionManager::openManager()
{
    m_manager = std::make_unique<TfConectar>();
    // Building the dialog sets the global guarded pointer fConectar to it.
    QCOMPARE(fConectar.data(), m_manager.get());
    m_manager->show();
    // Waited until shown, so focus and popup checks act on a visible window.
    QVERIFY(QTest::qWaitForWindowExposed(m_manager.get()));
}

void TestConnectionManager::fillFields(
    const QString &name, const QString &password, const QString &port, const QString &database)
{
    // Host and login are always the test server's; only name, password, port and database vary.
    find<QLineEdit>("edNome")->setText(name);
    find<QLineEdit>("edHost")->setText(TestServer::host());
    find<QLineEdit>("edPorta")->setText(port);
    find<QLineEdit>("edLogin")->setText(TestServer::user());
    find<QLineEdit>("edSenha")->setText(password);
    find<QComboBox>("cbBanco")->setEditText(database);
}

void TestConnectionManager::emptyListOpensOnNewRow()
{
    start();
    openManager();
    QCOMPARE(m_manager->windowTitle(), textOf("dcon_titulo"));
    QCOMPARE(find<QLineEdit>("edNome")->text(), textOf("dcon_b1"));
    // Focus arrives through the event loop after the window is shown, hence the retrying compare.
    QTRY_COMPARE(QApplication::focusWidget(), find<QLineEdit>("edNome"));
    QVERIFY(find<QPushButton>("btNova")->isEnabled());
    // With no rows the dataset opens in Insert state while ModoConexao stays 'E', unlike btNova,
    // which sets 'I'.
    QCOMPARE(dm->tbHosts->state(), Dataset::State::Insert);
    QCOMPARE(ModoConexao, 'E');
    // One type on offer, out of sight; the password is masked and may be kept at every opening.
    QVERIFY(find<QComboBox>("cbTipo")->isHidden());
    QCOMPARE(find<QComboBox>("cbTipo")->count(), 1);
    QCOMPARE(find<QComboBox>("cbTipo")->currentText(), mysqlLabel);
    QCOMPARE(find<QLineEdit>("edSenha")->echoMode(), QLineEdit::Password);
    // CheckBox1, keeping the password, starts checked.
    QVERIFY(find<QCheckBox>("CheckBox1")->isChecked());
    QVERIFY(find<QPushButton>("btCriarBanco")->isEnabled());
    // Closing without saving leaves the settings file as it was.
    find<QPushButton>("btCancelar")->click();
    // Cancel rejects the dialog; the settings file still has no rows.
    QCOMPARE(m_manager->result(), int(QDialog::Rejected));
    m_manager.reset();
    QVERIFY(hostRows().isEmpty());
}

void TestConnectionManager::connectionsPopupOpensTheManager()
{
    start();
    // The popup and its actions are looked up in the main window, not the dialog.
    auto *popup = component<QMenu>(m_window.get(), QStringLiteral("PopupConexoes"));
    auto *manage = component<QAction>(popup, QStringLiteral("MenuItem204"));
    auto *newDatabase = component<QAction>(popup, QStringLiteral("MenuItem236"));
    QVERIFY(manage->isEnabled());
    QVERIFY(newDatabase->isEnabled());

    // The modal dialog is answered Rejected at once, without filling anything.
    DialogSeamTesting::queueExecResult(QDialog::Rejected);
    manage->trigger();
    const auto shown = DialogSeamTesting::shown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].kind, DialogSeamTesting::Kind::ModalDialog);
    QCOMPARE(shown[0].objectName, QStringLiteral("fConectar"));
    QVERIFY(!Conectado);
}

void TestConnectionManager::saveStoresRowAndPassword_data()
{
    QTest::addColumn<bool>("secretStore");
    QTest::addColumn<bool>("keepPassword");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("savedPort");

    QTest::newRow("kept in the secret store") << true << true << u"3307"_qs << u"3307"_qs;
    QTest::newRow("not kept") << true << false << u"3307"_qs << u"3307"_qs;
    QTest::newRow("kept for the session without a secret store")
        << false << true << u"3307"_qs << u"3307"_qs;
    // A port that is not a number, like "abc", or an empty one, is saved as "0".
    QTest::newRow("port not a number") << true << true << u"abc"_qs << u"0"_qs;
    QTest::newRow("port empty") << true << true << QString() << u"0"_qs;
}

void TestConnectionManager::saveStoresRowAndPassword()
{
    QFETCH(bool, secretStore);
    QFETCH(bool, keepPassword);
    QFETCH(QString, port);
    QFETCH(QString, savedPort);

    // Skips only when the store is asked for and absent; switching it off always succeeds.
    if (!useSecretStore(secretStore))
        QSKIP(noSecretService);
    const QString name = u"billing"_qs;
    // Registered before anything can fail, so cleanup removes the password in any case.
    m_names << name;
    start();
    openManager();
    // The password holds "@", a blank and both quote characters, so quoting in whatever stores it
    // is exercised.
    fillFields(name, u"p@ss 'w\"ord"_qs, port, fixtureDatabase);
    find<QLineEdit>("edCharset")->setText(u"latin1"_qs);
    find<QCheckBox>("CheckBox1")->setChecked(keepPassword);
    // Without a secret store the password is kept for this run only, and the user is told.
    const bool sessionOnly = keepPassword && !secretStore;
    // Queues Ok only when the session-only warning is expected, saves, checks that exactly that
    // warning or none appeared, and clears the shown list; used for both saves.
    const auto saveWarned = [&] {
        if (sessionOnly)
            DialogSeamTesting::queueButton(QMessageBox::Ok);
        find<QPushButton>("btSalvar")->click();
        const auto shown = DialogSeamTesting::shown();
        QCOMPARE(shown.size(), sessionOnly ? 1 : 0);
        if (sessionOnly) {
            QCOMPARE(shown[0].text, textOf("dcmdb_senha_sessao"));
            QCOMPARE(shown[0].caption, textOf("atencao"));
            QCOMPARE(shown[0].icon, QMessageBox::Warning);
        }
        DialogSeamTesting::clearShown();
    };
    saveWarned();

    const QList<HostRow> rows = hostRows();
    QCOMPARE(rows.size(), 1);
    const HostRow &row = rows[0];
    QCOMPARE(row.nome, name);
    QCOMPARE(row.tipo, mysqlLabel);
    QCOMPARE(row.host, TestServer::host());
    // The port is saved as normalised: "3307" stays, "abc" and empty become "0".
    QCOMPARE(row.porta, savedPort);
    QCOMPARE(row.login, TestServer::user());
    QCOMPARE(row.charset, u"latin1"_qs);
    QCOMPARE(row.banco, fixtureDatabase);
    QCOMPARE(row.status, u"salvo"_qs);
    QVERIFY(row.collation.isEmpty());
    // The settings file never holds the password, whether a secret store took it or not.
    QVERIFY(row.senha.isEmpty());
    QFile file(settingsFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The raw bytes of the file are searched, not only the senha column.
    QVERIFY(!file.readAll().contains("p@ss 'w\"ord"));
    QCOMPARE(
        sessionOnlyPassword({ name, mysqlLabel }), sessionOnly ? u"p@ss 'w\"ord"_qs : QString());
    // The settings file gives no read or write permission to group or others.
    QVERIFY(!(QFile::permissions(settingsFile())
        & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther)));
    // With a store, the password is there only if CheckBox1 was checked.
    if (secretStore)
        QCOMPARE(savedPassword(name, mysqlLabel), keepPassword ? u"p@ss 'w\"ord"_qs : QString());

    // Saved and reopened: the fields show the saved values, the port as the number used.
    QCOMPARE(ModoConexao, 'E');
    QCOMPARE(find<QLineEdit>("edPorta")->text(), savedPort);
    QCOMPARE(find<QLineEdit>("edSenha")->text(), keepPassword ? u"p@ss 'w\"ord"_qs : QString());
    QCOMPARE(find<QComboBox>("cbBanco")->currentText(), fixtureDatabase);
    // After saving the dataset is back in Browse state, showing the saved row.
    QCOMPARE(dm->tbHosts->state(), Dataset::State::Browse);

    // Saving again changes that row, never adds one.
    find<QLineEdit>("edHost")->setText(u"localhost"_qs);
    saveWarned();
    QCOMPARE(hostRows().size(), 1);
    QCOMPARE(hostRows()[0].host, u"localhost"_qs);
    // A password no longer kept is gone from wherever it was.
    find<QCheckBox>("CheckBox1")->setChecked(false);
    find<QPushButton>("btSalvar")->click();
    QVERIFY(hostRows()[0].senha.isEmpty());
    QVERIFY(savedPassword(name, mysqlLabel).isEmpty());
    QVERIFY(sessionOnlyPassword({ name, mysqlLabel }).isEmpty());
    QVERIFY(find<QLineEdit>("edSenha")->text().isEmpty());
    QVERIFY(DialogSeamTesting::shown().isEmpty());
}

void TestConnectionManager::saveKeepsTheSavedConnectionSelected_data()
{
    QTest::addColumn<int>("row"); // the row edited; -1: a new connection
    QTest::addColumn<QString>("name"); // the name it is saved under
    QTest::addColumn<QStringList>("namesAfter");

    // Rows b, d, f: editing row 1 (d) and naming it "a" gives a, b, f, with the grid on index 0;
    // the list is kept in name order.
    QTest::newRow("renamed to the top")
        << 1 << u"a"_qs << QStringList { u"a"_qs, u"b"_qs, u"f"_qs };
    QTest::newRow("renamed to the end")
        << 0 << u"z"_qs << QStringList { u"d"_qs, u"f"_qs, u"z"_qs };
    QTest::newRow("new in the middle")
        << -1 << u"c"_qs << QStringList { u"b"_qs, u"c"_qs, u"d"_qs, u"f"_qs };
    QTest::newRow("saved in place") << 2 << u"f"_qs << QStringList { u"b"_qs, u"d"_qs, u"f"_qs };
}

void TestConnectionManager::saveKeepsTheSavedConnectionSelected()
{
    QFETCH(int, row);
    QFETCH(QString, name);
    QFETCH(QStringList, namesAfter);

    // The return value is ignored, since switching off always succeeds.
    useSecretStore(false);
    start({ serverRow(u"b"_qs, QString()), serverRow(u"d"_qs, QString()),
        serverRow(u"f"_qs, QString()) });
    openManager();
    if (row < 0) {
        find<QPushButton>("btNova")->click();
        fillFields(name, QString(), QString::number(TestServer::port()), fixtureDatabase);
    } else {
        // An existing row is made current; the dialog's fields follow it.
        dm->tbHosts->moveTo(row);
        find<QLineEdit>("edNome")->setText(name);
    }
    // Told apart from the others by more than its name: the next Connect takes these fields.
    find<QLineEdit>("edCharset")->setText(u"utf8mb4"_qs);
    find<QPushButton>("btSalvar")->click();

    QStringList names;
    for (const HostRow &saved : hostRows())
        names << saved.nome;
    QCOMPARE(names, namesAfter);
    QCOMPARE(dm->tbHosts->asString(u"nome"), name);
    // The grid stays on the saved row wherever sorting put it: "z" ends at index 2, "c" at index
    // 1.
    QCOMPARE(find<DataGrid>("DBGrid1")->currentIndex().row(), int(namesAfter.indexOf(name)));
    QCOMPARE(find<QLineEdit>("edNome")->text(), name);
    QCOMPARE(find<QLineEdit>("edCharset")->text(), u"utf8mb4"_qs);
}

void TestConnectionManager::renameMovesPasswordAndDeleteRemovesIt_data()
{
    QTest::addColumn<bool>("secretStore");
    QTest::newRow("secret store") << true;
    QTest::newRow("no secret store") << false;
}

void TestConnectionManager::renameMovesPasswordAndDeleteRemovesIt()
{
    QFETCH(bool, secretStore);
    if (!useSecretStore(secretStore))
        QSKIP(noSecretService);
    // gamma is registered too, since the rename creates a password entry under that name.
    m_names << u"alpha"_qs << u"beta"_qs << u"gamma"_qs;
    start({ serverRow(u"alpha"_qs, QString()), serverRow(u"beta"_qs, QString()) });
    // With a store, alpha's password sits there; without, a third row zeta carrying a password in
    // the file is added, so the list holds three rows.
    if (secretStore)
        QVERIFY(storePassword(u"alpha"_qs, mysqlLabel, u"first"_qs));
    else
        m_program.saveConnection(serverRow(u"zeta"_qs, u"in the file"_qs));
    openManager();
    dm->tbHosts->moveTo(0);
    QCOMPARE(find<QLineEdit>("edNome")->text(), u"alpha"_qs);
    if (secretStore)
        QCOMPARE(find<QLineEdit>("edSenha")->text(), u"first"_qs);
    // Typed again so the case without a store also has a password to keep for the session.
    find<QLineEdit>("edSenha")->setText(u"first"_qs);

    // Rename alpha to gamma: the row and its password move together.
    find<QLineEdit>("edNome")->setText(u"gamma"_qs);
    // Without a store, saving a kept password shows the session-only warning, answered Ok.
    if (!secretStore)
        DialogSeamTesting::queueButton(QMessageBox::Ok);
    find<QPushButton>("btSalvar")->click();
    QStringList names;
    for (const HostRow &row : hostRows())
        names << row.nome;
    // Only the first two names are compared, since zeta sorts after gamma in the case without a
    // store.
    QCOMPARE(names.mid(0, 2), (QStringList { u"beta"_qs, u"gamma"_qs }));
    if (secretStore) {
        QCOMPARE(savedPassword(u"gamma"_qs, mysqlLabel), u"first"_qs);
        QVERIFY(savedPassword(u"alpha"_qs, mysqlLabel).isEmpty());
    } else {
        // Index 1 is gamma in the sorted list beta, gamma, zeta.
        QVERIFY(hostRows()[1].senha.isEmpty());
        QCOMPARE(sessionOnlyPassword({ u"gamma"_qs, mysqlLabel }), u"first"_qs);
        QVERIFY(sessionOnlyPassword({ u"alpha"_qs, mysqlLabel }).isEmpty());
    }
    // Cleared, so below shown[0] is the question answered No and shown[1] the one answered Yes.
    DialogSeamTesting::clearShown();

    // Delete answered No keeps it; Yes removes the row and its password.
    QVERIFY(dm->tbHosts->locate(u"nome", u"gamma"_qs));
    DialogSeamTesting::queueButton(QMessageBox::No);
    find<QPushButton>("btExcluir")->click();
    // No kept the row: two rows with a store, three with zeta in the file.
    QCOMPARE(hostRows().size(), secretStore ? 2 : 3);
    DialogSeamTesting::queueButton(QMessageBox::Yes);
    find<QPushButton>("btExcluir")->click();
    const auto shown = DialogSeamTesting::shown();
    QCOMPARE(shown.size(), 2);
    // The question names the connection, and Enter keeps it.
    QCOMPARE(shown[1].text, Dialogs::formatText(textOf("dcon_exc_con"), { u"gamma"_qs }));
    QVERIFY(shown[1].text.contains(u"gamma"_qs));
    QCOMPARE(shown[1].caption, textOf("confirmacao"));
    // No is the default button, so Enter keeps the connection.
    QCOMPARE(shown[1].defaultButton, QMessageBox::No);
    names.clear();
    for (const HostRow &row : hostRows())
        names << row.nome;
    QCOMPARE(names.contains(u"gamma"_qs), false);
    QVERIFY(names.contains(u"beta"_qs));
    QVERIFY(savedPassword(u"gamma"_qs, mysqlLabel).isEmpty());
    QVERIFY(sessionOnlyPassword({ u"gamma"_qs, mysqlLabel }).isEmpty());
}

void TestConnectionManager::nameFieldHoldsALongName()
{
    start();
    openManager();
    auto *name = find<QLineEdit>("edNome");
    name->setText(QStringLiteral("Sandbox (local MariaDB)"));
    // The width the text takes inside the edit's frame and margins.
    QStyleOptionFrame frame;
    frame.initFrom(name);
    // The width left for text inside the edit's frame, minus its text margins.
    const QRect inside = name->style()
                             ->subElementRect(QStyle::SE_LineEditContents, &frame, name)
                             .marginsRemoved(name->textMargins());
    // The text fits with room to spare; the available width is printed on failure.
    QVERIFY2(inside.width() > name->fontMetrics().horizontalAdvance(name->text()),
        qPrintable(QString::number(inside.width())));
}

void TestConnectionManager::leavingAChangedRowAsksFirst_data()
{
    QTest::addColumn<bool>("newRow"); // the changes are a new connection, else an edit of c1
    QTest::addColumn<bool>("changed");
    QTest::addColumn<int>("answer"); // the button the box is answered with, if it asks
    QTest::addColumn<QStringList>("namesAfter");
    QTest::addColumn<QString>("shownAfter");

    const QStringList saved { u"c1"_qs, u"c2"_qs, u"c3"_qs };
    // "edit saved": c1's login is changed, clicking the third row asks, Yes saves and shows c3;
    // with Cancel the fields stay on c1.
    QTest::newRow("edit saved") << false << true << int(QMessageBox::Yes) << saved << "c3";
    QTest::newRow("edit dropped") << false << true << int(QMessageBox::No) << saved << "c3";
    QTest::newRow("edit kept") << false << true << int(QMessageBox::Cancel) << saved << "c1";
    QTest::newRow("new saved") << true << true << int(QMessageBox::Yes)
                               << QStringList { u"c1"_qs, u"c2"_qs, u"c3"_qs, u"new one"_qs }
                               << "c3";
    QTest::newRow("new dropped") << true << true << int(QMessageBox::No) << saved << "c3";
    QTest::newRow("new kept") << true << true << int(QMessageBox::Cancel) << saved << "new one";
    // Nothing typed: leaving the row asks nothing, so no answer is queued.
    QTest::newRow("untouched new row") << true << false << 0 << saved << "c3";
    QTest::newRow("unchanged row") << false << false << 0 << saved << "c3";
}

void TestConnectionManager::leavingAChangedRowAsksFirst()
{
    QFETCH(bool, newRow);
    QFETCH(bool, changed);
    QFETCH(int, answer);
    QFETCH(QStringList, namesAfter);
    QFETCH(QString, shownAfter);

    useSecretStore(false);
    start({ serverRow(u"c1"_qs, QString()), serverRow(u"c2"_qs, QString()),
        serverRow(u"c3"_qs, QString()) });
    openManager();
    auto *grid = find<DataGrid>("DBGrid1");
    // The dataset's field index serves as the model column for the click.
    const int nameColumn = grid->dataset()->fieldIndex(u"nome");
    if (newRow) {
        find<QPushButton>("btNova")->click();
        if (changed)
            fillFields(u"new one"_qs, QString(), QString::number(TestServer::port()), QString());
    } else if (changed) {
        find<QLineEdit>("edLogin")->setText(u"someone else"_qs);
    }
    // An answer is queued only when a question is expected; an unused one would be left pending.
    if (answer != 0)
        DialogSeamTesting::queueButton(QMessageBox::StandardButton(answer));
    const QModelIndex third = grid->model()->index(2, nameColumn);
    // Clicks the middle of the third row's name cell through the viewport, as a user would.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(third).center());

    const auto shown = DialogSeamTesting::shown();
    QCOMPARE(shown.size(), answer != 0 ? 1 : 0);
    // The question quotes the connection's name: the typed name for a new row, else the saved one.
    if (answer != 0)
        QCOMPARE(shown.first().text,
            QStringLiteral("The connection \"%1\" has changes that were not saved. Save them now? "
                           "(No discards them, Cancel keeps them and stays here.)")
                .arg(newRow ? u"new one"_qs : u"c1"_qs));
    QStringList names;
    QString savedLogin;
    for (const HostRow &row : hostRows()) {
        names << row.nome;
        if (row.nome == u"c1")
            savedLogin = row.login;
    }
    QCOMPARE(names, namesAfter);
    // c1's saved login changes only when an edit was answered Yes.
    QCOMPARE(savedLogin,
        !newRow && answer == QMessageBox::Yes ? u"someone else"_qs : TestServer::user());
    // The fields show the row the grid is on, or what the user kept.
    QCOMPARE(find<QLineEdit>("edNome")->text(), shownAfter);
    // The grid's row and the dataset's record number always agree afterwards.
    QCOMPARE(grid->currentIndex().row(), dm->tbHosts->recNo());
    // A new row kept with Cancel leaves the dataset on an unsaved insert with an empty name while
    // edNome shows "new one", and ModoConexao at 'I'.
    QCOMPARE(dm->tbHosts->asString(u"nome"),
        answer == QMessageBox::Cancel && newRow ? QString() : shownAfter);
    QCOMPARE(ModoConexao, answer == QMessageBox::Cancel && newRow ? 'I' : 'E');
    // A kept edit keeps what was typed in the fields.
    if (answer == QMessageBox::Cancel && !newRow)
        QCOMPARE(find<QLineEdit>("edLogin")->text(), u"someone else"_qs);
}

void TestConnectionManager::deleteMovesToRememberedRow_data()
{
    QTest::addColumn<int>("row"); // -1: a new, unsaved row
    QTest::addColumn<int>("rowAfter");
    QTest::addColumn<QStringList>("namesLeft");

    const QStringList all { u"c1"_qs, u"c2"_qs, u"c3"_qs, u"c4"_qs, u"c5"_qs };
    // Deleting the last of five (index 4) moves to index 3, c4; deleting index 1 stays at index 1,
    // now c3; a discarded new row returns to index 4, c5.
    QTest::newRow("last of five") << 4 << 3 << QStringList(all.mid(0, 4));
    QTest::newRow("second of five")
        << 1 << 1 << QStringList { u"c1"_qs, u"c3"_qs, u"c4"_qs, u"c5"_qs };
    QTest::newRow("new row discarded") << -1 << 4 << all;
}

void TestConnectionManager::deleteMovesToRememberedRow()
{
    QFETCH(int, row);
    QFETCH(int, rowAfter);
    QFETCH(QStringList, namesLeft);

    useSecretStore(false);
    QList<HostRow> saved;
    for (int i = 1; i <= 5; ++i)
        saved << serverRow(u"c"_qs + QString::number(i), QString());
    start(saved);
    openManager();
    if (row < 0) {
        // Row 4 is made current before btNova, so the row it returns to is known.
        dm->tbHosts->moveTo(4);
        find<QPushButton>("btNova")->click();
        QCOMPARE(ModoConexao, 'I');
        // While a new row is entered, btNova is disabled.
        QVERIFY(!find<QPushButton>("btNova")->isEnabled());
    } else {
        auto *grid = find<DataGrid>("DBGrid1");
        const QModelIndex cell = grid->model()->index(row, grid->dataset()->fieldIndex(u"nome"));
        // Clicking through the grid makes the dataset's record follow, checked next.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
        QCOMPARE(dm->tbHosts->recNo(), row);
    }
    // Yes is queued for the delete question in every row; for an unsaved row, the row is only
    // discarded.
    DialogSeamTesting::queueButton(QMessageBox::Yes);
    find<QPushButton>("btExcluir")->click();

    QStringList names;
    for (const HostRow &left : hostRows())
        names << left.nome;
    QCOMPARE(names, namesLeft);
    QCOMPARE(dm->tbHosts->recNo(), rowAfter);
    QCOMPARE(find<QLineEdit>("edNome")->text(), namesLeft.at(rowAfter));
    QCOMPARE(ModoConexao, 'E');
    QVERIFY(find<QPushButton>("btNova")->isEnabled());
}

void TestConnectionManager::testReportsSuccessAndFailure_data()
{
    QTest::addColumn<QString>("password"); // typed into the field
    QTest::addColumn<QString>("prompted"); // typed at the prompt; empty: no prompt
    QTest::addColumn<bool>("succeeds");

    QTest::newRow("right password") << TestServer::password() << QString() << true;
    QTest::newRow("wrong password") << u"not it"_qs << QString() << false;
    // A blank password makes Test ask at a prompt; the prompted text then logs in.
    QTest::newRow("blank password asks") << QString() << TestServer::password() << true;
}

void TestConnectionManager::testReportsSuccessAndFailure()
{
    QFETCH(QString, password);
    QFETCH(QString, prompted);
    QFETCH(bool, succeeds);

    useSecretStore(false);
    start({ serverRow(u"checked"_qs, QString()) });
    openManager();
    fillFields(u"checked"_qs, password, QString::number(TestServer::port()), fixtureDatabase);
    if (!prompted.isEmpty())
        DialogSeamTesting::queueText(prompted);
    // Ok answers the result box, success or error.
    DialogSeamTesting::queueButton(QMessageBox::Ok);
    find<QPushButton>("btTestar")->click();

    auto shown = DialogSeamTesting::shown();
    if (!prompted.isEmpty()) {
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[0].kind, DialogSeamTesting::Kind::InputPrompt);
        QVERIFY(shown[0].masked);
        QCOMPARE(shown[0].caption, textOf("senha"));
        QCOMPARE(shown[0].text, textOf("digite_senha"));
        // The prompt is dropped from the list, so the rest of the checks are the same in every
        // row.
        shown.removeFirst();
    }
    QCOMPARE(shown.size(), 1);
    if (succeeds) {
        QCOMPARE(shown[0].text, textOf("dcon_c1"));
        QCOMPARE(shown[0].caption, textOf("mensagem"));
        QCOMPARE(shown[0].icon, QMessageBox::Information);
    } else {
        QCOMPARE(shown[0].caption, textOf("erro"));
        QCOMPARE(shown[0].icon, QMessageBox::Critical);
        QVERIFY2(shown[0].text.startsWith(Dialogs::formatText(textOf("men_sistema"),
                     Dialogs::errorArguments(u"@"_qs, textOf("erro_conectar")))
                                              .chopped(1)),
            qPrintable(shown[0].text));
        QVERIFY2(shown[0].text.contains(u"Access denied"_qs), qPrintable(shown[0].text));
        // The password typed is never part of what is shown.
        QVERIFY(!shown[0].text.contains(password));
    }
    // The window stays, nothing is saved, the program's connection is untouched.
    QVERIFY(m_manager->isVisible());
    // After a test there is no ConexaoAuxiliar, and the program's Conexao was never given a host.
    QVERIFY(!ConexaoAuxiliar);
    QVERIFY(!Conexao->isConnected() && Conexao->hostName().isEmpty());
    QCOMPARE(hostRows()[0].host, TestServer::host());
    // Test saves nothing: the row keeps its host and still has no password in the file.
    QVERIFY(hostRows()[0].senha.isEmpty());
}

void TestConnectionManager::databaseDropDown_data()
{
    QTest::addColumn<bool>("reachable");
    QTest::newRow("server reachable") << true;
    QTest::newRow("nothing listens there") << false;
}

void TestConnectionManager::databaseDropDown()
{
    QFETCH(bool, reachable);
    useSecretStore(false);
    m_names << u"list"_qs;
    start();
    openManager();
    // Port 1 on the loopback address: refused at once.
    fillFields(u"list"_qs, TestServer::password(),
        reachable ? QString::number(TestServer::port()) : u"1"_qs, u"typed_name"_qs);
    auto *box = find<QComboBox>("cbBanco");
    // Added before the popup opens, so the test can see whether the popup replaces the items:
    // replaced when the server answers, left as they were when it cannot be reached.
    box->addItem(u"earlier item"_qs);
    box->setEditText(u"typed_name"_qs);
    // Opening the popup is what fills the list from the server; it is closed again at once.
    box->showPopup();
    box->hidePopup();

    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    if (reachable) {
        QVERIFY2(items.contains(fixtureDatabase), qPrintable(items.join(u',')));
        QVERIFY(items.contains(u"information_schema"_qs));
        QVERIFY(!items.contains(u"earlier item"_qs));
    } else {
        QCOMPARE(items, QStringList { u"earlier item"_qs });
    }
    // The typed name stays in the edit text either way.
    QCOMPARE(box->currentText(), u"typed_name"_qs);
    // An unreachable server shows no dialog and leaves no auxiliary connection behind.
    QVERIFY(DialogSeamTesting::shown().isEmpty());
    QVERIFY(!ConexaoAuxiliar);

    // Picking a database from the list and saving stores it.
    if (reachable) {
        // The database is picked from the list the popup filled.
        box->setCurrentIndex(items.indexOf(fixtureDatabase));
        // No secret store here: the password stays out of the settings file, as Save says.
        DialogSeamTesting::queueButton(QMessageBox::Ok);
        find<QPushButton>("btSalvar")->click();
        QCOMPARE(hostRows()[0].banco, fixtureDatabase);
    }
}

void TestConnectionManager::keysConnectOrClose_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("newRow");
    // 1 means accepted, 0 rejected.
    QTest::addColumn<int>("result"); // -1: still open

    QTest::newRow("Enter on a saved row connects") << int(Qt::Key_Return) << false << 1;
    QTest::newRow("Enter while a new row is entered does nothing")
        << int(Qt::Key_Return) << true << -1;
    QTest::newRow("Esc closes") << int(Qt::Key_Escape) << false << 0;
    QTest::newRow("Esc closes a new row too") << int(Qt::Key_Escape) << true << 0;
}

void TestConnectionManager::keysConnectOrClose()
{
    QFETCH(int, key);
    QFETCH(bool, newRow);
    QFETCH(int, result);

    useSecretStore(false);
    // The row carries its password, so Enter connects without a prompt.
    start({ serverRow(u"keyed"_qs, TestServer::password()) });
    openManager();
    // Keys go to the grid on a saved row, and to edHost while a new row is entered.
    QWidget *target = find<DataGrid>("DBGrid1");
    if (newRow) {
        find<QPushButton>("btNova")->click();
        target = find<QLineEdit>("edHost");
    }
    target->setFocus();
    // Ok is queued only for the "connected" box, when Enter is expected to connect.
    if (result == 1)
        DialogSeamTesting::queueButton(QMessageBox::Ok);
    QTest::keyClick(target, Qt::Key(key));

    if (result < 0) {
        QVERIFY(m_manager->isVisible());
        QVERIFY(DialogSeamTesting::shown().isEmpty());
        // Enter during entry leaves the new row in Insert state and the dialog open.
        QCOMPARE(dm->tbHosts->state(), Dataset::State::Insert);
    } else {
        QVERIFY(!m_manager->isVisible());
        QCOMPARE(m_manager->result(), result);
        QCOMPARE(Conectado, result == 1);
    }
    // Every queued answer was used: no dialog expected and missing, none left over.
    QCOMPARE(DialogSeamTesting::pendingAnswers(), 0);
}

void TestConnectionManager::connectFromManagerFillsMainWindow()
{
    useSecretStore(false);
    start();
    // Runs when the main window opens the manager modally; connects from unsaved fields, then the
    // dialog closes.
    DialogSeamTesting::queueExec([](QDialog &dialog) {
        auto *manager = qobject_cast<TfConectar *>(&dialog);
        QVERIFY(manager);
        // Unsaved fields are what connects; the database comes from the drop-down.
        manager->edNome->setText(u"not saved"_qs);
        manager->edHost->setText(TestServer::host());
        // A leading blank in the port; the connection still uses the test server's port, checked
        // below.
        manager->edPorta->setText(u" "_qs + QString::number(TestServer::port()));
        manager->edLogin->setText(TestServer::user());
        manager->edSenha->setText(TestServer::password());
        // Opening the popup fills the drop-down from the server, so the fixture database can be
        // picked.
        manager->cbBanco->showPopup();
        manager->cbBanco->hidePopup();
        manager->cbBanco->setCurrentIndex(manager->cbBanco->findText(fixtureDatabase));
        manager->btConectar->click();
    });
    DialogSeamTesting::queueButton(QMessageBox::Ok);
    m_window->pgBancosEsquemasConexoes->btConDescClick();

    const auto shown = DialogSeamTesting::shown();
    // Two dialogs: the manager itself and the "connected" message dcon_c1.
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown[0].kind, DialogSeamTesting::Kind::ModalDialog);
    QCOMPARE(shown[1].text, textOf("dcon_c1"));
    // fConectar is null once the dialog is gone.
    QVERIFY(fConectar.isNull());
    QVERIFY(Conectado);
    QCOMPARE(TipoBanco, u"mysql"_qs);
    QCOMPARE(TipoConexao, mysqlLabel);
    QVERIFY(Conexao->isConnected());
    QCOMPARE(Conexao->database(), fixtureDatabase);
    QCOMPARE(Conexao->port(), TestServer::port());
    QCOMPARE(heldSession(*Conexao)
                 .query(QStringLiteral("SELECT @@session.wait_timeout"))
                 .rows[0][0]
                 .toInt(),
        28800);
    QCOMPARE(qrMetadados->connection(), Conexao.get());
    QVERIFY(listHolds(m_window->pgBancosEsquemasConexoes->mBancos.get(), fixtureDatabase));
    QVERIFY(listHolds(m_window->objectLists->mTabelas.get(), u"invoices"_qs));
    // Nothing was saved on the way.
    QVERIFY(hostRows().isEmpty());
}

void TestConnectionManager::failedConnectLeavesNothingBehind()
{
    useSecretStore(false);
    start();
    DialogSeamTesting::queueExec([](QDialog &dialog) {
        auto *manager = qobject_cast<TfConectar *>(&dialog);
        QVERIFY(manager);
        manager->edHost->setText(TestServer::host());
        manager->edPorta->setText(QString::number(TestServer::port()));
        manager->edLogin->setText(TestServer::user());
        manager->edSenha->setText(u"wrong"_qs);
        // A character set for the failed attempt, so the check below shows it was cleared.
        manager->edCharset->setText(u"latin1"_qs);
        manager->btConectar->click();
    });
    DialogSeamTesting::queueButton(QMessageBox::Ok);
    m_window->pgBancosEsquemasConexoes->btConDescClick();

    const auto shown = DialogSeamTesting::shown();
    // Two dialogs: the manager and the error box with the server's refusal.
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown[1].caption, textOf("erro"));
    QVERIFY(shown[1].text.contains(u"Access denied"_qs));
    QVERIFY(fConectar.isNull());
    QVERIFY(!Conectado);
    QVERIFY(TipoBanco.isEmpty());
    // The next connect starts from a clean connection: no host, port, character set or
    // protocol of the failed attempt.
    QVERIFY(!Conexao->isConnected());
    QVERIFY(Conexao->hostName().isEmpty());
    QCOMPARE(Conexao->port(), 0);
    QVERIFY(Conexao->clientCharset().isEmpty());
    QVERIFY(Conexao->protocol().isEmpty());
    QVERIFY(Conexao->password().isEmpty());
    QCOMPARE(ProcessadorScript->connection(), Conexao.get());
}

void TestConnectionManager::portTextNormalised_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("used");
    QTest::newRow("number") << u"3307"_qs << u"3307"_qs;
    // Blanks around the number are dropped and leading zeros go: " 3307 " and "03307" both give
    // "3307".
    QTest::newRow("blanks around") << u" 3307 "_qs << u"3307"_qs;
    QTest::newRow("leading zeros") << u"03307"_qs << u"3307"_qs;
    QTest::newRow("letters") << u"abc"_qs << u"0"_qs;
    // The whole text must be digits: "33o7" gives "0", not "33".
    QTest::newRow("number and letters") << u"33o7"_qs << u"0"_qs;
    QTest::newRow("empty") << QString() << u"0"_qs;
}

void TestConnectionManager::portTextNormalised()
{
    QFETCH(QString, typed);
    QFETCH(QString, used);
    QCOMPARE(normalisedPort(typed), used);
}

void TestConnectionManager::firebirdVersionReordered_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("shown");
    // With "Firebird" inside, that part comes first, then " - " and the part before it:
    // "LI-V2.5.9.27139 Firebird 2.5" gives "Firebird 2.5 - LI-V2.5.9.27139 ", trailing blank kept.
    QTest::newRow("name inside") << u"LI-V2.5.9.27139 Firebird 2.5"_qs
                                 << u"Firebird 2.5 - LI-V2.5.9.27139 "_qs;
    // Already starting with the name, or without it, the text stays as it is.
    QTest::newRow("name first") << u"Firebird 3.0"_qs << u"Firebird 3.0"_qs;
    QTest::newRow("no name") << u"WI-V6.0.1"_qs << u"WI-V6.0.1"_qs;
}

void TestConnectionManager::firebirdVersionReordered()
{
    QFETCH(QString, version);
    QFETCH(QString, shown);
    QCOMPARE(reorderFirebirdVersion(version), shown);
}

void TestConnectionManager::firebirdConnectAsksServiceManager_data()
{
    QTest::addColumn<bool>("rightPassword");
    QTest::newRow("version read, then connected") << true;
    QTest::newRow("refused: a warning, then the connect's own error") << false;
}

// The type box offers only the MariaDB/MySQL label; a Firebird label put into it takes the
// Firebird way against the Firebird test server, through the reader the program installs.
void TestConnectionManager::firebirdConnectAsksServiceManager()
{
    QFETCH(bool, rightPassword);
    REQUIRE_FIREBIRD_TEST_SERVER();
    useSecretStore(false);
    start();
    openManager();
    // Cleared, so the version checked below comes from this connect.
    VersaoDoServidor.clear();
    const QString label = u"Firebird 2.5"_qs;
    auto *type = find<QComboBox>("cbTipo");
    // The box only offers the MySQL/MariaDB label, so the Firebird label is added before it is
    // picked.
    type->addItem(label);
    type->setCurrentText(label);
    // With the Firebird label the database is typed into edBanco instead of picked from cbBanco.
    QVERIFY(!find<QLineEdit>("edBanco")->isHidden());
    find<QLineEdit>("edHost")->setText(FirebirdTestServer::host());
    find<QLineEdit>("edPorta")->setText(QString::number(FirebirdTestServer::port()));
    find<QLineEdit>("edLogin")->setText(FirebirdTestServer::user());
    find<QLineEdit>("edSenha")->setText(
        rightPassword ? FirebirdTestServer::password() : u"not the password"_qs);
    find<QLineEdit>("edBanco")->setText(FirebirdTestServer::database());
    // One Ok for the "connected" box; a wrong password adds a second for the connect's own error
    // after the warning.
    DialogSeamTesting::queueButton(QMessageBox::Ok);
    if (!rightPassword)
        DialogSeamTesting::queueButton(QMessageBox::Ok);
    find<QPushButton>("btConectar")->click();

    // Every queued answer was used, so the number of dialogs matches the row.
    QCOMPARE(DialogSeamTesting::pendingAnswers(), 0);
    const auto shown = DialogSeamTesting::shown();
    if (rightPassword) {
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, textOf("dcon_c1"));
        // The version comes from the server, not the label: the test server reports 3.0 though the
        // label says 2.5.
        QVERIFY2(VersaoDoServidor.startsWith(u"Firebird 3.0 - "_qs), qPrintable(VersaoDoServidor));
        QCOMPARE(VersaoDoServidor,
            reorderFirebirdVersion(
                firebirdServerVersion(FirebirdTestServer::host(), FirebirdTestServer::port(),
                    FirebirdTestServer::user(), FirebirdTestServer::password())));
        QCOMPARE(m_manager->result(), int(QDialog::Accepted));
        QCOMPARE(TipoBanco, u"firebird"_qs);
        QVERIFY(Conexao->isConnected());
        // One row for the current attachment shows Conexao holds a live Firebird session.
        QCOMPARE(heldSession(*Conexao)
                     .query(u"SELECT MON$SERVER_PID FROM MON$ATTACHMENTS "
                            "WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION"_qs)
                     .rows.size(),
            1);
    } else {
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[0].caption, textOf("aviso"));
        QCOMPARE(shown[0].icon, QMessageBox::Warning);
        // The warning carries erro_extr_usuarios and the server's message about the password.
        QVERIFY(shown[0].text.contains(textOf("erro_extr_usuarios")));
        QVERIFY2(shown[0].text.contains(u"password"_qs), qPrintable(shown[0].text));
        QCOMPARE(shown[1].caption, textOf("erro"));
        // With the refusal no version is stored and the program stays disconnected.
        QVERIFY(VersaoDoServidor.isEmpty());
        QVERIFY(!Conectado);
    }
}

QTEST_MAIN(TestConnectionManager)
#include "tst_connection_manager.moc"
