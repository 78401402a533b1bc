#include "FindReplaceDialog.h"

#include "platform/ui/TextLookup.h"

#include <Qsci/qsciscintilla.h>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>
#include <vector>

FindReplaceDialog::FindReplaceDialog(Kind kind, QWidget *parent)
    : QDialog(parent)
    , m_kind(kind)
{
    setModal(false);
    setWindowTitle(lookupText(kind == Kind::Find ? u"btools_localizar" : u"btools_substituir"));

    auto *fields = new QFormLayout;
    m_findText = new QLineEdit(this);
    m_findText->setObjectName(QStringLiteral("findText"));
    fields->addRow(lookupText(u"findrepl_find_what"), m_findText);
    if (kind == Kind::Replace) {
        m_replaceText = new QLineEdit(this);
        m_replaceText->setObjectName(QStringLiteral("replaceText"));
        fields->addRow(lookupText(u"findrepl_replace_with"), m_replaceText);
    }

    auto *direction = new QGroupBox(lookupText(u"findrepl_direction"), this);
    auto *directionLayout = new QVBoxLayout(direction);
    m_up = new QRadioButton(lookupText(u"findrepl_up"), direction);
    m_up->setObjectName(QStringLiteral("directionUp"));
    m_down = new QRadioButton(lookupText(u"findrepl_down"), direction);
    m_down->setObjectName(QStringLiteral("directionDown"));
    directionLayout->addWidget(m_up);
    directionLayout->addWidget(m_down);

    const auto checkBox = [this](const char *name, QStringView key) {
        auto *box = new QCheckBox(lookupText(key), this);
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
        auto *pushButton = new QPushButton(lookupText(key), this);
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

long replaceTarget(QsciScintilla &editor, const QByteArray &replacement)
{
    editor.SendScintilla(Base::SCI_REPLACETARGET, replacement.size(), replacement.constData());
    return targetEnd(editor);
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
    ~UndoStep() { m_editor.endUndoAction(); }
    UndoStep(const UndoStep &) = delete;
    UndoStep &operator=(const UndoStep &) = delete;

private:
    QsciScintilla &m_editor;
};

// The occurrences from `from` on (going up: before it), in the order of the text, none
// overlapping another.
std::vector<std::pair<long, long>> occurrences(
    QsciScintilla &editor, const QByteArray &needle, long from, bool up, int flags)
{
    std::vector<std::pair<long, long>> found;
    const long length = editor.SendScintilla(Base::SCI_GETLENGTH);
    long position = from;
    while (findInRange(editor, needle, position, up ? 0 : length, flags)) {
        const long start = targetStart(editor);
        const long end = targetEnd(editor);
        found.emplace_back(start, end);
        position = up ? start : end;
    }
    if (up)
        std::reverse(found.begin(), found.end());
    return found;
}

bool hasLineBreak(const QByteArray &text)
{
    return text.contains('\n') || text.contains('\r');
}

// Every occurrence replaced as one change of the text: the span from the first to the last
// is built anew once and put in place of the old one, so the editor updates itself (lines,
// markers, notifications, undo) once instead of once per occurrence. The line markers of the
// span's lines stay as they were, but for the lines with a replacement, which the editor's
// own change tracking marks as it marks any edited line.
int replaceAll(QsciScintilla &editor, const QByteArray &needle, const QByteArray &newText,
    long from, bool up, int flags)
{
    const std::vector<std::pair<long, long>> found = occurrences(editor, needle, from, up, flags);
    if (found.empty())
        return 0;
    const long spanStart = found.front().first;
    const long spanEnd = found.back().second;
    const char *old = reinterpret_cast<const char *>(
        editor.SendScintilla(Base::SCI_GETRANGEPOINTER, spanStart, spanEnd - spanStart));
    QByteArray span;
    span.reserve(qsizetype(spanEnd - spanStart)
        + qsizetype(found.size()) * (newText.size() - needle.size()));
    long copied = spanStart;
    for (const auto &[start, end] : found) {
        span.append(old + (copied - spanStart), start - copied);
        span.append(newText);
        copied = end;
    }

    // A line break in either text moves the lines: the markers then go with the editor's
    // own handling of the change.
    const bool sameLines = !hasLineBreak(needle) && !hasLineBreak(newText);
    const long firstLine = editor.SendScintilla(Base::SCI_LINEFROMPOSITION, spanStart);
    const long lastLine = editor.SendScintilla(Base::SCI_LINEFROMPOSITION, spanEnd);
    std::vector<std::pair<long, long>> markers; // line and its markers, for marked lines
    if (sameLines) {
        long line = firstLine;
        while ((line = editor.SendScintilla(Base::SCI_MARKERNEXT, line, -1)) >= 0
            && line <= lastLine) {
            markers.emplace_back(line, editor.SendScintilla(Base::SCI_MARKERGET, line));
            ++line;
        }
    }
    std::vector<long> replacedLines;
    if (sameLines) {
        replacedLines.reserve(found.size());
        for (const auto &occurrence : found) {
            const long line = editor.SendScintilla(Base::SCI_LINEFROMPOSITION, occurrence.first);
            if (replacedLines.empty() || replacedLines.back() != line)
                replacedLines.push_back(line);
        }
    }

    {
        UndoStep step(editor);
        editor.SendScintilla(Base::SCI_SETTARGETRANGE, spanStart, spanEnd);
        replaceTarget(editor, span);
    }

    if (sameLines) {
        // The lines without a replacement get their markers back; the change put the span's
        // markers on its first line and the tracking marked every line of it.
        auto marker = markers.cbegin();
        auto replaced = replacedLines.cbegin();
        for (long line = firstLine; line <= lastLine; ++line) {
            while (marker != markers.cend() && marker->first < line)
                ++marker;
            while (replaced != replacedLines.cend() && *replaced < line)
                ++replaced;
            if (replaced != replacedLines.cend() && *replaced == line)
                continue;
            const long mask
                = marker != markers.cend() && marker->first == line ? marker->second : 0;
            if (editor.SendScintilla(Base::SCI_MARKERGET, line) == mask)
                continue;
            editor.SendScintilla(Base::SCI_MARKERDELETE, line, -1);
            if (mask)
                editor.SendScintilla(Base::SCI_MARKERADDSET, line, mask);
        }
    }

    // The last occurrence replaced is selected (going down the one nearest the end, going up
    // the one nearest the start) without scrolling to it: showing a place far down a big text
    // would have the whole text before it highlighted first.
    const long lastStart = up ? spanStart : spanStart + span.size() - newText.size();
    editor.SendScintilla(Base::SCI_SETANCHOR, lastStart);
    editor.SendScintilla(Base::SCI_SETCURRENTPOS, long(lastStart + newText.size()));
    return int(found.size());
}

} // namespace

int searchReplace(
    QsciScintilla &editor, const QString &text, const QString &replacement, SearchOptions options)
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
        return replaceAll(editor, needle, newText, from, up, flags);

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
