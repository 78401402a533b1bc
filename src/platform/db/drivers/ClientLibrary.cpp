#include "ClientLibrary.h"

ClientLibrary::ClientLibrary(const QString &name, int version, const QString &engine)
    : m_library(name, version)
    , m_engine(engine)
{
    // The library stays loaded once its engine has been used; QLibrary never unloads it by
    // itself.
    if (!m_library.load())
        throw SqlError(QStringLiteral("the %1 client library could not be loaded: %2")
                           .arg(m_engine, m_library.errorString()));
}

QFunctionPointer ClientLibrary::address(const char *symbol)
{
    const QFunctionPointer found = m_library.resolve(symbol);
    if (!found)
        throw SqlError(QStringLiteral("the %1 client library has no function %2: %3")
                           .arg(m_engine, QString::fromLatin1(symbol), m_library.errorString()));
    return found;
}
