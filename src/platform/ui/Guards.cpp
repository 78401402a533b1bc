#include "Guards.h"

#include <QGuiApplication>
#include <QThread>

WaitCursor::WaitCursor()
{
    // Code that runs without a screen (command-line tests of the logic) has no cursor.
    m_active = qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
    if (!m_active)
        return;
    Q_ASSERT_X(QThread::currentThread() == qApp->thread(), "WaitCursor",
        "the cursor belongs to the UI thread");
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor()
{
    restore();
}

void WaitCursor::restore()
{
    if (!m_active)
        return;
    m_active = false;
    QGuiApplication::restoreOverrideCursor();
}
