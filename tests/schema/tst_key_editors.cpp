/*
 * Runs the key editor and the foreign-key editor dialogs against real tables on a test server,
 * then checks the table definition the server reports afterwards. Each test starts from init,
 * which recreates parent and child, loads the key and foreign-key lists from child's SHOW CREATE
 * TABLE text and resets the message-box seam. The openers fill a dialog from one list row, or
 * leave it in insert mode. run queues the answer for the last message box and clicks BitBtn1.
 * cleanup drops both tables and fails the test if any server call was made on the main thread
 * without a wait.
 */
#include "catalogue/uMetadadosMariaDB.h"
#include "core/LanguageTexts.h"
#include "core/uDados.h"
#include "platform/db/Connection.h"
#include "platform/db/MemDataset.h"
#include "platform/db/Result.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Dialogs.h"
#include "schema/uInserirEditarChaves.h"
#include "schema/uInserirEditarChavesEstr.h"
#include "support/MainThreadCalls.h"
#include "support/ObjectListsDatabase.h"
#include "support/ServerSessions.h"
#include "support/TestServer.h"
#include "support/HeldSession.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

namespace {

// init creates both tables in this database and cleanup drops them, so every test begins from the
// same definitions.
const QString fixtureDatabase = QStringLiteral("vexa_key_editors");
// Only runsOnTheShownDatabaseAfterUse puts tables here, to see whether an edit still reaches the
// fixture database after the shared session has switched to this one.
const QString otherDatabase = QStringLiteral("vexa_key_editors_other");

// Keys and foreign keys the lists give back in every shape: composite, reordered,
// descending, with prefix lengths and comments, odd names.
const char *const fixtureTables[] = {
    "CREATE TABLE parent (x INT NOT NULL, y INT NOT NULL, PRIMARY KEY (x, y), "
    "UNIQUE KEY yx (y, x))",
    "CREATE TABLE child ("
    " id INT NOT NULL, a INT NOT NULL, b INT NOT NULL, name VARCHAR(40), body TEXT,"
    " `we``ird, col` INT,"
    " PRIMARY KEY (id, a),"
    " UNIQUE KEY ba (b, a) COMMENT 'both ''ways'' \\\\ here',"
    " KEY desc_prefix (name(10) DESC, body(20)),"
    " KEY b_first (b, a, id),"
    " KEY `odd``name` (`we``ird, col`, id DESC) USING BTREE,"
    " FULLTEXT KEY ft (body, name),"
    " KEY ignored_b (b, id) COMMENT 'unused' IGNORED,"
    " CONSTRAINT fk_ba FOREIGN KEY (b, a) REFERENCES parent (x, y) ON DELETE CASCADE,"
    " CONSTRAINT `fk``odd` FOREIGN KEY (`we``ird, col`, a) REFERENCES parent (y, x)"
    " ON UPDATE NO ACTION)",
};

// Loaded into Traducoes before each test, so the message-box texts the tests compare are known
// English strings. In destr_23 the dialog supplies the line breaks through %2, which is why the
// expected text in refusedForeignKeyEditMeetsAnEndedSession contains CRLF pairs.
const char *const texts = "erro=Error\n"
                          "mensagem=Message\n"
                          "nao_possivel_acao_sql=Could not run.%1Reason:%2\n"
                          "dchav_22=Nothing to run.\n"
                          "dchav_23=Key saved.\n"
                          "destr_20=Nothing to run.\n"
                          "destr_21=Foreign key saved.\n"
                          "destr_22=Refused; the original was restored.\n"
                          "destr_23=Dropped: %1.%2Statement:%3\n";

// Every field of the list's current row, as the openers hand it over.
OriginalValues rowValues(const MemDataset &list)
{
    // Reads whatever row the list is on at the moment, so callers locate the row first. Each value
    // is taken through asString.
    OriginalValues values;
    for (int field = 0; field < list.fieldCount(); ++field)
        values.insert(list.field(field).name, list.asString(field));
    return values;
}

// Two definitions compare equal when only their line order differs, as when a dropped and re-added
// key is listed in another place. Chopping a trailing comma lets a line match whether or not it
// was the last item in the list.
QStringList sortedLines(const QString &text)
{
    QStringList lines = text.split(u'\n');
    for (QString &line : lines)
        if (line.endsWith(u','))
            line.chop(1);
    lines.sort();
    return lines;
}

} // namespace

// The key and foreign-key editors on tables of the test server: a key opened and left alone
// changes nothing, and an edit ends as the new key or, refused, as the original.
class TestKeyEditors : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void everyKeyReloadsAsItIs();
    void everyForeignKeyReloadsAsItIs();
    void compositeKeyReorderedKeepsItsComment();
    void changedKeyKeepsWhatTheFormDoesNotShow_data();
    void changedKeyKeepsWhatTheFormDoesNotShow();
    void primaryKeyCanBeEdited();
    void foreignKeyLocalColumnChange_data();
    void foreignKeyLocalColumnChange();
    void refusedForeignKeyEditMeetsAnEndedSession_data();
    void refusedForeignKeyEditMeetsAnEndedSession();
    void newKeysAsProposed();
    void keyColumnTitlesFitInEveryLanguage_data();
    void keyColumnTitlesFitInEveryLanguage();
    void runsOnTheShownDatabaseAfterUse();

private:
    std::unique_ptr<TfInserirEditarChave> openKey(const QString &name);
    std::unique_ptr<TfInserirAlterarChavesEstr> openForeignKey(const QString &name);
    QString definition(const QString &table = u"child"_qs) const;
    void run(DdlDialog &dialog, QMessageBox::StandardButton last = QMessageBox::Ok);
    void listColumns(QStringList &names, QStringList &types) const;

    // Its admin session runs all fixture DDL and definition reads, separate from the program's
    // shared session (Conexao) that the editors use.
    ObjectListsDatabase m_database { fixtureDatabase };
    // Created in init and reset in cleanup, so queued answers and recorded boxes last for one test
    // only.
    std::unique_ptr<DialogSeamTesting::Scope> m_boxes;
    // Filled by init from child's definition. openKey locates rows by the nome field.
    MemDataset m_keys;
    // Filled the same way. everyForeignKeyReloadsAsItIs expects exactly two rows, one for each
    // CONSTRAINT in the fixture.
    MemDataset m_foreignKeys;
    // What reached the server from the main thread without a wait: nothing may.
    MainThreadCalls m_mainThreadCalls;
};

void TestKeyEditors::initTestCase()
{
    REQUIRE_TEST_SERVER();
    m_database.create();
    // Dropping first means a database left over from an interrupted run does not make the CREATE
    // fail.
    heldSession(m_database.admin()).executeDirect(u"DROP DATABASE IF EXISTS "_qs + otherDatabase);
    heldSession(m_database.admin()).executeDirect(u"CREATE DATABASE "_qs + otherDatabase);
}

void TestKeyEditors::init()
{
    // Reset for every test, because keyColumnTitlesFitInEveryLanguage loads other language files
    // into the same Traducoes.
    Traducoes->setText(QString::fromUtf8(texts));
    m_boxes = std::make_unique<DialogSeamTesting::Scope>();
    auto &admin = m_database.admin();
    // Unqualified CREATE TABLE statements land in the fixture database. The array lists parent
    // before child because child's foreign keys reference parent.
    heldSession(admin).executeDirect(u"USE "_qs + fixtureDatabase);
    for (const char *table : fixtureTables)
        heldSession(admin).executeDirect(QString::fromUtf8(table));
    // The program's shared session is pointed at the fixture database as well, since that is where
    // the editors run their statements.
    sessionExecute(u"USE "_qs + fixtureDatabase);
    // The lists are built from the definition as the server normalizes it, so names, quoting and
    // column order match what later definition() calls return.
    CarregaChaves(definition(), &m_keys);
    CarregaChavesEstr(definition(), &m_foreignKeys);
    // Counting starts after loading the lists, so only calls made by the test body count.
    m_mainThreadCalls.mark();
}

void TestKeyEditors::cleanup()
{
    // Read before teardown, so the drops below do not enter the count.
    const quint64 slipped = m_mainThreadCalls.since();
    m_boxes.reset();
    heldSession(m_database.admin())
        .executeDirect(u"DROP TABLE IF EXISTS %1.child, %1.parent"_qs.arg(fixtureDatabase));
    QCOMPARE(slipped, quint64(0));
}

void TestKeyEditors::cleanupTestCase()
{
    // Without a server, initTestCase created nothing, so there is nothing to drop.
    if (!TestServer::available())
        return;
    m_database.drop();
    heldSession(*TestServer::connect())
        .executeDirect(u"DROP DATABASE IF EXISTS "_qs + otherDatabase);
}

// Gives the columns in table order. For child that is id, a, b, name, body and `we``ird, col`: six
// names, which primaryKeyCanBeEdited counts after ticking all of them.
void TestKeyEditors::listColumns(QStringList &names, QStringList &types) const
{
    for (const Row &row :
        heldSession(m_database.admin())
            .query(u"SELECT COLUMN_NAME, DATA_TYPE FROM information_schema.COLUMNS WHERE "
                   "TABLE_SCHEMA = '%1' AND TABLE_NAME = 'child' ORDER BY ORDINAL_POSITION"_qs.arg(
                       fixtureDatabase))
            .rows) {
        names << row.value(0).toString();
        types << row.value(1).toString();
    }
}

// An empty name opens the editor in insert mode 'I' with no original values. Any other name opens
// it in edit mode 'E' with that key's list row.
std::unique_ptr<TfInserirEditarChave> TestKeyEditors::openKey(const QString &name)
{
    auto dialog = std::make_unique<TfInserirEditarChave>();
    dialog->NomeTabela = u"child"_qs;
    dialog->Modo = name.isEmpty() ? u'I' : u'E';
    if (!name.isEmpty()) {
        // QVERIFY returns from the function it is written in, so it is wrapped in a lambda. If the
        // row is missing, the failure is recorded and a dialog is still returned; callers check
        // QTest::currentTestFailed where needed.
        [&] { QVERIFY(m_keys.locate(u"nome", name)); }();
        dialog->ValoresOriginais = rowValues(m_keys);
    }
    QStringList names;
    QStringList types;
    listColumns(names, types);
    // The editor gets column names and types from information_schema rather than from the key
    // list.
    dialog->setTableColumns(names, types);
    dialog->FormShow();
    dialog->show();
    return dialog;
}

// Follows the same pattern as openKey. The foreign-key editor also gets the two table names to
// offer, and only column names without types.
std::unique_ptr<TfInserirAlterarChavesEstr> TestKeyEditors::openForeignKey(const QString &name)
{
    auto dialog = std::make_unique<TfInserirAlterarChavesEstr>();
    dialog->NomeTabela = u"child"_qs;
    dialog->Modo = name.isEmpty() ? u'I' : u'E';
    if (!name.isEmpty()) {
        [&] { QVERIFY(m_foreignKeys.locate(u"nome", name)); }();
        dialog->ValoresOriginais = rowValues(m_foreignKeys);
    }
    dialog->setTables({ u"child"_qs, u"parent"_qs });
    QStringList names;
    QStringList types;
    listColumns(names, types);
    dialog->setTableColumns(names);
    dialog->FormShow();
    dialog->show();
    return dialog;
}

// The second column of SHOW CREATE TABLE holds the CREATE statement. Qualifying the table with the
// fixture database makes the result independent of which database any session has selected.
QString TestKeyEditors::definition(const QString &table) const
{
    return heldSession(m_database.admin())
        .query(u"SHOW CREATE TABLE %1.%2"_qs.arg(fixtureDatabase, table))
        .rows.first()
        .value(1)
        .toString();
}

// The answer is queued before the click because the click runs the dialog's statements and shows
// its boxes synchronously. Zero pending answers afterwards means every answer queued for this run,
// including any queued by the caller, was used by a box.
void TestKeyEditors::run(DdlDialog &dialog, QMessageBox::StandardButton last)
{
    DialogSeamTesting::queueButton(last);
    QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton);
    QCOMPARE(DialogSeamTesting::pendingAnswers(), 0);
}

void TestKeyEditors::everyKeyReloadsAsItIs()
{
    const QString before = definition();
    // The lower bound keeps the loop from passing trivially over a short or empty list.
    QVERIFY(m_keys.recordCount() >= 5);
    for (int row = 0; row < m_keys.recordCount(); ++row) {
        m_keys.moveTo(row);
        const QString name = m_keys.asString(u"nome");
        const auto dialog = openKey(name);
        // A key opened and left alone must generate no statement. Any generated text is put into
        // the failure message.
        QVERIFY2(dialog->generate().isEmpty(), qPrintable(name + u": "_qs + dialog->generate()));
        // Cleared so that last() refers to this run's box.
        DialogSeamTesting::clearShown();
        run(*dialog);
        QCOMPARE(DialogSeamTesting::shown().last().text, u"Nothing to run."_qs);

        // Rewritten as loaded, the key comes back the same.
        dialog->ValoresOriginais.insert(u"algoritmo"_qs, u"forced"_qs);
        QVERIFY(!dialog->generate().isEmpty());
        run(*dialog);
        QCOMPARE(DialogSeamTesting::shown().last().text, u"Key saved."_qs);
        QCOMPARE(sortedLines(definition()), sortedLines(before));
    }
}

void TestKeyEditors::everyForeignKeyReloadsAsItIs()
{
    const QString before = definition();
    QCOMPARE(m_foreignKeys.recordCount(), 2);
    for (int row = 0; row < m_foreignKeys.recordCount(); ++row) {
        m_foreignKeys.moveTo(row);
        const QString name = m_foreignKeys.asString(u"nome");
        const auto dialog = openForeignKey(name);
        QVERIFY2(dialog->generate().isEmpty(), qPrintable(name + u": "_qs + dialog->generate()));
        DialogSeamTesting::clearShown();
        run(*dialog);
        QCOMPARE(DialogSeamTesting::shown().last().text, u"Nothing to run."_qs);

        // Dropped and added again as loaded, it comes back the same.
        ForeignKeyForm loaded = dialog->foreignKeyForm();
        // This copy differs only in ON UPDATE, so the two forms are unequal and both a drop and an
        // add are produced. The definition must still match the start afterwards, which shows the
        // add rebuilds the loaded form.
        ForeignKeyForm differs = loaded;
        differs.onUpdate = u"CASCADE"_qs;
        heldSession(m_database.admin()).executeDirect(u"USE "_qs + fixtureDatabase);
        const ForeignKeyStatements again
            = foreignKeyStatements(fixtureDatabase, u"child"_qs, loaded, &differs);
        // Drop runs before add, in the fixture database selected just above.
        heldSession(m_database.admin()).executeDirect(again.drop);
        heldSession(m_database.admin()).executeDirect(again.add);
        QCOMPARE(sortedLines(definition()), sortedLines(before));
    }
}

void TestKeyEditors::compositeKeyReorderedKeepsItsComment()
{
    const auto dialog = openKey(u"ba"_qs);
    QCOMPARE(dialog->cbTipo->currentText(), u"UNIQUE"_qs);
    // The columns load in the key's own order, b then a, not in table order.
    QCOMPARE(keyColumnList(dialog->keyForm().columns), u"b,a"_qs);
    dialog->mCamposChave->first();
    // Moving the first row down also moves the cursor with it, to recNo 1, so the order now reads
    // a,b.
    dialog->SpeedButton12Click();
    QCOMPARE(dialog->mCamposChave->recNo(), 1);
    QCOMPARE(keyColumnList(dialog->keyForm().columns), u"a,b"_qs);
    // Up on the first row does nothing.
    dialog->mCamposChave->first();
    dialog->SpeedButton11Click();
    QCOMPARE(keyColumnList(dialog->keyForm().columns), u"a,b"_qs);
    // The doubled quotes and doubled backslashes in the expected text are SHOW CREATE TABLE's
    // quoting of the original comment. This shows the comment survived the drop and add.
    run(*dialog);
    QVERIFY2(
        definition().contains(u"UNIQUE KEY `ba` (`a`,`b`) COMMENT 'both ''ways'' \\\\ here'"_qs),
        qPrintable(definition()));
}

void TestKeyEditors::changedKeyKeepsWhatTheFormDoesNotShow_data()
{
    QTest::addColumn<bool>("reorder");
    QTest::addColumn<QString>("comment");
    QTest::addColumn<QString>("expected");
    // A key dropped and added again unchanged keeps IGNORED on the server by itself; a real
    // change must write it back.
    QTest::newRow("comment changed")
        << false << u"still unused"_qs
        << u"KEY `ignored_b` (`b`,`id`) COMMENT 'still unused' IGNORED"_qs;
    QTest::newRow("columns reordered")
        << true << u"unused"_qs << u"KEY `ignored_b` (`id`,`b`) COMMENT 'unused' IGNORED"_qs;
}

void TestKeyEditors::changedKeyKeepsWhatTheFormDoesNotShow()
{
    QFETCH(bool, reorder);
    QFETCH(QString, comment);
    QFETCH(QString, expected);
    const auto dialog = openKey(u"ignored_b"_qs);
    // The loaded comment is the one from the fixture's ignored_b key.
    QCOMPARE(dialog->edComentario->toPlainText(), u"unused"_qs);
    dialog->edComentario->setPlainText(comment);
    if (reorder) {
        dialog->mCamposChave->first();
        // Moves b below id, turning (b,id) into (id,b).
        dialog->SpeedButton12Click();
    }
    run(*dialog);
    QCOMPARE(DialogSeamTesting::shown().last().text, u"Key saved."_qs);
    QVERIFY2(definition().contains(expected), qPrintable(definition()));
}

void TestKeyEditors::primaryKeyCanBeEdited()
{
    // The list shows the primary key as the unique key it is, with its index type.
    QVERIFY(m_keys.locate(u"nome", u"PRIMARY"_qs));
    // The row marks the primary key as unique and names BTREE as its index type.
    QVERIFY(m_keys.value(u"indice_unico").toBool());
    QCOMPARE(m_keys.asString(u"tipo_indice"), u"BTREE"_qs);
    const auto dialog = openKey(u"PRIMARY"_qs);
    // The name field is disabled because the primary key's name is fixed.
    QVERIFY(!dialog->edNome->isEnabled());
    QCOMPARE(dialog->cbTipo->currentText(), u"PRIMARY"_qs);
    // Tick every column, then keep only id.
    dialog->SpeedButton13Click();
    // Six is the number of child's columns, as listColumns returns them.
    QCOMPARE(dialog->keyForm().columns.size(), 6);
    dialog->SpeedButton14Click();
    // With every column unticked, the form describes no key, so nothing is generated.
    QVERIFY(dialog->generate().isEmpty());
    dialog->mCamposChave->first();
    dialog->mCamposChave->edit();
    dialog->mCamposChave->setValue(u"marca", u"sim"_qs);
    dialog->mCamposChave->post();
    // The first row is id, the first column in table order, so the new primary key is (id) alone.
    QCOMPARE(dialog->mCamposChave->asString(u"campo"), u"id"_qs);
    run(*dialog);
    QVERIFY2(definition().contains(u"PRIMARY KEY (`id`)"_qs), qPrintable(definition()));
}

void TestKeyEditors::foreignKeyLocalColumnChange_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("columns");
    // An empty newLine selects the refused branch of foreignKeyLocalColumnChange.
    QTest::addColumn<QString>("newLine"); // empty: refused, the original restored

    // An index of the table serves the new columns: the key is replaced.
    QTest::newRow("replaced") << u"fk_ba"_qs << QStringList { u"id"_qs, u"a"_qs }
                              << u"CONSTRAINT `fk_ba` FOREIGN KEY (`id`, `a`) REFERENCES "
                                 "`parent` (`x`, `y`) ON DELETE CASCADE"_qs;
    // The index the server made for the old key keeps its name: the new key is refused.
    QTest::newRow("refused") << u"fk`odd"_qs << QStringList { u"a"_qs, u"id"_qs } << QString();
}

void TestKeyEditors::foreignKeyLocalColumnChange()
{
    QFETCH(QString, name);
    QFETCH(QStringList, columns);
    QFETCH(QString, newLine);

    const QString before = definition();
    const auto dialog = openForeignKey(name);
    QStringList names;
    QStringList types;
    listColumns(names, types);
    QList<KeyColumn> ticked;
    for (const QString &column : columns)
        ticked << KeyColumn { column, {}, {} };
    // Replaces the local column rows: the listed columns are ticked and all other columns of child
    // stay unticked.
    fillKeyColumnRows(*dialog->mCamposChave, false, names, ticked);
    DialogSeamTesting::clearShown();
    if (newLine.isEmpty()) {
        // Two boxes are expected here, the runner's server error and then the dialog's own
        // message, so one answer is queued beyond the one run adds.
        DialogSeamTesting::queueButton(QMessageBox::Ok); // the runner's error box
        run(*dialog);
        const auto shown = DialogSeamTesting::shown();
        // The server's error is the box just before the final message.
        QVERIFY(shown.size() >= 2);
        // The index the server made for the old key is still there under the name.
        QVERIFY2(shown[shown.size() - 2].text.contains(u"Duplicate key name"_qs),
            qPrintable(shown[shown.size() - 2].text));
        QCOMPARE(shown.last().text, u"Refused; the original was restored."_qs);
        // On refusal the dialog stays open so the edit can be tried again.
        QVERIFY(dialog->isVisible());
        QCOMPARE(definition(), before);
        // And a second try meets the key where it was.
        DialogSeamTesting::queueButton(QMessageBox::Ok);
        run(*dialog);
        QCOMPARE(definition(), before);
    } else {
        run(*dialog);
        QCOMPARE(DialogSeamTesting::shown().last().text, u"Foreign key saved."_qs);
        QVERIFY2(
            definition().contains(newLine + u'\n') || definition().contains(newLine + u",\n"_qs),
            qPrintable(definition()));
    }
}

void TestKeyEditors::refusedForeignKeyEditMeetsAnEndedSession_data()
{
    QTest::addColumn<bool>("renewable");
    QTest::newRow("a new session restores the original") << true;
    QTest::newRow("no new session: the key is said dropped") << false;
}

void TestKeyEditors::refusedForeignKeyEditMeetsAnEndedSession()
{
    QFETCH(bool, renewable);
    const QString name = u"fk`odd"_qs;
    const QString before = definition();
    const auto dialog = openForeignKey(name);
    // openForeignKey reports a missing row only as a recorded failure, so the test stops here
    // before using the dialog.
    QVERIFY(!QTest::currentTestFailed());
    QString scriptPage;
    int listsRead = 0;
    // These hooks record the script-page text and the number of times the key was reported lost,
    // instead of acting on the program.
    dialog->newScriptPage = [&](const QString &text) { scriptPage = text; };
    dialog->afterKeyLost = [&] { ++listsRead; };
    // The edit the server refuses (see foreignKeyLocalColumnChange).
    QStringList names;
    QStringList types;
    listColumns(names, types);
    fillKeyColumnRows(
        *dialog->mCamposChave, false, names, { { u"a"_qs, {}, {} }, { u"id"_qs, {}, {} } });
    // Taken before the run so it can be compared with the statement the dialog reports when the
    // key is lost.
    const QString restore = dialog->statements().restore.trimmed();
    QVERIFY(!restore.isEmpty());
    DialogSeamTesting::clearShown();

    // While the runner's box shows the refusal, another session kills the program's session
    // (and, in the second case, no new one can be opened).
    const qint64 session = waitForResult(*Conexao, [](Session &) { return sessionId(*Conexao); });
    const QString password = Conexao->password();
    bool killed = false;
    // This answer's callback runs while the runner's error box is showing, so the restore that
    // follows meets an ended session.
    DialogSeamTesting::queueButton(QMessageBox::Ok, [&] {
        killed = killSession(m_database.admin(), session);
        // A wrong password makes every reconnect attempt fail.
        if (!renewable)
            Conexao->setPassword(u"not the password"_qs);
    });
    if (!renewable) {
        DialogSeamTesting::queueButton(QMessageBox::Ok); // the restore's failure
        DialogSeamTesting::queueButton(QMessageBox::Ok); // the retry's failure
    }
    run(*dialog);
    // The real password is put back right after the run, before any check can return, so later
    // tests can reconnect.
    Conexao->setPassword(password);
    QVERIFY(killed);
    const auto shown = DialogSeamTesting::shown();
    QVERIFY(!shown.isEmpty());
    QVERIFY(dialog->isVisible());

    if (renewable) {
        QCOMPARE(shown.last().text, u"Refused; the original was restored."_qs);
        QCOMPARE(definition(), before);
        QVERIFY(Conexao->isConnected());
        // A different session id shows that a new session was opened and the restore ran on it.
        QVERIFY(waitForResult(*Conexao, [](Session &) { return sessionId(*Conexao); }) != session);
        QVERIFY(scriptPage.isEmpty());
        QCOMPARE(listsRead, 0);
    } else {
        // The four boxes are the runner's error, the restore's failure, the retry's failure and
        // the final message.
        QCOMPARE(shown.size(), 4);
        QCOMPARE(shown.last().caption, u"Error"_qs);
        QCOMPARE(
            shown.last().text, u"Dropped: %1.\r\n\r\nStatement:\r\n\r\n%2"_qs.arg(name, restore));
        QVERIFY(!definition().contains(u"CONSTRAINT `fk``odd`"_qs));
        QCOMPARE(scriptPage, restore);
        QCOMPARE(listsRead, 1);
        // The statement given puts the key back as it was.
        waitForServer(*Conexao, [](Session &session) { session.reconnect(); });
        sessionExecute(scriptPage);
        QCOMPARE(definition(), before);
    }
}

void TestKeyEditors::newKeysAsProposed()
{
    const auto key = openKey(QString());
    QVERIFY(key->edNome->text().startsWith(u"new_key_"_qs));
    // The proposed name contains no dot, since a dot would not be a plain key name.
    QVERIFY(!key->edNome->text().contains(u'.'));
    // A new key with no ticked column generates nothing.
    QVERIFY(key->generate().isEmpty()); // no column ticked
    key->edNome->setText(u"n`1"_qs);
    key->mCamposChave->last();
    // The current row stays on the moved column, so the edit below ticks `we``ird, col`.
    key->SpeedButton11Click(); // the last column one up
    key->mCamposChave->edit();
    key->mCamposChave->setValue(u"marca", u"sim"_qs);
    key->mCamposChave->setValue(u"tamanho", 5);
    key->mCamposChave->post();
    QCOMPARE(key->mCamposChave->asString(u"campo"), u"we`ird, col"_qs);
    // The prefix length of 5 is cleared on post because the column is an INT.
    QVERIFY(key->mCamposChave->isNull(u"tamanho")); // an INT takes no prefix
    run(*key);
    // Backticks inside names are doubled in the definition.
    QVERIFY2(definition().contains(u"KEY `n``1` (`we``ird, col`)"_qs), qPrintable(definition()));

    const auto foreign = openForeignKey(QString());
    QVERIFY(foreign->edMYChave->text().startsWith(u"new_foreign_key_"_qs));
    QCOMPARE(foreign->Edit1->text(), u"child"_qs);
    // The referenced-column rows stay inactive until a referenced table is chosen.
    QVERIFY(!foreign->mCamposChaveEstr->isActive());
    foreign->ComboBox2->setCurrentText(u"parent"_qs);
    // The change handler is called directly after the combo's text is set, which fills the
    // referenced-column rows for parent.
    foreign->ComboBox2Change();
    fillKeyColumnRows(
        *foreign->mCamposChaveEstr, false, { u"x"_qs, u"y"_qs }, { { u"x"_qs, {}, {} } });
    // One referenced column x is ticked, but no local column is, so nothing is generated.
    QVERIFY(foreign->generate().isEmpty()); // no local column
    foreign->edMYChave->setText(u"f_new"_qs);
    foreign->mCamposChave->locate(u"campo", u"id"_qs);
    foreign->mCamposChave->edit();
    foreign->mCamposChave->setValue(u"marca", u"sim"_qs);
    foreign->mCamposChave->post();
    // ComboBox4 sets the ON DELETE action, as the expected definition below shows.
    foreign->ComboBox4->setCurrentText(u"SET NULL"_qs);
    run(*foreign, QMessageBox::Ok);
    // id is NOT NULL: the server refuses SET NULL, nothing was dropped.
    QVERIFY(!definition().contains(u"f_new"_qs));
    foreign->ComboBox4->setCurrentText(u"CASCADE"_qs);
    run(*foreign);
    QVERIFY2(definition().contains(u"CONSTRAINT `f_new` FOREIGN KEY (`id`) REFERENCES `parent` "
                                   "(`x`) ON DELETE CASCADE"_qs),
        qPrintable(definition()));
}

void TestKeyEditors::keyColumnTitlesFitInEveryLanguage_data()
{
    QTest::addColumn<QString>("languageFile");
    // One data row per language, named by the language's saved name.
    for (const Language &language : languages())
        QTest::newRow(language.savedName) << languageFilePath(language);
}

// The key editor's column grid shows every title whole: column, prefix length and order.
void TestKeyEditors::keyColumnTitlesFitInEveryLanguage()
{
    QFETCH(QString, languageFile);
    QVERIFY(Traducoes->loadFromFile(languageFile));
    const auto key = openKey(QString());
    const DataGrid *grid = key->GridCampos;
    const QHeaderView *titles = grid->horizontalHeader();
    int shown = 0;
    for (int column = 0; column < grid->model()->columnCount(); ++column) {
        const QString title = grid->model()->headerData(column, Qt::Horizontal).toString();
        // Hidden columns and columns without a title are not checked.
        if (grid->isColumnHidden(column) || title.isEmpty())
            continue;
        ++shown;
        // Each shown column must be at least as wide as its header section needs, and wider than
        // the title text itself.
        QVERIFY2(grid->columnWidth(column) >= titles->sectionSizeHint(column), qPrintable(title));
        QVERIFY2(grid->columnWidth(column) > titles->fontMetrics().horizontalAdvance(title),
            qPrintable(title));
    }
    // Exactly three titled columns are shown: column, prefix length and order.
    QCOMPARE(shown, 3);
}

void TestKeyEditors::runsOnTheShownDatabaseAfterUse()
{
    // Tables with the same names in the other database, with key ba on (b,a) and no foreign key.
    // An edit that followed the session's current database would change these instead.
    heldSession(m_database.admin())
        .executeDirect(
            u"CREATE TABLE %1.child (id INT, a INT, b INT, KEY ba (b, a))"_qs.arg(otherDatabase));
    heldSession(m_database.admin())
        .executeDirect(u"CREATE TABLE %1.parent (x INT PRIMARY KEY)"_qs.arg(otherDatabase));
    // Both dialogs are opened before the shared session moves to the other database.
    const auto key = openKey(u"ba"_qs);
    const auto foreign = openForeignKey(u"fk_ba"_qs);
    // A script page moved the shared session elsewhere.
    sessionExecute(u"USE "_qs + otherDatabase);
    key->mCamposChave->first();
    key->SpeedButton12Click();
    run(*key);
    QVERIFY2(definition().contains(u"UNIQUE KEY `ba` (`a`,`b`)"_qs), qPrintable(definition()));
    // ComboBox3 sets the ON UPDATE action. fk_ba already has ON DELETE CASCADE, hence the expected
    // pair below.
    foreign->ComboBox3->setCurrentText(u"CASCADE"_qs);
    run(*foreign);
    QVERIFY2(
        definition().contains(u"ON DELETE CASCADE ON UPDATE CASCADE"_qs), qPrintable(definition()));
    const QString other = heldSession(m_database.admin())
                              .query(u"SHOW CREATE TABLE %1.child"_qs.arg(otherDatabase))
                              .rows.first()
                              .value(1)
                              .toString();
    // The other child keeps ba as (b,a) and gains no constraint, so neither edit reached it.
    QVERIFY2(other.contains(u"KEY `ba` (`b`,`a`)"_qs) && !other.contains(u"CONSTRAINT"_qs),
        qPrintable(other));
    // These tables are dropped here because cleanup drops only the fixture database's tables.
    heldSession(m_database.admin())
        .executeDirect(u"DROP TABLE %1.child, %1.parent"_qs.arg(otherDatabase));
}

QTEST_MAIN(TestKeyEditors)
#include "tst_key_editors.moc"
