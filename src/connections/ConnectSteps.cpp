/*
 * Prepares and opens a server session. applyConnectParameters fills a Connection from saved or
 * typed values and returns the engine family. Once Conexao is connected, startServerSession uses
 * that family for the session statements and the delimiter rule. A saved password is looked up in
 * the secret store first, then in the session-only store under the same name and type, and only
 * then in the row's column.
 */
#include "ConnectSteps.h"

#include "ConnectionTypes.h"
#include "SavedConnections.h"

#include "core/uDBUtils.h"
#include "core/uDados.h"

#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/ScriptProcessor.h"
#include "platform/os/SecretStore.h"

QString savedConnectionPassword(const QString &name, const QString &type, const QString &column)
{
    const QString stored = savedPassword(name, type);
    if (!stored.isEmpty())
        return stored;
    const QString kept = sessionOnlyPassword({ name, type });
    return kept.isEmpty() ? column : kept;
}

QString clientCharsetOf(const QString &saved)
{
    // "Default" counts in any letter case and with surrounding blanks; any other text comes back
    // as saved, untrimmed.
    return saved.trimmed().compare(u"default", Qt::CaseInsensitive) == 0 ? QString() : saved;
}

AuxiliaryConnection::AuxiliaryConnection()
{
    ConexaoAuxiliar = std::make_unique<Connection>();
}

AuxiliaryConnection::~AuxiliaryConnection()
{
    // Freeing the connection here leaves ConexaoAuxiliar null once the scope ends.
    ConexaoAuxiliar.reset();
}

QString applyConnectParameters(Connection &connection, const ConnectParameters &parameters)
{
    QString family;
    if (const ConnectionType *type = connectionTypeByLabel(parameters.label)) {
        connection.setProtocol(QString::fromUtf16(type->protocol));
        family = QString::fromUtf16(type->family);
    }
    connection.setIsolation(Connection::Isolation::ReadCommitted);
    bool isNumber = false;
    const int port = parameters.port.toInt(&isNumber);
    // "3306" sets port 3306; "0", "" or "abc" leave the connection's port as it was.
    if (isNumber && port != 0)
        connection.setPort(port);
    if (const QString charset = clientCharsetOf(parameters.charset); !charset.trimmed().isEmpty())
        connection.setClientCharset(charset);
    connection.setHostName(parameters.host);
    connection.setUser(parameters.user);
    connection.setPassword(parameters.password);
    const QString fallback = defaultDatabaseFor(parameters.label);
    // A blank database whose label has no default keeps the text as given, blanks included.
    connection.setDatabase(parameters.database.trimmed().isEmpty() && !fallback.isEmpty()
            ? fallback
            : parameters.database);
    return family;
}

void startServerSession(const QString &family)
{
    Conectado = true;
    const FamilySettings settings = familySettings(family);
    // The statement runner wraps the text by the family of Conexao itself, so the callers'
    // TipoBanco, set only once the connect has gone through, plays no part.
    if (!settings.sessionStatements.isEmpty())
        ExecutaSQLThread(settings.sessionStatements, false);
    qrAuxiliar->setConnection(Conexao.get());
    qrMetadados->setConnection(Conexao.get());
    ProcessadorScript->setConnection(Conexao.get());
    if (settings.delimiterType)
        ProcessadorScript->setDelimiterType(*settings.delimiterType);
    // Both shared queries start closed on the new connection, whatever state they were in before.
    qrMetadados->close();
    qrAuxiliar->close();
}
