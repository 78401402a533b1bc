#include "platform/db/ServerWaitInput.h"

#include "platform/db/ServerWait.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitterHandle>
#include <QTabBar>
#include <QTabWidget>

namespace {

template<typename Kind> bool isA(const QObject *object)
{
    return qobject_cast<const Kind *>(object) != nullptr;
}

// The viewport of a scrolling area (a grid's cells, an editor's text) or the area itself.
bool isScrollingArea(const QWidget *widget)
{
    if (isA<QAbstractScrollArea>(widget))
        return true;
    const auto *area = qobject_cast<const QAbstractScrollArea *>(widget->parentWidget());
    return area && area->viewport() == widget;
}

bool isNavigationKey(const QKeyEvent *key)
{
    const Qt::KeyboardModifiers modifiers
        = key->modifiers() & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
    switch (key->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        return (modifiers & ~(Qt::ShiftModifier | Qt::ControlModifier)) == 0;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // Ctrl+Tab switches pages; a bare Tab would indent an editor's text.
        return (modifiers & Qt::ControlModifier) != 0
            && (modifiers & ~(Qt::ShiftModifier | Qt::ControlModifier)) == 0;
    default:
        return false;
    }
}

// Installed on the application while a wait runs: lets through what needs no session (painting,
// timers, scrolling, reading a grid, switching tabs, moving and resizing windows) and refuses
// at once, with the system's sound, what could start an action (clicks on anything else,
// typing, shortcuts, context menus). Esc stops a wait that can be stopped (a read), closing a
// window stops it too and closes the window once no wait runs, and a quit is carried out once
// no wait runs.
class WaitInputFilter : public QObject
{
public:
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        if (event->type() != QEvent::Quit && inModalOpenedSince(receiver))
            return false;
        switch (event->type()) {
        case QEvent::Quit:
            if (receiver != QCoreApplication::instance())
                return false;
            afterServerWaits(nullptr, [] {
                QEvent quit(QEvent::Quit);
                QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
            });
            return true;
        case QEvent::Close:
            return closeLater(receiver, event);
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::MouseButtonDblClick:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::TouchBegin:
        case QEvent::TabletPress:
        case QEvent::InputMethod:
            return refuse();
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease: {
            const QWidget *widget = qobject_cast<const QWidget *>(receiver);
            if (!widget) // the window hands it on to its widget, judged there
                return false;
            if (isA<QScrollBar>(widget) || isA<QTabBar>(widget) || isA<QSplitterHandle>(widget)
                || (isScrollingArea(widget) && isA<QAbstractItemView>(widget->parentWidget())))
                return false;
            return event->type() == QEvent::MouseButtonPress ? refuse() : true;
        }
        case QEvent::Wheel: {
            const QWidget *widget = qobject_cast<const QWidget *>(receiver);
            if (!widget || isA<QScrollBar>(widget) || isA<QTabBar>(widget)
                || isScrollingArea(widget))
                return false;
            // Handed on to the parent unless taken: a field's wheel would change its value.
            event->ignore();
            return true;
        }
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            const auto *key = static_cast<QKeyEvent *>(event);
            const QWidget *widget = qobject_cast<const QWidget *>(receiver);
            if (!widget)
                return false;
            if (key->key() == Qt::Key_Escape) {
                if (event->type() == QEvent::KeyPress && !key->isAutoRepeat())
                    stopStoppableWaits();
                return true;
            }
            if (isNavigationKey(key)
                && (isScrollingArea(widget) || isA<QTabBar>(widget) || isA<QTabWidget>(widget)
                    || isA<QScrollBar>(widget)))
                return false;
            if (isNavigationKey(key)) {
                // Handed on to the parent, which may be the grid or the page control.
                event->ignore();
                return true;
            }
            return event->type() == QEvent::KeyPress && !key->isAutoRepeat() ? refuse() : true;
        }
        default:
            return false;
        }
    }

private:
    // The receiver, or what owns it, is in a modal window opened since the wait began. A
    // shortcut is judged by the widget it belongs to: a progress window's Esc is a shortcut.
    static bool inModalOpenedSince(QObject *receiver)
    {
        const QWidget *modal = QApplication::activeModalWidget();
        const QObject *owner = receiver;
        if (qobject_cast<const QShortcut *>(receiver))
            owner = receiver->parent();
        const auto *widget = qobject_cast<const QWidget *>(owner);
        return modal && widget && modal != modalAtWaitStart() && widget->window() == modal;
    }

    static bool refuse()
    {
        QApplication::beep();
        return true;
    }

    // A window the user closes: the read in progress stops, and the window closes (asking what
    // its close asks) once no wait runs.
    static bool closeLater(QObject *receiver, QEvent *event)
    {
        auto *widget = qobject_cast<QWidget *>(receiver);
        if (!widget || !widget->isWindow() || !event->spontaneous())
            return false;
        event->ignore();
        stopStoppableWaits();
        afterServerWaits(widget, [window = QPointer<QWidget>(widget)] {
            if (window)
                window->close();
        });
        return true;
    }
};

} // namespace

std::unique_ptr<QObject> holdInput()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return nullptr;
    auto filter = std::make_unique<WaitInputFilter>();
    QCoreApplication::instance()->installEventFilter(filter.get());
    return filter;
}

QObject *activeModalWindow()
{
    return qobject_cast<QApplication *>(QCoreApplication::instance())
        ? QApplication::activeModalWidget()
        : nullptr;
}
