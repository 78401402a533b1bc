/*
 * Supplies the editors, hints and null display for the design grid's cells. createEditor chooses
 * an editor by the cell's field name, read from the Dataset model. "tamanho" and "decimal" get a
 * frameless DigitsEditor, which drops key presses outside its character set. Columns whose
 * PickItems callback fills a list get a PickListEditor, and all other cells fall back to
 * DataGridDelegate. The CellHint callback feeds tooltips, null cells draw empty, and the event
 * filter turns Up and Down in a closed pick list into a commit and a move to the next row.
 */
#include "DesignGridDelegate.h"

#include "platform/db/Dataset.h"
#include "platform/ui/DataGrid.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QToolTip>

PickListEditor::PickListEditor(QWidget *parent)
    : QComboBox(parent)
{
    setEditable(true);
    // Typed text becomes the cell's value through the text property without being added to the
    // items; completion fills in from the items, ignoring case.
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(20);
    completer()->setCompletionMode(QCompleter::InlineCompletion);
    completer()->setCaseSensitivity(Qt::CaseInsensitive);
}

DigitsEditor::DigitsEditor(QWidget *parent)
    : QLineEdit(parent)
{
}

bool DigitsEditor::accepts(QChar c)
{
    const char16_t code = c.unicode();
    // A character passes only when its code equals one of these values or lies in one of these
    // ranges: code 50 passes, code 112 is refused and code 113 passes.
    return code == 8 || code == 9 || code == 13 || code == 27 || (code >= 33 && code <= 40)
        || code == 45 || code == 46 || (code >= 48 && code <= 57) || code == 113;
}

void DigitsEditor::keyPressEvent(QKeyEvent *event)
{
    const QString text = event->text();
    // Keys without a character (arrows, Home, Delete) edit as ever.
    if (!text.isEmpty() && !(event->modifiers() & Qt::ControlModifier)) {
        // One refused character drops the whole key event, so no part of its text reaches the
        // field; keys pressed with Ctrl skip the check and reach QLineEdit unchanged.
        for (const QChar c : text) {
            if (!accepts(c)) {
                event->accept();
                return;
            }
        }
    }
    QLineEdit::keyPressEvent(event);
}

DesignGridDelegate::DesignGridDelegate(DataGrid *grid, PickItems pickItems, CellHint cellHint)
    : DataGridDelegate(grid)
    , m_designGrid(grid)
    , m_pickItems(std::move(pickItems))
    , m_cellHint(std::move(cellHint))
{
}

bool DesignGridDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
    const QStyleOptionViewItem &option, const QModelIndex &index)
{
    // A tooltip shows only when a CellHint is set and returns text for the column; otherwise the
    // base class handles the help event.
    if (event && event->type() == QEvent::ToolTip && index.isValid() && m_cellHint) {
        const QString hint = m_cellHint(fieldName(index));
        if (!hint.isEmpty()) {
            QToolTip::showText(event->globalPos(), hint, view, option.rect);
            return true;
        }
    }
    return DataGridDelegate::helpEvent(event, view, option, index);
}

void DesignGridDelegate::initStyleOption(
    QStyleOptionViewItem *option, const QModelIndex &index) const
{
    DataGridDelegate::initStyleOption(option, index);
    // Cells with IsNullRole lose their text here, so whatever the base class would show for a null
    // is not drawn.
    if (index.data(Dataset::IsNullRole).toBool())
        option->text.clear();
}

bool DesignGridDelegate::eventFilter(QObject *object, QEvent *event)
{
    auto *list = qobject_cast<PickListEditor *>(object);
    // This applies only while the drop-down is closed; with it open, the arrows still move through
    // the items.
    if (list && event->type() == QEvent::KeyPress && !list->view()->isVisible()) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            const QModelIndex cell = m_designGrid->currentIndex();
            // A value the dataset refuses keeps the editor open, as Tab does.
            if (!m_designGrid->commitOpenEditor())
                return true;
            // Past the first or last row siblingAtRow gives an invalid index, so the cell stays
            // put, but the value is still committed and the key is swallowed.
            const QModelIndex next = cell.siblingAtRow(cell.row() + (key == Qt::Key_Up ? -1 : 1));
            if (next.isValid())
                m_designGrid->setCurrentIndex(next);
            return true;
        }
    }
    return DataGridDelegate::eventFilter(object, event);
}

QString DesignGridDelegate::fieldName(const QModelIndex &index) const
{
    const auto *dataset = qobject_cast<const Dataset *>(index.model());
    // Cells of a model that is not a Dataset have no field name, so they get no special editor and
    // no hint.
    return dataset ? dataset->field(index.column()).name : QString();
}

QWidget *DesignGridDelegate::createEditor(
    QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QString name = fieldName(index);
    // Size and scale columns are matched by field name before the pick lists are consulted.
    if (name == u"tamanho" || name == u"decimal") {
        auto *editor = new DigitsEditor(parent);
        editor->setFrame(false);
        return editor;
    }
    QStringList items;
    // The callback fills items and reports whether the column has a list; a true with no items
    // still gets a PickListEditor.
    if (m_pickItems && m_pickItems(name, items)) {
        auto *editor = new PickListEditor(parent);
        editor->addItems(items);
        return editor;
    }
    return DataGridDelegate::createEditor(parent, option, index);
}
