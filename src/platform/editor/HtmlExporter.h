#pragma once

#include <QByteArray>
#include <QString>

class QsciScintilla;
class QIODevice;

// Writes an editor's whole text as a standalone HTML document highlighted as the editor shows
// it: each run of one lexer style in a span with that style's colour and weight, the text
// escaped, blanks and line breaks kept, in the lexer's fixed-pitch font and without a
// background colour. Without a lexer the text is written plain.
class HtmlExporter
{
public:
    explicit HtmlExporter(QsciScintilla &editor);

    // The document's title; the file name without folder reads well.
    void setTitle(const QString &title) { m_title = title; }

    QString toHtml() const;
    // The same document as UTF-8, as save writes it; cheaper for big texts.
    QByteArray toHtmlUtf8() const;

    // Writes the document as UTF-8. Throws std::runtime_error when the file cannot be
    // written (the message names the file and the system's reason).
    void save(const QString &fileName) const;

private:
    QsciScintilla &m_editor;
    QString m_title;
};
