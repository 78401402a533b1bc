/*
 * Data-driven checks of wrapText: a line breaks after a break character that lies beyond the
 * column but never inside a quoted run, added breaks are CR LF, text not already ending in a line
 * break gets a final CR LF, and line feeds already in the text are kept.
 */
#include "platform/LineWrap.h"

#include <QtTest>

class TstLineWrap : public QObject
{
    Q_OBJECT

private slots:
    void wrapText_data();
    void wrapText();
};

void TstLineWrap::wrapText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("breakChars");
    QTest::addColumn<QString>("quoteChars");
    QTest::addColumn<QString>("expected");

    const QString blankComma = QStringLiteral(" ,");
    const QString quotes = QStringLiteral("'\"");
    QTest::newRow("empty text stays empty") << "" << 5 << blankComma << quotes << "";
    QTest::newRow("short text gets its line end")
        << "abc" << 10 << blankComma << quotes << "abc\r\n";
    // Traced: the space at position 5 sits at column 5 and does not break, the one at position 10
    // does, and the new line's own space at 5 again does not.
    QTest::newRow("break only beyond the column")
        << "aaaa bbbb cccc dddd" << 5 << blankComma << quotes << "aaaa bbbb \r\ncccc dddd\r\n";
    QTest::newRow("comma at the column does not break, one past it does")
        << "abcd,efgh,ij" << 5 << QString(",") << quotes << "abcd,efgh,\r\nij\r\n";
    // With column 1 any break character after a line's first position breaks: the second line's
    // leading space stays, and the space after the closing double quote ends it.
    QTest::newRow("never inside single or double quotes")
        << "'a, b, c', \"d e\" f" << 1 << blankComma << quotes
        << "'a, b, c',\r\n \"d e\" \r\nf\r\n";
    QTest::newRow("a doubled quote stays inside the literal")
        << "'it''s, x', y" << 1 << QString(",") << quotes << "'it''s, x',\r\n y\r\n";
    QTest::newRow("other quote characters")
        << "`a,b`,`c`" << 1 << QString(",") << QStringLiteral("`") << "`a,b`,\r\n`c`\r\n";
    QTest::newRow("line break in the text ends the line once")
        << "aaaa,\r\nbb,cc" << 2 << QString(",") << quotes << "aaaa,\r\nbb,\r\ncc\r\n";
    QTest::newRow("line feed kept as it is") << "ab\ncd\n"
                                             << 10 << blankComma << quotes << "ab\ncd\n";
}

void TstLineWrap::wrapText()
{
    QFETCH(QString, text);
    QFETCH(int, column);
    QFETCH(QString, breakChars);
    QFETCH(QString, quoteChars);
    QFETCH(QString, expected);
    QCOMPARE(::wrapText(text, column, breakChars, quoteChars), expected);
}

QTEST_GUILESS_MAIN(TstLineWrap)
#include "tst_line_wrap.moc"
