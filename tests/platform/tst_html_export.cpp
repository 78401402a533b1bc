/*
 * Tests HtmlExporter on SqlEditor contents. Each styled run must become a span whose class names a
 * CSS rule with the lexer's colour and weight. The document must be complete UTF-8 HTML with a
 * single pre block, no carriage returns, and text that reads back exactly. save must write the
 * same HTML as toHtml and throw std::runtime_error when the file cannot be written. textOf gives
 * what a browser would display, so exactness can be compared.
 */
#include "platform/editor/HtmlExporter.h"
#include "platform/editor/SqlEditor.h"
#include "platform/editor/SqlHighlighter.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <stdexcept>

class TestHtmlExport : public QObject
{
    Q_OBJECT

private slots:
    void runsCarryTheLexerStyle_data();
    void runsCarryTheLexerStyle();
    void documentIsCompleteAndKeepsTheTextExactly_data();
    void documentIsCompleteAndKeepsTheTextExactly();
    void savedFileIsUtf8AndUnwritableFileThrows();

private:
    static QString textOf(const QString &html);
};

// The text a browser shows: the body of <pre> without tags, entities decoded.
QString TestHtmlExport::textOf(const QString &html)
{
    // The +5 skips "<pre>". The first opening tag and the last closing tag bound the body.
    const qsizetype start = html.indexOf(QLatin1String("<pre>")) + 5;
    const qsizetype end = html.lastIndexOf(QLatin1String("</pre>"));
    QString body = html.mid(start, end - start);
    body.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    body.replace(QLatin1String("&lt;"), QLatin1String("<"));
    body.replace(QLatin1String("&gt;"), QLatin1String(">"));
    // &amp; is decoded last, so an escaped "&amp;lt;" yields "&lt;" rather than "<".
    body.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return body;
}

void TestHtmlExport::runsCarryTheLexerStyle_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("run"); // as written in the document, escaped
    QTest::addColumn<QString>("colour");
    QTest::addColumn<bool>("bold");
    QTest::newRow("keyword, bold") << "select 1"
                                   << "select"
                                   << "#0000a0" << true;
    QTest::newRow("table name") << "select * from customers"
                                << "customers"
                                << "#007070" << false;
    QTest::newRow("string with markup characters") << "select 'a<b & c>d'"
                                                   << "'a&lt;b &amp; c&gt;d'"
                                                   << "#a00000" << false;
    QTest::newRow("line comment") << "-- <note>\nselect 1"
                                  << "-- &lt;note&gt;\n"
                                  << "#008000" << false;
    QTest::newRow("number") << "select 42"
                            << "42"
                            << "#0000ff" << false;
}

void TestHtmlExport::runsCarryTheLexerStyle()
{
    QFETCH(QString, text);
    QFETCH(QString, run);
    QFETCH(QString, colour);
    QFETCH(bool, bold);

    SqlHighlighter settings;
    // Registering customers as a table name gives it the table-name style that the second row
    // expects.
    settings.setTableNames({ QStringLiteral("customers") });
    SqlEditor editor;
    editor.setHighlighter(&settings);
    // The keyword font is made bold in the lexer, so the export must carry font-weight: bold.
    QFont boldFont = editor.sqlLexer()->font(QsciLexerSQL::Keyword);
    boldFont.setBold(true);
    editor.sqlLexer()->setFont(boldFont, QsciLexerSQL::Keyword);
    editor.setText(text);
    const QString html = HtmlExporter(editor).toHtml();

    // The expected run is escaped to match literally. The captured class, such as s3, then leads
    // to its rule ".s3 { ... }".
    const QRegularExpression span(
        QStringLiteral("<span class=\"(s\\d+)\">%1</span>").arg(QRegularExpression::escape(run)));
    const QRegularExpressionMatch match = span.match(html);
    QVERIFY2(match.hasMatch(), qPrintable(html));
    const QRegularExpression rule(QStringLiteral("\\.%1 \\{ ([^}]*)\\}").arg(match.captured(1)));
    const QString declarations = rule.match(html).captured(1);
    QVERIFY2(
        declarations.contains(QStringLiteral("color: %1;").arg(colour)), qPrintable(declarations));
    QCOMPARE(declarations.contains(QLatin1String("font-weight: bold")), bold);
}

void TestHtmlExport::documentIsCompleteAndKeepsTheTextExactly_data()
{
    QTest::addColumn<bool>("highlighted");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("empty") << true << ""
                           << "";
    QTest::newRow("CR LF lines, indent kept") << true << "select\r\n  a,\r\n\tb"
                                              << "select\n  a,\n\tb";
    QTest::newRow("non-ASCII text") << true << "select 'café', `ü` -- 日本"
                                    << "select 'café', `ü` -- 日本";
    QTest::newRow("markup outside strings") << true << "select a<b, c>d, e&f"
                                            << "select a<b, c>d, e&f";
    // The unhighlighted text holds a literal "</pre>". The single-tag counts below prove that it
    // was escaped.
    QTest::newRow("no highlighting") << false << "x < y && </pre>\r\n"
                                     << "x < y && </pre>\n";
}

void TestHtmlExport::documentIsCompleteAndKeepsTheTextExactly()
{
    QFETCH(bool, highlighted);
    QFETCH(QString, text);
    QFETCH(QString, shown);

    SqlHighlighter settings;
    SqlEditor editor;
    if (highlighted)
        editor.setHighlighter(&settings);
    editor.setText(text);
    HtmlExporter exporter(editor);
    exporter.setTitle(QStringLiteral("a&b.sql"));
    const QString html = exporter.toHtml();

    QVERIFY(html.startsWith(QLatin1String("<!DOCTYPE html>\n<html>\n<head>\n")));
    QVERIFY(html.endsWith(QLatin1String("</html>\n")));
    QVERIFY(html.contains(QLatin1String("<meta charset=\"utf-8\">")));
    QVERIFY(html.contains(QLatin1String("<title>a&amp;b.sql</title>")));
    // The exported page sets no background.
    QVERIFY(!html.contains(QLatin1String("background")));
    QCOMPARE(html.count(QLatin1String("<pre>")), 1);
    QCOMPARE(html.count(QLatin1String("</pre>")), 1);
    // CR LF input must come out as plain LF line breaks.
    QVERIFY(!html.contains(u'\r'));
    QCOMPARE(textOf(html), shown);
}

void TestHtmlExport::savedFileIsUtf8AndUnwritableFileThrows()
{
    SqlHighlighter settings;
    SqlEditor editor;
    editor.setHighlighter(&settings);
    editor.setText(QStringLiteral("select 'ação'"));
    QTemporaryDir folder;
    const QString fileName = folder.filePath(QStringLiteral("script.html"));
    HtmlExporter(editor).save(fileName);
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString read = QString::fromUtf8(file.readAll());
    // The saved bytes, read as UTF-8, must equal toHtml, with the accented text intact.
    QCOMPARE(read, HtmlExporter(editor).toHtml());
    QVERIFY(read.contains(QStringLiteral("'ação'")));

    // The missing subfolder makes the target unwritable.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
        HtmlExporter(editor).save(folder.filePath(QStringLiteral("missing/script.html"))));
}

QTEST_MAIN(TestHtmlExport)
#include "tst_html_export.moc"
