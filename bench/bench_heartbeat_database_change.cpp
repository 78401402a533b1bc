// How long the window cannot repaint during a database change on a big catalogue, as a user
// makes it: the program's main window, connected through its saved connection, and the
// database's row of the server's database list double clicked. The session ends, a new one
// opens on the other database, the database's details and every object list of the window
// load (the tables page, the data tab's table box and the other pages) and the window comes to
// rest. The change alternates between the big database (20,000 tables, made by
// scripts/bench-catalogue-data; another may be named as the argument) and the empty test
// database. A 10 ms heartbeat timer on the UI thread measures the longest delay of each
// change. After a warm-up, each round prints the longest delay of its two changes; the last
// line is "heartbeat database_change <median in ms>". The goal is one frame, 16 ms, on two
// cores.
//
// Runs offscreen unless QT_QPA_PLATFORM names another platform (xcb, with DISPLAY, for an X
// server). VEXA_BENCH_STACKS=MS prints the UI thread's stacks during each delay over MS ms
// (BenchLateTicks.h).

#include "BenchHeartbeatCatalogue.h"
#include "BenchLateTicks.h"
#include "BenchMainWindow.h"
#include "BenchSupport.h"
#include "core/uDados.h"
#include "platform/db/Query.h"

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
    std::printf("platform %s\n", qPrintable(QGuiApplication::platformName()));

    try {
        if (!Bench::ensureCatalogueDatabase(*server, big))
            return 1;
        Bench::ProgramWindow program(*server, server->database);
        program.doubleClickSavedConnection();
        app.processEvents();
        Bench::LateTickStacks stacks;

        const auto change = [&](const QString &database) {
            Bench::Heartbeat heartbeat;
            program.doubleClickDatabase(database);
            app.processEvents(); // the window repainted at rest
            return heartbeat.longestDelayMs();
        };
        int number = 0;
        Bench::heartbeatRounds("database_change", false, [&](QString &detail) {
            QElapsedTimer timer;
            timer.start();
            const double toBig = change(big);
            const double back = change(server->database);
            detail = QStringLiteral("to %1 %2 ms, back %3 ms; two changes %4 ms")
                         .arg(big)
                         .arg(toBig, 0, 'f', 1)
                         .arg(back, 0, 'f', 1)
                         .arg(timer.elapsed());
            stacks.report(qPrintable(QStringLiteral("round %1").arg(number++)));
            return std::max(toBig, back);
        });
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
