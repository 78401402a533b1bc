/*
 * Switches the server's general log to a table for the object's lifetime and turns it off again on
 * destruction. queries() reads that table through the monitor session, keeping only rows of type
 * Query for the given session's thread id.
 */
#include "GeneralLog.h"

#include "platform/db/Connection.h"
#include "platform/db/SqlError.h"

GeneralLog::GeneralLog(Connection &monitor)
    : m_monitor(monitor)
{
    // Logging is switched off before the truncate, so no statement can land in the table between
    // emptying it and redirecting the output.
    m_monitor.executeDirect(QStringLiteral("SET GLOBAL general_log = 0"));
    m_monitor.executeDirect(QStringLiteral("TRUNCATE TABLE mysql.general_log"));
    m_monitor.executeDirect(QStringLiteral("SET GLOBAL log_output = 'TABLE'"));
    m_monitor.executeDirect(QStringLiteral("SET GLOBAL general_log = 1"));
}

GeneralLog::~GeneralLog()
{
    try {
        m_monitor.executeDirect(QStringLiteral("SET GLOBAL general_log = 0"));
    } catch (const SqlError &) {
        // A server already gone keeps nothing on.
    }
}

QStringList GeneralLog::queries(quint64 sessionId) const
{
    // The log's argument column holds bytes; converting it to utf8mb4 makes each statement come
    // back as text.
    const ResultSet rows = m_monitor.query(
        QStringLiteral("SELECT CONVERT(argument USING utf8mb4) FROM mysql.general_log "
                       "WHERE thread_id = %1 AND command_type = 'Query'")
            .arg(sessionId));
    QStringList result;
    for (const Row &row : rows.rows)
        result << row.first().toString();
    return result;
}
