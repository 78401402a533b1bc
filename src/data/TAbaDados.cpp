/*
 * Builds the data tab: a toolbar to pick a table or view and filter it, a toolbar of grid,
 * transaction and sort buttons, the grid over the tab's own query, and a footer with the row
 * total, a transaction note and paging. Opening an object closes the query, sets its first
 * statement, applies paging and opens it. Filtering, sorting and paging rebuild the statement and
 * go through reopenWith. Each path that would drop rows asks confirmPendingEdits first and stays
 * put on a refusal. GridDadosOnColEnter is detached around closing and reopening.
 */
#include "TAbaDados.h"

#include "core/OpenTransaction.h"
#include "core/DataUtils.h"
#include "core/Icons.h"
#include "core/LanguageTexts.h"
#include "core/TextUtils.h"
#include "core/uDados.h"
#include "data/DataTabSql.h"
#include "core/GridEditing.h"
#include "data/GridQueryRewriters.h"
#include "platform/db/SqlText.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guards.h"
#include "schema/TableStatements.h"
#include "platform/db/Connection.h"
#include "platform/db/ServerWait.h"
#include "platform/db/Query.h"
#include "platform/ui/ColorButton.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/StandardIcons.h"
#include "platform/ui/TextListModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>
#include <utility>

namespace {

// The grid's alternate row colour as designed, a Windows colour number: a light green.
constexpr int designedAlternateRowColour = 15989489;

// A one-line note in the tab's footer: it takes the width it is given and no more, so a long
// text never widens the tab (and with it the main window), cut with "…" where it does not fit
// and whole in its tooltip.
class FooterNote : public QLabel
{
public:
    using QLabel::QLabel;

    // A zero minimum width lets the layout shrink the note below its text's width; the height
    // stays the label's own.
    QSize minimumSizeHint() const override { return { 0, QLabel::minimumSizeHint().height() }; }

    // Text and tooltip are kept equal, so the full note stays readable when paintEvent cuts it
    // short.
    void setNote(const QString &text)
    {
        setText(text);
        setToolTip(text);
    }

protected:
    // Paints instead of QLabel so the text is elided to the width of contentsRect; alignment and
    // colour come from here, not from the label's settings.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QRect area = contentsRect();
        painter.setPen(palette().color(foregroundRole()));
        painter.drawText(area, int(Qt::AlignLeft | Qt::AlignVCenter),
            fontMetrics().elidedText(text(), Qt::ElideRight, area.width()));
    }
};

// Draws each entry of the tables box with the picture of its kind: a table up to the tab's
// last table index, a view after it.
class ObjectKindDelegate : public QStyledItemDelegate
{
public:
    explicit ObjectKindDelegate(TAbaDados *tab)
        : QStyledItemDelegate(tab)
        , m_tab(tab)
    {
    }

    // At least 18 pixels tall, so the 16-pixel picture set in initStyleOption has a pixel of room
    // above and below.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(std::max(size.height(), 16 + 2));
        return size;
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // The picture depends on the row alone, so it is right only while UltimoIndiceTabela
        // matches the entries in the model.
        option->icon = kindIcon(m_tab, index.row());
        option->features |= QStyleOptionViewItem::HasDecoration;
        option->decorationSize = QSize(16, 16);
    }

public:
    // With UltimoIndiceTabela 2, rows 0 to 2 get the table picture and row 3 onward the view
    // picture; with no tables it is -1 and every row is a view.
    static QIcon kindIcon(const TAbaDados *tab, int row)
    {
        return Icons::icon(
            row <= tab->UltimoIndiceTabela ? Icons::Picture::Tables : Icons::Picture::Views);
    }

private:
    TAbaDados *m_tab;
};

// The table box's entries: the names of ListaTabelas, then those of ListaVisoes (the views
// follow the tables; with no table the box starts with the first view), as
// CarregaTabelasVisoes gives them; `tables` is how many tables lead.
QStringList tableBoxEntries(qsizetype &tables)
{
    // A list made only of whitespace counts as empty and is not split.
    QStringList names;
    if (!ListaTabelas.trimmed().isEmpty())
        names = splitNameList(ListaTabelas);
    // Counted before the views are appended: with three tables and two views, tables is 3 and the
    // result holds five names.
    tables = names.size();
    if (!ListaVisoes.trimmed().isEmpty())
        names << splitNameList(ListaVisoes);
    return names;
}

// One row of the picture table in the constructor: the button's object name, the style picture it
// gets and a text key.
struct ButtonLook
{
    const char *name;
    QStyle::StandardPixmap picture;
    const char *hintKey;
};

} // namespace

// The query is created on the current session and owned by the tab for its whole life; the grid is
// pointed at it below.
TAbaDados::TAbaDados(QWidget *parent)
    : QWidget(parent)
    , tbDados(std::make_unique<Query>(Conexao.get()))
{
    setObjectName(QStringLiteral("AbaDados"));
    tbDados->setObjectName(QStringLiteral("tbDados"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // First toolbar: the object box, the filter field with its two buttons, then export and print.
    ToolBar13 = new QToolBar(this);
    ToolBar13->setObjectName(QStringLiteral("ToolBar13"));
    ToolBar13->setIconSize(QSize(16, 16));
    Label1 = new QLabel(ToolBar13);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setContentsMargins(6, 0, 4, 0);
    ToolBar13->addWidget(Label1);
    cbTabelas = new QComboBox(ToolBar13);
    cbTabelas->setObjectName(QStringLiteral("cbTabelas"));
    // A database of tens of thousands of tables fills the box within a frame.
    m_tableBoxEntries = new TextListModel(cbTabelas);
    cbTabelas->setModel(m_tableBoxEntries);
    cbTabelas->setMinimumWidth(220);
    cbTabelas->setMaxVisibleItems(20);
    // The delegate draws pictures in the open list only; the closed box's picture comes from
    // setItemIcon in openChosenObject and refillTableBox.
    cbTabelas->setItemDelegate(new ObjectKindDelegate(this));
    ToolBar13->addWidget(cbTabelas);
    Label3 = new QLabel(ToolBar13);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setContentsMargins(12, 0, 4, 0);
    ToolBar13->addWidget(Label3);
    edFiltrar = new QLineEdit(ToolBar13);
    edFiltrar->setObjectName(QStringLiteral("edFiltrar"));
    edFiltrar->setMinimumWidth(260);
    edFiltrar->setMaximumWidth(420);
    // Key presses in this edit and the two paging edits reach eventFilter.
    edFiltrar->installEventFilter(this);
    ToolBar13->addWidget(edFiltrar);
    btAplicaFiltro = addToolButton(ToolBar13, "btAplicaFiltro");
    btRemoveFiltro = addToolButton(ToolBar13, "btRemoveFiltro");
    ToolBar13->addSeparator();
    btExportarDados = addToolButton(ToolBar13, "btExportarDados");
    btImprimirDados = addToolButton(ToolBar13, "btImprimirDados");
    layout->addWidget(ToolBar13);

    // Second toolbar: refresh, row editing, commit and rollback, the checkable blob and memo
    // buttons, sorting, the alternate row colour and close.
    ToolBar12 = new QToolBar(this);
    ToolBar12->setObjectName(QStringLiteral("ToolBar12"));
    ToolBar12->setIconSize(QSize(16, 16));
    btAtualizaGridDados = addToolButton(ToolBar12, "btAtualizaGridDados");
    ToolBar12->addSeparator();
    btNovoGridDados = addToolButton(ToolBar12, "btNovoGridDados");
    btEditarGridDados = addToolButton(ToolBar12, "btEditarGridDados");
    btSalvarGridDados = addToolButton(ToolBar12, "btSalvarGridDados");
    btCancelarGridDados = addToolButton(ToolBar12, "btCancelarGridDados");
    btExcluirGridDados = addToolButton(ToolBar12, "btExcluirGridDados");
    ToolBar12->addSeparator();
    btCommitGridDados = addToolButton(ToolBar12, "btCommitGridDados");
    btRollbackGridDados = addToolButton(ToolBar12, "btRollbackGridDados");
    ToolBar12->addSeparator();
    btCampoImagem = addToolButton(ToolBar12, "btCampoImagem", true);
    btCampoMemo = addToolButton(ToolBar12, "btCampoMemo", true);
    ToolBar12->addSeparator();
    btOrdemAsc = addToolButton(ToolBar12, "btOrdemAsc");
    btOrdemDesc = addToolButton(ToolBar12, "btOrdemDesc");
    btCorAternaLinha = new ColorButton(ToolBar12);
    btCorAternaLinha->setObjectName(QStringLiteral("btCorAternaLinha"));
    btCorAternaLinha->setAutoRaise(true);
    // This designed colour becomes the grid's first alternate row colour through
    // btCorAternaLinhaColorChanged further down.
    btCorAternaLinha->setColor(colorFromWindowsNumber(designedAlternateRowColour));
    btCorAternaLinha->setEnabled(false);
    ToolBar12->addWidget(btCorAternaLinha);
    ToolBar12->addSeparator();
    btFechaConsulta = addToolButton(ToolBar12, "btFechaConsulta");
    btFechaConsulta->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    layout->addWidget(ToolBar12);

    const ButtonLook looks[] = {
        { "btAplicaFiltro", QStyle::SP_DialogApplyButton, "aplicar_filtro" },
        { "btRemoveFiltro", QStyle::SP_DialogResetButton, "remover_filtro" },
        { "btExportarDados", QStyle::SP_DialogSaveButton, "exportar" },
        { "btImprimirDados", QStyle::SP_FileDialogDetailedView, "imprimir" },
        { "btAtualizaGridDados", QStyle::SP_BrowserReload, "refrescar" },
        { "btNovoGridDados", QStyle::SP_FileIcon, "inserir" },
        { "btEditarGridDados", QStyle::SP_FileDialogContentsView, "editar" },
        { "btSalvarGridDados", QStyle::SP_DialogSaveButton, "salvar" },
        { "btCancelarGridDados", QStyle::SP_DialogCancelButton, "cancelar" },
        { "btExcluirGridDados", QStyle::SP_TrashIcon, "excluir" },
        { "btCommitGridDados", QStyle::SP_DialogYesButton, "gravar_trans" },
        { "btRollbackGridDados", QStyle::SP_DialogNoButton, "anular_trans" },
        { "btCampoImagem", QStyle::SP_DesktopIcon, "vo_campo_blob" },
        { "btCampoMemo", QStyle::SP_FileDialogInfoView, "vo_campo_memo" },
        { "btOrdemAsc", QStyle::SP_ArrowUp, "ordem_asc" },
        { "btOrdemDesc", QStyle::SP_ArrowDown, "ordem_desc" },
        { "btFechaConsulta", QStyle::SP_DialogCloseButton, nullptr },
    };
    // Buttons are found by object name, so each name here must match the one given to
    // addToolButton; a name with no match is skipped.
    for (const ButtonLook &look : looks) {
        if (auto *button = findChild<QToolButton *>(QString::fromLatin1(look.name)))
            button->setIcon(sharedStandardIcon(button, look.picture));
    }
    // The style's pictures for these are pale grey or alike, which reads as disabled.
    setGridPictures({ btRemoveFiltro, btImprimirDados, btAtualizaGridDados, btCommitGridDados,
        btRollbackGridDados, btCampoImagem, btCampoMemo, btOrdemAsc, btOrdemDesc, btNovoGridDados,
        btEditarGridDados, btCancelarGridDados });

    GridDados = new DataGrid(this);
    GridDados->setObjectName(QStringLiteral("GridDados"));
    GridDados->setDataset(tbDados.get());
    layout->addWidget(GridDados, 1);
    // Kept in a member so pauseColumnEnter can empty it and put it back; it is also handed to
    // HandlerDetach around each close and reopen.
    GridDadosOnColEnter = [this] { GridDadosColEnter(); };

    Panel20 = new QWidget(this);
    Panel20->setObjectName(QStringLiteral("Panel20"));
    auto *counter = new QHBoxLayout(Panel20);
    counter->setContentsMargins(6, 2, 6, 2);
    LabelLT = new QLabel(Panel20);
    LabelLT->setObjectName(QStringLiteral("LabelLT"));
    counter->addWidget(LabelLT);
    // 000000 is the count shown while nothing is open; every reset writes the same text.
    lbLinhasTotal = new QLabel(QStringLiteral("000000"), Panel20);
    lbLinhasTotal->setObjectName(QStringLiteral("lbLinhasTotal"));
    counter->addWidget(lbLinhasTotal);
    // Hidden until showUserTransactionNote finds the shown object written inside an open
    // transaction.
    lbUserTransaction = new FooterNote(Panel20);
    lbUserTransaction->setObjectName(QStringLiteral("lbUserTransaction"));
    lbUserTransaction->setVisible(false);
    counter->addWidget(lbUserTransaction);
    // The note follows the session's transactions as the open-transaction mark does: read
    // after every wait on the server, after a run as script and after a disconnect.
    connect(&OpenTransaction::instance(), &OpenTransaction::checked, this,
        [this] { showUserTransactionNote(); });
    counter->addStretch(1);
    cbLimitarRegistros = new QCheckBox(Panel20);
    cbLimitarRegistros->setObjectName(QStringLiteral("cbLimitarRegistros"));
    // Paging starts on, at 100 rows a page from page 1; resetForDisconnect restores these same
    // values.
    cbLimitarRegistros->setChecked(true);
    counter->addWidget(cbLimitarRegistros);

    PainelLimite = new QWidget(Panel20);
    PainelLimite->setObjectName(QStringLiteral("PainelLimite"));
    auto *paging = new QHBoxLayout(PainelLimite);
    paging->setContentsMargins(0, 0, 0, 0);
    Label4 = new QLabel(PainelLimite);
    Label4->setObjectName(QStringLiteral("Label4"));
    paging->addWidget(Label4);
    edLimiteReg = new QLineEdit(QStringLiteral("100"), PainelLimite);
    edLimiteReg->setObjectName(QStringLiteral("edLimiteReg"));
    edLimiteReg->setFixedWidth(80);
    edLimiteReg->installEventFilter(this);
    paging->addWidget(edLimiteReg);
    // Paging buttons get move pictures and sit in the paging row, unlike the toolbar buttons.
    const auto pageButton = [&](const char *name, Icons::Move picture) {
        auto *button = new QToolButton(PainelLimite);
        button->setObjectName(QString::fromLatin1(name));
        button->setAutoRaise(true);
        button->setIcon(Icons::moveIcon(picture));
        paging->addWidget(button);
        return button;
    };
    btPaginaPrimeira = pageButton("btPaginaPrimeira", Icons::Move::First);
    btPaginaAnterior = pageButton("btPaginaAnterior", Icons::Move::Prior);
    edPaginaGridDados = new QLineEdit(QStringLiteral("1"), PainelLimite);
    edPaginaGridDados->setObjectName(QStringLiteral("edPaginaGridDados"));
    edPaginaGridDados->setFixedWidth(60);
    edPaginaGridDados->setAlignment(Qt::AlignCenter);
    edPaginaGridDados->installEventFilter(this);
    paging->addWidget(edPaginaGridDados);
    btPaginaProxima = pageButton("btPaginaProxima", Icons::Move::Next);
    btPaginaUltima = pageButton("btPaginaUltima", Icons::Move::Last);
    btIrParaPagina = new QToolButton(PainelLimite);
    btIrParaPagina->setObjectName(QStringLiteral("btIrParaPagina"));
    btIrParaPagina->setAutoRaise(true);
    paging->addWidget(btIrParaPagina);
    counter->addWidget(PainelLimite);
    layout->addWidget(Panel20);

    // Every other row in the colour of btCorAternaLinha, a light green at first.
    GridDados->setAlternatingRowColors(true);
    // Called once directly because setColor ran before colorChanged was connected.
    btCorAternaLinhaColorChanged();
    connect(btCorAternaLinha, &ColorButton::colorChanged, this,
        [this] { btCorAternaLinhaColorChanged(); });

    // activated is emitted for a user's pick only, so the setCurrentIndex calls elsewhere in this
    // file do not open anything.
    connect(cbTabelas, &QComboBox::activated, this, [this] { cbTabelasChange(); });
    connect(cbLimitarRegistros, &QCheckBox::toggled, this, [this] { cbLimitarRegistrosChange(); });
    connect(btPaginaPrimeira, &QToolButton::clicked, this, [this] { btPaginaPrimeiraClick(); });
    connect(btPaginaAnterior, &QToolButton::clicked, this, [this] { btPaginaAnteriorClick(); });
    connect(btPaginaProxima, &QToolButton::clicked, this, [this] { btPaginaProximaClick(); });
    connect(btPaginaUltima, &QToolButton::clicked, this, [this] { btPaginaUltimaClick(); });
    connect(btIrParaPagina, &QToolButton::clicked, this, [this] { btIrParaPaginaClick(); });

    buildEditing();

    // Nothing is open yet.
    DepoisDeFecharTabelaDados();
}

TAbaDados::~TAbaDados() = default;

// Checkable buttons stay pressed until clicked again.
QToolButton *TAbaDados::addToolButton(QToolBar *bar, const char *name, bool checkable)
{
    auto *button = new QToolButton(bar);
    button->setObjectName(QString::fromLatin1(name));
    button->setCheckable(checkable);
    button->setAutoRaise(true);
    bar->addWidget(button);
    return button;
}

// Sets every visible text from its language key. The footer note goes through
// showUserTransactionNote because its text depends on the transaction state, not on a fixed key.
void TAbaDados::applyTexts()
{
    Label1->setText(textOf(u"tabelas_visoes"));
    Label3->setText(textOf(u"filtrar"));
    btAplicaFiltro->setToolTip(textOf(u"aplicar_filtro"));
    btRemoveFiltro->setToolTip(textOf(u"remover_filtro"));
    btExportarDados->setToolTip(textOf(u"exportar"));
    btImprimirDados->setToolTip(textOf(u"imprimir"));
    btAtualizaGridDados->setToolTip(textOf(u"refrescar"));
    btNovoGridDados->setToolTip(textOf(u"inserir"));
    btEditarGridDados->setToolTip(textOf(u"editar"));
    btSalvarGridDados->setToolTip(textOf(u"salvar"));
    btCancelarGridDados->setToolTip(textOf(u"cancelar"));
    btExcluirGridDados->setToolTip(textOf(u"excluir"));
    btCommitGridDados->setToolTip(textOf(u"gravar_trans"));
    btCorAternaLinha->setToolTip(textOf(u"cor_alt_grid"));
    btRollbackGridDados->setToolTip(textOf(u"anular_trans"));
    btCampoImagem->setToolTip(textOf(u"vo_campo_blob"));
    btCampoMemo->setToolTip(textOf(u"vo_campo_memo"));
    btOrdemAsc->setToolTip(textOf(u"ordem_asc"));
    btOrdemDesc->setToolTip(textOf(u"ordem_desc"));
    btFechaConsulta->setText(textOf(u"fechar_consulta"));
    LabelLT->setText(textOf(u"total_de_reg"));
    cbLimitarRegistros->setText(textOf(u"Limitar"));
    Label4->setText(textOf(u"reg_por_pg"));
    showUserTransactionNote();
    btPaginaPrimeira->setToolTip(textOf(u"pagina_primeira"));
    btPaginaAnterior->setToolTip(textOf(u"pagina_anterior"));
    btPaginaProxima->setToolTip(textOf(u"pagina_proxima"));
    btPaginaUltima->setToolTip(textOf(u"pagina_ultima"));
    btIrParaPagina->setText(textOf(u"ir"));
    applyEditingTexts();
}

// Keeps the editor and the header arrow in step with a closed result; every close in this file
// calls it right after tbDados->close().
void TAbaDados::DepoisDeFecharTabelaDados()
{
    m_editor->resultClosed();
    GridDados->horizontalHeader()->setSortIndicatorShown(false);
}

// The filter edit and the query's filter are cleared with the result, so the next object opens
// unfiltered.
void TAbaDados::closeTable()
{
    tbDados->close();
    DepoisDeFecharTabelaDados();
    edFiltrar->clear();
    tbDados->setFilter(QString());
    showUserTransactionNote();
}

// The m_writtenInside mark is dropped once its session is gone, replaced, or has ended a
// transaction since the mark was taken. If the same session also counted a rollback in that time,
// the mark moves to m_rolledBackInside. The note then shows the written mark before the
// rolled-back one, and only while the query is open on that same object and database.
void TAbaDados::showUserTransactionNote()
{
    // Reads only what the connection counted: no statement, so it may run while a worker
    // holds the session.
    if (m_writtenInside
        && (!Conexao || Conexao.get() != m_writtenInside->connection
            || Conexao->transactionEnds() != m_writtenInside->transactionEnds)) {
        // Ended by a ROLLBACK or with the session: the rows the grid shows as written are not
        // on the server any more, and say so until the tab reads them again.
        if (Conexao && Conexao.get() == m_writtenInside->connection
            && Conexao->transactionRollbacks() != m_writtenInside->transactionRollbacks)
            m_rolledBackInside = m_writtenInside;
        // When the end count changed but the rollback count did not, no rolled-back mark is set
        // and the note just goes away.
        m_writtenInside.reset();
    }
    // Compares object and database, so the same table name in another database does not show the
    // note.
    const auto showsTheWrittenObject = [this](const std::optional<WrittenInsideTransaction> &at) {
        return at && tbDados->isActive() && m_openObject == at->object
            && shownDatabase() == at->database;
    };
    // Another table shown meanwhile hides the note; back on the table, it is true again.
    // In the language in force when it shows: the main window's texts pass the tab by.
    auto *note = static_cast<FooterNote *>(lbUserTransaction);
    if (showsTheWrittenObject(m_writtenInside)) {
        note->setNote(textOf(u"dados_gravados_transacao_usuario"));
        note->setVisible(true);
    } else if (showsTheWrittenObject(m_rolledBackInside)) {
        note->setNote(textOf(u"dados_transacao_usuario_desfeita"));
        note->setVisible(true);
    } else {
        note->setVisible(false);
    }
}

// Refills the object box from the global lists and closes whatever was open; the column-enter
// handler is detached for the inner block only.
void TAbaDados::resetForLists()
{
    {
        HandlerDetach detach(GridDadosOnColEnter);
        closeTable();
        qsizetype tables = 0;
        m_tableBoxEntries->setTexts(tableBoxEntries(tables));
        // Nothing is open: the box shows no entry, so that picking any one opens it.
        cbTabelas->setCurrentIndex(-1);
        // With no tables this is -1, so kindIcon gives every entry the view picture.
        UltimoIndiceTabela = int(tables) - 1;
    }
    LabelLT->setText(textOf(u"total_de_reg"));
    lbLinhasTotal->setText(QStringLiteral("000000"));
}

// Unlike resetForLists, this keeps the open result: the shown name is looked up in the new list
// and selected again, with signals blocked so cbTabelasChange does not run.
void TAbaDados::refillTableBox()
{
    qsizetype tables = 0;
    QStringList names = tableBoxEntries(tables);
    const QString shown = cbTabelas->currentIndex() < 0 ? QString() : cbTabelas->currentText();
    const QSignalBlocker quiet(cbTabelas);
    m_tableBoxEntries->setTexts(std::move(names));
    UltimoIndiceTabela = int(tables) - 1;
    // If the shown object is no longer in the lists, the box shows no entry while the query stays
    // open.
    const int index = shown.isEmpty() ? -1 : int(cbTabelas->findText(shown, Qt::MatchExactly));
    cbTabelas->setCurrentIndex(index);
    if (index >= 0)
        cbTabelas->setItemIcon(index, ObjectKindDelegate::kindIcon(this, index));
}

// Enter goes through the apply button's click. The key is not consumed: eventFilter still passes
// it on to the base filter.
void TAbaDados::edFiltrarKeyDown(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        btAplicaFiltro->click();
}

void TAbaDados::AbaDadosShow()
{
    // Each time the tab appears, the button takes the grid's current alternate colour.
    btCorAternaLinha->setColor(GridDados->palette().color(QPalette::AlternateBase));
}

void TAbaDados::btCorAternaLinhaColorChanged()
{
    QPalette colours = GridDados->palette();
    colours.setColor(QPalette::AlternateBase, btCorAternaLinha->color());
    GridDados->setPalette(colours);
}

void TAbaDados::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    AbaDadosShow();
}

bool TAbaDados::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses are handled. The two paging edits decide whether the key is eaten; the
    // filter edit never eats it.
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (watched == edFiltrar)
            edFiltrarKeyDown(key);
        else if (watched == edLimiteReg)
            return edLimiteRegKeyPress(key);
        else if (watched == edPaginaGridDados)
            return edPaginaGridDadosKeyPress(key);
    }
    return QWidget::eventFilter(watched, event);
}

// Opening clears the rolled-back mark, because the grid now holds rows read after the rollback.
void TAbaDados::DepoisDeAbrirTabelaDados()
{
    m_editor->resultOpened();
    showSortIndicator();
    // The rows are the server's own again.
    m_rolledBackInside.reset();
    showUserTransactionNote();
}

void TAbaDados::showSortIndicator()
{
    // The arrow only tells which column the statement sorts by; the rows come sorted from
    // the server, never by the view.
    QHeaderView *titles = GridDados->horizontalHeader();
    int section = -1;
    Qt::SortOrder direction = Qt::AscendingOrder;
    if (tbDados->isActive()) {
        // A column matches only when its quoted name equals the statement's sort column text
        // exactly; anything else leaves no arrow.
        const GridOrder order = sortOrderOf(tbDados->sql(), TipoBanco);
        for (int column = 0; column < tbDados->fieldCount() && !order.column.isEmpty(); ++column) {
            if (quoteIdentifier(tbDados->field(column).name, TipoBanco) == order.column) {
                section = column;
                direction = order.descending ? Qt::DescendingOrder : Qt::AscendingOrder;
                break;
            }
        }
    }
    titles->setSortIndicatorShown(section >= 0);
    // A section of -1 leaves the header with no arrow.
    titles->setSortIndicator(section, direction);
}

void TAbaDados::giveFirstStatement(const QString &object)
{
    // Firebird tables, the entries up to UltimoIndiceTabela, get a generated SELECT with the
    // filter cleared; views and other engines go to GeraCruds.
    if (TipoBanco == u"firebird" && cbTabelas->currentIndex() <= UltimoIndiceTabela) {
        tbDados->setFilter(QString());
        tbDados->setFiltered(false);
        tbDados->setSql(GeraScripts(QStringLiteral("SELECT_FB"), object));
    } else {
        GeraCruds();
    }
}

void TAbaDados::GeraCruds()
{
    // Only MySQL gets a statement here; for other engines the query keeps the statement it had.
    if (TipoBanco == u"mysql")
        AbreTabela(cbTabelas->currentText(), *tbDados, shownDatabase());
}

bool TAbaDados::confirmPendingEdits()
{
    // The editor is given commitPendingEdits to call. A false result means the caller must leave
    // everything as it is.
    return m_editor->confirmPendingEdits([this] { return commitPendingEdits(); });
}

void TAbaDados::cbTabelasChange()
{
    // An empty text is the no-entry state set after a close or a reset.
    if (cbTabelas->currentText().isEmpty())
        return;
    if (!confirmPendingEdits()) {
        // Staying: the box names the object still shown.
        const QSignalBlocker quiet(cbTabelas);
        cbTabelas->setCurrentIndex(cbTabelas->findText(m_openObject, Qt::MatchExactly));
        return;
    }
    openChosenObject();
}

// Closes the old result in a fixed order: cancel unsaved updates, disable the commit controls,
// close, clear the open object's name, unhook the grid. It then picks the statement, reads the row
// total and applies paging. The query is opened only if paging has not already opened it.
void TAbaDados::openChosenObject()
{
    const QString object = cbTabelas->currentText();
    if (object.isEmpty() || !Conexao)
        return;
    // The closed box shows the chosen entry's picture as well.
    cbTabelas->setItemIcon(
        cbTabelas->currentIndex(), ObjectKindDelegate::kindIcon(this, cbTabelas->currentIndex()));
    HandlerDetach detach(GridDadosOnColEnter);
    WaitCursor wait;
    tbDados->cancelUpdates();
    m_editor->setCommitControls(false);
    tbDados->close();
    m_openObject.clear();
    DepoisDeFecharTabelaDados();
    GridDados->setDataset(nullptr);

    giveFirstStatement(object);
    edFiltrar->clear();
    LabelLT->setText(textOf(u"total_de_reg"));

    try {
        Connection &connection = *Conexao;
        tbDados->setConnection(&connection);
        if (!connection.isConnected())
            waitForServer(connection, [](Session &session) { session.connect(); });
        // Every opening reads the table's shape afresh (its columns from the result, its key
        // for the edits once they are written), so a structure changed since needs no new
        // session: the session stays the user's, with its transaction, locks, temporary tables
        // and variables.
        // Qualified with the shown database: a script page may have moved the session.
        tbDados->setUpdateTable(object, shownDatabase());
        lbLinhasTotal->setText(TotalRegistros(object, TipoBanco, shownDatabase()));
        // When paging is on, setPaging reopens the query itself, so the open() below runs only
        // when paging is off or setPaging returned early.
        setPaging(cbLimitarRegistros->isChecked());
        if (!tbDados->isActive())
            tbDados->open();
        GridDados->setDataset(tbDados.get());
        // Set only after a successful open. On an exception it stays empty, so a later refusal in
        // cbTabelasChange finds no entry to return to.
        m_openObject = object;
        DepoisDeAbrirTabelaDados();
    } catch (const std::exception &error) {
        // The handler and the cursor are restored before the error box is shown.
        detach.reattach();
        wait.restore();
        Dialogs::errorBox(u"erro_acesso_dados", QString::fromUtf8(error.what()));
    }
}

// A refusal flips the check back with signals blocked, so the toggle does not run this method
// again.
void TAbaDados::cbLimitarRegistrosChange()
{
    if (!confirmPendingEdits()) {
        const QSignalBlocker quiet(cbLimitarRegistros);
        cbLimitarRegistros->setChecked(!cbLimitarRegistros->isChecked());
        return;
    }
    setPaging(cbLimitarRegistros->isChecked());
}

void TAbaDados::setPaging(bool on)
{
    // The panel follows the check even when there is nothing to reopen.
    PainelLimite->setEnabled(on);
    if (on) {
        if (cbTabelas->currentText().isEmpty() || tbDados->sql().isEmpty())
            return;
        const int rows = rowsPerPage();
        int page = 1;
        // page is handed to PaginaSQL as a variable and written to the edit afterwards, so the
        // edit shows the page PaginaSQL settled on.
        reopenWith(PaginaSQL(tbDados->sql(), rows, page, TotalRegs, TipoBanco));
        edPaginaGridDados->setText(QString::number(page));
    } else if (tbDados->isActive()) {
        // Turning paging off strips paging from the running statement instead of rebuilding it
        // from the object.
        reopenWith(withoutPaging(tbDados->sql(), TipoBanco));
    }
}

// Each rebuilt statement goes through here, so the editor, the sort arrow and the transaction note
// are refreshed after every reopen.
void TAbaDados::reopenWith(const QString &sql)
{
    HandlerDetach detach(GridDadosOnColEnter);
    tbDados->close();
    DepoisDeFecharTabelaDados();
    tbDados->setSql(sql);
    tbDados->open();
    DepoisDeAbrirTabelaDados();
}

// Anything that is not a whole number of at least 1 resets the edit to 1: "0", "-5" and "abc" each
// give one row a page.
int TAbaDados::rowsPerPage()
{
    bool whole = false;
    const int rows = edLimiteReg->text().toInt(&whole);
    if (whole && rows >= 1)
        return rows;
    edLimiteReg->setText(QStringLiteral("1"));
    return 1;
}

// Unlike rowsPerPage, this keeps zero and negative numbers; its callers clamp them to 1.
int TAbaDados::pageInEdit() const
{
    bool whole = false;
    const int page = edPaginaGridDados->text().toInt(&whole);
    return whole ? page : 1;
}

void TAbaDados::goToPage(int page)
{
    if (!tbDados->isActive())
        return;
    // Read and corrected before asking about pending edits, so a bad rows-per-page text is fixed
    // even when the user then stays.
    const int rows = rowsPerPage();
    if (!confirmPendingEdits())
        return;
    reopenWith(PaginaSQL(tbDados->sql(), rows, page, TotalRegs, TipoBanco));
    edPaginaGridDados->setText(QString::number(page));
}

void TAbaDados::btPaginaPrimeiraClick()
{
    goToPage(1);
}

void TAbaDados::btPaginaAnteriorClick()
{
    // From page 1, or from an edit that cannot be read, this stays on page 1.
    goToPage(std::max(pageInEdit() - 1, 1));
}

void TAbaDados::btPaginaProximaClick()
{
    const int page = pageInEdit();
    // Page 3 goes to 4, and 0 or a negative page goes to 1; an unreadable edit reads as 1 and goes
    // to 2.
    goToPage(page < 1 ? 1 : page + 1);
}

void TAbaDados::btPaginaUltimaClick()
{
    // The row total is a page number past the last page whenever a page holds more than one
    // row; PaginaSQL brings it back to the last one.
    goToPage(TotalRegs < 1 ? 1 : int(TotalRegs));
}

void TAbaDados::btIrParaPaginaClick()
{
    goToPage(std::max(pageInEdit(), 1));
}

// Only the character codes in the list pass; any other single typed character is eaten by
// returning true. Keys that type no character, or several, fall through. Enter jumps to the page
// in the page edit, but only while a result is open and not being edited.
bool TAbaDados::pagingKeyPress(QKeyEvent *event)
{
    const QString typed = event->text();
    if (typed.size() == 1) {
        const ushort code = typed.at(0).unicode();
        const bool allowed = code < 32 || code == 127 || (code >= 33 && code <= 40) || code == 45
            || code == 46 || (code >= 48 && code <= 57) || code == 113;
        if (!allowed)
            return true;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && tbDados->isActive()
        && !tbDados->isEditing()) {
        btIrParaPaginaClick();
        return true;
    }
    return false;
}

// Enter here also jumps to the page in the page edit, reading the new rows per page.
bool TAbaDados::edLimiteRegKeyPress(QKeyEvent *event)
{
    return pagingKeyPress(event);
}

bool TAbaDados::edPaginaGridDadosKeyPress(QKeyEvent *event)
{
    return pagingKeyPress(event);
}

void TAbaDados::btAplicaFiltroClick()
{
    if (!tbDados->isActive() || !confirmPendingEdits())
        return;
    HandlerDetach detach(GridDadosOnColEnter);
    WaitCursor wait;
    // Read before the statement is built, so a bad rows-per-page text is corrected to 1 first.
    const int rows = rowsPerPage();
    const QString filtered = FiltraSQL(
        *tbDados, edFiltrar->text(), cbTabelas->currentText(), TipoBanco, shownDatabase());
    // Without paging, the filtered statement opens as it is.
    if (!cbLimitarRegistros->isChecked()) {
        reopenWith(filtered);
        return;
    }
    // The page the user was on belongs to the old row set: a new filter starts at its first.
    // (An empty result still has a first page.)
    int page = 1;
    reopenWith(PaginaSQL(filtered, rows, page, std::max(TotalRegs, 1), TipoBanco));
    edPaginaGridDados->setText(QString::number(page));
}

// Removing the filter reopens the object from scratch through cbTabelasChange, which clears the
// filter edit; with nothing open it does nothing.
void TAbaDados::btRemoveFiltroClick()
{
    if (tbDados->isActive())
        cbTabelasChange();
}

// Refresh is the same reopen, so it also reads the row total and the table's shape again.
void TAbaDados::btAtualizaGridDadosClick()
{
    cbTabelasChange();
}

// direction is appended to the quoted column name: " asc", " desc", or empty for a header click.
// Nothing happens with no open result or a column out of range.
void TAbaDados::sortBy(int column, const QString &direction)
{
    if (!tbDados->isActive() || column < 0 || column >= tbDados->fieldCount())
        return;
    if (!confirmPendingEdits())
        return;
    WaitCursor wait;
    HandlerDetach detach(GridDadosOnColEnter);
    const QString field = quoteIdentifier(tbDados->field(column).name, TipoBanco);
    reopenWith(OrdenaSQL(tbDados->sql(), field + direction, TipoBanco,
        sortTieBreakers(tbDados->columns(), column, TipoBanco)));
}

void TAbaDados::btOrdemAscClick()
{
    // With no current cell the column is -1 and is clamped to the first column. After the reopen,
    // the cursor returns to that column on the query's current row.
    const int column = std::max(GridDados->currentIndex().column(), 0);
    sortBy(column, QStringLiteral(" asc"));
    if (tbDados->isActive() && !tbDados->isEmpty())
        GridDados->setCurrentIndex(tbDados->index(std::max(tbDados->recNo(), 0), column));
}

void TAbaDados::btOrdemDescClick()
{
    // Same steps as btOrdemAscClick, in descending order.
    const int column = std::max(GridDados->currentIndex().column(), 0);
    sortBy(column, QStringLiteral(" desc"));
    if (tbDados->isActive() && !tbDados->isEmpty())
        GridDados->setCurrentIndex(tbDados->index(std::max(tbDados->recNo(), 0), column));
}

void TAbaDados::GridDadosTitleClick(int column)
{
    sortBy(column, QString());
    // The header turned its arrow by itself on the click; the statement decides, also when
    // the user stayed with pending edits and nothing was sorted.
    showSortIndicator();
}

void TAbaDados::btFechaConsultaClick()
{
    if (!confirmPendingEdits())
        return;
    {
        HandlerDetach detach(GridDadosOnColEnter);
        tbDados->cancelUpdates();
        tbDados->close();
        m_openObject.clear();
        DepoisDeFecharTabelaDados();
        cbTabelas->setCurrentIndex(-1);
        edFiltrar->clear();
        tbDados->setFilter(QString());
    }
    LabelLT->setText(textOf(u"total_de_reg"));
    lbLinhasTotal->setText(QStringLiteral("000000"));
}

// Shows the object named in the list's nome_tabela field. If the box does not hold it, the open
// result is closed first, and the warning shows only once that close has gone through.
void TAbaDados::MenuItem41Click(Dataset &mTabelas)
{
    if (!mTabelas.isActive() || mTabelas.isEmpty())
        return;
    const QString object = mTabelas.asString(u"nome_tabela");
    const int index = cbTabelas->findText(object, Qt::MatchExactly);
    if (index < 0) {
        // Left open behind an empty box, the table shown before would take the next edit.
        btFechaConsultaClick();
        if (tbDados->isActive())
            return; // the user stays with the pending edits
        Dialogs::messageBox(u"objeto_nao_selecionavel", u"atencao", QMessageBox::Warning,
            QMessageBox::Ok, { object });
        return;
    }
    cbTabelas->setCurrentIndex(index);
    cbTabelasChange();
    // The tab is brought forward even when the user stayed with pending edits and the object did
    // not change.
    showTab();
}

void TAbaDados::MenuItem124Click(Dataset &mVisoes)
{
    // Views take the same path, so their list needs a nome_tabela field too.
    MenuItem41Click(mVisoes);
}

// Selects this tab in the nearest tab widget above it; with none, nothing happens.
void TAbaDados::showTab()
{
    for (QWidget *ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        if (auto *pages = qobject_cast<QTabWidget *>(ancestor)) {
            pages->setCurrentWidget(this);
            return;
        }
    }
}

// Empties the handler now and returns an undo that installs a fresh handler. The QPointer makes
// the undo do nothing if the tab is gone by then.
ScopedUndo TAbaDados::pauseColumnEnter()
{
    GridDadosOnColEnter = {};
    return ScopedUndo([tab = QPointer<TAbaDados>(this)] {
        if (tab)
            tab->GridDadosOnColEnter = [tab = tab.data()] { tab->GridDadosColEnter(); };
    });
}

void TAbaDados::resetForDisconnect()
{
    // Cleared with no restore here.
    GridDadosOnColEnter = {};
    // A pressed panel button closes what it opened through its own handler.
    for (QToolButton *toggle : { btCampoImagem, btCampoMemo }) {
        if (toggle->isCheckable() && toggle->isChecked()) {
            toggle->click();
            // Unchecked explicitly after the click as well.
            toggle->setChecked(false);
        }
    }
    edFiltrar->clear();
    edLimiteReg->setText(QStringLiteral("100"));
    edPaginaGridDados->setText(QStringLiteral("1"));
    cbLimitarRegistros->setChecked(true);
    PainelLimite->setEnabled(true);
    // The query is detached from the session; resetForLoadedLists attaches it again.
    tbDados->setConnection(nullptr);
    LabelLT->setText(textOf("total_de_reg"));
    lbLinhasTotal->setText(QStringLiteral("000000"));
    // Both transaction marks belong to the old session and are dropped.
    m_writtenInside.reset();
    m_rolledBackInside.reset();
    showUserTransactionNote();
}

// Closes the result and drops both transaction marks, keeping the object list and the paging
// settings.
void TAbaDados::resetForDatabaseChange()
{
    closeTable();
    cbTabelas->setCurrentIndex(-1);
    m_writtenInside.reset();
    m_rolledBackInside.reset();
    showUserTransactionNote();
}

void TAbaDados::resetForLoadedLists()
{
    resetForLists();
    // Attached after the box is refilled, so the next opening runs on the current session.
    tbDados->setConnection(Conexao.get());
}
