/*
 * Data-driven Qt tests check the lookup tables that turn a saved connection's type label into a
 * protocol, an engine family, a blank database, session settings, a row picture index and a server
 * version text. Each test pairs a _data function, which declares columns and adds named rows, with
 * a test function that fetches those columns and compares one lookup's result; QtTest runs the
 * test function once per row. Labels are matched exactly, so rows with a changed case, a trailing
 * space or a bare prefix expect no match.
 */
#include "connections/ConnectionTypes.h"
#include "connections/ServerSession.h"

#include <QtTest>

// The saved connection's type label decides the protocol, the engine family and what follows
// from it; a label is matched exactly, so near misses must not pick a type.
class TestConnectionTypes : public QObject
{
    Q_OBJECT

private slots:
    void labelGivesProtocolAndFamily_data();
    void labelGivesProtocolAndFamily();
    void familyGivesSessionSettings_data();
    void familyGivesSessionSettings();
    void rowPictureFollowsEngineInLabel_data();
    void rowPictureFollowsEngineInLabel();
    void serverVersionJoinsCommentAndVersion_data();
    void serverVersionJoinsCommentAndVersion();
};

void TestConnectionTypes::labelGivesProtocolAndFamily_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("known");
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("blankDatabase");

    // The row name is the label itself, so a failing row is reported under the label it tests;
    // every row built by this lambda expects a known type.
    auto row = [](const char *label, const char *protocol, const char *family,
                   const char *blankDatabase) {
        QTest::newRow(label) << QString::fromUtf8(label) << true << QString::fromUtf8(protocol)
                             << QString::fromUtf8(family) << QString::fromUtf8(blankDatabase);
    };
    row("SQLite 3", "sqlite-3", "sqlite", "");
    row("SQLite", "sqlite", "sqlite", "");
    row("PostgreSQL 9.x", "postgresql-9", "postgresql", "template1");
    row("PostgreSQL 8.4", "postgresql-8", "postgresql", "template1");
    row("PostgreSQL 7", "postgresql-7", "postgresql", "template1");
    row("MySQL 5.x / MariaDB 5.x", "mysql-5", "mysql", "information_schema");
    row("MySQL 4.1", "mysql-4.1", "mysql", "information_schema");
    row("MySQL 4.0 / 3.x", "mysql", "mysql", "information_schema");
    row("Interbase 6", "interbase-6", "firebird", "");
    row("Firebird Embedded 2.5", "firebirdd-2.5", "firebird", "");
    row("Firebird Embedded 2.1", "firebirdd-2.1", "firebird", "");
    row("Firebird Embedded 2.0", "firebirdd-2.0", "firebird", "");
    row("Firebird Embedded 1.5", "firebirdd-1.5", "firebird", "");
    row("Firebird 2.5", "firebird-2.5", "firebird", "");
    row("Firebird 2.1", "firebird-2.1", "firebird", "");
    row("Firebird 2.0", "firebird-2.0", "firebird", "");
    row("Firebird 1.5", "firebird-1.5", "firebird", "");

    // Unknown rows expect a null type and an empty string in every other column, including the
    // blank database that defaultDatabaseFor returns.
    auto unknown = [](const char *name, const QString &label) {
        QTest::newRow(name) << label << false << QString() << QString() << QString();
    };
    unknown("another engine", QStringLiteral("Oracle"));
    // Only the case differs from a known label, so a case-insensitive lookup would wrongly return
    // the MySQL 5 type here.
    unknown("different case", QStringLiteral("mysql 5.x / mariadb 5.x"));
    unknown("trailing space", QStringLiteral("MySQL 4.1 "));
    // "Firebird" begins several labels, such as "Firebird 2.5", so a prefix match would pick one
    // of them instead of giving no type.
    unknown("prefix of a label", QStringLiteral("Firebird"));
    unknown("empty", QString());
}

void TestConnectionTypes::labelGivesProtocolAndFamily()
{
    QFETCH(QString, label);
    QFETCH(bool, known);
    QFETCH(QString, protocol);
    QFETCH(QString, family);
    QFETCH(QString, blankDatabase);

    const ConnectionType *type = connectionTypeByLabel(label);
    // Comparing presence as a bool makes a null result for a known label fail here, before the
    // fields are read below.
    QCOMPARE(type != nullptr, known);
    if (type) {
        // The type's strings are UTF-16 and are converted with fromUtf16 before being compared
        // with the QString columns.
        QCOMPARE(QString::fromUtf16(type->label), label);
        QCOMPARE(QString::fromUtf16(type->protocol), protocol);
        QCOMPARE(QString::fromUtf16(type->family), family);
    }
    // This runs for unknown labels too, where the expected blank database is an empty string.
    QCOMPARE(defaultDatabaseFor(label), blankDatabase);
}

void TestConnectionTypes::familyGivesSessionSettings_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("statements");
    QTest::addColumn<int>("delimiterType"); // -1: left as it was

    QTest::newRow("mysql") << QStringLiteral("mysql") << QStringLiteral("SET wait_timeout=28800;")
                           << int(ScriptDelimiterType::Delimiter);
    QTest::newRow("postgresql") << QStringLiteral("postgresql") << QString()
                                << int(ScriptDelimiterType::SetTerm);
    QTest::newRow("firebird") << QStringLiteral("firebird") << QString()
                              << int(ScriptDelimiterType::SetTerm);
    QTest::newRow("sqlite") << QStringLiteral("sqlite") << QString() << -1;
    // An unknown label yields an empty family, which must give no session statements and leave the
    // delimiter unset.
    QTest::newRow("unknown label's empty family") << QString() << QString() << -1;
}

void TestConnectionTypes::familyGivesSessionSettings()
{
    QFETCH(QString, family);
    QFETCH(QString, statements);
    QFETCH(int, delimiterType);

    const FamilySettings settings = familySettings(family);
    QCOMPARE(settings.sessionStatements, statements);
    // The int column stands in for the optional: sqlite's -1 requires no value, while mysql's
    // Delimiter requires a value equal to it.
    QCOMPARE(settings.delimiterType.has_value(), delimiterType >= 0);
    if (settings.delimiterType)
        QCOMPARE(int(*settings.delimiterType), delimiterType);
}

void TestConnectionTypes::rowPictureFollowsEngineInLabel_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("other");

    // Each engine found in the label gives one index when the connection is current and a
    // different one otherwise; the expected numbers are compared as given.
    QTest::newRow("mysql") << QStringLiteral("MySQL 5.x / MariaDB 5.x") << 0 << 6;
    QTest::newRow("postgresql") << QStringLiteral("PostgreSQL 9.x") << 1 << 7;
    QTest::newRow("firebird embedded") << QStringLiteral("Firebird Embedded 2.5") << 2 << 8;
    QTest::newRow("sqlite") << QStringLiteral("SQLite 3") << 3 << 9;
    // No engine name in the label: the window's own pictures stand in.
    QTest::newRow("interbase") << QStringLiteral("Interbase 6") << -1 << -1;
    // The engine lookup is case sensitive, so lowercase "mysql" gets -1 in both states, like a
    // label with no engine name.
    QTest::newRow("lower case is no match") << QStringLiteral("mysql") << -1 << -1;
}

void TestConnectionTypes::rowPictureFollowsEngineInLabel()
{
    QFETCH(QString, label);
    QFETCH(int, current);
    QFETCH(int, other);

    // The bool chooses between the index for the current connection and the one for any other row.
    QCOMPARE(connectionPictureIndex(label, true), current);
    QCOMPARE(connectionPictureIndex(label, false), other);
}

void TestConnectionTypes::serverVersionJoinsCommentAndVersion_data()
{
    using Rows = QList<QPair<QString, QString>>;
    // Each row is a name/value pair as read from the server's variables, and the pairs may come in
    // either order.
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<QString>("expected");

    const QPair<QString, QString> comment { QStringLiteral("version_comment"),
        QStringLiteral("MariaDB Server") };
    const QPair<QString, QString> version { QStringLiteral("version"),
        QStringLiteral("10.11.6-MariaDB") };
    // The result is the version_comment value, then " - ", then the version value, whichever pair
    // arrives first.
    QTest::newRow("comment first")
        << Rows { comment, version } << QStringLiteral("MariaDB Server - 10.11.6-MariaDB");
    QTest::newRow("version first")
        << Rows { version, comment } << QStringLiteral("MariaDB Server - 10.11.6-MariaDB");
    // With no version_comment pair the comment part is empty, so the text starts with the
    // separator: " - 10.11.6-MariaDB".
    QTest::newRow("version only") << Rows { version } << QStringLiteral(" - 10.11.6-MariaDB");
}

void TestConnectionTypes::serverVersionJoinsCommentAndVersion()
{
    using Rows = QList<QPair<QString, QString>>;
    QFETCH(Rows, rows);
    QFETCH(QString, expected);

    QCOMPARE(composeServerVersion(rows), expected);
}

// QTEST_GUILESS_MAIN runs these slots without a widget application, since none of the lookups
// needs a window.
QTEST_GUILESS_MAIN(TestConnectionTypes)
#include "tst_connection_types.moc"
