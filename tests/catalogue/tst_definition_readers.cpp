/*
 * Runs the definition readers, the text wrapper and the literal escaper against a test server and
 * a structure fixture. An admin connection builds the fixture and a scratch database and runs SHOW
 * CREATE for comparison, while the shared Conexao and qrMetadados globals that the readers use are
 * set up again on the fixture's database before every test. The tests check that a read definition
 * recreates an equal object in the scratch database, that it comes from the fixture database even
 * after the shared session moved, that failures give the empty text and leave qrMetadados closed,
 * and that wrapped and escaped text reads back unchanged.
 */
#include "catalogue/uMetadadosMariaDB.h"

#include "core/uDados.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/SqlError.h"
#include "platform/db/SqlText.h"
#include "support/StructureFixture.h"
#include "support/TestServer.h"
#include "support/HeldSession.h"

#include <QtTest>

#include <memory>

namespace {

// The SHOW CREATE keyword for a kind and the result column holding the definition: column 1 for
// tables and views, 2 for routines and triggers, 3 for events.
struct Kind
{
    const char *keyword; // of SHOW CREATE
    int column; // of its answer that holds the definition
};

// Any kind not named here falls to EVENT.
Kind kindOf(const QString &kind)
{
    if (kind == u"table")
        return { "TABLE", 1 };
    if (kind == u"view")
        return { "VIEW", 1 };
    if (kind == u"function")
        return { "FUNCTION", 2 };
    if (kind == u"procedure")
        return { "PROCEDURE", 2 };
    if (kind == u"trigger")
        return { "TRIGGER", 2 };
    return { "EVENT", 3 };
}

// Sends each kind to its reader; function and procedure share ObtemDDLRotina with the kind passed
// as text, and anything else reads an event.
QString readDefinition(const QString &kind, const QString &name)
{
    if (kind == u"table")
        return ObtemDDLTabela(name);
    if (kind == u"view")
        return ObtemDDLView(name);
    if (kind == u"function")
        return ObtemDDLRotina(name, QStringLiteral("FUNCTION"));
    if (kind == u"procedure")
        return ObtemDDLRotina(name, QStringLiteral("PROCEDURE"));
    if (kind == u"trigger")
        return ObtemDDLGatilho(name);
    return ObtemDDLEvento(name);
}

} // namespace

class TestDefinitionReaders : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void definitionsRecreateTheObject_data();
    void definitionsRecreateTheObject();
    void definitionsComeFromTheShownDatabase_data();
    void definitionsComeFromTheShownDatabase();
    void viewTextIsLaidOutOutsideStringsAndNames();
    void wrappedTextRunsTheSame_data();
    void wrappedTextRunsTheSame();
    void failuresGiveTheEmptyText_data();
    void failuresGiveTheEmptyText();
    void routineKindIsReadWithoutRegardToCase_data();
    void routineKindIsReadWithoutRegardToCase();
    void escapedLiteralsReadBackUnchanged_data();
    void escapedLiteralsReadBackUnchanged();

private:
    QString showCreate(const QString &database, const QString &kind, const QString &name);

    // The admin session runs USE freely in showCreate and the scratch setup, while the readers'
    // Conexao is replaced only in init.
    std::unique_ptr<Connection> m_admin;
};

void TestDefinitionReaders::initTestCase()
{
    REQUIRE_TEST_SERVER();
    m_admin = TestServer::connect();
    StructureFixture::create(*m_admin);
    // The query the readers run; created once here and set on a fresh Conexao before each test.
    qrMetadados = std::make_unique<Query>();
}

void TestDefinitionReaders::cleanupTestCase()
{
    // The query goes before the connection it is set on, and the fixture is dropped last, only
    // when the admin connection was made.
    qrMetadados.reset();
    Conexao.reset();
    if (m_admin)
        StructureFixture::drop(*m_admin);
}

void TestDefinitionReaders::init()
{
    // Closed before its connection is replaced, so nothing from the last test stays open on it.
    qrMetadados->close();
    Conexao = TestServer::connect(StructureFixture::database());
    qrMetadados->setConnection(Conexao.get());
}

QString TestDefinitionReaders::showCreate(
    const QString &database, const QString &kind, const QString &name)
{
    const Kind what = kindOf(kind);
    // From inside the database: a view named from outside it is shown with the database.
    heldSession(*m_admin).executeDirect(QStringLiteral("USE %1").arg(quoteIdentifier(database)));
    const ResultSet answer
        = heldSession(*m_admin).query(QStringLiteral("SHOW CREATE %1 %2")
                                          .arg(QLatin1String(what.keyword), quoteIdentifier(name)));
    // QList::value gives an empty value for a missing index, so a missing row yields the empty
    // string.
    return answer.rows.value(0).value(what.column).toString();
}

void TestDefinitionReaders::definitionsRecreateTheObject_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("needs"); // tables the object needs in the scratch database

    const QString parent = StructureFixture::parentTable();
    const QString keys = StructureFixture::keysTable();
    QTest::newRow("table named with a backtick and a quote") << "table" << parent << QStringList();
    QTest::newRow("table with every kind of key") << "table" << keys << QStringList();
    // Its foreign keys need the parent table in the scratch database before they can be created.
    QTest::newRow("table with every foreign key rule")
        << "table" << StructureFixture::foreignKeysTable() << QStringList { parent };
    QTest::newRow("view") << "view" << StructureFixture::view() << QStringList { parent, keys };
    QTest::newRow("function") << "function" << StructureFixture::function() << QStringList();
    QTest::newRow("procedure") << "procedure" << StructureFixture::procedure() << QStringList();
    QTest::newRow("trigger") << "trigger" << StructureFixture::trigger() << QStringList { keys };
    QTest::newRow("event") << "event" << StructureFixture::event() << QStringList();
}

void TestDefinitionReaders::definitionsRecreateTheObject()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(QStringList, needs);

    // The tables an object needs are made in the fresh scratch database from their own read
    // definitions.
    StructureFixture::resetScratch(*m_admin);
    heldSession(*m_admin).executeDirect(
        QStringLiteral("USE %1").arg(quoteIdentifier(StructureFixture::scratchDatabase())));
    for (const QString &table : needs)
        heldSession(*m_admin).executeDirect(ObtemDDLTabela(table));

    const QString definition = readDefinition(kind, name);
    QVERIFY(!definition.isEmpty());
    // A reader must not leave qrMetadados open after it returns.
    QVERIFY(!qrMetadados->isActive());
    try {
        // A failing statement becomes a test failure that prints the server's message with the
        // definition.
        heldSession(*m_admin).executeDirect(definition);
    } catch (const SqlError &error) {
        QFAIL(qPrintable(error.message() + u'\n' + definition));
    }
    // The object made from the read text must give the same SHOW CREATE text as the original, each
    // read from inside its own database.
    QCOMPARE(showCreate(StructureFixture::scratchDatabase(), kind, name),
        showCreate(StructureFixture::database(), kind, name));
}

void TestDefinitionReaders::definitionsComeFromTheShownDatabase_data()
{
    // Same rows as the recreate test.
    definitionsRecreateTheObject_data();
}

void TestDefinitionReaders::definitionsComeFromTheShownDatabase()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);

    const QString shown = showCreate(StructureFixture::database(), kind, name);
    // A script page moved the shared session to a database without the object; the window
    // still shows the fixture's database.
    StructureFixture::resetScratch(*m_admin);
    // Moves the shared session the readers use, not the admin one, to the scratch database before
    // reading.
    heldSession(*Conexao).executeDirect(
        QStringLiteral("USE %1").arg(quoteIdentifier(StructureFixture::scratchDatabase())));
    const QString definition = readDefinition(kind, name);
    QVERIFY(!definition.isEmpty());
    if (kind == u"view") {
        // Read from outside its database, the server names the view with it.
        QVERIFY(definition.contains(
            quoteIdentifier(StructureFixture::database()) + u'.' + quoteIdentifier(name)));
    } else {
        // For every other kind the read text equals SHOW CREATE run from inside the fixture
        // database.
        QCOMPARE(definition, shown);
    }
    // Reading must not move the session back: it is still in the scratch database.
    QCOMPARE(heldSession(*Conexao).currentDatabase(), StructureFixture::scratchDatabase());
}

void TestDefinitionReaders::viewTextIsLaidOutOutsideStringsAndNames()
{
    // The fixture view holds keywords inside strings and names and a long string full of commas;
    // the checks find the layout breaks around them while those parts stay whole, and the text
    // ends with CR LF and four blanks.
    const QString text = ObtemDDLView(StructureFixture::view());
    QVERIFY(text.contains(QStringLiteral("\r\n  select\r\n")));
    QVERIFY(text.contains(QStringLiteral("\r\n  from\r\n")));
    QVERIFY(text.contains(QStringLiteral("\r\n  left join\r\n")));
    QVERIFY(text.contains(QStringLiteral("\r\n  join\r\n")));
    QVERIFY(text.contains(QStringLiteral("'select x from y where z join w' AS `from select`")));
    QVERIFY(text.contains(QStringLiteral("AS `where`")));
    QVERIFY(text.contains(QStringLiteral("'a, long, string, with, many, commas, that, passes, the, "
                                         "seventieth, column'")));
    QVERIFY(!text.contains(u'|'));
    QVERIFY(text.endsWith(QStringLiteral("\r\n    ")));
}

void TestDefinitionReaders::wrappedTextRunsTheSame_data()
{
    QTest::addColumn<QString>("statement");

    // Six letters of SELECT plus 62 blanks bring what follows past column 70 on the same line, so
    // the wrapper must break among the strings, names, comments and hyphens that follow.
    const QString pad = QString(62, u' ');
    QTest::newRow("strings, names and comments past the limit") << "SELECT" + pad
            + "'a long string - with hyphens and blanks that runs past the limit' AS "
              "`a name with blanks - and hyphens`, 3--2 AS `x`, 1e-5 AS `y` -- a comment - with "
              "blanks\n, 'it''s \\' here - still' AS `z` /* a block - comment */ , 5 - 1 AS `w`";
    // The hyphens stand just past the limit, behind long names that cannot be broken.
    QTest::newRow("hyphens of a comment marker and an exponent") << "SELECT 1 AS `"
            + QString(53, u'n') + "`,3--2 AS `x`,\n1 AS `" + QString(62, u'n') + "`,1e-5 AS `y`";
    QTest::newRow("LF line breaks and long lines")
        << "SELECT 1 AS `a`,\n" + pad + "  2 AS `b`, 'x - y' AS `c`,\n" + pad + pad + " 3-1 AS `d`";
}

void TestDefinitionReaders::wrappedTextRunsTheSame()
{
    QFETCH(QString, statement);
    const QString wrapped = wrapDefinitionText(statement);
    // The wrapper always adds a closing CR LF, so growing by more than two characters means a
    // break was put in somewhere.
    QVERIFY(wrapped.size() > statement.size() + 2); // something was broken
    const ResultSet original = heldSession(*m_admin).query(statement);
    ResultSet again;
    try {
        again = heldSession(*m_admin).query(wrapped);
    } catch (const SqlError &error) {
        QFAIL(qPrintable(error.message() + u'\n' + wrapped));
    }
    // Equal column names and rows show the server read the wrapped text the same way; a string or
    // comment split wrongly would change them or make the query fail.
    QCOMPARE(again.columns.size(), original.columns.size());
    for (qsizetype i = 0; i < original.columns.size(); ++i)
        QCOMPARE(again.columns.at(i).name, original.columns.at(i).name);
    QCOMPARE(again.rows, original.rows);
}

void TestDefinitionReaders::failuresGiveTheEmptyText_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("sends"); // whether a statement goes to the server

    // Blank or empty names give up before any statement is sent; the other rows reach the server
    // and fail there.
    QTest::newRow("blank name") << "table"
                                << " \t " << false;
    QTest::newRow("empty name") << "event"
                                << "" << false;
    QTest::newRow("missing table") << "table"
                                   << "no_such_table" << true;
    // The blanks around the name are not trimmed, so it matches no view.
    QTest::newRow("name with surrounding blanks") << "view"
                                                  << " " + StructureFixture::view() + " " << true;
    QTest::newRow("function read as a procedure")
        << "procedure" << StructureFixture::function() << true;
    QTest::newRow("table read as a view") << "view" << StructureFixture::keysTable() << true;
    QTest::newRow("missing trigger") << "trigger"
                                     << "no_such_trigger" << true;
}

void TestDefinitionReaders::failuresGiveTheEmptyText()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(bool, sends);

    // A marker set as qrMetadados's SQL beforehand: changed SQL means the reader sent a statement,
    // unchanged SQL that it gave up first.
    const QString before = QStringLiteral("SELECT 'untouched'");
    qrMetadados->setSql(before);
    QCOMPARE(readDefinition(kind, name), QString());
    QVERIFY(!qrMetadados->isActive());
    QCOMPARE(qrMetadados->sql() != before, sends);

    // Without a connection every reader gives the empty text as well.
    heldSession(*Conexao).disconnect();
    QCOMPARE(readDefinition(QStringLiteral("table"), StructureFixture::keysTable()), QString());
    QVERIFY(!qrMetadados->isActive());
}

void TestDefinitionReaders::routineKindIsReadWithoutRegardToCase_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::newRow("lower case") << "function" << StructureFixture::function();
    QTest::newRow("blanks around") << " FUNCTION\t" << StructureFixture::function();
    // After trimming and without regard to case, any kind other than FUNCTION reads a procedure,
    // even the empty one.
    QTest::newRow("anything else is a procedure") << "" << StructureFixture::procedure();
}

void TestDefinitionReaders::routineKindIsReadWithoutRegardToCase()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    const QString definition = ObtemDDLRotina(name, kind);
    QVERIFY(definition.startsWith(QStringLiteral("CREATE DEFINER=")));
    QVERIFY(definition.contains(quoteIdentifier(name)));
}

void TestDefinitionReaders::escapedLiteralsReadBackUnchanged_data()
{
    QTest::addColumn<QString>("sqlMode");
    QTest::addColumn<QString>("text");

    const QStringList texts = { QStringLiteral("O'Brien"), QStringLiteral("back\\slash\\"),
        QStringLiteral("line\r\nbreaks\n"), QStringLiteral("50% of a_b"),
        QStringLiteral("\"double\" and ''two''"), QStringLiteral("ação 日本 \\'") };
    // Each text is run once under the default sql_mode and once under NO_BACKSLASH_ESCAPES.
    for (const QString &mode : { QStringLiteral(""), QStringLiteral("NO_BACKSLASH_ESCAPES") }) {
        for (const QString &text : texts)
            QTest::addRow("%s: %s", qPrintable(mode.isEmpty() ? "default" : mode),
                qPrintable(text.simplified()))
                << mode << text;
    }
}

void TestDefinitionReaders::escapedLiteralsReadBackUnchanged()
{
    QFETCH(QString, sqlMode);
    QFETCH(QString, text);
    heldSession(*Conexao).executeDirect(
        QStringLiteral("SET SESSION sql_mode = %1").arg(quoteLiteral(sqlMode)));
    // The no-backslash flag is left to its default argument while the session mode changes, and
    // under both modes the server must read the literal back as the original text.
    const QString literal = EscapaStringSQL(text, false, true);
    ResultSet answer;
    try {
        answer = heldSession(*Conexao).query(QStringLiteral("SELECT %1").arg(literal));
    } catch (const SqlError &error) {
        QFAIL(qPrintable(error.message() + u'\n' + literal));
    }
    QCOMPARE(answer.rows.value(0).value(0).toString(), text);

    // With the wildcards escaped, a LIKE pattern matches only the text itself. (A backslash
    // is escaped for the literal only, so it still escapes in the pattern.)
    if (sqlMode.isEmpty() && !text.contains(u'\\')) {
        const QString pattern = EscapaStringSQL(text, true, true);
        QCOMPARE(heldSession(*Conexao)
                     .query(QStringLiteral("SELECT %1 LIKE %2")
                                .arg(EscapaStringSQL(text, false, true), pattern))
                     .rows.value(0)
                     .value(0)
                     .toInt(),
            1);
        // Replacing % by x gives text a bare % would match but the escaped pattern must not, so
        // "50% of a_b" is tested against "50x of a_b".
        if (text.contains(u'%')) {
            QString other = text;
            other.replace(u'%', u'x');
            QCOMPARE(heldSession(*Conexao)
                         .query(QStringLiteral("SELECT %1 LIKE %2")
                                    .arg(EscapaStringSQL(other, false, true), pattern))
                         .rows.value(0)
                         .value(0)
                         .toInt(),
                0);
        }
    }
}

// The readers need only a database connection, so the test runs under a core application.
QTEST_GUILESS_MAIN(TestDefinitionReaders)
#include "tst_definition_readers.moc"
