// How long the window cannot repaint while a query's result of 3,000,000 rows fills the script
// window's result grid, as F5 there (or turning the data tab's paging off on such a table)
// does over the result shown before: a 10 ms heartbeat timer on the UI thread measures the
// longest delay from the run (the old rows let go) to the filled grid shown. After a warm-up,
// each round prints its longest delay, the time of the close (the old rows let go), the fill's
// time and the peak memory; the last line is "heartbeat result_fill <median of the rounds'
// longest delays in ms>".
//
// The table (bench_paging, Bench::ensurePagingTable) is generated once into the test database
// and kept. An argument gives another number of rows (at most the table's). --on-ui-thread
// runs the statement on the UI thread, as before it waited on a worker, for the figure to
// compare with.

#include "BenchSupport.h"
#include "platform/db/Query.h"
#include "platform/ui/DataGrid.h"

#include <QApplication>

#include <cstdio>
#include <stdexcept>

int main(int argc, char **argv)
{
    Bench::preferOffscreenPlatform();
    QApplication app(argc, argv);
    const std::optional<Bench::Server> server = Bench::serverFromEnvironment();
    if (!server)
        return 2;
    const bool onUiThread = Bench::onUiThread(argc, argv);
    qint64 rows = 3000000;
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] != '-')
            rows = QString::fromLocal8Bit(argv[i]).toLongLong();
    }

    try {
        Connection connection;
        Bench::configure(connection, *server);
        connection.connect();
        Bench::ensurePagingTable(connection);
        Query result(&connection);
        result.setWaitOnWorker(!onUiThread); // as the script window's result sets it
        result.setFiltered(true);
        result.setSql(QStringLiteral("SELECT * FROM bench_paging LIMIT %1").arg(rows));
        DataGrid grid;
        grid.setDataset(&result);
        grid.resize(1000, 700);
        grid.show();
        app.processEvents();

        Bench::heartbeatRounds("result_fill", onUiThread, [&](QString &detail) {
            // Run again over the result shown, as F5 does: the old rows go, the new ones come.
            Bench::Heartbeat heartbeat;
            QElapsedTimer timer;
            timer.start();
            result.close(); // the old rows let go on the UI thread
            const qint64 closeMs = timer.elapsed();
            result.open();
            app.processEvents(); // the filled grid shown
            if (result.recordCount() != rows)
                throw std::runtime_error("the result came short");
            detail = QStringLiteral("close %1 ms, fill %2 ms, peak memory %3 KiB")
                         .arg(closeMs)
                         .arg(timer.elapsed())
                         .arg(Bench::peakRssKiB());
            return heartbeat.longestDelayMs();
        });
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
