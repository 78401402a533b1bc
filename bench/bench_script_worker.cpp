// Restores a mariadb-dump file of about 500 MB (VEXA_BENCH_SCRIPT_MB sets the size) into
// fresh databases in alternating rounds: with the `mariadb` client reading the file, and with
// the script worker of the script window fed the file directly (the progress dialog's own
// run, on its worker thread), each side connecting in its time. Prints each round, the peak
// memory of each side relative to the file, and last "ratio script_worker <median>".
//
// Server details come from the VEXA_TEST_DB_* variables that scripts/testdb-start writes.

#include "BenchSupport.h"
#include "core/LanguageTexts.h"
#include "core/uDados.h"
#include "platform/db/Connection.h"
#include "platform/db/ScriptProcessor.h"
#include "platform/editor/SqlEditor.h"
#include "scripts/ScriptRunReport.h"
#include "scripts/uThreadExecScript.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdio>
#include <exception>

namespace {

const QString sourceDatabase = QStringLiteral("bench_script_worker_src");
const QString clientDatabase = QStringLiteral("bench_script_worker_client");
const QString ourDatabase = QStringLiteral("bench_script_worker_ours");
// A row of the generated table takes about this much room in the dump.
constexpr qint64 dumpBytesPerRow = 260;
constexpr qint64 rowsPerInsert = 250000;

void recreate(Connection &connection, const QString &database)
{
    connection.executeDirect(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(database));
    connection.executeDirect(QStringLiteral("CREATE DATABASE `%1`").arg(database));
}

// Quotes, backslashes and accented letters in the texts, a procedure and a trigger (written
// between DELIMITER lines by the dump), so the run goes through every part of the splitter.
void generateSource(Connection &connection, qint64 rows)
{
    recreate(connection, sourceDatabase);
    connection.executeDirect(QStringLiteral("USE `%1`").arg(sourceDatabase));
    connection.executeDirect(
        QStringLiteral("CREATE TABLE items (id INT PRIMARY KEY, name VARCHAR(60), note TEXT,"
                       " amount DECIMAL(12,2), created DATETIME) ENGINE=InnoDB"));
    connection.executeDirect(QStringLiteral(
        "CREATE TABLE item_log (id INT AUTO_INCREMENT PRIMARY KEY, item INT) ENGINE=InnoDB"));
    connection.executeDirect(QStringLiteral(
        "CREATE TRIGGER items_ai AFTER INSERT ON items FOR EACH ROW "
        "BEGIN IF NEW.id % 100000 = 0 THEN INSERT INTO item_log (item) VALUES (NEW.id); END IF; "
        "END"));
    connection.executeDirect(QStringLiteral(
        "CREATE PROCEDURE item_count(OUT n INT) BEGIN SELECT COUNT(*) INTO n FROM items; END"));
    for (qint64 first = 1; first <= rows; first += rowsPerInsert) {
        const qint64 last = qMin(rows, first + rowsPerInsert - 1);
        connection.executeDirect(
            QStringLiteral("INSERT INTO items SELECT seq, CONCAT('it''s row ', seq),"
                           " CONCAT('ação \\\\ ', REPEAT(MD5(seq), 6)), seq * 1.25,"
                           " '2024-01-01' + INTERVAL (seq MOD 500000) MINUTE"
                           " FROM seq_%1_to_%2")
                .arg(first)
                .arg(last));
    }
}

bool dump(const Bench::Server &server, const QString &file)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MYSQL_PWD"), server.password);
    process.setProcessEnvironment(environment);
    process.setStandardOutputFile(file);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral("mariadb-dump"),
        { QStringLiteral("--no-defaults"), QStringLiteral("-h") + server.host,
            QStringLiteral("-P") + QString::number(server.port), QStringLiteral("-u") + server.user,
            QStringLiteral("--routines"), QStringLiteral("--triggers"),
            QStringLiteral("--single-transaction"), sourceDatabase });
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

QString contents(Connection &connection, const QString &database)
{
    const ResultSet set = connection.query(
        QStringLiteral("SELECT COUNT(*), SUM(CRC32(CONCAT_WS('|', id, name, note, amount,"
                       " created))), (SELECT COUNT(*) FROM `%1`.item_log),"
                       " (SELECT COUNT(*) FROM information_schema.ROUTINES"
                       " WHERE ROUTINE_SCHEMA = '%1') FROM `%1`.items")
            .arg(database));
    QStringList values;
    for (const QVariant &value : set.rows.first())
        values.append(value.toString());
    return values.join(u' ');
}

// Our side: the dialog's own run of the script file, timed from the dialog's show to the
// worker's end. Returns the report the dialog shows.
QString runWorker(double *seconds)
{
    TfThreadExecScripts dialog;
    QEventLoop loop;
    QElapsedTimer timer;
    timer.start();
    dialog.show();
    QPointer<TMinhaThread> worker = dialog.ThreadScript;
    if (worker) {
        QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
        if (!worker->isFinished())
            loop.exec();
    }
    *seconds = timer.nsecsElapsed() / 1e9;
    const QString report = dialog.Memo1->text();
    dialog.BitBtn1->click();
    return report;
}

} // namespace

int main(int argc, char **argv)
{
    Bench::preferOffscreenPlatform();
    QApplication app(argc, argv);
    const std::optional<Bench::Server> server = Bench::serverFromEnvironment();
    if (!server)
        return 2;
    bool ok = false;
    qint64 megabytes = qEnvironmentVariableIntValue("VEXA_BENCH_SCRIPT_MB", &ok);
    if (!ok || megabytes <= 0)
        megabytes = 500;
    const qint64 rows = megabytes * 1000 * 1000 / dumpBytesPerRow;

    try {
        Connection admin;
        Bench::configure(admin, *server);
        admin.connect();

        std::printf("generating %lld rows (about %lld MB of dump) ...\n", rows, megabytes);
        std::fflush(stdout);
        generateSource(admin, rows);

        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("dump.sql"));
        if (!folder.isValid() || !dump(*server, file)) {
            std::fprintf(stderr, "mariadb-dump failed\n");
            return 1;
        }
        const qint64 fileBytes = QFileInfo(file).size();
        std::printf("dump: %lld bytes\n", fileBytes);
        std::fflush(stdout);

        Bench::Rounds rounds("mariadb client");
        const auto client = [&]() -> qint64 {
            recreate(admin, clientDatabase);
            const Bench::ClientRun run = Bench::runClient(*server, { clientDatabase }, file);
            rounds.addPeerPeak(run.peakKiB);
            return run.ns;
        };
        bool differ = false;
        const auto ours = [&]() -> qint64 {
            recreate(admin, ourDatabase);
            Bench::MemoryProbe memory;
            memory.start();
            QElapsedTimer timer;
            timer.start();
            Conexao = std::make_unique<Connection>();
            Bench::configure(*Conexao, *server, ourDatabase);
            Conexao->connect();
            ProcessadorScript = std::make_unique<ScriptProcessor>(Conexao.get());
            TipoBanco = QStringLiteral("mysql");
            Conexao->setAutoCommit(false);
            ProcessadorScript->setParamCheck(false);
            ProcessadorScript->clear();
            ProcessadorScript->setScriptFile(file);
            double workerTime = 0;
            const QString report = runWorker(&workerTime);
            const qint64 ns = timer.nsecsElapsed();
            rounds.addMemory(memory.heldKiB(), memory.peakKiB());
            // Only the closing box: no statement failed.
            if (report != scriptSummary(u' ' + textOf("dtred_9") + u' ')) {
                std::fprintf(
                    stderr, "the worker reported failures:\n%s\n", qPrintable(report.left(4000)));
                return -1;
            }
            const QString theirs = contents(admin, clientDatabase);
            const QString restored = contents(admin, ourDatabase);
            if (theirs != restored) {
                std::fprintf(stderr, "the databases differ: client %s, worker %s\n",
                    qPrintable(theirs), qPrintable(restored));
                differ = true;
                return -1;
            }
            ProcessadorScript.reset();
            Conexao.reset();
            return ns;
        };
        // The client goes first, so that the first comparison of contents has its database.
        if (client() < 0 || !rounds.run(ours, client) || differ)
            return 1;
        std::printf("restored alike: %s\n", qPrintable(contents(admin, ourDatabase)));
        rounds.printFileMemory("script_worker", fileBytes);

        Conexao.reset();
        ProcessadorScript.reset();
        for (const QString &database : { sourceDatabase, clientDatabase, ourDatabase })
            admin.executeDirect(QStringLiteral("DROP DATABASE `%1`").arg(database));
        rounds.printRatio("script_worker");
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
