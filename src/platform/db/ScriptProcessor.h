#pragma once

#include "ScriptCharset.h"
#include "ScriptSplitter.h"
#include "SqlError.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <memory>

class Connection;
class Session;
class QIODevice;

// A statement of a script failed. The message is the server's (or the reason the
// statement could not be sent); the statement, its index and line say which one.
class ScriptError : public SqlError
{
public:
    ScriptError(const SqlError &cause, const ScriptStatement &statement, qsizetype index);
    ScriptError(const QString &message, const ScriptStatement &statement, qsizetype index);

    const ScriptStatement &statement() const { return m_statement; }
    QString statementText() const { return m_statement.text; }
    qsizetype statementIndex() const { return m_index; } // from 0, in script order
    qint64 statementLine() const { return m_statement.line; }

private:
    ScriptStatement m_statement;
    qsizetype m_index;
};

// Splits a script into statements (see ScriptSplitter) and runs them one by one on a
// connection. Settings (delimiter, delimiter type, parameter check, connection) stay until
// changed; clear() only forgets the script.
//
// Callers that must go on after a failing statement take the statements one at a time
// from splitter() (or parse() and statement(i)) and run each with executeStatement().
class ScriptProcessor
{
public:
    using DelimiterType = ScriptDelimiterType;

    ScriptProcessor();
    explicit ScriptProcessor(Connection *connection);
    ~ScriptProcessor();
    ScriptProcessor(const ScriptProcessor &) = delete;
    ScriptProcessor &operator=(const ScriptProcessor &) = delete;

    // Not owned; may be null (execute() then fails).
    void setConnection(Connection *connection) { m_connection = connection; }
    Connection *connection() const { return m_connection; }

    // Forgets the script, its source, the statements parsed from it and how its line breaks
    // are sent (setClientLineBreaks).
    void clear();

    // The script as text in memory, kept with its own line breaks for the server.
    void setScript(const QString &text);
    // Appends one line (ended by CR LF).
    void addLine(const QString &line);
    // A script held elsewhere as UTF-8 (an editor's own text), read where it lies: never
    // copied, so it must stay alive and unchanged until the processor is cleared or given
    // another script. The splitters of parse(), execute() and splitter() read it as a file.
    void setScriptUtf8(QByteArrayView utf8);
    // The in-memory script as a list of lines: every line ends with CR LF. Empty when the
    // script comes from a file or a device.
    QString script() const;
    // A script read from a file or device when it is parsed or executed, never held whole.
    // The device is not owned and must outlive the next parse or execute.
    void setScriptFile(const QString &path);
    void setScriptDevice(QIODevice *device);

    // The delimiter a run starts with (";" by default); the script's own delimiter lines
    // change it only for that run.
    void setDelimiter(const QString &delimiter);
    QString delimiter() const { return m_delimiter; }
    void setDelimiterType(DelimiterType type) { m_delimiterType = type; }
    DelimiterType delimiterType() const { return m_delimiterType; }
    // Off by default: ":name" and "?" are sent untouched. On: they are taken for
    // parameters, and as no values can be given, a statement holding one is not run.
    void setParamCheck(bool on) { m_paramCheck = on; }
    bool paramCheck() const { return m_paramCheck; }
    // On: every CR LF in a statement reaches the server as LF, as the mariadb client sends a
    // script it reads line by line (the script window's runs). Off, the default again for each
    // new script: statements go out as written, as generated statements holding values need.
    void setClientLineBreaks(bool on) { m_clientLineBreaks = on; }
    bool clientLineBreaks() const { return m_clientLineBreaks; }

    // Where the script's text came from (None, the default again for each new script): on
    // MariaDB/MySQL each statement is sent as the bytes encodeScriptStatement() gives for it
    // in the character set in force at that point. That set starts as the session's own and
    // follows what the statements run set it to (SET NAMES, SET character_set_client, as the
    // server tells after each one).
    void setSourceEncoding(ScriptSourceEncoding encoding) { m_sourceEncoding = encoding; }
    ScriptSourceEncoding sourceEncoding() const { return m_sourceEncoding; }
    // Gives the session its own character set back when the statements run changed it, so
    // that what the program sends and reads after the script is read as it was before. Errors
    // are left for the next statement to meet.
    void restoreSessionCharset(Session &session);

    // Splits the whole script into statements() (for scripts that fit in memory).
    void parse();
    const QList<ScriptStatement> &statements() const { return m_statements; }
    qsizetype statementCount() const { return m_statements.size(); }
    QString statement(qsizetype index) const { return m_statements.at(index).text; }

    // A fresh splitter over the script with the processor's settings, for taking the
    // statements one at a time. Throws std::runtime_error when the file cannot be opened.
    std::unique_ptr<ScriptSplitter> splitter() const;

    // Runs the statements in order, streaming the script, and stops at the first failure:
    // the statements before it stay executed, the rest are not run. Throws ScriptError.
    // Returns the number of statements executed. The statements go on `session`, which is the
    // session of connection().
    qsizetype execute(Session &session);
    // The statements the last execute() ran successfully.
    qsizetype executedCount() const { return m_executed; }

    // Runs one statement on the connection as execute() does (an unterminated statement, a
    // refused DELIMITER line or one with parameters is refused). A client command is carried
    // out as the client does: "use" changes the session's database, "charset" its character
    // set (SET NAMES), "quit" does nothing (the splitter hands out nothing after it); the
    // others are refused. Throws ScriptError carrying the given index.
    void executeStatement(Session &session, const ScriptStatement &statement, qsizetype index = 0);

    // To be called after each statement run from the splitter: a statement may have switched
    // how the server reads backslashes and double quotes (sql_mode NO_BACKSLASH_ESCAPES and
    // ANSI_QUOTES, which the server reports after every statement), and the rest of the script
    // is cut as it now reads them. A statement may also have changed the character set the
    // session reads (SET NAMES, SET character_set_client, also inside "/*! … */", the "charset"
    // command), which is the set the client reads a file's bytes in after it: in sjis, cp932,
    // gbk, big5 and gb18030 a character of two bytes may end in a byte that reads as a
    // backslash or a backtick, and the rest is cut with such pairs kept whole.
    void followServerMode(ScriptSplitter &splitter) const;

    // Whether executeStatement() carries out the client command of that name (see above).
    static bool carriesOut(const QString &clientCommand);
    // The statement the client command "use" or "charset" stands for; empty for the others
    // and for a command without its argument.
    static QString clientCommandSql(const ScriptStatement &statement);

private:
    enum class Source { Text, Utf8, File, Device };

    Connection *m_connection = nullptr;
    Source m_source = Source::Text;
    QString m_text;
    QByteArrayView m_utf8;
    QString m_path;
    QIODevice *m_device = nullptr;
    QString m_delimiter = QStringLiteral(";");
    DelimiterType m_delimiterType = DelimiterType::Delimiter;
    bool m_paramCheck = false;
    bool m_clientLineBreaks = false;
    ScriptSourceEncoding m_sourceEncoding = ScriptSourceEncoding::None;
    // The set the session reads statements in, as the statements run left it; empty until the
    // first is sent (the session's own set then).
    QString m_charsetInForce;
    QString charsetInForce() const;
    QList<ScriptStatement> m_statements;
    qsizetype m_executed = 0;
};
