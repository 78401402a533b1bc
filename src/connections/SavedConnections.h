#pragma once

#include <QString>

#include <span>

class Connection;
class DataGrid;
class Dataset;
class Query;

// The saved connections of the settings database ("hosts") as both their grids use them: the
// main window's list and the connection manager's. Nothing here shows a window.

// A column of a saved-connections grid and its width.
struct SavedColumn
{
    const char16_t *field;
    int width;
};

// What a saved password is kept under: the row's name and connection type.
struct SavedConnection
{
    QString name;
    QString type;
};

// Leaves only `columns` visible in a saved-connections dataset (the password column above
// all stays out), whatever else the table holds.
void showOnlySavedColumns(Dataset &saved, std::span<const SavedColumn> columns);

// Puts the grid's columns in the order and the widths of `columns` once the grid has taken
// its dataset's new fields (after the events queued now).
void arrangeSavedColumnsLater(DataGrid *grid, std::span<const SavedColumn> columns);

// How many rows of "hosts" carry this name and type.
int savedRowsOf(Connection &settings, const SavedConnection &identity);

// Deletes the row of "hosts" that `saved`'s current row shows: the table has no key, so the
// first row equal to it in every column goes. Returns its name and type.
SavedConnection removeSavedConnection(Connection &settings, const Dataset &saved);

// The stored password of a name and type is shared by the rows that carry both and goes with
// the last of them, with the one kept for this run. `rowsWithout`: rows of that name and type
// that no longer use it (one just saved without its password).
void forgetPasswordOfLastRow(
    Connection &settings, const SavedConnection &identity, int rowsWithout = 0);

// Where the password of a saved row went.
struct KeptPassword
{
    QString column; // the row's "senha": the password only where no secret store took it
    bool inSecretStore = false;
};

// Keeps a saved row's password under its name and type: in the secret store, or, where none
// takes it, in the row's column (the settings file is its owner's alone). An empty password
// keeps nothing.
KeptPassword keepSavedPassword(const SavedConnection &identity, const QString &password);

// The same for a row added beside the saved ones (a database registered as a connection):
// where rows of that name and type are saved already, the password stored for them stays as
// it is, neither replaced nor erased, and the new row shares it.
KeptPassword keepPasswordOfAddedRow(
    Connection &settings, const SavedConnection &identity, const QString &password);

// A database one of the create-database dialogs made, to be kept as a saved connection.
struct DatabaseRegistration
{
    QString type; // the connection type label ("tipo")
    QString name;
    QString host;
    QString port;
    QString login;
    QString password; // empty when the user did not want it kept
    QString charset;
    QString collation;
    QString database;
};

// Adds the row to "hosts" through `hosts` (the settings table as the grids show it): the table
// is reopened, the row appended and posted with the status "salvo", the table reopened again
// and put back on the row it showed before, its controls quiet meanwhile. The password goes
// where keepPasswordOfAddedRow() puts it. A row the settings file refuses is not left half
// entered.
// neverInClear: where no secret store takes the password, the settings file gets none: the
// password is kept in memory for this run of the program only (sessionOnlyPassword), and the
// result is true so that the dialog can say so. Otherwise the result is false.
bool registerCreatedDatabase(Query &hosts, Connection &settings,
    const DatabaseRegistration &registration, bool neverInClear = false);

// Passwords kept in memory until the program ends, for connections whose password no secret
// store took; empty when none is kept.
void keepPasswordForSession(const SavedConnection &identity, const QString &password);
QString sessionOnlyPassword(const SavedConnection &identity);

// Whether the session's connection has its password saved with it (the user chose so): a
// connection the create-database dialog registers follows that choice.
void setSessionPasswordSaved(bool saved);
bool sessionPasswordSaved();
