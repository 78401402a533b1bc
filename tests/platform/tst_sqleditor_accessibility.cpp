#include "platform/editor/SqlEditor.h"

#include <QAccessible>
#include <QtGui/private/qguiapplication_p.h>
#include <QtTest>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

// What assistive technology learns of the SQL editor: nothing is counted for it while none
// listens, and a screen reader that starts gets the text and the caret in characters.
class TestSqlEditorAccessibility : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void caretIsNotFollowedWithoutAssistiveTechnology();
    void screenReaderGetsCharacterOffsets_data();
    void screenReaderGetsCharacterOffsets();

private:
    static void setActive(bool active);
    static void record(QAccessibleEvent *event);
    // The caret offsets told of `editor` since the last call.
    static QList<int> caretMoves(const SqlEditor &editor);
    static void moveCaretAndRepaint(SqlEditor &editor, int line, int index);

    static inline QList<std::pair<QObject *, int>> s_caretMoves;
};

void TestSqlEditorAccessibility::init()
{
    s_caretMoves.clear();
    QAccessible::installUpdateHandler(&TestSqlEditorAccessibility::record);
}

void TestSqlEditorAccessibility::cleanup()
{
    QAccessible::installUpdateHandler(nullptr);
    setActive(false);
}

void TestSqlEditorAccessibility::setActive(bool active)
{
    QPlatformAccessibility *accessibility
        = QGuiApplicationPrivate::platformIntegration()->accessibility();
    QVERIFY(accessibility);
    accessibility->setActive(active);
    QCOMPARE(QAccessible::isActive(), active);
}

void TestSqlEditorAccessibility::record(QAccessibleEvent *event)
{
    if (event->type() == QAccessible::TextCaretMoved) {
        s_caretMoves.append({ event->object(),
            static_cast<QAccessibleTextCursorEvent *>(event)->cursorPosition() });
    }
}

QList<int> TestSqlEditorAccessibility::caretMoves(const SqlEditor &editor)
{
    QList<int> moves;
    for (const auto &[object, position] : std::as_const(s_caretMoves)) {
        if (object == &editor)
            moves << position;
    }
    s_caretMoves.clear();
    return moves;
}

void TestSqlEditorAccessibility::moveCaretAndRepaint(SqlEditor &editor, int line, int index)
{
    editor.setCursorPosition(line, index);
    // The control tells of the caret when it repaints.
    editor.viewport()->repaint();
}

void TestSqlEditorAccessibility::caretIsNotFollowedWithoutAssistiveTechnology()
{
    QVERIFY(!QAccessible::isActive());
    SqlEditor editor;
    editor.setText(QStringLiteral("SELECT 1;\nSELECT 'çã';\n"));
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    moveCaretAndRepaint(editor, 1, 5);

    QAccessibleInterface *plain = QAccessible::queryAccessibleInterface(&editor);
    QVERIFY(plain);
    QCOMPARE(plain->object(), &editor);
    QCOMPARE(plain->role(), QAccessible::EditableText);
    // The text in characters is what the control's own object counts at every repaint; Qt
    // does not even pass its events on while nobody listens.
    QVERIFY(!plain->textInterface());
}

void TestSqlEditorAccessibility::screenReaderGetsCharacterOffsets_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("index"); // in characters of the line
    QTest::addColumn<int>("offset"); // in characters from the start of the text

    QTest::newRow("plain text") << QStringLiteral("SELECT 1;\r\nSELECT 2;\r\n") << 1 << 7 << 18;
    // Each of ç, ã and € is more than one byte: bytes and characters part there.
    QTest::newRow("accented text")
        << QStringLiteral("-- ação €\r\nSELECT 'é';\r\n") << 1 << 9 << 20;
}

void TestSqlEditorAccessibility::screenReaderGetsCharacterOffsets()
{
    QFETCH(QString, text);
    QFETCH(int, line);
    QFETCH(int, index);
    QFETCH(int, offset);

    SqlEditor editor;
    editor.setText(text);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    // The editor had its accessible object before the screen reader started.
    QVERIFY(QAccessible::queryAccessibleInterface(&editor));

    setActive(true);
    QAccessibleInterface *full = QAccessible::queryAccessibleInterface(&editor);
    QVERIFY(full);
    QCOMPARE(full->role(), QAccessible::EditableText);
    QAccessibleTextInterface *textInterface = full->textInterface();
    QVERIFY(textInterface);
    QCOMPARE(textInterface->characterCount(), int(text.size()));
    QCOMPARE(textInterface->text(0, int(text.size())), text);

    moveCaretAndRepaint(editor, line, index);
    QCOMPARE(caretMoves(editor), QList<int> { offset });
    QCOMPARE(textInterface->cursorPosition(), offset);
    int start = -1, end = -1;
    QCOMPARE(textInterface->textAtOffset(offset, QAccessible::CharBoundary, &start, &end),
        text.mid(offset, 1));
    QCOMPARE(start, offset);
    QCOMPARE(end, offset + 1);

    // Once it stops, nothing is counted for it any more.
    setActive(false);
    QVERIFY(!QAccessible::queryAccessibleInterface(&editor)->textInterface());
}

QTEST_MAIN(TestSqlEditorAccessibility)
#include "tst_sqleditor_accessibility.moc"
