/*
 * Runs the query builder's window: tables are dragged from the list onto the diagram, ticked
 * fields become columns in the grid, and the grid's cell menus set each column's show, sort,
 * function and group marks. btnSQLClick turns the diagram's model into statement lists, has the
 * engine generate the text and puts it in the memo; btnResultsClick runs that memo text through
 * the engine and binds the result to the data grid. Saving collects window layout, boxes, links
 * and columns into a QBModelFile; opening reads the whole file first, then clears the window and
 * rebuilds it in order: layout, table list, boxes, links, columns.
 */
#include "QBForm.h"

#include "QBDiagram.h"
#include "QBuilder.h"

#include "core/ApplicationTitle.h"
#include "core/Icons.h"
#include "core/LanguageTexts.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Dialogs.h"

#include <QActionGroup>
#include <QFile>
#include <QFileInfo>
#include <QScrollBar>
#include <QSaveFile>
#include <QStringDecoder>
#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The list of the database's tables: dragging an entry carries its name to the diagram.
class TableList : public QListWidget
{
public:
    using QListWidget::QListWidget;

protected:
    // Only the first item's name goes out, as UTF-8 under the builder's own type; with single
    // selection that is the one dragged entry. An empty drag still gets a mime object, just with
    // no data.
    QMimeData *mimeData(const QList<QListWidgetItem *> &items) const override
    {
        auto *data = new QMimeData;
        if (!items.isEmpty())
            data->setData(QLatin1String(tableListMimeType), items.first()->text().toUtf8());
        return data;
    }
    // Naming the one type lets the view offer only this format, which the diagram is expected to
    // accept.
    QStringList mimeTypes() const override { return { QLatin1String(tableListMimeType) }; }
};

} // namespace

TOQBForm::TOQBForm(TOQBuilderDialog *builderDialog, QWidget *parent)
    : QDialog(parent)
    , BuilderDialog(builderDialog)
{
    setObjectName(QStringLiteral("TOQBForm"));
    setWindowTitle(QStringLiteral("Visual Query Builder"));
    setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
        | Qt::WindowCloseButtonHint);
    resize(1008, 620);
    setMinimumSize(900, 600);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    QBBar = new QToolBar(this);
    QBBar->setObjectName(QStringLiteral("QBBar"));
    QBBar->setIconSize(QSize(32, 32));
    layout->addWidget(QBBar);
    // Creates a 48×48 tool button with a 32×32 icon, stores it through the member reference and
    // appends it to the bar, which wraps it in a new action.
    auto button = [this](QToolButton *&member, const char *name, const QIcon &icon) {
        member = new QToolButton(QBBar);
        member->setObjectName(QString::fromLatin1(name));
        member->setIcon(icon);
        member->setFixedSize(48, 48);
        member->setIconSize(QSize(32, 32));
        QBBar->addWidget(member);
    };
    button(btnDB, "btnDB", Icons::icon(Icons::Picture::Connections));
    // The button is reached through the action the bar made for it, the last one added; hiding
    // that action hides the button while it stays created and connected.
    QBBar->actions().constLast()->setVisible(false);
    button(btnNew, "btnNew", Icons::icon(Icons::Picture::NewFile));
    button(btnOpen, "btnOpen", Icons::icon(Icons::Picture::OpenFile));
    button(btnSave, "btnSave", Icons::icon(Icons::Picture::Save));
    QBBar->addSeparator();
    button(btnPages, "btnPages", Icons::icon(Icons::Picture::Columns));
    button(btnTables, "btnTables", Icons::icon(Icons::Picture::Tables));
    btnPages->setCheckable(true);
    btnPages->setChecked(true);
    btnTables->setCheckable(true);
    btnTables->setChecked(true);
    QBBar->addSeparator();
    button(btnSQL, "btnSQL", Icons::icon(Icons::Picture::Definition));
    button(btnResults, "btnResults", Icons::runIcon(Icons::Run::Query));
    button(btnSaveResults, "btnSaveResults", Icons::icon(Icons::Picture::Save));
    // Same as above: the result-saving button exists but is hidden from the bar.
    QBBar->actions().constLast()->setVisible(false);
    QBBar->addSeparator();
    button(btnAbout, "btnAbout", Icons::icon(Icons::Picture::About));
    QBBar->addSeparator();
    button(btnOK, "btnOK", style()->standardIcon(QStyle::SP_DialogOkButton));
    button(btnCancel, "btnCancel", style()->standardIcon(QStyle::SP_DialogCancelButton));

    VSplitter = new QSplitter(Qt::Horizontal, this);
    VSplitter->setObjectName(QStringLiteral("VSplitter"));
    VSplitter->setHandleWidth(5);
    layout->addWidget(VSplitter, 1);
    QBTables = new TableList(VSplitter);
    QBTables->setObjectName(QStringLiteral("QBTables"));
    QBTables->setDragEnabled(true);
    QBTables->setDragDropMode(QAbstractItemView::DragOnly);
    QBTables->setSelectionMode(QAbstractItemView::SingleSelection);
    QBTables->setFocusPolicy(Qt::NoFocus);
    QBTables->setIconSize(QSize(16, 16));
    HSplitter = new QSplitter(Qt::Vertical, VSplitter);
    HSplitter->setObjectName(QStringLiteral("HSplitter"));
    HSplitter->setHandleWidth(5);
    QBDiagram = new TOQBArea(HSplitter);
    Pages = new QTabWidget(HSplitter);
    Pages->setObjectName(QStringLiteral("Pages"));
    TabColumns = new QWidget(Pages);
    TabColumns->setObjectName(QStringLiteral("TabColumns"));
    TabSQL = new QWidget(Pages);
    TabSQL->setObjectName(QStringLiteral("TabSQL"));
    TabResults = new QWidget(Pages);
    TabResults->setObjectName(QStringLiteral("TabResults"));
    Pages->addTab(TabColumns, QStringLiteral("Colunas"));
    Pages->addTab(TabSQL, QStringLiteral("SQL"));
    Pages->addTab(TabResults, QStringLiteral("Resultado"));
    QBColumns = new TOQBGrid(TabColumns);
    (new QVBoxLayout(TabColumns))->addWidget(QBColumns);
    MemoSQL = new QPlainTextEdit(TabSQL);
    MemoSQL->setObjectName(QStringLiteral("MemoSQL"));
    MemoSQL->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    MemoSQL->setLineWrapMode(QPlainTextEdit::NoWrap);
    (new QVBoxLayout(TabSQL))->addWidget(MemoSQL);
    ResDBGrid = new DataGrid(TabResults);
    ResDBGrid->setObjectName(QStringLiteral("ResDBGrid"));
    (new QVBoxLayout(TabResults))->addWidget(ResDBGrid);
    // 154 + 5 (handle) + 849 = 1008, the starting window width; the stretch factors below send
    // later growth to the diagram side and, within it, to the diagram.
    VSplitter->setSizes({ 154, 849 });
    HSplitter->setSizes({ 400, 164 });
    VSplitter->setStretchFactor(1, 1);
    HSplitter->setStretchFactor(0, 1);

    // The diagram and grid must know each other and the engine before the menus and handlers that
    // use them are wired.
    QBDiagram->setEngine(engine());
    QBDiagram->setGrid(QBColumns);
    QBColumns->setArea(QBDiagram);
    buildMenus();
    connect(QBColumns, &TOQBGrid::cellMenuRequested, this, &TOQBForm::showCellMenu);

    connect(btnDB, &QToolButton::clicked, this, &TOQBForm::ChangeDatabase);
    connect(btnNew, &QToolButton::clicked, this, &TOQBForm::btnNewClick);
    connect(btnOpen, &QToolButton::clicked, this, &TOQBForm::btnOpenClick);
    connect(btnSave, &QToolButton::clicked, this, &TOQBForm::btnSaveClick);
    connect(btnPages, &QToolButton::clicked, this, &TOQBForm::btnPagesClick);
    connect(btnTables, &QToolButton::clicked, this, &TOQBForm::btnTablesClick);
    connect(btnSQL, &QToolButton::clicked, this, &TOQBForm::btnSQLClick);
    connect(btnResults, &QToolButton::clicked, this, &TOQBForm::btnResultsClick);
    connect(btnAbout, &QToolButton::clicked, this, &TOQBForm::btnAboutClick);
    connect(btnOK, &QToolButton::clicked, this, &TOQBForm::btnOKClick);
    connect(btnCancel, &QToolButton::clicked, this, &QDialog::reject);
    // FormCreate comes last because it sets the captions of the actions buildMenus has just
    // created; called earlier it would dereference null action pointers.
    FormCreate();
}

TOQBEngine *TOQBForm::engine() const
{
    // Null when the form has no builder dialog; every caller checks for that before using the
    // engine.
    return BuilderDialog ? BuilderDialog->OQBEngine() : nullptr;
}

void TOQBForm::buildMenus()
{
    auto menu = [this](QMenu *&member, const char *name) {
        member = new QMenu(this);
        member->setObjectName(QString::fromLatin1(name));
    };
    // The tag stored as the action's data is a 1-based position in the word lists for the function
    // and sort menus; the remove, group and show actions keep tag 0, which their handlers never
    // read.
    auto item = [](QMenu *owner, QAction *&member, const char *name, int tag, bool checkable) {
        member = owner->addAction(QString());
        member->setObjectName(QString::fromLatin1(name));
        member->setData(tag);
        member->setCheckable(checkable);
    };
    menu(mnuTbl, "mnuTbl");
    item(mnuTbl, Remove1, "Remove1", 0, false);
    connect(Remove1, &QAction::triggered, this, &TOQBForm::mnuRemoveClick);

    menu(mnuFunc, "mnuFunc");
    item(mnuFunc, Nofunction1, "Nofunction1", 1, true);
    mnuFunc->addSeparator()->setObjectName(QStringLiteral("N1"));
    item(mnuFunc, Average1, "Average1", 2, true);
    item(mnuFunc, Count1, "Count1", 3, true);
    item(mnuFunc, Minimum1, "Minimum1", 4, true);
    item(mnuFunc, Maximum1, "Maximum1", 5, true);
    item(mnuFunc, Sum1, "Sum1", 6, true);
    // An action group is exclusive by default, so checking one function unchecks the others, and
    // the group's triggered signal hands the chosen action to one handler.
    auto *functions = new QActionGroup(mnuFunc);
    for (QAction *action : { Nofunction1, Average1, Count1, Minimum1, Maximum1, Sum1 })
        functions->addAction(action);
    connect(functions, &QActionGroup::triggered, this, &TOQBForm::mnuFunctionClick);

    menu(mnuGroup, "mnuGroup");
    item(mnuGroup, Group1, "Group1", 0, true);
    connect(Group1, &QAction::triggered, this, &TOQBForm::mnuGroupClick);

    menu(mnuSort, "mnuSort");
    item(mnuSort, Sort1, "Sort1", 1, true);
    mnuSort->addSeparator()->setObjectName(QStringLiteral("N2"));
    item(mnuSort, Ascending1, "Ascending1", 2, true);
    item(mnuSort, Descending1, "Descending1", 3, true);
    auto *sorts = new QActionGroup(mnuSort);
    for (QAction *action : { Sort1, Ascending1, Descending1 })
        sorts->addAction(action);
    connect(sorts, &QActionGroup::triggered, this, &TOQBForm::mnuSortClick);

    menu(mnuShow, "mnuShow");
    item(mnuShow, Show1, "Show1", 0, true);
    connect(Show1, &QAction::triggered, this, &TOQBForm::mnuShowClick);
}

void TOQBForm::FormCreate()
{
    // The translated words the show and group cells hold when marked; cellMenu and the menu
    // handlers compare and write these exact strings.
    ShowWord = textOf("dqb_1");
    GroupWord = textOf("dqb_2");
    const QList<QToolButton *> hinted = { btnNew, btnOpen, btnSave, btnPages, btnTables, btnSQL,
        btnResults, btnAbout, btnOK, btnCancel };
    const char *hints[] = { "dqb_b1", "dqb_b2", "dqb_b3", "dqb_b4", "dqb_b5", "dqb_b6", "dqb_b7",
        "dqb_b8", "dqb_b9", "dqb_b10" };
    // Buttons and hint keys pair by position: the list and array both hold 10 entries, and the
    // hidden database and result-saving buttons get no hint.
    for (int i = 0; i < hinted.size(); ++i)
        hinted.at(i)->setToolTip(textOf(hints[i]));
    Pages->setTabText(Pages->indexOf(TabColumns), textOf("dqb_p1"));
    // Only the columns and results tabs are retitled; the SQL tab keeps its fixed caption.
    Pages->setTabText(Pages->indexOf(TabResults), textOf("dqb_p2"));
    const QList<QAction *> items = { Remove1, Nofunction1, Average1, Count1, Minimum1, Maximum1,
        Sum1, Group1, Sort1, Ascending1, Descending1, Show1 };
    const char *captions[] = { "dqb_m1", "dqb_m2", "dqb_m3", "dqb_m4", "dqb_m5", "dqb_m6", "dqb_m7",
        "dqb_m8", "dqb_m9", "dqb_m10", "dqb_m11", "dqb_m12" };
    // Actions and caption keys pair by position: 12 of each, in the order the menus were built.
    for (int i = 0; i < items.size(); ++i)
        items.at(i)->setText(textOf(captions[i]));
}

void TOQBForm::ShowDatabase()
{
    // A table list that cannot be read leaves the window as it was.
    try {
        TOQBEngine *builder = engine();
        if (!builder)
            return;
        // The names are loaded before the list is cleared, so a throw from loading or alias
        // building leaves the previous list on screen.
        builder->LoadTableNames();
        builder->BuildTableAliases();
        QBTables->clear();
        for (const QString &name : builder->TableNames)
            new QListWidgetItem(Icons::icon(Icons::Picture::Tables), name, QBTables);
        // The grid is bound to the engine's result dataset each time, so it shows whatever
        // OpenResult later fills in.
        ResDBGrid->setDataset(builder->GetResultDataSet());
        setWindowTitle(QStringLiteral("Visual Query Builder [") + builder->DatabaseName() + u']');
    } catch (...) {
    }
}

void TOQBForm::ChangeDatabase()
{
    // The model and list are wiped only when the engine reports a database was chosen; a refusal
    // leaves everything as it was.
    if (engine() && engine()->ChooseDatabase()) {
        ClearModel();
        QBTables->clear();
        ShowDatabase();
    }
}

void TOQBForm::ClearModel()
{
    // The loop walks a copy of the canvas's children taken up front, newest first, so deleting
    // boxes and links does not disturb the list being walked.
    const QObjectList children = QBDiagram->canvas()->children();
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        if (auto *box = qobject_cast<TOQBTable *>(*it)) {
            // A box's columns leave the grid before the box is deleted, while its TableName can
            // still be read.
            QBColumns->RemoveTableColumns(box->TableName);
            delete box;
        } else if (auto *link = qobject_cast<TOQBLink *>(*it)) {
            delete link;
        }
    }
    MemoSQL->clear();
    if (TOQBEngine *builder = engine()) {
        // The open result is closed and its text cleared, so the results page does not keep rows
        // of the old model.
        builder->CloseResult();
        builder->ClearResultSQL();
    }
    Pages->setCurrentWidget(TabColumns);
}

void TOQBForm::btnTablesClick()
{
    QBTables->setVisible(btnTables->isChecked());
}

void TOQBForm::btnPagesClick()
{
    Pages->setVisible(btnPages->isChecked());
}

void TOQBForm::btnSQLClick()
{
    if (QBColumns->NoColumns) {
        showBuilderText("dqb_19");
        return;
    }
    // An empty optional means the model could not be turned into a statement; the engine's stored
    // Statement is then reset so no earlier one remains, and the same message as an empty grid is
    // shown.
    const std::optional<QBStatementLists> lists = BuildStatement(QBDiagram->model());
    if (!lists) {
        if (engine())
            engine()->Statement = {};
        showBuilderText("dqb_19");
        return;
    }
    QString text;
    if (TOQBEngine *builder = engine()) {
        builder->Statement = *lists;
        // With an engine the lists are stored on it and it generates the text; without one the
        // free GenerateSQL produces it from the same lists.
        text = builder->GenerateSQL();
    } else {
        text = GenerateSQL(*lists);
    }
    // The memo keeps its lines apart by itself.
    MemoSQL->setPlainText(text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    Pages->setCurrentWidget(TabSQL);
}

bool TOQBForm::statementMissing()
{
    // Text of only spaces and line breaks counts as no statement and shows the dqb_20 message.
    if (!MemoSQL->toPlainText().trimmed().isEmpty())
        return false;
    showBuilderText("dqb_20");
    return true;
}

void TOQBForm::btnResultsClick()
{
    TOQBEngine *builder = engine();
    // The message about a missing statement shows even when there is no engine, since that check
    // runs first.
    if (statementMissing() || !builder)
        return;
    // What runs is the memo's text, including any hand edits, not the engine's Statement; the
    // previous result is closed before the new text is assigned and opened.
    builder->CloseResult();
    builder->AssignResultSQL(MemoSQL->toPlainText());
    builder->OpenResult();
    Pages->setCurrentWidget(TabResults);
}

void TOQBForm::btnOKClick()
{
    // The dialog closes with acceptance only when the memo holds a statement; otherwise the user
    // gets the dqb_20 message and stays.
    if (!statementMissing())
        accept();
}

void TOQBForm::btnAboutClick()
{
    QDialog about(this);
    about.setObjectName(QStringLiteral("TOQBAboutForm"));
    about.setWindowTitle(QStringLiteral("Sobre ..."));
    auto *layout = new QVBoxLayout(&about);
    auto *title = new QLabel(QStringLiteral("Visual Query Builder"), &about);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 4);
    title->setFont(bold);
    title->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    title->setMargin(16);
    layout->addWidget(title);
    auto *ok = new QPushButton(QStringLiteral("Ok"), &about);
    ok->setObjectName(QStringLiteral("OKButton"));
    connect(ok, &QPushButton::clicked, &about, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    // The about box is modal and lives on the stack, so it is destroyed when this method returns.
    Dialogs::execDialog(about);
}

QMenu *TOQBForm::cellMenu(int row)
{
    // MenuColumn is the grid column whose cell asked for the menu; the cell's text decides which
    // action starts checked.
    const int column = QBColumns->MenuColumn;
    const QString cell = QBColumns->cell(row, column);
    switch (row) {
    case TOQBGrid::FieldRow:
        return mnuTbl;
    case TOQBGrid::ShowRow:
        Show1->setChecked(cell == ShowWord);
        return mnuShow;
    case TOQBGrid::SortRow:
        (cell.isEmpty() ? Sort1 : cell == u"Asc" ? Ascending1 : Descending1)->setChecked(true);
        return mnuSort;
    case TOQBGrid::FunctionRow: {
        // Sum1 is checked for any text none of the branches below matches; an empty cell checks
        // Nofunction1.
        QAction *checked = Sum1;
        if (cell.isEmpty())
            checked = Nofunction1;
        else if (cell == u"Avg")
            checked = Average1;
        else if (cell == u"Count")
            checked = Count1;
        else if (cell == u"Max")
            checked = Minimum1;
        else if (cell == u"Min")
            checked = Maximum1;
        checked->setChecked(true);
        return mnuFunc;
    }
    case TOQBGrid::GroupRow:
        Group1->setChecked(cell == GroupWord);
        return mnuGroup;
    // Other rows have no menu, and showCellMenu then shows nothing.
    default:
        return nullptr;
    }
}

void TOQBForm::showCellMenu(int row, QPoint globalPoint)
{
    if (QMenu *menu = cellMenu(row))
        menu->popup(globalPoint);
}

void TOQBForm::mnuFunctionClick(QAction *item)
{
    // The tag picks the word by position: Nofunction1 has tag 1 and writes FunctionWords[0],
    // Average1 with tag 2 writes FunctionWords[1], up to Sum1 with tag 6.
    QBColumns->setCell(TOQBGrid::FunctionRow, QBColumns->MenuColumn,
        FunctionWords.at(size_t(item->data().toInt() - 1)));
}

void TOQBForm::mnuSortClick(QAction *item)
{
    // Tags 1 to 3 map to SortWords[0] to SortWords[2]: Sort1 writes the first word, Descending1
    // the third.
    QBColumns->setCell(
        TOQBGrid::SortRow, QBColumns->MenuColumn, SortWords.at(size_t(item->data().toInt() - 1)));
}

// The action has toggled its check already: the cell follows it.
void TOQBForm::mnuGroupClick()
{
    QBColumns->setCell(
        TOQBGrid::GroupRow, QBColumns->MenuColumn, Group1->isChecked() ? GroupWord : QString());
}

void TOQBForm::mnuShowClick()
{
    // Like the group handler, the action's state is already toggled, so a checked Show1 writes
    // ShowWord and an unchecked one clears the cell.
    QBColumns->setCell(
        TOQBGrid::ShowRow, QBColumns->MenuColumn, Show1->isChecked() ? ShowWord : QString());
}

void TOQBForm::mnuRemoveClick()
{
    // The field and table are read before the column is removed, since afterwards that column no
    // longer holds them.
    const int column = QBColumns->MenuColumn;
    const QString field = QBColumns->cell(TOQBGrid::FieldRow, column);
    // The field is unticked in its table box only when no other column still uses it; if two
    // columns show the same field, removing one leaves the tick in place.
    if (TOQBTable *box = QBDiagram->FindTableBox(QBColumns->cell(TOQBGrid::TableRow, column));
        box && !QBColumns->FieldInOtherColumn(column)) {
        for (int row = 0; row < box->FieldBox->count(); ++row) {
            if (box->FieldBox->item(row)->text() == field)
                box->FieldBox->setTicked(row, false);
        }
    }
    QBColumns->RemoveColumn(column);
    // Repainting the viewport shows the grid without the removed column at once.
    QBColumns->viewport()->update();
}

// The show and group words of every language, so that a model saved in one language keeps its
// marks in another.
namespace {

QStringList wordsOfAllLanguages(const char *key)
{
    // The current language's word comes first, then each language file's word; a file that cannot
    // be opened, or lacks the key, adds nothing, and duplicates are kept.
    QStringList words = { textOf(key) };
    for (const Language &language : languages()) {
        QFile file(languageFilePath(language));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        LanguageTexts texts;
        texts.setText(QString::fromUtf8(file.readAll()));
        if (const QString word = texts.value(QString::fromLatin1(key)); !word.isEmpty())
            words << word;
    }
    return words;
}

} // namespace

QBModelFile TOQBForm::modelFile() const
{
    QBModelFile model;
    model.maximized = isMaximized();
    model.top = y();
    model.left = x();
    model.height = height();
    model.width = width();
    model.tablesShown = btnTables->isChecked();
    model.tablesWidth = QBTables->width();
    model.pagesShown = btnPages->isChecked();
    model.pagesHeight = Pages->height();
    if (const TOQBEngine *builder = engine()) {
        model.databaseName = builder->DatabaseName();
        model.showSystemTables = builder->ShowSystemTables;
    }
    const int scrollX = QBDiagram->horizontalScrollBar()->value();
    const int scrollY = QBDiagram->verticalScrollBar()->value();
    const QList<TOQBTable *> boxes = QBDiagram->tables();
    for (const TOQBTable *box : boxes) {
        // The scroll offsets are added to each box's place, so the saved position does not depend
        // on how far the diagram was scrolled when saving.
        QBModelFile::Table table { box->TableName, box->y() + scrollY, box->x() + scrollX, {} };
        for (int row = 0; row < box->FieldBox->count(); ++row)
            table.ticks << box->FieldBox->isTicked(row);
        model.tables << table;
    }
    for (const TOQBLink *link : QBDiagram->links()) {
        model.links << QBModelFile::Link { link->Table1->TableName, link->FieldIndex1,
            link->Table2->TableName, link->FieldIndex2, link->LinkOperator, link->JoinType };
    }
    // Columns are numbered from 1 in grid order; applyModelFile uses these numbers as the grid
    // column positions when rebuilding.
    int number = 0;
    for (const QBColumnItem &column : QBColumns->fieldColumns()) {
        model.columns << QBModelFile::Column { ++number, column.field, column.table, column.show,
            column.sort, column.function, column.group };
    }
    return model;
}

void TOQBForm::btnSaveClick()
{
    QString path = Dialogs::saveFileName(
        QStringLiteral("Save Query"), QString(), modelFileFilter, QString());
    if (path.isEmpty())
        return;
    // A name without an extension gets ".qb": "orders" becomes "orders.qb", while "orders.txt" is
    // left as typed.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".qb");
    QString refused;
    // The model is turned into lines before the file is touched; if writeModelFile refuses,
    // refused holds what it refused, shown through dqb_22, and nothing is written.
    const std::optional<QStringList> lines = writeModelFile(modelFile(), &refused);
    if (!lines) {
        Dialogs::messageBoxText(Dialogs::formatText(textOf("dqb_22"), { refused }),
            applicationTitle(), QMessageBox::Warning);
        return;
    }
    QSaveFile file(path);
    QByteArray bytes;
    for (const QString &line : *lines)
        bytes += line.toUtf8() + "\r\n";
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any earlier file at that path unchanged.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        Dialogs::messageBoxText(file.errorString(), applicationTitle(), QMessageBox::Critical);
    }
}

void TOQBForm::btnOpenClick()
{
    const QString path
        = Dialogs::openFileName(QStringLiteral("Open Query"), QString(), modelFileFilter);
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Dialogs::messageBoxText(file.errorString(), applicationTitle(), QMessageBox::Critical);
        return;
    }
    QString text = QString::fromUtf8(file.readAll());
    // Both CR LF and bare LF files split the same way once CR LF is turned into LF.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    // The show and group words of every language are passed, so a file saved in another language
    // still has its marks recognised and turned into the current words.
    const ModelFileReading reading = readModelFile(lines, path, wordsOfAllLanguages("dqb_1"),
        ShowWord, wordsOfAllLanguages("dqb_2"), GroupWord);
    if (!reading.model) {
        Dialogs::messageBoxText(
            Dialogs::formatText(textOf(reading.problem.key), reading.problem.arguments),
            applicationTitle(), QMessageBox::Warning);
        return;
    }
    // The file was read whole before anything on screen goes. A table the server no longer
    // describes is not the file's fault: its box is dropped after the server's message and
    // the rest of the model is laid out.
    applyModelFile(*reading.model);
}

// The saved place of the window, made to fit the screen the window is on: a file from a larger
// screen (or edited by hand) cannot make the window larger than the screen or put it out of
// reach.
QRect TOQBForm::onScreen(const QRect &saved) const
{
    // Falls back to the primary screen while the window has none; with no screen at all the saved
    // rectangle is returned as it stands.
    const QScreen *shown = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!shown)
        return saved;
    const QRect area = shown->availableGeometry();
    // The size is capped first so the clamp ranges below stay valid. With an available area of
    // 1920×1080 at 0,0 and a saved 800×600 at 1800,900, left is clamped to 1919 − 800 + 1 = 1120
    // and top to 1079 − 600 + 1 = 480.
    QRect fitted(saved.topLeft(), saved.size().boundedTo(area.size()));
    fitted.moveLeft(std::clamp(fitted.left(), area.left(), area.right() - fitted.width() + 1));
    fitted.moveTop(std::clamp(fitted.top(), area.top(), area.bottom() - fitted.height() + 1));
    return fitted;
}

void TOQBForm::applyModelFile(const QBModelFile &model)
{
    // Everything on screen goes before the file's contents are laid out, so nothing from the
    // previous model remains.
    ClearModel();
    if (model.maximized) {
        showMaximized();
    } else {
        showNormal();
        setGeometry(onScreen(QRect(model.left, model.top, model.width, model.height)));
    }
    btnTables->setChecked(model.tablesShown);
    // setChecked does not emit clicked, so the click handlers are called directly to show or hide
    // the list and pages to match.
    btnTablesClick();
    btnPages->setChecked(model.pagesShown);
    btnPagesClick();
    QList<int> sizes = VSplitter->sizes();
    if (sizes.size() == 2) {
        const int total = sizes.at(0) + sizes.at(1);
        // The list gets its saved width and the rest of the splitter's current total goes to the
        // other side, at least 1 pixel: with a total of 1003 and a saved 200, the sizes become 200
        // and 803.
        VSplitter->setSizes({ model.tablesWidth, std::max(total - model.tablesWidth, 1) });
    }
    sizes = HSplitter->sizes();
    if (sizes.size() == 2) {
        const int total = sizes.at(0) + sizes.at(1);
        // Mirrors the vertical case: the pages get their saved height at the bottom and the
        // diagram takes the rest, at least 1 pixel.
        HSplitter->setSizes({ std::max(total - model.pagesHeight, 1), model.pagesHeight });
    }
    if (TOQBEngine *builder = engine()) {
        // The builder reads and runs on the database the main window shows. A model saved on
        // another one is laid out on this one, and the user is told which one that is; the
        // caption keeps naming the database actually used.
        const QString used = builder->DatabaseName();
        if (!used.isEmpty() && model.databaseName != used) {
            Dialogs::messageBoxText(
                Dialogs::formatText(textOf("dqb_23"), { model.databaseName, used }),
                applicationTitle(), QMessageBox::Information);
        } else {
            // The file's database name is taken only when the builder has none or the names
            // already match.
            builder->setDatabaseName(model.databaseName);
        }
        builder->ShowSystemTables = model.showSystemTables;
        // The table list is reloaded before boxes are added, since the boxes are made from tables
        // of the database now in use.
        ShowDatabase();
    }
    for (const QBModelFile::Table &table : model.tables) {
        TOQBTable *box = QBDiagram->AddTableBox(table.name, table.left, table.top);
        if (!box)
            continue;
        // Loading is true only while these saved ticks are applied; the grid's columns are rebuilt
        // from the file's own column list below.
        box->FieldBox->Loading = true;
        for (int row = 0; row < table.ticks.size() && row < box->FieldBox->count(); ++row) {
            // A row with no saved tick keeps the state AddTableBox gave it, and saved ticks beyond
            // the box's current rows are ignored.
            if (table.ticks.at(row))
                box->FieldBox->setTicked(row, *table.ticks.at(row));
        }
        box->FieldBox->Loading = false;
    }
    for (const QBModelFile::Link &saved : model.links) {
        TOQBTable *first = QBDiagram->FindTableBox(saved.table1);
        TOQBTable *second = QBDiagram->FindTableBox(saved.table2);
        // A box whose columns could not be read is gone, and so are its links; a column the
        // table no longer has cannot be linked.
        if (!first || !second || saved.fieldIndex1 >= first->FieldBox->count()
            || saved.fieldIndex2 >= second->FieldBox->count())
            continue;
        // A link is given its saved operator and join type only when AddLink actually made it.
        if (TOQBLink *link
            = QBDiagram->AddLink(first, second, saved.fieldIndex1, saved.fieldIndex2)) {
            link->LinkOperator = saved.linkOperator;
            link->JoinType = saved.joinType;
        }
    }
    for (const QBModelFile::Column &column : model.columns) {
        // Each column is placed at its saved number and then its show, sort, function and group
        // cells are filled with the saved words.
        QBColumns->AddColumn(column.number, column.field, column.table);
        QBColumns->setCell(TOQBGrid::ShowRow, column.number, column.show);
        QBColumns->setCell(TOQBGrid::SortRow, column.number, column.sort);
        QBColumns->setCell(TOQBGrid::FunctionRow, column.number, column.function);
        QBColumns->setCell(TOQBGrid::GroupRow, column.number, column.group);
    }
}
