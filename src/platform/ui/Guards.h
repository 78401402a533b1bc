#pragma once

#include <functional>
#include <utility>

// The hourglass for the lifetime of the guard, restored on every way out, exceptions
// included. Guards nest: each one takes back only its own cursor.
class WaitCursor
{
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;

    // Gives the cursor back before the guard ends (for a box shown while still in scope).
    // Later calls and the destructor then do nothing.
    void restore();

private:
    bool m_active = false;
};

// Detaches a handler for the lifetime of the guard: the slot is emptied now and gets its
// original back on every way out. Used around bulk moves through a list, so that a handler
// that reads the server for the current row runs once afterwards, not for every row passed.
//
//     {
//         HandlerDetach detach(dataset.onCurrentRowChanged);
//         ... move through many rows ...
//     }
//     dataset.onCurrentRowChanged(...); // once, for the row the moves ended on
//
// Handler is anything default-constructible as "no handler" and movable: a std::function,
// a function pointer, a QPointer.
template<typename Handler> class HandlerDetach
{
public:
    explicit HandlerDetach(Handler &slot)
        : m_slot(slot)
        , m_original(std::exchange(slot, Handler {}))
    {
    }
    ~HandlerDetach() { reattach(); }
    HandlerDetach(const HandlerDetach &) = delete;
    HandlerDetach &operator=(const HandlerDetach &) = delete;

    // Puts the original back before the guard ends; later calls and the destructor then do
    // nothing, so the slot may be changed again meanwhile without being overwritten.
    void reattach()
    {
        if (m_attached)
            return;
        m_slot = std::move(m_original);
        m_attached = true;
    }

    // The detached handler (empty after reattach()).
    const Handler &original() const { return m_original; }

private:
    Handler &m_slot;
    Handler m_original;
    bool m_attached = false;
};

// Undoes something on every way out: the action runs once, when the guard goes or at undo(),
// whichever comes first. Movable, so that a function can hand its caller the undoing of what
// it did (a handler it detached, a display it took over) for as long as the caller needs.
class ScopedUndo
{
public:
    ScopedUndo() = default;
    explicit ScopedUndo(std::function<void()> undo)
        : m_undo(std::move(undo))
    {
    }
    ScopedUndo(ScopedUndo &&other) noexcept
        : m_undo(std::exchange(other.m_undo, {}))
    {
    }
    ScopedUndo &operator=(ScopedUndo &&other) noexcept
    {
        if (this != &other) {
            undo();
            m_undo = std::exchange(other.m_undo, {});
        }
        return *this;
    }
    ~ScopedUndo() { undo(); }
    ScopedUndo(const ScopedUndo &) = delete;
    ScopedUndo &operator=(const ScopedUndo &) = delete;

    // Runs the action now; later calls and the destructor then do nothing.
    void undo()
    {
        if (auto action = std::exchange(m_undo, {}))
            action();
    }

private:
    std::function<void()> m_undo;
};
