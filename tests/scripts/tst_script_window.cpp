/*
 * Drives the SQL script window (TfScriptSQL) through Qt Test: each test opens it either through
 * the fixture or through TfScriptSQL::novaAbaComTexto, which leaves the window in the global
 * fScriptSQL. The tests then act on its pages (panel(), PageControl1) and check the editor text,
 * tab captions, tab pictures and files on disk. Dialogs never block: their answers are queued
 * through DialogSeamTesting (queueButton, queueFileName, queueExec) before the call that shows
 * them, and shown() records every dialog for later checks. init resets the globals TipoBanco,
 * ListaTabelas and ListaVisoes before each test, and cleanup fails the test unless the fixture's
 * tearDownWindow returns 0. The helpers in the anonymous namespace read and write files, build big
 * scripts and read editor, Scintilla and progress-window state.
 */
#include "core/ApplicationTitle.h"
#include "core/LanguageTexts.h"
#include "core/uDados.h"
#include "core/EditorWindows.h"
#include "platform/db/Connection.h"
#include "platform/editor/SqlCompletionPopup.h"
#include "platform/editor/SqlEditor.h"
#include "platform/ui/Dialogs.h"
#include "scripts/uScriptsFormMain.h"
#include "scripts/uScriptsSQL.h"
#include "support/ServerSessions.h"
#include "support/PlatformTitle.h"
#include "support/ScriptWindowFixture.h"
#include "support/TestServer.h"
#include "support/HeldSession.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QDir>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>
#include <qpa/qwindowsysteminterface.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

using DialogSeamTesting::queueButton;
using DialogSeamTesting::queueFileName;

namespace {

// Returns the marker "<missing>" when the file cannot be opened, so a test can compare against it
// to prove that nothing was written at that path.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// QVERIFY inside a void helper marks the test failed but returns only from this helper, so the
// calling test goes on with whatever the file holds.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A script of at least `size` bytes, accented letters in every line: big enough that the
// window loads it behind its progress window.
QByteArray bigScript(qint64 size)
{
    QByteArray script;
    // Reserves 64 bytes past `size` because the last line may overshoot it; each line is well
    // under 64 bytes, so the loop never reallocates.
    script.reserve(size + 64);
    // The size is checked before each append, so bigScript(0) is empty and any other result ends
    // on a whole line: its length is at least `size` and less than `size` plus one line. The
    // running number keeps every line distinct.
    for (int i = 0; script.size() < size; ++i)
        script += "INSERT INTO t VALUES (" + QByteArray::number(i) + ", 'a\xc3\xa7\xc3\xa3o');\r\n";
    return script;
}

// The editor's text as the bytes it holds.
QByteArray editorBytes(SqlEditor &editor)
{
    // TextInPlace reads the editor's text as bytes; turning them into a QByteArray lets the caller
    // keep them after `text` goes out of scope.
    const SqlEditor::TextInPlace text(editor);
    return text.bytes().toByteArray();
}

// What an editor keeps with its text rather than with itself, and how it highlights and folds
// the start of its text.
QStringList documentSettings(SqlEditor &editor)
{
    // Each entry is one Scintilla setting as a number, in a fixed order, so two editors compare
    // equal only when every setting matches.
    QStringList settings;
    for (const unsigned int message :
        { QsciScintillaBase::SCI_GETCODEPAGE, QsciScintillaBase::SCI_GETEOLMODE,
            QsciScintillaBase::SCI_GETTABWIDTH, QsciScintillaBase::SCI_GETINDENT,
            QsciScintillaBase::SCI_GETUSETABS, QsciScintillaBase::SCI_GETTABINDENTS,
            QsciScintillaBase::SCI_GETBACKSPACEUNINDENTS, QsciScintillaBase::SCI_GETREADONLY,
            QsciScintillaBase::SCI_GETLEXER, QsciScintillaBase::SCI_GETUNDOCOLLECTION })
        settings << QString::number(editor.SendScintilla(message));
    // SCI_GETPROPERTY writes a null-terminated string into the buffer; the zero-filled 256 bytes
    // make fromLatin1(constData) stop at the value's end.
    for (const char *property : { "fold", "fold.comment", "fold.compact" }) {
        QByteArray value(256, '\0');
        editor.SendScintilla(QsciScintillaBase::SCI_GETPROPERTY, property, value.data());
        settings << QString::fromLatin1(property) + u'=' + QString::fromLatin1(value.constData());
    }
    const long end = editor.SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, 0UL);
    // SCI_COLOURISE makes the lexer style the range now, so the styles read below are current
    // rather than left from an earlier paint.
    editor.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, end);
    QString styles;
    for (long position = 0; position < end; ++position) {
        styles += QString::number(editor.SendScintilla(
                      QsciScintillaBase::SCI_GETSTYLEAT, static_cast<unsigned long>(position)))
            + u' ';
    }
    // The styles string must stay second to last and the fold level last:
    // bigFileLoadsBehindAProgressWindow reads the styles at size() - 2.
    settings << styles;
    settings << QString::number(editor.SendScintilla(QsciScintillaBase::SCI_GETFOLDLEVEL, 0UL));
    return settings;
}

// The script window's load progress, while it is shown.
QProgressDialog *loadProgress()
{
    // The match needs both the object name and visibility. qobject_cast yields null for a widget
    // of that name that is not a QProgressDialog, and the result is null when no load is in
    // progress, which the watch timers use to skip a turn.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == u"scriptLoadProgress" && widget->isVisible())
            return qobject_cast<QProgressDialog *>(widget);
    }
    return nullptr;
}

// Types an "x" into `field` as input that arrives while a step of the program runs: posted to
// the widget, or handed in by the window system, which the event loop takes in at its next
// turn.
void typeMeanwhile(QLineEdit &field, bool fromWindowSystem)
{
    // Both a press and a release are sent, as a real key stroke does. The window-system path
    // queues them with AsynchronousDelivery on the field's top-level window, so they enter only
    // when the event loop next processes window-system events; the other path puts them straight
    // into the field's posted-event queue.
    for (const QEvent::Type type : { QEvent::KeyPress, QEvent::KeyRelease }) {
        if (fromWindowSystem) {
            QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
                field.window()->windowHandle(), type, Qt::Key_X, Qt::NoModifier, u"x"_qs);
        } else {
            QCoreApplication::postEvent(
                &field, new QKeyEvent(type, Qt::Key_X, Qt::NoModifier, u"x"_qs));
        }
    }
}

} // namespace

// Each private slot is one test function. A slot ending in _data fills the rows that the slot of
// the same name then runs once per row, and init and cleanup run around every row.
class TestScriptWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void newPageWithTextFromOutside();
    void unsavedPageQuestionIsOneSentence_data();
    void unsavedPageQuestionIsOneSentence();
    void pageSentFromOutsideComesToTheFront();
    void openEditSaveAndClosePage_data();
    void openEditSaveAndClosePage();
    void saveProposesTheTabCaptionAndSaveAsTheDefaultName();
    void openingReusesOnlyAnUntouchedPage();
    void dialogsStartInTheLastFolderAndAnOpenFileComesToTheFront();
    void closingTheWindowAsksPageByPage_data();
    void closingTheWindowAsksPageByPage();
    void fileKeepsItsEncodingOnTheRoundTrip_data();
    void fileKeepsItsEncodingOnTheRoundTrip();
    void openedFileKeepsItsBytes_data();
    void openedFileKeepsItsBytes();
    void bigFileLoadsBehindAProgressWindow_data();
    void bigFileLoadsBehindAProgressWindow();
    void cancelledLoadLeavesThePageAsItWas_data();
    void cancelledLoadLeavesThePageAsItWas();
    void inputDuringALongStepIsRefused_data();
    void inputDuringALongStepIsRefused();
    void windowKeysReachTheWindowNotTheEditor_data();
    void windowKeysReachTheWindowNotTheEditor();
    void newPageKeyWantsControlAlone();
    void fullScreenKeyTogglesBackToTheFormerState_data();
    void fullScreenKeyTogglesBackToTheFormerState();
    void saveAllAsksOnlyForPagesWithoutFile();
    void exportsHtmlWithoutTouchingThePage();
    void printsTheChosenPagesThroughTheReport();
    void previewRunsThroughTheDialogSeam();
    void completionAfterTableDotListsItsColumns_data();
    void completionAfterTableDotListsItsColumns();

private:
    TfScriptSQL *openWindow();
    // The tab index is that of PageControl1, so panel(i) is the page shown as tab i.
    TfScriptSQLPanel *panel(int tab) const { return m_window->panelAt(tab); }

    // Owns the program's setup and the window's life, and answers for the launcher, file paths and
    // the language in use.
    ScriptWindowFixture m_fixture;
    // Held as a QPointer, so it turns null once the window is deleted, for instance after the
    // whole window has been closed.
    QPointer<TfScriptSQL> m_window;
};

void TestScriptWindow::initTestCase()
{
    // When initTestCase fails, Qt Test runs none of the test functions, so a failed setup stops
    // the whole run here.
    QVERIFY(m_fixture.setUpProgram({ QStringLiteral("edtscriptsql.lrf") }));
    // The window caption is built from this title; newPageWithTextFromOutside checks the full
    // caption.
    setApplicationTitle(QStringLiteral("Vexa Admin for MariaDB [Linux]"));
}

void TestScriptWindow::cleanupTestCase()
{
    m_fixture.tearDownProgram();
}

void TestScriptWindow::init()
{
    m_fixture.setUpWindow();
    // Globals are reset for each test so a table list set by one test, such as the completion
    // test's, cannot leak into the next one.
    TipoBanco = QStringLiteral("mysql");
    ListaTabelas.clear();
    ListaVisoes.clear();
}

void TestScriptWindow::cleanup()
{
    // A non-zero result fails the test that has just run, after its own checks.
    QCOMPARE(m_fixture.tearDownWindow(), 0);
}

TfScriptSQL *TestScriptWindow::openWindow()
{
    // Stored in m_window so panel() and the test body use the same window.
    m_window = m_fixture.openWindow();
    return m_window;
}

void TestScriptWindow::newPageWithTextFromOutside()
{
    // Proves no script window exists yet, so the call below has to create one.
    QVERIFY(!fScriptSQL);
    TfScriptSQL::novaAbaComTexto(m_fixture.launcher(), QStringLiteral("SELECT 1;"));
    // novaAbaComTexto returns nothing here; the window it made is taken from the global
    // fScriptSQL.
    m_window = qobject_cast<TfScriptSQL *>(fScriptSQL.data());
    QVERIFY(m_window);
    QCOMPARE(m_window->PageControl1->count(), 1);
    QCOMPARE(panel(0)->SynMemo1->text(), QStringLiteral("SELECT 1;"));
    // Picture 1 marks a page with unsaved text, and 0 an unchanged or saved page, as the later
    // tests show.
    QCOMPARE(m_window->tabPicture(0), 1);
    // The caption names the program once, also as the desktop shows it.
    QCOMPARE(
        m_window->windowTitle(), QStringLiteral("Vexa Admin for MariaDB [Linux] ::: Scripts SQL"));
    QCOMPARE(platformTitle(*m_window), m_window->windowTitle());
    // Every tool bar button shows a picture.
    const auto buttons = m_window->Panel1->findChildren<QToolButton *>();
    // More than 20 buttons proves the tool bar was built; only buttons whose names start with
    // "bted" must carry an icon.
    QVERIFY(buttons.size() > 20);
    for (const QToolButton *button : buttons) {
        if (button->objectName().startsWith(u"bted"))
            QVERIFY2(!button->icon().isNull(), qPrintable(button->objectName()));
    }

    // A second call reuses the same window and adds a page captioned "Script 2" beside the first,
    // leaving the first page's text alone.
    TfScriptSQL::novaAbaComTexto(m_fixture.launcher(), QStringLiteral("SELECT 2;"));
    QCOMPARE(fScriptSQL.data(), m_window.data());
    QCOMPARE(m_window->PageControl1->count(), 2);
    QCOMPARE(m_window->PageControl1->tabText(1), QStringLiteral("Script 2"));
    QCOMPARE(panel(1)->SynMemo1->text(), QStringLiteral("SELECT 2;"));
    QCOMPARE(m_window->tabPicture(1), 1);
    QCOMPARE(panel(0)->SynMemo1->text(), QStringLiteral("SELECT 1;"));

    // Text handed over counts as unsaved: closing it asks.
    queueButton(QMessageBox::No);
    // The No queued just above answers the question, so "Script 2" is closed without saving, and
    // shown() holds exactly that one dialog.
    m_window->mFecharClick();
    QCOMPARE(DialogSeamTesting::shown().size(), 1);
    QCOMPARE(
        DialogSeamTesting::shown().at(0).text, QStringLiteral("Save the changes to \"Script 2\"?"));
}

// A page sent while the main window is in front brings the script window forward (also out of
// its minimised state), or the click that sent it would seem to do nothing.
void TestScriptWindow::pageSentFromOutsideComesToTheFront()
{
    TfScriptSQL::novaAbaComTexto(m_fixture.launcher(), QStringLiteral("SELECT 1;"));
    m_window = qobject_cast<TfScriptSQL *>(fScriptSQL.data());
    QVERIFY(m_window);
    QWidget *owner = m_fixture.launcher()->window();
    owner->show();
    // Runs twice: first with the script window merely behind the main window, then with it
    // minimised as well.
    for (const bool minimised : { false, true }) {
        if (minimised)
            m_window->showMinimized();
        owner->activateWindow();
        // QTRY_COMPARE waits because activation goes through the window system and does not happen
        // at once.
        QTRY_COMPARE(QApplication::activeWindow(), owner);

        TfScriptSQL::novaAbaComTexto(m_fixture.launcher(), QStringLiteral("SELECT 2;"));
        QTRY_COMPARE(QApplication::activeWindow(), m_window.data());
        QVERIFY(!m_window->isMinimized());
        // The current page holds the new text, so the page that was sent is also the one shown.
        QCOMPARE(panel(m_window->PageControl1->currentIndex())->SynMemo1->text(),
            QStringLiteral("SELECT 2;"));
    }
}

void TestScriptWindow::unsavedPageQuestionIsOneSentence_data()
{
    QTest::addColumn<QString>("languageFile");
    QTest::addColumn<QString>("question");

    // Each row pairs a language file with the whole question as that language words it, the
    // caption "Script 1" included.
    QTest::newRow("English") << "ingles.dat"
                             << "Save the changes to \"Script 1\"?";
    QTest::newRow("German") << "alemao.dat"
                            << "Änderungen an „Skript 1“ speichern?";
    QTest::newRow("Japanese") << "japones.dat"
                              << "「スクリプト 1」の変更を保存しますか？";
}

// The page's caption sits inside the sentence where each language puts it.
void TestScriptWindow::unsavedPageQuestionIsOneSentence()
{
    QFETCH(QString, languageFile);
    QFETCH(QString, question);
    // Loads the language before the window opens, so the window's texts come from that file.
    QVERIFY(m_fixture.useLanguage(languageFile));
    TfScriptSQL::novaAbaComTexto(m_fixture.launcher(), QStringLiteral("SELECT 1;"));
    m_window = qobject_cast<TfScriptSQL *>(fScriptSQL.data());
    QVERIFY(m_window);

    // Cancel leaves the page open, which the page count checks just below.
    queueButton(QMessageBox::Cancel);
    m_window->mFecharClick();
    QCOMPARE(DialogSeamTesting::shown().size(), 1);
    QCOMPARE(DialogSeamTesting::shown().at(0).text, question);
    // The dialog's caption comes from the language's own text under the key "dedit_21".
    QCOMPARE(DialogSeamTesting::shown().at(0).caption, textOf("dedit_21"));
    QCOMPARE(m_window->PageControl1->count(), 1);
    m_window->setTabPicture(0, 0);
}

void TestScriptWindow::openEditSaveAndClosePage_data()
{
    QTest::addColumn<bool>("fromFile");
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<QString>("saveAs"); // the save dialog's answer: "" cancels
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QByteArray>("onDisk");

    // The page's text after the edit in every row, whether the page came from a file or was typed
    // into a new page.
    const QByteArray edited("SELECT 1;\nSELECT 2;");
    QTest::newRow("file, yes") << true << QMessageBox::Yes << QString() << true << edited;
    QTest::newRow("file, no") << true << QMessageBox::No << QString() << true
                              << QByteArray("SELECT 1;\n");
    // Cancel keeps the page and leaves the file as it was on disk.
    QTest::newRow("file, cancel") << true << QMessageBox::Cancel << QString() << false
                                  << QByteArray("SELECT 1;\n");
    QTest::newRow("new page, yes, saved")
        << false << QMessageBox::Yes << "new.sql" << true << edited;
    // An empty name from the save dialog cancels it, so nothing is written and the page stays
    // open.
    QTest::newRow("new page, yes, dialog cancelled")
        << false << QMessageBox::Yes << "" << false << QByteArray("<missing>");
    // The folder does not exist under the temporary folder, so the write fails, an error box is
    // shown and the page stays open.
    QTest::newRow("new page, yes, save fails")
        << false << QMessageBox::Yes << "no/such/folder/new.sql" << false
        << QByteArray("<missing>");
}

// A page is closed only when its text is safe: saved, or given up by the user.
void TestScriptWindow::openEditSaveAndClosePage()
{
    QFETCH(bool, fromFile);
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(QString, saveAs);
    QFETCH(bool, closed);
    QFETCH(QByteArray, onDisk);

    QTemporaryDir folder;
    // For a new page the path is the temporary folder plus saveAs; with an empty saveAs no file
    // can appear there, so readBytes reports "<missing>".
    const QString file = folder.filePath(fromFile ? QStringLiteral("a.sql") : saveAs);
    openWindow();
    if (fromFile) {
        writeBytes(file, "SELECT 1;\n");
        queueFileName(file);
        m_window->btedAbrirClick();
        QCOMPARE(m_window->PageControl1->count(), 1);
        QCOMPARE(m_window->PageControl1->tabText(0), QStringLiteral("a.sql"));
        QCOMPARE(m_window->PageControl1->tabToolTip(0), QFileInfo(file).absoluteFilePath());
        QCOMPARE(m_window->tabPicture(0), 0);
        // Appending after opening puts the second statement on its own line, giving the same text
        // as the new-page branch.
        panel(0)->SynMemo1->append(QStringLiteral("SELECT 2;"));
    } else {
        panel(0)->SynMemo1->setText(QStringLiteral("SELECT 1;\nSELECT 2;"));
    }
    // Both branches leave the page with unsaved text, so the close question is certain to be
    // asked.
    QCOMPARE(m_window->tabPicture(0), 1);
    const QString text = panel(0)->SynMemo1->text();

    // Every answer is queued before mFecharClick, which shows its dialogs within the call.
    queueButton(answer);
    if (!fromFile && answer == QMessageBox::Yes)
        queueFileName(saveAs.isEmpty() ? QString() : file);
    // Only the failing row's saveAs holds a '/', so only that row gets an error box to answer.
    if (saveAs.contains(u'/'))
        queueButton(QMessageBox::Ok); // the error box of the failed save
    m_window->mFecharClick();

    // Each row states what the disk must hold: the edited text, the file's former text, or
    // "<missing>".
    QCOMPARE(readBytes(file), onDisk);
    // One page remains in every row: either the kept page or the fresh one that replaces a closed
    // page.
    QCOMPARE(m_window->PageControl1->count(), 1);
    if (closed) {
        // The window always keeps a page: a fresh one takes the closed one's place.
        QCOMPARE(m_window->PageControl1->tabText(0), QStringLiteral("Script 2"));
        QVERIFY(panel(0)->SynMemo1->text().isEmpty());
        QCOMPARE(m_window->tabPicture(0), 0);
    } else {
        QCOMPARE(panel(0)->SynMemo1->text(), text);
        QCOMPARE(m_window->tabPicture(0), 1);
    }
    if (saveAs.contains(u'/'))
        QCOMPARE(DialogSeamTesting::shown().last().icon, QMessageBox::Critical);
}

void TestScriptWindow::saveProposesTheTabCaptionAndSaveAsTheDefaultName()
{
    openWindow();
    panel(0)->SynMemo1->setText(QStringLiteral("SELECT 1;"));
    // An empty file name cancels the save dialog, so btedSalvarClick returns false and nothing is
    // written.
    queueFileName(QString());
    QVERIFY(!m_window->btedSalvarClick());
    queueFileName(QString());
    QVERIFY(!m_window->btedSalvarComoClick());
    const auto shown = DialogSeamTesting::shown();
    QCOMPARE(shown.size(), 2);
    // Save offers the tab caption as the file name, while Save As offers "script.sql".
    QCOMPARE(shown.at(0).defaultName, QStringLiteral("Script 1"));
    QCOMPARE(shown.at(0).caption, QStringLiteral("Save the SQL script as"));
    QCOMPARE(shown.at(0).filter, QStringLiteral("Script SQL|*.sql;*.SQL;*.Sql"));
    QCOMPARE(shown.at(1).defaultName, QStringLiteral("script.sql"));
    // A cancelled dialog leaves no file name on the page.
    QVERIFY(panel(0)->SaveDialog1.FileName.isEmpty());

    // The extension is added when the name has none; an unchanged page is not written again.
    QTemporaryDir folder;
    // A name without an extension gets ".sql", so "plain" is written as "plain.sql", and the tab
    // takes that name.
    queueFileName(folder.filePath(QStringLiteral("plain")));
    QVERIFY(m_window->btedSalvarClick());
    QCOMPARE(readBytes(folder.filePath(QStringLiteral("plain.sql"))), QByteArray("SELECT 1;"));
    QCOMPARE(m_window->PageControl1->tabText(0), QStringLiteral("plain.sql"));
    // The file is deleted and saved again: the call still returns true but does not recreate it,
    // because the page has not changed since the last save.
    QVERIFY(QFile::remove(folder.filePath(QStringLiteral("plain.sql"))));
    QVERIFY(m_window->btedSalvarClick());
    QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("plain.sql"))));
}

void TestScriptWindow::openingReusesOnlyAnUntouchedPage()
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("a.sql"));
    writeBytes(file, "SELECT 1;");
    const QString other = folder.filePath(QStringLiteral("b.sql"));
    writeBytes(other, "SELECT 2;");
    openWindow();

    // The first open reuses the window's only, untouched page, so the page count stays at 1.
    queueFileName(file);
    m_window->btedAbrirClick();
    QCOMPARE(m_window->PageControl1->count(), 1);
    // The only page now has a file: the next file gets a page of its own.
    queueFileName(other);
    m_window->btedAbrirClick();
    QCOMPARE(m_window->PageControl1->count(), 2);
    // The newly opened file's page becomes the current one.
    QCOMPARE(m_window->PageControl1->currentIndex(), 1);
    QCOMPARE(panel(1)->SynMemo1->text(), QStringLiteral("SELECT 2;"));

    // A file that cannot be read adds no page and says why.
    queueFileName(folder.filePath(QStringLiteral("missing.sql")));
    // Ok answers the error box that the unreadable file brings up.
    queueButton(QMessageBox::Ok);
    m_window->btedAbrirClick();
    QCOMPARE(m_window->PageControl1->count(), 2);
    QCOMPARE(DialogSeamTesting::shown().last().caption, QStringLiteral("Error"));
}

// The open and save dialogs start in the page's folder, else in the last folder used, else in
// the user's home folder, never in the program's working folder; a file already open is not
// opened again, its page comes to the front.
void TestScriptWindow::dialogsStartInTheLastFolderAndAnOpenFileComesToTheFront()
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("a.sql"));
    writeBytes(file, "SELECT 1;");
    openWindow();
    // Returns the folder that the last recorded dialog started in.
    const auto startedIn = [] { return DialogSeamTesting::shown().last().folder; };

    queueFileName(QString());
    m_window->btedAbrirClick();
    // With no file on any page and no folder used yet, both dialogs start in the home folder.
    QCOMPARE(startedIn(), QDir::homePath());
    panel(0)->SynMemo1->setText(QStringLiteral("SELECT 0;"));
    queueFileName(QString());
    QVERIFY(!m_window->btedSalvarClick());
    QCOMPARE(startedIn(), QDir::homePath());

    // After a new page and opening a.sql, the count is 3, with a.sql's page at index 2, as the
    // checks at the end confirm.
    m_window->btedNovoClick();
    queueFileName(file);
    m_window->btedAbrirClick();
    QCOMPARE(m_window->PageControl1->count(), 3);
    // Page 3 has no file, so its save dialog falls back to the last folder used, the one a.sql
    // came from.
    m_window->btedNovoClick();
    panel(3)->SynMemo1->setText(QStringLiteral("SELECT 3;"));
    queueFileName(QString());
    QVERIFY(!m_window->btedSalvarClick());
    QCOMPARE(startedIn(), QDir(folder.path()).absolutePath());
    queueFileName(QString());
    // The open dialog also starts in that last folder.
    m_window->btedAbrirClick();
    QCOMPARE(startedIn(), QDir(folder.path()).absolutePath());

    // The same file again, by another spelling of its path: its page, not a new one.
    queueFileName(folder.path() + QStringLiteral("/./a.sql"));
    m_window->btedAbrirClick();
    QCOMPARE(m_window->PageControl1->count(), 4);
    // The page holding a.sql comes to the front, and the count stays at 4.
    QCOMPARE(m_window->PageControl1->currentIndex(), 2);
    QCOMPARE(panel(2)->SynMemo1->text(), QStringLiteral("SELECT 1;"));
}

void TestScriptWindow::closingTheWindowAsksPageByPage_data()
{
    QTest::addColumn<QList<QMessageBox::StandardButton>>("answers");
    QTest::addColumn<bool>("staysOpen");
    QTest::addColumn<QStringList>("pagesLeft");

    using B = QMessageBox::StandardButton;
    // No closes the first page and Cancel stops at the second, so the window stays open with only
    // "second" left.
    QTest::newRow("no, cancel") << QList<B> { QMessageBox::No, QMessageBox::Cancel } << true
                                << QStringList { QStringLiteral("second") };
    QTest::newRow("cancel at once")
        << QList<B> { QMessageBox::Cancel } << true
        << QStringList { QStringLiteral("first"), QStringLiteral("second") };
    // No to both pages closes every page, and the window goes with them.
    QTest::newRow("no, no") << QList<B> { QMessageBox::No, QMessageBox::No } << false
                            << QStringList();
    // "Yes" on a page without a file opens the save dialog; cancelling it keeps the window.
    QTest::newRow("yes, dialog cancelled")
        << QList<B> { QMessageBox::Yes } << true
        << QStringList { QStringLiteral("first"), QStringLiteral("second") };
}

void TestScriptWindow::closingTheWindowAsksPageByPage()
{
    QFETCH(QList<QMessageBox::StandardButton>, answers);
    QFETCH(bool, staysOpen);
    QFETCH(QStringList, pagesLeft);

    TfScriptSQL::novaAbaComTexto(m_fixture.launcher(), QStringLiteral("first"));
    TfScriptSQL::novaAbaComTexto(m_fixture.launcher(), QStringLiteral("second"));
    m_window = qobject_cast<TfScriptSQL *>(fScriptSQL.data());
    QCOMPARE(m_window->PageControl1->count(), 2);
    // Answers are queued in the order the pages are asked about.
    for (const auto answer : answers)
        queueButton(answer);
    // A Yes on a page without a file opens the save dialog, and the empty name queued here cancels
    // it.
    if (answers.first() == QMessageBox::Yes)
        queueFileName(QString());

    // The same protocol the main window runs before a disconnect.
    QCOMPARE(closeKeepsWindowOpen(fScriptSQL, false), staysOpen);
    if (!staysOpen) {
        // QTRY_VERIFY waits because the window is deleted later, not at once.
        QTRY_VERIFY(fScriptSQL.isNull());
        QVERIFY(PaineisScript.isEmpty());
        return;
    }
    // The window records that closing was cancelled.
    QVERIFY(m_window->FechamentoCancelado);
    QStringList texts;
    for (int tab = 0; tab < m_window->PageControl1->count(); ++tab)
        texts << panel(tab)->SynMemo1->text();
    QCOMPARE(texts, pagesLeft);
    // Runs any pending deleteLater so that a deletion still queued would null fScriptSQL before
    // the check below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(fScriptSQL);
}

void TestScriptWindow::fileKeepsItsEncodingOnTheRoundTrip_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("added");
    // The answer to the question whether to write the file as UTF-8; NoButton: none asked.
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<QByteArray>("saved");

    // Plain UTF-8 loads as it is, and the added character is saved as UTF-8 without a question.
    QTest::newRow("utf-8") << QByteArray("SELECT 'caf\xc3\xa9';")
                           << QStringLiteral("SELECT 'café';") << QStringLiteral(" -- ñ")
                           << QMessageBox::NoButton
                           << QByteArray("SELECT 'caf\xc3\xa9'; -- \xc3\xb1");
    // The UTF-8 signature bytes at the start stay out of the shown text but are written back on
    // save.
    QTest::newRow("utf-8 with its signature")
        << QByteArray("\xef\xbb\xbfSELECT 'caf\xc3\xa9';") << QStringLiteral("SELECT 'café';")
        << QStringLiteral(" -- €") << QMessageBox::NoButton
        << QByteArray("\xef\xbb\xbfSELECT 'caf\xc3\xa9'; -- \xe2\x82\xac");
    // A file that is not valid UTF-8 is read as Latin-1, and text that Latin-1 can hold is saved
    // in Latin-1.
    QTest::newRow("latin-1") << QByteArray("SELECT 'caf\xe9';") << QStringLiteral("SELECT 'café';")
                             << QStringLiteral(" -- ñ") << QMessageBox::NoButton
                             << QByteArray("SELECT 'caf\xe9'; -- \xf1");
    // Text Latin-1 cannot hold changes the file's encoding only when the user says so.
    QTest::newRow("latin-1 gaining a euro, made UTF-8")
        << QByteArray("SELECT 'caf\xe9';\nSELECT 1;") << QStringLiteral("SELECT 'café';\nSELECT 1;")
        << QStringLiteral(" -- €") << QMessageBox::Yes
        << QByteArray("SELECT 'caf\xc3\xa9';\nSELECT 1; -- \xe2\x82\xac");
    // Answering No leaves the file's bytes as they were, and the save counts as not done.
    QTest::newRow("latin-1 gaining a euro, kept")
        << QByteArray("SELECT 'caf\xe9';\nSELECT 1;") << QStringLiteral("SELECT 'café';\nSELECT 1;")
        << QStringLiteral(" -- €") << QMessageBox::No << QByteArray("SELECT 'caf\xe9';\nSELECT 1;");
}

void TestScriptWindow::fileKeepsItsEncodingOnTheRoundTrip()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    QFETCH(QString, added);
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(QByteArray, saved);

    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("script.sql"));
    writeBytes(file, bytes);
    openWindow();
    queueFileName(file);
    m_window->btedAbrirClick();
    QCOMPARE(panel(0)->SynMemo1->text(), shown);
    panel(0)->SynMemo1->append(added);
    DialogSeamTesting::clearShown();
    // The question about UTF-8 is answered only in rows that expect it; shown() was cleared, so
    // only boxes from the save are counted.
    if (answer != QMessageBox::NoButton)
        queueButton(answer);
    // The save returns false only when the user keeps Latin-1 and so nothing is written.
    QCOMPARE(m_window->btedSalvarClick(), answer != QMessageBox::No);
    QCOMPARE(readBytes(file), saved);

    const QList<DialogSeamTesting::ShownDialog> boxes = DialogSeamTesting::shown();
    QCOMPARE(boxes.size(), answer == QMessageBox::NoButton ? 0 : 1);
    if (!boxes.isEmpty()) {
        QCOMPARE(boxes.first().text,
            textOf("script_salvar_em_utf8").arg(QStringLiteral("script.sql"), QStringLiteral("2")));
        QCOMPARE(boxes.first().buttons, QMessageBox::Yes | QMessageBox::No);
    }
    // The page stays unsaved after No, and says so.
    QCOMPARE(m_window->tabPicture(0), answer == QMessageBox::No ? 1 : 0);
}

void TestScriptWindow::openedFileKeepsItsBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("latin1");
    QTest::addColumn<QByteArray>("shown"); // the editor's text, as UTF-8
    QTest::addColumn<QByteArray>("saved"); // what Save As writes back

    // The window reads a file a MiB at a time.
    const QByteArray piece(1024 * 1024 - 1, 'x');
    const QByteArray split2 = piece + "\xc3\xa9;\n";
    QTest::newRow("character across two reads") << split2 << false << split2 << split2;
    // Two bytes shorter, so the four-byte character takes offsets 1048573 to 1048576: three bytes
    // in the first read and one in the second.
    const QByteArray split4 = piece.left(piece.size() - 2) + "\xf0\x9d\x84\x9e;\n";
    QTest::newRow("4-byte character across two reads") << split4 << false << split4 << split4;
    // The Latin-1 byte sits after 2097150 bytes of ASCII plus "caf", so it is in the third read,
    // after the first two reads looked like UTF-8.
    const QByteArray lateLatin1 = piece + piece + "caf\xe9;\n";
    QTest::newRow("latin-1 byte after the first read")
        << lateLatin1 << true << QByteArray(piece + piece + "caf\xc3\xa9;\n") << lateLatin1;
    // Saved a MiB of text at a time as well: the é becomes two bytes in the editor, across it.
    QTest::newRow("latin-1 character across two writes")
        << QByteArray(piece + "\xe9;\n") << true << QByteArray(piece + "\xc3\xa9;\n")
        << QByteArray(piece + "\xe9;\n");
    // CR is the last byte of the first read and LF the first of the second; they must still form
    // one line break.
    const QByteArray splitBreak = piece + "\r\nSELECT 1;\r\n";
    QTest::newRow("CR LF across two reads") << splitBreak << false << splitBreak << splitBreak;
    // Big enough that the room for the text is made while the window goes on, and made again
    // when the file turns out not to be UTF-8.
    QByteArray bigLatin1;
    // Nine lines of exactly one MiB each (piece plus '\n'), so the Latin-1 byte comes 9 MiB plus 3
    // bytes in.
    for (int i = 0; i < 9; ++i)
        bigLatin1 += piece + '\n';
    bigLatin1 += "caf\xe9;\r\n";
    QByteArray bigShown = bigLatin1;
    bigShown.replace('\xe9', "\xc3\xa9");
    QTest::newRow("latin-1 byte after 9 MiB") << bigLatin1 << true << bigShown << bigLatin1;
    // A lone lead byte at the end is not valid UTF-8, so the file is read as Latin-1, its last
    // byte shows as two UTF-8 bytes, and Save As writes the single byte back.
    QTest::newRow("ends inside a character")
        << QByteArray("SELECT 1;\xc3") << true << QByteArray("SELECT 1;\xc3\x83")
        << QByteArray("SELECT 1;\xc3");
    // CR LF, LF and CR alone are each kept as they are rather than made uniform.
    QTest::newRow("line breaks as they are")
        << QByteArray("a\r\nb\nc\rd\r\n\r\n") << false << QByteArray("a\r\nb\nc\rd\r\n\r\n")
        << QByteArray("a\r\nb\nc\rd\r\n\r\n");
    QTest::newRow("signature kept out of the text")
        << QByteArray("\xef\xbb\xbfSELECT '\xc3\xa9';") << false << QByteArray("SELECT '\xc3\xa9';")
        << QByteArray("\xef\xbb\xbfSELECT '\xc3\xa9';");
    // An empty file gives an empty page, not Latin-1, and Save As writes an empty file.
    QTest::newRow("empty file") << QByteArray() << false << QByteArray() << QByteArray();
}

// What the editor shows is the file's text, and Save As writes the file's own bytes back: no
// byte is replaced, lost or added on the way in or out, whatever the reads cut.
void TestScriptWindow::openedFileKeepsItsBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, latin1);
    QFETCH(QByteArray, shown);
    QFETCH(QByteArray, saved);

    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("script.sql"));
    writeBytes(file, bytes);
    openWindow();
    queueFileName(file);
    m_window->btedAbrirClick();
    SqlEditor &editor = *panel(0)->SynMemo1;
    QCOMPARE(editorBytes(editor), shown);
    // fromLatin1 keeps one character per byte, and "\r\n" is tried first in the alternation, so a
    // CR LF counts as one break. For "a\r\nb\nc\rd\r\n\r\n" that makes 5 breaks, so 6 lines; an
    // empty text has 1 line.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    int lineBreaks = 0;
    for (auto match = lineBreak.globalMatch(QString::fromLatin1(shown)); match.hasNext();
         match.next())
        ++lineBreaks;
    QCOMPARE(editor.lines(), lineBreaks + 1);
    // The page remembers the encoding it found, and that encoding is what Save As writes back.
    QCOMPARE(panel(0)->SaveDialog1.Encoding == ScriptEncoding::Latin1, latin1);
    // A freshly loaded page is unchanged: no unsaved picture, no modified flag, no undo history
    // and no changed-line marks.
    QCOMPARE(m_window->tabPicture(0), 0);
    QVERIFY(!editor.isModified());
    QVERIFY(!editor.isUndoAvailable());
    QVERIFY(editor.changedLines().isEmpty());
    QVERIFY(!editor.isReadOnly());

    const QString copy = folder.filePath(QStringLiteral("copy.sql"));
    queueFileName(copy);
    // Save As to another file returns true and must write `saved` byte for byte.
    QVERIFY(m_window->btedSalvarComoClick());
    QCOMPARE(readBytes(copy), saved);
}

void TestScriptWindow::bigFileLoadsBehindAProgressWindow_data()
{
    QTest::addColumn<qint64>("size");

    QTest::newRow("room made at once") << qint64(6 * 1024 * 1024);
    QTest::newRow("room made while the window goes on") << qint64(12 * 1024 * 1024);
}

// A big file goes in behind a progress window that holds input back; the window's event loop
// runs between the pieces while the page shows what it showed; at the end the page is the
// file's, highlighted, folded and edited as any page is.
void TestScriptWindow::bigFileLoadsBehindAProgressWindow()
{
    QFETCH(qint64, size);

    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("big.sql"));
    const QByteArray bytes = bigScript(size);
    writeBytes(file, bytes);
    openWindow();
    SqlEditor &editor = *panel(0)->SynMemo1;

    // A zero-interval timer fires on each turn of the event loop during the load, but it records
    // only while the progress window is visible: its modality, its value and the editor's line
    // count.
    int turns = 0;
    bool modal = true;
    QList<int> values;
    QList<int> lines;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        QProgressDialog *progress = loadProgress();
        if (!progress)
            return;
        ++turns;
        // The flag is ANDed on every turn, so a single turn in which the progress window is not
        // application-modal fails the test.
        modal = modal && progress->windowModality() == Qt::ApplicationModal;
        values << progress->value();
        lines << editor.lines();
    });
    // Started before btedAbrirClick, because the load turns the event loop from inside that call,
    // which is when the timer can fire.
    watch.start(0);
    queueFileName(file);
    m_window->btedAbrirClick();
    watch.stop();

    // At least three turns proves the event loop ran between the pieces of the load.
    QVERIFY2(turns >= 3, qPrintable(QString::number(turns)));
    QVERIFY(modal);
    // Progress never goes back and moves forward at least once.
    QVERIFY(std::is_sorted(values.cbegin(), values.cend()));
    QVERIFY(values.first() < values.last());
    // The editor kept one line on every turn, so the page showed its former empty text until the
    // load ended.
    QCOMPARE(lines, QList<int>(lines.size(), 1));
    QVERIFY(!loadProgress());
    QCOMPARE(editorBytes(editor), bytes);
    QCOMPARE(m_window->PageControl1->tabText(0), QStringLiteral("big.sql"));
    QCOMPARE(m_window->tabPicture(0), 0);
    QVERIFY(!editor.isModified());
    QVERIFY(!editor.isUndoAvailable());
    QVERIFY(editor.changedLines().isEmpty());

    // A new page holding the file's first line is highlighted and set up alike.
    m_window->btedNovoClick();
    SqlEditor &fresh = *panel(1)->SynMemo1;
    fresh.setText(QString::fromUtf8(bytes.left(bytes.indexOf('\n') + 1)));
    const QStringList loaded = documentSettings(editor);
    QCOMPARE(loaded, documentSettings(fresh));
    const QStringList styles = loaded.at(loaded.size() - 2).split(u' ', Qt::SkipEmptyParts);
    QVERIFY2(QSet<QString>(styles.cbegin(), styles.cend()).size() > 1, "the text is highlighted");

    // A change is marked and undone as on any page.
    editor.SendScintilla(QsciScintillaBase::SCI_GOTOPOS, 0UL);
    editor.insert(QStringLiteral("é"));
    QVERIFY(editor.isModified());
    QCOMPARE(editor.changedLines(), QList<int> { 0 });
    editor.undo();
    QCOMPARE(editorBytes(editor), bytes);
}

void TestScriptWindow::cancelledLoadLeavesThePageAsItWas_data()
{
    QTest::addColumn<bool>("firstPageTouched"); // so the file gets a page of its own
    QTest::addColumn<bool>("byClosing"); // the progress window closed instead of Cancel
    QTest::addColumn<bool>("byEscape"); // Esc typed in the progress window instead of Cancel
    QTest::addColumn<qint64>("size");

    // Loads of 6 MiB and 48 MiB; the larger one is cancelled while room for its text is still
    // being made.
    constexpr qint64 small = 6 * 1024 * 1024;
    QTest::newRow("into the untouched page, cancelled") << false << false << false << small;
    QTest::newRow("into a new page, cancelled") << true << false << false << small;
    QTest::newRow("into a new page, progress closed") << true << true << false << small;
    // The window the load opened takes the user's keys while everything else refuses them.
    QTest::newRow("into a new page, Esc typed") << true << false << true << small;
    // Cancelled while the room for the text is still being made.
    constexpr qint64 big = 48 * 1024 * 1024;
    QTest::newRow("room being made, into the untouched page") << false << false << false << big;
    QTest::newRow("room being made, into a new page, closed") << true << true << false << big;
    QTest::newRow("room being made, Esc typed") << false << false << true << big;
}

void TestScriptWindow::cancelledLoadLeavesThePageAsItWas()
{
    QFETCH(bool, firstPageTouched);
    QFETCH(bool, byClosing);
    QFETCH(bool, byEscape);
    QFETCH(qint64, size);

    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("big.sql"));
    writeBytes(file, bigScript(size));
    openWindow();
    if (firstPageTouched)
        panel(0)->SynMemo1->setText(QStringLiteral("SELECT 1;"));
    const QString firstText = panel(0)->SynMemo1->text();
    const int firstPicture = m_window->tabPicture(0);

    // Acts once, on the first turn that finds the progress window, then ignores later turns.
    bool cancelled = false;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        QProgressDialog *progress = loadProgress();
        if (!progress || cancelled)
            return;
        cancelled = true;
        if (byClosing) {
            // Closing the progress window has to count as cancelling, just as the Cancel button
            // does.
            progress->close();
        } else if (byEscape) {
            for (const QEvent::Type type : { QEvent::KeyPress, QEvent::KeyRelease }) {
                // Esc goes through the window system to the progress window's own handle, as a
                // real key press does, while other windows refuse input.
                QWindowSystemInterface::handleKeyEvent<
                    QWindowSystemInterface::AsynchronousDelivery>(
                    progress->windowHandle(), type, Qt::Key_Escape, Qt::NoModifier);
            }
        } else {
            // Clicks the first push button found in the progress window.
            progress->findChild<QPushButton *>()->click();
        }
    });
    watch.start(0);
    queueFileName(file);
    // Ok answers the information box that reports the cancelled load.
    queueButton(QMessageBox::Ok);
    m_window->btedAbrirClick();
    watch.stop();

    QVERIFY(cancelled);
    QVERIFY(!loadProgress());
    QCOMPARE(DialogSeamTesting::shown().last().text,
        QStringLiteral("Opening big.sql was cancelled: the page was left as it was."));
    QCOMPARE(DialogSeamTesting::shown().last().icon, QMessageBox::Information);
    // Flushes pending deletions, so a page widget already scheduled for deletion is gone from
    // PageControl1 before the pages are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(m_window->PageControl1->count(), 1);
    QCOMPARE(m_window->PageControl1->currentIndex(), 0);
    SqlEditor &editor = *panel(0)->SynMemo1;
    QCOMPARE(editor.text(), firstText);
    QCOMPARE(m_window->tabPicture(0), firstPicture);
    // The page kept no file name and its caption is back to "Script 1": the cancelled load left no
    // trace of the file.
    QVERIFY(panel(0)->SaveDialog1.FileName.isEmpty());
    QCOMPARE(m_window->PageControl1->tabText(0), QStringLiteral("Script 1"));
    // An untouched page must also be left with no modified flag and no undo history; a touched
    // page keeps its own.
    if (!firstPageTouched) {
        QVERIFY(!editor.isModified());
        QVERIFY(!editor.isUndoAvailable());
    }
    QVERIFY(!editor.isReadOnly());
}

void TestScriptWindow::inputDuringALongStepIsRefused_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<bool>("fromWindowSystem");

    // Three steps, each with the two ways of sending input, make six rows.
    for (const char *step :
        { "opening the window", "opening a big file", "replacing all over a big text" }) {
        QTest::addRow("%s, posted", step) << QString::fromLatin1(step) << false;
        QTest::addRow("%s, from the window system", step) << QString::fromLatin1(step) << true;
    }
}

// A long step of the window repaints the windows between its pieces, but what the user types
// meanwhile into another window is refused, not acted on during the step nor handed over once
// it ends; the same typing reaches the field once no step runs.
void TestScriptWindow::inputDuringALongStepIsRefused()
{
    QFETCH(QString, step);
    QFETCH(bool, fromWindowSystem);

    // A separate window with a focused line edit, exposed on screen, so that typed keys would
    // reach the field unless they are refused.
    QWidget other;
    auto *field = new QLineEdit(&other);
    field->setObjectName(QStringLiteral("typedInto"));
    (new QVBoxLayout(&other))->addWidget(field);
    other.show();
    other.activateWindow();
    field->setFocus();
    QVERIFY(QTest::qWaitForWindowExposed(&other));

    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("big.sql"));
    if (step == u"opening the window") {
        // The keys are queued before the window opens, so they are pending while it is being
        // built.
        typeMeanwhile(*field, fromWindowSystem);
        QVERIFY(openWindow());
    } else if (step == u"opening a big file") {
        // 6 MiB is big enough for the load to run behind its progress window.
        writeBytes(file, bigScript(6 * 1024 * 1024));
        QVERIFY(openWindow());
        typeMeanwhile(*field, fromWindowSystem);
        queueFileName(file);
        m_window->btedAbrirClick();
        QCOMPARE(m_window->PageControl1->tabText(0), QStringLiteral("big.sql"));
    } else {
        QVERIFY(openWindow());
        SqlEditor &editor = *panel(0)->SynMemo1;
        // The big text goes straight into the editor, and the cursor starts at the top so the
        // downward replace covers all of it.
        editor.loadText(QString::fromUtf8(bigScript(6 * 1024 * 1024)));
        editor.setCursorPosition(0, 0);
        m_window->findChild<QToolButton *>(QStringLiteral("btedSubstituir"))->click();
        auto *dialog = m_window->findChild<QDialog *>(QStringLiteral("ReplaceDialog1"));
        QVERIFY(dialog && dialog->isVisible());
        dialog->findChild<QLineEdit *>(QStringLiteral("findText"))->setText(u"INSERT"_qs);
        dialog->findChild<QLineEdit *>(QStringLiteral("replaceText"))->setText(u"REPLACE"_qs);
        dialog->findChild<QRadioButton *>(QStringLiteral("directionDown"))->setChecked(true);
        // The keys are queued after the dialog is set up and before Replace All starts, so they
        // are pending during the long step.
        typeMeanwhile(*field, fromWindowSystem);
        queueButton(QMessageBox::Ok);
        dialog->findChild<QPushButton *>(QStringLiteral("replaceAll"))->click();
        // The first line now starts with "REPLACE INTO", so Replace All did run over the text.
        QVERIFY(editor.text().startsWith(u"REPLACE INTO"_qs));
        dialog->close();
    }
    // Hands over anything still queued; the field must stay empty, which proves the keys were
    // dropped rather than delivered late.
    QCoreApplication::processEvents();
    QCOMPARE(field->text(), QString());

    // With no step running, the same typing must reach the field, so the empty field above comes
    // from the step and not from the way the keys are sent.
    other.activateWindow();
    field->setFocus();
    typeMeanwhile(*field, fromWindowSystem);
    QCoreApplication::processEvents();
    QCOMPARE(field->text(), u"x"_qs);
}

void TestScriptWindow::windowKeysReachTheWindowNotTheEditor_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("wired"); // false: the command does not exist yet
    QTest::addColumn<QString>("textAfter");

    // Each row names the key, the action expected to receive it and the editor's text afterwards.
    QTest::newRow("F5 runs the query")
        << int(Qt::Key_F5) << int(Qt::NoModifier) << "MenuItem63" << true << "SELECT 1;";
    QTest::newRow("F9 runs the script")
        << int(Qt::Key_F9) << int(Qt::NoModifier) << "MenuItem64" << true << "SELECT 1;";
    QTest::newRow("Ctrl+F finds") << int(Qt::Key_F) << int(Qt::ControlModifier) << "MenuItem22"
                                  << true << "SELECT 1;";
    QTest::newRow("Ctrl+R replaces")
        << int(Qt::Key_R) << int(Qt::ControlModifier) << "MenuItem23" << true << "SELECT 1;";
    // Ctrl+D also duplicates a line in the editor, so "-- SELECT 1;" proves the action commented
    // the line and the editor did not also handle the key.
    QTest::newRow("Ctrl+D comments once, not also duplicating the line")
        << int(Qt::Key_D) << int(Qt::ControlModifier) << "MenuItem54" << true << "-- SELECT 1;";
}

// The editor would otherwise take some of these keys itself (Ctrl+D duplicates a line).
void TestScriptWindow::windowKeysReachTheWindowNotTheEditor()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, item);
    QFETCH(bool, wired);
    QFETCH(QString, textAfter);

    openWindow();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    SqlEditor *editor = panel(0)->SynMemo1;
    editor->setText(QStringLiteral("SELECT 1;"));
    editor->setFocus();
    auto *action = m_window->findChild<QAction *>(item);
    QVERIFY(action);
    QSignalSpy triggered(action, &QAction::triggered);

    // Every row is wired: the key, typed into the focused editor, triggers the action exactly
    // once, and the text shows what the action alone did.
    if (wired) {
        QVERIFY(action->isEnabled());
        QTest::keyClick(editor, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(triggered.size(), 1);
        QCOMPARE(editor->text(), textAfter);
        return;
    }
    // Its command does not exist yet: the key does nothing at all.
    QVERIFY(!action->isEnabled());
    QTest::keyClick(editor, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(triggered.size(), 0);
    QCOMPARE(editor->text(), QStringLiteral("SELECT 1;"));

    action->setEnabled(true);
    QTest::keyClick(editor, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(triggered.size(), 1);
    QCOMPARE(editor->text(), QStringLiteral("SELECT 1;"));
}

void TestScriptWindow::fullScreenKeyTogglesBackToTheFormerState_data()
{
    QTest::addColumn<bool>("maximised");
    QTest::newRow("normal") << false;
    QTest::newRow("maximised") << true;
}

void TestScriptWindow::fullScreenKeyTogglesBackToTheFormerState()
{
    QFETCH(bool, maximised);
    openWindow();
    if (maximised)
        m_window->showMaximized();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    // Keeps the full state from before, so the second F11 can be checked to restore it, maximised
    // or not.
    const Qt::WindowStates before = m_window->windowState();
    QCOMPARE(before.testFlag(Qt::WindowMaximized), maximised);
    // The item sits in a menu out of sight; the key works all the same, from the editor too.
    auto *item = m_window->findChild<QAction *>(QStringLiteral("MenuItem60"));
    QVERIFY(item && item->isEnabled());
    // MenuItem24 stays hidden while the F11 shortcut still works.
    QVERIFY(!m_window->MenuItem24->isVisible());
    SqlEditor *editor = panel(0)->SynMemo1;
    editor->setFocus();

    QTest::keyClick(editor, Qt::Key_F11);
    // QTRY_VERIFY waits because the state change goes through the window system.
    QTRY_VERIFY(m_window->isFullScreen());
    // Full screen must not also keep the window above all others.
    QVERIFY(!m_window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QTest::keyClick(editor, Qt::Key_F11);
    QTRY_VERIFY(!m_window->isFullScreen());
    QCOMPARE(m_window->windowState(), before);
}

void TestScriptWindow::newPageKeyWantsControlAlone()
{
    openWindow();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    panel(0)->SynMemo1->setFocus();
    // Ctrl+Shift+N does not match the new-page key, so no page is added; Ctrl+N alone adds "Script
    // 2".
    QTest::keyClick(panel(0)->SynMemo1, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(m_window->PageControl1->count(), 1);
    QTest::keyClick(panel(0)->SynMemo1, Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(m_window->PageControl1->count(), 2);
    QCOMPARE(m_window->PageControl1->tabText(1), QStringLiteral("Script 2"));

    // Ctrl+S from the editor saves its page.
    QTemporaryDir folder;
    panel(1)->SynMemo1->setText(QStringLiteral("SELECT 2;"));
    panel(1)->SynMemo1->setFocus();
    // The page has no file, so Ctrl+S opens the save dialog, and the queued name answers it.
    queueFileName(folder.filePath(QStringLiteral("two.sql")));
    QTest::keyClick(panel(1)->SynMemo1, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(readBytes(folder.filePath(QStringLiteral("two.sql"))), QByteArray("SELECT 2;"));
    // The save clears the unsaved picture of page 1.
    QCOMPARE(m_window->tabPicture(1), 0);
}

void TestScriptWindow::saveAllAsksOnlyForPagesWithoutFile()
{
    QTemporaryDir folder;
    const QString first = folder.filePath(QStringLiteral("first.sql"));
    const QString third = folder.filePath(QStringLiteral("third.sql"));
    writeBytes(first, "1");
    writeBytes(third, "3");
    openWindow();
    // The first file reuses the untouched page 0, the new page is 1, and the third file opens at
    // index 2, which the text checks below rely on.
    queueFileName(first);
    m_window->btedAbrirClick();
    m_window->btedNovoClick();
    queueFileName(third);
    m_window->btedAbrirClick();
    QCOMPARE(m_window->PageControl1->count(), 3);
    for (int tab = 0; tab < 3; ++tab)
        panel(tab)->SynMemo1->setText(QStringLiteral("page %1").arg(tab + 1));

    const QString second = folder.filePath(QStringLiteral("second.sql"));
    // Only page 1 has no file, so Save All shows a single dialog, which this name answers.
    queueFileName(second);
    QVERIFY(m_window->btedSalvarTudoClick());
    // The dialog offers the page's caption "Script 2" as its name.
    QCOMPARE(DialogSeamTesting::shown().last().defaultName, QStringLiteral("Script 2"));
    QCOMPARE(readBytes(first), QByteArray("page 1"));
    QCOMPARE(readBytes(second), QByteArray("page 2"));
    QCOMPARE(readBytes(third), QByteArray("page 3"));
    // The page takes the name of the file it was saved to.
    QCOMPARE(m_window->PageControl1->tabText(1), QStringLiteral("second.sql"));
    for (int tab = 0; tab < 3; ++tab)
        QCOMPARE(m_window->tabPicture(tab), 0);
}

void TestScriptWindow::exportsHtmlWithoutTouchingThePage()
{
    openWindow();
    panel(0)->SynMemo1->setText(QStringLiteral("SELECT 1 < 2;"));
    QTemporaryDir folder;
    // A name without an extension gets ".html", which the read below expects.
    queueFileName(folder.filePath(QStringLiteral("export")));
    m_window->MenuItem8->trigger();
    const auto shown = DialogSeamTesting::shown();
    QCOMPARE(shown.last().defaultName, QStringLiteral("script.html"));
    QCOMPARE(shown.last().filter, QStringLiteral("HTML|*.html;*.HTML;*.Html;*.htm;*.HTM;*.Htm"));
    const QByteArray html = readBytes(folder.filePath(QStringLiteral("export.html")));
    // The '<' in the text is written as "&lt;" in the HTML.
    QVERIFY(html.contains("&lt;"));
    QVERIFY(html.contains("SELECT"));
    // Exporting gives the page no file name and leaves it marked unsaved.
    QVERIFY(panel(0)->SaveDialog1.FileName.isEmpty());
    QCOMPARE(m_window->tabPicture(0), 1);
}

void TestScriptWindow::printsTheChosenPagesThroughTheReport()
{
    openWindow();
    QStringList lines;
    // 200 lines fill several printed pages, so a range of 2 to 3 is a real choice.
    for (int i = 1; i <= 200; ++i)
        lines << QStringLiteral("SELECT %1 AS line_number FROM dual;").arg(i);
    panel(0)->SynMemo1->setText(lines.join(u'\n'));

    const QString pdf = m_fixture.filePath(QStringLiteral("script.pdf"));
    int offered = 0;
    // The callback runs in place of the print dialog's exec and receives the dialog itself.
    DialogSeamTesting::queueExec([&](QDialog &dialog) {
        auto *print = qobject_cast<QPrintDialog *>(&dialog);
        QVERIFY(print);
        offered = print->maxPage();
        // By default the dialog offers every page, from 1 to maxPage.
        QCOMPARE(print->fromPage(), 1);
        QCOMPARE(print->toPage(), offered);
        // Accepting applies the dialog's own printer choice; the PDF file is chosen after.
        dialog.accept();
        print->printer()->setOutputFormat(QPrinter::PdfFormat);
        print->printer()->setOutputFileName(pdf);
        print->printer()->setPrintRange(QPrinter::PageRange);
        // Only pages 2 and 3 are printed to the PDF file.
        print->printer()->setFromTo(2, 3);
    });
    m_window->btedImprimirClick();
    QVERIFY(offered >= 3);
    const QByteArray written = readBytes(pdf);
    QVERIFY(written.startsWith("%PDF"));
    // "[^s]" skips "/Type /Pages", the page tree, so only page objects are counted; 2 matches
    // means exactly pages 2 and 3 were printed.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page[^s]"));
    QCOMPARE(QString::fromLatin1(written).count(page), 2);
}

void TestScriptWindow::previewRunsThroughTheDialogSeam()
{
    openWindow();
    panel(0)->SynMemo1->setText(QStringLiteral("SELECT 1;"));
    bool previewed = false;
    DialogSeamTesting::queueExec([&](QDialog &dialog) {
        // The preview is shown as a dialog named "reportPreview"; rejecting it at once ends the
        // preview.
        previewed = dialog.objectName() == u"reportPreview";
        dialog.reject();
    });
    m_window->btedVisualizarImprimir->click();
    QVERIFY(previewed);
}

void TestScriptWindow::completionAfterTableDotListsItsColumns_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("heldByWorker"); // while the dot is typed
    // The same table named bare, in backquotes, in double quotes or in brackets must give the same
    // column list.
    QTest::newRow("bare") << "SELECT film." << false;
    QTest::newRow("backquotes") << "SELECT `film`." << false;
    QTest::newRow("double quotes") << "SELECT \"film\"." << false;
    QTest::newRow("brackets") << "SELECT [film]." << false;
    QTest::newRow("session held by a worker") << "SELECT film." << true;
}

void TestScriptWindow::completionAfterTableDotListsItsColumns()
{
    // Skips the test when no test server is available.
    REQUIRE_TEST_SERVER();
    QFETCH(QString, typed);
    QFETCH(bool, heldByWorker);
    Conexao = TestServer::connect();
    // DROP IF EXISTS clears a table left over from a run that failed before the final DROP.
    heldSession(*Conexao).executeDirect(QStringLiteral("DROP TABLE IF EXISTS film"));
    heldSession(*Conexao).executeDirect(
        QStringLiteral("CREATE TABLE film (film_id INT PRIMARY KEY, "
                       "title VARCHAR(128) NOT NULL, rental_rate DECIMAL(4,2))"));
    // The completion finds a table by name in this global list, in which "film" is one of the
    // quoted names.
    ListaTabelas = QStringLiteral("\"actor\",\"film\"");

    openWindow();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    SqlEditor *editor = panel(0)->SynMemo1;
    editor->setFocus();
    // A worker (the F9 run's, say) holds the session without a wait of the UI thread.
    std::optional<WorkerHold> worker;
    // WorkerHold holds the session from outside the UI thread while the dot is typed.
    if (heldByWorker)
        worker.emplace(*Conexao);
    // Typing the text including its dot is what opens the completion.
    QTest::keyClicks(editor, typed);
    SqlCompletionPopup *popup = panel(0)->SynCompletion1;
    if (heldByWorker) {
        // The list waits for the worker to let go of the session.
        QTest::qWait(300);
        // After 300 ms the list must still be closed, because the session is held.
        QVERIFY(!popup->isOpen());
        worker->release();
    }
    QTRY_VERIFY(popup->isOpen());
    QStringList items;
    for (const CompletionItem &item : popup->shownItems())
        items << item.text;
    // Columns come in table order, each as its name followed by " :" and its type.
    QCOMPARE(items,
        QStringList({ QStringLiteral("film_id :INT"), QStringLiteral("title :VARCHAR(128)"),
            QStringLiteral("rental_rate :DECIMAL(4,2)") }));

    // Accepting a column puts in its name without the type.
    QTest::keyClick(editor, Qt::Key_Return);
    // Return inserts only the column's name after the dot, not the type shown in the list.
    QCOMPARE(editor->text(), typed + QStringLiteral("film_id"));
    // Reached only when every check passed, since a failed check returns early; the next run's
    // DROP IF EXISTS clears what is left.
    heldSession(*Conexao).executeDirect(QStringLiteral("DROP TABLE film"));
}

// QTEST_MAIN provides main, and the .moc include is needed because the Q_OBJECT class is declared
// in this .cpp file.
QTEST_MAIN(TestScriptWindow)
#include "tst_script_window.moc"
