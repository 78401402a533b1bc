#pragma once

#include <QString>
#include <QStringList>

class Connection;

// Databases and an account on the test server for the catalogue tests: one database with
// an object of every kind, one with nothing in it, and one whose name would break SQL that
// pastes names in unquoted. Their names are the fixture's own, so other tests that list
// the server's schemas are not disturbed by more than these.
namespace CatalogueFixture {

// Tables of three engines (one with a comment wider than a comment column may grow, one
// whose name holds a double quote), a view, a function and a procedure with comments, two
// triggers and a disabled event.
QString database();
QString emptyDatabase();
// Holds a quote, a backtick and a semicolon; has exactly one table, oddTable().
QString oddDatabase();
QString oddTable();

// An account without any privilege, for reads the server refuses.
QString viewerUser();
QString viewerPassword();

QStringList tables();
QString view();
QString function();
QString procedure();
QStringList triggers();
QString event();
QString longComment(); // 450 characters

// Creates everything, dropping leftovers of an earlier run first.
void create(Connection &admin);
// Drops everything; never throws.
void drop(Connection &admin);

} // namespace CatalogueFixture
