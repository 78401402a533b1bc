// Loads the catalogue lists of a big database (20,000 tables, 2,000 views, 1,000 routines,
// 1,000 triggers, 100 events, made by scripts/bench-catalogue-data when missing) through
// the catalogue readers into in-memory datasets shown by grids, as connecting does, and
// compares the time, in alternating rounds, with the mariadb client running the same eight
// SELECTs into /dev/null (its connect cost taken off).
//
//   bench_catalogue_load [DATABASE]
//
// names the database to load: any database of the server, for example a real sample; without
// one, vexa_bench_catalogue, generated when missing.
//
// It also reports the processor time the UI thread spends in each reader (taking the rows,
// building the name lists, fitting the grid, and whatever else the event loop runs while the
// reader waits for its worker; waiting for the server costs none), plus the repaint that
// follows. That is a sum over the whole load, not one stall: the longest single stall is
// what bench_heartbeat_catalogue measures. For comparison it prints the wall time outside the
// open of the catalogue query as well. The aim is a ratio within 1.5.
//
// Server details come from the VEXA_TEST_DB_* variables that scripts/testdb-start writes.

#include "BenchSupport.h"
#include "core/LanguageTexts.h"
#include "core/uDados.h"
#include "catalogue/uMetadadosMariaDB.h"
#include "platform/db/Connection.h"
#include "platform/db/MemDataset.h"
#include "platform/db/Query.h"
#include "platform/db/SqlError.h"
#include "platform/db/SqlText.h"
#include "platform/ui/DataGrid.h"
#include "support/HeldSession.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <limits>
#include <memory>

namespace {

QString kDatabase = Bench::generatedCatalogueDatabase(); // the argument, when one is given

QString sourceTop()
{
    return QStringLiteral(VEXA_SOURCE_DIR);
}

// The statements the eight readers send for kDatabase, in the order connecting runs them.
QStringList readerStatements()
{
    const QString schema = quoteLiteral(kDatabase);
    return {
        QStringLiteral("SELECT SCHEMA_NAME,0 \"MARCADO\" FROM INFORMATION_SCHEMA.SCHEMATA"),
        QStringLiteral("select * from information_schema.collations"),
        QStringLiteral("SELECT table_name \"nome_tabela\",engine,table_rows \"numero_linhas\","
                       "concat(cast(((data_length+index_length) div 1024) as char),' KB') "
                       "\"tamanho\",auto_increment,cast(create_time as char) \"create_time\","
                       "cast(update_time as char) \"update_time\",cast(check_time as char) "
                       "\"check_time\",table_collation,table_comment,create_options,checksum "
                       "FROM information_schema.tables WHERE table_schema = ")
            + schema + QStringLiteral(" AND table_type <> 'VIEW'"),
        QStringLiteral("SELECT table_name \"nome_tabela\" FROM information_schema.tables WHERE "
                       "table_schema = ")
            + schema + QStringLiteral(" AND table_type = 'VIEW'"),
        QStringLiteral("SELECT routine_name as nome,routine_type as tipo,DTD_IDENTIFIER "
                       "\"tipo_retorno\", ROUTINE_COMMENT \"comentario\" FROM "
                       "information_schema.routines WHERE routine_schema = ")
            + schema,
        QStringLiteral("select trigger_name as nome,action_timing,event_manipulation,"
                       "event_object_table,action_order from information_schema.triggers WHERE "
                       "trigger_schema = ")
            + schema,
        QStringLiteral("select event_name as nome,event_type,execute_at,interval_value,"
                       "interval_field,starts,ends,status,on_completion,created,last_altered,"
                       "last_executed,event_comment as comentario from information_schema.events "
                       "WHERE event_schema = ")
            + schema,
        QStringLiteral("select u.user as nome,u.password as senha,u.* from mysql.user as u "
                       "ORDER BY u.User, u.Host"),
    };
}

// Nanoseconds the mariadb client takes over the readers' statements, its connect cost taken
// off; -1 when it failed.
qint64 runClient(const Bench::Server &server)
{
    return Bench::runClientConnected(server,
        { QStringLiteral("-N"), QStringLiteral("-e"),
            readerStatements().join(QStringLiteral(";\n")), kDatabase })
        .ns;
}

struct List
{
    const char *name;
    std::function<void(DataGrid *, MemDataset *)> load;
    DataGrid *grid = nullptr;
    std::unique_ptr<MemDataset> dataset = std::make_unique<MemDataset>();
};

struct ReaderTime
{
    qint64 totalNs = 0;
    qint64 openNs = 0; // the open of the catalogue query: the server's work and the read
    qint64 cpuNs = 0; // processor time of the UI thread in the reader
    qint64 repaintNs = 0;
    qint64 uiNs() const { return cpuNs + repaintNs; }
    qint64 outsideOpenNs() const { return totalNs - openNs + repaintNs; }
};

qint64 threadCpuNs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

} // namespace

int main(int argc, char **argv)
{
    Bench::preferOffscreenPlatform();
    QApplication app(argc, argv);
    const std::optional<Bench::Server> server = Bench::serverFromEnvironment();
    if (!server)
        return 2;
    if (argc > 1)
        kDatabase = QString::fromLocal8Bit(argv[1]);

    try {
        if (!Bench::ensureCatalogueDatabase(*server, kDatabase))
            return 1;

        Traducoes = std::make_unique<LanguageTexts>();
        Traducoes->loadFromFile(sourceTop() + QStringLiteral("/resources/linguagens/ingles.dat"));
        Conexao = std::make_unique<Connection>();
        Bench::configure(*Conexao, *server, kDatabase);
        heldSession(*Conexao).connect();
        qrMetadados = std::make_unique<Query>(Conexao.get());

        QElapsedTimer serverTimer;
        qint64 serverNs = 0;
        qrMetadados->beforeOpen = [&](Dataset &) { serverTimer.start(); };
        qrMetadados->afterOpen = [&](Dataset &) { serverNs += serverTimer.nsecsElapsed(); };

        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        const QString banco = kDatabase;
        List lists[] = {
            { "databases", [&](DataGrid *g, MemDataset *d) { CarregaBancos(g, d, banco); } },
            { "collations", [](DataGrid *, MemDataset *) { CarregaCollations(); } },
            { "tables", [&](DataGrid *g, MemDataset *d) { CarregaTabelas(banco, g, d); } },
            { "views", [&](DataGrid *g, MemDataset *d) { CarregaVisoes(banco, g, d); } },
            { "routines", [&](DataGrid *g, MemDataset *d) { CarregaRotinas(banco, g, d); } },
            { "triggers", [&](DataGrid *g, MemDataset *d) { CarregaGatilhos(banco, g, d); } },
            { "events", [&](DataGrid *g, MemDataset *d) { CarregaEventos(banco, g, d); } },
            { "users", [](DataGrid *g, MemDataset *d) { CarregaUsuarios(g, d); } },
        };
        for (List &list : lists) {
            list.grid = new DataGrid(&window);
            list.grid->setDataset(list.dataset.get());
            layout->addWidget(list.grid);
        }
        window.resize(1400, 7 * 160);
        window.show();
        app.processEvents();

        ReaderTime worst[std::size(lists)];
        const auto ours = [&]() -> qint64 {
            QElapsedTimer total;
            total.start();
            for (std::size_t i = 0; i < std::size(lists); ++i) {
                List &list = lists[i];
                serverNs = 0;
                QElapsedTimer timer;
                const qint64 cpuBefore = threadCpuNs();
                timer.start();
                try {
                    list.load(list.grid, list.dataset.get());
                } catch (const std::exception &error) {
                    std::fprintf(stderr, "%s: %s\n", list.name, error.what());
                    throw;
                }
                ReaderTime time;
                time.totalNs = timer.nsecsElapsed();
                time.cpuNs = threadCpuNs() - cpuBefore;
                time.openNs = serverNs;
                timer.restart();
                app.processEvents(); // the repaint of the refilled grid
                time.repaintNs = timer.nsecsElapsed();
                if (time.uiNs() > worst[i].uiNs())
                    worst[i] = time;
            }
            return total.nsecsElapsed();
        };
        Bench::Rounds rounds("mariadb client");
        if (!rounds.run(ours, [&] { return runClient(*server); }))
            return 1;

        std::printf("rows: %d tables, %d views, %d routines, %d triggers, %d events, %d users, "
                    "%d databases; %lld characters of collations\n",
            lists[2].dataset->recordCount(), lists[3].dataset->recordCount(),
            lists[4].dataset->recordCount(), lists[5].dataset->recordCount(),
            lists[6].dataset->recordCount(), lists[7].dataset->recordCount(),
            lists[0].dataset->recordCount(), qint64(ListaColacoes.size()));
        qint64 mostUiNs = 0;
        const char *mostUiReader = "";
        for (std::size_t i = 0; i < std::size(lists); ++i) {
            const ReaderTime &time = worst[i];
            std::printf("%-10s total %7.1f ms, query open %7.1f ms, outside it %5.1f ms, "
                        "UI thread busy %5.1f ms + repaint %5.1f ms = %5.1f ms\n",
                lists[i].name, time.totalNs / 1e6, time.openNs / 1e6, time.outsideOpenNs() / 1e6,
                time.cpuNs / 1e6, time.repaintNs / 1e6, time.uiNs() / 1e6);
            if (time.uiNs() > mostUiNs) {
                mostUiNs = time.uiNs();
                mostUiReader = lists[i].name;
            }
        }
        std::printf("most UI thread time in one list %.1f ms (%s), summed over its load; the "
                    "longest stall: bench_heartbeat_catalogue\n",
            mostUiNs / 1e6, mostUiReader);
        rounds.printRatio("catalogue_load", 1.5);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    qrMetadados.reset();
    Conexao.reset();
    Traducoes.reset();
    return 0;
}
