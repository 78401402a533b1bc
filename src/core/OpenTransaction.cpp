#include "OpenTransaction.h"

#include "core/uDados.h"
#include "platform/db/Connection.h"
#include "platform/db/ServerWait.h"
#include "platform/db/SessionControl.h"

#include <QTimer>

OpenTransaction &OpenTransaction::instance()
{
    static OpenTransaction watch;
    return watch;
}

OpenTransaction::OpenTransaction()
{
    afterEveryServerWait(this, [this] { check(); });
    // The server says nothing when it ends an idle session: its end is read from the socket
    // (nothing is sent) now and then, only while a transaction shows open.
    m_sessionWatch = new QTimer(this);
    m_sessionWatch->setInterval(1000);
    connect(m_sessionWatch, &QTimer::timeout, this, [this] { watchSession(); });
}

void OpenTransaction::watchSession()
{
    if (!m_open || serverWaitDepth() > 0 || !Conexao || Conexao->inUse())
        return;
    Conexao->noticeEnd();
    if (!Conexao->isConnected())
        check();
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

void OpenTransaction::pageClosed(QObject *page)
{
    if (!page)
        return;
    if (m_running == page) {
        m_running = nullptr;
        m_runningName.clear();
    }
    if (m_origin == page) {
        m_origin = nullptr;
        m_originName.clear();
        if (m_open)
            emit changed();
    }
}

void OpenTransaction::check()
{
    // The flag belongs to the thread that uses the session: here, the UI thread between waits.
    if (serverWaitDepth() > 0 || (Conexao && Conexao->inUse()))
        return;
    // A session the server ended while idle is seen so before its flag is read.
    if (Conexao)
        Conexao->noticeEnd();
    const bool open = Conexao && sessionInTransaction(*Conexao);
    if (open)
        m_sessionWatch->start();
    else
        m_sessionWatch->stop();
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
