#pragma once

#include <QString>

#include <stdexcept>

// A failure reported by a database server or its client library. The message always
// starts with "SQL Error: " followed by the server's own text: the application's error
// handler sorts failures by that text.
class SqlError : public std::runtime_error
{
public:
    explicit SqlError(const QString &serverMessage, int code = 0, const QString &sqlState = {});

    QString message() const { return QStringLiteral("SQL Error: ") + m_serverMessage; }
    QString serverMessage() const { return m_serverMessage; }
    int code() const { return m_code; }
    QString sqlState() const { return m_sqlState; }

private:
    QString m_serverMessage;
    int m_code;
    QString m_sqlState;
};
