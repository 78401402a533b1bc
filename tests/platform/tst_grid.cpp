#include "platform/db/MemDataset.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataGridDelegate.h"
#include "platform/ui/Failures.h"
#include "support/TestColumns.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <QtTest>

namespace {

// Columns: id, nome (label "Name"), senha (hidden), ativo (Boolean), obs (NULL on every
// third row), aceita_nulo ("YES"/"NO").
void fill(MemDataset &dataset, int rows)
{
    const auto column = testColumn;
    const QList<ColumnInfo> columns
        = { column("id", FieldType::Integer), column("nome", FieldType::String),
              column("senha", FieldType::String), column("ativo", FieldType::Boolean),
              column("obs", FieldType::String), column("aceita_nulo", FieldType::String) };
    QList<Row> data;
    data.reserve(rows);
    for (int i = 0; i < rows; ++i) {
        data.append(Row { qlonglong(i), QStringLiteral("row %1").arg(i), QStringLiteral("pw"),
            i % 2 == 0, i % 3 == 0 ? QVariant() : QVariant(QStringLiteral("note")),
            i % 2 == 0 ? QStringLiteral("YES") : QStringLiteral("NO") });
    }
    dataset.copyFrom(columns, std::move(data));
    dataset.setDisplayLabel(u"nome", QStringLiteral("Name"));
    dataset.setDisplayLabel(u"obs", QStringLiteral("Notes"));
    dataset.setFieldVisible(u"senha", false);
}

// Reaches the delegate's protected initStyleOption through a pointer to the member, which names
// it as the delegate's own; the grid's delegate is never cast to a class it is not.
struct Probe : DataGridDelegate
{
    static constexpr auto styleOption = &Probe::initStyleOption;
};

QStyleOptionViewItem cellOption(DataGrid &grid, const QModelIndex &index)
{
    auto *delegate = static_cast<DataGridDelegate *>(grid.itemDelegate());
    QStyleOptionViewItem option;
    option.initFrom(grid.viewport());
    (delegate->*Probe::styleOption)(&option, index);
    return option;
}

// Where a case puts its widest value, relative to the rows a fitting measures.
enum class MeasureEdge { LastBelow = -1, LastAbove = -2, PastBelow = -3, PastAbove = -4 };

// Puts the grid's measure of a column beside QTableView's own, which asks the delegate for
// the size of every sampled cell.
class MeasuredGrid : public DataGrid
{
public:
    int fitted(int column) const { return sizeHintForColumn(column); }
    int asTheStyleSays(int column) const { return QTableView::sizeHintForColumn(column); }
};

// The grid's cells drawn by the style alone: a delegate of a class of its own, whose cells the
// grid's delegate does not take for text alone.
class StyleDrawnCells : public DataGridDelegate
{
public:
    using DataGridDelegate::DataGridDelegate;
};

// A dataset that counts how often the view asks it for values.
class CountingDataset : public MemDataset
{
public:
    QVariant data(const QModelIndex &index, int role) const override
    {
        ++calls;
        return MemDataset::data(index, role);
    }
    mutable qint64 calls = 0;
};

} // namespace

class TestGrid : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void clickMovesDataset_data();
    void clickMovesDataset();
    void datasetMoveMovesGrid_data();
    void datasetMoveMovesGrid();
    void deletingRowsKeepsGridAndDatasetTogether_data();
    void deletingRowsKeepsGridAndDatasetTogether();
    void columnsFollowFields();
    void nullCellsShowTheNullMarker();
    void checkBoxColumns();
    void checkBoxToggledOnlyWhenEditable_data();
    void checkBoxToggledOnlyWhenEditable();
    void multiSelectClicks_data();
    void multiSelectClicks();
    void reloadEndsMultiSelect();
    void sizingWhileControlsDisabledSeesTheOldShape_data();
    void sizingWhileControlsDisabledSeesTheOldShape();
    void rightClickMakesRowCurrent_data();
    void rightClickMakesRowCurrent();
    void millionRowsAskOnlyForVisibleRows();
    void selectionReadsWithoutFocus();
    void fittingNeverCutsANumber_data();
    void fittingNeverCutsANumber();
    void fittedWidthIsWhatTheStyleAsksFor_data();
    void fittedWidthIsWhatTheStyleAsksFor();
    void textCellsShowWhatTheStyleDraws_data();
    void textCellsShowWhatTheStyleDraws();
    void sortArrowCutsNoTitle();
    void titlesMeasureAfterAChangeAsAtFirst_data();
    void titlesMeasureAfterAChangeAsAtFirst();
    void aRefusedValueKeepsItsEditorAndTheNextValueIsKept_data();
    void aRefusedValueKeepsItsEditorAndTheNextValueIsKept();
    void aFailedMoveLeavesTheGridUsable_data();
    void aFailedMoveLeavesTheGridUsable();

private:
    void click(int row, Qt::KeyboardModifiers modifiers = {},
        Qt::MouseButton button = Qt::LeftButton, int column = 1);
    // Types the text over the cell's value in a fresh editor and leaves it with the key;
    // returns the editor.
    QLineEdit *typeInto(int row, int column, const QString &text, Qt::Key leaveKey);
    void catchFailures(bool byGrid);

    QStringList m_failures; // the messages of the failures the grid handed on

    std::unique_ptr<MemDataset> m_dataset;
    std::unique_ptr<DataGrid> m_grid;
};

void TestGrid::init()
{
    m_dataset = std::make_unique<MemDataset>();
    fill(*m_dataset, 1000);
    m_grid = std::make_unique<DataGrid>();
    m_grid->resize(700, 400);
    m_grid->setDataset(m_dataset.get());
    m_grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_grid.get()));
}

void TestGrid::cleanup()
{
    Failures::setHandler({});
    m_failures.clear();
    m_grid.reset();
    m_dataset.reset();
}

void TestGrid::click(int row, Qt::KeyboardModifiers modifiers, Qt::MouseButton button, int column)
{
    const QModelIndex index = m_dataset->index(row, column);
    m_grid->scrollTo(index);
    const QRect rect = m_grid->visualRect(index);
    QVERIFY2(m_grid->viewport()->rect().contains(rect.center()), "row not on screen");
    QTest::mouseClick(m_grid->viewport(), button, modifiers, rect.center());
}

void TestGrid::clickMovesDataset_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("row");

    QTest::newRow("row 5 from the first") << 0 << 5;
    QTest::newRow("back to the first") << 7 << 0;
    QTest::newRow("a row further down") << 40 << 52;
}

void TestGrid::clickMovesDataset()
{
    QFETCH(int, start);
    QFETCH(int, row);

    m_dataset->moveTo(start);
    QCOMPARE(m_grid->currentIndex().row(), start);
    int scrolls = 0;
    m_dataset->afterScroll = [&](Dataset &) { ++scrolls; };
    QSignalSpy moves(m_dataset.get(), &Dataset::currentRowChanged);

    click(row);
    QCOMPARE(m_dataset->recNo(), row);
    QCOMPARE(m_grid->currentIndex().row(), row);
    // One move: the grid following the dataset must not move the dataset again.
    QCOMPARE(moves.size(), 1);
    QCOMPARE(scrolls, 1);
    QVERIFY(m_grid->selectionModel()->isRowSelected(row, {}));
}

void TestGrid::datasetMoveMovesGrid_data()
{
    QTest::addColumn<int>("row");

    QTest::newRow("row 9") << 9;
    QTest::newRow("the last row, off screen") << 999;
    QTest::newRow("the first row") << 0;
}

void TestGrid::datasetMoveMovesGrid()
{
    QFETCH(int, row);

    m_dataset->moveTo(500);
    int scrolls = 0;
    m_dataset->afterScroll = [&](Dataset &) { ++scrolls; };
    m_dataset->moveTo(row);
    QCOMPARE(m_grid->currentIndex().row(), row);
    QCOMPARE(m_dataset->recNo(), row);
    QCOMPARE(scrolls, 1);
    // Only the new row is highlighted, and it is on screen.
    QCOMPARE(m_grid->selectionModel()->selectedRows().size(), 1);
    QVERIFY(m_grid->viewport()->rect().intersects(m_grid->visualRect(m_grid->currentIndex())));
}

void TestGrid::deletingRowsKeepsGridAndDatasetTogether_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("expected");

    QTest::newRow("a middle row") << 5 << 5;
    QTest::newRow("the last row") << 999 << 998;
    QTest::newRow("the first row") << 0 << 0;
}

void TestGrid::deletingRowsKeepsGridAndDatasetTogether()
{
    QFETCH(int, row);
    QFETCH(int, expected);

    m_dataset->moveTo(row);
    const qlonglong nextId = row + 1;
    QSignalSpy moves(m_dataset.get(), &Dataset::currentRowChanged);
    m_dataset->remove();
    // The view moves its current index while the row goes; that must not reach the dataset
    // as a move of its own in the middle of the delete.
    QCOMPARE(moves.size(), 1);
    QCOMPARE(m_dataset->recNo(), expected);
    QCOMPARE(m_grid->currentIndex().row(), expected);
    if (row < 999)
        QCOMPARE(m_dataset->asInteger(u"id"), nextId);
}

void TestGrid::columnsFollowFields()
{
    QHeaderView *header = m_grid->horizontalHeader();
    const QStringList titles
        = { QStringLiteral("id"), QStringLiteral("Name"), QStringLiteral("senha"),
              QStringLiteral("ativo"), QStringLiteral("Notes"), QStringLiteral("aceita_nulo") };
    QCOMPARE(m_dataset->columnCount(), titles.size());
    for (int column = 0; column < titles.size(); ++column) {
        QCOMPARE(m_dataset->headerData(column, Qt::Horizontal).toString(), titles[column]);
        QCOMPARE(m_grid->isColumnHidden(column), column == 2);
        QCOMPARE(header->logicalIndex(column), column);
    }
    // Numbers are drawn right-aligned, texts left-aligned.
    QVERIFY(cellOption(*m_grid, m_dataset->index(1, 0)).displayAlignment & Qt::AlignRight);
    QVERIFY(cellOption(*m_grid, m_dataset->index(1, 1)).displayAlignment & Qt::AlignLeft);

    // Visibility changed later, and kept across a reload that rebuilds the fields.
    m_dataset->setFieldVisible(u"obs", false);
    QVERIFY(m_grid->isColumnHidden(4));
    m_dataset->setFieldVisible(u"senha", true);
    QVERIFY(!m_grid->isColumnHidden(2));
    fill(*m_dataset, 10);
    QVERIFY(m_grid->isColumnHidden(2));
    QVERIFY(!m_grid->isColumnHidden(4));
    QCOMPARE(m_grid->currentIndex().row(), m_dataset->recNo());
}

void TestGrid::nullCellsShowTheNullMarker()
{
    const QModelIndex nullCell = m_dataset->index(3, 4);
    const QModelIndex noteCell = m_dataset->index(4, 4);
    QVERIFY(m_dataset->data(nullCell, Dataset::IsNullRole).toBool());

    const QStyleOptionViewItem nullOption = cellOption(*m_grid, nullCell);
    QCOMPARE(nullOption.text, QStringLiteral("<null>          "));
    QCOMPARE(nullOption.palette.color(QPalette::Text), QColor(Qt::red));
    const QStyleOptionViewItem noteOption = cellOption(*m_grid, noteCell);
    QCOMPARE(noteOption.text, QStringLiteral("note"));
    QVERIFY(noteOption.palette.color(QPalette::Text) != QColor(Qt::red));

    // An empty text is not NULL.
    m_dataset->moveTo(4);
    m_dataset->edit();
    m_dataset->setValue(u"obs", QString(""));
    m_dataset->post();
    QCOMPARE(cellOption(*m_grid, noteCell).text, QString());

    // And what reaches the screen: red in the NULL cell, none in the empty one.
    m_dataset->moveTo(0);
    m_grid->scrollToTop();
    const QImage image = m_grid->viewport()->grab().toImage();
    auto redPixels = [&](const QRect &rect) {
        int count = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                if (pixel.red() > 200 && pixel.green() < 80 && pixel.blue() < 80)
                    ++count;
            }
        return count;
    };
    const qreal ratio = image.devicePixelRatio();
    auto inImage
        = [&](const QRect &rect) { return QRect(rect.topLeft() * ratio, rect.size() * ratio); };
    QVERIFY(redPixels(inImage(m_grid->visualRect(nullCell))) > 5);
    QCOMPARE(redPixels(inImage(m_grid->visualRect(noteCell))), 0);
}

void TestGrid::checkBoxColumns()
{
    // A Boolean field is a check box without being asked; a text field when given its values.
    QVERIFY(m_grid->checkBoxColumn(3).has_value());
    QVERIFY(!m_grid->checkBoxColumn(5).has_value());
    m_grid->setCheckBoxField(
        QStringLiteral("ACEITA_NULO"), QStringLiteral("YES"), QStringLiteral("NO"));
    QVERIFY(m_grid->checkBoxColumn(5).has_value());
    // A check box shows no text ("YES", "True").
    QCOMPARE(cellOption(*m_grid, m_dataset->index(0, 3)).text, QString());
    QCOMPARE(cellOption(*m_grid, m_dataset->index(0, 5)).text, QString());

    // Ticked and clear boxes look different.
    auto cellImage = [&](int row, int column) {
        return m_grid->viewport()
            ->grab(m_grid->visualRect(m_dataset->index(row, column)))
            .toImage();
    };
    QVERIFY(cellImage(0, 5) != cellImage(1, 5));
    QVERIFY(cellImage(2, 5) == cellImage(4, 5)); // both "YES", neither current

    // The setting is kept by name across a reload.
    fill(*m_dataset, 10);
    QVERIFY(m_grid->checkBoxColumn(5).has_value());
    m_grid->clearCheckBoxField(QStringLiteral("aceita_nulo"));
    QVERIFY(!m_grid->checkBoxColumn(5).has_value());
}

void TestGrid::checkBoxToggledOnlyWhenEditable_data()
{
    QTest::addColumn<bool>("editable");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("expected");

    QTest::newRow("editable, NO becomes YES") << true << 1 << "YES";
    QTest::newRow("editable, YES becomes NO") << true << 2 << "NO";
    QTest::newRow("read-only stays") << false << 1 << "NO";
}

void TestGrid::checkBoxToggledOnlyWhenEditable()
{
    QFETCH(bool, editable);
    QFETCH(int, row);
    QFETCH(QString, expected);

    m_grid->setCheckBoxField(
        QStringLiteral("aceita_nulo"), QStringLiteral("YES"), QStringLiteral("NO"));
    m_grid->setReadOnly(!editable);
    click(row, {}, Qt::LeftButton, 5);
    QCOMPARE(m_dataset->recNo(), row);
    QCOMPARE(m_dataset->asString(u"aceita_nulo"), expected);
    QCOMPARE(m_dataset->isEditing(), editable);
}

void TestGrid::multiSelectClicks_data()
{
    // Clicks as "<kind><row>": p plain, c Ctrl, s Shift, b Ctrl+Shift.
    QTest::addColumn<QString>("clicks");
    QTest::addColumn<bool>("multiSelect");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<int>("current");

    QTest::newRow("plain click") << "p3" << false << QList<int> {} << 3;
    QTest::newRow("first Ctrl+click selects only that row")
        << "p3 c7" << true << QList<int> { 7 } << 7;
    QTest::newRow("Ctrl+clicks add") << "p3 c7 c9 c1" << true << QList<int> { 1, 7, 9 } << 1;
    QTest::newRow("Ctrl+click again removes") << "p3 c7 c7" << true << QList<int> {} << 7;
    QTest::newRow("plain click ends multi-select") << "p3 c7 c9 p4" << false << QList<int> {} << 4;
    QTest::newRow("Shift+click selects back to the earlier row")
        << "p10 s5" << true << QList<int> { 5, 6, 7, 8, 9, 10 } << 10;
    QTest::newRow("Shift+click downwards") << "p2 s4" << true << QList<int> { 2, 3, 4 } << 2;
    QTest::newRow("second Shift+click starts from the same earlier row")
        << "p10 s5 s8" << true << QList<int> { 8, 9, 10 } << 10;
    QTest::newRow("Shift+click on the row clicked before")
        << "p6 s6" << true << QList<int> { 6 } << 6;
    QTest::newRow("Shift+click after Ctrl+clicks starts from the last one")
        << "p1 c3 s5" << true << QList<int> { 3, 4, 5 } << 3;
    QTest::newRow("Ctrl and Shift together is a plain click")
        << "p2 c4 b6" << false << QList<int> {} << 6;
}

void TestGrid::multiSelectClicks()
{
    QFETCH(QString, clicks);
    QFETCH(bool, multiSelect);
    QFETCH(QList<int>, selected);
    QFETCH(int, current);

    m_grid->setCtrlShiftMultiSelect(true);
    QSignalSpy clicked(m_grid.get(), &DataGrid::cellClicked);
    const QStringList steps = clicks.split(u' ');
    for (const QString &step : steps) {
        Qt::KeyboardModifiers modifiers;
        switch (step.at(0).toLatin1()) {
        case 'c':
            modifiers = Qt::ControlModifier;
            break;
        case 's':
            modifiers = Qt::ShiftModifier;
            break;
        case 'b':
            modifiers = Qt::ControlModifier | Qt::ShiftModifier;
            break;
        default:
            break;
        }
        click(step.mid(1).toInt(), modifiers);
    }
    QCOMPARE(clicked.size(), steps.size());
    QCOMPARE(m_grid->isMultiSelect(), multiSelect);
    QCOMPARE(m_grid->selectedRows(), selected);
    QCOMPARE(m_dataset->recNo(), current);
    QCOMPARE(m_grid->currentIndex().row(), current);
}

void TestGrid::reloadEndsMultiSelect()
{
    m_grid->setCtrlShiftMultiSelect(true);
    click(2);
    click(4, Qt::ControlModifier);
    QVERIFY(m_grid->isMultiSelect());
    m_dataset->close();
    QVERIFY(!m_grid->isMultiSelect());
    fill(*m_dataset, 20);
    QVERIFY(!m_grid->isMultiSelect());
    QVERIFY(m_grid->selectedRows().isEmpty());
    QCOMPARE(m_grid->currentIndex().row(), m_dataset->recNo());
}

void TestGrid::sizingWhileControlsDisabledSeesTheOldShape_data()
{
    QTest::addColumn<int>("rowsAfter");
    QTest::newRow("more rows") << 5000;
    QTest::newRow("fewer rows") << 3;
    QTest::newRow("closed") << -1;
}

// A reload while the views are suspended must not let a view measure rows it was never told
// about: column sizing in the middle of a refresh used to walk past the end of the view.
void TestGrid::sizingWhileControlsDisabledSeesTheOldShape()
{
    QFETCH(int, rowsAfter);
    QSignalSpy resets(m_dataset.get(), &QAbstractItemModel::modelReset);
    m_dataset->disableControls();
    if (rowsAfter < 0)
        m_dataset->close();
    else
        fill(*m_dataset, rowsAfter);
    QCOMPARE(m_dataset->rowCount(), 1000);
    QCOMPARE(m_dataset->columnCount(), 6);
    m_grid->resizeColumnsToContents();
    QCOMPARE(resets.count(), 0);
    m_dataset->enableControls();
    QCOMPARE(resets.count(), 1);
    QCOMPARE(m_dataset->rowCount(), qMax(rowsAfter, 0));
    QCOMPARE(m_grid->model()->rowCount(), qMax(rowsAfter, 0));
}

void TestGrid::rightClickMakesRowCurrent_data()
{
    QTest::addColumn<bool>("inMultiSelect");
    QTest::addColumn<int>("expectedCurrent");
    QTest::addColumn<QList<int>>("expectedSelected");

    QTest::newRow("single selection: the row under the mouse") << false << 4 << QList<int> {};
    QTest::newRow("multi-select: nothing moves") << true << 7 << QList<int> { 2, 7 };
}

void TestGrid::rightClickMakesRowCurrent()
{
    QFETCH(bool, inMultiSelect);
    QFETCH(int, expectedCurrent);
    QFETCH(QList<int>, expectedSelected);

    m_grid->setCtrlShiftMultiSelect(true);
    click(2, inMultiSelect ? Qt::ControlModifier : Qt::NoModifier);
    click(7, inMultiSelect ? Qt::ControlModifier : Qt::NoModifier);
    int menus = 0;
    int rowAtMenu = -1;
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid.get(), &QWidget::customContextMenuRequested, this, [&] {
        ++menus;
        rowAtMenu = m_dataset->recNo();
    });
    const QRect rect = m_grid->visualRect(m_dataset->index(4, 1));
    QTest::mouseClick(m_grid->viewport(), Qt::RightButton, {}, rect.center());
    QContextMenuEvent menuEvent(
        QContextMenuEvent::Mouse, rect.center(), m_grid->viewport()->mapToGlobal(rect.center()));
    QApplication::sendEvent(m_grid->viewport(), &menuEvent);

    QCOMPARE(m_dataset->recNo(), expectedCurrent);
    QCOMPARE(m_grid->currentIndex().row(), expectedCurrent);
    QCOMPARE(m_grid->selectedRows(), expectedSelected);
    QCOMPARE(menus, 1);
    QCOMPARE(rowAtMenu, expectedCurrent);
}

void TestGrid::millionRowsAskOnlyForVisibleRows()
{
    CountingDataset dataset;
    fill(dataset, 1'000'000);
    DataGrid grid;
    grid.resize(700, 400);
    dataset.calls = 0;
    grid.setDataset(&dataset);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QCOMPARE(grid.verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);

    dataset.moveTo(999'999);
    grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum() / 2);
    grid.viewport()->repaint();
    dataset.last();
    grid.viewport()->repaint();
    QCOMPARE(grid.currentIndex().row(), 999'999);
    // A few screens of cells, a dozen roles each: far below one call per row.
    QVERIFY2(dataset.calls < 20'000, qPrintable(QString::number(dataset.calls)));
}

void TestGrid::selectionReadsWithoutFocus()
{
    // A window in front of the grid's takes the activation; the selected row is drawn alike.
    m_grid->setCurrentIndex(m_dataset->index(2, 1));
    const QPalette colours = m_grid->palette();
    for (const QPalette::ColorRole role : { QPalette::Highlight, QPalette::HighlightedText })
        QCOMPARE(colours.color(QPalette::Inactive, role), colours.color(QPalette::Active, role));
    QStyleOptionViewItem option;
    option.initFrom(m_grid->viewport());
    option.state &= ~QStyle::State_Active;
    QVERIFY(option.palette.color(QPalette::Inactive, QPalette::Highlight)
        != option.palette.color(QPalette::Inactive, QPalette::Base));
}

void TestGrid::fittingNeverCutsANumber_data()
{
    QTest::addColumn<int>("type"); // a FieldType
    QTest::addColumn<QVariant>("wide"); // far past the rows the fitting samples
    QTest::addColumn<int>("rows");
    // Past this many rows the numbers are compared in steps between events.
    constexpr int many = DataGrid::numberWalkRowsAtOnce * 3;
    const QVariant integer(qlonglong(1428571428571));
    const QVariant decimalText(QStringLiteral("-12345678901.2345"));
    QTest::newRow("integer") << int(FieldType::LargeInt) << integer << 5000;
    QTest::newRow("negative") << int(FieldType::LargeInt) << QVariant(qlonglong(-9876543210))
                              << 5000;
    QTest::newRow("fraction") << int(FieldType::Float) << QVariant(-123456789.25) << 5000;
    QTest::newRow("decimal text") << int(FieldType::Decimal) << decimalText << 5000;
    QTest::newRow("integer, many rows") << int(FieldType::LargeInt) << integer << many;
    QTest::newRow("decimal text, many rows") << int(FieldType::Decimal) << decimalText << many;
}

// Rows of a number column "amount" holding one-digit values but `wide` in the row before the
// last, and a text column.
static QList<Row> numberRows(int type, const QVariant &wide, int rows)
{
    QList<Row> data;
    data.reserve(rows);
    const QString note = QStringLiteral("a long text that a narrow column cuts");
    for (int i = 0; i < rows; ++i) {
        const QVariant small = type == int(FieldType::Float) ? QVariant(double(i % 10))
                                                             : QVariant(qlonglong(i % 10));
        data.append(Row { i == rows - 2 ? wide : small, note });
    }
    return data;
}

void TestGrid::fittingNeverCutsANumber()
{
    QFETCH(int, type);
    QFETCH(QVariant, wide);
    QFETCH(int, rows);
    const QList<ColumnInfo> fields { testColumn("amount", FieldType(type)),
        testColumn("note", FieldType::String) };
    MemDataset dataset;
    dataset.copyFrom(fields, numberRows(type, wide, rows));
    DataGrid grid;
    grid.resize(700, 400);
    grid.setDataset(&dataset);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));

    // The cap cuts the text column only.
    constexpr int cap = 30;
    grid.fitColumnsToContents(cap);
    const int needed = grid.sizeHintForIndex(dataset.index(rows - 2, 0)).width();
    QTRY_VERIFY2(grid.columnWidth(0) >= needed,
        qPrintable(QStringLiteral("%1 < %2").arg(grid.columnWidth(0)).arg(needed)));
    QCOMPARE(grid.columnWidth(1), cap);
}

void TestGrid::fittedWidthIsWhatTheStyleAsksFor_data()
{
    QTest::addColumn<int>("type"); // a FieldType
    QTest::addColumn<QVariantList>("values"); // the rows' values, repeated
    QTest::addColumn<QVariant>("wide"); // in row wideRow
    // A row number, or one of the MeasureEdge values (the grid then scrolled to row 480).
    QTest::addColumn<int>("wideRow");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("bigBold"); // the grid's font

    const auto text = [](const char *utf8) { return QVariant(QString::fromUtf8(utf8)); };
    const QVariantList texts { text("a"), text("row 17"), text("a longer text"), text("x") };
    const QVariant null;
    const auto add
        = [](const char *name, FieldType type, const QVariantList &values, const QVariant &wide,
              int wideRow = 3, int rows = 40, bool bigBold = false) {
              QTest::newRow(name) << int(type) << values << wide << wideRow << rows << bigBold;
          };
    add("texts", FieldType::String, texts, text("the widest text of all"));
    add("texts in a big bold font", FieldType::String, texts, text("the widest text"), 3, 40, true);
    add("accents, CJK and emoji", FieldType::String,
        { text("caf\xC3\xA9 cr\xC3\xA8me"), text("\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"),
            text("\xF0\x9F\x98\x80 smile"), text("na\xC3\xAFve") },
        text("\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE3\x83\x86\xE3\x82\xAD\xE3\x82"
             "\xB9\xE3\x83\x88"));
    add("right to left and mixed", FieldType::String,
        { text("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D"),
            text("\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7"), text("abc \xD7\xA9\xD7\x9C 12") },
        text("\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xD8\xA8\xD8\xA7\xD9\x84\xD8\xB9\xD8\xA7"
             "\xD9\x84\xD9\x85"));
    // Pairs a font may kern or join: the shaped width is not the sum of the letters'.
    add("kerned and joined letters", FieldType::String,
        { text("AVAVAV"), text("WAWAWA"), text("To Ty"), text("fi ffl") }, text("AVAVAVAVAVAV"));
    add("integers", FieldType::LargeInt,
        { qlonglong(1), qlonglong(-5), qlonglong(123456), qlonglong(0) },
        QVariant(qlonglong(-1234567890123)));
    add("floats", FieldType::Float, { 1.5, -0.000125, 3.14159, 0.0 }, QVariant(1.5e300));
    add("date and time", FieldType::DateTime,
        { QDateTime(QDate(2024, 1, 1), QTime(0, 0)),
            QDateTime(QDate(1999, 12, 31), QTime(23, 59)) },
        QDateTime(QDate(2024, 11, 28), QTime(18, 48, 58)));
    add("NULL among texts", FieldType::String, { text("abc"), null, text("a long one") },
        text("wider than the rest"));
    add("NULL wider than the texts", FieldType::String, { text("a"), null, text("b") }, null);
    add("every value NULL", FieldType::String, { null }, null);
    add("empty texts", FieldType::String, { text(""), text("") }, text("x"));
    add("check boxes", FieldType::Boolean, { true, false }, null);
    // Closing blanks, which a laid-out line may leave out of its width: measured as the style
    // measures them.
    add("closing blanks", FieldType::String, { text("abcdefgh"), text("ab  ") },
        text("abc                              "));
    add("tabs and line breaks", FieldType::String,
        { text("a\tb"), text("one\ntwo"), text("x\r\ny") }, text("a line\nand a longer line"));
    add("long text", FieldType::String, texts,
        QVariant(QStringLiteral("0123456789").repeated(150)));
    add("more rows than measured, the widest not measured", FieldType::String, texts,
        text("never measured, so never fitted"), 500, 1000);
    for (const auto &[name, edge] :
        { std::pair { "the last row measured below the screen", int(MeasureEdge::LastBelow) },
            std::pair { "the last row measured above the screen", int(MeasureEdge::LastAbove) },
            std::pair {
                "the first row not measured below the screen", int(MeasureEdge::PastBelow) },
            std::pair {
                "the first row not measured above the screen", int(MeasureEdge::PastAbove) } })
        add(name, FieldType::String, texts, text("wider than every other text"), edge, 1000);
}

// The grid measures its own cells' texts once each and asks the style only for the widest:
// the widths it fits are those QTableView finds by asking for the size of every sampled cell,
// among the same rows.
void TestGrid::fittedWidthIsWhatTheStyleAsksFor()
{
    QFETCH(int, type);
    QFETCH(QVariantList, values);
    QFETCH(QVariant, wide);
    QFETCH(int, wideRow);
    QFETCH(int, rows);
    QFETCH(bool, bigBold);

    const auto fill = [&](MemDataset &dataset, int row) {
        QList<Row> data;
        for (int i = 0; i < rows; ++i)
            data.append(Row {
                i == row ? wide : values.at(i % values.size()), QStringLiteral("note %1").arg(i) });
        dataset.copyFrom(
            { testColumn("value", FieldType(type)), testColumn("note", FieldType::String) },
            std::move(data));
    };
    MemDataset dataset;
    fill(dataset, wideRow);
    MeasuredGrid grid;
    if (bigBold) {
        QFont font = grid.font();
        font.setBold(true);
        font.setPointSizeF(font.pointSizeF() * 1.5);
        grid.setFont(font);
    }
    grid.resize(500, 400);
    grid.setDataset(&dataset);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    grid.horizontalHeader()->setResizeContentsPrecision(DataGrid::sizingSampleRows);
    const bool scrolled = wideRow < 0;
    bool measured = wideRow < DataGrid::sizingSampleRows;
    if (scrolled) {
        // Past the rows on screen QTableView measures a row below them after an even number of
        // rows measured, one above after an odd number.
        constexpr int top = 480;
        const auto rowsOnScreen = [&] {
            grid.scrollTo(dataset.index(top, 0), QAbstractItemView::PositionAtTop);
            return grid.rowAt(0) == top ? grid.rowAt(grid.viewport()->height()) - top + 1 : -1;
        };
        // An odd number of rows on screen: the turns then give one row more above than below,
        // so that the order of the turns shows.
        int onScreen = rowsOnScreen();
        if (onScreen % 2 == 0) {
            grid.resize(grid.width(), grid.height() + grid.rowHeight(top));
            onScreen = rowsOnScreen();
        }
        QVERIFY(onScreen > 1 && onScreen % 2 == 1);
        const int bottom = top + onScreen - 1;
        const int others = DataGrid::sizingSampleRows - onScreen;
        const int above = (others + 1) / 2;
        const int below = others - above;
        const auto edge = MeasureEdge(wideRow);
        measured = edge == MeasureEdge::LastBelow || edge == MeasureEdge::LastAbove;
        switch (edge) {
        case MeasureEdge::LastBelow:
            wideRow = bottom + below;
            break;
        case MeasureEdge::LastAbove:
            wideRow = top - above;
            break;
        case MeasureEdge::PastBelow:
            wideRow = bottom + below + 1;
            break;
        case MeasureEdge::PastAbove:
            wideRow = top - above - 1;
            break;
        }
        fill(dataset, wideRow);
        grid.scrollTo(dataset.index(top, 0), QAbstractItemView::PositionAtTop);
        QCOMPARE(grid.rowAt(0), top);
    }
    for (int column = 0; column < 2; ++column)
        QCOMPARE(grid.fitted(column), grid.asTheStyleSays(column));
    // The case measures what it says: the wide value is among the measured cells, or lies just
    // past them.
    const int wideWidth = grid.sizeHintForIndex(dataset.index(wideRow, 0)).width();
    if (measured)
        QVERIFY(grid.fitted(0) > wideWidth);
    else
        QVERIFY(grid.fitted(0) <= wideWidth);
}

void TestGrid::textCellsShowWhatTheStyleDraws_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("alternating");
    QTest::addColumn<bool>("focused");
    QTest::addColumn<bool>("active"); // the window

    QTest::newRow("plain") << true << false << false << true;
    QTest::newRow("alternating rows") << true << true << false << true;
    QTest::newRow("focused, the current cell framed") << true << false << true << true;
    QTest::newRow("disabled") << false << true << false << true;
    QTest::newRow("in a window not active") << true << true << false << false;
}

// The grid's own cells lay a text that fits out once and draw it themselves; they show the
// very pixels the style draws, whatever the cell's state, alignment or text, and a text that
// does not fit is cut as the style cuts it.
void TestGrid::textCellsShowWhatTheStyleDraws()
{
    QFETCH(bool, enabled);
    QFETCH(bool, alternating);
    QFETCH(bool, focused);
    QFETCH(bool, active);

    const auto text = [](const char *utf8) { return QVariant(QString::fromUtf8(utf8)); };
    const QList<QVariantList> values {
        { text("plain"), text("caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC"),
            text("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D abc"), QVariant(), text("AVAVA fi") },
        { qlonglong(7), qlonglong(-1234567), qlonglong(0), QVariant(), qlonglong(42) },
        { 1.5, -0.000125, 3.14159, 1e300, QVariant() },
        { true, false, QVariant(), true, false },
        { text("a text much too long for its narrow column"), text("tab\there"),
            text("blanks at the end   "), text(""), QVariant() },
    };
    QList<Row> rows;
    for (int row = 0; row < 10; ++row) {
        Row cells;
        for (const QVariantList &column : values)
            cells.append(column.at(row % column.size()));
        rows.append(cells);
    }
    MemDataset dataset;
    dataset.copyFrom(
        { testColumn("text", FieldType::String), testColumn("number", FieldType::LargeInt),
            testColumn("fraction", FieldType::Float), testColumn("flag", FieldType::Boolean),
            testColumn("narrow", FieldType::String) },
        std::move(rows));

    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    DataGrid ours(&window);
    DataGrid styles(&window);
    styles.setItemDelegate(new StyleDrawnCells(&styles));
    for (DataGrid *grid : { &ours, &styles }) {
        layout->addWidget(grid);
        grid->setAlternatingRowColors(alternating);
        grid->setShowGrid(true);
        grid->setDataset(&dataset);
    }
    window.resize(1400, 400);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    ours.fitColumnsToContents(0);
    ours.setColumnWidth(4, 60);
    for (int column = 0; column < dataset.columnCount(); ++column)
        styles.setColumnWidth(column, ours.columnWidth(column));
    dataset.moveTo(2);
    window.setEnabled(enabled);
    QWidget other;
    if (!active) {
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QVERIFY(!window.isActiveWindow());
    }

    const auto drawn = [&](DataGrid &grid) {
        if (focused)
            grid.setFocus();
        else
            window.setFocus();
        QCoreApplication::processEvents();
        return grid.hasFocus() == focused ? grid.viewport()->grab().toImage() : QImage();
    };
    QCOMPARE(ours.viewport()->size(), styles.viewport()->size());
    const QImage byStyle = drawn(styles);
    const QImage byGrid = drawn(ours);
    QVERIFY(!byGrid.isNull());
    QVERIFY(!byStyle.isNull());
    if (byGrid != byStyle) {
        byGrid.save(QDir::temp().filePath(QStringLiteral("grid-cells-ours.png")));
        byStyle.save(QDir::temp().filePath(QStringLiteral("grid-cells-style.png")));
        QFAIL("the cells differ from the style's; both pictures saved in the temporary folder");
    }
}

QLineEdit *TestGrid::typeInto(int row, int column, const QString &text, Qt::Key leaveKey)
{
    const QModelIndex index = m_dataset->index(row, column);
    m_grid->setCurrentIndex(index);
    m_grid->setFocus();
    QTest::keyClick(m_grid.get(), Qt::Key_F2);
    auto *editor = qobject_cast<QLineEdit *>(m_grid->indexWidget(index));
    if (!editor)
        return nullptr;
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Delete);
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, leaveKey);
    return editor;
}

// The grid's own handler, or the application's when the grid has none.
void TestGrid::catchFailures(bool byGrid)
{
    const auto message = [](std::exception_ptr failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception &error) {
            return QString::fromUtf8(error.what());
        } catch (...) {
            return QString();
        }
    };
    if (byGrid)
        m_grid->setFailureHandler(
            [this, message](std::exception_ptr failure) { m_failures << message(failure); });
    else
        Failures::setHandler([this, message](QObject *sender, std::exception_ptr failure) {
            QCOMPARE(sender, m_grid.get());
            m_failures << message(failure);
        });
}

void TestGrid::aRefusedValueKeepsItsEditorAndTheNextValueIsKept_data()
{
    QTest::addColumn<Qt::Key>("leaveKey");
    QTest::addColumn<bool>("byGrid");

    QTest::newRow("Tab, the grid's handler") << Qt::Key_Tab << true;
    QTest::newRow("Enter, the grid's handler") << Qt::Key_Return << true;
    QTest::newRow("Tab, the application's handler") << Qt::Key_Tab << false;
}

void TestGrid::aRefusedValueKeepsItsEditorAndTheNextValueIsKept()
{
    QFETCH(Qt::Key, leaveKey);
    QFETCH(bool, byGrid);

    catchFailures(byGrid);
    m_grid->setReadOnly(false);
    QLineEdit *editor = typeInto(2, 0, QStringLiteral("two"), leaveKey);
    QVERIFY(editor);
    QCoreApplication::processEvents();
    QCOMPARE(m_failures, QStringList { "'two' is not a valid integer value for field 'id'" });
    // Still open on its cell with the typed text, and the value not taken.
    QCOMPARE(m_grid->indexWidget(m_dataset->index(2, 0)), editor);
    QCOMPARE(editor->text(), QStringLiteral("two"));
    QCOMPARE(m_dataset->valueAt(2, 0), QVariant(qlonglong(2)));

    // Mended in the same editor, then another cell: both taken.
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("22"));
    QTest::keyClick(editor, leaveKey);
    QTRY_VERIFY(!m_grid->indexWidget(m_dataset->index(2, 0)));
    QCOMPARE(m_dataset->valueAt(2, 0), QVariant(qlonglong(22)));
    m_dataset->post();
    QVERIFY(typeInto(4, 1, QStringLiteral("renamed"), leaveKey));
    QTRY_COMPARE(m_dataset->valueAt(4, 1).toString(), QStringLiteral("renamed"));
    QCOMPARE(m_failures.size(), 1);
}

void TestGrid::aFailedMoveLeavesTheGridUsable_data()
{
    QTest::addColumn<bool>("byGrid");

    QTest::newRow("the grid's handler") << true;
    QTest::newRow("the application's handler") << false;
}

void TestGrid::aFailedMoveLeavesTheGridUsable()
{
    QFETCH(bool, byGrid);

    catchFailures(byGrid);
    m_grid->setReadOnly(false);
    m_dataset->moveTo(1);
    m_dataset->edit();
    m_dataset->setValue(u"nome", QStringLiteral("changed"));
    m_dataset->beforePost = [](Dataset &) { throw DatasetError(QStringLiteral("not now")); };
    click(5);
    // Shown once the selection change is over; the grid stays on the row it could not leave.
    QVERIFY(m_failures.isEmpty());
    QTRY_COMPARE(m_failures, QStringList { "not now" });
    QCOMPARE(m_dataset->recNo(), 1);
    QCOMPARE(m_grid->currentIndex().row(), 1);

    m_dataset->beforePost = {};
    QVERIFY(typeInto(1, 1, QStringLiteral("typed"), Qt::Key_Tab));
    QCOMPARE(m_dataset->valueAt(1, 1).toString(), QStringLiteral("typed"));
    click(5);
    QCOMPARE(m_dataset->recNo(), 5);
    QCOMPARE(m_dataset->valueAt(1, 1).toString(), QStringLiteral("typed"));
    QCOMPARE(m_failures.size(), 1);
}

// Columns fitted before the rows were sorted keep room for the sort arrow that shows once
// they are: the arrow never covers the end of a title (a short column whose title is its
// widest text).
void TestGrid::sortArrowCutsNoTitle()
{
    MemDataset dataset;
    dataset.copyFrom({ testColumn("length", FieldType::Integer),
                         testColumn("a_rather_long_title", FieldType::Integer) },
        { Row { qlonglong(1), qlonglong(2) }, Row { qlonglong(3), qlonglong(4) } });
    DataGrid grid;
    grid.resize(700, 200);
    grid.setDataset(&dataset);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QHeaderView *titles = grid.horizontalHeader();
    titles->setSortIndicatorShown(false);
    grid.fitColumnsToContents(0);
    const QList<int> fitted { grid.columnWidth(0), grid.columnWidth(1) };

    // What the style asks for each title with its arrow shown.
    titles->setSortIndicator(0, Qt::AscendingOrder);
    titles->setSortIndicatorShown(true);
    grid.fitColumnsToContents(0);
    for (int column = 0; column < 2; ++column)
        QVERIFY2(fitted.at(column) >= grid.columnWidth(column),
            qPrintable(QStringLiteral("column %1: %2 < %3")
                           .arg(column)
                           .arg(fitted.at(column))
                           .arg(grid.columnWidth(column))));
}

void TestGrid::titlesMeasureAfterAChangeAsAtFirst_data()
{
    QTest::addColumn<QString>("change");

    for (const char *change : { "bigger font", "renamed title", "more rows", "fewer rows" })
        QTest::newRow(change) << QString::fromLatin1(change);
}

// The grid keeps what the style measured of each column title and row number: after a change
// of font, titles or rows its titles measure as those of a grid measuring them for the first
// time.
void TestGrid::titlesMeasureAfterAChangeAsAtFirst()
{
    QFETCH(QString, change);

    MemDataset dataset;
    fill(dataset, 50);
    const auto measures = [&](DataGrid &grid) {
        QList<int> sizes { grid.verticalHeader()->sizeHint().width(),
            grid.verticalHeader()->sizeHint().height() };
        for (int column = 0; column < dataset.columnCount(); ++column)
            sizes << grid.horizontalHeader()->sectionSizeHint(column);
        return sizes;
    };
    const auto changeGrid = [&](DataGrid &grid) {
        if (change == u"bigger font") {
            QFont font = grid.font();
            font.setPointSizeF(font.pointSizeF() * 2);
            grid.setFont(font);
        }
    };
    DataGrid used;
    used.setDataset(&dataset);
    used.verticalHeader()->show();
    used.show();
    QVERIFY(QTest::qWaitForWindowExposed(&used));
    const QList<int> before = measures(used);

    changeGrid(used);
    if (change == u"renamed title")
        dataset.setDisplayLabel(u"nome", QStringLiteral("A much longer title for the name"));
    else if (change == u"more rows")
        fill(dataset, 123456);
    else if (change == u"fewer rows")
        fill(dataset, 7);
    DataGrid fresh;
    changeGrid(fresh);
    fresh.setDataset(&dataset);
    fresh.verticalHeader()->show();
    fresh.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fresh));
    const QList<int> after = measures(fresh);
    QVERIFY(after != before);
    QCOMPARE(measures(used), after);
}

QTEST_MAIN(TestGrid)
#include "tst_grid.moc"
