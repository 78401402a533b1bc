#include "ScriptProcessor.h"

#include "Connection.h"
#include "SessionControl.h"
#include "SqlText.h"

#include <QBuffer>
#include <QFile>
#include <QIODevice>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace {

// A character set's name as a session setting spells it: nothing to quote.
bool plainName(const QString &name)
{
    return !name.isEmpty() && std::all_of(name.begin(), name.end(), [](QChar c) {
        return (c.isLetterOrNumber() && c.unicode() < 0x80) || c == u'_';
    });
}

} // namespace

ScriptError::ScriptError(const SqlError &cause, const ScriptStatement &statement, qsizetype index)
    : SqlError(cause.serverMessage(), cause.code(), cause.sqlState())
    , m_statement(statement)
    , m_index(index)
{
}

ScriptError::ScriptError(const QString &message, const ScriptStatement &statement, qsizetype index)
    : SqlError(message)
    , m_statement(statement)
    , m_index(index)
{
}

ScriptProcessor::ScriptProcessor() = default;

ScriptProcessor::ScriptProcessor(Connection *connection)
    : m_connection(connection)
{
}

ScriptProcessor::~ScriptProcessor() = default;

void ScriptProcessor::clear()
{
    m_source = Source::Text;
    m_text.clear();
    m_utf8 = {};
    m_path.clear();
    m_device = nullptr;
    m_statements.clear();
    m_executed = 0;
    m_clientLineBreaks = false;
    m_sourceEncoding = ScriptSourceEncoding::None;
    m_charsetInForce.clear();
}

void ScriptProcessor::setScript(const QString &text)
{
    clear();
    m_text = text;
}

void ScriptProcessor::addLine(const QString &line)
{
    if (m_source != Source::Text)
        clear();
    if (!m_text.isEmpty() && !m_text.endsWith(u'\n') && !m_text.endsWith(u'\r'))
        m_text += QStringLiteral("\r\n");
    m_text += line;
    m_text += QStringLiteral("\r\n");
    m_statements.clear();
}

void ScriptProcessor::setScriptUtf8(QByteArrayView utf8)
{
    clear();
    m_source = Source::Utf8;
    m_utf8 = utf8;
}

QString ScriptProcessor::script() const
{
    // The engines that take the whole text at once need it as text; a script in place is
    // copied only for them.
    const QString text = m_source == Source::Utf8 ? QString::fromUtf8(m_utf8)
        : m_source == Source::Text                ? m_text
                                                  : QString();
    if (text.isEmpty())
        return {};
    QString lines;
    lines.reserve(text.size() + text.size() / 16 + 2);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == u'\r') {
            if (i + 1 < n && text.at(i + 1) == u'\n')
                ++i;
            lines += QStringLiteral("\r\n");
        } else if (c == u'\n') {
            lines += QStringLiteral("\r\n");
        } else {
            lines += c;
        }
    }
    if (!lines.endsWith(QStringLiteral("\r\n")))
        lines += QStringLiteral("\r\n");
    return lines;
}

void ScriptProcessor::setScriptFile(const QString &path)
{
    clear();
    m_source = Source::File;
    m_path = path;
}

void ScriptProcessor::setScriptDevice(QIODevice *device)
{
    clear();
    m_source = Source::Device;
    m_device = device;
}

void ScriptProcessor::setDelimiter(const QString &delimiter)
{
    m_delimiter = delimiter.isEmpty() ? QStringLiteral(";") : delimiter;
}

std::unique_ptr<ScriptSplitter> ScriptProcessor::splitter() const
{
    std::unique_ptr<ScriptSplitter> result;
    switch (m_source) {
    case Source::Text:
        result = std::make_unique<ScriptSplitter>(m_text);
        break;
    case Source::Utf8: {
        // Read as a file is: decoded a piece at a time, only the statement being cut held.
        auto buffer = std::make_unique<QBuffer>();
        buffer->setData(QByteArray::fromRawData(m_utf8.data(), m_utf8.size()));
        buffer->open(QIODevice::ReadOnly);
        result = std::make_unique<ScriptSplitter>(std::unique_ptr<QIODevice>(std::move(buffer)));
        break;
    }
    case Source::File: {
        auto file = std::make_unique<QFile>(m_path);
        if (!file->open(QIODevice::ReadOnly))
            throw std::runtime_error(
                ("Cannot open the script " + m_path + ": " + file->errorString()).toStdString());
        result = std::make_unique<ScriptSplitter>(std::unique_ptr<QIODevice>(std::move(file)));
        break;
    }
    case Source::Device:
        result = std::make_unique<ScriptSplitter>(m_device);
        break;
    }
    result->setDelimiter(m_delimiter);
    result->setDelimiterType(m_delimiterType);
    result->setParamCheck(m_paramCheck);
    // Strings and names are cut as the server will read them, bytes as the client reads them.
    followServerMode(*result);
    return result;
}

void ScriptProcessor::parse()
{
    m_statements.clear();
    const auto source = splitter();
    ScriptStatement statement;
    while (source->next(statement))
        m_statements.append(statement);
}

qsizetype ScriptProcessor::execute(Session &session)
{
    m_executed = 0;
    const auto source = splitter();
    ScriptStatement statement;
    struct CharsetBack
    {
        ScriptProcessor &processor;
        Session &session;
        ~CharsetBack() { processor.restoreSessionCharset(session); }
    } charsetBack { *this, session };
    while (source->next(statement)) {
        executeStatement(session, statement, m_executed);
        ++m_executed;
        followServerMode(*source);
    }
    return m_executed;
}

void ScriptProcessor::followServerMode(ScriptSplitter &splitter) const
{
    splitter.setBackslashEscapes(
        !m_connection || m_connection->backslashMode() == BackslashMode::Escape);
    splitter.setAnsiQuotes(m_connection && sessionAnsiQuotes(*m_connection));
    // Only a text of one byte a character still holds the pairs apart: a file read as UTF-8
    // has no such bytes in it. The client reads the bytes in the set the server reads them in
    // now, however the script set it (SET NAMES, SET character_set_client, its charset command).
    if (m_sourceEncoding == ScriptSourceEncoding::Latin1)
        splitter.setMultiByteCharset(charsetInForce());
}

QString ScriptProcessor::charsetInForce() const
{
    if (!m_charsetInForce.isEmpty() || !m_connection)
        return m_charsetInForce;
    return m_connection->engineFamily() == u"mysql" ? m_connection->sessionCharset() : QString();
}

bool ScriptProcessor::carriesOut(const QString &clientCommand)
{
    return clientCommand == u"use" || clientCommand == u"charset" || clientCommand == u"quit";
}

QString ScriptProcessor::clientCommandSql(const ScriptStatement &statement)
{
    if (statement.kind != ScriptStatement::Kind::ClientCommand || statement.argument.isEmpty())
        return {};
    // The argument is a name, written as one: it can change nothing else in the statement.
    if (statement.command == u"use")
        return QStringLiteral("USE ") + quoteIdentifier(statement.argument);
    if (statement.command == u"charset")
        return QStringLiteral("SET NAMES ") + quoteLiteral(statement.argument);
    return {};
}

void ScriptProcessor::executeStatement(
    Session &session, const ScriptStatement &statement, qsizetype index)
{
    // An unclosed quote or comment has swallowed the rest of the script: say so plainly,
    // with its line, instead of sending that text and leaving the server to guess.
    if (statement.unterminated)
        throw ScriptError(QStringLiteral("Unterminated quoted text or comment in the statement "
                                         "starting at line %1")
                              .arg(statement.line),
            statement, index);
    if (statement.delimiterMissing)
        throw ScriptError(QStringLiteral("DELIMITER at line %1 must be followed by a delimiter")
                              .arg(statement.line),
            statement, index);
    if (statement.delimiterBackslash)
        throw ScriptError(
            QStringLiteral("DELIMITER at line %1 cannot contain a backslash character")
                .arg(statement.line),
            statement, index);
    if (!statement.parameters.isEmpty())
        throw ScriptError(QStringLiteral("No value for the parameter %1 in the statement "
                                         "starting at line %2")
                              .arg(statement.parameters.first())
                              .arg(statement.line),
            statement, index);
    if (statement.kind == ScriptStatement::Kind::ClientCommand) {
        if (!carriesOut(statement.command))
            throw ScriptError(QStringLiteral("The client command %1 at line %2 is not run here: "
                                             "the script stops before it")
                                  .arg(statement.command)
                                  .arg(statement.line),
                statement, index);
        if (statement.command == u"quit")
            return;
        if (statement.argument.isEmpty())
            throw ScriptError(QStringLiteral("%1 at line %2 must be followed by its argument")
                                  .arg(statement.command)
                                  .arg(statement.line),
                statement, index);
    }
    if (!m_connection)
        throw ScriptError(
            QStringLiteral("The script has no connection to run on"), statement, index);
    // The mariadb client reads a script line by line and joins the lines with LF, so a CR LF
    // inside a statement (a literal's value, a routine's body) reaches the server as LF.
    QString text = statement.kind == ScriptStatement::Kind::ClientCommand
        ? clientCommandSql(statement)
        : statement.text;
    if (m_clientLineBreaks)
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    try {
        if (m_connection->engineFamily() != u"mysql") {
            session.executeDirect(text);
            return;
        }
        if (m_charsetInForce.isEmpty())
            m_charsetInForce = m_connection->sessionCharset();
        session.executeDirect(
            text, encodeScriptStatement(text, m_sourceEncoding, m_charsetInForce));
    } catch (const SqlError &error) {
        throw ScriptError(error, statement, index);
    }
    if (const QString charset = clientCharsetSetByLastStatement(*m_connection); !charset.isEmpty())
        m_charsetInForce = charset;
    else if (statement.kind == ScriptStatement::Kind::ClientCommand
        && statement.command == u"charset")
        m_charsetInForce = statement.argument; // a server that does not track its settings
}

void ScriptProcessor::restoreSessionCharset(Session &session)
{
    const QString changed = std::exchange(m_charsetInForce, QString());
    if (!m_connection || changed.isEmpty() || !m_connection->isConnected())
        return;
    const QString own = m_connection->sessionCharset();
    if (!plainName(own) || changed.compare(own, Qt::CaseInsensitive) == 0)
        return;
    try {
        session.executeDirect(QStringLiteral("SET NAMES ") + own);
    } catch (const SqlError &) {
        // A session that is gone starts in its own set again when it is renewed.
    }
}
