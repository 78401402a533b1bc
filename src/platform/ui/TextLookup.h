#pragma once

#include <QString>
#include <QStringView>

#include <functional>

// Platform code shows texts of the current language but cannot reach the program's language
// files itself: the program installs its lookup here once at start-up. Until then a key
// reads as itself, which keeps boxes readable in tests and before the language is loaded.
using TextLookupFunction = std::function<QString(QStringView key)>;

// Installs the lookup; an empty function goes back to the default (the key itself).
// Safe to call from any thread; the function itself must be safe to call from any thread.
void setTextLookup(TextLookupFunction lookup);

// The current language's text for a key, through the installed lookup.
QString lookupText(QStringView key);
