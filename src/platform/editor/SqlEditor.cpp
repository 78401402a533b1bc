#include "SqlEditor.h"

#include "FindReplaceDialog.h"
#include "SqlHighlighter.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCoreApplication>
#include <QFont>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstddef>
#include <new>
#include <optional>
#include <thread>

namespace {

// The control's own accessible object tells where the caret is in characters from the start of
// the text, and counts them anew at every repaint after the caret or the text moved: with the
// caret near the end of a text of megabytes, a fifth of a second a keystroke, a scroll or a
// Replace all. Qt makes a widget's accessible object at its first event even when no assistive
// technology listens. So while none does, an editor gets a plain editable-text object that
// counts nothing, and the control's own (the text, the caret and the selection in characters,
// what a screen reader reads) from the moment one starts; the objects made for the other state
// are dropped whenever that changes, and the next query makes the fitting one.
class EditorAccessibility : public QAccessible::ActivationObserver
{
public:
    static void install() { static EditorAccessibility installed; }

private:
    EditorAccessibility()
        : m_active(QAccessible::isActive())
    {
        QAccessible::installFactory(&EditorAccessibility::plainWhileInactive);
        QAccessible::installActivationObserver(this);
    }

    // Qt asks the factories by the most derived class first, so this answers for the editors
    // before the control's own factory is asked for its base class.
    static QAccessibleInterface *plainWhileInactive(const QString &className, QObject *object)
    {
        if (QAccessible::isActive() || !object || !object->isWidgetType()
            || className != QLatin1String(SqlEditor::staticMetaObject.className())) {
            return nullptr;
        }
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::EditableText);
    }

    void accessibilityActiveChanged(bool active) override
    {
        if (active == m_active)
            return;
        m_active = active;
        const QWidgetList widgets = QApplication::allWidgets();
        for (QWidget *widget : widgets) {
            if (!qobject_cast<SqlEditor *>(widget))
                continue;
            if (QAccessibleInterface *made = QAccessible::queryAccessibleInterface(widget))
                QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
        }
    }

    bool m_active;
};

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

// About the most text the control lays out in one paint before the rest of the area waits for
// the event loop's next turn: some tens of milliseconds.
constexpr qint64 textPaintedAtOnce = 64 * 1024;
// The same for highlighting, which takes a few tens of milliseconds a megabyte.
constexpr long textStyledAtOnce = 2 * 1024 * 1024;

// The room a loaded text gets beyond its own bytes, so that edits making it a little longer
// (a Replace all of a longer name) fit without the control copying the whole text into a
// bigger buffer.
unsigned long withSpareRoom(qint64 bytes)
{
    return static_cast<unsigned long>(bytes + bytes / 8 + 64 * 1024);
}

using Base = QsciScintillaBase;

// Page Up and Page Down over long lines. The control's own page move lays out whole, before it
// returns, the line a page from the top, the caret's line and the line the caret goes to: for
// lines of a megabyte over a second in which the window does not answer, before the page is
// painted a line at a turn. Here the move goes in steps of about one line's layout each, each
// at a turn of the event loop of its own: what the view will show is highlighted a stretch at
// a time, the view moves, the caret's x on its line is taken (unless a page move before left
// it there and knows it), and the caret goes to the line a page away at that x, where the
// control would put it (the end of the text beyond the last line, the space past a short
// line's end where the caret may go).
class PageMover : public QObject
{
public:
    // Takes Page Up or Page Down (with Shift, selecting) when the control's own move would lay
    // out long lines, or while a move of ours is under way; false for anything else.
    static bool take(SqlEditor &editor, const QKeyEvent &event)
    {
        const int key = event.key();
        const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
        if ((key != Qt::Key_PageDown && key != Qt::Key_PageUp)
            || (modifiers != Qt::NoModifier && modifiers != Qt::ShiftModifier)) {
            return false;
        }
        // Wrapped lines, several or rectangular selections and a list of completions open go
        // the control's own way.
        if (editor.SendScintilla(Base::SCI_GETWRAPMODE) != Base::SC_WRAP_NONE
            || editor.SendScintilla(Base::SCI_AUTOCACTIVE) != 0
            || editor.SendScintilla(Base::SCI_GETSELECTIONS) != 1
            || editor.SendScintilla(Base::SCI_SELECTIONISRECTANGLE) != 0) {
            return false;
        }
        PageMover *mover = of(editor, false);
        if (mover)
            mover->dropIfMoved();
        const int direction = key == Qt::Key_PageDown ? 1 : -1;
        const bool extend = modifiers == Qt::ShiftModifier;
        if (mover && mover->m_move && mover->m_move->extend != extend)
            mover->finish();
        const bool underWay = mover && mover->m_move;
        const long page = qMax(1L, long(editor.SendScintilla(Base::SCI_LINESONSCREEN)) - 1);
        const long top = editor.SendScintilla(Base::SCI_GETFIRSTVISIBLELINE);
        const long caret = editor.SendScintilla(Base::SCI_GETCURRENTPOS);
        const long caretLine = editor.SendScintilla(Base::SCI_LINEFROMPOSITION, caret);
        const long from = underWay ? mover->m_move->visibleLine
                                   : long(editor.SendScintilla(Base::SCI_VISIBLEFROMDOCLINE,
                                       static_cast<unsigned long>(caretLine)));
        const long to = from + direction * page;
        if (!underWay) {
            const long laidOut = lengthOfVisible(editor, top + direction * page)
                + editor.SendScintilla(Base::SCI_LINELENGTH, static_cast<unsigned long>(caretLine))
                + lengthOfVisible(editor, to);
            if (laidOut <= textPaintedAtOnce)
                return false;
        }
        if (!mover)
            mover = of(editor, true);
        if (!underWay) {
            const long anchor = editor.SendScintilla(Base::SCI_GETANCHOR);
            const long virtualSpace
                = editor.SendScintilla(Base::SCI_GETSELECTIONNCARETVIRTUALSPACE, 0UL);
            const bool paged = caret == mover->m_pagedCaret && anchor == mover->m_pagedAnchor
                && virtualSpace == mover->m_pagedVirtualSpace;
            mover->m_move
                = Move { 0, top, false, caret, anchor, extend, paged ? mover->m_pagedX : -1 };
        }
        Move &move = *mover->m_move;
        move.visibleLine = to;
        move.top = qBound(0L, move.top + direction * page, maxTop(editor));
        move.scrolled = false;
        // The steps take the turns of the paints that follow, one each (see stepInPaint). A view
        // that is not shown gets no paint: its caret goes at once.
        if (editor.isVisible())
            editor.viewport()->update();
        else
            mover->finish();
        return true;
    }

    // Makes the next step of a move under way, in place of a paint, and true; false when none
    // is. The steps take the paints' turns: a step posted on its own would come in the same
    // turn as the paint of a line, with two lines' layouts in it.
    static bool stepInPaint(SqlEditor &editor)
    {
        PageMover *mover = of(editor, false);
        if (!mover)
            return false;
        mover->dropIfMoved();
        if (!mover->m_move)
            return false;
        mover->step();
        return true;
    }

    // Moves a caret still to be moved at once: a key other than the page keys acts where it
    // goes.
    static void finish(SqlEditor &editor)
    {
        if (PageMover *mover = of(editor, false))
            mover->finish();
    }

private:
    struct Move
    {
        long visibleLine; // where the caret goes
        long top; // where the view goes
        bool scrolled; // the view is there
        long caret; // the selection it moves from, to see that nothing else moved it meanwhile
        long anchor;
        bool extend; // Shift: the anchor stays
        long x; // the caret's x in the text, not the window; -1 until known
    };

    explicit PageMover(SqlEditor &editor)
        : QObject(&editor)
        , m_editor(editor)
    {
        setObjectName(QString::fromLatin1(objectName));
    }

    static PageMover *of(SqlEditor &editor, bool create)
    {
        auto *found = editor.findChild<QObject *>(
            QString::fromLatin1(objectName), Qt::FindDirectChildrenOnly);
        if (found || !create)
            return static_cast<PageMover *>(found);
        return new PageMover(editor);
    }

    // The last top line of the control's scroll range.
    static long maxTop(SqlEditor &editor)
    {
        const long lineCount = editor.SendScintilla(Base::SCI_GETLINECOUNT);
        const long displayed = long(editor.SendScintilla(Base::SCI_VISIBLEFROMDOCLINE,
                                   static_cast<unsigned long>(lineCount - 1)))
            + 1;
        return qMax(0L,
            editor.SendScintilla(Base::SCI_GETENDATLASTLINE)
                ? displayed - long(editor.SendScintilla(Base::SCI_LINESONSCREEN))
                : displayed - 1);
    }

    static long lengthOfVisible(SqlEditor &editor, long visibleLine)
    {
        if (visibleLine < 0)
            return 0;
        const long line = editor.SendScintilla(
            Base::SCI_DOCLINEFROMVISIBLE, static_cast<unsigned long>(visibleLine));
        return editor.SendScintilla(Base::SCI_LINELENGTH, static_cast<unsigned long>(line));
    }

    // A click, an edit or a call that moved the caret meanwhile takes the place of the move.
    void dropIfMoved()
    {
        if (m_move
            && (m_editor.SendScintilla(Base::SCI_GETCURRENTPOS) != m_move->caret
                || m_editor.SendScintilla(Base::SCI_GETANCHOR) != m_move->anchor)) {
            m_move.reset();
        }
    }

    // Highlights a stretch of what the view will show, and the line after it, as a paint does
    // before it paints; false when nothing is left to highlight there (or no lexer highlights).
    // Moving the view would highlight at once up to ten lines of what it then shows.
    bool highlightAhead()
    {
        const long lineCount = m_editor.SendScintilla(Base::SCI_GETLINECOUNT);
        const long lastLine = m_editor.SendScintilla(Base::SCI_DOCLINEFROMVISIBLE,
            static_cast<unsigned long>(
                m_move->top + m_editor.SendScintilla(Base::SCI_LINESONSCREEN) + 1));
        const long wanted = lastLine + 1 < lineCount
            ? long(m_editor.SendScintilla(
                Base::SCI_POSITIONFROMLINE, static_cast<unsigned long>(lastLine + 1)))
            : long(m_editor.SendScintilla(Base::SCI_GETLENGTH));
        const long styled = m_editor.SendScintilla(Base::SCI_GETENDSTYLED);
        if (styled >= wanted)
            return false;
        const long from = m_editor.SendScintilla(Base::SCI_POSITIONFROMLINE,
            static_cast<unsigned long>(m_editor.SendScintilla(Base::SCI_LINEFROMPOSITION, styled)));
        const long to = qMin(wanted, from + textStyledAtOnce);
        m_editor.SendScintilla(Base::SCI_COLOURISE, static_cast<unsigned long>(from), to);
        return m_editor.SendScintilla(Base::SCI_GETENDSTYLED) > styled;
    }

    void scroll()
    {
        m_editor.SendScintilla(
            Base::SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(m_move->top));
        m_move->scrolled = true;
    }

    void step()
    {
        if (!m_move->scrolled) {
            if (!highlightAhead())
                scroll();
        } else if (m_move->x < 0) {
            m_move->x = caretX();
        } else {
            place();
        }
    }

    void finish()
    {
        dropIfMoved();
        if (!m_move)
            return;
        if (!m_move->scrolled)
            scroll();
        if (m_move->x < 0)
            m_move->x = caretX();
        place();
    }

    // The width of a space in the style the line ends in, as the control measures the space
    // past a line's end: a fraction of a pixel counts over many spaces.
    double spaceWidthAtEndOf(long line) const
    {
        const long start
            = m_editor.SendScintilla(Base::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
        const long end = m_editor.SendScintilla(
            Base::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
        const long style = m_editor.SendScintilla(
            Base::SCI_GETSTYLEAT, static_cast<unsigned long>(qMax(start, end - 1)));
        static const QByteArray spaces(1000, ' ');
        const long width = m_editor.SendScintilla(
            Base::SCI_TEXTWIDTH, static_cast<unsigned long>(style), spaces.constData());
        return qMax(1.0, double(width) / double(spaces.size()));
    }

    // The caret's x in the text, the space it stands in past its line's end counted.
    long caretX() const
    {
        const long caret = m_move->caret;
        long x = long(m_editor.SendScintilla(Base::SCI_POINTXFROMPOSITION, 0UL, caret))
            + long(m_editor.SendScintilla(Base::SCI_GETXOFFSET));
        const long virtualSpace
            = m_editor.SendScintilla(Base::SCI_GETSELECTIONNCARETVIRTUALSPACE, 0UL);
        if (virtualSpace > 0) {
            x += long(double(virtualSpace)
                * spaceWidthAtEndOf(m_editor.SendScintilla(Base::SCI_LINEFROMPOSITION, caret)));
        }
        return x;
    }

    void place()
    {
        const Move move = *m_move;
        m_move.reset();
        const long lineCount = m_editor.SendScintilla(Base::SCI_GETLINECOUNT);
        const long displayed = long(m_editor.SendScintilla(Base::SCI_VISIBLEFROMDOCLINE,
                                   static_cast<unsigned long>(lineCount - 1)))
            + 1;
        long position = m_editor.SendScintilla(Base::SCI_GETLENGTH);
        long virtualSpace = 0;
        if (move.visibleLine < displayed) {
            const long visible = qMax(0L, move.visibleLine);
            const long line = m_editor.SendScintilla(
                Base::SCI_DOCLINEFROMVISIBLE, static_cast<unsigned long>(visible));
            const long lineHeight
                = m_editor.SendScintilla(Base::SCI_TEXTHEIGHT, static_cast<unsigned long>(line));
            const long top = m_editor.SendScintilla(Base::SCI_GETFIRSTVISIBLELINE);
            const long xOffset = m_editor.SendScintilla(Base::SCI_GETXOFFSET);
            position = m_editor.SendScintilla(Base::SCI_POSITIONFROMPOINT,
                static_cast<unsigned long>(qMax(0L, move.x - xOffset)),
                (visible - top) * lineHeight);
            const long end = m_editor.SendScintilla(
                Base::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
            if (position == end
                && (m_editor.SendScintilla(Base::SCI_GETVIRTUALSPACEOPTIONS)
                    & Base::SCVS_USERACCESSIBLE)) {
                const long endX
                    = long(m_editor.SendScintilla(Base::SCI_POINTXFROMPOSITION, 0UL, end))
                    + xOffset;
                const double space = spaceWidthAtEndOf(line);
                virtualSpace = qMax(0L, long((double(move.x - endX) + space / 2) / space));
            }
        }
        if (move.extend) {
            m_editor.SendScintilla(Base::SCI_SETCURRENTPOS, static_cast<unsigned long>(position));
        } else {
            m_editor.SendScintilla(
                Base::SCI_SETEMPTYSELECTION, static_cast<unsigned long>(position));
            m_editor.SendScintilla(Base::SCI_SETSELECTIONNANCHORVIRTUALSPACE, 0UL, virtualSpace);
        }
        m_editor.SendScintilla(Base::SCI_SETSELECTIONNCARETVIRTUALSPACE, 0UL, virtualSpace);
        m_editor.SendScintilla(Base::SCI_SCROLLCARET);
        m_pagedCaret = m_editor.SendScintilla(Base::SCI_GETCURRENTPOS);
        m_pagedAnchor = m_editor.SendScintilla(Base::SCI_GETANCHOR);
        m_pagedVirtualSpace = virtualSpace;
        m_pagedX = move.x;
    }

    static constexpr const char *objectName = "pageMover";

    SqlEditor &m_editor;
    std::optional<Move> m_move;
    // Where the last move put the caret, and at what x: the next one keeps that x, as the
    // control keeps the x a caret goes up and down at however long the lines it passes.
    long m_pagedCaret = -1;
    long m_pagedAnchor = -1;
    long m_pagedVirtualSpace = 0;
    long m_pagedX = 0;
};

} // namespace

SqlEditor::SqlEditor(QWidget *parent)
    : QsciScintilla(parent)
    , m_lexer(new SqlLexer(this))
{
    EditorAccessibility::install();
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
    // A repaint highlights a stretch of what a change left to highlight and the rest follows
    // while the window is idle, so a change far above the lines shown (a replace all, a paste)
    // never holds the window for the whole text.
    SendScintilla(SCI_SETIDLESTYLING, SC_IDLESTYLING_TOVISIBLE);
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
    m_highlightingStuck = false;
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

void SqlEditor::widenScrollRangeForLongLines()
{
    // The control widens its scroll range whenever it paints a line wider than any before, and
    // then paints the whole area again: for lines of a megabyte (a dump's rows), each of which
    // it lays out whole to paint it, that second paint takes as long as the first, seconds, and
    // comes again at each wider line scrolled to. A text with lines that long gets at once the
    // range its longest line can need in the fixed-pitch font, where a character takes at least
    // a byte; a text of shorter lines keeps the range the control finds as it paints.
    constexpr long longLine = 64 * 1024;
    if (!SendScintilla(SCI_GETSCROLLWIDTHTRACKING))
        return;
    if (SendScintilla(SCI_GETLENGTH) < longLine)
        return;
    const long lineCount = SendScintilla(SCI_GETLINECOUNT);
    long longest = 0;
    for (long line = 0; line < lineCount; ++line)
        longest = qMax(longest, SendScintilla(SCI_LINELENGTH, static_cast<unsigned long>(line)));
    if (longest < longLine)
        return;
    static const QByteArray sample(1000, 'W');
    const long sampleWidth = SendScintilla(
        SCI_TEXTWIDTH, static_cast<unsigned long>(STYLE_DEFAULT), sample.constData());
    const qint64 widest = qint64(longest) * (sampleWidth + 1) / sample.size() + 1;
    if (widest > SendScintilla(SCI_GETSCROLLWIDTH))
        SendScintilla(
            SCI_SETSCROLLWIDTH, static_cast<unsigned long>(qMin<qint64>(widest, INT_MAX)));
}

void SqlEditor::useScriptSettings()
{
    setAutoIndent(true);
    setBraceMatching(SloppyBraceMatch);
    setTabIndents(true);
    setIndentationsUseTabs(false);
    setTabWidth(2);
    SendScintilla(SCI_SETVIRTUALSPACEOPTIONS, SCVS_USERACCESSIBLE);
    setEdgeMode(EdgeLine);
    setEdgeColumn(80);
    setEdgeColor(QColor(166, 202, 240)); // sky blue

    setMarginType(ChangeMarkerMargin, SymbolMargin);
    setMarginWidth(ChangeMarkerMargin, 4);
    setMarginMarkerMask(ChangeMarkerMargin, (1 << ChangedLineMarker) | (1 << SavedLineMarker));
    markerDefine(FullRectangle, ChangedLineMarker);
    markerDefine(FullRectangle, SavedLineMarker);
    setMarkerBackgroundColor(QColor(252, 233, 0), ChangedLineMarker);
    setMarkerBackgroundColor(QColor(0, 128, 0), SavedLineMarker);
    setFolding(BoxedTreeFoldStyle, FoldMargin);

    if (!m_trackingChanges) {
        m_trackingChanges = true;
        connect(this, &QsciScintillaBase::SCN_MODIFIED, this, &SqlEditor::trackModification);
    }
}

void SqlEditor::trackModification(
    int position, int modificationType, const char *, int, int linesAdded, int, int, int, int, int)
{
    if (!m_trackingChanges || !(modificationType & (SC_MOD_INSERTTEXT | SC_MOD_DELETETEXT)))
        return;
    const int first = int(SendScintilla(SCI_LINEFROMPOSITION, position));
    const int last = first + qMax(0, linesAdded);
    for (int line = first; line <= last; ++line) {
        const long markers = SendScintilla(SCI_MARKERGET, line);
        if (markers & (1 << SavedLineMarker))
            markerDelete(line, SavedLineMarker);
        if (!(markers & (1 << ChangedLineMarker)))
            markerAdd(line, ChangedLineMarker);
    }
}

QList<int> SqlEditor::linesWithMarker(int marker) const
{
    QList<int> found;
    int line = 0;
    while ((line = int(SendScintilla(SCI_MARKERNEXT, line, 1 << marker))) >= 0) {
        found << line;
        ++line;
    }
    return found;
}

QList<int> SqlEditor::changedLines() const
{
    return linesWithMarker(ChangedLineMarker);
}

QList<int> SqlEditor::savedLines() const
{
    return linesWithMarker(SavedLineMarker);
}

void SqlEditor::markSaved()
{
    for (const int line : changedLines()) {
        markerDelete(line, ChangedLineMarker);
        if (!(SendScintilla(SCI_MARKERGET, line) & (1 << SavedLineMarker)))
            markerAdd(line, SavedLineMarker);
    }
}

void SqlEditor::loadText(const QString &text)
{
    const bool tracking = m_trackingChanges;
    m_trackingChanges = false;
    // Nothing of a loaded text is undone: not recording it spares a copy of the whole text.
    SendScintilla(SCI_SETUNDOCOLLECTION, 0UL);
    const QByteArray bytes = isUtf8() ? text.toUtf8() : text.toLatin1();
    const bool readOnly = isReadOnly();
    setReadOnly(false);
    SendScintilla(SCI_CLEARALL);
    SendScintilla(SCI_ALLOCATE, withSpareRoom(bytes.size()));
    SendScintilla(SCI_SETTEXT, bytes.constData());
    setReadOnly(readOnly);
    SendScintilla(SCI_SETUNDOCOLLECTION, 1UL);
    m_trackingChanges = tracking;
    markerDeleteAll(ChangedLineMarker);
    markerDeleteAll(SavedLineMarker);
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    forgetReplaceAllUndo(*this);
    setModified(false);
    widenScrollRangeForLongLines();
}

// A text loaded beside the control's own: a document of the control's kind that the control
// does not show yet, filled through the loading interface the control hands out for it. Its
// installed headers leave that interface out, so it is declared here as the control declares
// it: the same name, at the top level, and its three calls in this order. The name matters as
// much as the calls: a build that checks dynamic types (the sanitizers) compares it with the
// type of the object the control hands out.
class ILoader
{
public:
    virtual int Release() = 0;
    virtual int AddData(const char *data, std::ptrdiff_t length) = 0;
    virtual void *ConvertToDocument() = 0;

protected:
    ~ILoader() = default;
};

struct SqlEditor::PendingLoad
{
    ~PendingLoad()
    {
        if (room.joinable())
            room.join();
        if (loader)
            loader->Release();
    }

    std::thread room; // makes the loader when the text is big
    std::atomic<bool> ready { false };
    ILoader *loader = nullptr; // null once ready: no room could be made
};

void SqlEditor::beginLoad(qint64 expectedBytes)
{
    cancelLoad();
    m_load = std::make_unique<PendingLoad>();
    PendingLoad *load = m_load.get();
    const unsigned long room = withSpareRoom(qMax<qint64>(expectedBytes, 0));
    // The loader is a document of its own, made with room for the whole text at once (growing
    // piece by piece would copy the text each time the room is outgrown). Making it touches
    // nothing of the control itself, so a thread of its own can make it while the window
    // goes on; a small one is made at once.
    const auto makeLoader = [this, load, room] {
        try {
            load->loader = reinterpret_cast<ILoader *>(SendScintilla(SCI_CREATELOADER, room));
        } catch (...) {
            load->loader = nullptr;
        }
        load->ready.store(true, std::memory_order_release);
    };
    constexpr qint64 roomMadeAtOnce = 8 * 1024 * 1024;
    if (expectedBytes <= roomMadeAtOnce) {
        makeLoader();
        return;
    }
    load->room = std::thread([makeLoader] {
        makeLoader();
        // Wakes an event loop that waits for the room.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
    });
}

bool SqlEditor::loadRoomReady() const
{
    return !m_load || m_load->ready.load(std::memory_order_acquire);
}

SqlEditor::PendingLoad &SqlEditor::waitForLoadRoom()
{
    Q_ASSERT(m_load);
    if (m_load->room.joinable())
        m_load->room.join();
    if (!m_load->loader)
        throw std::bad_alloc();
    return *m_load;
}

void SqlEditor::appendLoaded(QByteArrayView utf8)
{
    if (utf8.isEmpty())
        return;
    if (waitForLoadRoom().loader->AddData(utf8.data(), utf8.size()) != SC_STATUS_OK)
        throw std::bad_alloc();
}

void SqlEditor::cancelLoad()
{
    m_load.reset();
}

void SqlEditor::endLoad()
{
    PendingLoad &load = waitForLoadRoom();
    void *document = load.loader->ConvertToDocument();
    load.loader = nullptr;
    m_load.reset();

    // What the control keeps with its text rather than with itself goes over to the new text:
    // the encoding, the line breaks it writes, the tabs and indents, the lexer with its words
    // and settings. The lexer is not set again: that would highlight the whole text at once.
    const long codePage = SendScintilla(SCI_GETCODEPAGE);
    const long eolMode = SendScintilla(SCI_GETEOLMODE);
    const long tabWidth = SendScintilla(SCI_GETTABWIDTH);
    const long indent = SendScintilla(SCI_GETINDENT);
    const long useTabs = SendScintilla(SCI_GETUSETABS);
    const long tabIndents = SendScintilla(SCI_GETTABINDENTS);
    const long backspaceUnindents = SendScintilla(SCI_GETBACKSPACEUNINDENTS);
    const bool readOnly = isReadOnly();
    const long lexerId = SendScintilla(SCI_GETLEXER);
    const auto text = [this](unsigned int message, const char *key) {
        const auto length = SendScintilla(message, key, static_cast<const char *>(nullptr));
        QByteArray value(qMax(0L, length), '\0');
        if (length > 0)
            SendScintilla(message, key, value.data());
        return value;
    };
    const QByteArray language = text(SCI_GETLEXERLANGUAGE, nullptr);
    QList<QPair<QByteArray, QByteArray>> properties;
    for (const QByteArray &name :
        text(SCI_PROPERTYNAMES, nullptr).split('\n') + QList<QByteArray> { "fold" }) {
        if (!name.isEmpty())
            properties.append({ name, text(SCI_GETPROPERTY, name.constData()) });
    }

    SendScintilla(SCI_SETDOCPOINTER, 0UL, document);
    // The control holds the text now: the loader's own hold on it is let go.
    SendScintilla(SCI_RELEASEDOCUMENT, 0UL, document);

    SendScintilla(SCI_SETCODEPAGE, static_cast<unsigned long>(codePage));
    SendScintilla(SCI_SETEOLMODE, static_cast<unsigned long>(eolMode));
    SendScintilla(SCI_SETTABWIDTH, static_cast<unsigned long>(tabWidth));
    SendScintilla(SCI_SETINDENT, static_cast<unsigned long>(indent));
    SendScintilla(SCI_SETUSETABS, static_cast<unsigned long>(useTabs));
    SendScintilla(SCI_SETTABINDENTS, static_cast<unsigned long>(tabIndents));
    SendScintilla(SCI_SETBACKSPACEUNINDENTS, static_cast<unsigned long>(backspaceUnindents));
    if (!language.isEmpty())
        SendScintilla(SCI_SETLEXERLANGUAGE, 0UL, language.constData());
    else
        SendScintilla(SCI_SETLEXER, static_cast<unsigned long>(lexerId));
    for (const auto &[name, value] : properties)
        SendScintilla(SCI_SETPROPERTY, name.constData(), value.constData());
    if (QsciLexer *current = lexer()) {
        // The control's word lists are numbered 0 to 8, the lexer's 1 to 9.
        for (int set = 0; set <= 8; ++set) {
            const char *words = current->keywords(set + 1);
            SendScintilla(SCI_SETKEYWORDS, static_cast<unsigned long>(set), words ? words : "");
        }
    }
    setReadOnly(readOnly);

    // Nothing of a loaded text is undone, and it has no change markers.
    SendScintilla(SCI_SETUNDOCOLLECTION, 1UL);
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    forgetReplaceAllUndo(*this);
    setModified(false);
    fitLineNumberMargin();
    widenScrollRangeForLongLines();
    emit textChanged();
}

SqlEditor::TextInPlace::TextInPlace(SqlEditor &editor)
    : m_editor(editor)
    , m_wasReadOnly(editor.isReadOnly())
{
    m_editor.setReadOnly(true);
    const auto length = static_cast<qsizetype>(m_editor.SendScintilla(SCI_GETLENGTH));
    // The control closes the gap in its buffer for this; nothing opens it again while the
    // text cannot change.
    const auto *text
        = static_cast<const char *>(m_editor.SendScintillaPtrResult(SCI_GETCHARACTERPOINTER));
    m_bytes = QByteArrayView(text, text ? length : 0);
}

SqlEditor::TextInPlace::~TextInPlace()
{
    m_editor.setReadOnly(m_wasReadOnly);
}

QStringList SqlEditor::textLines() const
{
    return linesOf(text());
}

QStringList SqlEditor::linesOf(const QString &all)
{
    if (all.isEmpty())
        return {};
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = all.split(breaks);
    // A final line break ends the last line; it does not start another.
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

SqlEditor::UndoStep::UndoStep(SqlEditor &editor)
    : m_editor(editor)
{
    m_editor.beginUndoAction();
}

SqlEditor::UndoStep::~UndoStep()
{
    m_editor.endUndoAction();
}

bool SqlEditor::canPaste() const
{
    return SendScintilla(SCI_CANPASTE) != 0;
}

void SqlEditor::deleteAllText()
{
    SendScintilla(SCI_CLEARALL);
}

void SqlEditor::replaceAllText(const QString &text)
{
    UndoStep step(*this);
    SendScintilla(SCI_CLEARALL);
    const QByteArray bytes = text.toUtf8();
    SendScintilla(SCI_INSERTTEXT, 0UL, bytes.constData());
}

QString SqlEditor::lineText(int line) const
{
    QString text = QsciScintilla::text(line);
    while (text.endsWith(u'\n') || text.endsWith(u'\r'))
        text.chop(1);
    return text;
}

int SqlEditor::caretLine() const
{
    int line = 0, index = 0;
    getCursorPosition(&line, &index);
    return line;
}

bool SqlEditor::selectionSpansLines() const
{
    int lineFrom = 0, indexFrom = 0, lineTo = 0, indexTo = 0;
    getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
    return hasSelectedText() && lineFrom != lineTo;
}

void SqlEditor::indentSelectedLines()
{
    SendScintilla(SCI_TAB);
}

void SqlEditor::outdentSelectedLines()
{
    SendScintilla(SCI_BACKTAB);
}

void SqlEditor::insertAtCaretLineStart(const QString &text)
{
    int lineFrom = 0, indexFrom = 0, lineTo = 0, indexTo = 0;
    getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
    const bool hadSelection = hasSelectedText();
    int line = 0, index = 0;
    getCursorPosition(&line, &index);
    const int added = int(text.size());
    insertAt(text, line, 0);
    // The control moves a selection end only when the text goes in before it, so one at
    // the start of the line would take the new text in.
    if (hadSelection) {
        const bool caretAtEnd = index == indexTo;
        const int from = (caretAtEnd ? indexFrom : indexTo) + added;
        setSelection(line, from, line, index + added);
    }
}

void SqlEditor::removeFromCaretLineStart(int count)
{
    if (count <= 0)
        return;
    const int line = caretLine();
    const long start = positionFromLineIndex(line, 0);
    const long end = positionFromLineIndex(line, count);
    SendScintilla(SCI_DELETERANGE, start, end - start);
}

LineSelection SqlEditor::lineSelection() const
{
    LineSelection selection;
    getCursorPosition(&selection.caret.line, &selection.caret.column);
    selection.hasSelection = hasSelectedText();
    selection.begin = selection.end = selection.caret;
    if (selection.hasSelection) {
        getSelection(&selection.begin.line, &selection.begin.column, &selection.end.line,
            &selection.end.column);
    }
    const long mode = SendScintilla(SCI_GETSELECTIONMODE);
    if (mode == SC_SEL_LINES)
        selection.mode = SelectionMode::Line;
    else if (mode == SC_SEL_RECTANGLE || mode == SC_SEL_THIN)
        selection.mode = SelectionMode::Column;
    return selection;
}

void SqlEditor::setLineSelection(const LineSelection &selection)
{
    if (!selection.hasSelection) {
        setCursorPosition(selection.caret.line, selection.caret.column);
        return;
    }
    const auto position
        = [this](TextPoint point) { return positionFromLineIndex(point.line, point.column); };
    const TextPoint &anchorPoint
        = selection.caret == selection.begin ? selection.end : selection.begin;
    const long anchor = position(anchorPoint);
    const long caret = position(selection.caret);
    if (selection.mode == SelectionMode::Column) {
        SendScintilla(SCI_SETRECTANGULARSELECTIONANCHOR, anchor);
        SendScintilla(SCI_SETRECTANGULARSELECTIONCARET, caret);
    } else {
        SendScintilla(SCI_SETSEL, anchor, caret);
    }
}

void SqlEditor::applyLineEdits(const QList<LineEdit> &edits)
{
    UndoStep step(*this);
    for (const LineEdit &edit : edits) {
        const long position = positionFromLineIndex(edit.line, edit.column);
        if (edit.removed > 0) {
            const long end = positionFromLineIndex(edit.line, edit.column + edit.removed);
            SendScintilla(SCI_DELETERANGE, position, end - position);
        }
        if (!edit.inserted.isEmpty()) {
            const QByteArray bytes = edit.inserted.toUtf8();
            SendScintilla(SCI_INSERTTEXT, static_cast<unsigned long>(position), bytes.constData());
        }
    }
}

void SqlEditor::undo()
{
    QsciScintilla::undo();
    settleReplaceAllUndo(*this);
}

void SqlEditor::redo()
{
    QsciScintilla::redo();
    settleReplaceAllUndo(*this);
}

void SqlEditor::resumeCaretBlink()
{
    if (m_blinkPaused >= 0) {
        SendScintilla(SCI_SETCARETPERIOD, static_cast<unsigned long>(m_blinkPaused));
        m_blinkPaused = -1;
    }
}

void SqlEditor::fillWithPaper(const QRect &area)
{
    // What showed there before belongs to another moment of the text: blank until painted.
    const long paper = SendScintilla(SCI_STYLEGETBACK, static_cast<unsigned long>(STYLE_DEFAULT));
    QPainter painter(viewport());
    painter.fillRect(area, QColor(paper & 0xff, (paper >> 8) & 0xff, (paper >> 16) & 0xff));
}

void SqlEditor::highlightAhead(long wanted)
{
    m_highlightingAhead = false;
    const long from = SendScintilla(SCI_POSITIONFROMLINE,
        static_cast<unsigned long>(
            SendScintilla(SCI_LINEFROMPOSITION, SendScintilla(SCI_GETENDSTYLED))));
    const long to
        = std::min({ wanted, from + textStyledAtOnce, long(SendScintilla(SCI_GETLENGTH)) });
    if (to <= from)
        return;
    // The control paints the whole area again after this.
    SendScintilla(SCI_COLOURISE, static_cast<unsigned long>(from), to);
    // Without a lexer that highlights (none set), the paint goes on without waiting for it.
    if (SendScintilla(SCI_GETENDSTYLED) <= from)
        m_highlightingStuck = true;
}

void SqlEditor::paintEvent(QPaintEvent *event)
{
    // The control measures every character of each line it paints, however little of the line
    // shows, at about a third of a second a megabyte: a page of lines of a megabyte each (a
    // dump's rows) would hold the window for many seconds. The lines of a paint are therefore
    // taken a few at a time, each group at a turn of the event loop of its own, so that the
    // window keeps answering while the page fills in.
    const QRect area = event->rect();
    if (PageMover::stepInPaint(*this)) {
        // The area waits for the turn after, blank: the view has moved from what it shows.
        fillWithPaper(area);
        viewport()->update(area);
        return;
    }
    const int lineHeight = int(SendScintilla(SCI_TEXTHEIGHT, 0UL));
    if (lineHeight <= 0 || area.isEmpty()) {
        QsciScintilla::paintEvent(event);
        return;
    }
    const long firstVisible = SendScintilla(SCI_GETFIRSTVISIBLELINE);
    const long lineCount = SendScintilla(SCI_GETLINECOUNT);
    const int firstRow = area.top() / lineHeight;
    const int lastRow = area.bottom() / lineHeight;
    qint64 bytes = 0;
    int rowsNow = 0;
    bool rowsLeft = false;
    for (int row = firstRow; row <= lastRow; ++row) {
        const long line = SendScintilla(SCI_DOCLINEFROMVISIBLE, firstVisible + row);
        if (line >= lineCount)
            break;
        bytes += SendScintilla(SCI_LINELENGTH, static_cast<unsigned long>(line));
        if (bytes > textPaintedAtOnce && row > firstRow) {
            rowsLeft = true;
            break;
        }
        rowsNow = row - firstRow + 1;
    }
    if (!rowsLeft) {
        QsciScintilla::paintEvent(event);
        resumeCaretBlink();
        return;
    }
    const int splitAt = (firstRow + rowsNow) * lineHeight;
    // A blink of the caret repaints its line, which the control then lays out anew when another
    // line was laid out since: the caret stays still until the area is painted whole.
    if (m_blinkPaused < 0) {
        m_blinkPaused = int(SendScintilla(SCI_GETCARETPERIOD));
        SendScintilla(SCI_SETCARETPERIOD, 0UL);
    }
    // Highlighting a line makes the control paint everything again, at once or at its next
    // paint, which would start the steps over. So the lines shown, and the one after them that
    // the control highlights with them, are highlighted before, a few at a turn of the event
    // loop, outside any paint, with the area blank meanwhile.
    const long lastShown = SendScintilla(SCI_DOCLINEFROMVISIBLE, firstVisible + lastRow);
    const long wanted = lastShown + 2 < lineCount
        ? SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(lastShown + 2))
        : SendScintilla(SCI_GETLENGTH);
    if (!m_highlightingStuck && SendScintilla(SCI_GETENDSTYLED) < wanted) {
        fillWithPaper(area);
        if (!m_highlightingAhead) {
            m_highlightingAhead = true;
            QTimer::singleShot(0, this, [this, wanted] { highlightAhead(wanted); });
        }
        return;
    }
    QPaintEvent now(QRect(area.left(), area.top(), area.width(), splitAt - area.top()));
    QsciScintilla::paintEvent(&now);
    const QRect later(area.left(), splitAt, area.width(), area.bottom() + 1 - splitAt);
    fillWithPaper(later);
    viewport()->update(later);
}

void SqlEditor::keyPressEvent(QKeyEvent *event)
{
    if (PageMover::take(*this, *event))
        return;
    PageMover::finish(*this);
    // The control's undo and redo keys go straight to the control: a Replace all step they
    // undid or redid is made after them.
    QsciScintilla::keyPressEvent(event);
    settleReplaceAllUndo(*this);
}
