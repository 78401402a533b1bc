#pragma once

#include <QString>
#include <QStringDecoder>
#include <QStringList>

#include <memory>

class QIODevice;

// How a script changes its statement delimiter.
enum class ScriptDelimiterType {
    Delimiter, // "DELIMITER x" lines (MariaDB/MySQL client)
    SetTerm, // "SET TERM x ;" statements (Firebird isql, also used for PostgreSQL)
};

// One statement cut out of a script.
struct ScriptStatement
{
    // SQL for the server, or one of the command-line client's own commands, which the
    // client carries out itself and never sends as SQL.
    enum class Kind { Sql, ClientCommand };
    // How an SQL statement ended: the delimiter, "\g", "\G" (the client shows its rows
    // vertically), a "\q" that ends the script after it, or the end of the script.
    enum class End { Delimiter, Go, Ego, Quit, Script };

    Kind kind = Kind::Sql;
    End end = End::Delimiter;
    // A client command's name, in lower case as the client lists it ("use", "charset",
    // "quit", "source", "connect", "tee", "system", "pager", "edit"), whichever form the
    // script used ("\u db", "USE db", "\q", "exit"), and its argument read as the client
    // reads it (quotes taken off, escapes read); empty when the command has none.
    QString command;
    QString argument;
    QString text; // trimmed, without its delimiter; inner comments and line breaks kept
    qint64 line = 1; // the script line (from 1) where the statement's first token stands
    bool unterminated = false; // the script ended inside a quote or a comment of this statement
    // A DELIMITER line with nothing after it: the text is that line, never to be sent (the
    // client refuses such a line and keeps the delimiter in force).
    bool delimiterMissing = false;
    // A DELIMITER line whose delimiter holds a backslash, once the line's own escapes are
    // read: the text is that line, refused like the above.
    bool delimiterBackslash = false;
    QStringList parameters; // ":name" and "?" found, only when parameter checking is on
};

// A stretch of a script by character offsets from its start, the end excluded.
struct ScriptSpan
{
    qint64 start = 0;
    qint64 end = 0;
};

// Cuts a script into statements by the rules of the MariaDB command-line client: quotes
// with backslash escapes, backticks, "-- ", "#" and "/* */" comments, executable comments
// ("/*! … */", "/*M! … */") that belong to the statement and inside which "-- " and "#" run
// to the end of the line as the server reads them, and delimiter changes. A "-- " or "#"
// comment that follows a delimiter on its line ends the statement before it and goes with it.
//
// The client's own commands are read as the client reads them and never sent as SQL: the
// short forms ("\g", "\u db", …) anywhere outside quotes and comments, the named forms
// ("use db", "quit", …) as a line of their own when no statement is in progress, or as the
// whole of a statement the delimiter ends. "\g" and "\G" end a statement, "\c" and "clear"
// drop the statement typed so far, "delimiter" and "\d" change the delimiter, "\q", "quit"
// and "exit" end the script (a statement typed before "\q" is still handed out, as the client
// sends it); commands that only change the client's own display are passed over. The others
// are handed out as ScriptStatement::Kind::ClientCommand: "use" and "charset" for the caller
// to carry out, and commands that reach outside the script ("source", "connect", "tee",
// "system", "pager", "edit"), after which the script ends, so that nothing after them runs.
// A command found inside a statement is handed out before that statement, as the client
// carries it out before it sends the statement.
//
// The script is read forward once: from a device it is decoded as UTF-8 in chunks and only
// the statement being cut is held in memory, so a script of any size can be split.
class ScriptSplitter
{
public:
    explicit ScriptSplitter(const QString &script);
    // The device is read from its current position and must outlive the splitter.
    explicit ScriptSplitter(QIODevice *device);
    explicit ScriptSplitter(std::unique_ptr<QIODevice> device);
    ~ScriptSplitter();
    ScriptSplitter(const ScriptSplitter &) = delete;
    ScriptSplitter &operator=(const ScriptSplitter &) = delete;

    // The delimiter in force; a script's own DELIMITER / SET TERM changes it as it is read.
    void setDelimiter(const QString &delimiter);
    QString delimiter() const { return m_delimiter; }
    void setDelimiterType(ScriptDelimiterType type) { m_type = type; }
    ScriptDelimiterType delimiterType() const { return m_type; }
    // Off (the default): ":name" and "?" are ordinary text. On: they are listed in
    // ScriptStatement::parameters.
    void setParamCheck(bool on) { m_paramCheck = on; }
    bool paramCheck() const { return m_paramCheck; }
    // On (the default): a backslash inside a quoted string escapes the next character, as
    // the server reads it in its default mode. Off: an ordinary character, as under
    // NO_BACKSLASH_ESCAPES.
    // It may change between two next() calls, as a statement of the script switches the
    // server's mode: the statements after it are cut by the new reading.
    void setBackslashEscapes(bool on) { m_backslashEscapes = on; }
    bool backslashEscapes() const { return m_backslashEscapes; }
    // Off (the default): text in double quotes is a string, read by the backslash rule above.
    // On, as under the server's ANSI_QUOTES: it is a name, in which a backslash is an ordinary
    // character as it is in backticks ("q\" is a whole name). Like the backslash rule, it
    // may change between two next() calls.
    void setAnsiQuotes(bool on) { m_ansiQuotes = on; }
    bool ansiQuotes() const { return m_ansiQuotes; }
    // For a text that holds one byte a character (a file read as Latin-1), the character set
    // the client reads those bytes in, as the statements run set it (its `charset` command,
    // SET NAMES, SET character_set_client): in the sets whose
    // characters of two bytes may end in an ASCII byte (sjis, cp932, gbk, big5), such a pair
    // inside a quoted string or name is one character, so that a second byte that reads as a
    // backslash or a backtick (0x5C, 0x60) neither escapes nor ends anything. Any other set
    // (the default, empty): every byte is read alone.
    void setMultiByteCharset(const QString &charset);
    // When set, every quoted string or name, comment, delimiter and DELIMITER line read is
    // appended to it, in the order of the script: the stretches that a change of white
    // space must stay out of for the statements to stay the same. Not owned.
    void setOpaqueSpans(QList<ScriptSpan> *spans) { m_opaqueSpans = spans; }
    // Bytes asked of the device per read.
    void setReadChunkSize(qint64 bytes) { m_chunkSize = bytes > 0 ? bytes : 1; }

    // The next statement; false when the script has no more. Throws std::runtime_error when
    // the device cannot be read.
    bool next(ScriptStatement &out);

private:
    bool load(qsizetype index); // makes m_buf[index] available; false past the end
    bool fill();
    QChar at(qsizetype index) const { return m_buf.at(index); }
    bool delimiterAt(qsizetype index);
    bool lineCommentAt(qsizetype index);
    bool executableCommentAt(qsizetype index);
    qsizetype endOfLine(qsizetype index);
    qsizetype skipQuoted(qsizetype index);
    qsizetype skipBlockComment(qsizetype index);
    qsizetype skipExecutableComment(qsizetype index, QStringList *parameters);
    enum class Directive { None, Change, Missing, Backslash };
    Directive delimiterDirectiveAt(
        qsizetype index, bool lineStart, qsizetype *lineEnd, QString *newDelimiter);
    qsizetype trailingCommentAt(qsizetype index);
    qsizetype parameterAt(qsizetype index, QStringList *parameters);
    enum class Step { Text, Go, Ego, Quit, Clear, Refused, Consumed };
    Step backslashCommandAt(qsizetype index, qsizetype *resume);
    bool commandWordAt(qsizetype index);
    int namedCommandLineAt(qsizetype index, qsizetype *lineEnd, QString *argument);
    bool cut(ScriptStatement &out);
    void queueCommand(ScriptStatement command);
    bool takePending(ScriptStatement &out);
    void countLines(qsizetype to);
    void recordOpaque(qsizetype start, qsizetype end);
    void compact();

    QString m_buf;
    qsizetype m_pos = 0; // first character not yet consumed
    qint64 m_line = 1; // line of m_pos
    qsizetype m_lineCounted = 0; // m_buf index up to which lines are counted into m_line
    bool m_atLineStart = true;
    bool m_afterDelimiter = false; // only blanks since a delimiter on the current line
    QIODevice *m_device = nullptr;
    std::unique_ptr<QIODevice> m_ownedDevice;
    QStringDecoder m_decoder { QStringDecoder::Utf8 };
    bool m_deviceDone = true;
    qint64 m_chunkSize = 64 * 1024;
    QString m_delimiter = QStringLiteral(";");
    ScriptDelimiterType m_type = ScriptDelimiterType::Delimiter;
    bool m_paramCheck = false;
    bool m_backslashEscapes = true;
    bool m_ansiQuotes = false;
    // The two-byte characters of the set in force: their first and second bytes.
    enum class MultiByte { None, ShiftJis, Gbk, Big5 };
    MultiByte m_multiByte = MultiByte::None;
    bool twoByteCharacterAt(qsizetype index);
    QList<ScriptSpan> *m_opaqueSpans = nullptr;
    qint64 m_dropped = 0; // characters compact() removed from the front of m_buf
    // Client commands found inside a statement, then that statement: handed out in order.
    QList<ScriptStatement> m_pending;
    qint64 m_wordAt = -1; // where commandWordAt() last looked, from the script's start
    bool m_wordIsCommand = false;
    bool m_ended = false; // a "\q" or a refused command has ended the script
};
