/*
 * Draws the catalogue's row pictures and attaches them to data grids, with small helpers for the
 * grids' tool bars and buttons. catalogueIcon builds each kind's picture from its colour, letter
 * and shape on first request and serves the cached icon afterwards. showRowIcons swaps the grid's
 * cell drawing for RowIconDelegate, which asks a picker for each painted name cell's icon and
 * places it left of the text. fitColumnsWithIconRoom then leaves that picture room in the name
 * column, and the remaining helpers tie double clicks to buttons and build text-beside-icon tool
 * bars.
 */
#include "CatalogueGrids.h"

#include "platform/db/Dataset.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataGridDelegate.h"
#include "platform/ui/StandardIcons.h"

#include <QAbstractButton>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QToolBar>
#include <QToolButton>

namespace {

// How one kind's picture is drawn: the fill colour (its border is drawn 30 % darker), the white
// letter, and rounded or square corners.
struct IconLook
{
    QColor colour;
    QChar letter;
    bool rounded;
};

// Kinds sharing a letter differ only by colour, e.g. Column and PrimaryKeyColumn both show 'c'; a
// value outside the listed cases falls through to a grey '?'.
IconLook lookOf(CatalogueIcon kind)
{
    switch (kind) {
    case CatalogueIcon::Table:
        return { QColor(44, 110, 190), u'T', false };
    case CatalogueIcon::View:
        return { QColor(40, 150, 120), u'V', false };
    case CatalogueIcon::Routine:
        return { QColor(140, 80, 170), u'R', true };
    case CatalogueIcon::Trigger:
        return { QColor(210, 120, 20), u'G', true };
    case CatalogueIcon::Event:
        return { QColor(190, 60, 90), u'E', true };
    case CatalogueIcon::User:
        return { QColor(90, 100, 115), u'U', true };
    case CatalogueIcon::Column:
        return { QColor(120, 140, 160), u'c', false };
    case CatalogueIcon::PrimaryKeyColumn:
        return { QColor(200, 160, 0), u'c', false };
    case CatalogueIcon::PrimaryKey:
        return { QColor(200, 160, 0), u'P', true };
    case CatalogueIcon::ForeignKey:
        return { QColor(60, 140, 200), u'F', true };
    case CatalogueIcon::Index:
        return { QColor(110, 130, 150), u'I', true };
    case CatalogueIcon::UniqueIndex:
        return { QColor(60, 150, 80), u'U', true };
    case CatalogueIcon::Validator:
        return { QColor(150, 110, 60), u'C', true };
    }
    return { Qt::gray, u'?', false };
}

QPixmap drawIcon(const IconLook &look, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half-pixel offset and one pixel less keep the one-pixel border on pixel centres inside the
    // pixmap: for size 16 the box runs 0.5 to 15.5 and the corner radius is about 5.33.
    const QRectF box(0.5, 0.5, size - 1, size - 1);
    painter.setPen(look.colour.darker(130));
    painter.setBrush(look.colour);
    if (look.rounded)
        painter.drawRoundedRect(box, size / 3.0, size / 3.0);
    else
        painter.drawRect(box);
    QFont font;
    font.setBold(true);
    // Integer arithmetic: 16 gives an 11-pixel letter, 32 gives 22.
    font.setPixelSize(size * 11 / 16);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(box, Qt::AlignCenter, QString(look.letter));
    return pixmap;
}

// The grid's cell drawing with the row's picture in front of the name.
class RowIconDelegate : public DataGridDelegate
{
public:
    RowIconDelegate(
        DataGrid *grid, QStringList nameColumns, bool skipWhenEmpty, RowIconPicker picker)
        : DataGridDelegate(grid)
        , m_grid(grid)
        , m_nameColumns(std::move(nameColumns))
        , m_skipWhenEmpty(skipWhenEmpty)
        , m_picker(std::move(picker))
    {
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        DataGridDelegate::initStyleOption(option, index);
        const Dataset *dataset = m_grid->dataset();
        // Without a dataset, or for a column past its fields, the cell keeps the plain drawing.
        if (!dataset || !index.isValid() || index.column() >= dataset->fieldCount())
            return;
        if (m_skipWhenEmpty && dataset->isEmpty())
            return;
        // ASCII letters only: field names are compared the way the catalogue reads them.
        const QString fieldName = dataset->field(index.column()).name;
        // The comparison with nameColumns is exact, so those names must be given lower-case: a
        // field "Nome" becomes "nome" and matches only "nome".
        QString lower = fieldName;
        for (QChar &c : lower) {
            if (c >= u'A' && c <= u'Z')
                c = QChar(c.unicode() + 32);
        }
        if (!m_nameColumns.contains(lower))
            return;
        // The picker runs again each time the cell is drawn, so it should be cheap.
        QIcon icon = m_picker(*dataset, index.row());
        if (icon.isNull()) {
            // The name keeps its place beside the others.
            QPixmap blank(16, 16);
            blank.fill(Qt::transparent);
            icon = QIcon(blank);
        }
        option->icon = icon;
        option->features |= QStyleOptionViewItem::HasDecoration;
        option->decorationSize = QSize(16, 16);
        option->decorationPosition = QStyleOptionViewItem::Left;
    }

private:
    DataGrid *m_grid;
    QStringList m_nameColumns;
    bool m_skipWhenEmpty;
    RowIconPicker m_picker;
};

} // namespace

QIcon catalogueIcon(CatalogueIcon kind)
{
    // Kept for the program's life, keyed by the enum's integer; only the first request of each
    // kind draws.
    static QHash<int, QIcon> made;
    const auto found = made.constFind(int(kind));
    if (found != made.cend())
        return *found;
    const IconLook look = lookOf(kind);
    QIcon icon;
    // Both sizes are added so QIcon can pick the nearer one for 16-pixel lists and larger
    // displays.
    icon.addPixmap(drawIcon(look, 16));
    icon.addPixmap(drawIcon(look, 32));
    made.insert(int(kind), icon);
    return icon;
}

void showRowIcons(
    DataGrid *grid, const QStringList &nameColumns, bool skipWhenEmpty, RowIconPicker picker)
{
    // Replaces whatever delegate the grid had, so the last call's columns and picker win.
    grid->setItemDelegate(new RowIconDelegate(grid, nameColumns, skipWhenEmpty, std::move(picker)));
}

void showRowIcons(
    DataGrid *grid, const QStringList &nameColumns, bool skipWhenEmpty, CatalogueIcon icon)
{
    // Ignores the row: every matching cell shows the same cached picture.
    showRowIcons(grid, nameColumns, skipWhenEmpty,
        [icon](const Dataset &, int) { return catalogueIcon(icon); });
}

void fitColumnsWithIconRoom(DataGrid *grid, int nameColumn)
{
    // The picture is 16 pixels wide with its margins around it.
    constexpr int iconRoom = 24;
    grid->fitColumnsToContents();
    // Without a model, or for a column outside it, only the content fitting happens; otherwise a
    // column fitted to 120 pixels ends at 144.
    if (grid->model() && nameColumn >= 0 && nameColumn < grid->model()->columnCount())
        grid->setColumnWidth(nameColumn, grid->columnWidth(nameColumn) + iconRoom);
}

void doubleClickPresses(DataGrid *grid, QAbstractButton *button)
{
    // The button as context object ends the connection when the button is destroyed.
    QObject::connect(grid, &QAbstractItemView::doubleClicked, button, [button] {
        if (button->isEnabled())
            button->click();
    });
}

QToolBar *createCatalogueToolBar(QWidget *parent, const char *objectName)
{
    auto *toolBar = new QToolBar(parent);
    toolBar->setObjectName(QString::fromLatin1(objectName));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toolBar->setIconSize(QSize(16, 16));
    return toolBar;
}

QToolButton *addCatalogueToolButton(
    QToolBar *toolBar, const char *objectName, QStyle::StandardPixmap picture)
{
    auto *button = new QToolButton(toolBar);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    button->setIcon(sharedStandardIcon(toolBar, picture));
    toolBar->addWidget(button);
    return button;
}
