#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The compiler the libraries were built with and the flags that find their headers, one a
// line, as the build wrote them.
QStringList compilerLine()
{
    QFile file(QStringLiteral(VEXA_SESSION_HANDLE_COMPILER));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

// Code that holds nothing cannot send to a server: the statements are on Session, which only a
// hold hands out, and the hold is made only by its holders. Each row is a small unit the
// compiler is asked to check: what would send outside a hold must not compile, and what sends
// through a wait must. Only a file of the program's own (`f`) is held or queried in place.
class TstSessionHandle : public QObject
{
    Q_OBJECT

private slots:
    void sendingNeedsAHeldSession_data();
    void sendingNeedsAHeldSession();
};

void TstSessionHandle::sendingNeedsAHeldSession_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("compiles");

    QTest::newRow("a statement through a wait")
        << "waitForServer(c, [](Session &s) { s.executeDirect(QString()); });" << true;
    QTest::newRow("a read that returns its rows through a wait")
        << "waitForResult(c, [](Session &s) { return s.query(QString()); });" << true;
    QTest::newRow("a statement on the connection") << "c.executeDirect(QString());" << false;
    QTest::newRow("a read on the connection") << "c.query(QString());" << false;
    QTest::newRow("a connect on the connection") << "c.connect();" << false;
    QTest::newRow("a commit on the connection") << "c.commit();" << false;
    QTest::newRow("a cursor on the connection") << "c.openCursor(QString());" << false;
    QTest::newRow("a hold made by hand") << "ConnectionUse use(c);" << false;
    QTest::newRow("a session made by hand") << "static_cast<void>(Session(c));" << false;
    QTest::newRow("a session kept out of its wait")
        << "Session *kept = nullptr; waitForServer(c, [&](Session &s) { kept = &s; });"
           " Session copy(*kept);"
        << false;
    QTest::newRow("a hold on a file of the program's own")
        << "ConnectionUse use(f); use.session().executeDirect(QString());" << true;
    QTest::newRow("a hold on a file passed as a server's connection")
        << "ConnectionUse use(static_cast<Connection &>(f));" << false;
    QTest::newRow("a query through the waits")
        << "Query q(&c); q.open(); q.execSql(); q.setConnection(&f); q.execSql();" << true;
    QTest::newRow("a query in place on a file of the program's own")
        << "Query q(f); q.open(); q.execSql(); Query r; r.setConnection(f); r.open();" << true;
    QTest::newRow("a query in place on a server's connection") << "Query q(c);" << false;
    QTest::newRow("a server's connection set on a query in place")
        << "Query q; q.setConnection(c);" << false;
}

void TstSessionHandle::sendingNeedsAHeldSession()
{
    QFETCH(QString, body);
    QFETCH(bool, compiles);
    QStringList line = compilerLine();
    QVERIFY2(line.size() > 1, "the build wrote no compiler line");
    const QString compiler = line.takeFirst();

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString unit = folder.filePath(QStringLiteral("unit.cpp"));
    QFile file(unit);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(
        "#include \"platform/db/Connection.h\"\n"
        "#include \"platform/db/Query.h\"\n"
        "#include \"platform/db/ServerWait.h\"\n"
        "void plainCode([[maybe_unused]] Connection &c, [[maybe_unused]] LocalFileConnection &f)\n"
        "{\n    ");
    file.write(body.toUtf8());
    file.write("\n}\n");
    file.close();

    QProcess run;
    run.start(compiler, line + QStringList { QStringLiteral("-fsyntax-only"), unit });
    QVERIFY(run.waitForFinished(120000));
    const QString errors = QString::fromUtf8(run.readAllStandardError());
    if (compiles) {
        QVERIFY2(
            run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0, qPrintable(errors));
    } else {
        QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() != 0,
            "compiled though it sends without a held session");
        // Refused for its access, not for some other fault of the unit.
        QVERIFY2(errors.contains(u"private") || errors.contains(u"deleted"), qPrintable(errors));
    }
}

QTEST_GUILESS_MAIN(TstSessionHandle)
#include "tst_session_handle.moc"
