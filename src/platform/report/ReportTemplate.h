#pragma once

#include <QFont>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QString>

#include <stdexcept>

// A template file that cannot be read or holds a line the reader does not understand, and a
// printer or file that cannot be painted on.
class ReportError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// How a report is laid out: the page, the texts above and below the body, the fonts and
// whether the lines of a text report are numbered. Read from a small text file that users
// may edit:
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
//     line_numbers = yes             (yes or no; text reports only)
//
// A setting that is not given keeps the default shown above. Which other variables a text
// may name depends on the report: a script names its file {nome_arquivo}, a grid its title
// {titulo}.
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
