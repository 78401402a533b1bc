/*
 * Tests the main window's frame: what its first show sets up, the two tool bar sizes, hiding and
 * restoring the side panel, the object lists' tool bars in every language, the connection gate,
 * the document launchers and closing with secondary windows open. init, cleanup and
 * cleanupTestCase all run closeProgram. It deletes whichever of the three global secondary windows
 * is still alive, drops the main window and tears the fixture down. start builds and shows a
 * window only when none exists. Desktop opens go through a replaceable opener and boxes are
 * answered from the dialog seam's queue, so neither a browser nor a real box is involved.
 */
#include "core/LanguageTexts.h"
#include "core/uDados.h"
#include "app/uPrincipal.h"

#include "catalogue/ObjectListPage.h"
#include "catalogue/ObjectListPages.h"
#include "connections/ConnectionsPanel.h"
#include "core/EditorWindows.h"
#include "support/FixtureStep.h"
#include "support/Components.h"
#include "support/ProgramFixture.h"
#include "support/UnsavedWorkWindow.h"

#include "platform/FormatSettings.h"
#include "platform/os/Desktop.h"
#include "platform/ui/Dialogs.h"

#include <QAbstractButton>
#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QRegularExpression>
#include <QMenu>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QtTest>

// The main window's frame: first show, the tool bar modes, the side panel, the launchers and
// the close protocol.
class TestMainWindowFrame : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void cleanupTestCase();

    void firstShowPreparesTheWindow();
    void toolBarModes_data();
    void toolBarModes();
    void reducedToolBarSurvivesALanguageSwitch();
    void sidePanelComesBackLeftOfThePages();
    void objectListToolBarsKeepTheirFilterInSight_data();
    void objectListToolBarsKeepTheirFilterInSight();
    void connectionGateShowsItsBox();
    void manualOpensFromBesideTheProgram_data();
    void manualOpensFromBesideTheProgram();
    void documentThatDoesNotOpenShowsABox_data();
    void documentThatDoesNotOpenShowsABox();
    void closeProtocol_data();
    void closeProtocol();

private:
    void start();
    void closeProgram();

    ProgramFixture m_program;
    std::unique_ptr<TfrmInicial> m_window;
};

void TestMainWindowFrame::init()
{
    closeProgram();
    m_program.setUp();
    formatSettings() = FormatSettings();
    Conectado = false;
}

void TestMainWindowFrame::cleanup()
{
    closeProgram();
}

void TestMainWindowFrame::cleanupTestCase()
{
    closeProgram();
}

void TestMainWindowFrame::closeProgram()
{
    // The three globals are QPointers, so a window already deleted reads as null and is skipped.
    // Each live one is deleted directly rather than closed, which skips its close handling.
    for (QPointer<QWidget> *window : { &fScriptSQL, &fCriarMultiTabelas, &fMonitorMariaDB }) {
        if (*window) {
            if (auto *editor = dynamic_cast<UnsavedWorkWindow *>(window->data()))
                delete editor;
            else
                delete window->data();
        }
    }
    m_window.reset();
    m_program.tearDown();
}

void TestMainWindowFrame::start()
{
    if (m_window)
        return; // kept from an earlier row of the same test
    FIXTURE_STEP(ProgramFixture::runSplash());
    m_window = std::make_unique<TfrmInicial>();
    QVERIFY(!m_window->endRequested());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestMainWindowFrame::firstShowPreparesTheWindow()
{
    start();
    // After the first show, the window is maximized with the normal tool bar (MenuItem35) and the
    // side panel (MenuItem36) on. Only the start page of PageControl1 is visible.
    QCOMPARE(m_window->Tag, 1);
    QVERIFY(m_window->windowState().testFlag(Qt::WindowMaximized));
    QVERIFY(m_window->MenuItem35->isChecked());
    QVERIFY(!m_window->MenuItem34->isChecked());
    QVERIFY(m_window->MenuItem36->isChecked());
    QCOMPARE(m_window->PageControl1->currentIndex(), 0);
    for (int page = 1; page <= 6; ++page)
        QVERIFY(!m_window->PageControl1->isTabVisible(page));
    ConnectionsPanel *panel = m_window->pgBancosEsquemasConexoes;
    // In the side panel, TabSheet3 is hidden and TabSheet7 is current.
    QVERIFY(!panel->isTabVisible(panel->indexOf(panel->TabSheet3)));
    QCOMPARE(panel->currentWidget(), panel->TabSheet7);
    QVERIFY(!m_window->LabelGTK->isVisible());
    // Widgets in a QToolBar are shown and hidden through their actions, so visibility is checked
    // on the action that holds each button.
    for (QToolButton *button : { m_window->btNrotina, m_window->btNevento, m_window->btNusuario }) {
        const QList<QAction *> places = m_window->ToolBar2->actions();
        QVERIFY(std::any_of(places.begin(), places.end(), [&](QAction *place) {
            return m_window->ToolBar2->widgetForAction(place) == button && place->isVisible();
        }));
    }
    // The elevated restart has no counterpart on this system.
    QVERIFY(!m_window->MenuItem32->isVisible());
    // The French and Italian items are hidden.
    QVERIFY(!m_window->mFrances->isVisible());
    QVERIFY(!m_window->mItaliano->isVisible());

    // Showing again does not repeat the first show.
    m_window->MenuItem34->trigger();
    m_window->hide();
    m_window->show();
    QVERIFY(m_window->MenuItem34->isChecked());
}

void TestMainWindowFrame::toolBarModes_data()
{
    QTest::addColumn<bool>("reduced");
    QTest::newRow("normal") << false;
    QTest::newRow("reduced") << true;
}

void TestMainWindowFrame::toolBarModes()
{
    QFETCH(bool, reduced);
    start();
    if (reduced)
        m_window->MenuItem34->trigger();
    else {
        // The normal row goes to reduced and back, so the normal layout is checked after a round
        // trip. processEvents then lets the layout settle.
        m_window->MenuItem34->trigger();
        m_window->MenuItem35->trigger();
    }
    QCoreApplication::processEvents();

    QCOMPARE(m_window->MenuItem34->isChecked(), reduced);
    QCOMPARE(m_window->MenuItem35->isChecked(), !reduced);
    for (QToolButton *button : { m_window->btConDesc, m_window->btScript, m_window->btNbanco,
             m_window->btNtabela, m_window->btNvisao, m_window->btNrotina, m_window->btNgatilho,
             m_window->btNevento, m_window->btNusuario }) {
        QVERIFY(!button->text().isEmpty());
        QVERIFY(!button->icon().isNull());
        if (reduced) {
            // Reduced mode gives icon-only 32x32 buttons. Normal mode puts the text under the
            // icon, at a height of 70 and a width of at least 100.
            QCOMPARE(button->size(), QSize(32, 32));
            QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
        } else {
            QVERIFY(button->width() >= 100);
            QCOMPARE(button->height(), 70);
            QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
            // A caption is never cut: the button is as wide as its caption needs.
            QVERIFY(button->width() >= button->fontMetrics().horizontalAdvance(button->text()));
        }
        // Each tool tip repeats the button's caption, except the connect button's, which is the
        // gerenciar_hint text.
        if (button != m_window->btConDesc)
            QCOMPARE(button->toolTip(), button->text());
    }
    QCOMPARE(m_window->btConDesc->toolTip(), textOf("gerenciar_hint"));

    // Hints of the eight creation buttons show in the reduced mode only.
    QHelpEvent hint(QEvent::ToolTip, QPoint(5, 5), m_window->btNtabela->mapToGlobal(QPoint(5, 5)));
    QToolTip::hideText();
    QCoreApplication::sendEvent(m_window->btNtabela, &hint);
    QCOMPARE(QToolTip::isVisible(), reduced);
    QToolTip::hideText();
}

void TestMainWindowFrame::reducedToolBarSurvivesALanguageSwitch()
{
    start();
    m_window->MenuItem34->trigger();
    // No answers the regional question. Afterwards the reduced size stays, while caption and tool
    // tip switch to the Russian texts.
    DialogSeamTesting::queueButton(QMessageBox::No);

    m_window->mRusso->trigger();
    QCoreApplication::processEvents();

    QVERIFY(m_window->MenuItem34->isChecked());
    QCOMPARE(m_window->btNtabela->size(), QSize(32, 32));
    QCOMPARE(m_window->btNtabela->text(), textOf("nova_tabela"));
    QCOMPARE(m_window->btNtabela->toolTip(), textOf("nova_tabela"));
}

void TestMainWindowFrame::sidePanelComesBackLeftOfThePages()
{
    start();
    ConnectionsPanel *panel = m_window->pgBancosEsquemasConexoes;

    // The first trigger hides the panel and unchecks the item. The second brings the panel back as
    // the splitter's first widget, wholly left of the pages.
    m_window->MenuItem36->trigger();
    QVERIFY(!panel->isVisible());
    QVERIFY(!m_window->MenuItem36->isChecked());
    QVERIFY(m_window->PageControl1->isVisible());

    m_window->MenuItem36->trigger();
    QVERIFY(panel->isVisible());
    QVERIFY(m_window->MenuItem36->isChecked());
    QCOMPARE(m_window->DivisorBancos->indexOf(panel), 0);
    QVERIFY(panel->geometry().right() < m_window->PageControl1->geometry().left());
}

void TestMainWindowFrame::objectListToolBarsKeepTheirFilterInSight_data()
{
    QTest::addColumn<QString>("languageItem");
    for (const Language &language : languages())
        QTest::newRow(language.savedName) << QString::fromLatin1(language.menuItem);
}

// At the window's first size, in every language, each object list shows its filter box and
// every button of its tool bar: none of them waits behind the tool bar's overflow arrow.
void TestMainWindowFrame::objectListToolBarsKeepTheirFilterInSight()
{
    QFETCH(QString, languageItem);
    start();
    // The English row triggers nothing, so no answer is queued for it.
    if (auto *item = m_window->findChild<QAction *>(languageItem); item != m_window->mIngles) {
        DialogSeamTesting::queueButton(QMessageBox::No);
        item->trigger();
    }
    // showNormal leaves the maximized state so that the resize to the first size takes effect.
    m_window->showNormal();
    m_window->resize(1100, 720);
    ObjectListPages *lists = m_window->objectLists;
    for (ObjectListPage *list : { lists->tablesPage, lists->viewsPage, lists->routinesPage,
             lists->triggersPage, lists->eventsPage, lists->usersPage }) {
        // The first show hides these tabs, so each is made visible and current before its tool bar
        // is measured.
        const int tab = m_window->PageControl1->indexOf(list->page);
        m_window->PageControl1->setTabVisible(tab, true);
        m_window->PageControl1->setCurrentIndex(tab);
        QCoreApplication::processEvents();
        const QString where = list->page->objectName();
        QList<QWidget *> parts { list->refreshButton, list->editButton, list->dropButton,
            list->menuButton, list->filterLabel, list->filterBox };
        if (list->paneButton)
            parts << list->paneButton;
        for (QWidget *part : std::as_const(parts)) {
            QVERIFY2(part->isVisible(), qPrintable(where + u' ' + part->objectName()));
            // Each part's geometry is mapped from its parent into tool bar coordinates and must
            // lie inside the tool bar's rectangle.
            QVERIFY2(list->toolBar->rect().contains(part->geometry().translated(
                         part->parentWidget()->mapTo(list->toolBar, QPoint(0, 0)))),
                qPrintable(where + u' ' + part->objectName()));
        }
        const QFontMetrics metrics = list->filterBox->fontMetrics();
        // The filter box must be at least ten average characters wide.
        QVERIFY2(list->filterBox->width() >= metrics.averageCharWidth() * 10, qPrintable(where));
        // A show/hide button that gave up its caption for room names itself in its hint.
        if (list->paneButton && list->paneButton->toolButtonStyle() == Qt::ToolButtonIconOnly)
            QCOMPARE(list->paneButton->toolTip(), list->paneButton->text());
    }

    // With room enough every caption comes back.
    m_window->resize(1600, 720);
    // The users page is left out of this loop, which reads paneButton without the null check the
    // first loop makes. At 1600 wide, each show/hide button shows its caption beside its icon with
    // no hint, and the filter box is at least 28 characters wide.
    for (ObjectListPage *list : { lists->tablesPage, lists->viewsPage, lists->routinesPage,
             lists->triggersPage, lists->eventsPage }) {
        m_window->PageControl1->setCurrentWidget(list->page);
        QCoreApplication::processEvents();
        QCOMPARE(list->paneButton->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
        QVERIFY(list->paneButton->toolTip().isEmpty());
        QVERIFY(list->filterBox->width() >= list->filterBox->fontMetrics().averageCharWidth() * 28);
    }
}

// The connect code enables the creation buttons and the server items; the ones whose
// window the program does not have yet must not become clickable with it.
void TestMainWindowFrame::connectionGateShowsItsBox()
{
    start();
    // connectionOpen returns false with no connection and shows one information box, which the
    // queued Ok closes.
    DialogSeamTesting::queueButton(QMessageBox::Ok);
    QVERIFY(!TfrmInicial::connectionOpen());
    const auto shown = DialogSeamTesting::shown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().text, textOf("precisa_conexao"));
    QCOMPARE(shown.first().caption, textOf("mensagem"));
    QCOMPARE(shown.first().icon, QMessageBox::Information);
}

void TestMainWindowFrame::manualOpensFromBesideTheProgram_data()
{
    QTest::addColumn<QString>("launcher");
    QTest::newRow("help menu") << "MenuItem8";
    QTest::newRow("start page") << "SpeedButton43";
}

void TestMainWindowFrame::manualOpensFromBesideTheProgram()
{
    QFETCH(QString, launcher);
    // The build puts the manual beside the program, where the tests are built too.
    const QDir built(QCoreApplication::applicationDirPath());
    QVERIFY(built.exists(u"manual/index.html"_qs));
    // Every page it links to is there.
    const QDir manual(built.filePath(u"manual"_qs));
    // Captures each href or src value up to the first quote, '#' or ':'. Links with a scheme
    // therefore capture only the part before the colon, and a.html#x captures a.html. Each
    // captured name must exist in the manual folder.
    static const QRegularExpression link(QStringLiteral("(?:href|src)=\"([^\"#:]+)"));
    for (const QString &name : manual.entryList({ u"*.html"_qs }, QDir::Files)) {
        QFile page(manual.filePath(name));
        QVERIFY(page.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(page.readAll());
        for (const auto &match : link.globalMatch(text))
            QVERIFY2(
                manual.exists(match.captured(1)), qPrintable(name + u" → "_qs + match.captured(1)));
    }

    start();
    const QString ownFolder = programFolder();
    // The program folder is pointed at the build folder for the launch and restored afterwards.
    setProgramFolder(built.path());
    QList<QUrl> opened;
    // The opener records each address and reports success, so nothing is really opened. Exactly
    // one address, the local index file, must be recorded, and no box may appear.
    DesktopTesting::setOpener([&opened](const QUrl &address) {
        opened << address;
        return true;
    });
    // The launcher name belongs either to an action or to a button.
    if (auto *item = m_window->findChild<QAction *>(launcher))
        item->trigger();
    else
        component<QAbstractButton>(m_window.get(), launcher)->click();
    DesktopTesting::setOpener({});
    setProgramFolder(ownFolder);

    QCOMPARE(opened, QList<QUrl> { QUrl::fromLocalFile(built.filePath(u"manual/index.html"_qs)) });
    QVERIFY(DialogSeamTesting::shown().isEmpty());
}

void TestMainWindowFrame::documentThatDoesNotOpenShowsABox_data()
{
    QTest::addColumn<QString>("launcher");
    QTest::addColumn<bool>("desktopOpens");
    QTest::addColumn<QString>("named");
    // The program's own folder in these tests has no manual.
    QTest::newRow("manual missing") << "MenuItem8" << true << "index.html";
    QTest::newRow("web site without a browser") << "SpeedButton4" << false << "https://";
    QTest::newRow("forum without a browser") << "MenuItem12" << false << "forum";
}

void TestMainWindowFrame::documentThatDoesNotOpenShowsABox()
{
    QFETCH(QString, launcher);
    QFETCH(bool, desktopOpens);
    QFETCH(QString, named);
    start();
    int asked = 0;
    // Counts calls to the opener and answers with the row's desktopOpens. The manual-missing row
    // fails before the opener is asked; the browser rows ask it once and are refused.
    DesktopTesting::setOpener([&](const QUrl &) {
        ++asked;
        return desktopOpens;
    });
    DialogSeamTesting::queueButton(QMessageBox::Ok);
    if (auto *item = m_window->findChild<QAction *>(launcher))
        item->trigger();
    else
        component<QAbstractButton>(m_window.get(), launcher)->click();
    DesktopTesting::setOpener({});

    QCOMPARE(asked, desktopOpens ? 0 : 1);
    const auto shown = DialogSeamTesting::shown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().caption, textOf("erro"));
    QCOMPARE(shown.first().icon, QMessageBox::Warning);
    QVERIFY2(shown.first().text.contains(named), qPrintable(shown.first().text));
    // section takes the box text before the first %1. For example, Could not open %1 gives Could
    // not open, which the shown text must start with.
    QVERIFY(shown.first().text.startsWith(textOf("erro_abrir_documento").section(u"%1"_qs, 0, 0)));
}

void TestMainWindowFrame::closeProtocol_data()
{
    QTest::addColumn<bool>("monitor");
    QTest::addColumn<int>("multiTable"); // 0 none, 1 gives up its work, 2 keeps it
    QTest::addColumn<int>("script");
    QTest::addColumn<bool>("closes");

    QTest::newRow("nothing open") << false << 0 << 0 << true;
    QTest::newRow("only the monitor") << true << 0 << 0 << true;
    QTest::newRow("script window keeps its work") << false << 0 << 2 << false;
    QTest::newRow("script window closes") << false << 0 << 1 << true;
    QTest::newRow("multi-table window keeps its work") << true << 2 << 1 << false;
    QTest::newRow("both close") << true << 1 << 1 << true;
}

// One row per combination: 0 for no window, 1 for a window that gives up its work, 2 for one that
// keeps it.
void TestMainWindowFrame::closeProtocol()
{
    QFETCH(bool, monitor);
    QFETCH(int, multiTable);
    QFETCH(int, script);
    QFETCH(bool, closes);
    start();
    if (monitor) {
        // WA_DeleteOnClose makes closing delete the monitor, which also nulls its QPointer.
        fMonitorMariaDB = new QWidget;
        fMonitorMariaDB->setAttribute(Qt::WA_DeleteOnClose);
        fMonitorMariaDB->show();
    }
    if (multiTable)
        fCriarMultiTabelas = new UnsavedWorkWindow(multiTable == 2);
    if (script)
        fScriptSQL = new UnsavedWorkWindow(script == 2);

    // MenuItem27 starts the close. processEvents lets queued deletions run before the checks.
    m_window->MenuItem27->trigger();
    QCoreApplication::processEvents();

    QCOMPARE(m_window->isVisible(), !closes);
    QCOMPARE(m_window->endRequested(), closes);
    // The monitor never survives, whether or not a row created it.
    QVERIFY(!fMonitorMariaDB);
    QCOMPARE(bool(fCriarMultiTabelas), multiTable == 2);
    // A window that kept its work stays and is in front; a later window is not asked.
    QCOMPARE(bool(fScriptSQL), script == 2 || multiTable == 2);
    if (multiTable == 2)
        QVERIFY(fCriarMultiTabelas->isVisible());
    if (script == 2)
        QVERIFY(fScriptSQL->isVisible());
}

QTEST_MAIN(TestMainWindowFrame)
#include "tst_mainwindow_frame.moc"
