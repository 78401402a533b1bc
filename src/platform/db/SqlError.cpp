/*
 * Keeps the bare server text, code and SQLSTATE beside the prefixed what() text.
 */
#include "SqlError.h"

SqlError::SqlError(const QString &serverMessage, int code, const QString &sqlState)
    : std::runtime_error(("SQL Error: " + serverMessage).toStdString())
    , m_serverMessage(serverMessage)
    , m_code(code)
    , m_sqlState(sqlState)
{
}
