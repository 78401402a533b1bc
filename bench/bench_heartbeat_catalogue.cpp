// How long the window cannot repaint while the catalogue of a big database loads, as a user
// loads it: the program's main window, its saved connection to the big database (20,000
// tables, made by scripts/bench-catalogue-data; another database may be named as the argument)
// double clicked. The session opens and the window reads the server's databases, its
// collations and the eight object lists of the database into its pages (the tables page with
// its pictures, the data tab's table box, the views, routines, triggers, events and users) and
// comes to rest. Each round connects again from the saved connection, which first ends the
// session before (as the program does). A 10 ms heartbeat timer on the UI thread measures the
// longest delay; after a warm-up, each round prints its longest delay and the connect's time;
// the last line is "heartbeat catalogue_load <median of the rounds' longest delays in ms>".
// The goal is one frame, 16 ms, on two cores.
//
// Runs offscreen unless QT_QPA_PLATFORM names another platform (xcb, with DISPLAY, for an X
// server). VEXA_BENCH_STACKS=MS prints the UI thread's stacks during each delay over MS ms
// (BenchLateTicks.h).

#include "BenchHeartbeatCatalogue.h"
#include "BenchLateTicks.h"
#include "BenchMainWindow.h"
#include "BenchSupport.h"
#include "catalogue/ObjectListPages.h"
#include "core/uDados.h"
#include "platform/db/MemDataset.h"
#include "platform/db/Query.h"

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
    std::printf("platform %s\n", qPrintable(QGuiApplication::platformName()));

    try {
        if (!Bench::ensureCatalogueDatabase(*server, database))
            return 1;
        Bench::ProgramWindow program(*server, database);
        app.processEvents();
        Bench::LateTickStacks stacks;
        int number = 0;
        Bench::heartbeatRounds("catalogue_load", false, [&](QString &detail) {
            Bench::Heartbeat heartbeat;
            QElapsedTimer timer;
            timer.start();
            program.doubleClickSavedConnection();
            app.processEvents(); // the window repainted at rest
            detail = QStringLiteral("connect and load %1 ms, %2 tables")
                         .arg(timer.elapsed())
                         .arg(program.window().objectLists->mTabelas->recordCount());
            const double delay = heartbeat.longestDelayMs();
            stacks.report(qPrintable(QStringLiteral("round %1").arg(number++)));
            return delay;
        });
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
