/*
 * Checks the client-library loader: which engine clients the test process has mapped at start, the
 * SqlError raised when a library cannot be opened, and whether resolve fills a function pointer or
 * raises an SqlError that names the function.
 */
#include "platform/db/SqlError.h"
#include "platform/db/drivers/ClientLibrary.h"

#include <QFile>
#include <QtTest>

namespace {

// Whether a library whose file name starts with `name` is mapped into this process.
bool mapped(const QByteArray &name)
{
    // Reads the Linux process map; if it cannot be opened, the helper reports the library as not
    // mapped.
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        // Compares the text after the last slash, which is the mapped file's name; for example
        // ".../libpq.so.5" gives "libpq.so.5", which starts with "libpq.".
        if (line.mid(line.lastIndexOf('/') + 1).startsWith(name))
            return true;
    }
    return false;
}

} // namespace

class TestClientLibrary : public QObject
{
    Q_OBJECT

private slots:
    void otherEnginesClientsAreNotLoadedAtStart();
    void missingLibraryIsAnSqlError();
    void functionsAreFoundOrReported();
};

void TestClientLibrary::otherEnginesClientsAreNotLoadedAtStart()
{
    // This process links the program's libraries as the program does.
    QVERIFY(mapped("libmariadb"));
    // The trailing dot matches the library itself and not other files whose names merely begin
    // with "libpq".
    QVERIFY(!mapped("libpq."));
    QVERIFY(!mapped("libfbclient"));
}

void TestClientLibrary::missingLibraryIsAnSqlError()
{
    try {
        ClientLibrary library(QStringLiteral("vexa_no_such_client"), 1, QStringLiteral("Example"));
        // Reached only if the constructor returns without throwing, which the test counts as a
        // failure.
        QFAIL("a library that is not there was opened");
    } catch (const SqlError &error) {
        QVERIFY2(error.message().contains(
                     QStringLiteral("the Example client library could not be loaded")),
            qPrintable(error.message()));
    }
}

void TestClientLibrary::functionsAreFoundOrReported()
{
    ClientLibrary library(QStringLiteral("sqlite3"), 0, QStringLiteral("SQLite"));
    int (*libraryVersion)() = nullptr;
    library.resolve(libraryVersion, "sqlite3_libversion_number");
    // Every SQLite 3 release reports a version number of at least 3000000, so any installed
    // version passes.
    QVERIFY(libraryVersion && libraryVersion() >= 3000000);

    void (*missing)() = nullptr;
    try {
        library.resolve(missing, "vexa_no_such_function");
        QFAIL("a function that is not there was found");
    } catch (const SqlError &error) {
        QVERIFY2(error.message().contains(QStringLiteral(
                     "the SQLite client library has no function vexa_no_such_function")),
            qPrintable(error.message()));
    }
    // A failed resolve leaves the pointer null, so a caller that catches the error is not left
    // holding an address.
    QVERIFY(!missing);
}

QTEST_GUILESS_MAIN(TestClientLibrary)
#include "tst_client_library.moc"
