#pragma once

// The program's main window as a user meets it, for the heartbeat benchmarks that drive the
// window's own actions: started as main() starts it, on a home folder of its own whose settings
// hold one saved connection to the test server, with every box answered through the dialog
// seam (a box nobody expected ends the benchmark, naming it). Header-only, as each benchmark is
// an executable of its own.

#include "BenchSupport.h"
#include "app/uPrincipal.h"
#include "app/uSplashScreen.h"
#include "connections/ConnectionsPanel.h"
#include "core/uDados.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/SqlText.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Dialogs.h"
#include "support/HeldSession.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <stdexcept>

namespace Bench {

class ProgramWindow
{
public:
    // The saved connection "bench" reaches the server on `database`.
    ProgramWindow(const Server &server, const QString &database)
    {
        // The desktop's keyring stays out of it: the saved row holds the password.
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        qunsetenv("XDG_RUNTIME_DIR");
        if (!m_home.isValid())
            throw std::runtime_error("no temporary home folder");
        m_savedHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(m_home.path()));
        setProgramFolder(QStringLiteral(VEXA_BINARY_DIR));
        saveConnection(server, database);

        setStartupTitle();
        {
            TfSplashScreen splash;
            splash.Timer1Timer();
        }
        if (!dm)
            throw std::runtime_error("the program's start failed");
        m_window = std::make_unique<TfrmInicial>();
        frmInicial = m_window.get();
        if (m_window->endRequested())
            throw std::runtime_error("the main window ended its start");
        m_window->show();
        if (!QTest::qWaitForWindowExposed(m_window.get()))
            throw std::runtime_error("the main window was never shown");
    }

    ~ProgramWindow()
    {
        m_window.reset();
        dm.reset();
        setProgramFolder(QString());
        qputenv("HOME", m_savedHome);
    }

    ProgramWindow(const ProgramWindow &) = delete;
    ProgramWindow &operator=(const ProgramWindow &) = delete;

    TfrmInicial &window() const { return *m_window; }
    ConnectionsPanel &panel() const { return *m_window->pgBancosEsquemasConexoes; }

    // Connects as a user does: the saved connection's page of the side panel, its row
    // clicked, then double clicked. Disconnects first when connected, as the program does.
    void doubleClickSavedConnection() const
    {
        panel().setCurrentWidget(panel().TabSheet7);
        doubleClickRow(
            *panel().GridConexoes, 0, panel().GridConexoes->dataset()->fieldIndex(u"nome"));
        if (!Conectado)
            throw std::runtime_error("the saved connection did not connect");
    }

    // Makes `database` the current one as a user does: its row of the server's database list
    // clicked, then double clicked.
    void doubleClickDatabase(const QString &database) const
    {
        DataGrid &grid = *panel().GridBancos;
        const Dataset &list = *grid.dataset();
        int row = -1;
        for (int i = 0; i < list.recordCount() && row < 0; ++i) {
            if (list.valueAt(i, 0).toString() == database)
                row = i;
        }
        if (row < 0)
            throw std::runtime_error("the database is not in the list");
        doubleClickRow(grid, row, 0);
        if (Conexao->database() != database)
            throw std::runtime_error("the database did not change");
    }

private:
    void saveConnection(const Server &server, const QString &database)
    {
        const QString folder = m_home.filePath(QStringLiteral(".vexaadmin"));
        const QString file = folder + QStringLiteral("/vexaamdb.db");
        if (!QDir().mkdir(folder)
            || !QFile::copy(QStringLiteral(VEXA_BINARY_DIR "/vexaadmin.db"), file)
            || !QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner))
            throw std::runtime_error("the settings file could not be made");
        Connection settings;
        settings.setProtocol(QStringLiteral("sqlite-3"));
        settings.setDatabase(file);
        heldSession(settings).connect();
        const auto literal = [](const QString &text) { return quoteLiteral(text, u"sqlite"_qs); };
        heldSession(settings).executeDirect(
            QStringLiteral("insert into hosts (nome, tipo, host, porta, login, senha, charset, "
                           "collation, banco, status) values ('bench', "
                           "'MySQL 5.x / MariaDB 5.x', %1, %2, %3, %4, '', '', %5, '')")
                .arg(literal(server.host), literal(QString::number(server.port)),
                    literal(server.user), literal(server.password), literal(database)));
    }

    // The name column is very wide: the click aims at its beginning, which is on screen.
    static void doubleClickRow(DataGrid &grid, int row, int column)
    {
        const QModelIndex index = grid.model()->index(row, column);
        grid.scrollTo(index);
        const QRect cell = grid.visualRect(index);
        const QPoint at(cell.left() + qMin(30, cell.width() / 2), cell.center().y());
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, at);
    }

    QTemporaryDir m_home;
    QByteArray m_savedHome;
    DialogSeamTesting::Scope m_dialogs;
    std::unique_ptr<TfrmInicial> m_window;
};

} // namespace Bench
