#pragma once

#include <QTabWidget>

#include <memory>

class DataGrid;
class MemDataset;
class ObjectListPages;
class TAbaDados;
class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QSplitter;
class QTableWidget;
class QToolBar;
class QToolButton;
class TfrmInicial;

// The main window's side panel: the server tab (`TabSheet3`, the database list) and the
// saved connections (`TabSheet7`), with everything that connects the program to a saved
// server, loads the server's data into the main window and returns the window to its
// empty state. It also owns the start page's information panel (`PainelInfo`), which the
// frame places on its start page.
class ConnectionsPanel : public QTabWidget
{
    Q_OBJECT

public:
    explicit ConnectionsPanel(TfrmInicial *frame);
    ~ConnectionsPanel() override;

    QSize sizeHint() const override; // the side panel is 250 wide

    // Binds the saved-connections grid to the frame's `mConexoes` once that is open.
    void attachSavedConnections();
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

    // The start page's information about the database and the connection.
    QWidget *PainelInfo = nullptr;
    QLabel *Label9 = nullptr;
    QLabel *Label10 = nullptr;
    QTableWidget *StringGrid1 = nullptr;
    QTableWidget *StringGrid2 = nullptr;

    std::unique_ptr<MemDataset> mBancos;
    std::unique_ptr<MemDataset> mEsquemas;

private:
    void buildServerTab();
    void buildConnectionsTab();
    void drawSavedConnections(DataGrid *grid);
    void buildServerMenu();
    void showServerStatus();
    void showDatabaseInfo();
    void buildInfoPanel();
    // The connect procedure's part that talks to the server, from the saved row's values.
    void connectSavedRow(const QString &password);
    // The error path of a connect or reconnect, before its box.
    void connectFailed();
    ObjectListPages *objectPages() const;
    TAbaDados *dataTab() const;
    bool dataTabMayClose() const;
    void loadRoutinesToUsers(ObjectListPages &pages);
    void setProgress(int position, int width, const char *textKey = nullptr);
    void setConnectionControlsEnabled(bool enabled);
    void setStatusBarConnected(bool connected);
    void setPageTabVisible(const char *name, bool visible);
    void showSessionCharsets();
    void resetDataTabBeforeLoad();
    template<typename T> T *frameChild(const char *name) const;

    TfrmInicial *m_frame;
};
