#pragma once

#include <QIcon>
#include <QPixmap>

class PictureList;

// The program's pictures: the tool bars', the pages', the object rows' and the status bar's.
// They come from the desktop's Adwaita icon theme (a package the program depends on), looked
// up by their freedesktop names; where the theme is missing or lacks the name, a picture of
// our own drawing stands in, so every command keeps a picture that tells it apart.
namespace Icons {

// Points Qt at the system icon folders and selects the theme. Safe to call more than once.
void installTheme();

// What each picture shows, independent of the theme's names.
enum class Picture {
    Connections, // manage the saved connections
    Disconnect,
    ScriptEditor,
    NewDatabase,
    NewTable,
    NewView,
    NewRoutine,
    NewTrigger,
    NewEvent,
    NewUser,
    Tables,
    Views,
    Routines,
    Triggers,
    Events,
    Users,
    PrimaryKey,
    ForeignKey,
    Definition,
    Columns,
    Index,
    UniqueIndex,
    Refresh,
    Validator,
    User,
    WebSite,
    Forum,
    Manual,
    Exit,
    Options,
    About,
    Undo,
    Redo,
    // The commands of the editing windows
    NewFile,
    OpenFile,
    Save,
    SaveAs,
    SaveAll,
    PrintPreview,
    Print,
    Close,
    BottomPanel,
    Cut,
    Copy,
    Paste,
    DeleteAll,
    Indent,
    Unindent,
    WrapLines,
    UpperCase,
    LowerCase,
    ToggleCase,
    Find,
    Replace,
    Comment,
    SelectAll,
    Menu, // a button that drops down a menu
    ClearFilter,
    PicturePanel, // the panel showing the current cell's picture
    MemoPanel, // the panel showing the current cell's long text
    SortAscending,
    SortDescending,
    InsertRow,
    EditRow,
    CancelEdit,
};
// Every picture, for whoever goes through them all.
QList<Picture> allPictures();

// The picture at the sizes of the tool bars and menus; disabled, it shows faded and grey, so
// that a disabled button reads as one also without its caption.
QIcon icon(Picture picture);
QPixmap pixmap(Picture picture, int size);
// Our own drawing of the picture, which stands in where the theme has none.
QPixmap drawnPixmap(Picture picture, int size);

// A database drum in an engine's colour: the pictures of the four engine families.
QPixmap enginePicture(QColor colour, int size = 16);
// The program's own picture (the windows' icon): the drum in the program's colour.
QIcon programIcon();

// Fills the page and object-row picture list by the indexes the program uses for it (1 tables
// ... 59 index); the unused indexes hold empty pictures.
void fillTabPictures(PictureList &list);
// Replaces the status pictures (0-3 the engines of the current connection, 4 the user, 5 an
// unknown engine, 6-9 the engines of the other saved connections) with the program's set.
void fillStatusPictures(PictureList &list);

// The record and page moves, drawn dark so that an enabled move does not look disabled (the
// style's and the theme's media pictures are pale grey).
enum class Move { First, Prior, Next, Last };
QIcon moveIcon(Move move);
// Running the page's text: as one query (one green triangle) or as a script (two).
enum class Run { Query, Script };
QIcon runIcon(Run run);

} // namespace Icons
