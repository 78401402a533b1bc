/*
 * Implements the page frame every report shares. Layout reserves a header band and a footer band
 * on the device and passes the room between them to layoutBody. Painting then draws the header,
 * the body and the footer of each page in that order. layOut stores the page count that expand,
 * renderPages and the preview read, so printing, the PDF writer and the preview each lay the pages
 * out for their device before painting. Variable expansion, page ranges with copies, progress with
 * cancel, and removal of a stopped PDF are handled here as well.
 */
#include "PagedReport.h"

#include "ReportPreview.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/LibraryTexts.h"

#include <QFile>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QRegularExpression>

#include <algorithm>
#include <utility>

namespace {

// The height reserved above the body is one and a half header lines, measured on the device. For
// example, a line spacing of 20 units gives 30. There is no band when there is no header text.
// paintPage draws the header text and its rule inside this band.
qreal headerSpace(const ReportTemplate &reportTemplate, const QPaintDevice &device)
{
    if (reportTemplate.header.isEmpty())
        return 0;
    return QFontMetricsF(reportTemplate.headerFont, &device).lineSpacing() * 1.5;
}

// The matching band below the body, measured in the footer font on the device.
qreal footerSpace(const ReportTemplate &reportTemplate, const QPaintDevice &device)
{
    if (reportTemplate.footer.isEmpty())
        return 0;
    return QFontMetricsF(reportTemplate.footerFont, &device).lineSpacing() * 1.5;
}

} // namespace

PagedReport::PagedReport(ReportTemplate reportTemplate)
    : m_template(std::move(reportTemplate))
{
}

PagedReport::~PagedReport() = default;

// Scans the text once for {name}, where the name starts with a letter or underscore. Each match is
// replaced, and the text between matches is copied unchanged. For example, with page 2 of 5, "Page
// {pagina} of {paginas}" gives "Page 2 of 5", and an unset "{x}" is kept as written.
QString PagedReport::expand(const QString &text, int page) const
{
    static const QRegularExpression variable(QStringLiteral("\\{([A-Za-z_][A-Za-z0-9_]*)\\}"));
    QString result;
    qsizetype last = 0;
    auto match = variable.globalMatch(text);
    while (match.hasNext()) {
        const auto m = match.next();
        const QString name = m.captured(1);
        QString value;
        // The two page names win over a variable set under the same name. paginas reads the count
        // from the last layout, so it is 0 before any layout.
        if (name == u"pagina")
            value = QString::number(page);
        else if (name == u"paginas")
            value = QString::number(pageCount());
        else if (m_variables.contains(name))
            value = m_variables.value(name);
        else
            value = m.captured(0);
        // Copies the text from the end of the previous match up to the start of this one.
        result += QStringView(text).sliced(last, m.capturedStart() - last);
        result += value;
        last = m.capturedEnd();
    }
    // The tail after the last match, or the whole text when nothing matched.
    result += QStringView(text).sliced(last);
    return result;
}

// There are 25.4 millimetres to the inch, so 0.2 mm at 1200 dpi is about 9.45 units.
qreal PagedReport::millimetres(const QPaintDevice &device, qreal length)
{
    return length * device.logicalDpiY() / 25.4;
}

// The device area minus both bands, with a height that is never negative. For example, a height of
// 1000 with two 30-unit bands gives a body starting at y 30 that is 940 high.
QRectF PagedReport::bodyRect(const QPaintDevice &device) const
{
    const qreal top = headerSpace(m_template, device);
    const qreal bottom = device.height() - footerSpace(m_template, device);
    return QRectF(0, top, device.width(), std::max<qreal>(bottom - top, 0));
}

int PagedReport::prepare(QPagedPaintDevice &device)
{
    // The layout is set first so that the device's width and height already reflect the template's
    // paper and margins when the pages are laid out.
    device.setPageLayout(m_template.pageLayout());
    return layOut(device);
}

int PagedReport::layOut(const QPaintDevice &device)
{
    // At least one page even when the body reports none, so page ranges and the preview always
    // have a page 1.
    m_pageCount = std::max(1, layoutBody(device, bodyRect(device).size()));
    return m_pageCount;
}

void PagedReport::paintPage(QPainter &painter, const QPaintDevice &device, int page) const
{
    const qreal width = device.width();
    const qreal height = device.height();
    if (!m_template.header.isEmpty()) {
        const QFontMetricsF header(m_template.headerFont, &device);
        painter.setFont(m_template.headerFont);
        painter.setPen(Qt::black);
        // The header is elided to the page width with the mode the report chose; the footer below
        // is not elided.
        const QString text
            = header.elidedText(expand(m_template.header, page), m_headerElide, width);
        painter.drawText(QPointF(0, header.ascent()), text);
        // The rule sits at 1.2 lines, inside the 1.5 lines that headerSpace reserved, so it stays
        // clear of the body.
        const qreal ruleY = header.lineSpacing() * 1.2;
        painter.setPen(QPen(Qt::black, millimetres(device, 0.2)));
        painter.drawLine(QPointF(0, ruleY), QPointF(width, ruleY));
    }
    // Saved and restored so that any transform, clip, pen or font the body leaves behind does not
    // move or restyle the footer.
    painter.save();
    paintBody(painter, device, bodyRect(device), page);
    painter.restore();
    if (!m_template.footer.isEmpty()) {
        const QFontMetricsF footer(m_template.footerFont, &device);
        painter.setFont(m_template.footerFont);
        painter.setPen(Qt::black);
        const QString text = expand(m_template.footer, page);
        // Right-aligned, with its descent just reaching the bottom of the printable area.
        painter.drawText(
            QPointF(width - footer.horizontalAdvance(text), height - footer.descent()), text);
    }
}

bool PagedReport::renderPages(
    QPagedPaintDevice &device, int fromPage, int toPage, int copies, const Progress &progress) const
{
    // For example, pages 0..9 with 5 laid-out pages and 2 copies become 1..5, for 10 pages in all.
    // An empty range paints nothing and counts as finished.
    fromPage = std::max(fromPage, 1);
    toPage = std::min(toPage, pageCount());
    copies = std::max(copies, 1);
    if (fromPage > toPage)
        return true;
    // Opening the painter starts the print job or the file; an inactive painter means the device
    // refused.
    QPainter painter(&device);
    if (!painter.isActive())
        throw ReportError(libraryText(LibraryModule::Reports, u"report_output_not_opened",
            u"The printer or file could not be opened for printing")
                              .toStdString());
    const int total = (toPage - fromPage + 1) * copies;
    int done = 0;
    // Copies are collated: the whole range is painted, then the whole range again.
    for (int copy = 0; copy < copies; ++copy) {
        for (int page = fromPage; page <= toPage; ++page) {
            // A new page comes before every page but the first, so no blank sheet leads.
            if (done > 0)
                device.newPage();
            paintPage(painter, device, page);
            ++done;
            if (progress && !progress(done, total)) {
                // Only a printer has a job to abort; other devices simply receive no further
                // pages.
                if (auto *printer = dynamic_cast<QPrinter *>(&device))
                    printer->abort();
                return false;
            }
        }
    }
    return true;
}

void PagedReport::render(QPagedPaintDevice &device, int fromPage, int toPage, int copies) const
{
    renderPages(device, fromPage, toPage, copies, {});
}

void PagedReport::print(QPrinter &printer)
{
    printWithProgress(printer, {});
}

bool PagedReport::printWithProgress(QPrinter &printer, const Progress &progress)
{
    // The paper and orientation are what the print dialog left on the printer.
    const int pages = layOut(printer);
    int from = 1;
    int to = pages;
    // Any other print range prints every laid-out page.
    if (printer.printRange() == QPrinter::PageRange) {
        from = printer.fromPage();
        to = printer.toPage();
    }
    // A printer that makes the copies itself gets the pages once.
    const int copies = printer.supportsMultipleCopies() ? 1 : printer.copyCount();
    return renderPages(printer, from, to, copies, progress);
}

void PagedReport::writePdf(const QString &path)
{
    writePdfWithProgress(path, {});
}

bool PagedReport::writePdfWithProgress(const QString &path, const Progress &progress)
{
    bool written = false;
    {
        // The writer lives in this block, so it is destroyed, and done with the file, before a
        // stopped file is removed.
        QPdfWriter writer(path);
        if (!writer.setPageLayout(m_template.pageLayout())) {
            const QString refused = libraryText(LibraryModule::Reports,
                u"report_page_layout_refused", u"Cannot set the page layout of %1");
            throw ReportError(refused.arg(path).toStdString());
        }
        // prepare lays the pages out for the PDF's paper, which replaces the page count left by
        // any earlier layout.
        const int pages = prepare(writer);
        written = renderPages(writer, 1, pages, 1, progress);
    }
    // A stopped file holds only some of the pages: it goes.
    if (!written)
        QFile::remove(path);
    return written;
}

QStringList PagedReport::pageText(int page) const
{
    QStringList lines;
    // A blank line separates the header, and likewise the footer, from the body.
    if (!m_template.header.isEmpty())
        lines << expand(m_template.header, page) << QString();
    lines += bodyText(page);
    if (!m_template.footer.isEmpty())
        lines << QString() << expand(m_template.footer, page);
    return lines;
}

void PagedReport::preview(QWidget *parent)
{
    // The preview lays out for a high-resolution printer carrying the template's paper, so its
    // pictures and a later print start from the same pages.
    QPrinter printer(QPrinter::HighResolution);
    prepare(printer);
    ReportPreview dialog(*this, printer, parent);
    Dialogs::execDialog(dialog);
}
