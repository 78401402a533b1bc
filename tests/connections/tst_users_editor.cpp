/*
 * Checks the users and privileges editor in two ways: accountScript is called directly on
 * hand-built AccountForm values and its outcome and exact script text compared, and the whole
 * program is driven against the test server, opening the editor from its buttons, filling it
 * inside a queued exec answer and reading mysql.user afterwards. The anonymous-namespace helpers
 * build a form as a new account or as an opened, unchanged one, and drop accounts by name. Before
 * each server test init drops every account the tests use, so leftovers of a failed run cannot
 * break the next, and cleanupTestCase does so once more at the end.
 */
#include "core/LanguageTexts.h"
#include "core/uDados.h"
#include "app/uPrincipal.h"
#include "catalogue/ObjectListPages.h"
#include "connections/UserStatements.h"
#include "connections/uInsEditarUsuariosMariaDB.h"
#include "support/FixtureStep.h"
#include "support/ProgramFixture.h"
#include "support/ServerSessions.h"
#include "support/TestServer.h"

#include "platform/db/Connection.h"
#include "platform/db/MemDataset.h"
#include "platform/db/SqlError.h"
#include "platform/db/SqlText.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Dialogs.h"
#include "support/HeldSession.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

namespace {

// The rest of the all-ticked GRANT that the script rows expect after GRANT GRANT OPTION; the rows
// compare text exactly, so the order and spacing here must match what accountScript writes.
const QString everyOtherPrivilege = QStringLiteral(
    "SELECT, INSERT, UPDATE, DELETE, CREATE, DROP, RELOAD, SHUTDOWN, PROCESS, FILE, REFERENCES, "
    "INDEX, ALTER, SHOW DATABASES, SUPER, CREATE TEMPORARY TABLES, LOCK TABLES, EXECUTE, "
    "REPLICATION SLAVE, REPLICATION CLIENT, CREATE VIEW, SHOW VIEW, CREATE ROUTINE, "
    "ALTER ROUTINE, CREATE USER, EVENT, TRIGGER, CREATE TABLESPACE");

const QString editedUser = QStringLiteral("vexa_editor_user");
const QString renamedUser = QStringLiteral("vexa_editor_renamed");
// A name with quotes and a second statement inside it; the tests check that it is written as one
// literal and that dropping it leaves 'victim'@'localhost' and 'x'@'%' in place.
const QString hostileUser = QStringLiteral("x';DROP USER 'victim'@'localhost';--");
// May rename accounts, not grant privileges.
const QString renamingAdmin = QStringLiteral("vexa_editor_renamer");

// Every privilege ticked, as a new account starts.
QList<PrivilegeTick> allTicked()
{
    QList<PrivilegeTick> ticks;
    // One tick per column of the widest privilege set, with both flags set, so an opened account
    // built from it holds every privilege before and after.
    for (const PrivilegeColumn &column : privilegeColumns(true, true))
        ticks.append({ QString::fromUtf16(column.privilege), true, true });
    return ticks;
}

AccountForm newAccount(const QString &user, const QString &host)
{
    AccountForm form;
    form.user = user;
    form.host = host;
    form.privileges = allTicked();
    // The four limits in the order the scripts show: queries, updates and connections per hour,
    // then user connections; for example {10, 0, 0, 5} on a new account gives MAX_QUERIES_PER_HOUR
    // 10 MAX_USER_CONNECTIONS 5.
    form.limits = { u"0"_qs, u"0"_qs, u"0"_qs, u"0"_qs };
    return form;
}

// An account opened for editing as it was saved: nothing changed yet.
AccountForm openedAccount(const QString &user, const QString &host)
{
    AccountForm form = newAccount(user, host);
    // The originals equal the current values, so with nothing else touched accountScript reports
    // NothingToSave.
    form.isNew = false;
    form.originalUser = user;
    form.originalHost = host;
    form.originalLimits = form.limits;
    return form;
}

void setTick(AccountForm &form, const QString &privilege, bool now)
{
    // Only the current tick changes and the earlier one stays, so the difference between them is
    // what the script grants or revokes; a name not in the list changes nothing.
    for (PrivilegeTick &tick : form.privileges) {
        if (tick.privilege == privilege)
            tick.now = now;
    }
}

void dropAccount(const QString &user, const QString &host)
{
    // IF EXISTS lets the cleanup drop accounts that were never made, and both parts go through
    // quoteLiteral so the hostile name is dropped as itself; each call opens its own server
    // connection.
    heldSession(*TestServer::connect())
        .executeDirect(u"DROP USER IF EXISTS "_qs + quoteLiteral(user) + u'@' + quoteLiteral(host));
}

} // namespace

// The statements of the users and privileges editor, and the editor on the real server: new
// and edited accounts, privileges, limits, rename and drop.
class TestUsersEditor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void script_data();
    void script();
    void privilegesFitTheServer();

    void newAccountLogsInWithItsPassword_data();
    void newAccountLogsInWithItsPassword();
    void newAccountStartsWithoutPrivileges();
    void editGrantsRevokesLimitsAndRenames();
    void saveStoppedHalfWaySaysWhatTookEffect();
    void dropsSelectedAccounts();
    void hostileAccountDropsOnlyItself();

private:
    void connectProgram();
    bool moveToAccount(const QString &user, const QString &host);
    // Clicks the name cell of the list's current record, so the account to open must be made
    // current first with moveToAccount.
    void doubleClickCurrentAccount();
    // Answers the next editor: `fill` sets its fields, then save is pressed (its box answered).
    void answerEditor(std::function<void(TfInsEditarUsuariosMariaDB &)> fill);
    // Reads one mysql.user column over a fresh server connection, independent of the program's own
    // connection and of the user it is logged in as.
    QString accountColumn(const QString &user, const QString &host, const QString &column);

    ProgramFixture m_program;
    std::unique_ptr<TfrmInicial> m_window;
};

void TestUsersEditor::initTestCase()
{
    ProgramFixture::withoutSecretStore();
}

void TestUsersEditor::cleanupTestCase()
{
    // Without a server there is nothing to drop, and connecting would fail.
    if (!TestServer::available())
        return;
    // The accounts at '%', the two named inside the hostile name, and editedUser at the test
    // server's host, where the new-account tests create it.
    for (const QString &user : { editedUser, renamedUser, hostileUser, renamingAdmin })
        dropAccount(user, u"%"_qs);
    dropAccount(u"victim"_qs, u"localhost"_qs);
    dropAccount(u"x"_qs, u"%"_qs);
    dropAccount(editedUser, TestServer::host());
}

void TestUsersEditor::init()
{
    // This test only counts privilege columns, so it runs without a test server.
    if (QByteArray(QTest::currentTestFunction()) == "privilegesFitTheServer")
        return;
    REQUIRE_TEST_SERVER();
    cleanupTestCase();
    // The script rows need only a direct server connection, not the program.
    if (QByteArray(QTest::currentTestFunction()) == "script")
        return;
    m_program.setUp();
}

void TestUsersEditor::cleanup()
{
    ProgramFixture::closeProgram(m_window);
    m_program.tearDown();
}

void TestUsersEditor::connectProgram()
{
    // Kept out of init so a test can create accounts on the server first and the program's user
    // list reads them when it connects.
    FIXTURE_STEP(m_program.startConnectedToTestServer(m_window, TestServer::database()));
    QVERIFY(Conectado);
}

// Searches mUsuarios for the exact User and Host pair and makes that row current; false when the
// list does not show it, which the tests also use to prove an account is gone.
bool TestUsersEditor::moveToAccount(const QString &user, const QString &host)
{
    MemDataset &users = *m_window->objectLists->mUsuarios;
    for (int row = 0; row < users.recordCount(); ++row) {
        if (users.valueAt(row, users.fieldIndex(u"User")).toString() == user
            && users.valueAt(row, users.fieldIndex(u"Host")).toString() == host) {
            users.moveTo(row);
            return true;
        }
    }
    return false;
}

void TestUsersEditor::doubleClickCurrentAccount()
{
    ObjectListPages *lists = m_window->objectLists;
    // The users page is made current so the grid is on screen and visualRect gives a real
    // position.
    m_window->PageControl1->setCurrentWidget(lists->AbaUsuarios);
    DataGrid *grid = lists->GridUsuarios;
    const QModelIndex cell
        = grid->model()->index(lists->mUsuarios->recNo(), lists->mUsuarios->fieldIndex(u"nome"));
    // Scrolled into view so the centre of the cell's rectangle lies on the cell.
    grid->scrollTo(cell);
    const QPoint at = grid->visualRect(cell).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
}

void TestUsersEditor::answerEditor(std::function<void(TfInsEditarUsuariosMariaDB &)> fill)
{
    // The fill runs later, inside the editor's exec, after answerEditor has returned; it is
    // captured by value for that reason, and the exec answer has to be queued before the button
    // that opens the editor.
    DialogSeamTesting::queueExec([fill](QDialog &shown) {
        auto *editor = qobject_cast<TfInsEditarUsuariosMariaDB *>(&shown);
        QVERIFY(editor);
        // The dialog shown must be the one the global editor pointer names.
        QCOMPARE(fInsEditarUsuariosMariaDB.data(), editor);
        fill(*editor);
        // Queued before save so the box the save shows is answered with Ok.
        DialogSeamTesting::queueButton(QMessageBox::Ok);
        editor->btSalvar->click();
    });
}

QString TestUsersEditor::accountColumn(
    const QString &user, const QString &host, const QString &column)
{
    const auto rows = heldSession(*TestServer::connect())
                          .query(u"SELECT %1 FROM mysql.user WHERE User = %2 "
                                 "AND Host = %3"_qs.arg(quoteIdentifier(column), quoteLiteral(user),
                                     quoteLiteral(host)));
    // "(none)" when there is no such row, which the tests compare against to prove an account does
    // not exist.
    return rows.rows.isEmpty() ? u"(none)"_qs : rows.rows[0][0].toString();
}

void TestUsersEditor::script_data()
{
    QTest::addColumn<AccountForm>("form");
    QTest::addColumn<bool>("noBackslashEscapes");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("script");

    const auto script = int(AccountScript::Outcome::Script);
    const QString a = u"'u'@'h'"_qs;
    // An all-ticked new account gives GRANT OPTION in its own statement and every other privilege
    // in one more, each line ending in CR LF.
    const QString grantAll = u"GRANT GRANT OPTION ON *.* TO 'u'@'h';\r\nGRANT "_qs
        + everyOtherPrivilege + u" ON *.* TO 'u'@'h';\r\n"_qs;

    QTest::newRow("new account as opened") << newAccount(u"u"_qs, u"h"_qs) << false << script
                                           << u"CREATE USER "_qs + a + u";\r\n"_qs + grantAll;
    AccountForm form = newAccount(u"u"_qs, u"h"_qs);
    // A quote, a backslash, a comma and " ON x" must stay inside one literal: the quote is
    // doubled, and under the default mode the backslash is doubled too.
    form.password = form.confirmation = u"it's a\\b,  ON x"_qs;
    QTest::newRow("password with a quote, a backslash and a list separator")
        << form << false << script
        << u"CREATE USER 'u'@'h'\r\n  IDENTIFIED BY 'it''s a\\\\b,  ON x';\r\n"_qs + grantAll;
    // The same form with the session under NO_BACKSLASH_ESCAPES: the quote is still doubled, the
    // backslash written once.
    QTest::newRow("the same under NO_BACKSLASH_ESCAPES")
        << form << true << script
        << u"CREATE USER 'u'@'h'\r\n  IDENTIFIED BY 'it''s a\\b,  ON x';\r\n"_qs + grantAll;
    form.confirmation = u"other"_qs;
    // A differing confirmation gives PasswordsDiffer and no script at all.
    QTest::newRow("confirmation differs")
        << form << false << int(AccountScript::Outcome::PasswordsDiffer) << QString();
    form = newAccount(u"u"_qs, u"h"_qs);
    // A password of spaces counts as none: no IDENTIFIED BY, and no comparison with the empty
    // confirmation.
    form.password = u"   "_qs;
    QTest::newRow("blank password: not set, not checked")
        << form << false << script << u"CREATE USER "_qs + a + u";\r\n"_qs + grantAll;
    form = newAccount(u"u"_qs, u"h"_qs);
    // Only INSERT and SHOW VIEW ticked; of the limits {10, 0, 0, 5} a new account sends only the
    // non-zero ones, and SPECIFIED SSL joins cipher, issuer and subject with AND, the quote in the
    // issuer doubled.
    for (PrivilegeTick &tick : form.privileges)
        tick.now = tick.privilege == u"INSERT" || tick.privilege == u"SHOW VIEW";
    form.limits = { u"10"_qs, u"0"_qs, u"0"_qs, u"5"_qs };
    form.sslType = u"SPECIFIED"_qs;
    form.cipher = u"EDH-RSA"_qs;
    form.issuer = u"/C=it's"_qs;
    form.subject = u"/CN=x"_qs;
    QTest::newRow("new: two privileges, limits, SSL")
        << form << false << script
        << u"CREATE USER 'u'@'h';\r\nGRANT INSERT, SHOW VIEW ON *.* TO 'u'@'h';\r\n"
           "GRANT USAGE ON *.* TO 'u'@'h' WITH MAX_QUERIES_PER_HOUR 10 MAX_USER_CONNECTIONS 5;\r\n"
           "GRANT USAGE ON *.* TO 'u'@'h' REQUIRE CIPHER 'EDH-RSA' AND ISSUER '/C=it''s' AND "
           "SUBJECT '/CN=x';\r\n"_qs;
    form = newAccount(hostileUser, u"%"_qs);
    // Nothing ticked, so the script is the CREATE USER alone and every quote of the name is
    // doubled inside the literal.
    for (PrivilegeTick &tick : form.privileges)
        tick.now = false;
    QTest::newRow("hostile name is one literal")
        << form << false << script
        << u"CREATE USER 'x'';DROP USER ''victim''@''localhost'';--'@'%';\r\n"_qs;

    QTest::newRow("edit without a change")
        << openedAccount(u"u"_qs, u"h"_qs) << false << int(AccountScript::Outcome::NothingToSave)
        << QString();
    form = openedAccount(u"u"_qs, u"h"_qs);
    // Earlier ticks from newAccount are all set, so untaking GRANT OPTION is the only change: one
    // REVOKE.
    setTick(form, u"GRANT OPTION"_qs, false);
    QTest::newRow("edit: grant option taken")
        << form << false << script << u"REVOKE GRANT OPTION ON *.* FROM 'u'@'h';\r\n"_qs;
    form = openedAccount(u"u"_qs, u"h"_qs);
    for (PrivilegeTick &tick : form.privileges)
        tick.before = tick.now = tick.privilege != u"SELECT" && tick.privilege != u"DROP";
    setTick(form, u"SELECT"_qs, true);
    setTick(form, u"ALTER"_qs, false);
    setTick(form, u"INDEX"_qs, false);
    form.host = u"h2"_qs;
    QTest::newRow("edit: host, grant and revoke")
        << form << false << script
        << u"RENAME USER 'u'@'h' TO 'u'@'h2';\r\nGRANT SELECT ON *.* TO 'u'@'h2';\r\n"
           "REVOKE INDEX, ALTER ON *.* FROM 'u'@'h2';\r\n"_qs;
    form = openedAccount(u"u"_qs, u"h"_qs);
    form.originalPassword = u"*ABC"_qs;
    // A password equal to the stored one counts as unchanged.
    form.password = form.confirmation = u"*ABC"_qs;
    QTest::newRow("edit: password left alone")
        << form << false << int(AccountScript::Outcome::NothingToSave) << QString();
    // A new password goes through PASSWORD() with its quote and its backslash doubled.
    form.password = form.confirmation = u"n'ew\\"_qs;
    QTest::newRow("edit: new password")
        << form << false << script << u"SET PASSWORD FOR 'u'@'h' = PASSWORD('n''ew\\\\');\r\n"_qs;
    form = openedAccount(u"u"_qs, u"h"_qs);
    // Limits are compared with the originals: queries 10 to 0 and user connections 4 to 0 are sent
    // as 0, connections per hour 0 to 3 is sent, and updates, 20 both times, is left out.
    form.originalLimits = { u"10"_qs, u"20"_qs, u"0"_qs, u"4"_qs };
    form.limits = { u"0"_qs, u"20"_qs, u"3"_qs, u"0"_qs };
    QTest::newRow("edit: limits back to 0 are sent")
        << form << false << script
        << u"GRANT USAGE ON *.* TO 'u'@'h' WITH MAX_QUERIES_PER_HOUR 0 "
           "MAX_CONNECTIONS_PER_HOUR 3 MAX_USER_CONNECTIONS 0;\r\n"_qs;
    form = openedAccount(u"u"_qs, u"h"_qs);
    // Updates 7 to 0 is the only difference, so it is sent alone.
    form.originalLimits[1] = u"7"_qs;
    QTest::newRow("edit: the only limit back to 0")
        << form << false << script
        << u"GRANT USAGE ON *.* TO 'u'@'h' WITH MAX_UPDATES_PER_HOUR 0;\r\n"_qs;
    form = openedAccount(u"u"_qs, u"h"_qs);
    // The SSL type from newAccount is empty, against an original X509, so the script asks for
    // REQUIRE NONE.
    form.originalSsl = u"X509"_qs;
    QTest::newRow("edit: SSL type emptied")
        << form << false << script << u"GRANT USAGE ON *.* TO 'u'@'h' REQUIRE NONE;\r\n"_qs;
}

// The text of every script is pinned, and every script the server is meant to take runs on it.
void TestUsersEditor::script()
{
    QFETCH(AccountForm, form);
    QFETCH(bool, noBackslashEscapes);
    QFETCH(int, outcome);
    QFETCH(QString, script);

    // accountScript takes a live connection; the optional holds the SQL mode object only in the
    // NO_BACKSLASH_ESCAPES rows and keeps it alive to the end of the test.
    const auto server = TestServer::connect();
    std::optional<SessionSqlMode> mode;
    if (noBackslashEscapes)
        mode.emplace(*server, u"NO_BACKSLASH_ESCAPES"_qs);
    const AccountScript made = accountScript(*server, form);
    QCOMPARE(int(made.outcome), outcome);
    QCOMPARE(made.script, script);
}

void TestUsersEditor::privilegesFitTheServer()
{
    // Sizes for three of the flag pairs; only with both set is there a 29th column,
    // Create_tablespace_priv, the count the editor's list shows for a new account.
    QCOMPARE(privilegeColumns(false, false).size(), 26);
    QCOMPARE(privilegeColumns(true, false).size(), 28);
    QCOMPARE(privilegeColumns(true, true).size(), 29);
    QCOMPARE(QString::fromUtf16(privilegeColumns(true, true).last().column),
        u"Create_tablespace_priv"_qs);
}

void TestUsersEditor::newAccountLogsInWithItsPassword_data()
{
    QTest::addColumn<bool>("noBackslashEscapes");
    QTest::newRow("backslash escapes") << false;
    QTest::newRow("NO_BACKSLASH_ESCAPES") << true;
}

void TestUsersEditor::newAccountLogsInWithItsPassword()
{
    QFETCH(bool, noBackslashEscapes);
    connectProgram();
    std::optional<SessionSqlMode> mode;
    // The mode is set on the program's own connection, the one the editor saves through.
    if (noBackslashEscapes)
        mode.emplace(*Conexao, u"NO_BACKSLASH_ESCAPES"_qs);
    const QString password = u"it's a\\b"_qs;
    // Checks the proposed defaults before typing: title, the name new_user, the test server's host
    // and all 29 privilege rows.
    answerEditor([&](TfInsEditarUsuariosMariaDB &editor) {
        QCOMPARE(editor.windowTitle(), textOf("criar_novo_usuario"));
        QCOMPARE(editor.Edit1->text(), u"new_user"_qs);
        QCOMPARE(editor.Edit2->text(), TestServer::host());
        QCOMPARE(editor.mPrivilegios->recordCount(), 29);
        // Into the test database it needs a privilege there; a new account starts with none.
        editor.btMarcarTodos->click();
        editor.Edit1->setText(editedUser);
        editor.Edit3->setText(password);
        editor.Edit4->setText(password);
    });
    // Opens the editor; the queued answer fills it and saves, and the click returns after the exec
    // ends.
    m_window->btNusuario->click();
    QCOMPARE(DialogSeamTesting::shown().last().text, textOf("duser_18"));
    QVERIFY(moveToAccount(editedUser, TestServer::host()));

    // A separate login with the new credentials proves the password was stored as typed under
    // either mode; CURRENT_USER shows which account it matched.
    Connection login;
    TestServer::configure(login);
    login.setUser(editedUser);
    login.setPassword(password);
    heldSession(login).connect();
    QCOMPARE(heldSession(login).query(u"SELECT CURRENT_USER()"_qs).rows[0][0].toString(),
        editedUser + u'@' + TestServer::host());
}

// OK on a new account as proposed makes no superuser: nothing is ticked until the user
// ticks it ("tick all" is one click away), and an empty password is asked about first.
void TestUsersEditor::newAccountStartsWithoutPrivileges()
{
    connectProgram();
    int tickedAtFirst = -1;
    int tickedAfterAll = -1;
    // Counts the rows whose new tick column reads "sim".
    const auto ticked = [](const TfInsEditarUsuariosMariaDB &editor) {
        int count = 0;
        for (int row = 0; row < editor.mPrivilegios->recordCount(); ++row)
            if (editor.mPrivilegios->valueAt(row, editor.mPrivilegios->fieldIndex(u"marca_novo"))
                    .toString()
                == u"sim")
                ++count;
        return count;
    };
    // Without a password: answered No, nothing is created and the editor stays.
    DialogSeamTesting::queueExec([&](QDialog &shown) {
        auto &editor = *qobject_cast<TfInsEditarUsuariosMariaDB *>(&shown);
        tickedAtFirst = ticked(editor);
        editor.btMarcarTodos->click();
        tickedAfterAll = ticked(editor);
        editor.Edit1->setText(editedUser);
        // No to the empty-password question; the editor stays open and nothing reaches the server
        // until it is rejected.
        DialogSeamTesting::queueButton(QMessageBox::No);
        editor.btSalvar->click();
        QVERIFY(DialogSeamTesting::shown().last().text == textOf("duser_senha_vazia"));
        QCOMPARE(accountColumn(editedUser, TestServer::host(), u"User"_qs), u"(none)"_qs);
        editor.reject();
    });
    m_window->btNusuario->click();
    // The queued No was used up, so the empty-password question was asked.
    QCOMPARE(DialogSeamTesting::pendingAnswers(), 0);
    QCOMPARE(tickedAtFirst, 0);
    QCOMPARE(tickedAfterAll, 29);

    // A fresh editor with a password: no question, only the success box, and nothing ticked.
    answerEditor([&](TfInsEditarUsuariosMariaDB &editor) {
        editor.Edit1->setText(editedUser);
        editor.Edit3->setText(u"secret"_qs);
        editor.Edit4->setText(u"secret"_qs);
    });
    m_window->btNusuario->click();
    QCOMPARE(DialogSeamTesting::shown().last().text, textOf("duser_18"));
    for (const char *column :
        { "Select_priv", "Super_priv", "File_priv", "Shutdown_priv", "Grant_priv" })
        QCOMPARE(
            accountColumn(editedUser, TestServer::host(), QString::fromLatin1(column)), u"N"_qs);
}

void TestUsersEditor::editGrantsRevokesLimitsAndRenames()
{
    // Made on the server before the program connects, so the user list it reads shows the account
    // with a queries limit of 10, SELECT and DROP.
    heldSession(*TestServer::connect())
        .executeDirect(u"CREATE USER "_qs + quoteLiteral(editedUser)
            + u"@'%' WITH MAX_QUERIES_PER_HOUR 10"_qs);
    heldSession(*TestServer::connect())
        .executeDirect(u"GRANT SELECT, DROP ON *.* TO "_qs + quoteLiteral(editedUser) + u"@'%'"_qs);
    connectProgram();
    QVERIFY(moveToAccount(editedUser, u"%"_qs));

    // SELECT taken, INSERT given, the queries limit back to 0 and another one set.
    answerEditor([](TfInsEditarUsuariosMariaDB &editor) {
        QCOMPARE(editor.Edit5->value(), 10);
        MemDataset &ticks = *editor.mPrivilegios;
        // Column 1 holds the stored tick and column 2 the privilege name; SELECT is switched off
        // and INSERT on through the new tick column.
        for (int row = 0; row < ticks.recordCount(); ++row) {
            const QString privilege = ticks.valueAt(row, 2).toString();
            const bool held = privilege == u"SELECT" || privilege == u"DROP";
            QCOMPARE(ticks.valueAt(row, 1).toString(), held ? u"sim"_qs : u"nao"_qs);
            if (privilege == u"SELECT" || privilege == u"INSERT") {
                ticks.moveTo(row);
                ticks.edit();
                ticks.setValue(u"marca_novo", held ? u"nao"_qs : u"sim"_qs);
            }
        }
        // Queries back to 0 and user connections set to 3, as the checks on max_questions and
        // max_user_connections below show.
        editor.Edit5->setValue(0);
        editor.Edit8->setValue(3);
    });
    // Opens the editor on the current account.
    m_window->objectLists->ToolButton42->click();
    QCOMPARE(DialogSeamTesting::shown().last().text, textOf("duser_18"));
    QCOMPARE(accountColumn(editedUser, u"%"_qs, u"Select_priv"_qs), u"N"_qs);
    QCOMPARE(accountColumn(editedUser, u"%"_qs, u"Insert_priv"_qs), u"Y"_qs);
    QCOMPARE(accountColumn(editedUser, u"%"_qs, u"Drop_priv"_qs), u"Y"_qs);
    QCOMPARE(accountColumn(editedUser, u"%"_qs, u"max_questions"_qs), u"0"_qs);
    QCOMPARE(accountColumn(editedUser, u"%"_qs, u"max_user_connections"_qs), u"3"_qs);

    // Nothing changed: said so, nothing sent, the editor stays open until cancelled.
    QVERIFY(moveToAccount(editedUser, u"%"_qs));
    // Opened again with no change: the stored 3 is read back, saving shows a box and leaves the
    // editor open, and cancel closes it.
    DialogSeamTesting::queueExec([](QDialog &shown) {
        auto &editor = static_cast<TfInsEditarUsuariosMariaDB &>(shown);
        QCOMPARE(editor.Edit8->value(), 3);
        DialogSeamTesting::queueButton(QMessageBox::Ok);
        editor.btSalvar->click();
        QVERIFY(editor.isVisible());
        editor.btCancelar->click();
    });
    m_window->objectLists->ToolButton42->click();
    QCOMPARE(DialogSeamTesting::shown().last().text, textOf("duser_17"));

    // Renamed, opened by a double click on the account: the new name has the account,
    // privileges included.
    QVERIFY(moveToAccount(editedUser, u"%"_qs));
    // Opened this time by a double click; only the name changes.
    answerEditor([](TfInsEditarUsuariosMariaDB &editor) { editor.Edit1->setText(renamedUser); });
    doubleClickCurrentAccount();
    QCOMPARE(accountColumn(editedUser, u"%"_qs, u"User"_qs), u"(none)"_qs);
    QCOMPARE(accountColumn(renamedUser, u"%"_qs, u"Insert_priv"_qs), u"Y"_qs);
    QVERIFY(moveToAccount(renamedUser, u"%"_qs));
}

// The server commits each account statement on its own: a save refused half way keeps what
// ran before the refusal. The box says which statement failed and which took effect, promises
// no rollback, and the save opened no transaction of its own.
void TestUsersEditor::saveStoppedHalfWaySaysWhatTookEffect()
{
    // renamingAdmin holds CREATE USER, which lets it rename accounts, and SELECT, but cannot grant
    // INSERT, so the rename succeeds and the grant after it is refused.
    heldSession(*TestServer::connect())
        .executeDirect(u"CREATE USER "_qs + quoteLiteral(editedUser) + u"@'%'"_qs);
    heldSession(*TestServer::connect())
        .executeDirect(u"CREATE USER "_qs + quoteLiteral(renamingAdmin)
            + u"@'%' IDENTIFIED BY 'renamer-pw'"_qs);
    heldSession(*TestServer::connect())
        .executeDirect(
            u"GRANT CREATE USER, SELECT ON *.* TO "_qs + quoteLiteral(renamingAdmin) + u"@'%'"_qs);
    connectProgram();
    // The program's connection is switched to that account and reconnected, so the save runs with
    // its rights.
    Conexao->setUser(renamingAdmin);
    Conexao->setPassword(u"renamer-pw"_qs);
    heldSession(*Conexao).reconnect();
    QVERIFY(moveToAccount(editedUser, u"%"_qs));

    // Records the statements the server receives while it lives, for the transaction check below.
    const GeneralLog log;
    answerEditor([](TfInsEditarUsuariosMariaDB &editor) {
        editor.Edit1->setText(renamedUser);
        MemDataset &ticks = *editor.mPrivilegios;
        for (int row = 0; row < ticks.recordCount(); ++row) {
            if (ticks.valueAt(row, 2).toString() == u"INSERT") {
                ticks.moveTo(row);
                ticks.edit();
                ticks.setValue(u"marca_novo", u"sim"_qs);
            }
        }
    });
    m_window->objectLists->ToolButton42->click();
    // The editor is closed after the refused save.
    QVERIFY(!fInsEditarUsuariosMariaDB);

    // The rename stays on the server; the grant was refused.
    QCOMPARE(accountColumn(editedUser, u"%"_qs, u"User"_qs), u"(none)"_qs);
    QCOMPARE(accountColumn(renamedUser, u"%"_qs, u"Insert_priv"_qs), u"N"_qs);
    const QString text = DialogSeamTesting::shown().last().text;
    const QString rename = u"RENAME USER "_qs + quoteLiteral(editedUser) + u"@'%' TO "_qs
        + quoteLiteral(renamedUser) + u"@'%'"_qs;
    const QString grant = u"GRANT INSERT ON *.* TO "_qs + quoteLiteral(renamedUser) + u"@'%'"_qs;
    // The server's message varies, so its template is filled with an empty text and only the part
    // before it is compared.
    QVERIFY2(text.startsWith(textOf("duser_falhou_instrucao").arg(u"2"_qs, u"2"_qs) + u'\n' + grant
                 + u"\n\n"_qs + textOf("duser_mensagem_servidor").arg(QString())),
        qPrintable(text));
    // The box ends with the statements that took effect: here only the rename.
    QVERIFY2(
        text.endsWith(u"\n\n"_qs + textOf("duser_aplicadas") + u'\n' + rename), qPrintable(text));
    // Every statement of the program's session is checked for transaction control.
    for (const QString &statement : log.queries(sessionId(*Conexao)))
        QVERIFY2(!statement.contains(u"TRANSACTION", Qt::CaseInsensitive)
                && !statement.contains(u"COMMIT", Qt::CaseInsensitive)
                && !statement.contains(u"autocommit", Qt::CaseInsensitive),
            qPrintable(statement));
    // The list was read again: it shows the account under its new name.
    QVERIFY(moveToAccount(renamedUser, u"%"_qs));
}

void TestUsersEditor::dropsSelectedAccounts()
{
    for (const QString &user : { editedUser, renamedUser })
        heldSession(*TestServer::connect())
            .executeDirect(u"CREATE USER "_qs + quoteLiteral(user) + u"@'%'"_qs);
    connectProgram();
    DataGrid *grid = m_window->objectLists->GridUsuarios;
    MemDataset &users = *m_window->objectLists->mUsuarios;
    // Both accounts are selected through the grid's multi-selection, each made current first to
    // find its row.
    grid->setMultiSelect(true);
    for (const QString &user : { editedUser, renamedUser }) {
        QVERIFY(moveToAccount(user, u"%"_qs));
        grid->setRowSelected(users.recNo(), true);
    }
    // The question names the accounts, in the list's order.
    QStringList named;
    // The expected names are built in the grid's selected-row order, as the question lists them.
    for (const int row : grid->selectedRows()) {
        named << u"'%1'@'%2'"_qs.arg(users.valueAt(row, users.fieldIndex(u"nome")).toString(),
            users.valueAt(row, users.fieldIndex(u"Host")).toString());
    }
    QCOMPARE(named.size(), 2);
    // Yes for the question, Ok for the success box, queued before the click that shows them.
    DialogSeamTesting::queueButton(QMessageBox::Yes);
    DialogSeamTesting::queueButton(QMessageBox::Ok);
    m_window->objectLists->ToolButton43->click();
    const auto shown = DialogSeamTesting::shown();
    // The second to last box is the question: its count, then each name on its own CR LF line.
    QCOMPARE(shown.at(shown.size() - 2).text,
        Dialogs::formatText(textOf("excluir_usuarios_sel"), { u"2"_qs }) + u"\r\n\r\n"_qs
            + named.join(u"\r\n"_qs));
    QCOMPARE(shown.at(shown.size() - 2).defaultButton, QMessageBox::No);
    QCOMPARE(shown.last().text, textOf("sucesso_exc_usuarios"));
    // Multi-selection is turned off again after the drop.
    QVERIFY(!grid->isMultiSelect());
    for (const QString &user : { editedUser, renamedUser }) {
        QCOMPARE(accountColumn(user, u"%"_qs, u"User"_qs), u"(none)"_qs);
        QVERIFY(!moveToAccount(user, u"%"_qs));
    }
}

void TestUsersEditor::hostileAccountDropsOnlyItself()
{
    {
        // The block closes the setup connection before the program connects.
        const auto server = TestServer::connect();
        heldSession(*server).executeDirect(u"CREATE USER 'victim'@'localhost'"_qs);
        heldSession(*server).executeDirect(u"CREATE USER 'x'@'%'"_qs);
        heldSession(*server).executeDirect(
            u"CREATE USER "_qs + quoteLiteral(hostileUser) + u"@'%'"_qs);
    }
    connectProgram();
    QVERIFY(moveToAccount(hostileUser, u"%"_qs));
    DialogSeamTesting::queueButton(QMessageBox::Yes);
    DialogSeamTesting::queueButton(QMessageBox::Ok);
    m_window->objectLists->ToolButton43->click();
    // The question shows the name as it is, quotes undoubled.
    QCOMPARE(DialogSeamTesting::shown().first().text,
        Dialogs::formatText(textOf("conf_excluir_usuario"), { hostileUser + u"'@'%"_qs }));
    // Dropping an account cannot be undone: Enter keeps it.
    QCOMPARE(DialogSeamTesting::shown().first().defaultButton, QMessageBox::No);
    // The accounts named inside the hostile name are still there; only the hostile account is
    // gone, and the list, read again, still shows victim.
    QCOMPARE(accountColumn(u"victim"_qs, u"localhost"_qs, u"User"_qs), u"victim"_qs);
    QCOMPARE(accountColumn(u"x"_qs, u"%"_qs, u"User"_qs), u"x"_qs);
    QCOMPARE(accountColumn(hostileUser, u"%"_qs, u"User"_qs), u"(none)"_qs);
    QVERIFY(moveToAccount(u"victim"_qs, u"localhost"_qs));
}

QTEST_MAIN(TestUsersEditor)
#include "tst_users_editor.moc"
