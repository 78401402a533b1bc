/*
 * Checks the markers SqlEditor keeps for changed and saved lines. Edits mark the lines they touch
 * as changed, and markSaved turns changed lines into saved ones. loadText clears all markers and
 * the undo history, and a plain pane without script settings gets no markers. A replace-all
 * through searchReplace marks only the lines it altered, and a single undo reverts all of it. Each
 * case reads changedLines and savedLines and compares them with explicit lists.
 */
#include "platform/editor/FindReplaceDialog.h"
#include "platform/editor/SqlEditor.h"

#include <QtTest>

using Lines = QList<int>;

class TestSqlEditorChangeMarkers : public QObject
{
    Q_OBJECT

private slots:
    void editedLinesAreMarkedChanged_data();
    void editedLinesAreMarkedChanged();
    void saveTurnsChangedLinesIntoSavedLines();
    void loadedTextStartsWithoutMarkersOrUndo();
    void replaceAllMarksOnlyTheLinesItChanged_data();
    void replaceAllMarksOnlyTheLinesItChanged();
};

void TestSqlEditorChangeMarkers::editedLinesAreMarkedChanged_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("inserted");
    QTest::addColumn<int>("removed"); // characters removed from (line, index) first
    QTest::addColumn<Lines>("changed");
    // The text is "a1\nb2\nc3\nd4" throughout.
    QTest::newRow("character typed") << 1 << 1 << "x" << 0 << Lines { 1 };
    // Inserting "\n" after the "b" of "b2" splits it into "b" and "2", so both resulting lines
    // count as changed.
    QTest::newRow("line broken in two") << 1 << 1 << "\n" << 0 << Lines { 1, 2 };
    QTest::newRow("lines pasted") << 0 << 2 << "\np\nq" << 0 << Lines { 0, 1, 2 };
    QTest::newRow("character deleted") << 2 << 0 << "" << 1 << Lines { 2 };
    QTest::newRow("lines joined") << 0 << 2 << "" << 4 << Lines { 0 };
    QTest::newRow("line replaced") << 3 << 0 << "zz" << 2 << Lines { 3 };
}

void TestSqlEditorChangeMarkers::editedLinesAreMarkedChanged()
{
    QFETCH(int, line);
    QFETCH(int, index);
    QFETCH(QString, inserted);
    QFETCH(int, removed);
    QFETCH(Lines, changed);

    SqlEditor editor;
    editor.useScriptSettings();
    editor.loadText(QStringLiteral("a1\nb2\nc3\nd4"));
    QCOMPARE(editor.changedLines(), Lines {});
    const int at = editor.positionFromLineIndex(line, index);
    // SCI_DELETERANGE takes a byte position and a byte length. These equal characters here because
    // the text is ASCII.
    if (removed > 0)
        editor.SendScintilla(QsciScintilla::SCI_DELETERANGE, at, removed);
    if (!inserted.isEmpty())
        editor.insertAt(inserted, line, index);
    QCOMPARE(editor.changedLines(), changed);
    // Nothing was marked saved, so edits alone never produce saved lines.
    QCOMPARE(editor.savedLines(), Lines {});
}

void TestSqlEditorChangeMarkers::saveTurnsChangedLinesIntoSavedLines()
{
    SqlEditor editor;
    editor.useScriptSettings();
    // Text set by the program (a new page with a statement) counts as changed.
    editor.setText(QStringLiteral("select 1;\nselect 2;\nselect 3;"));
    QCOMPARE(editor.changedLines(), Lines({ 0, 1, 2 }));

    editor.markSaved();
    QCOMPARE(editor.changedLines(), Lines {});
    QCOMPARE(editor.savedLines(), Lines({ 0, 1, 2 }));

    editor.insertAt(QStringLiteral("-- again\n"), 1, 0);
    QCOMPARE(editor.changedLines(), Lines({ 1, 2 }));
    QCOMPARE(editor.savedLines(), Lines({ 0, 3 }));

    editor.markSaved();
    QCOMPARE(editor.changedLines(), Lines {});
    QCOMPARE(editor.savedLines(), Lines({ 0, 1, 2, 3 }));

    // Undoing a saved edit is a change again.
    editor.undo();
    QCOMPARE(editor.changedLines(), Lines({ 1 }));
    QCOMPARE(editor.text(), QStringLiteral("select 1;\nselect 2;\nselect 3;"));
}

void TestSqlEditorChangeMarkers::loadedTextStartsWithoutMarkersOrUndo()
{
    SqlEditor editor;
    editor.useScriptSettings();
    editor.setText(QStringLiteral("typed\ntext"));
    editor.markSaved();
    editor.insertAt(QStringLiteral("x"), 0, 0);
    // Loading replaces the typed, saved and edited text. Its CR LF breaks give 3 lines.
    editor.loadText(QStringLiteral("from\r\na\r\nfile"));
    QCOMPARE(editor.changedLines(), Lines {});
    QCOMPARE(editor.savedLines(), Lines {});
    QVERIFY(!editor.isUndoAvailable());
    QVERIFY(!editor.isModified());
    QCOMPARE(editor.lines(), 3);

    // Markers live only in editors set up for scripts; the read-only panes get none.
    SqlEditor pane;
    pane.setText(QStringLiteral("a\nb"));
    QCOMPARE(pane.changedLines(), Lines {});
    // The pane was not given script settings, so its marker margin has no width.
    QCOMPARE(pane.marginWidth(SqlEditor::ChangeMarkerMargin), 0);
    QVERIFY(editor.marginWidth(SqlEditor::ChangeMarkerMargin) > 0);
}

void TestSqlEditorChangeMarkers::replaceAllMarksOnlyTheLinesItChanged_data()
{
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QString>("after");
    QTest::addColumn<Lines>("changed");
    QTest::addColumn<Lines>("saved");
    // The text is "x0\nb1\nx2 x2\nd3\nx4\nf5": line 1 saved, line 3 changed before the replace.
    QTest::newRow("same lines") << "yy"
                                << "yy0\nb1\nyy2 yy2\nd3\nyy4\nf5" << Lines { 0, 2, 3, 4 }
                                << Lines { 1 };
    // Lines that move take the span's markers with them: every line of it counts as changed.
    QTest::newRow("replacement breaks lines") << "y\ny"
                                              << "y\ny0\nb1\ny\ny2 y\ny2\nd3\ny\ny4\nf5"
                                              << Lines { 0, 1, 2, 3, 4, 5, 6, 7, 8 } << Lines {};
}

void TestSqlEditorChangeMarkers::replaceAllMarksOnlyTheLinesItChanged()
{
    QFETCH(QString, replacement);
    QFETCH(QString, after);
    QFETCH(Lines, changed);
    QFETCH(Lines, saved);

    SqlEditor editor;
    editor.useScriptSettings();
    editor.loadText(QStringLiteral("x0\nb\nx2 x2\nd\nx4\nf5"));
    editor.insertAt(QStringLiteral("1"), 1, 1);
    editor.markSaved();
    editor.insertAt(QStringLiteral("3"), 3, 1);
    // Emptying the undo buffer leaves the replace as the only undoable step, which the check after
    // the single undo relies on.
    editor.SendScintilla(QsciScintilla::SCI_EMPTYUNDOBUFFER);
    editor.setCursorPosition(0, 0);

    QCOMPARE(searchReplace(editor, QStringLiteral("x"), replacement,
                 SearchOption::EntireScope | SearchOption::ReplaceAll),
        4);
    QCOMPARE(editor.text(), after);
    QCOMPARE(editor.changedLines(), changed);
    QCOMPARE(editor.savedLines(), saved);
    // One step undoes it all.
    editor.undo();
    QCOMPARE(editor.text(), QStringLiteral("x0\nb1\nx2 x2\nd3\nx4\nf5"));
    QVERIFY(!editor.isUndoAvailable());
}

QTEST_MAIN(TestSqlEditorChangeMarkers)
#include "tst_sqleditor_change_markers.moc"
