#pragma once

#include <QFont>
#include <QHash>
#include <QList>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <QStringList>

#include <stdexcept>

class QPagedPaintDevice;
class QPrinter;
class QWidget;

// A template file that cannot be read or holds a line the reader does not understand.
class ReportError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// How a text report is laid out: the page, the texts above and below the body, the fonts and
// whether the lines are numbered. Read from a small text file that users may edit:
//
//     # a comment; blank lines are ignored
//     page = A4                      (A3, A4, A5, Letter, Legal)
//     orientation = portrait         (or landscape)
//     margins = 15, 15, 15, 15       (left, top, right, bottom in millimetres)
//     header = {nome_arquivo}        (texts may name report variables in braces;
//     footer = {pagina} / {paginas}   {pagina} and {paginas} are the page and page count)
//     header_font = Courier New, 10, bold
//     body_font = Courier New, 9     (family, point size, then "bold" and/or "italic")
//     footer_font = Courier New, 8
//     line_numbers = yes             (yes or no)
//
// A setting that is not given keeps the default shown above.
struct ReportTemplate
{
    QPageSize pageSize { QPageSize::A4 };
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins { 15, 15, 15, 15 };
    QString header = QStringLiteral("{nome_arquivo}");
    QString footer = QStringLiteral("{pagina} / {paginas}");
    QFont headerFont;
    QFont bodyFont;
    QFont footerFont;
    bool lineNumbers = true;

    ReportTemplate();

    // Throws ReportError naming the line that is not understood.
    static ReportTemplate fromText(const QString &text);
    // Throws ReportError when the file cannot be read or is not understood.
    static ReportTemplate fromFile(const QString &path);

    QPageLayout pageLayout() const;
};

// A report that prints lines of text (a script) page by page under a template. The body
// lines are read in order from the line list; the variables fill the braces of the header
// and footer. prepare() lays the pages out for one device; printing and preview prepare
// again for their printer, so a change of printer or paper is always honoured.
class TextReport
{
public:
    explicit TextReport(ReportTemplate reportTemplate = {});

    const ReportTemplate &reportTemplate() const { return m_template; }

    void setLines(const QStringList &lines) { m_lines = lines; }
    void setVariable(const QString &name, const QString &value) { m_variables[name] = value; }

    // Lays the pages out for the device (its page layout is set from the template first)
    // and returns how many there are; at least one, also for no lines.
    int prepare(QPagedPaintDevice &device);
    int pageCount() const { return int(m_pages.size()); }

    // Paints the prepared pages from..to (counted from 1, clamped to the prepared ones) on
    // the device, each range `copies` times. Prepare for the same device first. Throws
    // ReportError when the device cannot be painted on (no printer, file not writable).
    void render(QPagedPaintDevice &device, int fromPage, int toPage, int copies = 1) const;

    // Prepares and writes every page to a PDF file. Throws ReportError when it cannot be
    // written.
    void writePdf(const QString &path);

    // The print preview with its own zoom, page and print controls, run through the dialog
    // seam.
    void preview(QWidget *parent);

    // The text with every "{name}" of a known variable replaced; unknown names stay.
    QString expand(const QString &text, int page) const;

private:
    struct Row
    {
        QString number; // empty on the continuation of a wrapped line
        QString text;
    };

    ReportTemplate m_template;
    QStringList m_lines;
    QHash<QString, QString> m_variables;
    QList<QList<Row>> m_pages;
};
