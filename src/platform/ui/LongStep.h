#pragma once

#include "platform/db/ServerWait.h"

#include <functional>

class QWidget;

// The one way the UI thread handles its events in the middle of work of its own (a replace
// over a big text, a file read in pieces, a list filled row by row, a window putting up its
// texts): the windows repaint, timers and sockets run, and user input is judged as during a
// wait for the server. What needs no action goes through (scrolling, moving and resizing
// windows); what could start one (a click on a button or a field, typing, a shortcut) is
// refused at once with the system's sound, and a window closed meanwhile closes once the step
// is over. Input is refused rather than held back (QEventLoop::ExcludeUserInputEvents) because
// input held back is handed over after the step, to a window the step has changed: a key typed
// during a replace would land in the replaced text, a click would start what lay under the
// pointer then. Nothing is queued and replayed, as for the waits.
//
// A step that shows a window of its own to stop it (a progress window with Cancel) makes a
// LongStep before it shows that window: a window opened during the step takes input as usual,
// everything else is refused until the step ends.
class LongStep
{
public:
    LongStep();
    LongStep(const LongStep &) = delete;
    LongStep &operator=(const LongStep &) = delete;

    // Handles the events pending now, without waiting for more.
    void repaintNow();
    // Handles events, waiting for them, until `done` holds: whatever makes it hold must come
    // with an event (a timer, a queued call) that wakes the UI thread.
    void waitUntil(const std::function<bool()> &done);
    // Shows the step's own window and returns once it is painted: a shown window is painted
    // only once the display has exposed it, a moment later, and the work must not begin
    // before that. Gives up waiting after half a second, for a display that never says.
    void showPainted(QWidget &window);

private:
    ServerWaitScope m_scope;
};

// Handles the events pending now as a step of its own: for work on the UI thread that pauses
// once for the windows to repaint. Main thread only; elsewhere it does nothing.
void repaintNow();
