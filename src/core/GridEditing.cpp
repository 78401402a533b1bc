#include "GridEditing.h"

#include "core/Icons.h"
#include "core/LanguageTexts.h"
#include "core/uDados.h"
#include "core/GridCells.h"
#include "core/uMemoEditorDBGrid.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/SqlText.h"
#include "platform/db/UpdateResolver.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guards.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QMenu>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <utility>

bool isMemoField(FieldType type)
{
    return type == FieldType::Memo;
}

bool isBlobField(FieldType type)
{
    return type == FieldType::Blob || type == FieldType::Bytes;
}

QString pictureFileFilter()
{
    QStringList patterns;
    for (const QByteArray &format : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    return patterns.join(QLatin1Char(';')) + QLatin1Char('|') + patterns.join(QLatin1Char(';'))
        + QStringLiteral("|*.*|*.*");
}

// ---------------------------------------------------------------- picture label

CellPictureLabel::CellPictureLabel(QWidget *parent)
    : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
    setMinimumSize(1, 1);
}

bool CellPictureLabel::setPictureData(const QByteArray &bytes)
{
    QPixmap pixmap;
    if (bytes.isEmpty() || !pixmap.loadFromData(bytes)) {
        clearPicture();
        return false;
    }
    m_picture = pixmap;
    showScaled();
    return true;
}

void CellPictureLabel::clearPicture()
{
    m_picture = QPixmap();
    clear();
}

void CellPictureLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    if (!m_picture.isNull())
        showScaled();
}

void CellPictureLabel::showScaled()
{
    const QSize room = contentsRect().size();
    if (room.width() < 1 || room.height() < 1) {
        setPixmap(m_picture);
        return;
    }
    setPixmap(m_picture.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// ---------------------------------------------------------------- side panels

CellPanels createCellPanels(QWidget *parent)
{
    CellPanels panels;
    panels.Panel11 = new QWidget(parent);
    panels.Panel11->setObjectName(QStringLiteral("Panel11"));
    panels.Panel11->setMinimumHeight(160);
    auto *layout = new QHBoxLayout(panels.Panel11);
    layout->setContentsMargins(0, 0, 0, 0);
    // The picture stands left of the memo when both show.
    panels.PainelImagem = new QWidget(panels.Panel11);
    panels.PainelImagem->setObjectName(QStringLiteral("PainelImagem"));
    panels.PainelImagem->setVisible(false);
    auto *picture = new QVBoxLayout(panels.PainelImagem);
    picture->setContentsMargins(0, 0, 0, 0);
    panels.imgCampoImagem = new CellPictureLabel(panels.PainelImagem);
    panels.imgCampoImagem->setObjectName(QStringLiteral("imgCampoImagem"));
    picture->addWidget(panels.imgCampoImagem);
    layout->addWidget(panels.PainelImagem);
    panels.mmCampoMemo = new QPlainTextEdit(panels.Panel11);
    panels.mmCampoMemo->setObjectName(QStringLiteral("mmCampoMemo"));
    panels.mmCampoMemo->setReadOnly(true);
    panels.mmCampoMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    panels.mmCampoMemo->setVisible(false);
    layout->addWidget(panels.mmCampoMemo, 1);
    panels.Panel11->setVisible(false);
    return panels;
}

void showCellPanels(const CellPanels &panels, bool memo, bool picture)
{
    panels.mmCampoMemo->setVisible(memo);
    panels.PainelImagem->setVisible(picture);
    // Beside the memo the picture keeps to the left; alone it takes the whole panel.
    if (auto *layout = qobject_cast<QHBoxLayout *>(panels.Panel11->layout()))
        layout->setStretchFactor(panels.PainelImagem, memo ? 0 : 1);
    panels.PainelImagem->setMaximumWidth(memo ? 320 : QWIDGETSIZE_MAX);
    panels.Panel11->setVisible(memo || picture);
}

void refreshCellPanels(const CellPanels &panels, const Dataset &dataset, int column)
{
    if (!dataset.isActive() || dataset.isEditing())
        return;
    panels.imgCampoImagem->clearPicture();
    panels.mmCampoMemo->clear();
    if (column < 0 || column >= dataset.fieldCount() || dataset.isEmpty())
        return;
    const FieldType type = dataset.field(column).type;
    if (isMemoField(type)) {
        panels.mmCampoMemo->setPlainText(dataset.asString(column));
    } else if (isBlobField(type)) {
        panels.imgCampoImagem->setPictureData(dataset.value(column).toByteArray());
    }
}

// ---------------------------------------------------------------- cell editor

QToolButton *createCellEditButton(DataGrid *grid)
{
    auto *button = new QToolButton(grid->viewport());
    button->setObjectName(QStringLiteral("GridDadosEditButton"));
    button->setText(QStringLiteral("..."));
    button->setVisible(false);
    return button;
}

void placeCellEditButton(QToolButton *button, DataGrid &grid, const Dataset &dataset)
{
    if (!button)
        return;
    button->setVisible(false);
    if (!dataset.isActive() || grid.dataset() != &dataset)
        return;
    int column = grid.currentIndex().column();
    int row = grid.currentIndex().row();
    if (dataset.isEmpty()) {
        // No cell to sit on: the first row of the first long-text or binary column, where
        // the new row will appear.
        column = -1;
        for (int field = 0; field < dataset.fieldCount() && column < 0; ++field) {
            const FieldType type = dataset.field(field).type;
            if (isMemoField(type) || isBlobField(type))
                column = field;
        }
        row = 0;
    }
    if (column < 0 || column >= dataset.fieldCount() || row < 0)
        return;
    const FieldType type = dataset.field(column).type;
    if (!isMemoField(type) && !isBlobField(type))
        return;
    const int x = grid.columnViewportPosition(column);
    const int y = dataset.isEmpty() ? 0 : grid.rowViewportPosition(row);
    const int height = grid.verticalHeader()->defaultSectionSize();
    const int width = grid.columnWidth(column);
    button->setProperty("column", column);
    button->setGeometry(x + std::max(width - height, 0), y, height, height);
    button->setVisible(true);
    button->raise();
}

void editCellWithEditor(Dataset &dataset, int column)
{
    if (!dataset.isActive() || column < 0 || column >= dataset.fieldCount())
        return;
    if (dataset.isEmpty())
        dataset.insert();
    else
        dataset.edit();
    const FieldType type = dataset.field(column).type;
    if (isMemoField(type)) {
        TfMemoEditorDBGrid editor;
        editor.Texto = dataset.asString(column);
        Dialogs::execDialog(editor);
        // After Cancel Texto still holds the cell's own text.
        dataset.setValue(column, editor.Texto);
    } else if (isBlobField(type)) {
        const QString path = Dialogs::openFileName(QString(), QString(), pictureFileFilter());
        if (path.isEmpty())
            return;
        dataset.setValue(column, readFileBytes(path));
    }
}

QByteArray readFileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            QStringLiteral("%1: %2").arg(path, file.errorString()).toStdString());
    return file.readAll();
}

// ---------------------------------------------------------------- clipboard

int selectedGridColumn(const DataGrid &grid)
{
    const int column = grid.currentIndex().column();
    return column >= 0 ? column : 0;
}

void copyCellText(const Dataset &dataset, int column)
{
    if (!dataset.isActive() || dataset.fieldCount() == 0)
        return;
    QApplication::clipboard()->setText(dataset.asString(column));
}

void pasteCellText(Dataset &dataset, int column)
{
    if (!dataset.isActive() || dataset.fieldCount() == 0)
        return;
    const QString text = QApplication::clipboard()->text();
    dataset.edit();
    dataset.setValue(column, text);
}

void setCellNull(Dataset &dataset, int column)
{
    if (!dataset.isActive() || dataset.fieldCount() == 0)
        return;
    dataset.edit();
    dataset.setValue(column, QVariant());
}

void showGridPopup(DataGrid &grid, const Dataset &dataset, QMenu &menu, const QPoint &position)
{
    if (dataset.isActive() && !grid.isMultiSelect() && !dataset.isEditing()) {
        const QModelIndex cell = grid.indexAt(position);
        if (cell.isValid())
            grid.setCurrentIndex(cell);
        grid.setFocus();
    }
    menu.popup(grid.viewport()->mapToGlobal(position));
}

// ---------------------------------------------------------------- delete

bool deleteRowsAsked(Dataset &dataset, DataGrid &grid)
{
    if (!dataset.isActive() || dataset.isEmpty())
        return false;
    const QList<int> rows = grid.isMultiSelect() ? grid.selectedRows() : QList<int>();
    bool yes = false;
    if (!rows.isEmpty()) {
        const QString question = textOf(u"excluir") + QLatin1Char(' ')
            + QString::number(rows.size()) + QLatin1Char(' ') + textOf(u"regs_select")
            + QLatin1Char('?');
        yes = Dialogs::messageBoxText(question, textOf(u"confirmacao"), QMessageBox::Question,
                  QMessageBox::Yes | QMessageBox::No)
            == QMessageBox::Yes;
    } else {
        yes = Dialogs::confirm(u"excluir_reg_select");
    }
    if (!yes)
        return false;
    dataset.cancel();
    {
        ControlsDisabled quiet(dataset);
        if (rows.isEmpty()) {
            dataset.remove();
        } else {
            // From the bottom up, so that each deletion leaves the rows still to go where
            // they were.
            QList<int> descending = rows;
            std::sort(descending.begin(), descending.end(), std::greater<int>());
            for (const int row : std::as_const(descending)) {
                if (row >= dataset.recordCount())
                    continue;
                dataset.moveTo(row);
                dataset.remove();
            }
        }
    }
    grid.setMultiSelect(false);
    return true;
}

// ---------------------------------------------------------------- columns

void arrangeColumnWidths(DataGrid &grid, bool equalWidths)
{
    if (equalWidths)
        grid.setAllColumnWidths(equalColumnWidth);
    else
        grid.fitColumnsToContents(maxFittedColumnWidth);
}

void setCellDelegates(DataGrid &grid, const Dataset &dataset, QList<int> &columns)
{
    // Delegates left from the previous statement would land on other fields.
    for (const int column : std::exchange(columns, {})) {
        if (QAbstractItemDelegate *old = grid.itemDelegateForColumn(column)) {
            grid.setItemDelegateForColumn(column, nullptr);
            old->deleteLater();
        }
    }
    const QString protocol = Conexao ? Conexao->protocol() : QString();
    const bool correctFloats = protocol.contains(u"firebird") || protocol.contains(u"postgresql");
    for (int column = 0; column < dataset.fieldCount(); ++column) {
        const FieldType type = dataset.field(column).type;
        // Blobs are cut like long texts: their cells show a prefix, never the megabytes.
        std::optional<DataTabCellDelegate::Kind> kind;
        if (isMemoField(type) || isBlobField(type))
            kind = DataTabCellDelegate::Kind::Memo;
        else if (type == FieldType::Float && correctFloats)
            kind = DataTabCellDelegate::Kind::Float;
        if (kind) {
            grid.setItemDelegateForColumn(column, new DataTabCellDelegate(&grid, *kind));
            columns << column;
        }
    }
}

// ---------------------------------------------------------------- commands and signals

void runIfActive(Dataset &dataset, void (Dataset::*command)())
{
    if (dataset.isActive())
        (dataset.*command)();
}

QWidget *createGridNavigator(QWidget *parent, Dataset &dataset)
{
    auto *navigator = new QWidget(parent);
    navigator->setObjectName(QStringLiteral("navegaGridDados"));
    auto *layout = new QHBoxLayout(navigator);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const auto move = [&](const char *name, Icons::Move picture, void (Dataset::*step)()) {
        auto *button = new QToolButton(navigator);
        button->setObjectName(QString::fromLatin1(name));
        button->setAutoRaise(true);
        button->setIcon(Icons::moveIcon(picture));
        layout->addWidget(button);
        QObject::connect(button, &QToolButton::clicked, navigator,
            [&dataset, step] { runIfActive(dataset, step); });
    };
    move("navegaGridDadosFirst", Icons::Move::First, &Dataset::first);
    move("navegaGridDadosPrior", Icons::Move::Prior, &Dataset::prior);
    move("navegaGridDadosNext", Icons::Move::Next, &Dataset::next);
    move("navegaGridDadosLast", Icons::Move::Last, &Dataset::last);
    return navigator;
}

void connectCellEditButton(QToolButton *button, DataGrid &grid, QObject *context,
    const std::function<void()> &place, const std::function<void(int)> &click)
{
    QObject::connect(button, &QToolButton::clicked, context,
        [button, click] { click(button->property("column").toInt()); });
    QObject::connect(grid.horizontalScrollBar(), &QScrollBar::valueChanged, context, place);
    QObject::connect(grid.verticalScrollBar(), &QScrollBar::valueChanged, context, place);
    QObject::connect(grid.horizontalHeader(), &QHeaderView::sectionResized, context, place);
}

void watchGridSelection(DataGrid &grid, QObject *context, QPointer<QItemSelectionModel> &watched,
    std::function<void()> &onColEnter, const std::function<void()> &place)
{
    QItemSelectionModel *selection = grid.selectionModel();
    if (!selection || selection == watched)
        return;
    watched = selection;
    // The slot is read when the column changes: whoever detached it meanwhile is obeyed.
    QObject::connect(selection, &QItemSelectionModel::currentColumnChanged, context, [&onColEnter] {
        if (onColEnter)
            onColEnter();
    });
    QObject::connect(selection, &QItemSelectionModel::currentChanged, context, place);
}

// ---------------------------------------------------------------- control state

void setControlsEnabled(const QList<QWidget *> &widgets, const QList<QAction *> &actions, bool on)
{
    for (QWidget *widget : widgets)
        widget->setEnabled(on);
    for (QAction *action : actions)
        action->setEnabled(on);
}

void setCommitControls(const GridEditingControls &controls, bool enabled)
{
    setControlsEnabled({ controls.commit, controls.rollback },
        { controls.commitItem, controls.rollbackItem }, enabled);
}

void applyEditState(const GridEditingControls &c, const Query &query)
{
    const bool editing = query.isEditing();
    setControlsEnabled({ c.post, c.cancel }, { c.postItem, c.cancelItem }, editing);
    setControlsEnabled(QList<QWidget *> { c.navigator, c.refresh, c.insert, c.edit, c.remove,
                           c.sortAsc, c.sortDesc, c.print, c.applyFilter, c.removeFilter }
            + c.browseWidgets,
        { c.refreshItem, c.insertItem, c.editItem, c.removeItem, c.sortAscItem, c.sortDescItem,
            c.exportItem, c.printItem },
        !editing);
    if (editing) {
        setCommitControls(c, false);
        return;
    }
    if (query.isActive() && query.updatesPending())
        setCommitControls(c, true);
    if (!query.isActive() || query.isEmpty())
        setControlsEnabled({ c.edit, c.remove }, { c.editItem, c.removeItem }, false);
}

namespace {

// What opening a result switches on and closing it off, commit and rollback aside.
void setResultControls(const GridEditingControls &c, bool on)
{
    setControlsEnabled(QList<QWidget *> { c.print, c.filterLabel, c.filter, c.applyFilter,
                           c.removeFilter, c.refresh, c.insert, c.edit, c.post, c.cancel, c.remove,
                           c.picturePanel, c.memoPanel, c.sortAsc, c.sortDesc, c.closeResult }
            + c.resultWidgets,
        { c.copyItem, c.pasteItem, c.nullItem, c.refreshItem, c.insertItem, c.editItem,
            c.removeItem, c.picturePanelItem, c.memoPanelItem, c.sortAscItem, c.sortDescItem,
            c.exportItem, c.printItem, c.closeItem },
        on);
}

} // namespace

void resultOpened(const GridEditingControls &controls)
{
    setResultControls(controls, true);
}

void arrangeOpenedGrid(
    DataGrid &grid, const Dataset &dataset, QList<int> &delegateColumns, bool equalWidths)
{
    grid.verticalHeader()->setVisible(true);
    grid.setShowGrid(true);
    grid.horizontalHeader()->setStretchLastSection(false);
    setCellDelegates(grid, dataset, delegateColumns);
    arrangeColumnWidths(grid, equalWidths);
}

void resultClosed(const GridEditingControls &controls)
{
    setResultControls(controls, false);
    setControlsEnabled({}, { controls.postItem, controls.cancelItem }, false);
    setCommitControls(controls, false);
    // Through the toggles, so that each panel's own closing runs as on a click.
    for (QToolButton *panel : { controls.picturePanel, controls.memoPanel }) {
        if (panel->isChecked())
            panel->toggle();
    }
    DataGrid &grid = *controls.grid;
    grid.verticalHeader()->setVisible(false);
    grid.setShowGrid(false);
    grid.horizontalHeader()->setStretchLastSection(true);
    grid.setMultiSelect(false);
}

// ---------------------------------------------------------------- commit

void commitCachedEdits(Query &query, Connection &connection)
{
    query.post();
    applyUpdates(query, connection);
}

bool canWriteBack(const Query &query)
{
    return query.isActive() && Conexao && Conexao->isConnected();
}

void rollbackGridEdits(Query &query, const GridEditingControls &controls)
{
    if (!canWriteBack(query))
        return;
    query.cancelUpdates();
    setCommitControls(controls, false);
}

bool confirmPendingEdits(
    Query &query, const GridEditingControls &controls, const std::function<bool()> &commit)
{
    if (!query.isActive())
        return true;
    const bool changedRow = query.isEditing() && query.isModified();
    if (!query.updatesPending() && !changedRow)
        return true;
    switch (Dialogs::messageBox(u"dados_pendentes", u"confirmacao", QMessageBox::Question,
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
    case QMessageBox::Yes:
        return commit();
    case QMessageBox::No:
        query.cancelUpdates();
        setCommitControls(controls, false);
        return true;
    default:
        return false;
    }
}

bool commitGridEdits(Query &query, const GridEditingControls &controls,
    const std::function<void()> &reopen, const std::function<void()> &afterwards)
{
    if (!Conexao || !Conexao->isConnected())
        return false;
    Connection &connection = *Conexao;
    WaitCursor wait;
    try {
        // One transaction: every cached change or none; the cache is emptied only after the
        // server took the COMMIT.
        commitCachedEdits(query, connection);
    } catch (const std::exception &error) {
        wait.restore();
        Dialogs::errorBox(u"erro_acesso_dados", QString::fromUtf8(error.what()));
        return false;
    }
    setCommitControls(controls, false);

    // The rows are on the server now: whatever fails from here on must not read as a failed
    // commit. The session stays: a script page may still have its own work open in it.
    try {
        if (TipoBanco == u"sqlite" || TipoBanco == u"firebird")
            reopen();
        if (afterwards)
            afterwards();
    } catch (const std::exception &error) {
        wait.restore();
        Dialogs::errorBox(u"commit_ok_falha_reconexao", QString::fromUtf8(error.what()));
    }
    return true;
}

void reconnectKeepingDatabase(Connection &connection)
{
    const QString database = connection.currentDatabase();
    connection.reconnect();
    if (TipoBanco == u"mysql" && !database.isEmpty() && connection.currentDatabase() != database)
        connection.executeDirect(QStringLiteral("USE ") + quoteIdentifier(database));
}
