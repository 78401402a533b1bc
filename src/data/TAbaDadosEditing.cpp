// The data tab's editing: row commands into the query's cache, the commit and rollback, the
// control state that follows the dataset, the side panels, the cell editors, the clipboard,
// the column widths and the emptying of a table.

#include "TAbaDados.h"

#include "app/LanguageTexts.h"
#include "app/uDados.h"
#include "data/GridQueryRewriters.h"
#include "data/uMemoEditorDBGrid.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/SqlText.h"
#include "platform/db/UpdateResolver.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guards.h"
#include "schema/TableStatements.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

bool isMemoType(FieldType type)
{
    return type == FieldType::Memo;
}

bool isBlobType(FieldType type)
{
    return type == FieldType::Blob || type == FieldType::Bytes;
}

// The open dialog's filter for every picture format this build of Qt reads.
QString pictureFilter()
{
    QStringList patterns;
    for (const QByteArray &format : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    return patterns.join(QLatin1Char(';')) + QLatin1Char('|') + patterns.join(QLatin1Char(';'))
        + QStringLiteral("|*.*|*.*");
}

} // namespace

void TAbaDados::buildEditing()
{
    GridDados->setReadOnly(false);
    GridDados->setCtrlShiftMultiSelect(true);

    navegaGridDados = new QWidget(ToolBar12);
    navegaGridDados->setObjectName(QStringLiteral("navegaGridDados"));
    auto *navigator = new QHBoxLayout(navegaGridDados);
    navigator->setContentsMargins(0, 0, 0, 0);
    navigator->setSpacing(0);
    const auto move
        = [&](const char *name, QStyle::StandardPixmap picture, void (Dataset::*step)()) {
              auto *button = new QToolButton(navegaGridDados);
              button->setObjectName(QString::fromLatin1(name));
              button->setAutoRaise(true);
              button->setIcon(style()->standardIcon(picture));
              navigator->addWidget(button);
              connect(button, &QToolButton::clicked, this, [this, step] {
                  if (tbDados->isActive())
                      (tbDados.get()->*step)();
              });
          };
    move("navegaGridDadosFirst", QStyle::SP_MediaSkipBackward, &Dataset::first);
    move("navegaGridDadosPrior", QStyle::SP_MediaSeekBackward, &Dataset::prior);
    move("navegaGridDadosNext", QStyle::SP_MediaSeekForward, &Dataset::next);
    move("navegaGridDadosLast", QStyle::SP_MediaSkipForward, &Dataset::last);
    ToolBar12->insertWidget(ToolBar12->actions().value(0), navegaGridDados);
    ToolBar12->insertSeparator(ToolBar12->actions().value(1));

    Panel11 = new QWidget(this);
    Panel11->setObjectName(QStringLiteral("Panel11"));
    Panel11->setMinimumHeight(160);
    auto *panels = new QHBoxLayout(Panel11);
    panels->setContentsMargins(0, 0, 0, 0);
    mmCampoMemo = new QPlainTextEdit(Panel11);
    mmCampoMemo->setObjectName(QStringLiteral("mmCampoMemo"));
    mmCampoMemo->setReadOnly(true);
    mmCampoMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    mmCampoMemo->setVisible(false);
    panels->addWidget(mmCampoMemo, 1);
    PainelImagem = new QWidget(Panel11);
    PainelImagem->setObjectName(QStringLiteral("PainelImagem"));
    PainelImagem->setVisible(false);
    auto *picture = new QVBoxLayout(PainelImagem);
    picture->setContentsMargins(0, 0, 0, 0);
    imgCampoImagem = new QLabel(PainelImagem);
    imgCampoImagem->setObjectName(QStringLiteral("imgCampoImagem"));
    imgCampoImagem->setAlignment(Qt::AlignCenter);
    imgCampoImagem->setMinimumSize(1, 1);
    picture->addWidget(imgCampoImagem);
    panels->addWidget(PainelImagem);
    Panel11->setVisible(false);
    if (auto *box = qobject_cast<QVBoxLayout *>(layout()))
        box->insertWidget(box->indexOf(GridDados) + 1, Panel11);

    GridDadosEditButton = new QToolButton(GridDados->viewport());
    GridDadosEditButton->setObjectName(QStringLiteral("GridDadosEditButton"));
    GridDadosEditButton->setText(QStringLiteral("..."));
    GridDadosEditButton->setVisible(false);
    connect(GridDadosEditButton, &QToolButton::clicked, this,
        [this] { GridDadosEditButtonClick(GridDadosEditButton->property("column").toInt()); });
    connect(GridDados->horizontalScrollBar(), &QScrollBar::valueChanged, this,
        [this] { placeEditButton(); });
    connect(GridDados->verticalScrollBar(), &QScrollBar::valueChanged, this,
        [this] { placeEditButton(); });
    connect(GridDados->horizontalHeader(), &QHeaderView::sectionResized, this,
        [this] { placeEditButton(); });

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
    popupBlobPanel = item("popupBlobPanel", [this] { btCampoImagemClick(); });
    popupBlobPanel->setCheckable(true);
    popupMemoPanel = item("popupMemoPanel", [this] { btCampoMemoClick(); });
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
    QItemSelectionModel *selection = GridDados->selectionModel();
    if (!selection || selection == m_watchedSelection)
        return;
    m_watchedSelection = selection;
    connect(selection, &QItemSelectionModel::currentColumnChanged, this, [this] {
        if (GridDadosOnColEnter)
            GridDadosOnColEnter();
    });
    connect(selection, &QItemSelectionModel::currentChanged, this, [this] { placeEditButton(); });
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

void TAbaDados::setPopupItems(bool enabled)
{
    for (QAction *action : { MenuItem29, MenuItem210, MenuItem211, popupRefresh, popupInsert,
             popupEdit, popupDelete, popupBlobPanel, popupMemoPanel, popupSortAsc, popupSortDesc,
             popupExport, popupPrint, popupCloseQuery })
        action->setEnabled(enabled);
    // Opening leaves these to the state handler; closing disables them with the rest.
    if (!enabled) {
        for (QAction *action : { popupSave, popupCancel, popupCommit, popupRollback })
            action->setEnabled(false);
    }
}

void TAbaDados::setCommitControls(bool enabled)
{
    btCommitGridDados->setEnabled(enabled);
    btRollbackGridDados->setEnabled(enabled);
    popupCommit->setEnabled(enabled);
    popupRollback->setEnabled(enabled);
}

void TAbaDados::reconnectKeepingDatabase(Connection &connection)
{
    const QString database = connection.currentDatabase();
    connection.reconnect();
    // The database chosen in the main window, not the one the connection began in.
    if (TipoBanco == u"mysql" && !database.isEmpty() && connection.currentDatabase() != database)
        connection.executeDirect(QStringLiteral("USE ") + quoteIdentifier(database));
}

int TAbaDados::selectedColumn() const
{
    const int column = GridDados->currentIndex().column();
    return column >= 0 ? column : 0;
}

void TAbaDados::btNovoGridDadosClick()
{
    if (tbDados->isActive())
        tbDados->insert();
}

void TAbaDados::btEditarGridDadosClick()
{
    if (tbDados->isActive())
        tbDados->edit();
}

void TAbaDados::btSalvarGridDadosClick()
{
    if (tbDados->isActive())
        tbDados->post();
}

void TAbaDados::btCancelarGridDadosClick()
{
    if (tbDados->isActive())
        tbDados->cancel();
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
    if (!tbDados->isActive() || !Conexao || !Conexao->isConnected())
        return;
    tbDados->cancel();
    tbDados->cancelUpdates();
    setCommitControls(false);
}

void TAbaDados::btCommitGridDadosClick()
{
    if (!tbDados->isActive() || !Conexao || !Conexao->isConnected())
        return;
    commitPendingEdits();
}

bool TAbaDados::commitPendingEdits()
{
    if (!Conexao || !Conexao->isConnected())
        return false;
    Connection &connection = *Conexao;
    WaitCursor wait;
    try {
        // A row still open in the grid belongs to what the user commits.
        tbDados->post();
        // One transaction: every cached change or none; the cache is emptied only after
        // the server took the COMMIT.
        applyUpdates(*tbDados, connection);
    } catch (const std::exception &error) {
        wait.restore();
        Dialogs::errorBox(u"erro_acesso_dados", QString::fromUtf8(error.what()));
        return false;
    }
    setCommitControls(false);

    // The rows are on the server now: whatever fails from here on must not read as a
    // failed commit.
    try {
        const QString object = m_openObject;
        if (TipoBanco == u"mysql" || TipoBanco == u"postgresql") {
            reconnectKeepingDatabase(connection);
        } else if (TipoBanco == u"sqlite" || TipoBanco == u"firebird") {
            HandlerDetach detach(GridDadosOnColEnter);
            tbDados->close();
            DepoisDeFecharTabelaDados();
            if (TipoBanco == u"firebird" && cbTabelas->currentIndex() <= UltimoIndiceTabela) {
                tbDados->setFilter(QString());
                tbDados->setFiltered(false);
                tbDados->setSql(GeraScripts(QStringLiteral("SELECT_FB"), object));
            } else {
                GeraCruds();
            }
            tbDados->open();
            DepoisDeAbrirTabelaDados();
        }
        LabelLT->setText(textOf(u"total_de_reg"));
        lbLinhasTotal->setText(TotalRegistros(object, TipoBanco));
    } catch (const std::exception &error) {
        wait.restore();
        Dialogs::errorBox(u"commit_ok_falha_reconexao", QString::fromUtf8(error.what()));
    }
    return true;
}

void TAbaDados::dsDadosStateChange()
{
    const bool editing = tbDados->isEditing();
    btSalvarGridDados->setEnabled(editing);
    btCancelarGridDados->setEnabled(editing);
    popupSave->setEnabled(editing);
    popupCancel->setEnabled(editing);
    for (QWidget *control : std::initializer_list<QWidget *> { navegaGridDados, btAtualizaGridDados,
             btNovoGridDados, btEditarGridDados, btExcluirGridDados, btOrdemAsc, btOrdemDesc,
             btExportarDados, btImprimirDados, btAplicaFiltro, btRemoveFiltro, ToolBar13, Panel20 })
        control->setEnabled(!editing);
    for (QAction *action : { popupRefresh, popupInsert, popupEdit, popupDelete, popupSortAsc,
             popupSortDesc, popupExport, popupPrint })
        action->setEnabled(!editing);
    if (editing) {
        setCommitControls(false);
        return;
    }
    if (tbDados->isActive() && tbDados->updatesPending())
        setCommitControls(true);
    if (!tbDados->isActive() || tbDados->isEmpty()) {
        btEditarGridDados->setEnabled(false);
        btExcluirGridDados->setEnabled(false);
        popupEdit->setEnabled(false);
        popupDelete->setEnabled(false);
    }
}

void TAbaDados::GridDadosColEnter()
{
    if (!tbDados->isActive() || tbDados->isEditing())
        return;
    imgCampoImagem->clear();
    mmCampoMemo->clear();
    const int column = GridDados->currentIndex().column();
    if (column < 0 || column >= tbDados->fieldCount() || tbDados->isEmpty())
        return;
    const FieldType type = tbDados->field(column).type;
    if (isMemoType(type)) {
        mmCampoMemo->setPlainText(tbDados->asString(column));
    } else if (isBlobType(type)) {
        QPixmap pixmap;
        // A blob that is no picture leaves the panel empty, without a word.
        if (pixmap.loadFromData(tbDados->value(column).toByteArray()))
            imgCampoImagem->setPixmap(pixmap.scaled(
                imgCampoImagem->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
}

void TAbaDados::dsDadosDataChange()
{
    if (GridDadosOnColEnter)
        GridDadosColEnter();
}

void TAbaDados::btCampoMemoClick()
{
    const bool show = btCampoMemo->isChecked();
    mmCampoMemo->setVisible(show);
    popupMemoPanel->setChecked(show);
    if (auto *panels = qobject_cast<QHBoxLayout *>(Panel11->layout()))
        panels->setStretchFactor(PainelImagem, show ? 0 : 1);
    PainelImagem->setMaximumWidth(show ? 320 : QWIDGETSIZE_MAX);
    Panel11->setVisible(mmCampoMemo->isVisibleTo(Panel11) || PainelImagem->isVisibleTo(Panel11));
    GridDadosColEnter();
}

void TAbaDados::btCampoImagemClick()
{
    const bool show = btCampoImagem->isChecked();
    PainelImagem->setVisible(show);
    popupBlobPanel->setChecked(show);
    Panel11->setVisible(mmCampoMemo->isVisibleTo(Panel11) || PainelImagem->isVisibleTo(Panel11));
    GridDadosColEnter();
}

void TAbaDados::placeEditButton()
{
    if (!GridDadosEditButton)
        return;
    GridDadosEditButton->setVisible(false);
    if (!tbDados->isActive() || GridDados->dataset() != tbDados.get())
        return;
    int column = GridDados->currentIndex().column();
    int row = GridDados->currentIndex().row();
    if (tbDados->isEmpty()) {
        // An empty table has no cell to sit on: the button takes the place of the first
        // row in the first long-text or binary column, where the new row will appear.
        column = -1;
        for (int field = 0; field < tbDados->fieldCount() && column < 0; ++field) {
            const FieldType type = tbDados->field(field).type;
            if (isMemoType(type) || isBlobType(type))
                column = field;
        }
        row = 0;
    }
    if (column < 0 || column >= tbDados->fieldCount() || row < 0)
        return;
    const FieldType type = tbDados->field(column).type;
    if (!isMemoType(type) && !isBlobType(type))
        return;
    const int x = GridDados->columnViewportPosition(column);
    const int y = tbDados->isEmpty() ? 0 : GridDados->rowViewportPosition(row);
    const int height = GridDados->verticalHeader()->defaultSectionSize();
    const int width = GridDados->columnWidth(column);
    GridDadosEditButton->setProperty("column", column);
    GridDadosEditButton->setGeometry(x + std::max(width - height, 0), y, height, height);
    GridDadosEditButton->setVisible(true);
    GridDadosEditButton->raise();
}

void TAbaDados::GridDadosEditButtonClick(int column)
{
    if (!tbDados->isActive() || column < 0 || column >= tbDados->fieldCount())
        return;
    if (tbDados->isEmpty())
        tbDados->insert();
    else
        tbDados->edit();
    const FieldType type = tbDados->field(column).type;
    if (isMemoType(type)) {
        TfMemoEditorDBGrid editor;
        editor.Texto = tbDados->asString(column);
        Dialogs::execDialog(editor);
        // After Cancel Texto still holds the cell's own text.
        tbDados->setValue(column, editor.Texto);
    } else if (isBlobType(type)) {
        const QString path = Dialogs::openFileName(QString(), QString(), pictureFilter());
        if (path.isEmpty())
            return;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error(
                QStringLiteral("%1: %2").arg(path, file.errorString()).toStdString());
        tbDados->setValue(column, file.readAll());
    }
}

void TAbaDados::MenuItem29Click()
{
    if (!tbDados->isActive() || tbDados->fieldCount() == 0)
        return;
    QApplication::clipboard()->setText(tbDados->asString(selectedColumn()));
}

void TAbaDados::MenuItem210Click()
{
    if (!tbDados->isActive() || tbDados->fieldCount() == 0)
        return;
    const QString text = QApplication::clipboard()->text();
    tbDados->edit();
    tbDados->setValue(selectedColumn(), text);
}

void TAbaDados::MenuItem211Click()
{
    if (!tbDados->isActive() || tbDados->fieldCount() == 0)
        return;
    tbDados->edit();
    tbDados->setValue(selectedColumn(), QVariant());
}

void TAbaDados::showPopup(const QPoint &position)
{
    if (tbDados->isActive() && !GridDados->isMultiSelect()) {
        // The grid already made the clicked row current; the pop-up acts on the clicked
        // column too.
        const QModelIndex cell = GridDados->indexAt(position);
        if (cell.isValid() && !tbDados->isEditing())
            GridDados->setCurrentIndex(cell);
        if (!tbDados->isEditing())
            GridDados->setFocus();
    }
    PopupDados->popup(GridDados->viewport()->mapToGlobal(position));
}

void TAbaDados::btExcluirGridDadosClick()
{
    if (!tbDados->isActive() || tbDados->isEmpty())
        return;
    const QList<int> rows = GridDados->isMultiSelect() ? GridDados->selectedRows() : QList<int>();
    bool yes = false;
    if (!rows.isEmpty()) {
        const QString question = textOf(u"excluir") + QLatin1Char(' ')
            + QString::number(rows.size()) + QLatin1Char(' ') + textOf(u"regs_select")
            + QLatin1Char('?');
        yes = Dialogs::messageBoxText(question, textOf(u"confirmacao"), QMessageBox::Question,
                  QMessageBox::Yes | QMessageBox::No)
            == QMessageBox::Yes;
    } else {
        yes = Dialogs::confirm(u"excluir_reg_select");
    }
    if (!yes)
        return;
    tbDados->cancel();
    {
        ControlsDisabled quiet(*tbDados);
        if (rows.isEmpty()) {
            tbDados->remove();
        } else {
            // From the bottom up, so that each deletion leaves the rows still to go where
            // they were.
            QList<int> descending = rows;
            std::sort(descending.begin(), descending.end(), std::greater<int>());
            for (const int row : std::as_const(descending)) {
                if (row >= tbDados->recordCount())
                    continue;
                tbDados->moveTo(row);
                tbDados->remove();
            }
        }
    }
    GridDados->setMultiSelect(false);
}

void TAbaDados::MenuItem37Click()
{
    GridDados->resizeColumnsToContents();
    LargurasIguais = false;
    placeEditButton();
}

void TAbaDados::MenuItem38Click()
{
    if (GridDados->model()) {
        for (int column = 0; column < GridDados->model()->columnCount(); ++column)
            GridDados->setColumnWidth(column, 100);
    }
    LargurasIguais = true;
    placeEditButton();
}

void TAbaDados::MenuItem44Click(Dataset &mTabelas)
{
    if (!mTabelas.isActive() || mTabelas.isEmpty() || !Conexao)
        return;
    const QString table = mTabelas.asString(u"nome_tabela");
    if (!Dialogs::confirm(u"conf_exc_dados_tabela", u"confirmacao", { table }))
        return;
    WaitCursor wait;
    try {
        // One statement with the name quoted: a name holding ";" or a quote stays a name.
        Conexao->executeDirect(QStringLiteral("DELETE FROM ") + quoteIdentifier(table, TipoBanco));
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
