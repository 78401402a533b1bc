#pragma once

#include <QHash>
#include <QList>
#include <QTableView>
#include <QTimer>
#include <QVariant>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Dataset;
class DataGridDelegate;

// A table view bound to a Dataset: one column per field in field order (invisible fields
// hidden), titled by the display labels, aligned as the fields say. The grid's current row
// and the dataset's current row are one: a click moves the dataset, a move of the dataset
// moves the grid.
//
// Rows have one fixed height and the view asks only for the rows on screen, so a dataset of
// millions of rows scrolls as fast as one of ten.
//
// Multi-select (the catalogue lists' way of choosing rows for a drop): with
// setCtrlShiftMultiSelect(true) a click with Ctrl alone switches multi-select on and adds or
// removes the clicked row, a click with Shift alone switches it on and selects the rows from
// the row chosen by the previous click to the clicked one (the current row stays on the
// earlier row), and a plain click switches it off. Reloading the dataset switches it off.
// A right click on a row makes it current first (unless in multi-select, where the
// selection must stay as it is for the pop-up's actions).
//
// What the dataset refuses while the user edits or moves (a value, a row that cannot be
// left) never unwinds through Qt's frames: the grid catches it, stays usable, and shows it
// through its failure handler; a refused value keeps its editor open with the typed text.
class DataGrid : public QTableView
{
    Q_OBJECT

public:
    explicit DataGrid(QWidget *parent = nullptr);
    ~DataGrid() override;

    // Binds the grid to a dataset (nullptr unbinds). The grid does not own it.
    void setDataset(Dataset *dataset);
    Dataset *dataset() const { return m_dataset; }

    // Editable grids let the user change cells (the dataset goes into edit); the default is
    // read-only.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }

    void setCtrlShiftMultiSelect(bool enabled) { m_ctrlShiftMultiSelect = enabled; }
    bool ctrlShiftMultiSelect() const { return m_ctrlShiftMultiSelect; }
    // Switching multi-select off (or on) empties the selected rows.
    void setMultiSelect(bool on);
    bool isMultiSelect() const { return m_multiSelect; }
    // The rows selected in multi-select, in ascending order; empty when multi-select is off.
    QList<int> selectedRows() const;
    void setRowSelected(int row, bool selected); // multi-select only
    bool isRowSelected(int row) const;

    // Shows the field as a check box: ticked for the first value, clear for the second (as
    // text, compared without regard to case). Boolean fields are check boxes anyway. Kept
    // by field name, so it outlives a reload that rebuilds the fields.
    void setCheckBoxField(
        const QString &fieldName, const QVariant &checkedValue, const QVariant &uncheckedValue);
    void clearCheckBoxField(const QString &fieldName);

    // How many rows column fitting measures (besides those on screen): the rows a maximised
    // grid shows fit well within it, and the texts of a result of millions of rows are never
    // all measured (number columns only compare their values, see fitColumnsToContents).
    static constexpr int sizingSampleRows = 100;
    // Fits every column to its title and the sampled rows' contents; a width above maxWidth
    // (when above 0) is cut to it. A number column is also as wide as its smallest and its
    // largest value need, wherever those rows are and whatever maxWidth says: a number is
    // never shown cut.
    // On a result of more rows than this the number columns' values are compared in steps
    // between events, a few milliseconds each, and those columns widen when their walk ends.
    static constexpr int numberWalkRowsAtOnce = 65536;
    void fitColumnsToContents(int maxWidth = 0);
    // Gives every column the same width.
    void setAllColumnWidths(int width);
    // Widens every shown column that is narrower than its title needs, so that a title in a
    // language with longer words is never cut; wider columns keep their width.
    void widenColumnsToTitles();

    struct CheckBoxValues
    {
        QVariant checked;
        QVariant unchecked;
    };
    // The check-box values of a column; nullopt when the column is not a check box.
    // A Boolean field's values are true and false.
    std::optional<CheckBoxValues> checkBoxColumn(int column) const;

    // Shows a failure of the dataset met while editing or moving. Unset, the failure goes to
    // the application's error handling (Failures::report).
    using FailureHandler = std::function<void(std::exception_ptr failure)>;
    void setFailureHandler(FailureHandler handler) { m_failureHandler = std::move(handler); }
    // Hands the failure to the handler at once; for the grid's own delegates.
    void showFailure(std::exception_ptr failure);

    // Asked before a click or a key moves the grid to another row: false keeps the dataset
    // where it is (the check may have moved it itself), and the grid follows the dataset.
    using RowLeaveCheck = std::function<bool(int row)>;
    void setRowLeaveCheck(RowLeaveCheck check) { m_rowLeaveCheck = std::move(check); }

    // The editor open on the current cell; nullptr when none is.
    QWidget *openEditor() const;
    // Puts the text of an editor still open into the dataset, as leaving it with Tab does,
    // and closes the editor: what the user typed is part of any post or commit that follows.
    // A value the dataset refuses goes to the failure handler and the editor stays open with
    // the typed text, for the user to mend, the row left as it was (a row that was not being
    // edited is not left in edit): false then. True when no editor was open.
    bool commitOpenEditor();
    // Closes an open editor and drops its text (the row's edit was cancelled).
    void discardOpenEditor();

signals:
    // A left click on a cell, after the grid (and the dataset) moved to the clicked row and
    // the selection was updated.
    void cellClicked(const QModelIndex &index);

protected:
    // What a column's contents need, as QTableView measures it (the same rows, the delegate's
    // size of each cell), found for a column of the grid's own cells with one measure of each
    // sampled text and the delegate asked for the widest: fitting a page of rows costs a
    // fraction of what asking the style for every cell did.
    int sizeHintForColumn(int column) const override;
    void mousePressEvent(QMouseEvent *event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(
        const QModelIndex &index, const QEvent *event) const override;

private:
    void gridCurrentChanged(const QModelIndex &current);
    void datasetCurrentChanged();
    void moveDatasetTo(int row);
    void applyFields();
    void structureChangeBegins();
    void structureChangeEnds();
    void rowsArrived();
    void datasetReset();
    bool handleModifiedClick(QMouseEvent *event, const QModelIndex &index);
    // The rows QTableView measures a column by, in its order: those on screen from the top,
    // then one below and one above them in turn, up to `count` rows (from the first row when
    // the grid is not shown).
    std::vector<int> sampledRows(int count) const;
    // Whether fitting compares a column's stored numbers.
    bool isMeasuredNumberColumn(int column) const;
    // Widens a number column to what its widest value needs, from the rows that hold its
    // extremes.
    void widenToNumbers(int column, int smallestRow, int largestRow);
    void walkNumberColumns();
    void stopNumberWalk();

    Dataset *m_dataset = nullptr;
    DataGridDelegate *m_delegate;
    QList<QMetaObject::Connection> m_connections;
    bool m_readOnly = true;
    bool m_ctrlShiftMultiSelect = false;
    bool m_multiSelect = false;
    bool m_syncing = false; // a move between grid and dataset is under way
    int m_structureChanges = 0; // the dataset is inserting, removing or resetting rows
    int m_anchorRow = -1; // the row current after the last left click
    // The number columns a fitting still walks, when their rows are many.
    struct NumberWalk;
    std::unique_ptr<NumberWalk> m_numberWalk;
    QTimer m_numberWalkTimer;
    QHash<QString, CheckBoxValues> m_checkBoxFields; // by lower-case field name
    QList<std::optional<CheckBoxValues>> m_checkBoxColumns; // by column, from the fields
    FailureHandler m_failureHandler;
    RowLeaveCheck m_rowLeaveCheck;
    int m_failuresShown = 0; // counts showFailure() calls: a commit of an editor was refused
};
