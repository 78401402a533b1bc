#pragma once

#include <QString>

// Work on a Firebird server that goes around an open Connection: creating a database with the
// client library's create call, and asking the service manager for the server's version.
// Both throw SqlError with the server's message.

struct FirebirdNewDatabase
{
    QString host; // blank: the local transport
    int port = 0; // 0: the default port
    QString user;
    QString password;
    QString file; // the database's path and file name on the server
    QString characterSet; // the database's default character set; empty for none
    int dialect = 3;
    int pageSize = 0; // 0: the server's default
};

void createFirebirdDatabase(const FirebirdNewDatabase &database);

// The service manager's server version text (for example "LI-V3.0.11.33637 Firebird 3.0").
QString firebirdServerVersion(
    const QString &host, int port, const QString &user, const QString &password);
