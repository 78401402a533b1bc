#include "OpenTransaction.h"

#include "core/uDados.h"
#include "platform/db/Connection.h"
#include "platform/db/ServerWait.h"
#include "platform/db/SessionControl.h"

OpenTransaction &OpenTransaction::instance()
{
    static OpenTransaction watch;
    return watch;
}

OpenTransaction::OpenTransaction()
{
    afterEveryServerWait(this, [this] { check(); });
}

QString OpenTransaction::origin() const
{
    return m_origin ? m_originName : QString();
}

void OpenTransaction::noteRunFrom(QObject *page, const QString &name)
{
    m_running = page;
    m_runningName = name;
}

void OpenTransaction::renamePage(QObject *page, const QString &name)
{
    if (page && m_running == page)
        m_runningName = name;
    if (page && m_origin == page && m_originName != name) {
        m_originName = name;
        if (m_open)
            emit changed();
    }
}

void OpenTransaction::check()
{
    // The flag belongs to the thread that uses the session: here, the UI thread between waits.
    if (serverWaitDepth() > 0 || (Conexao && Conexao->inUse()))
        return;
    const bool open = Conexao && sessionInTransaction(*Conexao);
    if (open != m_open) {
        m_open = open;
        // Only the script pages run the user's statements, so the last page that ran opened
        // it.
        m_origin = open ? m_running : nullptr;
        m_originName = open && m_running ? m_runningName : QString();
        emit changed();
    }
    emit checked();
}
