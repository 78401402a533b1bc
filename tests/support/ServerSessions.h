#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <thread>

class Connection;

// The server's general log, kept in its table (mysql.general_log) for as long as this lives:
// what each session sent. It reads the log over a session of its own to the test server.
class GeneralLog
{
public:
    GeneralLog();
    ~GeneralLog();
    GeneralLog(const GeneralLog &) = delete;
    GeneralLog &operator=(const GeneralLog &) = delete;

    // The statements the session `threadId` (its CONNECTION_ID()) sent while the log was on,
    // in the order the server received them.
    QStringList queries(qint64 threadId) const;
    // The sessions that sent `statement`, as sent, while the log was on.
    QList<qint64> sessionsThatSent(const QString &statement) const;
    // How many times any session sent `statement`, as sent, while the log was on.
    int timesSent(const QString &statement) const;

private:
    std::unique_ptr<Connection> m_monitor;
    QString m_since; // the server's clock when the log went on
};

// The session id (CONNECTION_ID()) of `connection`'s current session.
qint64 sessionId(Connection &connection);
// Ends `session` from `admin`'s session (KILL) and waits until the server's process list no
// longer shows it; false when it still does after a long while.
[[nodiscard]] bool killSession(Connection &admin, qint64 session);

// Holds a connection on a thread of its own, as a script run's worker holds the shared session
// without a wait of the UI thread: from its construction, which returns once the hold is
// taken, until release() or its end.
class WorkerHold
{
public:
    explicit WorkerHold(Connection &connection);
    ~WorkerHold();
    WorkerHold(const WorkerHold &) = delete;
    WorkerHold &operator=(const WorkerHold &) = delete;

    void release();

private:
    std::atomic<bool> m_letGo = false;
    std::thread m_worker;
};
