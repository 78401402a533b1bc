/*
 * Checks that a report printed from a DataGrid reproduces the grid as the screen shows it: visible
 * columns in on-screen order, hidden ones left out, texts cut to their columns and titles repeated
 * on each page. Each test calls showRows to fill an in-memory dataset and size the grid's columns,
 * builds a GridReport from the shipped template with makeReport, and hands it the grid. The PDFs
 * it writes are read back with pdftotext, either as plain text or as word boxes in points, so
 * positions are compared on the page. The preview tests queue answers with DialogSeamTesting;
 * these receive each dialog as it opens, record what they see in captured locals, and the test
 * checks those after preview returns. init and cleanup give every test a fresh dataset and grid.
 */
#include "platform/db/MemDataset.h"
#include "platform/report/GridReport.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Dialogs.h"
#include "support/PdfText.h"
#include "support/PreviewExports.h"
#include "support/SourceTree.h"
#include "support/TestColumns.h"

#include <QAction>
#include <QFileInfo>
#include <QFontInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Row 1 carries this text, which is too long for its column; the TAILMARK at its end lets a test
// prove the text was cut rather than wrapped or run on.
const QString longDescription
    = u"Start of a long description "_qs + QString(u"filler "_qs).repeated(40) + u"TAILMARK"_qs;

QString numbered(const char *prefix, int i)
{
    // Pads the number to four digits, so numbered("name", 7) gives "name-0007". Without the
    // padding "name-1" would also match inside "name-10", which would break the substring checks
    // that a row is absent.
    return QStringLiteral("%1-%2").arg(QLatin1String(prefix)).arg(i, 4, 10, QLatin1Char('0'));
}

// Columns: id "Code" (integer: i cubed, so the numbers differ in length), name "Name",
// secret (hidden), note "Note" (NULL on every third row), description "Description" (long
// on row 1), amount "Amount" (moved to the front on the screen).
void fill(MemDataset &dataset, int rows)
{
    const auto column = testColumn;
    const QList<ColumnInfo> columns
        = { column("id", FieldType::LargeInt), column("name", FieldType::String),
              column("secret", FieldType::String), column("note", FieldType::String),
              column("description", FieldType::String), column("amount", FieldType::Float) };
    QList<Row> data;
    data.reserve(rows);
    for (int i = 1; i <= rows; ++i) {
        // Values are in column order. The id is i cubed, so row 5 holds 125. The amount is i +
        // 0.5, so row 7 holds 7.5. The note is a null QVariant on rows 3, 6, 9 and so on.
        data.append(Row { qlonglong(i) * i * i, numbered("name", i), numbered("secret", i),
            i % 3 == 0 ? QVariant() : QVariant(numbered("note", i)),
            i == 1 ? longDescription : numbered("desc", i), i + 0.5 });
    }
    dataset.copyFrom(columns, std::move(data));
    dataset.setDisplayLabel(u"id", u"Code"_qs);
    dataset.setDisplayLabel(u"name", u"Name"_qs);
    dataset.setDisplayLabel(u"note", u"Note"_qs);
    dataset.setDisplayLabel(u"description", u"Description"_qs);
    dataset.setDisplayLabel(u"amount", u"Amount"_qs);
    // Once hidden, the secret column must drop out of the print; tests check that no "secret" text
    // appears.
    dataset.setFieldVisible(u"secret", false);
}

// Titles in the left-to-right order that showRows produces: amount first after the section move,
// with the hidden secret column absent.
const QStringList titlesOnScreen
    = { u"Amount"_qs, u"Code"_qs, u"Name"_qs, u"Note"_qs, u"Description"_qs };

ReportTemplate gridTemplate()
{
    return ReportTemplate::fromFile(sourceTreeFile(u"resources/relatorios/templategrid.lrf"_qs));
}

// One word found by pdftotext, with its 1-based page number.
struct Word
{
    QString text;
    QRectF box; // in points
    int page;
};

struct PdfWords
{
    QList<Word> words;
    QSizeF pageSize; // of the first page, in points

    // The first word with this text; an empty box when there is none.
    Word find(const QString &text, int page = 1) const
    {
        // Matches whole words only. Callers detect "not found" by checking for empty text in the
        // returned default Word.
        for (const Word &word : words) {
            if (word.page == page && word.text == text)
                return word;
        }
        return {};
    }
};

PdfWords pdfWords(const QString &path)
{
    // The arguments ask pdftotext for each word's bounding box, written to standard output as
    // markup.
    const QString html = pdftotext({ u"-bbox"_qs, path, u"-"_qs });
    static const QRegularExpression pageTag(uR"re(<page width="([\d.]+)" height="([\d.]+)">)re"_qs);
    static const QRegularExpression wordTag(
        uR"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>|<page )re"_qs);
    PdfWords result;
    if (const auto first = pageTag.match(html); first.hasMatch())
        result.pageSize = QSizeF(first.captured(1).toDouble(), first.captured(2).toDouble());
    int page = 0;
    auto matches = wordTag.globalMatch(html);
    while (matches.hasNext()) {
        const auto m = matches.next();
        if (m.captured(0) == u"<page ") {
            ++page;
            continue;
        }
        QString text = m.captured(5);
        // The entities are decoded with &amp; last, so an escaped "&amp;lt;" becomes "&lt;" and is
        // not decoded a second time into "<".
        text.replace(u"&lt;"_qs, u"<"_qs)
            .replace(u"&gt;"_qs, u">"_qs)
            .replace(u"&quot;"_qs, u"\""_qs)
            .replace(u"&amp;"_qs, u"&"_qs);
        const QPointF topLeft(m.captured(1).toDouble(), m.captured(2).toDouble());
        const QPointF bottomRight(m.captured(3).toDouble(), m.captured(4).toDouble());
        result.words.append(Word { text, QRectF(topLeft, bottomRight), page });
    }
    return result;
}

// pdftotext closes up the blanks of the footer's "x / y".
bool hasFooter(const QString &text, int page, int pages)
{
    // For page 2 of 14 this matches both "2 / 14" and "2/14". The \b anchors keep it from matching
    // inside "12 / 145".
    return text.contains(
        QRegularExpression(QStringLiteral("\\b%1\\s*/\\s*%2\\b").arg(page).arg(pages)));
}

} // namespace

class TestGridReport : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void shippedTemplateIsALandscapeGridPage();
    void printsWhatTheGridShows();
    void columnsKeepAlignmentAndFitThePage_data();
    void columnsKeepAlignmentAndFitThePage();
    void numbersStayWholeAndRowsFillThePage_data();
    void numbersStayWholeAndRowsFillThePage();
    void titlesRepeatOnEveryPage();
    void previewPagesThroughAHugeGrid();
    void printFromThePreviewWritesTheChosenPages();
    void previewExportsWriteFilesThatOpen_data();
    void previewExportsWriteFilesThatOpen();

private:
    // A grid as the result area has it: five columns on screen, "amount" moved to the front.
    void showRows(int rows, int widthFactor = 1);
    // Builds a report with fixed Arial 8 fonts, so the layout does not depend on the machine's
    // default font.
    GridReport makeReport() const;

    // Holds the PDFs for the whole test object; each test writes under its own file name.
    QTemporaryDir m_folder;
    std::unique_ptr<MemDataset> m_dataset;
    std::unique_ptr<DataGrid> m_grid;
};

void TestGridReport::init()
{
    m_dataset = std::make_unique<MemDataset>();
    m_grid = std::make_unique<DataGrid>();
}

void TestGridReport::cleanup()
{
    // The grid goes first because showRows handed it a raw pointer to the dataset, so the grid
    // must never outlive the dataset.
    m_grid.reset();
    m_dataset.reset();
}

void TestGridReport::showRows(int rows, int widthFactor)
{
    fill(*m_dataset, rows);
    m_grid->setDataset(m_dataset.get());
    // Widths are indexed by logical field, including the hidden secret column at index 2. The
    // widths add up to 600 px; a widthFactor of 5 makes that 3000 px, wider than a landscape A4
    // page.
    const int widths[] = { 60, 100, 100, 100, 160, 80 }; // by field
    for (int column = 0; column < 6; ++column)
        m_grid->setColumnWidth(column, widths[column] * widthFactor);
    // moveSection changes only the visual position of amount. Logical indices stay the same, so
    // setColumnWidth(0, ...) later still targets the code column.
    m_grid->horizontalHeader()->moveSection(5, 0);
}

GridReport TestGridReport::makeReport() const
{
    GridReport report(gridTemplate());
    report.setCaption(u"Sales ::: shop@localhost"_qs);
    report.setBodyFont(QFont(u"arial"_qs, 8));
    QFont titleFont(u"arial"_qs, 8);
    titleFont.setBold(true);
    report.setTitleFont(titleFont);
    return report;
}

void TestGridReport::shippedTemplateIsALandscapeGridPage()
{
    const ReportTemplate t = gridTemplate();
    QCOMPARE(t.orientation, QPageLayout::Landscape);
    QCOMPARE(t.pageSize.id(), QPageSize::A4);
    QCOMPARE(t.header, u"{titulo}"_qs);
    QCOMPARE(t.footer, u"{pagina} / {paginas}"_qs);
    // A proportional family stays proportional where it is not installed.
    QCOMPARE(t.headerFont.family(), u"Arial"_qs);
    // QFontInfo reports the font actually matched. Arial may be missing on the test machine, so
    // the test only requires that its substitute is proportional, while Courier New must resolve
    // to fixed pitch.
    QVERIFY(!QFontInfo(t.headerFont).fixedPitch());
    QVERIFY(QFontInfo(ReportTemplate::fromText(u"body_font = Courier New, 9"_qs).bodyFont)
                .fixedPitch());
}

void TestGridReport::printsWhatTheGridShows()
{
    showRows(7);
    GridReport gridReport = makeReport();
    gridReport.setGrid(*m_grid);
    // The report keeps what the grid showed when it was set.
    m_dataset->clear();

    const QString path = m_folder.filePath(u"rows.pdf"_qs);
    gridReport.writePdf(path);
    // Seven rows fit on one page, even though the dataset was just cleared; the report prints from
    // what it kept when setGrid was called.
    QCOMPARE(gridReport.pageCount(), 1);
    const QString text = pdfText(path);

    QVERIFY2(text.contains(u"Sales ::: shop@localhost"_qs), qPrintable(text));
    QVERIFY(hasFooter(text, 1, 1));
    const PdfWords words = pdfWords(path);
    // Starting at -1 lets the first title pass at any left edge. Each later title must then start
    // further right, which proves the on-screen order.
    qreal previous = -1;
    for (const QString &title : titlesOnScreen) {
        const Word word = words.find(title);
        QVERIFY2(!word.text.isEmpty(), qPrintable(title));
        QVERIFY2(word.box.left() > previous, qPrintable(title + u" is out of order"_qs));
        previous = word.box.left();
    }
    QVERIFY(!text.contains(u"secret"_qs));
    for (int i = 1; i <= 7; ++i) {
        for (const QString &cell : { numbered("name", i), QString::number(qlonglong(i) * i * i),
                 QString::number(i + 0.5) })
            QVERIFY2(text.contains(cell), qPrintable(cell));
        // Rows 3 and 6 have a null note, which is printed as the text "<null>".
        QVERIFY(text.contains(i % 3 == 0 ? u"<null>"_qs : numbered("note", i)));
    }
    // The long text is cut with an ellipsis at the column's edge, never running on.
    QVERIFY(text.contains(u"Start of a long"_qs));
    // U+2026 is the horizontal ellipsis that marks a cut text.
    QVERIFY(text.contains(u"\u2026"_qs));
    QVERIFY(!text.contains(u"TAILMARK"_qs));
}

void TestGridReport::columnsKeepAlignmentAndFitThePage_data()
{
    QTest::addColumn<int>("widthFactor");
    QTest::newRow("as wide as on the screen") << 1;
    QTest::newRow("wider than the page") << 5;
}

void TestGridReport::columnsKeepAlignmentAndFitThePage()
{
    QFETCH(int, widthFactor);
    showRows(5, widthFactor);
    GridReport gridReport = makeReport();
    gridReport.setGrid(*m_grid);
    const QString path = m_folder.filePath(u"aligned.pdf"_qs);
    gridReport.writePdf(path);
    const PdfWords words = pdfWords(path);

    // Numbers end on one line, texts start on one.
    const Word one = words.find(u"1"_qs);
    // "1" is row 1's code and "125" is row 5's. Right edges within half a point mean the numbers
    // are right-aligned even though their lengths differ.
    const Word large = words.find(u"125"_qs);
    QVERIFY(!one.text.isEmpty() && !large.text.isEmpty());
    QVERIFY2(qAbs(one.box.right() - large.box.right()) < 0.5,
        qPrintable(QStringLiteral("%1 vs %2").arg(one.box.right()).arg(large.box.right())));
    const Word firstName = words.find(numbered("name", 1));
    const Word lastName = words.find(numbered("name", 5));
    QVERIFY(!firstName.text.isEmpty() && !lastName.text.isEmpty());
    QVERIFY(qAbs(firstName.box.left() - lastName.box.left()) < 0.5);
    // Every column title is on the page, inside the right margin of 10 mm.
    const qreal rightEdge = words.pageSize.width() - 10 / 25.4 * 72;
    for (const QString &title : titlesOnScreen) {
        const Word word = words.find(title);
        QVERIFY2(!word.text.isEmpty(), qPrintable(title));
        QVERIFY2(word.box.right() <= rightEdge + 0.5, qPrintable(title));
    }
    // This checks every word, cell texts included, not only the titles. With factor 5 the screen
    // widths alone would run far past the margin.
    for (const Word &word : words.words)
        QVERIFY2(word.box.right() <= rightEdge + 0.5, qPrintable(word.text));
}

void TestGridReport::numbersStayWholeAndRowsFillThePage_data()
{
    QTest::addColumn<int>("widthFactor");
    QTest::newRow("narrower than the page") << 1;
    QTest::newRow("wider than the page") << 5;
}

void TestGridReport::numbersStayWholeAndRowsFillThePage()
{
    QFETCH(int, widthFactor);
    showRows(60, widthFactor);
    // The code column squeezed on the screen, where its numbers show cut.
    m_grid->setColumnWidth(0, 8);
    GridReport gridReport = makeReport();
    gridReport.setGrid(*m_grid);
    const QString path = m_folder.filePath(u"numbers.pdf"_qs);
    gridReport.writePdf(path);
    const PdfWords words = pdfWords(path);

    // Every number of the first page is there whole; the widest is the last.
    const qreal rightEdge = words.pageSize.width() - 10 / 25.4 * 72;
    // find defaults to page 1, so rows 1 to 20 must be on the first page; the largest cube there
    // is 8000.
    for (int i = 1; i <= 20; ++i) {
        const QString cube = QString::number(qlonglong(i) * i * i);
        QVERIFY2(!words.find(cube).text.isEmpty(), qPrintable(cube));
        QVERIFY2(!words.find(QString::number(i + 0.5)).text.isEmpty(), qPrintable(cube));
    }
    // The last column reaches the right margin: the long text is cut at the page's edge.
    const auto cut = std::find_if(words.words.cbegin(), words.words.cend(),
        [](const Word &word) { return word.page == 1 && word.text.endsWith(u'\u2026'); });
    QVERIFY(cut != words.words.cend());
    QVERIFY2(cut->box.right() > rightEdge - 20 && cut->box.right() <= rightEdge + 0.5,
        qPrintable(QStringLiteral("%1 of %2").arg(cut->box.right()).arg(rightEdge)));
}

void TestGridReport::titlesRepeatOnEveryPage()
{
    constexpr int rows = 300;
    showRows(rows);
    GridReport gridReport = makeReport();
    gridReport.setGrid(*m_grid);
    const QString path = m_folder.filePath(u"pages.pdf"_qs);
    gridReport.writePdf(path);
    // pageCount, the pages in the file and what prepare returns for a second device must all
    // agree. Pagination is therefore the same wherever the report is laid out.
    const int pages = gridReport.pageCount();
    QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
    QCOMPARE(pdfPages(path), pages);

    QPdfWriter writer(m_folder.filePath(u"again.pdf"_qs));
    QCOMPARE(gridReport.prepare(writer), pages);

    QString everything;
    // Checks page 2 and the last page, so a title row printed only on page 1 would fail.
    for (const int page : { 2, pages }) {
        const QString text = pdfText(path, page);
        for (const QString &title : titlesOnScreen)
            QVERIFY2(text.contains(title),
                qPrintable(QStringLiteral("%1 on page %2").arg(title).arg(page)));
        QVERIFY(hasFooter(text, page, pages));
    }
    // Every name across the whole text means no row was lost at a page break.
    const QString text = pdfText(path);
    for (int i = 1; i <= rows; ++i)
        QVERIFY2(text.contains(numbered("name", i)), qPrintable(numbered("name", i)));
}

void TestGridReport::previewPagesThroughAHugeGrid()
{
    // 100000 rows make over a thousand pages; the preview must page through them without laying
    // all of them out on screen.
    constexpr int rows = 100000;
    showRows(rows);
    GridReport gridReport = makeReport();
    gridReport.setGrid(*m_grid);

    const DialogSeamTesting::Scope seam;
    QString objectName;
    int offered = 0;
    QString countText;
    int afterLast = 0;
    int afterPrior = 0;
    QString zoomBefore;
    QString zoomAfter;
    int inkedPixels = 0;
    // Runs when the preview dialog is executed. It records state into the captured locals, which
    // the test compares after preview returns.
    DialogSeamTesting::queueExec([&](QDialog &dialog) {
        objectName = dialog.objectName();
        auto *page = dialog.findChild<QSpinBox *>(u"previewPage"_qs);
        auto *count = dialog.findChild<QLabel *>(u"previewPageCount"_qs);
        auto *zoom = dialog.findChild<QLabel *>(u"previewZoom"_qs);
        // If a control is missing, this returns and leaves the locals at their defaults, so the
        // comparisons below fail instead of dereferencing null.
        if (!page || !count || !zoom)
            return;
        offered = page->maximum();
        countText = count->text().trimmed();
        // "Last", then "prior" leaves the spin box at pages - 1. A second "last" puts it back at
        // pages.
        dialog.findChild<QAction *>(u"previewLastPage"_qs)->trigger();
        dialog.findChild<QAction *>(u"previewPriorPage"_qs)->trigger();
        afterPrior = page->value();
        dialog.findChild<QAction *>(u"previewLastPage"_qs)->trigger();
        afterLast = page->value();
        zoomBefore = zoom->text();
        dialog.findChild<QAction *>(u"previewZoomIn"_qs)->trigger();
        zoomAfter = zoom->text();
        const QImage shot = dialog.findChild<QWidget *>(u"previewPageView"_qs)->grab().toImage();
        // Counts dark pixels, those with grey below 60, in the page view. More than 200 shows that
        // the page was actually drawn, not left blank.
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x)
                inkedPixels += qGray(shot.pixel(x, y)) < 60 ? 1 : 0;
        }
        dialog.reject();
    });
    gridReport.preview(nullptr);

    QCOMPARE(objectName, u"reportPreview"_qs);
    const int pages = gridReport.pageCount();
    QVERIFY2(pages > 1000, qPrintable(QString::number(pages)));
    QCOMPARE(offered, pages);
    QCOMPARE(countText, QStringLiteral("/ %1").arg(pages));
    QCOMPARE(afterPrior, pages - 1);
    QCOMPARE(afterLast, pages);
    QVERIFY2(zoomBefore != zoomAfter, qPrintable(zoomBefore));
    QVERIFY2(inkedPixels > 200, qPrintable(QString::number(inkedPixels)));
}

void TestGridReport::printFromThePreviewWritesTheChosenPages()
{
    showRows(300);
    GridReport gridReport = makeReport();
    gridReport.setGrid(*m_grid);

    const DialogSeamTesting::Scope seam;
    const QString path = m_folder.filePath(u"printed.pdf"_qs);
    // Answers are consumed in order. The first presses print in the preview, which opens the print
    // dialog; the second answers that dialog.
    DialogSeamTesting::queueExec(
        [](QDialog &dialog) { dialog.findChild<QAction *>(u"previewPrint"_qs)->trigger(); });
    DialogSeamTesting::queueExec([&](QDialog &dialog) {
        auto *print = qobject_cast<QPrintDialog *>(&dialog);
        if (!print)
            return;
        // Accepting applies the dialog's own printer choice; the PDF file is chosen after.
        dialog.accept();
        // The settings applied after accept are the ones the print run uses: a PDF of report pages
        // 2 and 3 only.
        print->printer()->setOutputFormat(QPrinter::PdfFormat);
        print->printer()->setOutputFileName(path);
        print->printer()->setPrintRange(QPrinter::PageRange);
        print->printer()->setFromTo(2, 3);
    });
    gridReport.preview(nullptr);
    QStringList shown;
    for (const auto &dialog : DialogSeamTesting::shown())
        shown << dialog.objectName;
    QCOMPARE(shown, QStringList({ u"reportPreview"_qs, u"printDialog"_qs }));
    // Zero pending answers proves that both queued answers were used, so both dialogs really
    // opened.
    QCOMPARE(DialogSeamTesting::pendingAnswers(), 0);
    QCOMPARE(pdfPages(path), 2);
    const QString text = pdfText(path);
    QVERIFY(hasFooter(text, 2, gridReport.pageCount()));
    QVERIFY(hasFooter(text, 3, gridReport.pageCount()));
    QVERIFY(!text.contains(numbered("name", 1)));
    QVERIFY(text.contains(u"Amount"_qs));
}

void TestGridReport::previewExportsWriteFilesThatOpen_data()
{
    addPreviewExportRows();
}

void TestGridReport::previewExportsWriteFilesThatOpen()
{
    QFETCH(QString, item);
    QFETCH(QString, suffix);
    showRows(120);
    GridReport gridReport = makeReport();
    gridReport.setGrid(*m_grid);

    const DialogSeamTesting::Scope seam;
    const QString path = m_folder.filePath(u"rows."_qs + suffix);
    // The preview opens first; the export then asks for a file name, which the test expects as the
    // second dialog, a save-file one.
    exportFromPreview(item, path, [&] { gridReport.preview(nullptr); });
    const auto shown = DialogSeamTesting::shown();
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown[1].kind, DialogSeamTesting::Kind::SaveFile);
    QCOMPARE(DialogSeamTesting::pendingAnswers(), 0);

    const int pages = gridReport.pageCount();
    QVERIFY(pages > 1);
    const QString text = exportedText(item, path, pages);
    // A picture export has no text to look for beyond what exportedText checked.
    if (item == u"previewExportPicture")
        return;
    // Every row and every page, with the titles and the template's header and footer.
    for (const QString &expected :
        { u"Amount"_qs, u"Description"_qs, u"Sales ::: shop@localhost"_qs, numbered("name", 1),
            numbered("name", 120), numbered("desc", 77) })
        QVERIFY2(text.contains(expected), qPrintable(expected));
    QVERIFY(hasFooter(text, pages, pages));
    QVERIFY(!text.contains(numbered("secret", 1)));
    // The plain-text export separates pages with form feeds, so n pages give n - 1 of them.
    if (item == u"previewExportText")
        QCOMPARE(text.count(u'\f'), pages - 1);
}

QTEST_MAIN(TestGridReport)
#include "tst_grid_report.moc"
