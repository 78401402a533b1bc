/*
 * Draws the query builder's diagram: a scroll area whose canvas holds table boxes, each with a
 * checkable list of its columns, and link widgets stretched between two column rows. Table drags
 * dropped on the canvas or on a column list become boxes through AddTableBox, and column drags
 * dropped on a column list become links through AddLink. Ticking a column adds or removes grid
 * columns. Boxes and links are found by walking the canvas's children, so removing one means
 * unparenting it before its deferred deletion. Link widgets ignore the mouse, and the canvas hands
 * presses inside a link's HitRegion to that link's menu.
 */
#include "QBDiagram.h"

#include "QBLnkFrm.h"
#include "QBuilder.h"

#include "core/ApplicationTitle.h"
#include "core/Icons.h"
#include "core/LanguageTexts.h"
#include "platform/db/SqlError.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QDrag>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>
#include <QStyle>
#include <QToolButton>

namespace {

// Names the new action, so it can be found by objectName like the widgets here.
QAction *menuItem(QMenu *menu, const char *objectName, const QString &text)
{
    QAction *action = menu->addAction(text);
    action->setObjectName(QString::fromLatin1(objectName));
    return action;
}

QString droppedTable(const QMimeData *data)
{
    // Yields an empty name when the payload is absent, and AddTableBox then does nothing.
    return QString::fromUtf8(data->data(QLatin1String(tableListMimeType)));
}

// The horizontal room a link needs beside a box; fitCanvas also uses twice this as padding past
// the last box.
constexpr int linkMargin = 15;

} // namespace

// The surface the boxes and links lie on.
class QBCanvas : public QWidget
{
public:
    explicit QBCanvas(TOQBArea *area)
        : QWidget(area)
        , m_area(area)
    {
        setObjectName(QStringLiteral("QBCanvas"));
        setAcceptDrops(true);
        setAutoFillBackground(true);
        QPalette colours = palette();
        colours.setColor(QPalette::Window, QColor(0x9e, 0x9e, 0x9e));
        setPalette(colours);
    }

protected:
    void dragEnterEvent(QDragEnterEvent *event) override
    {
        if (TOQBArea::acceptsDrag(event->mimeData()))
            event->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent *event) override
    {
        if (TOQBArea::acceptsDrag(event->mimeData()))
            event->acceptProposedAction();
    }
    void dropEvent(QDropEvent *event) override
    {
        // dropOnCanvas ignores everything but table drags, so a column dropped on bare canvas does
        // nothing.
        m_area->dropOnCanvas(event, event->position().toPoint());
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        // Only presses that no link took reach the default handling.
        if (!m_area->pressOnLink(event))
            QWidget::mousePressEvent(event);
    }

private:
    TOQBArea *m_area;
};

// ---------------------------------------------------------------------------------- diagram

bool TOQBArea::acceptsDrag(const QMimeData *data)
{
    return data->hasFormat(QLatin1String(tableListMimeType))
        || data->hasFormat(QLatin1String(fieldMimeType));
}

TOQBArea::DraggedField TOQBArea::draggedField(const QMimeData *data) const
{
    // The payload is "table\nrow"; splitting at the last newline, "EMP\n3" gives box EMP and row
    // 3, and any malformed, unknown or out-of-range payload gives the empty result with a null
    // list.
    const QString text = QString::fromUtf8(data->data(QLatin1String(fieldMimeType)));
    const qsizetype newline = text.lastIndexOf(u'\n');
    if (newline < 0)
        return {};
    const TOQBTable *box = FindTableBox(text.left(newline));
    bool number = false;
    const int row = text.mid(newline + 1).toInt(&number);
    if (!box || !number || row < 0 || row >= box->FieldBox->count())
        return {};
    return { box->FieldBox, row };
}

TOQBArea::TOQBArea(QWidget *parent)
    : QScrollArea(parent)
{
    setObjectName(QStringLiteral("QBDiagram"));
    m_canvas = new QBCanvas(this);
    setWidget(m_canvas);
    // The canvas fills the viewport, and the minimum size set by fitCanvas is what makes the area
    // scroll.
    setWidgetResizable(true);
}

void TOQBArea::dropOnCanvas(QDropEvent *event, QPoint canvasPoint)
{
    if (!event->mimeData()->hasFormat(QLatin1String(tableListMimeType)))
        return;
    event->acceptProposedAction();
    AddTableBox(droppedTable(event->mimeData()), canvasPoint.x(), canvasPoint.y());
}

bool TOQBArea::pressOnLink(QMouseEvent *event)
{
    // Other buttons are left to the canvas's default handling.
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton)
        return false;
    const QPoint point = event->position().toPoint();
    const QList<TOQBLink *> all = links();
    // Walks from the newest link, which lies on top, so the topmost link under the point gets the
    // press.
    for (auto it = all.crbegin(); it != all.crend(); ++it) {
        TOQBLink *link = *it;
        // HitRegion is in the link's own coordinates, hence the shift by its position; the
        // geometry test first rules out links far from the point.
        if (link->geometry().contains(point) && link->HitRegion.contains(point - link->pos())) {
            link->mnu->popup(event->globalPosition().toPoint());
            return true;
        }
    }
    return false;
}

TOQBTable *TOQBArea::AddTableBox(const QString &name, int X, int Y)
{
    // Without an engine nothing is placed and no message is shown.
    if (name.isEmpty() || !m_engine)
        return nullptr;
    if (FindTableBox(name)) {
        showBuilderText("dqb_10");
        return nullptr;
    }
    auto *box = new TOQBTable(this);
    bool placed = false;
    // PlaceTable reports database errors by returning false; any other exception drops the box
    // before passing on, so no half-built box stays among the canvas children.
    try {
        placed = box->PlaceTable(name, X, Y);
    } catch (...) {
        delete box;
        throw;
    }
    if (!placed) {
        delete box;
        return nullptr;
    }
    fitCanvas();
    return box;
}

TOQBLink *TOQBArea::AddLink(TOQBTable *Table1, TOQBTable *Table2, int FieldIndex1, int FieldIndex2)
{
    // The link is already a canvas child during the duplicate check; LinkExists skips it by
    // pointer.
    auto *link = new TOQBLink(this);
    link->Table1 = Table1;
    link->Table2 = Table2;
    link->FieldIndex1 = FieldIndex1;
    link->FieldIndex2 = FieldIndex2;
    link->FieldName1 = Table1->FieldBox->item(FieldIndex1)->text();
    link->FieldName2 = Table2->FieldBox->item(FieldIndex2)->text();
    if (LinkExists(link)) {
        showBuilderText("dqb_11");
        delete link;
        return nullptr;
    }
    // Repaints both column lists so they show the new link state.
    Table1->FieldBox->viewport()->update();
    Table2->FieldBox->viewport()->update();
    FitLink(link);
    link->show();
    return link;
}

TOQBTable *TOQBArea::FindTableBox(const QString &name) const
{
    for (TOQBTable *box : tables()) {
        if (box->TableName == name)
            return box;
    }
    return nullptr;
}

bool TOQBArea::LinkExists(const TOQBLink *link) const
{
    for (const TOQBLink *other : links()) {
        if (other == link)
            continue;
        // A link counts as a duplicate when both ends match, either in the same order or reversed:
        // EMP.2–DEPT.1 equals DEPT.1–EMP.2.
        const bool same = other->Table1 == link->Table1 && other->Table2 == link->Table2
            && other->FieldIndex1 == link->FieldIndex1 && other->FieldIndex2 == link->FieldIndex2;
        const bool swapped = other->Table1 == link->Table2 && other->Table2 == link->Table1
            && other->FieldIndex1 == link->FieldIndex2 && other->FieldIndex2 == link->FieldIndex1;
        if (same || swapped)
            return true;
    }
    return false;
}

void TOQBArea::FitLink(TOQBLink *link)
{
    link->mnuLinkName->setText(
        link->Table1->TableName + QStringLiteral(" :: ") + link->Table2->TableName);
    // Picks the horizontal span. Example: Table1 at x 10 width 100 and Table2 at x 200 give 125 <
    // 200, so the span runs from 110 to 200 with arrangement 1; Table2 at x 50 width 40 instead
    // gives 90 < 110, so it runs from 90 to 125 with arrangement 3.
    const int L1 = link->Table1->x();
    const int W1 = link->Table1->width();
    const int L2 = link->Table2->x();
    const int W2 = link->Table2->width();
    int from = 0;
    int to = 0;
    if (link->Table1 == link->Table2) {
        // A self link sticks out linkMargin from the box's right edge and leaves HorzArrangement
        // unchanged.
        from = L1 + W1;
        to = L1 + W1 + linkMargin;
    } else if (L1 < L2) {
        if (L1 + W1 + linkMargin < L2) {
            from = L1 + W1;
            to = L2;
            link->HorzArrangement = 1;
        } else if (L2 + W2 < L1 + W1) {
            from = L2 + W2;
            to = L1 + W1 + linkMargin;
            link->HorzArrangement = 3;
        } else {
            from = L1 + W1;
            to = L2 + W2 + linkMargin;
            link->HorzArrangement = 2;
        }
    } else if (L1 >= L2 + W2 + linkMargin) {
        from = L2 + W2;
        to = L1;
        link->HorzArrangement = 4;
    } else if (L1 + W1 < L2 + W2) {
        from = L1 + W1;
        to = L2 + W2 + linkMargin;
        link->HorzArrangement = 2;
    } else {
        from = L2 + W2;
        to = L1 + W1 + linkMargin;
        link->HorzArrangement = 3;
    }
    // The span reaches 7 px past both row middles, so linePoints' y 7 and H-7 fall on the rows;
    // arrangement 2 means Table1's row is the lower one or level with Table2's.
    const int y1 = link->Table1->FieldRowY(link->FieldIndex1);
    const int y2 = link->Table2->FieldRowY(link->FieldIndex2);
    int top = 0;
    int bottom = 0;
    if (y1 >= y2) {
        top = y2 - 7;
        bottom = y1 + 7;
        link->VertArrangement = 2;
    } else {
        top = y1 - 7;
        bottom = y2 + 7;
        link->VertArrangement = 1;
    }
    // Keeps the width at least 1 when both ends of the span meet.
    link->setGeometry(from, top, std::max(1, to - from), bottom - top);
    link->update();
}

void TOQBArea::FitLinksOf(TOQBTable *box)
{
    for (TOQBLink *link : links()) {
        if (link->Table1 == box || link->Table2 == box)
            FitLink(link);
    }
}

void TOQBArea::RemoveLink(TOQBLink *link)
{
    // Unparenting takes the link out of links() at once; deleteLater lets its own menu action
    // finish first.
    link->hide();
    link->setParent(nullptr);
    link->deleteLater();
}

void TOQBArea::RemoveLinksOf(TOQBTable *box)
{
    const QList<TOQBLink *> all = links();
    // Iterates a copy, since each removal changes the canvas's child list.
    for (auto it = all.crbegin(); it != all.crend(); ++it) {
        if ((*it)->Table1 == box || (*it)->Table2 == box)
            RemoveLink(*it);
    }
}

void TOQBArea::CloseTable(TOQBTable *box)
{
    RemoveLinksOf(box);
    // The grid is optional; without it only the links go.
    if (m_grid)
        m_grid->RemoveTableColumns(box->TableName);
    // The box may be closing from its own button, whose click is still being handled.
    box->hide();
    box->setParent(nullptr);
    box->deleteLater();
}

QList<TOQBTable *> TOQBArea::tables() const
{
    QList<TOQBTable *> result;
    // The canvas children also include the move outline, which the cast filters out.
    for (QObject *child : m_canvas->children()) {
        if (auto *box = qobject_cast<TOQBTable *>(child))
            result << box;
    }
    return result;
}

QList<TOQBLink *> TOQBArea::links() const
{
    QList<TOQBLink *> result;
    for (QObject *child : m_canvas->children()) {
        if (auto *link = qobject_cast<TOQBLink *>(child))
            result << link;
    }
    return result;
}

QBModel TOQBArea::model() const
{
    QBModel model;
    if (m_engine) {
        model.useTableAliases = m_engine->UseTableAliases;
        model.engineFamily = m_engine->engineFamily();
    }
    const QList<TOQBTable *> boxes = tables();
    for (const TOQBTable *box : boxes)
        model.tables.append({ box->TableName, box->TableAlias });
    for (const TOQBLink *link : links()) {
        // Links refer to their boxes by position in the same tables() list the model's tables were
        // built from.
        model.links.append({ int(boxes.indexOf(link->Table1)), int(boxes.indexOf(link->Table2)),
            link->FieldName1, link->FieldName2, link->LinkOperator, link->JoinType });
    }
    if (m_grid)
        model.columns = m_grid->fieldColumns();
    return model;
}

void TOQBArea::fitCanvas()
{
    QRect used;
    // With no boxes, the empty rect's right and bottom are -1, so the canvas minimum becomes 29 by
    // 29.
    for (const TOQBTable *box : tables())
        used |= box->geometry();
    m_canvas->setMinimumSize(used.right() + 2 * linkMargin, used.bottom() + 2 * linkMargin);
}

// ------------------------------------------------------------------------------ column list

TOQBLbx::TOQBLbx(TOQBTable *box)
    : QListWidget(box)
    , m_box(box)
{
    setObjectName(QStringLiteral("FieldBox"));
    setFocusPolicy(Qt::NoFocus);
    setAcceptDrops(true);
    // No scroll bars: PlaceTable sizes the list to show every row, and dropEvent turns y into a
    // row without any scroll offset.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QFont small = font();
    small.setBold(false);
    small.setPointSize(8);
    setFont(small);
    // itemChanged fires on every item change, so the tick handler also checks the quiet flags.
    connect(this, &QListWidget::itemChanged, this, &TOQBLbx::itemTicked);
}

bool TOQBLbx::isTicked(int row) const
{
    const QListWidgetItem *entry = item(row);
    return entry && entry->checkState() == Qt::Checked;
}

void TOQBLbx::setTicked(int row, bool ticked)
{
    if (QListWidgetItem *entry = item(row)) {
        // The rollback restores the earlier flag value even when calls nest.
        const QScopedValueRollback quiet(m_quiet, true);
        entry->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }
}

int TOQBLbx::rowHeight() const
{
    // Row 0's height stands for every row; 0 when empty, which callers check before dividing.
    return count() > 0 ? sizeHintForRow(0) : 0;
}

void TOQBLbx::itemTicked(QListWidgetItem *entry)
{
    TOQBGrid *grid = m_box->area()->grid();
    // Restoring ticks, quiet ticking or a missing grid leave the grid untouched.
    if (Loading || m_quiet || !grid)
        return;
    if (entry->checkState() == Qt::Checked) {
        grid->AddColumn(-1, entry->text(), m_box->TableName);
    } else {
        // Searches again after each removal, since columns shift, until no grid column shows this
        // field.
        for (int column = grid->FindFieldColumn(entry->text()); column >= 0;
             column = grid->FindFieldColumn(entry->text()))
            grid->RemoveColumn(column);
    }
    grid->viewport()->update();
}

void TOQBLbx::mousePressEvent(QMouseEvent *event)
{
    QListWidget::mousePressEvent(event);
    // Only a left press can start a drag; its point is kept for the distance test.
    m_dragArmed = event->button() == Qt::LeftButton;
    m_pressPoint = event->position().toPoint();
}

void TOQBLbx::mouseMoveEvent(QMouseEvent *event)
{
    // Short moves go to the list as usual, so clicking and ticking keep working.
    if (!m_dragArmed || !(event->buttons() & Qt::LeftButton)
        || (event->position().toPoint() - m_pressPoint).manhattanLength()
            < QApplication::startDragDistance()) {
        QListWidget::mouseMoveEvent(event);
        return;
    }
    // Disarms first, so one press starts at most one drag.
    m_dragArmed = false;
    auto *drag = new QDrag(this);
    auto *data = new QMimeData;
    // The row sent is the current row, which the press has just set.
    data->setData(QLatin1String(fieldMimeType), fieldDragData(m_box->TableName, currentRow()));
    drag->setMimeData(data);
    drag->exec(Qt::LinkAction | Qt::CopyAction);
}

void TOQBLbx::contextMenuEvent(QContextMenuEvent *event)
{
    // Raises the box so it is on top while its menu is open.
    m_box->raise();
    m_box->mnu->popup(event->globalPos());
}

void TOQBLbx::dragEnterEvent(QDragEnterEvent *event)
{
    if (TOQBArea::acceptsDrag(event->mimeData()))
        event->acceptProposedAction();
}

void TOQBLbx::dragMoveEvent(QDragMoveEvent *event)
{
    if (TOQBArea::acceptsDrag(event->mimeData()))
        event->acceptProposedAction();
}

void TOQBLbx::dropEvent(QDropEvent *event)
{
    const QPoint point = event->position().toPoint();
    if (event->mimeData()->hasFormat(QLatin1String(tableListMimeType))) {
        event->acceptProposedAction();
        // Maps the drop point to canvas coordinates so the new box appears where it was dropped.
        const QPoint onCanvas = viewport()->mapTo(m_box->area()->canvas(), point);
        m_box->area()->AddTableBox(droppedTable(event->mimeData()), onCanvas.x(), onCanvas.y());
        return;
    }
    const TOQBArea::DraggedField dragged = m_box->area()->draggedField(event->mimeData());
    TOQBLbx *source = dragged.list;
    if (!source)
        return;
    event->acceptProposedAction();
    const int height = rowHeight();
    // Turns y into a row, clamped to the last one: with 16 px rows, y 40 gives row 2.
    const int row = height == 0 ? 0 : std::min(point.y() / height, count() - 1);
    const int sourceRow = dragged.row;
    // Row 0 is "*", which cannot be an end of a link.
    if (row <= 0 || sourceRow <= 0)
        return;
    if (source == this) {
        // Two different rows of one list make a self link; a row dropped on itself does nothing.
        if (row != sourceRow)
            m_box->area()->AddLink(m_box, m_box, sourceRow, row);
    } else {
        // The dragged column becomes Table1's end.
        m_box->area()->AddLink(source->box(), m_box, sourceRow, row);
    }
}

// -------------------------------------------------------------------------------- table box

TOQBTable::TOQBTable(TOQBArea *area)
    : QFrame(area->canvas())
    , m_area(area)
{
    setObjectName(QStringLiteral("TOQBTable"));
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
    setMidLineWidth(1);
    // Hidden until PlaceTable has filled and sized it.
    hide();
    setAutoFillBackground(true);

    CloseButton = new QToolButton(this);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    CloseButton->setToolTip(textOf("dqb_3"));
    CloseButton->setIcon(QIcon::fromTheme(
        QStringLiteral("window-close"), style()->standardIcon(QStyle::SP_TitleBarCloseButton)));
    CloseButton->setAutoRaise(true);
    UnlinkButton = new QToolButton(this);
    UnlinkButton->setObjectName(QStringLiteral("UnlinkButton"));
    UnlinkButton->setToolTip(textOf("dqb_4"));
    UnlinkButton->setIcon(QIcon::fromTheme(
        QStringLiteral("edit-clear-all"), style()->standardIcon(QStyle::SP_DialogResetButton)));
    UnlinkButton->setAutoRaise(true);
    // CloseTable defers deletion, so the button's own click can finish.
    connect(CloseButton, &QToolButton::clicked, this, [this] { m_area->CloseTable(this); });
    connect(UnlinkButton, &QToolButton::clicked, this, [this] { m_area->RemoveLinksOf(this); });

    FieldBox = new TOQBLbx(this);

    mnu = new QMenu(this);
    mnu->setObjectName(QStringLiteral("mnu"));
    connect(menuItem(mnu, "mnuSelectAll", textOf("dqb_5")), &QAction::triggered, this,
        &TOQBTable::mnuSelectAllClick);
    connect(menuItem(mnu, "mnuUnSelectAll", textOf("dqb_6")), &QAction::triggered, this,
        &TOQBTable::mnuUnSelectAllClick);
    mnu->addSeparator();
    connect(menuItem(mnu, "mnuUnLink", textOf("dqb_7")), &QAction::triggered, this,
        [this] { m_area->RemoveLinksOf(this); });
    connect(menuItem(mnu, "mnuClose", textOf("dqb_3")), &QAction::triggered, this,
        [this] { m_area->CloseTable(this); });
}

QString TOQBTable::title() const
{
    const TOQBEngine *engine = m_area->engine();
    // Shows "name : alias" only when the engine uses table aliases.
    return engine && engine->UseTableAliases ? TableName + QStringLiteral(" : ") + TableAlias
                                             : TableName;
}

bool TOQBTable::PlaceTable(const QString &name, int X, int Y)
{
    move(X, Y);
    QFont bold = font();
    bold.setBold(true);
    bold.setPointSize(8);
    setFont(bold);
    TableName = name;
    TOQBEngine *engine = m_area->engine();
    // AddTableBox has already checked the engine, so it is used without a test here.
    TableAlias = engine->aliasOf(name);
    try {
        // LoadFieldNames fills engine->FieldNames, read below; only SqlError is caught here.
        engine->LoadFieldNames(name);
    } catch (const SqlError &error) {
        Dialogs::messageBoxText(error.message(), applicationTitle(), QMessageBox::Critical);
        return false;
    }
    {
        // Blocks signals so adding the unticked items does not reach itemTicked.
        const QSignalBlocker quiet(FieldBox);
        FieldBox->clear();
        for (const QString &field : engine->FieldNames) {
            auto *entry = new QListWidgetItem(field, FieldBox);
            entry->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            entry->setCheckState(Qt::Unchecked);
        }
    }
    // The list is rows times row height plus 4: five 16 px rows give 84, and the box is 27 px
    // taller for the title strip.
    const int rowHeight = FieldBox->rowHeight();
    const int fieldHeight = FieldBox->count() * rowHeight + 4;
    const QFontMetrics titleMetrics(font());
    const QFontMetrics itemMetrics(FieldBox->font());
    // The width covers the title plus 56 or the widest column plus 24, whichever is more, then 42
    // more.
    int width = titleMetrics.horizontalAdvance(name) + 56;
    for (const QString &field : engine->FieldNames)
        width = std::max(width, itemMetrics.horizontalAdvance(field) + 24);
    width += 42;
    // The title sits between the table picture and the two buttons.
    const int titleRoom = 26 + 2 * 24 + 6;
    if (width - titleRoom < titleMetrics.horizontalAdvance(title()))
        width = titleMetrics.horizontalAdvance(title()) + titleRoom;
    resize(width, fieldHeight + 27);
    FieldBox->setGeometry(1, 26, width - 2, fieldHeight);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(0xa6, 0xca, 0xf0));
    colours.setColor(QPalette::WindowText, Qt::black);
    setPalette(colours);
    FieldBox->show();
    // Both buttons sit at the right edge, the close button outermost.
    CloseButton->setGeometry(width - 24, 4, 20, 20);
    UnlinkButton->setGeometry(width - CloseButton->width() - 24, 4, 20, 20);
    CloseButton->show();
    UnlinkButton->show();
    show();
    return true;
}

int TOQBTable::FieldRowY(int index) const
{
    const int height = FieldBox->rowHeight();
    // The middle of a row: with the list at y 26 and 16 px rows, index 2 gives 26 + 32 + 8 + 1 =
    // 67 in the box, then mapped to the canvas.
    const QPoint inBox(FieldBox->x(), FieldBox->y() + index * height + height / 2 + 1);
    return mapTo(m_area->canvas(), inBox).y();
}

void TOQBTable::mnuSelectAllClick()
{
    TOQBGrid *grid = m_area->grid();
    // Starts at row 1, past "*"; since setTicked keeps the grid quiet, a column is added here for
    // each row.
    for (int row = 1; row < FieldBox->count(); ++row) {
        FieldBox->setTicked(row, true);
        if (grid)
            grid->AddColumn(-1, FieldBox->item(row)->text(), TableName);
    }
}

void TOQBTable::mnuUnSelectAllClick()
{
    // With only "*" or nothing there is nothing to untick.
    if (FieldBox->count() <= 1)
        return;
    for (int row = 1; row < FieldBox->count(); ++row)
        FieldBox->setTicked(row, false);
    if (TOQBGrid *grid = m_area->grid())
        grid->RemoveTableColumns(TableName);
}

void TOQBTable::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.drawPixmap(6, 6, Icons::pixmap(Icons::Picture::Tables, 16));
    painter.setFont(font());
    painter.setPen(Qt::black);
    // The text stops 74 px before the right edge, clear of the two buttons.
    painter.drawText(QRect(26, 4, width() - 74, 20), Qt::AlignLeft | Qt::AlignVCenter, title());
}

void TOQBTable::mousePressEvent(QMouseEvent *event)
{
    // Any press raises the box; right presses then open its menu.
    raise();
    if (event->button() == Qt::RightButton) {
        mnu->popup(event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    // The press is kept in global coordinates, since the box stays put while the outline moves.
    m_pressPoint = event->globalPosition().toPoint();
    m_moving = true;
    // The outline is made once, on the canvas, and reused for later moves.
    if (!m_outline)
        m_outline = new QRubberBand(QRubberBand::Rectangle, m_area->canvas());
    m_outline->setGeometry(geometry());
    m_outline->show();
}

void TOQBTable::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_moving)
        return;
    const QPoint offset = event->globalPosition().toPoint() - m_pressPoint;
    // Only the outline follows the mouse; the box moves on release.
    m_outline->setGeometry(geometry().translated(offset));
}

void TOQBTable::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_moving && event->button() == Qt::LeftButton) {
        m_moving = false;
        m_outline->hide();
        const QPoint offset = event->globalPosition().toPoint() - m_pressPoint;
        if (!offset.isNull()) {
            // Clamped to 0, since the canvas cannot scroll to negative coordinates.
            move(std::max(0, x() + offset.x()), std::max(0, y() + offset.y()));
            m_area->fitCanvas();
        }
    }
    // Links are refitted on every release, moved or not.
    m_area->FitLinksOf(this);
}

// ------------------------------------------------------------------------------------- link

TOQBLink::TOQBLink(TOQBArea *area)
    : QWidget(area->canvas())
    , m_area(area)
{
    setObjectName(QStringLiteral("TOQBLink"));
    // Presses go to what lies below; the canvas hands those inside HitRegion back to the link.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Placeholder size and hit region until FitLink gives the real geometry, which resizeEvent
    // then follows.
    resize(105, 105);
    HitRegion = QRegion(0, 0, 15, 15);
    mnu = new QMenu(this);
    mnu->setObjectName(QStringLiteral("mnu"));
    mnuLinkName = menuItem(mnu, "mnuLinkName", QString());
    // A disabled title item naming the two tables, set by FitLink.
    mnuLinkName->setEnabled(false);
    mnu->addSeparator();
    connect(menuItem(mnu, "mnuOptions", textOf("dqb_8")), &QAction::triggered, this,
        &TOQBLink::mnuOptionsClick);
    connect(menuItem(mnu, "mnuUnlink", textOf("dqb_9")), &QAction::triggered, this,
        [this] { m_area->RemoveLink(this); });
}

bool TOQBLink::mnuOptionsClick()
{
    // The form starts with the link's ends and current choices; on cancel nothing changes.
    TOQBLinkForm form(window());
    form.txtTable1->setText(Table1->TableName);
    form.txtCol1->setText(FieldName1);
    form.txtTable2->setText(Table2->TableName);
    form.txtCol2->setText(FieldName2);
    form.setOperatorIndex(LinkOperator);
    form.setJoinIndex(JoinType);
    if (Dialogs::execDialog(form) != QDialog::Accepted)
        return false;
    LinkOperator = form.operatorIndex();
    JoinType = form.joinIndex();
    return true;
}

QPolygon TOQBLink::linePoints() const
{
    const int W = width();
    const int H = height();
    const int h = HorzArrangement;
    const int v = VertArrangement;
    // A self link is a bracket to the right of the box: out 10 px at one row, down, and back at
    // the other.
    if (Table1 == Table2)
        return { QPoint(0, 7), QPoint(10, 7), QPoint(10, H - 7), QPoint(0, H - 7) };
    // Diagonal cases: the line runs from one upper corner 15 px out, slants across, and ends at
    // the opposite lower corner.
    if ((h == 1 && v == 1) || (h == 4 && v == 2))
        return { QPoint(0, 7), QPoint(15, 7), QPoint(W - 15, H - 7), QPoint(W, H - 7) };
    if ((h == 4 && v == 1) || (h == 1 && v == 2))
        return { QPoint(W, 7), QPoint(W - 15, 7), QPoint(15, H - 7), QPoint(0, H - 7) };
    // Wrap-around cases need a width over 27 so the inner ends, 5 and 15 px from the right, fit.
    if (W > 27 && ((h == 2 && v == 1) || (h == 3 && v == 2)))
        return { QPoint(0, 7), QPoint(15, 7), QPoint(W - 5, H - 7), QPoint(W - 15, H - 7) };
    if (W > 27)
        return { QPoint(W - 15, 7), QPoint(W - 5, 7), QPoint(15, H - 7), QPoint(0, H - 7) };
    // Narrow links become a bracket whose upright stands 12 px from the right edge.
    return { QPoint(0, 7), QPoint(W - 12, 7), QPoint(W - 12, H - 7), QPoint(0, H - 7) };
}

void TOQBLink::updateHitRegion()
{
    const QPolygon line = linePoints();
    const QPoint P1 = line.at(1);
    const QPoint P2 = line.at(2);
    // The hit region is a band around the middle segment from P1 to P2, its corners 5 px off each
    // end diagonally.
    HitRegion = QRegion(QPolygon({ QPoint(P1.x() + 5, P1.y() - 5), QPoint(P1.x() - 5, P1.y() + 5),
                            QPoint(P2.x() - 5, P2.y() + 5), QPoint(P2.x() + 5, P2.y() - 5) }),
        Qt::OddEvenFill);
}

void TOQBLink::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The points depend on the size, so a resize recomputes the hit region.
    updateHitRegion();
}

void TOQBLink::paintEvent(QPaintEvent *)
{
    // Also recomputed here, since FitLink can change the arrangement without changing the size.
    updateHitRegion();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1.5));
    painter.drawPolyline(linePoints());
}
