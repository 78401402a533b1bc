/*
 * Builds one object list page: a tool bar with refresh, edit, drop, an optional lower-pane toggle
 * and a menu button plus a filter box, over a grid bound to a read-only in-memory dataset, which
 * sits inside a vertical splitter when the page has a lower pane. The constructor wires the box's
 * typing to applyFilter, the dataset's close to endMultiSelect, the menu button to dropMenu and
 * the pane button and pop-up item to togglePane. setPane must run before togglePane, which uses
 * the pane, the splitter and the load and empty callbacks it stores. Resize and layout events of
 * the tool bar rerun fitFilterBox. currentName and selectByName let a reload land on the same
 * object.
 */
#include "ObjectListPage.h"

#include "catalogue/CatalogueGrids.h"
#include "core/Icons.h"
#include "platform/db/MemDataset.h"
#include "platform/db/SqlError.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guards.h"
#include "platform/ui/LongStep.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

ListDataSource::ListDataSource(Dataset *dataset, QObject *parent)
    : QObject(parent)
{
    // OnDataChange is read at each notice, so a handler attached, swapped or detached later takes
    // effect without reconnecting.
    connect(dataset, &Dataset::currentRowChanged, this, [this] {
        if (OnDataChange)
            OnDataChange();
    });
}

QString listFilterExpression(const QString &column, const QString &typed)
{
    // The empty expression removes filtering, so clearing the box shows every row again.
    if (typed.isEmpty())
        return {};
    QString pattern = typed + QLatin1Char('*');
    // The asterisk is appended first and the quotes doubled after, so a typed quote cannot close
    // the expression's string literal.
    pattern.replace(QLatin1Char('\''), QStringLiteral("''"));
    return column + QStringLiteral(" = '") + pattern + QLatin1Char('\'');
}

void showListServerError(const SqlError &error)
{
    Dialogs::errorBox(u"nao_possivel_acao_sql", error.message());
}

ObjectListPage::ObjectListPage(
    QTabWidget *pageControl, const Names &names, const QString &nameColumn, QObject *parent)
    : QObject(parent)
    , m_nameColumn(nameColumn)
{
    page = new QWidget(pageControl);
    page->setObjectName(QString::fromLatin1(names.page));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    toolBar = createCatalogueToolBar(page, names.toolBar);
    const auto button = [this](const char *name, QStyle::StandardPixmap picture) {
        QToolButton *made = addCatalogueToolButton(toolBar, name, picture);
        made->setMinimumHeight(30);
        return made;
    };
    refreshButton = button(names.refreshButton, QStyle::SP_BrowserReload);
    editButton = button(names.editButton, QStyle::SP_FileDialogContentsView);
    dropButton = button(names.dropButton, QStyle::SP_TrashIcon);
    editButton->setEnabled(false);
    dropButton->setEnabled(false);
    if (names.paneButton) {
        paneButton = button(names.paneButton, QStyle::SP_FileDialogDetailedView);
        paneButton->setCheckable(true);
        // A hidden twin of the pane button, always in the caption-beside-picture style, whose size
        // hint is the width the real button needs with its caption even while that one shows only
        // its picture.
        m_paneProbe = new QToolButton(page);
        m_paneProbe->hide();
        m_paneProbe->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        m_paneProbe->setAutoRaise(true);
        m_paneProbe->setCheckable(true);
    }
    menuButton = button(names.menuButton, QStyle::SP_TitleBarMenuButton);
    // The style's title-bar menu picture is the toolkit's logo.
    menuButton->setIcon(Icons::icon(Icons::Picture::Menu));

    // The expanding spacer pushes the filter label and box to the bar's right end.
    auto *spacer = new QWidget(toolBar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolBar->addWidget(spacer);
    filterLabel = new QLabel(toolBar);
    filterLabel->setObjectName(QString::fromLatin1(names.filterLabel));
    filterLabel->setContentsMargins(0, 0, 4, 0);
    toolBar->addWidget(filterLabel);
    filterBox = new QLineEdit(toolBar);
    filterBox->setObjectName(QString::fromLatin1(names.filterBox));
    filterBox->setClearButtonEnabled(true);
    toolBar->addWidget(filterBox);
    // Watching the bar refits the box on every resize or relayout; the first fit runs straight
    // away.
    toolBar->installEventFilter(this);
    fitFilterBox();
    layout->addWidget(toolBar);

    list = std::make_unique<MemDataset>();
    list->setObjectName(QString::fromLatin1(names.list));
    list->setReadOnly(true);
    // Filtering is on from the start: setting an expression takes effect at once.
    list->setFiltered(true);
    source = new ListDataSource(list.get(), this);
    source->setObjectName(QString::fromLatin1(names.source));

    // With a splitter the grid becomes its first widget and setPane's pane goes below it; without
    // one the grid sits straight in the page's layout.
    QWidget *gridParent = page;
    if (names.splitter) {
        splitter = new QSplitter(Qt::Vertical, page);
        splitter->setObjectName(QString::fromLatin1(names.splitter));
        splitter->setChildrenCollapsible(false);
        splitter->setHandleWidth(6);
        gridParent = splitter;
    }
    grid = new DataGrid(gridParent);
    grid->setObjectName(QString::fromLatin1(names.grid));
    grid->setMinimumHeight(150);
    grid->verticalHeader()->setDefaultSectionSize(22);
    grid->setCtrlShiftMultiSelect(true);
    grid->setDataset(list.get());
    if (splitter)
        splitter->addWidget(grid);
    // Stretch 1 gives the grid or splitter all the height the tool bar leaves.
    layout->addWidget(splitter ? static_cast<QWidget *>(splitter) : grid, 1);

    if (names.paneItem) {
        paneItem = new QAction(this);
        paneItem->setObjectName(QString::fromLatin1(names.paneItem));
        paneItem->setCheckable(true);
        connect(paneItem, &QAction::triggered, this, &ObjectListPage::togglePane);
    }
    if (paneButton)
        connect(paneButton, &QToolButton::clicked, this, &ObjectListPage::togglePane);
    connect(filterBox, &QLineEdit::textChanged, this, &ObjectListPage::applyFilter);
    list->afterClose = [this](Dataset &) { endMultiSelect(); };
    connect(menuButton, &QToolButton::clicked, this, &ObjectListPage::dropMenu);
}

ObjectListPage::~ObjectListPage() = default;

bool ObjectListPage::eventFilter(QObject *watched, QEvent *event)
{
    // A layout request covers item size changes, such as new captions, that come without a resize
    // of the bar.
    if (watched == toolBar
        && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        fitFilterBox();
    // The event is always passed on, never eaten.
    return QObject::eventFilter(watched, event);
}

// The filter box gives up width first and the show/hide button its caption next (it keeps its
// picture, with the caption as its hint), so that in a language with long captions every
// button and the box stay in sight, down to the box's narrowest width. The tool bar's size hint
// counts every item at its present width.
void ObjectListPage::fitFilterBox()
{
    // The limits are in average characters, 28 and 10, so they scale with the font.
    const int charWidth = filterBox->fontMetrics().averageCharWidth();
    const int widest = charWidth * 28;
    const int narrowest = charWidth * 10;
    // After a fit the box's fixed width is also its minimum, so subtracting it leaves the width of
    // every other item.
    int others = toolBar->sizeHint().width() - filterBox->minimumWidth();
    if (paneButton) {
        const bool iconOnly = paneButton->toolButtonStyle() == Qt::ToolButtonIconOnly;
        const int present = paneButton->sizeHint().width();
        const int withText = iconOnly ? paneButtonWidthWithText() : present;
        // others now counts the pane button with its caption. E.g. bar 600, others 420, narrowest
        // 70: 600 >= 490, the caption stays and the box gets clamp(180, 70, 196) = 180. At bar 450
        // the caption goes; if others drops to 360 the box gets 90.
        others += withText - present;
        const bool captionFits = toolBar->width() >= others + narrowest;
        if (!captionFits) {
            paneButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
            others -= withText - paneButton->sizeHint().width();
        } else if (iconOnly) {
            paneButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        }
        // The caption moves into the hint only while hidden; comparing first avoids resetting an
        // unchanged hint on each resize.
        const QString hint = captionFits ? QString() : paneButton->text();
        if (paneButton->toolTip() != hint)
            paneButton->setToolTip(hint);
    }
    // Below the narrowest width the box stays at 10 characters even if the bar overflows; past 28
    // it stops growing and the spacer takes the rest.
    filterBox->setFixedWidth(std::clamp(toolBar->width() - others, narrowest, widest));
}

int ObjectListPage::paneButtonWidthWithText() const
{
    // Every property that affects the size hint is copied before measuring; the const method
    // changes only the hidden probe.
    m_paneProbe->setFont(paneButton->font());
    m_paneProbe->setIcon(paneButton->icon());
    m_paneProbe->setIconSize(paneButton->iconSize());
    m_paneProbe->setMinimumHeight(paneButton->minimumHeight());
    m_paneProbe->setText(paneButton->text());
    return m_paneProbe->sizeHint().width();
}

void ObjectListPage::clearFilter()
{
    // The dataset is cleared directly so a closed list, which applyFilter may skip, loses its
    // filter too.
    list->setFilter(QString());
    filterBox->setText(QString());
}

void ObjectListPage::applyFilter()
{
    // On a page without filtersClosedList, typing while the list is closed leaves the dataset
    // untouched.
    if (filtersClosedList || list->isActive())
        list->setFilter(listFilterExpression(m_nameColumn, filterBox->text()));
}

void ObjectListPage::endMultiSelect()
{
    if (grid->isMultiSelect())
        grid->setMultiSelect(false);
}

void ObjectListPage::dropMenu()
{
    // Opens the menu set on the button, the same one its arrow drops.
    menuButton->showMenu();
}

void ObjectListPage::setPane(
    QWidget *lowerPane, int height, std::function<void()> load, std::function<void()> empty)
{
    pane = lowerPane;
    m_paneHeight = height;
    m_loadPane = std::move(load);
    m_emptyPane = std::move(empty);
    // Needs a page built with a splitter; the pane goes below the grid with the same 150-pixel
    // minimum height.
    splitter->addWidget(pane);
    pane->setMinimumHeight(150);
    pane->hide();
}

void ObjectListPage::togglePane()
{
    // Off while it works, so a second click cannot start a second load; back on every way
    // out.
    paneButton->setEnabled(false);
    const auto enableAgain = qScopeGuard([this] { paneButton->setEnabled(true); });
    WaitCursor wait;
    // The pop-up item is bold exactly while the pane is shown.
    QFont itemFont = paneItem->font();
    if (pane->isHidden()) {
        paneButton->setChecked(true);
        paneItem->setChecked(true);
        itemFont.setBold(true);
        paneItem->setFont(itemFont);
        // The pressed button and bold item appear before a possibly long load.
        repaintNow();
        try {
            m_loadPane();
        } catch (const SqlError &error) {
            // The wait cursor is given back before the error box; the pane is still shown below
            // with what had loaded.
            wait.restore();
            showListServerError(error);
        }
        pane->show();
        const int total = splitter->height();
        // Sized only if the grid keeps at least 150 pixels: pane 259 in a 500-pixel splitter gives
        // {241, 259}; at 380 the splitter's own split stays.
        if (total > m_paneHeight + 150)
            splitter->setSizes({ total - m_paneHeight, m_paneHeight });
    } else {
        pane->hide();
        paneButton->setChecked(false);
        paneItem->setChecked(false);
        itemFont.setBold(false);
        paneItem->setFont(itemFont);
        // The contents are released only after the pane is hidden.
        m_emptyPane();
    }
}

QString ObjectListPage::currentName() const
{
    // A list without the name column also gives the empty name.
    if (!list->isActive() || list->isEmpty() || list->fieldIndex(m_nameColumn) < 0)
        return {};
    return list->asString(m_nameColumn);
}

void ObjectListPage::selectByName(const QStringList &names, int fallbackRow)
{
    // On a closed or empty list nothing moves and fallbackRow is ignored.
    if (!list->isActive() || list->isEmpty())
        return;
    if (list->fieldIndex(m_nameColumn) >= 0) {
        for (const QString &name : names) {
            // Empty names are skipped; the first name locate finds ends the search.
            if (!name.isEmpty() && list->locate(m_nameColumn, name))
                return;
        }
    }
    // Rows are zero-based and the list is not empty here: with 10 rows, 12 gives 9 and -1 gives 0.
    list->moveTo(std::clamp(fallbackRow, 0, list->recordCount() - 1));
}
