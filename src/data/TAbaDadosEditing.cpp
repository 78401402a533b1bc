// The data tab's editing: its editing controls built and handed to the grid editor it shares
// with the script pages, the handlers that call that editor, the reopening and recount after
// a commit, and the emptying of a table.

#include "TAbaDados.h"

#include "core/LanguageTexts.h"
#include "core/uDados.h"
#include "core/GridEditing.h"
#include "data/GridQueryRewriters.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/ServerWait.h"
#include "platform/db/SessionControl.h"
#include "platform/db/SqlText.h"
#include "platform/ui/ColorButton.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guards.h"
#include "schema/TableStatements.h"

#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

void TAbaDados::buildEditing()
{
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

    PopupDados = new QMenu(this);
    PopupDados->setObjectName(QStringLiteral("PopupDados"));
    const auto item = [this](const char *name) {
        QAction *action = PopupDados->addAction(QString());
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    MenuItem29 = item("MenuItem29");
    MenuItem210 = item("MenuItem210");
    MenuItem211 = item("MenuItem211");
    PopupDados->addSeparator();
    MenuItem209 = item("MenuItem209");
    MenuItem30 = item("MenuItem30");
    MenuItem85 = item("MenuItem85");
    MenuItem84 = item("MenuItem84");
    MenuItem88 = item("MenuItem88");
    MenuItem108 = item("MenuItem108");
    PopupDados->addSeparator();
    MenuItem87 = item("MenuItem87");
    MenuItem113 = item("MenuItem113");
    PopupDados->addSeparator();
    MenuItem111 = item("MenuItem111");
    MenuItem111->setCheckable(true);
    MenuItem112 = item("MenuItem112");
    MenuItem112->setCheckable(true);
    PopupDados->addSeparator();
    MenuItem115 = item("MenuItem115");
    MenuItem116 = item("MenuItem116");
    MenuItem37 = item("MenuItem37");
    MenuItem38 = item("MenuItem38");
    PopupDados->addSeparator();
    MenuItem207 = item("MenuItem207");
    MenuItem208 = item("MenuItem208");
    MenuItem33 = item("MenuItem33");
    connect(MenuItem37, &QAction::triggered, this, [this] { MenuItem37Click(); });
    connect(MenuItem38, &QAction::triggered, this, [this] { MenuItem38Click(); });
    connect(MenuItem207, &QAction::triggered, btExportarDados, &QToolButton::click);
    connect(MenuItem208, &QAction::triggered, btImprimirDados, &QToolButton::click);
    connect(btExportarDados, &QToolButton::clicked, this, [this] { btExportarDadosClick(); });
    connect(btImprimirDados, &QToolButton::clicked, this, [this] { btImprimirDadosClick(); });

    m_editor = std::make_unique<GridEditor>(editingControls(), gridEditingHandlersOf(*this),
        *tbDados, GridDadosOnColEnter, LargurasIguais);
}

void TAbaDados::applyEditingTexts()
{
    MenuItem29->setText(textOf(u"copiar"));
    MenuItem210->setText(textOf(u"colar"));
    MenuItem211->setText(textOf(u"valor_null"));
    MenuItem209->setText(textOf(u"refrescar"));
    MenuItem30->setText(textOf(u"inserir"));
    MenuItem85->setText(textOf(u"editar"));
    MenuItem84->setText(textOf(u"salvar"));
    MenuItem88->setText(textOf(u"cancelar"));
    MenuItem108->setText(textOf(u"excluir"));
    MenuItem87->setText(textOf(u"gravar_trans"));
    MenuItem113->setText(textOf(u"anular_trans"));
    MenuItem111->setText(textOf(u"vo_campo_blob"));
    MenuItem112->setText(textOf(u"vo_campo_memo"));
    MenuItem115->setText(textOf(u"ordem_asc"));
    MenuItem116->setText(textOf(u"ordem_desc"));
    MenuItem207->setText(textOf(u"exportar"));
    MenuItem208->setText(textOf(u"imprimir"));
    MenuItem33->setText(textOf(u"fechar_consulta"));
    MenuItem37->setText(textOf(u"ajustar_colunas_dados"));
    MenuItem38->setText(textOf(u"igualar_colunas_dados"));
}

GridEditingControls TAbaDados::editingControls() const
{
    GridEditingControls controls = gridEditingControlsOf(*this);
    controls.closeItem = MenuItem33;
    controls.resultWidgets = { btExportarDados };
    // The colour, the table box, the filter and the paging: none changes while a row is
    // edited.
    controls.browseWidgets = { btCorAternaLinha, ToolBar13, Panel20 };
    return controls;
}

int TAbaDados::selectedColumn() const
{
    return m_editor->selectedColumn();
}

void TAbaDados::btNovoGridDadosClick()
{
    m_editor->insert();
}

void TAbaDados::btEditarGridDadosClick()
{
    m_editor->edit();
}

void TAbaDados::btSalvarGridDadosClick()
{
    m_editor->post();
}

void TAbaDados::btCancelarGridDadosClick()
{
    m_editor->cancel();
}

void TAbaDados::tbDadosAfterPost()
{
    m_editor->setCommitControls(true);
}

void TAbaDados::tbDadosAfterDelete()
{
    m_editor->setCommitControls(true);
}

void TAbaDados::btRollbackGridDadosClick()
{
    m_editor->rollback();
}

void TAbaDados::btCommitGridDadosClick()
{
    if (m_editor->canWriteBack())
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
    const bool committed = m_editor->commit(reopen, recount);
    if (committed) {
        // The user's own transaction took the changes: they last only if the user commits it.
        if (m_editor->committedInsideUserTransaction() && Conexao)
            m_writtenInside = WrittenInsideTransaction { Conexao.get(), Conexao->transactionEnds(),
                Conexao->transactionRollbacks(), m_openObject, shownDatabase() };
        showUserTransactionNote();
    }
    return committed;
}

void TAbaDados::dsDadosStateChange()
{
    m_editor->applyEditState();
}

void TAbaDados::GridDadosColEnter()
{
    m_editor->refreshCellPanels();
}

void TAbaDados::dsDadosDataChange()
{
    m_editor->followRow();
}

void TAbaDados::btCampoMemoClick()
{
    m_editor->showCellPanels();
    GridDadosColEnter();
}

void TAbaDados::btCampoImagemClick()
{
    m_editor->showCellPanels();
    GridDadosColEnter();
}

void TAbaDados::GridDadosEditButtonClick(int column)
{
    m_editor->editCell(column);
}

void TAbaDados::MenuItem29Click()
{
    m_editor->copyCell();
}

void TAbaDados::MenuItem210Click()
{
    m_editor->pasteCell();
}

void TAbaDados::MenuItem211Click()
{
    m_editor->setCellNull();
}

void TAbaDados::btExcluirGridDadosClick()
{
    m_editor->deleteRows();
}

void TAbaDados::MenuItem37Click()
{
    m_editor->fitColumnWidths();
}

void TAbaDados::MenuItem38Click()
{
    m_editor->equalizeColumnWidths();
}

// The list's row would still show the rows that just went. The list is read-only to its user,
// so its lock is lifted for this one write; the emptying has already been done and reported
// on its own, so nothing here may turn the success into a failure.
static void showEmptiedCount(Dataset &mTabelas, const QString &table)
{
    if (mTabelas.fieldIndex(u"numero_linhas") < 0)
        return;
    const bool readOnly = mTabelas.isReadOnly();
    mTabelas.setReadOnly(false);
    try {
        if (mTabelas.locate(u"nome_tabela", table)) {
            mTabelas.edit();
            mTabelas.setValue(u"numero_linhas", 0);
            mTabelas.post();
        }
    } catch (const std::exception &) {
        if (mTabelas.state() != Dataset::State::Browse)
            mTabelas.cancel();
    }
    mTabelas.setReadOnly(readOnly);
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
        ? Dialogs::confirmIrreversible(u"conf_exc_dados_tabela", u"confirmacao", { table })
        : Dialogs::confirmIrreversible(
            u"conf_exc_dados_tabela_banco", u"confirmacao", { table, database });
    if (!asked)
        return;
    WaitCursor wait;
    try {
        // One statement with the names quoted: a name holding ";" or a quote stays a name.
        const QString statement
            = QStringLiteral("DELETE FROM ") + quoteQualifiedName(database, table, TipoBanco);
        const bool sqlite = TipoBanco == u"sqlite";
        // Inside a transaction the user opened on the session, the rows are gone only once the
        // user commits it: the program neither commits it nor renews the session under it, and
        // says so.
        bool insideUserTransaction = false;
        waitForServer(*Conexao, [&statement, sqlite, &insideUserTransaction](Session &session) {
            const bool userTransaction = userTransactionOpen(*Conexao);
            session.executeDirect(statement);
            if (sqlite && !userTransaction) {
                if (!Conexao->autoCommit())
                    session.commit();
                session.reconnect();
            }
            insideUserTransaction = sessionInTransaction(*Conexao);
        });
        if (tbDados->isActive() && cbTabelas->currentText() == table) {
            // The rows just went; the tab's cache of them goes without asking.
            tbDados->cancelUpdates();
            openChosenObject();
        }
        showEmptiedCount(mTabelas, table);
        wait.restore();
        Dialogs::messageBox(
            insideUserTransaction ? u"sucesso_excluir_tabela_transacao" : u"sucesso_excluir_tabela",
            u"mensagem", QMessageBox::Information, QMessageBox::Ok, { table });
    } catch (const std::exception &error) {
        wait.restore();
        Dialogs::errorBox(u"nao_possivel_acao_sql", QString::fromUtf8(error.what()));
    }
}
