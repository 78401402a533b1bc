#pragma once

#include "ObjectScripts.h"

#include <QObject>
#include <QString>

#include <functional>

class ObjectListPage;
class ObjectListPages;

// The main window's actions that start a new view, routine, trigger or event in a script
// page, edit one there, or drop the list's current or selected ones. The frame wires the
// buttons and menu items to them and hands over how a script page is opened.
class ObjectActions : public QObject
{
    Q_OBJECT

public:
    explicit ObjectActions(ObjectListPages &lists, QObject *parent = nullptr);

    // Opens a new last page of the script window holding the text (the window is opened
    // first when there is none).
    std::function<void(const QString &)> newScriptPage;

    // New-object templates: a new script page, holding the template for "mysql" and empty
    // for the other engine families. Nothing is sent to the server.
    void btNvisaoClick();
    void btNrotinaClick();
    void btNgatilhoClick();
    void btNeventoClick();

    // Edit: a new script page holding the script that re-creates (routines, triggers) or
    // alters (views, events) the list's current object; empty for engine families other than
    // "mysql". Nothing is sent to the server. Nothing happens while the list is empty.
    void ToolButton29Click(); // view
    void ToolButton24Click(); // routine
    void ToolButton33Click(); // trigger
    void ToolButton38Click(); // event

    // Drop: asks, then drops the selected rows of a grid in multi-select (or else the current
    // row) in one script on the database the main window shows, refreshes the list and tells
    // the outcome. A failing statement stops the script: the ones before it stay done, and
    // the error box shows the server's message.
    void ToolButton32Click(); // views
    void ToolButton25Click(); // routines
    void ToolButton35Click(); // triggers
    void ToolButton39Click(); // events

private:
    struct Kind;
    const Kind &kind(SchemaObject object) const;
    void newObject(SchemaObject object);
    void edit(SchemaObject object);
    void drop(SchemaObject object);
    QString dropStatement(const Kind &kind) const;

    ObjectListPages &m_lists;
};
