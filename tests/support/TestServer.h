#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class Connection;

// Access to the throwaway MariaDB server that ./test starts on 127.0.0.1. Its details
// arrive through the VEXA_TEST_DB_* variables written by scripts/testdb-start.
namespace TestServer {

bool available();
QString host();
int port();
QString user();
QString password();
QString database(); // the test database, created empty by the start script

// A connected Connection to the test server (protocol "mysql-5", the test database).
std::unique_ptr<Connection> connect(const QString &database = database());
// Sets a Connection's settings to the test server's without connecting.
void configure(Connection &connection, const QString &database = database());
// Runs a script file with the server's own command-line client as a user loads it: no
// --binary-mode, no --force, so the first failing statement fails the load; `options` go
// before the database (none: no database chosen). Empty when it loaded, else what the client
// said.
QString loadWithClient(
    const QString &database, const QString &file, const QStringList &options = {});

} // namespace TestServer

// The throwaway PostgreSQL server that ./test starts beside it (scripts/testpg-start), reached
// as its superuser; its details arrive through the VEXA_TEST_PG_* variables.
namespace PostgresTestServer {

bool available();
QString host();
int port();
QString user();
QString password();

// A connected Connection to the server (protocol "postgresql-9"), on `database`.
std::unique_ptr<Connection> connect(const QString &database = QStringLiteral("postgres"));
void configure(Connection &connection, const QString &database = QStringLiteral("postgres"));

} // namespace PostgresTestServer

// The throwaway Firebird 3 server that ./test starts beside them (scripts/testfb-start),
// reached as SYSDBA; its details arrive through the VEXA_TEST_FB_* variables. It opens and
// creates databases only in its data folder.
namespace FirebirdTestServer {

bool available();
QString host();
int port();
QString user();
QString password();
QString dataFolder();
QString database(); // the test database's file, created empty (UTF8) by the start script

// A connected Connection to the server (protocol "firebird-2.5"), on the database `file`.
std::unique_ptr<Connection> connect(const QString &file = database());
void configure(Connection &connection, const QString &file = database());

} // namespace FirebirdTestServer

// Puts a session in another sql_mode for as long as it lives, then gives it its own back.
class SessionSqlMode
{
public:
    SessionSqlMode(Connection &connection, const QString &mode);
    ~SessionSqlMode();
    SessionSqlMode(const SessionSqlMode &) = delete;
    SessionSqlMode &operator=(const SessionSqlMode &) = delete;

private:
    Connection &m_connection;
    QString m_previous;
};

// Skips the test when no test server is configured, except under ./test, which sets
// VEXA_TEST_REQUIRE_SERVER: there a missing server fails instead of skipping silently.
#define REQUIRE_TEST_SERVER()                                                                      \
    do {                                                                                           \
        if (!TestServer::available()) {                                                            \
            if (qEnvironmentVariableIsSet("VEXA_TEST_REQUIRE_SERVER"))                             \
                QFAIL("the test server is not configured (VEXA_TEST_DB_* missing)");               \
            QSKIP("no test server: run ./test or source the env file of scripts/testdb-start");    \
        }                                                                                          \
    } while (false)

// The same for the PostgreSQL test server.
#define REQUIRE_POSTGRES_TEST_SERVER()                                                             \
    do {                                                                                           \
        if (!PostgresTestServer::available()) {                                                    \
            if (qEnvironmentVariableIsSet("VEXA_TEST_REQUIRE_SERVER"))                             \
                QFAIL("the PostgreSQL test server is not configured (VEXA_TEST_PG_* missing)");    \
            QSKIP("no PostgreSQL test server: run ./test or source the env file of "               \
                  "scripts/testpg-start");                                                         \
        }                                                                                          \
    } while (false)

// The same for the Firebird test server.
#define REQUIRE_FIREBIRD_TEST_SERVER()                                                             \
    do {                                                                                           \
        if (!FirebirdTestServer::available()) {                                                    \
            if (qEnvironmentVariableIsSet("VEXA_TEST_REQUIRE_SERVER"))                             \
                QFAIL("the Firebird test server is not configured (VEXA_TEST_FB_* missing)");      \
            QSKIP("no Firebird test server: run ./test or source the env file of "                 \
                  "scripts/testfb-start");                                                         \
        }                                                                                          \
    } while (false)
