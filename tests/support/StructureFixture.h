#pragma once

#include <QString>
#include <QStringList>

class Connection;

// Databases for the structure and definition reader tests: tables with every kind of key,
// foreign key, default and awkward name the server can print, and one object of every
// other kind; an empty scratch database to recreate them in; and a database that foreign
// keys point into from outside.
namespace StructureFixture {

QString database();
QString scratchDatabase();
QString otherDatabase();

// Referenced by the foreign keys of the other tables; create it first.
QString parentTable();
// Every kind of key and default, generated columns, names with quotes, backticks, blanks
// and pattern characters, enum and set values outside ASCII.
QString keysTable();
// A foreign key for every pair of ON DELETE and ON UPDATE rules, a composite one and one
// into otherDatabase().
QString foreignKeysTable();
// In creation order (parentTable() first).
QStringList tables();
// A view whose names and strings hold select, from, where and join, with joins of every
// kind, a where in a subquery and a long column list.
QString view();
QString function();
QString procedure();
QString trigger(); // on keysTable()
// Its body holds a long string, a comment, a name with blanks and LF line breaks.
QString event();

// Creates everything, dropping leftovers of an earlier run first.
void create(Connection &admin);
// Drops the scratch database and creates it empty again.
void resetScratch(Connection &admin);
// Drops everything; never throws.
void drop(Connection &admin);

} // namespace StructureFixture
