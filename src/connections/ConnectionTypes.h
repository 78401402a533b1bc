#pragma once

#include "platform/db/ScriptSplitter.h"

#include <QString>
#include <QStringView>

#include <optional>
#include <span>

// One saved connection type: the label stored in the column "tipo" of "hosts", the protocol
// the connection is opened with, and the engine family every engine-specific action
// dispatches on.
struct ConnectionType
{
    const char16_t *label;
    const char16_t *protocol;
    const char16_t *family;
};

// Every connection type the program knows, in the order labels are matched.
std::span<const ConnectionType> connectionTypes();

// The type whose label equals the text exactly (case and spaces included); nullptr for any
// other label, which leaves the connection's protocol as it was and the family empty.
const ConnectionType *connectionTypeByLabel(QStringView label);

// What follows from an engine family once connected.
struct FamilySettings
{
    // Sent through the statement runner right after connecting; empty: nothing is sent.
    QString sessionStatements;
    // The script processor's delimiter rule; nullopt leaves it as it was.
    std::optional<ScriptDelimiterType> delimiterType;
};
FamilySettings familySettings(QStringView family);

// The database a saved row with a blank "banco" connects to: the server's own catalogue
// database for MariaDB/MySQL, the template database for PostgreSQL, otherwise blank.
QString defaultDatabaseFor(QStringView label);

// The picture of the status list (IconesStatus) for a saved row's label: 0 to 3 by the first
// of "MySQL", "Postgre", "Firebird", "SQLite" that the label contains (case-sensitive), plus
// 6 for a row that is not the current connection; -1 when the label contains none of them.
int connectionPictureIndex(QStringView label, bool current);

// The status list's picture of the server for an engine family (0 to 3); -1 for another
// family.
int serverPictureIndex(QStringView family);
