#include <QFile>
#include <QLibrary>
#include <QProcess>
#include <QRegularExpression>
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
// compiler is asked to check, compiled as a layer above the database layer is (with the include
// folders the program's core library is given): what would send outside a hold must not
// compile, and what sends through a wait must. Only a file of the program's own (`f`) is held or
// queried in place. A refused row names what the compiler's refusal says.
class TstSessionHandle : public QObject
{
    Q_OBJECT

private slots:
    void sendingNeedsAHeldSession_data();
    void sendingNeedsAHeldSession();
    void driversStayInTheDatabaseLayer_data();
    void driversStayInTheDatabaseLayer();
};

void TstSessionHandle::sendingNeedsAHeldSession_data()
{
    QTest::addColumn<QString>("top");
    QTest::addColumn<QString>("body");
    // Empty when the unit compiles; else what the compiler's error says (a pattern).
    QTest::addColumn<QString>("refusal");

    const QString noAccess = QStringLiteral("private|deleted");
    const auto compiles = [](const char *name, const QString &body) {
        QTest::newRow(name) << QString() << body << QString();
    };
    const auto refused = [](const char *name, const QString &body, const QString &refusal) {
        QTest::newRow(name) << QString() << body << refusal;
    };

    compiles("a statement through a wait",
        u"waitForServer(c, [](Session &s) { s.executeDirect(QString()); });"_qs);
    compiles("a read that returns its rows through a wait",
        u"waitForResult(c, [](Session &s) { return s.query(QString()); });"_qs);
    refused("a statement on the connection", u"c.executeDirect(QString());"_qs, noAccess);
    refused("a read on the connection", u"c.query(QString());"_qs, noAccess);
    refused("a connect on the connection", u"c.connect();"_qs, noAccess);
    refused("a commit on the connection", u"c.commit();"_qs, noAccess);
    refused("a cursor on the connection", u"c.openCursor(QString());"_qs, noAccess);
    compiles(
        "a disconnect through a wait", u"waitForServer(c, [](Session &s) { s.disconnect(); });"_qs);
    refused("a disconnect on the connection", u"c.disconnect();"_qs, noAccess);
    refused("a hold made by hand", u"ConnectionUse use(c);"_qs, noAccess);
    refused("a session made by hand", u"static_cast<void>(Session(c));"_qs, noAccess);
    refused("a session kept out of its wait",
        u"Session *kept = nullptr; waitForServer(c, [&](Session &s) { kept = &s; });"
        " Session copy(*kept);"_qs,
        noAccess);
    compiles("a hold on a file of the program's own",
        u"ConnectionUse use(f); use.session().executeDirect(QString());"_qs);
    compiles("a file of the program's own through the waits",
        u"waitForServer(f, [](Session &s) { s.executeDirect(QString()); });"_qs);
    refused("a hold on a file passed as a server's connection",
        u"ConnectionUse use(static_cast<Connection &>(f));"_qs, noAccess);
    refused("a hold in place on a server's connection cast to a file of the program's own",
        u"ConnectionUse use(static_cast<LocalFileConnection &>(c));"_qs,
        QStringLiteral("invalid \\W?static_cast"));
    refused("a server's connection cast to a file of the program's own for a query in place",
        u"Query q(static_cast<LocalFileConnection &>(c));"_qs,
        QStringLiteral("invalid \\W?static_cast"));
    compiles("a query through the waits",
        u"Query q(&c); q.open(); q.execSql(); q.setConnection(&static_cast<Connection &>(f));"
        " q.execSql();"_qs);
    compiles("a query in place on a file of the program's own",
        u"Query q(f); q.open(); q.execSql(); Query r; r.setConnection(f); r.open();"_qs);
    refused("a query in place on a server's connection", u"Query q(c);"_qs, noAccess);
    refused("a server's connection set on a query in place", u"Query q; q.setConnection(c);"_qs,
        noAccess);
    refused("the driver's native handle", u"static_cast<void>(c.nativeHandle());"_qs, noAccess);
    QTest::newRow("the server's client library above the database layer")
        << u"#include <mysql.h>"_qs << u"static_cast<void>(mysql_thread_id(nullptr));"_qs
        << QStringLiteral("mysql.h: No such file");
}

void TstSessionHandle::sendingNeedsAHeldSession()
{
    QFETCH(QString, top);
    QFETCH(QString, body);
    QFETCH(QString, refusal);
    QStringList line = compilerLine();
    QVERIFY2(line.size() > 1, "the build wrote no compiler line");
    const QString compiler = line.takeFirst();

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString unit = folder.filePath(QStringLiteral("unit.cpp"));
    QFile file(unit);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#include \"platform/db/Connection.h\"\n"
               "#include \"platform/db/Query.h\"\n"
               "#include \"platform/db/ServerWait.h\"\n");
    file.write(top.toUtf8());
    file.write("\nvoid plainCode([[maybe_unused]] Connection &c, [[maybe_unused]] "
               "LocalFileConnection &f)\n"
               "{\n    ");
    file.write(body.toUtf8());
    file.write("\n}\n");
    file.close();

    QProcess run;
    run.start(compiler, line + QStringList { QStringLiteral("-fsyntax-only"), unit });
    QVERIFY(run.waitForFinished(120000));
    const QString errors = QString::fromUtf8(run.readAllStandardError());
    if (refusal.isEmpty()) {
        QVERIFY2(
            run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0, qPrintable(errors));
    } else {
        QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() != 0,
            "compiled though it reaches the server past a held session");
        // Refused for what the row is about, not for some other fault of the unit.
        QVERIFY2(errors.contains(QRegularExpression(refusal)), qPrintable(errors));
    }
}

void TstSessionHandle::driversStayInTheDatabaseLayer_data()
{
    QTest::addColumn<QByteArray>("symbol");
    QTest::addColumn<bool>("exported");

    // What every layer calls, as a check that the library's own symbols are found at all.
    QTest::newRow("the count of the main thread's calls")
        << QByteArray("_Z15mainThreadCallsRK10Connection") << true;
    QTest::newRow("the MariaDB driver's factory")
        << QByteArray("_Z19createMariaDbDriverRK18ConnectionSettings") << false;
    QTest::newRow("the SQLite driver's factory")
        << QByteArray("_Z18createSqliteDriverRK18ConnectionSettings") << false;
    QTest::newRow("the PostgreSQL driver's factory")
        << QByteArray("_Z20createPostgresDriverRK18ConnectionSettings") << false;
    QTest::newRow("the Firebird driver's factory")
        << QByteArray("_Z20createFirebirdDriverRK18ConnectionSettings") << false;
    QTest::newRow("the driver's native handle")
        << QByteArray("_ZN12NativeHandle2ofERK10Connection") << false;
}

// The engine drivers are the database layer's own: the library that holds them does not export
// their factories or the driver's native handle, so that no other layer can link a call to
// them, whatever it declares.
void TstSessionHandle::driversStayInTheDatabaseLayer()
{
    QFETCH(QByteArray, symbol);
    QFETCH(bool, exported);
    QLibrary platform(QStringLiteral(VEXA_PLATFORM_LIBRARY));
    QVERIFY2(platform.load(), qPrintable(platform.errorString()));
    QCOMPARE(platform.resolve(symbol.constData()) != nullptr, exported);
}

QTEST_GUILESS_MAIN(TstSessionHandle)
#include "tst_session_handle.moc"
