#pragma once

#include "SqlHighlighter.h"
#include "TextSelection.h"

#include <Qsci/qsciscintilla.h>

#include <QPointer>

#include <memory>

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
    // The lines of a text as textLines() gives the editor's.
    static QStringList linesOf(const QString &all);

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

    // The same in pieces, for a text too big to be put in at once. beginLoad() starts a text
    // of about `expectedBytes` of UTF-8 beside the control's own, which the control keeps
    // showing meanwhile; appendLoaded() adds a piece at its end; endLoad() puts it in the
    // control, which then shows it as after loadText(); cancelLoad() drops it, the control as
    // it was. The control takes the text even when it is read-only.
    //
    // The room for a big text is made on a thread of its own: the control fills all of it
    // with zeros, which takes longer than a window may stay unanswered. loadRoomReady() says
    // whether it is made; appendLoaded() and endLoad() wait for it. Throws std::bad_alloc when
    // the control has no room for the text.
    void beginLoad(qint64 expectedBytes);
    bool loadRoomReady() const;
    void appendLoaded(QByteArrayView utf8);
    void endLoad();
    void cancelLoad();

    // The text's UTF-8 bytes where the control keeps them, without a copy, while it lives: the
    // control is read-only meanwhile, so that the bytes neither change nor move. For reading
    // a big text from another thread while the user waits; the control still repaints.
    class TextInPlace
    {
    public:
        explicit TextInPlace(SqlEditor &editor);
        ~TextInPlace();
        TextInPlace(const TextInPlace &) = delete;
        TextInPlace &operator=(const TextInPlace &) = delete;

        QByteArrayView bytes() const { return m_bytes; }

    private:
        SqlEditor &m_editor;
        bool m_wasReadOnly;
        QByteArrayView m_bytes;
    };

    // Groups the edits made while it lives into one undo step, closed on every way out.
    class UndoStep
    {
    public:
        explicit UndoStep(SqlEditor &editor);
        ~UndoStep();
        UndoStep(const UndoStep &) = delete;
        UndoStep &operator=(const UndoStep &) = delete;

    private:
        SqlEditor &m_editor;
    };

    bool canPaste() const;
    // Deletes the whole text by the control's own command, so that undo brings it back.
    void deleteAllText();
    // Replaces the whole text in one undo step.
    void replaceAllText(const QString &text);

    // A line without its line break. Lines count from 0.
    QString lineText(int line) const;
    int caretLine() const;
    // Whether a selection reaches over more than one line.
    bool selectionSpansLines() const;
    // The control's own indent and outdent of the lines a selection touches, by its tab
    // width, as Tab and Shift+Tab do.
    void indentSelectedLines();
    void outdentSelectedLines();
    // Puts the text at the start of the caret's line; a selection within that line stays
    // on the same characters.
    void insertAtCaretLineStart(const QString &text);
    // Removes that many characters from the start of the caret's line.
    void removeFromCaretLineStart(int count);

    // The caret, the selection and its mode.
    LineSelection lineSelection() const;
    // Puts the caret at the selection's caret and, when there is a selection, the anchor at
    // its other end, a column selection as a rectangle.
    void setLineSelection(const LineSelection &selection);
    // Makes the edits in their order, as one undo step.
    void applyLineEdits(const QList<LineEdit> &edits);

    // The control's undo and redo, with the steps it leaves to its owner made at once (a
    // Replace all's).
    void undo() override;
    void redo() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void applyHighlighter();
    void fitLineNumberMargin();
    void widenScrollRangeForLongLines();
    void fillWithPaper(const QRect &area);
    void resumeCaretBlink();
    void highlightAhead(long wanted);
    void trackModification(int position, int modificationType, const char *text, int length,
        int linesAdded, int line, int foldLevelNow, int foldLevelPrev, int token,
        int annotationLinesAdded);
    QList<int> linesWithMarker(int marker) const;

    QPointer<SqlHighlighter> m_highlighter;
    SqlLexer *m_lexer = nullptr;
    QMetaObject::Connection m_highlighterConnection;
    bool m_trackingChanges = false;
    bool m_highlightingAhead = false; // a step of highlighting before a paint is due
    bool m_highlightingStuck = false; // no lexer highlights the text
    int m_blinkPaused = -1; // the caret's blink period while a paint goes in steps
    struct PendingLoad;
    PendingLoad &waitForLoadRoom();

    std::unique_ptr<PendingLoad> m_load;
};
