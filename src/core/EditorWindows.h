#pragma once

#include <QPointer>
#include <QWidget>

// The single-instance windows that outlive a connection: the SQL script window, the
// multi-table creation window and the server monitor. Each is null until its window is first
// opened and again once the window is destroyed.
extern QPointer<QWidget> fScriptSQL;
extern QPointer<QWidget> fCriarMultiTabelas;
extern QPointer<QWidget> fMonitorMariaDB;

// A window that can refuse its close because the user keeps unsaved work. The window clears
// the flag at the start of every close and sets it when the user refused; it stays open then.
class CancellableClose
{
public:
    bool FechamentoCancelado = false;

protected:
    ~CancellableClose() = default;
};

// Asks a window to close through its own close protocol (so it can ask about unsaved work),
// bringing it to the front first when asked. Returns true when the window is still there
// because the user kept it open; false when there was no window or it closed.
bool closeKeepsWindowOpen(QWidget *window, bool bringToFront);

// The close that has to come before a disconnect: the multi-table window (brought to the
// front), then the SQL script window (brought to the front when showScriptWindow). Stops at
// the first window that stays open and returns false then; true when both are gone.
bool closeEditorWindowsBeforeDisconnect(bool showScriptWindow);
