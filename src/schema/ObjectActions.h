#pragma once

#include "ObjectScripts.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class MemDataset;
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

    // Scripts of the list's current object to a new script page (the page opens for every
    // engine family; its text is written where the family has it) or to the clipboard
    // (left as it was where the family has no text): the CREATE text, the DROP statement
    // and, for views, a SELECT of every column. Nothing happens while the list is empty.
    void MenuItem131Click(); // views: CREATE, DROP, SELECT to a page
    void MenuItem132Click();
    void MenuItem134Click();
    void MenuItem139Click(); // views: CREATE, DROP, SELECT to the clipboard
    void MenuItem140Click();
    void MenuItem142Click();
    void MenuItem155Click(); // routines: CREATE, DROP to a page
    void MenuItem156Click();
    void MenuItem160Click(); // routines: CREATE, DROP to the clipboard
    void MenuItem161Click();
    void MenuItem170Click(); // triggers: CREATE, DROP to a page
    void MenuItem171Click();
    void MenuItem173Click(); // triggers: CREATE, DROP to the clipboard
    void MenuItem174Click();
    void MenuItem188Click(); // events: CREATE, DROP to a page
    void MenuItem189Click();
    void MenuItem191Click(); // events: CREATE, DROP to the clipboard
    void MenuItem192Click();

    // Help: the engine family's reference page on CREATE VIEW, CREATE TABLE or CREATE
    // PROCEDURE in the desktop's browser; nothing for a family without one.
    void MenuItem147Click();
    void MenuItem200Click();
    void MenuItem202Click();

    // Comment of a routine or an event ("mysql" only): the current comment in the long-text
    // editor; after OK the object's comment is set in place and the list refreshed. A
    // statement the server refuses shows its message.
    void MenuItem152Click();
    void MenuItem185Click();
    // Comment of a view or a trigger: the current comment in the long-text editor; after OK
    // a Firebird view's comment is set on the server (no other engine family stores one), and
    // the list is refreshed. A statement the server refuses shows its message.
    void MenuItem128Click();
    void MenuItem167Click();

    // Rename ("mysql" only): asks the new name (taken as typed; a blank one or the old one
    // changes nothing). A view or an event is renamed in one statement on the server. A
    // routine or a trigger, which the server cannot rename, is created again under the new
    // name from its full definition (with its own sql_mode) and only then is the old one
    // dropped; a routine's grants are given again on the new name. When a step fails the
    // copy made so far is dropped, the original stays, and the server's message is shown.
    // The views are refreshed after a rename, the others in any case. A SQLite trigger is
    // created again from its statement under the new name, then the old one dropped, in one
    // transaction; the other families rename nothing.
    void MenuItem127Click();
    void MenuItem151Click();
    void MenuItem166Click();
    void MenuItem184Click();

private:
    void rename(SchemaObject object, QStringView titleKey);
    void recreateUnderNewName(SchemaObject object, const QString &oldName, const QString &newName);
    void renameSqliteTrigger(QStringView titleKey);
    // The long-text editor over the list's current comment; nothing when it was cancelled.
    static std::optional<QString> editedComment(const MemDataset &list);
    void comment(SchemaObject object);
    enum class Script { Create, Drop, Select };
    enum class Target { Page, Clipboard };
    void script(SchemaObject object, Script what, Target target);
    QString definitionOf(SchemaObject object) const;
    struct Kind;
    const Kind &kind(SchemaObject object) const;
    void newObject(SchemaObject object);
    void edit(SchemaObject object);
    void drop(SchemaObject object);
    QString dropStatement(const Kind &kind) const;

    ObjectListPages &m_lists;
};
