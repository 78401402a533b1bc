#pragma once

// An engine's client library opened by the driver when that engine is first used, not when
// the program starts: the PostgreSQL and Firebird clients, with what they load in turn, would
// otherwise take their memory and start-up time from every user of MariaDB alone. Private to
// the database layer.

#include "platform/db/SqlError.h"

#include <QLibrary>

class ClientLibrary
{
public:
    // Opens lib<name>.so.<version>; throws SqlError naming `engine` when it cannot.
    ClientLibrary(const QString &name, int version, const QString &engine);

    // Points `function` at the library's function `symbol`; throws SqlError when there is none.
    template<typename Function> void resolve(Function &function, const char *symbol)
    {
        function = reinterpret_cast<Function>(address(symbol));
    }

private:
    QFunctionPointer address(const char *symbol);

    QLibrary m_library;
    QString m_engine;
};
