#pragma once

#include <QString>
#include <QStringList>

class Connection;

// The test server's general log, on for the helper's lifetime and written to a table (emptied
// first), so that a test can prove what one session sent and what it did not. `monitor` is a
// session of its own that reads the log.
class GeneralLog
{
public:
    explicit GeneralLog(Connection &monitor);
    ~GeneralLog();
    GeneralLog(const GeneralLog &) = delete;
    GeneralLog &operator=(const GeneralLog &) = delete;

    // The statements session `sessionId` sent, in the order the server received them.
    QStringList queries(quint64 sessionId) const;

private:
    Connection &m_monitor;
};
