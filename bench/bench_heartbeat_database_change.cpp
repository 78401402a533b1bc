// How long the window cannot repaint during a database change on a big catalogue: the session
// ends, a new one opens on the other database and the catalogue lists of that database load,
// as double-clicking a database in the connections panel does (its session statements run on
// the statement runner's worker already and are left out). The change alternates between the
// big database (20,000 tables, made by scripts/bench-catalogue-data; another may be named as
// the argument) and the empty test database. A 10 ms heartbeat timer on the UI thread measures
// the longest delay of each change. After a warm-up, each round prints the longest delay of
// its two changes; the last line is "heartbeat database_change <median in ms>". The goal is
// one frame, 16 ms.
//
// --on-ui-thread opens the session and runs the readers' statements on the UI thread, as
// before they waited on a worker, for the figure to compare with.

#include "BenchHeartbeatCatalogue.h"
#include "BenchSupport.h"
#include "platform/db/ServerWait.h"

#include <QApplication>

#include <algorithm>
#include <cstdio>

int main(int argc, char **argv)
{
    Bench::preferOffscreenPlatform();
    QApplication app(argc, argv);
    const std::optional<Bench::Server> server = Bench::serverFromEnvironment();
    if (!server)
        return 2;
    const QString big = Bench::catalogueDatabase(argc, argv);
    const bool onUiThread = Bench::onUiThread(argc, argv);

    try {
        if (!Bench::ensureCatalogueDatabase(*server, big))
            return 1;
        const Bench::CatalogueGlobals globals(*server, server->database, onUiThread);
        Bench::CatalogueLists lists;
        lists.load(server->database);
        app.processEvents();

        const auto change = [&](const QString &database) {
            Bench::Heartbeat heartbeat;
            Conexao->disconnect();
            Conexao->setDatabase(database);
            if (onUiThread)
                Conexao->connect();
            else
                waitForServer(*Conexao, [] { Conexao->connect(); });
            lists.load(database);
            app.processEvents();
            return heartbeat.longestDelayMs();
        };
        Bench::heartbeatRounds("database_change", onUiThread, [&](QString &detail) {
            QElapsedTimer timer;
            timer.start();
            const double toBig = change(big);
            const double back = change(server->database);
            detail = QStringLiteral("to %1 %2 ms, back %3 ms; two changes %4 ms")
                         .arg(big)
                         .arg(toBig, 0, 'f', 1)
                         .arg(back, 0, 'f', 1)
                         .arg(timer.elapsed());
            return std::max(toBig, back);
        });
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
