#pragma once

#include "SqlHighlighter.h"

#include <Qsci/qsciscintilla.h>

#include <QPointer>

// The program's SQL text control: a fixed-pitch font, line numbers in the margin, tab width
// 2, scroll bars as needed, and highlighting by a lexer of its own that follows the shared
// highlighter settings. Read-only or editable as its owner sets it (setReadOnly).
class SqlEditor : public QsciScintilla
{
    Q_OBJECT

public:
    explicit SqlEditor(QWidget *parent = nullptr);
    ~SqlEditor() override;

    // Highlights by the shared settings (nullptr: plain text). The editor does not own them.
    void setHighlighter(SqlHighlighter *highlighter);
    SqlHighlighter *highlighter() const { return m_highlighter; }
    SqlLexer *sqlLexer() const { return m_lexer; }

    // The text's lines without their line breaks (CR LF, LF or CR); none for an empty text.
    QStringList textLines() const;

private:
    void applyHighlighter();
    void fitLineNumberMargin();

    QPointer<SqlHighlighter> m_highlighter;
    SqlLexer *m_lexer = nullptr;
    QMetaObject::Connection m_highlighterConnection;
};
