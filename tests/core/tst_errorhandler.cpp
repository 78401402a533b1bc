/*
 * Checks the application object's handling of failures thrown from event-loop slots. Each throw is
 * handed to the installed error handler, which, judging by the expected results, shows either a
 * critical "Error" message box for connection and data-access failures or the modal error window
 * with End and Continue buttons. Every dialog is intercepted by DialogSeamTesting, and each test
 * queues one answer for it beforehand. The tests share the global English texts, the error window
 * pointer fErros and the connection manager dialog. init starts each test with the interception on
 * and empty, and cleanup puts the default main window and connection manager back.
 */
#include "core/ErrorHandler.h"
#include "core/LanguageTexts.h"
#include "core/uErros.h"

#include "platform/db/SqlError.h"
#include "platform/ui/Dialogs.h"

#include <QCloseEvent>
#include <QtTest>

#include <stdexcept>

namespace {

// The handler looks up these keys. In the message boxes %1 comes out as "\r\n\r\n" and %2 as
// "\r\n" plus the message, so message "m" gives "Could not connect.\r\n\r\nMessage:\r\nm".
const char *const englishTexts = "erro=Error\n"
                                 "nao_possivel_conectar=Could not connect.%1Message:%2\n"
                                 "erro_acesso_dados=Data access failed.%1Message:%2\n"
                                 "erro_inesperado=An unexpected error occurred\n"
                                 "erro_inesperado_mensagem=Details:%1Go on or end?\n"
                                 "derro_1=End the program\n"
                                 "derro_2=Continue\n";

// Throws, from inside the event loop, the kind of failure a handler may raise.
void throwLater(const QString &kind, const QString &message)
{
    // The zero delay makes the throw leave a slot run by the event loop rather than the test
    // function, which is the path the application object has to catch.
    QTimer::singleShot(0, qApp, [kind, message] {
        // SqlError's text reaches the handler with "SQL Error: " in front of it, as the expected
        // box texts show. Any kind other than "sql" or "std" throws an int, which is no exception
        // class.
        if (kind == u"sql")
            throw SqlError(message);
        if (kind == u"std")
            throw std::runtime_error(message.toStdString());
        throw 42;
    });
}

// The main window as the error window's End meets it: its close either goes through or is
// refused because the user keeps unsaved work; a refusal ends the test's loop with its own
// code once the event loop runs on.
class MainWindowStandIn : public QWidget
{
public:
    // This differs from the normal exit code 0 and from the safety timer's 99, so exec's return
    // value tells a refused close apart from an ended program.
    static constexpr int goesOn = 7;

    explicit MainWindowStandIn(bool userKeepsWork)
        : m_userKeepsWork(userKeepsWork)
    {
    }
    int closeRequests = 0;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        // The test requires exactly one close request per click on End.
        ++closeRequests;
        if (!m_userKeepsWork) {
            event->accept();
            return;
        }
        event->ignore();
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(goesOn); });
    }

private:
    bool m_userKeepsWork;
};

// The error window is freed after its failure, so its labels and buttons are copied here from
// inside the exec hook.
struct ErrorWindowSeen
{
    bool shown = false;
    QString headline;
    QString message;
    bool endButtonVisible = false;
    QString endCaption;
    QString continueCaption;
};

} // namespace

class TstErrorHandler : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void failureIsSortedByItsMessage_data();
    void failureIsSortedByItsMessage();
    void connectionManagerClosedOnlyWhenShown_data();
    void connectionManagerClosedOnlyWhenShown();
    void continueButtonKeepsTheProgramRunning();
    void endButtonClosesTheMainWindowFirst_data();
    void endButtonClosesTheMainWindowFirst();
    void failingHandlerDoesNotEscape();

private:
    QWidget m_mainWindow;
};

void TstErrorHandler::initTestCase()
{
    // Both the exception handler and the error handling are VexaApplication's, so the tests are
    // meaningless under any other application object.
    QVERIFY(qobject_cast<VexaApplication *>(qApp));
    // The global texts are replaced by the English set, so every expected string can be compared
    // literally.
    Traducoes = std::make_unique<LanguageTexts>();
    Traducoes->setText(QString::fromUtf8(englishTexts));
    installLanguageLookup();
    installErrorHandler(&m_mainWindow);
}

void TstErrorHandler::init()
{
    DialogSeamTesting::setEnabled(true);
    DialogSeamTesting::reset();
}

void TstErrorHandler::cleanup()
{
    // A leftover answer means a dialog the test expected was never shown.
    QCOMPARE(DialogSeamTesting::pendingAnswers(), 0);
    DialogSeamTesting::setEnabled(false);
    installErrorHandler(&m_mainWindow);
    setConnectionManagerDialog(nullptr);
}

void TstErrorHandler::failureIsSortedByItsMessage_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    // Rows whose expected text is empty expect the error window.
    QTest::addColumn<QString>("expectedBox"); // empty: the error window

    QTest::newRow("server error") << "sql"
                                  << "Table 'x' doesn't exist"
                                  << "Data access failed.\r\n\r\nMessage:\r\nSQL Error: Table 'x' "
                                     "doesn't exist";
    // "SQL" anywhere in a plain failure's message selects the data-access box. The next row shows
    // that the match is case-sensitive.
    QTest::newRow("SQL inside another failure")
        << "std"
        << "cannot parse the SQL text"
        << "Data access failed.\r\n\r\nMessage:\r\ncannot parse the SQL text";
    QTest::newRow("lower-case sql") << "std"
                                    << "sql error"
                                    << "";
    QTest::newRow("network failure")
        << "std"
        << "Unable to complete network request to host \"db\""
        << "Could not connect.\r\n\r\nMessage:\r\nUnable to complete network request to host "
           "\"db\"";
    // The network text is tested before the SQL text: a SqlError whose message holds it still
    // gives the connection box.
    QTest::newRow("network text beats SQL")
        << "sql"
        << "Unable to complete network request"
        << "Could not connect.\r\n\r\nMessage:\r\nSQL Error: Unable to complete network request";
    QTest::newRow("other failure") << "std"
                                   << "Division by zero"
                                   << "";
    QTest::newRow("not an exception class") << "int"
                                            << ""
                                            << "";
}

void TstErrorHandler::failureIsSortedByItsMessage()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    QFETCH(QString, expectedBox);

    ErrorWindowSeen seen;
    if (expectedBox.isEmpty()) {
        // The hook records the window's labels and buttons before clicking Continue, because the
        // click closes the window.
        DialogSeamTesting::queueExec([&seen](QDialog &dialog) {
            auto *window = qobject_cast<TfErros *>(&dialog);
            QVERIFY(window);
            seen.shown = true;
            seen.headline = window->Label1->text();
            seen.message = window->Label2->text();
            seen.endButtonVisible = !window->BitBtn2->isHidden();
            seen.endCaption = window->BitBtn2->text();
            seen.continueCaption = window->BitBtn1->text();
            QTest::mouseClick(window->BitBtn1, Qt::LeftButton);
        });
    } else {
        DialogSeamTesting::queueButton(QMessageBox::Ok);
    }

    // The wait cursor lets the test check that the handler restores the default cursor before it
    // shows anything.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    throwLater(kind, message);
    // QTRY keeps the event loop running until the timer has thrown and the queued answer has been
    // used.
    QTRY_COMPARE(DialogSeamTesting::pendingAnswers(), 0);

    QVERIFY2(!QApplication::overrideCursor(), "the cursor is back to the default");
    const auto shown = DialogSeamTesting::shown();
    QCOMPARE(shown.size(), 1);
    if (expectedBox.isEmpty()) {
        QVERIFY(seen.shown);
        QCOMPARE(seen.headline, "An unexpected error occurred");
        QCOMPARE(seen.message, "Details:\r\n" + message + "\r\n\r\nGo on or end?");
        QVERIFY(seen.endButtonVisible);
        QCOMPARE(seen.endCaption, "End the program");
        QCOMPARE(seen.continueCaption, "Continue");
        QCOMPARE(shown.first().kind, DialogSeamTesting::Kind::ModalDialog);
    } else {
        QCOMPARE(shown.first().kind, DialogSeamTesting::Kind::MessageBox);
        QCOMPARE(shown.first().text, expectedBox);
        QCOMPARE(shown.first().caption, "Error");
        QCOMPARE(shown.first().icon, QMessageBox::Critical);
    }
    QTRY_VERIFY(!fErros); // each window is freed by the failure that opened it
}

void TstErrorHandler::connectionManagerClosedOnlyWhenShown_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("shownOnScreen");
    QTest::addColumn<bool>("closed");

    QTest::newRow("network failure, shown") << "Unable to complete network request" << true << true;
    QTest::newRow("SQL failure, shown") << "SQL Error: Lost connection" << true << true;
    QTest::newRow("network failure, hidden")
        << "Unable to complete network request" << false << false;
}

void TstErrorHandler::connectionManagerClosedOnlyWhenShown()
{
    QFETCH(QString, message);
    QFETCH(bool, shownOnScreen);
    QFETCH(bool, closed);

    // The manager starts as Accepted, so closing it shows up as its result turning to Rejected.
    QDialog manager;
    setConnectionManagerDialog(&manager);
    manager.setResult(QDialog::Accepted);
    if (shownOnScreen)
        manager.show();

    DialogSeamTesting::queueButton(QMessageBox::Ok);
    throwLater("std", message);
    QTRY_COMPARE(DialogSeamTesting::pendingAnswers(), 0);

    // For the hidden row the manager stays hidden and its result stays Accepted.
    QCOMPARE(manager.isVisible(), shownOnScreen && !closed);
    QCOMPARE(manager.result(), closed ? int(QDialog::Rejected) : int(QDialog::Accepted));
}

void TstErrorHandler::continueButtonKeepsTheProgramRunning()
{
    int result = -1;
    DialogSeamTesting::queueExec([&result](QDialog &dialog) {
        QTest::mouseClick(dialog.findChild<QPushButton *>("BitBtn1"), Qt::LeftButton);
        result = dialog.result();
    });
    // The loop must outlive the failure: it is stopped by the later timer only.
    QTimer::singleShot(0, [] { throw std::runtime_error("first"); });
    // Continue must not stop the loop. Only this timer does, and a loop ended by the handler would
    // return some other code.
    QTimer::singleShot(50, qApp, [] { QCoreApplication::exit(7); });
    QCOMPARE(QCoreApplication::exec(), 7);
    // Continue ends the error window with Accepted.
    QCOMPARE(result, int(QDialog::Accepted));
}

void TstErrorHandler::endButtonClosesTheMainWindowFirst_data()
{
    QTest::addColumn<bool>("userKeepsWork");

    QTest::newRow("the main window closes: the program ends") << false;
    QTest::newRow("the user keeps unsaved work: the program goes on") << true;
}

void TstErrorHandler::endButtonClosesTheMainWindowFirst()
{
    QFETCH(bool, userKeepsWork);

    MainWindowStandIn mainWindow(userKeepsWork);
    installErrorHandler(&mainWindow);
    bool windowClosed = false;
    DialogSeamTesting::queueExec([&windowClosed](QDialog &dialog) {
        QTest::mouseClick(dialog.findChild<QPushButton *>("BitBtn2"), Qt::LeftButton);
        // This is read after the click: the error window is hidden even when the main window
        // refuses to close.
        windowClosed = !dialog.isVisible();
    });
    QTimer::singleShot(0, [] { throw std::runtime_error("fatal"); });
    // A loop that does not end would be stopped here with another code.
    QTimer safety;
    safety.setSingleShot(true);
    connect(&safety, &QTimer::timeout, qApp, [] { QCoreApplication::exit(99); });
    safety.start(5000);
    QCOMPARE(QCoreApplication::exec(), userKeepsWork ? MainWindowStandIn::goesOn : 0);
    QCOMPARE(mainWindow.closeRequests, 1);
    QVERIFY(windowClosed);
    QVERIFY(!fErros);
}

void TstErrorHandler::failingHandlerDoesNotEscape()
{
    bool called = false;
    // A handler that throws checks that its second exception is caught and logged, not propagated
    // out of the event loop.
    VexaApplication::setExceptionHandler([&called](QObject *, const QString &) {
        called = true;
        throw std::runtime_error("the handler itself failed");
    });
    // This both requires and silences that exact critical message.
    QTest::ignoreMessage(QtCriticalMsg, "The exception handler failed on: boom");
    throwLater("std", "boom");
    QTRY_VERIFY(called);
    // No dialog is shown, because the replaced handler is the only one called.
    QCOMPARE(DialogSeamTesting::shown().size(), 0);
}

// The application object is the unit under test, so it is built here in place of the
// plain QApplication that QTEST_MAIN would create.
int main(int argc, char *argv[])
{
    VexaApplication app(argc, argv);
    // The application behaves as on a 96 DPI screen, whatever the desktop's setting.
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TstErrorHandler test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_errorhandler.moc"
