#pragma once

#include <QIcon>
#include <QKeySequence>
#include <QList>

#include <functional>

class QAction;
class QStyle;
class QToolButton;
class TfScriptSQL;

// One row of the command table: the tool bar button, the main menu item and the editor
// pop-up item that run the same handler.
struct Command
{
    QToolButton *TfScriptSQL::*button;
    const char *buttonName;
    const char *hintKey;
    QAction *TfScriptSQL::*menuItem;
    const char *menuItemName;
    const char *menuKey;
    QKeySequence shortcut;
    QAction *TfScriptSQL::*menu; // which menu of the menu bar holds the item
    QAction *TfScriptSQL::*popupItem;
    const char *popupItemName;
    const char *popupKey;
    std::function<void(TfScriptSQL &)> handler; // empty: the command comes later (disabled)
    std::function<QIcon(const QStyle &)> icon;
    bool separatorBefore = false;
};

// The script window's commands in tool bar order; the window builds its buttons and items
// from it and sets their texts from the keys.
const QList<Command> &scriptWindowCommands();
