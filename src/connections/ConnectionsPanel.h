#pragma once

#include "platform/ui/Guards.h"

#include <QPointer>
#include <QTabWidget>

#include <functional>
#include <memory>

class DataGrid;
class MemDataset;
class Query;
class StatusArea;
class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QSplitter;
class QTableWidget;
class QToolBar;
class QToolButton;

// The main window's side panel: the server tab (`TabSheet3`, the database list) and the
// saved connections (`TabSheet7`), with everything that connects the program to a saved
// server, loads the server's data into the main window and returns the window to its
// empty state. It also owns the start page's information panel (`PainelInfo`), which the
// frame places on its start page.
//
// The rest of the window follows through the signals below and the calls in `window`, which
// the frame wires to the parts that own the work: the panel reaches no other part itself.
class ConnectionsPanel : public QTabWidget
{
    Q_OBJECT

public:
    // status: the frame's status bar, which the panel shows progress, server and user on.
    ConnectionsPanel(StatusArea &status, QWidget *parent);
    ~ConnectionsPanel() override;

    QSize sizeHint() const override; // the side panel is 250 wide

    // The lists of the current database, in the order a connect and a change of database
    // read them, each a step of the progress display.
    enum class ObjectList { TablesAndViews, Routines, Triggers, Events, Users };

    // What the panel asks of the rest of the window. Calls rather than signals because they
    // answer or raise: a reader's server error must reach the panel's caller without
    // unwinding through Qt's signal delivery. The frame fills in every one.
    struct WindowCalls
    {
        // The catalogue readers behind AtualizaBancos and AtualizaCollationsCharsets.
        std::function<void(DataGrid *grid, MemDataset *list, const QString &current)> readDatabases;
        std::function<void()> readCollations;
        std::function<void(ObjectList list)> loadObjectList;
        // Whether the data tab may close its table (it asks about pending edits).
        std::function<bool()> dataTabMayClose;
        // The data tab's column handler rests until the returned guard goes.
        std::function<ScopedUndo()> pauseDataTab;
        // The open editor windows (the script window, then the multi-table window) bring
        // themselves up to date for the new current database. A window that raises stops
        // the ones after it.
        std::function<void()> refreshEditorWindows;
    };
    WindowCalls window;

    // Binds the saved-connections grid to the frame's saved connections once they are open.
    void attachSavedConnections(Query *saved);
    // Captions and titles in the current language.
    void translateTexts();

    // Connects the current saved connection; from a connected state it disconnects first
    // (or does nothing when an editor window keeps its work).
    void GridConexoesDblClick();
    void MenuItem17Click() { GridConexoesDblClick(); }
    void MenuItem89Click() { GridConexoesDblClick(); }
    // Disconnects while connected (the editor windows are asked to close first); otherwise
    // opens the connection manager and loads the server's data when it connected.
    void btConDescClick();
    // Opens the connection manager, asking first to disconnect when connected.
    void MenuItem204Click();
    void ComboBox1Change();
    void mConexoesAfterOpen();

    // Loads the server's data into the main window after a successful connect. Throws
    // whatever a step throws; the caller reports it.
    void CarregaDadosServidor();
    QString ConsultaVersaoServidor();
    void AtualizaBancos();
    void AtualizaCollationsCharsets();
    // Back to the disconnected state, with a fresh unconfigured `Conexao`.
    void DesconectaServidor();

    void MenuItem205Click(); // re-read the saved connections
    void MenuItem211bClick(); // reconnect
    void MenuItem212Click(); // disconnect
    void MenuItem234Click(); // delete the current saved connection

    // Makes the database of the current `mBancos` row the current database: the connection
    // is opened again on it and every list of the main window reloaded. A database that
    // cannot be opened leaves the connection closed on the previous one, the lists as they
    // were, and says so.
    void GridBancosDblClick();
    void MenuItem214Click() { GridBancosDblClick(); }
    // Reads the database list again; a server error returns to the disconnected state.
    void btAtualizaBancosClick();

    // Opens the create-database dialog, filled with the current connection's server and
    // account while connected; a database created while connected shows in the database
    // list, a registered one in the saved connections.
    void btNbancoClick();
    // Opens the drop-databases dialog over the database list. When the shown database was
    // among those dropped, the window moves to the connection's default database as a
    // change of database does, so nothing goes on naming the vanished one.
    void btExcluirBancosClick();

    // Side panel pages and their parts.
    QWidget *TabSheet3 = nullptr;
    QWidget *PainelBancosEsquemas = nullptr;
    QSplitter *Splitter1 = nullptr;
    QWidget *PainelBancos = nullptr;
    QToolBar *ToolBar20 = nullptr;
    QToolButton *btAtualizaBancos = nullptr;
    QToolButton *btExcluirBancos = nullptr;
    DataGrid *GridBancos = nullptr;
    // The databases' pop-up. Items whose windows the program does not have yet stay
    // disabled.
    QMenu *PopupServidor = nullptr;
    QAction *MenuItem214 = nullptr;
    QAction *MenuItem216 = nullptr;
    QAction *MenuItem229 = nullptr;
    QAction *MenuItem217 = nullptr;
    QAction *MenuItem218 = nullptr;
    QAction *MenuItem219 = nullptr;
    QMenu *MenuItem221 = nullptr;
    QAction *MenuItem222 = nullptr;
    QAction *MenuItem223 = nullptr;
    QAction *MenuItem224 = nullptr;
    QAction *MenuItem225 = nullptr;
    QAction *MenuItem226 = nullptr;
    QAction *MenuItem227 = nullptr;
    QAction *MenuItem228 = nullptr;
    QAction *MenuItem233 = nullptr;
    QAction *MenuItem231 = nullptr;
    // Row pictures of the database and schema lists: the current row's and the others'.
    QLabel *Image4 = nullptr;
    QLabel *Image5 = nullptr;
    QLabel *Image17 = nullptr;
    QLabel *Image18 = nullptr;
    QWidget *PainelEsquemas = nullptr;
    DataGrid *GridEsquemas = nullptr;
    QWidget *TabSheet7 = nullptr;
    DataGrid *GridConexoes = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QMenu *PopupConexoes = nullptr;
    QAction *MenuItem89 = nullptr;
    QAction *MenuItem205 = nullptr;
    QAction *MenuItem234 = nullptr;
    QAction *MenuItem175 = nullptr;
    QAction *MenuItem203 = nullptr;
    QAction *MenuItem204 = nullptr; // the connection manager
    QAction *MenuItem236 = nullptr; // new database

    // The start page's information about the database and the connection.
    QWidget *PainelInfo = nullptr;
    QLabel *Label9 = nullptr;
    QLabel *Label10 = nullptr;
    QTableWidget *StringGrid1 = nullptr;
    QTableWidget *StringGrid2 = nullptr;

    std::unique_ptr<MemDataset> mBancos;
    std::unique_ptr<MemDataset> mEsquemas;

signals:
    // The connection or the database is about to change: the data tab closes its table (for
    // a database change its table box shows no choice either).
    void connectionChanging();
    void databaseChanging();
    // A connect has reached the server and loads its data; connected() follows, or a failure.
    void connecting();
    // A MariaDB/MySQL server answered and `VersaoDoServidor` is known: its object pages show.
    void serverShown();
    // The current database's lists were read: the data tab takes them and `Conexao`.
    void listsLoaded();
    // The server's data is loaded: what needs a connection is on offer.
    void connected();
    // The connection is about to go: whatever reads from it lets go of it and empties.
    void disconnecting();
    // The window is back in its state without a connection.
    void disconnected();

private:
    void buildServerTab();
    void buildConnectionsTab();
    void drawSavedConnections(DataGrid *grid);
    void buildServerMenu();
    void showServerStatus(const QString &text);
    // The status bar's database part: the database the object lists show.
    void showDatabaseStatus();
    void showDatabaseInfo();
    void buildInfoPanel();
    // The connect procedure's part that talks to the server, from the saved row's values.
    void connectSavedRow(const QString &password);
    // The error path of a connect or reconnect, before its box.
    void connectFailed();
    bool dataTabMayClose() const;
    ScopedUndo pauseDataTab() const;
    void loadObjectLists();
    void loadRoutinesToUsers();
    void showSessionCharsets();
    void rereadSavedConnections();
    void leaveDroppedDatabase();

    StatusArea &m_status;
    QPointer<Query> m_saved; // the frame's `mConexoes`
};
