#pragma once

#include "core/EditorWindows.h"

#include <QCloseEvent>
#include <QWidget>

// Stands in for an editor window with unsaved text: it asks on close and the user either
// keeps the work (the close is refused) or lets it go (the window frees itself).
class UnsavedWorkWindow : public QWidget, public CancellableClose
{
public:
    explicit UnsavedWorkWindow(bool userKeepsWork)
        : m_userKeepsWork(userKeepsWork)
    {
        setAttribute(Qt::WA_DeleteOnClose);
    }
    int closeRequests = 0;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        ++closeRequests;
        FechamentoCancelado = m_userKeepsWork;
        if (m_userKeepsWork)
            event->ignore();
        else
            event->accept();
    }

private:
    bool m_userKeepsWork;
};
