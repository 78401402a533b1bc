/*
 * Decides once per test case which secret store may be reached and saves the environment that
 * results. switchOff() then hides the store for one test, and restore() brings the saved values
 * back.
 */
#include "SecretStoreSwitch.h"

#include "ProgramFixture.h"

#include <QFile>

void SecretStoreSwitch::setUp()
{
    // Unless VEXA_TEST_SECRET_SERVICE is set, both variables are removed before they are saved.
    // available() is then false and restore() keeps them unset.
    if (!qEnvironmentVariableIsSet("VEXA_TEST_SECRET_SERVICE"))
        ProgramFixture::withoutSecretStore();
    m_bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    m_runtime = qgetenv("XDG_RUNTIME_DIR");
}

void SecretStoreSwitch::switchOff(const QString &runtimeFolder)
{
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeFolder));
}

void SecretStoreSwitch::restore()
{
    for (const auto &[name, value] :
        { std::pair { "DBUS_SESSION_BUS_ADDRESS", m_bus }, { "XDG_RUNTIME_DIR", m_runtime } }) {
        // An empty saved value unsets the variable again instead of setting it to empty.
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
}
