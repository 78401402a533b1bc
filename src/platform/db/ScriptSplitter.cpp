#include "ScriptSplitter.h"

#include <QIODevice>
#include <QRegularExpression>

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
        : is("gbk")                         ? MultiByte::Gbk
        : is("big5")                        ? MultiByte::Big5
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
    const bool escapes = m_backslashEscapes && quote != u'`';
    ++index;
    for (;;) {
        if (!load(index))
            return NotFound;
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

bool ScriptSplitter::next(ScriptStatement &out)
{
    static const QRegularExpression setTerm(
        QStringLiteral("^SET\\s+TERM\\s+(\\S+)$"), QRegularExpression::CaseInsensitiveOption);
    for (;;) {
        compact();

        // Between statements: blanks, comments and empty statements are passed over.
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
            if (m_type == ScriptDelimiterType::Delimiter && (m_atLineStart || m_afterDelimiter)
                && (c == u'd' || c == u'D'))
                directive = delimiterDirectiveAt(p, m_atLineStart, &lineEnd, &delimiter);
            if (directive == Directive::Change) {
                m_delimiter = delimiter;
                recordOpaque(p, lineEnd);
                p = lineEnd;
            } else if (directive == Directive::Missing || directive == Directive::Backslash) {
                // Handed out to be refused with its line; the delimiter stays in force.
                recordOpaque(p, lineEnd);
                countLines(p);
                out.text = trimmedEnd(QStringView(m_buf).mid(p, lineEnd - p));
                out.line = m_line;
                out.unterminated = false;
                out.delimiterMissing = directive == Directive::Missing;
                out.delimiterBackslash = directive == Directive::Backslash;
                out.parameters.clear();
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
            } else {
                break;
            }
        }

        // p stands on the statement's first token.
        const qsizetype start = p;
        countLines(start);
        const qint64 startLine = m_line;
        QStringList parameters;
        QStringList *params = m_paramCheck ? &parameters : nullptr;
        bool unterminated = false;
        qsizetype end = p;
        qsizetype after = p;
        qsizetype trailingEnd = NotFound; // the end of a comment after the delimiter
        for (;;) {
            if (!load(p)) {
                end = after = p;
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
                break;
            }
            if (opaque)
                recordOpaque(p, nextIndex);
            p = nextIndex;
        }

        QString text = trimmedEnd(QStringView(m_buf).mid(start, end - start));
        if (trailingEnd != NotFound) {
            // As the client sends it: the blanks after the delimiter, then the comment.
            text = trimmedEnd(QStringView(m_buf)
                                  .mid(start, end - start)
                                  .toString()
                                  .append(QStringView(m_buf).mid(after, trailingEnd - after)));
            after = trailingEnd;
        }
        countLines(after);
        m_pos = after;
        m_atLineStart = false;
        m_afterDelimiter = trailingEnd == NotFound && !unterminated;

        if (!unterminated && m_type == ScriptDelimiterType::SetTerm) {
            const QRegularExpressionMatch match = setTerm.match(text);
            if (match.hasMatch()) {
                m_delimiter = match.captured(1);
                continue;
            }
        }
        if (text.isEmpty())
            continue;
        out.text = std::move(text);
        out.line = startLine;
        out.unterminated = unterminated;
        out.delimiterMissing = false;
        out.delimiterBackslash = false;
        out.parameters = std::move(parameters);
        return true;
    }
}
