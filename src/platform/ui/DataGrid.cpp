#include "DataGrid.h"

#include "DataGridDelegate.h"
#include "Failures.h"
#include "platform/db/Dataset.h"

#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QStyle>
#include <QMetaProperty>
#include <QMouseEvent>
#include <QScopedValueRollback>

#include <exception>
#include <set>

namespace {

// The grid's titles: the column titles and the row numbers. Column titles are sized with room
// for the sort arrow whether it shows yet or not: the arrow that appears once the rows are
// sorted would otherwise cover the end of a title that the columns were fitted to.
//
// The style's measure of a title is kept by what the title shows. Every page of rows and every
// reload shows the same titles and row numbers again, and the style lays each one's text out
// to measure it. A dataset gives its titles a text and an alignment only (its row numbers a
// text only), so those make the key, with the arrow's state and the header's; another font
// or style measures afresh.
class GridHeader : public QHeaderView
{
public:
    GridHeader(Qt::Orientation orientation, QWidget *parent)
        : QHeaderView(orientation, parent)
    {
        setSectionsClickable(true);
    }

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override
    {
        QSize size = measured(logicalIndex);
        // The style gives a shown arrow a square of the title's height and one margin.
        if (orientation() == Qt::Horizontal && !isSortIndicatorShown() && size.isValid())
            size.rwidth()
                += size.height() + style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
        return size;
    }

    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::StyleChange)
            m_sizes.clear();
        return QHeaderView::event(event);
    }

private:
    QSize measured(int logicalIndex) const
    {
        const QAbstractItemModel *titles = model();
        if (!qobject_cast<const Dataset *>(titles) || logicalIndex < 0)
            return QHeaderView::sectionSizeFromContents(logicalIndex);
        // Compared at each measure: the header's own parts see a new font before the header
        // hears of it, and measure with it.
        if (font() != m_font || style() != m_style) {
            m_sizes.clear();
            m_font = font();
            m_style = style();
        }
        const bool arrow = isSortIndicatorShown();
        const int aligned = titles->headerData(logicalIndex, orientation(), Qt::TextAlignmentRole)
                                .value<Qt::Alignment>()
                                .toInt();
        const QString key = titles->headerData(logicalIndex, orientation()).toString() + QChar(0)
            + QString::number(aligned) + QChar(isEnabled() ? u'e' : u'd')
            + QChar(arrow ? (sortIndicatorSection() == logicalIndex ? u's' : u'a') : u'n');
        if (const auto found = m_sizes.constFind(key); found != m_sizes.cend())
            return *found;
        const QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
        // Row numbers pile up over results of many sizes: past this many, measure afresh.
        if (m_sizes.size() >= 4096)
            m_sizes.clear();
        m_sizes.insert(key, size);
        return size;
    }

    mutable QHash<QString, QSize> m_sizes;
    mutable QFont m_font; // what the sizes were measured in
    mutable const QStyle *m_style = nullptr;
};

// Whether the style's width for a cell's text is surely the text's advance in the cell's font:
// one line (no line or paragraph break), no tab, control or other character that a laid-out
// line may treat apart, and no blank at its end, which a line may leave out of its width.
bool widthIsAdvance(QStringView text)
{
    if (!text.isEmpty() && text.back().isSpace())
        return false;
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit < 0x20 || (unit >= 0x7f && unit <= 0x9f) || unit == 0xad || unit == 0x2028
            || unit == 0x2029 || unit == 0xfffc)
            return false;
    }
    return true;
}

} // namespace

DataGrid::DataGrid(QWidget *parent)
    : QTableView(parent)
    , m_delegate(new DataGridDelegate(this))
{
    setHorizontalHeader(new GridHeader(Qt::Horizontal, this));
    // As QTableView sets up its own.
    auto *rowNumbers = new GridHeader(Qt::Vertical, this);
    rowNumbers->setHighlightSections(true);
    setVerticalHeader(rowNumbers);
    m_numberWalkTimer.setInterval(0);
    connect(&m_numberWalkTimer, &QTimer::timeout, this, &DataGrid::walkNumberColumns);
    setItemDelegate(m_delegate);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    // One height for every row: the view then never measures rows, whatever their number.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->hide();
    horizontalHeader()->setHighlightSections(false);
    // The selected row keeps the selection colour when the grid or its window is not the
    // active one: the style's inactive grey on the grid's grey reads as disabled.
    QPalette colours = palette();
    for (const QPalette::ColorRole role : { QPalette::Highlight, QPalette::HighlightedText })
        colours.setColor(QPalette::Inactive, role, colours.color(QPalette::Active, role));
    setPalette(colours);
}

DataGrid::~DataGrid()
{
    for (const auto &connection : std::as_const(m_connections))
        disconnect(connection);
}

void DataGrid::setDataset(Dataset *dataset)
{
    if (dataset == m_dataset)
        return;
    for (const auto &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    stopNumberWalk();
    m_dataset = dataset;
    m_multiSelect = false;
    setSelectionMode(QAbstractItemView::SingleSelection);
    m_anchorRow = -1;
    m_structureChanges = 0;
    m_checkBoxColumns.clear();

    QItemSelectionModel *oldSelection = selectionModel();
    if (!dataset) {
        QTableView::setModel(nullptr);
        if (oldSelection)
            oldSelection->deleteLater();
        return;
    }

    // Connected before the view's own connections: the selection model moves the current
    // index while rows are removed, and that move must not be sent back to a dataset that is
    // in the middle of changing its rows.
    m_connections << connect(
        dataset, &QAbstractItemModel::rowsAboutToBeInserted, this, &DataGrid::structureChangeBegins)
                  << connect(dataset, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                         &DataGrid::structureChangeBegins)
                  << connect(dataset, &QAbstractItemModel::rowsAboutToBeMoved, this,
                         &DataGrid::structureChangeBegins)
                  << connect(dataset, &QAbstractItemModel::modelAboutToBeReset, this,
                         &DataGrid::structureChangeBegins)
                  << connect(dataset, &QAbstractItemModel::layoutAboutToBeChanged, this,
                         &DataGrid::structureChangeBegins);

    QTableView::setModel(dataset);
    if (oldSelection && oldSelection != selectionModel())
        oldSelection->deleteLater();

    // Connected after the view's: its own handling (a reset clears the current index) comes
    // first, then the grid puts the dataset's current row back.
    m_connections
        << connect(dataset, &QAbstractItemModel::rowsInserted, this, &DataGrid::rowsArrived)
        << connect(dataset, &QAbstractItemModel::rowsRemoved, this, &DataGrid::structureChangeEnds)
        << connect(dataset, &QAbstractItemModel::rowsMoved, this, &DataGrid::structureChangeEnds)
        << connect(dataset, &QAbstractItemModel::modelReset, this, &DataGrid::datasetReset)
        << connect(
               dataset, &QAbstractItemModel::layoutChanged, this, &DataGrid::structureChangeEnds)
        << connect(dataset, &QAbstractItemModel::columnsInserted, this, &DataGrid::applyFields)
        << connect(dataset, &QAbstractItemModel::columnsRemoved, this, &DataGrid::applyFields)
        << connect(dataset, &Dataset::fieldsChanged, this, &DataGrid::applyFields)
        << connect(dataset, &Dataset::currentRowChanged, this, &DataGrid::datasetCurrentChanged)
        << connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
               &DataGrid::gridCurrentChanged)
        << connect(dataset, &QObject::destroyed, this, [this] {
               m_dataset = nullptr;
               stopNumberWalk();
               for (const auto &connection : std::as_const(m_connections))
                   disconnect(connection);
               m_connections.clear();
           });
    applyFields();
    datasetCurrentChanged();
}

void DataGrid::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                             : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                | QAbstractItemView::AnyKeyPressed);
}

void DataGrid::setMultiSelect(bool on)
{
    m_multiSelect = on;
    setSelectionMode(on ? QAbstractItemView::MultiSelection : QAbstractItemView::SingleSelection);
    if (!selectionModel())
        return;
    selectionModel()->clearSelection();
    // Outside multi-select the highlighted row is simply the current one.
    if (!on && currentIndex().isValid())
        selectionModel()->select(
            currentIndex(), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

QList<int> DataGrid::selectedRows() const
{
    if (!m_multiSelect || !selectionModel())
        return {};
    std::set<int> rows;
    for (const QItemSelectionRange &range : selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.insert(row);
    }
    return QList<int>(rows.begin(), rows.end());
}

void DataGrid::setRowSelected(int row, bool selected)
{
    if (!m_multiSelect || !model() || row < 0 || row >= model()->rowCount())
        return;
    selectionModel()->select(model()->index(row, 0),
        (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect)
            | QItemSelectionModel::Rows);
}

bool DataGrid::isRowSelected(int row) const
{
    return selectionModel() && selectionModel()->isRowSelected(row, {});
}

struct DataGrid::NumberWalk
{
    QList<int> columns; // the first is under way
    int nextRow = 0;
    Dataset::NumberExtremes found;
};

void DataGrid::fitColumnsToContents(int maxWidth)
{
    if (!model())
        return;
    stopNumberWalk();
    horizontalHeader()->setResizeContentsPrecision(sizingSampleRows);
    resizeColumnsToContents();
    QList<int> numberColumns;
    for (int column = 0; column < model()->columnCount(); ++column) {
        if (maxWidth > 0 && columnWidth(column) > maxWidth)
            setColumnWidth(column, maxWidth);
        if (isMeasuredNumberColumn(column))
            numberColumns.append(column);
    }
    if (numberColumns.isEmpty())
        return;
    if (m_dataset->rowCount() <= numberWalkRowsAtOnce) {
        for (const int column : std::as_const(numberColumns)) {
            const auto [smallest, largest] = m_dataset->numberExtremes(column);
            widenToNumbers(column, smallest, largest);
        }
        return;
    }
    m_numberWalk = std::make_unique<NumberWalk>();
    m_numberWalk->columns = std::move(numberColumns);
    m_numberWalkTimer.start();
}

std::vector<int> DataGrid::sampledRows(int count) const
{
    std::vector<int> rows;
    const QHeaderView *heads = verticalHeader();
    const int last = model()->rowCount() - 1;
    if (last < 0)
        return rows;
    rows.reserve(size_t(std::min(count, last + 1)));
    const auto take = [&](int visual) {
        const int row = heads->logicalIndex(visual);
        if (heads->isSectionHidden(row))
            return false;
        rows.push_back(row);
        return true;
    };
    const int top = std::max(0, heads->visualIndexAt(0));
    int bottom = heads->visualIndexAt(viewport()->height());
    if (!isVisible() || bottom == -1)
        bottom = last;
    int visual = top;
    for (; visual <= bottom && int(rows.size()) < count; ++visual)
        take(visual);
    int above = top;
    int below = visual - 1;
    while (int(rows.size()) < count && (above > 0 || below < last)) {
        // An odd number taken so far goes above, when there is room above.
        if ((rows.size() % 2 == 1 && above > 0) || below == last) {
            while (above > 0 && !take(--above)) { }
        } else {
            while (below < last && !take(++below)) { }
        }
    }
    return rows;
}

int DataGrid::sizeHintForColumn(int column) const
{
    const QAbstractItemModel *rows = model();
    // A precision of 0 or less (the rows on screen only, or every row) is left to Qt.
    const int precision = horizontalHeader()->resizeContentsPrecision();
    QAbstractItemDelegate *cells = itemDelegateForColumn(column);
    if (!cells)
        cells = itemDelegate();
    auto *delegate
        = rows && rows == m_dataset && precision > 0 && column >= 0 && column < rows->columnCount()
        ? qobject_cast<DataGridDelegate *>(cells)
        : nullptr;
    if (!delegate || !delegate->sizedByText())
        return QTableView::sizeHintForColumn(column);
    ensurePolished();
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QFontMetricsF metrics(option.font);
    // The cells the delegate sizes alike, whatever their value, are asked for once: a NULL
    // cell, one without text and every cell of a check-box column. Among the others the
    // widest text makes the widest cell.
    const bool checkBoxes = checkBoxColumn(column).has_value();
    int nullRow = -1;
    int textlessRow = -1;
    int widestRow = -1;
    qreal widest = -1;
    int hint = 0;
    for (const int row : sampledRows(precision)) {
        const QModelIndex index = rows->index(row, column);
        if (rows->data(index, Dataset::IsNullRole).toBool()) {
            if (nullRow < 0)
                nullRow = row;
            continue;
        }
        const QVariant value = checkBoxes ? QVariant() : rows->data(index, Qt::DisplayRole);
        if (!value.isValid() || value.isNull()) {
            if (textlessRow < 0)
                textlessRow = row;
            continue;
        }
        const QString text = delegate->displayText(value, option.locale);
        if (!widthIsAdvance(text)) {
            hint = std::max(hint, delegate->sizeHint(option, index).width());
            continue;
        }
        const qreal advance = metrics.horizontalAdvance(text);
        if (advance > widest) {
            widest = advance;
            widestRow = row;
        }
    }
    for (const int row : { nullRow, textlessRow, widestRow }) {
        if (row >= 0)
            hint = std::max(hint, delegate->sizeHint(option, rows->index(row, column)).width());
    }
    return showGrid() ? hint + 1 : hint;
}

void DataGrid::walkNumberColumns()
{
    // About a quarter of a frame per step, so that the window keeps repainting.
    constexpr qint64 stepNs = 4'000'000;
    constexpr int rowsBetweenClockReads = 16384;
    if (!m_numberWalk || !m_dataset || model() != m_dataset) {
        stopNumberWalk();
        return;
    }
    QElapsedTimer step;
    step.start();
    NumberWalk &walk = *m_numberWalk;
    while (!walk.columns.isEmpty() && step.nsecsElapsed() < stepNs) {
        const int column = walk.columns.first();
        const int rows = m_dataset->rowCount();
        const int to = std::min(rows, walk.nextRow + rowsBetweenClockReads);
        m_dataset->findNumberExtremes(column, walk.nextRow, to, walk.found);
        walk.nextRow = to;
        if (to < rows)
            continue;
        widenToNumbers(column, walk.found.smallest, walk.found.largest);
        walk.columns.removeFirst();
        walk.nextRow = 0;
        walk.found = {};
    }
    if (walk.columns.isEmpty())
        stopNumberWalk();
}

void DataGrid::stopNumberWalk()
{
    m_numberWalkTimer.stop();
    m_numberWalk.reset();
}

bool DataGrid::isMeasuredNumberColumn(int column) const
{
    const QAbstractItemModel *rows = model();
    return m_dataset && rows == m_dataset && !isColumnHidden(column)
        && isNumericType(FieldType(rows->index(0, column).data(Dataset::FieldTypeRole).toInt()));
}

void DataGrid::widenToNumbers(int column, int smallestRow, int largestRow)
{
    // The widest text of a number column is that of its smallest or its largest value; a
    // walk over the stored values costs no text and no allocation per row.
    const QAbstractItemModel *rows = model();
    int width = 0;
    for (const int row : { smallestRow, largestRow }) {
        if (row >= 0 && row < rows->rowCount())
            width = std::max(width, sizeHintForIndex(rows->index(row, column)).width());
    }
    if (width > 0 && showGrid())
        ++width;
    if (width > columnWidth(column))
        setColumnWidth(column, width);
}

void DataGrid::setAllColumnWidths(int width)
{
    stopNumberWalk();
    if (!model())
        return;
    for (int column = 0; column < model()->columnCount(); ++column)
        setColumnWidth(column, width);
}

void DataGrid::widenColumnsToTitles()
{
    if (!model())
        return;
    QHeaderView *titles = horizontalHeader();
    for (int column = 0; column < model()->columnCount(); ++column) {
        if (isColumnHidden(column))
            continue;
        const int needed = titles->sectionSizeHint(column);
        if (columnWidth(column) < needed)
            setColumnWidth(column, needed);
    }
}

void DataGrid::setCheckBoxField(
    const QString &fieldName, const QVariant &checkedValue, const QVariant &uncheckedValue)
{
    m_checkBoxFields.insert(fieldName.toLower(), { checkedValue, uncheckedValue });
    applyFields();
}

void DataGrid::clearCheckBoxField(const QString &fieldName)
{
    m_checkBoxFields.remove(fieldName.toLower());
    applyFields();
}

std::optional<DataGrid::CheckBoxValues> DataGrid::checkBoxColumn(int column) const
{
    if (column < 0 || column >= m_checkBoxColumns.size())
        return std::nullopt;
    return m_checkBoxColumns.at(column);
}

void DataGrid::applyFields()
{
    m_checkBoxColumns.clear();
    if (!m_dataset)
        return;
    const int columns = m_dataset->columnCount();
    for (int column = 0; column < columns; ++column) {
        const Field &field = m_dataset->field(column);
        setColumnHidden(column, !field.visible);
        if (field.type == FieldType::Boolean) {
            m_checkBoxColumns.append(CheckBoxValues { true, false });
        } else {
            const auto found = m_checkBoxFields.constFind(field.name.toLower());
            m_checkBoxColumns.append(found == m_checkBoxFields.cend()
                    ? std::nullopt
                    : std::optional<CheckBoxValues>(*found));
        }
    }
    viewport()->update();
}

void DataGrid::structureChangeBegins()
{
    // Rows that come, go or move leave the walk's row numbers behind: the next fitting
    // measures them again.
    stopNumberWalk();
    ++m_structureChanges;
}

void DataGrid::structureChangeEnds()
{
    if (m_structureChanges > 0)
        --m_structureChanges;
    if (m_structureChanges == 0)
        datasetCurrentChanged();
}

void DataGrid::rowsArrived()
{
    // Rows added while a result arrives leave the current row where it was: putting it back
    // would scroll to it, which measures the place of every row above it, at each batch.
    if (m_structureChanges == 1 && m_dataset && !m_multiSelect && currentIndex().isValid()
        && currentIndex().row() == m_dataset->recNo()) {
        m_structureChanges = 0;
        return;
    }
    structureChangeEnds();
}

void DataGrid::datasetReset()
{
    // A reload brings other rows: what was chosen among the old ones means nothing now.
    if (m_multiSelect)
        setMultiSelect(false);
    m_anchorRow = -1;
    applyFields();
    structureChangeEnds();
}

void DataGrid::datasetCurrentChanged()
{
    if (!m_dataset || m_syncing || m_structureChanges > 0)
        return;
    const QScopedValueRollback syncing(m_syncing, true);
    const int row = m_dataset->recNo();
    if (row < 0 || row >= m_dataset->rowCount()) {
        selectionModel()->clearCurrentIndex();
        if (!m_multiSelect)
            selectionModel()->clearSelection();
        return;
    }
    int column = currentIndex().column();
    if (column < 0 || column >= m_dataset->columnCount() || isColumnHidden(column)) {
        column = 0;
        while (column < m_dataset->columnCount() - 1 && isColumnHidden(column))
            ++column;
    }
    const QModelIndex index = m_dataset->index(row, column);
    if (!index.isValid())
        return;
    selectionModel()->setCurrentIndex(index,
        m_multiSelect ? QItemSelectionModel::NoUpdate
                      : QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
}

void DataGrid::gridCurrentChanged(const QModelIndex &current)
{
    if (!m_dataset || m_syncing || m_structureChanges > 0 || !current.isValid())
        return;
    if (current.row() == m_dataset->recNo())
        return;
    if (m_rowLeaveCheck && !m_rowLeaveCheck(current.row())) {
        datasetCurrentChanged();
        return;
    }
    moveDatasetTo(current.row());
}

void DataGrid::moveDatasetTo(int row)
{
    std::exception_ptr failure;
    {
        const QScopedValueRollback syncing(m_syncing, true);
        try {
            m_dataset->moveTo(row);
        } catch (...) {
            // Leaving the row failed (say, posting its edit): the grid goes back to where the
            // dataset still is.
            failure = std::current_exception();
        }
    }
    // Also when the dataset ended elsewhere than asked.
    if (failure || m_dataset->recNo() != currentIndex().row())
        datasetCurrentChanged();
    // The selection model is still in the middle of its change: the failure is shown once
    // that is over.
    if (failure)
        QMetaObject::invokeMethod(
            this, [this, failure] { showFailure(failure); }, Qt::QueuedConnection);
}

void DataGrid::showFailure(std::exception_ptr failure)
{
    ++m_failuresShown;
    if (!m_failureHandler) {
        Failures::report(this, failure);
        return;
    }
    try {
        m_failureHandler(failure);
    } catch (...) {
        Failures::report(this, std::current_exception());
    }
}

QWidget *DataGrid::openEditor() const
{
    // The grid opens editors only on the current cell (moving closes them) and never holds
    // index widgets of its own.
    const QModelIndex current = currentIndex();
    return current.isValid() ? indexWidget(current) : nullptr;
}

bool DataGrid::commitOpenEditor()
{
    QWidget *editor = openEditor();
    if (!editor)
        return true;
    // Qt's own commit: the delegate writes the text, catching what the dataset refuses and
    // showing it through showFailure().
    const bool wasEditing = m_dataset && m_dataset->isEditing();
    const int failures = m_failuresShown;
    commitData(editor);
    if (m_failuresShown != failures) {
        // The refused value started an edit of a row that was not in one and changed
        // nothing: the row goes back to browsing (so that a commit stays possible once the
        // value is mended), the editor keeping what was typed.
        if (m_dataset && !wasEditing && m_dataset->isEditing() && !m_dataset->isModified()) {
            const QMetaProperty typed = editor->metaObject()->userProperty();
            const QVariant text = typed.read(editor);
            m_dataset->cancel();
            typed.write(editor, text);
        }
        editor->setFocus();
        return false;
    }
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

void DataGrid::discardOpenEditor()
{
    if (QWidget *editor = openEditor())
        closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

bool DataGrid::handleModifiedClick(QMouseEvent *event, const QModelIndex &index)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers()
        & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    const int row = index.row();
    if (modifiers == Qt::ControlModifier) {
        if (!m_multiSelect) {
            setMultiSelect(true);
            setRowSelected(row, true);
        } else {
            setRowSelected(row, !isRowSelected(row));
        }
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    } else if (modifiers == Qt::ShiftModifier) {
        int anchor = m_anchorRow;
        if (anchor < 0 || anchor >= m_dataset->rowCount())
            anchor = m_dataset->recNo() >= 0 ? m_dataset->recNo() : row;
        setMultiSelect(true);
        const int lastColumn = m_dataset->columnCount() - 1;
        selectionModel()->select(QItemSelection(m_dataset->index(std::min(anchor, row), 0),
                                     m_dataset->index(std::max(anchor, row), lastColumn)),
            QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // The range is chosen relative to the earlier row, which stays current: the pane
        // below keeps showing it and the next Shift+click extends from it again.
        selectionModel()->setCurrentIndex(
            m_dataset->index(anchor, index.column()), QItemSelectionModel::NoUpdate);
    } else {
        return false;
    }
    setFocus(Qt::MouseFocusReason);
    return true;
}

void DataGrid::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!m_dataset || !index.isValid()) {
        QTableView::mousePressEvent(event);
        return;
    }
    if (event->button() == Qt::RightButton) {
        // The pop-up menu that follows acts on the row under the mouse; in multi-select it
        // acts on the selection, which must stay as it is.
        if (!m_multiSelect)
            selectionModel()->setCurrentIndex(
                index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    if (event->button() != Qt::LeftButton) {
        QTableView::mousePressEvent(event);
        return;
    }
    if (m_ctrlShiftMultiSelect) {
        if (handleModifiedClick(event, index)) {
            m_anchorRow = m_dataset->recNo();
            event->accept();
            emit cellClicked(index);
            return;
        }
        if (m_multiSelect)
            setMultiSelect(false);
    }
    QTableView::mousePressEvent(event);
    m_anchorRow = m_dataset->recNo();
    emit cellClicked(index);
}

QItemSelectionModel::SelectionFlags DataGrid::selectionCommand(
    const QModelIndex &index, const QEvent *event) const
{
    const auto rows = QItemSelectionModel::Rows;
    const QEvent::Type type = event ? event->type() : QEvent::None;
    if (!m_multiSelect) {
        // One highlighted row, the current one, whatever modifier is held.
        if (type == QEvent::MouseButtonRelease || !index.isValid())
            return QItemSelectionModel::NoUpdate;
        return QItemSelectionModel::ClearAndSelect | rows;
    }
    // In multi-select a Ctrl+click adds or removes a row, any other click starts over from
    // the clicked row, and the keyboard moves only the current row.
    if (type == QEvent::MouseButtonPress) {
        const auto *mouse = static_cast<const QMouseEvent *>(event);
        if (mouse->modifiers() & Qt::ControlModifier)
            return QItemSelectionModel::Toggle | rows;
        return QItemSelectionModel::ClearAndSelect | rows;
    }
    return QItemSelectionModel::NoUpdate;
}
