/*
 * Helpers for changing the current database. schemataQuery builds the query text for one
 * database's schemata row. moveDatabaseFlag moves the single "MARCADO" flag within an in-memory
 * list. drawFlaggedRows builds two callbacks, one from the "MARCADO" column and one from two
 * labels' pixmaps, and hands them to drawMarkedRows, which installs a delegate that asks those
 * callbacks about each cell every time it paints.
 */
#include "DatabaseChange.h"

#include "platform/db/Connection.h"
#include "platform/db/MemDataset.h"
#include "platform/db/SqlText.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataGridDelegate.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPointer>

QString schemataQuery(const Connection &connection, const QString &database)
{
    return QStringLiteral("select * from information_schema.schemata where SCHEMA_NAME = ")
        + quoteLiteral(connection, database);
}

// The old flag is cleared before the new one is set, so at most these two rows change; a
// flaggedRecord of 0 or beyond recordCount clears nothing. Example: flaggedRecord 3 and newRow 0
// clear the record at index 2, flag row 0 and return 1 if the list still stands on row 0.
int moveDatabaseFlag(MemDataset &list, int flaggedRecord, int newRow)
{
    if (flaggedRecord >= 1 && flaggedRecord <= list.recordCount()) {
        list.moveTo(flaggedRecord - 1);
        list.edit();
        list.setValue(u"MARCADO", 0);
        list.post();
    }
    list.moveTo(newRow);
    list.edit();
    list.setValue(u"MARCADO", 1);
    list.post();
    return list.recNo() + 1;
}

namespace {

const QColor markedBackground(237, 248, 248);

class MarkedRowsDelegate : public DataGridDelegate
{
public:
    MarkedRowsDelegate(DataGrid *grid, RowMarkOf markOf, CellPictureOf pictureOf)
        : DataGridDelegate(grid)
        , m_markOf(std::move(markOf))
        , m_pictureOf(std::move(pictureOf))
    {
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override
    {
        const auto *dataset = qobject_cast<const Dataset *>(index.model());
        const std::optional<bool> mark
            = dataset ? m_markOf(*dataset, index.row()) : std::optional<bool>();
        if (!mark) {
            DataGridDelegate::paint(painter, option, index);
            return;
        }
        const bool marked = *mark;
        const bool selected = option.state.testFlag(QStyle::State_Selected);

        QStyleOptionViewItem cell(option);
        initStyleOption(&cell, index);
        // Selection and focus are removed from the state so the style paints no highlight of its
        // own over the background filled below; the selected look comes only from the palette and
        // colour chosen here.
        cell.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        cell.font.setBold(marked);
        // The selected row in the selection colours, focused or not: a pale grey with grey
        // text read as a disabled row.
        const QColor background = selected
            ? option.palette.color(QPalette::Active, QPalette::Highlight)
            : (marked ? markedBackground : QColor(Qt::white));
        cell.palette.setColor(QPalette::Text,
            selected ? option.palette.color(QPalette::Active, QPalette::HighlightedText)
                     : QColor(Qt::black));
        cell.backgroundBrush = background;
        painter->fillRect(option.rect, background);

        // Any picture that is present, even a null one, moves the text 21 pixels right (5 of
        // margin plus the 16-pixel square). For a cell at x 100, the picture covers 105 to 120 and
        // the text starts at 121.
        if (const std::optional<QPixmap> picture = m_pictureOf(*dataset, index, marked)) {
            if (!picture->isNull())
                painter->drawPixmap(
                    QRect(option.rect.left() + 5, option.rect.top() + 3, 16, 16), *picture);
            cell.rect.setLeft(option.rect.left() + 21);
        }
        const QWidget *widget = option.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
    }

private:
    RowMarkOf m_markOf;
    CellPictureOf m_pictureOf;
};

} // namespace

void drawMarkedRows(DataGrid *grid, RowMarkOf markOf, CellPictureOf pictureOf)
{
    grid->setItemDelegate(new MarkedRowsDelegate(grid, std::move(markOf), std::move(pictureOf)));
}

void drawFlaggedRows(DataGrid *grid, QLabel *current, QLabel *other)
{
    // The column is looked up on every call, so a dataset without "MARCADO" gives an empty text
    // and its rows are painted plain.
    auto flagOf = [](const Dataset &list, int row) -> std::optional<bool> {
        const int column = list.fieldIndex(u"MARCADO");
        const QString flag = column < 0 ? QString() : list.valueAt(row, column).toString();
        // A row that is neither flagged nor unflagged (a list still loading) is drawn plain.
        if (flag != u"1" && flag != u"0")
            return std::nullopt;
        return flag == u"1";
    };
    // QPointer lets the delegate outlive the labels: a deleted label gives a null pixmap, which
    // draws an empty square and still indents the text.
    auto pictureOf
        = [current = QPointer<QLabel>(current), other = QPointer<QLabel>(other)](
              const Dataset &, const QModelIndex &, bool flagged) -> std::optional<QPixmap> {
        const QLabel *label = flagged ? current.data() : other.data();
        return label ? label->pixmap() : QPixmap();
    };
    drawMarkedRows(grid, flagOf, pictureOf);
}
