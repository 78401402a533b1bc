/*
 * Keeps the pointers to the single-instance editor windows and closes them through their
 * CancellableClose protocol. closeKeepsWindowOpen closes one window and reads its refusal flag
 * afterwards; closeEditorWindowsForEndOfSession gathers every answer first (multi-table window,
 * script window, then the transaction) and closes only when all agreed.
 */
#include "EditorWindows.h"

#include "core/UserTransaction.h"

QPointer<QWidget> fScriptSQL;
QPointer<QWidget> fCriarMultiTabelas;
QPointer<QWidget> fMonitorMariaDB;

bool closeKeepsWindowOpen(QWidget *window, bool bringToFront)
{
    if (!window)
        return false;
    // The close may destroy the window; the guard then turns null and the answer is false.
    QPointer<QWidget> guard(window);
    if (bringToFront) {
        window->show();
        window->raise();
        window->activateWindow();
    }
    window->close();
    if (!guard)
        return false;
    // A window without the protocol cannot refuse, so it counts as closed.
    const auto *flag = dynamic_cast<const CancellableClose *>(guard.data());
    return flag && flag->FechamentoCancelado;
}

namespace {

CancellableClose *closeProtocolOf(QWidget *window)
{
    return window ? dynamic_cast<CancellableClose *>(window) : nullptr;
}

bool askBeforeClose(QWidget *window, bool bringToFront)
{
    CancellableClose *protocol = closeProtocolOf(window);
    if (!protocol)
        return true;
    if (bringToFront) {
        window->show();
        window->raise();
        window->activateWindow();
    }
    return protocol->askBeforeClose();
}

} // namespace

bool closeEditorWindowsForEndOfSession(bool showScriptWindow)
{
    const QPointer<QWidget> windows[] = { fCriarMultiTabelas, fScriptSQL };
    // Evaluation stops at the first refusal, so later questions are never asked.
    if (!askBeforeClose(fCriarMultiTabelas, true) || !askBeforeClose(fScriptSQL, showScriptWindow)
        || !confirmEndOfUserTransaction()) {
        for (const QPointer<QWidget> &window : windows) {
            if (CancellableClose *protocol = closeProtocolOf(window))
                protocol->forgetCloseAnswers();
        }
        return false;
    }
    // The answers are already given, so these closes ask nothing.
    return !closeKeepsWindowOpen(fCriarMultiTabelas, false)
        && !closeKeepsWindowOpen(fScriptSQL, false);
}
