#include "SqlEditor.h"

#include "SqlHighlighter.h"

#include <QFont>
#include <QFontDatabase>
#include <QRegularExpression>

namespace {

QFont editorFont()
{
    // Courier New where the system has it, else the system's own fixed-pitch font. The
    // control sizes its styles in points (a pixel size would reach it as no size at all):
    // 10 points are the 13 pixels of a 96 dpi screen.
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPointSize(10);
    if (!QFontInfo(font).fixedPitch()) {
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPointSize(10);
    }
    return font;
}

} // namespace

SqlEditor::SqlEditor(QWidget *parent)
    : QsciScintilla(parent)
    , m_lexer(new SqlLexer(this))
{
    const QFont font = editorFont();
    setFont(font);
    setMarginsFont(font);
    setTabWidth(2);
    setIndentationsUseTabs(false);
    setUtf8(true);
    setEolMode(EolWindows);
    setMarginType(0, NumberMargin);
    setMarginLineNumbers(0, true);
    setMarginWidth(1, 0);
    setMarginsBackgroundColor(QColor(240, 240, 240));
    setMarginsForegroundColor(QColor(128, 128, 128));
    SendScintilla(SCI_SETHSCROLLBAR, 1);
    SendScintilla(SCI_SETSCROLLWIDTHTRACKING, 1);
    SendScintilla(SCI_SETSCROLLWIDTH, 1);
    fitLineNumberMargin();
    connect(this, &QsciScintilla::linesChanged, this, &SqlEditor::fitLineNumberMargin);
}

SqlEditor::~SqlEditor()
{
    disconnect(m_highlighterConnection);
}

void SqlEditor::setHighlighter(SqlHighlighter *highlighter)
{
    disconnect(m_highlighterConnection);
    m_highlighter = highlighter;
    if (highlighter)
        m_highlighterConnection
            = connect(highlighter, &SqlHighlighter::changed, this, &SqlEditor::applyHighlighter);
    applyHighlighter();
}

void SqlEditor::applyHighlighter()
{
    if (!m_highlighter) {
        setLexer(nullptr);
        setFont(editorFont());
        return;
    }
    m_lexer->applySettings(*m_highlighter);
    m_lexer->setFont(editorFont());
    // Setting the lexer again is what makes the control read its word lists anew.
    setLexer(m_lexer);
    setMarginsFont(editorFont());
}

void SqlEditor::fitLineNumberMargin()
{
    // Room for at least two digits, more as the text grows.
    const QString widest = QString(qMax(2, int(QString::number(lines()).size())) + 1, u'9');
    setMarginWidth(0, widest);
}

QStringList SqlEditor::textLines() const
{
    const QString all = text();
    if (all.isEmpty())
        return {};
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = all.split(breaks);
    // A final line break ends the last line; it does not start another.
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}
