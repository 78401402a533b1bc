#include "GridEditing.h"

#include "core/ErrorHandler.h"
#include "core/Icons.h"
#include "core/LanguageTexts.h"
#include "core/uDados.h"
#include "core/GridCells.h"
#include "core/uMemoEditorDBGrid.h"
#include "platform/db/Connection.h"
#include "platform/db/FieldType.h"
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

namespace {

// Long texts get the memo editor and the memo panel; binary values the picture panel and a
// picture file.
bool isMemoField(FieldType type)
{
    return type == FieldType::Memo;
}

bool isBlobField(FieldType type)
{
    return type == FieldType::Blob || type == FieldType::Bytes;
}

// The open dialog's filter for a picture file: every format this build reads, then all files.
QString pictureFileFilter()
{
    QStringList patterns;
    for (const QByteArray &format : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    return patterns.join(QLatin1Char(';')) + QLatin1Char('|') + patterns.join(QLatin1Char(';'))
        + QStringLiteral("|*.*|*.*");
}

// Runs a row or move command on the dataset while it is open; nothing happens otherwise.
void runIfActive(Dataset &dataset, void (Dataset::*command)())
{
    if (dataset.isActive())
        (dataset.*command)();
}

// A control a form leaves out (null) is not touched: it keeps the state its form gave it.
void setControlsEnabled(const QList<QWidget *> &widgets, const QList<QAction *> &actions, bool on)
{
    for (QWidget *widget : widgets) {
        if (widget)
            widget->setEnabled(on);
    }
    for (QAction *action : actions) {
        if (action)
            action->setEnabled(on);
    }
}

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

// ---------------------------------------------------------------- parts of a grid form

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
    // Side by side the picture and the memo share the width by their stretch alone: neither
    // the picture's size nor the memo's text can squeeze the other.
    panels.PainelImagem->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(panels.PainelImagem, 1);
    panels.mmCampoMemo = new QPlainTextEdit(panels.Panel11);
    panels.mmCampoMemo->setObjectName(QStringLiteral("mmCampoMemo"));
    panels.mmCampoMemo->setReadOnly(true);
    panels.mmCampoMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    panels.mmCampoMemo->setVisible(false);
    panels.mmCampoMemo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    layout->addWidget(panels.mmCampoMemo, 1);
    panels.Panel11->setVisible(false);
    return panels;
}

QToolButton *createCellEditButton(DataGrid *grid)
{
    auto *button = new QToolButton(grid->viewport());
    button->setObjectName(QStringLiteral("GridDadosEditButton"));
    button->setText(QStringLiteral("..."));
    button->setVisible(false);
    return button;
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

void setGridPictures(std::initializer_list<QToolButton *> buttons)
{
    using Icons::Picture;
    static const std::pair<const char *, Picture> pictures[] = {
        { "btRemoveFiltro", Picture::ClearFilter },
        { "btImprimirDados", Picture::Print },
        { "btAtualizaGridDados", Picture::Refresh },
        { "btCommitGridDados", Picture::Validator },
        { "btRollbackGridDados", Picture::Undo },
        { "btCampoImagem", Picture::PicturePanel },
        { "btCampoMemo", Picture::MemoPanel },
        { "btOrdemAsc", Picture::SortAscending },
        { "btOrdemDesc", Picture::SortDescending },
        { "btNovoGridDados", Picture::InsertRow },
        { "btEditarGridDados", Picture::EditRow },
        { "btCancelarGridDados", Picture::CancelEdit },
    };
    for (QToolButton *button : buttons) {
        for (const auto &[name, picture] : pictures) {
            if (button->objectName() == QLatin1String(name))
                button->setIcon(Icons::icon(picture));
        }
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

// ---------------------------------------------------------------- the editor

namespace {

// A refusal of our own is not the server's, so it is not shown as a server message.
void showDataAccessFailure(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const NotUpdatableError &refused) {
        Dialogs::messageBox(u"visao_nao_atualizavel", u"atencao", QMessageBox::Warning,
            QMessageBox::Ok, { refused.table() });
    } catch (...) {
        Dialogs::errorBox(u"erro_acesso_dados", exceptionMessage(failure));
    }
}

} // namespace

GridEditor::GridEditor(const GridEditingControls &controls, const GridEditingHandlers &handlers,
    Query &query, std::function<void()> &onColEnter, bool &equalWidths)
    : m_controls(controls)
    , m_query(query)
    , m_onColEnter(onColEnter)
    , m_equalWidths(equalWidths)
{
    grid().setReadOnly(false);
    grid().setCtrlShiftMultiSelect(true);
    grid().setContextMenuPolicy(Qt::CustomContextMenu);
    // What the dataset refuses of the user's typing is the grid's own data-access failure,
    // not an unexpected one for the error window.
    grid().setFailureHandler(showDataAccessFailure);
    connect(&grid(), &QWidget::customContextMenuRequested, this,
        [this](const QPoint &position) { showPopup(position); });
    connectControls(handlers);
    watchGridSelection();
}

void GridEditor::connectControls(const GridEditingHandlers &on)
{
    const GridEditingControls &c = m_controls;
    const auto bind = [this](QToolButton *button, QAction *item, const std::function<void()> &run) {
        if (button)
            connect(button, &QToolButton::clicked, this, run);
        if (item)
            connect(item, &QAction::triggered, this, run);
    };
    bind(c.refresh, c.refreshItem, on.refresh);
    bind(c.insert, c.insertItem, on.insert);
    bind(c.edit, c.editItem, on.edit);
    bind(c.post, c.postItem, on.post);
    bind(c.cancel, c.cancelItem, on.cancel);
    bind(c.remove, c.removeItem, on.remove);
    bind(c.commit, c.commitItem, on.commit);
    bind(c.rollback, c.rollbackItem, on.rollback);
    bind(c.sortAsc, c.sortAscItem, on.sortAsc);
    bind(c.sortDesc, c.sortDescItem, on.sortDesc);
    bind(c.applyFilter, nullptr, on.applyFilter);
    bind(c.removeFilter, nullptr, on.removeFilter);
    bind(c.closeResult, c.closeItem, on.closeResult);
    bind(nullptr, c.copyItem, on.copy);
    bind(nullptr, c.pasteItem, on.paste);
    bind(nullptr, c.nullItem, on.setNull);
    // The panel buttons are toggled by hand as well (closing the result releases them
    // through toggle()), so the panels follow the checked state rather than the clicks.
    connect(c.memoPanel, &QToolButton::toggled, this, on.memoPanel);
    connect(c.picturePanel, &QToolButton::toggled, this, on.picturePanel);
    connect(c.memoPanelItem, &QAction::triggered, c.memoPanel, &QToolButton::toggle);
    connect(c.picturePanelItem, &QAction::triggered, c.picturePanel, &QToolButton::toggle);
    connect(grid().horizontalHeader(), &QHeaderView::sectionClicked, this, on.titleClick);

    // The ellipsis stays over its cell while the grid scrolls or a column is resized.
    QToolButton *const ellipsis = c.cellEditor;
    connect(ellipsis, &QToolButton::clicked, this,
        [ellipsis, run = on.editCell] { run(ellipsis->property("column").toInt()); });
    const auto place = [this] { placeEditButton(); };
    connect(grid().horizontalScrollBar(), &QScrollBar::valueChanged, this, place);
    connect(grid().verticalScrollBar(), &QScrollBar::valueChanged, this, place);
    connect(grid().horizontalHeader(), &QHeaderView::sectionResized, this, place);

    m_query.afterPost = [run = on.afterPost](Dataset &) { run(); };
    m_query.afterDelete = [run = on.afterDelete](Dataset &) { run(); };
    connect(&m_query, &Dataset::stateChanged, this, on.stateChange);
    connect(&m_query, &Dataset::currentRowChanged, this, [this, run = on.dataChange] {
        run();
        placeEditButton();
    });
}

void GridEditor::watchGridSelection()
{
    QItemSelectionModel *selection = grid().selectionModel();
    if (!selection || selection == m_watchedSelection)
        return;
    m_watchedSelection = selection;
    // The handler is read when the column changes: whoever detached it meanwhile is obeyed.
    connect(selection, &QItemSelectionModel::currentColumnChanged, this, [this] {
        if (m_onColEnter)
            m_onColEnter();
    });
    connect(selection, &QItemSelectionModel::currentChanged, this, [this] { placeEditButton(); });
}

int GridEditor::selectedColumn() const
{
    const int column = grid().currentIndex().column();
    return column >= 0 ? column : 0;
}

// ---------------------------------------------------------------- rows

void GridEditor::insert()
{
    runIfActive(m_query, &Dataset::insert);
}

void GridEditor::edit()
{
    runIfActive(m_query, &Dataset::edit);
}

void GridEditor::post()
{
    // What is typed in a cell whose editor is still open belongs to the row posted.
    if (commitOpenEditor())
        runIfActive(m_query, &Dataset::post);
}

void GridEditor::cancel()
{
    discardOpenEditor();
    runIfActive(m_query, &Dataset::cancel);
}

bool GridEditor::commitOpenEditor()
{
    return !m_query.isActive() || grid().dataset() != &m_query || grid().commitOpenEditor();
}

void GridEditor::discardOpenEditor()
{
    if (grid().dataset() == &m_query)
        grid().discardOpenEditor();
}

bool GridEditor::deleteRows()
{
    if (!m_query.isActive() || m_query.isEmpty())
        return false;
    DataGrid &view = grid();
    const QList<int> rows = view.isMultiSelect() ? view.selectedRows() : QList<int>();
    bool yes = false;
    if (!rows.isEmpty()) {
        // One sentence with the count in place: word order and number forms differ by
        // language, so the question is never put together from pieces.
        yes = Dialogs::confirm(u"regs_select", u"confirmacao", { QString::number(rows.size()) });
    } else {
        yes = Dialogs::confirm(u"excluir_reg_select");
    }
    if (!yes)
        return false;
    m_query.cancel();
    {
        ControlsDisabled quiet(m_query);
        if (rows.isEmpty()) {
            m_query.remove();
        } else {
            // From the bottom up, so that each deletion leaves the rows still to go where
            // they were.
            QList<int> descending = rows;
            std::sort(descending.begin(), descending.end(), std::greater<int>());
            for (const int row : std::as_const(descending)) {
                if (row >= m_query.recordCount())
                    continue;
                m_query.moveTo(row);
                m_query.remove();
            }
        }
    }
    view.setMultiSelect(false);
    return true;
}

// ---------------------------------------------------------------- cells

void GridEditor::copyCell()
{
    if (!m_query.isActive() || m_query.fieldCount() == 0)
        return;
    QApplication::clipboard()->setText(m_query.asString(selectedColumn()));
}

void GridEditor::pasteCell()
{
    if (!m_query.isActive() || m_query.fieldCount() == 0)
        return;
    const QString text = QApplication::clipboard()->text();
    writeCell(selectedColumn(), text);
}

void GridEditor::setCellNull()
{
    if (!m_query.isActive() || m_query.fieldCount() == 0)
        return;
    writeCell(selectedColumn(), QVariant());
}

// Runs from menu items, inside Qt's own frames: a value the dataset refuses is shown here as
// a typed one is, and the row stays in edit for the user to correct or cancel.
void GridEditor::writeCell(int column, const QVariant &value)
{
    try {
        m_query.edit();
        m_query.setValue(column, value);
    } catch (...) {
        grid().showFailure(std::current_exception());
    }
}

void GridEditor::editCell(int column)
{
    if (!m_query.isActive() || column < 0 || column >= m_query.fieldCount())
        return;
    if (m_query.isEmpty())
        m_query.insert();
    else
        m_query.edit();
    const FieldType type = m_query.field(column).type;
    if (isMemoField(type)) {
        TfMemoEditorDBGrid editor;
        const QString handedIn = m_query.asString(column);
        editor.Texto = handedIn;
        Dialogs::execDialog(editor);
        // A text the user left as it was is not written back, so the row is not changed by
        // looking at it and a NULL cell stays NULL.
        if (editor.Texto != handedIn)
            m_query.setValue(column, editor.Texto);
    } else if (isBlobField(type)) {
        const QString path = Dialogs::openFileName(QString(), QString(), pictureFileFilter());
        if (path.isEmpty())
            return;
        m_query.setValue(column, readFileBytes(path));
    }
    // The panels show the new value now, not only once the cursor moves on.
    showInCellPanels(column);
}

void GridEditor::placeEditButton()
{
    QToolButton *const button = m_controls.cellEditor;
    button->setVisible(false);
    DataGrid &view = grid();
    if (!m_query.isActive() || view.dataset() != &m_query)
        return;
    int column = view.currentIndex().column();
    int row = view.currentIndex().row();
    if (m_query.isEmpty()) {
        // No cell to sit on: the first row of the first long-text or binary column, where
        // the new row will appear.
        column = -1;
        for (int field = 0; field < m_query.fieldCount() && column < 0; ++field) {
            const FieldType type = m_query.field(field).type;
            if (isMemoField(type) || isBlobField(type))
                column = field;
        }
        row = 0;
    }
    if (column < 0 || column >= m_query.fieldCount() || row < 0)
        return;
    const FieldType type = m_query.field(column).type;
    if (!isMemoField(type) && !isBlobField(type))
        return;
    const int x = view.columnViewportPosition(column);
    const int y = m_query.isEmpty() ? 0 : view.rowViewportPosition(row);
    const int height = view.verticalHeader()->defaultSectionSize();
    const int width = view.columnWidth(column);
    // The click hands this column to the ellipsis' command.
    button->setProperty("column", column);
    button->setGeometry(x + std::max(width - height, 0), y, height, height);
    button->setVisible(true);
    button->raise();
}

void GridEditor::showPopup(const QPoint &position)
{
    // The grid already made the right-clicked row current (unless in multi-select, where the
    // selection stays as it is); the clicked column becomes current too.
    DataGrid &view = grid();
    if (m_query.isActive() && !view.isMultiSelect() && !m_query.isEditing()) {
        const QModelIndex cell = view.indexAt(position);
        if (cell.isValid())
            view.setCurrentIndex(cell);
        view.setFocus();
    }
    m_controls.popup->popup(view.viewport()->mapToGlobal(position));
}

// ---------------------------------------------------------------- columns

void GridEditor::fitColumnWidths()
{
    grid().fitColumnsToContents();
    m_equalWidths = false;
    placeEditButton();
}

void GridEditor::equalizeColumnWidths()
{
    grid().setAllColumnWidths(equalColumnWidth);
    m_equalWidths = true;
    placeEditButton();
}

void GridEditor::setCellDelegates()
{
    DataGrid &view = grid();
    // Delegates left from the previous statement would land on other fields.
    for (const int column : std::exchange(m_cellDelegateColumns, {})) {
        if (QAbstractItemDelegate *old = view.itemDelegateForColumn(column)) {
            view.setItemDelegateForColumn(column, nullptr);
            old->deleteLater();
        }
    }
    const QString protocol = Conexao ? Conexao->protocol() : QString();
    const bool correctFloats = protocol.contains(u"firebird") || protocol.contains(u"postgresql");
    for (int column = 0; column < m_query.fieldCount(); ++column) {
        const FieldType type = m_query.field(column).type;
        // Blobs are cut like long texts: their cells show a prefix, never the megabytes.
        std::optional<DataTabCellDelegate::Kind> kind;
        if (isMemoField(type) || isBlobField(type))
            kind = DataTabCellDelegate::Kind::Memo;
        else if (type == FieldType::Float && correctFloats)
            kind = DataTabCellDelegate::Kind::Float;
        if (kind) {
            view.setItemDelegateForColumn(column, new DataTabCellDelegate(&view, *kind));
            m_cellDelegateColumns << column;
        }
    }
}

// ---------------------------------------------------------------- side panels

void GridEditor::refreshCellPanels()
{
    if (!m_query.isActive() || m_query.isEditing())
        return;
    showInCellPanels(grid().currentIndex().column());
}

void GridEditor::showInCellPanels(int column)
{
    const CellPanels &panels = m_controls.panels;
    panels.imgCampoImagem->clearPicture();
    panels.mmCampoMemo->clear();
    if (column < 0 || column >= m_query.fieldCount() || m_query.isEmpty())
        return;
    const FieldType type = m_query.field(column).type;
    if (isMemoField(type)) {
        panels.mmCampoMemo->setPlainText(m_query.asString(column));
    } else if (isBlobField(type)) {
        panels.imgCampoImagem->setPictureData(m_query.value(column).toByteArray());
    }
}

void GridEditor::followRow()
{
    if (m_onColEnter)
        refreshCellPanels();
}

void GridEditor::showCellPanels()
{
    const CellPanels &panels = m_controls.panels;
    const bool memo = m_controls.memoPanel->isChecked();
    const bool picture = m_controls.picturePanel->isChecked();
    m_controls.memoPanelItem->setChecked(memo);
    m_controls.picturePanelItem->setChecked(picture);
    panels.mmCampoMemo->setVisible(memo);
    panels.PainelImagem->setVisible(picture);
    // The picture left of the memo, the two sharing the panel's width alike (their sizes
    // ask nothing of it; see createCellPanels); alone either takes the whole panel.
    panels.Panel11->setVisible(memo || picture);
}

// ---------------------------------------------------------------- control state

void GridEditor::setCommitControls(bool enabled)
{
    const GridEditingControls &c = m_controls;
    setControlsEnabled({ c.commit, c.rollback }, { c.commitItem, c.rollbackItem }, enabled);
}

void GridEditor::applyEditState()
{
    const GridEditingControls &c = m_controls;
    const bool editing = m_query.isEditing();
    setControlsEnabled({ c.post, c.cancel }, { c.postItem, c.cancelItem }, editing);
    setControlsEnabled(QList<QWidget *> { c.navigator, c.refresh, c.insert, c.edit, c.remove,
                           c.sortAsc, c.sortDesc, c.print, c.applyFilter, c.removeFilter }
            + c.browseWidgets,
        { c.refreshItem, c.insertItem, c.editItem, c.removeItem, c.sortAscItem, c.sortDescItem,
            c.exportItem, c.printItem },
        !editing);
    if (editing) {
        setCommitControls(false);
        return;
    }
    if (m_query.isActive() && m_query.updatesPending())
        setCommitControls(true);
    if (!m_query.isActive() || m_query.isEmpty())
        setControlsEnabled({ c.edit, c.remove }, { c.editItem, c.removeItem }, false);
}

void GridEditor::resultOpened()
{
    setResultControls(m_controls, true);
    applyEditState();
    DataGrid &view = grid();
    // While an opening has the grid unbound, the grid is arranged once it is bound again.
    if (view.dataset() != &m_query)
        return;
    view.verticalHeader()->setVisible(true);
    view.setShowGrid(true);
    view.horizontalHeader()->setStretchLastSection(false);
    setCellDelegates();
    fitColumns();
    watchGridSelection();
    placeEditButton();
}

void GridEditor::fitColumns()
{
    DataGrid &view = grid();
    if (view.dataset() != &m_query || !m_query.isActive())
        return;
    if (m_equalWidths)
        view.setAllColumnWidths(equalColumnWidth);
    else
        view.fitColumnsToContents(maxFittedColumnWidth);
}

void GridEditor::resultClosed()
{
    setResultControls(m_controls, false);
    setControlsEnabled({}, { m_controls.postItem, m_controls.cancelItem }, false);
    setCommitControls(false);
    // Through the toggles, so that each panel's own closing runs as on a click.
    for (QToolButton *panel : { m_controls.picturePanel, m_controls.memoPanel }) {
        if (panel->isChecked())
            panel->toggle();
    }
    DataGrid &view = grid();
    view.verticalHeader()->setVisible(false);
    view.setShowGrid(false);
    view.horizontalHeader()->setStretchLastSection(true);
    view.setMultiSelect(false);
    placeEditButton();
}

// ---------------------------------------------------------------- commit

bool GridEditor::canWriteBack() const
{
    return m_query.isActive() && Conexao && Conexao->isOpen();
}

void GridEditor::rollback()
{
    if (!canWriteBack())
        return;
    discardOpenEditor();
    m_query.cancelUpdates();
    setCommitControls(false);
}

bool GridEditor::confirmPendingEdits(const std::function<bool()> &commit)
{
    if (!m_query.isActive())
        return true;
    // A value typed in an open editor is an edit too; a refused one keeps the user here.
    if (!commitOpenEditor())
        return false;
    const bool changedRow = m_query.isEditing() && m_query.isModified();
    if (!m_query.updatesPending() && !changedRow)
        return true;
    switch (Dialogs::messageBox(u"dados_pendentes", u"confirmacao", QMessageBox::Question,
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
    case QMessageBox::Yes:
        return commit();
    case QMessageBox::No:
        m_query.cancelUpdates();
        setCommitControls(false);
        return true;
    default:
        return false;
    }
}

bool GridEditor::commit(
    const std::function<void()> &reopen, const std::function<void()> &afterwards)
{
    if (!Conexao || !Conexao->isOpen())
        return false;
    Connection &connection = *Conexao;
    // A value typed in an open editor belongs to what the user commits; a refused one stops
    // the commit with its editor open.
    if (!commitOpenEditor())
        return false;
    WaitCursor wait;
    WrittenRows written;
    try {
        // Only a session already found gone is renewed, at the user's asking: a commit that
        // failed on a lost session may have reached the server, so it is never resent unasked.
        if (connection.isLost())
            reconnectKeepingDatabase(connection);
        // One transaction: every cached change or none; the cache is emptied only after the
        // server took the COMMIT. A row still being edited belongs to what the user commits.
        m_query.post();
        written = applyUpdates(m_query, connection);
    } catch (const TableLocksHeldError &) {
        // Nothing went wrong on the server: the user holds locks the commit will not release.
        wait.restore();
        Dialogs::messageBox(u"dados_bloqueios_tabela_usuario", u"atencao", QMessageBox::Warning);
        return false;
    } catch (const std::exception &) {
        wait.restore();
        showDataAccessFailure(std::current_exception());
        return false;
    }
    setCommitControls(false);
    m_insideUserTransaction = written.insideUserTransaction;

    // The rows are on the server now: whatever fails from here on must not read as a failed
    // commit. The session stays: a script page may still have its own work open in it.
    try {
        if (TipoBanco == u"sqlite" || TipoBanco == u"firebird")
            reopen();
        else
            showServerValues(written, connection);
        if (afterwards)
            afterwards();
    } catch (const std::exception &error) {
        wait.restore();
        Dialogs::errorBox(u"commit_ok_falha_reconexao", QString::fromUtf8(error.what()));
    }
    return true;
}

void GridEditor::showServerValues(const WrittenRows &written, Connection &connection)
{
    // The rows keep their places; the current cell stays where it was.
    const QModelIndex current = grid().currentIndex();
    readBackWrittenRows(m_query, written, connection);
    if (grid().dataset() == &m_query && current.isValid() && m_query.recNo() == current.row()
        && current.column() < m_query.fieldCount())
        grid().setCurrentIndex(m_query.index(current.row(), current.column()));
}
