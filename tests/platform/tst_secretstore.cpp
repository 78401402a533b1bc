#include "platform/os/SecretStore.h"

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Takes every call and never answers, like a keyring daemon stuck behind an unlock prompt.
class SilentService : public QDBusVirtualObject
{
public:
    QString introspect(const QString &) const override { return {}; }
    bool handleMessage(const QDBusMessage &, const QDBusConnection &) override
    {
        ++calls;
        return true;
    }
    int calls = 0;
};

} // namespace

// Reading a saved password must never hold up a connect: where no secret service answers
// (CI, a bare X server, a desktop without a keyring, a keyring that hangs) the read comes back
// empty, and soon.
class TestSecretStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void readWithoutSecretServiceReturnsEmptyPromptly_data();
    void readWithoutSecretServiceReturnsEmptyPromptly();

private:
    bool startPrivateBus();

    QTemporaryDir scratch;
    std::unique_ptr<QProcess> bus;
    SilentService silent;
};

void TestSecretStore::initTestCase()
{
    QVERIFY(scratch.isValid());
    // Nothing of the desktop this test happens to run in may answer.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("XDG_RUNTIME_DIR", scratch.path().toLocal8Bit());
    // A desktop whose keyring is reached over the bus; elsewhere the keychain library may give
    // up before it calls anybody, and the rows below would not be tried.
    qputenv("XDG_CURRENT_DESKTOP", "KDE");
    qputenv("KDE_SESSION_VERSION", "5");
}

void TestSecretStore::cleanupTestCase()
{
    QDBusConnection::disconnectFromBus(QStringLiteral("silent-secret-service"));
    if (bus) {
        bus->kill();
        bus->waitForFinished();
    }
}

// A session bus of our own with nobody on it, so no secret service can be reached or
// activated through it.
bool TestSecretStore::startPrivateBus()
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty())
        return false;
    const QString config = scratch.filePath(QStringLiteral("bus.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(
        "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
        " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
        "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>\n"
        "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
        "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
    file.close();

    bus = std::make_unique<QProcess>();
    bus->start(daemon,
        { QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
            QStringLiteral("--print-address=1") });
    if (!bus->waitForStarted() || !bus->waitForReadyRead(10000))
        return false;
    const QByteArray address = bus->readLine().trimmed();
    if (address.isEmpty())
        return false;
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    return true;
}

void TestSecretStore::readWithoutSecretServiceReturnsEmptyPromptly_data()
{
    QTest::addColumn<bool>("withBus");
    QTest::addColumn<bool>("silentService");
    // The first row must stay first: the D-Bus libraries keep the first session bus they reach.
    QTest::newRow("no session bus") << false << false;
    QTest::newRow("session bus without a secret service") << true << false;
    QTest::newRow("secret service that never answers") << true << true;
}

void TestSecretStore::readWithoutSecretServiceReturnsEmptyPromptly()
{
    QFETCH(bool, withBus);
    QFETCH(bool, silentService);
    if (withBus && !bus && !startPrivateBus())
        QSKIP("dbus-daemon could not be started here");
    if (silentService) {
        // Every name a keyring backend may call, owned by a connection of ours that swallows
        // the calls.
        auto service
            = QDBusConnection::connectToBus(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"),
                QStringLiteral("silent-secret-service"));
        QVERIFY(service.isConnected());
        for (const char *name : { "org.freedesktop.secrets", "org.kde.kwalletd5",
                 "org.kde.kwalletd6", "org.kde.kwalletd" })
            QVERIFY(service.registerService(QLatin1String(name)));
        QVERIFY(
            service.registerVirtualObject(QStringLiteral("/"), &silent, QDBusConnection::SubPath));
    }

    QElapsedTimer clock;
    clock.start();
    const QString password = savedPassword(QStringLiteral("Sandbox (local MariaDB)"));
    const qint64 elapsed = clock.elapsed();

    QVERIFY(password.isEmpty());
    if (silentService)
        QVERIFY2(silent.calls > 0, "the read never reached the secret service");
    // Far above the read's own time limit: this only catches a read that waits for ever.
    QVERIFY2(elapsed < 15000, qPrintable(QStringLiteral("took %1 ms").arg(elapsed)));
    qInfo("read took %lld ms", elapsed);
}

QTEST_GUILESS_MAIN(TestSecretStore)
#include "tst_secretstore.moc"
