// Runs a query of 1,000,000 rows into a script page's result grid the way F5 does: the page's
// query opened on the statement, bound to its grid, the after-open arranging (column fitting
// included) done and the grid painted once. Prints rows per second and the memory per row
// (peak growth over the rows), and compares the time with the mariadb command-line client
// reading the same rows to /dev/null.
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

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>

#include <cstdio>

namespace {

constexpr int kMaxRows = 1000000;

void ensureTable(Connection &connection)
{
    const ResultSet existing = connection.query(
        QStringLiteral("SELECT count(*) FROM information_schema.TABLES"
                       " WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'bench_query_result'"));
    if (existing.rows.first().value(0).toLongLong() == 1
        && connection.query(QStringLiteral("SELECT count(*) FROM bench_query_result"))
                .rows.first()
                .value(0)
                .toLongLong()
            == kMaxRows)
        return;
    std::printf("generating %d rows ...\n", kMaxRows);
    std::fflush(stdout);
    connection.executeDirect(QStringLiteral("DROP TABLE IF EXISTS bench_query_result"));
    connection.executeDirect(QStringLiteral(
        "CREATE TABLE bench_query_result (id INT PRIMARY KEY, nome VARCHAR(40), valor DOUBLE,"
        " preco DECIMAL(12,2), criado DATETIME, notas VARCHAR(60), talvez INT) ENGINE=InnoDB"));
    connection.executeDirect(QStringLiteral(
        "INSERT INTO bench_query_result SELECT seq, CONCAT('row ', seq), seq / 7,"
        " (seq % 100000) / 100, '2024-01-01' + INTERVAL (seq % 100000) MINUTE,"
        " REPEAT('n', 1 + seq % 40), IF(seq % 10 = 0, NULL, seq % 97) FROM seq_1_to_1000000"));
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

    qint64 ourMs = 0;
    qint64 peakBefore = 0;
    qint64 peakAfter = 0;
    int rows = 0;
    try {
        Conexao->connect();
        ensureTable(*Conexao);
        const int index = NovoPainelScript();
        TSqlScriptPainel *page = PaineisScript.at(index);
        page->resize(1200, 800);
        page->show();
        page->SynMemo1->setText(sql);
        QApplication::processEvents();
        peakBefore = Bench::peakRssKiB();

        QElapsedTimer timer;
        timer.start();
        page->runAsQuery();
        // The grid's first paint of the rows belongs to what the user waits for.
        page->repaint();
        QApplication::processEvents();
        ourMs = qMax<qint64>(timer.elapsed(), 1);
        peakAfter = Bench::peakRssKiB();
        rows = page->tbDados->recordCount();
        std::printf("%s\n", qPrintable(page->mMensagens->toPlainText().section(u'\n', 0, 1)));
        if (rows != rowCount) {
            std::fprintf(stderr, "read %d rows of %d: %s\n", rows, rowCount,
                qPrintable(page->mMensagens->toPlainText()));
            return 1;
        }
        delete page;
        PaineisScript.clear();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }

    const qint64 clientMs = Bench::timeClientMs(
        *server, { QStringLiteral("-N"), server->database, QStringLiteral("-e"), sql });
    if (clientMs < 0)
        return 1;

    std::printf("rows %d in %lld ms, %.0f rows/s\n", rows, ourMs, rows * 1000.0 / double(ourMs));
    std::printf("peak memory %lld KiB (%lld KiB before), %.0f bytes per row\n", peakAfter,
        peakBefore, double(peakAfter - peakBefore) * 1024.0 / double(qMax(rows, 1)));
    std::printf("mariadb client %lld ms\n", clientMs);
    std::printf("ratio query_result %.2f\n", double(ourMs) / double(clientMs));
    return 0;
}
