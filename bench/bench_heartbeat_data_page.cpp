// How long the window cannot repaint while the data tab opens a page of a 3,000,000-row table:
// the count of the rows, then one page of 100 read through the paging rewriter, on the
// queries the data tab uses for them, with the page shown in a grid. A 10 ms heartbeat timer
// on the UI thread measures the longest delay over the first, a middle and the last page.
// After a warm-up, each round prints its longest delay and the three pages' time; the last
// line is "heartbeat data_page <median of the rounds' longest delays in ms>". The goal is
// 100 ms.
//
// The table (bench_paging, as bench_data_paging makes it) is generated once into the test
// database and kept. --on-ui-thread runs the statements on the UI thread, as before they
// waited on a worker, for the figure to compare with.

#include "BenchRounds.h"
#include "BenchSupport.h"
#include "core/uDados.h"
#include "data/GridQueryRewriters.h"
#include "platform/db/Query.h"
#include "platform/ui/DataGrid.h"

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace {

constexpr qint64 tableRows = 3000000;
constexpr int pageRows = 100;
const QString table = QStringLiteral("bench_paging");

void ensureTable(Connection &connection)
{
    const ResultSet existing = connection.query(
        QStringLiteral("SELECT TABLE_ROWS FROM information_schema.TABLES"
                       " WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'bench_paging'"));
    if (!existing.rows.isEmpty()
        && connection.query(QStringLiteral("SELECT count(*) FROM bench_paging"))
                .rows.first()
                .value(0)
                .toLongLong()
            == tableRows)
        return;
    std::printf("generating %lld rows ...\n", tableRows);
    std::fflush(stdout);
    connection.executeDirect(QStringLiteral("DROP TABLE IF EXISTS bench_paging"));
    connection.executeDirect(QStringLiteral(
        "CREATE TABLE bench_paging (id INT PRIMARY KEY, nome VARCHAR(40), valor DOUBLE,"
        " criado DATETIME) ENGINE=InnoDB"));
    connection.executeDirect(
        QStringLiteral("INSERT INTO bench_paging SELECT seq, CONCAT('row ', seq), seq * 1.5,"
                       " '2024-01-01' + INTERVAL (seq MOD 100000) MINUTE FROM seq_1_to_3000000"));
}

} // namespace

int main(int argc, char **argv)
{
    Bench::preferOffscreenPlatform();
    QApplication app(argc, argv);
    const std::optional<Bench::Server> server = Bench::serverFromEnvironment();
    if (!server)
        return 2;
    const bool onUiThread = Bench::onUiThread(argc, argv);

    try {
        Conexao = std::make_unique<Connection>();
        Bench::configure(*Conexao, *server);
        Conexao->connect();
        ensureTable(*Conexao);
        TipoBanco = QStringLiteral("mysql");
        // As the data module and the data tab set them.
        qrAuxiliar = std::make_unique<Query>(Conexao.get());
        qrAuxiliar->setWaitOnWorker(!onUiThread);
        Query tbDados(Conexao.get());
        tbDados.setWaitOnWorker(!onUiThread);
        DataGrid grid;
        grid.setDataset(&tbDados);
        grid.resize(1000, 700);
        grid.show();
        app.processEvents();

        const int pages[] = { 1, int(tableRows / pageRows / 2), int(tableRows / pageRows) };
        Bench::heartbeatRounds("data_page", onUiThread, [&](QString &detail) {
            double delayMs = 0;
            QElapsedTimer timer;
            timer.start();
            for (const int number : pages) {
                Bench::Heartbeat heartbeat;
                tbDados.close();
                AbreTabela(table, tbDados);
                TotalRegistros(table, TipoBanco);
                int page = number;
                tbDados.setSql(PaginaSQL(tbDados.sql(), pageRows, page, TotalRegs, TipoBanco));
                tbDados.open();
                app.processEvents(); // the page shown
                if (tbDados.recordCount() != pageRows)
                    throw std::runtime_error("a page came short");
                delayMs = std::max(delayMs, heartbeat.longestDelayMs());
            }
            detail = QStringLiteral("three pages %1 ms").arg(timer.elapsed());
            return delayMs;
        });
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    qrAuxiliar.reset();
    Conexao.reset();
    return 0;
}
