#pragma once

#include <QStyledItemDelegate>

class DataGrid;

// Draws the cells of a DataGrid: values as the dataset reads them as text, SQL NULL as a
// red "<null>" so it cannot be mistaken for an empty text, and check-box columns (Boolean
// fields, and text fields given ticked/clear values) as a centred check box that a click
// toggles when the grid is editable.
//
// A value the dataset refuses goes to the grid's failure handler, and the editor stays open
// with the typed text when Tab or Enter asked to leave it.
class DataGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit DataGridDelegate(DataGrid *grid);

    // What a NULL cell shows: the marker and blanks that keep it clear of the next column.
    static QString nullText();
    static QColor nullColor();

    QString displayText(const QVariant &value, const QLocale &locale) const override;
    // Whether a cell's size is that of its display text alone, in the grid's font, as this
    // class draws it; the grid then measures a column by its texts and asks for the size of
    // its widest one only. A subclass that adds to a cell (an icon, a mark) is not, unless it
    // says so.
    virtual bool sizedByText() const;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override;

    // A cell whose text does not fit its column shows the text as its tool tip.
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
        const QModelIndex &index) override;

    void setModelData(
        QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
        const QModelIndex &index) override;
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    QRect checkRect(const QStyleOptionViewItem &option) const;
    // Draws a cell of one line of text that fits, laying the text out once where the style
    // lays it out three times (to place it, to cut it, to draw it), with the same pixels as a
    // result; false, having drawn nothing, for any other cell and for a style that may draw
    // text its own way.
    bool drawTextCell(
        QPainter *painter, const QStyleOptionViewItem &cell, const QStyle *style) const;
    // Whether the style (under any proxies) is Qt's Fusion, the style of a desktop without a
    // theme of its own, whose drawing of a cell's text drawTextCell() follows.
    static bool isFusionStyle(const QStyle *style);

    DataGrid *m_grid;
    mutable bool m_refused = false; // the last setModelData() was refused
};
