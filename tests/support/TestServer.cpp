/*
 * Turns the environment variables set for the throwaway MariaDB, PostgreSQL and Firebird test
 * servers into configured or connected Connection objects. configure() only copies settings, and
 * connect() configures a new Connection, connects it through heldSession and hands ownership to
 * the caller. loadWithClient runs the command-line client as a separate process with the same
 * details. SessionSqlMode keeps a session in another sql_mode for as long as the object lives.
 */
#include "TestServer.h"

#include "platform/db/Connection.h"
#include "platform/db/ServerWait.h"
#include "platform/db/SqlText.h"
#include "support/HeldSession.h"

#include <QtTest>

namespace TestServer {

bool available()
{
    // Only host and port are required. An unset user or password is read as an empty string.
    return qEnvironmentVariableIsSet("VEXA_TEST_DB_HOST")
        && qEnvironmentVariableIsSet("VEXA_TEST_DB_PORT");
}

QString host()
{
    return qEnvironmentVariable("VEXA_TEST_DB_HOST");
}
int port()
{
    // qEnvironmentVariableIntValue gives 0 when the variable is unset or is not a number.
    return qEnvironmentVariableIntValue("VEXA_TEST_DB_PORT");
}
QString user()
{
    return qEnvironmentVariable("VEXA_TEST_DB_USER");
}
QString password()
{
    return qEnvironmentVariable("VEXA_TEST_DB_PASSWORD");
}
QString database()
{
    // Falls back to vexa_test when no name is set.
    return qEnvironmentVariable("VEXA_TEST_DB_NAME", QStringLiteral("vexa_test"));
}

void configure(Connection &connection, const QString &db)
{
    connection.setProtocol(QStringLiteral("mysql-5"));
    connection.setHostName(host());
    connection.setPort(port());
    connection.setUser(user());
    connection.setPassword(password());
    connection.setDatabase(db);
    connection.setClientCharset(QStringLiteral("utf8mb4"));
}

std::unique_ptr<Connection> connect(const QString &db)
{
    auto connection = std::make_unique<Connection>();
    configure(*connection, db);
    // The Connection is configured before it connects, so connect() sees the test server's
    // settings.
    heldSession(*connection).connect();
    return connection;
}

QString loadWithClient(const QString &database, const QString &file, const QStringList &options)
{
    QProcess client;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The password travels in the child's environment, so it never appears among the arguments.
    environment.insert(QStringLiteral("MYSQL_PWD"), password());
    client.setProcessEnvironment(environment);
    client.setStandardInputFile(file);
    // --no-defaults keeps option files on the machine from changing how the client connects or
    // behaves.
    QStringList arguments { QStringLiteral("--no-defaults"), QStringLiteral("--batch"),
        QStringLiteral("--host=") + host(), QStringLiteral("--port=") + QString::number(port()),
        QStringLiteral("--user=") + user() };
    arguments.append(options);
    // With an empty database no name is passed, and the client starts with no database chosen.
    if (!database.isEmpty())
        arguments.append(database);
    client.start(QStringLiteral("mariadb"), arguments);
    // This waits up to two minutes. waitForFinished also returns false when the process could not
    // start, so a missing client binary reports "the client did not finish" too.
    if (!client.waitForFinished(120000))
        return QStringLiteral("the client did not finish");
    // A crash or a non-zero exit returns the client's stderr with its code, for example "…error
    // text… (exit 1)".
    if (client.exitStatus() != QProcess::NormalExit || client.exitCode() != 0)
        return QString::fromUtf8(client.readAllStandardError()) + QStringLiteral(" (exit ")
            + QString::number(client.exitCode()) + u')';
    return {};
}

} // namespace TestServer

namespace PostgresTestServer {

bool available()
{
    return qEnvironmentVariableIsSet("VEXA_TEST_PG_HOST")
        && qEnvironmentVariableIsSet("VEXA_TEST_PG_PORT");
}
QString host()
{
    return qEnvironmentVariable("VEXA_TEST_PG_HOST");
}
int port()
{
    return qEnvironmentVariableIntValue("VEXA_TEST_PG_PORT");
}
QString user()
{
    // Falls back to the postgres superuser when no user is set.
    return qEnvironmentVariable("VEXA_TEST_PG_USER", QStringLiteral("postgres"));
}
QString password()
{
    return qEnvironmentVariable("VEXA_TEST_PG_PASSWORD");
}

void configure(Connection &connection, const QString &database)
{
    connection.setProtocol(QStringLiteral("postgresql-9"));
    connection.setHostName(host());
    connection.setPort(port());
    connection.setUser(user());
    connection.setPassword(password());
    connection.setDatabase(database);
}

std::unique_ptr<Connection> connect(const QString &database)
{
    auto connection = std::make_unique<Connection>();
    configure(*connection, database);
    heldSession(*connection).connect();
    return connection;
}

} // namespace PostgresTestServer

namespace FirebirdTestServer {

bool available()
{
    // Unlike the other two servers, Firebird also needs the database file, since there is no
    // default for it.
    return qEnvironmentVariableIsSet("VEXA_TEST_FB_HOST")
        && qEnvironmentVariableIsSet("VEXA_TEST_FB_PORT")
        && qEnvironmentVariableIsSet("VEXA_TEST_FB_DATABASE");
}
QString host()
{
    return qEnvironmentVariable("VEXA_TEST_FB_HOST");
}
int port()
{
    return qEnvironmentVariableIntValue("VEXA_TEST_FB_PORT");
}
QString user()
{
    // Falls back to SYSDBA when no user is set.
    return qEnvironmentVariable("VEXA_TEST_FB_USER", QStringLiteral("SYSDBA"));
}
QString password()
{
    return qEnvironmentVariable("VEXA_TEST_FB_PASSWORD");
}
QString dataFolder()
{
    return qEnvironmentVariable("VEXA_TEST_FB_DATA");
}
QString database()
{
    return qEnvironmentVariable("VEXA_TEST_FB_DATABASE");
}

void configure(Connection &connection, const QString &file)
{
    connection.setProtocol(QStringLiteral("firebird-2.5"));
    connection.setHostName(host());
    connection.setPort(port());
    connection.setUser(user());
    connection.setPassword(password());
    connection.setDatabase(file);
}

std::unique_ptr<Connection> connect(const QString &file)
{
    auto connection = std::make_unique<Connection>();
    configure(*connection, file);
    heldSession(*connection).connect();
    return connection;
}

} // namespace FirebirdTestServer

// Through a wait, as the program sends its own statements: the mode stands for what a script
// page set, not for a call of the window under test.
SessionSqlMode::SessionSqlMode(Connection &connection, const QString &mode)
    : m_connection(connection)
    , m_previous(waitForResult(connection, [](Session &session) {
        // The current mode is read in the initialiser, before the body sets the new one, so
        // m_previous holds the session's own value for the destructor.
        return session.query(QStringLiteral("SELECT @@SESSION.sql_mode"))
            .rows.first()
            .value(0)
            .toString();
    }))
{
    // quoteLiteral sends the mode as a string literal, whatever text it holds.
    waitForServer(m_connection, [this, &mode](Session &session) {
        session.executeDirect(
            QStringLiteral("SET SESSION sql_mode = ") + quoteLiteral(m_connection, mode));
    });
}

// This runs at scope exit even when a failed check returns early from the test, so later tests get
// the session's original sql_mode back.
SessionSqlMode::~SessionSqlMode()
{
    waitForServer(m_connection, [this](Session &session) {
        session.executeDirect(
            QStringLiteral("SET SESSION sql_mode = ") + quoteLiteral(m_connection, m_previous));
    });
}
