#include "TextLookup.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex lookupMutex;
TextLookupFunction installedLookup;

} // namespace

void setTextLookup(TextLookupFunction lookup)
{
    const QMutexLocker locker(&lookupMutex);
    installedLookup = std::move(lookup);
}

QString lookupText(QStringView key)
{
    TextLookupFunction lookup;
    {
        const QMutexLocker locker(&lookupMutex);
        lookup = installedLookup;
    }
    // Called outside the lock so a lookup may itself install another one.
    return lookup ? lookup(key) : key.toString();
}
