#pragma once

#include <QDialog>
#include <QFlags>
#include <QString>

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QsciScintilla;

// A small non-modal find or replace dialog. It only collects what to look for and how; the
// window that shows it does the searching when the dialog asks (findRequested,
// replaceRequested). Components by object name: "findText", "replaceText", "directionUp",
// "directionDown", "matchCase", "wholeWord", "entireScope", "findNext", "replace",
// "replaceAll", "close".
class FindReplaceDialog : public QDialog
{
    Q_OBJECT

public:
    enum class Kind { Find, Replace };
    enum Option {
        Down = 0x1, // without it the search goes up
        MatchCase = 0x2,
        WholeWord = 0x4,
        EntireScope = 0x8,
        HideEntireScope = 0x10,
    };
    Q_DECLARE_FLAGS(Options, Option)

    explicit FindReplaceDialog(Kind kind, QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }
    Options options() const;
    void setOptions(Options options);
    QString findText() const;
    void setFindText(const QString &text);
    QString replaceText() const;
    void setReplaceText(const QString &text);

signals:
    void findRequested();
    void replaceRequested(bool all);

private:
    void updateButtons();

    Kind m_kind;
    QLineEdit *m_findText = nullptr;
    QLineEdit *m_replaceText = nullptr;
    QRadioButton *m_up = nullptr;
    QRadioButton *m_down = nullptr;
    QCheckBox *m_matchCase = nullptr;
    QCheckBox *m_wholeWord = nullptr;
    QCheckBox *m_entireScope = nullptr;
    QPushButton *m_findNext = nullptr;
    QPushButton *m_replace = nullptr;
    QPushButton *m_replaceAll = nullptr;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(FindReplaceDialog::Options)

// How an editor searches: the choices of the dialogs plus what the caller asks for.
enum class SearchOption {
    MatchCase = 0x1,
    WholeWord = 0x2,
    Backwards = 0x4,
    EntireScope = 0x8, // from the start (or the end, going up) instead of the caret
    SelectedOnly = 0x10, // only inside the selection
    Replace = 0x20, // replace the first occurrence found
    ReplaceAll = 0x40, // replace every occurrence from the start point in the direction
    FindContinue = 0x80, // going down, start after the selection rather than at the caret
};
Q_DECLARE_FLAGS(SearchOptions, SearchOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(SearchOptions)

// How far a long Replace all has come (done of total, in units of its own), asked between its
// steps; returning false stops it, and the text stays as it was. Once every occurrence is
// replaced it is still told (done equal to total) while the editor is tidied, but can no
// longer stop it.
using ReplaceProgress = std::function<bool(qint64 done, qint64 total)>;

// Searches `text` in the editor and selects what it finds; going up, the search starts at
// the selection's beginning, so the occurrence nearest above the caret (or above what is
// selected) is found. With Replace or ReplaceAll the occurrences are replaced, all in one
// undo step. Returns how many occurrences were found (replaced); 0 leaves the editor as it
// was. ReplaceAll tells `progress` how far it has come.
int searchReplace(QsciScintilla &editor, const QString &text, const QString &replacement,
    SearchOptions options, const ReplaceProgress &progress = {});

// A Replace all stands in the editor's undo history as one step the control cannot make by
// itself: after the control's undo or redo, settleReplaceAllUndo makes it (else it is made
// once the event loop runs). forgetReplaceAllUndo drops those steps when the control's undo
// history is emptied.
void settleReplaceAllUndo(QsciScintilla &editor);
void forgetReplaceAllUndo(QsciScintilla &editor);
