/*
 * Tests three scope guards: WaitCursor, HandlerDetach and ScopedUndo. WaitCursor pushes a wait
 * cursor onto Qt's override stack, and on every way out, normal exit, exception or early restore,
 * it must pop only its own entry. HandlerDetach empties a handler slot, a std::function or a plain
 * function pointer, for its lifetime, then puts the original back unless it was reattached early.
 * ScopedUndo must run its action exactly once whether the scope ends, throws, undoes early or
 * hands the guard to another holder. cursorStack reads the stack without changing it, and cleanup
 * empties it after each test.
 */
#include "platform/ui/Guards.h"

#include <QCursor>
#include <QGuiApplication>
#include <QtTest>

#include <functional>
#include <stdexcept>

namespace {

// The override cursor stack as shapes, innermost first; empty when no override is set.
QList<Qt::CursorShape> cursorStack()
{
    QList<Qt::CursorShape> shapes;
    QList<QCursor> popped;
    // Qt only exposes the top of the stack, so each entry is popped and recorded. popped is
    // prepended, so pushing it back in list order rebuilds the original stack.
    while (const QCursor *cursor = QGuiApplication::overrideCursor()) {
        shapes.append(cursor->shape());
        popped.prepend(*cursor);
        QGuiApplication::restoreOverrideCursor();
    }
    // Re-pushes the entries in their original order, so that reading the stack leaves it as it
    // was.
    for (const QCursor &cursor : popped)
        QGuiApplication::setOverrideCursor(cursor);
    return shapes;
}

void clearCursorStack()
{
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

struct Selection
{
    std::function<void(int)> onCurrentRowChanged;
};

} // namespace

class TestGuards : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { clearCursorStack(); }

    void waitCursorRestoredOnEveryWayOut_data();
    void waitCursorRestoredOnEveryWayOut();
    void waitCursorEarlyRestoreTakesBackOnlyOnce();
    void detachRestoresHandlerAfterException();
    void detachEarlyReattachIsNotUndone();
    void detachWorksForFunctionPointers();
    void undoRunsOnceWhicheverWayItEnds_data();
    void undoRunsOnceWhicheverWayItEnds();
};

void TestGuards::waitCursorRestoredOnEveryWayOut_data()
{
    QTest::addColumn<bool>("cursorBefore"); // another part of the program set one already
    QTest::addColumn<int>("depth");
    QTest::addColumn<bool>("throwInside");

    QTest::newRow("plain, normal exit") << false << 1 << false;
    QTest::newRow("plain, exception") << false << 1 << true;
    QTest::newRow("nested, exception from the inner") << false << 3 << true;
    QTest::newRow("over another cursor, exception") << true << 2 << true;
    QTest::newRow("over another cursor, normal exit") << true << 1 << false;
}

void TestGuards::waitCursorRestoredOnEveryWayOut()
{
    QFETCH(bool, cursorBefore);
    QFETCH(int, depth);
    QFETCH(bool, throwInside);

    if (cursorBefore)
        QGuiApplication::setOverrideCursor(Qt::CrossCursor);
    const QList<Qt::CursorShape> before = cursorStack();

    std::function<void(int)> nest = [&](int level) {
        const WaitCursor wait;
        // Each level adds one entry. With depth 3, level 3 sees before + 1, level 2 sees before +
        // 2 and level 1 sees before + 3.
        QCOMPARE(cursorStack().size(), before.size() + (depth - level + 1));
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        if (level > 1) {
            nest(level - 1);
            // The inner guard took back its own cursor only.
            QCOMPARE(cursorStack().size(), before.size() + (depth - level + 1));
        } else if (throwInside) {
            // Thrown from the innermost level while all the guards are alive, so unwinding must
            // pop every one of them.
            throw std::runtime_error("failed inside");
        }
    };
    bool caught = false;
    try {
        nest(depth);
    } catch (const std::runtime_error &) {
        caught = true;
    }
    QCOMPARE(caught, throwInside);
    QCOMPARE(cursorStack(), before);
}

void TestGuards::waitCursorEarlyRestoreTakesBackOnlyOnce()
{
    QGuiApplication::setOverrideCursor(Qt::CrossCursor);
    {
        WaitCursor wait;
        // After an early restore, the stack must be back to the cross cursor alone.
        wait.restore();
        QCOMPARE(cursorStack(), QList<Qt::CursorShape> { Qt::CrossCursor });
        // A second restore must do nothing, or it would pop the cross cursor.
        wait.restore();
    }
    // The destructor must not pop the cursor that was there before.
    QCOMPARE(cursorStack(), QList<Qt::CursorShape> { Qt::CrossCursor });
}

void TestGuards::detachRestoresHandlerAfterException()
{
    Selection selection;
    int calls = 0;
    selection.onCurrentRowChanged = [&](int) { ++calls; };

    try {
        // While the guard lives, the slot is empty, but the guard still holds the original
        // handler.
        const HandlerDetach detach(selection.onCurrentRowChanged);
        QVERIFY(!selection.onCurrentRowChanged);
        QVERIFY(detach.original());
        throw std::runtime_error("row read failed");
    } catch (const std::runtime_error &) {
    }
    QVERIFY(selection.onCurrentRowChanged);
    selection.onCurrentRowChanged(1);
    QCOMPARE(calls, 1);
}

void TestGuards::detachEarlyReattachIsNotUndone()
{
    Selection selection;
    int firstCalls = 0;
    int secondCalls = 0;
    selection.onCurrentRowChanged = [&](int) { ++firstCalls; };
    {
        HandlerDetach detach(selection.onCurrentRowChanged);
        // Reattach puts the first handler back at once. The reassignment that follows must survive
        // the guard's destructor.
        detach.reattach();
        QVERIFY(selection.onCurrentRowChanged);
        // The slot changes hands after the early re-attach; leaving the scope keeps that.
        selection.onCurrentRowChanged = [&](int) { ++secondCalls; };
    }
    selection.onCurrentRowChanged(7);
    QCOMPARE(firstCalls, 0);
    QCOMPARE(secondCalls, 1);
}

namespace {
// Starts at 0 because the process runs this test only once.
int pointerCalls = 0;
void countCall()
{
    ++pointerCalls;
}
} // namespace

void TestGuards::detachWorksForFunctionPointers()
{
    void (*handler)() = &countCall;
    {
        const HandlerDetach detach(handler);
        QVERIFY(handler == nullptr);
    }
    QVERIFY(handler == &countCall);
    handler();
    QCOMPARE(pointerCalls, 1);
}

void TestGuards::undoRunsOnceWhicheverWayItEnds_data()
{
    QTest::addColumn<bool>("early");
    QTest::addColumn<bool>("moved");
    QTest::addColumn<bool>("throws");
    QTest::newRow("scope end") << false << false << false;
    QTest::newRow("exception") << false << false << true;
    QTest::newRow("early undo") << true << false << false;
    QTest::newRow("handed to a caller") << false << true << false;
    QTest::newRow("handed on, then early") << true << true << true;
}

void TestGuards::undoRunsOnceWhicheverWayItEnds()
{
    QFETCH(bool, early);
    QFETCH(bool, moved);
    QFETCH(bool, throws);
    int runs = 0;
    try {
        // When moved, holder owns the action and undo is left empty; holder is declared later, so
        // it is destroyed first.
        ScopedUndo undo([&runs] { ++runs; });
        ScopedUndo holder;
        if (moved)
            holder = std::move(undo);
        QCOMPARE(runs, 0);
        // In the last row the early undo is followed by an exception, and the total must still be
        // one run.
        if (early) {
            (moved ? holder : undo).undo();
            QCOMPARE(runs, 1);
        }
        if (throws)
            throw std::runtime_error("step failed");
    } catch (const std::runtime_error &) {
    }
    // Every row, whatever its path, expects exactly one run.
    QCOMPARE(runs, 1);
}

QTEST_MAIN(TestGuards)
#include "tst_guards.moc"
