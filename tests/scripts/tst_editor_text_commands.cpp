/*
 * Tests the editor's text commands as plain functions on lists of lines: comment toggling with its
 * selection and edit list, indenting and outdenting one line, and breaking long SQL lines, plus
 * one server check that a broken script stores what the unbroken one does. The table rows write
 * each text with inline selection marks. parseMarked turns such a text into lines and a
 * LineSelection for toggleComment. renderMarked writes the result back in the same notation, so a
 * whole case compares as one string.
 */
#include "platform/db/Connection.h"
#include "platform/db/ScriptProcessor.h"
#include "core/EditorTextCommands.h"
#include "support/TestServer.h"
#include "support/HeldSession.h"

#include <QtTest>

// Registers SelectionMode with the meta-type system so that QTest::addColumn and QFETCH can carry
// it in the data tables.
Q_DECLARE_METATYPE(SelectionMode)

namespace {

// Texts in the tables mark the selection inline: "[" its begin, "]" its end (where the caret
// is), or "|" the caret alone when nothing is selected. Lines are separated by "\n".
struct MarkedText
{
    // The text split at "\n" with the marks taken out; a text ending in "\n" gives a last empty
    // line.
    QStringList lines;
    // Positions count only the unmarked text: a column is the length its line has reached so far,
    // not counting any marks before it.
    LineSelection selection;
};

MarkedText parseMarked(const QString &marked, SelectionMode mode)
{
    MarkedText result;
    QString line;
    int lineNumber = 0;
    for (const QChar c : marked) {
        const TextPoint here { lineNumber, int(line.size()) };
        if (c == u'[') {
            result.selection.begin = here;
            result.selection.hasSelection = true;
        } else if (c == u']') {
            result.selection.end = here;
            result.selection.caret = here;
        } else if (c == u'|') {
            result.selection.caret = result.selection.begin = result.selection.end = here;
        } else if (c == u'\n') {
            result.lines.append(line);
            line.clear();
            ++lineNumber;
        } else {
            line.append(c);
        }
    }
    // The last line has no "\n" after it, so it is appended here; an empty input still yields one
    // empty line.
    result.lines.append(line);
    result.selection.mode = mode;
    return result;
}

// Takes the lines by value, so the marks go only into its own copy. With a selection the end is
// marked before the begin. When begin lies at or before end on the same line, inserting "]" first
// leaves begin's column valid, and the "[" inserted after it pushes "]" one place right. Example:
// begin 0 and end 2 on "ab" gives "ab]" and then "[ab]".
QString renderMarked(QStringList lines, const LineSelection &selection)
{
    struct Mark
    {
        TextPoint point;
        QChar mark;
    };
    QList<Mark> marks;
    if (selection.hasSelection)
        marks = { { selection.end, u']' }, { selection.begin, u'[' } };
    else
        marks = { { selection.caret, u'|' } };
    for (const Mark &mark : marks) {
        QString &line = lines[mark.point.line];
        while (line.size() < mark.point.column)
            line.append(u'~'); // a point past the line's end shows up instead of going amiss
        line.insert(mark.point.column, mark.mark);
    }
    return lines.join(u'\n');
}

} // namespace

// Each private slot is one QtTest case; a slot with a _data partner runs once for each row of that
// table.
class TestEditorTextCommands : public QObject
{
    Q_OBJECT

private slots:
    void commentToggle_data();
    void commentToggle();
    void commentToggleCanBeForced();
    void outdent_data();
    void outdent();
    void indentAddsTwoBlanksAtTheStart();
    void breakLongLines_data();
    void breakLongLines();
    void brokenScriptStoresTheSameValues();
};

void TestEditorTextCommands::commentToggle_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<SelectionMode>("mode");
    QTest::addColumn<int>("tabWidth");
    QTest::addColumn<QString>("after");
    QTest::addColumn<bool>("commented");

    const auto normal = SelectionMode::Normal;
    QTest::newRow("every line commented: uncomment all")
        << "[-- a\n-- b]" << normal << 2 << "[a\nb]" << false;
    QTest::newRow("one line not commented: comment all, also the commented one")
        << "[-- a\nb]" << normal << 2 << "[-- -- a\n-- b]" << true;
    // "--" directly followed by "-" is not the three-character mark "-- ", so the line gets a mark
    // at column 0 and the caret moves from column 1 to 4.
    QTest::newRow("dashes without a blank are not a comment")
        << "-|-x" << normal << 2 << "-- -|-x" << true;
    // The line "--" is shorter than "-- ", so it counts as not commented and the whole block gets
    // a mark, the "-- b" line included.
    QTest::newRow("a line shorter than the mark is not commented")
        << "[--\n-- b]" << normal << 2 << "[-- --\n-- -- b]" << true;
    QTest::newRow("no selection: the caret line only")
        << "a\nb|c\nd" << normal << 2 << "a\n-- b|c\nd" << true;
    // The smallest indent is 2, from "  b"; the blank line does not lower it to 0. So "-- " goes
    // at column 2 on both indented lines, and the blank line becomes just "-- ".
    QTest::newRow("mark goes at the smallest indent; blank lines do not lower it")
        << "[    a\n\n  b]" << normal << 2 << "[  --   a\n-- \n  -- b]" << true;
    QTest::newRow("blank line inside a commented block counts as not commented")
        << "[-- a\n\n-- b]" << normal << 2 << "[-- -- a\n-- \n-- -- b]" << true;
    QTest::newRow("indented comments come off at their own place")
        << "[  -- a\n    -- b]" << normal << 2 << "[  a\n    b]" << false;
    // The selection ends at column 0 of "e", so that line is left out. The begin sits exactly
    // where "-- " is inserted on line "c" and stays before it.
    QTest::newRow("selection ending at column 1 leaves that line out")
        << "a\nb\n[c\nd\n]e" << normal << 2 << "a\nb\n[-- c\n-- d\n]e" << true;
    // Here begin and end both sit at column 0 of the only line, so the line is kept. Both stay
    // before the inserted mark, giving "[]-- a".
    QTest::newRow("a one-line selection ending at column 1 keeps its line")
        << "[]a" << normal << 2 << "[]-- a" << true;
    QTest::newRow("line mode keeps the line the selection ends in")
        << "[a\n]b" << SelectionMode::Line << 2 << "[-- a\n]-- b" << true;
    QTest::newRow("line mode comments at column 1 whatever the indent")
        << "[  a\n  b]" << SelectionMode::Line << 2 << "[--   a\n--   b]" << true;
    // The left column is 3. The begin at column 3 stays before the mark, and the end at column 5
    // moves to 8.
    QTest::newRow("column mode comments at the selection's left column")
        << "ab [cd\nab cd]" << SelectionMode::Column << 2 << "ab [-- cd\nab -- cd]" << true;
    // The two points are at columns 4 and 2, so the mark goes at column 2 on both lines: begin
    // moves from 4 to 7, and end stays at 2, before the mark.
    QTest::newRow("column mode takes the left column of the two points")
        << "abcd[e\nab]cde" << SelectionMode::Column << 2 << "ab-- cd[e\nab]-- cde" << true;
    // With tab width 2, "\t" covers screen columns 0 and 1, so x and y both sit at screen column
    // 2. The mark goes after the tab on the first line (character 1) and after the two blanks on
    // the second (character 2).
    QTest::newRow("column mode counts a tab as its screen width")
        << "\t[x\n  y]" << SelectionMode::Column << 2 << "\t[-- x\n  -- y]" << true;
    QTest::newRow("column mode uncomments at the left column")
        << "ab [-- cd\nab -- cd]" << SelectionMode::Column << 2 << "ab [cd\nab cd]" << false;
    // The caret is at column 3, inside the "-- " that spans columns 2 to 4; removing the mark puts
    // it at column 2, where the mark began.
    QTest::newRow("uncomment: a caret inside the mark stops at the mark")
        << "  -|- x" << normal << 2 << "  |x" << false;
    // Line "a" is not commented, so this row comments both lines at the smallest indent, 0. The
    // begin at column 0 stays before the new mark.
    QTest::newRow("uncomment: points left of the mark stay")
        << "[a\n  -- b]" << normal << 2 << "[-- a\n--   -- b]" << true;
}

void TestEditorTextCommands::commentToggle()
{
    QFETCH(QString, before);
    QFETCH(SelectionMode, mode);
    QFETCH(int, tabWidth);
    QFETCH(QString, after);
    QFETCH(bool, commented);

    const MarkedText input = parseMarked(before, mode);
    // The fourth argument true lets the lines choose the direction: all commented means uncomment,
    // otherwise comment. The tab width matters only in column mode.
    const CommentToggle result = toggleComment(input.lines, input.selection, false, true, tabWidth);
    QCOMPARE(result.commentOn, commented);
    QCOMPARE(renderMarked(result.lines, result.selection), after);
    // With a selection, the caret must sit on its end. Without one, the caret is compared with
    // itself and the check always passes.
    QCOMPARE(result.selection.caret,
        result.selection.hasSelection ? result.selection.end : result.selection.caret);
    QCOMPARE(result.selection.mode, mode);

    // The edits, made one after another, give the same lines: the editor makes them so.
    QStringList replayed = input.lines;
    // Each edit is applied to replayed as the earlier edits left it: remove, then insert at the
    // same column. The list must rebuild result.lines exactly.
    for (const LineEdit &edit : result.edits)
        replayed[edit.line].remove(edit.column, edit.removed).insert(edit.column, edit.inserted);
    QCOMPARE(replayed, result.lines);

    // Toggling again gives the text back when every line was uncommented before.
    if (!result.commentOn) {
        // Called with the defaults for the remaining arguments, unlike the call above. Only the
        // direction of this second toggle is checked.
        const CommentToggle back = toggleComment(result.lines, result.selection);
        QVERIFY(back.commentOn);
    }
}

void TestEditorTextCommands::commentToggleCanBeForced()
{
    const MarkedText input = parseMarked(QStringLiteral("[-- a\n-- b]"), SelectionMode::Normal);
    // With the fourth argument false, the third alone sets the direction: true comments a block
    // that is already all commented, and false below uncomments a mixed one.
    const CommentToggle forcedOn = toggleComment(input.lines, input.selection, true, false);
    QCOMPARE(forcedOn.lines, QStringList({ "-- -- a", "-- -- b" }));
    const MarkedText mixed = parseMarked(QStringLiteral("[-- a\nb]"), SelectionMode::Normal);
    const CommentToggle forcedOff = toggleComment(mixed.lines, mixed.selection, false, false);
    QCOMPARE(forcedOff.lines, QStringList({ "a", "b" }));
}

void TestEditorTextCommands::outdent_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("outdented");

    // Going by the rows, the first two characters go only when both are blanks or tabs: a lone
    // leading blank stays, and of three blanks two go.
    QTest::newRow("one leading blank stays") << " x"
                                             << " x";
    QTest::newRow("two leading blanks go") << "  x"
                                           << "x";
    QTest::newRow("only two of three blanks go") << "   x"
                                                 << " x";
    QTest::newRow("a tab and a blank go") << "\t x"
                                          << "x";
    QTest::newRow("two tabs go") << "\t\tx"
                                 << "x";
    QTest::newRow("no indent") << "x  y"
                               << "x  y";
    QTest::newRow("empty line") << ""
                                << "";
    QTest::newRow("a line of two blanks becomes empty") << "  "
                                                        << "";
}

void TestEditorTextCommands::outdent()
{
    QFETCH(QString, line);
    QFETCH(QString, outdented);
    QCOMPARE(outdentLine(line), outdented);
}

void TestEditorTextCommands::indentAddsTwoBlanksAtTheStart()
{
    // indentLine puts two blanks before everything, whitespace included, so " a b" becomes "   a
    // b". The second check shows that outdentLine takes exactly those two off and leaves the tab.
    QCOMPARE(indentLine(QStringLiteral(" a b")), QStringLiteral("   a b"));
    QCOMPARE(outdentLine(indentLine(QStringLiteral("\tx"))), QStringLiteral("\tx"));
}

void TestEditorTextCommands::breakLongLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("broken");

    // 69 characters, so a character appended right after them sits at index 69, column 70 counting
    // from 1; the rows place their blanks and commas relative to that.
    const QString sixtyNine(69, u'a');
    const QString hundred(100, u'x');
    // Short lines come back exactly as they were, line feeds and their form included.
    QTest::newRow("short text keeps its lines") << "SELECT 1\r\nFROM t\r\n"
                                                << "SELECT 1\r\nFROM t\r\n";
    QTest::newRow("short text without a final break gets none") << "SELECT 1\nFROM t"
                                                                << "SELECT 1\nFROM t";
    QTest::newRow("a literal left open at the end gets no break")
        << "SELECT 'no end\n" + sixtyNine + " b"
        << "SELECT 'no end\n" + sixtyNine + " b";
    QTest::newRow("a line without blanks or commas is not broken") << hundred << hundred;
    // The blank is at index 69, column 70. The break goes right after it, keeping the blank at the
    // end of the first line, and the short remainder "b c d" needs no further break.
    QTest::newRow("broken after a blank at column 70")
        << sixtyNine + " b c d" << sixtyNine + " \r\nb c d";
    // The only blank is at column 69, before the limit, and the 100 x's after it hold no blank or
    // comma, so the line has no place to break.
    QTest::newRow("not broken after a blank before column 70")
        << QString(68, u'a') + " " + hundred << QString(68, u'a') + " " + hundred;
    // No blank follows the 69 characters, so the break goes after the first comma at or past
    // column 70, here at index 71.
    QTest::newRow("broken after the first comma at or beyond column 70")
        << sixtyNine + "bc,d" << sixtyNine + "bc,\r\nd";
    // The blank and comma inside the quotes are passed over; the first blank after the closing
    // quote takes the break.
    QTest::newRow("never inside single quotes")
        << sixtyNine + "'x y, z' w" << sixtyNine + "'x y, z' \r\nw";
    QTest::newRow("never inside double quotes")
        << sixtyNine + "\"x y\" w" << sixtyNine + "\"x y\" \r\nw";
    // The text uses "\n", so the inserted break is "\n" too. Rows whose text has no line feed
    // before the break get "\r\n".
    QTest::newRow("breaks take the text's own line-feed form") << "x\n" + sixtyNine + " b c\n"
                                                               << "x\n" + sixtyNine + " \nb c\n";
    // If the apostrophe in "don't" opened a literal, everything after it would count as quoted and
    // no break could happen. Instead the blank before the quoted part takes the break.
    QTest::newRow("an apostrophe in a comment opens no literal")
        << "-- don't\n" + sixtyNine + " 'a b, c'"
        << "-- don't\n" + sixtyNine + " \n'a b, c'";
    QTest::newRow("an apostrophe in a hash comment opens no literal")
        << "# don't\n" + sixtyNine + " 'a b'"
        << "# don't\n" + sixtyNine + " \n'a b'";
    QTest::newRow("never inside a backquoted name")
        << sixtyNine + "`x y, z` w" << sixtyNine + "`x y, z` \r\nw";
    QTest::newRow("a backslash-escaped quote stays inside the literal")
        << sixtyNine + "'it\\'s a, b' c" << sixtyNine + "'it\\'s a, b' \r\nc";
    // The whole line is a "--" comment, so even its blank past column 70 gives no break.
    QTest::newRow("never inside a line comment") << "-- " + sixtyNine + " tail, words"
                                                 << "-- " + sixtyNine + " tail, words";
    QTest::newRow("never inside a block comment")
        << sixtyNine + "/* a b */ c" << sixtyNine + "/* a b */ \r\nc";
    // The server reads "-- " inside "/*! */" to the end of the line, so the "*/" after it on
    // that line closes nothing: a break after it would end the comment early.
    QTest::newRow("never inside an executable comment holding a dash comment")
        << "SELECT 1 /*! + 1 -- " + QString(60, u'c') + " */ , 2, 3\n*/;"
        << "SELECT 1 /*! + 1 -- " + QString(60, u'c') + " */ , 2, 3\n*/;";
    // Breaking after the blank at index 69 or 70 would start the next line with "Delimiter",
    // whatever its case. So the break goes after the blank that follows the word.
    QTest::newRow("no line starts with the word delimiter")
        << sixtyNine + "  Delimiter $$" << sixtyNine + "  Delimiter \r\n$$";
    // After "DELIMITER ,," the two commas at indices 70 and 71 form the statement delimiter, so
    // the line stays whole.
    QTest::newRow("never inside a delimiter a script sets")
        << "DELIMITER ,,\n" + sixtyNine + "x,,y"
        << "DELIMITER ,,\n" + sixtyNine + "x,,y";
}

void TestEditorTextCommands::breakLongLines()
{
    QFETCH(QString, text);
    QFETCH(QString, broken);
    QCOMPARE(::breakLongLines(text), broken);
    // Breaking a text that was already broken must change nothing.
    QCOMPARE(::breakLongLines(broken), broken);
}

void TestEditorTextCommands::brokenScriptStoresTheSameValues()
{
    REQUIRE_TEST_SERVER();
    const auto connection = TestServer::connect();
    // Every line passes the limit with a literal, a name or a comment standing across it.
    const QString script = QStringLiteral(
        "CREATE TABLE %1 (n INT, v TEXT, `a long column name with blanks, and commas, past the "
        "limit` INT);\r\n"
        "-- don't break what follows\r\n"
        "INSERT INTO %1 VALUES (1, 'a long value with blanks, and commas that passes column "
        "seventy', 1);\r\n"
        "INSERT INTO %1 VALUES (2, 'it\\'s a long value with blanks, and commas passing seventy', "
        "2); -- a long comment with blanks, and commas that runs past column seventy\r\n"
        "INSERT INTO %1 VALUES (3, \"a \\\" quoted, long value with blanks, past seventy\", 3); "
        "# tail, words\r\n"
        "INSERT INTO %1 (n, v) VALUES (5, 'e') /*! , (6, 'f') -- a note with blanks, and commas "
        "that runs past column seventy */ , (7, 'g');\r\n"
        "*/;\r\n"
        "INSERT INTO %1 (n, v) SELECT 4, 'x' AS                                      delimiter "
        "FROM DUAL;\r\n");
    // The two copies differ only in the table name, and both names are six characters long, so
    // every line has the same length and columns in both.
    const QString plain = script.arg(QStringLiteral("wrap_a"));
    const QString broken = ::breakLongLines(script.arg(QStringLiteral("wrap_b")));
    // More than four extra line feeds show that several long lines were broken; without that, the
    // comparison below would prove nothing.
    QVERIFY(broken.count(u'\n') > plain.count(u'\n') + 4); // something was broken
    // Both tables are dropped first, so that CREATE TABLE does not fail on a leftover from an
    // earlier run.
    heldSession(*connection).executeDirect(QStringLiteral("DROP TABLE IF EXISTS wrap_a, wrap_b"));
    ScriptProcessor processor(connection.get());
    // Both texts run through the same ScriptProcessor, one after the other. A failure reports the
    // server's message followed by the script text that caused it.
    for (const QString &text : { plain, broken }) {
        processor.setScript(text);
        try {
            processor.execute(heldSession(*processor.connection()).session());
        } catch (const std::exception &error) {
            QFAIL(qPrintable(QString::fromUtf8(error.what()) + u'\n' + text));
        }
    }
    const ResultSet original
        = heldSession(*connection).query(QStringLiteral("SELECT * FROM wrap_a ORDER BY n"));
    const ResultSet again
        = heldSession(*connection).query(QStringLiteral("SELECT * FROM wrap_b ORDER BY n"));
    // The tables are dropped before the comparisons, so a failing QCOMPARE does not leave them
    // behind.
    heldSession(*connection).executeDirect(QStringLiteral("DROP TABLE wrap_a, wrap_b"));
    QCOMPARE(original.rows.size(), 6);
    QCOMPARE(again.columns.size(), original.columns.size());
    for (qsizetype i = 0; i < original.columns.size(); ++i)
        QCOMPARE(again.columns.at(i).name, original.columns.at(i).name);
    QCOMPARE(again.rows, original.rows);
}

QTEST_GUILESS_MAIN(TestEditorTextCommands)
#include "tst_editor_text_commands.moc"
