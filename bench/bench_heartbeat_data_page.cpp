// How long the window cannot repaint while the data tab opens a page of a 3,000,000-row table:
// the count of the rows, then one page of 100 read through the paging rewriter, on the
// queries the data tab uses for them, with the page shown in a grid. A 10 ms heartbeat timer
// on the UI thread measures the longest delay over the first, a middle and the last page.
// After a warm-up, each round prints its longest delay and the three pages' time; the last
// line is "heartbeat data_page <median of the rounds' longest delays in ms>". The goal is
// one frame, 16 ms.
//
// The table (bench_paging, Bench::ensurePagingTable) is generated once into the test
// database and kept.

#include "BenchSupport.h"
#include "core/uDados.h"
#include "data/GridQueryRewriters.h"
#include "platform/db/Query.h"
#include "platform/ui/DataGrid.h"
#include "support/HeldSession.h"

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace {

constexpr int pageRows = 100;
const QString table = QStringLiteral("bench_paging");

} // namespace

int main(int argc, char **argv)
{
    Bench::preferOffscreenPlatform();
    QApplication app(argc, argv);
    const std::optional<Bench::Server> server = Bench::serverFromEnvironment();
    if (!server)
        return 2;

    try {
        Conexao = std::make_unique<Connection>();
        Bench::configure(*Conexao, *server);
        heldSession(*Conexao).connect();
        Bench::ensurePagingTable(*Conexao);
        TipoBanco = QStringLiteral("mysql");
        // As the data module and the data tab set them.
        qrAuxiliar = std::make_unique<Query>(Conexao.get());
        Query tbDados(Conexao.get());
        DataGrid grid;
        grid.setDataset(&tbDados);
        grid.resize(1000, 700);
        grid.show();
        app.processEvents();

        const int pages[] = { 1, int(Bench::pagingTableRows / pageRows / 2),
            int(Bench::pagingTableRows / pageRows) };
        Bench::heartbeatRounds("data_page", false, [&](QString &detail) {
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
