#pragma once

#include <QDialog>

class PagedReport;
class QAction;
class QLabel;
class QPrinter;
class QScrollArea;
class QSpinBox;
class ReportPageView;

// The print preview of a report: one page at a time, painted only when it is shown, so a
// report of thousands of pages opens at once. Page buttons and number, zoom with the two
// fits, and print through the system's print dialog (which closes the preview once the pages
// went out, as a preview that printed has done its job).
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

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Fit { None, Width, WholePage };

    QAction *addTool(const QString &objectName, const QString &text, const QIcon &icon);
    void print();
    void applyFit();
    void refresh();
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
    QSpinBox *m_pageBox;
    QLabel *m_pageCountLabel;
    QLabel *m_zoomLabel;
    QScrollArea *m_scrollArea;
    ReportPageView *m_view;
};
