// How long the window cannot repaint while the program opens its session on the server, as the
// connect from a saved connection or from the connection manager does: a 10 ms heartbeat timer
// on the UI thread measures the longest delay from the start of the connect to its end. Each
// round connects a new Connection to the test server; after a warm-up, each round prints its
// longest delay and the connect's time; the last line is "heartbeat first_connect <median in
// ms>". The goal is one frame, 16 ms.
//
// The test server answers on loopback at once. --server-delay=MS puts a slow server in
// between (support/LateServer.h): the connection reaches the test server only MS ms later, as
// over a slow network or from a busy server, and the connect waits that long for the greeting.
// --on-ui-thread opens the session on the UI thread, as before, for the figure to compare
// with.

#include "BenchSupport.h"
#include "platform/db/ServerWait.h"
#include "support/LateServer.h"
#include "support/HeldSession.h"

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <memory>

int main(int argc, char **argv)
{
    Bench::preferOffscreenPlatform();
    QApplication app(argc, argv);
    const std::optional<Bench::Server> server = Bench::serverFromEnvironment();
    if (!server)
        return 2;
    const bool onUiThread = Bench::onUiThread(argc, argv);
    int delayMs = 0;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument.startsWith(u"--server-delay="))
            delayMs = argument.section(u'=', 1).toInt();
    }
    std::unique_ptr<LateServer> late;
    Bench::Server target = *server;
    if (delayMs > 0) {
        late = std::make_unique<LateServer>(
            std::chrono::milliseconds(delayMs), server->host, server->port);
        target.host = QStringLiteral("127.0.0.1");
        target.port = late->port();
        std::printf("the server's greeting comes %d ms late\n", delayMs);
    }

    try {
        Bench::heartbeatRounds("first_connect", onUiThread, [&](QString &detail) {
            Connection connection;
            Bench::configure(connection, target);
            Bench::Heartbeat heartbeat;
            QElapsedTimer timer;
            timer.start();
            if (onUiThread)
                heldSession(connection).connect();
            else
                waitForServer(connection, [&](Session &session) { session.connect(); });
            const qint64 connectUs = timer.nsecsElapsed() / 1000;
            app.processEvents();
            detail = QStringLiteral("connect %1 ms").arg(connectUs / 1000.0, 0, 'f', 1);
            return heartbeat.longestDelayMs();
        });
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
