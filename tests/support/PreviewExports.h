#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The print preview's exports, as a user runs them: the preview opens (through `showPreview`,
// which runs it through the dialog seam), the export item is chosen and the save dialog
// answered with `path` (empty: cancelled). The seam must be on.
void exportFromPreview(
    const QString &item, const QString &path, const std::function<void()> &showPreview);

// What an exported file holds, opened as its kind is opened: the text of a PDF (pdftotext),
// of a web page (as a browser shows it) or of a text file. For a picture, every file of the
// export (one per page) must load as a picture with something drawn on it, and the texts are
// empty. A file that does not open fails the calling test.
QString exportedText(const QString &item, const QString &path, int pages);

// The export items of the preview, with the extension of their files.
struct PreviewExport
{
    const char *item;
    const char *suffix;
};
inline constexpr PreviewExport previewExports[]
    = { { "previewExportPicture", "png" }, { "previewExportHtml", "html" },
          { "previewExportPdf", "pdf" }, { "previewExportText", "txt" } };

// The columns "item" and "suffix" of a test table, a row for each export.
void addPreviewExportRows();
