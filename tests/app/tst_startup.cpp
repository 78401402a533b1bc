/*
 * Runs the program's start-up under Qt Test and checks what it leaves behind: settings and picture
 * files, file modes, dialog boxes, menu checks, regional formats and shared global objects. init
 * gives each test a fresh fixture and blanks the template's saved language. A test may then change
 * the SQLite files through execute before calling runStartup. runStartup drives the splash window
 * until dm is set, then builds the main window. Dialog boxes are answered from buttons queued
 * beforehand and read back afterwards through DialogSeamTesting.
 */
#include "core/LanguageTexts.h"
#include "core/uDados.h"
#include "app/uPrincipal.h"
#include "app/uSplashScreen.h"
#include "connections/uConectar.h"
#include "support/FixtureStep.h"
#include "support/PlatformTitle.h"
#include "support/ProgramFixture.h"

#include "platform/FormatSettings.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/ui/Dialogs.h"
#include "support/HeldSession.h"

#include <QAction>
#include <QLabel>
#include <QtTest>

// Start-up as the program runs it: the splash window creates the data module and hands it
// the pictures, then the main window puts the settings in force. Each test runs in its own
// home folder, with a program folder holding copies of the resources the build generates.
class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void firstRunCreatesPrivateSettingsFromTemplate_data();
    void firstRunCreatesPrivateSettingsFromTemplate();
    void laterRunKeepsSettingsFile();
    void splashHandsOverPictures_data();
    void splashHandsOverPictures();
    void missingLanguageFileIsFatal();
    void missingTemplateLeavesNoSettingsFile();
    void unusableHomeFolderShowsBothBoxes();
    void nonIntegerCurrencyFormatDoesNotEndStartup();
    void savedConnectionsShowOnlyMySqlTypes();
    void destructionFreesSharedObjects();
    void languageChosenAfterFirstShowIsSaved();

private:
    // Timed: the splash window shown until its own timer has done the work, as a user meets
    // it; otherwise its work done at once.
    enum class Splash { Immediate, Timed };
    // Always checks the splash window's title, its accepted result and its 560 by 400 picture
    // before building the main window into m_window.
    void runStartup(Splash timing = Splash::Immediate);
    QString settingsFolder() const { return m_program.settingsFolder(); }
    QString settingsFile() const { return m_program.settingsFile(); }
    QString programFile(const QString &name) const { return m_program.programFile(name); }
    // Each opens its own sqlite-3 connection to the given file for the call. execute and valueIn
    // ask the connection not to create the file; pictureIn does not set that property.
    static void execute(const QString &file, const QString &sql);
    static QString valueIn(const QString &file, const QString &sql);
    static QImage pictureIn(const QString &file, const QString &name);

    ProgramFixture m_program;
    // Reset in cleanup before the fixture is torn down. destructionFreesSharedObjects resets it
    // early to see what the main window's destruction clears.
    std::unique_ptr<TfrmInicial> m_window;
};

namespace {

// Keeps only the nine owner, group and other read/write/execute bits and drops the separate user
// bits, so results compare with plain modes such as owner read-write.
QFile::Permissions modeBits(const QString &path)
{
    const QFile::Permissions all = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
        | QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
        | QFile::WriteOther | QFile::ExeOther;
    return QFileInfo(path).permissions() & all;
}

// Compared word for word with the one box missingLanguageFileIsFatal expects.
const QString fatalText = QStringLiteral(
    "Language file missing, corrupt or renamed. Reinstalling the application may solve the "
    "problems. The application will close.");

} // namespace

void TestStartup::init()
{
    m_program.setUp();
    // The template in the build says "ingles" already; empty here, so the first run's write
    // shows.
    QVERIFY(QFile::setPermissions(programFile(QStringLiteral("vexaadmin.db")),
        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    execute(programFile(QStringLiteral("vexaadmin.db")),
        QStringLiteral("update configs set atual = '' where nome = 'idioma_atual'"));
    // Resets the shared regional formats, so values put in force by one test's start-up do not
    // carry into the next.
    formatSettings() = FormatSettings();
}

void TestStartup::cleanup()
{
    // The window goes first, while the fixture's files and folders still exist.
    m_window.reset();
    m_program.tearDown();
}

void TestStartup::runStartup(Splash timing)
{
    setStartupTitle();
    {
        // Scoped so the splash window is destroyed before the main window is constructed at the
        // end.
        TfSplashScreen splash;
        QCOMPARE(splash.windowTitle(), QStringLiteral("Vexa Admin for MariaDB [Linux]"));
        QCOMPARE(platformTitle(splash), splash.windowTitle());
        if (timing == Splash::Timed) {
            splash.show();
            // The opening picture stays in sight until the timer fires.
            QVERIFY(dm == nullptr);
            // dm being null just after show proves the work waits for the timer. The wait allows
            // up to ten seconds, after which the window must also hide itself.
            QTRY_VERIFY_WITH_TIMEOUT(dm != nullptr, 10000);
            QTRY_VERIFY(!splash.isVisible());
        } else {
            // Calls the timer slot directly, so the work runs at once without showing the window
            // or waiting.
            splash.Timer1Timer();
            QVERIFY(dm != nullptr);
        }
        // Both paths must end with the splash dialog accepted.
        QCOMPARE(splash.result(), int(QDialog::Accepted));
        QCOMPARE(splash.Image1->pixmap().toImage().size(), QSize(560, 400));
    }
    m_window = std::make_unique<TfrmInicial>();
}

void TestStartup::execute(const QString &file, const QString &sql)
{
    Connection connection;
    connection.setProtocol(QStringLiteral("sqlite-3"));
    connection.setDatabase(file);
    connection.setProperties({ QStringLiteral("create=false") });
    heldSession(connection).connect();
    heldSession(connection).executeDirect(sql);
}

QString TestStartup::valueIn(const QString &file, const QString &sql)
{
    Connection connection;
    connection.setProtocol(QStringLiteral("sqlite-3"));
    connection.setDatabase(file);
    connection.setProperties({ QStringLiteral("create=false") });
    heldSession(connection).connect();
    const ResultSet result = heldSession(connection).query(sql);
    // Returns the first column of the first row, or a null QString when no row matched, so an
    // absent setting compares unequal to any expected text.
    return result.rows.isEmpty() ? QString() : result.rows.first().first().toString();
}

QImage TestStartup::pictureIn(const QString &file, const QString &name)
{
    Connection connection;
    connection.setProtocol(QStringLiteral("sqlite-3"));
    connection.setDatabase(file);
    heldSession(connection).connect();
    const ResultSet result
        = heldSession(connection)
              .query(QStringLiteral("select imagem from imagens where nome = '%1'").arg(name));
    // With no row the null image is still converted, so the result equals no decoded picture.
    // Converting every image to one format lets comparisons ignore the format each picture was
    // decoded into.
    QImage image;
    if (!result.rows.isEmpty())
        image.loadFromData(result.rows.first().first().toByteArray());
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void TestStartup::firstRunCreatesPrivateSettingsFromTemplate_data()
{
    // folderMode is the mode the settings folder must have after start-up: owner-only when
    // start-up makes it, or the mode the test set beforehand.
    QTest::addColumn<bool>("folderExists");
    QTest::addColumn<int>("folderMode");

    const int privateMode = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    QTest::newRow("neither folder nor file") << false << privateMode;
    // A folder that is there already keeps its mode.
    QTest::newRow("folder without file")
        << true << int(privateMode | QFile::ReadGroup | QFile::ExeGroup);
}

void TestStartup::firstRunCreatesPrivateSettingsFromTemplate()
{
    QFETCH(bool, folderExists);
    QFETCH(int, folderMode);

    // Pre-creates the folder with the row's mode, so start-up finds it in place.
    if (folderExists) {
        QVERIFY(QDir().mkdir(settingsFolder()));
        QVERIFY(QFile::setPermissions(settingsFolder(), QFile::Permissions(folderMode)));
    }
    runStartup();

    // No box was shown and no end was requested: a first run is not treated as an error.
    QVERIFY(DialogSeamTesting::shown().isEmpty());
    QVERIFY(!m_window->endRequested());
    // The user folder is the fixture's home folder with a trailing slash.
    QCOMPARE(PastaUsuario, m_program.homeFolder() + QLatin1Char('/'));
    QVERIFY(QFileInfo(settingsFolder()).isDir());
    QCOMPARE(int(modeBits(settingsFolder())), folderMode);
    // init left the template readable by group and others, yet the copy must carry owner
    // read-write alone.
    QCOMPARE(modeBits(settingsFile()), QFile::ReadOwner | QFile::WriteOwner);
    // Reads ingles although init blanked it in the template, so start-up wrote the language
    // itself.
    QCOMPARE(valueIn(settingsFile(),
                 QStringLiteral("select atual from configs where "
                                "nome = 'idioma_atual'")),
        QStringLiteral("ingles"));

    // The saved language is in force and its menu item carries the check alone.
    QVERIFY(m_window->mIngles->isChecked());
    QVERIFY(!m_window->mPortugues->isChecked());
    QCOMPARE(textOf("atencao"), QStringLiteral("Warning"));
    // The desktop shows the title once, as it stands.
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Vexa Admin for MariaDB [Linux]"));
    QCOMPARE(platformTitle(*m_window), m_window->windowTitle());
    QVERIFY(!m_window->windowIcon().isNull());
    // So does every other window's: the desktop adds nothing to it.
    TfConectar manager;
    QCOMPARE(platformTitle(manager), QStringLiteral("Connection manager"));
    // Tag starts at 0; languageChosenAfterFirstShowIsSaved sets it to 1 to act as after the first
    // show.
    QVERIFY(m_window->PageControl1->tabBar()->isHidden());
    QCOMPARE(m_window->Tag, 0);
}

void TestStartup::laterRunKeepsSettingsFile()
{
    // Puts a settings file in place before start-up, so this is not a first run. The three updates
    // give it values that can only come from this file.
    FIXTURE_STEP(m_program.prepareSettingsFile());
    execute(settingsFile(),
        QStringLiteral("update configs set atual = 'portugues' where nome "
                       "= 'idioma_atual'"));
    execute(settingsFile(),
        QStringLiteral("update configs set atual = 'R$' where nome = "
                       "'simbolo_moeda'"));
    execute(settingsFile(),
        QStringLiteral("update configs set atual = 'dd.mm.yyyy' where nome "
                       "= 'data_abr'"));

    // Timed here, so the real timer path runs against an existing settings file.
    runStartup(Splash::Timed);

    QVERIFY(DialogSeamTesting::shown().isEmpty());
    QVERIFY(!m_window->endRequested());
    // Not copied again: the values written before survive, the language is not reset.
    QCOMPARE(valueIn(settingsFile(),
                 QStringLiteral("select atual from configs where "
                                "nome = 'idioma_atual'")),
        QStringLiteral("portugues"));
    QVERIFY(m_window->mPortugues->isChecked());
    QVERIFY(!m_window->mIngles->isChecked());
    // The currency symbol and short date format read from the file are in force.
    QCOMPARE(formatSettings().currencyString(), QStringLiteral("R$"));
    QCOMPARE(formatSettings().shortDateFormat(), QStringLiteral("dd.mm.yyyy"));
}

void TestStartup::splashHandsOverPictures_data()
{
    QTest::addColumn<QString>("removedRow"); // "*": no picture database at all
    QTest::addColumn<QString>("unreadableRow"); // its picture bytes replaced by others
    QTest::addColumn<QList<bool>>("replaced"); // opening, banner, logo, start page

    // A true in replaced means the picture shown equals the one read from master.db before the
    // test altered it.
    QTest::newRow("all pictures") << ""
                                  << "" << QList<bool> { true, true, true, true };
    QTest::newRow("no picture database") << "*"
                                         << "" << QList<bool> { false, false, false, false };
    // Pictures after a missing one keep their design pictures too.
    QTest::newRow("banner missing") << "BMYWIN"
                                    << "" << QList<bool> { true, false, false, false };
    // EMY is last in order, so only the start page keeps its design picture.
    QTest::newRow("start page picture missing") << "EMY"
                                                << "" << QList<bool> { true, true, true, false };
    // The opening picture and the banner are kept as read for the windows that show them
    // later: one that cannot be decoded still counts as failing here.
    QTest::newRow("opening picture unreadable")
        << ""
        << "AMYWIN" << QList<bool> { false, false, false, false };
    // An unreadable banner fails like a missing one: the opening picture is still replaced, and
    // nothing from the banner on is.
    QTest::newRow("banner unreadable") << ""
                                       << "BMYWIN" << QList<bool> { true, false, false, false };
}

void TestStartup::splashHandsOverPictures()
{
    QFETCH(QString, removedRow);
    QFETCH(QString, unreadableRow);
    QFETCH(QList<bool>, replaced);

    // Pictures are read from master.db before it is altered, giving the reference each shown
    // picture is compared with.
    const QString master = programFile(QStringLiteral("master.db"));
    const QString names[] = { QStringLiteral("AMYWIN"), QStringLiteral("BMYWIN"),
        QStringLiteral("CMYWIN"), QStringLiteral("EMY") };
    QList<QImage> pictures;
    for (const QString &name : names)
        pictures << pictureIn(master, name);
    // "*" deletes the whole file, any other name deletes that row, and an empty name leaves the
    // file as it is.
    if (removedRow == QLatin1String("*"))
        QVERIFY(QFile::remove(master));
    else if (!removedRow.isEmpty())
        execute(master, QStringLiteral("delete from imagens where nome = '%1'").arg(removedRow));
    if (!unreadableRow.isEmpty())
        execute(master,
            QStringLiteral("update imagens set imagem = x'ffd8ffe000104a464946' where nome = '%1'")
                .arg(unreadableRow));

    runStartup();

    QVERIFY(DialogSeamTesting::shown().isEmpty());
    QVERIFY(!m_window->endRequested());
    // A missing picture database is not created empty beside the program.
    QCOMPARE(QFile::exists(master), removedRow != QLatin1String("*"));
    // Same order as names and replaced: opening, banner, logo, start page.
    const PictureList *lists[] = { &dm->imgAbertura, &dm->imgVbanner, &dm->imgLogo, &dm->imgFundo };
    for (int i = 0; i < 4; ++i) {
        const QImage shown
            = lists[i]->picture(0).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // Equality with the database picture must match the row's expectation; the failure message
        // names the picture.
        QVERIFY2((shown == pictures.at(i)) == replaced.at(i), qPrintable(names[i]));
        // Each list's size must equal the size of its first picture, whichever picture it holds.
        QCOMPARE(shown.size(), lists[i]->size());
    }
    // The main window's Image7 must show the database logo exactly when the logo list received it.
    const QImage logo
        = m_window->Image7->pixmap().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(logo == pictures.at(2), bool(replaced.at(2)));
}

void TestStartup::missingLanguageFileIsFatal()
{
    QVERIFY(QFile::remove(programFile(QStringLiteral("linguagens/ingles.dat"))));
    // A settings file whose saved language names none, so the only box is the fatal one.
    FIXTURE_STEP(m_program.prepareSettingsFile());
    // One OK is queued for the one box expected.
    DialogSeamTesting::queueButton(QMessageBox::Ok);

    runStartup();

    const auto shown = DialogSeamTesting::shown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().caption, QStringLiteral("Fatal error"));
    QCOMPARE(shown.first().text, fatalText);
    QCOMPARE(shown.first().icon, QMessageBox::Critical);
    QVERIFY(m_window->endRequested());
    // Traducoes exists after the failure but holds no text.
    QVERIFY(Traducoes && Traducoes->isEmpty());
}

void TestStartup::missingTemplateLeavesNoSettingsFile()
{
    // Without the template there is nothing to copy, so a warning is shown and no settings file
    // may be left.
    QVERIFY(QFile::remove(programFile(QStringLiteral("vexaadmin.db"))));
    DialogSeamTesting::queueButton(QMessageBox::Ok);

    runStartup();

    const auto shown = DialogSeamTesting::shown();
    QCOMPARE(shown.size(), 1);
    // The box text and caption are looked up through textOf, the same source the program uses.
    QCOMPARE(shown.first().text, textOf("erro_criar_arq_conf"));
    QCOMPARE(shown.first().caption, textOf("atencao"));
    QCOMPARE(shown.first().icon, QMessageBox::Warning);
    QVERIFY(m_window->endRequested());
    // Nothing half-made stays behind for the next start to trip over.
    QVERIFY(!QFile::exists(settingsFile()));
}

void TestStartup::unusableHomeFolderShowsBothBoxes()
{
    // A home "folder" that is a file: the settings folder cannot be created in it.
    const QString file = m_program.homeFolder() + QStringLiteral("/not-a-folder");
    QFile blocker(file);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // HOME is pointed at the plain file, so both the settings folder and then the settings file
    // fail. One OK is queued for each box.
    qputenv("HOME", QFile::encodeName(file));
    DialogSeamTesting::queueButton(QMessageBox::Ok);
    DialogSeamTesting::queueButton(QMessageBox::Ok);

    runStartup();

    const auto shown = DialogSeamTesting::shown();
    QCOMPARE(shown.size(), 2);
    // The folder box comes first, then the file box.
    QCOMPARE(shown.at(0).text, textOf("erro_criar_dir_conf"));
    QCOMPARE(shown.at(0).icon, QMessageBox::Warning);
    QCOMPARE(shown.at(1).text, textOf("erro_criar_arq_conf"));
    QVERIFY(m_window->endRequested());
}

void TestStartup::nonIntegerCurrencyFormatDoesNotEndStartup()
{
    FIXTURE_STEP(m_program.prepareSettingsFile());
    // 'x' cannot be read as an integer currency format. hora_abr gets a valid value so the test
    // can see it in force despite the bad one.
    execute(settingsFile(),
        QStringLiteral("update configs set atual = 'x' where nome = "
                       "'formato_moeda'"));
    execute(settingsFile(),
        QStringLiteral("update configs set atual = 'hh-nn' where nome = "
                       "'hora_abr'"));

    runStartup();

    QVERIFY(DialogSeamTesting::shown().isEmpty());
    QVERIFY(!m_window->endRequested());
    // The bad value falls back to defaultCurrencyFormat instead of stopping start-up.
    QCOMPARE(int(formatSettings().currencyFormat()), defaultCurrencyFormat);
    QCOMPARE(formatSettings().shortTimeFormat(), QStringLiteral("hh-nn"));
    // The steps after the regional formats ran.
    QVERIFY(m_window->mConexoes && m_window->mConexoes->isActive());
}

void TestStartup::savedConnectionsShowOnlyMySqlTypes()
{
    FIXTURE_STEP(m_program.prepareSettingsFile());
    // Of these four rows only the two MySQL types may show, and they must come back as h4 then h1,
    // the reverse of the order inserted.
    execute(settingsFile(),
        QStringLiteral("insert into hosts (nome, tipo, host) values "
                       "('b', 'MySQL 5.x / MariaDB 5.x', 'h1'), "
                       "('a', 'PostgreSQL 9.x', 'h2'), "
                       "('a', 'MySQL 4.1', 'h4'), "
                       "('a', 'Firebird 2.x', 'h5')"));

    runStartup();

    // Checked on dm's table and on the main window's own query alike.
    for (Query *hosts : { dm->tbHosts.get(), m_window->mConexoes.get() }) {
        QVERIFY(hosts->isActive());
        QStringList seen;
        for (hosts->first(); !hosts->eof(); hosts->next())
            seen << hosts->asString(u"host");
        QCOMPARE(seen, (QStringList { QStringLiteral("h4"), QStringLiteral("h1") }));
    }
    // The type column is hidden while the name column stays visible.
    QVERIFY(!dm->tbHosts->fieldByName(u"tipo").visible);
    QVERIFY(dm->tbHosts->fieldByName(u"nome").visible);
}

void TestStartup::destructionFreesSharedObjects()
{
    runStartup();
    // Every shared global object named here is set after start-up.
    QVERIFY(Conexao && ProcessadorScript && qrMetadados && qrAuxiliar && Traducoes);

    // Destroying the main window alone must clear all five.
    m_window.reset();

    QVERIFY(!Conexao && !ProcessadorScript && !qrMetadados && !qrAuxiliar && !Traducoes);
    // The data module and its settings connection outlive the main window.
    QVERIFY(dm && dm->dbVexaAdmin->isConnected());
}

void TestStartup::languageChosenAfterFirstShowIsSaved()
{
    runStartup();
    QVERIFY(DialogSeamTesting::shown().isEmpty());
    // After the first show, a choice is saved and the language's regional formats are
    // offered.
    m_window->Tag = 1;
    // Yes answers the one box, which offers the new language's regional formats.
    DialogSeamTesting::queueButton(QMessageBox::Yes);

    m_window->mAlemao->trigger();

    const auto shown = DialogSeamTesting::shown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().text, textOf("msg_at_conf_reg_idioma_at"));
    QVERIFY(m_window->mAlemao->isChecked());
    QVERIFY(!m_window->mIngles->isChecked());
    QCOMPARE(valueIn(settingsFile(),
                 QStringLiteral("select atual from configs where "
                                "nome = 'idioma_atual'")),
        QStringLiteral("alemao"));
    // The saved decimal separator equals the text loaded under decimalseparator; in force it is a
    // comma.
    QCOMPARE(valueIn(settingsFile(),
                 QStringLiteral("select atual from configs where "
                                "nome = 'simbolo_decimal'")),
        textOf("decimalseparator"));
    QCOMPARE(formatSettings().decimalSeparator(), QChar(u','));
    // The currency symbol in force is the new language's text for currencystring.
    QCOMPARE(formatSettings().currencyString(), textOf("currencystring"));
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
