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

    // Asks now what the window's close would ask (its unsaved work), closing nothing; the
    // answers stand for its next close, which then asks nothing, until forgetCloseAnswers().
    // False when the user keeps the work: nothing of it was agreed.
    virtual bool askBeforeClose() { return true; }
    virtual void forgetCloseAnswers() { }

protected:
    ~CancellableClose() = default;
};

// Asks a window to close through its own close protocol (so it can ask about unsaved work),
// bringing it to the front first when asked. Returns true when the window is still there
// because the user kept it open; false when there was no window or it closed.
bool closeKeepsWindowOpen(QWidget *window, bool bringToFront);

// The end of the shared session with the editor windows closed before it (a disconnect, the
// program's close): every question is asked before anything closes. First what each window's
// close asks (the multi-table window brought to the front, the script window when
// showScriptWindow), then the open transaction's question (confirmEndOfUserTransaction(), so
// that edits written into the transaction on the way are settled with it), and only when all
// agreed are the windows closed. A refusal anywhere closes nothing: every page stays, and the
// answers given so far are forgotten (a page saved on the way stays saved). True when the
// windows are gone and the session may end.
bool closeEditorWindowsForEndOfSession(bool showScriptWindow);
