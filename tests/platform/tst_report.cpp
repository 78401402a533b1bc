/*
 * Tests for a text report: page templates read from "name = value" text and rejected when
 * malformed, header and footer variables filled in, lines laid out into pages, and PDFs written,
 * printed and exported from a preview. Each test gives a TextReport its lines through setLines,
 * then either calls prepare before render, expand or print, or calls writePdf or preview. Page
 * counts are checked against the written files through pdfPages and pdftotext. In the preview
 * tests, dialogs are recorded and answered by DialogSeamTesting while a Scope is alive.
 */
#include "platform/report/TextReport.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TextLookup.h"
#include "support/PdfText.h"
#include "support/PreviewExports.h"
#include "support/SourceTree.h"

#include <QFile>
#include <QFileInfo>
#include <QPdfWriter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Builds count lines from pattern, with %1 set to 1 through count: a count of 3 gives "SELECT 1;",
// "SELECT 2;" and "SELECT 3;". A count of zero or less gives an empty list.
QStringList numberedLines(int count, const QString &pattern = QStringLiteral("SELECT %1;"))
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << pattern.arg(i);
    return lines;
}

} // namespace

class TestReport : public QObject
{
    Q_OBJECT

private slots:
    void templateSettings_data();
    void templateSettings();
    void templateRejectsWhatItDoesNotKnow_data();
    void templateRejectsWhatItDoesNotKnow();
    void shippedScriptTemplateReads();
    void variablesFillHeaderAndFooter();
    void pagesFollowLinesAndWrapping_data();
    void pagesFollowLinesAndWrapping();
    void renderedRangeIsWhatTheFileHolds();
    void unwritablePdfFails();
    void printKeepsThePaperChosenAfterTheTemplate();
    void previewExportsWriteFilesThatOpen_data();
    void previewExportsWriteFilesThatOpen();
    void previewExportCancelledOrUnwritable();
};

void TestReport::templateSettings_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pageSize");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<QMarginsF>("margins");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("bodyFont");
    QTest::addColumn<bool>("lineNumbers");

    // A comment line and blank lines set nothing, so every column holds the template's defaults.
    QTest::newRow("defaults") << "# nothing set\n\n"
                              << "A4" << false << QMarginsF(15, 15, 15, 15) << "{nome_arquivo}"
                              << "Courier New 9 regular" << true;
    // Lines end in CRLF here; the four margins map in order to QMarginsF's left, top, right and
    // bottom, and the font is given as family, size and weight.
    QTest::newRow("all set")
        << "page = Letter\r\norientation = Landscape\r\nmargins = 10, 20, 30, 40\r\n"
           "header = File: {nome_arquivo}\r\nbody_font = DejaVu Sans Mono, 11, bold\r\n"
           "line_numbers = no\r\n"
        << "Letter" << true << QMarginsF(10, 20, 30, 40) << "File: {nome_arquivo}"
        << "DejaVu Sans Mono 11 bold" << false;
    // Names and values are trimmed and matched regardless of case: "PAGE=a5" gives A5 and "YES"
    // gives true.
    QTest::newRow("blanks around names")
        << "  PAGE=a5  \n   line_numbers =YES"
        << "A5" << false << QMarginsF(15, 15, 15, 15) << "{nome_arquivo}"
        << "Courier New 9 regular" << true;
}

void TestReport::templateSettings()
{
    QFETCH(QString, text);
    QFETCH(QString, pageSize);
    QFETCH(bool, landscape);
    QFETCH(QMarginsF, margins);
    QFETCH(QString, header);
    QFETCH(QString, bodyFont);
    QFETCH(bool, lineNumbers);

    const ReportTemplate t = ReportTemplate::fromText(text);
    QCOMPARE(t.pageSize.key(), pageSize);
    QCOMPARE(t.orientation == QPageLayout::Landscape, landscape);
    QCOMPARE(t.margins, margins);
    QCOMPARE(t.header, header);
    // The font is compared as one string of family, point size and weight; a size of 11.0 formats
    // as "11", giving "DejaVu Sans Mono 11 bold".
    QCOMPARE(QStringLiteral("%1 %2 %3")
                 .arg(t.bodyFont.family())
                 .arg(t.bodyFont.pointSizeF())
                 .arg(t.bodyFont.bold() ? u"bold"_qs : u"regular"_qs),
        bodyFont);
    QCOMPARE(t.lineNumbers, lineNumbers);
}

void TestReport::templateRejectsWhatItDoesNotKnow_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("no equals") << "page A4"
                               << "line 1";
    QTest::newRow("unknown setting") << "\ncolour = red"
                                     << "line 2";
    QTest::newRow("unknown page") << "page = B7"
                                  << "unknown page size";
    QTest::newRow("three margins") << "margins = 1, 2, 3"
                                   << "four lengths";
    QTest::newRow("font without size") << "body_font = Courier New"
                                       << "family, size";
    QTest::newRow("bad yes/no") << "line_numbers = maybe"
                                << "yes or no";
}

void TestReport::templateRejectsWhatItDoesNotKnow()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    // fromText must throw ReportError; if it returns, QFAIL ends the test.
    try {
        ReportTemplate::fromText(text);
        QFAIL("the template was accepted");
    } catch (const ReportError &error) {
        QVERIFY2(QString::fromUtf8(error.what()).contains(message), error.what());
    }
}

void TestReport::shippedScriptTemplateReads()
{
    const QString path = sourceTreeFile(u"resources/relatorios/edtscriptsql.lrf"_qs);
    const ReportTemplate t = ReportTemplate::fromFile(path);
    QVERIFY(t.header.contains(u"{nome_arquivo}"_qs));
    QVERIFY(t.lineNumbers);
    // A path that does not exist throws rather than giving a template.
    QVERIFY_THROWS_EXCEPTION(ReportError, ReportTemplate::fromFile(path + u".missing"_qs));
}

void TestReport::variablesFillHeaderAndFooter()
{
    QTemporaryDir folder;
    TextReport report;
    report.setLines(numberedLines(3));
    // The value itself holds "{pagina}", to show that a value is inserted without being expanded
    // again.
    report.setVariable(u"nome_arquivo"_qs, u"/home/ana/{pagina}.sql"_qs);
    QPdfWriter writer(folder.filePath(u"x.pdf"_qs));
    // prepare returns the page count; three short lines fit on one page, so {paginas} becomes 1,
    // {pagina} is the page passed to expand, and an unknown {other} is left as written.
    QCOMPARE(report.prepare(writer), 1);
    // A value is not expanded again: a file named with braces stays as it is.
    QCOMPARE(report.expand(u"{nome_arquivo} {pagina}/{paginas} {other}"_qs, 1),
        u"/home/ana/{pagina}.sql 1/1 {other}"_qs);
}

void TestReport::pagesFollowLinesAndWrapping_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("minPages");
    QTest::addColumn<int>("maxPages");
    // An empty script still makes one page.
    QTest::newRow("empty script") << QStringList() << 1 << 1;
    QTest::newRow("one line") << QStringList { u"SELECT 1;"_qs } << 1 << 1;
    // A range of pages is accepted, leaving room for how many lines a page holds.
    QTest::newRow("300 lines") << numberedLines(300) << 4 << 6;
    // Long lines wrap instead of running off the page, so they take more pages.
    QTest::newRow("300 long lines")
        << numberedLines(300, u"SELECT %1, "_qs + QString(150, u'x')) << 8 << 18;
}

void TestReport::pagesFollowLinesAndWrapping()
{
    QFETCH(QStringList, lines);
    QFETCH(int, minPages);
    QFETCH(int, maxPages);
    QTemporaryDir folder;
    const QString path = folder.filePath(u"script.pdf"_qs);
    TextReport report;
    report.setLines(lines);
    // After writePdf, pageCount must match the pages in the written file.
    report.writePdf(path);
    const int pages = report.pageCount();
    QVERIFY2(pages >= minPages && pages <= maxPages, qPrintable(QString::number(pages)));
    QCOMPARE(pdfPages(path), pages);
}

void TestReport::renderedRangeIsWhatTheFileHolds()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"range.pdf"_qs);
    TextReport report;
    report.setLines(numberedLines(400));
    {
        QPdfWriter writer(path);
        const int pages = report.prepare(writer);
        QVERIFY(pages >= 4);
        // Pages 2 and 3 in two copies give four pages; the 0 to 0 range adds none, so the file
        // holds exactly 4.
        report.render(writer, 2, 3, 2); // two copies of pages 2 and 3
        report.render(writer, 0, 0); // nothing: no page 0
    }
    QCOMPARE(pdfPages(path), 4);
}

void TestReport::unwritablePdfFails()
{
    TextReport report;
    report.setLines({ u"SELECT 1;"_qs });
    // A folder that does not exist makes writePdf throw ReportError.
    QVERIFY_THROWS_EXCEPTION(ReportError, report.writePdf(u"/no/such/folder/x.pdf"_qs));
}

// The print dialog changes the printer after prepare() put the template's page on it; the
// printout follows the dialog.
void TestReport::printKeepsThePaperChosenAfterTheTemplate()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"printed.pdf"_qs);
    TextReport report;
    report.setLines(numberedLines(3));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    report.prepare(printer);
    const bool templateLandscape = printer.pageLayout().orientation() == QPageLayout::Landscape;
    // The orientation is flipped to the opposite of what prepare set from the template, as a print
    // dialog would.
    printer.setPageOrientation(templateLandscape ? QPageLayout::Portrait : QPageLayout::Landscape);
    report.print(printer);

    // pdftotext with -bbox writes each page's width and height; a width greater than the height
    // means the page was printed in landscape.
    static const QRegularExpression page(
        QStringLiteral("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\""));
    const QRegularExpressionMatch size = page.match(pdftotext({ u"-bbox"_qs, path, u"-"_qs }));
    QVERIFY(size.hasMatch());
    const bool printedLandscape = size.captured(1).toDouble() > size.captured(2).toDouble();
    QCOMPARE(printedLandscape, !templateLandscape);
}

void TestReport::previewExportsWriteFilesThatOpen_data()
{
    // The rows give the item and suffix columns fetched below, one row per preview export.
    addPreviewExportRows();
}

void TestReport::previewExportsWriteFilesThatOpen()
{
    QFETCH(QString, item);
    QFETCH(QString, suffix);
    QTemporaryDir folder;
    TextReport report(
        ReportTemplate::fromFile(sourceTreeFile(u"resources/relatorios/edtscriptsql.lrf"_qs)));
    report.setVariable(u"nome_arquivo"_qs, u"/home/ana/report.sql"_qs);
    report.setLines(numberedLines(150, u"SELECT %1 FROM <t> & u;"_qs));

    const DialogSeamTesting::Scope seam;
    const QString path = folder.filePath(u"script."_qs + suffix);
    exportFromPreview(item, path, [&] { report.preview(nullptr); });
    // Exactly two dialogs are recorded, and no queued answer is left unused.
    QCOMPARE(DialogSeamTesting::shown().size(), 2);
    QCOMPARE(DialogSeamTesting::pendingAnswers(), 0);

    const int pages = report.pageCount();
    QVERIFY(pages > 1);
    const QString text = exportedText(item, path, pages);
    // A picture export is checked only through exportedText with the page count; its text is not
    // compared.
    if (item == u"previewExportPicture")
        return;
    // The lines hold "<" and "&", which must come through as written, along with the file name
    // from the header.
    for (const QString &expected :
        { u"SELECT 1 FROM <t> & u;"_qs, u"SELECT 150 FROM <t> & u;"_qs, u"report.sql"_qs })
        QVERIFY2(text.contains(expected), qPrintable(expected));
    // A text export separates pages with form feeds, so there is one fewer than the number of
    // pages.
    if (item == u"previewExportText")
        QCOMPARE(text.count(u'\f'), pages - 1);
    // The PDF laid the pages out for its own paper; the preview still shows the printer's.
    QCOMPARE(report.pageCount(), pages);
}

void TestReport::previewExportCancelledOrUnwritable()
{
    TextReport report;
    report.setLines(numberedLines(3));
    const DialogSeamTesting::Scope seam;
    // Message texts come from this lookup: the save error gets an English text with %1 and %2
    // placeholders, and any other key is returned as it is.
    setTextLookup([](QStringView key) {
        return key == u"erro_salvar_arquivo" ? u"Could not save the file.%1Reason:%2"_qs
                                             : key.toString();
    });
    for (const PreviewExport &format : previewExports) {
        const QString item = QString::fromLatin1(format.item);
        // Cancelled: nothing written, nothing said.
        DialogSeamTesting::clearShown();
        // An empty path stands for a cancelled save: only the two usual dialogs appear, with no
        // message box.
        exportFromPreview(item, QString(), [&] { report.preview(nullptr); });
        QCOMPARE(DialogSeamTesting::shown().size(), 2);

        // A folder that is not there: the save error box, and the preview stays usable.
        DialogSeamTesting::clearShown();
        // The queued Ok answers the error box, which is the third dialog recorded; pendingAnswers
        // being 0 shows it was used.
        DialogSeamTesting::queueButton(QMessageBox::Ok);
        exportFromPreview(item, u"/no/such/folder/out."_qs + QLatin1String(format.suffix),
            [&] { report.preview(nullptr); });
        const auto shown = DialogSeamTesting::shown();
        QCOMPARE(shown.size(), 3);
        QCOMPARE(shown[2].kind, DialogSeamTesting::Kind::MessageBox);
        QCOMPARE(shown[2].icon, QMessageBox::Critical);
        QVERIFY2(shown[2].text.startsWith(u"Could not save the file."_qs)
                && shown[2].text.contains(u"/no/such/folder"_qs),
            qPrintable(shown[2].text));
        QCOMPARE(DialogSeamTesting::pendingAnswers(), 0);
    }
    // An empty lookup is set back so later tests do not see this one's texts.
    setTextLookup({});
}

QTEST_MAIN(TestReport)
#include "tst_report.moc"
