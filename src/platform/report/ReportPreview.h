#pragma once

#include <QDialog>
#include <QSizeF>

#include <functional>

class PagedReport;
class QAction;
class QImage;
class QLabel;
class QPrinter;
class QScrollArea;
class QSpinBox;
class ReportPageView;

// The print preview of a report: one page at a time, painted only when it is shown, so a
// report of thousands of pages opens at once. Page buttons and number, zoom with the two
// fits, print through the system's print dialog (which closes the preview once the pages
// went out, as a preview that printed has done its job), and the exports of every page to a
// file chosen in a save dialog: pictures (PNG), a web page, a PDF document or plain text.
//
// The report must be prepared for the printer; both outlive the dialog.
class ReportPreview : public QDialog
{
    Q_OBJECT

public:
    ReportPreview(PagedReport &report, QPrinter &printer, QWidget *parent = nullptr);
    ~ReportPreview() override;

    int currentPage() const { return m_page; }
    int pageCount() const;
    // 1 shows the paper at its real size on the screen.
    qreal zoom() const { return m_zoom; }

    void showPage(int page); // clamped to the pages there are
    void setZoom(qreal zoom); // leaves a fit
    void fitWidth(); // kept while the window is resized
    void fitWholePage();

    // The exports. Each asks for the file through the dialog seam (nothing happens when the
    // user cancels) and shows the save error box when it cannot be written. Several pages
    // become several pictures: the chosen name with "_" and the page number before the
    // extension.
    void exportPictures();
    void exportWebPage();
    void exportPdf();
    void exportText();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Fit { None, Width, WholePage };

    QAction *addTool(const QString &objectName, const QString &text, const QIcon &icon);
    void print();
    void applyFit();
    void refresh();
    // One page as the printer will have it, on a white picture of the given size.
    QImage pagePicture(int page, QSizeF size, qreal pixelRatio) const;
    // The file an export writes, asked for in the save dialog; empty when cancelled.
    QString exportFileName(QAction *item, const QString &pattern, const QString &suffix);
    // Runs long page work behind a progress dialog whose cancel stops it: the work is given
    // a step to call after each page with the pages done and the pages to do, which answers
    // false once the user cancelled. Returns what the work returns.
    bool withProgress(const QString &objectName, const QString &title,
        const std::function<bool(const std::function<bool(int, int)> &step)> &work);
    // The title of an exported web page: the first page's header, else the window's title.
    QString webPageTitle() const;
    // Runs an export's writing; a failure shows the save error box naming the file.
    void writeExport(const QString &path, const std::function<void()> &write);
    // The paper at zoom 1, in the screen's pixels.
    QSizeF paperOnScreen() const;

    PagedReport &m_report;
    QPrinter &m_printer;
    int m_page = 1;
    qreal m_zoom = 1;
    Fit m_fit = Fit::WholePage;

    QAction *m_print;
    QAction *m_first;
    QAction *m_prior;
    QAction *m_next;
    QAction *m_last;
    QAction *m_zoomOut;
    QAction *m_zoomIn;
    QAction *m_fitWidth;
    QAction *m_fitWholePage;
    QAction *m_exportPictures;
    QAction *m_exportWebPage;
    QAction *m_exportPdf;
    QAction *m_exportText;
    QSpinBox *m_pageBox;
    QLabel *m_pageCountLabel;
    QLabel *m_zoomLabel;
    QScrollArea *m_scrollArea;
    ReportPageView *m_view;
};
