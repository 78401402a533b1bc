/*
 * Lays out and paints the body of a text report for PagedReport. layoutBody fills m_pages with
 * Rows: tabs are expanded, each line is wrapped to the body width minus the number column, and
 * only its first piece is numbered. Pages hold as many rows as the body height fits. paintBody and
 * bodyText only read those pages back, so a layout on the device must come first; both ignore page
 * numbers outside 1 to the count.
 */
#include "TextReport.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Tab stops fall every 4 columns of the output built so far: "ab\tc" becomes "ab  c".
QString expandTabs(const QString &text)
{
    if (!text.contains(u'\t'))
        return text;
    constexpr int tabWidth = 4;
    QString out;
    for (const QChar c : text) {
        if (c == u'\t')
            out += QString(tabWidth - out.size() % tabWidth, u' ');
        else
            out += c;
    }
    return out;
}

// Splits a line into pieces that fit the width, breaking after the last blank that fits
// and inside a word only when the word alone is wider than the line.
QStringList wrap(const QString &text, const QFontMetricsF &metrics, qreal width)
{
    // An empty line stays one empty piece, so a blank line still takes a row.
    if (text.isEmpty() || metrics.horizontalAdvance(text) <= width)
        return { text };
    QStringList pieces;
    QString rest = text;
    while (!rest.isEmpty() && metrics.horizontalAdvance(rest) > width) {
        qsizetype fits = 0;
        // Grows the prefix one character at a time while it still fits the width.
        while (fits < rest.size() && metrics.horizontalAdvance(rest.left(fits + 1)) <= width)
            ++fits;
        // At least one character is taken, so a glyph wider than the line still moves on and the
        // loop ends.
        fits = std::max<qsizetype>(fits, 1);
        const qsizetype blank = rest.left(fits).lastIndexOf(u' ');
        // Cuts after the last blank that fits: "hello world", where "hello wo" fits, gives "hello
        // " and "world". A blank at position 0 does not count, which avoids an empty piece.
        const qsizetype cut = blank > 0 ? blank + 1 : fits;
        pieces << rest.left(cut);
        rest = rest.mid(cut);
    }
    if (!rest.isEmpty())
        pieces << rest;
    return pieces;
}

int numberDigits(qsizetype lines)
{
    // At least two digits: 7 lines give 2, 1234 lines give 4.
    return std::max(2, int(QString::number(lines).size()));
}

} // namespace

TextReport::TextReport(ReportTemplate reportTemplate)
    : PagedReport(std::move(reportTemplate))
{
    // A script's file name is its header; the end of a long path says the most.
    setHeaderElideMode(Qt::ElideLeft);
}

qreal TextReport::numberWidth(const QPaintDevice &device) const
{
    if (!reportTemplate().lineNumbers)
        return 0;
    // The numbers share one column as wide as the largest, so wrapped text lines up.
    const QFontMetricsF body(reportTemplate().bodyFont, &device);
    // The two extra zeros leave a gap after the number; 150 lines measure "00000".
    return body.horizontalAdvance(QString(numberDigits(m_lines.size()) + 2, u'0'));
}

int TextReport::layoutBody(const QPaintDevice &device, QSizeF bodySize)
{
    m_pages.clear();
    const QFontMetricsF body(reportTemplate().bodyFont, &device);
    // At least one row, so a tiny body still makes progress; a height of 100 with a line spacing
    // of 12 gives 8 rows.
    const int rowsPerPage = std::max(1, int(std::floor(bodySize.height() / body.lineSpacing())));
    const qreal textWidth = std::max<qreal>(bodySize.width() - numberWidth(device), 1);
    const int digits = numberDigits(m_lines.size());

    QList<Row> page;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const QStringList pieces = wrap(expandTabs(m_lines[i]), body, textWidth);
        for (qsizetype p = 0; p < pieces.size(); ++p) {
            // A full page is pushed only when another row arrives, so a wrapped line may continue
            // on the next page.
            if (page.size() == rowsPerPage) {
                m_pages << page;
                page.clear();
            }
            const QString number = reportTemplate().lineNumbers && p == 0
                ? QString::number(i + 1).rightJustified(digits)
                : QString();
            page << Row { number, pieces[p] };
        }
    }
    // An empty report still has one empty page.
    if (!page.isEmpty() || m_pages.isEmpty())
        m_pages << page;
    return int(m_pages.size());
}

void TextReport::paintBody(
    QPainter &painter, const QPaintDevice &device, const QRectF &bodyRect, int page) const
{
    if (page < 1 || page > m_pages.size())
        return;
    const QFontMetricsF body(reportTemplate().bodyFont, &device);
    const qreal textX = bodyRect.left() + numberWidth(device);
    painter.setFont(reportTemplate().bodyFont);
    // The first baseline sits one ascent down, and each row adds one line spacing, matching
    // rowsPerPage.
    qreal y = bodyRect.top() + body.ascent();
    for (const Row &row : m_pages[page - 1]) {
        if (!row.number.isEmpty()) {
            painter.setPen(Qt::gray);
            painter.drawText(QPointF(bodyRect.left(), y), row.number);
        }
        painter.setPen(Qt::black);
        painter.drawText(QPointF(textX, y), row.text);
        y += body.lineSpacing();
    }
}

QStringList TextReport::bodyText(int page) const
{
    QStringList lines;
    if (page < 1 || page > m_pages.size())
        return lines;
    const int digits = numberDigits(m_lines.size());
    for (const Row &row : m_pages[page - 1]) {
        // leftJustified pads an empty continuation number with blanks, so the text after the two
        // spaces lines up.
        if (reportTemplate().lineNumbers)
            lines << row.number.leftJustified(digits) + QStringLiteral("  ") + row.text;
        else
            lines << row.text;
    }
    return lines;
}
