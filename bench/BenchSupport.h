#pragma once

// What the benchmarks share: the test server that scripts/bench starts, the process's peak
// memory, and the mariadb command-line client they are measured against. Header-only, as
// each benchmark is an executable of its own.

#include "platform/db/Connection.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <optional>

namespace Bench {

// The test server, as the VEXA_TEST_DB_* variables that scripts/testdb-start writes give it.
struct Server
{
    QString host;
    int port = 0;
    QString user;
    QString password;
    QString database; // the test database
};

// The test server's details, or nullopt (after saying how to get them) when none is set.
inline std::optional<Server> serverFromEnvironment()
{
    if (!qEnvironmentVariableIsSet("VEXA_TEST_DB_HOST")) {
        std::fprintf(stderr, "VEXA_TEST_DB_* not set: run through scripts/bench\n");
        return std::nullopt;
    }
    Server server;
    server.host = qEnvironmentVariable("VEXA_TEST_DB_HOST");
    server.port = qEnvironmentVariableIntValue("VEXA_TEST_DB_PORT");
    server.user = qEnvironmentVariable("VEXA_TEST_DB_USER");
    server.password = qEnvironmentVariable("VEXA_TEST_DB_PASSWORD");
    server.database = qEnvironmentVariable("VEXA_TEST_DB_NAME", QStringLiteral("vexa_test"));
    return server;
}

// For a benchmark that opens windows, before its QApplication: the offscreen platform unless
// the caller chose one.
inline void preferOffscreenPlatform()
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// Sets a Connection's settings to the server's without connecting; on the test database
// unless another one is named.
inline void configure(Connection &connection, const Server &server, const QString &database = {})
{
    connection.setProtocol(QStringLiteral("mysql-5"));
    connection.setHostName(server.host);
    connection.setPort(server.port);
    connection.setUser(server.user);
    connection.setPassword(server.password);
    connection.setDatabase(database.isEmpty() ? server.database : database);
}

// The process's peak resident set so far, in KiB; -1 when the kernel does not say.
inline qint64 peakRssKiB()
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

// Runs the mariadb command-line client on the server with the given arguments after its
// connection options, its output thrown away and, when a file is named, its input read from
// that file. Returns the wall time in nanoseconds, or -1 when the client failed (its own
// messages go to our stderr).
inline qint64 timeClient(
    const Server &server, const QStringList &arguments, const QString &inputFile = {})
{
    QProcess client;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The password goes through the environment: on the command line any user could read it.
    environment.insert(QStringLiteral("MYSQL_PWD"), server.password);
    client.setProcessEnvironment(environment);
    if (!inputFile.isEmpty())
        client.setStandardInputFile(inputFile);
    client.setStandardOutputFile(QProcess::nullDevice());
    client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QStringList connectionOptions = { QStringLiteral("--no-defaults"),
        QStringLiteral("-h") + server.host, QStringLiteral("-P") + QString::number(server.port),
        QStringLiteral("-u") + server.user };
    QElapsedTimer timer;
    timer.start();
    client.start(QStringLiteral("mariadb"), connectionOptions + arguments);
    if (!client.waitForFinished(-1) || client.exitStatus() != QProcess::NormalExit
        || client.exitCode() != 0) {
        std::fprintf(stderr, "the mariadb client failed\n");
        return -1;
    }
    return timer.nsecsElapsed();
}

// The client's wall time over the arguments in whole milliseconds, at least 1 so that a ratio
// can divide by it; -1 when the client failed.
inline qint64 timeClientMs(
    const Server &server, const QStringList &arguments, const QString &inputFile = {})
{
    const qint64 ns = timeClient(server, arguments, inputFile);
    return ns < 0 ? -1 : qMax<qint64>(ns / 1000000, 1);
}

} // namespace Bench
