#include "QBEZEOS.h"

#include "core/DataUtils.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/SqlText.h"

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
    const ResultSet result = m_connection->query(
        QStringLiteral("SELECT * FROM ") + name + QStringLiteral(" WHERE 1=0"));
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
