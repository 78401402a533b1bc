/*
 * Copies a table view into a paged printed table. setGrid walks the grid's visible columns in
 * visual order and stores, for each column, its title, its screen width in points, its alignment
 * and whether it holds numbers. It then stores every cell's displayed text in one flat row-major
 * list and keeps the longest texts of each number column. layoutBody measures those kept texts,
 * shares the page width among the columns, fixes the rows per page and returns the page count.
 * paintBody and bodyText then read that stored layout for one page at a time.
 */
#include "GridReport.h"

#include "platform/db/Dataset.h"
#include "platform/ui/DataGridDelegate.h"

#include <QFontMetricsF>
#include <QHeaderView>
#include <QLineF>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <utility>

namespace {

// How many of a column's longest texts are measured for its width: the digits of a font are
// alike wide, so the longest number texts hold the widest.
constexpr qsizetype measuredCells = 4;

// Keeps the texts with the most characters, longest first.
void keepLongest(QStringList &longest, const QString &text)
{
    // When four texts are already kept and the shortest of them is at least as long as the new
    // one, the new text cannot enter. Because of this, the earlier of two equal-length texts keeps
    // its place.
    if (longest.size() == measuredCells && longest.last().size() >= text.size())
        return;
    // The text goes before the first kept text that is strictly shorter. For example, kept lengths
    // 9,7,7,5 and a new length of 6 give 9,7,7,6,5, and the removal below drops the 5.
    auto place = std::find_if(longest.begin(), longest.end(),
        [&text](const QString &kept) { return kept.size() < text.size(); });
    longest.insert(place, text);
    if (longest.size() > measuredCells)
        longest.removeLast();
}

// No cell shows more than a line of a landscape page holds; memo texts and blobs of
// megabytes are cut here so that a large grid stays a modest copy.
constexpr qsizetype longestCell = 500;

// Models return alignment as a Qt::Alignment, as a single flag or as a plain int, and each form is
// accepted here. A value that is missing or not an integer gives nullopt, so the caller can try
// the header instead.
std::optional<Qt::Alignment> alignmentOf(const QVariant &value)
{
    if (!value.isValid())
        return std::nullopt;
    if (value.metaType() == QMetaType::fromType<Qt::Alignment>())
        return value.value<Qt::Alignment>();
    if (value.metaType() == QMetaType::fromType<Qt::AlignmentFlag>())
        return Qt::Alignment(value.value<Qt::AlignmentFlag>());
    bool ok = false;
    const int flags = value.toInt(&ok);
    return ok ? std::optional<Qt::Alignment>(Qt::Alignment(flags)) : std::nullopt;
}

// Covers control characters such as tab, newline and carriage return, then DEL, then the Unicode
// line and paragraph separators.
bool breaksTheLine(char16_t c)
{
    return c < 0x20 || c == 0x7f || c == 0x2028 || c == 0x2029;
}

// One printed line per row: line breaks, tabs and other control characters become blanks.
QString printable(QString text)
{
    // If the last kept unit would be the first half of a surrogate pair, the cut moves one unit
    // earlier, so the pair is never split. The result is therefore 499 or 500 units followed by
    // the ellipsis.
    if (text.size() > longestCell) {
        qsizetype cut = longestCell;
        if (text.at(cut - 1).isHighSurrogate())
            --cut;
        text.truncate(cut);
        text += u'\u2026';
    }
    // Scanning first means text without a breaking character is returned untouched. The non-const
    // loop below would otherwise detach the implicitly shared string even when nothing changes.
    const auto found = std::find_if(
        text.cbegin(), text.cend(), [](QChar c) { return breaksTheLine(c.unicode()); });
    if (found == text.cend())
        return text;
    for (QChar &c : text) {
        if (breaksTheLine(c.unicode()))
            c = u' ';
    }
    return text;
}

// A cell's text on one line inside its box, shortened with an ellipsis where it is wider
// than the box (never cut through a letter), aligned as its column.
void drawCell(QPainter &painter, const QFontMetricsF &metrics, const QRectF &box,
    const QString &text, Qt::Alignment alignment, qreal padding)
{
    // The padding comes off both sides of the box. If no room is left, nothing is drawn.
    const qreal room = box.width() - 2 * padding;
    if (text.isEmpty() || room <= 0)
        return;
    QString shown = text;
    qreal advance = metrics.horizontalAdvance(shown);
    if (advance > room) {
        // elidedText gives an empty string when even the ellipsis does not fit, and the cell is
        // then left blank.
        shown = metrics.elidedText(text, Qt::ElideRight, room);
        if (shown.isEmpty())
            return;
        advance = metrics.horizontalAdvance(shown);
    }
    qreal x = box.left() + padding;
    // Centring uses the whole box width, while left and right alignment keep the padding.
    if (alignment & Qt::AlignRight)
        x = box.right() - padding - advance;
    else if (alignment & Qt::AlignHCenter)
        x = box.left() + (box.width() - advance) / 2;
    // Centres the font's line height in the box. For example, a box height of 20, a font height of
    // 14 and an ascent of 11 put the baseline at top + 3 + 11.
    const qreal baseline = box.top() + (box.height() - metrics.height()) / 2 + metrics.ascent();
    painter.drawText(QPointF(x, baseline), shown);
}

} // namespace

// Both fonts start as the template's body font, and the title font is then made bold.
GridReport::GridReport(ReportTemplate reportTemplate)
    : PagedReport(std::move(reportTemplate))
    , m_titleFont(this->reportTemplate().bodyFont)
    , m_bodyFont(this->reportTemplate().bodyFont)
{
    m_titleFont.setBold(true);
}

void GridReport::setCaption(const QString &caption)
{
    setVariable(QStringLiteral("titulo"), caption);
}

void GridReport::setTitleFont(const QFont &font)
{
    m_titleFont = font;
    // Once this flag is set, later calls to setBodyFont no longer replace the title font.
    m_titleFontSet = true;
}

void GridReport::setBodyFont(const QFont &font)
{
    m_bodyFont = font;
    if (!m_titleFontSet) {
        m_titleFont = font;
        m_titleFont.setBold(true);
    }
}

void GridReport::setTextColor(const QColor &color)
{
    m_textColor = color;
}

// Everything is cleared first, so a grid with no model or no visible columns leaves an empty
// report.
void GridReport::setGrid(const QTableView &grid)
{
    m_columns.clear();
    m_cells.clear();
    m_rowCount = 0;
    const QAbstractItemModel *model = grid.model();
    if (!model)
        return;
    const QHeaderView *header = grid.horizontalHeader();
    const int rows = model->rowCount();
    // Converts screen pixels to points. At 96 dpi a 120-pixel column gives 90 points. The max
    // guards against a reported dpi of zero.
    const qreal pointsPerPixel = 72.0 / std::max(grid.logicalDpiX(), 1);

    struct Source
    {
        int column;
        const QStyledItemDelegate *delegate; // null: the model's text as it stands
        bool marksNull; // the grid's own delegate, which shows NULL as a marker
    };
    QList<Source> sources;
    // Visual positions are mapped to model columns so the printed order matches what is shown.
    // Hidden and zero-width sections are skipped.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (column < 0 || header->isSectionHidden(column) || header->sectionSize(column) <= 0)
            continue;
        // The cells' alignment, which the header of a dataset shares; a model that aligns
        // only its cells is asked for its first row.
        std::optional<Qt::Alignment> alignment;
        if (rows > 0)
            alignment = alignmentOf(model->data(model->index(0, column), Qt::TextAlignmentRole));
        if (!alignment)
            alignment
                = alignmentOf(model->headerData(column, Qt::Horizontal, Qt::TextAlignmentRole));
        // The column's type comes from the first row only. With no rows there is no type, so no
        // column counts as numbers.
        const QVariant type
            = rows > 0 ? model->data(model->index(0, column), Dataset::FieldTypeRole) : QVariant();
        // visualAlignment mirrors the alignment for right-to-left grids, and only the horizontal
        // bits are kept.
        m_columns.append(Column {
            model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString(),
            header->sectionSize(column) * pointsPerPixel,
            QStyle::visualAlignment(grid.layoutDirection(), alignment.value_or(Qt::AlignLeft))
                & Qt::AlignHorizontal_Mask,
            type.isValid() && isNumericType(FieldType(type.toInt())),
            {},
        });
        // A title with line breaks would otherwise spill past the title row.
        m_columns.last().title = printable(m_columns.last().title);
        // A delegate set for the column wins over the view's default delegate.
        QAbstractItemDelegate *delegate = grid.itemDelegateForColumn(column);
        if (!delegate)
            delegate = grid.itemDelegate();
        // The qobject_cast gives null for any delegate that is not a QStyledItemDelegate, and the
        // cell then falls back to the model's own text.
        sources.append(Source { column, qobject_cast<const QStyledItemDelegate *>(delegate),
            qobject_cast<const DataGridDelegate *>(delegate) != nullptr });
    }
    if (sources.isEmpty())
        return;

    const QLocale locale = grid.locale();
    // Trimmed so the printed marker carries no padding.
    const QString nullMarker = DataGridDelegate::nullText().trimmed();
    m_cells.reserve(qsizetype(rows) * sources.size());
    for (int row = 0; row < rows; ++row) {
        for (qsizetype c = 0; c < sources.size(); ++c) {
            const Source &source = sources.at(c);
            const QVariant value = model->data(model->index(row, source.column), Qt::DisplayRole);
            // An invalid display value counts as NULL. It prints as the marker only under the
            // grid's own delegate, otherwise as an empty cell.
            if (!value.isValid())
                m_cells.append(source.marksNull ? nullMarker : QString());
            else if (source.delegate)
                m_cells.append(printable(source.delegate->displayText(value, locale)));
            else
                m_cells.append(printable(value.toString()));
            // The index c serves both sources and m_columns, because the two lists were appended
            // together in the same loop.
            if (m_columns.at(c).numbers)
                keepLongest(m_columns[c].longest, m_cells.last());
        }
    }
    m_rowCount = rows;
}

// Fills m_layout for this device and body size and returns the number of pages.
int GridReport::layoutBody(const QPaintDevice &device, QSizeF body)
{
    const QFontMetricsF titles(m_titleFont, &device);
    const QFontMetricsF cells(m_bodyFont, &device);
    Layout layout;
    layout.padding = millimetres(device, 1);
    layout.lineWidth = millimetres(device, 0.1);
    layout.titleHeight = titles.height() + 2 * millimetres(device, 0.8);
    // The row height is one line of the body font plus a small margin above and below.
    layout.rowHeight = cells.height() + 2 * millimetres(device, 0.5);

    // The screen's proportions across the page's width. A number column asks at least what
    // its widest value needs; where the page is too narrow for all, the other columns give
    // way (and all alike only when the numbers alone are wider than the page).
    const qreal devicePerPoint = device.logicalDpiX() / 72.0;
    QList<qreal> wanted;
    QList<qreal> least;
    // A number column needs the width of its widest kept text or of its title, whichever is
    // larger, plus padding on both sides and one line width. Other columns need nothing. The
    // wanted width is the screen width in device units, or the need when that is larger.
    for (const Column &column : std::as_const(m_columns)) {
        qreal need = 0;
        for (const QString &text : column.longest)
            need = std::max(need, cells.horizontalAdvance(text));
        if (column.numbers)
            need = std::max(need, titles.horizontalAdvance(column.title));
        need = column.numbers ? need + 2 * layout.padding + layout.lineWidth : 0;
        least.append(need);
        wanted.append(std::max(column.points * devicePerPoint, need));
    }
    const qreal total = std::accumulate(wanted.cbegin(), wanted.cend(), qreal(0));
    const qreal kept = std::accumulate(least.cbegin(), least.cend(), qreal(0));
    // Only possible when every width is zero, so there is nothing to scale.
    if (total <= 0) {
        layout.widths = wanted;
    } else if (total <= body.width()) {
        for (const qreal width : std::as_const(wanted))
            layout.widths.append(width * body.width() / total);
    } else {
        // Sums the wanted widths of the non-number columns, which are the ones that can give way.
        qreal flexible = 0;
        for (qsizetype c = 0; c < wanted.size(); ++c) {
            if (least[c] <= 0)
                flexible += wanted[c];
        }
        // When the numbers' needs leave room and some column can shrink, each number column gets
        // exactly its need and the others share the rest. For example, on a body 600 wide with one
        // number column needing 150 and text columns wanting 300 and 200, the text columns get 270
        // and 180. Otherwise every column is scaled alike.
        const bool numbersFit = kept < body.width() && flexible > 0;
        for (qsizetype c = 0; c < wanted.size(); ++c) {
            if (!numbersFit)
                layout.widths.append(wanted[c] * body.width() / total);
            else if (least[c] > 0)
                layout.widths.append(least[c]);
            else
                layout.widths.append(wanted[c] * (body.width() - kept) / flexible);
        }
    }

    // Counts whole rows below the titles, and never fewer than one. For example, a height of 700,
    // a title height of 30 and a row height of 20 give 33 rows.
    layout.rowsPerPage
        = std::max(1, int(std::floor((body.height() - layout.titleHeight) / layout.rowHeight)));
    m_layout = std::move(layout);
    // Rounds up, with at least one page so an empty grid still prints its titles. For example, 100
    // rows at 33 per page give 4 pages.
    return std::max(1, (m_rowCount + m_layout.rowsPerPage - 1) / m_layout.rowsPerPage);
}

void GridReport::paintBody(
    QPainter &painter, const QPaintDevice &device, const QRectF &body, int page) const
{
    const Layout &layout = m_layout;
    const qsizetype columns = m_columns.size();
    // Widths that do not match the columns come from a layout made before the grid changed, so
    // nothing is painted.
    if (columns == 0 || layout.widths.size() != columns)
        return;
    // Pages count from 1. With 33 rows a page, page 2 covers rows 33 to 65.
    const int first = std::max(0, (page - 1) * layout.rowsPerPage);
    const int last = std::min(m_rowCount, first + layout.rowsPerPage);
    const qreal left = body.left();
    const qreal top = body.top();
    const qreal right
        = left + std::accumulate(layout.widths.cbegin(), layout.widths.cend(), qreal(0));
    const qreal rowsTop = top + layout.titleHeight;
    // The vertical lines stop under the page's last row.
    const qreal bottom = rowsTop + std::max(0, last - first) * layout.rowHeight;

    painter.setPen(m_textColor);
    painter.setFont(m_titleFont);
    const QFontMetricsF titles(m_titleFont, &device);
    qreal x = left;
    for (qsizetype c = 0; c < columns; ++c) {
        drawCell(painter, titles, QRectF(x, top, layout.widths[c], layout.titleHeight),
            m_columns[c].title, m_columns[c].alignment, layout.padding);
        x += layout.widths[c];
    }

    painter.setFont(m_bodyFont);
    const QFontMetricsF cells(m_bodyFont, &device);
    for (int row = first; row < last; ++row) {
        const qreal y = rowsTop + (row - first) * layout.rowHeight;
        // Points at the page row's first text in the flat row-major list.
        const QString *texts = m_cells.constData() + qsizetype(row) * columns;
        x = left;
        for (qsizetype c = 0; c < columns; ++c) {
            drawCell(painter, cells, QRectF(x, y, layout.widths[c], layout.rowHeight), texts[c],
                m_columns[c].alignment, layout.padding);
            x += layout.widths[c];
        }
    }

    // Holds the top rule, a line under each row and the column edges. The rule under the titles is
    // drawn apart from these, in a heavier pen.
    QList<QLineF> lines;
    lines.reserve(last - first + columns + 3);
    lines.append(QLineF(left, top, right, top));
    for (int row = first + 1; row <= last; ++row) {
        const qreal y = rowsTop + (row - first) * layout.rowHeight;
        lines.append(QLineF(left, y, right, y));
    }
    x = left;
    lines.append(QLineF(x, top, x, bottom));
    for (const qreal width : layout.widths) {
        x += width;
        lines.append(QLineF(x, top, x, bottom));
    }
    // The flat cap keeps the line ends from running past the table's edges.
    painter.setPen(QPen(QColor(150, 150, 150), layout.lineWidth, Qt::SolidLine, Qt::FlatCap));
    painter.drawLines(lines);
    // Drawn last, so the heavy title rule covers the thin grey line at the same place.
    painter.setPen(QPen(m_textColor, layout.lineWidth * 3, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(QPointF(left, rowsTop), QPointF(right, rowsTop));
}

// Column widths are counted in characters over the titles and this page's rows only, so the same
// column may be wider on one page than on another.
QStringList GridReport::bodyText(int page) const
{
    const qsizetype columns = m_columns.size();
    if (columns == 0)
        return {};
    const int first = std::max(0, (page - 1) * m_layout.rowsPerPage);
    const int last = std::min(m_rowCount, first + m_layout.rowsPerPage);
    const auto cell = [this, columns](int row, qsizetype column) -> const QString & {
        return m_cells[qsizetype(row) * columns + column];
    };
    QList<qsizetype> widths(columns);
    for (qsizetype c = 0; c < columns; ++c) {
        widths[c] = m_columns[c].title.size();
        for (int row = first; row < last; ++row)
            widths[c] = std::max(widths[c], cell(row, c).size());
    }
    // Right-aligned columns are padded on the left, and every other alignment, centred included,
    // is padded on the right. The columns are joined by two blanks, and the trim drops the last
    // column's padding.
    const auto line = [&](const auto &textOf) {
        QStringList texts;
        for (qsizetype c = 0; c < columns; ++c) {
            const QString &text = textOf(c);
            texts << (m_columns[c].alignment.testFlag(Qt::AlignRight)
                    ? text.rightJustified(widths[c])
                    : text.leftJustified(widths[c]));
        }
        return texts.join(QStringLiteral("  ")).trimmed();
    };
    QStringList lines;
    lines << line([this](qsizetype c) -> const QString & { return m_columns[c].title; });
    QStringList rules;
    // Each column's dashes are as wide as the column itself.
    for (const qsizetype width : widths)
        rules << QString(width, u'-');
    lines << rules.join(QStringLiteral("  "));
    for (int row = first; row < last; ++row)
        lines << line([&](qsizetype c) -> const QString & { return cell(row, c); });
    return lines;
}
