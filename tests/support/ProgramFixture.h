#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class QTemporaryDir;
class TfrmInicial;

namespace DialogSeamTesting {
class Scope;
}

// The program as a user's run finds it: a home folder of its own, a program folder holding
// copies of the resources the build generates, and every box answered through the dialog
// seam. Set up in init() and torn down in cleanup(), so each test starts from scratch.
class ProgramFixture
{
public:
    enum class LanguageFiles { Copied, None }; // None: an empty "linguagens" folder

    // One saved connection as the settings file's "hosts" table holds it.
    struct SavedConnection
    {
        QString nome, tipo, host, porta, login, senha, charset, collation, banco, status;
    };

    ProgramFixture();
    ~ProgramFixture();
    ProgramFixture(const ProgramFixture &) = delete;
    ProgramFixture &operator=(const ProgramFixture &) = delete;

    void setUp(LanguageFiles languages = LanguageFiles::Copied);
    // Frees the data module, then gives back HOME and the program folder and removes both
    // folders. The main window and every other window must be gone already. Safe after a
    // set-up that never ran.
    void tearDown();

    QString homeFolder() const;
    QString programFile(const QString &name) const;
    QString settingsFolder() const;
    QString settingsFile() const;

    // Puts the settings file in place as an earlier run would have left it: a private copy
    // of the template.
    void prepareSettingsFile();
    void saveConnection(const SavedConnection &row);
    // The row "test server": a MySQL connection to the test server with this password and
    // database, and no charset, collation or status.
    static SavedConnection testServerConnection(const QString &password, const QString &database);

    // Shows the splash window until it has created the data module and closed.
    static void runSplash();
    // Connects the way a user does: the first saved connection's name, clicked then double
    // clicked.
    static void doubleClickSavedConnection(TfrmInicial &window);

private:
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<QTemporaryDir> m_program;
    std::unique_ptr<DialogSeamTesting::Scope> m_dialogs;
    QByteArray m_savedHome;
    bool m_homeReplaced = false; // a skipped init() never set up, and must not clear HOME
};
