/*
 * Rebuilds the bookshop sample on the test server. It drops the database, runs the sample script
 * one statement at a time over a server connection, and adds two tables. It then returns a new
 * connection opened on that database.
 */
#include "SampleDatabase.h"

#include "SourceTree.h"
#include "TestServer.h"

#include "platform/db/Connection.h"
#include "platform/db/ScriptProcessor.h"
#include "support/HeldSession.h"

#include <QRegularExpression>

namespace SampleDatabase {

QString name()
{
    return QStringLiteral("bookshop");
}

std::unique_ptr<Connection> load()
{
    auto connection = TestServer::connect();
    // Dropping first means every load starts from nothing, whatever an earlier test left behind.
    heldSession(*connection).executeDirect(QStringLiteral("DROP DATABASE IF EXISTS bookshop"));
    ScriptProcessor script(connection.get());
    script.setScriptFile(sourceTreeFile(QStringLiteral("resources/sample/sample.sql")));
    script.parse();
    // The sample's accounts are server-wide and would outlive the database: other tests
    // list the server's accounts.
    static const QRegularExpression account(QStringLiteral("^\\s*(CREATE\\s+USER|GRANT)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    for (const ScriptStatement &statement : script.statements()) {
        if (!account.match(statement.text).hasMatch())
            heldSession(*connection).executeDirect(statement.text);
    }
    // The database name is written out, so the tables land in bookshop whatever this connection's
    // current database is. The backquotes let a name that starts with digits through.
    heldSession(*connection)
        .executeDirect(QStringLiteral(
            "CREATE TABLE bookshop.Clientes (Id INT PRIMARY KEY, Nome VARCHAR(60) NOT NULL)"));
    heldSession(*connection)
        .executeDirect(QStringLiteral("CREATE TABLE bookshop.`2024_sales` (Id INT PRIMARY KEY, "
                                      "Cliente_Id INT NOT NULL, Amount DECIMAL(8,2) NOT NULL)"));
    // A second connection is opened with bookshop as its database. The first connection is freed
    // when the function returns.
    return TestServer::connect(name());
}

} // namespace SampleDatabase
