#include "ScriptSplitter.h"

#include <QIODevice>
#include <QRegularExpression>

#include <algorithm>
#include <stdexcept>

namespace {

constexpr qsizetype NotFound = -1;

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\f' || c == u'\v';
}

bool isLineBreak(QChar c)
{
    return c == u'\n' || c == u'\r';
}

bool isIdentifierChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// Keeps the text up to the end of its last non-blank character.
QString trimmedEnd(QStringView text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    qsizetype start = 0;
    while (start < end && text.at(start).isSpace())
        ++start;
    return text.mid(start, end - start).toString();
}

// What the splitter does with one of the client's own commands.
enum class Action {
    HandOut, // the caller carries it out
    Refuse, // handed out to be refused; the script ends with it
    Quit,
    Go,
    Ego,
    Clear,
    Delimiter,
    Ignore, // changes only what the client shows
};

struct ClientCommandInfo
{
    QLatin1StringView name;
    char16_t shortForm;
    bool takesArgument;
    Action action;
};

// The client's commands, as its "help" lists them.
constexpr ClientCommandInfo clientCommands[] = {
    { QLatin1StringView("?"), u'?', true, Action::Ignore },
    { QLatin1StringView("charset"), u'C', true, Action::HandOut },
    { QLatin1StringView("clear"), u'c', false, Action::Clear },
    { QLatin1StringView("connect"), u'r', true, Action::Refuse },
    { QLatin1StringView("delimiter"), u'd', true, Action::Delimiter },
    { QLatin1StringView("edit"), u'e', false, Action::Refuse },
    { QLatin1StringView("ego"), u'G', false, Action::Ego },
    { QLatin1StringView("exit"), u'q', false, Action::Quit },
    { QLatin1StringView("go"), u'g', false, Action::Go },
    { QLatin1StringView("help"), u'h', true, Action::Ignore },
    { QLatin1StringView("nopager"), u'n', false, Action::Ignore },
    { QLatin1StringView("notee"), u't', false, Action::Ignore },
    { QLatin1StringView("nowarning"), u'w', false, Action::Ignore },
    { QLatin1StringView("pager"), u'P', true, Action::Refuse },
    { QLatin1StringView("print"), u'p', false, Action::Ignore },
    { QLatin1StringView("prompt"), u'R', true, Action::Ignore },
    { QLatin1StringView("quit"), u'q', false, Action::Quit },
    { QLatin1StringView("rehash"), u'#', false, Action::Ignore },
    { QLatin1StringView("sandbox"), u'-', false, Action::Ignore },
    { QLatin1StringView("source"), u'.', true, Action::Refuse },
    { QLatin1StringView("status"), u's', false, Action::Ignore },
    { QLatin1StringView("system"), u'!', true, Action::Refuse },
    { QLatin1StringView("tee"), u'T', true, Action::Refuse },
    { QLatin1StringView("use"), u'u', true, Action::HandOut },
    { QLatin1StringView("warnings"), u'W', false, Action::Ignore },
};

const ClientCommandInfo *shortCommand(QChar c)
{
    for (const ClientCommandInfo &info : clientCommands) {
        // "\q" is "quit" rather than its synonym "exit"
        if (info.shortForm == c.unicode() && info.name != QLatin1StringView("exit"))
            return &info;
    }
    return nullptr;
}

const ClientCommandInfo *namedCommand(QStringView word)
{
    // Asked of every statement that starts like a command: the length and the first letter
    // rule out most names before they are compared.
    if (word.isEmpty() || word.size() > 9)
        return nullptr;
    for (const ClientCommandInfo &info : clientCommands) {
        if (info.name.size() != word.size())
            continue;
        qsizetype i = 0;
        // The names are ASCII: a letter matches in either case.
        while (i < word.size()) {
            const char16_t c = word.at(i).unicode();
            const char16_t n = char16_t(info.name.at(i).unicode());
            if (c != n && !(c >= u'A' && c <= u'Z' && c + 32 == n))
                break;
            ++i;
        }
        if (i == word.size())
            return &info;
    }
    return nullptr;
}

// Whether a word may start a command's name: a cheap test before the name is read.
bool mayStartCommand(QChar c)
{
    switch (c.unicode() | 0x20) {
    case u'?':
    case u'c':
    case u'd':
    case u'e':
    case u'g':
    case u'h':
    case u'n':
    case u'p':
    case u'q':
    case u'r':
    case u's':
    case u't':
    case u'u':
    case u'w':
        return true;
    default:
        return false;
    }
}

// The first argument of a client command, from the text after its name, as the client reads
// it: blanks skipped, then a word that runs to the next space, or a quoted one ('x', "x",
// `x`) without its quotes. A backslash takes the next character as it is (not inside
// backticks, and for a short form such as "\u" it is the only escape); a doubled quote stands
// for one. False when there is no argument or its quote is left open.
bool readCommandArgument(QStringView rest, bool shortForm, QString *argument)
{
    qsizetype i = 0;
    while (i < rest.size() && rest.at(i).isSpace())
        ++i;
    QChar quote;
    if (i < rest.size() && (rest.at(i) == u'\'' || rest.at(i) == u'"' || rest.at(i) == u'`'))
        quote = rest.at(i++);
    QString result;
    bool closed = quote.isNull();
    for (; i < rest.size(); ++i) {
        const QChar c = rest.at(i);
        const bool more = i + 1 < rest.size();
        const bool escaped = shortForm ? c == u'\\' && more
                                       : (c == u'\\' && more && quote != u'`')
                || (!quote.isNull() && c == quote && more && rest.at(i + 1) == quote);
        if (escaped) {
            result += rest.at(++i);
        } else if (c == (quote.isNull() ? QChar(u' ') : quote)) {
            closed = true;
            break;
        } else {
            result += c;
        }
    }
    if (!closed || result.isEmpty())
        return false;
    *argument = result;
    return true;
}

// The client command that a whole line (or the whole of a statement the delimiter ends) is,
// or null: its name is the first word (after blanks, up to a space or a tab), and it has an
// argument only when the command takes one. A text that holds the delimiter or "\g" is SQL.
const ClientCommandInfo *commandOfLine(
    QStringView line, const QString &delimiter, QString *argument)
{
    qsizetype start = 0;
    while (start < line.size() && line.at(start).isSpace())
        ++start;
    if (start == line.size() || !mayStartCommand(line.at(start)))
        return nullptr;
    qsizetype end = start;
    while (end < line.size() && line.at(end) != u' ' && line.at(end) != u'\t')
        ++end;
    const ClientCommandInfo *info = namedCommand(line.mid(start, end - start));
    if (!info || line.contains(delimiter) || line.contains(QLatin1StringView("\\g")))
        return nullptr;
    QStringView rest = line.mid(end);
    argument->clear();
    if (rest.trimmed().isEmpty())
        return info;
    if (!info->takesArgument || !readCommandArgument(rest, false, argument))
        return nullptr;
    return info;
}

} // namespace

ScriptSplitter::ScriptSplitter(const QString &script)
    : m_buf(script)
{
}

ScriptSplitter::ScriptSplitter(QIODevice *device)
    : m_device(device)
    , m_deviceDone(device == nullptr)
{
}

ScriptSplitter::ScriptSplitter(std::unique_ptr<QIODevice> device)
    : m_device(device.get())
    , m_ownedDevice(std::move(device))
    , m_deviceDone(m_device == nullptr)
{
}

ScriptSplitter::~ScriptSplitter() = default;

void ScriptSplitter::setDelimiter(const QString &delimiter)
{
    m_delimiter = delimiter.isEmpty() ? QStringLiteral(";") : delimiter;
}

bool ScriptSplitter::fill()
{
    if (m_deviceDone)
        return false;
    QByteArray chunk(m_chunkSize, Qt::Uninitialized);
    for (;;) {
        const qint64 n = m_device->read(chunk.data(), chunk.size());
        if (n < 0) {
            m_deviceDone = true;
            throw std::runtime_error(
                ("Cannot read the script: " + m_device->errorString()).toStdString());
        }
        if (n == 0) {
            // A pipe or socket may simply have nothing yet; a file is at its end.
            if (m_device->isSequential() && !m_device->atEnd() && m_device->waitForReadyRead(-1))
                continue;
            m_deviceDone = true;
            m_buf += m_decoder(QByteArrayView());
            return false;
        }
        const qsizetype before = m_buf.size();
        m_buf += m_decoder(QByteArrayView(chunk.constData(), n));
        // A chunk that ends inside a multi-byte character decodes to nothing yet.
        if (m_buf.size() > before)
            return true;
    }
}

bool ScriptSplitter::load(qsizetype index)
{
    while (index >= m_buf.size()) {
        if (!fill())
            return false;
    }
    return true;
}

void ScriptSplitter::countLines(qsizetype to)
{
    for (qsizetype i = m_lineCounted; i < to; ++i) {
        const QChar c = m_buf.at(i);
        // CR LF is one break: the LF is counted only when no CR stands before it.
        if (c == u'\r' || (c == u'\n' && (i == 0 || m_buf.at(i - 1) != u'\r')))
            ++m_line;
    }
    if (to > m_lineCounted)
        m_lineCounted = to;
}

void ScriptSplitter::recordOpaque(qsizetype start, qsizetype end)
{
    if (m_opaqueSpans)
        m_opaqueSpans->append({ m_dropped + start, m_dropped + end });
}

void ScriptSplitter::compact()
{
    // A script given as text is in memory already; a device's consumed text is dropped so
    // that only the statement being cut is held. One character is kept for countLines.
    if (!m_device || m_pos < 64 * 1024)
        return;
    countLines(m_pos);
    const qsizetype drop = m_pos - 1;
    m_buf.remove(0, drop);
    m_dropped += drop;
    m_pos -= drop;
    m_lineCounted -= drop;
}

bool ScriptSplitter::delimiterAt(qsizetype index)
{
    const qsizetype n = m_delimiter.size();
    if (at(index) != m_delimiter.at(0))
        return false;
    if (n > 1 && !load(index + n - 1))
        return false;
    return QStringView(m_buf).mid(index, n) == m_delimiter;
}

// "#" always; "--" only when a blank, a control character or the end follows, as the
// server reads it ("1--1" is an expression).
bool ScriptSplitter::lineCommentAt(qsizetype index)
{
    const QChar c = at(index);
    if (c == u'#')
        return true;
    if (c != u'-' || !load(index + 1) || at(index + 1) != u'-')
        return false;
    return !load(index + 2) || at(index + 2).unicode() <= 0x20;
}

bool ScriptSplitter::executableCommentAt(qsizetype index)
{
    // index stands on "/*"
    if (!load(index + 2))
        return false;
    if (at(index + 2) == u'!')
        return true;
    return at(index + 2) == u'M' && load(index + 3) && at(index + 3) == u'!';
}

qsizetype ScriptSplitter::endOfLine(qsizetype index)
{
    while (load(index) && !isLineBreak(at(index)))
        ++index;
    return index;
}

void ScriptSplitter::setMultiByteCharset(const QString &charset)
{
    const auto is = [&charset](const char *name) {
        return charset.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    };
    m_multiByte = is("sjis") || is("cp932") ? MultiByte::ShiftJis
        // gb18030's two-byte characters are gbk's; its four-byte ones hold digits where a
        // trail byte would stand, which read alone harm nothing.
        : is("gbk") || is("gb18030") ? MultiByte::Gbk
        : is("big5")                 ? MultiByte::Big5
                                     : MultiByte::None;
}

bool ScriptSplitter::twoByteCharacterAt(qsizetype index)
{
    if (m_multiByte == MultiByte::None)
        return false;
    const char16_t first = at(index).unicode();
    const bool lead = m_multiByte == MultiByte::ShiftJis
        ? (first >= 0x81 && first <= 0x9f) || (first >= 0xe0 && first <= 0xfc)
        : first >= 0x81 && first <= 0xfe;
    if (!lead || !load(index + 1))
        return false;
    const char16_t second = at(index + 1).unicode();
    switch (m_multiByte) {
    case MultiByte::ShiftJis:
        return second >= 0x40 && second <= 0xfc && second != 0x7f;
    case MultiByte::Gbk:
        return second >= 0x40 && second <= 0xfe && second != 0x7f;
    case MultiByte::Big5:
        return (second >= 0x40 && second <= 0x7e) || (second >= 0xa1 && second <= 0xfe);
    case MultiByte::None:
        break;
    }
    return false;
}

// index stands on the opening quote; returns the index after the closing one.
qsizetype ScriptSplitter::skipQuoted(qsizetype index)
{
    const QChar quote = at(index);
    // Names never take escapes: in backticks, and in double quotes under ANSI_QUOTES.
    const bool escapes = m_backslashEscapes && quote != u'`' && !(m_ansiQuotes && quote == u'"');
    ++index;
    for (;;) {
        if (!load(index))
            return NotFound;
        if (m_multiByte == MultiByte::None) {
            // Most of a dump lies between quotes: the text loaded so far is read in one
            // tight loop, and more is loaded only once it is used up.
            const QChar *const text = m_buf.constData();
            const qsizetype loaded = m_buf.size();
            while (index < loaded) {
                const QChar c = text[index];
                if (c == quote)
                    return index + 1; // a doubled quote reopens at once in the caller's loop
                index += escapes && c == u'\\' ? 2 : 1;
            }
            continue;
        }
        if (twoByteCharacterAt(index)) {
            index += 2;
            continue;
        }
        const QChar c = at(index);
        if (c == quote)
            return index + 1; // a doubled quote reopens at once in the caller's loop
        if (escapes && c == u'\\')
            ++index;
        ++index;
    }
}

qsizetype ScriptSplitter::skipBlockComment(qsizetype index)
{
    index += 2;
    for (;;) {
        if (!load(index + 1))
            return NotFound;
        if (at(index) == u'*' && at(index + 1) == u'/')
            return index + 2;
        ++index;
    }
}

// The server reads the inside of "/*! … */" as SQL, so quotes inside are honoured, a
// delimiter inside does not end the statement, and a "-- " or "#" comment inside runs to the
// end of its line: a "*/" after it on that line is comment text and closes nothing.
qsizetype ScriptSplitter::skipExecutableComment(qsizetype index, QStringList *parameters)
{
    index += 2;
    for (;;) {
        if (!load(index))
            return NotFound;
        const QChar c = at(index);
        if (c == u'*' && load(index + 1) && at(index + 1) == u'/')
            return index + 2;
        if ((c == u'#' || c == u'-') && lineCommentAt(index)) {
            index = endOfLine(index);
        } else if (c == u'\'' || c == u'"' || c == u'`') {
            index = skipQuoted(index);
            if (index == NotFound)
                return NotFound;
        } else if (c == u'/' && load(index + 1) && at(index + 1) == u'*') {
            index = skipBlockComment(index);
            if (index == NotFound)
                return NotFound;
        } else if (parameters && (c == u':' || c == u'?')) {
            index = parameterAt(index, parameters);
        } else {
            ++index;
        }
    }
}

// ":name" (not "::" casts, not ":=" assignments) or "?"; returns the index after it.
qsizetype ScriptSplitter::parameterAt(qsizetype index, QStringList *parameters)
{
    if (at(index) == u'?') {
        parameters->append(QStringLiteral("?"));
        return index + 1;
    }
    if (index > 0 && at(index - 1) == u':')
        return index + 1;
    qsizetype end = index + 1;
    while (load(end) && isIdentifierChar(at(end)))
        ++end;
    if (end == index + 1)
        return index + 1;
    const QString name = m_buf.mid(index + 1, end - index - 1);
    if (!parameters->contains(name))
        parameters->append(name);
    return end;
}

// "DELIMITER x" as the first word of a line (any case). As in the client, a quoted argument
// ('x', "x" or `x`) is taken without its quotes, and a line with no argument is Missing; an
// empty or unclosed quoted argument makes the line plain SQL. A backslash escapes the next
// character ('x\'y', a\;b) and is dropped; a delimiter that still holds one (a\\b, `a\b`,
// a trailing one) is refused, the delimiter in force kept. The word followed at once by the
// delimiter in force ("delimiter;") is the directive without an argument, at the start of a
// line and also right after an earlier statement's delimiter on the same line, where it is
// the only form the client takes.
ScriptSplitter::Directive ScriptSplitter::delimiterDirectiveAt(
    qsizetype index, bool lineStart, qsizetype *lineEnd, QString *newDelimiter)
{
    static const QString keyword = QStringLiteral("delimiter");
    const qsizetype n = keyword.size();
    if (!load(index + n - 1)
        || QStringView(m_buf).mid(index, n).compare(keyword, Qt::CaseInsensitive) != 0)
        return Directive::None;
    if (load(index + n) && delimiterAt(index + n)) {
        *lineEnd = index + n + m_delimiter.size();
        return Directive::Missing;
    }
    if (!lineStart)
        return Directive::None;
    if (load(index + n) && !isBlank(at(index + n)) && !isLineBreak(at(index + n)))
        return Directive::None;
    const qsizetype end = endOfLine(index + n);
    qsizetype start = index + n;
    while (start < end && isBlank(at(start)))
        ++start;
    *lineEnd = end;
    if (start == end)
        return Directive::Missing;

    const QChar quote = at(start);
    if (quote != u'\'' && quote != u'"' && quote != u'`') {
        QString delimiter;
        for (qsizetype i = start; i < end && !at(i).isSpace(); ++i) {
            if (at(i) == u'\\' && i + 1 < end)
                ++i;
            delimiter += at(i);
        }
        *newDelimiter = delimiter;
        return delimiter.contains(u'\\') ? Directive::Backslash : Directive::Change;
    }
    const bool escapes = quote != u'`';
    QString delimiter;
    for (qsizetype i = start + 1;;) {
        if (i >= end)
            return Directive::None;
        const QChar c = at(i);
        if (escapes && c == u'\\' && i + 1 < end) {
            delimiter += at(i + 1);
            i += 2;
        } else if (c == quote && i + 1 < end && at(i + 1) == quote) {
            delimiter += quote;
            i += 2;
        } else if (c == quote) {
            break; // whatever follows the closing quote is ignored
        } else {
            delimiter += c;
            ++i;
        }
    }
    if (delimiter.isEmpty())
        return Directive::None;
    *newDelimiter = delimiter;
    return delimiter.contains(u'\\') ? Directive::Backslash : Directive::Change;
}

// A "-- " or "#" comment after nothing but blanks from index on the line; returns its end, or
// index when there is none. The dashes need a blank after them here, as the client reads it.
qsizetype ScriptSplitter::trailingCommentAt(qsizetype index)
{
    qsizetype p = index;
    while (load(p) && isBlank(at(p)))
        ++p;
    if (!load(p))
        return index;
    const bool comment = at(p) == u'#'
        || (at(p) == u'-' && load(p + 2) && at(p + 1) == u'-' && isBlank(at(p + 2)));
    return comment ? endOfLine(p) : index;
}

namespace {

ScriptStatement commandStatement(
    QLatin1StringView name, QString text, qint64 line, QString argument = QString())
{
    ScriptStatement command;
    command.kind = ScriptStatement::Kind::ClientCommand;
    command.command = name;
    command.argument = std::move(argument);
    command.text = std::move(text);
    command.line = line;
    return command;
}

} // namespace

void ScriptSplitter::queueCommand(ScriptStatement command)
{
    m_pending.append(std::move(command));
}

bool ScriptSplitter::takePending(ScriptStatement &out)
{
    if (m_pending.isEmpty())
        return false;
    out = m_pending.takeFirst();
    return true;
}

// index stands on a backslash outside quotes and comments. A client command's short form
// there is carried out as far as the splitter goes (a delimiter change), queued when it is
// handed out, and said how the statement being cut goes on; *resume is where the text after
// it starts. A command that takes an argument owns the rest of its line up to the delimiter
// (the new one, after a delimiter change), which it swallows too, as the client reads it.
ScriptSplitter::Step ScriptSplitter::backslashCommandAt(qsizetype index, qsizetype *resume)
{
    if (!load(index + 1))
        return Step::Text;
    const ClientCommandInfo *info = shortCommand(at(index + 1));
    if (!info)
        return Step::Text; // "\N" (NULL) and the like are SQL
    qsizetype end = index + 2;
    QString argument;
    bool hasArgument = false;
    if (info->takesArgument) {
        const qsizetype lineEnd = endOfLine(end);
        hasArgument
            = readCommandArgument(QStringView(m_buf).mid(end, lineEnd - end), true, &argument);
        if (info->action == Action::Delimiter && hasArgument && !argument.contains(u'\\'))
            m_delimiter = argument;
        while (end < lineEnd && !delimiterAt(end))
            ++end;
        if (end < lineEnd)
            end += m_delimiter.size();
    }
    recordOpaque(index, end);
    *resume = end;
    switch (info->action) {
    case Action::Go:
        return Step::Go;
    case Action::Ego:
        return Step::Ego;
    case Action::Quit:
        return Step::Quit;
    case Action::Clear:
        return Step::Clear;
    case Action::Ignore:
        return Step::Consumed;
    default:
        break;
    }
    countLines(index);
    const QString text = trimmedEnd(QStringView(m_buf).mid(index, end - index));
    if (info->action == Action::Delimiter) {
        if (!hasArgument || argument.contains(u'\\')) {
            // Refused with its line, as a DELIMITER line is; the delimiter stays.
            ScriptStatement refused;
            refused.text = text;
            refused.line = m_line;
            refused.delimiterMissing = !hasArgument;
            refused.delimiterBackslash = hasArgument;
            queueCommand(std::move(refused));
        }
        return Step::Consumed;
    }
    queueCommand(commandStatement(info->name, text, m_line, argument));
    return info->action == Action::Refuse ? Step::Refused : Step::Consumed;
}

// Whether the word at index (up to a blank, a line break or the delimiter's first character)
// is the name of a client command: a quick test before the exact one.
// Asked at the start of every statement, and again when the delimiter ends it: the answer for
// the last place asked is kept.
bool ScriptSplitter::commandWordAt(qsizetype index)
{
    if (m_dropped + index == m_wordAt)
        return m_wordIsCommand;
    m_wordAt = m_dropped + index;
    m_wordIsCommand = false;
    if (!mayStartCommand(at(index)))
        return false;
    constexpr qsizetype longestName = 9;
    load(index + longestName); // as much as there is of it
    const qsizetype last = std::min(m_buf.size(), index + longestName + 1);
    qsizetype end = index;
    // A statement's text ends before its delimiter: "clear;" is the command "clear".
    const QChar delimiter = m_delimiter.at(0);
    while (end < last && at(end) != u' ' && at(end) != u'\t' && !isLineBreak(at(end))
        && at(end) != delimiter)
        ++end;
    m_wordIsCommand = namedCommand(QStringView(m_buf).mid(index, end - index)) != nullptr;
    return m_wordIsCommand;
}

// A named client command that makes up the line at index (its first non-blank character,
// with no statement in progress): its index in the command table, or -1. DELIMITER lines are
// read apart.
int ScriptSplitter::namedCommandLineAt(qsizetype index, qsizetype *lineEnd, QString *argument)
{
    // The name first: only a line that starts with one is read to its end.
    if (!commandWordAt(index))
        return -1;
    const qsizetype eol = endOfLine(index);
    const ClientCommandInfo *info
        = commandOfLine(QStringView(m_buf).mid(index, eol - index), m_delimiter, argument);
    if (!info || info->action == Action::Delimiter)
        return -1;
    *lineEnd = eol;
    return int(info - clientCommands);
}

bool ScriptSplitter::next(ScriptStatement &out)
{
    for (;;) {
        if (takePending(out))
            return true;
        if (m_ended && !m_opaqueSpans)
            return false;
        // Nothing after the script's end is handed out; a caller that collects the spans
        // still has them all.
        const bool ended = m_ended;
        if (!cut(out))
            return false;
        if (!ended)
            return true;
        m_pending.clear();
    }
}

bool ScriptSplitter::cut(ScriptStatement &out)
{
    static const QRegularExpression setTerm(
        QStringLiteral("^SET\\s+TERM\\s+(\\S+)$"), QRegularExpression::CaseInsensitiveOption);
    const bool clientCommandsOn = m_type == ScriptDelimiterType::Delimiter;
    for (;;) {
        if (takePending(out))
            return true;
        compact();

        // Between statements: blanks, comments, empty statements and the client commands
        // that hand nothing out are passed over.
        qsizetype p = m_pos;
        for (;;) {
            if (!load(p)) {
                m_pos = p;
                countLines(p);
                return false;
            }
            const QChar c = at(p);
            // A directive line is read before the delimiter, so that "DELIMITER ;" still
            // resets a delimiter that spells the word "delimiter", as in the client.
            Directive directive = Directive::None;
            qsizetype lineEnd = 0;
            QString delimiter;
            if (clientCommandsOn && (m_atLineStart || m_afterDelimiter) && (c == u'd' || c == u'D'))
                directive = delimiterDirectiveAt(p, m_atLineStart, &lineEnd, &delimiter);
            Step step = Step::Text;
            qsizetype resume = p;
            int named = -1;
            QString argument;
            if (directive == Directive::Change) {
                m_delimiter = delimiter;
                recordOpaque(p, lineEnd);
                p = lineEnd;
            } else if (directive == Directive::Missing || directive == Directive::Backslash) {
                // Handed out to be refused with its line; the delimiter stays in force.
                recordOpaque(p, lineEnd);
                countLines(p);
                out = ScriptStatement();
                out.text = trimmedEnd(QStringView(m_buf).mid(p, lineEnd - p));
                out.line = m_line;
                out.delimiterMissing = directive == Directive::Missing;
                out.delimiterBackslash = directive == Directive::Backslash;
                m_pos = lineEnd;
                m_atLineStart = false;
                m_afterDelimiter = true; // a line break follows, or the delimiter ended it
                return true;
            } else if (isLineBreak(c)) {
                m_atLineStart = true;
                ++p;
            } else if (c.isSpace()) {
                ++p;
            } else if (delimiterAt(p)) {
                m_atLineStart = false;
                m_afterDelimiter = true;
                recordOpaque(p, p + m_delimiter.size());
                p += m_delimiter.size();
            } else if (lineCommentAt(p)) {
                const qsizetype end = endOfLine(p);
                recordOpaque(p, end);
                p = end;
            } else if (c == u'/' && load(p + 1) && at(p + 1) == u'*' && !executableCommentAt(p)) {
                const qsizetype end = skipBlockComment(p);
                if (end == NotFound)
                    break; // an unclosed comment becomes an unterminated statement below
                m_atLineStart = false;
                m_afterDelimiter = false;
                recordOpaque(p, end);
                p = end;
            } else if (clientCommandsOn && c == u'\\'
                && (step = backslashCommandAt(p, &resume)) != Step::Text) {
                // Nothing typed yet: "\g" and "\c" have nothing to act on.
                m_atLineStart = false;
                m_afterDelimiter = false;
                p = resume;
                if (step == Step::Quit) {
                    countLines(p);
                    queueCommand(
                        commandStatement(QLatin1StringView("quit"), QStringLiteral("\\q"), m_line));
                    m_ended = true;
                }
                if (step == Step::Refused)
                    m_ended = true;
                if (!m_pending.isEmpty()) {
                    m_pos = p;
                    return takePending(out);
                }
            } else if (clientCommandsOn && m_atLineStart
                && (named = namedCommandLineAt(p, &lineEnd, &argument)) >= 0) {
                const ClientCommandInfo &info = clientCommands[named];
                recordOpaque(p, lineEnd);
                const qsizetype start = p;
                p = lineEnd;
                if (info.action == Action::HandOut || info.action == Action::Refuse
                    || info.action == Action::Quit) {
                    countLines(start);
                    out = commandStatement(
                        info.action == Action::Quit ? QLatin1StringView("quit") : info.name,
                        trimmedEnd(QStringView(m_buf).mid(start, lineEnd - start)), m_line,
                        argument);
                    m_ended = info.action != Action::HandOut;
                    m_pos = p;
                    m_afterDelimiter = false;
                    return true;
                }
            } else {
                break;
            }
        }

        // p stands on the statement's first token.
        const qsizetype start = p;
        const bool startsLikeCommand = clientCommandsOn && commandWordAt(start);
        countLines(start);
        const qint64 startLine = m_line;
        QStringList parameters;
        QStringList *params = m_paramCheck ? &parameters : nullptr;
        bool unterminated = false;
        qsizetype end = p;
        qsizetype after = p;
        qsizetype trailingEnd = NotFound; // the end of a comment after the delimiter
        // A client command inside the statement is cut out of its text: the text is what
        // assembled holds, then the buffer from segment to end.
        QString assembled;
        qsizetype segment = start;
        ScriptStatement::End how = ScriptStatement::End::Delimiter;
        Step stop = Step::Text;
        for (;;) {
            if (!load(p)) {
                end = after = p;
                how = ScriptStatement::End::Script;
                break;
            }
            const QChar c = at(p);
            if (delimiterAt(p)) {
                end = p;
                after = p + m_delimiter.size();
                recordOpaque(end, after);
                if (m_type == ScriptDelimiterType::Delimiter) {
                    const qsizetype commentEnd = trailingCommentAt(after);
                    if (commentEnd > after) {
                        recordOpaque(after, commentEnd); // the blanks before it too
                        trailingEnd = commentEnd;
                    }
                }
                break;
            }
            qsizetype nextIndex = p + 1;
            bool opaque = false; // a quote or comment, whose text must stay as it is
            if (c == u'\'' || c == u'"' || c == u'`') {
                nextIndex = skipQuoted(p);
                opaque = true;
            } else if (lineCommentAt(p)) {
                nextIndex = endOfLine(p);
                opaque = true;
            } else if (c == u'/' && load(p + 1) && at(p + 1) == u'*') {
                nextIndex = executableCommentAt(p) ? skipExecutableComment(p, params)
                                                   : skipBlockComment(p);
                opaque = true;
            } else if (params && (c == u':' || c == u'?')) {
                nextIndex = parameterAt(p, params);
            } else if (c == u'\\' && clientCommandsOn) {
                qsizetype resume = p;
                stop = backslashCommandAt(p, &resume);
                if (stop == Step::Consumed) {
                    assembled += QStringView(m_buf).mid(segment, p - segment);
                    segment = resume;
                    stop = Step::Text;
                    nextIndex = resume;
                } else if (stop != Step::Text) {
                    end = p;
                    after = resume;
                    how = stop == Step::Go  ? ScriptStatement::End::Go
                        : stop == Step::Ego ? ScriptStatement::End::Ego
                                            : ScriptStatement::End::Quit;
                    break;
                }
            }
            if (nextIndex == NotFound) {
                // The script ends inside a quote or comment: everything left belongs to
                // this statement, which must fail rather than vanish.
                unterminated = true;
                const qsizetype opaqueStart = p;
                while (load(p))
                    p = m_buf.size();
                recordOpaque(opaqueStart, p);
                end = after = p;
                how = ScriptStatement::End::Script;
                break;
            }
            if (opaque)
                recordOpaque(p, nextIndex);
            p = nextIndex;
        }

        if (segment != start)
            assembled += QStringView(m_buf).mid(segment, end - segment);
        const QStringView raw = segment == start ? QStringView(m_buf).mid(start, end - start)
                                                 : QStringView(assembled);
        QString text = trimmedEnd(raw);
        countLines(after);
        m_pos = after;
        m_atLineStart = false;
        m_afterDelimiter
            = how == ScriptStatement::End::Delimiter && trailingEnd == NotFound && !unterminated;
        if (stop == Step::Clear)
            continue; // the statement typed so far is dropped
        if (stop == Step::Refused) {
            m_ended = true; // the statement it stood in is never sent
            continue;
        }
        if (stop == Step::Quit) {
            m_ended = true;
            ScriptStatement quit
                = commandStatement(QLatin1StringView("quit"), QStringLiteral("\\q"), m_line);
            if (!text.isEmpty()) {
                // The client sends what was typed before "\q", as at the end of a script.
                ScriptStatement last;
                last.text = std::move(text);
                last.line = startLine;
                last.end = ScriptStatement::End::Quit;
                last.parameters = std::move(parameters);
                queueCommand(std::move(last));
            }
            queueCommand(std::move(quit));
            continue;
        }

        // A statement that is one of the client's named commands is carried out as one.
        if (startsLikeCommand && how == ScriptStatement::End::Delimiter && !text.isEmpty()) {
            QString argument;
            if (const ClientCommandInfo *info = commandOfLine(text, m_delimiter, &argument);
                info && info->action != Action::Delimiter) {
                if (trailingEnd != NotFound) {
                    m_pos = trailingEnd;
                    countLines(trailingEnd);
                }
                if (info->action == Action::HandOut || info->action == Action::Refuse
                    || info->action == Action::Quit) {
                    m_ended = info->action != Action::HandOut;
                    queueCommand(commandStatement(
                        info->action == Action::Quit ? QLatin1StringView("quit") : info->name, text,
                        startLine, argument));
                }
                continue;
            }
        }

        if (trailingEnd != NotFound) {
            // As the client sends it: the blanks after the delimiter, then the comment.
            text = trimmedEnd(
                raw.toString().append(QStringView(m_buf).mid(after, trailingEnd - after)));
            m_pos = trailingEnd;
            countLines(trailingEnd);
        }

        if (!unterminated && m_type == ScriptDelimiterType::SetTerm) {
            const QRegularExpressionMatch match = setTerm.match(text);
            if (match.hasMatch()) {
                m_delimiter = match.captured(1);
                continue;
            }
        }
        if (text.isEmpty())
            continue;
        // Written in place: a statement with no command inside it is handed out at once.
        const bool alone = m_pending.isEmpty();
        ScriptStatement &statement = alone ? out : m_pending.emplace_back();
        statement.kind = ScriptStatement::Kind::Sql;
        statement.end = how;
        statement.command.clear();
        statement.argument.clear();
        statement.text = std::move(text);
        statement.line = startLine;
        statement.unterminated = unterminated;
        statement.delimiterMissing = false;
        statement.delimiterBackslash = false;
        statement.parameters = std::move(parameters);
        if (alone)
            return true;
    }
}
