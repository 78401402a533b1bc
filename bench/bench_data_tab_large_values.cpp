// The data tab on a row holding a 100 MB text and a 16 MiB binary value, as a user meets it:
// the table chosen in the tab's box (its rows counted and read, the grid painted), one small
// column of that row typed into through the grid's model, the row saved with the tab's save
// button and the change committed with its commit button, which writes it and reads the row
// back. The tab stands alone as the main window holds it, with the data module's auxiliary
// query waiting on a worker as the program's does.
//
// Prints, per round, what the process holds after the opening and after the commit, and its
// peak over the edit and the commit, against the size of the values shown; the goal is to
// hold at most twice that. The time of the whole (open, edit, commit) is set against the
// mariadb client reading the row and running the same UPDATE, with the client's own peak.
//
// The table is made once in the test database and kept for later runs; each round writes the
// small column only. Server details come from the VEXA_TEST_DB_* variables that
// scripts/testdb-start writes (its max_allowed_packet takes the row).

#include "BenchSupport.h"
#include "core/uDados.h"
#include "data/TAbaDados.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/ui/Dialogs.h"
#include "support/HeldSession.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QToolButton>

#include <cstdio>
#include <stdexcept>

namespace {

const QString kTable = QStringLiteral("bench_large_values");
constexpr qint64 kTextBytes = 100'000'000;
constexpr qint64 kBinaryBytes = 16 * 1024 * 1024;

void ensureLargeRow(Connection &connection)
{
    heldSession(connection)
        .executeDirect(
            QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (id INT PRIMARY KEY, note VARCHAR(40), "
                           "doc LONGTEXT, picture LONGBLOB) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4")
                .arg(kTable));
    const ResultSet existing
        = heldSession(connection)
              .query(QStringLiteral("SELECT LENGTH(doc), LENGTH(picture) FROM %1 WHERE id = 1")
                         .arg(quoteIdentifier(kTable)));
    if (existing.rows.size() == 1 && existing.rows.first().value(0).toLongLong() == kTextBytes
        && existing.rows.first().value(1).toLongLong() == kBinaryBytes)
        return;
    std::printf("generating the row of %s ...\n", qPrintable(kTable));
    std::fflush(stdout);
    heldSession(connection).executeDirect(QStringLiteral("DELETE FROM %1").arg(kTable));
    // Ten different letters over and over: text a user could have pasted; the binary value
    // holds every byte value.
    heldSession(connection)
        .executeDirect(
            QStringLiteral("INSERT INTO %1 VALUES (1, 'first', REPEAT('abcdefghij', %2), "
                           "REPEAT(UNHEX(CONCAT(%3)), %4)), (2, 'second', 'short', NULL)")
                .arg(kTable)
                .arg(kTextBytes / 10)
                .arg(QStringLiteral("'000102030405060708090A0B0C0D0E0F'"))
                .arg(kBinaryBytes / 16));
}

double mb(qint64 kib)
{
    return double(kib) / 1024.0;
}

} // namespace

int main(int argc, char **argv)
{
    Bench::preferOffscreenPlatform();
    QApplication app(argc, argv);
    const std::optional<Bench::Server> server = Bench::serverFromEnvironment();
    if (!server)
        return 2;

    DialogSeamTesting::Scope boxes; // a box would stop the round: none is expected
    Conexao = std::make_unique<Connection>();
    Bench::configure(*Conexao, *server);
    qrAuxiliar = std::make_unique<Query>(Conexao.get());
    qrAuxiliar->setReadOnly(true);
    TipoBanco = QStringLiteral("mysql");

    const double valuesMiB = double(kTextBytes + kBinaryBytes) / (1024.0 * 1024.0);
    std::vector<double> openHeld, commitHeld, commitPeak, openPeak;
    Bench::Rounds rounds("mariadb client");
    try {
        heldSession(*Conexao).connect();
        ensureLargeRow(*Conexao);
        TAbaDados tab;
        tab.applyTexts();
        tab.cbTabelas->addItem(kTable);
        tab.UltimoIndiceTabela = 0;
        tab.resize(1200, 800);
        tab.show();
        QApplication::processEvents();
        std::printf("resident at start: %.1f MB\n", mb(Bench::currentRssKiB()));
        // Since the start, what the rounds' own figures leave out: the client library keeps a
        // connection's receive buffer as large as the largest row it read.
        Bench::MemoryProbe sinceStart;
        sinceStart.start();

        int edits = 0;
        QString lastStatement;
        const auto ours = [&]() -> qint64 {
            tab.closeTable();
            QApplication::processEvents();
            Bench::MemoryProbe memory;
            memory.start();
            QElapsedTimer timer;
            timer.start();
            tab.cbTabelas->setCurrentIndex(0);
            emit tab.cbTabelas->activated(0);
            tab.repaint();
            QApplication::processEvents();
            openHeld.push_back(double(memory.heldKiB()));
            openPeak.push_back(double(memory.peakKiB()));
            Query &rows = *tab.tbDados;
            const int note = rows.fieldIndex(u"note");
            if (rows.recordCount() != 2 || note < 0) {
                std::fprintf(stderr, "the table opened with %d rows\n", rows.recordCount());
                return -1;
            }
            // The first row, the one holding the large values, is the current one.
            const QString typed = QStringLiteral("edited %1").arg(++edits);
            rows.setData(rows.index(0, note), typed);
            tab.btSalvarGridDados->click();
            tab.btCommitGridDados->click();
            tab.repaint();
            QApplication::processEvents();
            const qint64 ns = timer.nsecsElapsed();
            commitHeld.push_back(double(memory.heldKiB()));
            commitPeak.push_back(double(memory.peakKiB()));
            rounds.addMemory(qint64(commitHeld.back()), qint64(commitPeak.back()));
            if (rows.updatesPending() || rows.valueAt(0, note).toString() != typed) {
                std::fprintf(stderr, "the commit did not go through\n");
                return -1;
            }
            const ResultSet stored = heldSession(*Conexao).query(
                QStringLiteral("SELECT note, LENGTH(doc), LENGTH(picture) FROM %1 WHERE id = 1")
                    .arg(kTable));
            if (stored.rows.first().value(0).toString() != typed
                || stored.rows.first().value(1).toLongLong() != kTextBytes
                || stored.rows.first().value(2).toLongLong() != kBinaryBytes) {
                std::fprintf(stderr, "the server holds another row than was committed\n");
                return -1;
            }
            lastStatement
                = QStringLiteral("UPDATE %1 SET note = '%2' WHERE id = 1").arg(kTable, typed);
            return ns;
        };
        const auto client = [&] {
            return rounds.runConnectedClient(*server,
                { QStringLiteral("--max-allowed-packet=256M"), QStringLiteral("-N"),
                    server->database, QStringLiteral("-e"),
                    QStringLiteral("SELECT * FROM %1; %2").arg(kTable, lastStatement) });
        };
        if (!rounds.run(ours, client))
            return 1;
        const qint64 heldSinceStart = sinceStart.heldKiB();
        std::printf("resident at the end: %.1f MB, peak %.1f MB\n", mb(Bench::currentRssKiB()),
            mb(Bench::peakRssKiB()));
        std::printf("held since the start, the connection's receive buffer included: %.1f MB "
                    "(%.2fx the values)\n",
            mb(heldSinceStart), mb(heldSinceStart) / valuesMiB);
        std::printf("values shown: %.1f MiB (text %lld bytes, binary %lld bytes)\n", valuesMiB,
            kTextBytes, kBinaryBytes);
        std::printf("opening: held %.1f MB (%.2fx the values), peak %.1f MB\n",
            mb(qint64(Bench::median(openHeld))), mb(qint64(Bench::median(openHeld))) / valuesMiB,
            mb(qint64(Bench::median(openPeak))));
        std::printf("edit and commit: held %.1f MB (%.2fx the values), peak %.1f MB (%.2fx)\n",
            mb(qint64(Bench::median(commitHeld))),
            mb(qint64(Bench::median(commitHeld))) / valuesMiB,
            mb(qint64(Bench::median(commitPeak))),
            mb(qint64(Bench::median(commitPeak))) / valuesMiB);
        std::printf("goal: held after the commit <= 2x the values shown\n");
        rounds.printMemory("data_tab_large_values", 2, kTextBytes + kBinaryBytes);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    std::printf(
        "held data_tab_large_values %.2f\n", mb(qint64(Bench::median(commitHeld))) / valuesMiB);
    rounds.printRatio("data_tab_large_values", Bench::asFastAsPeer);
    return 0;
}
