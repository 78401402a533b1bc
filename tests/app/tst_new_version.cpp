/*
 * Tests the new-version check window against a small HTTP server that the test runs on the
 * loopback, with the program's version address setting pointed at it. VersionServer answers each
 * GET once its request head is complete, or stays silent when built with a null reply.
 * OpenedAddresses captures desktop URL openings, so the download button can be clicked without
 * starting a browser. Each test starts the full program and stores the address through
 * pointCheckAt. runCheck then shows a TfNewVersion and waits for Label3 to leave its checking
 * text. Finally the state text, its colour, the download button and the opened addresses are
 * compared with the row.
 */
#include "app/uNewVersion.h"
#include "app/uPrincipal.h"
#include "core/LanguageTexts.h"
#include "core/uDados.h"
#include "version.h"

#include "support/FixtureStep.h"
#include "support/ProgramFixture.h"

#include "platform/FormatSettings.h"
#include "platform/db/ServerWait.h"
#include "platform/ui/Dialogs.h"

#include <QAction>
#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

namespace {

// A version server on the loopback: answers every GET with one canned reply, or never
// answers at all. It runs on the test's thread, which the check's wait keeps serving.
class VersionServer : public QObject
{
    Q_OBJECT

public:
    // A null reply: the server takes the request and stays silent.
    VersionServer(int status, const QByteArray &reply)
        : m_status(status)
        , m_reply(reply)
    {
        connect(&m_server, &QTcpServer::newConnection, this, &VersionServer::accept);
        // Port 0 by default, so the system picks a free port and address() reads it back. QVERIFY
        // here records a failure and leaves the constructor early.
        QVERIFY(m_server.listen(QHostAddress::LocalHost));
    }

    QString address() const
    {
        // The address carries the port chosen at listen time. The path is fixed text that
        // checkShowsWhatTheServerSays later expects in the request line.
        return u"http://127.0.0.1:%1/9c41e07b5d2a8f3361b0c4e7a95d18f2063bc7ae"_qs.arg(
            m_server.serverPort());
    }
    QByteArray requestLine() const { return m_requestLine; }

private:
    void accept()
    {
        // Drains every pending connection. Each socket is parented to this object, so it is
        // destroyed with the server.
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        }
    }

    void read(QTcpSocket *socket)
    {
        // A request can arrive in pieces, so each socket's bytes accumulate here until the blank
        // line that ends the HTTP head has been seen.
        QByteArray &request = m_requests[socket];
        request += socket->readAll();
        // A null reply means silence: the request is taken but never answered. QByteArray("") is
        // empty but not null, so the empty-reply row still gets a head with Content-Length 0.
        if (!request.contains("\r\n\r\n") || m_reply.isNull())
            return;
        // Only the first line, for example "GET /path HTTP/1.1", is kept for the test to check.
        m_requestLine = request.left(request.indexOf("\r\n"));
        // Any status other than 200 gets the phrase Not Found, and 404 is the only other status
        // the tests use. An exact Content-Length together with Connection: close tells the client
        // where the body ends.
        const QByteArray head = "HTTP/1.1 " + QByteArray::number(m_status)
            + (m_status == 200 ? " OK" : " Not Found") + "\r\nContent-Type: text/plain"
            + "\r\nContent-Length: " + QByteArray::number(m_reply.size())
            + "\r\nConnection: close\r\n\r\n";
        socket->write(head + m_reply);
        // Closing after the write ends the exchange. The socket itself stays owned by the server
        // object.
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    int m_status;
    QByteArray m_reply;
    QByteArray m_requestLine;
    // Keyed by socket, so the bytes of two connections never mix.
    QHash<QTcpSocket *, QByteArray> m_requests;
};

// Takes the addresses the program asks the desktop to open, so no browser starts.
class OpenedAddresses : public QObject
{
    Q_OBJECT

public:
    OpenedAddresses()
    {
        // With these handlers, every QDesktopServices::openUrl for http, https or file calls the
        // "open" slot instead of a desktop program.
        QDesktopServices::setUrlHandler(u"http"_qs, this, "open");
        QDesktopServices::setUrlHandler(u"https"_qs, this, "open");
        QDesktopServices::setUrlHandler(u"file"_qs, this, "open");
    }
    ~OpenedAddresses() override
    {
        // Removes the handlers, so a later test gets the desktop's own behaviour back.
        for (const QString &scheme : { u"http"_qs, u"https"_qs, u"file"_qs })
            QDesktopServices::unsetUrlHandler(scheme);
    }
    // Every address opened while this object lives, in the order they were opened.
    QList<QUrl> opened;

public slots:
    void open(const QUrl &address) { opened << address; }
};

} // namespace

// The new-version check against a version server the test runs on 127.0.0.1.
class TestNewVersion : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void replyKeysAreThisBuilds();
    void checkShowsWhatTheServerSays_data();
    void checkShowsWhatTheServerSays();
    void serverThatDoesNotAnswerInTime();
    void unreachableServer();
    void launcherChecksOnceAndFreesTheWindow();

private:
    void pointCheckAt(const QString &address);
    // Shows a window as the launcher does and waits until its check has ended.
    void runCheck(std::unique_ptr<TfNewVersion> &window);

    ProgramFixture m_program;
    std::unique_ptr<TfrmInicial> m_window;
};

void TestNewVersion::init()
{
    m_program.setUp();
    formatSettings() = FormatSettings();
    // The whole program is started, since the check window works from the program's settings and
    // texts.
    FIXTURE_STEP(ProgramFixture::startProgram(m_window));
    // A generous limit for the normal cases. serverThatDoesNotAnswerInTime lowers it, and because
    // the limit is static, init sets it again before every test.
    TfNewVersion::setRequestTimeLimit(std::chrono::seconds(10));
}

void TestNewVersion::cleanup()
{
    m_window.reset();
    m_program.tearDown();
}

void TestNewVersion::pointCheckAt(const QString &address)
{
    // The address lives in the opcoes_gerais group. versionCheckAddress must return it unchanged,
    // or the check would go to another server.
    QVERIFY(dm->SelecionaGrupoConfig(u"opcoes_gerais"_qs));
    QVERIFY(dm->GravaConfig(u"endereco_versao"_qs, address));
    QCOMPARE(versionCheckAddress(), QUrl(address));
}

void TestNewVersion::runCheck(std::unique_ptr<TfNewVersion> &window)
{
    window = std::make_unique<TfNewVersion>();
    window->show();
    // Right after show(), the label must hold the checking text of key dnver_3. The check counts
    // as ended once the label changes from it.
    const QString checking = window->Label3->text();
    QCOMPARE(checking, textOf("dnver_3"));
    // QTRY_VERIFY keeps the event loop turning while it waits, which also lets the in-process
    // VersionServer accept and answer.
    QTRY_VERIFY(window->Label3->text() != checking);
    // The window stays open after the check, so its result can still be read.
    QVERIFY(window->isVisible());
}

void TestNewVersion::replyKeysAreThisBuilds()
{
    // The reply keys carry a suffix naming this build's word size. A reply written only for
    // another suffix is not used, as the Windows row shows.
    QCOMPARE(versionKeySuffix(), QSysInfo::WordSize == 64 ? u"mylin64"_qs : u"mylin32"_qs);
    // The product's own address, as it is when the setting holds nothing.
    QVERIFY(dm->SelecionaGrupoConfig(u"opcoes_gerais"_qs));
    QVERIFY(dm->GravaConfig(u"endereco_versao"_qs, QString()));
    QCOMPARE(versionCheckAddress().scheme(), u"https"_qs);
    // Only the shape of the built-in path is checked, not its value.
    QVERIFY(
        QRegularExpression(u"^/[0-9a-f]{40}$"_qs).match(versionCheckAddress().path()).hasMatch());
}

void TestNewVersion::checkShowsWhatTheServerSays_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("stateKey"); // Label3 shows this key's text ...
    QTest::addColumn<QString>("version"); // ... then a space and this version, when given
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QString>("download"); // what the download button opens; empty: disabled

    // The running build's own version text, so the same-version rows keep matching when the
    // version number changes.
    const QByteArray running = programVersionText().toLatin1();
    // State colours: green for another version available, blue for the same version, and red for a
    // reply with nothing usable or no reply at all.
    const QColor red(0xFF, 0, 0), blue(0, 0, 0xFF), green(0, 0x80, 0);

    QTest::newRow("newer version")
        << 200
        << QByteArray("versao_mylin64=9.0.0.1\r\n"
                      "link_mylin64=https://vexaadmin.org/get/9\r\n")
        << u"dnver_9"_qs << u"9.0.0.1"_qs << green << u"https://vexaadmin.org/get/9"_qs;
    // Keys match regardless of case, and a bare LF ends a line. The same version shows no version
    // number and leaves the download off, even though a link is given.
    QTest::newRow("same version, key in capitals")
        << 200 << QByteArray("VERSAO_MYLIN64=" + running + "\nLINK_MYLIN64=https://x.org/\n")
        << u"dnver_6"_qs << QString() << blue << QString();
    // Versions are compared as text, so the first three characters of the running version count as
    // another version. A bare CR also ends a line.
    QTest::newRow("shorter text of a version is another version")
        << 200 << QByteArray("versao_mylin64=" + running.left(3) + "\rlink_mylin64=http://a.b/c\r")
        << u"dnver_9"_qs << QString::fromLatin1(running.left(3)) << green << u"http://a.b/c"_qs;
    // When the key appears twice, the first line wins. With no link line at all, the download
    // stays disabled.
    QTest::newRow("first of two version lines")
        << 200 << QByteArray("versao_mylin64=9.0.0.1\nversao_mylin64=" + running + "\n")
        << u"dnver_9"_qs << u"9.0.0.1"_qs << green << QString();
    // Lines for another build's suffix are ignored, so this reply holds nothing for this build and
    // the red no-version state follows.
    QTest::newRow("a Windows build's lines only")
        << 200 << QByteArray("versao_mywin64=9.0.0.1\nlink_mywin64=https://x.org/setup.exe\n")
        << u"dnver_10"_qs << QString() << red << QString();
    // A non-200 status gives the same red state as a reply holding nothing, whatever the body
    // says.
    QTest::newRow("error page") << 404 << QByteArray("<html><body>Not found</body></html>")
                                << u"dnver_10"_qs << QString() << red << QString();
    QTest::newRow("empty reply") << 200 << QByteArray("") << u"dnver_10"_qs << QString() << red
                                 << QString();
    // An http or https link enables the download. A file link, a relative one and a blank one
    // leave it disabled, while the new version is still reported.
    QTest::newRow("a file link is not opened")
        << 200 << QByteArray("versao_mylin64=9.0.0.1\nlink_mylin64=file:///etc/passwd\n")
        << u"dnver_9"_qs << u"9.0.0.1"_qs << green << QString();
    QTest::newRow("a relative link is not opened")
        << 200 << QByteArray("versao_mylin64=9.0.0.1\nlink_mylin64=setup.sh\n") << u"dnver_9"_qs
        << u"9.0.0.1"_qs << green << QString();
    QTest::newRow("blank link") << 200 << QByteArray("versao_mylin64=9.0.0.1\nlink_mylin64=  \n")
                                << u"dnver_9"_qs << u"9.0.0.1"_qs << green << QString();
}

void TestNewVersion::checkShowsWhatTheServerSays()
{
    // The canned replies use the 64-bit key suffix, so a 32-bit build would find none of them.
    if (QSysInfo::WordSize != 64)
        QSKIP("the replies are written for the 64-bit build");
    QFETCH(int, status);
    QFETCH(QByteArray, reply);
    QFETCH(QString, stateKey);
    QFETCH(QString, version);
    QFETCH(QColor, colour);
    QFETCH(QString, download);
    // Declared before the window, so the server outlives it and still answers during the check.
    VersionServer server(status, reply);
    pointCheckAt(server.address());
    // Installed before the click, so a download opens into this list instead of on the desktop.
    OpenedAddresses opened;

    std::unique_ptr<TfNewVersion> window;
    runCheck(window);
    // A QVERIFY failure inside runCheck only returns from runCheck. This stops the test before it
    // reads a window that may not exist.
    if (QTest::currentTestFailed())
        return;

    // The request used GET on the configured path.
    QVERIFY(server.requestLine().startsWith("GET /9c41e07b5d2a8f3361b0c4e7a95d18f2063bc7ae "));
    // Label3 holds the state text, followed by a space and the version when the row gives one.
    QCOMPARE(window->Label3->text(),
        textOf(stateKey) + (version.isEmpty() ? QString() : u' ' + version));
    QCOMPARE(window->Label3->palette().color(QPalette::WindowText), colour);
    // The button is clicked even when disabled. A disabled button ignores the click, so in that
    // case the opened list must stay empty.
    QCOMPARE(window->BitBtn1->isEnabled(), !download.isEmpty());
    QTest::mouseClick(window->BitBtn1, Qt::LeftButton);
    QCOMPARE(opened.opened, download.isEmpty() ? QList<QUrl>() : QList<QUrl> { QUrl(download) });
    QVERIFY(window->isVisible());
    // Only the newer-version state adds the explanatory line in Label1 and shows the state label
    // in bold.
    if (colour == QColor(0, 0x80, 0)) {
        QCOMPARE(window->Label1->text(),
            textOf("dnver_7") + u" Vexa Admin for MariaDB [Linux] "_qs + textOf("dnver_8"));
        QVERIFY(window->Label3->font().bold());
    }
}

void TestNewVersion::serverThatDoesNotAnswerInTime()
{
    // A null reply: the server accepts the request and never answers.
    VersionServer server(200, QByteArray());
    pointCheckAt(server.address());
    // 400 ms, so it is this limit, not the 10-second one set by init, that ends the check.
    TfNewVersion::setRequestTimeLimit(std::chrono::milliseconds(400));
    QElapsedTimer waited;
    waited.start();
    // The check waits as a wait for the server does: a timer firing during it finds one running,
    // so that what it would start is put off and the windows refuse clicks and keys meanwhile.
    int waitDepthDuringCheck = -1;
    // Fires at 200 ms, midway through the 400 ms wait, to sample the server-wait depth while the
    // check is still waiting.
    QTimer::singleShot(200, [&waitDepthDuringCheck] { waitDepthDuringCheck = serverWaitDepth(); });

    std::unique_ptr<TfNewVersion> window;
    runCheck(window);
    if (QTest::currentTestFailed())
        return;
    // A depth of 1 means the check counted as exactly one wait for the server at that moment.
    QCOMPARE(waitDepthDuringCheck, 1);

    QCOMPARE(window->Label3->text(), textOf("dnver_11"));
    QCOMPARE(window->Label3->palette().color(QPalette::WindowText), QColor(0xFF, 0, 0));
    QVERIFY(!window->BitBtn1->isEnabled());
    // The elapsed time is well under the 10 seconds init set, so the shortened limit was the one
    // applied.
    QVERIFY(waited.elapsed() < 5000);
}

void TestNewVersion::unreachableServer()
{
    quint16 port = 0;
    {
        // The port is taken from a listening server that is destroyed when the block ends, leaving
        // nothing listening there for the check to reach.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        port = closed.serverPort();
    }
    pointCheckAt(u"http://127.0.0.1:%1/x"_qs.arg(port));

    std::unique_ptr<TfNewVersion> window;
    runCheck(window);
    if (QTest::currentTestFailed())
        return;

    // A connection that cannot be made shows the same dnver_11 state as a timeout, and offers no
    // download.
    QCOMPARE(window->Label3->text(), textOf("dnver_11"));
    QVERIFY(!window->BitBtn1->isEnabled());
}

void TestNewVersion::launcherChecksOnceAndFreesTheWindow()
{
    // Replies with this build's key and the running version, so the check ends in the same-version
    // state dnver_6.
    VersionServer server(
        200, "versao_" + versionKeySuffix().toLatin1() + "=" + programVersionText().toLatin1());
    pointCheckAt(server.address());
    bool ran = false;
    // queueExec runs this lambda when the launcher executes the dialog, inside its modal loop, so
    // the window can be inspected while it is shown.
    DialogSeamTesting::queueExec([&](QDialog &dialog) {
        auto *window = qobject_cast<TfNewVersion *>(&dialog);
        QVERIFY(window);
        // While the dialog runs, the launcher keeps it in the global fNewVersion.
        QCOMPARE(fNewVersion.data(), window);
        QCOMPARE(window->windowTitle(), textOf("dnver_titulo"));
        QCOMPARE(window->Label2->text(), textOf("dnver_2") + u' ' + programVersionText());
        QTRY_COMPARE(window->Label3->text(), textOf("dnver_6"));
        // Timer1 has stopped once the result shows, so nothing starts a second check.
        QVERIFY(!window->Timer1->isActive());
        // Escape closes the modal window, which ends exec and returns to the launcher.
        QTest::keyClick(window, Qt::Key_Escape);
        QVERIFY(!window->isVisible());
        ran = true;
    });

    m_window->MenuItem82->trigger();

    QVERIFY(ran);
    // fNewVersion reads null once the launcher has returned, so no window is left behind.
    QVERIFY(!fNewVersion);
}

QTEST_MAIN(TestNewVersion)
#include "tst_new_version.moc"
