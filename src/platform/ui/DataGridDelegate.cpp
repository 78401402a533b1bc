#include "DataGridDelegate.h"

#include "DataGrid.h"
#include "platform/db/Dataset.h"

#include <QApplication>
#include <QItemEditorFactory>
#include <QMetaProperty>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QStyle>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolTip>
#include <QHelpEvent>
#include <QAbstractItemView>

#include <typeinfo>

namespace {

// Whether a value is the ticked or the clear value of a check-box column; texts are
// compared without regard to case ("YES", "yes").
Qt::CheckState checkState(const QVariant &value, const DataGrid::CheckBoxValues &values)
{
    const auto same = [](const QVariant &a, const QVariant &b) {
        if (a.typeId() == QMetaType::Bool || b.typeId() == QMetaType::Bool)
            return a.toBool() == b.toBool();
        return valueText(a).compare(valueText(b), Qt::CaseInsensitive) == 0;
    };
    if (same(value, values.checked))
        return Qt::Checked;
    if (same(value, values.unchecked))
        return Qt::Unchecked;
    return Qt::PartiallyChecked;
}

bool isNullCell(const QModelIndex &index)
{
    return index.data(Dataset::IsNullRole).toBool();
}

} // namespace

DataGridDelegate::DataGridDelegate(DataGrid *grid)
    : QStyledItemDelegate(grid)
    , m_grid(grid)
{
}

QString DataGridDelegate::nullText()
{
    return QStringLiteral("<null>          ");
}

QColor DataGridDelegate::nullColor()
{
    return QColor(255, 0, 0);
}

QString DataGridDelegate::displayText(const QVariant &value, const QLocale &) const
{
    return valueText(value);
}

bool DataGridDelegate::sizedByText() const
{
    return typeid(*this) == typeid(DataGridDelegate);
}

void DataGridDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (isNullCell(index)) {
        option->text = nullText();
        option->features |= QStyleOptionViewItem::HasDisplay;
        option->displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        option->palette.setColor(QPalette::Text, nullColor());
        option->palette.setColor(QPalette::HighlightedText, nullColor());
    } else if (m_grid->checkBoxColumn(index.column())) {
        option->text.clear();
        option->features &= ~QStyleOptionViewItem::HasDisplay;
    }
}

QRect DataGridDelegate::checkRect(const QStyleOptionViewItem &option) const
{
    const QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    QStyleOptionViewItem probe(option);
    probe.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect indicator
        = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &probe, option.widget);
    QRect rect(QPoint(0, 0), indicator.size());
    rect.moveCenter(option.rect.center());
    return rect;
}

void DataGridDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem cell(option);
    initStyleOption(&cell, index);
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    const auto values = m_grid->checkBoxColumn(index.column());
    if (!values || isNullCell(index)) {
        if (!sizedByText() || !drawTextCell(painter, cell, style))
            style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
        return;
    }
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);

    QStyleOptionViewItem check(cell);
    check.rect = checkRect(cell);
    check.state &= ~QStyle::State_HasFocus;
    switch (checkState(index.data(Qt::EditRole), *values)) {
    case Qt::Checked:
        check.state |= QStyle::State_On;
        break;
    case Qt::Unchecked:
        check.state |= QStyle::State_Off;
        break;
    case Qt::PartiallyChecked:
        check.state |= QStyle::State_NoChange;
        break;
    }
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, widget);
}

bool DataGridDelegate::drawTextCell(
    QPainter *painter, const QStyleOptionViewItem &cell, const QStyle *style) const
{
    const auto features = cell.features;
    if (!(features & QStyleOptionViewItem::HasDisplay) || cell.text.isEmpty()
        || (features
            & (QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration
                | QStyleOptionViewItem::WrapText))
        // The style frames the focused cell over its text.
        || (cell.state & (QStyle::State_HasFocus | QStyle::State_Editing)) || !isFusionStyle(style))
        return false;
    // One line that fits the cell's room for text, laid out as the style lays it out: what it
    // shows needs no cutting, and this layout is the one drawn. A text that does not fit goes to
    // the style, which cuts it; one of more characters than the room has pixels goes there
    // without being laid out here first.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, cell.widget) + 1;
    const QRect room = cell.rect.adjusted(margin, 0, -margin, 0);
    if (cell.text.size() > room.width())
        return false;
    QTextOption textOption;
    textOption.setWrapMode(QTextOption::ManualWrap);
    textOption.setTextDirection(cell.direction);
    textOption.setAlignment(QStyle::visualAlignment(cell.direction, cell.displayAlignment));
    QTextLayout layout(cell.text, cell.font);
    layout.setTextOption(textOption);
    // Kept shaped for the drawing below, which would otherwise shape the text again.
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(room.width());
    line.setPosition(QPointF(0, 0));
    const bool oneLine = !layout.createLine().isValid();
    layout.endLayout();
    if (!oneLine || line.naturalTextWidth() > room.width())
        return false;

    // The style draws the cell without its text: background, selection and the rest.
    QStyleOptionViewItem bare(cell);
    bare.text.clear();
    bare.features &= ~QStyleOptionViewItem::HasDisplay;
    style->drawControl(QStyle::CE_ItemViewItem, &bare, painter, cell.widget);

    // Then the text, in the style's colours, where the style puts it: the line centred (or
    // aligned) in the cell's height.
    QPalette::ColorGroup group
        = cell.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(cell.state & QStyle::State_Active))
        group = QPalette::Inactive;
    const QRect lines = QStyle::alignedRect(Qt::LayoutDirectionAuto, cell.displayAlignment,
        layout.boundingRect().size().toSize(), room);
    painter->save();
    if (painter->hasClipping())
        painter->setClipRegion(painter->clipRegion() & cell.rect);
    else
        painter->setClipRect(cell.rect);
    painter->setPen(cell.palette.color(
        group, cell.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    layout.draw(painter, QPointF(room.x(), lines.top()));
    painter->restore();
    return true;
}

bool DataGridDelegate::isFusionStyle(const QStyle *style)
{
    while (const auto *proxy = qobject_cast<const QProxyStyle *>(style))
        style = proxy->baseStyle();
    return style->name().compare(u"fusion", Qt::CaseInsensitive) == 0;
}

bool DataGridDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
    const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (!event || event->type() != QEvent::ToolTip || !index.isValid() || isNullCell(index)
        || m_grid->checkBoxColumn(index.column()))
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    QStyleOptionViewItem cell(option);
    initStyleOption(&cell, index);
    const QStyle *style = cell.widget ? cell.widget->style() : QApplication::style();
    // The room the text has beside an icon; a prefix a little longer than any cell can show
    // is enough to tell whether the text fits, however long the value is.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, cell.widget) + 1;
    const int room = style->subElementRect(QStyle::SE_ItemViewItemText, &cell, cell.widget).width()
        - 2 * margin;
    const QString shown
        = cell.text.left(room / qMax(1, cell.fontMetrics.averageCharWidth()) * 4 + 8);
    if (cell.text.isEmpty() || cell.fontMetrics.horizontalAdvance(shown) <= room) {
        QToolTip::hideText();
        return true;
    }
    // Rich text, so that a long value wraps instead of running off the screen.
    QToolTip::showText(event->globalPos(),
        Qt::convertFromPlainText(cell.text.left(2000), Qt::WhiteSpaceNormal), view, option.rect);
    return true;
}

bool DataGridDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
    const QStyleOptionViewItem &option, const QModelIndex &index)
{
    const auto values = m_grid->checkBoxColumn(index.column());
    if (!values)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    // A check box is changed by clicking it or by Space; it never opens a text editor.
    const bool editable = !m_grid->isReadOnly() && (index.flags() & Qt::ItemIsEditable);
    bool toggle = false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Swallowed on the box itself, so a double click does not start an editor.
        return editable && mouse->button() == Qt::LeftButton
            && checkRect(option).contains(mouse->position().toPoint());
    }
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        toggle = mouse->button() == Qt::LeftButton
            && checkRect(option).contains(mouse->position().toPoint());
        break;
    }
    case QEvent::KeyPress:
        toggle = static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space;
        break;
    default:
        break;
    }
    if (!toggle || !editable)
        return false;
    const bool checked = checkState(index.data(Qt::EditRole), *values) == Qt::Checked;
    try {
        return model->setData(index, checked ? values->unchecked : values->checked, Qt::EditRole);
    } catch (...) {
        m_grid->showFailure(std::current_exception());
        return true;
    }
}

void DataGridDelegate::setModelData(
    QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    // Qt's view marks the editor as being committed around this call and clears the mark
    // only when it returns: a failure unwinding through it would leave the view skipping
    // every later commit. The view has also taken this delegate's filter off the editor
    // meanwhile, so a box shown from here cannot start another commit of it.
    m_refused = false;
    // The value is read from the editor as Qt's own setModelData reads it, but set here: a
    // refusal thrown through Qt's frame would skip its clean-up (Qt is built without it) and
    // leak the value it holds.
    const QItemEditorFactory *factory = itemEditorFactory();
    if (!factory)
        factory = QItemEditorFactory::defaultFactory();
    QByteArray property = factory->valuePropertyName(model->data(index, Qt::EditRole).userType());
    if (property.isEmpty())
        property = editor->metaObject()->userProperty().name();
    if (property.isEmpty())
        return;
    try {
        model->setData(index, editor->property(property.constData()), Qt::EditRole);
    } catch (...) {
        m_refused = true;
        m_grid->showFailure(std::current_exception());
    }
}

bool DataGridDelegate::eventFilter(QObject *object, QEvent *event)
{
    // Qt's own handling of these keys commits and then closes the editor, whatever became of
    // the value; the value is committed first here, and a refused one keeps its editor (and
    // the typed text) open for the user to mend.
    auto *editor = qobject_cast<QWidget *>(object);
    if (editor && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const bool multiLine
            = qobject_cast<QTextEdit *>(editor) || qobject_cast<QPlainTextEdit *>(editor);
        const bool leaves = key == Qt::Key_Tab || key == Qt::Key_Backtab
            || ((key == Qt::Key_Return || key == Qt::Key_Enter) && !multiLine);
        if (leaves) {
            m_refused = false;
            emit commitData(editor);
            if (m_refused)
                return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}
