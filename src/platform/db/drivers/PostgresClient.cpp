/*
 * Loads the pq library once into a function-local static, whose initializer resolves each listed
 * function into a Client by its name; if that initializer throws, the language runs it again at
 * the next call.
 */
#include "PostgresClient.h"

#include "ClientLibrary.h"

namespace postgres {

const Client &client()
{
    static const Client loaded = [] {
        ClientLibrary library(QStringLiteral("pq"), 5, QStringLiteral("PostgreSQL"));
        Client functions;
#define VEXA_POSTGRES_RESOLVE(name) library.resolve(functions.name, #name);
        VEXA_POSTGRES_FUNCTIONS(VEXA_POSTGRES_RESOLVE)
#undef VEXA_POSTGRES_RESOLVE
        return functions;
    }();
    return loaded;
}

} // namespace postgres
