/*
 * Turns the editor's text into a standalone HTML page that keeps the lexer's colours, bold and
 * italic. toHtmlUtf8 does all the work. It writes a head with one CSS class per lexer style, then
 * walks the styled text in chunks, opening a span whenever the style changes and escaping each run
 * through appendEscaped. toHtml and save only wrap its bytes.
 */
#include "HtmlExporter.h"

#include <Qsci/qscilexer.h>
#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>

#include <QFile>

#include <array>
#include <stdexcept>

namespace {

// Appends UTF-8 text with &, < and > escaped and line ends made LF. Works on bytes: those
// characters never occur inside a multi-byte sequence.
void appendEscaped(QByteArray &out, const char *text, qsizetype size)
{
    // plain is where the bytes not yet copied begin, so runs without special characters are
    // appended in one call.
    qsizetype plain = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const char c = text[i];
        const char *entity = nullptr;
        switch (c) {
        case '&':
            entity = "&amp;";
            break;
        case '<':
            entity = "&lt;";
            break;
        case '>':
            entity = "&gt;";
            break;
        case '\r':
            // CR LF and a lone CR end a line as LF does.
            entity = (i + 1 < size && text[i + 1] == '\n') ? "" : "\n";
            break;
        default:
            continue;
        }
        // Flush the plain run before the special character, then write its replacement and skip
        // it.
        out.append(text + plain, i - plain);
        out.append(entity);
        plain = i + 1;
    }
    out.append(text + plain, size - plain);
}

QByteArray cssRule(const QColor &colour, const QFont &font)
{
    // QColor::name gives "#rrggbb", so red text yields "color: #ff0000;".
    QByteArray rule = "color: " + colour.name().toLatin1() + ';';
    if (font.bold())
        rule += " font-weight: bold;";
    if (font.italic())
        rule += " font-style: italic;";
    return rule;
}

} // namespace

HtmlExporter::HtmlExporter(QsciScintilla &editor)
    : m_editor(editor)
{
}

QByteArray HtmlExporter::toHtmlUtf8() const
{
    QsciLexer *lexer = m_editor.lexer();
    const long length = m_editor.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    // Text in the default style (mostly blanks) takes the colour of the whole block and needs
    // no span of its own.
    constexpr int plainStyle = QsciLexerSQL::Default;

    QByteArray html;
    // Escaping and spans can make the output several times longer than the text; reserving up
    // front avoids repeated growth.
    html.reserve(4 * length + 8192);
    const QFont baseFont = lexer ? lexer->font(plainStyle) : m_editor.font();
    const QColor baseColour = lexer ? lexer->color(plainStyle) : QColor(Qt::black);
    html += "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>";
    const QByteArray title = m_title.toUtf8();
    appendEscaped(html, title.constData(), title.size());
    html += "</title>\n<style>\npre { font-family: '";
    html += baseFont.family().remove(u'\'').toUtf8();
    // A pixel-sized font reports no point size (-1), so 10pt is used instead.
    html += "', monospace; font-size: "
        + QByteArray::number(baseFont.pointSize() > 0 ? baseFont.pointSize() : 10) + "pt; "
        + cssRule(baseColour, baseFont) + " }\n";
    std::array<QByteArray, 256> openingTags;
    if (lexer) {
        // A rule for every style the lexer has, so that the text is written in one pass.
        for (int style = 0; style < int(openingTags.size()); ++style) {
            // Styles with an empty description get no rule and keep an empty tag, so their text is
            // written without a span.
            if (style == plainStyle || lexer->description(style).isEmpty())
                continue;
            const QByteArray name = "s" + QByteArray::number(style);
            html += "." + name + " { " + cssRule(lexer->color(style), lexer->font(style)) + " }\n";
            openingTags[style] = "<span class=\"" + name + "\">";
        }
    }
    html += "</style>\n</head>\n<body>\n<pre>";

    if (!lexer) {
        const QByteArray text = m_editor.text().toUtf8();
        appendEscaped(html, text.constData(), text.size());
    } else {
        // Styles are set lazily as the text is shown; the whole text must be styled first.
        m_editor.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0, -1);
        // Working in 1 MiB chunks bounds the size of the styled and text buffers.
        constexpr long chunk = 1 << 20;
        QByteArray styled;
        QByteArray text;
        int runStyle = plainStyle;
        for (long from = 0; from < length; from += chunk) {
            const long to = qMin(length, from + chunk);
            // SCI_GETSTYLEDTEXT writes a text byte and a style byte per character, plus two
            // terminating zero bytes.
            styled.resize(2 * (to - from) + 2);
            m_editor.SendScintilla(QsciScintillaBase::SCI_GETSTYLEDTEXT, from, to, styled.data());
            const char *pairs = styled.constData();
            text.resize(to - from);
            char *bytes = text.data();
            qsizetype runStart = 0;
            for (long i = 0; i < to - from; ++i) {
                bytes[i] = pairs[2 * i];
                const int style = static_cast<unsigned char>(pairs[2 * i + 1]);
                if (style == runStyle)
                    continue;
                // For "ab" in style 5 followed by "c" in style 7, at i = 2 "ab" is written, the s5
                // span is closed and an s7 span is opened.
                appendEscaped(html, bytes + runStart, i - runStart);
                runStart = i;
                if (!openingTags[runStyle].isEmpty())
                    html += "</span>";
                html += openingTags[style];
                runStyle = style;
            }
            // runStyle carries over to the next chunk, so a run crossing a chunk boundary stays in
            // one span; only its text is flushed here.
            appendEscaped(html, bytes + runStart, (to - from) - runStart);
        }
        // Close the span of the last run, if it had one.
        if (!openingTags[runStyle].isEmpty())
            html += "</span>";
    }
    html += "</pre>\n</body>\n</html>\n";
    return html;
}

QString HtmlExporter::toHtml() const
{
    return QString::fromUtf8(toHtmlUtf8());
}

void HtmlExporter::save(const QString &fileName) const
{
    QFile file(fileName);
    const QByteArray bytes = toHtmlUtf8();
    // A failed open, a short write or a failed flush all throw, with the message built from the
    // file's error string.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()
        || !file.flush()) {
        throw std::runtime_error(
            QStringLiteral("%1: %2").arg(fileName, file.errorString()).toStdString());
    }
}
