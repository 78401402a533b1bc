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

    // The settings of an editor for writing scripts: auto indent, brace highlight, the caret
    // free past the end of a line, Tab indents with blanks, a sky-blue right edge, and in the
    // gutter line numbers, change markers and folding. Change markers are kept from then on.
    void useScriptSettings();

    // Change markers: a line edited since the text was loaded or last saved is a changed
    // line; markSaved turns the changed lines into saved lines (shown in green), and
    // loadText starts again with none of either. Lines count from 0.
    static constexpr int ChangedLineMarker = 0;
    static constexpr int SavedLineMarker = 1;
    static constexpr int ChangeMarkerMargin = 1;
    static constexpr int FoldMargin = 2;
    QList<int> changedLines() const;
    QList<int> savedLines() const;
    void markSaved();

    // Replaces the text as opening a file does: no change markers, nothing to undo.
    void loadText(const QString &text);

private:
    void applyHighlighter();
    void fitLineNumberMargin();
    void trackModification(int position, int modificationType, const char *text, int length,
        int linesAdded, int line, int foldLevelNow, int foldLevelPrev, int token,
        int annotationLinesAdded);
    QList<int> linesWithMarker(int marker) const;

    QPointer<SqlHighlighter> m_highlighter;
    SqlLexer *m_lexer = nullptr;
    QMetaObject::Connection m_highlighterConnection;
    bool m_trackingChanges = false;
};
