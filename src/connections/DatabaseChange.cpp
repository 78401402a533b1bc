#include "DatabaseChange.h"

#include "platform/db/MemDataset.h"
#include "platform/db/SqlText.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataGridDelegate.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>

#include <exception>

QString schemataQuery(const QString &database)
{
    return QStringLiteral("select * from information_schema.schemata where SCHEMA_NAME = ")
        + quoteLiteral(database);
}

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

void showProgressIdle(QProgressBar *bar, QLabel *label)
{
    if (bar) {
        bar->setValue(0);
        bar->hide();
    }
    if (label) {
        label->setText(QString());
        label->setFixedWidth(0);
        label->hide();
    }
}

bool refreshEditorWindow(QWidget *window)
{
    if (!window)
        return true;
    try {
        QMetaObject::invokeMethod(window, "FormShow", Qt::DirectConnection);
    } catch (const std::exception &) {
        return false;
    }
    return true;
}

namespace {

const QColor flaggedBackground(237, 248, 248);
const QColor selectedBackground(247, 247, 247);
const QColor selectedText(128, 128, 128);

class FlaggedRowsDelegate : public DataGridDelegate
{
public:
    FlaggedRowsDelegate(DataGrid *grid, QLabel *current, QLabel *other)
        : DataGridDelegate(grid)
        , m_current(current)
        , m_other(other)
    {
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override
    {
        const auto *dataset = qobject_cast<const Dataset *>(index.model());
        const int column = dataset ? dataset->fieldIndex(u"MARCADO") : -1;
        const QString flag
            = column < 0 ? QString() : dataset->valueAt(index.row(), column).toString();
        // A row that is neither flagged nor unflagged (a list still loading) is drawn plain.
        if (flag != u"1" && flag != u"0") {
            DataGridDelegate::paint(painter, option, index);
            return;
        }
        const bool flagged = flag == u"1";
        const bool selected = option.state.testFlag(QStyle::State_Selected);

        QStyleOptionViewItem cell(option);
        initStyleOption(&cell, index);
        cell.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        cell.font.setBold(flagged);
        const QColor background
            = selected ? selectedBackground : (flagged ? flaggedBackground : QColor(Qt::white));
        cell.palette.setColor(QPalette::Text, selected ? selectedText : QColor(Qt::black));
        cell.backgroundBrush = background;
        painter->fillRect(option.rect, background);

        const QLabel *picture = flagged ? m_current.data() : m_other.data();
        if (picture && !picture->pixmap().isNull())
            painter->drawPixmap(
                QRect(option.rect.left() + 5, option.rect.top() + 3, 16, 16), picture->pixmap());
        cell.rect.setLeft(option.rect.left() + 21);
        const QWidget *widget = option.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
    }

private:
    QPointer<QLabel> m_current;
    QPointer<QLabel> m_other;
};

} // namespace

void drawFlaggedRows(DataGrid *grid, QLabel *current, QLabel *other)
{
    grid->setItemDelegate(new FlaggedRowsDelegate(grid, current, other));
}
