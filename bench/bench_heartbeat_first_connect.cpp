// How long the window cannot repaint while the program opens its session on the server, as the
// connect from a saved connection or from the connection manager does: a 10 ms heartbeat timer
// on the UI thread measures the longest delay from the start of the connect to its end. Each
// round connects a new Connection to the test server; after a warm-up, each round prints its
// longest delay and the connect's time; the last line is "heartbeat first_connect <median in
// ms>". The goal is 100 ms.
//
// The test server answers on loopback at once, so the figures show what the connect costs the
// window on a near server; a far or busy server adds its own wait to the figure of
// --on-ui-thread, which opens the session on the UI thread as before, and not to the other.

#include "BenchSupport.h"
#include "platform/db/ServerWait.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    Bench::preferOffscreenPlatform();
    QApplication app(argc, argv);
    const std::optional<Bench::Server> server = Bench::serverFromEnvironment();
    if (!server)
        return 2;
    const bool onUiThread = Bench::onUiThread(argc, argv);

    try {
        Bench::heartbeatRounds("first_connect", onUiThread, [&](QString &detail) {
            Connection connection;
            Bench::configure(connection, *server);
            Bench::Heartbeat heartbeat;
            QElapsedTimer timer;
            timer.start();
            if (onUiThread)
                connection.connect();
            else
                waitForServer(connection, [&] { connection.connect(); });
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
