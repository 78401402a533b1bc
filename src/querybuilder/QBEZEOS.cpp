#include "QBEZEOS.h"

#include "core/DataUtils.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/ServerWait.h"
#include "platform/db/SessionControl.h"
#include "platform/db/SqlText.h"

#include <QScopeGuard>

#include <exception>

TOQBEngineZEOS::TOQBEngineZEOS(QObject *parent)
    : TOQBEngine(parent)
    , m_resultQuery(new Query(nullptr, this))
{
    m_resultQuery->setObjectName(QStringLiteral("ResultQuery"));
}

TOQBEngineZEOS::~TOQBEngineZEOS() = default;

void TOQBEngineZEOS::setConnection(Connection *connection)
{
    m_connection = connection;
    m_resultQuery->close();
    m_resultQuery->setConnection(connection);
}

void TOQBEngineZEOS::AssignResultSQL(const QString &sql)
{
    m_resultQuery->setSql(sql);
}

void TOQBEngineZEOS::LoadTableNames()
{
    TableNames.clear();
    CarregaTabelasVisoes(TableNames);
}

// Unlike the program's column lists, a failure here reaches the caller, which shows it.
void TOQBEngineZEOS::LoadFieldNames(const QString &table)
{
    FieldNames.clear();
    if (!m_connection)
        return;
    // The table of the database the main window shows, whatever a script page made current.
    const QString family = m_connection->engineFamily();
    const QString name = family == u"mysql" ? quoteQualifiedName(m_connection->database(), table)
                                            : quoteIdentifier(table, family);
    const QString select = QStringLiteral("SELECT * FROM ") + name + QStringLiteral(" WHERE 1=0");
    Connection &connection = *m_connection;
    const ResultSet result
        = waitForResult(connection, [&select](Session &session) { return session.query(select); });
    for (const ColumnInfo &column : result.columns)
        FieldNames << column.name;
    FieldNames.insert(0, QStringLiteral("*"));
}

void TOQBEngineZEOS::ClearResultSQL()
{
    m_resultQuery->setSql(QString());
}

Dataset *TOQBEngineZEOS::GetResultDataSet()
{
    return m_resultQuery;
}

void TOQBEngineZEOS::OpenResult()
{
    // The statement names its tables as the user sees them in the list: those of the database
    // the main window shows. A script page may have made another one current on the session;
    // the shown one is current while the statement runs, and the session's own comes back.
    QString movedFrom;
    quint64 movedSession = 0;
    if (m_connection && m_connection->engineFamily() == u"mysql"
        && !m_connection->database().isEmpty()) {
        Connection &connection = *m_connection;
        waitForServer(connection, [&connection, &movedFrom, &movedSession](Session &session) {
            const QString current = session.currentDatabase();
            if (current != connection.database()) {
                session.executeDirect(QStringLiteral("USE ")
                    + quoteIdentifier(connection.database(), QStringLiteral("mysql")));
                movedFrom = current;
                movedSession = serverSessionId(connection);
            }
        });
    }
    const auto restore = qScopeGuard([this, &movedFrom, movedSession] {
        if (movedFrom.isEmpty())
            return;
        try {
            const QString use
                = QStringLiteral("USE ") + quoteIdentifier(movedFrom, QStringLiteral("mysql"));
            Connection &connection = *m_connection;
            waitForServer(connection, [&connection, &use, movedSession](Session &session) {
                // Only the session that was moved goes back: one the server ended meanwhile
                // (whether or not the statement renewed it) starts on the shown database, and
                // never had the other.
                const KeepSession keepSession(connection);
                session.renewIfEnded();
                if (serverSessionId(connection) == movedSession)
                    session.executeDirect(use);
            });
        } catch (const std::exception &) {
            // The session was lost meanwhile: nothing to put back.
        }
    });
    m_resultQuery->open();
}

void TOQBEngineZEOS::CloseResult()
{
    m_resultQuery->close();
}

QString TOQBEngineZEOS::engineFamily() const
{
    return m_connection ? m_connection->engineFamily() : TOQBEngine::engineFamily();
}
