/*
 * Tests the main window's language menu. Each test starts from a fresh program fixture and builds
 * the window through start. It then triggers a language action and checks the boxes recorded by
 * the dialog seam, the values read back from the settings database and the captions the window
 * shows. Answers to boxes are queued before the trigger, in the order the boxes are expected to
 * appear. The window's Tag reads 0 on a window that was never shown and 1 after a real show, and
 * several tests set it to 1 by hand. The data-driven tests take one row per entry of languages(),
 * named by its saved name and carrying the object name of its menu action.
 */
#include "core/LanguageTexts.h"
#include "app/MainWindowTexts.h"
#include "core/uDados.h"
#include "app/uPrincipal.h"
#include "connections/ConnectionsPanel.h"

#include "support/FixtureStep.h"
#include "support/ProgramFixture.h"
#include "support/TestServer.h"

#include "platform/FormatSettings.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/ui/Dialogs.h"
#include "support/HeldSession.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

// Switching the language from the main window's language menu: what is saved, what is
// asked, and what the window shows afterwards.
class TestLanguageSwitch : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void beforeFirstShowNothingIsSavedOrAsked();
    void connectedAndNoChangesNothing();
    void everyLanguageLeavesNoVisibleCaptionEmpty_data();
    void everyLanguageLeavesNoVisibleCaptionEmpty();
    void regionalFormatsAreTakenOnYesOnly_data();
    void regionalFormatsAreTakenOnYesOnly();
    void invalidCurrencyNumberIsNotStored_data();
    void invalidCurrencyNumberIsNotStored();
    void missingLanguageFileStillSavesTheChoice();
    void sidePanelShowsItsButtonsWhole_data();
    void sidePanelShowsItsButtonsWhole();

private:
    void start();
    QString programFile(const QString &name) const { return m_program.programFile(name); }
    QString settingsFile() const { return m_program.settingsFile(); }
    QString savedValue(const QString &key) const;
    void editLanguageFile(const QString &fileName, const QString &key, const QString &text);

    ProgramFixture m_program;
    std::unique_ptr<TfrmInicial> m_window;
};

// Runs before each test and each data row, so no test inherits the previous one's regional formats
// or connected flag.
void TestLanguageSwitch::init()
{
    m_program.setUp();
    formatSettings() = FormatSettings();
    Conectado = false;
}

void TestLanguageSwitch::cleanup()
{
    // The window is destroyed before the fixture is torn down, so it is not alive during the
    // teardown.
    m_window.reset();
    m_program.tearDown();
    Conectado = false;
}

void TestLanguageSwitch::start()
{
    // The splash run must succeed before the window is built; afterwards the window must not have
    // asked to end, and no box may appear while it is built.
    FIXTURE_STEP(ProgramFixture::runSplash());
    m_window = std::make_unique<TfrmInicial>();
    QVERIFY(!m_window->endRequested());
    QVERIFY(DialogSeamTesting::shown().isEmpty());
}

QString TestLanguageSwitch::savedValue(const QString &key) const
{
    // Opens the settings file as an SQLite database and reads the column atual of the configs row
    // whose nome is key. It returns an empty string when no row matches. The key is pasted into
    // the SQL text, so only plain names without quotes are passed.
    Connection connection;
    connection.setProtocol(QStringLiteral("sqlite-3"));
    connection.setDatabase(settingsFile());
    heldSession(connection).connect();
    const ResultSet result
        = heldSession(connection)
              .query(QStringLiteral("select atual from configs where nome = '%1'").arg(key));
    return result.rows.isEmpty() ? QString() : result.rows.first().first().toString();
}

void TestLanguageSwitch::editLanguageFile(
    const QString &fileName, const QString &key, const QString &text)
{
    // Reads the whole language file, adds key=text as a new first line and writes the file back
    // truncated. The old line for the key stays below it. For example, currencyformat with two
    // puts currencyformat=two on line one. A failing QVERIFY here only leaves this helper, and the
    // calling test carries on.
    QFile file(programFile(u"linguagens/"_qs + fileName));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    file.close();
    // The first line of a key wins: put the new one in front.
    lines.prepend(key + u'=' + text);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(lines.join(u'\n').toUtf8());
}

void TestLanguageSwitch::beforeFirstShowNothingIsSavedOrAsked()
{
    start();
    // A window that was only built, never shown, still has Tag 0.
    QCOMPARE(m_window->Tag, 0);
    QCOMPARE(savedValue(u"idioma_atual"_qs), u"ingles"_qs);
    const QString decimal = savedValue(u"simbolo_decimal"_qs);

    // On an unshown window the switch asks nothing and saves nothing, yet the menu check and the
    // loaded texts follow the new language.
    m_window->mAlemao->trigger();

    QVERIFY(DialogSeamTesting::shown().isEmpty());
    QCOMPARE(savedValue(u"idioma_atual"_qs), u"ingles"_qs);
    QCOMPARE(savedValue(u"simbolo_decimal"_qs), decimal);
    QVERIFY(m_window->mAlemao->isChecked());
    QCOMPARE(m_window->MenuItem1->title(), textOf("arquivo"));
    QCOMPARE(textOf("arquivo"), u"Datei"_qs);
}

void TestLanguageSwitch::connectedAndNoChangesNothing()
{
    // Skips the test when no test server is available.
    REQUIRE_TEST_SERVER();
    start();
    // Sets Tag to 1 so the window behaves as if it had been shown, without showing it.
    m_window->Tag = 1;
    TestServer::configure(*Conexao);
    heldSession(*Conexao).connect();
    Conectado = true;
    const QString caption = m_window->MenuItem1->title();
    // The No answers the confirmation that a connected switch asks first. After it, the
    // connection, the captions, the checked item and the saved language must all stay as they
    // were.
    DialogSeamTesting::queueButton(QMessageBox::No);

    m_window->mRusso->trigger();

    const auto shown = DialogSeamTesting::shown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().text, textOf("desc_para_alt_idioma"));
    QCOMPARE(shown.first().caption, textOf("confirmacao"));
    QVERIFY(Conexao->isConnected());
    QVERIFY(Conectado);
    QCOMPARE(m_window->MenuItem1->title(), caption);
    QCOMPARE(textOf("arquivo"), u"File"_qs);
    QVERIFY(m_window->mIngles->isChecked());
    QVERIFY(!m_window->mRusso->isChecked());
    QCOMPARE(savedValue(u"idioma_atual"_qs), u"ingles"_qs);
    // Closes the held session so cleanup starts disconnected.
    heldSession(*Conexao).disconnect();
    Conectado = false;
}

void TestLanguageSwitch::everyLanguageLeavesNoVisibleCaptionEmpty_data()
{
    QTest::addColumn<QString>("item");
    for (const Language &language : languages())
        QTest::newRow(language.savedName) << QString::fromLatin1(language.menuItem);
}

void TestLanguageSwitch::everyLanguageLeavesNoVisibleCaptionEmpty()
{
    QFETCH(QString, item);
    start();
    // A real show is what sets Tag to 1 here. The queued No answers the regional-formats question
    // the switch then asks.
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QCOMPARE(m_window->Tag, 1);
    DialogSeamTesting::queueButton(QMessageBox::No);

    auto *action = m_window->findChild<QAction *>(item);
    QVERIFY(action);
    action->trigger();

    QVERIFY(action->isChecked());
    // Exactly one action of the language menu may stay checked after the switch.
    int checks = 0;
    for (QAction *language : m_window->MenuItem20->actions())
        checks += language->isChecked() ? 1 : 0;
    QCOMPARE(checks, 1);

    QStringList empty;
    // Collects the object names of visible, captionless menus and menu entries. Actions parented
    // to the window itself are left to the next loop.
    for (QAction *menu : m_window->MenuPrincipal->actions()) {
        if (menu->text().isEmpty())
            empty << menu->menu()->objectName();
        for (QAction *entry : menu->menu()->findChildren<QAction *>()) {
            if (entry->isVisible() && !entry->isSeparator() && entry->text().isEmpty()
                && entry->parent() != m_window.get())
                empty << entry->objectName();
        }
    }
    for (QAction *entry : m_window->findChildren<QAction *>()) {
        // Qt's own helper actions (the line edits' clear buttons) carry no caption.
        if (entry->isVisible() && !entry->isSeparator() && !entry->objectName().isEmpty()
            && !entry->objectName().startsWith(u"_q_") && entry->text().isEmpty())
            empty << entry->objectName();
    }
    // A tool button shown as icon only, or any button with an icon, may lack a caption.
    for (auto *button : m_window->findChildren<QAbstractButton *>()) {
        const auto *tool = qobject_cast<QToolButton *>(button);
        const bool textShown = !tool || tool->toolButtonStyle() != Qt::ToolButtonIconOnly;
        if (button->isVisible() && textShown && button->text().isEmpty() && button->icon().isNull())
            empty << button->objectName();
    }
    // Labels that hold a pixmap, whose name starts with Img, or that have no object name are not
    // counted.
    for (auto *label : m_window->findChildren<QLabel *>()) {
        if (label->isVisible() && label->text().isEmpty() && label->pixmap().isNull()
            && !label->objectName().startsWith(u"Img") && !label->objectName().isEmpty())
            empty << label->objectName();
    }
    // A tab's caption counts only when the tab widget, its tab bar and that tab are all visible.
    for (auto *pages : m_window->findChildren<QTabWidget *>()) {
        for (int index = 0; index < pages->count(); ++index) {
            if (pages->isVisible() && pages->isTabVisible(index) && pages->tabBar()->isVisible()
                && pages->tabText(index).isEmpty())
                empty << pages->widget(index)->objectName();
        }
    }
    // One action can be found by more than one loop, so names are deduplicated before the failure
    // message lists them.
    empty.removeDuplicates();
    QVERIFY2(empty.isEmpty(), qPrintable(empty.join(u", ")));

    // The status line's hint, the start page's texts and a tool bar caption in this language.
    QCOMPARE(m_window->lbStatusInicial->text(), textOf("status_con"));
    QCOMPARE(m_window->btNtabela->text(), textOf("nova_tabela"));
    QCOMPARE(m_window->Label12->text(), textOf("info_rec_titulo1"));
}

void TestLanguageSwitch::regionalFormatsAreTakenOnYesOnly_data()
{
    QTest::addColumn<bool>("answerYes");
    QTest::newRow("yes") << true;
    QTest::newRow("no") << false;
}

void TestLanguageSwitch::regionalFormatsAreTakenOnYesOnly()
{
    QFETCH(bool, answerYes);
    start();
    m_window->Tag = 1;
    const QString before = savedValue(u"simbolo_decimal"_qs);
    // The one answer covers the only box expected, the question whether to take the language's
    // regional formats.
    DialogSeamTesting::queueButton(answerYes ? QMessageBox::Yes : QMessageBox::No);

    m_window->mAlemao->trigger();

    QCOMPARE(DialogSeamTesting::shown().size(), 1);
    QCOMPARE(DialogSeamTesting::shown().first().text, textOf("msg_at_conf_reg_idioma_at"));
    // The language itself is saved whatever the answer. Only on Yes are the decimal symbol and the
    // live separator taken from the language's texts; on No, the fresh FormatSettings from init
    // keeps '.'.
    QCOMPARE(savedValue(u"idioma_atual"_qs), u"alemao"_qs);
    QCOMPARE(savedValue(u"simbolo_decimal"_qs), answerYes ? textOf("decimalseparator") : before);
    QCOMPARE(formatSettings().decimalSeparator(), answerYes ? QChar(u',') : QChar(u'.'));
    // The month names follow the language whatever the answer.
    QCOMPARE(formatSettings().longMonthName(3), u"März"_qs);
}

void TestLanguageSwitch::invalidCurrencyNumberIsNotStored_data()
{
    QTest::addColumn<QString>("languageKey");
    QTest::addColumn<QString>("settingsKey");
    QTest::newRow("currency format") << u"currencyformat"_qs << u"formato_moeda"_qs;
    QTest::newRow("currency decimals") << u"currencydecimals"_qs << u"casas_decimais"_qs;
}

// A language file with a currency number that is not a number must not reach the settings,
// or every later start would apply a broken value.
void TestLanguageSwitch::invalidCurrencyNumberIsNotStored()
{
    QFETCH(QString, languageKey);
    QFETCH(QString, settingsKey);
    // Puts a non-numeric value for the key at the top of the German file, so that value is the one
    // read.
    editLanguageFile(u"alemao.dat"_qs, languageKey, u"two"_qs);
    start();
    m_window->Tag = 1;
    const QString before = savedValue(settingsKey);
    // The settings must already hold a value; otherwise the final comparison would prove nothing.
    QVERIFY(!before.isEmpty());
    // Yes takes the regional formats, and Ok closes the warning that follows. That makes two
    // boxes, and the warning comes last.
    DialogSeamTesting::queueButton(QMessageBox::Yes);
    DialogSeamTesting::queueButton(QMessageBox::Ok);

    m_window->mAlemao->trigger();

    const auto shown = DialogSeamTesting::shown();
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.last().text, textOf("nao_possivel_rest_conf_reg_idioma"));
    QCOMPARE(shown.last().icon, QMessageBox::Warning);
    QCOMPARE(savedValue(settingsKey), before);
    // The stored value must still be one that byteFromSetting can read.
    QVERIFY(FormatSettings::byteFromSetting(savedValue(settingsKey)).has_value());
}

void TestLanguageSwitch::missingLanguageFileStillSavesTheChoice()
{
    // Removing the Japanese file makes loading that language fail.
    QVERIFY(QFile::remove(programFile(u"linguagens/japones.dat"_qs)));
    start();
    m_window->Tag = 1;
    // Ok closes the load-failure box and No answers the regional question. Afterwards the checked
    // item and the texts stay English, while the saved language is already japones.
    DialogSeamTesting::queueButton(QMessageBox::Ok);
    DialogSeamTesting::queueButton(QMessageBox::No);

    m_window->mJapones->trigger();

    const auto shown = DialogSeamTesting::shown();
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.first().text, textOf("nao_possivel_carregar_idioma"));
    QCOMPARE(shown.last().text, textOf("msg_at_conf_reg_idioma_at"));
    QVERIFY(m_window->mIngles->isChecked());
    QVERIFY(!m_window->mJapones->isChecked());
    QCOMPARE(textOf("arquivo"), u"File"_qs);
    QCOMPARE(savedValue(u"idioma_atual"_qs), u"japones"_qs);
}

void TestLanguageSwitch::sidePanelShowsItsButtonsWhole_data()
{
    QTest::addColumn<QString>("item");
    for (const Language &language : languages())
        QTest::newRow(language.savedName) << QString::fromLatin1(language.menuItem);
}

// The databases' tool bar in the side panel shows both its buttons with their captions,
// none pushed behind the tool bar's overflow arrow, in every language.
void TestLanguageSwitch::sidePanelShowsItsButtonsWhole()
{
    REQUIRE_TEST_SERVER();
    QFETCH(QString, item);
    // Prepares a settings file holding one saved connection to the test server, then starts the
    // whole program.
    m_program.prepareSettingsFile();
    m_program.saveConnection(
        ProgramFixture::testServerConnection(TestServer::password(), TestServer::database()));
    ProgramFixture::startProgram(m_window);
    // The window's own size (the test screen is smaller).
    m_window->resize(1100, 720);
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // No answers the regional question of the switch. Connecting through the saved connection then
    // fills the side panel.
    DialogSeamTesting::queueButton(QMessageBox::No);
    m_window->findChild<QAction *>(item)->trigger();
    ProgramFixture::doubleClickSavedConnection(*m_window);
    QVERIFY(Conectado);

    ConnectionsPanel *panel = m_window->pgBancosEsquemasConexoes;
    auto *bar = panel->findChild<QToolBar *>(u"ToolBar20"_qs);
    for (QToolButton *button : { panel->btAtualizaBancos, panel->btExcluirBancos }) {
        QTRY_VERIFY2(button->isVisible(), qPrintable(button->text()));
        // Each button must become visible and end no further right than the tool bar's contents
        // rectangle.
        QVERIFY2(button->geometry().right() < bar->contentsRect().right() + 1,
            qPrintable(button->text()));
    }
    // The splitter's first pane must be at least as wide as the panel's size hint.
    QCOMPARE(m_window->DivisorBancos->sizes().value(0) >= panel->sizeHint().width(), true);
    ProgramFixture::closeProgram(m_window);
}

QTEST_MAIN(TestLanguageSwitch)
#include "tst_language_switch.moc"
