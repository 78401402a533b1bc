#include "platform/editor/SqlEditor.h"
#include "platform/editor/SqlHighlighter.h"

#include <QtTest>

Q_DECLARE_METATYPE(TextPoint)

class TestSqlEditor : public QObject
{
    Q_OBJECT

private slots:
    void dialectFollowsTheEngineFamily_data();
    void dialectFollowsTheEngineFamily();
    void wordsAreStyledWithoutRegardToCase_data();
    void wordsAreStyledWithoutRegardToCase();
    void switchedOffSettingsReachTheEditorsWhenSwitchedOn();
    void textLinesSplitEveryKindOfBreak_data();
    void textLinesSplitEveryKindOfBreak();
    void columnSelectionIsSetAsARectangle_data();
    void columnSelectionIsSetAsARectangle();

private:
    static int styleAt(SqlEditor &editor, const QString &word);
};

int TestSqlEditor::styleAt(SqlEditor &editor, const QString &word)
{
    const QByteArray utf8 = editor.text().toUtf8();
    const int at = utf8.indexOf(word.toUtf8());
    editor.SendScintilla(QsciScintilla::SCI_COLOURISE, 0, -1);
    return int(editor.SendScintilla(QsciScintilla::SCI_GETSTYLEAT, at));
}

void TestSqlEditor::dialectFollowsTheEngineFamily_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<SqlDialect>("dialect");
    QTest::newRow("mysql") << "mysql" << SqlDialect::MySql;
    QTest::newRow("postgresql") << "postgresql" << SqlDialect::PostgreSql;
    QTest::newRow("firebird") << "firebird" << SqlDialect::InterBase6;
    QTest::newRow("sqlite") << "sqlite" << SqlDialect::Standard;
    QTest::newRow("unknown") << "oracle" << SqlDialect::Standard;
    QTest::newRow("empty") << "" << SqlDialect::Standard;
}

void TestSqlEditor::dialectFollowsTheEngineFamily()
{
    QFETCH(QString, family);
    QFETCH(SqlDialect, dialect);
    QCOMPARE(dialectForEngine(family), dialect);
}

void TestSqlEditor::wordsAreStyledWithoutRegardToCase_data()
{
    QTest::addColumn<SqlDialect>("dialect");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("style");

    QTest::newRow("keyword, upper case") << SqlDialect::MySql << "SELECT 1"
                                         << "SELECT" << int(QsciLexerSQL::Keyword);
    QTest::newRow("keyword, mixed case") << SqlDialect::MySql << "sElEcT 1"
                                         << "sElEcT" << int(QsciLexerSQL::Keyword);
    QTest::newRow("dialect keyword") << SqlDialect::MySql << "SHOW TABLES"
                                     << "TABLES" << int(QsciLexerSQL::Keyword);
    QTest::newRow("another dialect's keyword is a plain word")
        << SqlDialect::PostgreSql << "x AUTO_INCREMENT"
        << "AUTO_INCREMENT" << int(QsciLexerSQL::Identifier);
    QTest::newRow("table name, other case") << SqlDialect::MySql << "select * from CUSTOMERS"
                                            << "CUSTOMERS" << int(SqlLexer::TableNameStyle);
    QTest::newRow("not a table") << SqlDialect::MySql << "select * from suppliers"
                                 << "suppliers" << int(QsciLexerSQL::Identifier);
    QTest::newRow("keyword inside a string") << SqlDialect::MySql << "select 'from'"
                                             << "from" << int(QsciLexerSQL::SingleQuotedString);
    QTest::newRow("backquoted name") << SqlDialect::MySql << "select `it's` from t"
                                     << "`it's`" << int(QsciLexerSQL::QuotedIdentifier);
    QTest::newRow("keyword after a quote inside a backquoted name")
        << SqlDialect::MySql << "select `it's` from t"
        << "from" << int(QsciLexerSQL::Keyword);
}

void TestSqlEditor::wordsAreStyledWithoutRegardToCase()
{
    QFETCH(SqlDialect, dialect);
    QFETCH(QString, text);
    QFETCH(QString, word);
    QFETCH(int, style);

    SqlHighlighter settings;
    settings.setDialect(dialect);
    settings.setTableNames({ QStringLiteral("Customers"), QStringLiteral("orders") });
    SqlEditor editor;
    editor.setHighlighter(&settings);
    editor.setText(text);
    QCOMPARE(styleAt(editor, word), style);
}

void TestSqlEditor::switchedOffSettingsReachTheEditorsWhenSwitchedOn()
{
    SqlHighlighter settings;
    SqlEditor first;
    SqlEditor second;
    first.setHighlighter(&settings);
    second.setHighlighter(&settings);
    first.setText(QStringLiteral("select * from invoices"));
    second.setText(QStringLiteral("select * from invoices"));
    QCOMPARE(styleAt(first, QStringLiteral("invoices")), int(QsciLexerSQL::Identifier));

    settings.setEnabled(false);
    settings.setTableNames({ QStringLiteral("invoices") });
    QCOMPARE(styleAt(first, QStringLiteral("invoices")), int(QsciLexerSQL::Identifier));
    settings.setEnabled(true);
    QCOMPARE(styleAt(first, QStringLiteral("invoices")), int(SqlLexer::TableNameStyle));
    QCOMPARE(styleAt(second, QStringLiteral("invoices")), int(SqlLexer::TableNameStyle));
    // Each editor has its own lexer: one editor's lexer going does not touch the other.
    QVERIFY(first.sqlLexer() != second.sqlLexer());
}

void TestSqlEditor::textLinesSplitEveryKindOfBreak_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("empty") << "" << QStringList {};
    QTest::newRow("one line") << "select 1" << QStringList { "select 1" };
    QTest::newRow("CR LF, final break") << "a\r\nb\r\n" << QStringList { "a", "b" };
    QTest::newRow("LF and CR mixed") << "a\nb\rc" << QStringList { "a", "b", "c" };
    QTest::newRow("blank line kept") << "a\r\n\r\nb" << QStringList { "a", "", "b" };
}

void TestSqlEditor::textLinesSplitEveryKindOfBreak()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    SqlEditor editor;
    editor.setText(text);
    QCOMPARE(editor.textLines(), lines);
}

void TestSqlEditor::columnSelectionIsSetAsARectangle_data()
{
    QTest::addColumn<TextPoint>("caret");
    QTest::addColumn<TextPoint>("anchor");
    QTest::newRow("caret at the end") << TextPoint { 2, 3 } << TextPoint { 0, 1 };
    QTest::newRow("caret at the begin") << TextPoint { 0, 1 } << TextPoint { 2, 3 };
}

void TestSqlEditor::columnSelectionIsSetAsARectangle()
{
    QFETCH(TextPoint, caret);
    QFETCH(TextPoint, anchor);
    SqlEditor editor;
    editor.setText(QStringLiteral("abcd\nefgh\nijkl"));
    editor.setLineSelection({ caret, { 0, 1 }, { 2, 3 }, true, SelectionMode::Column });

    QCOMPARE(editor.SendScintilla(QsciScintilla::SCI_GETSELECTIONMODE),
        long(QsciScintilla::SC_SEL_RECTANGLE));
    QCOMPARE(editor.SendScintilla(QsciScintilla::SCI_GETRECTANGULARSELECTIONANCHOR),
        editor.positionFromLineIndex(anchor.line, anchor.column));
    QCOMPARE(editor.SendScintilla(QsciScintilla::SCI_GETRECTANGULARSELECTIONCARET),
        editor.positionFromLineIndex(caret.line, caret.column));
    QCOMPARE(editor.SendScintilla(QsciScintilla::SCI_GETSELECTIONS), 3L);
    const LineSelection read = editor.lineSelection();
    QCOMPARE(read.mode, SelectionMode::Column);
    QCOMPARE(read.caret, caret);
}

QTEST_MAIN(TestSqlEditor)
#include "tst_sqleditor.moc"
