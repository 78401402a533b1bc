/*
 * Checks the saved-connection rules against a private copy of the program's settings database,
 * reached directly over SQLite with no window. It covers removing one of several identical hosts
 * rows, forgetting a stored password only when no remaining row of its name and type keeps it, and
 * showing only chosen grid columns in a given order and width. init copies vexaadmin.db from the
 * test binary's directory into a temporary directory, opens it and empties hosts; cleanup releases
 * the connection before the directory. addRow and openHosts are the shared ways tests fill and
 * read the table.
 */
#include "connections/SavedConnections.h"

#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/os/SecretStore.h"
#include "platform/ui/DataGrid.h"
#include "support/HeldSession.h"

#include <QHeaderView>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The type written in tipo for the MySQL rows the tests add.
const QString mysqlLabel = u"MySQL 5.x / MariaDB 5.x"_s;

} // namespace

// The saved connections' rules on a copy of the settings template, without any window: which
// row a delete takes, when a stored password goes, which columns the grids show.
class TestSavedConnections : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void removeTakesOneRowEqualInEveryColumn_data();
    void removeTakesOneRowEqualInEveryColumn();
    void passwordGoesWithTheLastRowOfItsNameAndType_data();
    void passwordGoesWithTheLastRowOfItsNameAndType();
    void gridShowsOnlyItsColumnsInItsOrder();

private:
    void addRow(const QString &name, const QString &type, const QVariant &charset);
    std::unique_ptr<Query> openHosts();

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Connection> m_settings;
};

void TestSavedConnections::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    const QString file = m_dir->filePath(u"vexaamdb.db"_s);
    QVERIFY(QFile::copy(QCoreApplication::applicationDirPath() + u"/vexaadmin.db"_s, file));
    // Owner read and write are set so the copy can be changed whatever permissions the template
    // file carries.
    QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
    m_settings = std::make_unique<Connection>();
    m_settings->setProtocol(u"sqlite-3"_s);
    m_settings->setDatabase(file);
    heldSession(*m_settings).connect();
    // Every test starts from an empty hosts table with the template's columns.
    heldSession(*m_settings).executeDirect(u"delete from hosts"_s);
}

void TestSavedConnections::cleanup()
{
    // The connection is released before the directory that holds its file is removed.
    m_settings.reset();
    m_dir.reset();
}

// Single quotes in the name are doubled so "O'Brien's; --" stays one literal; a null charset is
// written as SQL null, any other value as a quoted string.
void TestSavedConnections::addRow(const QString &name, const QString &type, const QVariant &charset)
{
    heldSession(*m_settings)
        .executeDirect(
            u"insert into hosts (nome, tipo, host, porta, login, senha, charset, banco, status) "
            "values ('%1', '%2', '127.0.0.1', '3306', 'root', '', %3, 'shop', 'salvo')"_s.arg(
                QString(name).replace(u'\'', u"''"_s), type,
                charset.isNull() ? u"null"_s : u"'%1'"_s.arg(charset.toString())));
}

std::unique_ptr<Query> TestSavedConnections::openHosts()
{
    auto hosts = std::make_unique<Query>(m_settings.get());
    // Sorted by nome and tipo; the caller owns the returned query.
    hosts->setSql(u"select * from hosts order by nome, tipo"_s);
    hosts->open();
    return hosts;
}

void TestSavedConnections::removeTakesOneRowEqualInEveryColumn_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("charset");

    QTest::newRow("plain") << u"shop"_s << QVariant(u"utf8mb4"_s);
    QTest::newRow("quote in the name") << u"O'Brien's; --"_s << QVariant(u"latin1"_s);
    QTest::newRow("NULL column") << u"shop"_s << QVariant();
}

void TestSavedConnections::removeTakesOneRowEqualInEveryColumn()
{
    QFETCH(QString, name);
    QFETCH(QVariant, charset);
    // Two equal rows (the table has no key) and one that differs only in its character set.
    addRow(name, mysqlLabel, charset);
    addRow(name, mysqlLabel, charset);
    addRow(name, mysqlLabel, u"ascii"_s);

    const auto hosts = openHosts();
    // The first of the two equal rows, whichever place the sort gave them.
    for (int row = 0; row < hosts->recordCount(); ++row) {
        // Stops with the query on the first row whose charset equals the fetched one, null
        // matching only null.
        hosts->moveTo(row);
        const QVariant value = hosts->value(u"charset");
        if (charset.isNull() ? value.isNull() : value.toString() == charset.toString())
            break;
    }
    // Confirms the loop stopped on a matching row rather than running past the last one.
    QCOMPARE(hosts->value(u"charset").isNull(), charset.isNull());
    const SavedConnection removed = removeSavedConnection(*m_settings, *hosts);

    QCOMPARE(removed.name, name);
    QCOMPARE(removed.type, mysqlLabel);
    // Three rows of this name and type were added and one was removed, so 2 must remain.
    QCOMPARE(savedRowsOf(*m_settings, removed), 2);
    const auto left
        = heldSession(*m_settings).query(u"select charset from hosts order by charset"_s);
    QCOMPARE(left.rows.size(), 2);
    // The differing row stays, and one of the equal ones.
    QStringList expected { u"ascii"_s, charset.toString() };
    // Both lists are sorted, so the check does not depend on the order the query returned.
    expected.sort();
    QStringList charsets;
    for (const auto &row : left.rows)
        charsets << row.value(0).toString();
    charsets.sort();
    QCOMPARE(charsets, expected);
}

void TestSavedConnections::passwordGoesWithTheLastRowOfItsNameAndType_data()
{
    // rowsLeft rows of the identity exist besides the stored password, rowsWithout counts how many
    // of them are saved without it, otherType adds a row of the same name but another type, and
    // forgotten says whether the password must be gone afterwards.
    QTest::addColumn<int>("rowsLeft");
    QTest::addColumn<int>("rowsWithout");
    QTest::addColumn<bool>("otherType");
    QTest::addColumn<bool>("forgotten");

    QTest::newRow("last row deleted") << 0 << 0 << false << true;
    QTest::newRow("another row of the name left") << 1 << 0 << false << false;
    QTest::newRow("only a row of another type left") << 0 << 0 << true << true;
    // One row left but saved without the password, so nothing keeps it and it goes.
    QTest::newRow("the only row saved without it") << 1 << 1 << false << true;
    QTest::newRow("saved without it, another row keeps it") << 2 << 1 << false << false;
}

void TestSavedConnections::passwordGoesWithTheLastRowOfItsNameAndType()
{
    if (!qEnvironmentVariableIsSet("VEXA_TEST_SECRET_SERVICE"))
        QSKIP("run under scripts/with-secret-service (the test command does)");
    QFETCH(int, rowsLeft);
    QFETCH(int, rowsWithout);
    QFETCH(bool, otherType);
    QFETCH(bool, forgotten);

    const SavedConnection identity { u"billing"_s, mysqlLabel };
    QVERIFY(storePassword(identity.name, identity.type, u"s3cret"_s));
    for (int row = 0; row < rowsLeft; ++row)
        addRow(identity.name, identity.type, u"utf8mb4"_s);
    if (otherType)
        addRow(identity.name, u"SQLite 3"_s, u"utf8mb4"_s);

    forgetPasswordOfLastRow(*m_settings, identity, rowsWithout);

    QCOMPARE(savedPassword(identity.name, identity.type).isEmpty(), forgotten);
    // The stored password is removed afterwards so no row's outcome depends on an earlier one.
    forgetPassword(identity.name, identity.type);
}

void TestSavedConnections::gridShowsOnlyItsColumnsInItsOrder()
{
    addRow(u"shop"_s, mysqlLabel, u"utf8mb4"_s);
    const auto hosts = openHosts();
    static constexpr SavedColumn columns[]
        = { { u"tipo", 160 }, { u"NOME", 140 }, { u"banco", 110 }, { u"absent", 90 } };

    showOnlySavedColumns(*hosts, columns);
    QStringList visible;
    for (const QString &field : hosts->fieldNames()) {
        if (hosts->fieldByName(field).visible)
            visible << field;
    }
    QCOMPARE(visible, (QStringList { u"nome"_s, u"tipo"_s, u"banco"_s }));

    DataGrid grid;
    grid.setDataset(hosts.get());
    arrangeSavedColumnsLater(&grid, columns);
    // The arrangement runs later, so pending events are processed before the header is read.
    QCoreApplication::processEvents();
    const QHeaderView *header = grid.horizontalHeader();
    // The header order follows the columns array, tipo before nome, not the field order.
    QCOMPARE(header->visualIndex(hosts->fieldIndex(u"tipo")), 0);
    QCOMPARE(header->visualIndex(hosts->fieldIndex(u"nome")), 1);
    QCOMPARE(header->visualIndex(hosts->fieldIndex(u"banco")), 2);
    QCOMPARE(grid.columnWidth(hosts->fieldIndex(u"tipo")), 160);
    QCOMPARE(grid.columnWidth(hosts->fieldIndex(u"banco")), 110);
    grid.setDataset(nullptr);
}

QTEST_MAIN(TestSavedConnections)
#include "tst_saved_connections.moc"
