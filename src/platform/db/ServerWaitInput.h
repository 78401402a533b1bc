#pragma once

// Between a server wait and the windows: what holds input while a wait runs lives beside the
// widgets (platform/ui/WaitInputFilter.cpp), so that the waits themselves need only Qt Core and a
// program without windows loads no widgets library. Such a program links its own definitions
// of the first two (nothing to hold, no modal window).

#include <QObject>

#include <memory>

// Installs on the application, while the outermost wait runs, the filter that lets through
// what needs no session and refuses the rest; null where the application has no windows.
std::unique_ptr<QObject> holdInput();

// The modal window active now, if any: one opened after a wait began takes input as usual.
QObject *activeModalWindow();

// What the filter asks of the waits: stop those that can be stopped (Esc, a closed window),
// and the modal window the innermost wait began under.
void stopStoppableWaits();
QObject *modalAtWaitStart();
