/*
 * Builds the lower structure pane of a tables list as a tab widget with a page each for columns,
 * keys and foreign keys, three hidden pages, and a DDL definition pane. Each structure page is a
 * tool bar over a read-only DataGrid bound to a MemDataset that the panel owns. AtualizaDDLTabela
 * takes the table name from the current row of m_tables, puts that table's DDL in the DDL pane,
 * and then parses the pane's text to fill the columns, keys and foreign keys lists. Each refresh
 * button first runs its own list's reader and then AtualizaDDLTabela. ConfGridsTabela binds the
 * grids again and fits their columns, and clearContents closes the lists and empties the DDL pane.
 */
#include "TableStructurePanel.h"

#include "CatalogueGrids.h"
#include "DefinitionPane.h"
#include "uMetadadosMariaDB.h"

#include "core/LanguageTexts.h"
#include "core/uDados.h"
#include "platform/db/MemDataset.h"
#include "platform/editor/SqlHighlighter.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/StandardIcons.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>

namespace {

// Appends an auto-raised button to the tool bar, with its text beside the icon; the caller stores
// the returned pointer in its member.
QToolButton *addButton(QToolBar *toolBar, const char *name, QStyle::StandardPixmap picture)
{
    auto *button = new QToolButton(toolBar);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    button->setIcon(sharedStandardIcon(toolBar, picture));
    toolBar->addWidget(button);
    return button;
}

// A page with a tool bar over a read-only structure grid bound to its own list.
QWidget *structurePage(QTabWidget *pages, const char *pageName, QToolBar *&toolBar,
    const char *toolBarName, DataGrid *&grid, const char *gridName,
    std::unique_ptr<MemDataset> &list, const char *listName)
{
    auto *page = new QWidget(pages);
    page->setObjectName(QString::fromLatin1(pageName));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    toolBar = new QToolBar(page);
    toolBar->setObjectName(QString::fromLatin1(toolBarName));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toolBar->setIconSize(QSize(16, 16));
    layout->addWidget(toolBar);

    // The list is created only once, so a second page given the same member binds its grid to the
    // list the first page made: the two validator pages both show mValidadores.
    if (!list) {
        list = std::make_unique<MemDataset>();
        // Not read-only: the column reader corrects rows after copying them in.
        list->setObjectName(QString::fromLatin1(listName));
    }
    grid = new DataGrid(page);
    grid->setObjectName(QString::fromLatin1(gridName));
    grid->verticalHeader()->setDefaultSectionSize(22);
    grid->setCtrlShiftMultiSelect(true);
    // The grid holds the plain pointer while the member keeps ownership, which is why the
    // destructor unbinds every grid.
    grid->setDataset(list.get());
    layout->addWidget(grid, 1);
    // The tab title stays empty until applyTexts sets it.
    pages->addTab(page, QString());
    return page;
}

// A structure grid's pop-up: new, -, refresh, -, edit, drop, each item stored in its member.
// Only the refresh acts: the column and key editors come with the schema editing, and until
// then their items stay off.
using MenuItemMember = std::pair<QAction **, const char *>;
QMenu *structurePopup(
    DataGrid *grid, const char *menuName, const std::array<MenuItemMember, 4> &items)
{
    auto *menu = new QMenu(grid);
    menu->setObjectName(QString::fromLatin1(menuName));
    // A separator goes before items 1 and 2, which gives the order new, separator, refresh,
    // separator, edit, drop for the four entries of the items array.
    for (int i = 0; i < 4; ++i) {
        if (i == 1 || i == 2)
            menu->addSeparator();
        QAction *item = menu->addAction(QString());
        item->setObjectName(QString::fromLatin1(items[i].second));
        item->setEnabled(i == 1);
        *items[i].first = item;
    }
    // The grid has made the row under the pointer current by the time this opens.
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu is a child of the grid and goes with it. The position arrives relative to the
    // viewport, so it is mapped from there to the screen.
    QObject::connect(grid, &QWidget::customContextMenuRequested, menu,
        [menu, grid](const QPoint &at) { menu->popup(grid->viewport()->mapToGlobal(at)); });
    return menu;
}

// Drops the field definitions as well as closing the list, so a closed list keeps no columns from
// the table shown before.
void closeWithoutFields(MemDataset &list)
{
    list.close();
    list.clearFields();
}

} // namespace

// m_tables is the tables list whose current row AtualizaDDLTabela reads the table name from.
TableStructurePanel::TableStructurePanel(MemDataset *tables, SqlFileDialogState *dialogState,
    SqlHighlighter *highlighter, QWidget *parent)
    : QTabWidget(parent)
    , m_tables(tables)
{
    setObjectName(QStringLiteral("pgcPropTabela"));
    setMinimumHeight(150);

    // The order of creation fixes the tab order: columns 0, keys 1, foreign keys 2, the hidden
    // pages 3 to 5, and DDL 6.
    TabSheet4 = structurePage(this, "TabSheet4", ToolBar1, "ToolBar1", GridCamposTabela,
        "GridCamposTabela", mCampos, "mCampos");
    btAtualizarCampos = addButton(ToolBar1, "btAtualizarCampos", QStyle::SP_BrowserReload);
    btNovoCampo = addButton(ToolBar1, "btNovoCampo", QStyle::SP_FileDialogNewFolder);
    btEditarCampo = addButton(ToolBar1, "btEditarCampo", QStyle::SP_FileDialogContentsView);
    btExcluirCampos = addButton(ToolBar1, "btExcluirCampos", QStyle::SP_TrashIcon);
    ToolButton41 = addButton(ToolBar1, "ToolButton41", QStyle::SP_ArrowUp);
    ToolButton49 = addButton(ToolBar1, "ToolButton49", QStyle::SP_ArrowDown);

    TabSheet5 = structurePage(
        this, "TabSheet5", ToolBar3, "ToolBar3", GridChaves, "GridChaves", mChaves, "mChaves");
    btAtualizarChaves = addButton(ToolBar3, "btAtualizarChaves", QStyle::SP_BrowserReload);
    ToolButton2 = addButton(ToolBar3, "ToolButton2", QStyle::SP_FileDialogNewFolder);
    ToolButton3 = addButton(ToolBar3, "ToolButton3", QStyle::SP_FileDialogContentsView);
    ToolButton4 = addButton(ToolBar3, "ToolButton4", QStyle::SP_TrashIcon);

    TabSheet6 = structurePage(this, "TabSheet6", ToolBar4, "ToolBar4", GridChavesEstr,
        "GridChavesEstr", mChavesEstr, "mChavesEstr");
    ToolButton1 = addButton(ToolBar4, "ToolButton1", QStyle::SP_BrowserReload);
    ToolButton5 = addButton(ToolBar4, "ToolButton5", QStyle::SP_FileDialogNewFolder);
    ToolButton6 = addButton(ToolBar4, "ToolButton6", QStyle::SP_FileDialogContentsView);
    ToolButton7 = addButton(ToolBar4, "ToolButton7", QStyle::SP_TrashIcon);

    // The pages of the other engines: never shown, nothing fills them.
    QToolBar *unused = nullptr;
    // All three hidden pages write their tool bars into this one throwaway pointer. Each tool bar
    // is still created as a child of its page.
    AbaIndices = structurePage(
        this, "AbaIndices", unused, "ToolBar19", GridIndices, "GridIndices", mIndices, "mIndices");
    AbaUnicos = structurePage(this, "AbaUnicos", unused, "ToolBar22", GridValidadores1,
        "GridValidadores1", mValidadores, "mValidadores");
    AbaValidadores = structurePage(this, "AbaValidadores", unused, "ToolBar18", GridValidadores,
        "GridValidadores", mValidadores, "mValidadores");
    // The tabs are hidden, not removed, so the DDL page keeps index 6.
    for (QWidget *page : { AbaIndices, AbaUnicos, AbaValidadores })
        setTabVisible(indexOf(page), false);

    // The DDL pane is given the object names of its parts and shares the dialog state and
    // highlighter passed to the panel.
    TabSheet8 = new DefinitionPane(
        { "ToolBar5", "ToolButton8", "ToolButton9", "ToolButton10", "SynMemoDDLTabela",
            "PopupTabelasDDL", "MenuItem55", "MenuItem71", "MenuItem72" },
        dialogState, highlighter, this);
    TabSheet8->setObjectName(QStringLiteral("TabSheet8"));
    addTab(TabSheet8, QStringLiteral("DDL"));
    setCurrentIndex(0);

    // Off until the frame attaches the dialog behind a button (the column editor's are);
    // the move buttons are never shown.
    for (QToolButton *button : { btNovoCampo, btEditarCampo, btExcluirCampos, ToolButton2,
             ToolButton3, ToolButton4, ToolButton5, ToolButton6, ToolButton7 })
        button->setEnabled(false);
    ToolButton41->setVisible(false);
    ToolButton49->setVisible(false);

    connect(btAtualizarCampos, &QToolButton::clicked, this,
        &TableStructurePanel::btAtualizarCamposClick);
    connect(btAtualizarChaves, &QToolButton::clicked, this,
        &TableStructurePanel::btAtualizarChavesClick);
    connect(ToolButton1, &QToolButton::clicked, this, &TableStructurePanel::ToolButton1Click);
    connect(ToolButton41, &QToolButton::clicked, this, &TableStructurePanel::ToolButton41Click);
    connect(ToolButton49, &QToolButton::clicked, this, &TableStructurePanel::ToolButton49Click);
    // Each switch to the DDL page applies the current engine's dialect to the highlighter again.
    connect(this, &QTabWidget::currentChanged, this, [this](int index) {
        if (widget(index) == TabSheet8)
            TabSheet8Show();
    });

    // A column row gets the primary-key icon when its "chave" field reads PRI or PRIMARY KEY. With
    // no such field the text is empty, and the row gets the plain column icon.
    showRowIcons(GridCamposTabela, { QStringLiteral("nome_campo"), QStringLiteral("name") }, true,
        [](const Dataset &list, int row) {
            const int key = list.fieldIndex(u"chave");
            const QString kind = key < 0 ? QString() : valueText(list.valueAt(row, key));
            return catalogueIcon(
                kind == QLatin1String("PRI") || kind == QLatin1String("PRIMARY KEY")
                    ? CatalogueIcon::PrimaryKeyColumn
                    : CatalogueIcon::Column);
        });
    // The key icon depends on the engine family. Rows of any other family, and firebird rows whose
    // "tipo" is neither PRIMARY KEY nor UNIQUE, get no icon.
    showRowIcons(GridChaves, { QStringLiteral("nome") }, true, [](const Dataset &list, int row) {
        const auto text = [&](QStringView field) {
            const int column = list.fieldIndex(field);
            return column < 0 ? QString() : valueText(list.valueAt(row, column));
        };
        // A value that converts to true counts as unique, and so does the text "true" in any case,
        // so both 1 and "True" mark a unique index.
        const auto unique = [&] {
            const int column = list.fieldIndex(u"indice_unico");
            const QVariant value = column < 0 ? QVariant() : list.valueAt(row, column);
            const QString asText = valueText(value).toLower();
            return value.toBool() || asText == QLatin1String("true");
        };
        const QIcon plainOrUnique
            = catalogueIcon(unique() ? CatalogueIcon::UniqueIndex : CatalogueIcon::Index);
        if (TipoBanco == QLatin1String("mysql"))
            return text(u"nome") == QLatin1String("PRIMARY")
                ? catalogueIcon(CatalogueIcon::PrimaryKey)
                : plainOrUnique;
        if (TipoBanco == QLatin1String("postgresql")) {
            // PostgreSQL rows carry the primary-key flag in the fourth column (index 3) as the
            // text "True", so a list of three columns or fewer never shows a primary key.
            const bool primary
                = list.fieldCount() > 3 && valueText(list.valueAt(row, 3)) == QLatin1String("True");
            return primary ? catalogueIcon(CatalogueIcon::PrimaryKey) : plainOrUnique;
        }
        if (TipoBanco == QLatin1String("sqlite"))
            return plainOrUnique;
        if (TipoBanco == QLatin1String("firebird")) {
            if (text(u"tipo") == QLatin1String("PRIMARY KEY"))
                return catalogueIcon(CatalogueIcon::PrimaryKey);
            if (text(u"tipo") == QLatin1String("UNIQUE"))
                return catalogueIcon(CatalogueIcon::UniqueIndex);
        }
        return QIcon();
    });
    showRowIcons(GridChavesEstr, { QStringLiteral("nome") }, true, CatalogueIcon::ForeignKey);
    showRowIcons(GridIndices, { QStringLiteral("nome") }, true, CatalogueIcon::Index);
    showRowIcons(GridValidadores, { QStringLiteral("nome") }, true, CatalogueIcon::Validator);
    showRowIcons(GridValidadores1, { QStringLiteral("nome") }, true, CatalogueIcon::Validator);

    // Each popup keeps its four items in the named members. Only the refresh items are connected
    // below, to the same slots as the refresh buttons.
    PopupCampos = structurePopup(GridCamposTabela, "PopupCampos",
        { { { &MenuItem213, "MenuItem213" }, { &MenuItem241, "MenuItem241" },
            { &MenuItem250, "MenuItem250" }, { &MenuItem251, "MenuItem251" } } });
    PopupChaves = structurePopup(GridChaves, "PopupChaves",
        { { { &MenuItem252, "MenuItem252" }, { &MenuItem269, "MenuItem269" },
            { &MenuItem271, "MenuItem271" }, { &MenuItem272, "MenuItem272" } } });
    PopupChavesEstr = structurePopup(GridChavesEstr, "PopupChavesEstr",
        { { { &MenuItem273, "MenuItem273" }, { &MenuItem275, "MenuItem275" },
            { &MenuItem277, "MenuItem277" }, { &MenuItem278, "MenuItem278" } } });
    connect(MenuItem241, &QAction::triggered, this, &TableStructurePanel::btAtualizarCamposClick);
    connect(MenuItem269, &QAction::triggered, this, &TableStructurePanel::btAtualizarChavesClick);
    connect(MenuItem275, &QAction::triggered, this, &TableStructurePanel::ToolButton1Click);

    // A double click on a row acts as the page's edit button.
    doubleClickPresses(GridCamposTabela, btEditarCampo);
    doubleClickPresses(GridChaves, ToolButton3);
    doubleClickPresses(GridChavesEstr, ToolButton6);
}

TableStructurePanel::~TableStructurePanel()
{
    // The grids are children and go after this; they must not outlive their lists bound.
    for (DataGrid *grid : { GridCamposTabela, GridChaves, GridChavesEstr, GridIndices,
             GridValidadores, GridValidadores1 })
        grid->setDataset(nullptr);
}

// The DDL tab keeps the fixed title "DDL" in every language. The menu items use the same text keys
// as the matching buttons.
void TableStructurePanel::applyTexts()
{
    setTabText(indexOf(TabSheet4), textOf(u"campos"));
    setTabText(indexOf(TabSheet5), textOf(u"chaves"));
    setTabText(indexOf(TabSheet6), textOf(u"relacionamentos"));
    setTabText(indexOf(TabSheet8), QStringLiteral("DDL"));
    btAtualizarCampos->setText(textOf(u"refrescar"));
    btNovoCampo->setText(textOf(u"novo_campo"));
    btEditarCampo->setText(textOf(u"editar_campo"));
    btExcluirCampos->setText(textOf(u"excluir_campos"));
    btAtualizarChaves->setText(textOf(u"refrescar"));
    ToolButton2->setText(textOf(u"nova_chave"));
    ToolButton3->setText(textOf(u"editar_chave"));
    ToolButton4->setText(textOf(u"excluir_chaves"));
    ToolButton1->setText(textOf(u"refrescar"));
    ToolButton5->setText(textOf(u"novo_relac"));
    ToolButton6->setText(textOf(u"editar_relac"));
    ToolButton7->setText(textOf(u"excluir_relac"));
    const std::pair<QAction *, const char16_t *> items[]
        = { { MenuItem213, u"novo_campo" }, { MenuItem241, u"refrescar" },
              { MenuItem250, u"editar_campo" }, { MenuItem251, u"excluir_campos" },
              { MenuItem252, u"nova_chave" }, { MenuItem269, u"refrescar" },
              { MenuItem271, u"editar_chave" }, { MenuItem272, u"excluir_chaves" },
              { MenuItem273, u"novo_relac" }, { MenuItem275, u"refrescar" },
              { MenuItem277, u"editar_relac" }, { MenuItem278, u"excluir_relac" } };
    for (const auto &[item, key] : items)
        item->setText(textOf(key));
    TabSheet8->applyTexts();
}

// An empty tables list empties the DDL pane on any engine. On other engines a non-empty list
// returns early, and the pane and lists keep what they held.
void TableStructurePanel::AtualizaDDLTabela()
{
    if (m_tables->isEmpty()) {
        TabSheet8->clear();
        return;
    }
    if (TipoBanco != mysqlFamily)
        return;
    const QString name = m_tables->asString(u"nome_tabela");
    TabSheet8->setText(ObtemDDLTabela(name));
    // The parsers read the text as the pane holds it.
    const QString ddl = TabSheet8->text();
    // The columns, keys and foreign keys are all parsed from this one text, so they match the DDL
    // the pane shows.
    CarregaCamposTabela(ddl, name, mCampos.get());
    // The column reader leaves the list's controls suspended once for its caller.
    if (mCampos->controlsDisabled())
        mCampos->enableControls();
    CarregaChaves(ddl, mChaves.get());
    CarregaChavesEstr(ddl, mChavesEstr.get());
}

// Sets the nulls check box on or off first, for every engine. The binding and fitting that follow
// run only for the "mysql" family.
void TableStructurePanel::ConfGridsTabela()
{
    // The nulls column shows as a check box where the engine's column list gives YES/NO.
    if (TipoBanco == mysqlFamily || TipoBanco == QLatin1String("postgresql"))
        GridCamposTabela->setCheckBoxField(
            QStringLiteral("aceita_nulo"), QStringLiteral("YES"), QStringLiteral("NO"));
    else
        GridCamposTabela->clearCheckBoxField(QStringLiteral("aceita_nulo"));
    if (TipoBanco != mysqlFamily)
        return;
    const std::pair<DataGrid *, MemDataset *> pairs[] = {
        { GridCamposTabela, mCampos.get() },
        { GridChaves, mChaves.get() },
        { GridChavesEstr, mChavesEstr.get() },
    };
    for (const auto &[grid, list] : pairs) {
        // Binding to null and then to the list binds the grid afresh to the list's present fields
        // before its columns are fitted.
        grid->setDataset(nullptr);
        grid->setDataset(list);
        fitColumnsWithIconRoom(grid);
    }
    // A long comment must not push the other columns out of sight.
    constexpr int commentColumn = 9;
    if (GridCamposTabela->model() && GridCamposTabela->model()->columnCount() > commentColumn
        && GridCamposTabela->columnWidth(commentColumn) > 400)
        GridCamposTabela->setColumnWidth(commentColumn, 400);
}

// Called when the pane is emptied. mValidadores is closed once here, which covers both validator
// grids.
void TableStructurePanel::clearContents()
{
    closeWithoutFields(*mCampos);
    closeWithoutFields(*mChaves);
    closeWithoutFields(*mChavesEstr);
    closeWithoutFields(*mValidadores);
    TabSheet8->clear();
}

// After the columns reader, the DDL reload refills the columns, keys and foreign keys lists from
// the DDL text on a "mysql" family server as well.
void TableStructurePanel::btAtualizarCamposClick()
{
    AtualizaCamposTabela();
    AtualizaDDLTabela();
}

void TableStructurePanel::btAtualizarChavesClick()
{
    AtualizaChavesTabela();
    AtualizaDDLTabela();
}

void TableStructurePanel::ToolButton1Click()
{
    AtualizaChavesEstrangeirasTabela();
    AtualizaDDLTabela();
}

void TableStructurePanel::ToolButton41Click()
{
    moveColumn(-1);
}

void TableStructurePanel::ToolButton49Click()
{
    moveColumn(1);
}

// Swaps the current row with its neighbour at `step` by exchanging their values, then leaves the
// cursor on the moved row. From row 2 with step -1, row 1 gets row 2's values, row 2 gets row 1's,
// and the cursor ends on row 1. On the first row with step -1, `to` is -1 and nothing changes.
void TableStructurePanel::moveColumn(int step)
{
    MemDataset &list = *mCampos;
    if (!list.isActive() || list.isEmpty())
        return;
    const int from = list.recNo();
    const int to = from + step;
    if (to < 0 || to >= list.recordCount())
        return;
    // Both rows are read before any write, because the first write overwrites the neighbour's
    // values.
    const Row moving = list.currentValues();
    list.moveTo(to);
    const Row other = list.currentValues();
    const auto write = [&list](const Row &values) {
        // Each write edits every field in column order and posts once, so each swapped row is
        // posted as a whole.
        list.edit();
        for (int column = 0; column < list.fieldCount(); ++column)
            list.setValue(column, values.value(column));
        list.post();
    };
    write(moving);
    list.moveTo(from);
    write(other);
    list.moveTo(to);
}

// Switches the data module's highlighter to the current engine's dialect, turning it off during
// the change and back on after. It does nothing when there is no data module or it has no
// highlighter.
void TableStructurePanel::TabSheet8Show()
{
    if (!dm || !dm->SynSQLSyn1)
        return;
    SqlHighlighter &highlighter = *dm->SynSQLSyn1;
    highlighter.setEnabled(false);
    highlighter.setDialect(dialectForEngine(TipoBanco));
    highlighter.setEnabled(true);
}
