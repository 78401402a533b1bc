// Opens the first, a middle and the last page of a 3,000,000-row table in the data tab itself,
// as a user pages: the table chosen in the tab's box (it counts the rows and reads page 1), a
// page number typed and Enter pressed in the page box, then the "last page" button clicked,
// each page painted. The tab stands alone as the main window holds it, with the data module's
// auxiliary query (the count) waiting on a worker as the program's does. Compares each with the
// mariadb command-line client running what the tab ran (the count and the page for the first, the
// page alone for the others; its connect cost taken off), in alternating rounds, and prints each
// page's median ratio; the last line gives the worst of them. Then it switches paging off, so
// the tab holds all 3,000,000 rows, and prints the memory they take against their raw text
// size, beside the client holding the same result.
//
// The table is generated once into the test database and kept for later runs. Server details
// come from the VEXA_TEST_DB_* variables that scripts/testdb-start writes.

#include "BenchSupport.h"
#include "core/uDados.h"
#include "data/TAbaDados.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/SqlError.h"
#include "support/HeldSession.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

#include <cstdio>

namespace {

const QString kTable = QStringLiteral("bench_paging");

} // namespace

int main(int argc, char **argv)
{
    Bench::preferOffscreenPlatform();
    QApplication app(argc, argv);
    const std::optional<Bench::Server> server = Bench::serverFromEnvironment();
    if (!server)
        return 2;

    Conexao = std::make_unique<Connection>();
    Bench::configure(*Conexao, *server);
    qrAuxiliar = std::make_unique<Query>(Conexao.get());
    qrAuxiliar->setReadOnly(true);
    TipoBanco = QStringLiteral("mysql");

    const char *const names[] = { "first", "middle", "last" };
    Bench::Rounds pages[] = { Bench::Rounds("mariadb client"), Bench::Rounds("mariadb client"),
        Bench::Rounds("mariadb client") };
    Bench::Rounds allRows("mariadb client");
    try {
        heldSession(*Conexao).connect();
        Bench::ensurePagingTable(*Conexao);
        TAbaDados tab;
        tab.applyTexts();
        tab.cbTabelas->addItem(kTable);
        tab.UltimoIndiceTabela = 0;
        tab.resize(1200, 800);
        tab.show();
        QApplication::processEvents();

        // One page of the tab; returns its time and leaves in statements what the tab ran.
        const auto ourPage = [&](int page, QString &statement) -> qint64 {
            QElapsedTimer timer;
            timer.start();
            if (page == 0) {
                tab.closeTable();
                tab.cbTabelas->setCurrentIndex(0);
                emit tab.cbTabelas->activated(0);
            } else if (page == 1) {
                tab.edPaginaGridDados->setText(
                    QString::number(TotalRegs / 2 / qMax(1, tab.edLimiteReg->text().toInt())));
                QKeyEvent enter(
                    QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
                QApplication::sendEvent(tab.edPaginaGridDados, &enter);
            } else {
                tab.btPaginaUltima->click();
            }
            tab.repaint();
            QApplication::processEvents();
            const qint64 ns = timer.nsecsElapsed();
            if (tab.tbDados->recordCount() < 1 || TotalRegs != Bench::pagingTableRows) {
                std::fprintf(stderr, "page %s read %d rows of %d\n", names[page],
                    tab.tbDados->recordCount(), TotalRegs);
                return -1;
            }
            statement = tab.tbDados->sql();
            if (page == 0)
                statement.prepend(QStringLiteral("SELECT count(*) FROM `bench_paging`; "));
            return ns;
        };
        const auto clientPage = [&](const QString &statement) -> qint64 {
            return Bench::runClientConnected(*server,
                { QStringLiteral("-N"), QStringLiteral("-e"), statement, server->database })
                .ns;
        };

        const int rounds = Bench::roundCount();
        QString statements[3];
        std::printf("warm-up\n");
        for (int page = 0; page < 3; ++page) {
            if (ourPage(page, statements[page]) < 0 || clientPage(statements[page]) < 0)
                return 1;
        }
        for (int round = 0; round < rounds; ++round) {
            qint64 ours[3];
            qint64 peer[3];
            // The tab pages in its own order; the client goes before or after it in turn.
            if (round % 2 == 1) {
                for (int page = 0; page < 3; ++page)
                    peer[page] = clientPage(statements[page]);
            }
            for (int page = 0; page < 3; ++page)
                ours[page] = ourPage(page, statements[page]);
            if (round % 2 == 0) {
                for (int page = 0; page < 3; ++page)
                    peer[page] = clientPage(statements[page]);
            }
            for (int page = 0; page < 3; ++page) {
                if (ours[page] < 0 || peer[page] < 0)
                    return 1;
                std::printf("%-6s ", names[page]);
                pages[page].add(round + 1, ours[page], peer[page]);
            }
        }
        for (int page = 0; page < 3; ++page)
            std::printf("%-6s page (%s): median ours %.1f ms, client %.1f ms, ratio %.3f\n",
                names[page], qPrintable(statements[page].left(160)), pages[page].medianOursMs(),
                pages[page].medianPeerMs(), pages[page].medianRatio());

        // Every row in the tab (paging switched off): the memory the table's rows take in the
        // data tab, against their raw text size, beside the client holding the same result.
        // VEXA_BENCH_ALL_ROWS=0 leaves this out.
        if (qEnvironmentVariable("VEXA_BENCH_ALL_ROWS") != u"0") {
            const QString all = QStringLiteral("SELECT * FROM `bench_paging`");
            const qint64 rawBytes = Bench::rawTextBytes(*Conexao, all);
            // The box reopens the table from its toggled signal, as a click does; calling the
            // handler as well would read every row twice.
            const auto everyRow = [&]() -> qint64 {
                tab.cbLimitarRegistros->setChecked(true);
                QApplication::processEvents();
                Bench::MemoryProbe memory;
                memory.start();
                QElapsedTimer timer;
                timer.start();
                tab.cbLimitarRegistros->setChecked(false);
                tab.repaint();
                QApplication::processEvents();
                const qint64 ns = timer.nsecsElapsed();
                allRows.addMemory(memory.heldKiB(), memory.peakKiB());
                if (tab.tbDados->recordCount() != Bench::pagingTableRows) {
                    std::fprintf(stderr, "paging off read %d rows\n", tab.tbDados->recordCount());
                    return -1;
                }
                return ns;
            };
            const auto client = [&] {
                return allRows.runConnectedClient(
                    *server, { QStringLiteral("-N"), server->database, QStringLiteral("-e"), all });
            };
            std::printf("every row (paging off):\n");
            if (!allRows.run(everyRow, client))
                return 1;
            tab.cbLimitarRegistros->setChecked(true);
            allRows.printMemory("data_tab_all_rows", Bench::pagingTableRows, rawBytes);
            std::printf("every row: median ours %.1f ms, client %.1f ms, ratio %.3f\n",
                allRows.medianOursMs(), allRows.medianPeerMs(), allRows.medianRatio());
        }
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    std::printf("peak RSS %lld KiB\n", Bench::peakRssKiB());
    double worst = 0;
    for (const Bench::Rounds &page : pages)
        worst = std::max(worst, page.medianRatio());
    Bench::printResult("ratio", "data_paging", worst, 3, Bench::Goal { 1.0 });
    return 0;
}
