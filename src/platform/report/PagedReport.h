#pragma once

#include "ReportTemplate.h"

#include <QHash>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <functional>

class QPagedPaintDevice;
class QPaintDevice;
class QPainter;
class QPrinter;
class QRectF;
class QWidget;

// What every printed report shares: the template's page with its header (and a rule under
// it) above the body and its footer below, the variables those texts name, painting a range
// of pages in copies, writing a PDF file and the print preview. A report supplies only its
// body: how many pages it takes on a device, and how one page's body is painted.
//
// Reports inherit privately and name the members they offer, so each keeps exactly its own
// public interface.
class PagedReport
{
public:
    explicit PagedReport(ReportTemplate reportTemplate);
    virtual ~PagedReport();

    const ReportTemplate &reportTemplate() const { return m_template; }

    void setVariable(const QString &name, const QString &value) { m_variables[name] = value; }
    // The text with every "{name}" of a known variable replaced; unknown names stay. A
    // value is not expanded again.
    QString expand(const QString &text, int page) const;

    // Sets the template's page layout on the device and lays the pages out for it; returns
    // how many there are, at least one, also for an empty body. Call it on a printer before
    // its print dialog is shown, so the dialog offers the template's paper.
    int prepare(QPagedPaintDevice &device);
    int pageCount() const { return m_pageCount; }

    // Paints the prepared pages from..to (counted from 1, clamped to the prepared ones) on
    // the device, the whole range `copies` times. Prepare for the same device first. Throws
    // ReportError when the device cannot be painted on (no printer, file not writable).
    void render(QPagedPaintDevice &device, int fromPage, int toPage, int copies = 1) const;

    // Lays the pages out again for the printer's current paper and orientation (those its
    // dialog chose; the template's are not set again) and prints what the dialog chose: all
    // pages or its range, in its copies. Throws ReportError when the printer cannot be
    // painted on.
    void print(QPrinter &printer);

    // Prepares and writes every page to a PDF file. Throws ReportError when it cannot be
    // written.
    void writePdf(const QString &path);

    // The print preview with its own page, zoom and print controls, run through the dialog
    // seam.
    void preview(QWidget *parent);

protected:
    // Lays the body out for the device; `body` is the room between header and footer, in
    // the device's units. Returns the number of pages the body takes.
    virtual int layoutBody(const QPaintDevice &device, QSizeF body) = 0;
    // Paints the body of one prepared page inside `body`. Fonts are measured on `device`,
    // the one prepared for; the painter may paint on a picture of its page instead.
    virtual void paintBody(
        QPainter &painter, const QPaintDevice &device, const QRectF &body, int page) const = 0;

    // The body of one prepared page as lines of plain text (for the text and web page
    // exports), in the order it is painted.
    virtual QStringList bodyText(int page) const = 0;

    // How a header too long for its line is shortened (a file name keeps its end).
    void setHeaderElideMode(Qt::TextElideMode mode) { m_headerElide = mode; }

    // A length given in millimetres in the device's units.
    static qreal millimetres(const QPaintDevice &device, qreal length);

private:
    friend class ReportPreview;

    // Told the pages done and the pages to do after each page; returns false to stop.
    using Progress = std::function<bool(int done, int total)>;

    QRectF bodyRect(const QPaintDevice &device) const;
    // Lays the pages out for the device's page layout as it stands.
    int layOut(const QPaintDevice &device);
    // Header, body and footer of one page in the device's coordinates (the origin at the
    // top left of the printable area).
    void paintPage(QPainter &painter, const QPaintDevice &device, int page) const;
    // Header, body and footer of one prepared page as lines of plain text; an empty header
    // or footer gives no line.
    QStringList pageText(int page) const;
    // render() with progress; false when stopped (a printer's job is then aborted).
    bool renderPages(QPagedPaintDevice &device, int fromPage, int toPage, int copies,
        const Progress &progress) const;
    // print() with progress; false when stopped.
    bool printWithProgress(QPrinter &printer, const Progress &progress);
    // writePdf() with progress; false when stopped, and the file is then removed.
    bool writePdfWithProgress(const QString &path, const Progress &progress);

    ReportTemplate m_template;
    QHash<QString, QString> m_variables;
    Qt::TextElideMode m_headerElide = Qt::ElideRight;
    int m_pageCount = 0;
};
