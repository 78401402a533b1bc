/*
 * Builds a two-page tab widget that shows the columns and the definition text of the view on the
 * current row of the views list. The column grid is bound once to mCampVisoes, which the loaders
 * refill in place. AtualizaCamposVisao and AtualizaDDLView each read the current row's
 * "nome_tabela" when called, and clearContents empties both pages. applyTexts supplies the tab
 * titles.
 */
#include "ViewStructurePanel.h"

#include "CatalogueGrids.h"
#include "DefinitionPane.h"
#include "uMetadadosMariaDB.h"

#include "core/LanguageTexts.h"
#include "core/uDados.h"
#include "platform/db/Connection.h"
#include "platform/db/MemDataset.h"
#include "platform/ui/DataGrid.h"

#include <QHeaderView>
#include <QVBoxLayout>

namespace {

} // namespace

ViewStructurePanel::ViewStructurePanel(MemDataset *views, SqlFileDialogState *dialogState,
    SqlHighlighter *highlighter, QWidget *parent)
    : QTabWidget(parent)
    , m_views(views)
{
    setObjectName(QStringLiteral("pgVisoesProp"));
    setMinimumHeight(150);

    TabSheet1 = new QWidget(this);
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    auto *layout = new QVBoxLayout(TabSheet1);
    layout->setContentsMargins(0, 0, 0, 0);
    mCampVisoes = std::make_unique<MemDataset>();
    mCampVisoes->setObjectName(QStringLiteral("mCampVisoes"));
    GridCamposVisoes = new DataGrid(TabSheet1);
    GridCamposVisoes->setObjectName(QStringLiteral("GridCamposVisoes"));
    GridCamposVisoes->verticalHeader()->setDefaultSectionSize(22);
    GridCamposVisoes->setDataset(mCampVisoes.get());
    layout->addWidget(GridCamposVisoes);
    // The title stays empty until applyTexts sets it from the language texts.
    addTab(TabSheet1, QString());
    showRowIcons(GridCamposVisoes, { QStringLiteral("nome_campo"), QStringLiteral("name") }, true,
        CatalogueIcon::Column);

    TabSheet2 = new DefinitionPane(
        { "ToolBar6", "ToolButton11", "ToolButton12", "ToolButton13", "SynMemoDDLVisao",
            "PopupVisoesDDL", "MenuItem73", "MenuItem100", "MenuItem101" },
        dialogState, highlighter, this);
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    addTab(TabSheet2, QStringLiteral("DDL"));
}

ViewStructurePanel::~ViewStructurePanel()
{
    // mCampVisoes is freed after this body but before the base class deletes the child grid, so
    // the grid is unbound first rather than keep a freed dataset.
    GridCamposVisoes->setDataset(nullptr);
}

void ViewStructurePanel::applyTexts()
{
    setTabText(indexOf(TabSheet1), textOf(u"campos"));
    setTabText(indexOf(TabSheet2), QStringLiteral("DDL"));
    TabSheet2->applyTexts();
}

void ViewStructurePanel::AtualizaCamposVisao()
{
    if (TipoBanco != mysqlFamily)
        return;
    // An inactive or empty list passes an empty name, and the reader then leaves the field
    // placeholder with no row.
    CarregaCamposVisao(Conexao->database(),
        m_views->isActive() && !m_views->isEmpty() ? m_views->asString(u"nome_tabela") : QString(),
        GridCamposVisoes, mCampVisoes.get());
}

void ViewStructurePanel::AtualizaDDLView()
{
    // The text is emptied for an empty list on every engine family; only the read itself is
    // limited to "mysql".
    if (m_views->isEmpty()) {
        TabSheet2->clear();
        return;
    }
    if (TipoBanco != mysqlFamily)
        return;
    TabSheet2->setText(ObtemDDLView(m_views->asString(u"nome_tabela")));
}

void ViewStructurePanel::clearContents()
{
    mCampVisoes->close();
    mCampVisoes->clearFields();
    TabSheet2->clear();
}
