/*
 * Drives the print preview's export items through the dialog seam and reads back what they wrote.
 * exportFromPreview() queues a handler before it shows the preview. exportedText() is then called
 * with the same item and path. addPreviewExportRows() gives a data-driven test one row for each
 * entry of previewExports.
 */
#include "PreviewExports.h"

#include "PdfText.h"

#include "platform/ui/Dialogs.h"

#include <QAction>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTextDocument>
#include <QtTest>

void exportFromPreview(
    const QString &item, const QString &path, const std::function<void()> &showPreview)
{
    // The handler is queued before showPreview() runs, so it is waiting when the preview is
    // executed. The file name is queued just before the action fires, so the export's save dialog
    // takes `path`. The preview is rejected either way, so showPreview() returns.
    DialogSeamTesting::queueExec([item, path](QDialog &dialog) {
        auto *action = dialog.findChild<QAction *>(item);
        if (!action) {
            dialog.reject();
            return;
        }
        DialogSeamTesting::queueFileName(path);
        action->trigger();
        dialog.reject();
    });
    showPreview();
}

namespace {

QString fileText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// How many pixels of the picture are not white.
int inkedPixels(const QImage &picture)
{
    // A pixel counts when its gray level (0 to 255) is under 200. Pure black counts; a light gray
    // of 220 does not.
    int inked = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            inked += qGray(picture.pixel(x, y)) < 200 ? 1 : 0;
    }
    return inked;
}

} // namespace

QString exportedText(const QString &item, const QString &path, int pages)
{
    if (item == u"previewExportPicture") {
        const QFileInfo chosen(path);
        for (int page = 1; page <= pages; ++page) {
            // With one page the chosen name is used as it is. With several pages the page number
            // goes before the suffix: /tmp/out.png over 3 pages gives out_1.png, out_2.png and
            // out_3.png in the same folder.
            const QString file = pages == 1
                ? path
                : chosen.dir().filePath(
                    chosen.completeBaseName() + QStringLiteral("_%1.").arg(page) + chosen.suffix());
            const QImage picture(file);
            // Fewer than 50 dark pixels counts as blank. qFail only records the failure, so the
            // function still returns by itself.
            if (picture.isNull() || inkedPixels(picture) < 50) {
                QTest::qFail(qPrintable(u"no picture in "_qs + file), __FILE__, __LINE__);
                return QString();
            }
        }
        return QString();
    }
    if (!QFileInfo::exists(path)) {
        QTest::qFail(qPrintable(u"no file "_qs + path), __FILE__, __LINE__);
        return QString();
    }
    if (item == u"previewExportPdf")
        return pdfText(path);
    // Loading the HTML into a QTextDocument gives the test the text without tags.
    if (item == u"previewExportHtml") {
        QTextDocument page;
        page.setHtml(fileText(path));
        return page.toPlainText();
    }
    return fileText(path);
}

void addPreviewExportRows()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("suffix");
    for (const PreviewExport &format : previewExports)
        QTest::newRow(format.suffix)
            << QString::fromLatin1(format.item) << QString::fromLatin1(format.suffix);
}
