// How long the window cannot repaint while a query's result of 3,000,000 rows fills the script
// window's result grid, as F5 there (or turning the data tab's paging off on such a table)
// does over the result shown before: a 10 ms heartbeat timer on the UI thread measures the
// longest delay from the run (the old rows let go) to the filled grid shown. After a warm-up,
// each round prints its longest delay, the time of the close (the old rows let go), the time
// from the run to the first rows painted in the grid, the fill's time and the memory the new
// result holds and took at its peak; then the medians of those figures with the goals, and
// last "heartbeat result_fill <median of the rounds' longest delays in ms>". Run with
// QT_QPA_PLATFORM=xcb on an X display for the figures of a real one.
//
// The table (bench_paging, Bench::ensurePagingTable) is generated once into the test database
// and kept. An argument gives another number of rows (at most the table's). --at-end fills the
// grid only once the read has ended, as before the rows were shown while they arrive, for the
// figures to compare with.

#include "BenchSupport.h"
#include "platform/db/Query.h"
#include "platform/ui/DataGrid.h"
#include "support/HeldSession.h"

#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QThreadPool>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {

// Notes the first paint of the grid that shows rows, as time since start().
class FirstRowsPainted : public QObject
{
public:
    FirstRowsPainted(DataGrid &grid)
        : m_grid(grid)
    {
        m_grid.viewport()->installEventFilter(this);
    }

    void start()
    {
        m_clock.start();
        m_ms = -1;
    }
    qint64 ms() const { return m_ms; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && m_ms < 0 && m_clock.isValid() && m_grid.model()
            && m_grid.model()->rowCount() > 0)
            m_ms = m_clock.elapsed();
        return QObject::eventFilter(watched, event);
    }

private:
    DataGrid &m_grid;
    QElapsedTimer m_clock;
    qint64 m_ms = -1;
};

} // namespace

int main(int argc, char **argv)
{
    Bench::preferOffscreenPlatform();
    QApplication app(argc, argv);
    const std::optional<Bench::Server> server = Bench::serverFromEnvironment();
    if (!server)
        return 2;
    bool atEnd = false;
    qint64 rows = 3000000;
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] != '-')
            rows = QString::fromLocal8Bit(argv[i]).toLongLong();
        else if (QString::fromLocal8Bit(argv[i]) == u"--at-end")
            atEnd = true;
    }

    try {
        Connection connection;
        Bench::configure(connection, *server);
        heldSession(connection).connect();
        Bench::ensurePagingTable(connection);
        Query result(&connection);
        // As the script window's result sets it.
        result.setShowRowsWhileReading(!atEnd);
        result.setFiltered(true);
        result.setSql(QStringLiteral("SELECT * FROM bench_paging LIMIT %1").arg(rows));
        DataGrid grid;
        grid.setDataset(&result);
        grid.verticalHeader()->setVisible(true); // as the script window's result shows it
        grid.resize(1000, 700);
        grid.show();
        app.processEvents();
        FirstRowsPainted firstRows(grid);
        std::vector<double> firstRowsMs;
        std::vector<double> heldKiB;
        std::vector<double> peakKiB;
        Bench::MemoryProbe memory;

        Bench::heartbeatRounds(
            "result_fill", false,
            [&](QString &detail) {
                // Run again over the result shown, as F5 does: the old rows go, the new ones come.
                Bench::Heartbeat heartbeat;
                QElapsedTimer timer;
                timer.start();
                result.close(); // the old rows let go on the UI thread
                const qint64 closeMs = timer.elapsed();
                // The memory figures start here; what measuring them costs is left out of the
                // heartbeat and of the times.
                const double closeDelayMs = heartbeat.longestDelayMs();
                // The old rows' memory goes back to the system on a pool thread.
                QThreadPool::globalInstance()->waitForDone();
                memory.start();
                heartbeat.reset();
                timer.start();
                firstRows.start();
                result.open();
                app.processEvents(); // the filled grid shown
                const qint64 fillMs = timer.elapsed();
                const double delayMs = std::max(closeDelayMs, heartbeat.longestDelayMs());
                if (result.recordCount() != rows)
                    throw std::runtime_error("the result came short");
                firstRowsMs.push_back(double(firstRows.ms()));
                heldKiB.push_back(double(memory.heldKiB()));
                peakKiB.push_back(double(memory.peakKiB()));
                detail = QStringLiteral("close %1 ms, first rows shown %2 ms, fill %3 ms, held %4"
                                        " KiB, peak %5 KiB")
                             .arg(closeMs)
                             .arg(firstRows.ms())
                             .arg(fillMs)
                             .arg(qint64(heldKiB.back()))
                             .arg(qint64(peakKiB.back()));
                return delayMs;
            },
            [&] {
                // The warm-up's figures are not counted.
                for (std::vector<double> *figures : { &firstRowsMs, &heldKiB, &peakKiB })
                    figures->erase(figures->begin());
                std::printf("first rows shown: median %.0f ms after the run (rows shown %s)\n",
                    Bench::median(firstRowsMs),
                    atEnd ? "once the read has ended" : "while they arrive");
                std::printf("memory of the result: held %.0f KiB, peak %.0f KiB (medians)\n",
                    Bench::median(heldKiB), Bench::median(peakKiB));
                std::printf("goal: longest delay <= 16 ms quiet on 2 cores, <= 100 ms at a load "
                            "of 8\n");
            });
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
