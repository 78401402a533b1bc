#pragma once

// The catalogue lists as connecting and a database change fill them, for the heartbeat
// benchmarks: the eight readers, each into an in-memory dataset shown by a grid of one window.
// Header-only, as each benchmark is an executable of its own.

#include "BenchSupport.h"
#include "catalogue/uMetadadosMariaDB.h"
#include "core/LanguageTexts.h"
#include "core/uDados.h"
#include "platform/db/Query.h"
#include "platform/db/MemDataset.h"
#include "platform/ui/DataGrid.h"

#include <QString>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace Bench {

// The database the catalogue benchmarks read unless given another as their first argument
// (Bench::ensureCatalogueDatabase makes the generated one).
inline QString catalogueDatabase(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] != '-')
            return QString::fromLocal8Bit(argv[i]);
    }
    return generatedCatalogueDatabase();
}

// The globals the catalogue readers use, for the benchmark's lifetime: the English texts,
// `Conexao` connected to the server on the database, and `qrMetadados` waiting for the server
// on a worker as the data module sets it (on the UI thread with onUiThread).
class CatalogueGlobals
{
public:
    CatalogueGlobals(const Server &server, const QString &database, bool onUiThread)
    {
        Traducoes = std::make_unique<LanguageTexts>();
        Traducoes->loadFromFile(
            QStringLiteral(VEXA_SOURCE_DIR) + QStringLiteral("/resources/linguagens/ingles.dat"));
        Conexao = std::make_unique<Connection>();
        configure(*Conexao, server, database);
        Conexao->connect();
        qrMetadados = std::make_unique<Query>(Conexao.get());
        qrMetadados->setWaitOnWorker(!onUiThread);
    }
    ~CatalogueGlobals()
    {
        qrMetadados.reset();
        Conexao.reset();
        Traducoes.reset();
    }
    CatalogueGlobals(const CatalogueGlobals &) = delete;
    CatalogueGlobals &operator=(const CatalogueGlobals &) = delete;
};

class CatalogueLists
{
public:
    CatalogueLists()
    {
        auto *layout = new QVBoxLayout(&m_window);
        const auto add = [&](std::function<void(DataGrid *, MemDataset *, const QString &)> load) {
            List list;
            list.load = std::move(load);
            list.grid = new DataGrid(&m_window);
            list.grid->setDataset(list.dataset.get());
            layout->addWidget(list.grid);
            m_lists.push_back(std::move(list));
        };
        add([](DataGrid *g, MemDataset *d, const QString &db) { CarregaBancos(g, d, db); });
        add([](DataGrid *, MemDataset *, const QString &) { CarregaCollations(); });
        add([](DataGrid *g, MemDataset *d, const QString &db) { CarregaTabelas(db, g, d); });
        add([](DataGrid *g, MemDataset *d, const QString &db) { CarregaVisoes(db, g, d); });
        add([](DataGrid *g, MemDataset *d, const QString &db) { CarregaRotinas(db, g, d); });
        add([](DataGrid *g, MemDataset *d, const QString &db) { CarregaGatilhos(db, g, d); });
        add([](DataGrid *g, MemDataset *d, const QString &db) { CarregaEventos(db, g, d); });
        add([](DataGrid *g, MemDataset *d, const QString &) { CarregaUsuarios(g, d); });
        m_window.resize(1400, 7 * 160);
        m_window.show();
    }

    // Every list of the database, one after the other.
    void load(const QString &database)
    {
        for (List &list : m_lists)
            list.load(list.grid, list.dataset.get(), database);
    }

    int tableCount() const { return m_lists.at(2).dataset->recordCount(); }

private:
    struct List
    {
        std::function<void(DataGrid *, MemDataset *, const QString &)> load;
        DataGrid *grid = nullptr;
        std::unique_ptr<MemDataset> dataset = std::make_unique<MemDataset>();
    };

    QWidget m_window;
    std::vector<List> m_lists;
};

} // namespace Bench
