/*
 * Drives the column editor dialog against a live test server and judges each edit by the table's
 * SHOW CREATE TABLE text and its stored rows. initTestCase creates the fixture database and a
 * second, empty one. init recreates table cols with one row and points the shared session at the
 * fixture database. cleanup drops the table and fails the test if any server call slipped onto the
 * main thread. Each test opens the dialog through open(), changes controls, and presses its button
 * through run(), which answers the one message box with a queued Ok; the DialogSeamTesting scope
 * made in init records every box shown.
 */
#include "catalogue/uMetadadosMariaDB.h"
#include "core/LanguageTexts.h"
#include "core/uDados.h"
#include "platform/db/Connection.h"
#include "platform/db/Result.h"
#include "platform/ui/Dialogs.h"
#include "schema/uInserirEditarCampo.h"
#include "support/MainThreadCalls.h"
#include "support/ObjectListsDatabase.h"
#include "support/TestServer.h"
#include "support/HeldSession.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// Database holding cols; every check reads it through the admin connection with this name spelled
// out, so the checks do not depend on the shared session's current database.
const QString fixtureDatabase = QStringLiteral("vexa_column_editor");
// Second database that runsOnTheShownDatabaseAfterUse moves the shared session to, so a statement
// without a schema name would land here instead of on the fixture.
const QString otherDatabase = QStringLiteral("vexa_column_editor_other");

// Columns of most type families with every form of default the catalogue reports.
const char *const fixtureTable
    = "CREATE TABLE cols ("
      " id INT(11) NOT NULL AUTO_INCREMENT PRIMARY KEY,"
      " flag TINYINT(1) NOT NULL DEFAULT 0,"
      " price DECIMAL(10,2) UNSIGNED DEFAULT NULL,"
      " ratio DOUBLE DEFAULT 1.5,"
      " name VARCHAR(20) COLLATE utf8mb4_bin DEFAULT 'it''s \\\\ x',"
      " kind ENUM('a','b''c') NOT NULL DEFAULT 'a',"
      " body TEXT,"
      " at DATETIME(3) DEFAULT CURRENT_TIMESTAMP(3),"
      " span TIME(6) NULL,"
      " changed TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,"
      " sum INT DEFAULT (1 + 2),"
      " big BIGINT(20) UNSIGNED ZEROFILL,"
      " hidden INT INVISIBLE DEFAULT 3,"
      " packed VARCHAR(10) COMPRESSED DEFAULT 'q',"
      " twice INT AS (flag * 2) VIRTUAL,"
      " plus INT AS (flag + 1) PERSISTENT,"
      " positive INT CHECK (positive > 0),"
      " bounded INT NOT NULL DEFAULT 1 INVISIBLE CHECK (bounded < 9)"
      ")";

// Translation texts loaded in init, so the message the dialog shows can be compared in English;
// "Column changed." is the success text the tests expect, and %1 and %2 are filled by the dialog.
const char *const texts = "erro=Error\n"
                          "mensagem=Message\n"
                          "nao_possivel_acao_sql=Could not run.%1Reason:%2\n"
                          "dcamp_28=Nothing to run.\n"
                          "dcamp_29=Column changed.\n";

} // namespace

// The column editor on a table of the test server: editing one property of a column changes
// only that property.
class TestColumnEditor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void commentOnlyEditKeepsTheColumn_data();
    void commentOnlyEditKeepsTheColumn();
    void newColumnAsProposed();
    void runsOnTheShownDatabaseAfterUse();
    void typedDefaultIsOneLiteral_data();
    void typedDefaultIsOneLiteral();

private:
    std::unique_ptr<TfInserirEditarCampo> open(QChar mode, const QString &column = {});
    QString definition() const;
    QString rows() const;
    void run(TfInserirEditarCampo &dialog);

    // Owns the fixture database and the admin connection that every helper queries through
    // heldSession.
    ObjectListsDatabase m_database { fixtureDatabase };
    // Recreated per test so queued answers and recorded boxes never carry over; reset in cleanup.
    std::unique_ptr<DialogSeamTesting::Scope> m_boxes;
    // What reached the server from the main thread without a wait: nothing may.
    MainThreadCalls m_mainThreadCalls;
};

void TestColumnEditor::initTestCase()
{
    REQUIRE_TEST_SERVER();
    m_database.create();
    // Dropped before it is created so a leftover from an earlier run cannot make CREATE DATABASE
    // fail.
    heldSession(m_database.admin()).executeDirect(u"DROP DATABASE IF EXISTS "_qs + otherDatabase);
    heldSession(m_database.admin()).executeDirect(u"CREATE DATABASE "_qs + otherDatabase);
    CarregaCollations();
}

void TestColumnEditor::init()
{
    // Reset for each test because the dialog looks its messages up by key in these texts.
    Traducoes->setText(QString::fromUtf8(texts));
    m_boxes = std::make_unique<DialogSeamTesting::Scope>();
    auto &admin = m_database.admin();
    // The admin session must be in the fixture database first, since the CREATE TABLE and INSERT
    // that follow name cols without a schema.
    heldSession(admin).executeDirect(u"USE "_qs + fixtureDatabase);
    heldSession(admin).executeDirect(QString::fromUtf8(fixtureTable));
    // One row whose values carry a backslash, a doubled quote, a fractional time and a zerofill
    // number, so rows() shows whether an ALTER changed stored data.
    heldSession(admin).executeDirect(
        u"INSERT INTO cols (flag, price, name, kind, body, span, big) VALUES "
        "(1, 2.50, 'x\\\\y', 'b''c', 'text', '10:00:00.123456', 7)"_qs);
    // The shared session the dialog works through starts out in the fixture database.
    sessionExecute(u"USE "_qs + fixtureDatabase);
    // Starts the count here so cleanup sees only calls made during the test body.
    m_mainThreadCalls.mark();
}

void TestColumnEditor::cleanup()
{
    // Read before the scope is reset and the table dropped, so teardown's own statements are not
    // counted.
    const quint64 slipped = m_mainThreadCalls.since();
    m_boxes.reset();
    heldSession(m_database.admin())
        .executeDirect(u"DROP TABLE IF EXISTS %1.cols"_qs.arg(fixtureDatabase));
    // Checked last: a failing QCOMPARE returns at once, and the table must already be dropped by
    // then.
    QCOMPARE(slipped, quint64(0));
}

void TestColumnEditor::cleanupTestCase()
{
    // With no server, initTestCase created nothing, so there is nothing to drop.
    if (!TestServer::available())
        return;
    m_database.drop();
    heldSession(*TestServer::connect())
        .executeDirect(u"DROP DATABASE IF EXISTS "_qs + otherDatabase);
}

// Builds the dialog for cols; the tests pass 'E' with a column name to edit it, or 'I' with no
// name for a new column. The name goes in ValoresOriginais under nome_campo only when given.
// FormShow runs before show so the controls are filled when the test reads them. The unique_ptr
// destroys the dialog at the end of the test.
std::unique_ptr<TfInserirEditarCampo> TestColumnEditor::open(QChar mode, const QString &column)
{
    auto dialog = std::make_unique<TfInserirEditarCampo>();
    dialog->NomeTabela = u"cols"_qs;
    dialog->Modo = mode;
    if (!column.isEmpty())
        dialog->ValoresOriginais.insert(u"nome_campo"_qs, column);
    dialog->FormShow();
    dialog->show();
    return dialog;
}

// SHOW CREATE TABLE returns the table name and its statement; value(1) is the statement text.
QString TestColumnEditor::definition() const
{
    return heldSession(m_database.admin())
        .query(u"SHOW CREATE TABLE %1.cols"_qs.arg(fixtureDatabase))
        .rows.first()
        .value(1)
        .toString();
}

// Flattens every row into one string joined by '|', with NULL for null values, so one comparison
// catches any change; a row 1, NULL, 'a' gives "1|NULL|a".
QString TestColumnEditor::rows() const
{
    QStringList values;
    for (const Row &row : heldSession(m_database.admin())
                              .query(u"SELECT * FROM %1.cols"_qs.arg(fixtureDatabase))
                              .rows)
        for (const QVariant &value : row)
            values << (value.isNull() ? u"NULL"_qs : value.toString());
    return values.join(u'|');
}

// Queues exactly one Ok, clicks BitBtn1, and requires that the answer was used, so the click
// showed at least one message box.
void TestColumnEditor::run(TfInserirEditarCampo &dialog)
{
    DialogSeamTesting::queueButton(QMessageBox::Ok);
    QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton);
    QCOMPARE(DialogSeamTesting::pendingAnswers(), 0);
}

// One row per column of the fixture table, covering each type family and each default form.
void TestColumnEditor::commentOnlyEditKeepsTheColumn_data()
{
    QTest::addColumn<QString>("column");
    for (const char *column :
        { "id", "flag", "price", "ratio", "name", "kind", "body", "at", "span", "changed", "sum",
            "big", "hidden", "packed", "twice", "plus", "positive", "bounded" })
        QTest::newRow(column) << column;
}

void TestColumnEditor::commentOnlyEditKeepsTheColumn()
{
    QFETCH(QString, column);

    const QString before = definition();
    const QString stored = rows();
    const auto dialog = open(u'E', column);
    // Edit mode loads the chosen column's name into the name field.
    QCOMPARE(dialog->edMyNome->text(), column);
    // An untouched form yields no statement, so opening a column reads it back without changes.
    QCOMPARE(dialog->generate(), QString());

    // The comment is the only control changed.
    dialog->edMyComentario->setPlainText(u"note"_qs);
    run(*dialog);
    // The first recorded box is the success message, not an error.
    QCOMPARE(DialogSeamTesting::shown().first().text, u"Column changed."_qs);
    const QString after = definition();
    QVERIFY2(after.contains(u" COMMENT 'note'"_qs), qPrintable(after));
    // With the new COMMENT clause removed, the definition must equal the old one exactly, so type,
    // default, generation, check, visibility and collation all survived.
    QCOMPARE(QString(after).remove(u" COMMENT 'note'"_qs), before);
    // The ALTER must not convert the data either, e.g. 'x\\y' or the microseconds of span.
    QCOMPARE(rows(), stored);
}

void TestColumnEditor::newColumnAsProposed()
{
    const auto dialog = open(u'I');
    // The proposal is new_field of type int, placed after bounded, the table's last column.
    QCOMPARE(dialog->edMyNome->text(), u"new_field"_qs);
    QCOMPARE(dialog->cbMyTipo->currentText(), u"int"_qs);
    QCOMPARE(dialog->cbMyPosicao->currentText(), u"bounded"_qs);
    // The statement qualifies the table with the fixture database and uses CRLF line breaks.
    QCOMPARE(dialog->generate(),
        u"ALTER TABLE `vexa_column_editor`.`cols`\r\n  ADD COLUMN `new_field`\r\n"
        "  INT NOT NULL AFTER `bounded`;"_qs);
    run(*dialog);
    // The server reports int(11) for the INT the dialog sent.
    QVERIFY(definition().contains(u"`new_field` int(11) NOT NULL"_qs));

    // The name is taken now: the next proposal differs.
    const auto again = open(u'I');
    // Only the prefix is checked; the suffix the dialog picks is not fixed by this test.
    QVERIFY(again->edMyNome->text().startsWith(u"new_field_"_qs));
}

void TestColumnEditor::runsOnTheShownDatabaseAfterUse()
{
    // A cols table with a flag column in the other database, so an ALTER without a schema name
    // would succeed there and go unnoticed.
    heldSession(m_database.admin())
        .executeDirect(u"CREATE TABLE %1.cols (flag INT)"_qs.arg(otherDatabase));
    const auto dialog = open(u'E', u"flag"_qs);
    // A script page moved the shared session elsewhere.
    sessionExecute(u"USE "_qs + otherDatabase);
    dialog->edMyComentario->setPlainText(u"here"_qs);
    run(*dialog);
    QVERIFY(definition().contains(u"COMMENT 'here'"_qs));
    const QString other = heldSession(m_database.admin())
                              .query(u"SHOW CREATE TABLE %1.cols"_qs.arg(otherDatabase))
                              .rows.first()
                              .value(1)
                              .toString();
    // The table in the other database must be left without any comment.
    QVERIFY(!other.contains(u"COMMENT"_qs));
    // Dropped here because cleanup drops only the fixture's cols.
    heldSession(m_database.admin()).executeDirect(u"DROP TABLE %1.cols"_qs.arg(otherDatabase));
}

void TestColumnEditor::typedDefaultIsOneLiteral_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    // A quoted value followed by a second statement and a comment is kept verbatim as text.
    QTest::newRow("statements after a quoted value")
        << u"'0'; CREATE DATABASE inj_proof; -- "_qs << u"'0'; CREATE DATABASE inj_proof; -- "_qs;
    QTest::newRow("bare text") << u"n/a"_qs << u"n/a"_qs;
    QTest::newRow("backslash and quote") << u"it's a \\ b"_qs << u"it's a \\ b"_qs;
    // A typed quoted literal is read as SQL, so the stored value loses its quotes.
    QTest::newRow("quoted literal as typed") << u"'n/a'"_qs << u"n/a"_qs;
    QTest::newRow("number") << u"42"_qs << u"42"_qs;
    // A parenthesised expression is evaluated by the server, so concat gives ab.
    QTest::newRow("expression") << u"(concat('a', 'b'))"_qs << u"ab"_qs;
}

// A default that does not read as SQL is the value itself: it reaches the server as one
// literal of the one statement, never as statements of its own.
void TestColumnEditor::typedDefaultIsOneLiteral()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    auto &admin = m_database.admin();
    // Removed first so a count of zero later means this run did not create it.
    heldSession(admin).executeDirect(u"DROP DATABASE IF EXISTS inj_proof"_qs);

    // Adds a varchar(60) column named note whose default is the typed text.
    const auto dialog = open(u'I');
    dialog->edMyNome->setText(u"note"_qs);
    dialog->cbMyTipo->setCurrentText(u"varchar"_qs);
    dialog->edMyTamanho->setText(u"60"_qs);
    dialog->cbMyValorPadrao->setCurrentText(typed);
    run(*dialog);
    // The last recorded box is the success message.
    QCOMPARE(DialogSeamTesting::shown().last().text, u"Column changed."_qs);

    // The text after the semicolon must not have run as a statement of its own.
    QCOMPARE(heldSession(admin)
                 .query(u"SELECT COUNT(*) FROM information_schema.SCHEMATA "
                        "WHERE SCHEMA_NAME = 'inj_proof'"_qs)
                 .rows.first()
                 .value(0)
                 .toInt(),
        0);
    // The row leaves note out, so the server fills it with the default.
    heldSession(admin).executeDirect(
        u"INSERT INTO %1.cols (flag) VALUES (5)"_qs.arg(fixtureDatabase));
    QCOMPARE(heldSession(admin)
                 .query(u"SELECT note FROM %1.cols WHERE flag = 5"_qs.arg(fixtureDatabase))
                 .rows.first()
                 .value(0)
                 .toString(),
        stored);
    // The note column goes with cols in cleanup; only this database needs removing here.
    heldSession(admin).executeDirect(u"DROP DATABASE IF EXISTS inj_proof"_qs);
}

QTEST_MAIN(TestColumnEditor)
#include "tst_column_editor.moc"
