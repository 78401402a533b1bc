#pragma once

#include "platform/ui/DataGridDelegate.h"

#include <QComboBox>
#include <QLineEdit>
#include <QString>
#include <QStringList>

#include <functional>

// The editor of a pick-list cell: an editable list whose text is the cell's value.
class PickListEditor : public QComboBox
{
    Q_OBJECT
    Q_PROPERTY(QString text READ currentText WRITE setCurrentText USER true)

public:
    explicit PickListEditor(QWidget *parent = nullptr);
};

// The editor of a size or scale cell: only digits and the few keys and marks the design
// grid has always let through reach it; the row check clears what is no number.
class DigitsEditor : public QLineEdit
{
    Q_OBJECT

public:
    explicit DigitsEditor(QWidget *parent = nullptr);
    static bool accepts(QChar c);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

// The cells of the design grid: pick lists for the columns that offer items, the digits
// filter for sizes and scales, everything else as the data grid draws and edits it.
class DesignGridDelegate : public DataGridDelegate
{
    Q_OBJECT

public:
    // Fills the items of a column's pick list by field name; false: the column has none.
    using PickItems = std::function<bool(const QString &fieldName, QStringList &items)>;

    // The hint of a column's cells by field name; empty: none.
    using CellHint = std::function<QString(const QString &fieldName)>;

    DesignGridDelegate(DataGrid *grid, PickItems pickItems, CellHint cellHint);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
        const QModelIndex &index) override;

protected:
    // An empty design cell is empty, not a database NULL: it shows nothing.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
    // Up and Down in a pick list take the item shown and move to the row above or below in
    // the same column, as in the other cells, instead of stepping through the list.
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    QString fieldName(const QModelIndex &index) const;

    DataGrid *m_designGrid;

    PickItems m_pickItems;
    CellHint m_cellHint;
};
