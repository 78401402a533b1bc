#pragma once

#include "PagedReport.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>

class QTableView;

// Prints the rows of a grid as a table under a template: the caption in the header (the
// template's texts name it {titulo}), the column titles repeated at the top of every page
// with a rule under them, the rows with thin grid lines, and the page number in the footer.
//
// The grid is copied as texts when it is set, so a report (and its preview) outlives any
// change of the grid. Pages hold a fixed number of one-line rows, so laying out 100,000 rows
// costs no more than laying out ten; a cell is measured only when its page is painted.
class GridReport : private PagedReport
{
public:
    explicit GridReport(ReportTemplate reportTemplate = {});

    using PagedReport::reportTemplate;

    void setCaption(const QString &caption); // the report's title; {titulo} in the template
    void setTitleFont(const QFont &font); // column titles; the body font in bold by default
    void setBodyFont(const QFont &font); // cells; the template's body font by default
    void setTextColor(const QColor &color); // titles and cells; black by default

    // Takes the grid's visible columns in visual order (header labels, widths as shown,
    // alignment) and every row of its model, cell texts as the grid's delegates display them.
    // On the page the columns keep the screen's proportions and fill the page's width; a
    // column of numbers is never narrower than its widest value needs, so no number is cut.
    void setGrid(const QTableView &grid);

    using PagedReport::pageCount;
    using PagedReport::prepare;
    using PagedReport::preview;
    using PagedReport::render;
    using PagedReport::writePdf;

private:
    struct Column
    {
        QString title;
        qreal points = 0; // the width shown on the screen, in points
        Qt::Alignment alignment = Qt::AlignLeft;
        bool numbers = false; // the column's values are numbers, which are never cut
        QStringList longest; // the cells with the most characters, measured when laid out
    };

    // Where the columns and rows go on the device prepared for.
    struct Layout
    {
        QList<qreal> widths;
        qreal padding = 0;
        qreal titleHeight = 0;
        qreal rowHeight = 0;
        qreal lineWidth = 0;
        int rowsPerPage = 1;
    };

    int layoutBody(const QPaintDevice &device, QSizeF body) override;
    void paintBody(
        QPainter &painter, const QPaintDevice &device, const QRectF &body, int page) const override;
    // The column titles, a rule and the page's rows, each column as wide as its widest text
    // on the page.
    QStringList bodyText(int page) const override;

    QList<Column> m_columns;
    QList<QString> m_cells; // row by row, one text per column
    int m_rowCount = 0;
    QFont m_titleFont;
    bool m_titleFontSet = false; // otherwise the titles follow the body font
    QFont m_bodyFont;
    QColor m_textColor { Qt::black };
    Layout m_layout;
};
