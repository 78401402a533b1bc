// Opens the first, a middle and the last page of a 3,000,000-row table the way the data tab
// does (count the rows, then read one page through the paging rewriter) and compares the time
// with the mariadb command-line client running the same two statements.
//
// The table is generated once into the test database and kept for later runs. Server details
// come from the VEXA_TEST_DB_* variables that scripts/testdb-start writes.

#include "BenchSupport.h"
#include "core/uDados.h"
#include "data/GridQueryRewriters.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/SqlError.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

constexpr qint64 kRows = 3000000;
constexpr int kPageRows = 100;
const QString kTable = QStringLiteral("bench_paging");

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
            == kRows)
        return;
    std::printf("generating %lld rows ...\n", kRows);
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
    QCoreApplication app(argc, argv);
    const std::optional<Bench::Server> server = Bench::serverFromEnvironment();
    if (!server)
        return 2;

    Conexao = std::make_unique<Connection>();
    Bench::configure(*Conexao, *server);
    qrAuxiliar = std::make_unique<Query>(Conexao.get());
    TipoBanco = QStringLiteral("mysql");
    const QString engine = TipoBanco;

    struct Page
    {
        const char *name;
        int number;
    };
    const Page pages[] = { { "first", 1 }, { "middle", int(kRows / kPageRows / 2) },
        { "last", int(kRows / kPageRows) } };

    qint64 ourMs = 0;
    QStringList pageStatements;
    try {
        Conexao->connect();
        ensureTable(*Conexao);
        Query tbDados(Conexao.get());
        for (const Page &page : pages) {
            QElapsedTimer timer;
            timer.start();
            AbreTabela(kTable, tbDados);
            const QString total = TotalRegistros(kTable, engine);
            int pageNumber = page.number;
            tbDados.setSql(PaginaSQL(tbDados.sql(), kPageRows, pageNumber, TotalRegs, engine));
            tbDados.open();
            const qint64 ms = timer.elapsed();
            ourMs += ms;
            if (tbDados.recordCount() != kPageRows || total != QString::number(kRows)) {
                std::fprintf(stderr, "page %s read %d rows of %s\n", page.name,
                    tbDados.recordCount(), qPrintable(total));
                return 1;
            }
            std::printf("%-6s page %7d: %lld ms (%s)\n", page.name, pageNumber, ms,
                qPrintable(tbDados.sql()));
            pageStatements << QStringLiteral("SELECT count(*) as total from `bench_paging`; ")
                    + tbDados.sql() + QLatin1Char(';');
        }
    } catch (const SqlError &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    ourMs = qMax<qint64>(ourMs, 1);
    std::printf("peak RSS %lld KiB\n", Bench::peakRssKiB());

    qint64 clientNs = 0;
    for (const QString &statements : pageStatements) {
        const qint64 ns = Bench::timeClient(
            *server, { QStringLiteral("-N"), QStringLiteral("-e"), statements, server->database });
        if (ns < 0)
            return 1;
        clientNs += ns;
    }
    const qint64 clientMs = qMax<qint64>(clientNs / 1000000, 1);
    std::printf("three pages: ours %lld ms, mariadb client %lld ms\n", ourMs, clientMs);
    std::printf("ratio data_paging %.3f\n", double(ourMs) / double(clientMs));
    return 0;
}
