#pragma once

#include "core/uDados.h"
#include "platform/db/Connection.h"
#include "platform/db/ServerWait.h"

// The calls the shared session (Conexao) got on the main thread without a wait since mark():
// the program's roads send everything through waitForServer, so a test that drives them marks
// once its fixture is set up and checks in cleanup() that none slipped past. A session
// replaced meanwhile (a connect makes a new one) counts from its start; nothing counts before
// mark().
class MainThreadCalls
{
public:
    void mark()
    {
        m_marked = true;
        m_session = Conexao.get();
        m_count = Conexao ? mainThreadCalls(*Conexao) : 0;
    }

    quint64 since() const
    {
        if (!m_marked || !Conexao)
            return 0;
        const quint64 now = mainThreadCalls(*Conexao);
        return Conexao.get() == m_session && now >= m_count ? now - m_count : now;
    }

private:
    bool m_marked = false;
    const Connection *m_session = nullptr;
    quint64 m_count = 0;
};

// The test's own statements on Conexao (what a script page or another client would have
// done), sent as the program sends its own, through a wait, so that they count as none of
// the calls above.
inline ResultSet sessionQuery(const QString &sql)
{
    return waitForResult(*Conexao, [&sql](Session &session) { return session.query(sql); });
}

inline qint64 sessionExecute(const QString &sql)
{
    return waitForResult(*Conexao, [&sql](Session &session) { return session.executeDirect(sql); });
}
