// How long the window cannot repaint while the catalogue lists of a big database load (20,000
// tables, made by scripts/bench-catalogue-data; another database may be named as the
// argument): a 10 ms heartbeat timer runs on the UI thread during the whole load of the eight
// lists, as connecting loads them, and its longest delay is the longest freeze. After a
// warm-up, each round prints its longest delay and the load's time; the last line is
// "heartbeat catalogue_load <median of the rounds' longest delays in ms>". The goal is one frame,
// 16 ms.
//
// --on-ui-thread runs the readers' statements on the UI thread, as they ran before they
// waited on a worker, for the figure to compare with.

#include "BenchHeartbeatCatalogue.h"
#include "BenchSupport.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    Bench::preferOffscreenPlatform();
    QApplication app(argc, argv);
    const std::optional<Bench::Server> server = Bench::serverFromEnvironment();
    if (!server)
        return 2;
    const QString database = Bench::catalogueDatabase(argc, argv);
    const bool onUiThread = Bench::onUiThread(argc, argv);

    try {
        if (!Bench::ensureCatalogueDatabase(*server, database))
            return 1;
        const Bench::CatalogueGlobals globals(*server, database, onUiThread);
        Bench::CatalogueLists lists;
        app.processEvents();
        Bench::heartbeatRounds("catalogue_load", onUiThread, [&](QString &detail) {
            Bench::Heartbeat heartbeat;
            QElapsedTimer timer;
            timer.start();
            lists.load(database);
            app.processEvents(); // the repaint of the refilled grids
            detail = QStringLiteral("load %1 ms, %2 tables")
                         .arg(timer.elapsed())
                         .arg(lists.tableCount());
            return heartbeat.longestDelayMs();
        });
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
