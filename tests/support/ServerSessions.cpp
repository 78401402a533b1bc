/*
 * Helpers that watch and control sessions on the test server. GeneralLog turns on the server's
 * table-based general log for as long as it lives. It reads the log over a monitor connection of
 * its own, and only counts entries from the moment it started. sessionId() and killSession() find
 * and end a session. WorkerHold holds a connection from another thread until release().
 */
#include "ServerSessions.h"

#include "TestServer.h"

#include "platform/db/Connection.h"
#include "platform/db/SqlError.h"
#include "platform/db/SqlText.h"
#include "support/HeldSession.h"

#include <QtTest>

#include <chrono>
#include <future>

GeneralLog::GeneralLog()
    : m_monitor(TestServer::connect())
{
    // Both settings are global, so the statements of every session are logged until the destructor
    // turns the log off. log_output is left at TABLE.
    heldSession(*m_monitor).executeDirect(QStringLiteral("SET GLOBAL log_output = 'TABLE'"));
    heldSession(*m_monitor).executeDirect(QStringLiteral("SET GLOBAL general_log = 1"));
    // The start time comes from the server's own clock, to the microsecond, so the event_time
    // filters compare times from the same clock.
    m_since = heldSession(*m_monitor)
                  .query(QStringLiteral("SELECT NOW(6)"))
                  .rows.at(0)
                  .at(0)
                  .toString();
}

GeneralLog::~GeneralLog()
{
    // An SqlError while turning the log off is swallowed so that the destructor does not throw.
    try {
        heldSession(*m_monitor).executeDirect(QStringLiteral("SET GLOBAL general_log = 0"));
    } catch (const SqlError &) {
    }
}

QStringList GeneralLog::queries(qint64 threadId) const
{
    // CONVERT reads the logged argument as utf8mb4 text. The start time goes in as a quoted
    // literal.
    const ResultSet rows
        = heldSession(*m_monitor)
              .query(QStringLiteral(
                  "SELECT CONVERT(argument USING utf8mb4) FROM mysql.general_log "
                  "WHERE thread_id = %1 AND command_type = 'Query' AND event_time >= %2 "
                  "ORDER BY event_time")
                         .arg(threadId)
                         .arg(quoteLiteral(*m_monitor, m_since)));
    QStringList result;
    for (const Row &row : rows.rows)
        result << row.first().toString();
    return result;
}

QList<qint64> GeneralLog::sessionsThatSent(const QString &statement) const
{
    const ResultSet rows
        = heldSession(*m_monitor)
              .query(
                  QStringLiteral(
                      "SELECT DISTINCT thread_id FROM mysql.general_log WHERE command_type = "
                      "'Query' AND event_time >= %1 AND CONVERT(argument USING utf8mb4) = %2")
                      .arg(quoteLiteral(*m_monitor, m_since), quoteLiteral(*m_monitor, statement)));
    QList<qint64> sessions;
    for (const Row &row : rows.rows)
        sessions << row.first().toLongLong();
    return sessions;
}

int GeneralLog::timesSent(const QString &statement) const
{
    const ResultSet rows
        = heldSession(*m_monitor)
              .query(
                  QStringLiteral(
                      "SELECT COUNT(*) FROM mysql.general_log WHERE command_type = 'Query' "
                      "AND event_time >= %1 AND CONVERT(argument USING utf8mb4) = %2")
                      .arg(quoteLiteral(*m_monitor, m_since), quoteLiteral(*m_monitor, statement)));
    // COUNT(*) always yields one row, so row 0 exists even when the statement was never sent.
    return rows.rows.at(0).at(0).toInt();
}

qint64 sessionId(Connection &connection)
{
    return heldSession(connection)
        .query(QStringLiteral("SELECT CONNECTION_ID()"))
        .rows.at(0)
        .at(0)
        .toLongLong();
}

bool killSession(Connection &admin, qint64 session)
{
    // After KILL the process list is checked repeatedly, for up to 30000 ms, until no row has that
    // ID.
    heldSession(admin).executeDirect(QStringLiteral("KILL %1").arg(session));
    return QTest::qWaitFor(
        [&] {
            return heldSession(admin)
                       .query(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST "
                                             "WHERE ID = %1")
                                  .arg(session))
                       .rows.at(0)
                       .at(0)
                       .toLongLong()
                == 0;
        },
        30000);
}

WorkerHold::WorkerHold(Connection &connection)
{
    // The constructor waits on the future until the thread either holds the session or fails. A
    // failure is rethrown here, after the thread has been joined.
    std::promise<void> taken;
    std::future<void> held = taken.get_future();
    m_worker = std::thread([this, &connection, &taken] {
        try {
            const HeldSession held(connection);
            taken.set_value();
            // The thread checks the atomic flag every 5 ms. The HeldSession is released when the
            // loop ends and its scope closes.
            while (!m_letGo)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        } catch (...) {
            taken.set_exception(std::current_exception());
        }
    });
    try {
        held.get();
    } catch (...) {
        m_worker.join();
        throw;
    }
}

WorkerHold::~WorkerHold()
{
    release();
}

void WorkerHold::release()
{
    // The flag is set before the join so that the loop can end. The destructor calls release()
    // again; the second time the thread is no longer joinable, so the join is skipped.
    m_letGo = true;
    if (m_worker.joinable())
        m_worker.join();
}
