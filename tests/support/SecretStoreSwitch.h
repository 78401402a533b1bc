#pragma once

#include <QByteArray>
#include <QString>

// The secret store the saved passwords of a test go to: the throwaway one that
// scripts/with-secret-service starts (the test command runs the secret-store tests under it),
// or, for the cases that need it, none at all. Never the keyring of the desktop the tests
// happen to run in.
class SecretStoreSwitch
{
public:
    // In initTestCase(): outside the throwaway store no store is reachable at all; what the
    // environment then holds is what restore() gives back.
    void setUp();
    // Whether the throwaway store is there.
    bool available() const { return !m_bus.isEmpty(); }
    // No store answers until restore(): no session bus, a runtime folder of the test's own.
    void switchOff(const QString &runtimeFolder);
    // In cleanup().
    void restore();

private:
    QByteArray m_bus;
    QByteArray m_runtime;
};
