#pragma once

// What the catalogue heartbeat benchmarks share: the big database they read. Header-only, as
// each benchmark is an executable of its own.

#include "BenchSupport.h"

#include <QString>

namespace Bench {

// The database the catalogue benchmarks read unless given another as their first argument
// (Bench::ensureCatalogueDatabase makes the generated one).
inline QString catalogueDatabase(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] != '-')
            return QString::fromLocal8Bit(argv[i]);
    }
    return generatedCatalogueDatabase();
}

} // namespace Bench
