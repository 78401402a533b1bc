// The data tab's editing: row commands into the query's cache, the commit and rollback, the
// control state that follows the dataset, the side panels, the cell editors, the clipboard,
// the column widths and the emptying of a table.

#include "TAbaDados.h"

#include "core/LanguageTexts.h"
#include "core/uDados.h"
#include "core/GridEditing.h"
#include "data/GridQueryRewriters.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/SqlText.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guards.h"
#include "schema/TableStatements.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

CellPanels TAbaDados::cellPanels() const
{
    return { Panel11, mmCampoMemo, PainelImagem, imgCampoImagem };
}

void TAbaDados::buildEditing()
{
    GridDados->setReadOnly(false);
    GridDados->setCtrlShiftMultiSelect(true);

    navegaGridDados = createGridNavigator(ToolBar12, *tbDados);
    ToolBar12->insertWidget(ToolBar12->actions().value(0), navegaGridDados);
    ToolBar12->insertSeparator(ToolBar12->actions().value(1));

    const CellPanels panels = createCellPanels(this);
    Panel11 = panels.Panel11;
    mmCampoMemo = panels.mmCampoMemo;
    PainelImagem = panels.PainelImagem;
    imgCampoImagem = panels.imgCampoImagem;
    if (auto *box = qobject_cast<QVBoxLayout *>(layout()))
        box->insertWidget(box->indexOf(GridDados) + 1, Panel11);

    GridDadosEditButton = createCellEditButton(GridDados);
    connectCellEditButton(
        GridDadosEditButton, *GridDados, this, [this] { placeEditButton(); },
        [this](int column) { GridDadosEditButtonClick(column); });

    PopupDados = new QMenu(this);
    PopupDados->setObjectName(QStringLiteral("PopupDados"));
    const auto item = [this](const char *name, const std::function<void()> &handler) {
        QAction *action = PopupDados->addAction(QString());
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    MenuItem29 = item("MenuItem29", [this] { MenuItem29Click(); });
    MenuItem210 = item("MenuItem210", [this] { MenuItem210Click(); });
    MenuItem211 = item("MenuItem211", [this] { MenuItem211Click(); });
    PopupDados->addSeparator();
    popupRefresh = item("popupRefresh", [this] { btAtualizaGridDadosClick(); });
    popupInsert = item("popupInsert", [this] { btNovoGridDadosClick(); });
    popupEdit = item("popupEdit", [this] { btEditarGridDadosClick(); });
    popupSave = item("popupSave", [this] { btSalvarGridDadosClick(); });
    popupCancel = item("popupCancel", [this] { btCancelarGridDadosClick(); });
    popupDelete = item("popupDelete", [this] { btExcluirGridDadosClick(); });
    PopupDados->addSeparator();
    popupCommit = item("popupCommit", [this] { btCommitGridDadosClick(); });
    popupRollback = item("popupRollback", [this] { btRollbackGridDadosClick(); });
    PopupDados->addSeparator();
    popupBlobPanel = item("popupBlobPanel", [this] { btCampoImagem->toggle(); });
    popupBlobPanel->setCheckable(true);
    popupMemoPanel = item("popupMemoPanel", [this] { btCampoMemo->toggle(); });
    popupMemoPanel->setCheckable(true);
    PopupDados->addSeparator();
    popupSortAsc = item("popupSortAsc", [this] { btOrdemAscClick(); });
    popupSortDesc = item("popupSortDesc", [this] { btOrdemDescClick(); });
    MenuItem37 = item("MenuItem37", [this] { MenuItem37Click(); });
    MenuItem38 = item("MenuItem38", [this] { MenuItem38Click(); });
    PopupDados->addSeparator();
    popupExport = item("popupExport", [this] { btExportarDados->click(); });
    popupPrint = item("popupPrint", [this] { btImprimirDados->click(); });
    popupCloseQuery = item("popupCloseQuery", [this] { btFechaConsultaClick(); });
    GridDados->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(GridDados, &QWidget::customContextMenuRequested, this,
        [this](const QPoint &position) { showPopup(position); });

    connect(btNovoGridDados, &QToolButton::clicked, this, [this] { btNovoGridDadosClick(); });
    connect(btEditarGridDados, &QToolButton::clicked, this, [this] { btEditarGridDadosClick(); });
    connect(btSalvarGridDados, &QToolButton::clicked, this, [this] { btSalvarGridDadosClick(); });
    connect(
        btCancelarGridDados, &QToolButton::clicked, this, [this] { btCancelarGridDadosClick(); });
    connect(btExcluirGridDados, &QToolButton::clicked, this, [this] { btExcluirGridDadosClick(); });
    connect(btCommitGridDados, &QToolButton::clicked, this, [this] { btCommitGridDadosClick(); });
    connect(
        btRollbackGridDados, &QToolButton::clicked, this, [this] { btRollbackGridDadosClick(); });
    // The panel buttons are toggled by hand as well (closing the tab releases them through
    // toggle()), so the panels follow the checked state rather than the clicks.
    connect(btCampoMemo, &QToolButton::toggled, this, [this] { btCampoMemoClick(); });
    connect(btCampoImagem, &QToolButton::toggled, this, [this] { btCampoImagemClick(); });

    tbDados->afterPost = [this](Dataset &) { tbDadosAfterPost(); };
    tbDados->afterDelete = [this](Dataset &) { tbDadosAfterDelete(); };
    connect(tbDados.get(), &Dataset::stateChanged, this, [this] { dsDadosStateChange(); });
    connect(tbDados.get(), &Dataset::currentRowChanged, this, [this] {
        dsDadosDataChange();
        placeEditButton();
    });
    watchGridSelection();
}

void TAbaDados::watchGridSelection()
{
    ::watchGridSelection(
        *GridDados, this, m_watchedSelection, GridDadosOnColEnter, [this] { placeEditButton(); });
}

void TAbaDados::applyEditingTexts()
{
    MenuItem29->setText(textOf(u"copiar"));
    MenuItem210->setText(textOf(u"colar"));
    MenuItem211->setText(textOf(u"valor_null"));
    popupRefresh->setText(textOf(u"refrescar"));
    popupInsert->setText(textOf(u"inserir"));
    popupEdit->setText(textOf(u"editar"));
    popupSave->setText(textOf(u"salvar"));
    popupCancel->setText(textOf(u"cancelar"));
    popupDelete->setText(textOf(u"excluir"));
    popupCommit->setText(textOf(u"gravar_trans"));
    popupRollback->setText(textOf(u"anular_trans"));
    popupBlobPanel->setText(textOf(u"vo_campo_blob"));
    popupMemoPanel->setText(textOf(u"vo_campo_memo"));
    popupSortAsc->setText(textOf(u"ordem_asc"));
    popupSortDesc->setText(textOf(u"ordem_desc"));
    popupExport->setText(textOf(u"exportar"));
    popupPrint->setText(textOf(u"imprimir"));
    popupCloseQuery->setText(textOf(u"fechar_consulta"));
    MenuItem37->setText(QStringLiteral("Fit Columns Width"));
    MenuItem38->setText(QStringLiteral("Equal Width Columns"));
}

GridEditingControls TAbaDados::editingControls() const
{
    GridEditingControls controls = gridEditingControlsOf(*this);
    controls.refreshItem = popupRefresh;
    controls.insertItem = popupInsert;
    controls.editItem = popupEdit;
    controls.postItem = popupSave;
    controls.cancelItem = popupCancel;
    controls.removeItem = popupDelete;
    controls.commitItem = popupCommit;
    controls.rollbackItem = popupRollback;
    controls.picturePanelItem = popupBlobPanel;
    controls.memoPanelItem = popupMemoPanel;
    controls.sortAscItem = popupSortAsc;
    controls.sortDescItem = popupSortDesc;
    controls.exportItem = popupExport;
    controls.printItem = popupPrint;
    controls.closeItem = popupCloseQuery;
    controls.resultWidgets = { btExportarDados };
    // The table box, the filter and the paging: no other table or page while a row is edited.
    controls.browseWidgets = { btExportarDados, ToolBar13, Panel20 };
    return controls;
}

void TAbaDados::setCommitControls(bool enabled)
{
    ::setCommitControls(editingControls(), enabled);
}

int TAbaDados::selectedColumn() const
{
    return selectedGridColumn(*GridDados);
}

void TAbaDados::btNovoGridDadosClick()
{
    runIfActive(*tbDados, &Dataset::insert);
}

void TAbaDados::btEditarGridDadosClick()
{
    runIfActive(*tbDados, &Dataset::edit);
}

void TAbaDados::btSalvarGridDadosClick()
{
    runIfActive(*tbDados, &Dataset::post);
}

void TAbaDados::btCancelarGridDadosClick()
{
    runIfActive(*tbDados, &Dataset::cancel);
}

void TAbaDados::tbDadosAfterPost()
{
    setCommitControls(true);
}

void TAbaDados::tbDadosAfterDelete()
{
    setCommitControls(true);
}

void TAbaDados::btRollbackGridDadosClick()
{
    rollbackGridEdits(*tbDados, editingControls());
}

void TAbaDados::btCommitGridDadosClick()
{
    if (canWriteBack(*tbDados))
        commitPendingEdits();
}

bool TAbaDados::commitPendingEdits()
{
    const QString object = m_openObject;
    const auto reopen = [this, &object] {
        HandlerDetach detach(GridDadosOnColEnter);
        tbDados->close();
        DepoisDeFecharTabelaDados();
        giveFirstStatement(object);
        tbDados->open();
        DepoisDeAbrirTabelaDados();
    };
    const auto recount = [this, &object] {
        LabelLT->setText(textOf(u"total_de_reg"));
        lbLinhasTotal->setText(TotalRegistros(object, TipoBanco, shownDatabase()));
    };
    return commitGridEdits(*tbDados, editingControls(), reopen, recount);
}

void TAbaDados::dsDadosStateChange()
{
    applyEditState(editingControls(), *tbDados);
}

void TAbaDados::GridDadosColEnter()
{
    refreshCellPanels(cellPanels(), *tbDados, GridDados->currentIndex().column());
}

void TAbaDados::dsDadosDataChange()
{
    if (GridDadosOnColEnter)
        GridDadosColEnter();
}

void TAbaDados::btCampoMemoClick()
{
    popupMemoPanel->setChecked(btCampoMemo->isChecked());
    showCellPanels(cellPanels(), btCampoMemo->isChecked(), btCampoImagem->isChecked());
    GridDadosColEnter();
}

void TAbaDados::btCampoImagemClick()
{
    popupBlobPanel->setChecked(btCampoImagem->isChecked());
    showCellPanels(cellPanels(), btCampoMemo->isChecked(), btCampoImagem->isChecked());
    GridDadosColEnter();
}

void TAbaDados::placeEditButton()
{
    placeCellEditButton(GridDadosEditButton, *GridDados, *tbDados);
}

void TAbaDados::GridDadosEditButtonClick(int column)
{
    editCellWithEditor(*tbDados, column);
}

void TAbaDados::MenuItem29Click()
{
    copyCellText(*tbDados, selectedColumn());
}

void TAbaDados::MenuItem210Click()
{
    pasteCellText(*tbDados, selectedColumn());
}

void TAbaDados::MenuItem211Click()
{
    setCellNull(*tbDados, selectedColumn());
}

void TAbaDados::showPopup(const QPoint &position)
{
    showGridPopup(*GridDados, *tbDados, *PopupDados, position);
}

void TAbaDados::btExcluirGridDadosClick()
{
    deleteRowsAsked(*tbDados, *GridDados);
}

void TAbaDados::MenuItem37Click()
{
    GridDados->fitColumnsToContents();
    LargurasIguais = false;
    placeEditButton();
}

void TAbaDados::MenuItem38Click()
{
    GridDados->setAllColumnWidths(equalColumnWidth);
    LargurasIguais = true;
    placeEditButton();
}

void TAbaDados::MenuItem44Click(Dataset &mTabelas)
{
    if (!mTabelas.isActive() || mTabelas.isEmpty() || !Conexao)
        return;
    const QString table = mTabelas.asString(u"nome_tabela");
    // The table of the database the window shows, wherever a script page moved the session;
    // the question names that database.
    const QString database = shownDatabase();
    const bool asked = database.isEmpty()
        ? Dialogs::confirm(u"conf_exc_dados_tabela", u"confirmacao", { table })
        : Dialogs::confirm(u"conf_exc_dados_tabela_banco", u"confirmacao", { table, database });
    if (!asked)
        return;
    WaitCursor wait;
    try {
        // One statement with the names quoted: a name holding ";" or a quote stays a name.
        Conexao->executeDirect(
            QStringLiteral("DELETE FROM ") + quoteQualifiedName(database, table, TipoBanco));
        if (TipoBanco == u"sqlite") {
            if (!Conexao->autoCommit())
                Conexao->commit();
            Conexao->reconnect();
        }
        if (tbDados->isActive() && cbTabelas->currentText() == table) {
            // The rows just went; the tab's cache of them goes without asking.
            tbDados->cancelUpdates();
            openChosenObject();
        }
        wait.restore();
        Dialogs::messageBox(u"sucesso_excluir_tabela", u"mensagem", QMessageBox::Information,
            QMessageBox::Ok, { table });
    } catch (const std::exception &error) {
        wait.restore();
        Dialogs::errorBox(u"nao_possivel_acao_sql", QString::fromUtf8(error.what()));
    }
}
