#include "platform/os/SecretStore.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

#include <qt6keychain/keychain.h>

namespace {

// Long enough for a running secret service to answer, short enough that a connect does not
// seem to hang when none answers.
constexpr int readTimeoutMs = 3000;

// Without a session bus the D-Bus libraries try to autolaunch one (dbus-launch under X11),
// which can leave a stray daemon behind or stall; with nothing to reach there is nothing to read.
bool sessionBusReachable()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtimeDir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtimeDir.isEmpty() && QFileInfo::exists(runtimeDir + QLatin1String("/bus"));
}

} // namespace

// Never raises: every failure of the secret store reads as "no password saved".
QString savedPassword(const QString &connectionName)
{
    if (connectionName.isEmpty() || !QCoreApplication::instance() || !sessionBusReachable())
        return {};

    // The job deletes itself once it finishes. After a timeout it may still be waiting on the
    // bus: it is left to finish (and delete itself) on its own, since deleting a job that a
    // backend callback still refers to is not safe. Our connections end with the loop.
    auto *job = new QKeychain::ReadPasswordJob(QLatin1String(secretStoreService));
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(connectionName);

    QString password;
    bool done = false;
    QEventLoop loop;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job *finished) {
        if (finished->error() == QKeychain::NoError)
            password = static_cast<QKeychain::ReadPasswordJob *>(finished)->textData();
        done = true;
        loop.quit();
    });
    QTimer::singleShot(readTimeoutMs, &loop, &QEventLoop::quit);
    job->start();
    // The caller is in the middle of a connect: clicks and keys wait until the read is over.
    if (!done)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return password;
}
