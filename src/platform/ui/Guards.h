#pragma once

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
