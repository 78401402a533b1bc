/*
 * Drives a shown SqlEditor with simulated keys and checks the completion pop-up attached to it.
 * The tests cover what the list holds when it opens and as it narrows, and what Enter, Tab, Down,
 * Escape and word-ending characters do to the editor's text. They also check how list rows are
 * painted. init builds a fresh editor and pop-up before every test, with two tables, three
 * keywords, one function and a column lister that records each table it is asked about. Each test
 * opens the list with openOn and reads it back with shownTexts.
 */
#include "platform/editor/SqlCompletionPopup.h"
#include "platform/editor/SqlEditor.h"

#include <QListView>
#include <QSignalSpy>
#include <QtTest>

class TestSqlEditorCompletionPopup : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void typingNarrowsAndEnterInserts_data();
    void typingNarrowsAndEnterInserts();
    void tableEndedByDotOpensItsColumns();
    void escapeClosesAndLeavesTheText();
    void endOfWordCharacterWithoutMatchIsJustTyped();
    void itemsArePaintedByCategory_data();
    void itemsArePaintedByCategory();

private:
    static QStringList shownTexts(const SqlCompletionPopup &popup);
    static void openOn(SqlEditor &editor, const QString &typed);

    SqlEditor *m_editor = nullptr;
    SqlCompletionPopup *m_popup = nullptr;
    QStringList m_columnsAskedFor;
};

void TestSqlEditorCompletionPopup::init()
{
    m_editor = new SqlEditor;
    m_editor->useScriptSettings();
    m_editor->resize(600, 300);
    m_editor->show();
    // Key clicks and the viewport grab in itemsArePaintedByCategory need a window that is really
    // shown.
    QVERIFY(QTest::qWaitForWindowExposed(m_editor));
    m_popup = new SqlCompletionPopup(m_editor);
    // The MySQL quote is why every expected table name below appears in backquotes, as in "select
    // `orders`".
    m_popup->setQuote(SqlCompletionModel::quoteForEngine(QStringLiteral("mysql")));
    CompletionWords words;
    words.tables = { QStringLiteral("orders"), QStringLiteral("order_items") };
    words.keywords = { QStringLiteral("SELECT"), QStringLiteral("SET"), QStringLiteral("FROM") };
    words.functions = { QStringLiteral("SUM") };
    m_popup->model().setWords(words);
    // The lister lambda appends to this list on each call, so it must start empty for
    // tableEndedByDotOpensItsColumns to expect exactly one request.
    m_columnsAskedFor.clear();
    m_popup->model().setColumnLister([this](const QString &table) {
        m_columnsAskedFor << table;
        // Columns come back as "name :TYPE"; the dot test shows that only the name part ("total")
        // is inserted.
        return QStringList { "id :INT", "total :DECIMAL(10,2)" };
    });
}

void TestSqlEditorCompletionPopup::cleanup()
{
    delete m_editor; // takes the pop-up with it
    m_editor = nullptr;
    m_popup = nullptr;
}

QStringList TestSqlEditorCompletionPopup::shownTexts(const SqlCompletionPopup &popup)
{
    QStringList texts;
    // Reads rows through the list view's own model, so the result is what the list shows after
    // narrowing.
    const QAbstractItemModel *model = popup.listView()->model();
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, 0).data().toString();
    return texts;
}

void TestSqlEditorCompletionPopup::openOn(SqlEditor &editor, const QString &typed)
{
    QTest::keyClicks(&editor, typed);
    // With an empty typed text this only presses Ctrl+Space, opening the list with no prefix.
    QTest::keyClick(&editor, Qt::Key_Space, Qt::ControlModifier);
}

void TestSqlEditorCompletionPopup::typingNarrowsAndEnterInserts_data()
{
    QTest::addColumn<QString>("before"); // typed before Ctrl+Space
    QTest::addColumn<QStringList>("opened"); // the list as it opens
    QTest::addColumn<QString>("after"); // typed while open
    QTest::addColumn<QStringList>("narrowed");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");

    // The order every unfiltered list is expected to show, for example when opened on nothing or
    // on "zz".
    const QStringList all = { "FROM", "order_items", "orders", "SELECT", "SET", "SUM" };
    QTest::newRow("keyword, Enter")
        << "" << all << "se" << QStringList { "SELECT", "SET" } << int(Qt::Key_Return) << "SELECT";
    // The word typed before opening already filters the list: "fr" leaves only FROM, and Tab
    // replaces "fr" with it.
    QTest::newRow("prefix before opening, Tab")
        << "select * fr" << QStringList { "FROM" } << "" << QStringList { "FROM" }
        << int(Qt::Key_Tab) << "select * FROM";
    // "ord" matches both tables; typing "ers" leaves one, and Return replaces the typed word with
    // its quoted form.
    QTest::newRow("table gets backquotes")
        << "select * from ord" << QStringList { "order_items", "orders" } << "ers"
        << QStringList { "orders" } << int(Qt::Key_Return) << "select * from `orders`";
    QTest::newRow("Down chooses the next item")
        << "s" << QStringList { "SELECT", "SET", "SUM" } << ""
        << QStringList { "SELECT", "SET", "SUM" } << int(Qt::Key_Down) << "SET";
    // Opened on "sel", a backspace leaves "se", which matches SET as well again.
    QTest::newRow("backspace widens again")
        << "sel" << QStringList { "SELECT" } << "\b" << QStringList { "SELECT", "SET" }
        << int(Qt::Key_Enter) << "SELECT";
    // With no match the list keeps all six items, and Return replaces "zz" with the first one,
    // FROM.
    QTest::newRow("no match keeps every item, first chosen")
        << "zz" << all << "" << all << int(Qt::Key_Return) << "FROM";
}

void TestSqlEditorCompletionPopup::typingNarrowsAndEnterInserts()
{
    QFETCH(QString, before);
    QFETCH(QStringList, opened);
    QFETCH(QString, after);
    QFETCH(QStringList, narrowed);
    QFETCH(int, key);
    QFETCH(QString, text);

    openOn(*m_editor, before);
    QVERIFY(m_popup->isOpen());
    QCOMPARE(shownTexts(*m_popup), opened);
    // Every row opens with the first item current.
    QCOMPARE(m_popup->currentRow(), 0);
    // A backspace is written as '\b' in the data column and sent as Key_Backspace here.
    for (const QChar c : after) {
        if (c == u'\b')
            QTest::keyClick(m_editor, Qt::Key_Backspace);
        else
            QTest::keyClicks(m_editor, QString(c));
    }
    QVERIFY(m_popup->isOpen());
    QCOMPARE(shownTexts(*m_popup), narrowed);
    // For the Down row: "s" shows SELECT, SET, SUM; Down makes SET current and Return then inserts
    // it.
    if (key == Qt::Key_Down) {
        QTest::keyClick(m_editor, Qt::Key_Down);
        QCOMPARE(m_popup->currentRow(), 1);
        key = Qt::Key_Return;
    }
    // The spy is made only now, so it counts just the acceptance by the final key.
    QSignalSpy accepted(m_popup, &SqlCompletionPopup::accepted);
    QTest::keyClick(m_editor, Qt::Key(key));
    QVERIFY(!m_popup->isOpen());
    QCOMPARE(m_editor->text(), text);
    QCOMPARE(accepted.count(), 1);
    // The caret stands after the inserted word, ready for the next one.
    int line = -1;
    int index = -1;
    m_editor->getCursorPosition(&line, &index);
    // The whole text is on one line, so the caret's column must equal the text's length.
    QCOMPARE(index, int(text.size()));
}

void TestSqlEditorCompletionPopup::tableEndedByDotOpensItsColumns()
{
    // Queued, so execute runs after the "." key event has been handled; hence QTRY_VERIFY waits
    // for the list below.
    connect(m_popup, &SqlCompletionPopup::columnsWanted, m_popup, &SqlCompletionPopup::execute,
        Qt::QueuedConnection);
    openOn(*m_editor, QStringLiteral("select ord"));
    QTest::keyClicks(m_editor, QStringLiteral("ers"));
    // "." ends the word while "orders" is the only match, so the table is completed with
    // backquotes and the dot follows it.
    QTest::keyClicks(m_editor, QStringLiteral("."));
    QCOMPARE(m_editor->text(), QStringLiteral("select `orders`."));
    QTRY_VERIFY(m_popup->isOpen());
    // The lister receives the table name without its backquotes.
    QCOMPARE(m_columnsAskedFor, QStringList { "orders" });
    QCOMPARE(shownTexts(*m_popup), QStringList({ "id :INT", "total :DECIMAL(10,2)" }));
    // "t" leaves only total; Return then inserts "total" without its type.
    QTest::keyClicks(m_editor, QStringLiteral("t"));
    QCOMPARE(shownTexts(*m_popup), QStringList { "total :DECIMAL(10,2)" });
    QTest::keyClick(m_editor, Qt::Key_Return);
    QCOMPARE(m_editor->text(), QStringLiteral("select `orders`.total"));
}

void TestSqlEditorCompletionPopup::escapeClosesAndLeavesTheText()
{
    openOn(*m_editor, QStringLiteral("select su"));
    QVERIFY(m_popup->isOpen());
    QTest::keyClick(m_editor, Qt::Key_Escape);
    QVERIFY(!m_popup->isOpen());
    QCOMPARE(m_editor->text(), QStringLiteral("select su"));
    // Once closed, keys reach the editor alone.
    QTest::keyClick(m_editor, Qt::Key_Return);
    // The editor writes its own line ending, \r\n, for Return.
    QCOMPARE(m_editor->text(), QStringLiteral("select su\r\n"));
}

void TestSqlEditorCompletionPopup::endOfWordCharacterWithoutMatchIsJustTyped()
{
    // "a" matches nothing; typing "+" closes the list and is inserted as typed.
    openOn(*m_editor, QStringLiteral("a"));
    QVERIFY(m_popup->isOpen());
    QTest::keyClicks(m_editor, QStringLiteral("+"));
    QVERIFY(!m_popup->isOpen());
    QCOMPARE(m_editor->text(), QStringLiteral("a+"));

    // A word that starts the chosen item is completed, then the character follows it.
    m_editor->clear();
    // "su" begins SUM, so "(" first completes it and then is typed after it.
    openOn(*m_editor, QStringLiteral("su"));
    QTest::keyClicks(m_editor, QStringLiteral("("));
    QCOMPARE(m_editor->text(), QStringLiteral("SUM("));
}

void TestSqlEditorCompletionPopup::itemsArePaintedByCategory_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QColor>("picture");
    // The list opens as FROM, order_items, orders, SELECT, SET, SUM.
    QTest::newRow("keyword") << 0 << QColor(255, 0, 0);
    QTest::newRow("table") << 1 << QColor(255, 0, 255);
    QTest::newRow("function") << 5 << QColor(0, 160, 0);
}

void TestSqlEditorCompletionPopup::itemsArePaintedByCategory()
{
    QFETCH(int, row);
    QFETCH(QColor, picture);
    // Opening on an empty text shows all six rows in the order given in the data comment.
    openOn(*m_editor, QString());
    QListView *list = m_popup->listView();
    const QRect rect = list->visualRect(list->model()->index(row, 0));
    QVERIFY(rect.isValid());
    // The viewport is grabbed because visualRect gives coordinates in the viewport.
    const QImage image = list->viewport()->grab().toImage();
    // The picture's edge at x + 2, below its rounded corner, clear of its letter.
    QCOMPARE(QColor(image.pixel(rect.x() + 4, rect.y() + 1 + 8)), picture);
    // No picture beyond the picture column: the label starts at x + 24.
    QVERIFY(QColor(image.pixel(rect.x() + 21, rect.y() + 1 + 8)) != picture);
}

QTEST_MAIN(TestSqlEditorCompletionPopup)
#include "tst_sqleditor_completion_popup.moc"
