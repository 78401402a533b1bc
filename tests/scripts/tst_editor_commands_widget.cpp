/*
 * Widget tests that press the SQL script window's editor toolbar buttons and its find and replace
 * dialogs, then check the editor's text, selection and undo history. setMarkedText and markedText
 * convert between a string with inline caret and selection marks and the editor's state, so each
 * data row gives its before and after as one string. init opens a fresh window for every test
 * inside a dialog seam scope, where message boxes take queued answers and are recorded; cleanup
 * deletes the window and requires every queued answer to have been used. FirstPaintWatch filters
 * events for the whole application, so the big replace-all test can act at the moment the progress
 * window first paints. initTestCase loads the English texts once, before any window is built.
 */
#include "core/LanguageTexts.h"
#include "core/uDados.h"
#include "platform/editor/FindReplaceDialog.h"
#include "platform/editor/SqlEditor.h"
#include "platform/ui/Dialogs.h"
#include "scripts/uScriptsFormMain.h"
#include "scripts/uScriptsSQL.h"
#include "support/SourceTree.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <utility>

using DialogSeamTesting::queueButton;

namespace {

// Calls `onPaint` at the first paint of the window named `name` (or of a widget in it).
class FirstPaintWatch : public QObject
{
public:
    // The filter is installed on the application, so it sees paint events of widgets created
    // later, such as a window opened during the click under test; the watch must therefore exist
    // before that click.
    FirstPaintWatch(const QString &name, std::function<void(QWidget &)> onPaint)
        : m_name(name)
        , m_onPaint(std::move(onPaint))
    {
        qApp->installEventFilter(this);
    }
    bool painted() const { return m_painted; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A child's paint also counts, because window() maps it back to its top-level window,
        // whose object name is compared.
        if (!m_painted && event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->window()->objectName() == m_name) {
            // Set before the callback runs, so a paint that happens during the callback does not
            // call it a second time.
            m_painted = true;
            m_onPaint(*static_cast<QWidget *>(watched)->window());
        }
        // Returning false passes every event on unchanged; the watch only observes.
        return false;
    }

private:
    QString m_name;
    std::function<void(QWidget &)> m_onPaint;
    bool m_painted = false;
};

// Texts mark the selection inline: "[" where it begins, "]" where it ends, and "|" the caret
// when nothing is selected. "^" before "[" puts the caret at the begin instead of the end.
void setMarkedText(SqlEditor &editor, const QString &marked)
{
    // Marks are neither copied into the text nor counted as columns, so positions refer to the
    // plain text: "a[bc]d" gives "abcd" with begin (0,1) and end (0,3).
    QString text;
    int line = 0, column = 0;
    // A beginLine of -1 means no "[" was seen, which selects the caret branch below.
    int beginLine = -1, beginColumn = 0, endLine = -1, endColumn = 0, caretLine = 0,
        caretColumn = 0;
    bool caretAtBegin = false;
    for (const QChar c : marked) {
        if (c == u'[') {
            beginLine = line;
            beginColumn = column;
        } else if (c == u']') {
            endLine = line;
            endColumn = column;
        } else if (c == u'|') {
            caretLine = line;
            caretColumn = column;
        } else if (c == u'^') {
            caretAtBegin = true;
        } else {
            text.append(c);
            // Only "\n" starts a new line at column 0; "\r" is counted as an ordinary column.
            if (c == u'\n') {
                ++line;
                column = 0;
            } else {
                ++column;
            }
        }
    }
    editor.setText(text);
    if (beginLine < 0) {
        // With no "|" either, the caret goes to (0,0).
        editor.setCursorPosition(caretLine, caretColumn);
    } else if (caretAtBegin) {
        // QScintilla leaves the caret at the second position passed to setSelection, so passing
        // the end first leaves the caret at the begin.
        editor.setSelection(endLine, endColumn, beginLine, beginColumn);
    } else {
        editor.setSelection(beginLine, beginColumn, endLine, endColumn);
    }
}

QString markedText(const SqlEditor &editor)
{
    // Splitting on "\n" gives one entry per editor line with the same index, with any "\r" kept at
    // the end of its line.
    QStringList lines = editor.text().split(u'\n');
    if (editor.hasSelectedText()) {
        int lineFrom = 0, indexFrom = 0, lineTo = 0, indexTo = 0;
        editor.getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
        // "]" goes in before "[" so that, on a one-line selection, adding "[" to its left cannot
        // shift it: "abcd" selected (0,1)-(0,3) becomes "abc]d" and then "a[bc]d".
        lines[lineTo].insert(indexTo, u']');
        lines[lineFrom].insert(indexFrom, u'[');
    } else {
        int line = 0, index = 0;
        editor.getCursorPosition(&line, &index);
        lines[line].insert(index, u'|');
    }
    return lines.join(u'\n');
}

} // namespace

class TestEditorCommandsWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void commandIsOneUndoStep_data();
    void commandIsOneUndoStep();
    void caseCommandsNeedASelection();
    void findOpensGoingUpWithoutCaseOrWord();
    void findNext_data();
    void findNext();
    void findUpTwiceWalksUpward();
    void replaceInSelectionThenFindNext();
    void replaceWithoutSelectionDoesNothing();
    void replaceAll_data();
    void replaceAll();
    void replaceAllInABigTextShowsItsProgressFirst_data();
    void replaceAllInABigTextShowsItsProgressFirst();

private:
    // The editor of the window's current panel; usable only after init has opened the window.
    SqlEditor *editor() const { return m_window->currentPanel()->SynMemo1; }
    void click(const char *buttonName);
    FindReplaceDialog *openDialog(const char *button, const char *dialog, const QString &text,
        bool down, bool matchCase, bool wholeWord);

    // Created first in init and destroyed last in cleanup, after the check that no queued answer
    // is left.
    std::unique_ptr<DialogSeamTesting::Scope> m_seam;
    std::unique_ptr<QWidget> m_main;
    // QPointer, because cleanup deletes the window through fScriptSQL; this pointer then becomes
    // null instead of dangling.
    QPointer<TfScriptSQL> m_window;
};

void TestEditorCommandsWidget::initTestCase()
{
    // English is the language for the whole run; replaceAll loads other languages for single rows
    // and switches back.
    Traducoes = std::make_unique<LanguageTexts>();
    QVERIFY(
        Traducoes->loadFromFile(sourceTreeFile(QStringLiteral("resources/linguagens/ingles.dat"))));
    installLanguageLookup();
    dm = std::make_unique<Tdm>();
}

void TestEditorCommandsWidget::init()
{
    // The seam scope is in place before the window opens, so it covers every dialog the window
    // shows.
    m_seam = std::make_unique<DialogSeamTesting::Scope>();
    m_main = std::make_unique<QWidget>();
    TipoBanco = QStringLiteral("mysql");
    TfScriptSQL::showFromMainWindow(m_main.get());
    // showFromMainWindow leaves the window in fScriptSQL, so it is read back from there and cast.
    m_window = qobject_cast<TfScriptSQL *>(fScriptSQL.data());
    QVERIFY(m_window);
    QVERIFY(m_window->currentPanel());
}

void TestEditorCommandsWidget::cleanup()
{
    // Deleting the window and clearing the panel list lets the next init build everything anew.
    delete fScriptSQL.data();
    PaineisScript.clear();
    // A leftover answer means a test queued a button for a message box that never appeared.
    QCOMPARE(DialogSeamTesting::pendingAnswers(), 0);
    m_main.reset();
    m_seam.reset();
}

void TestEditorCommandsWidget::click(const char *buttonName)
{
    auto *button = m_window->findChild<QToolButton *>(QString::fromLatin1(buttonName));
    // QVERIFY returns only from this helper; the calling test keeps running but is already marked
    // failed.
    QVERIFY2(button, buttonName);
    // A disabled button would ignore the click and hide why the later comparison failed.
    QVERIFY2(button->isEnabled(), buttonName);
    button->click();
}

FindReplaceDialog *TestEditorCommandsWidget::openDialog(const char *button, const char *dialog,
    const QString &text, bool down, bool matchCase, bool wholeWord)
{
    click(button);
    auto *found = m_window->findChild<FindReplaceDialog *>(QString::fromLatin1(dialog));
    // Returns null when the button did not show the dialog, so callers check the result with
    // QVERIFY.
    if (!found || !found->isVisible())
        return nullptr;
    // Options are set after opening, because opening resets them, as
    // findOpensGoingUpWithoutCaseOrWord checks.
    found->findChild<QLineEdit *>(QStringLiteral("findText"))->setText(text);
    found
        ->findChild<QRadioButton *>(
            down ? QStringLiteral("directionDown") : QStringLiteral("directionUp"))
        ->setChecked(true);
    found->findChild<QCheckBox *>(QStringLiteral("matchCase"))->setChecked(matchCase);
    found->findChild<QCheckBox *>(QStringLiteral("wholeWord"))->setChecked(wholeWord);
    return found;
}

void TestEditorCommandsWidget::commandIsOneUndoStep_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");

    QTest::newRow("comment keeps the selection on the same text")
        << "btedComentar"
        << "  [select 1\n  select 2]\nselect 3"
        << "  [-- select 1\n  -- select 2]\nselect 3";
    QTest::newRow("comment with the caret at the selection's begin") << "btedComentar"
                                                                     << "^[a\nb]"
                                                                     << "[-- a\n-- b]";
    // The selection's end at column 0 of "c" leaves that line out, so only the two lines above are
    // uncommented and "c" is unchanged.
    QTest::newRow("uncomment leaves a selection ending at column 1 of a later line")
        << "btedComentar"
        << "[-- a\n-- b\n]c"
        << "[a\nb\n]c";
    QTest::newRow("comment the caret line") << "btedComentar"
                                            << "x\n  y|z"
                                            << "x\n  -- y|z";
    QTest::newRow("indent the caret line wherever the caret is") << "btedAvancarBloco"
                                                                 << "a\nbc|d"
                                                                 << "a\n  bc|d";
    QTest::newRow("indent a block of lines") << "btedAvancarBloco"
                                             << "[a\nb]"
                                             << "[  a\n  b]";
    QTest::newRow("indent a selection inside one line keeps its text") << "btedAvancarBloco"
                                                                       << "a[bc]d"
                                                                       << "  a[bc]d";
    QTest::newRow("outdent a tab and a blank") << "btedRecuarBloco"
                                               << "\t x|y"
                                               << "x|y";
    QTest::newRow("outdent a block of lines") << "btedRecuarBloco"
                                              << "[  a\n  b]"
                                              << "[a\nb]";
    // The line is 73 characters; it breaks after the space that follows the 69 letters, inserts
    // "\r\n" and moves the caret to the start.
    QTest::newRow("break long lines, caret to the start")
        << "btedQuebraLinhas" << QString(69, u'a') + " b c|"
        << "|" + QString(69, u'a') + " \r\nb c";
    // After a case command the selection is gone and the caret stands at its end.
    QTest::newRow("upper case with accented letters") << "btedFonteMaiuscula"
                                                      << "x [ação é] y"
                                                      << "x AÇÃO É| y";
    QTest::newRow("lower case with accented letters") << "btedFonteMinuscula"
                                                      << "[AÇÃO É]"
                                                      << "ação é|";
    QTest::newRow("toggle case") << "btedFonteAlterna"
                                 << "[Ação]"
                                 << "aÇÃO|";
    QTest::newRow("delete the whole script") << "btedApagarScript"
                                             << "a\nb|"
                                             << "|";
}

void TestEditorCommandsWidget::commandIsOneUndoStep()
{
    QFETCH(QString, button);
    QFETCH(QString, before);
    QFETCH(QString, after);

    SqlEditor &edit = *editor();
    setMarkedText(edit, before);
    const QString original = edit.text();
    // Typing first: the command's step must not merge with it.
    edit.SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    // Button names are object names in Latin-1.
    click(button.toLatin1().constData());
    QCOMPARE(markedText(edit), after);
    // One undo must bring back the original text and leave nothing more to undo; a command
    // recorded as two steps would leave one behind.
    QVERIFY(edit.isUndoAvailable());
    edit.undo();
    QCOMPARE(edit.text(), original);
    QVERIFY(!edit.isUndoAvailable());
}

void TestEditorCommandsWidget::caseCommandsNeedASelection()
{
    setMarkedText(*editor(), QStringLiteral("ab|c"));
    click("btedFonteMaiuscula");
    // With only a caret the text and caret stay the same, and the undo check shows no edit was
    // recorded either.
    QCOMPARE(markedText(*editor()), QStringLiteral("ab|c"));
    QVERIFY(!editor()->isUndoAvailable());
}

void TestEditorCommandsWidget::findOpensGoingUpWithoutCaseOrWord()
{
    click("btedSubstituir");
    auto *replace = m_window->findChild<FindReplaceDialog *>(QStringLiteral("ReplaceDialog1"));
    QVERIFY(replace && replace->isVisible());
    // Set here to show that this option does not carry over into the find dialog, nor into the
    // replace dialog when it is opened again.
    replace->findChild<QCheckBox *>(QStringLiteral("matchCase"))->setChecked(true);

    click("btedLocalizar");
    // Opening one of the two dialogs hides the other.
    QVERIFY(!replace->isVisible());
    auto *find = m_window->findChild<FindReplaceDialog *>(QStringLiteral("FindDialog1"));
    QVERIFY(find && find->isVisible());
    // Not modal, so the editor stays usable while the dialog is open.
    QVERIFY(!find->isModal());
    QVERIFY(find->findChild<QRadioButton *>(QStringLiteral("directionUp"))->isChecked());
    QVERIFY(!find->findChild<QCheckBox *>(QStringLiteral("matchCase"))->isChecked());
    QVERIFY(!find->findChild<QCheckBox *>(QStringLiteral("wholeWord"))->isChecked());
    // The scope option exists in the dialog but is hidden for find.
    QVERIFY(find->findChild<QCheckBox *>(QStringLiteral("entireScope"))->isHidden());

    click("btedSubstituir");
    QVERIFY(!find->isVisible());
    // Reopening replace resets match case to off.
    QVERIFY(!replace->findChild<QCheckBox *>(QStringLiteral("matchCase"))->isChecked());
}

void TestEditorCommandsWidget::findNext_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("down");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("wholeWord");
    QTest::addColumn<QString>("after");

    QTest::newRow("down from the caret") << "id a|nd id\nid"
                                         << "id" << true << false << false << "id and [id]\nid";
    QTest::newRow("up finds the nearest occurrence above the caret")
        << "id id |id"
        << "id" << false << false << false << "id [id] id";
    // Going up starts before the selected text, so the selected occurrence itself is skipped.
    QTest::newRow("up skips what is selected") << "id id [id]"
                                               << "id" << false << false << false << "id [id] id";
    QTest::newRow("down without match case finds another case")
        << "|x ID id"
        << "id" << true << false << false << "x [ID] id";
    QTest::newRow("down with match case") << "|x ID id"
                                          << "id" << true << true << false << "x ID [id]";
    QTest::newRow("up with match case") << "id ID |x"
                                        << "id" << false << true << false << "[id] ID x";
    QTest::newRow("whole word skips a part of a word")
        << "|ids id"
        << "id" << true << false << true << "ids [id]";
    QTest::newRow("whole word going up") << "id ids |"
                                         << "id" << false << false << true << "[id] ids ";
    // A failed search keeps the caret and selection unchanged.
    QTest::newRow("nothing found leaves the editor as it was")
        << "ab|c"
        << "zz" << true << false << false << "ab|c";
}

void TestEditorCommandsWidget::findNext()
{
    QFETCH(QString, before);
    QFETCH(QString, text);
    QFETCH(bool, down);
    QFETCH(bool, matchCase);
    QFETCH(bool, wholeWord);
    QFETCH(QString, after);

    setMarkedText(*editor(), before);
    FindReplaceDialog *dialog
        = openDialog("btedLocalizar", "FindDialog1", text, down, matchCase, wholeWord);
    QVERIFY(dialog);
    dialog->findChild<QPushButton *>(QStringLiteral("findNext"))->click();
    QCOMPARE(markedText(*editor()), after);
    // With the marks removed, the before string is the text the editor was given, so a search must
    // never change it.
    QCOMPARE(editor()->text(), QString(before).remove(u'[').remove(u']').remove(u'|'));
}

void TestEditorCommandsWidget::findUpTwiceWalksUpward()
{
    setMarkedText(*editor(), QStringLiteral("a1 a2 a3 |"));
    FindReplaceDialog *dialog
        = openDialog("btedLocalizar", "FindDialog1", "a", false, false, false);
    QVERIFY(dialog);
    auto *next = dialog->findChild<QPushButton *>(QStringLiteral("findNext"));
    next->click();
    // Each upward search starts before the current selection, so the second click moves to the
    // match in "a2".
    QCOMPARE(markedText(*editor()), QStringLiteral("a1 a2 [a]3 "));
    next->click();
    QCOMPARE(markedText(*editor()), QStringLiteral("a1 [a]2 a3 "));
    dialog->findChild<QRadioButton *>(QStringLiteral("directionDown"))->setChecked(true);
    next->click();
    // Going down starts after the selection, so from "a2" the next match is in "a3".
    QCOMPARE(markedText(*editor()), QStringLiteral("a1 a2 [a]3 "));
}

void TestEditorCommandsWidget::replaceInSelectionThenFindNext()
{
    setMarkedText(*editor(), QStringLiteral("[FOO] foo foo"));
    FindReplaceDialog *dialog
        = openDialog("btedSubstituir", "ReplaceDialog1", "foo", true, true, false);
    QVERIFY(dialog);
    dialog->findChild<QLineEdit *>(QStringLiteral("replaceText"))->setText("bar");
    auto *replace = dialog->findChild<QPushButton *>(QStringLiteral("replace"));
    // Inside the selection the case does not matter; the next search keeps match case.
    replace->click();
    // The second click finds the next lower-case "foo" and selects it.
    QCOMPARE(markedText(*editor()), QStringLiteral("bar [foo] foo"));
    replace->click();
    QCOMPARE(markedText(*editor()), QStringLiteral("bar bar [foo]"));
    // One undo reverses only the last replace, taking "bar bar foo" back to "bar foo foo", so each
    // replace is its own step.
    editor()->undo();
    QCOMPARE(editor()->text(), QStringLiteral("bar foo foo"));
}

void TestEditorCommandsWidget::replaceWithoutSelectionDoesNothing()
{
    setMarkedText(*editor(), QStringLiteral("|foo foo"));
    FindReplaceDialog *dialog
        = openDialog("btedSubstituir", "ReplaceDialog1", "foo", true, false, false);
    QVERIFY(dialog);
    dialog->findChild<QLineEdit *>(QStringLiteral("replaceText"))->setText("bar");
    dialog->findChild<QPushButton *>(QStringLiteral("replace"))->click();
    // With only a caret, replace changes nothing and does not search.
    QCOMPARE(markedText(*editor()), QStringLiteral("|foo foo"));
    // Find first, then replace.
    dialog->findChild<QPushButton *>(QStringLiteral("findNext"))->click();
    dialog->findChild<QPushButton *>(QStringLiteral("replace"))->click();
    // Find selects the first "foo"; replace turns it into "bar" and selects the next one.
    QCOMPARE(markedText(*editor()), QStringLiteral("bar [foo]"));
}

void TestEditorCommandsWidget::replaceAll_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("down");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("wholeWord");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("languageFile");
    QTest::addColumn<QString>("message");

    const QString english = QStringLiteral("ingles.dat");
    // Going down from the caret replaces the three occurrences after it, the capital "A" included,
    // and leaves the two before it.
    QTest::newRow("down from the caret") << "a a |a A\na" << true << false << false << "a a b b\nb"
                                         << english << "3 occurrence(s) replaced.";
    // Going up replaces only the two occurrences before the caret.
    QTest::newRow("up from the caret") << "a a |a A" << false << false << false << "b b a A"
                                       << english << "2 occurrence(s) replaced.";
    QTest::newRow("match case") << "|a A a" << true << true << false << "b A b" << english
                                << "2 occurrence(s) replaced.";
    QTest::newRow("whole word") << "|a ab a" << true << false << true << "b ab b" << english
                                << "2 occurrence(s) replaced.";
    // The message appears even when nothing was replaced.
    QTest::newRow("none found still tells the count")
        << "|xyz" << true << false << false << "xyz" << english << "0 occurrence(s) replaced.";
    // The count stands where each language's sentence wants it.
    QTest::newRow("German") << "|a a" << true << false << false << "b b"
                            << "alemao.dat"
                            << "2 Vorkommen ersetzt.";
    QTest::newRow("Japanese") << "|a a" << true << false << false << "b b"
                              << "japones.dat"
                              << "2件を置換しました。";
}

void TestEditorCommandsWidget::replaceAll()
{
    QFETCH(QString, before);
    QFETCH(bool, down);
    QFETCH(bool, matchCase);
    QFETCH(bool, wholeWord);
    QFETCH(QString, after);
    QFETCH(QString, languageFile);
    QFETCH(QString, message);
    // The guard also runs when a failed check returns early, so later rows and tests still see
    // English.
    const auto backToEnglish = qScopeGuard([] {
        Traducoes->loadFromFile(sourceTreeFile(QStringLiteral("resources/linguagens/ingles.dat")));
    });
    QVERIFY(Traducoes->loadFromFile(
        sourceTreeFile(QStringLiteral("resources/linguagens/") + languageFile)));

    setMarkedText(*editor(), before);
    const QString original = editor()->text();
    // Emptying the undo history makes the single-undo check below apply only to the replace-all.
    editor()->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    FindReplaceDialog *dialog
        = openDialog("btedSubstituir", "ReplaceDialog1", "a", down, matchCase, wholeWord);
    QVERIFY(dialog);
    dialog->findChild<QLineEdit *>(QStringLiteral("replaceText"))->setText("b");
    // Answers the count message box; cleanup fails if it is not used.
    queueButton(QMessageBox::Ok);
    dialog->findChild<QPushButton *>(QStringLiteral("replaceAll"))->click();
    QCOMPARE(editor()->text(), after);
    const auto shown = DialogSeamTesting::shown();
    // Exactly one message box, the count, is shown in each row.
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).text, message);
    QCOMPARE(shown.at(0).caption, textOf("mensagem"));
    QCOMPARE(shown.at(0).icon, QMessageBox::Information);
    // When nothing changed there is no step to undo, so the undo check is skipped.
    if (after != original) {
        editor()->undo();
        QCOMPARE(editor()->text(), original);
        QVERIFY(!editor()->isUndoAvailable());
    }
}

// Over a big text the progress window is painted before anything is replaced, so the user
// sees at once what the wait is and can stop it; stopped there, the text stays as it was.
void TestEditorCommandsWidget::replaceAllInABigTextShowsItsProgressFirst_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QString>("message");
    // One "big_rows" per line gives 60000 replacements.
    QTest::newRow("left to finish") << false << "60000 occurrence(s) replaced.";
    QTest::newRow("cancelled") << true << "0 occurrence(s) replaced.";
}

void TestEditorCommandsWidget::replaceAllInABigTextShowsItsProgressFirst()
{
    QFETCH(bool, cancel);
    QFETCH(QString, message);
    // 60000 lines of about 142 characters each, around 8.6 million in all, large enough for the
    // progress window to appear.
    QString text;
    for (int i = 0; i < 60000; ++i)
        text += QStringLiteral("INSERT INTO big_rows VALUES (%1, '%2');\r\n")
                    .arg(i)
                    .arg(QString(100, u'x'));
    editor()->loadText(text);
    editor()->setCursorPosition(0, 0);
    // Length taken before the search; the same length at first paint means no replacement had
    // happened yet, since each one adds three characters.
    const long length = editor()->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    FindReplaceDialog *dialog
        = openDialog("btedSubstituir", "ReplaceDialog1", "big_rows", true, true, false);
    QVERIFY(dialog);
    dialog->findChild<QLineEdit *>(QStringLiteral("replaceText"))->setText("bigger_rows");

    long lengthAtPaint = -1;
    // The callback runs inside the replace-all click below, while the progress window is painted
    // for the first time.
    const FirstPaintWatch watch(QStringLiteral("replaceAllProgress"), [&](QWidget &window) {
        lengthAtPaint = editor()->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
        if (cancel) {
            auto *stop = window.findChild<QPushButton *>();
            QVERIFY(stop);
            // Queued, so the stop click runs from the event loop after this paint handler has
            // returned instead of inside it.
            QMetaObject::invokeMethod(stop, &QPushButton::click, Qt::QueuedConnection);
        }
    });
    queueButton(QMessageBox::Ok);
    dialog->findChild<QPushButton *>(QStringLiteral("replaceAll"))->click();
    QVERIFY(watch.painted());
    QCOMPARE(lengthAtPaint, length);
    // value(0) yields an empty entry if no message was shown, so the comparison fails instead of
    // reading past the end.
    QCOMPARE(DialogSeamTesting::shown().value(0).text, message);
    auto *progress = m_window->findChild<QWidget *>(QStringLiteral("replaceAllProgress"));
    // Once replace-all returns, the progress window is gone or hidden, whether it finished or was
    // stopped.
    QVERIFY(!progress || !progress->isVisible());
    if (cancel) {
        QVERIFY(editor()->text() == text);
        // A stopped run leaves no undo step behind.
        QVERIFY(!editor()->isUndoAvailable());
        return;
    }
    QString replaced = text;
    replaced.replace(QStringLiteral("big_rows"), QStringLiteral("bigger_rows"));
    QVERIFY(editor()->text() == replaced);
    // A single undo reverses all 60000 replacements.
    editor()->undo();
    QVERIFY(editor()->text() == text);
    QVERIFY(!editor()->isUndoAvailable());
}

QTEST_MAIN(TestEditorCommandsWidget)
#include "tst_editor_commands_widget.moc"
