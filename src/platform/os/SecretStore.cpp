#include "platform/os/SecretStore.h"

#include "platform/db/ServerWait.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>

#include <qt6keychain/keychain.h>

namespace {

// Long enough for a running secret service to answer, short enough that a connect does not
// seem to hang when none answers.
std::chrono::milliseconds jobTimeLimit { 3000 };

// Without a session bus the D-Bus libraries try to autolaunch one (dbus-launch under X11),
// which can leave a stray daemon behind or stall; with nothing to reach there is nothing to
// read or write.
bool sessionBusReachable()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtimeDir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtimeDir.isEmpty() && QFileInfo::exists(runtimeDir + QLatin1String("/bus"));
}

bool storeReachable(const QString &connectionName)
{
    return !connectionName.isEmpty() && QCoreApplication::instance() && sessionBusReachable();
}

// Starts the job and waits for its end, the time limit at most. The job deletes itself once
// it finishes; after a timeout it may still be waiting on the bus and is left to finish (and
// delete itself) on its own, since deleting a job that a backend callback still refers to is
// not safe. Our connections end with this call. `finished` sees the job only when it ended in
// time; the result is whether it did.
template<typename Job, typename Finished> bool runJob(Job *job, Finished finished)
{
    job->setAutoDelete(true);
    // Never the keychain library's own plain-text file: where no store answers, the caller
    // decides where the password goes.
    job->setInsecureFallback(false);
    bool done = false;
    bool timedOut = false;
    const QObject connections;
    QObject::connect(job, &QKeychain::Job::finished, &connections, [&](QKeychain::Job *ended) {
        finished(static_cast<Job &>(*ended));
        done = true;
    });
    QTimer::singleShot(jobTimeLimit, &connections, [&timedOut] { timedOut = true; });
    job->start();
    // The caller is in the middle of a connect or a save: it waits as a wait for the server
    // does, the windows repainting and no click or key starting anything meanwhile.
    holdInputWhile([&] { return done || timedOut; });
    return done;
}

} // namespace

void setSecretStoreTimeLimit(std::chrono::milliseconds limit)
{
    jobTimeLimit = limit;
}

QString secretStoreService(const QString &connectionType)
{
    return QStringLiteral("Vexa Admin (%1)").arg(connectionType);
}

// Never raises: every failure of the secret store reads as "no password saved".
QString savedPassword(const QString &connectionName, const QString &connectionType)
{
    if (!storeReachable(connectionName))
        return {};
    auto *job = new QKeychain::ReadPasswordJob(secretStoreService(connectionType));
    job->setKey(connectionName);
    QString password;
    runJob(job, [&](QKeychain::ReadPasswordJob &ended) {
        if (ended.error() == QKeychain::NoError)
            password = ended.textData();
    });
    return password;
}

bool storePassword(
    const QString &connectionName, const QString &connectionType, const QString &password)
{
    if (!storeReachable(connectionName))
        return false;
    auto *job = new QKeychain::WritePasswordJob(secretStoreService(connectionType));
    job->setKey(connectionName);
    job->setTextData(password);
    bool stored = false;
    runJob(job,
        [&](QKeychain::WritePasswordJob &ended) { stored = ended.error() == QKeychain::NoError; });
    return stored;
}

bool forgetPassword(const QString &connectionName, const QString &connectionType)
{
    if (!storeReachable(connectionName))
        return false;
    auto *job = new QKeychain::DeletePasswordJob(secretStoreService(connectionType));
    job->setKey(connectionName);
    bool gone = false;
    runJob(job, [&](QKeychain::DeletePasswordJob &ended) {
        gone = ended.error() == QKeychain::NoError || ended.error() == QKeychain::EntryNotFound;
    });
    return gone;
}
