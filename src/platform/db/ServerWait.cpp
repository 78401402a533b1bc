#include "ServerWait.h"

#include "Connection.h"
#include "SqlError.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <exception>
#include <memory>

namespace {

// The client library and deep statement texts need more than the smallest stacks.
constexpr uint workerStackSize = 4 * 1024 * 1024;

bool onMainThread()
{
    const QCoreApplication *application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

} // namespace

void waitForServer(Connection &connection, const std::function<void()> &work)
{
    if (!onMainThread()) {
        work();
        return;
    }
    if (connection.inUse())
        throw SqlError(QStringLiteral("The connection is busy with another statement"));

    std::exception_ptr failure;
    std::unique_ptr<QThread> worker(QThread::create([&connection, &work, &failure] {
        const ClientThreadScope clientThread;
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    worker->setStackSize(workerStackSize);
    // Held from here, so that a timer firing before the worker has started sees it too.
    {
        const ConnectionUse use(connection);
        QEventLoop loop;
        QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
        worker->start();
        if (!worker->isFinished())
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        worker->wait();
    }
    if (failure)
        std::rethrow_exception(failure);
}
