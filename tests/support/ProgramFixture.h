#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <initializer_list>
#include <memory>

class QTemporaryDir;
class TfrmInicial;

namespace DialogSeamTesting {
class Scope;
}

// The program as a user's run finds it: a home folder of its own, a program folder holding
// copies of the resources the build generates, and every box answered through the dialog
// seam. Set up in init() and torn down in cleanup(), so each test starts from scratch (the
// rows of a test that only read the window may share one start: keepForNextRow()).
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

    // Rows that only read the window may share one start of the program. In cleanup():
    // keepForNextRow() keeps the row's program (home folder, data module, window) when the row
    // passed and its test function is one of these; then the test leaves it standing. In
    // init(): resumeKeptProgram() says whether a program kept by an earlier row of the same
    // test function serves this row, with the dialog seam's record and answers cleared.
    bool keepForNextRow(std::initializer_list<const char *> sharingFunctions);
    bool resumeKeptProgram();

    QString homeFolder() const;
    QString programFile(const QString &name) const;
    QString settingsFolder() const;
    QString settingsFile() const;

    // Puts the settings file in place as an earlier run would have left it: a private copy
    // of the template.
    void prepareSettingsFile();
    void saveConnection(const SavedConnection &row);
    // The rows of the settings file's "hosts" table, in the order `order` (an ORDER BY list).
    QList<SavedConnection> savedConnections(
        const QString &order = QStringLiteral("nome, tipo")) const;
    // The row "test server": a MySQL connection to the test server with this password and
    // database, and no charset, collation or status.
    static SavedConnection testServerConnection(const QString &password, const QString &database);

    // Leaves the desktop's secret store out of reach for the rest of the test run, so no test
    // reads or writes the keyring of the desktop it happens to run in.
    static void withoutSecretStore();
    // Does the splash window's work: creates the data module and hands it the pictures. The
    // splash's one-second timer only keeps the picture in sight, so it is left out here; the
    // start-up tests run it once as a user meets it.
    static void runSplash();
    // Starts the program as main() does: the splash's work, then the main window as the
    // global frmInicial, shown.
    static void startProgram(std::unique_ptr<TfrmInicial> &window);
    // Closes what a run that connected may have left open (the editor windows, the main
    // window) and puts the connection's globals back as a fresh start has them.
    static void closeProgram(std::unique_ptr<TfrmInicial> &window);
    // Connects the way a user does: the first saved connection's name, clicked then double
    // clicked.
    static void doubleClickSavedConnection(TfrmInicial &window);
    // A settings file holding only the test server's connection to this database, the
    // program started, and that connection double clicked.
    void startConnectedToTestServer(std::unique_ptr<TfrmInicial> &window, const QString &database);

private:
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<QTemporaryDir> m_program;
    std::unique_ptr<DialogSeamTesting::Scope> m_dialogs;
    QByteArray m_savedHome;
    bool m_homeReplaced = false; // a skipped init() never set up, and must not clear HOME
    QByteArray m_keptFor; // the test function whose rows share the program standing now
};
