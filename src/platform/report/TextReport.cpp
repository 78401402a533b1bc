#include "TextReport.h"

#include "platform/ui/Dialogs.h"

#include <QFile>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>

namespace {

QFont fixedFont(qreal points, bool bold)
{
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

[[noreturn]] void fail(int lineNumber, const QString &line, const QString &why)
{
    throw ReportError(QStringLiteral("Report template, line %1 (%2): %3")
                          .arg(lineNumber)
                          .arg(line.trimmed(), why)
                          .toStdString());
}

QFont parseFont(const QString &value, int lineNumber, const QString &line)
{
    const QStringList parts = value.split(u',', Qt::SkipEmptyParts);
    if (parts.size() < 2)
        fail(lineNumber, line, QStringLiteral("a font is: family, size[, bold][, italic]"));
    bool ok = false;
    const qreal size = parts[1].trimmed().toDouble(&ok);
    if (!ok || size <= 0)
        fail(lineNumber, line, QStringLiteral("the font size is not a positive number"));
    QFont font = fixedFont(size, false);
    font.setFamily(parts[0].trimmed());
    for (qsizetype i = 2; i < parts.size(); ++i) {
        const QString style = parts[i].trimmed().toLower();
        if (style == u"bold")
            font.setBold(true);
        else if (style == u"italic")
            font.setItalic(true);
        else
            fail(lineNumber, line, QStringLiteral("unknown font style \"%1\"").arg(style));
    }
    return font;
}

QPageSize parsePageSize(const QString &value, int lineNumber, const QString &line)
{
    static const QList<std::pair<QString, QPageSize::PageSizeId>> sizes = {
        { QStringLiteral("a3"), QPageSize::A3 },
        { QStringLiteral("a4"), QPageSize::A4 },
        { QStringLiteral("a5"), QPageSize::A5 },
        { QStringLiteral("letter"), QPageSize::Letter },
        { QStringLiteral("legal"), QPageSize::Legal },
    };
    for (const auto &[name, id] : sizes) {
        if (value.compare(name, Qt::CaseInsensitive) == 0)
            return QPageSize(id);
    }
    fail(lineNumber, line, QStringLiteral("unknown page size"));
}

bool parseYesNo(const QString &value, int lineNumber, const QString &line)
{
    const QString lower = value.toLower();
    if (lower == u"yes")
        return true;
    if (lower == u"no")
        return false;
    fail(lineNumber, line, QStringLiteral("expected yes or no"));
}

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
    if (text.isEmpty() || metrics.horizontalAdvance(text) <= width)
        return { text };
    QStringList pieces;
    QString rest = text;
    while (!rest.isEmpty() && metrics.horizontalAdvance(rest) > width) {
        qsizetype fits = 0;
        while (fits < rest.size() && metrics.horizontalAdvance(rest.left(fits + 1)) <= width)
            ++fits;
        fits = std::max<qsizetype>(fits, 1);
        const qsizetype blank = rest.left(fits).lastIndexOf(u' ');
        const qsizetype cut = blank > 0 ? blank + 1 : fits;
        pieces << rest.left(cut);
        rest = rest.mid(cut);
    }
    if (!rest.isEmpty())
        pieces << rest;
    return pieces;
}

} // namespace

ReportTemplate::ReportTemplate()
    : headerFont(fixedFont(10, true))
    , bodyFont(fixedFont(9, false))
    , footerFont(fixedFont(8, false))
{
}

ReportTemplate ReportTemplate::fromText(const QString &text)
{
    ReportTemplate result;
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines[i];
        const int lineNumber = int(i + 1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u'#'))
            continue;
        const qsizetype equals = trimmed.indexOf(u'=');
        if (equals <= 0)
            fail(lineNumber, line, QStringLiteral("expected name = value"));
        const QString name = trimmed.left(equals).trimmed().toLower();
        const QString value = trimmed.mid(equals + 1).trimmed();
        if (name == u"page") {
            result.pageSize = parsePageSize(value, lineNumber, line);
        } else if (name == u"orientation") {
            if (value.compare(u"portrait", Qt::CaseInsensitive) == 0)
                result.orientation = QPageLayout::Portrait;
            else if (value.compare(u"landscape", Qt::CaseInsensitive) == 0)
                result.orientation = QPageLayout::Landscape;
            else
                fail(lineNumber, line, QStringLiteral("expected portrait or landscape"));
        } else if (name == u"margins") {
            const QStringList parts = value.split(u',');
            QList<qreal> numbers;
            for (const QString &part : parts) {
                bool ok = false;
                const qreal number = part.trimmed().toDouble(&ok);
                if (!ok || number < 0)
                    fail(lineNumber, line, QStringLiteral("margins are four lengths in mm"));
                numbers << number;
            }
            if (numbers.size() != 4)
                fail(lineNumber, line, QStringLiteral("margins are four lengths in mm"));
            result.margins = QMarginsF(numbers[0], numbers[1], numbers[2], numbers[3]);
        } else if (name == u"header") {
            result.header = value;
        } else if (name == u"footer") {
            result.footer = value;
        } else if (name == u"header_font") {
            result.headerFont = parseFont(value, lineNumber, line);
        } else if (name == u"body_font") {
            result.bodyFont = parseFont(value, lineNumber, line);
        } else if (name == u"footer_font") {
            result.footerFont = parseFont(value, lineNumber, line);
        } else if (name == u"line_numbers") {
            result.lineNumbers = parseYesNo(value, lineNumber, line);
        } else {
            fail(lineNumber, line, QStringLiteral("unknown setting \"%1\"").arg(name));
        }
    }
    return result;
}

ReportTemplate ReportTemplate::fromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ReportError(QStringLiteral("Cannot read the report template %1: %2")
                              .arg(path, file.errorString())
                              .toStdString());
    return fromText(QString::fromUtf8(file.readAll()));
}

QPageLayout ReportTemplate::pageLayout() const
{
    return QPageLayout(pageSize, orientation, margins, QPageLayout::Millimeter);
}

TextReport::TextReport(ReportTemplate reportTemplate)
    : m_template(std::move(reportTemplate))
{
}

QString TextReport::expand(const QString &text, int page) const
{
    static const QRegularExpression variable(QStringLiteral("\\{([A-Za-z_][A-Za-z0-9_]*)\\}"));
    QString result;
    qsizetype last = 0;
    auto match = variable.globalMatch(text);
    while (match.hasNext()) {
        const auto m = match.next();
        const QString name = m.captured(1);
        QString value;
        if (name == u"pagina")
            value = QString::number(page);
        else if (name == u"paginas")
            value = QString::number(pageCount());
        else if (m_variables.contains(name))
            value = m_variables.value(name);
        else
            value = m.captured(0);
        result += QStringView(text).sliced(last, m.capturedStart() - last);
        result += value;
        last = m.capturedEnd();
    }
    result += QStringView(text).sliced(last);
    return result;
}

int TextReport::prepare(QPagedPaintDevice &device)
{
    device.setPageLayout(m_template.pageLayout());
    m_pages.clear();

    const QFontMetricsF body(m_template.bodyFont, &device);
    const QFontMetricsF header(m_template.headerFont, &device);
    const QFontMetricsF footer(m_template.footerFont, &device);
    const qreal width = device.width();
    const qreal headerSpace = m_template.header.isEmpty() ? 0 : header.lineSpacing() * 1.5;
    const qreal footerSpace = m_template.footer.isEmpty() ? 0 : footer.lineSpacing() * 1.5;
    const int rowsPerPage = std::max(
        1, int(std::floor((device.height() - headerSpace - footerSpace) / body.lineSpacing())));

    // The numbers share one column as wide as the largest, so wrapped text lines up.
    const int digits = std::max(2, int(QString::number(m_lines.size()).size()));
    const qreal numberWidth
        = m_template.lineNumbers ? body.horizontalAdvance(QString(digits + 2, u'0')) : 0;

    QList<Row> page;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const QStringList pieces
            = wrap(expandTabs(m_lines[i]), body, std::max<qreal>(width - numberWidth, 1));
        for (qsizetype p = 0; p < pieces.size(); ++p) {
            if (page.size() == rowsPerPage) {
                m_pages << page;
                page.clear();
            }
            const QString number = m_template.lineNumbers && p == 0
                ? QString::number(i + 1).rightJustified(digits)
                : QString();
            page << Row { number, pieces[p] };
        }
    }
    if (!page.isEmpty() || m_pages.isEmpty())
        m_pages << page;
    return pageCount();
}

void TextReport::render(QPagedPaintDevice &device, int fromPage, int toPage, int copies) const
{
    fromPage = std::max(fromPage, 1);
    toPage = std::min(toPage, pageCount());
    if (fromPage > toPage)
        return;
    QPainter painter(&device);
    if (!painter.isActive())
        throw ReportError("The printer or file could not be opened for printing");
    const QFontMetricsF body(m_template.bodyFont, &device);
    const QFontMetricsF header(m_template.headerFont, &device);
    const QFontMetricsF footer(m_template.footerFont, &device);
    const qreal width = device.width();
    const qreal height = device.height();
    const qreal headerSpace = m_template.header.isEmpty() ? 0 : header.lineSpacing() * 1.5;
    const int digits = std::max(2, int(QString::number(m_lines.size()).size()));
    const qreal numberWidth
        = m_template.lineNumbers ? body.horizontalAdvance(QString(digits + 2, u'0')) : 0;

    bool first = true;
    for (int copy = 0; copy < std::max(copies, 1); ++copy) {
        for (int pageNumber = fromPage; pageNumber <= toPage; ++pageNumber) {
            if (!first)
                device.newPage();
            first = false;
            if (!m_template.header.isEmpty()) {
                painter.setFont(m_template.headerFont);
                painter.setPen(Qt::black);
                const QString text = header.elidedText(
                    expand(m_template.header, pageNumber), Qt::ElideLeft, width);
                painter.drawText(QPointF(0, header.ascent()), text);
                const qreal ruleY = header.lineSpacing() * 1.2;
                painter.drawLine(QPointF(0, ruleY), QPointF(width, ruleY));
            }
            painter.setFont(m_template.bodyFont);
            qreal y = headerSpace + body.ascent();
            for (const Row &row : m_pages[pageNumber - 1]) {
                if (!row.number.isEmpty()) {
                    painter.setPen(Qt::gray);
                    painter.drawText(QPointF(0, y), row.number);
                }
                painter.setPen(Qt::black);
                painter.drawText(QPointF(numberWidth, y), row.text);
                y += body.lineSpacing();
            }
            if (!m_template.footer.isEmpty()) {
                painter.setFont(m_template.footerFont);
                painter.setPen(Qt::black);
                const QString text = expand(m_template.footer, pageNumber);
                painter.drawText(
                    QPointF(width - footer.horizontalAdvance(text), height - footer.descent()),
                    text);
            }
        }
    }
}

void TextReport::writePdf(const QString &path)
{
    QPdfWriter writer(path);
    if (!writer.setPageLayout(m_template.pageLayout()))
        throw ReportError(
            QStringLiteral("Cannot set the page layout of %1").arg(path).toStdString());
    const int pages = prepare(writer);
    render(writer, 1, pages);
}

void TextReport::preview(QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("reportPreview"));
    QObject::connect(
        &dialog, &QPrintPreviewDialog::paintRequested, &dialog, [this](QPrinter *target) {
            const int pages = prepare(*target);
            render(*target, 1, pages);
        });
    Dialogs::execDialog(dialog);
}
