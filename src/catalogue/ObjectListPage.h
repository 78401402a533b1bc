#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class DataGrid;
class Dataset;
class MemDataset;
class QAction;
class QEvent;
class QLabel;
class QLineEdit;
class QSplitter;
class QTabWidget;
class QToolBar;
class QToolButton;
class QWidget;
class SqlError;

// Follows a list dataset's current row: every change notice of the dataset (its current row
// moved, its rows reloaded or filtered) runs OnDataChange when a handler is attached. The
// handler is a plain member so that bulk work through the list can detach it (HandlerDetach)
// and call it once afterwards. A notice sent while the dataset's controls are disabled is
// not lost: re-enabling them sends one for the row the work ended on.
class ListDataSource : public QObject
{
    Q_OBJECT

public:
    ListDataSource(Dataset *dataset, QObject *parent);

    std::function<void()> OnDataChange;
};

// The filter expression that keeps the rows whose column begins with the typed text
// (case-sensitive); the empty text for an empty one. E.g. ("nome", "O'B") gives
// "nome = 'O''B*'".
QString listFilterExpression(const QString &column, const QString &typed);

// The error box an object list shows when the server refused what it asked.
void showListServerError(const SqlError &error);

// One object list of the main window: its page with a tool bar (refresh, edit, drop, the
// lower pane's show/hide and the menu buttons, a filter box), its grid over an in-memory
// list dataset and, on the pages that have one, a splitter with a lower pane below the grid.
// The page is not in the page control yet: its owner adds it where it belongs.
//
// On its own it filters the list as the box is typed in, leaves multi-selection when the
// list closes, drops the menu down from the menu button and shows or hides the lower pane.
class ObjectListPage : public QObject
{
    Q_OBJECT

public:
    // The Qt object names of the parts; paneButton, splitter and paneItem null on a page
    // without a lower pane.
    struct Names
    {
        const char *page, *toolBar, *refreshButton, *filterLabel, *filterBox, *grid, *list, *source,
            *editButton, *dropButton, *paneButton, *splitter, *paneItem, *menuButton;
    };

    // nameColumn: the list's column that the filter box matches.
    ObjectListPage(
        QTabWidget *pageControl, const Names &names, const QString &nameColumn, QObject *parent);
    ~ObjectListPage() override;

    // Empties the list's filter and the filter box, as a reload of the list starts.
    void clearFilter();
    // Filters the list by the box's text; a closed list is left alone unless
    // filtersClosedList is set.
    void applyFilter();
    bool filtersClosedList = false;
    // A closed list has no selected rows.
    void endMultiSelect();
    // A click on the menu button's body drops its menu down as the arrow does.
    void dropMenu();

    // The name of the current row's object; empty on a closed or empty list.
    QString currentName() const;
    // After a reload the list lands on the object, not on a row number that now holds another
    // one: the first of `names` the list holds becomes current, else the row at fallbackRow
    // (the neighbour of a dropped object), clamped to the rows there are.
    void selectByName(const QStringList &names, int fallbackRow);
    // Set by an action that renames the current object: when the next reload no longer finds
    // the object under its old name, it lands on this one.
    QString nameAfterReload;

    // The lower pane in the splitter below the grid, hidden until shown, and what showing
    // and hiding do to its contents: load reads the current row's, empty lets them go.
    // height: the pane's share of the splitter when shown.
    void setPane(
        QWidget *lowerPane, int height, std::function<void()> load, std::function<void()> empty);
    // Shows the hidden pane, loading it for the current row (a server error is reported and
    // the pane shown with what was loaded), or hides and empties the shown one. While shown,
    // the button is pressed and the pop-up item checked and bold.
    void togglePane();

    QWidget *page = nullptr;
    QToolBar *toolBar = nullptr;
    QToolButton *refreshButton = nullptr;
    // Disabled until the frame wires an action to them (the schema editing, the users
    // editor).
    QToolButton *editButton = nullptr;
    QToolButton *dropButton = nullptr;
    QToolButton *paneButton = nullptr;
    QToolButton *menuButton = nullptr;
    QLabel *filterLabel = nullptr;
    QLineEdit *filterBox = nullptr;
    QSplitter *splitter = nullptr;
    DataGrid *grid = nullptr;
    std::unique_ptr<MemDataset> list;
    ListDataSource *source = nullptr;
    // The pop-up menu's item that shows and hides the lower pane.
    QAction *paneItem = nullptr;
    QWidget *pane = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitFilterBox();
    int paneButtonWidthWithText() const;

    QString m_nameColumn;
    // Never shown: measures the show/hide button as it would be with its caption.
    QToolButton *m_paneProbe = nullptr;
    int m_paneHeight = 0;
    std::function<void()> m_loadPane;
    std::function<void()> m_emptyPane;
};
