// Streams a generated million-row result through Connection::openCursor and compares the
// time with the mariadb command-line client reading the same rows. Peak memory must stay
// flat: a streaming read holds one row at a time.
//
// Server details come from the VEXA_TEST_DB_* variables that scripts/testdb-start writes.

#include "platform/db/Connection.h"
#include "platform/db/SqlError.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <cstdio>

namespace {

const char *const kSql = "SELECT seq, REPEAT('x', 50), seq * 1.5 FROM seq_1_to_1000000";

// The process's peak resident set so far, in KiB.
qint64 peakRssKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

QString env(const char *name, const QString &fallback = {})
{
    return qEnvironmentVariable(name, fallback);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (!qEnvironmentVariableIsSet("VEXA_TEST_DB_HOST")) {
        std::fprintf(stderr, "VEXA_TEST_DB_* not set: run through scripts/bench\n");
        return 2;
    }
    const QString host = env("VEXA_TEST_DB_HOST");
    const QString port = env("VEXA_TEST_DB_PORT");
    const QString user = env("VEXA_TEST_DB_USER");
    const QString password = env("VEXA_TEST_DB_PASSWORD");
    const QString database = env("VEXA_TEST_DB_NAME", QStringLiteral("vexa_test"));

    Connection connection;
    connection.setProtocol(QStringLiteral("mysql-5"));
    connection.setHostName(host);
    connection.setPort(port.toInt());
    connection.setUser(user);
    connection.setPassword(password);
    connection.setDatabase(database);
    qint64 rows = 0;
    qint64 ourMs = 0;
    const qint64 peakBefore = peakRssKiB();
    try {
        connection.connect();
        QElapsedTimer timer;
        timer.start();
        auto cursor = connection.openCursor(QString::fromLatin1(kSql));
        double checksum = 0;
        while (cursor->next()) {
            ++rows;
            checksum += cursor->value(2).toDouble();
        }
        ourMs = qMax<qint64>(timer.elapsed(), 1);
        std::printf("checksum %.1f\n", checksum);
    } catch (const SqlError &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    const qint64 peakAfter = peakRssKiB();
    std::printf("streamed %lld rows in %lld ms: %.0f rows/s\n", rows, ourMs,
                rows * 1000.0 / double(ourMs));
    std::printf("peak RSS before %lld KiB, after %lld KiB, growth %lld KiB\n", peakBefore,
                peakAfter, peakAfter - peakBefore);

    QProcess client;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MYSQL_PWD"), password); // never on the command line
    client.setProcessEnvironment(environment);
    client.setStandardOutputFile(QProcess::nullDevice());
    client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clientTimer;
    clientTimer.start();
    client.start(QStringLiteral("mariadb"),
                 {QStringLiteral("--no-defaults"), QStringLiteral("-h") + host,
                  QStringLiteral("-P") + port, QStringLiteral("-u") + user, QStringLiteral("-N"),
                  QStringLiteral("-e"), QString::fromLatin1(kSql), database});
    if (!client.waitForFinished(-1) || client.exitStatus() != QProcess::NormalExit
        || client.exitCode() != 0) {
        std::fprintf(stderr, "the mariadb client failed\n");
        return 1;
    }
    const qint64 clientMs = qMax<qint64>(clientTimer.elapsed(), 1);
    std::printf("mariadb client read the same rows in %lld ms\n", clientMs);
    std::printf("ratio streaming_read %.3f\n", double(ourMs) / double(clientMs));
    return 0;
}
