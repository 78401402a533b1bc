/*
 * Runs the UI thread's event loop in the middle of its own work, each call on a LongStep that
 * holds a ServerWaitScope for its lifetime. Off the UI thread, every call returns at once.
 */
#include "LongStep.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

bool onUiThread()
{
    const QCoreApplication *application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

} // namespace

LongStep::LongStep() = default;

void LongStep::repaintNow()
{
    if (onUiThread())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void LongStep::waitUntil(const std::function<bool()> &done)
{
    if (!onUiThread())
        return;
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void LongStep::showPainted(QWidget &window)
{
    window.show();
    // The timer's expiry is itself an event that wakes waitUntil, so the wait ends after 500 ms
    // even if no expose ever arrives.
    QTimer giveUp;
    giveUp.setSingleShot(true);
    giveUp.start(500);
    waitUntil([&window, &giveUp] {
        return !giveUp.isActive() || (window.windowHandle() && window.windowHandle()->isExposed());
    });
    repaintNow();
    window.repaint();
}

void repaintNow()
{
    LongStep step;
    step.repaintNow();
}
