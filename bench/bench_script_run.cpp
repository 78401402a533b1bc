// Runs a generated script of 200,000 INSERT statements through ScriptProcessor and through
// the `mariadb` client, on the test server of scripts/bench (VEXA_TEST_DB_* variables).
// Ours takes the script as F9 does: the file loaded into an SQL editor as the script window
// opens it, the processor reading the editor's own text; loading counts in its time and
// memory. Both start from a fresh connection. Warm-up and alternating rounds; prints each round,
// the memory of each relative to the script's size (ours must stay flat), and last "ratio
// script_run <median ours/client>".

#include "BenchSupport.h"
#include "platform/db/Connection.h"
#include "platform/db/ScriptProcessor.h"
#include "platform/editor/SqlEditor.h"
#include "scripts/ScriptFiles.h"
#include "support/HeldSession.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryFile>
#include <QTextStream>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <exception>

namespace {

constexpr int statementCount = 200000;
const QString table = QStringLiteral("bench_script_rows");

void writeScript(QFile &file)
{
    QTextStream out(&file);
    out << "-- generated for the script run benchmark\n";
    for (int i = 0; i < statementCount; ++i) {
        if (i % 1000 == 0)
            out << "/* block " << i / 1000 << " */\n";
        out << "INSERT INTO " << table << " VALUES (" << i << ", 'name " << i
            << "', 'a note; with \\'quotes\\' -- and more text to carry " << i << "');\n";
    }
}

qint64 rowCount(Connection &connection)
{
    return heldSession(connection)
        .query(QStringLiteral("SELECT count(*) FROM ") + table)
        .rows.first()
        .first()
        .toLongLong();
}

} // namespace

int main(int argc, char **argv)
{
    Bench::preferOffscreenPlatform();
    QApplication app(argc, argv);
    const std::optional<Bench::Server> server = Bench::serverFromEnvironment();
    if (!server)
        return 2;

    try {
        Connection connection;
        Bench::configure(connection, *server);
        heldSession(connection).connect();

        // MyISAM: every statement commits on its own, and the point is the script path
        // (reading, splitting, sending), not the disk's flushes, which both sides share.
        heldSession(connection).executeDirect(QStringLiteral("DROP TABLE IF EXISTS ") + table);
        heldSession(connection)
            .executeDirect(QStringLiteral("CREATE TABLE ") + table
                + QStringLiteral(" (id INT PRIMARY KEY, name VARCHAR(40), "
                                 "note VARCHAR(200)) ENGINE=MyISAM"));

        QTemporaryFile script;
        if (!script.open()) {
            std::fprintf(stderr, "cannot create the script file\n");
            return 1;
        }
        writeScript(script);
        script.close();
        std::printf("script: %d statements, %lld bytes\n", statementCount,
            static_cast<long long>(script.size()));

        // Both sides pay for connecting: the client starts and connects, and so does ours.
        Bench::Rounds rounds("mariadb client");
        const auto client = [&]() -> qint64 {
            heldSession(connection).executeDirect(QStringLiteral("TRUNCATE TABLE ") + table);
            const Bench::ClientRun run
                = Bench::runClient(*server, { server->database }, script.fileName());
            rounds.addPeerPeak(run.peakKiB);
            if (run.ns >= 0 && rowCount(connection) != statementCount) {
                std::fprintf(stderr, "mariadb left %lld rows\n",
                    static_cast<long long>(rowCount(connection)));
                return -1;
            }
            return run.ns;
        };
        const auto ours = [&]() -> qint64 {
            heldSession(connection).executeDirect(QStringLiteral("TRUNCATE TABLE ") + table);
            Bench::MemoryProbe memory;
            memory.start();
            QElapsedTimer timer;
            timer.start();
            Connection own;
            Bench::configure(own, *server);
            heldSession(own).connect();
            SqlEditor editor;
            ScriptFileReader reader(script.fileName());
            editor.beginLoad(reader.size());
            QByteArray piece;
            for (ScriptFileReader::Step step;
                 (step = reader.next(piece)) != ScriptFileReader::Step::End;) {
                if (step == ScriptFileReader::Step::StartOver)
                    editor.beginLoad(reader.size());
                else
                    editor.appendLoaded(piece);
            }
            editor.endLoad();
            const SqlEditor::TextInPlace text(editor);
            ScriptProcessor processor(&own);
            processor.setScriptUtf8(text.bytes());
            const qsizetype ran = processor.execute(heldSession(own).session());
            const qint64 ns = timer.nsecsElapsed();
            rounds.addMemory(memory.heldKiB(), memory.peakKiB());
            if (ran != statementCount || rowCount(connection) != statementCount) {
                std::fprintf(
                    stderr, "ScriptProcessor ran %lld statements\n", static_cast<long long>(ran));
                return -1;
            }
            return ns;
        };
        if (!rounds.run(ours, client))
            return 1;
        rounds.printFileMemory("script_run", script.size());

        heldSession(connection).executeDirect(QStringLiteral("DROP TABLE ") + table);
        rounds.printRatio("script_run", Bench::asFastAsPeer);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
