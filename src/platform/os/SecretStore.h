#pragma once

#include <QString>

// Saved passwords live in the desktop's secret store (Secret Service via QtKeychain), one entry
// per saved connection: service secretStoreService, key = the connection's name. Writing them
// belongs to the connection manager and uses the same naming.
inline constexpr char secretStoreService[] = "Vexa Admin";

// The password saved for a connection, from the desktop's secret store (Secret Service via
// QtKeychain); empty when none is stored or no secret service runs.
QString savedPassword(const QString &connectionName);
