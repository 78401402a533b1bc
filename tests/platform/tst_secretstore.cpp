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

// Set in the process that this test starts of itself to try the store where none answers:
// the D-Bus libraries keep the first session bus they reach, so the bus-less cases need a
// process that has never seen the keyring's bus.
constexpr char withoutServiceMarker[] = "VEXA_SECRETSTORE_WITHOUT_SERVICE";

const QString mysqlLabel = QStringLiteral("MySQL 5.x / MariaDB 5.x");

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

// What the Secret Service itself holds for an entry, asked with its own command-line tool,
// so a password the keychain library kept anywhere else does not count.
QString keyringHolds(const QString &name, const QString &type)
{
    QProcess lookup;
    lookup.start(QStringLiteral("secret-tool"),
        { QStringLiteral("lookup"), QStringLiteral("server"), secretStoreService(type),
            QStringLiteral("user"), name });
    if (!lookup.waitForFinished(10000))
        return QStringLiteral("<secret-tool did not answer>");
    return QString::fromUtf8(lookup.readAllStandardOutput());
}

} // namespace

// Saved passwords in the desktop's secret store: kept and found again by connection name and
// type in a real Secret Service (a throwaway GNOME keyring that scripts/with-secret-service
// starts), and, where no secret service answers (CI, a bare X server, a desktop without a
// keyring, a keyring that hangs), nothing is kept, nothing is found and nothing waits long.
class TestSecretStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void passwordsAreKeptByNameAndType_data();
    void passwordsAreKeptByNameAndType();
    void forgettingOneTypeKeepsTheOther();
    void withoutSecretServiceNothingIsKept();

    // Run only in the process withoutSecretServiceNothingIsKept starts.
    void storeWithoutSecretServiceFailsPromptly_data();
    void storeWithoutSecretServiceFailsPromptly();

private:
    bool withoutServiceProcess() const { return qEnvironmentVariableIsSet(withoutServiceMarker); }
    void requireSecretService();
    bool startPrivateBus();

    QTemporaryDir scratch;
    std::unique_ptr<QProcess> bus;
    SilentService silent;
};

void TestSecretStore::initTestCase()
{
    QVERIFY(scratch.isValid());
    if (!withoutServiceProcess())
        return;
    // Nothing of the desktop this test happens to run in may answer.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("XDG_RUNTIME_DIR", scratch.path().toLocal8Bit());
    // A desktop whose keyring is reached over the bus; elsewhere the keychain library may give
    // up before it calls anybody, and the rows below would not be tried.
    qputenv("XDG_CURRENT_DESKTOP", "KDE");
    qputenv("KDE_SESSION_VERSION", "5");
    // Nothing here ever answers, so every call waits out its limit: a shorter one keeps the
    // rows quick, and that the wait ends at all is what they check. It still leaves a loaded
    // machine (or a sanitizer build) the time to route the call to the silent service.
    setSecretStoreTimeLimit(std::chrono::milliseconds(1000));
}

void TestSecretStore::cleanupTestCase()
{
    QDBusConnection::disconnectFromBus(QStringLiteral("silent-secret-service"));
    if (bus) {
        bus->kill();
        bus->waitForFinished();
    }
}

void TestSecretStore::requireSecretService()
{
    if (withoutServiceProcess())
        QSKIP("this process has no secret service");
    if (!qEnvironmentVariableIsSet("VEXA_TEST_SECRET_SERVICE")) {
        // Never the keyring of the desktop this happens to run in.
        QSKIP("run under scripts/with-secret-service (the test command does)");
    }
}

void TestSecretStore::passwordsAreKeptByNameAndType_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");

    QTest::newRow("plain") << QStringLiteral("orders on db1") << QStringLiteral("s3cret");
    QTest::newRow("accents and symbols")
        << QStringLiteral("Produção (東京)") << QStringLiteral("pässwörd 🔑 'quoted' \"x\"");
    QTest::newRow("spaces kept") << QStringLiteral("  padded  ") << QStringLiteral("  two  ");
}

void TestSecretStore::passwordsAreKeptByNameAndType()
{
    requireSecretService();
    QFETCH(QString, name);
    QFETCH(QString, password);

    QVERIFY(storePassword(name, mysqlLabel, password));
    QCOMPARE(keyringHolds(name, mysqlLabel), password);
    QCOMPARE(savedPassword(name, mysqlLabel), password);
    // Another type or another name is another connection.
    QVERIFY(savedPassword(name, QStringLiteral("MySQL 4.1")).isEmpty());
    QVERIFY(savedPassword(name + u'x', mysqlLabel).isEmpty());

    // A second store replaces the first.
    QVERIFY(storePassword(name, mysqlLabel, QStringLiteral("changed")));
    QCOMPARE(savedPassword(name, mysqlLabel), QStringLiteral("changed"));

    QVERIFY(forgetPassword(name, mysqlLabel));
    QVERIFY(savedPassword(name, mysqlLabel).isEmpty());
    QVERIFY(keyringHolds(name, mysqlLabel).isEmpty());
    // Forgetting what is not there is no failure: the store answered.
    QVERIFY(forgetPassword(name, mysqlLabel));
}

void TestSecretStore::forgettingOneTypeKeepsTheOther()
{
    requireSecretService();
    const QString name = QStringLiteral("twin");
    QVERIFY(storePassword(name, mysqlLabel, QStringLiteral("five")));
    QVERIFY(storePassword(name, QStringLiteral("MySQL 4.1"), QStringLiteral("four")));
    QVERIFY(forgetPassword(name, QStringLiteral("MySQL 4.1")));
    QCOMPARE(savedPassword(name, mysqlLabel), QStringLiteral("five"));
    QVERIFY(forgetPassword(name, mysqlLabel));
    // A connection without a name has no entry of its own.
    QVERIFY(!storePassword(QString(), mysqlLabel, QStringLiteral("x")));
    QVERIFY(savedPassword(QString(), mysqlLabel).isEmpty());
}

void TestSecretStore::withoutSecretServiceNothingIsKept()
{
    if (withoutServiceProcess())
        QSKIP("runs in the parent process");
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(withoutServiceMarker), QStringLiteral("1"));
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
        { QStringLiteral("storeWithoutSecretServiceFailsPromptly") });
    QVERIFY(child.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    QVERIFY2(
        child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, qPrintable(output));
    QVERIFY2(!output.contains(u"SKIP"), qPrintable(output));
}

void TestSecretStore::storeWithoutSecretServiceFailsPromptly_data()
{
    if (!withoutServiceProcess())
        QSKIP("runs in a process of its own, started by withoutSecretServiceNothingIsKept");
    QTest::addColumn<bool>("withBus");
    QTest::addColumn<bool>("silentService");
    // The first row must stay first: the D-Bus libraries keep the first session bus they reach.
    QTest::newRow("no session bus") << false << false;
    QTest::newRow("session bus without a secret service") << true << false;
    QTest::newRow("secret service that never answers") << true << true;
}

void TestSecretStore::storeWithoutSecretServiceFailsPromptly()
{
    QFETCH(bool, withBus);
    QFETCH(bool, silentService);
    if (withBus && !bus && !startPrivateBus())
        QFAIL("dbus-daemon could not be started here");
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

    const QString name = QStringLiteral("Sandbox (local MariaDB)");
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!storePassword(name, mysqlLabel, QStringLiteral("s3cret")));
    QVERIFY(savedPassword(name, mysqlLabel).isEmpty());
    QVERIFY(!forgetPassword(name, mysqlLabel));
    const qint64 elapsed = clock.elapsed();

    if (silentService)
        QVERIFY2(silent.calls > 0, "the calls never reached the secret service");
    // Far above the three calls' own time limits: this only catches a call that waits for ever.
    QVERIFY2(elapsed < 30000, qPrintable(QStringLiteral("took %1 ms").arg(elapsed)));
    qInfo("store, read and forget took %lld ms", elapsed);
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

QTEST_GUILESS_MAIN(TestSecretStore)
#include "tst_secretstore.moc"
