#include "ConnectionTypes.h"

namespace {

// The embedded Firebird protocols carry a double "d": that is their name, not a slip.
constexpr ConnectionType types[] = {
    { u"SQLite 3", u"sqlite-3", u"sqlite" },
    { u"SQLite", u"sqlite", u"sqlite" },
    { u"PostgreSQL 9.x", u"postgresql-9", u"postgresql" },
    { u"PostgreSQL 8.4", u"postgresql-8", u"postgresql" },
    { u"PostgreSQL 7", u"postgresql-7", u"postgresql" },
    { u"MySQL 5.x / MariaDB 5.x", u"mysql-5", u"mysql" },
    { u"MySQL 4.1", u"mysql-4.1", u"mysql" },
    { u"MySQL 4.0 / 3.x", u"mysql", u"mysql" },
    { u"Interbase 6", u"interbase-6", u"firebird" },
    { u"Firebird Embedded 2.5", u"firebirdd-2.5", u"firebird" },
    { u"Firebird Embedded 2.1", u"firebirdd-2.1", u"firebird" },
    { u"Firebird Embedded 2.0", u"firebirdd-2.0", u"firebird" },
    { u"Firebird Embedded 1.5", u"firebirdd-1.5", u"firebird" },
    { u"Firebird 2.5", u"firebird-2.5", u"firebird" },
    { u"Firebird 2.1", u"firebird-2.1", u"firebird" },
    { u"Firebird 2.0", u"firebird-2.0", u"firebird" },
    { u"Firebird 1.5", u"firebird-1.5", u"firebird" },
};

} // namespace

std::span<const ConnectionType> connectionTypes()
{
    return types;
}

const ConnectionType *connectionTypeByLabel(QStringView label)
{
    for (const ConnectionType &type : types) {
        if (label == QStringView(type.label))
            return &type;
    }
    return nullptr;
}

FamilySettings familySettings(QStringView family)
{
    // Eight hours of idle time before the server drops this session. The server-wide values
    // stay as their owner set them: a client must not change them for every other client,
    // and an account without the privilege would meet an error on every connect. Room for
    // 1 GiB statements is the client library's side (the MariaDB driver asks for it).
    if (family == u"mysql")
        return { QStringLiteral("SET wait_timeout=28800;"), ScriptDelimiterType::Delimiter };
    if (family == u"postgresql" || family == u"firebird")
        return { QString(), ScriptDelimiterType::SetTerm };
    return {};
}

QString defaultDatabaseFor(QStringView label)
{
    const ConnectionType *type = connectionTypeByLabel(label);
    if (!type)
        return {};
    const QStringView family(type->family);
    if (family == u"mysql")
        return QStringLiteral("information_schema");
    if (family == u"postgresql")
        return QStringLiteral("template1");
    return {};
}

int connectionPictureIndex(QStringView label, bool current)
{
    static constexpr const char16_t *engines[] = { u"MySQL", u"Postgre", u"Firebird", u"SQLite" };
    for (int i = 0; i < 4; ++i) {
        if (label.contains(QStringView(engines[i])))
            return current ? i : i + 6;
    }
    return -1;
}

int serverPictureIndex(QStringView family)
{
    static constexpr const char16_t *families[]
        = { u"mysql", u"postgresql", u"firebird", u"sqlite" };
    for (int i = 0; i < 4; ++i) {
        if (family == QStringView(families[i]))
            return i;
    }
    return -1;
}
