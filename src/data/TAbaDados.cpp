#include "TAbaDados.h"

#include "app/LanguageTexts.h"
#include "app/uDados.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/ui/DataGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

struct ButtonLook
{
    const char *name;
    QStyle::StandardPixmap picture;
    const char *hintKey;
};

} // namespace

TAbaDados::TAbaDados(QWidget *parent)
    : QWidget(parent)
    , tbDados(std::make_unique<Query>(Conexao.get()))
{
    setObjectName(QStringLiteral("AbaDados"));
    tbDados->setObjectName(QStringLiteral("tbDados"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    ToolBar13 = new QToolBar(this);
    ToolBar13->setObjectName(QStringLiteral("ToolBar13"));
    ToolBar13->setIconSize(QSize(16, 16));
    Label1 = new QLabel(ToolBar13);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setContentsMargins(6, 0, 4, 0);
    ToolBar13->addWidget(Label1);
    cbTabelas = new QComboBox(ToolBar13);
    cbTabelas->setObjectName(QStringLiteral("cbTabelas"));
    cbTabelas->setMinimumWidth(220);
    cbTabelas->setMaxVisibleItems(20);
    ToolBar13->addWidget(cbTabelas);
    Label3 = new QLabel(ToolBar13);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setContentsMargins(12, 0, 4, 0);
    ToolBar13->addWidget(Label3);
    edFiltrar = new QLineEdit(ToolBar13);
    edFiltrar->setObjectName(QStringLiteral("edFiltrar"));
    edFiltrar->setMinimumWidth(260);
    edFiltrar->setMaximumWidth(420);
    edFiltrar->installEventFilter(this);
    ToolBar13->addWidget(edFiltrar);
    btAplicaFiltro = addToolButton(ToolBar13, "btAplicaFiltro");
    btRemoveFiltro = addToolButton(ToolBar13, "btRemoveFiltro");
    ToolBar13->addSeparator();
    btExportarDados = addToolButton(ToolBar13, "btExportarDados");
    btImprimirDados = addToolButton(ToolBar13, "btImprimirDados");
    layout->addWidget(ToolBar13);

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
    for (const ButtonLook &look : looks) {
        if (auto *button = findChild<QToolButton *>(QString::fromLatin1(look.name)))
            button->setIcon(style()->standardIcon(look.picture));
    }

    GridDados = new DataGrid(this);
    GridDados->setObjectName(QStringLiteral("GridDados"));
    GridDados->setDataset(tbDados.get());
    layout->addWidget(GridDados, 1);
    connect(GridDados->selectionModel(), &QItemSelectionModel::currentColumnChanged, this, [this] {
        if (GridDadosOnColEnter)
            GridDadosOnColEnter();
    });
    GridDadosOnColEnter = [this] { GridDadosColEnter(); };

    PainelLimite = new QWidget(this);
    PainelLimite->setObjectName(QStringLiteral("PainelLimite"));
    auto *paging = new QHBoxLayout(PainelLimite);
    paging->setContentsMargins(6, 2, 6, 2);
    LabelLT = new QLabel(PainelLimite);
    LabelLT->setObjectName(QStringLiteral("LabelLT"));
    paging->addWidget(LabelLT);
    lbLinhasTotal = new QLabel(QStringLiteral("000000"), PainelLimite);
    lbLinhasTotal->setObjectName(QStringLiteral("lbLinhasTotal"));
    paging->addWidget(lbLinhasTotal);
    paging->addStretch(1);
    cbLimitarRegistros = new QCheckBox(PainelLimite);
    cbLimitarRegistros->setObjectName(QStringLiteral("cbLimitarRegistros"));
    cbLimitarRegistros->setChecked(true);
    paging->addWidget(cbLimitarRegistros);
    Label4 = new QLabel(PainelLimite);
    Label4->setObjectName(QStringLiteral("Label4"));
    paging->addWidget(Label4);
    edLimiteReg = new QLineEdit(QStringLiteral("100"), PainelLimite);
    edLimiteReg->setObjectName(QStringLiteral("edLimiteReg"));
    edLimiteReg->setValidator(new QIntValidator(1, 999999999, edLimiteReg));
    edLimiteReg->setFixedWidth(80);
    paging->addWidget(edLimiteReg);
    edPaginaGridDados = new QLineEdit(QStringLiteral("1"), PainelLimite);
    edPaginaGridDados->setObjectName(QStringLiteral("edPaginaGridDados"));
    edPaginaGridDados->setValidator(new QIntValidator(1, 999999999, edPaginaGridDados));
    edPaginaGridDados->setFixedWidth(60);
    paging->addWidget(edPaginaGridDados);
    layout->addWidget(PainelLimite);

    // Nothing is open yet.
    DepoisDeFecharTabelaDados();
}

TAbaDados::~TAbaDados() = default;

QToolButton *TAbaDados::addToolButton(QToolBar *bar, const char *name, bool checkable)
{
    auto *button = new QToolButton(bar);
    button->setObjectName(QString::fromLatin1(name));
    button->setCheckable(checkable);
    button->setAutoRaise(true);
    bar->addWidget(button);
    return button;
}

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
    btRollbackGridDados->setToolTip(textOf(u"anular_trans"));
    btCampoImagem->setToolTip(textOf(u"vo_campo_blob"));
    btCampoMemo->setToolTip(textOf(u"vo_campo_memo"));
    btOrdemAsc->setToolTip(textOf(u"ordem_asc"));
    btOrdemDesc->setToolTip(textOf(u"ordem_desc"));
    btFechaConsulta->setText(textOf(u"fechar_consulta"));
    LabelLT->setText(textOf(u"total_de_reg"));
    cbLimitarRegistros->setText(textOf(u"Limitar"));
    Label4->setText(textOf(u"reg_por_pg"));
}

void TAbaDados::DepoisDeFecharTabelaDados()
{
    for (QWidget *control :
        std::initializer_list<QWidget *> { btExportarDados, btImprimirDados, edFiltrar,
            btAplicaFiltro, btRemoveFiltro, btAtualizaGridDados, btNovoGridDados, btEditarGridDados,
            btSalvarGridDados, btCancelarGridDados, btExcluirGridDados, btCampoImagem, btCampoMemo,
            btCommitGridDados, btRollbackGridDados, btOrdemAsc, btOrdemDesc, btFechaConsulta })
        control->setEnabled(false);
    // A disabled button ignores click(): release the side panels through their toggles
    // directly, so each one's own closing runs as on a click.
    for (QToolButton *panel : { btCampoImagem, btCampoMemo }) {
        if (panel->isChecked())
            panel->toggle();
    }
    GridDados->setMultiSelect(false);
    GridDados->horizontalHeader()->setSortIndicatorShown(false);
}

void TAbaDados::GridDadosColEnter()
{
    // Only the picture and long-text side panels follow the entered column; the tab has
    // none to fill yet.
}

void TAbaDados::edFiltrarKeyDown(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        btAplicaFiltro->click();
}

bool TAbaDados::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edFiltrar && event->type() == QEvent::KeyPress)
        edFiltrarKeyDown(static_cast<QKeyEvent *>(event));
    return QWidget::eventFilter(watched, event);
}
