#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class Connection;

// A database and accounts of one test's own on the test server, and the program's globals
// set as a connected main window leaves them for the object lists: `Conexao` on that
// database, `qrMetadados` reading through it, the MySQL family, and an empty text table
// behind the text lookup (a test adds the texts it needs). For tests that show the lists
// without the main window.
class ObjectListsDatabase
{
public:
    // users: accounts as "'name'@'host'".
    explicit ObjectListsDatabase(QString database, QStringList users = {});
    ~ObjectListsDatabase();
    ObjectListsDatabase(const ObjectListsDatabase &) = delete;
    ObjectListsDatabase &operator=(const ObjectListsDatabase &) = delete;

    // Creates the database empty and the accounts, dropping leftovers of an earlier run
    // first, then sets the globals.
    void create();
    // Frees the globals, then drops the database and the accounts. The windows on them must
    // be gone already. Safe after a create() that never ran.
    void drop();

    // A connection of its own, outside the program's globals; valid after create().
    Connection &admin() const;

private:
    QString m_database;
    QStringList m_users;
    std::unique_ptr<Connection> m_admin;
};
