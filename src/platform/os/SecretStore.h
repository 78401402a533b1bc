#pragma once

#include <QString>

#include <chrono>

// Saved passwords live in the desktop's secret store (Secret Service via QtKeychain), one
// entry per saved connection, told apart by the connection's name and type: the type goes
// into the entry's service ("Vexa Admin (<type>)"), the name is its key, so no two
// connections can share an entry unless both their name and their type are equal.
//
// Every function here never raises and waits a few seconds at most: a secret store that is
// missing, locked or hanging must not hold up a connect or a save. A connection without a
// name has no entry. On the main thread the calls wait as a wait for the server does
// (holdInputWhile): the windows repaint, input that would start an action is refused.

// How long each call waits for the secret store before it gives up; a few seconds unless set.
// A test of a store that never answers sets it short: that the wait ends is what it checks.
void setSecretStoreTimeLimit(std::chrono::milliseconds limit);

// The entry's service for a connection type (the key is the connection's name).
QString secretStoreService(const QString &connectionType);

// The password saved for a connection; empty when none is stored or no secret store answers.
QString savedPassword(const QString &connectionName, const QString &connectionType);

// Stores the password for a connection, replacing what was there. False when no secret store
// took it (none runs, it refused or did not answer in time): the caller keeps the password
// elsewhere then.
bool storePassword(
    const QString &connectionName, const QString &connectionType, const QString &password);

// Removes a connection's password. True when the secret store answered that it is gone
// (also when there was none); false when no secret store answered.
bool forgetPassword(const QString &connectionName, const QString &connectionType);
