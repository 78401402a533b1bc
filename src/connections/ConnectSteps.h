#pragma once

#include <QString>

class Connection;

// The steps every connect to a server shares, whether it starts from a saved row of the
// main window's list or from the connection manager's fields.

// What a connect takes from a saved connection; every value as stored or typed.
struct ConnectParameters
{
    QString label; // the connection type ("tipo")
    QString host;
    QString port; // decimal text; anything else, 0 or empty gives no port
    QString user;
    QString password;
    QString charset; // blank: the connection's client character set is left alone
    QString database; // blank: the label's default database
};

// The password of a saved connection: where a secret store answers, the password lives there
// under the connection's name and type; the row's own column (`column`) holds it only where
// none did when it was saved, so the column counts only when the store gives nothing at all.
QString savedConnectionPassword(const QString &name, const QString &type, const QString &column);

// Fills a connection for a connect: protocol by the label (a label the program does not know
// leaves the protocol as it was), isolation read committed, the port when it is a non-zero
// number, the client character set when not blank, host, user, password, and the database or
// the label's default one when it is blank. Returns the engine family; empty for an unknown
// label.
QString applyConnectParameters(Connection &connection, const ConnectParameters &parameters);

// What follows a successful connect of `Conexao`: `Conectado` becomes true, the family's
// session statements run through the statement runner (a statement the account may not run
// is reported by the runner's own box and does not stop the connect), the shared queries and
// the script processor are attached to `Conexao`, the processor gets the family's delimiter
// rule and the queries are closed.
void startServerSession(const QString &family);

// The client character set a saved connection's "charset" text asks for: blank for "default"
// (the server's own choice, which the client library does not take as a name), else the
// text as saved.
QString clientCharsetOf(const QString &saved);

// `ConexaoAuxiliar` for as long as one test, one database list or one create-database dialog
// needs it: created empty, freed at the end of the scope.
struct AuxiliaryConnection
{
    AuxiliaryConnection();
    ~AuxiliaryConnection();
    AuxiliaryConnection(const AuxiliaryConnection &) = delete;
    AuxiliaryConnection &operator=(const AuxiliaryConnection &) = delete;
};
