/*
 * Shows a prepared report one page at a time in a dialog with page, zoom, print and export
 * controls. The report paints each page itself at the printer's resolution into an image scaled to
 * the zoom, and the page view only centres that image on a grey desk. refresh is the one place
 * that brings the controls in line and repaints; navigation, zoom and fit changes set their state
 * and then call it. The report and printer belong to the caller. Printing and PDF export lay the
 * report out again, so the preview refreshes afterwards, and after a PDF it first lays out for the
 * printer again.
 */
#include "ReportPreview.h"

#include "PagedReport.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/LibraryTexts.h"

#include <QAction>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QSaveFile>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

constexpr int paperMargin = 12; // grey around the paper, in screen pixels
// Each zoom step multiplies or divides by this: 100% becomes 125%, then about 156%.
constexpr qreal zoomStep = 1.25;
// Zoom stays between 10% and 800%, and refresh disables the zoom buttons at either end.
constexpr qreal smallestZoom = 0.1;
constexpr qreal largestZoom = 8;

} // namespace

// The paper of the page shown, centred on a grey desk.
class ReportPageView : public QWidget
{
public:
    // The dark role with auto-fill paints the desk colour around the paper.
    explicit ReportPageView(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("previewPageView"));
        setBackgroundRole(QPalette::Dark);
        setAutoFillBackground(true);
    }

    // Set by the preview and called with true for Ctrl+wheel up and false for down.
    std::function<void(bool zoomIn)> zoomRequested;

    // The minimum size is the paper in logical pixels plus the margin on each side, so the
    // resizable scroll area starts scrolling once the paper outgrows the viewport. For example, a
    // 1600×2000 picture at ratio 2 is 800×1000 of paper and an 824×1024 minimum.
    void setPicture(QImage picture)
    {
        m_picture = std::move(picture);
        const QSize paper = (QSizeF(m_picture.size()) / m_picture.devicePixelRatio()).toSize();
        setMinimumSize(paper + QSize(2 * paperMargin, 2 * paperMargin));
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_picture.isNull())
            return;
        QPainter painter(this);
        const QSizeF paper = QSizeF(m_picture.size()) / m_picture.devicePixelRatio();
        // The paper is centred when the view is larger than it; otherwise it is held at the margin
        // from the top left.
        const QPointF topLeft(std::max<qreal>(paperMargin, (width() - paper.width()) / 2),
            std::max<qreal>(paperMargin, (height() - paper.height()) / 2));
        const QRectF sheet(topLeft, paper);
        // A translucent shadow three pixels down and to the right, drawn first so the paper covers
        // most of it.
        painter.fillRect(sheet.translated(3, 3), QColor(0, 0, 0, 90));
        painter.drawImage(sheet, m_picture);
        painter.setPen(QColor(90, 90, 90));
        // Half a pixel out on each side puts the border just outside the picture's edge.
        painter.drawRect(sheet.adjusted(-0.5, -0.5, 0.5, 0.5));
    }

    void wheelEvent(QWheelEvent *event) override
    {
        // Only Ctrl on its own zooms. A wheel event with no vertical step, or with other
        // modifiers, falls through.
        if (event->modifiers() == Qt::ControlModifier && zoomRequested
            && event->angleDelta().y() != 0) {
            zoomRequested(event->angleDelta().y() > 0);
            event->accept();
            return;
        }
        event->ignore(); // the scroll area scrolls
    }

private:
    QImage m_picture;
};

// Builds the toolbar and scroll area and wires the actions. It then sizes the dialog and applies
// any fit mode before the first refresh, so the first picture is drawn at that zoom.
ReportPreview::ReportPreview(PagedReport &report, QPrinter &printer, QWidget *parent)
    : QDialog(parent)
    , m_report(report)
    , m_printer(printer)
{
    setObjectName(QStringLiteral("reportPreview"));
    setWindowTitle(libraryText(LibraryModule::Reports, u"btools_verimp"));
    setSizeGripEnabled(true);

    auto *tools = new QToolBar(this);
    tools->setObjectName(QStringLiteral("previewToolBar"));
    tools->setIconSize(QSize(20, 20));

    const auto themed = [](const char *name) { return QIcon::fromTheme(QLatin1String(name)); };
    m_print = addTool(QStringLiteral("previewPrint"),
        libraryText(LibraryModule::Reports, u"imprimir"), themed("document-print"));
    m_print->setShortcut(QKeySequence::Print);
    tools->addAction(m_print);
    // The one command a preview is for reads as a word, not only a picture.
    if (auto *button = qobject_cast<QToolButton *>(tools->widgetForAction(m_print)))
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tools->addSeparator();

    m_first = addTool(QStringLiteral("previewFirstPage"),
        libraryText(LibraryModule::Reports, u"pagina_primeira"),
        style()->standardIcon(QStyle::SP_MediaSkipBackward));
    m_prior = addTool(QStringLiteral("previewPriorPage"),
        libraryText(LibraryModule::Reports, u"pagina_anterior"),
        style()->standardIcon(QStyle::SP_MediaSeekBackward));
    m_next = addTool(QStringLiteral("previewNextPage"),
        libraryText(LibraryModule::Reports, u"pagina_proxima"),
        style()->standardIcon(QStyle::SP_MediaSeekForward));
    m_last = addTool(QStringLiteral("previewLastPage"),
        libraryText(LibraryModule::Reports, u"pagina_ultima"),
        style()->standardIcon(QStyle::SP_MediaSkipForward));
    // Page Up and Page Down move one page, and Ctrl+Home and Ctrl+End jump to the ends.
    m_first->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Home));
    m_prior->setShortcut(QKeySequence(Qt::Key_PageUp));
    m_next->setShortcut(QKeySequence(Qt::Key_PageDown));
    m_last->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_End));

    m_pageBox = new QSpinBox(this);
    m_pageBox->setObjectName(QStringLiteral("previewPage"));
    // Without keyboard tracking, valueChanged fires only when a typed number is committed, so
    // typing 12 does not first jump to page 1.
    m_pageBox->setKeyboardTracking(false);
    m_pageBox->setAlignment(Qt::AlignRight);
    m_pageCountLabel = new QLabel(this);
    m_pageCountLabel->setObjectName(QStringLiteral("previewPageCount"));

    tools->addAction(m_first);
    tools->addAction(m_prior);
    tools->addWidget(m_pageBox);
    tools->addWidget(m_pageCountLabel);
    tools->addAction(m_next);
    tools->addAction(m_last);
    tools->addSeparator();

    m_zoomOut = addTool(QStringLiteral("previewZoomOut"),
        libraryText(LibraryModule::Reports, u"relat_reduzir"), themed("zoom-out"));
    m_zoomIn = addTool(QStringLiteral("previewZoomIn"),
        libraryText(LibraryModule::Reports, u"relat_ampliar"), themed("zoom-in"));
    m_zoomOut->setShortcut(QKeySequence::ZoomOut);
    m_zoomIn->setShortcut(QKeySequence::ZoomIn);
    m_zoomLabel = new QLabel(this);
    m_zoomLabel->setObjectName(QStringLiteral("previewZoom"));
    m_zoomLabel->setAlignment(Qt::AlignCenter);
    // Wide enough for a four-character percentage such as 800%, so the toolbar does not shift as
    // the zoom changes.
    m_zoomLabel->setMinimumWidth(m_zoomLabel->fontMetrics().horizontalAdvance(u"0000%"_qs));
    m_fitWidth = addTool(QStringLiteral("previewFitWidth"),
        libraryText(LibraryModule::Reports, u"relat_largura"), {});
    m_fitWholePage = addTool(QStringLiteral("previewWholePage"),
        libraryText(LibraryModule::Reports, u"relat_pagina_inteira"), {});
    // Checkable so that refresh can show which fit mode is active; any manual zoom clears it.
    m_fitWidth->setCheckable(true);
    m_fitWholePage->setCheckable(true);

    tools->addAction(m_zoomOut);
    tools->addWidget(m_zoomLabel);
    tools->addAction(m_zoomIn);
    tools->addAction(m_fitWidth);
    tools->addAction(m_fitWholePage);
    tools->addSeparator();

    m_exportPictures = addTool(QStringLiteral("previewExportPicture"),
        libraryText(LibraryModule::Reports, u"relat_exp_imagem"), {});
    m_exportWebPage = addTool(QStringLiteral("previewExportHtml"),
        libraryText(LibraryModule::Reports, u"relat_exp_html"), {});
    m_exportPdf = addTool(QStringLiteral("previewExportPdf"),
        libraryText(LibraryModule::Reports, u"relat_exp_pdf"), {});
    m_exportText = addTool(QStringLiteral("previewExportText"),
        libraryText(LibraryModule::Reports, u"relat_exp_texto"), {});
    // The four exports share one menu behind a text button that opens the menu at once.
    auto *exports = new QMenu(this);
    exports->setObjectName(QStringLiteral("previewExportMenu"));
    exports->addActions({ m_exportPictures, m_exportWebPage, m_exportPdf, m_exportText });
    auto *exportButton = new QToolButton(tools);
    exportButton->setObjectName(QStringLiteral("previewExport"));
    exportButton->setText(libraryText(LibraryModule::Reports, u"relat_exportar"));
    exportButton->setIcon(themed("document-save-as"));
    exportButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    exportButton->setPopupMode(QToolButton::InstantPopup);
    exportButton->setMenu(exports);
    tools->addWidget(exportButton);

    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setObjectName(QStringLiteral("previewScrollArea"));
    m_scrollArea->setBackgroundRole(QPalette::Dark);
    // The page view follows the viewport size but never shrinks below its minimum, and that
    // minimum is what brings up the scroll bars.
    m_scrollArea->setWidgetResizable(true);
    m_view = new ReportPageView(m_scrollArea);
    m_view->zoomRequested
        = [this](bool in) { setZoom(in ? m_zoom * zoomStep : m_zoom / zoomStep); };
    m_scrollArea->setWidget(m_view);
    // Watches the viewport's resizes so that a fit mode follows the window size.
    m_scrollArea->viewport()->installEventFilter(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tools);
    layout->addWidget(m_scrollArea, 1);

    connect(m_print, &QAction::triggered, this, &ReportPreview::print);
    connect(m_first, &QAction::triggered, this, [this] { showPage(1); });
    connect(m_prior, &QAction::triggered, this, [this] { showPage(m_page - 1); });
    connect(m_next, &QAction::triggered, this, [this] { showPage(m_page + 1); });
    connect(m_last, &QAction::triggered, this, [this] { showPage(pageCount()); });
    // Fires only for a committed value, because refresh blocks this signal while it sets the box.
    connect(m_pageBox, &QSpinBox::valueChanged, this, &ReportPreview::showPage);
    connect(m_zoomIn, &QAction::triggered, this, [this] { setZoom(m_zoom * zoomStep); });
    connect(m_zoomOut, &QAction::triggered, this, [this] { setZoom(m_zoom / zoomStep); });
    connect(m_fitWidth, &QAction::triggered, this, &ReportPreview::fitWidth);
    connect(m_fitWholePage, &QAction::triggered, this, &ReportPreview::fitWholePage);
    connect(m_exportPictures, &QAction::triggered, this, &ReportPreview::exportPictures);
    connect(m_exportWebPage, &QAction::triggered, this, &ReportPreview::exportWebPage);
    connect(m_exportPdf, &QAction::triggered, this, &ReportPreview::exportPdf);
    connect(m_exportText, &QAction::triggered, this, &ReportPreview::exportText);

    // At most 1100×850, and never more than 90% of the parent's screen, or of the dialog's own
    // screen when there is no parent.
    const QRect desk = (parent ? parent->screen() : screen())->availableGeometry();
    resize(std::min(1100, desk.width() * 9 / 10), std::min(850, desk.height() * 9 / 10));
    applyFit();
    refresh();
}

ReportPreview::~ReportPreview() = default;

QAction *ReportPreview::addTool(const QString &objectName, const QString &text, const QIcon &icon)
{
    // The dialog owns the action, and the tooltip repeats the text for buttons that show only an
    // icon.
    auto *action = new QAction(icon, text, this);
    action->setObjectName(objectName);
    action->setToolTip(text);
    return action;
}

int ReportPreview::pageCount() const
{
    return m_report.pageCount();
}

void ReportPreview::showPage(int page)
{
    // Clamped to the laid-out pages, so 0 becomes 1, and the page already shown repaints nothing.
    page = std::clamp(page, 1, std::max(pageCount(), 1));
    if (page == m_page)
        return;
    m_page = page;
    refresh();
    // A new page is shown from its top.
    m_scrollArea->verticalScrollBar()->setValue(0);
}

void ReportPreview::setZoom(qreal zoom)
{
    // Any explicit zoom leaves fit mode, so later resizes keep this zoom.
    m_fit = Fit::None;
    zoom = std::clamp(zoom, smallestZoom, largestZoom);
    if (zoom == m_zoom) {
        refresh(); // the fit buttons are released
        return;
    }
    m_zoom = zoom;
    refresh();
}

void ReportPreview::fitWidth()
{
    // applyFit computes the zoom, and refresh repaints and checks the matching button.
    m_fit = Fit::Width;
    applyFit();
    refresh();
}

void ReportPreview::fitWholePage()
{
    m_fit = Fit::WholePage;
    applyFit();
    refresh();
}

// The printer's full paper, converted from printer pixels to view pixels. For example, A4 at 1200
// dpi is about 9921 pixels wide, which becomes about 794 at 96 dpi.
QSizeF ReportPreview::paperOnScreen() const
{
    const int dpi = m_printer.resolution();
    const QSizeF paper = m_printer.pageLayout().fullRectPixels(dpi).size();
    return paper * (qreal(m_view->logicalDpiX()) / dpi);
}

void ReportPreview::applyFit()
{
    if (m_fit == Fit::None)
        return;
    const QSizeF paper = paperOnScreen();
    if (paper.isEmpty())
        return;
    // maximumViewportSize is the viewport without scroll bars; the margins on both sides come off
    // it.
    const QSize room
        = m_scrollArea->maximumViewportSize() - QSize(2 * paperMargin, 2 * paperMargin);
    // For example, a room of 800×600 and paper of 794×1123 give about 1.008 for the width. A whole
    // page takes the smaller 600/1123, about 0.534.
    qreal zoom = room.width() / paper.width();
    if (m_fit == Fit::WholePage) {
        zoom = std::min(zoom, room.height() / paper.height());
    } else if (paper.height() * zoom > room.height()) {
        // The page will scroll: leave room for the scroll bar.
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_scrollArea);
        // With a 16-pixel bar, the same example becomes (800 − 16)/794, about 0.987.
        zoom = (room.width() - bar) / paper.width();
    }
    // Clamped like a manual zoom, so even a very small window keeps at least 10%.
    m_zoom = std::clamp(zoom, smallestZoom, largestZoom);
}

bool ReportPreview::eventFilter(QObject *watched, QEvent *event)
{
    // Only resizes in a fit mode matter; a fixed zoom keeps its size.
    if (watched == m_scrollArea->viewport() && event->type() == QEvent::Resize
        && m_fit != Fit::None) {
        const qreal before = m_zoom;
        applyFit();
        // Repaints only when the fitted zoom really changed, not on every resize step.
        if (std::abs(m_zoom - before) > 1e-6)
            refresh();
    }
    // The event is passed on, so the viewport still handles its own resize.
    return QDialog::eventFilter(watched, event);
}

void ReportPreview::refresh()
{
    // At least one page, matching the report's own minimum.
    const int pages = std::max(pageCount(), 1);
    m_page = std::clamp(m_page, 1, pages);
    {
        // Signals are blocked so that setting the range and value does not call showPage back.
        const QSignalBlocker blocker(m_pageBox);
        m_pageBox->setRange(1, pages);
        m_pageBox->setValue(m_page);
    }
    m_pageCountLabel->setText(QStringLiteral(" / %1 ").arg(pages));
    m_first->setEnabled(m_page > 1);
    m_prior->setEnabled(m_page > 1);
    m_next->setEnabled(m_page < pages);
    m_last->setEnabled(m_page < pages);
    m_zoomLabel->setText(QStringLiteral("%1%").arg(qRound(m_zoom * 100)));
    m_zoomIn->setEnabled(m_zoom < largestZoom);
    m_zoomOut->setEnabled(m_zoom > smallestZoom);
    m_fitWidth->setChecked(m_fit == Fit::Width);
    m_fitWholePage->setChecked(m_fit == Fit::WholePage);

    // A layout with no paper leaves nothing to draw, but the controls above are still updated.
    if (m_printer.pageLayout().fullRectPixels(m_printer.resolution()).isEmpty())
        return;
    // The picture's logical size is the paper on screen times the zoom. It is rendered at the
    // view's pixel ratio so text stays sharp on high-density screens.
    m_view->setPicture(pagePicture(m_page, paperOnScreen() * m_zoom, m_view->devicePixelRatioF()));
}

QImage ReportPreview::pagePicture(int page, QSizeF size, qreal pixelRatio) const
{
    // The page is painted as the printer will have it: laid out at the printer's resolution
    // and scaled to the picture. The picture takes the printer's resolution too, so fonts
    // resolve to the sizes they were measured at.
    const int dpi = m_printer.resolution();
    const QPageLayout layout = m_printer.pageLayout();
    const QRect paper = layout.fullRectPixels(dpi);
    const QRect printable = layout.paintRectPixels(dpi);
    // The pixel size is the logical size times the ratio, so 800×1131 at ratio 2 is 1600×2262
    // pixels.
    QImage picture((size * pixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(pixelRatio);
    // Dots per metre from dots per inch: 1200 dpi is about 47244.
    const int dotsPerMetre = qRound(dpi / 0.0254);
    picture.setDotsPerMeterX(dotsPerMetre);
    picture.setDotsPerMeterY(dotsPerMetre);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Maps the printer's paper pixels onto the picture's logical size.
    painter.scale(size.width() / paper.width(), size.height() / paper.height());
    // paintPage puts its origin at the corner of the printable area, so the painter shifts by the
    // margin to place the page on the full paper.
    painter.translate(printable.topLeft() - paper.topLeft());
    // Fonts are measured on the printer, so the layout matches what the printer will receive.
    m_report.paintPage(painter, m_printer, page);
    painter.end();
    return picture;
}

bool ReportPreview::withProgress(const QString &objectName, const QString &title,
    const std::function<bool(const std::function<bool(int, int)> &step)> &work)
{
    // The dialog is window-modal and appears only if the work runs past 500 ms. It neither closes
    // nor resets by itself, so it stays until the work returns.
    QProgressDialog progress(this);
    progress.setObjectName(objectName);
    progress.setWindowTitle(title);
    progress.setCancelButtonText(libraryText(LibraryModule::Reports, u"cancelar"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    // For each page, the step updates the maximum, label and value, and returns false once Cancel
    // is pressed. The work passes that back as its own result.
    const bool done = work([&progress](int done, int total) {
        progress.setMaximum(total);
        progress.setLabelText(QStringLiteral("%1 / %2").arg(done).arg(total));
        progress.setValue(done);
        return !progress.wasCanceled();
    });
    progress.close();
    return done;
}

QString ReportPreview::exportFileName(QAction *item, const QString &pattern, const QString &suffix)
{
    // The action's text serves as both the caption and the filter name, and the default file name
    // is report.<suffix>.
    const QString caption = item->text();
    return Dialogs::saveFileName(caption, QString(), caption + QLatin1Char('|') + pattern,
        QStringLiteral("report.") + suffix);
}

void ReportPreview::writeExport(const QString &path, const std::function<void()> &write)
{
    // Only ReportError is caught. It is shown with the path in native separators, and the export
    // ends there.
    try {
        write();
    } catch (const ReportError &error) {
        Dialogs::errorBox(u"erro_salvar_arquivo",
            QDir::toNativeSeparators(path) + QStringLiteral(": ")
                + QString::fromStdString(error.what()));
    }
}

void ReportPreview::exportPictures()
{
    const QString path = exportFileName(m_exportPictures, QStringLiteral("*.png"), u"png"_qs);
    if (path.isEmpty())
        return;
    writeExport(path, [this, &path] {
        // The paper at 150 dots per inch: sharp enough to read, small enough to send.
        constexpr qreal picturesDpi = 150;
        const int dpi = m_printer.resolution();
        // Pixel ratio 1 makes these the image's pixels; A4 comes out at about 1240×1754.
        const QSizeF size
            = QSizeF(m_printer.pageLayout().fullRectPixels(dpi).size()) * (picturesDpi / dpi);
        const int pages = std::max(pageCount(), 1);
        const QFileInfo chosen(path);
        withProgress(u"exportProgress"_qs, m_exportPictures->text(), [&](const auto &step) {
            for (int page = 1; page <= pages; ++page) {
                QString file = path;
                // Several pages get numbered files beside the chosen one, so report.png becomes
                // report_1.png, report_2.png and so on. A single page keeps the chosen name.
                if (pages > 1)
                    file = chosen.dir().filePath(chosen.completeBaseName() + QStringLiteral("_")
                        + QString::number(page) + QStringLiteral(".")
                        + (chosen.suffix().isEmpty() ? u"png"_qs : chosen.suffix()));
                // Each file is written whole or not at all. A failure throws and skips the
                // remaining pages, and files already written stay.
                QSaveFile out(file);
                if (!out.open(QIODevice::WriteOnly) || !pagePicture(page, size, 1).save(&out, "PNG")
                    || !out.commit())
                    throw ReportError(out.errorString().toStdString());
                // Cancel stops after the current page, whose file stays.
                if (!step(page, pages))
                    return false;
            }
            return true;
        });
    });
}

namespace {

// Writes the text whole or not at all.
void writeTextFile(const QString &path, const QString &text)
{
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(text.toUtf8()) < 0 || !out.commit())
        throw ReportError(out.errorString().toStdString());
}

} // namespace

void ReportPreview::exportWebPage()
{
    const QString path
        = exportFileName(m_exportWebPage, QStringLiteral("*.html;*.htm"), u"html"_qs);
    if (path.isEmpty())
        return;
    writeExport(path, [this, &path] {
        QString html = QStringLiteral(
            "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n"
            "<style>section { page-break-after: always; margin-bottom: 2em; }</style>\n"
            "</head>\n<body>\n")
                           .arg(webPageTitle().toHtmlEscaped());
        // One section per page, with at least one section. page-break-after makes a browser print
        // each page on its own sheet.
        for (int page = 1; page <= std::max(pageCount(), 1); ++page) {
            html += QStringLiteral("<section>\n<pre>");
            // The plain text is escaped and kept inside pre so its column spacing survives.
            html += m_report.pageText(page).join(u'\n').toHtmlEscaped();
            html += QStringLiteral("</pre>\n</section>\n");
        }
        html += QStringLiteral("</body>\n</html>\n");
        writeTextFile(path, html);
    });
}

QString ReportPreview::webPageTitle() const
{
    // The header as page 1 shows it, trimmed; without a header, the dialog title is used.
    const QString header = m_report.expand(m_report.reportTemplate().header, 1).trimmed();
    return header.isEmpty() ? windowTitle() : header;
}

void ReportPreview::exportPdf()
{
    const QString path = exportFileName(m_exportPdf, QStringLiteral("*.pdf"), u"pdf"_qs);
    if (path.isEmpty())
        return;
    // A cancelled export returns false. The report then removes the partial file, and no error is
    // shown.
    writeExport(path, [this, &path] {
        withProgress(u"exportProgress"_qs, m_exportPdf->text(),
            [this, &path](const auto &step) { return m_report.writePdfWithProgress(path, step); });
    });
    // The PDF laid the pages out for its own paper: back to the printer's.
    m_report.layOut(m_printer);
    refresh();
}

void ReportPreview::exportText()
{
    const QString path = exportFileName(m_exportText, QStringLiteral("*.txt"), u"txt"_qs);
    if (path.isEmpty())
        return;
    writeExport(path, [this, &path] {
        QStringList pages;
        for (int page = 1; page <= std::max(pageCount(), 1); ++page)
            pages << m_report.pageText(page).join(u'\n') + u'\n';
        // Pages part with a form feed, as a printer reads them.
        writeTextFile(path, pages.join(u'\f'));
    });
}

void ReportPreview::print()
{
    // The dialog offers pages 1 to the current layout's count, with all of them selected.
    const int pages = pageCount();
    QPrintDialog dialog(&m_printer, this);
    dialog.setObjectName(QStringLiteral("printDialog"));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setMinMax(1, pages);
    dialog.setFromTo(1, pages);
    // Cancelling leaves the preview and the printer as they were.
    if (Dialogs::execDialog(dialog) != QDialog::Accepted)
        return;

    const bool printed
        = withProgress(u"printProgress"_qs, libraryText(LibraryModule::Reports, u"imprimir"),
            [this](const auto &step) { return m_report.printWithProgress(m_printer, step); });
    // A finished print closes the preview as accepted.
    if (printed) {
        accept();
        return;
    }
    // The pages were laid out again for the chosen printer.
    refresh();
}
