/*
 * Exercises the SQL script splitter and processor: how script text is cut into statements, and
 * what each statement carries (start line, end kind, client command, refusal flags, parameters).
 * It also checks which bytes a statement becomes for the server, and how execution behaves against
 * a live server. The splitting tests feed each script both as a string and as UTF-8 through a
 * QBuffer in several chunk sizes, and expect the same result from every feed. Tests that run
 * statements call REQUIRE_TEST_SERVER and share one scratch table name, which cleanup drops after
 * each test function. Each _data slot fills rows that QtTest then runs through its test slot one
 * at a time.
 */
#include "support/TestServer.h"

#include "platform/db/Connection.h"
#include "platform/db/ScriptCharset.h"
#include "platform/db/ScriptProcessor.h"
#include "support/HeldSession.h"

#include <QBuffer>
#include <QScopeGuard>
#include <QTemporaryFile>
#include <QtTest>

// Registers the enum with Qt's meta-type system so that addColumn and QFETCH can carry
// ScriptSourceEncoding values in data rows.
Q_DECLARE_METATYPE(ScriptSourceEncoding)

namespace {

// Drains a splitter in script order. Each call to next refills the one ScriptStatement and returns
// true, and the loop appends it until next returns false. Unterminated rests and refused DELIMITER
// lines come back through next like any statement, so they land in the list too.
QList<ScriptStatement> splitAll(ScriptSplitter &splitter)
{
    QList<ScriptStatement> result;
    ScriptStatement statement;
    while (splitter.next(statement))
        result.append(statement);
    return result;
}

// The same script as text, and as UTF-8 through a device read in chunks so small that
// quotes, comments, CR LF pairs, delimiters and multi-byte characters are cut across reads.
struct Feed
{
    // Label put into every failing check, so a failure shows which read pattern broke.
    const char *name;
    qint64 chunk; // 0: the script as a string
};
// The 64 KiB feed is larger than any script in the splitting rows, so it reads each of them in a
// single read and stands as the device counterpart of the text feed.
const Feed feeds[] = { { "text", 0 }, { "chunks of 1", 1 }, { "chunks of 2", 2 },
    { "chunks of 7", 7 }, { "chunks of 64 KiB", 64 * 1024 } };

// Builds one splitter for a feed, with SET TERM or DELIMITER handling and the parameter check, and
// returns all its statements. bytes, buffer and splitter are locals declared in that order, so the
// splitter is destroyed before the buffer it reads, and the buffer before the bytes it wraps.
QList<ScriptStatement> splitFed(
    const QString &script, const Feed &feed, bool setTerm, bool paramCheck = false)
{
    QByteArray bytes = script.toUtf8();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // A zero chunk selects the string constructor; any other size reads the UTF-8 bytes from the
    // buffer.
    std::unique_ptr<ScriptSplitter> splitter = feed.chunk == 0
        ? std::make_unique<ScriptSplitter>(script)
        : std::make_unique<ScriptSplitter>(&buffer);
    splitter->setReadChunkSize(feed.chunk);
    splitter->setDelimiterType(
        setTerm ? ScriptDelimiterType::SetTerm : ScriptDelimiterType::Delimiter);
    splitter->setParamCheck(paramCheck);
    return splitAll(*splitter);
}

// One table name shared by every test that writes to the server, so cleanup can drop whatever a
// test left behind.
QString scratchTable()
{
    return QStringLiteral("script_processor_rows");
}

} // namespace

// Each private slot is a QtTest test function, run in declaration order. A slot named X_data fills
// the rows that X then runs once each, and cleanup runs after test functions.
class TestScriptProcessor : public QObject
{
    Q_OBJECT

private slots:
    void splitsScript_data();
    void splitsScript();
    void unterminatedRestFails_data();
    void unterminatedRestFails();
    void listsParametersOnlyWhenChecking();
    void longScriptFromDevice();
    void scriptInPlaceSplitsAsItsText();
    void scriptLinesReadBackWithCrLf();
    void wrappedTransactionScript();
    void scriptFromFile();
    void statementBytesFollowTheSourceAndTheSetInForce_data();
    void twoByteCharactersOfTheClientSetStayWhole_data();
    void twoByteCharactersOfTheClientSetStayWhole();
    void twoByteReadingFollowsTheSetTheScriptSets_data();
    void twoByteReadingFollowsTheSetTheScriptSets();
    void statementBytesFollowTheSourceAndTheSetInForce();

    // Each test function from here on begins with REQUIRE_TEST_SERVER and connects to the test
    // server.
    void executeStopsAtFirstFailure();
    void stringsCutAsTheServerReadsBackslashes_data();
    void stringsCutAsTheServerReadsBackslashes();
    void executeRefusesUnsendableStatement_data();
    void executeRefusesUnsendableStatement();
    void routineReachesServerWithCommentsAndLineBreaks();
    void clientCommandsCarriedOutOrRefused_data();
    void clientCommandsCarriedOutOrRefused();

    void cleanup();
};

// Rows pair a script with its expected statements, written in the labelled forms that splitsScript
// builds, and with each statement's start line. The start line is where the first kept character
// stands: blanks, comments and empty stretches before it are skipped, so the start line can be
// later than where its stretch of text began.
void TestScriptProcessor::splitsScript_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("setTerm");
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QList<int>>("lines");

    // The text after the last delimiter is still a complete statement; splitsScript checks that
    // none of these rows yields an unterminated one.
    QTest::newRow("last statement without delimiter")
        << "SELECT 1;\nSELECT 2" << false << QStringList { "SELECT 1", "SELECT 2" }
        << QList<int> { 1, 2 };
    QTest::newRow("empty statements skipped")
        << ";;SELECT 1;;  ;\n;SELECT 2;" << false << QStringList { "SELECT 1", "SELECT 2" }
        << QList<int> { 1, 2 };
    QTest::newRow("surrounding blanks trimmed, inner line breaks kept")
        << "  \n\tSELECT\n  1 \t\n;" << false << QStringList { "SELECT\n  1" } << QList<int> { 2 };
    // In 'a;\';b' the backslash escapes the quote, so ';b' stays in the string. In 'it''s;' the
    // doubled quote stays in, so neither inner semicolon splits.
    QTest::newRow("single quotes: delimiter, backslash escape, doubled quote")
        << "SELECT 'a;\\';b', 'it''s;';SELECT 2;" << false
        << QStringList { "SELECT 'a;\\';b', 'it''s;'", "SELECT 2" } << QList<int> { 1, 1 };
    QTest::newRow("double quotes: delimiter, backslash escape, doubled quote")
        << "SELECT \"x\\\";y\", \"a\"\";\";SELECT 2" << false
        << QStringList { "SELECT \"x\\\";y\", \"a\"\";\"", "SELECT 2" } << QList<int> { 1, 1 };
    // Here the backslash escapes a backslash, which leaves the following quote free to close the
    // string, so the next semicolon ends the statement.
    QTest::newRow("escaped backslash closes the quote")
        << "SELECT 'a\\\\';SELECT 2" << false << QStringList { "SELECT 'a\\\\'", "SELECT 2" }
        << QList<int> { 1, 1 };
    // Inside backticks only a doubled backtick keeps the name open, so `c\` closes at the backtick
    // right after the backslash.
    QTest::newRow("backticks: doubled, and a backslash is no escape")
        << "SELECT `a;``b`, `c\\`;SELECT 2" << false
        << QStringList { "SELECT `a;``b`, `c\\`", "SELECT 2" } << QList<int> { 1, 1 };
    QTest::newRow("dash comments between statements are not sent")
        << "-- first;\nSELECT 1;\n-- trailing ; text\n-- alone;\nSELECT 2;" << false
        << QStringList { "SELECT 1", "SELECT 2" } << QList<int> { 2, 5 };
    // Two dashes count as a comment when a line end, a tab or the end of the script follows them,
    // so the trailing '--' after SELECT 2 adds nothing.
    QTest::newRow("dashes before end of line, tab or end of script are a comment")
        << "--\nSELECT 1;\n--\tx;\nSELECT 2;--" << false << QStringList { "SELECT 1", "SELECT 2" }
        << QList<int> { 2, 4 };
    QTest::newRow("a comment after the delimiter on its line goes with the statement")
        << "SELECT 1; -- trailing ; text\nSELECT 2 ;\t# hash;\nSELECT 3;--\tx;\n"
           "SELECT 4; /* block */ SELECT 5;\nSELECT 6;--x\n;SELECT 7; --"
        << false
        << QStringList { "SELECT 1 -- trailing ; text", "SELECT 2 \t# hash;", "SELECT 3--\tx;",
               "SELECT 4", "SELECT 5", "SELECT 6", "--x", "SELECT 7" }
        << QList<int> { 1, 2, 3, 4, 4, 5, 5, 6 };
    // With a digit after the dashes they are arithmetic, so the text stays whole and the semicolon
    // after it splits.
    QTest::newRow("dashes without a blank are an expression")
        << "SELECT 1--1;SELECT 2" << false << QStringList { "SELECT 1--1", "SELECT 2" }
        << QList<int> { 1, 1 };
    QTest::newRow("hash comment inside a statement travels with it")
        << "# head;\nSELECT 1 # inside;\n;SELECT 2;" << false
        << QStringList { "SELECT 1 # inside;", "SELECT 2" } << QList<int> { 2, 3 };
    QTest::newRow("dash comment inside a statement travels with it")
        << "SELECT 1 -- a; b\n, 2;" << false << QStringList { "SELECT 1 -- a; b\n, 2" }
        << QList<int> { 1 };
    QTest::newRow("block comment inside a statement travels with it")
        << "SELECT /* a; b */ 1;" << false << QStringList { "SELECT /* a; b */ 1" }
        << QList<int> { 1 };
    QTest::newRow("comment-only stretches are not sent")
        << "/* one */\n/* two;\n three */ -- x\n# y\n;SELECT 1;/* tail */ -- end" << false
        << QStringList { "SELECT 1" } << QList<int> { 5 };
    QTest::newRow("executable comments are sent and hold the delimiter")
        << "/*!40101 SET @a = 1; */;\nSELECT /*M!100100 2; */ 1;" << false
        << QStringList { "/*!40101 SET @a = 1; */", "SELECT /*M!100100 2; */ 1" }
        << QList<int> { 1, 2 };
    QTest::newRow("dash and hash comments in an executable comment run to the line's end")
        << "SELECT 1 /*! + 1 -- c */ ; SELECT 2;\n*/;\nSELECT /*! 3 # x */ ;\n*/ ;\n"
           "SELECT /*!--x */ 4;"
        << false
        << QStringList { "SELECT 1 /*! + 1 -- c */ ; SELECT 2;\n*/", "SELECT /*! 3 # x */ ;\n*/",
               "SELECT /*!--x */ 4" }
        << QList<int> { 1, 3, 5 };
    QTest::newRow("executable comment honours quotes inside")
        << "/*!50003 SELECT '*/;' */;SELECT 2" << false
        << QStringList { "/*!50003 SELECT '*/;' */", "SELECT 2" } << QList<int> { 1, 1 };
    QTest::newRow("routine between DELIMITER lines keeps its comments")
        << "DELIMITER $$\n"
           "CREATE PROCEDURE p()\n"
           "BEGIN\n"
           "  -- count; then stop\n"
           "  SELECT 1; /* done; */\n"
           "END$$\n"
           "DELIMITER ;\n"
           "SELECT 2;"
        << false
        << QStringList { "CREATE PROCEDURE p()\nBEGIN\n  -- count; then stop\n"
                         "  SELECT 1; /* done; */\nEND",
               "SELECT 2" }
        << QList<int> { 2, 8 };
    // The keyword matches in any case and after leading blanks, a tab may stand before its
    // argument, and the argument can be any string such as ';;' or '//'.
    QTest::newRow("DELIMITER in any case, indented, any string")
        << "  delimiter ;;\nSELECT 1;;\nDeLiMiTeR //\nSELECT 2//\nDELIMITER\t;\nSELECT 3;" << false
        << QStringList { "SELECT 1", "SELECT 2", "SELECT 3" } << QList<int> { 2, 4, 6 };
    // The argument is the first blank-free word, so the delimiter becomes '$$;' and the comment
    // after it on that line is ignored; 'SELECT 1$$;SELECT 2$$;' then splits at each '$$;'.
    QTest::newRow("DELIMITER takes the first word as it stands")
        << "DELIMITER $$; -- note\nSELECT 1$$;SELECT 2$$;" << false
        << QStringList { "SELECT 1", "SELECT 2" } << QList<int> { 2, 2 };
    // A '//' delimiter is matched even though it starts like a comment, while a real block comment
    // inside the statement is kept.
    QTest::newRow("delimiter that starts like a comment")
        << "DELIMITER //\nSELECT 1 //\nSELECT 2 /* c */ //" << false
        << QStringList { "SELECT 1", "SELECT 2 /* c */" } << QList<int> { 2, 3 };
    // A comment line before it does not stop the keyword from opening its line, so the directive
    // takes effect and SELECT 1 ends at '$$'.
    QTest::newRow("DELIMITER after a comment line is still a directive")
        << "-- c\nDELIMITER $$\nSELECT 1$$" << false << QStringList { "SELECT 1" }
        << QList<int> { 3 };
    // DELIMITER acts only at the start of a line with no statement pending. After 'SELECT 1' with
    // no delimiter it becomes part of that statement. After 'SELECT 2;' on the same line it is the
    // text of a new statement.
    QTest::newRow("DELIMITER inside a pending statement or mid-line is text")
        << "SELECT 1\nDELIMITER $$\n;SELECT 2; DELIMITER //\n;" << false
        << QStringList { "SELECT 1\nDELIMITER $$", "SELECT 2", "DELIMITER //" }
        << QList<int> { 1, 3, 3 };
    // A quoted argument is read up to its closing quote and the quotes are dropped, for all three
    // quote kinds; a comment after it on the line is ignored.
    QTest::newRow("quoted DELIMITER arguments lose their quotes")
        << "delimiter ':'\nSELECT 1:\nSELECT 2:\ndelimiter 'MySQL'\nSELECT 3MySQL\n"
           "delimiter `//`\nSELECT 4//\ndelimiter \"$$\" -- note\nSELECT 5$$\ndelimiter ;\nSELECT "
           "6;"
        << false
        << QStringList { "SELECT 1", "SELECT 2", "SELECT 3", "SELECT 4", "SELECT 5", "SELECT 6" }
        << QList<int> { 2, 3, 5, 7, 9, 11 };
    // Inside the quotes, a backslash escape or a doubled quote gives one quote character, so the
    // delimiters become it's, a'b and x`y. Text after the closing quote, as in 'xy'z, is dropped,
    // and xy is the delimiter.
    QTest::newRow("quoted DELIMITER arguments: escapes, doubled quotes, text after")
        << "delimiter 'it\\'s'\nSELECT 1it's\ndelimiter 'a''b'\nSELECT 2a'b\n"
           "delimiter `x``y`\nSELECT 3x`y\ndelimiter 'xy'z\nSELECT 4xy"
        << false << QStringList { "SELECT 1", "SELECT 2", "SELECT 3", "SELECT 4" }
        << QList<int> { 2, 4, 6, 8 };
    QTest::newRow("DELIMITER with an empty quoted argument is text")
        << "delimiter ''\nSELECT 1;" << false << QStringList { "delimiter ''\nSELECT 1" }
        << QList<int> { 1 };
    // With no argument, whether blanks, a tab and CR follow the keyword or the script simply ends,
    // the line comes back as a statement flagged delimiterMissing. It carries the keyword as
    // written, and ';' stays in force.
    QTest::newRow("DELIMITER without an argument is refused, the delimiter kept")
        << "SELECT 0;\nDELIMITER\nSELECT 1;\n  delimiter \t\r\nSELECT 2;\ndelimiter" << false
        << QStringList { "SELECT 0", "refused: DELIMITER", "SELECT 1", "refused: delimiter",
               "SELECT 2", "refused: delimiter" }
        << QList<int> { 1, 2, 3, 4, 5, 6 };
    // With ';' in force, 'delimiter;' is refused as DELIMITER without an argument, and so is
    // 'DeLiMiTeR;' after a statement; the extra ';' then ends an empty stretch. Once '$$' is in
    // force, 'delimiter;' is plain text running into SELECT 3 up to '$$'. After a block comment on
    // the same line, 'delimiter' is the text of a statement ended by ';'.
    QTest::newRow("the word glued to the delimiter in force is DELIMITER without an argument")
        << "SELECT 1;\ndelimiter;\nSELECT 2;  DeLiMiTeR;;\ndelimiter $$\ndelimiter;\nSELECT 3$$\n"
           "delimiter ;\n/* c */ delimiter;"
        << false
        << QStringList { "SELECT 1", "refused: delimiter;", "SELECT 2", "refused: DeLiMiTeR;",
               "delimiter;\nSELECT 3", "delimiter" }
        << QList<int> { 1, 2, 3, 3, 5, 8 };
    // An unquoted or single-quoted backslash escape is dropped, so a\b gives the delimiter ab. An
    // argument that still holds a backslash after that reading is flagged delimiterBackslash and
    // leaves the delimiter in force unchanged. That covers an escaped backslash, one inside
    // backticks, a lone one or a trailing one, which is why SELECT 2 to SELECT 5 still end at ab.
    QTest::newRow("backslashes in a DELIMITER argument: escapes dropped, one left refused")
        << "delimiter a\\b\nSELECT 1ab\ndelimiter a\\\\b\nSELECT 2ab\ndelimiter `x\\y`\n"
           "SELECT 3ab\ndelimiter \\\nSELECT 4ab\ndelimiter 'x\\\\y'\nSELECT 5ab\n"
           "delimiter x\\\ndelimiter 'it\\'s'\nSELECT 6it's"
        << false
        << QStringList { "SELECT 1", "backslash: delimiter a\\\\b", "SELECT 2",
               "backslash: delimiter `x\\y`", "SELECT 3", "backslash: delimiter \\", "SELECT 4",
               "backslash: delimiter 'x\\\\y'", "SELECT 5", "backslash: delimiter x\\", "SELECT 6" }
        << QList<int> { 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13 };
    // Once the delimiter is the word itself, a line holding just that word is read as a DELIMITER
    // line without an argument and refused, instead of ending an empty statement. After 'delimiter
    // ;' the word is plain text again, so 'SELECT 3 delimiter' is ended only by the end of the
    // script.
    QTest::newRow("DELIMITER lines come before a delimiter spelling the word")
        << "delimiter delimiter\nSELECT 1 delimiter\ndelimiter\ndelimiter ;\nSELECT 2;\n"
           "SELECT 3 delimiter"
        << false
        << QStringList { "SELECT 1", "refused: delimiter", "SELECT 2", "SELECT 3 delimiter" }
        << QList<int> { 2, 3, 5, 6 };
    // In SET TERM mode 'SET TERM ^ ;' makes '^' the terminator, so the procedure's inner ';' stays
    // in its body. 'SET TERM ;^', ended by the '^' then in force, restores ';'. Neither SET TERM
    // line is listed.
    QTest::newRow("SET TERM changes the terminator")
        << "SET TERM ^ ;\nCREATE PROCEDURE p AS BEGIN x = 1; END^\nSET TERM ;^\n"
           "SELECT 1 FROM rdb$database;"
        << true
        << QStringList { "CREATE PROCEDURE p AS BEGIN x = 1; END", "SELECT 1 FROM rdb$database" }
        << QList<int> { 2, 4 };
    QTest::newRow("DELIMITER lines are plain text in SET TERM mode")
        << "DELIMITER $$\n;SELECT 1;" << true << QStringList { "DELIMITER $$", "SELECT 1" }
        << QList<int> { 1, 2 };
    // In DELIMITER mode the SET TERM line is an ordinary statement ended by ';', and '^' is just
    // text in it.
    QTest::newRow("SET TERM is a plain statement in DELIMITER mode")
        << "SET TERM ^ ;SELECT 1;" << false << QStringList { "SET TERM ^", "SELECT 1" }
        << QList<int> { 1, 1 };
    QTest::newRow("CR LF line breaks kept and counted once")
        << "SELECT\r\n1;\r\n\r\nSELECT 2;" << false << QStringList { "SELECT\r\n1", "SELECT 2" }
        << QList<int> { 1, 4 };
    QTest::newRow("CR line breaks")
        << "SELECT\r1;\rSELECT 2;\r-- c\rSELECT 3" << false
        << QStringList { "SELECT\r1", "SELECT 2", "SELECT 3" } << QList<int> { 1, 3, 5 };
    QTest::newRow("LF then CR LF are two breaks")
        << "SELECT 1;\n\r\nSELECT 2;" << false << QStringList { "SELECT 1", "SELECT 2" }
        << QList<int> { 1, 3 };
    // Without the parameter check, named and positional markers and the ':=' operator pass through
    // unchanged.
    QTest::newRow("colons and question marks are sent untouched")
        << "SELECT ':x', @a:=1, ?, :name FROM t;" << false
        << QStringList { "SELECT ':x', @a:=1, ?, :name FROM t" } << QList<int> { 1 };
    QTest::newRow("multi-byte characters")
        << "SELECT 'ção;€';\nSELECT '😀' -- ü;\n;" << false
        << QStringList { "SELECT 'ção;€'", "SELECT '😀' -- ü;" } << QList<int> { 1, 2 };
    // A script of only comments, blanks and empty statements yields an empty list.
    QTest::newRow("nothing but comments and blanks") << " -- a\n/* b */ # c\n;;\n"
                                                     << false << QStringList {} << QList<int> {};

    // The client's own commands, as the mariadb client reads them.
    QTest::newRow("use on a line of its own without a delimiter, named and short forms")
        << "SELECT 1;\nuse other\nSELECT 2;\n  USE `o``d` extra \nSELECT 3;\n\\u other;\n"
           "SELECT 4;\nuse 'it\\'s'\n"
        << false
        << QStringList { "SELECT 1", "use: other", "SELECT 2", "use: o`d", "SELECT 3",
               "use: other;", "SELECT 4", "use: it's" }
        << QList<int> { 1, 2, 3, 4, 5, 6, 7, 8 };
    QTest::newRow("a named command that is the whole of a statement is carried out")
        << "USE other; SELECT 1;\ncharset latin1;\nuse \"o\\\"d\" ; select 9;\nSELECT 2; use x\n;"
        << false
        << QStringList { "use: other", "SELECT 1", "charset: latin1", "use: o\"d", "select 9",
               "SELECT 2", "use: x" }
        << QList<int> { 1, 1, 2, 3, 3, 4, 4 };
    QTest::newRow("a named command inside a statement is text, a short one is carried out first")
        << "SELECT 1\nuse other\n;\nSELECT 7 \\u other\n, 8;\nSELECT 9\n\\C cp1251\n;" << false
        << QStringList { "SELECT 1\nuse other", "use: other", "SELECT 7 \n, 8", "charset: cp1251",
               "SELECT 9" }
        << QList<int> { 1, 4, 4, 7, 6 };
    // \g and \G end the statement as a delimiter would, marked Go or Ego, and the text after them
    // on the line starts the next statement. The ';' after 'SELECT 6\g' then ends an empty
    // stretch.
    QTest::newRow("go and ego end a statement, the text after them goes on")
        << "SELECT 3 \\g SELECT 4\\G\nSELECT 5;\nSELECT 6\\g;\n"
        << false << QStringList { "go: SELECT 3", "ego: SELECT 4", "SELECT 5", "go: SELECT 6" }
        << QList<int> { 1, 1, 2, 3 };
    // 'go' on its own line acts only when nothing is pending. After 'SELECT 1;' it ends nothing
    // and is dropped; after 'SELECT 2' it is text up to the ';'.
    QTest::newRow("go on a line of its own: a command only with nothing typed")
        << "SELECT 1;\ngo\nSELECT 2\ngo\n;\n"
        << false << QStringList { "SELECT 1", "SELECT 2\ngo" } << QList<int> { 1, 3 };
    // \c or 'clear' discards the pending text, so SELECT 1 and SELECT 5 are never listed; the text
    // after \c on its line starts afresh.
    QTest::newRow("clear drops the statement typed so far")
        << "SELECT 1 \\c SELECT 4;\nclear;\nSELECT 5\n\\c\nSELECT 6;\nclear\nSELECT 7;\n"
        << false << QStringList { "SELECT 4", "SELECT 6", "SELECT 7" } << QList<int> { 1, 5, 7 };
    // \q ends the pending statement, marked Quit, then ends the script, which shows as a quit
    // command with an empty argument on the same line; DROP TABLE is never returned.
    QTest::newRow("\\q ends the script after the statement typed before it")
        << "SELECT 1;\nSELECT 2 \\q\nDROP TABLE t;\n"
        << false << QStringList { "SELECT 1", "before quit: SELECT 2", "quit: " }
        << QList<int> { 1, 2, 2 };
    // 'QUIT' alone on a line, blanks around it, ends the script; nothing after it is split.
    QTest::newRow("quit and exit end the script")
        << "SELECT 1;\n  QUIT \nDROP TABLE t;\n"
        << false << QStringList { "SELECT 1", "quit: " } << QList<int> { 1, 2 };
    // 'exit' closed by the delimiter on the line of SELECT 1 ends the script there, so the later
    // \q is never reached.
    QTest::newRow("exit ended by the delimiter ends the script")
        << "SELECT 1; exit;\nDROP TABLE t;\n\\q" << false << QStringList { "SELECT 1", "quit: " }
        << QList<int> { 1, 1 };
    // The argument of \d ends at the first blank, and the rest of that line is split under the new
    // delimiter: '\d ;  SELECT 3;' yields SELECT 3, and '\d // SELECT 5 //' yields SELECT 5. A
    // bare \d is refused, and an argument left with a backslash is flagged; both keep '//'.
    QTest::newRow("\\d changes the delimiter; the rest of its line up to the new one is its own")
        << "\\d $$\nSELECT 2$$\n\\d ;  SELECT 3;\nSELECT 4; \\d // SELECT 5 //\nSELECT 6 //\n"
           "\\d\nSELECT 7 //\n\\d a\\\\b\nSELECT 8 //"
        << false
        << QStringList { "SELECT 2", "SELECT 3", "SELECT 4", "SELECT 5", "SELECT 6", "refused: \\d",
               "SELECT 7", "backslash: \\d a\\\\b", "SELECT 8" }
        << QList<int> { 2, 3, 4, 4, 5, 6, 7, 8, 9 };
    // Commands that change only what the client shows are dropped, whether they stand alone or sit
    // inside a statement, and the statement around them is returned without them. SELECT 3 loses
    // '\R mysql>' and ends at the ';' after it.
    QTest::newRow("commands that change only what the client shows are passed over")
        << "print\nSELECT 1 \\p;\nstatus;\nnowarning\nSELECT 2 \\W\n;\nhelp contents\n"
           "SELECT 3 \\R mysql> ;\n"
        << false << QStringList { "SELECT 1", "SELECT 2", "SELECT 3" } << QList<int> { 2, 5, 8 };
    // 'source' comes back as a command with its argument, and splitting stops, so DROP TABLE is
    // never returned.
    QTest::newRow("a command reaching outside the script ends it")
        << "SELECT 1;\nsource other.sql\nDROP TABLE t;" << false
        << QStringList { "SELECT 1", "source: other.sql" } << QList<int> { 1, 2 };
    // \! inside 'SELECT 2' is listed with only its first word as argument and ends the script;
    // neither the pending SELECT 2 nor ', 3' comes back.
    QTest::newRow("a short command reaching outside ends it with the statement it stands in")
        << "SELECT 1; SELECT 2 \\! rm -f x\n, 3;\nDROP TABLE t;" << false
        << QStringList { "SELECT 1", "system: rm" } << QList<int> { 1, 1 };
    // A command that ends the script does so also when closed by the delimiter instead of a line
    // end.
    QTest::newRow("pager ended by the delimiter ends the script")
        << "SELECT 1;\npager less;\nDROP TABLE t;" << false
        << QStringList { "SELECT 1", "pager: less" } << QList<int> { 1, 2 };
    // Backslash commands inside quotes, names and all three comment kinds stay text, and \N and \x
    // are left in the SQL; the dash comment hides its \q up to the line break.
    QTest::newRow("commands inside quotes and comments are text; \\N is SQL")
        << "SELECT '\\q', \"\\u x\", `\\c` -- \\q\n, 1 /* \\g */ /*! \\c */;\nSELECT \\N, 2\\x;"
        << false
        << QStringList { "SELECT '\\q', \"\\u x\", `\\c` -- \\q\n, 1 /* \\g */ /*! \\c */",
               "SELECT \\N, 2\\x" }
        << QList<int> { 1, 3 };
    // With an argument it has no use for, 'quit' is not taken as the command, so 'quit now' is an
    // SQL statement.
    QTest::newRow("a named command takes no argument it has no use for")
        << "quit now;\nSELECT 1;" << false << QStringList { "quit now", "SELECT 1" }
        << QList<int> { 1, 2 };
    // SET TERM mode treats use, \g and quit as ordinary text split at ';'.
    QTest::newRow("client commands are plain text in SET TERM mode")
        << "use x;\\g;\nquit;SELECT 1;" << true
        << QStringList { "use x", "\\g", "quit", "SELECT 1" } << QList<int> { 1, 1, 2, 2 };
}

// Runs each row through every feed and compares labels and start lines with the row. A client
// command is labelled by name and argument, a refused DELIMITER line by its flag, and anything
// else is its text with a prefix for how it ended. The feed name goes into each failure message,
// and the text mismatch also shows the got labels joined by '|', so a difference tied to one read
// pattern is visible.
void TestScriptProcessor::splitsScript()
{
    QFETCH(QString, script);
    QFETCH(bool, setTerm);
    QFETCH(QStringList, statements);
    QFETCH(QList<int>, lines);

    for (const Feed &feed : feeds) {
        const QList<ScriptStatement> got = splitFed(script, feed, setTerm);
        QStringList texts;
        QList<int> gotLines;
        for (const ScriptStatement &s : got) {
            // A DELIMITER line refused for want of an argument is listed as "refused: …", one
            // refused for a backslash in its delimiter as "backslash: …".
            // A client command as "name: argument"; an SQL statement ended by "\g", "\G"
            // or "\q" as "go: …", "ego: …", "before quit: …".
            const QString prefix = s.end == ScriptStatement::End::Go ? QStringLiteral("go: ")
                : s.end == ScriptStatement::End::Ego                 ? QStringLiteral("ego: ")
                : s.end == ScriptStatement::End::Quit ? QStringLiteral("before quit: ")
                                                      : QString();
            // The kind is tested first, so a client command never gets an end prefix, and
            // delimiterMissing takes precedence over delimiterBackslash.
            texts << (s.kind == ScriptStatement::Kind::ClientCommand
                    ? s.command + QStringLiteral(": ") + s.argument
                    : s.delimiterMissing   ? QStringLiteral("refused: ") + s.text
                    : s.delimiterBackslash ? QStringLiteral("backslash: ") + s.text
                                           : prefix + s.text);
            gotLines << int(s.line);
            QVERIFY2(!s.unterminated, feed.name);
        }
        QVERIFY2(texts == statements,
            qPrintable(QStringLiteral("%1: %2").arg(feed.name, texts.join(u'|'))));
        QVERIFY2(gotLines == lines, feed.name);
    }
}

// Each row gives the complete statements before an opening that never closes, then the expected
// rest: the text from its first kept character to the end, trailing line break trimmed, and the
// line it starts on.
void TestScriptProcessor::unterminatedRestFails_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("complete");
    QTest::addColumn<QString>("rest");
    QTest::addColumn<int>("restLine");

    QTest::newRow("single quote") << "SELECT 1;\nSELECT 'abc;\nSELECT 2;\n"
                                  << QStringList { "SELECT 1" } << "SELECT 'abc;\nSELECT 2;" << 2;
    QTest::newRow("double quote") << "SELECT \"a;" << QStringList {} << "SELECT \"a;" << 1;
    QTest::newRow("backtick") << "SELECT 1; SELECT `a;\n"
                              << QStringList { "SELECT 1" } << "SELECT `a;" << 1;
    // A backslash as the very last character leaves the quote open, since there is nothing after
    // it to escape.
    QTest::newRow("backslash as the last character")
        << "SELECT 1;SELECT 'a\\" << QStringList { "SELECT 1" } << "SELECT 'a\\" << 1;
    QTest::newRow("block comment between statements")
        << "SELECT 1;\n\n/* open; SELECT 2;" << QStringList { "SELECT 1" } << "/* open; SELECT 2;"
        << 3;
    QTest::newRow("block comment inside a statement")
        << "SELECT 1 /* open;\nSELECT 2;" << QStringList {} << "SELECT 1 /* open;\nSELECT 2;" << 1;
    // An unclosed quote in the DELIMITER argument makes the whole remainder from that line the
    // unterminated rest, while SELECT 1 before it is complete.
    QTest::newRow("DELIMITER with an unclosed quoted argument")
        << "SELECT 1;\ndelimiter 'ab\nSELECT 2ab\nSELECT 3;" << QStringList { "SELECT 1" }
        << "delimiter 'ab\nSELECT 2ab\nSELECT 3;" << 2;
    QTest::newRow("executable comment")
        << "SELECT 1;\r\n/*!40101 SET @a = 1;" << QStringList { "SELECT 1" }
        << "/*!40101 SET @a = 1;" << 2;
}

// Every feed must return at least one statement. The last one must be the unterminated rest, and
// those before it complete, with texts equal to the row's list.
void TestScriptProcessor::unterminatedRestFails()
{
    QFETCH(QString, script);
    QFETCH(QStringList, complete);
    QFETCH(QString, rest);
    QFETCH(int, restLine);

    for (const Feed &feed : feeds) {
        QList<ScriptStatement> got = splitFed(script, feed, false);
        QVERIFY2(!got.isEmpty(), feed.name);
        const ScriptStatement last = got.takeLast();
        QStringList texts;
        for (const ScriptStatement &s : got) {
            texts << s.text;
            QVERIFY2(!s.unterminated, feed.name);
        }
        QVERIFY2(texts == complete, feed.name);
        QVERIFY2(last.unterminated, feed.name);
        QCOMPARE(last.text, rest);
        QCOMPARE(int(last.line), restLine);
    }
}

void TestScriptProcessor::listsParametersOnlyWhenChecking()
{
    // With the check on, :a and :b are listed once each in order of first use, ? as itself, and :w
    // from the executable comment. Markers inside quotes or backticks, in the dash comment,
    // '::int' and '@v:=' are not parameters.
    const QString script = QStringLiteral(
        "SELECT :a, :b, :a, ?, '::x', \":y\", `:z`, c::int, @v:=1 /*! , :w */ -- :q\n;");
    for (const Feed &feed : feeds) {
        const QList<ScriptStatement> checked = splitFed(script, feed, false, true);
        QCOMPARE(checked.size(), qsizetype(1));
        QCOMPARE(checked.first().parameters, (QStringList { "a", "b", "?", "w" }));
        const QList<ScriptStatement> unchecked = splitFed(script, feed, false, false);
        QCOMPARE(unchecked.size(), qsizetype(1));
        QVERIFY(unchecked.first().parameters.isEmpty());
        // The check changes only the parameter list, never the statement text.
        QCOMPARE(unchecked.first().text, checked.first().text);
    }

    ScriptProcessor processor;
    processor.setParamCheck(true);
    processor.setScript(QStringLiteral("SELECT 1;\nSELECT :id;"));
    // A default-constructed Connection is passed in, and the error is expected at index 0 with the
    // text 'SELECT 1', although :id stands in the second statement.
    Connection none;
    try {
        processor.execute(heldSession(none).session());
        QFAIL("a statement with a parameter and no value ran");
    } catch (const ScriptError &error) {
        // refused before the connection is even looked at
        QCOMPARE(error.statementIndex(), qsizetype(0));
        QCOMPARE(error.statementText(), QStringLiteral("SELECT 1"));
    }
}

// Far longer than the splitter's read-ahead, so consumed text is dropped while the
// statements, their lines and a statement spanning the drop stay whole.
void TestScriptProcessor::longScriptFromDevice()
{
    QString script;
    const int count = 20000;
    for (int i = 0; i < count; ++i) {
        // Each value 'x;N' holds a ';' inside quotes, and every line ends in CR LF.
        script += QStringLiteral("INSERT INTO t VALUES (%1, 'x;%1');\r\n").arg(i);
        // A two-line comment follows statements 0, 997, 1994 and so on. Being comment-only it adds
        // no statement, but it pushes the next statement two lines down.
        if (i % 997 == 0)
            script += QStringLiteral("/* gap\r\n */\r\n");
    }
    QByteArray bytes = script.toUtf8();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    ScriptSplitter splitter(&buffer);
    // 4093 bytes per read, so reads end at places unrelated to line or statement boundaries.
    splitter.setReadChunkSize(4093);
    ScriptStatement statement;
    int n = 0;
    qint64 expectedLine = 1;
    while (splitter.next(statement)) {
        if (n % 997 == 1)
            expectedLine += 2;
        QCOMPARE(statement.text, QStringLiteral("INSERT INTO t VALUES (%1, 'x;%1')").arg(n));
        QCOMPARE(statement.line, expectedLine);
        ++expectedLine;
        ++n;
    }
    // All 20000 statements must come out; none may be lost or split at a read boundary.
    QCOMPARE(n, count);
}

// An editor's UTF-8 bytes read where they lie give the statements its text gives, pass after
// pass (a run counts the statements, then runs them), across the reads of multi-byte text.
void TestScriptProcessor::scriptInPlaceSplitsAsItsText()
{
    // Holds a procedure between DELIMITER lines, a bare DELIMITER that is refused, and characters
    // of two to four UTF-8 bytes. It also mixes CR LF, LF and a lone CR, and ends in an
    // unterminated string.
    QString script = QStringLiteral("-- ação\r\nCREATE TABLE t (a TEXT);\r\n"
                                    "DELIMITER $$\r\n"
                                    "CREATE PROCEDURE p()\r\nBEGIN\r\n  -- 日本; body\r\n"
                                    "  INSERT INTO t VALUES ('𝄞;');\r\nEND$$\r\n"
                                    "DELIMITER ;\r\n"
                                    "DELIMITER\r\n");
    for (int i = 0; i < 5000; ++i)
        script += QStringLiteral("INSERT INTO t VALUES ('çã€𝄞 %1;\\'');\n").arg(i);
    script += QStringLiteral("/*!40101 SET @x = 'é;' */;\rSELECT 'unterminated");

    // Turns each statement into one line of start line, the three flags as 0 or 1, parameters and
    // text, so a single list comparison checks all of them.
    const auto described = [](const QList<ScriptStatement> &statements) {
        QStringList lines;
        for (const ScriptStatement &s : statements)
            lines << QStringLiteral("%1 %2%3%4%5 %6")
                         .arg(s.line)
                         .arg(s.unterminated)
                         .arg(s.delimiterMissing)
                         .arg(s.delimiterBackslash)
                         .arg(s.parameters.join(u','), s.text);
        return lines;
    };
    ScriptProcessor fromText;
    fromText.setScript(script);
    fromText.parse();
    const QStringList expected = described(fromText.statements());
    // 5005 is the table, the procedure, the refused DELIMITER, the 5000 inserts, the executable
    // comment and the unterminated SELECT; the two lines that switch the delimiter are not
    // statements.
    QCOMPARE(expected.size(), 5005);

    const QByteArray bytes = script.toUtf8();
    ScriptProcessor inPlace;
    // The processor reads the UTF-8 bytes it is given instead of a QString, and parse runs twice
    // to show the same bytes split alike on each pass.
    inPlace.setScriptUtf8(bytes);
    for (int pass = 0; pass < 2; ++pass) {
        inPlace.parse();
        QCOMPARE(described(inPlace.statements()), expected);
    }
    // script() gives back the same text from the bytes as the string-fed processor does.
    QCOMPARE(inPlace.script(), fromText.script());
    // clear drops the bytes too, so a parse afterwards finds no statements.
    inPlace.clear();
    QCOMPARE(inPlace.script(), QString());
    inPlace.parse();
    QCOMPARE(inPlace.statementCount(), qsizetype(0));
}

void TestScriptProcessor::scriptLinesReadBackWithCrLf()
{
    ScriptProcessor processor;
    // addLine appends the line followed by CR LF.
    processor.addLine(QStringLiteral("SELECT 1;"));
    processor.addLine(QStringLiteral("SELECT 2;"));
    QCOMPARE(processor.script(), QStringLiteral("SELECT 1;\r\nSELECT 2;\r\n"));

    // setScript rewrites LF, CR and CR LF breaks alike as CR LF and ends the last line with one
    // too: 'a\nb\rc\r\nd' becomes 'a\r\nb\r\nc\r\nd\r\n'.
    processor.setScript(QStringLiteral("a\nb\rc\r\nd"));
    QCOMPARE(processor.script(), QStringLiteral("a\r\nb\r\nc\r\nd\r\n"));
    processor.addLine(QStringLiteral("e"));
    QCOMPARE(processor.script(), QStringLiteral("a\r\nb\r\nc\r\nd\r\ne\r\n"));

    // clear() forgets the script but the settings a caller made stay in force
    processor.setDelimiter(QStringLiteral("$$"));
    processor.setDelimiterType(ScriptProcessor::DelimiterType::SetTerm);
    processor.setParamCheck(true);
    processor.clear();
    QCOMPARE(processor.script(), QString());
    QCOMPARE(processor.statementCount(), qsizetype(0));
    QCOMPARE(processor.delimiter(), QStringLiteral("$$"));
    QCOMPARE(processor.delimiterType(), ScriptProcessor::DelimiterType::SetTerm);
    QVERIFY(processor.paramCheck());
}

// The statement runner wraps the caller's text in transaction lines; a text without a
// final delimiter, or one that switches delimiters, must still leave COMMIT on its own.
void TestScriptProcessor::wrappedTransactionScript()
{
    const QStringList texts = {
        QStringLiteral("UPDATE t SET a = 1"),
        QStringLiteral("DELIMITER $$\nCREATE PROCEDURE p() BEGIN SELECT 1; END$$\nDELIMITER ;"),
    };
    const QStringList bodies = { QStringLiteral("UPDATE t SET a = 1"),
        QStringLiteral("CREATE PROCEDURE p() BEGIN SELECT 1; END") };
    // A fresh processor for each text, so nothing from the previous run carries over.
    for (int i = 0; i < texts.size(); ++i) {
        ScriptProcessor processor;
        processor.setDelimiter(QStringLiteral(";"));
        processor.setDelimiterType(ScriptProcessor::DelimiterType::Delimiter);
        // The lines are joined with CR LF. For the bare UPDATE, the ';' opening '; COMMIT;'
        // supplies the missing delimiter. In the procedure text, 'DELIMITER ;' has already
        // restored ';', so that leading ';' ends an empty stretch and COMMIT stays separate.
        processor.addLine(QStringLiteral("SET AUTOCOMMIT=OFF;"));
        processor.addLine(QStringLiteral("START TRANSACTION;"));
        processor.addLine(texts.at(i));
        processor.addLine(QStringLiteral("; COMMIT;"));
        processor.addLine(QStringLiteral("SET AUTOCOMMIT=ON;"));
        processor.parse();
        QCOMPARE(processor.statementCount(), qsizetype(5));
        QCOMPARE(processor.statement(0), QStringLiteral("SET AUTOCOMMIT=OFF"));
        QCOMPARE(processor.statement(1), QStringLiteral("START TRANSACTION"));
        QCOMPARE(processor.statement(2), bodies.at(i));
        QCOMPARE(processor.statement(3), QStringLiteral("COMMIT"));
        QCOMPARE(processor.statement(4), QStringLiteral("SET AUTOCOMMIT=ON"));
        // the script's own DELIMITER lines do not change the processor's setting
        QCOMPARE(processor.delimiter(), QStringLiteral(";"));
    }
}

void TestScriptProcessor::scriptFromFile()
{
    QTemporaryFile file;
    QVERIFY(file.open());
    // The file starts with the UTF-8 byte order mark, which must not reach the first statement,
    // and 'é' is two UTF-8 bytes that must decode to one character; the last statement has no
    // delimiter.
    file.write("\xEF\xBB\xBFSELECT 'é';\nSELECT 2");
    file.close();
    ScriptProcessor processor;
    // Setting the file does not open it: the missing file below fails only when parse reads it.
    processor.setScriptFile(file.fileName());
    processor.parse();
    QCOMPARE(processor.statementCount(), qsizetype(2));
    QCOMPARE(processor.statement(0), QStringLiteral("SELECT 'é'"));
    QCOMPARE(processor.statement(1), QStringLiteral("SELECT 2"));
    QCOMPARE(processor.script(), QString()); // never read whole into memory

    processor.setScriptFile(file.fileName() + QStringLiteral(".missing"));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, processor.parse());
}

void TestScriptProcessor::executeStopsAtFirstFailure()
{
    REQUIRE_TEST_SERVER();
    const auto connection = TestServer::connect();
    ScriptProcessor processor(connection.get());
    // Five statements, one per line; the fourth inserts into a table that does not exist.
    processor.setScript(QStringLiteral("DROP TABLE IF EXISTS %1;\n"
                                       "CREATE TABLE %1 (a INT);\n"
                                       "INSERT INTO %1 VALUES (1);\n"
                                       "INSERT INTO %1_missing VALUES (2);\n"
                                       "INSERT INTO %1 VALUES (3);\n")
                            .arg(scratchTable()));
    try {
        processor.execute(heldSession(*processor.connection()).session());
        QFAIL("the failing statement was not reported");
    } catch (const ScriptError &error) {
        QCOMPARE(error.statementIndex(), qsizetype(3));
        QCOMPARE(error.statementLine(), qint64(4));
        QCOMPARE(error.statementText(),
            QStringLiteral("INSERT INTO %1_missing VALUES (2)").arg(scratchTable()));
        QCOMPARE(error.code(), 1146); // no such table
        QVERIFY(error.message().startsWith(QStringLiteral("SQL Error: ")));
    }
    // Only the three statements before the failure ran, so the table holds just the row 1, and the
    // fifth INSERT never reached the server.
    QCOMPARE(processor.executedCount(), qsizetype(3));
    const ResultSet rows
        = heldSession(*connection)
              .query(QStringLiteral("SELECT a FROM %1 ORDER BY a").arg(scratchTable()));
    QCOMPARE(rows.rows.size(), qsizetype(1));
    QCOMPARE(rows.rows.first().first().toInt(), 1);

    // after a failure the same processor runs the next script from its start
    processor.setScript(QStringLiteral("INSERT INTO %1 VALUES (4)").arg(scratchTable()));
    QCOMPARE(processor.execute(heldSession(*processor.connection()).session()), qsizetype(1));
}

void TestScriptProcessor::stringsCutAsTheServerReadsBackslashes_data()
{
    // Rows give the session sql_mode set before the script (none when empty), the script, the
    // values stored, sorted and comma-joined, and the count execute must return.
    QTest::addColumn<QString>("sqlMode");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("statements");

    // In the default mode the doubled backslash is an escaped backslash, so the quote after it
    // closes the string and a single backslash is stored.
    QTest::newRow("default mode: escaping backslash")
        << QString() << "INSERT INTO %1 VALUES ('a\\\\');INSERT INTO %1 VALUES ('b')"
        << "a\\,b" << 2;
    // With NO_BACKSLASH_ESCAPES the backslash is a plain character, so the quote after it closes
    // the string and the following ';' splits the statements.
    QTest::newRow("NO_BACKSLASH_ESCAPES: a backslash before the closing quote")
        << "NO_BACKSLASH_ESCAPES"
        << "INSERT INTO %1 VALUES ('a\\');INSERT INTO %1 VALUES ('b')"
        << "a\\,b" << 2;
    // The script switches the mode itself: the statements after the switch are cut as the
    // server reads them from then on.
    QTest::newRow("NO_BACKSLASH_ESCAPES switched on inside the script")
        << QString()
        << "SET sql_mode = 'NO_BACKSLASH_ESCAPES';\nINSERT INTO %1 VALUES ('a\\');\n"
           "INSERT INTO %1 VALUES ('b')"
        << "a\\,b" << 3;
    // Once 'SET sql_mode = DEFAULT' has run, 'b\';c' is read with escapes again. The backslash
    // escapes the quote, the ';' stays in the string, and b';c is stored.
    QTest::newRow("NO_BACKSLASH_ESCAPES switched off inside the script")
        << "NO_BACKSLASH_ESCAPES"
        << "INSERT INTO %1 VALUES ('a\\');\nSET sql_mode = DEFAULT;\n"
           "INSERT INTO %1 VALUES ('b\\';c')"
        << "a\\,b';c" << 3;
    // Under ANSI_QUOTES text in double quotes is a name, in which a backslash is a character
    // of the name: "q\" is whole. Strings in single quotes still take their escapes.
    QTest::newRow("ANSI_QUOTES switched on inside the script")
        << QString()
        << "SET sql_mode = CONCAT(@@sql_mode, ',ANSI_QUOTES');\n"
           "INSERT INTO %1 SELECT 'a' AS \"q\\\";\nINSERT INTO %1 VALUES ('b')"
        << "a,b" << 3;
    // Under ANSI_QUOTES 'a\'' is an escaped quote in a string, while "q\" is a name ending in a
    // backslash, so the ';' right after it splits.
    QTest::newRow("ANSI_QUOTES in force, a string's escape beside a name's backslash")
        << "ANSI_QUOTES"
        << "INSERT INTO %1 SELECT 'a\\'' AS \"q\\\";INSERT INTO %1 VALUES ('b')"
        << "a',b" << 2;
    // After the mode is reset, double quotes make a string again, where the backslash escapes the
    // quote and keeps ';c' inside.
    QTest::newRow("ANSI_QUOTES switched off inside the script")
        << "ANSI_QUOTES"
        << "INSERT INTO %1 SELECT 'a' AS \"q\\\";\nSET sql_mode = DEFAULT;\n"
           "INSERT INTO %1 VALUES (\"b\\\";c\")"
        << "a,b\";c" << 3;
    // With both modes, neither quote kind takes a backslash escape.
    QTest::newRow("ANSI_QUOTES with NO_BACKSLASH_ESCAPES")
        << "ANSI_QUOTES,NO_BACKSLASH_ESCAPES"
        << "INSERT INTO %1 SELECT 'a\\' AS \"q\\\";INSERT INTO %1 VALUES ('b')"
        << "a\\,b" << 2;
    // mariadb-dump writes a routine made under ANSI_QUOTES after its own switch of the mode.
    QTest::newRow("a routine of mariadb-dump made under ANSI_QUOTES")
        << QString()
        << "/*!50003 SET @saved_sql_mode       = @@sql_mode */ ;\n"
           "/*!50003 SET sql_mode              = 'ANSI_QUOTES' */ ;\n"
           "/*!50003 DROP PROCEDURE IF EXISTS `q\\` */;\n"
           "DELIMITER ;;\n"
           "CREATE PROCEDURE \"q\\\"()\nBEGIN INSERT INTO %1 SELECT 'a' AS \"x\\\"; END\n;;\n"
           "DELIMITER ;\n"
           "/*!50003 SET sql_mode              = @saved_sql_mode */ ;\n"
           "CALL `q\\`();\n"
           "DROP PROCEDURE `q\\`;\n"
           "INSERT INTO %1 VALUES ('b\\';c');\n"
        << "a,b';c" << 8;
}

void TestScriptProcessor::stringsCutAsTheServerReadsBackslashes()
{
    QFETCH(QString, sqlMode);
    QFETCH(QString, script);
    QFETCH(QString, stored);
    QFETCH(int, statements);

    REQUIRE_TEST_SERVER();
    const auto connection = TestServer::connect();
    // Dropped first so the CREATE finds no table left from an earlier row.
    heldSession(*connection).executeDirect(u"DROP TABLE IF EXISTS %1"_qs.arg(scratchTable()));
    heldSession(*connection)
        .executeDirect(u"CREATE TABLE %1 (a VARCHAR(10))"_qs.arg(scratchTable()));
    // Made only when the row names a mode; held in a unique_ptr so it lives until the function
    // returns.
    std::unique_ptr<SessionSqlMode> mode;
    if (!sqlMode.isEmpty())
        mode = std::make_unique<SessionSqlMode>(*connection, sqlMode);
    ScriptProcessor processor(connection.get());
    processor.setScript(script.arg(scratchTable()));
    // execute returns the number of statements it ran, which shows where the script was cut.
    QCOMPARE(
        processor.execute(heldSession(*processor.connection()).session()), qsizetype(statements));
    const ResultSet rows
        = heldSession(*connection)
              .query(u"SELECT GROUP_CONCAT(a ORDER BY a) FROM %1"_qs.arg(scratchTable()));
    // GROUP_CONCAT ordered by a gives one comma-joined value whatever the insertion order.
    QCOMPARE(rows.rows.first().first().toString(), stored);
}

void TestScriptProcessor::executeRefusesUnsendableStatement_data()
{
    // Each tail follows two lines that create the table and insert 1, so the refused statement is
    // always the third, at index 2, and nothing of the tail reaches the server.
    QTest::addColumn<QString>("tail");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("reason");

    // Refused before it is sent: the text may hold the rest of the script.
    QTest::newRow("unterminated comment") << "INSERT INTO %1 VALUES (2) /* note;\n"
                                          << 3 << "Unterminated quoted text";
    QTest::newRow("DELIMITER without an argument")
        << "\n  DELIMITER  \nINSERT INTO %1 VALUES (2);\n"
        << 4 << "DELIMITER at line 4";
    // 'delimiter;' with ';' in force is a DELIMITER without an argument.
    QTest::newRow("DELIMITER glued to the delimiter") << "delimiter;\nINSERT INTO %1 VALUES (2);\n"
                                                      << 3 << "DELIMITER at line 3 must be";
    // The escaped backslash leaves one backslash in the argument.
    QTest::newRow("DELIMITER with a backslash left in its argument")
        << "DELIMITER a\\\\b\nINSERT INTO %1 VALUES (2);\n"
        << 3 << "DELIMITER at line 3 cannot contain a backslash character";
}

void TestScriptProcessor::executeRefusesUnsendableStatement()
{
    REQUIRE_TEST_SERVER();
    QFETCH(QString, tail);
    QFETCH(int, line);
    QFETCH(QString, reason);

    const auto connection = TestServer::connect();
    ScriptProcessor processor(connection.get());
    processor.setScript(
        (QStringLiteral("CREATE TABLE %1 (a INT);\nINSERT INTO %1 VALUES (1);\n") + tail)
            .arg(scratchTable()));
    try {
        processor.execute(heldSession(*processor.connection()).session());
        QFAIL("the statement was not refused");
    } catch (const ScriptError &error) {
        // Execution stops at the refused third statement, and the message must start with 'SQL
        // Error: ' followed by the row's reason.
        QCOMPARE(error.statementIndex(), qsizetype(2));
        QCOMPARE(error.statementLine(), qint64(line));
        QVERIFY2(error.message().startsWith(QStringLiteral("SQL Error: ") + reason),
            qPrintable(error.message()));
    }
    // Only the first INSERT ran, so the table holds one row.
    const ResultSet rows
        = heldSession(*connection)
              .query(QStringLiteral("SELECT count(*) FROM %1").arg(scratchTable()));
    QCOMPARE(rows.rows.first().first().toInt(), 1);
}

void TestScriptProcessor::routineReachesServerWithCommentsAndLineBreaks()
{
    REQUIRE_TEST_SERVER();
    const auto connection = TestServer::connect();
    ScriptProcessor processor(connection.get());
    // CR LF lines with a procedure between DELIMITER lines. The DELIMITER lines are not counted,
    // so execute reports three statements: DROP, CREATE and CALL.
    processor.setScript(QStringLiteral("DROP PROCEDURE IF EXISTS script_processor_proc;\r\n"
                                       "DELIMITER $$\r\n"
                                       "CREATE PROCEDURE script_processor_proc(OUT n INT)\r\n"
                                       "BEGIN\r\n"
                                       "  -- one; two\r\n"
                                       "  SET n = 1; /* done; */\r\n"
                                       "END$$\r\n"
                                       "DELIMITER ;\r\n"
                                       "CALL script_processor_proc(@n);\r\n"));
    QCOMPARE(processor.execute(heldSession(*processor.connection()).session()), qsizetype(3));
    const ResultSet body
        = heldSession(*connection)
              .query(QStringLiteral(
                  "SELECT ROUTINE_DEFINITION FROM information_schema.ROUTINES "
                  "WHERE ROUTINE_SCHEMA = DATABASE() AND ROUTINE_NAME = 'script_processor_proc'"));
    // The stored body is exactly what was sent: CR LF breaks, the dash comment and the block
    // comment.
    QCOMPARE(body.rows.first().first().toString(),
        QStringLiteral("BEGIN\r\n  -- one; two\r\n  SET n = 1; /* done; */\r\nEND"));
    // The procedure ran and set its OUT parameter into @n.
    QCOMPARE(
        heldSession(*connection).query(QStringLiteral("SELECT @n")).rows.first().first().toInt(),
        1);
    // Dropped here because cleanup drops only the scratch table.
    heldSession(*connection).executeDirect(QStringLiteral("DROP PROCEDURE script_processor_proc"));
}

void TestScriptProcessor::clientCommandsCarriedOutOrRefused_data()
{
    QTest::addColumn<QString>("script"); // %1 the scratch table, %2 another database
    QTest::addColumn<int>("refusedLine"); // 0: the script runs to its end
    QTest::addColumn<QString>("check"); // a query whose one value tells what ran
    QTest::addColumn<QString>("value");

    // use switches to the other database without a delimiter, so the table is made there. \q ends
    // the INSERT and the script, so the DROP never runs and the table keeps one row.
    QTest::newRow("use without a delimiter, then \\q before a DROP")
        << "use %2\nCREATE TABLE %1 (a INT);\nINSERT INTO %1 VALUES (1) \\q\nDROP TABLE %1;\n"
        << 0 << "SELECT count(*) FROM %2.%1"
        << "1";
    // \C changes the session's character set, which the INSERT records from
    // @@character_set_client.
    QTest::newRow("charset sets the session's character set")
        << "\\C latin1\nCREATE TABLE %1 (a VARCHAR(20));\n"
           "INSERT INTO %1 SELECT @@character_set_client;\n"
        << 0 << "SELECT a FROM %1"
        << "latin1";
    QTest::newRow("source is refused, and nothing after it is sent")
        << "CREATE TABLE %1 (a INT);\nINSERT INTO %1 VALUES (1);\nsource other.sql\n"
           "INSERT INTO %1 VALUES (2);\n"
        << 3 << "SELECT count(*) FROM %1"
        << "1";
    QTest::newRow("system inside a statement is refused with the statement")
        << "CREATE TABLE %1 (a INT);\nINSERT INTO %1 \\! touch x\nVALUES (1);\n"
        << 2 << "SELECT count(*) FROM %1"
        << "0";
}

void TestScriptProcessor::clientCommandsCarriedOutOrRefused()
{
    QFETCH(QString, script);
    QFETCH(int, refusedLine);
    QFETCH(QString, check);
    QFETCH(QString, value);

    REQUIRE_TEST_SERVER();
    const QString other = QStringLiteral("script_processor_other");
    const auto connection = TestServer::connect();
    // The database the connection starts in, selected again before the check so the unqualified
    // scratch table is found.
    const QString home = heldSession(*connection).currentDatabase();
    heldSession(*connection).executeDirect(QStringLiteral("DROP DATABASE IF EXISTS ") + other);
    heldSession(*connection).executeDirect(QStringLiteral("CREATE DATABASE ") + other);
    // Drops the other database when the function returns, also when a failed QCOMPARE or QVERIFY
    // returns early.
    const auto dropOther = qScopeGuard([&] {
        heldSession(*connection).executeDirect(QStringLiteral("DROP DATABASE IF EXISTS ") + other);
    });
    ScriptProcessor processor(connection.get());
    processor.setScript(script.arg(scratchTable(), other));
    try {
        processor.execute(heldSession(*processor.connection()).session());
        // Reaching here means execute finished without throwing, which only rows with refusedLine
        // 0 may do; a quit command counts as finishing.
        QVERIFY2(refusedLine == 0, "the command was not refused");
    } catch (const ScriptError &error) {
        QVERIFY2(refusedLine != 0, qPrintable(error.message()));
        QCOMPARE(error.statementLine(), qint64(refusedLine));
        // A refused client command carries code 0, and its message must name a client command.
        QCOMPARE(error.code(), 0);
        QVERIFY2(error.message().contains(QStringLiteral("client command")),
            qPrintable(error.message()));
    }
    // The script may have switched databases with use, so home is selected before the check query.
    heldSession(*connection).executeDirect(QStringLiteral("USE ") + home);
    QCOMPARE(heldSession(*connection)
                 .query(check.arg(scratchTable(), other))
                 .rows.first()
                 .first()
                 .toString(),
        value);
}

// Runs after test functions; without a server there is nothing to drop.
void TestScriptProcessor::cleanup()
{
    if (!TestServer::available())
        return;
    const auto connection = TestServer::connect();
    heldSession(*connection)
        .executeDirect(QStringLiteral("DROP TABLE IF EXISTS %1").arg(scratchTable()));
}

void TestScriptProcessor::statementBytesFollowTheSourceAndTheSetInForce_data()
{
    // Rows give a statement's text, where its characters came from, the character set in force,
    // and the bytes encodeScriptStatement must return.
    QTest::addColumn<QString>("text");
    QTest::addColumn<ScriptSourceEncoding>("source");
    QTest::addColumn<QString>("charset");
    QTest::addColumn<QByteArray>("bytes");

    const QString cafe = QStringLiteral("'café €'");
    // Typed text, source None, is encoded in the set in force; 'LATIN1' in capitals shows the set
    // name is matched regardless of case.
    QTest::newRow("typed, utf8mb4")
        << cafe << ScriptSourceEncoding::None << QStringLiteral("utf8mb4")
        << QByteArray("'caf\xc3\xa9 \xe2\x82\xac'");
    // The server's latin1 is code page 1252: the euro sign is 0x80.
    QTest::newRow("typed, latin1") << cafe << ScriptSourceEncoding::None << QStringLiteral("LATIN1")
                                   << QByteArray("'caf\xe9 \x80'");
    QTest::newRow("typed, cp1251")
        << QStringLiteral("'Привет'") << ScriptSourceEncoding::None << QStringLiteral("cp1251")
        << QByteArray("'\xcf\xf0\xe8\xe2\xe5\xf2'");
    QTest::newRow("typed, sjis") << QStringLiteral("'ソ'") << ScriptSourceEncoding::None
                                 << QStringLiteral("sjis") << QByteArray("'\x83\x5c'");
    // A set with no converter falls back to the same bytes as utf8mb4.
    QTest::newRow("typed, a set without converter")
        << cafe << ScriptSourceEncoding::None << QStringLiteral("no_such_set")
        << QByteArray("'caf\xc3\xa9 \xe2\x82\xac'");
    // A file's characters are its bytes, whatever the set in force says.
    QTest::newRow("utf-8 file, latin1 in force")
        << cafe << ScriptSourceEncoding::Utf8 << QStringLiteral("latin1")
        << QByteArray("'caf\xc3\xa9 \xe2\x82\xac'");
    // With a Latin-1 source, each character up to U+00FF is written as its single byte, whatever
    // set is in force.
    QTest::newRow("latin-1 file, utf8mb4 in force")
        << QStringLiteral("'café'") << ScriptSourceEncoding::Latin1 << QStringLiteral("utf8mb4")
        << QByteArray("'caf\xe9'");
    // Such a file may hold bytes meant for another set; they pass through untouched.
    QTest::newRow("latin-1 file holding cp1251 bytes")
        << QString::fromLatin1("'\xcf\xf0\xe8\xe2\xe5\xf2'") << ScriptSourceEncoding::Latin1
        << QStringLiteral("cp1251") << QByteArray("'\xcf\xf0\xe8\xe2\xe5\xf2'");
    // What was typed beyond the file's bytes goes in the set in force, between them.
    QTest::newRow("latin-1 file with typed text")
        << QStringLiteral("'é€ПЖ𝄞é'") << ScriptSourceEncoding::Latin1 << QStringLiteral("cp1251")
        << QByteArray("'\xe9\x88\xcf\xc6?\xe9'");
}

void TestScriptProcessor::statementBytesFollowTheSourceAndTheSetInForce()
{
    QFETCH(QString, text);
    QFETCH(ScriptSourceEncoding, source);
    QFETCH(QString, charset);
    QFETCH(QByteArray, bytes);
    QCOMPARE(encodeScriptStatement(text, source, charset), bytes);
}

// A file read one byte a character, cut as the client reads it in a set of two-byte
// characters: their second byte may read as a backslash or a backtick.
void TestScriptProcessor::twoByteCharactersOfTheClientSetStayWhole_data()
{
    // Expected statements are written as Latin-1 text, one character per byte, as the splitter
    // sees them.
    QTest::addColumn<QString>("charset");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("statements"); // as Latin-1

    // The second byte of this sjis pair is a backslash. Read as part of one character, it escapes
    // nothing, so the quote after it closes the string and the ';' ends the statement.
    QTest::newRow("sjis, second byte a backslash")
        << QStringLiteral("sjis") << QByteArray("SELECT '\x83\x5c';\nSELECT 2;")
        << QStringList { QStringLiteral("SELECT '\u0083\\'"), QStringLiteral("SELECT 2") };
    // 'CP932', in capitals, is read with the same two-byte rules.
    QTest::newRow("cp932 as sjis")
        << QStringLiteral("CP932") << QByteArray("SELECT '\x95\x5c';SELECT 2;")
        << QStringList { QStringLiteral("SELECT '\u0095\\'"), QStringLiteral("SELECT 2") };
    QTest::newRow("gbk") << QStringLiteral("gbk") << QByteArray("SELECT \"\xd5\x5c\";SELECT 2;")
                         << QStringList { QStringLiteral("SELECT \"\u00d5\\\""),
                                QStringLiteral("SELECT 2") };
    // A four-byte character ahead of the pair must not shift the reading, so the pair's second
    // byte still stays inside its character.
    QTest::newRow("gb18030 as gbk, a four-byte character before")
        << QStringLiteral("gb18030") << QByteArray("SELECT '\x81\x30\x81\x30\xd5\x5c';SELECT 2;")
        << QStringList { QStringLiteral("SELECT '\u0081\u0030\u0081\u0030\u00d5\\'"),
               QStringLiteral("SELECT 2") };
    // Here the second byte is a backtick, which would otherwise close the name early; the real
    // closing backtick follows it.
    QTest::newRow("big5, second byte a backtick")
        << QStringLiteral("big5") << QByteArray("SELECT 1 AS `\xa5\x60`;SELECT 2;")
        << QStringList { QStringLiteral("SELECT 1 AS `\u00a5``"), QStringLiteral("SELECT 2") };
    // A byte that is a character of its own stays one: the backslash after it escapes.
    QTest::newRow("sjis, half-width katakana")
        << QStringLiteral("sjis") << QByteArray("SELECT '\xb1\\'x';SELECT 2;")
        << QStringList { QStringLiteral("SELECT '\u00b1\\'x'"), QStringLiteral("SELECT 2") };
    // Under latin1 every byte is its own character, so the backslash escapes the next quote and
    // 'x' stays in the string.
    QTest::newRow("latin1 reads every byte alone")
        << QStringLiteral("latin1") << QByteArray("SELECT '\x83\\'x';SELECT 2;")
        << QStringList { QStringLiteral("SELECT '\u0083\\'x'"), QStringLiteral("SELECT 2") };
}

void TestScriptProcessor::twoByteCharactersOfTheClientSetStayWhole()
{
    QFETCH(QString, charset);
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, statements);
    // The bytes become a QString one character per byte, and setMultiByteCharset names the set
    // whose two-byte characters the splitter must keep whole when reading quotes and escapes.
    ScriptSplitter splitter(QString::fromLatin1(bytes));
    splitter.setMultiByteCharset(charset);
    QStringList cut;
    for (const ScriptStatement &statement : splitAll(splitter)) {
        QVERIFY(!statement.unterminated);
        cut << statement.text;
    }
    QCOMPARE(cut, statements);
}

// A file read one byte a character whose statements switch the set the session reads them in:
// the client reads the bytes after the switch in that set, however the script switched it, as
// mariadb-dump's files of views made by an sjis client need.
void TestScriptProcessor::twoByteReadingFollowsTheSetTheScriptSets_data()
{
    QTest::addColumn<QByteArray>("bytes"); // %1 the scratch table
    QTest::addColumn<QString>("stored"); // HEX of the values in utf8mb4, in order
    QTest::addColumn<int>("statements");

    // After utf8mb4 is back, 'x\'y' in the second INSERT is read with the backslash escape as
    // usual and stays one string.
    QTest::newRow("SET NAMES sjis, then back to utf8mb4")
        << QByteArray("SET NAMES sjis;\nINSERT INTO %1 VALUES (1, '\x83\x5c');\n"
                      "SET NAMES utf8mb4;\nINSERT INTO %1 VALUES (2, 'x\\'y');\n")
        << "E382BD,782779" << 4;
    // The switch sits inside executable comments and is undone through a saved variable; all five
    // statements are counted.
    QTest::newRow("mariadb-dump's SET character_set_client in executable comments") << QByteArray(
        "/*!50001 SET @saved_cs_client = @@character_set_client */;\n"
        "/*!50001 SET character_set_client = sjis */;\n"
        "/*!50001 INSERT INTO %1 VALUES (1, '\x83\x5c') */;\n"
        "/*!50001 SET character_set_client = @saved_cs_client */;\n"
        "INSERT INTO %1 VALUES (2, 'after');\n") << "E382BD,6166746572" << 5;
    QTest::newRow("cp932 by SET character_set_client")
        << QByteArray("SET character_set_client = cp932;\n"
                      "INSERT INTO %1 VALUES (1, '\x95\x5c');\nINSERT INTO %1 VALUES (2, 'x');\n")
        << "E8A1A8,78" << 3;
    QTest::newRow("gbk by SET NAMES") << QByteArray("SET NAMES gbk;\n"
                                                    "INSERT INTO %1 VALUES (1, '\xd5\x5c');\n"
                                                    "INSERT INTO %1 VALUES (2, 'x');\n")
                                      << "E8AAA0,78" << 3;
    QTest::newRow("big5 by SET NAMES") << QByteArray("SET NAMES big5;\n"
                                                     "INSERT INTO %1 VALUES (1, '\xa5\x5c');\n"
                                                     "INSERT INTO %1 VALUES (2, 'x');\n")
                                       << "E58A9F,78" << 3;
}

void TestScriptProcessor::twoByteReadingFollowsTheSetTheScriptSets()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, stored);
    QFETCH(int, statements);

    REQUIRE_TEST_SERVER();
    const auto connection = TestServer::connect();
    heldSession(*connection).executeDirect(u"DROP TABLE IF EXISTS %1"_qs.arg(scratchTable()));
    heldSession(*connection)
        .executeDirect(
            u"CREATE TABLE %1 (n INT, a VARCHAR(10) CHARACTER SET utf8mb4)"_qs.arg(scratchTable()));
    // As the script window holds a file that is not UTF-8: a character a byte.
    const QByteArray text = QString::fromLatin1(bytes).arg(scratchTable()).toUtf8();
    ScriptProcessor processor(connection.get());
    // setScriptUtf8 takes UTF-8 bytes, and the Latin1 source encoding tells the processor that
    // each character stands for one byte of the file.
    processor.setScriptUtf8(text);
    processor.setSourceEncoding(ScriptSourceEncoding::Latin1);
    // A ScriptError becomes a test failure carrying its message, so a mis-split shows the server's
    // complaint.
    try {
        QCOMPARE(processor.execute(heldSession(*processor.connection()).session()),
            qsizetype(statements));
    } catch (const ScriptError &error) {
        QFAIL(qPrintable(error.message()));
    }
    const ResultSet rows
        = heldSession(*connection)
              .query(u"SELECT GROUP_CONCAT(HEX(a) ORDER BY n) FROM %1"_qs.arg(scratchTable()));
    // HEX of each value, ordered by n, checks the exact stored bytes of both rows in order.
    QCOMPARE(rows.rows.first().first().toString(), stored);
}

// QTEST_GUILESS_MAIN supplies main with a QCoreApplication, and the moc include provides the
// meta-object the test slots need.
QTEST_GUILESS_MAIN(TestScriptProcessor)
#include "tst_scriptprocessor.moc"
