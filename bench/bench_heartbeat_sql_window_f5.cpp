// How long the script window cannot repaint while F5 runs a SELECT of 3,000,000 rows, on the
// road a user takes: the statement set in the page's editor, F5 pressed on the editor (the key
// goes through the window's shortcut as a real key does), and the user following the rows as
// they arrive by pressing Ctrl+End in the grid every 100 ms, until the grid shows the last
// row. Each run replaces the previous run's result, as a second F5 does. A 10 ms heartbeat
// timer on the UI thread measures the longest delay of each run.
//
// Each round prints its longest delay, the time from F5 to the grid painted at its last row,
// and the same statement's time in the mariadb client, in streaming mode (--quick) and
// buffered, both writing to /dev/null with their connect cost taken off. Then the medians
// against the goals (one frame, 16 ms, of delay; at most 1.2 times --quick to the last row);
// the last line is "heartbeat sql_window_f5 <median of the rounds' longest delays in ms>".
//
// The table (bench_paging, Bench::ensurePagingTable) is generated once into the test database
// and kept. An argument gives another number of rows (at most the table's). --gap-stacks=MS
// prints, after the rounds, where the UI thread was during its longest delays beyond MS ms.
// Run with QT_QPA_PLATFORM=xcb on an X display for the figures of a real one.

#include "BenchGapStacks.h"
#include "BenchProgram.h"
#include "BenchSupport.h"
#include "core/LanguageTexts.h"
#include "core/uDados.h"
#include "platform/db/Query.h"
#include "platform/editor/SqlEditor.h"
#include "platform/ui/DataGrid.h"
#include "scripts/uScriptsFormMain.h"
#include "scripts/uScriptsSQL.h"
#include "support/HeldSession.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTest>

#include <cstdio>
#include <ctime>
#include <stdexcept>

namespace {

// The calling thread's CPU time: unlike the delays, it hardly depends on the machine's load.
double threadCpuMs()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Notes the first paint of the grid that shows its last row once the read has ended.
class LastRowPainted : public QObject
{
public:
    LastRowPainted(DataGrid &grid, Query &rows)
        : m_grid(grid)
        , m_rows(rows)
    {
        m_grid.viewport()->installEventFilter(this);
    }

    void start(qint64 expected)
    {
        m_expected = expected;
        m_clock.start();
        m_ms = -1;
    }
    qint64 ms() const { return m_ms; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && m_ms < 0 && m_clock.isValid() && !m_rows.isReading()
            && m_rows.isActive() && m_rows.recordCount() == m_expected) {
            const QRect last = m_grid.visualRect(m_rows.index(int(m_expected) - 1, 0));
            if (last.isValid() && m_grid.viewport()->rect().intersects(last))
                m_ms = m_clock.elapsed();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    DataGrid &m_grid;
    Query &m_rows;
    QElapsedTimer m_clock;
    qint64 m_expected = 0;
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
    qint64 rows = Bench::pagingTableRows;
    double gapStacksMs = -1;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument.startsWith(u"--gap-stacks"))
            gapStacksMs
                = argument.section(u'=', 1).isEmpty() ? 16 : argument.section(u'=', 1).toDouble();
        else if (!argument.startsWith(u'-'))
            rows = argument.toLongLong();
    }
    const QString sql = QStringLiteral("SELECT * FROM bench_paging LIMIT %1").arg(rows);

    try {
        // The program's globals as the main window leaves them once connected.
        if (!Bench::startProgramServices())
            return 1;
        TipoBanco = QStringLiteral("mysql");
        Conexao = std::make_unique<Connection>();
        Bench::configure(*Conexao, *server);
        heldSession(*Conexao).connect();
        Bench::ensurePagingTable(*Conexao);

        QWidget owner;
        TfScriptSQL::showFromMainWindow(&owner);
        const QPointer<TfScriptSQL> window = qobject_cast<TfScriptSQL *>(fScriptSQL.data());
        if (!window || !window->currentPanel())
            throw std::runtime_error("the script window did not open");
        window->resize(1100, 760);
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window))
            throw std::runtime_error("the script window did not become active");
        TfScriptSQLPanel &page = *window->currentPanel();
        page.SynMemo1->setText(sql);
        DataGrid &grid = *page.GridDados;
        LastRowPainted lastRow(grid, *page.tbDados);
        std::unique_ptr<Bench::GapStacks> gaps;
        if (gapStacksMs >= 0)
            gaps = std::make_unique<Bench::GapStacks>(gapStacksMs);
        if (gaps)
            gaps->setArmed(false);
        // The user's Ctrl+End in the grid while the rows arrive and once they are all there.
        QTimer follow;
        follow.setInterval(100);
        QObject::connect(&follow, &QTimer::timeout,
            [&] { QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier); });
        app.processEvents();

        std::vector<double> lastRowMs;
        std::vector<double> quickMs;
        std::vector<double> bufferedMs;
        std::vector<double> ratios;
        std::vector<double> uiCpuMs;
        int round = 0;
        Bench::heartbeatRounds(
            "sql_window_f5", false,
            [&](QString &detail) {
                if (round++ == 1 && gaps)
                    gaps->clear(); // the warm-up's gaps are not counted
                // The peers first, so that our round starts on a quiet UI thread.
                const auto client = [&](bool quick) {
                    QStringList arguments { QStringLiteral("-N"), server->database,
                        QStringLiteral("-e"), sql };
                    if (quick)
                        arguments.prepend(QStringLiteral("--quick"));
                    const Bench::ClientRun run = Bench::runClientConnected(*server, arguments);
                    if (run.ns < 0)
                        throw std::runtime_error("the mariadb client failed");
                    return run.ns / 1e6;
                };
                const double quick = client(true);
                const double buffered = client(false);
                page.SynMemo1->setFocus();
                app.processEvents();
                Bench::Heartbeat heartbeat;
                if (gaps)
                    gaps->setArmed(true);
                lastRow.start(rows);
                const double cpuAtStart = threadCpuMs();
                follow.start();
                QTest::keyClick(page.SynMemo1, Qt::Key_F5); // returns once the fill has ended
                // The user's last Ctrl+End, if the fill ended before it, and the paint it brings.
                QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
                QElapsedTimer patience;
                patience.start();
                while (lastRow.ms() < 0 && patience.elapsed() < 10000)
                    app.processEvents(QEventLoop::WaitForMoreEvents, 10);
                follow.stop();
                uiCpuMs.push_back(threadCpuMs() - cpuAtStart);
                const double delayMs = heartbeat.longestDelayMs();
                if (gaps)
                    gaps->setArmed(false);
                if (page.tbDados->recordCount() != rows || lastRow.ms() < 0)
                    throw std::runtime_error("the grid did not show the last row");
                lastRowMs.push_back(double(lastRow.ms()));
                quickMs.push_back(quick);
                bufferedMs.push_back(buffered);
                ratios.push_back(double(lastRow.ms()) / quick);
                detail = QStringLiteral("last row shown %1 ms, UI thread busy %2 ms, mariadb "
                                        "--quick %3 ms, buffered %4 ms")
                             .arg(lastRow.ms())
                             .arg(uiCpuMs.back(), 0, 'f', 0)
                             .arg(quick, 0, 'f', 0)
                             .arg(buffered, 0, 'f', 0);
                return delayMs;
            },
            [&] {
                for (std::vector<double> *figures :
                    { &lastRowMs, &quickMs, &bufferedMs, &ratios, &uiCpuMs })
                    figures->erase(figures->begin());
                std::printf("to the last row: ours %.0f ms, mariadb --quick %.0f ms, buffered %.0f "
                            "ms (medians)\n",
                    Bench::median(lastRowMs), Bench::median(quickMs), Bench::median(bufferedMs));
                std::printf("UI thread busy %.0f ms of it (median)\n", Bench::median(uiCpuMs));
                std::printf(
                    "ratio to --quick %.3f (goal <= 1.2 on 2 cores), to the buffered client "
                    "%.3f\n",
                    Bench::median(ratios), Bench::median(lastRowMs) / Bench::median(bufferedMs));
                std::printf("goal: longest delay <= 16 ms quiet on 2 cores, <= 100 ms at a load "
                            "of 8\n");
            });
        if (gaps)
            gaps->print();
        delete window.data();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    Conexao.reset();
    dm.reset();
    Traducoes.reset();
    return 0;
}
