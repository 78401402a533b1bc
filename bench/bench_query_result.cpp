// Runs a query of 1,000,000 rows into a script page's result grid the way F5 does: the page's
// query opened on the statement, bound to its grid, the after-open arranging (column fitting
// included) done and the grid painted once. Compares the time, in alternating rounds, with
// the mariadb command-line client reading the same rows to /dev/null (its connect cost taken
// off), and prints the memory the rows take (held and at peak) against their raw text size,
// with the client's own peak beside it.
//
// The table is generated once into the test database and kept for later runs. Server details
// come from the VEXA_TEST_DB_* variables that scripts/testdb-start writes. An optional
// argument gives the row count (at most 1,000,000).

#include "BenchSupport.h"
#include "core/uDados.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/SqlError.h"
#include "platform/editor/SqlEditor.h"
#include "scripts/uScriptsFormMain.h"
#include "scripts/uScriptsSQL.h"
#include "support/HeldSession.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>

#include <cstdio>

namespace {

constexpr int kMaxRows = 1000000;

void ensureTable(Connection &connection)
{
    Bench::ensureTable(connection, QStringLiteral("bench_query_result"), kMaxRows,
        QStringLiteral("id INT PRIMARY KEY, nome VARCHAR(40), valor DOUBLE, preco DECIMAL(12,2),"
                       " criado DATETIME, notas VARCHAR(60), talvez INT"),
        QStringLiteral("SELECT seq, CONCAT('row ', seq), seq / 7, (seq % 100000) / 100,"
                       " '2024-01-01' + INTERVAL (seq % 100000) MINUTE, REPEAT('n', 1 + seq % 40),"
                       " IF(seq % 10 = 0, NULL, seq % 97) FROM seq_1_to_%1"));
}

} // namespace

int main(int argc, char **argv)
{
    Bench::preferOffscreenPlatform();
    QApplication app(argc, argv);
    const std::optional<Bench::Server> server = Bench::serverFromEnvironment();
    if (!server)
        return 2;
    const int rowCount = argc > 1 ? qBound(1, QByteArray(argv[1]).toInt(), kMaxRows) : kMaxRows;
    const QString sql
        = QStringLiteral("SELECT * FROM bench_query_result WHERE id <= %1").arg(rowCount);

    Conexao = std::make_unique<Connection>();
    Bench::configure(*Conexao, *server);
    TipoBanco = QStringLiteral("mysql");

    qint64 rawBytes = 0;
    Bench::Rounds rounds("mariadb client");
    std::vector<double> keptAfterClose; // resident growth left once the page is gone
    try {
        heldSession(*Conexao).connect();
        ensureTable(*Conexao);
        rawBytes = Bench::rawTextBytes(*Conexao, sql);
        bool wrong = false;
        const auto ours = [&]() -> qint64 {
            const int index = NovoPainelScript();
            TSqlScriptPainel *page = PaineisScript.at(index);
            page->resize(1200, 800);
            page->show();
            page->SynMemo1->setText(sql);
            QApplication::processEvents();
            Bench::MemoryProbe memory;
            memory.start();
            QElapsedTimer timer;
            timer.start();
            page->runAsQuery();
            // The grid's first paint of the rows belongs to what the user waits for.
            page->repaint();
            QApplication::processEvents();
            const qint64 ns = timer.nsecsElapsed();
            rounds.addMemory(memory.heldKiB(), memory.peakKiB());
            if (page->tbDados->recordCount() != rowCount) {
                std::fprintf(stderr, "read %d rows of %d: %s\n", page->tbDados->recordCount(),
                    rowCount, qPrintable(page->mMensagens->toPlainText()));
                wrong = true;
            }
            delete page;
            PaineisScript.clear();
            QApplication::processEvents();
            keptAfterClose.push_back(double(memory.residentKiB()));
            return wrong ? -1 : ns;
        };
        const auto client = [&] {
            return rounds.runConnectedClient(
                *server, { QStringLiteral("-N"), server->database, QStringLiteral("-e"), sql });
        };
        if (!rounds.run(ours, client))
            return 1;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    std::printf("rows %d, %.0f rows/s\n", rowCount, rowCount * 1000.0 / rounds.medianOursMs());
    rounds.printMemory("query_result", rowCount, rawBytes);
    std::printf(
        "resident growth left after closing the result: %.0f KiB\n", Bench::median(keptAfterClose));
    rounds.printRatio("query_result", Bench::asFastAsPeer);
    return 0;
}
