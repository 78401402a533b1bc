#include "platform/editor/FindReplaceDialog.h"
#include "platform/editor/SqlEditor.h"
#include "platform/editor/SqlHighlighter.h"

#include <QtTest>

#include <utility>
#include <vector>

using Lines = QList<int>;

namespace {

using Base = QsciScintillaBase;

// What Replace all must come to: every occurrence the editor's own search finds, one after
// the other from the start point in the direction, replaced.
QByteArray expectedText(SqlEditor &editor, const QByteArray &needle, const QByteArray &replacement,
    long from, bool up, int flags)
{
    const QByteArray text = editor.text().toUtf8();
    std::vector<std::pair<long, long>> found;
    long position = from;
    editor.SendScintilla(Base::SCI_SETSEARCHFLAGS, flags);
    for (;;) {
        editor.SendScintilla(Base::SCI_SETTARGETSTART, position);
        editor.SendScintilla(Base::SCI_SETTARGETEND, up ? 0L : long(text.size()));
        if (editor.SendScintilla(Base::SCI_SEARCHINTARGET, needle.size(), needle.constData()) < 0)
            break;
        const long start = editor.SendScintilla(Base::SCI_GETTARGETSTART);
        const long end = editor.SendScintilla(Base::SCI_GETTARGETEND);
        found.emplace_back(start, end);
        position = up ? start : end;
    }
    std::sort(found.begin(), found.end());
    QByteArray result;
    long copied = 0;
    for (const auto &[start, end] : found) {
        result += text.mid(copied, start - copied);
        result += replacement;
        copied = end;
    }
    return result + text.mid(copied);
}

// Lines of "INSERT INTO bench_rows ..." statements, about `bytes` long: several steps of
// Replace all.
QString bigScript(int bytes)
{
    QString text;
    for (int i = 0; text.size() < bytes; ++i)
        text += QStringLiteral("INSERT INTO bench_rows VALUES (%1, 'row %1');\r\n").arg(i);
    return text;
}

} // namespace

class TestReplaceAll : public QObject
{
    Q_OBJECT

private slots:
    void findsWhatTheEditorsSearchFinds_data();
    void findsWhatTheEditorsSearchFinds();
    void oneUndoRestoresTheText();
    void undoAndRedoRestoreExactly_data();
    void undoAndRedoRestoreExactly();
    void cancelLeavesTheTextAsItWas_data();
    void cancelLeavesTheTextAsItWas();
    void markersOfEveryLineAreReadInSteps_data();
    void markersOfEveryLineAreReadInSteps();
    void repaintRestylesOnlyAStretch();
};

void TestReplaceAll::findsWhatTheEditorsSearchFinds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret"); // characters from the start
    QTest::addColumn<QString>("needle");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<bool>("up");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("wholeWord");
    QTest::addColumn<int>("count");

    // Overlapping occurrences: going down the first of each pair, going up the last.
    QTest::newRow("overlaps going down") << "aaaaa" << 0 << "aa"
                                         << "b" << false << true << false << 2;
    QTest::newRow("overlaps going up") << "aaaaa" << 5 << "aa"
                                       << "b" << true << true << false << 2;
    QTest::newRow("case ignored in plain text") << "Select SELECT select sElEcT" << 0 << "select"
                                                << "from" << false << false << false << 4;
    QTest::newRow("case matched") << "Select SELECT select" << 0 << "select"
                                  << "x" << false << true << false << 1;
    // Beyond ASCII the case is ignored as the editor's own search ignores it.
    QTest::newRow("case ignored beside accents") << "ação AÇÃO Ação acao AÇão" << 0 << "AÇÃO"
                                                 << "x" << false << false << false << 1;
    QTest::newRow("case ignored, accents elsewhere") << "naïve Rows rows ROWS" << 0 << "rows"
                                                     << "r" << false << false << false << 3;
    QTest::newRow("accented needle, case matched") << "ação AÇÃO ação" << 0 << "ação"
                                                   << "y" << false << true << false << 2;
    QTest::newRow("whole word") << "id ids _id id_ (id) id" << 0 << "id"
                                << "key" << false << true << true << 3;
    QTest::newRow("whole word going up, case ignored") << "ID ids Id; xid id" << 17 << "id"
                                                       << "k" << true << false << true << 3;
    QTest::newRow("down from the caret") << "x x x x" << 3 << "x"
                                         << "yy" << false << true << false << 2;
    QTest::newRow("up from the caret") << "x x x x" << 3 << "x"
                                       << "" << true << true << false << 2;
    QTest::newRow("replacement holds the needle") << "ab ab" << 0 << "ab"
                                                  << "abab" << false << true << false << 2;
    QTest::newRow("line breaks") << "a;\r\nb;\r\nc" << 0 << ";\r\n"
                                 << "\n"
                                 << false << true << false << 2;
    QTest::newRow("nothing found") << "abc" << 0 << "x"
                                   << "y" << false << false << false << 0;
    const QString big = bigScript(3 << 20);
    QTest::newRow("several steps going down") << big << 20 << "bench_rows"
                                              << "bench_items" << false << true << false
                                              << int(big.count(QStringLiteral("bench_rows")) - 1);
    QTest::newRow("several steps going up, case ignored")
        << big << int(big.size()) << "ROW"
        << "r" << true << false << false << int(big.count(QStringLiteral("row")));
    QTest::newRow("several steps, whole word")
        << big << 0 << "INTO"
        << "into" << false << true << true << int(big.count(QStringLiteral("INTO")));
    // A text beyond ASCII with the case ignored is searched a window at a time: an occurrence
    // across the end of a window is found all the same.
    const QString across = QStringLiteral("ç ") + QString((1 << 20) - 8, u'x')
        + QStringLiteral(" Rows ") + QString(1 << 20, u'y') + QStringLiteral(" rOWs");
    QTest::newRow("across the editor's search windows") << across << 0 << "ROWS"
                                                        << "r" << false << false << false << 2;
    QTest::newRow("across the editor's search windows, going up")
        << across << int(across.size()) << "ROWS"
        << "r" << true << false << false << 2;
}

void TestReplaceAll::findsWhatTheEditorsSearchFinds()
{
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(QString, needle);
    QFETCH(QString, replacement);
    QFETCH(bool, up);
    QFETCH(bool, matchCase);
    QFETCH(bool, wholeWord);
    QFETCH(int, count);

    SqlEditor editor;
    editor.loadText(text);
    const long from = editor.positionFromLineIndex(0, 0) + long(text.left(caret).toUtf8().size());
    int flags = 0;
    SearchOptions options = SearchOption::ReplaceAll | SearchOption::FindContinue;
    if (matchCase) {
        flags |= Base::SCFIND_MATCHCASE;
        options |= SearchOption::MatchCase;
    }
    if (wholeWord) {
        flags |= Base::SCFIND_WHOLEWORD;
        options |= SearchOption::WholeWord;
    }
    if (up)
        options |= SearchOption::Backwards;
    const QByteArray expected
        = expectedText(editor, needle.toUtf8(), replacement.toUtf8(), from, up, flags);
    editor.SendScintilla(Base::SCI_SETSEL, from, from);

    QCOMPARE(searchReplace(editor, needle, replacement, options), count);
    QCOMPARE(editor.text().toUtf8(), expected);
}

void TestReplaceAll::oneUndoRestoresTheText()
{
    SqlEditor editor;
    editor.useScriptSettings();
    const QString original = bigScript(3 << 20);
    editor.loadText(original);
    editor.insertAt(QStringLiteral("-- edited\r\n"), 0, 0);
    const QString before = editor.text();
    const int occurrences = int(before.count(QStringLiteral("bench_rows")));
    editor.setCursorPosition(0, 0);

    int calls = 0;
    const int replaced = searchReplace(editor, QStringLiteral("bench_rows"),
        QStringLiteral("bench_items"), SearchOption::ReplaceAll | SearchOption::MatchCase,
        [&calls](qint64 done, qint64 total) {
            ++calls;
            return done >= 0 && done <= total;
        });
    QCOMPARE(replaced, occurrences);
    QVERIFY2(calls > 2, "a text of megabytes is replaced in steps");
    QString after = before;
    after.replace(QStringLiteral("bench_rows"), QStringLiteral("bench_items"));
    QVERIFY(editor.text() == after);

    // One undo step: the typed line stays, everything else is as it was.
    editor.undo();
    QVERIFY(editor.text() == before);
    editor.undo();
    QVERIFY(editor.text() == original);
    QVERIFY(!editor.isUndoAvailable());
    editor.redo();
    editor.redo();
    QVERIFY(editor.text() == after);
}

void TestReplaceAll::undoAndRedoRestoreExactly_data()
{
    QTest::addColumn<QString>("needle");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("up");
    // "call": undo() and redo(), "keys": Ctrl+Z and Ctrl+Y, "control": the control's own command
    QTest::addColumn<QString>("how");
    QTest::newRow("longer, case matched") << "bench_rows"
                                          << "bench_items" << true << false << "call";
    QTest::newRow("case ignored, each kept as it was") << "bench_rows"
                                                       << "bench_items" << false << false << "call";
    QTest::newRow("shorter, going up") << "bench_rows"
                                       << "br" << false << true << "call";
    QTest::newRow("line breaks put in") << "VALUES"
                                        << "\r\nVALUES" << true << false << "call";
    QTest::newRow("line breaks taken out") << ";\r\n"
                                           << "; " << true << false << "call";
    QTest::newRow("by the keys") << "bench_rows"
                                 << "bench_items" << false << false << "keys";
    QTest::newRow("by the control's own command") << "bench_rows"
                                                  << "bench_items" << false << false << "control";
}

// A Replace all is one undo step that gives back the text exactly (each occurrence with the
// case it had), the caret's place in the history unmodified again, and redo replaces again.
void TestReplaceAll::undoAndRedoRestoreExactly()
{
    QFETCH(QString, needle);
    QFETCH(QString, replacement);
    QFETCH(bool, matchCase);
    QFETCH(bool, up);
    QFETCH(QString, how);

    SqlEditor editor;
    editor.useScriptSettings();
    QString original = bigScript(3 << 20);
    // Some occurrences in capitals, some with a capital first.
    original.replace(
        QStringLiteral("bench_rows VALUES (1"), QStringLiteral("BENCH_ROWS VALUES (1"));
    original.replace(
        QStringLiteral("bench_rows VALUES (2"), QStringLiteral("Bench_Rows VALUES (2"));
    editor.loadText(original);
    QVERIFY(!editor.isModified());
    const long length = editor.SendScintilla(Base::SCI_GETLENGTH);
    editor.SendScintilla(Base::SCI_SETSEL, up ? length : 0L, up ? length : 0L);
    const QByteArray expected = expectedText(editor, needle.toUtf8(), replacement.toUtf8(),
        up ? length : 0L, up, matchCase ? int(Base::SCFIND_MATCHCASE) : 0);
    SearchOptions options = SearchOption::ReplaceAll | SearchOption::FindContinue;
    if (matchCase)
        options |= SearchOption::MatchCase;
    if (up)
        options |= SearchOption::Backwards;
    QVERIFY(searchReplace(editor, needle, replacement, options) > 1000);
    QVERIFY(editor.text().toUtf8() == expected);
    QVERIFY(editor.isModified());

    const auto step = [&](bool undo) {
        if (how == u"keys") {
            editor.setFocus();
            QTest::keyClick(&editor, undo ? Qt::Key_Z : Qt::Key_Y, Qt::ControlModifier);
        } else if (how == u"control") {
            editor.SendScintilla(undo ? Base::SCI_UNDO : Base::SCI_REDO);
            QCoreApplication::processEvents();
        } else if (undo) {
            editor.undo();
        } else {
            editor.redo();
        }
    };
    for (int round = 0; round < 2; ++round) {
        step(true);
        QVERIFY(editor.text() == original);
        QVERIFY(!editor.isModified());
        QVERIFY(!editor.isUndoAvailable());
        step(false);
        QVERIFY(editor.text().toUtf8() == expected);
        QVERIFY(editor.isModified());
    }
    // An edit after the undo drops the redo: the text stays as the user left it.
    step(true);
    editor.insertAt(QStringLiteral("-- "), 0, 0);
    QVERIFY(!editor.isRedoAvailable());
    editor.undo();
    QVERIFY(editor.text() == original);
}

void TestReplaceAll::cancelLeavesTheTextAsItWas_data()
{
    QTest::addColumn<int>("stopAt"); // the progress call that answers "stop"
    QTest::addColumn<bool>("sameLines");
    QTest::addColumn<bool>("mixedCase"); // some occurrences in capitals, the case ignored
    QTest::newRow("while searching") << 1 << true << false;
    QTest::newRow("while replacing") << 6 << true << false;
    QTest::newRow("while replacing, lines broken") << 6 << false << false;
    QTest::newRow("while replacing, each case kept") << 6 << true << true;
}

void TestReplaceAll::cancelLeavesTheTextAsItWas()
{
    QFETCH(int, stopAt);
    QFETCH(bool, sameLines);
    QFETCH(bool, mixedCase);

    SqlEditor editor;
    editor.useScriptSettings();
    QString script = bigScript(5 << 20);
    if (mixedCase)
        script.replace(
            QStringLiteral("bench_rows VALUES (1"), QStringLiteral("BENCH_ROWS VALUES (1"));
    editor.loadText(script);
    editor.insertAt(QStringLiteral("1"), 1, 0);
    editor.markSaved();
    editor.insertAt(QStringLiteral("3"), 3, 0);
    editor.SendScintilla(Base::SCI_EMPTYUNDOBUFFER);
    editor.setModified(false);
    editor.setSelection(2, 4, 2, 8);
    const QString before = editor.text();
    const Lines changed = editor.changedLines();
    const Lines saved = editor.savedLines();

    int calls = 0;
    const int replaced = searchReplace(editor, QStringLiteral("bench_rows"),
        sameLines ? QStringLiteral("bench_items") : QStringLiteral("bench\r\nitems"),
        SearchOption::ReplaceAll | SearchOption::EntireScope,
        [&](qint64, qint64) { return ++calls < stopAt; });
    QCOMPARE(calls, stopAt);
    QCOMPARE(replaced, 0);
    QVERIFY(editor.text() == before);
    QCOMPARE(editor.changedLines(), changed);
    QCOMPARE(editor.savedLines(), saved);
    QVERIFY(!editor.isModified());
    QVERIFY(!editor.isUndoAvailable());
    // Nor is there a part of it left to redo.
    QVERIFY(!editor.isRedoAvailable());
    int lineFrom = 0, indexFrom = 0, lineTo = 0, indexTo = 0;
    editor.getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
    QCOMPARE(QList<int>({ lineFrom, indexFrom, lineTo, indexTo }), QList<int>({ 2, 4, 2, 8 }));
}

void TestReplaceAll::markersOfEveryLineAreReadInSteps_data()
{
    QTest::addColumn<bool>("stop"); // the first call after the search answers "stop"
    QTest::newRow("read whole") << false;
    QTest::newRow("stopped while reading") << true;
}

// After the undo of a Replace all every line it went over carries a change marker: the next
// Replace all over a big text reads the markers of hundreds of thousands of lines before its
// first edit, and the window gets its turns meanwhile, as it does while searching and
// replacing; a stop asked for then leaves the text untouched.
void TestReplaceAll::markersOfEveryLineAreReadInSteps()
{
    QFETCH(bool, stop);

    SqlEditor editor;
    editor.useScriptSettings();
    const QString original = bigScript(5 << 20);
    editor.loadText(original);
    const QString needle = QStringLiteral("bench_rows");
    const QString replacement = QStringLiteral("bench_items");
    const SearchOptions options = SearchOption::ReplaceAll | SearchOption::MatchCase;
    const int occurrences = int(original.count(needle));
    editor.setCursorPosition(0, 0);
    QCOMPARE(searchReplace(editor, needle, replacement, options), occurrences);
    editor.undo();
    QVERIFY(editor.text() == original);
    const int lines = editor.lines();
    QVERIFY(editor.changedLines().size() >= lines - 1);

    // The calls after the search's half of the work and before the text changed.
    const long length = editor.SendScintilla(Base::SCI_GETLENGTH);
    int calls = 0;
    editor.setCursorPosition(0, 0);
    const int replaced
        = searchReplace(editor, needle, replacement, options, [&](qint64 done, qint64 total) {
              if (done * 2 < total || editor.SendScintilla(Base::SCI_GETLENGTH) != length)
                  return true;
              ++calls;
              return !stop;
          });
    if (stop) {
        QCOMPARE(calls, 1);
        QCOMPARE(replaced, 0);
        QVERIFY(editor.text() == original);
        QVERIFY(editor.changedLines().size() >= lines - 1);
        return;
    }
    QCOMPARE(replaced, occurrences);
    QVERIFY2(calls >= lines / (1 << 15),
        qPrintable(QStringLiteral("%1 turns over %2 marked lines").arg(calls).arg(lines)));
    QString after = original;
    after.replace(needle, replacement);
    QVERIFY(editor.text() == after);
}

// A change far above the lines shown leaves the text from it on to be highlighted again: the
// repaint that follows highlights a stretch of it, and the rest follows while the window is
// idle, so the window is not held for the whole text.
void TestReplaceAll::repaintRestylesOnlyAStretch()
{
    SqlHighlighter settings;
    SqlEditor editor;
    editor.useScriptSettings();
    editor.setHighlighter(&settings);
    editor.resize(800, 600);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    editor.loadText(bigScript(8 << 20));
    const long length = editor.SendScintilla(Base::SCI_GETLENGTH);
    editor.SendScintilla(Base::SCI_DOCUMENTEND);
    QTRY_COMPARE(editor.SendScintilla(Base::SCI_GETENDSTYLED), length);

    editor.setCursorPosition(0, 0);
    QCOMPARE(searchReplace(editor, QStringLiteral("INSERT"), QStringLiteral("insert"),
                 SearchOption::ReplaceAll | SearchOption::MatchCase),
        int(editor.lines()) - 1);
    editor.SendScintilla(Base::SCI_DOCUMENTEND);
    editor.repaint();
    QVERIFY(editor.SendScintilla(Base::SCI_GETENDSTYLED) < length / 2);
    QTRY_COMPARE(editor.SendScintilla(Base::SCI_GETENDSTYLED), length);
}

QTEST_MAIN(TestReplaceAll)
#include "tst_replace_all.moc"
