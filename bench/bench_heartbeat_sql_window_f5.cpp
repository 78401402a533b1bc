// How long the script window cannot repaint while F5 runs a SELECT of 3,000,000 rows on a page
// that shows the previous run's result: the window's own path, from the key's command to the
// filled grid shown with its columns fitted and the run's messages written (the old rows let
// go, the new ones read on the worker and shown while they arrive). A 10 ms heartbeat timer on
// the UI thread measures the longest delay of each run. After a warm-up, each round prints its
// longest delay, the run's time and the rows shown; the last line is
// "heartbeat sql_window_f5 <median of the rounds' longest delays in ms>". The goal is one
// frame, 16 ms.
//
// The table (bench_paging, Bench::ensurePagingTable) is generated once into the test database
// and kept. An argument gives another number of rows (at most the table's).

#include "BenchSupport.h"
#include "core/LanguageTexts.h"
#include "core/uDados.h"
#include "platform/db/Query.h"
#include "platform/editor/SqlEditor.h"
#include "scripts/uScriptsFormMain.h"
#include "scripts/uScriptsSQL.h"

#include <QAction>
#include <QApplication>
#include <QPointer>

#include <cstdio>
#include <stdexcept>

int main(int argc, char **argv)
{
    Bench::preferOffscreenPlatform();
    QApplication app(argc, argv);
    const std::optional<Bench::Server> server = Bench::serverFromEnvironment();
    if (!server)
        return 2;
    qint64 rows = Bench::pagingTableRows;
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] != '-')
            rows = QString::fromLocal8Bit(argv[i]).toLongLong();
    }

    try {
        // The program's globals as the main window leaves them once connected.
        Traducoes = std::make_unique<LanguageTexts>();
        Traducoes->loadFromFile(
            QStringLiteral(VEXA_SOURCE_DIR) + QStringLiteral("/resources/linguagens/ingles.dat"));
        installLanguageLookup();
        dm = std::make_unique<Tdm>();
        TipoBanco = QStringLiteral("mysql");
        Conexao = std::make_unique<Connection>();
        Bench::configure(*Conexao, *server);
        Conexao->connect();
        Bench::ensurePagingTable(*Conexao);

        QWidget owner;
        TfScriptSQL::showFromMainWindow(&owner);
        const QPointer<TfScriptSQL> window = qobject_cast<TfScriptSQL *>(fScriptSQL.data());
        if (!window || !window->currentPanel())
            throw std::runtime_error("the script window did not open");
        window->resize(1100, 760);
        TfScriptSQLPanel &page = *window->currentPanel();
        page.SynMemo1->setText(QStringLiteral("SELECT * FROM bench_paging LIMIT %1").arg(rows));
        auto *f5 = window->findChild<QAction *>(QStringLiteral("MenuItem63"));
        if (!f5)
            throw std::runtime_error("the script window has no F5 command");
        app.processEvents();

        Bench::heartbeatRounds("sql_window_f5", false, [&](QString &detail) {
            Bench::Heartbeat heartbeat;
            QElapsedTimer timer;
            timer.start();
            f5->trigger();
            app.processEvents(); // the filled grid shown
            const qint64 runMs = timer.elapsed();
            if (page.tbDados->recordCount() != rows)
                throw std::runtime_error("the result came short");
            detail = QStringLiteral("run %1 ms, %2 rows shown")
                         .arg(runMs)
                         .arg(page.tbDados->recordCount());
            return heartbeat.longestDelayMs();
        });
        delete window.data();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    Conexao.reset();
    dm.reset();
    Traducoes.reset();
    return 0;
}
