#pragma once

#include "PagedReport.h"

#include <QList>
#include <QString>
#include <QStringList>

// A report that prints lines of text (a script) page by page under a template. The body
// lines are read in order from the line list, long ones wrapped, optionally numbered; the
// variables fill the braces of the header and footer. prepare() puts the template's page on
// one device and lays the pages out for it; printing lays them out again for the printer's
// page as its dialog left it, so a change of printer or paper is always honoured.
class TextReport : private PagedReport
{
public:
    explicit TextReport(ReportTemplate reportTemplate = {});

    using PagedReport::reportTemplate;

    void setLines(const QStringList &lines) { m_lines = lines; }
    using PagedReport::setVariable;

    using PagedReport::pageCount;
    using PagedReport::prepare;
    using PagedReport::preview;
    using PagedReport::print;
    using PagedReport::render;
    using PagedReport::writePdf;

    using PagedReport::expand;

private:
    struct Row
    {
        QString number; // empty on the continuation of a wrapped line
        QString text;
    };

    int layoutBody(const QPaintDevice &device, QSizeF body) override;
    void paintBody(
        QPainter &painter, const QPaintDevice &device, const QRectF &body, int page) const override;
    QStringList bodyText(int page) const override;
    // The width of the line-number column on the device; 0 without numbers.
    qreal numberWidth(const QPaintDevice &device) const;

    QStringList m_lines;
    QList<QList<Row>> m_pages;
};
