#pragma once

#include <QString>

#include <memory>

class Connection;

// The sandbox's sample bookshop (resources/sample/sample.sql), loaded afresh into the test
// server, with two more tables whose names a server reads only as they are written:
// "Clientes" (Id, Nome) and "2024_sales" (Id, Cliente_Id, Amount).
namespace SampleDatabase {

QString name(); // "bookshop"
// Drops and loads the database, then returns a connection whose current database it is.
std::unique_ptr<Connection> load();

} // namespace SampleDatabase
