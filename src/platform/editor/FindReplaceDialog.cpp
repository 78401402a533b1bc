#include "FindReplaceDialog.h"

#include "platform/ui/LibraryTexts.h"
#include "platform/ui/LongStep.h"

#include <Qsci/qsciscintilla.h>

#include <QByteArrayView>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

FindReplaceDialog::FindReplaceDialog(Kind kind, QWidget *parent)
    : QDialog(parent)
    , m_kind(kind)
{
    setModal(false);
    setWindowTitle(libraryText(
        LibraryModule::Forms, kind == Kind::Find ? u"btools_localizar" : u"btools_substituir"));

    auto *fields = new QFormLayout;
    m_findText = new QLineEdit(this);
    m_findText->setObjectName(QStringLiteral("findText"));
    fields->addRow(libraryText(LibraryModule::Forms, u"findrepl_find_what"), m_findText);
    if (kind == Kind::Replace) {
        m_replaceText = new QLineEdit(this);
        m_replaceText->setObjectName(QStringLiteral("replaceText"));
        fields->addRow(libraryText(LibraryModule::Forms, u"findrepl_replace_with"), m_replaceText);
    }

    auto *direction = new QGroupBox(libraryText(LibraryModule::Forms, u"findrepl_direction"), this);
    auto *directionLayout = new QVBoxLayout(direction);
    m_up = new QRadioButton(libraryText(LibraryModule::Forms, u"findrepl_up"), direction);
    m_up->setObjectName(QStringLiteral("directionUp"));
    m_down = new QRadioButton(libraryText(LibraryModule::Forms, u"findrepl_down"), direction);
    m_down->setObjectName(QStringLiteral("directionDown"));
    directionLayout->addWidget(m_up);
    directionLayout->addWidget(m_down);

    const auto checkBox = [this](const char *name, QStringView key) {
        auto *box = new QCheckBox(libraryText(LibraryModule::Forms, key), this);
        box->setObjectName(QString::fromLatin1(name));
        return box;
    };
    m_matchCase = checkBox("matchCase", u"findrepl_match_case");
    m_wholeWord = checkBox("wholeWord", u"findrepl_whole_word");
    m_entireScope = checkBox("entireScope", u"findrepl_entire_scope");
    auto *choices = new QVBoxLayout;
    choices->addWidget(m_matchCase);
    choices->addWidget(m_wholeWord);
    choices->addWidget(m_entireScope);
    choices->addStretch(1);
    auto *options = new QHBoxLayout;
    options->addLayout(choices, 1);
    options->addWidget(direction);

    auto *buttons = new QVBoxLayout;
    const auto button = [this, buttons](const char *name, QStringView key) {
        auto *pushButton = new QPushButton(libraryText(LibraryModule::Forms, key), this);
        pushButton->setObjectName(QString::fromLatin1(name));
        pushButton->setAutoDefault(false);
        buttons->addWidget(pushButton);
        return pushButton;
    };
    m_findNext = button("findNext", u"findrepl_find_next");
    m_findNext->setDefault(true);
    connect(m_findNext, &QPushButton::clicked, this, &FindReplaceDialog::findRequested);
    if (kind == Kind::Replace) {
        m_replace = button("replace", u"findrepl_replace");
        m_replaceAll = button("replaceAll", u"findrepl_replace_all");
        connect(m_replace, &QPushButton::clicked, this, [this] { emit replaceRequested(false); });
        connect(m_replaceAll, &QPushButton::clicked, this, [this] { emit replaceRequested(true); });
    }
    auto *close = button("close", u"findrepl_close");
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    buttons->addStretch(1);

    auto *left = new QVBoxLayout;
    left->addLayout(fields);
    left->addLayout(options);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);

    connect(m_findText, &QLineEdit::textChanged, this, &FindReplaceDialog::updateButtons);
    setOptions({});
    updateButtons();
}

FindReplaceDialog::Options FindReplaceDialog::options() const
{
    Options result;
    result.setFlag(Down, m_down->isChecked());
    result.setFlag(MatchCase, m_matchCase->isChecked());
    result.setFlag(WholeWord, m_wholeWord->isChecked());
    result.setFlag(EntireScope, m_entireScope->isChecked());
    result.setFlag(HideEntireScope, m_entireScope->isHidden());
    return result;
}

void FindReplaceDialog::setOptions(Options options)
{
    m_down->setChecked(options.testFlag(Down));
    m_up->setChecked(!options.testFlag(Down));
    m_matchCase->setChecked(options.testFlag(MatchCase));
    m_wholeWord->setChecked(options.testFlag(WholeWord));
    m_entireScope->setChecked(options.testFlag(EntireScope));
    m_entireScope->setHidden(options.testFlag(HideEntireScope));
}

QString FindReplaceDialog::findText() const
{
    return m_findText->text();
}

void FindReplaceDialog::setFindText(const QString &text)
{
    m_findText->setText(text);
}

QString FindReplaceDialog::replaceText() const
{
    return m_replaceText ? m_replaceText->text() : QString();
}

void FindReplaceDialog::setReplaceText(const QString &text)
{
    if (m_replaceText)
        m_replaceText->setText(text);
}

void FindReplaceDialog::updateButtons()
{
    const bool hasText = !m_findText->text().isEmpty();
    for (QPushButton *button : { m_findNext, m_replace, m_replaceAll }) {
        if (button)
            button->setEnabled(hasText);
    }
}

namespace {

using Base = QsciScintillaBase;
using Span = std::pair<long, long>;

// Replace all works through a big text in steps of about this many bytes, asking the progress
// callback between steps, so that a window can repaint and offer to stop.
constexpr long stepBytes = 1 << 20;
// The most occurrences a search makes room for at once.
constexpr long maxReserved = 1 << 22;
// How often the windows repaint while the undo or redo of a Replace all is made: each repaint
// of the editor costs a good part of a step.
constexpr qint64 eventsEveryMs = 33;

QByteArray editorBytes(const QsciScintilla &editor, const QString &text)
{
    return editor.isUtf8() ? text.toUtf8() : text.toLatin1();
}

// The next occurrence in [from, to) (going up when from > to); false when there is none.
// The target is left on the occurrence.
bool findInRange(QsciScintilla &editor, const QByteArray &needle, long from, long to, int flags)
{
    editor.SendScintilla(Base::SCI_SETSEARCHFLAGS, flags);
    editor.SendScintilla(Base::SCI_SETTARGETSTART, from);
    editor.SendScintilla(Base::SCI_SETTARGETEND, to);
    return editor.SendScintilla(Base::SCI_SEARCHINTARGET, needle.size(), needle.constData()) >= 0;
}

long targetStart(QsciScintilla &editor)
{
    return editor.SendScintilla(Base::SCI_GETTARGETSTART);
}

long targetEnd(QsciScintilla &editor)
{
    return editor.SendScintilla(Base::SCI_GETTARGETEND);
}

long replaceTarget(QsciScintilla &editor, const char *text, long length)
{
    editor.SendScintilla(Base::SCI_REPLACETARGET, length, text);
    return targetEnd(editor);
}

long replaceTarget(QsciScintilla &editor, const QByteArray &replacement)
{
    return replaceTarget(editor, replacement.constData(), replacement.size());
}

// The editor's own bytes of [start, end), read in place: valid until the text changes.
const char *textPointer(QsciScintilla &editor, long start, long end)
{
    return reinterpret_cast<const char *>(
        editor.SendScintilla(Base::SCI_GETRANGEPOINTER, start, end - start));
}

// Puts [start, end) in place of the text there as replaceTarget does, telling those who
// follow the editor's changes (its own signals, the change markers) through its modification
// signal as any edit would, but without the control's accessibility announcements: those
// convert the whole changed text to UTF-16 and count the characters from the start of the
// text up to the change, which for a text of megabytes costs more than the change itself. The
// markers the change tracking sets meanwhile are not announced one by one either.
long replaceQuietly(
    QsciScintilla &editor, long start, long end, const char *text, long length, int performed)
{
    const long firstLine = editor.SendScintilla(Base::SCI_LINEFROMPOSITION, start);
    const long removedLines = editor.SendScintilla(Base::SCI_LINEFROMPOSITION, end) - firstLine;
    const long mask = editor.SendScintilla(Base::SCI_GETMODEVENTMASK);
    editor.SendScintilla(Base::SCI_SETMODEVENTMASK, 0L);
    editor.SendScintilla(Base::SCI_SETTARGETRANGE, start, end);
    const long newEnd = replaceTarget(editor, text, length);
    const long addedLines = editor.SendScintilla(Base::SCI_LINEFROMPOSITION, newEnd) - firstLine;
    if (mask & Base::SC_MOD_DELETETEXT) {
        emit editor.SCN_MODIFIED(int(start), Base::SC_MOD_DELETETEXT | performed, nullptr,
            int(end - start), int(-removedLines), int(firstLine), 0, 0, 0, 0);
    }
    if (mask & Base::SC_MOD_INSERTTEXT) {
        emit editor.SCN_MODIFIED(int(start), Base::SC_MOD_INSERTTEXT | performed, nullptr,
            int(length), int(addedLines), int(firstLine), 0, 0, 0, 0);
    }
    editor.SendScintilla(Base::SCI_SETMODEVENTMASK, mask);
    return newEnd;
}

// Undo steps of their own only for what changes the text.
class UndoStep
{
public:
    explicit UndoStep(QsciScintilla &editor)
        : m_editor(editor)
    {
        m_editor.beginUndoAction();
    }
    ~UndoStep() { close(); }
    UndoStep(const UndoStep &) = delete;
    UndoStep &operator=(const UndoStep &) = delete;

    void close()
    {
        if (m_open)
            m_editor.endUndoAction();
        m_open = false;
    }

private:
    QsciScintilla &m_editor;
    bool m_open = true;
};

bool isAscii(const char *text, long length)
{
    long i = 0;
    for (; i + 8 <= length; i += 8) {
        quint64 word;
        std::memcpy(&word, text + i, sizeof word);
        if (word & 0x8080808080808080ULL)
            return false;
    }
    for (; i < length; ++i) {
        if (static_cast<unsigned char>(text[i]) & 0x80)
            return false;
    }
    return true;
}

char foldAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
}

// Where the search of Replace all stands, for the progress callback: the search takes the
// first half of the work, the replacing the second.
class ReplaceAllProgress
{
public:
    ReplaceAllProgress(const ReplaceProgress &callback, long range)
        : m_callback(callback)
        , m_total(qMax(1L, range) * 2)
    {
    }
    // False once the callback asked to stop.
    bool searched(long done) { return report(done); }
    // Between the search and the first replacement, while the line markers are read: the
    // search is done, nothing is replaced yet, and a stop still leaves everything as it was.
    bool reading() { return !m_callback || m_callback(m_total / 2, m_total); }
    // After the last replacement: the callback is told the work is all but done, and its
    // answer no longer stops it, as what is left only tidies the line markers.
    void finishing()
    {
        if (m_callback)
            m_callback(m_total, m_total);
    }
    bool replaced(long done, long of)
    {
        return report(
            m_total / 2 + long(double(done) / double(qMax(1L, of)) * double(m_total / 2)));
    }

private:
    bool report(long done)
    {
        if (!m_callback || done < m_next)
            return true;
        m_next = done + stepBytes;
        return m_callback(done, m_total);
    }

    const ReplaceProgress &m_callback;
    long m_total;
    long m_next = stepBytes;
};

// The occurrences from `from` on (going up: before it), in the order of the text, none
// overlapping another, the same the editor's own search finds one after the other; nullopt
// when the progress callback asked to stop. The text is read in place where the editor's
// search would compare its bytes as they are: with the case matched, or with a text all of
// plain ASCII on both sides, where ignoring case is folding A-Z. Any other text (a case to
// ignore beyond ASCII, where the editor folds by the Unicode rules) goes through the
// editor's search, a window of the text at a time.
std::optional<std::vector<Span>> occurrences(QsciScintilla &editor, const QByteArray &needle,
    long from, bool up, int flags, ReplaceAllProgress &progress)
{
    std::vector<Span> found;
    const long length = editor.SendScintilla(Base::SCI_GETLENGTH);
    const long begin = up ? 0 : from;
    const long end = up ? from : length;
    const long size = needle.size();
    const char *text = textPointer(editor, begin, end);
    const bool matchCase = flags & Base::SCFIND_MATCHCASE;
    const bool wholeWord = flags & Base::SCFIND_WHOLEWORD;
    // Room for as many as there can be (up to a bound), taken at once: the pages not filled
    // are never touched, where growing by doubling would copy and touch the list again and
    // again.
    found.reserve(std::size_t(qMin((end - begin) / qMax(1L, size) + 1, maxReserved)));

    if (matchCase || (isAscii(needle.constData(), size) && isAscii(text, end - begin))) {
        const char first = matchCase ? needle.at(0) : foldAscii(needle.at(0));
        const auto matchesAt = [&](long p) {
            if (matchCase)
                return std::memcmp(text + p, needle.constData(), size_t(size)) == 0;
            for (long i = 0; i < size; ++i) {
                if (foldAscii(text[p + i]) != foldAscii(needle.at(i)))
                    return false;
            }
            return true;
        };
        const auto isWord = [&](long p) {
            return !wholeWord
                || editor.SendScintilla(Base::SCI_ISRANGEWORD, begin + p, begin + p + size) != 0;
        };
        const long last = end - begin - size;
        if (!up) {
            long p = 0;
            while (p <= last) {
                if (matchCase) {
                    const void *hit = std::memchr(text + p, first, size_t(last - p + 1));
                    if (!hit)
                        break;
                    p = long(static_cast<const char *>(hit) - text);
                } else {
                    while (p <= last && foldAscii(text[p]) != first)
                        ++p;
                    if (p > last)
                        break;
                }
                if (matchesAt(p) && isWord(p)) {
                    found.emplace_back(begin + p, begin + p + size);
                    p += size;
                } else {
                    ++p;
                }
                if (!progress.searched(p))
                    return std::nullopt;
            }
        } else {
            long p = last;
            while (p >= 0) {
                if (matchCase) {
                    const void *hit = memrchr(text, first, size_t(p + 1));
                    if (!hit)
                        break;
                    p = long(static_cast<const char *>(hit) - text);
                } else {
                    while (p >= 0 && foldAscii(text[p]) != first)
                        --p;
                    if (p < 0)
                        break;
                }
                if (matchesAt(p) && isWord(p)) {
                    found.emplace_back(begin + p, begin + p + size);
                    p -= size;
                } else {
                    --p;
                }
                if (!progress.searched(end - begin - p))
                    return std::nullopt;
            }
            std::reverse(found.begin(), found.end());
        }
        return found;
    }

    // The editor's search, a window at a time: an occurrence is at most four bytes a
    // character of what is searched, so a window searched that much further than it reaches
    // finds every occurrence that starts in it.
    const long overlap = 4 * size + 4;
    long position = from;
    while (up ? position > 0 : position < length) {
        const long window
            = up ? qMax(0L, position - stepBytes) : qMin(length, position + stepBytes);
        const long limit = up ? qMax(0L, window - overlap) : qMin(length, window + overlap);
        if (findInRange(editor, needle, position, limit, flags)) {
            const long start = targetStart(editor);
            const long stop = targetEnd(editor);
            found.emplace_back(start, stop);
            position = up ? start : stop;
        } else {
            position = window;
        }
        if (!progress.searched(up ? from - position : position - from))
            return std::nullopt;
    }
    if (up)
        std::reverse(found.begin(), found.end());
    return found;
}

bool hasLineBreak(const QByteArray &text)
{
    return text.contains('\n') || text.contains('\r');
}

// How many lines of markers are read or restored between two calls of the progress callback.
constexpr long markerLinesBetween = 1 << 15;

// The markers of the marked lines in [first, last], with their lines; nullopt when `between`
// asked to stop. `between`, when given, is called every so many marked lines: after the undo
// of a Replace all every line it went over is marked, hundreds of thousands in a big text.
std::optional<std::vector<Span>> markersOf(
    QsciScintilla &editor, long first, long last, const std::function<bool()> &between = {})
{
    std::vector<Span> markers;
    long line = first;
    while ((line = editor.SendScintilla(Base::SCI_MARKERNEXT, line, -1)) >= 0 && line <= last) {
        markers.emplace_back(line, editor.SendScintilla(Base::SCI_MARKERGET, line));
        ++line;
        if (between && markers.size() % markerLinesBetween == 0 && !between())
            return std::nullopt;
    }
    return markers;
}

// Gives the lines of [first, last] the markers they had (`markers`, by line), but the lines
// `kept` tells (asked in ascending order), which keep what they have now. `between`, when
// given, is called every so many lines: a text of hundreds of thousands of lines takes a
// while.
void restoreMarkers(QsciScintilla &editor, long first, long last, const std::vector<Span> &markers,
    const std::function<bool(long line)> &kept, const std::function<void()> &between = {})
{
    auto marker = markers.cbegin();
    for (long line = first; line <= last; ++line) {
        if (between && (line - first) % markerLinesBetween == markerLinesBetween - 1)
            between();
        while (marker != markers.cend() && marker->first < line)
            ++marker;
        if (kept && kept(line))
            continue;
        const long mask = marker != markers.cend() && marker->first == line ? marker->second : 0;
        if (editor.SendScintilla(Base::SCI_MARKERGET, line) == mask)
            continue;
        editor.SendScintilla(Base::SCI_MARKERDELETE, line, -1);
        if (mask)
            editor.SendScintilla(Base::SCI_MARKERADDSET, line, mask);
    }
}

// An edit of a run: the stretch the new bytes go in place of, where it stands in the text
// before any of the run's edits.
struct Edit
{
    Span span;
    QByteArrayView text;
};
using EditAt = std::function<Edit(std::size_t)>;

// Makes the `count` edits `editAt` gives (ascending, none overlapping another; `growth`
// bytes longer in all) in steps of about a megabyte, no more than 32 for a big text. Each
// step is the stretch from its first edit to its last built anew from the editor's own bytes
// and put in place of the old one, told once to those who follow the editor's changes (see
// replaceQuietly), so the editor updates its lines and markers once a step instead of once an
// edit. `progress`, asked between steps, stops the run by returning false; returns how many
// edits were made. The caller decides what is recorded for undo.
std::size_t makeEdits(QsciScintilla &editor, std::size_t count, const EditAt &editAt, long growth,
    int performed, const std::function<bool(long done, long of)> &progress)
{
    if (count == 0)
        return 0;
    // A longer text needs a bigger buffer, taken at once for the final length unless the
    // editor has that room already (it keeps some spare from the load on).
    if (growth > 0) {
        const long length = editor.SendScintilla(Base::SCI_GETLENGTH);
        editor.SendScintilla(Base::SCI_ALLOCATE, static_cast<unsigned long>(length + growth + 1));
    }
    const long spanStart = editAt(0).span.first;
    const long spanEnd = editAt(count - 1).span.second;
    const long replaceStep = qMax(stepBytes, (spanEnd - spanStart) / 32 + 1);
    long shift = 0; // how far the text after the steps done has moved
    std::string step;
    std::size_t first = 0;
    while (first < count) {
        const long stepStart = editAt(first).span.first;
        std::size_t next = first + 1;
        while (next < count && editAt(next).span.second - stepStart <= replaceStep)
            ++next;
        const long stepEnd = editAt(next - 1).span.second;
        const char *old = textPointer(editor, stepStart + shift, stepEnd + shift);
        step.clear();
        long copied = stepStart;
        for (std::size_t i = first; i < next; ++i) {
            const Edit edit = editAt(i);
            step.append(old + (copied - stepStart), std::size_t(edit.span.first - copied));
            step.append(edit.text.data(), std::size_t(edit.text.size()));
            copied = edit.span.second;
        }
        replaceQuietly(
            editor, stepStart + shift, stepEnd + shift, step.data(), long(step.size()), performed);
        shift += long(step.size()) - (stepEnd - stepStart);
        first = next;
        if (first < count && progress && !progress(stepEnd - spanStart, spanEnd - spanStart))
            break;
    }
    return first;
}

// Selects [anchor, caret) without scrolling to it. The caret goes first, with nothing
// selected: moving the anchor alone would select, for a moment, all from the old caret to the
// new anchor, and under X11 the control hands every selection to the primary selection as a
// copy, megabytes when the caret stood at the start of a big text.
void selectWithoutScrolling(QsciScintilla &editor, long anchor, long caret)
{
    editor.SendScintilla(Base::SCI_SETEMPTYSELECTION, caret);
    editor.SendScintilla(Base::SCI_SETANCHOR, anchor);
}

// Runs `run` with the control recording nothing for undo, as it was after.
template<typename Run> auto withoutUndoRecord(QsciScintilla &editor, Run run)
{
    const bool collecting = editor.SendScintilla(Base::SCI_GETUNDOCOLLECTION) != 0;
    editor.SendScintilla(Base::SCI_SETUNDOCOLLECTION, 0UL);
    const auto result = run();
    editor.SendScintilla(Base::SCI_SETUNDOCOLLECTION, static_cast<unsigned long>(collecting));
    return result;
}

// What a Replace all changed, kept for its undo and redo instead of the control's own record,
// which would hold a copy of every rebuilt stretch both as it was and as it became: where the
// occurrences were, what they were (the needle itself for each, unless case was ignored) and
// what replaced them.
class ReplaceAllRecord
{
public:
    ReplaceAllRecord(QsciScintilla &editor, std::vector<Span> found, const QByteArray &needle,
        const QByteArray &newText)
        : m_found(std::move(found))
        , m_needle(needle)
        , m_newText(newText)
    {
        const char *text = textPointer(editor, m_found.front().first, m_found.back().second);
        const long base = m_found.front().first;
        bool sameBytes = true;
        for (const auto &[start, end] : m_found) {
            if (end - start != m_needle.size()
                || std::memcmp(text + (start - base), m_needle.constData(), size_t(end - start))
                    != 0) {
                sameBytes = false;
                break;
            }
        }
        if (sameBytes)
            return;
        long offset = 0;
        for (const auto &[start, end] : m_found) {
            m_offsets.push_back(offset);
            m_originals.append(text + (start - base), end - start);
            offset += end - start;
        }
        m_offsets.push_back(offset);
    }

    std::size_t count() const { return m_found.size(); }
    long growth() const { return long(count()) * m_newText.size() - offsetOf(count()); }
    const std::vector<Span> &found() const { return m_found; }

    // The occurrence as it was, where it was.
    Edit before(std::size_t i) const
    {
        if (m_originals.isEmpty())
            return { m_found[i], m_needle };
        return { m_found[i],
            QByteArrayView(m_originals).sliced(m_offsets[i], m_offsets[i + 1] - m_offsets[i]) };
    }
    // The replacement, where it is after the replace.
    Edit after(std::size_t i) const
    {
        const long start = m_found[i].first + long(i) * m_newText.size() - offsetOf(i);
        return { { start, start + m_newText.size() }, m_newText };
    }

    // Whether the text holds `edit`'s bytes at each of `edits` (before or after the replace).
    static bool holds(QsciScintilla &editor, std::size_t count, const EditAt &edits)
    {
        const long length = editor.SendScintilla(Base::SCI_GETLENGTH);
        const long first = edits(0).span.first;
        const long last = edits(count - 1).span.second;
        if (first < 0 || last > length)
            return false;
        const char *text = textPointer(editor, first, last);
        for (std::size_t i = 0; i < count; ++i) {
            const Edit edit = edits(i);
            if (edit.span.second - edit.span.first != edit.text.size()
                || std::memcmp(
                       text + (edit.span.first - first), edit.text.data(), size_t(edit.text.size()))
                    != 0) {
                return false;
            }
        }
        return true;
    }

    // Puts the occurrences back in place of the replacements (undo), or the replacements in
    // place of the occurrences (redo), when the text holds what the record says it does.
    bool apply(QsciScintilla &editor, bool undo)
    {
        const EditAt now = [this, undo](std::size_t i) {
            const Edit edit = undo ? after(i) : before(i);
            return edit;
        };
        if (!holds(editor, count(), now))
            return false;
        const EditAt edits = [this, undo](std::size_t i) {
            return undo ? Edit { after(i).span, before(i).text }
                        : Edit { before(i).span, m_newText };
        };
        const int performed = undo ? Base::SC_PERFORMED_UNDO : Base::SC_PERFORMED_REDO;
        // The steps of a big text take a good part of a second: the windows repaint between
        // them, but take no input until all are made.
        LongStep step;
        QElapsedTimer sinceEvents;
        sinceEvents.start();
        const auto repaintBetweenSteps = [&step, &sinceEvents](long, long) {
            if (sinceEvents.elapsed() >= eventsEveryMs) {
                step.repaintNow();
                sinceEvents.restart();
            }
            return true;
        };
        withoutUndoRecord(editor, [&] {
            return makeEdits(editor, count(), edits, undo ? -growth() : growth(), performed,
                repaintBetweenSteps);
        });
        const long caret = m_found.front().first;
        editor.SendScintilla(Base::SCI_SETEMPTYSELECTION, caret);
        return true;
    }

private:
    // The length of the occurrences before the i-th.
    long offsetOf(std::size_t i) const
    {
        return m_offsets.empty() ? long(i) * m_needle.size() : m_offsets[i];
    }

    std::vector<Span> m_found;
    QByteArray m_needle;
    QByteArray m_newText;
    QByteArray m_originals; // the occurrences' bytes one after the other, when not all the needle
    std::vector<long> m_offsets; // where each starts in m_originals
};

// The Replace all records of an editor, each stands in its undo history as an action of the
// editor's own user (a token): undoing or redoing it makes the record's edits once the
// control is done with its undo or redo, as the control cannot be changed while it is busy.
class ReplaceAllHistory : public QObject
{
public:
    static ReplaceAllHistory *of(QsciScintilla &editor, bool create)
    {
        auto *found = editor.findChild<QObject *>(
            QString::fromLatin1(objectName), Qt::FindDirectChildrenOnly);
        if (found || !create)
            return static_cast<ReplaceAllHistory *>(found);
        return new ReplaceAllHistory(editor);
    }

    // Keeps the record as the editor's next undo step.
    void add(std::unique_ptr<ReplaceAllRecord> record)
    {
        // The records undone were dropped from the editor's history by the new step.
        for (auto it = m_records.begin(); it != m_records.end();) {
            it = it->second.undone ? m_records.erase(it) : std::next(it);
        }
        const int token = m_nextToken++;
        m_records[token] = { std::move(record), false };
        const bool wasModified = m_editor.SendScintilla(Base::SCI_GETMODIFY) != 0;
        m_editor.SendScintilla(Base::SCI_ADDUNDOACTION, static_cast<unsigned long>(token), 0L);
        // The control tells of leaving the saved state only for the changes it records.
        if (!wasModified && m_editor.SendScintilla(Base::SCI_GETMODIFY) != 0)
            emit m_editor.SCN_SAVEPOINTLEFT();
    }

    // Makes the edits of an undo or redo the control has just gone through.
    void settle()
    {
        const int token = std::exchange(m_pending, 0);
        const auto it = m_records.find(token);
        if (it == m_records.end() || it->second.undone == m_pendingUndo)
            return;
        if (!it->second.record->apply(m_editor, m_pendingUndo)) {
            m_records.erase(it);
            return;
        }
        it->second.undone = m_pendingUndo;
    }

    void forget()
    {
        m_records.clear();
        m_pending = 0;
    }

private:
    static constexpr const char *objectName = "replaceAllHistory";

    struct Entry
    {
        std::unique_ptr<ReplaceAllRecord> record;
        bool undone = false;
    };

    explicit ReplaceAllHistory(QsciScintilla &editor)
        : QObject(&editor)
        , m_editor(editor)
    {
        setObjectName(QString::fromLatin1(objectName));
        connect(&editor, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int, int type, const char *, int, int, int, int, int, int token, int) {
                if (!(type & Base::SC_MOD_CONTAINER) || !m_records.contains(token))
                    return;
                m_pending = token;
                m_pendingUndo = type & Base::SC_PERFORMED_UNDO;
                // Undone or redone by a way that does not settle it at once.
                QMetaObject::invokeMethod(
                    this, [this] { settle(); }, Qt::QueuedConnection);
            });
    }

    QsciScintilla &m_editor;
    std::map<int, Entry> m_records;
    int m_nextToken = 1;
    int m_pending = 0;
    bool m_pendingUndo = false;
};

// Every occurrence replaced in one undo step, by makeEdits. The line markers of the lines
// without a replacement stay as they were; the lines with one are marked by the editor's own
// change tracking as any edited line. When the progress callback asks to stop, the edits made
// are taken back: the text, its markers and the selection are as they were, and nothing was
// replaced.
int replaceAll(QsciScintilla &editor, const QByteArray &needle, const QByteArray &newText,
    long from, bool up, int flags, const ReplaceProgress &callback)
{
    const long length = editor.SendScintilla(Base::SCI_GETLENGTH);
    ReplaceAllProgress progress(callback, up ? from : length - from);
    std::optional<std::vector<Span>> search
        = occurrences(editor, needle, from, up, flags, progress);
    if (!search || search->empty())
        return 0;
    const long anchor = editor.SendScintilla(Base::SCI_GETANCHOR);
    const long caret = editor.SendScintilla(Base::SCI_GETCURRENTPOS);
    auto record = std::make_unique<ReplaceAllRecord>(editor, std::move(*search), needle, newText);
    const std::vector<Span> &found = record->found();
    const long spanStart = found.front().first;
    const long spanEnd = found.back().second;

    // A line break in either text moves the lines: the markers then go with the editor's
    // own handling of the change.
    const bool sameLines = !hasLineBreak(needle) && !hasLineBreak(newText);
    const long firstLine = editor.SendScintilla(Base::SCI_LINEFROMPOSITION, spanStart);
    const long lastLine = editor.SendScintilla(Base::SCI_LINEFROMPOSITION, spanEnd);
    const std::optional<std::vector<Span>> marked
        = markersOf(editor, firstLine, lastLine, [&progress] { return progress.reading(); });
    if (!marked)
        return 0;
    const std::vector<Span> &markers = *marked;

    const ReplaceAllRecord &edits = *record;
    const std::size_t made = withoutUndoRecord(editor, [&] {
        const std::size_t done = makeEdits(
            editor, edits.count(),
            [&edits, &newText](std::size_t i) {
                return Edit { edits.before(i).span, newText };
            },
            edits.growth(), Base::SC_PERFORMED_USER,
            [&progress](long done, long of) { return progress.replaced(done, of); });
        if (done < edits.count()) {
            makeEdits(editor, done,
                [&edits](std::size_t i) {
                    return Edit { edits.after(i).span, edits.before(i).text };
                },
                -edits.growth(), Base::SC_PERFORMED_USER, {});
        }
        return done;
    });

    if (made < found.size()) {
        restoreMarkers(editor, firstLine, lastLine, markers, {});
        selectWithoutScrolling(editor, anchor, caret);
        return 0;
    }
    // The change put the markers of a step's lines on its first line and the tracking marked
    // every line of it: the lines without a replacement get theirs back.
    if (sameLines) {
        std::size_t next = 0;
        long nextLine = -1; // the line of the next occurrence
        restoreMarkers(
            editor, firstLine, lastLine, markers,
            [&](long line) {
                while (next < found.size() && nextLine < line) {
                    nextLine = editor.SendScintilla(
                        Base::SCI_LINEFROMPOSITION, record->after(next).span.first);
                    if (nextLine < line)
                        ++next;
                }
                return nextLine == line;
            },
            [&progress] { progress.finishing(); });
    }

    // The last occurrence replaced is selected (going down the one nearest the end, going up
    // the one nearest the start) without scrolling to it: showing a place far down a big text
    // would have the whole text before it highlighted first.
    const long lastStart = up ? spanStart : edits.after(found.size() - 1).span.first;
    const int count = int(found.size());
    if (editor.SendScintilla(Base::SCI_GETUNDOCOLLECTION))
        ReplaceAllHistory::of(editor, true)->add(std::move(record));
    selectWithoutScrolling(editor, lastStart, long(lastStart + newText.size()));
    return count;
}

} // namespace

int searchReplace(QsciScintilla &editor, const QString &text, const QString &replacement,
    SearchOptions options, const ReplaceProgress &progress)
{
    if (text.isEmpty())
        return 0;
    const QByteArray needle = editorBytes(editor, text);
    const QByteArray newText = editorBytes(editor, replacement);
    int flags = 0;
    if (options.testFlag(SearchOption::MatchCase))
        flags |= Base::SCFIND_MATCHCASE;
    if (options.testFlag(SearchOption::WholeWord))
        flags |= Base::SCFIND_WHOLEWORD;
    const bool up = options.testFlag(SearchOption::Backwards);
    const long length = editor.SendScintilla(Base::SCI_GETLENGTH);
    const long selectionStart = editor.SendScintilla(Base::SCI_GETSELECTIONSTART);
    const long selectionEnd = editor.SendScintilla(Base::SCI_GETSELECTIONEND);
    const long caret = editor.SendScintilla(Base::SCI_GETCURRENTPOS);

    if (options.testFlag(SearchOption::SelectedOnly)) {
        if (selectionStart == selectionEnd)
            return 0;
        if (!findInRange(editor, needle, selectionStart, selectionEnd, flags))
            return 0;
        if (options.testFlag(SearchOption::Replace) || options.testFlag(SearchOption::ReplaceAll)) {
            UndoStep step(editor);
            const long start = targetStart(editor);
            const long end = replaceTarget(editor, newText);
            editor.SendScintilla(Base::SCI_SETSEL, start, end);
        } else {
            editor.SendScintilla(Base::SCI_SETSEL, targetStart(editor), targetEnd(editor));
        }
        return 1;
    }

    long from;
    if (options.testFlag(SearchOption::EntireScope))
        from = up ? length : 0;
    else if (up)
        from = selectionStart;
    else
        from = options.testFlag(SearchOption::FindContinue) ? selectionEnd : caret;

    if (options.testFlag(SearchOption::ReplaceAll))
        return replaceAll(editor, needle, newText, from, up, flags, progress);

    if (!findInRange(editor, needle, from, up ? 0 : length, flags))
        return 0;
    const long start = targetStart(editor);
    const long end = targetEnd(editor);
    if (options.testFlag(SearchOption::Replace)) {
        UndoStep step(editor);
        const long newEnd = replaceTarget(editor, newText);
        editor.SendScintilla(Base::SCI_SETSEL, start, newEnd);
        return 1;
    }
    // Going up the caret stays at the occurrence's start, ready for the next search up.
    if (up)
        editor.SendScintilla(Base::SCI_SETSEL, end, start);
    else
        editor.SendScintilla(Base::SCI_SETSEL, start, end);
    editor.SendScintilla(Base::SCI_SCROLLCARET);
    return 1;
}

void settleReplaceAllUndo(QsciScintilla &editor)
{
    if (auto *history = ReplaceAllHistory::of(editor, false))
        history->settle();
}

void forgetReplaceAllUndo(QsciScintilla &editor)
{
    if (auto *history = ReplaceAllHistory::of(editor, false))
        history->forget();
}
