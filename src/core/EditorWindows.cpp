#include "EditorWindows.h"

QPointer<QWidget> fScriptSQL;
QPointer<QWidget> fCriarMultiTabelas;
QPointer<QWidget> fMonitorMariaDB;

bool closeKeepsWindowOpen(QWidget *window, bool bringToFront)
{
    if (!window)
        return false;
    QPointer<QWidget> guard(window);
    if (bringToFront) {
        window->show();
        window->raise();
        window->activateWindow();
    }
    window->close();
    if (!guard)
        return false;
    const auto *flag = dynamic_cast<const CancellableClose *>(guard.data());
    return flag && flag->FechamentoCancelado;
}

bool closeEditorWindowsBeforeDisconnect(bool showScriptWindow)
{
    if (closeKeepsWindowOpen(fCriarMultiTabelas, true))
        return false;
    return !closeKeepsWindowOpen(fScriptSQL, showScriptWindow);
}
