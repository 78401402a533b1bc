/*
 * Builds a throwaway installation for each test. It sets a fresh HOME and a program folder with
 * copies of the build's databases, language files and report templates, and points
 * setProgramFolder at that folder. It also holds a dialog seam scope while the test runs. setUp()
 * must come before the folder accessors, which dereference the temporary folders, and tearDown()
 * takes things down in about the reverse order. The static helpers replay the program's start on
 * the globals dm and frmInicial, and the settings helpers read and write the hosts table of the
 * copied settings database.
 */
#include "ProgramFixture.h"
#include "FixtureStep.h"

#include "TestServer.h"

#include "core/EditorWindows.h"
#include "core/uDados.h"
#include "app/uPrincipal.h"
#include "app/uSplashScreen.h"

#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/SqlText.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Dialogs.h"
#include "support/HeldSession.h"

#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

namespace {

// Copies the files of one folder of the build into the same folder of the program folder.
void copyFolder(
    const QDir &from, const QDir &program, const QString &folder, const QStringList &patterns = {})
{
    // A failed QVERIFY returns only from this helper, so setUp() carries on, though the test is
    // already marked failed. An empty patterns list takes every file of the folder.
    QVERIFY(program.mkdir(folder));
    const QDir source(from.filePath(folder));
    for (const QString &name : source.entryList(patterns, QDir::Files))
        QVERIFY(QFile::copy(source.filePath(name), program.filePath(folder + u'/' + name)));
}

} // namespace

ProgramFixture::ProgramFixture() = default;
ProgramFixture::~ProgramFixture() = default;

void ProgramFixture::setUp(LanguageFiles languages)
{
    // A program kept for sharing rows holds HOME still; it is torn down first.
    QVERIFY(!m_homeReplaced);
    // HOME is saved before it is replaced. m_homeReplaced is set only after both folders proved
    // valid, so a setUp() that stopped at the check leaves HOME alone and tearDown() does not
    // overwrite it.
    m_savedHome = qgetenv("HOME");
    m_home = std::make_unique<QTemporaryDir>();
    m_program = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid() && m_program->isValid());
    m_homeReplaced = true;
    qputenv("HOME", QFile::encodeName(m_home->path()));

    const QDir built(QCoreApplication::applicationDirPath());
    const QDir program(m_program->path());
    for (const QString &name : { u"vexaadmin.db"_qs, u"master.db"_qs })
        QVERIFY(QFile::copy(built.filePath(name), program.filePath(name)));
    // With None the folder exists but holds no files.
    if (languages == LanguageFiles::Copied)
        copyFolder(built, program, u"linguagens"_qs, { u"*.dat"_qs });
    else
        QVERIFY(program.mkdir(u"linguagens"_qs));
    if (built.exists(u"relatorios"_qs))
        copyFolder(built, program, u"relatorios"_qs);
    setProgramFolder(m_program->path());
    m_dialogs = std::make_unique<DialogSeamTesting::Scope>();
}

void ProgramFixture::tearDown()
{
    // The kept marker is cleared first, so a later init() cannot resume a program that is gone.
    // The data module is freed before the seam, and before the program folder is unset and
    // removed.
    m_keptFor.clear();
    dm.reset();
    m_dialogs.reset();
    setProgramFolder(QString());
    if (m_homeReplaced)
        qputenv("HOME", m_savedHome);
    m_homeReplaced = false;
    m_program.reset();
    m_home.reset();
}

bool ProgramFixture::keepForNextRow(std::initializer_list<const char *> sharingFunctions)
{
    // A row is kept only when its test function is in the list and the row has not failed.
    // Otherwise m_keptFor is cleared and the result is false.
    const QByteArray function = QTest::currentTestFunction();
    const bool sharing = std::any_of(sharingFunctions.begin(), sharingFunctions.end(),
        [&](const char *name) { return function == name; });
    m_keptFor = sharing && !QTest::currentTestFailed() ? function : QByteArray();
    return !m_keptFor.isEmpty();
}

bool ProgramFixture::resumeKeptProgram()
{
    // A kept program serves only rows of the function that kept it. The seam is reset so the
    // previous row's answers and records do not carry over.
    if (m_keptFor.isEmpty() || m_keptFor != QTest::currentTestFunction())
        return false;
    DialogSeamTesting::reset();
    return true;
}

QString ProgramFixture::homeFolder() const
{
    return m_home->path();
}

QString ProgramFixture::programFile(const QString &name) const
{
    return m_program->filePath(name);
}

QString ProgramFixture::settingsFolder() const
{
    return m_home->filePath(u".vexaadmin"_qs);
}

QString ProgramFixture::settingsFile() const
{
    return settingsFolder() + u"/vexaamdb.db"_qs;
}

void ProgramFixture::prepareSettingsFile()
{
    // mkdir fails when the folder already exists, so this expects a fresh home. The copy is
    // limited to owner read and write.
    QVERIFY(QDir().mkdir(settingsFolder()));
    QVERIFY(QFile::copy(programFile(u"vexaadmin.db"_qs), settingsFile()));
    QVERIFY(QFile::setPermissions(settingsFile(), QFile::ReadOwner | QFile::WriteOwner));
}

void ProgramFixture::saveConnection(const SavedConnection &row)
{
    // Each call opens its own SQLite session on the settings file, and every value is quoted as an
    // SQLite literal. The first arg() fills the nine lowest placeholders. The second fills %10,
    // the only one left.
    Connection settings;
    settings.setProtocol(u"sqlite-3"_qs);
    settings.setDatabase(settingsFile());
    heldSession(settings).connect();
    auto literal = [](const QString &text) { return quoteLiteral(text, u"sqlite"_qs); };
    heldSession(settings).executeDirect(
        QStringLiteral("insert into hosts (nome, tipo, host, porta, login, senha, charset, "
                       "collation, banco, status) values (%1, %2, %3, %4, %5, %6, %7, %8, %9, %10)")
            .arg(literal(row.nome), literal(row.tipo), literal(row.host), literal(row.porta),
                literal(row.login), literal(row.senha), literal(row.charset),
                literal(row.collation), literal(row.banco))
            .arg(literal(row.status)));
}

QList<ProgramFixture::SavedConnection> ProgramFixture::savedConnections(const QString &order) const
{
    Connection settings;
    settings.setProtocol(u"sqlite-3"_qs);
    settings.setDatabase(settingsFile());
    heldSession(settings).connect();
    QList<SavedConnection> rows;
    for (const Row &row :
        heldSession(settings)
            .query(u"select nome, tipo, host, porta, login, senha, charset, collation, banco, "
                   "status from hosts order by "_qs
                + order)
            .rows) {
        // Columns come back as text in SavedConnection's field order, so index i maps to the i-th
        // field.
        auto text = [&](int i) { return row.at(i).toString(); };
        rows.append({ text(0), text(1), text(2), text(3), text(4), text(5), text(6), text(7),
            text(8), text(9) });
    }
    return rows;
}

ProgramFixture::SavedConnection ProgramFixture::testServerConnection(
    const QString &password, const QString &database)
{
    return { u"test server"_qs, u"MySQL 5.x / MariaDB 5.x"_qs, TestServer::host(),
        QString::number(TestServer::port()), TestServer::user(), password, QString(), QString(),
        database, QString() };
}

void ProgramFixture::withoutSecretStore()
{
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qunsetenv("XDG_RUNTIME_DIR");
}

void ProgramFixture::runSplash()
{
    // The program's title, as the program sets it before its splash window.
    setStartupTitle();
    // Timer1Timer() is called directly instead of waiting for the timer. Afterwards the data
    // module must exist and the splash must have accepted.
    TfSplashScreen splash;
    splash.Timer1Timer();
    QVERIFY(dm != nullptr);
    QCOMPARE(splash.result(), int(QDialog::Accepted));
}

void ProgramFixture::startProgram(std::unique_ptr<TfrmInicial> &window)
{
    FIXTURE_STEP(runSplash());
    window = std::make_unique<TfrmInicial>();
    // The global frmInicial points at the caller's window, and the caller's unique_ptr decides how
    // long it lives.
    frmInicial = window.get();
    QVERIFY(!window->endRequested());
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
}

void ProgramFixture::closeProgram(std::unique_ptr<TfrmInicial> &window)
{
    // The editor windows go through their guarded pointers before the main window. Deleting a
    // pointer that is already null does nothing. The connection globals are cleared so the next
    // start finds no connection.
    delete fScriptSQL.data();
    delete fCriarMultiTabelas.data();
    window.reset();
    Conectado = false;
    TipoBanco.clear();
    TipoConexao.clear();
}

void ProgramFixture::doubleClickSavedConnection(TfrmInicial &window)
{
    auto *grid = window.findChild<DataGrid *>(u"GridConexoes"_qs);
    QVERIFY(grid);
    // Targets the centre of the "nome" cell of row 0. It clicks once to select that row, then
    // double clicks it.
    const QModelIndex first = grid->model()->index(0, grid->dataset()->fieldIndex(u"nome"));
    const QPoint at = grid->visualRect(first).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
}

void ProgramFixture::startConnectedToTestServer(
    std::unique_ptr<TfrmInicial> &window, const QString &database)
{
    // The connection is saved before the program starts, so it is already in the settings file
    // when the main window opens.
    FIXTURE_STEP(prepareSettingsFile());
    saveConnection(testServerConnection(TestServer::password(), database));
    FIXTURE_STEP(startProgram(window));
    FIXTURE_STEP(doubleClickSavedConnection(*window));
}
