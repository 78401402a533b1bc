/*
 * Checks the SQL editor built on QScintilla with data-driven Qt Test slots: each _data slot fills
 * a table of rows, and its paired slot fetches and runs one row at a time. The cases cover the
 * dialect an engine family name picks, the styles the lexer gives words, highlighter settings
 * shared by two editors, line splitting, rectangular selections, and how text with very long lines
 * is loaded, painted and paged. dumpLines builds dump-like text for the long-line cases. styleAt
 * reads the style at a word after styling the whole document. The paging test compares an editor
 * that gets real key presses with one driven by Scintilla's own page commands.
 */
#include "platform/editor/SqlEditor.h"
#include "platform/editor/SqlHighlighter.h"

#include <QtTest>

// Registers TextPoint with the meta-type system so it can be a QTest column type and be read back
// with QFETCH.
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
    void longLinesGetTheirScrollRangeBeforeTheFirstPaint_data();
    void longLinesGetTheirScrollRangeBeforeTheFirstPaint();
    void longLinesArePaintedAFewAtATurnOfTheEventLoop_data();
    void longLinesArePaintedAFewAtATurnOfTheEventLoop();
    void pageKeysOverLongLinesMoveInSteps_data();
    void pageKeysOverLongLinesMoveInSteps();

private:
    // Gives the Scintilla style at the first byte of the word's first match in the editor text.
    static int styleAt(SqlEditor &editor, const QString &word);
    // Each line holds at least bytesEach - 1 characters of row tuples, plus the ";\n" ending.
    static QString dumpLines(int count, int bytesEach);
};

// Lines as a dump writes them: one INSERT of many rows each.
QString TestSqlEditor::dumpLines(int count, int bytesEach)
{
    QString text;
    // row is kept across lines, so the row numbers keep rising through the whole text instead of
    // restarting on each line.
    for (int line = 0, row = 0; line < count; ++line) {
        QString insert = QStringLiteral("INSERT INTO `t` VALUES ");
        // Appends whole tuples until the line reaches bytesEach. The 23-character header plus the
        // first tuple, "(1,'row 1',1.25),", gives 40 characters, so each line can overshoot
        // bytesEach by at most one tuple.
        while (insert.size() < bytesEach)
            insert += QStringLiteral("(%1,'row %1',%1.25),").arg(++row);
        // Drops the comma left after the last tuple.
        insert.chop(1);
        text += insert + QStringLiteral(";\n");
    }
    return text;
}

int TestSqlEditor::styleAt(SqlEditor &editor, const QString &word)
{
    // Searches the UTF-8 bytes because Scintilla positions are byte offsets, not QString character
    // indexes.
    const QByteArray utf8 = editor.text().toUtf8();
    const int at = utf8.indexOf(word.toUtf8());
    // Styles the whole document first, so the style can be read from an editor that has never been
    // painted.
    editor.SendScintilla(QsciScintilla::SCI_COLOURISE, 0, -1);
    return int(editor.SendScintilla(QsciScintilla::SCI_GETSTYLEAT, at));
}

// Only the three named families get their own dialect; an unrecognised name ("oracle") and the
// empty string both fall back to Standard.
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

// Every row runs against the table names "Customers" and "orders", which the test slot sets.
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
    // AUTO_INCREMENT is expected to be a keyword only under MySql; under PostgreSql it must stay
    // an identifier.
    QTest::newRow("another dialect's keyword is a plain word")
        << SqlDialect::PostgreSql << "x AUTO_INCREMENT"
        << "AUTO_INCREMENT" << int(QsciLexerSQL::Identifier);
    // "CUSTOMERS" matches the listed "Customers" only because table names compare without regard
    // to case.
    QTest::newRow("table name, other case") << SqlDialect::MySql << "select * from CUSTOMERS"
                                            << "CUSTOMERS" << int(SqlLexer::TableNameStyle);
    QTest::newRow("not a table") << SqlDialect::MySql << "select * from suppliers"
                                 << "suppliers" << int(QsciLexerSQL::Identifier);
    // styleAt finds the first "from", which here lies inside the quotes, so the string style is
    // expected.
    QTest::newRow("keyword inside a string") << SqlDialect::MySql << "select 'from'"
                                             << "from" << int(QsciLexerSQL::SingleQuotedString);
    QTest::newRow("backquoted name") << SqlDialect::MySql << "select `it's` from t"
                                     << "`it's`" << int(QsciLexerSQL::QuotedIdentifier);
    // The apostrophe inside the backquotes must not open a string; if it did, the following "from"
    // would be styled as a string.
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

    // settings is declared before editor, so it outlives the editor that holds a pointer to it.
    SqlHighlighter settings;
    settings.setDialect(dialect);
    settings.setTableNames({ QStringLiteral("Customers"), QStringLiteral("orders") });
    SqlEditor editor;
    editor.setHighlighter(&settings);
    editor.setText(text);
    QCOMPARE(styleAt(editor, word), style);
}

// Turning the settings off stops list changes from restyling the editors. Turning them back on
// brings the current list to every editor attached, including one not touched in between.
void TestSqlEditor::switchedOffSettingsReachTheEditorsWhenSwitchedOn()
{
    SqlHighlighter settings;
    SqlEditor first;
    SqlEditor second;
    first.setHighlighter(&settings);
    second.setHighlighter(&settings);
    first.setText(QStringLiteral("select * from invoices"));
    second.setText(QStringLiteral("select * from invoices"));
    // No table names are set yet, so "invoices" starts as a plain identifier.
    QCOMPARE(styleAt(first, QStringLiteral("invoices")), int(QsciLexerSQL::Identifier));

    settings.setEnabled(false);
    settings.setTableNames({ QStringLiteral("invoices") });
    // With the settings off, the new table list leaves the existing styles as they were.
    QCOMPARE(styleAt(first, QStringLiteral("invoices")), int(QsciLexerSQL::Identifier));
    settings.setEnabled(true);
    QCOMPARE(styleAt(first, QStringLiteral("invoices")), int(SqlLexer::TableNameStyle));
    // second was never queried while the settings were off, yet it gets the table style too.
    QCOMPARE(styleAt(second, QStringLiteral("invoices")), int(SqlLexer::TableNameStyle));
    // Each editor has its own lexer: one editor's lexer going does not touch the other.
    QVERIFY(first.sqlLexer() != second.sqlLexer());
}

// CR LF, a lone LF and a lone CR each end a line. A final break adds no empty last line, and empty
// text gives no lines at all.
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
    // Both rows use the same two corners, (0,1) and (2,3). The caret sits on one corner, and the
    // anchor is expected on the other.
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

void TestSqlEditor::longLinesGetTheirScrollRangeBeforeTheFirstPaint_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("bytesEach");
    QTest::addColumn<bool>("byLoader");
    // 120-byte lines stay under the 64 KiB threshold checked below; 100 KiB lines are over it. The
    // loader row feeds the same text in UTF-8 through beginLoad, appendLoaded and endLoad.
    QTest::newRow("short lines") << 200 << 120 << false;
    QTest::newRow("long lines") << 3 << 100 * 1024 << false;
    QTest::newRow("long lines through the loader") << 3 << 100 * 1024 << true;
}

void TestSqlEditor::longLinesGetTheirScrollRangeBeforeTheFirstPaint()
{
    QFETCH(int, lines);
    QFETCH(int, bytesEach);
    QFETCH(bool, byLoader);
    SqlEditor editor;
    editor.useScriptSettings();
    // The width before loading is kept so that the short-lines case can show that loading left it
    // alone.
    const long before = editor.SendScintilla(QsciScintilla::SCI_GETSCROLLWIDTH);
    const QString text = dumpLines(lines, bytesEach);
    if (byLoader) {
        // The size given is in UTF-16 units, while the bytes appended are UTF-8. The two match
        // here because the dump text is ASCII.
        editor.beginLoad(text.size());
        editor.appendLoaded(text.toUtf8());
        editor.endLoad();
    } else {
        editor.loadText(text);
    }

    const long scrollWidth = editor.SendScintilla(QsciScintilla::SCI_GETSCROLLWIDTH);
    if (bytesEach < 64 * 1024) {
        // The control finds the range as it paints, as it always did.
        QCOMPARE(scrollWidth, before);
        return;
    }
    // Wide enough for every line, so that painting them widens nothing.
    for (const QString &line : SqlEditor::linesOf(text)) {
        const QByteArray utf8 = line.toUtf8();
        // SCI_TEXTWIDTH measures the pixel width of the line's UTF-8 text in the default style.
        QVERIFY(scrollWidth >= editor.SendScintilla(QsciScintilla::SCI_TEXTWIDTH,
                    static_cast<unsigned long>(QsciScintilla::STYLE_DEFAULT), utf8.constData()));
    }
}

void TestSqlEditor::longLinesArePaintedAFewAtATurnOfTheEventLoop_data()
{
    QTest::addColumn<bool>("highlighted");
    QTest::newRow("highlighted") << true;
    QTest::newRow("plain") << false;
}

void TestSqlEditor::longLinesArePaintedAFewAtATurnOfTheEventLoop()
{
    QFETCH(bool, highlighted);
    // Notes the turn of the event loop at which each paint of the text area came.
    struct PaintWatch : QObject
    {
        // turn is advanced by a zero-interval timer, so it counts passes of the event loop. turns
        // and tops are parallel lists, one entry per paint.
        int turn = 0;
        QList<int> turns;
        QList<int> tops;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint) {
                turns << turn;
                tops << static_cast<QPaintEvent *>(event)->rect().top();
            }
            // Returning false lets every paint through to the viewport; the filter only records.
            return false;
        }
    } watch;
    SqlHighlighter settings;
    SqlEditor editor;
    editor.useScriptSettings();
    editor.setHighlighter(highlighted ? &settings : nullptr);
    constexpr int lines = 6;
    // Six lines of at least 80 KiB each.
    editor.loadText(dumpLines(lines, 80 * 1024));
    // The caret period is read before showing the editor, so it can be compared once painting is
    // over.
    const long blink = editor.SendScintilla(QsciScintilla::SCI_GETCARETPERIOD);
    QTimer turns;
    connect(&turns, &QTimer::timeout, &watch, [&watch] { ++watch.turn; });
    turns.start(0);
    // The filter is installed before show(), so the first paint is recorded too.
    editor.viewport()->installEventFilter(&watch);
    editor.resize(600, 400);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));

    const int lineHeight = int(editor.SendScintilla(QsciScintilla::SCI_TEXTHEIGHT, 0UL));
    QTRY_VERIFY_WITH_TIMEOUT(watch.tops.contains((lines - 1) * lineHeight), 120000);
    // Each line came at a paint of its own, at a turn of the event loop of its own, top down.
    int lastTurn = -1;
    for (int line = 0; line < lines; ++line) {
        // Takes the first paint that starts exactly at this line's top, so a paint covering
        // several lines from an earlier top does not count for it.
        const int at = int(watch.tops.indexOf(line * lineHeight));
        QVERIFY2(
            at >= 0, qPrintable(QStringLiteral("line %1 was not painted by itself").arg(line)));
        // Turns must rise strictly, so no two lines were painted in the same pass of the event
        // loop.
        QVERIFY(watch.turns.at(at) > lastTurn);
        lastTurn = watch.turns.at(at);
    }
    // The caret, still meanwhile, blinks again once the area is painted whole.
    QTRY_COMPARE(editor.SendScintilla(QsciScintilla::SCI_GETCARETPERIOD), blink);
    // And what shows is highlighted.
    if (highlighted) {
        // The style end reaching the start of the last line shows that the styler went through
        // every painted line.
        QVERIFY(editor.SendScintilla(QsciScintilla::SCI_GETENDSTYLED)
            >= editor.SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, lines - 1UL));
    }
}

// The page length is measured at run time, so the target line of each row depends on the window
// height.
void TestSqlEditor::pageKeysOverLongLinesMoveInSteps_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<int>("presses");
    QTest::addColumn<int>("caretLine");
    QTest::addColumn<int>("caretColumn");
    QTest::addColumn<bool>("shortTarget"); // the line a page from the caret is short
    QTest::addColumn<bool>("highlighted");
    QTest::newRow("down") << int(Qt::Key_PageDown) << false << 1 << 0 << 5 << false << false;
    QTest::newRow("down, highlighted")
        << int(Qt::Key_PageDown) << false << 1 << 0 << 5 << false << true;
    QTest::newRow("down twice at once")
        << int(Qt::Key_PageDown) << false << 2 << 1 << 30 << false << true;
    QTest::newRow("down, selecting")
        << int(Qt::Key_PageDown) << true << 1 << 2 << 40 << false << false;
    QTest::newRow("up") << int(Qt::Key_PageUp) << false << 1 << 25 << 7 << false << true;
    QTest::newRow("up past the first line")
        << int(Qt::Key_PageUp) << false << 1 << 3 << 9 << false << false;
    QTest::newRow("down past the last line")
        << int(Qt::Key_PageDown) << false << 1 << 27 << 3 << false << false;
    // The caret goes into the space past the short line's end, where a script's caret may.
    QTest::newRow("onto a short line")
        << int(Qt::Key_PageDown) << false << 1 << 6 << 60 << true << false;
}

// Page Up and Page Down over lines of a dump's rows leave the key press at once, before the
// caret moves, and the view and the caret then come at later turns of the event loop to where
// the control's own page move puts them.
void TestSqlEditor::pageKeysOverLongLinesMoveInSteps()
{
    QFETCH(int, key);
    QFETCH(bool, shift);
    QFETCH(int, presses);
    QFETCH(int, caretLine);
    QFETCH(int, caretColumn);
    QFETCH(bool, shortTarget);
    QFETCH(bool, highlighted);

    // The control's own page move, for what ours must come to.
    SqlHighlighter settings;
    // stepped gets real key presses; control gets the matching Scintilla commands directly, and
    // its result is the expected one.
    SqlEditor stepped;
    SqlEditor control;
    // Thirty lines of at least 70 KiB each, kept as a list so that one line can be replaced later.
    QStringList lines = SqlEditor::linesOf(dumpLines(30, 70 * 1024));
    for (SqlEditor *editor : { &stepped, &control }) {
        editor->useScriptSettings();
        editor->setHighlighter(highlighted ? &settings : nullptr);
        editor->loadText(lines.join(QStringLiteral("\n")));
        editor->resize(600, 200);
        editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor));
    }
    // With the horizontal scroll bar the long lines bring in its place.
    QTest::qWait(100);
    const int page = int(stepped.SendScintilla(QsciScintilla::SCI_LINESONSCREEN)) - 1;
    QVERIFY(page > 2);
    // Makes the line a page below the caret 7 characters long, so that column 60 lies past its
    // end.
    if (shortTarget)
        lines[caretLine + page] = QStringLiteral("COMMIT;");
    for (SqlEditor *editor : { &stepped, &control }) {
        // Both editors are reloaded, so they start from the same text even when a line was
        // replaced.
        editor->loadText(lines.join(QStringLiteral("\n")));
        editor->setCursorPosition(caretLine, caretColumn);
        // Makes the caret's current column the one that vertical moves try to keep.
        editor->SendScintilla(QsciScintilla::SCI_CHOOSECARETX);
        // Both views start scrolled to two lines above the caret, or to the top.
        editor->SendScintilla(QsciScintilla::SCI_SETFIRSTVISIBLELINE, qMax(0, caretLine - 2));
    }
    QCoreApplication::processEvents();
    const unsigned int command = key == Qt::Key_PageDown
        ? (shift ? QsciScintilla::SCI_PAGEDOWNEXTEND : QsciScintilla::SCI_PAGEDOWN)
        : (shift ? QsciScintilla::SCI_PAGEUPEXTEND : QsciScintilla::SCI_PAGEUP);
    // Caret position before the presses, used to check that the key presses left it untouched at
    // first.
    const long caret = stepped.SendScintilla(QsciScintilla::SCI_GETCURRENTPOS);
    // Each press is sent to both editors in turn, so the "twice" row gives control two page moves
    // and stepped two key clicks.
    for (int press = 0; press < presses; ++press) {
        control.SendScintilla(command);
        QTest::keyClick(&stepped, Qt::Key(key), shift ? Qt::ShiftModifier : Qt::NoModifier);
    }

    QCOMPARE(stepped.SendScintilla(QsciScintilla::SCI_GETCURRENTPOS), caret);
    // Compares the first visible line, the caret, the anchor, and the virtual space of the main
    // selection's caret and anchor.
    const auto state = [](SqlEditor &editor) {
        return QList<long> { long(editor.SendScintilla(QsciScintilla::SCI_GETFIRSTVISIBLELINE)),
            long(editor.SendScintilla(QsciScintilla::SCI_GETCURRENTPOS)),
            long(editor.SendScintilla(QsciScintilla::SCI_GETANCHOR)),
            long(editor.SendScintilla(QsciScintilla::SCI_GETSELECTIONNCARETVIRTUALSPACE, 0UL)),
            long(editor.SendScintilla(QsciScintilla::SCI_GETSELECTIONNANCHORVIRTUALSPACE, 0UL)) };
    };
    // Polls the event loop until stepped catches up with control, or until the default timeout
    // runs out.
    QTRY_COMPARE(state(stepped), state(control));
    if (shortTarget)
        QVERIFY(state(control).at(3) > 0);
}

QTEST_MAIN(TestSqlEditor)
#include "tst_sqleditor.moc"
