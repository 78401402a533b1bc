/*
 * Keeps the side panel's database list: its pop-up menu, the status bar's server and database
 * parts, the start page's database details, the change of current database, rereading the list,
 * and the create and drop dialogs. GridBancosDblClick is the hub. It pauses the data tab, reopens
 * `Conexao` on the chosen row's database, reloads the object lists through `window`, and moves the
 * current-database mark. Rereading and dropping go through btAtualizaBancosClick. When the shown
 * database is dropped, leaveDroppedDatabase reuses the change path. All of these read and set
 * shared state such as `Conexao`, `TipoBanco`, `TipoConexao` and `RegistroBancoAtual`.
 */
#include "ConnectionsPanel.h"
#include "ConnectionsPanelParts.h"

#include "ConnectSteps.h"
#include "ConnectionTypes.h"
#include "DatabaseChange.h"
#include "SavedConnections.h"
#include "uCriarBancoMysql.h"
#include "uExcluirBancos.h"

#include "core/LanguageTexts.h"
#include "core/StatusArea.h"
#include "core/UserTransaction.h"
#include "core/uDBUtils.h"
#include "core/uDados.h"
#include "core/SessionQuestions.h"

#include "platform/db/Connection.h"
#include "platform/db/MemDataset.h"
#include "platform/db/Query.h"
#include "platform/db/ScriptProcessor.h"
#include "platform/db/ServerWait.h"
#include "platform/db/SqlError.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guards.h"
#include "platform/ui/LongStep.h"

#include <QAction>
#include <QFileInfo>
#include <QListWidget>
#include <QMenu>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ConnectionsPanelParts;

// ---------------------------------------------------------------- the database list

void ConnectionsPanel::buildServerMenu()
{
    PopupServidor = new QMenu(GridBancos);
    PopupServidor->setObjectName(QStringLiteral("PopupServidor"));
    // Stores the new action in the given member and also returns it, so each entry can be
    // connected, disabled or hidden in one expression; the entries start with empty text.
    auto item = [](QMenu *menu, QAction *&member, const char *name) {
        member = menu->addAction(QString());
        member->setObjectName(QString::fromLatin1(name));
        return member;
    };
    // The first group works on the database list (change to, reread, drop), the second on the
    // connection (reconnect, disconnect, connection manager).
    connect(item(PopupServidor, MenuItem214, "MenuItem214"), &QAction::triggered, this,
        &ConnectionsPanel::MenuItem214Click);
    connect(item(PopupServidor, MenuItem216, "MenuItem216"), &QAction::triggered, this,
        &ConnectionsPanel::btAtualizaBancosClick);
    connect(item(PopupServidor, MenuItem229, "MenuItem229"), &QAction::triggered, this,
        &ConnectionsPanel::btExcluirBancosClick);
    PopupServidor->addSeparator();
    connect(item(PopupServidor, MenuItem217, "MenuItem217"), &QAction::triggered, this,
        &ConnectionsPanel::MenuItem211bClick);
    connect(item(PopupServidor, MenuItem218, "MenuItem218"), &QAction::triggered, this,
        &ConnectionsPanel::MenuItem212Click);
    connect(item(PopupServidor, MenuItem219, "MenuItem219"), &QAction::triggered, this,
        &ConnectionsPanel::MenuItem204Click);
    PopupServidor->addSeparator();
    MenuItem221 = PopupServidor->addMenu(QString());
    MenuItem221->setObjectName(QStringLiteral("MenuItem221"));
    connect(item(MenuItem221, MenuItem222, "MenuItem222"), &QAction::triggered, this,
        &ConnectionsPanel::btNbancoClick);
    // The other creation dialogs and editors come later; their entries offer nothing until
    // then.
    for (auto [member, name] : { std::pair { &MenuItem223, "MenuItem223" },
             { &MenuItem224, "MenuItem224" }, { &MenuItem225, "MenuItem225" },
             { &MenuItem226, "MenuItem226" }, { &MenuItem227, "MenuItem227" } })
        item(MenuItem221, *member, name)->setEnabled(false);
    // The users editor works on the users list: the window connects this one.
    item(MenuItem221, MenuItem228, "MenuItem228");
    item(PopupServidor, MenuItem233, "MenuItem233")->setVisible(false);
    MenuItem233->setEnabled(false);
    item(PopupServidor, MenuItem231, "MenuItem231"); // database dump: the frame opens it

    // The grid makes the row under a right click current before this opens.
    GridBancos->setContextMenuPolicy(Qt::CustomContextMenu);
    // Focus moves to the grid before the menu opens, and the click point is mapped through the
    // viewport to screen coordinates for the popup.
    connect(GridBancos, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        GridBancos->setFocus(Qt::PopupFocusReason);
        PopupServidor->popup(GridBancos->viewport()->mapToGlobal(at));
    });
}

void ConnectionsPanel::showServerStatus(const QString &text)
{
    // A negative picture index, or no data module, gives an empty pixmap, so the text still shows
    // without a picture.
    const int picture = serverPictureIndex(TipoBanco);
    m_status.showServer(picture >= 0 && dm ? dm->IconesStatus.picture(picture) : QPixmap(), text);
}

void ConnectionsPanel::showDatabaseStatus()
{
    // A SQLite database is a file: its name says which, the folder only takes room.
    const QString database
        = TipoBanco == u"sqlite" ? QFileInfo(Conexao->database()).fileName() : Conexao->database();
    const int picture = serverPictureIndex(TipoBanco);
    m_status.showDatabase(
        picture >= 0 && dm ? dm->IconesStatus.picture(picture) : QPixmap(), database);
}

void ConnectionsPanel::showDatabaseInfo()
{
    // Fills StringGrid1 as name in row 0, default charset in row 1 and default collation in row 2;
    // the name is set before the query so it shows even when the read fails.
    qrAuxiliar->close();
    qrAuxiliar->setSql(schemataQuery(*Conexao, Conexao->database()));
    StringGrid1->clearContents();
    labelInfoGrid(StringGrid1, "nome", "conj_carac_padrao", "colacao_padrao");
    setCell(StringGrid1, 0, 1, valuePrefix + Conexao->database());
    try {
        qrAuxiliar->open();
        // A database gone since the list was read has no row: as unreadable as an error.
        if (qrAuxiliar->isEmpty())
            throw SqlError(QStringLiteral("no schemata row"));
        setCell(
            StringGrid1, 1, 1, valuePrefix + qrAuxiliar->asString(u"DEFAULT_CHARACTER_SET_NAME"));
        setCell(StringGrid1, 2, 1, valuePrefix + qrAuxiliar->asString(u"DEFAULT_COLLATION_NAME"));
    } catch (const std::exception &) {
        qrAuxiliar->close();
        setCell(StringGrid1, 1, 1, valuePrefix + QStringLiteral("none"));
        setCell(StringGrid1, 2, 1, valuePrefix + QStringLiteral("none"));
    }
    qrAuxiliar->close();
}

void ConnectionsPanel::GridBancosDblClick()
{
    // With no list or an empty one there is no database to change to.
    if (!mBancos->isActive() || mBancos->isEmpty())
        return;
    // The change opens a new session: what the user made of this one is asked about first.
    if (!dataTabMayClose() || !confirmSessionRenewal())
        return;
    repaintNow();
    WaitCursor wait;
    // Read once, before anything changes, and used for the session statements and the details
    // grid.
    const bool mysql = TipoBanco == u"mysql";

    // However the change ends (a list loader may still raise), the data grid gets its
    // column handler back and the progress display goes back to rest.
    ScopedUndo columnHandler = pauseDataTab();
    const ScopedUndo progressAtRest([this] { m_status.finishProgress(); });
    emit databaseChanging();

    // The old database name is kept so a failed open can put it back into `Conexao`.
    waitForServer(*Conexao, [](Session &session) { session.disconnect(); });
    const QString previousDatabase = Conexao->database();
    // Column 0 of `mBancos` holds the database name; the current row is the one chosen.
    Conexao->setDatabase(mBancos->asString(0));
    try {
        m_status.clearServer();
        m_status.showProgress(10, "conectando");
        repaintNow();
        // For MySQL the family's session statements run straight after the connect, so an SqlError
        // from them takes the same failure path as a failed connect.
        waitForServer(*Conexao, [](Session &session) { session.connect(); });
        if (mysql)
            ExecutaSQLThread(familySettings(TipoBanco).sessionStatements, false);
    } catch (const SqlError &error) {
        wait.restore();
        Conexao->setDatabase(previousDatabase);
        columnHandler.undo();
        m_status.finishProgress();
        showServerStatus(Conexao->hostName() + QLatin1Char('@') + VersaoDoServidor);
        Dialogs::errorBox(u"nao_possivel_conectar", error.message());
        return;
    }

    repaintNow();
    // Progress runs 10 (connecting), 20 (character sets), then 100 once every list is read.
    m_status.showProgress(20, "ltabcarac");
    if (mysql)
        showDatabaseInfo();

    repaintNow();
    loadObjectLists();
    // A window that fails to follow stays as it was; the change goes on.
    if (window.refreshEditorWindows) {
        try {
            window.refreshEditorWindows();
        } catch (const std::exception &) {
        }
    }
    repaintNow();

    // The remaining lists load only when the frame supplied a loader for them.
    if (window.loadObjectList) {
        loadRoutinesToUsers();
        repaintNow();
    }
    m_status.showProgress(100, "lconfigs");
    emit listsLoaded();
    wait.restore();

    {
        // The grid is kept from following while the current-database mark moves. For example, a
        // mark on row 2 and a change to row 5 moves it to row 5, and the call's result becomes the
        // stored row.
        const ControlsDisabled quiet(*mBancos);
        RegistroBancoAtual = moveDatabaseFlag(*mBancos, RegistroBancoAtual, mBancos->recNo());
    }
    // Both column steps check the field count, so a list with fewer columns is left alone. A
    // second column, when present, stays hidden.
    if (mBancos->fieldCount() > 0) {
        mBancos->setDisplayLabel(0, textOf("bancos_de_dados"));
        GridBancos->setColumnWidth(0, 3000);
    }
    if (mBancos->fieldCount() > 1)
        mBancos->setFieldVisible(1, false);

    // Undone here, and not left to the guard's end, so the data grid has its handler back before
    // the final status updates.
    columnHandler.undo();
    repaintNow();
    m_status.finishProgress();
    showServerStatus(Conexao->hostName() + QLatin1Char('@') + VersaoDoServidor);
    showDatabaseStatus();
}

void ConnectionsPanel::btAtualizaBancosClick()
{
    try {
        // The cursor lives inside the try, so it is restored before the error box opens.
        WaitCursor wait;
        AtualizaBancos();
    } catch (const SqlError &error) {
        // Back to the disconnected state; an editor window is asked to close like on a failed
        // connect, so text the user has not saved is not thrown away.
        connectFailed();
        Dialogs::errorBox(u"erro_acesso_dados", error.message());
    }
}

// ---------------------------------------------------------------- creating and dropping databases

void ConnectionsPanel::btNbancoClick()
{
    // However this ends, a connection the dialog registered shows in the list.
    const ScopedUndo reread([this] { rereadSavedConnections(); });
    const AuxiliaryConnection auxiliary;
    // A missing `Conexao` counts as not connected.
    const bool connected = Conexao && Conexao->isConnected();
    QString engine;
    if (connected) {
        ConexaoAuxiliar->setProtocol(Conexao->protocol());
        engine = Conexao->protocol();
    } else {
        // Without a connection the dialog creates a MySQL database. `TipoConexao` is set because
        // registerNewDatabase saves the new connection under that type.
        TipoConexao = QStringLiteral("MySQL 5.x / MariaDB 5.x");
        engine = TipoConexao;
        ConexaoAuxiliar->setProtocol(QStringLiteral("mysql-5"));
    }
    if (engine.isEmpty())
        return;
    // Matching is on lowercase text: "MySQL 5.x / MariaDB 5.x" and "mysql-5" both contain "mysql",
    // and any other engine returns before the dialog.
    engine = engine.toLower();
    ConexaoAuxiliar->setIsolation(Connection::Isolation::ReadCommitted);
    if (!engine.contains(u"mysql"))
        return;

    TfCriarBancoMysql dialog;
    // Prefilled only while connected; otherwise the dialog keeps its own defaults.
    if (connected) {
        dialog.edHost->setText(Conexao->hostName());
        dialog.edLogin->setText(Conexao->user());
        dialog.edSenha->setText(Conexao->password());
        // The new connection keeps its password only where the source connection does.
        dialog.CheckBox2->setChecked(sessionPasswordSaved());
        dialog.edPorta->setText(QString::number(Conexao->port()));
        dialog.cbCharset->setCurrentText(ConjCaracConexao);
        // Runs after the charset is set and before the collation, so the collation is picked after
        // the charset's handler.
        dialog.cbCharsetChange();
        dialog.cbCollation->setCurrentText(ColacaoConexao);
    }
    // The list is reread only while connected. A registered connection shows through the reread
    // guard either way.
    if (Dialogs::execDialog(dialog) == QDialog::Accepted && connected)
        btAtualizaBancosClick();
}

void ConnectionsPanel::btExcluirBancosClick()
{
    if (!mBancos->isActive())
        return;
    TfExcluirBancos dialog;
    // Points at the local dialog only while it runs, and is cleared right after it ends so nothing
    // keeps the address of a destroyed dialog.
    fExcluirBancos = &dialog;
    {
        // The walk leaves the list's current row where it was, under disabled controls so the grid
        // does not follow.
        const int row = mBancos->recNo();
        const ControlsDisabled quiet(*mBancos);
        // The server's own databases are not offered: dropping one breaks the server.
        static const QStringList systemDatabases { QStringLiteral("mysql"), QStringLiteral("sys"),
            QStringLiteral("information_schema"), QStringLiteral("performance_schema") };
        for (int record = 0; record < mBancos->recordCount(); ++record) {
            const QString name = mBancos->valueAt(record, 0).toString();
            // The names match regardless of case, so "MySQL" is also held back; for other engines
            // every database is offered.
            if (TipoBanco == u"mysql" && systemDatabases.contains(name, Qt::CaseInsensitive))
                continue;
            auto *item = new QListWidgetItem(name);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
            dialog.CheckListBox1->addItem(item);
        }
        if (row >= 0)
            mBancos->moveTo(row);
    }
    const bool dropped = Dialogs::execDialog(dialog) == QDialog::Accepted;
    // Checked even when the dialog was not accepted: a database dropped before the user cancelled
    // still counts.
    const bool shownDropped = dialog.droppedDatabases().contains(Conexao->database());
    fExcluirBancos = nullptr;
    // The list is reread first, so the default database is looked for among fresh rows.
    if (dropped || shownDropped)
        btAtualizaBancosClick();
    if (shownDropped && Conectado)
        leaveDroppedDatabase();
}

void ConnectionsPanel::leaveDroppedDatabase()
{
    // Only an exact, case-sensitive match of the engine's default database is used. When none is
    // in the list, nothing changes.
    const QString fallback = defaultDatabaseFor(TipoConexao);
    for (int row = 0; row < mBancos->recordCount(); ++row) {
        if (mBancos->valueAt(row, 0).toString() == fallback) {
            mBancos->moveTo(row);
            GridBancosDblClick();
            return;
        }
    }
}
