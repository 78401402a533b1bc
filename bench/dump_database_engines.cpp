// dump-database dumps MariaDB and MySQL only. The other engines' drivers are left out of it,
// so that their client libraries (and the dozens of libraries those load in turn) are not
// loaded each time it starts; a connection to one of them fails at once.

#include "platform/db/SqlError.h"
#include "platform/db/drivers/ConnectionDriver.h"

namespace {

[[noreturn]] void notHere()
{
    throw SqlError(QStringLiteral("dump-database dumps MariaDB and MySQL only"));
}

} // namespace

std::unique_ptr<ConnectionDriver> createSqliteDriver(const ConnectionSettings &)
{
    notHere();
}

std::unique_ptr<ConnectionDriver> createPostgresDriver(const ConnectionSettings &)
{
    notHere();
}

std::unique_ptr<ConnectionDriver> createFirebirdDriver(const ConnectionSettings &)
{
    notHere();
}
