#pragma once

// What the benchmarks that open the program's own windows share: the program's texts and its
// data module, as the main window's start leaves them. Header-only, as each benchmark is an
// executable of its own.

#include "core/LanguageTexts.h"
#include "core/uDados.h"

#include <QString>

#include <memory>

namespace Bench {

// Loads the English texts, installs the text lookup and makes the data module (the
// highlighter's settings, the picture lists); false when the language file cannot be read.
inline bool startProgramServices()
{
    Traducoes = std::make_unique<LanguageTexts>();
    if (!Traducoes->loadFromFile(
            QStringLiteral(VEXA_SOURCE_DIR) + QStringLiteral("/resources/linguagens/ingles.dat")))
        return false;
    installLanguageLookup();
    dm = std::make_unique<Tdm>();
    return true;
}

} // namespace Bench
