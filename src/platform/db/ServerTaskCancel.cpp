// The part of a server task that reaches the server beside its session. Apart from the rest
// (ServerTask.cpp), so that a program that only waits (the dump tool) links no session control.

#include "ServerTask.h"

#include "SessionControl.h"

#include <QScopeGuard>

bool ServerTask::statement(const std::function<void()> &send)
{
    // Stored before the stop is read, as cancel() asks the stop before it reads the id: either
    // the cancel finds this statement's session, or the statement is not sent.
    m_sessionId.store(serverSessionId(m_connection));
    const auto sent = qScopeGuard([this] { m_sessionId.store(0); });
    if (stopRequested())
        return false;
    send();
    return true;
}

bool ServerTask::cancel()
{
    m_stopAsked.store(true);
    const quint64 session = m_sessionId.load();
    if (session == 0)
        return false;
    // The session's settings are only read here; the body, which uses the session, does not
    // change them.
    return cancelRunningStatement(m_connection, session);
}
