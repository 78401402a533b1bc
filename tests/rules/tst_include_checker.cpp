#include "support/SourceTree.h"

#include <QtTest>

namespace {

// Every layer's header, so that an include in a row resolves the way it would in the tree.
const QStringList fixtureHeaders {
    u"src/platform/db/Dataset.h"_qs,
    u"src/platform/db/drivers/ConnectionDriver.h"_qs,
    u"src/platform/ui/DataGrid.h"_qs,
    u"src/core/uDados.h"_qs,
    u"src/connections/uConectar.h"_qs,
    u"src/catalogue/ObjectListPages.h"_qs,
    u"src/data/TAbaDados.h"_qs,
    u"src/schema/TableStatements.h"_qs,
    u"src/scripts/uScriptsSQL.h"_qs,
    u"src/app/uPrincipal.h"_qs,
    u"src/version.h"_qs,
};

bool writeFile(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// What the checker printed on its error output for the tree at `root`, and its exit code
// (-1 when it did not finish).
struct CheckerRun
{
    int exitCode = -1;
    QString errors;
};

CheckerRun runChecker(const QString &root)
{
    QProcess checker;
    checker.start(sourceTreeFile(u"scripts/check-includes"_qs), { root });
    if (!checker.waitForFinished(30000) || checker.exitStatus() != QProcess::NormalExit)
        return { -1, checker.errorString() };
    return { checker.exitCode(), QString::fromUtf8(checker.readAllStandardError()) };
}

// Writes `files` (path, text) into a fixture tree beside every layer's header and checks the
// checker's verdict on it: `failure` as its first line, or no failure when empty.
void checkTree(const QList<std::pair<QString, QByteArray>> &files, const QString &failure)
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    for (const QString &header : fixtureHeaders)
        QVERIFY(writeFile(root.filePath(header), "#pragma once\n"));
    for (const auto &[path, text] : files)
        QVERIFY(writeFile(root.filePath(path), text));

    const CheckerRun run = runChecker(root.path());
    if (failure.isEmpty()) {
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        QVERIFY(run.errors.isEmpty());
    } else {
        QVERIFY2(run.exitCode == 1, qPrintable(run.errors));
        QCOMPARE(run.errors.split(u'\n').first(), failure);
    }
}

// The columns of a table that checkFileText() checks.
void addFileTextColumns()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("failure");
}

// The rows of a table with the columns file, text and failure: the file's third line on is
// the text.
void checkFileText()
{
    QFETCH(QString, file);
    QFETCH(QString, text);
    QFETCH(QString, failure);
    checkTree({ { file, "#include <QString>\n\n" + text.toUtf8() + '\n' } }, failure);
}

} // namespace

class TstIncludeChecker : public QObject
{
    Q_OBJECT

private slots:
    void layers_data();
    void layers();
    void fileOutsideEveryLayer();
    void doorsPastTheSession_data();
    void doorsPastTheSession();
    void eventPumps_data();
    void eventPumps();
    void rulesPagesNameTestsThatExist_data();
    void rulesPagesNameTestsThatExist();
};

// The rules the checker names in its failures.
const QString platformRule = u"platform includes nothing of src/ outside platform"_qs;
const QString coreRule = u"core includes only platform and core"_qs;
const QString subsystemRule = u"a subsystem includes another subsystem only through a pair on "
                              "the allow-list in scripts/check-includes"_qs;
const QString frameRule = u"nothing includes the frame (app) but the frame and src/main.cpp"_qs;
const QString driversRule
    = u"only src/platform/db/ includes src/platform/db/drivers/: the engine drivers are the "
      "database layer's own: everything else reaches a server through Connection and Session"_qs;

// Each row: a file of the fixture tree whose third line is one include, and, when the include
// is against the layers, the layers it joins and the rule it breaks. The failure is expected
// as the checker's first line: the file's path and line, the include, the layers, the rule.
void TstIncludeChecker::layers_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("include");
    QTest::addColumn<QString>("layers");
    QTest::addColumn<QString>("rule");

    const auto passes = [](const char *name, const QString &file, const QString &include) {
        QTest::newRow(name) << file << include << QString() << QString();
    };
    passes("platform includes platform beside it", u"src/platform/ui/DataGrid.cpp"_qs,
        u"#include \"DataGrid.h\""_qs);
    passes("platform includes another platform folder", u"src/platform/ui/DataGrid.cpp"_qs,
        u"#include \"platform/db/Dataset.h\""_qs);
    passes("core includes platform", u"src/core/uDados.cpp"_qs,
        u"#include \"platform/db/Dataset.h\""_qs);
    passes("subsystem includes core", u"src/scripts/uScriptsSQL.cpp"_qs,
        u"#include \"core/uDados.h\""_qs);
    passes(
        "subsystem includes itself", u"src/data/TAbaDados.cpp"_qs, u"#include \"TAbaDados.h\""_qs);
    passes("allowed pair schema to catalogue", u"src/schema/ObjectActions.cpp"_qs,
        u"#include \"catalogue/ObjectListPages.h\""_qs);
    passes("allowed pair data to schema", u"src/data/TAbaDados.cpp"_qs,
        u"#include \"schema/TableStatements.h\""_qs);
    passes("app includes a subsystem", u"src/app/uPrincipal.cpp"_qs,
        u"#include \"connections/uConectar.h\""_qs);
    passes("main includes app", u"src/main.cpp"_qs, u"#include \"app/uPrincipal.h\""_qs);
    passes("app includes version", u"src/app/uSplashScreen.cpp"_qs, u"#include \"version.h\""_qs);
    passes("the database layer includes its drivers", u"src/platform/db/Dataset.cpp"_qs,
        u"#include \"drivers/ConnectionDriver.h\""_qs);
    passes("a driver includes the drivers' header", u"src/platform/db/drivers/MariaDbDriver.cpp"_qs,
        u"#include \"ConnectionDriver.h\""_qs);

    const auto fails
        = [](const char *name, const QString &file, const QString &include, const QString &layers,
              const QString &rule) { QTest::newRow(name) << file << include << layers << rule; };
    fails("platform to core", u"src/platform/db/Dataset.cpp"_qs, u"#include \"core/uDados.h\""_qs,
        u"platform -> core"_qs, platformRule);
    fails("platform to version", u"src/platform/db/Dataset.cpp"_qs, u"#include \"version.h\""_qs,
        u"platform -> core"_qs, platformRule);
    fails("platform to core in angle brackets", u"src/platform/db/Dataset.cpp"_qs,
        u"#include <core/uDados.h>"_qs, u"platform -> core"_qs, platformRule);
    fails("platform to core through a relative path", u"src/platform/db/Dataset.cpp"_qs,
        u"#include \"../../core/uDados.h\""_qs, u"platform -> core"_qs, platformRule);
    fails("core to subsystem", u"src/core/uDados.cpp"_qs, u"#include \"data/TAbaDados.h\""_qs,
        u"core -> data"_qs, coreRule);
    fails("core to app", u"src/core/uDados.cpp"_qs, u"#include \"app/uPrincipal.h\""_qs,
        u"core -> app"_qs, frameRule);
    fails("subsystem to another subsystem", u"src/scripts/uScriptsSQL.cpp"_qs,
        u"#include \"data/TAbaDados.h\""_qs, u"scripts -> data"_qs, subsystemRule);
    fails("allowed pair the other way round", u"src/data/TAbaDados.cpp"_qs,
        u"#include \"catalogue/ObjectListPages.h\""_qs, u"data -> catalogue"_qs, subsystemRule);
    // The data tab reaches the catalogue through schema: the catalogue reaching back to the data
    // tab would close a circle no linking order could follow.
    fails("catalogue to the data tab", u"src/catalogue/ObjectListPages.cpp"_qs,
        u"#include \"data/TAbaDados.h\""_qs, u"catalogue -> data"_qs, subsystemRule);
    fails("subsystem to app", u"src/scripts/uScriptsSQL.cpp"_qs,
        u"#include \"app/uPrincipal.h\""_qs, u"scripts -> app"_qs, frameRule);
    // Only the database layer makes a driver or reads its native handle.
    fails("core to the database layer's drivers", u"src/core/uDados.cpp"_qs,
        u"#include \"platform/db/drivers/ConnectionDriver.h\""_qs, u"core -> platform"_qs,
        driversRule);
    fails("another part of the platform to the drivers", u"src/platform/ui/DataGrid.cpp"_qs,
        u"#include \"platform/db/drivers/ConnectionDriver.h\""_qs, u"platform -> platform"_qs,
        driversRule);
    fails("subsystem to the drivers through a relative path", u"src/scripts/uScriptsSQL.cpp"_qs,
        u"#include \"../platform/db/drivers/ConnectionDriver.h\""_qs, u"scripts -> platform"_qs,
        driversRule);
}

void TstIncludeChecker::layers()
{
    QFETCH(QString, file);
    QFETCH(QString, include);
    QFETCH(QString, layers);
    QFETCH(QString, rule);

    checkTree({ { file, "#include <QString>\n\n" + include.toUtf8() + '\n' } },
        rule.isEmpty() ? QString()
                       : file + u":3: "_qs + include + u" ("_qs + layers + u"): "_qs + rule);
}

// A new folder of src/ is placed in a layer before its files are accepted.
void TstIncludeChecker::fileOutsideEveryLayer()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QVERIFY(writeFile(root.filePath(u"src/core/uDados.h"_qs), "#pragma once\n"));
    QVERIFY(writeFile(root.filePath(u"src/extras/Helper.cpp"_qs), "#include \"core/uDados.h\"\n"));

    const CheckerRun run = runChecker(root.path());
    QVERIFY2(run.exitCode == 1, qPrintable(run.errors));
    QCOMPARE(run.errors.split(u'\n').first(),
        u"src/extras/Helper.cpp: no layer owns this folder "
        "(add it to the layers in scripts/check-includes)"_qs);
}

// What only a rule can keep of the session's doors: the classes the database layer lets past its
// private parts are defined in their own files only (the tests' accessor in none of src/), a
// new friend of the database layer is named in the checker first, and no file redefines the
// words of access. Each row: a file whose third line on is `text`, and the checker's first line
// of failure, empty when it passes.
void TstIncludeChecker::doorsPastTheSession_data()
{
    addFileTextColumns();

    const QString accessorRule = u"the tests' own accessor, defined only under tests/: a class "
                                 "of that name in src/ would hold and send past the session's "
                                 "rules"_qs;
    QTest::newRow("the tests' accessor defined in core")
        << u"src/core/uDados.cpp"_qs << u"class HeldSession : public Session\n{\n};"_qs
        << u"src/core/uDados.cpp:3: class HeldSession: "_qs + accessorRule;
    QTest::newRow("the tests' accessor defined in the database layer")
        << u"src/platform/db/Dataset.cpp"_qs << u"struct HeldSession { };"_qs
        << u"src/platform/db/Dataset.cpp:3: class HeldSession: "_qs + accessorRule;
    QTest::newRow("the tests' accessor named on a line of its own")
        << u"src/scripts/uScriptsSQL.cpp"_qs << u"class HeldSession final\n{\n};"_qs
        << u"src/scripts/uScriptsSQL.cpp:3: class HeldSession: "_qs + accessorRule;
    QTest::newRow("a hold's class defined again in a subsystem")
        << u"src/data/TAbaDados.cpp"_qs << u"class ConnectionUse\n{\n};"_qs
        << u"src/data/TAbaDados.cpp:3: class ConnectionUse: a class the database layer "
           "befriends is defined only in src/platform/db/Connection.h"_qs;
    QTest::newRow("the drivers' handle defined outside its header")
        << u"src/platform/db/Dataset.cpp"_qs
        << u"class NativeHandle { public: static void *of(const Connection &); };"_qs
        << u"src/platform/db/Dataset.cpp:3: class NativeHandle: a class the database layer "
           "befriends is defined only in src/platform/db/drivers/ConnectionDriver.h"_qs;
    QTest::newRow("a hold's class in its own file")
        << u"src/platform/db/Connection.h"_qs << u"class ConnectionUse\n{\n};"_qs << QString();
    QTest::newRow("a declaration ahead of the tests' accessor")
        << u"src/core/uDados.cpp"_qs << u"class HeldSession;"_qs << QString();
    QTest::newRow("a class named after the tests' accessor in a comment")
        << u"src/core/uDados.cpp"_qs << u"// class HeldSession { } is the tests' own"_qs
        << QString();
    QTest::newRow("a nested class defined outside its enclosing one")
        << u"src/platform/db/Dataset.cpp"_qs << u"struct ServerTask::State\n{\n};"_qs << QString();
    QTest::newRow("a new friend of the database layer")
        << u"src/platform/db/Dataset.h"_qs << u"class Dataset\n{\n    friend class Backdoor;\n};"_qs
        << u"src/platform/db/Dataset.h:5: friend class Backdoor: a class the database layer "
           "befriends is listed, with the one file that defines it, in "
           "scripts/check-includes"_qs;
    QTest::newRow("a friend of the database layer that is listed")
        << u"src/platform/db/Dataset.h"_qs << u"class Dataset\n{\n    friend class Session;\n};"_qs
        << QString();
    QTest::newRow("the words of access redefined")
        << u"src/core/uDados.cpp"_qs << u"#define private public"_qs
        << u"src/core/uDados.cpp:3: #define private: the words of access are the compiler's; no "
           "file redefines them"_qs;
}

void TstIncludeChecker::doorsPastTheSession()
{
    checkFileText();
}

// The UI thread handles its events in the middle of its work only through the long step's pump
// and the waits: anywhere else, processEvents or a local event loop could hand the user's input
// to a window while a step is half done. Each row: a file whose third line on is `text`, and
// the checker's first line of failure, empty when it passes.
void TstIncludeChecker::eventPumps_data()
{
    addFileTextColumns();

    const QString pumpRule = u"the UI thread handles its events in the middle of its work only "
                             "through LongStep (platform/ui/LongStep.h), which refuses input "
                             "that could start an action"_qs;
    QTest::newRow("events handled in a subsystem")
        << u"src/scripts/uScriptsSQL.cpp"_qs
        << u"void f()\n{\n    QCoreApplication::processEvents();\n}"_qs
        << u"src/scripts/uScriptsSQL.cpp:5: "_qs + pumpRule;
    QTest::newRow("events handled holding input back")
        << u"src/core/uDados.cpp"_qs
        << u"QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);"_qs
        << u"src/core/uDados.cpp:3: "_qs + pumpRule;
    QTest::newRow("events handled in another file of the platform")
        << u"src/platform/ui/DataGrid.cpp"_qs << u"qApp->processEvents ();"_qs
        << u"src/platform/ui/DataGrid.cpp:3: "_qs + pumpRule;
    QTest::newRow("an event loop of a file's own")
        << u"src/connections/uConectar.cpp"_qs << u"QEventLoop loop;\nloop.exec();"_qs
        << u"src/connections/uConectar.cpp:3: "_qs + pumpRule;
    QTest::newRow("an event loop made on the heap")
        << u"src/data/TAbaDados.cpp"_qs << u"auto *loop = new QEventLoop(this);"_qs
        << u"src/data/TAbaDados.cpp:3: "_qs + pumpRule;
    QTest::newRow("the long step's pump")
        << u"src/platform/ui/LongStep.cpp"_qs
        << u"QCoreApplication::processEvents(QEventLoop::AllEvents);"_qs << QString();
    QTest::newRow("the waits' own loop")
        << u"src/platform/db/ServerWait.cpp"_qs
        << u"QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);"_qs << QString();
    QTest::newRow("the pump named in a comment")
        << u"src/core/uDados.cpp"_qs << u"// not processEvents() here: repaintNow()"_qs
        << QString();
    QTest::newRow("an event loop's flags passed on")
        << u"src/core/uDados.cpp"_qs << u"const auto flags = QEventLoop::AllEvents;"_qs
        << QString();
}

void TstIncludeChecker::eventPumps()
{
    checkFileText();
}

// A rules page names the tests of its rules in brackets; a test renamed or removed would leave
// a rule that nothing checks any more. Each row: the comment of the page's rule, and the
// checker's first line of failure, empty when it passes. The tree holds one test, whose file
// declares `sendingNeedsAHeldSession` and `connectionInUseTakesNoSecondStatement`.
void TstIncludeChecker::rulesPagesNameTestsThatExist_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("failure");

    QTest::newRow("one test") << u"// A rule [tst_session_handle::sendingNeedsAHeldSession]."_qs
                              << QString();
    QTest::newRow("two of one test and another, cut after the executable")
        << u"// A rule [tst_session_handle::sendingNeedsAHeldSession,\n"
           "// connectionInUseTakesNoSecondStatement; tst_session_handle::\n"
           "//   sendingNeedsAHeldSession]."_qs
        << QString();
    QTest::newRow("a function's name cut in two")
        << u"// A rule [tst_session_handle::connectionInUse\n//   TakesNoSecondStatement]."_qs
        << u"src/platform/db/ServerWait.h: names tst_session_handle::connectionInUse "
           "TakesNoSecondStatement, which tests/rules/tst_session_handle.cpp does not declare"_qs;
    QTest::newRow("a function renamed")
        << u"// A rule [tst_session_handle::sendingNeedsAHold]."_qs
        << u"src/platform/db/ServerWait.h: names tst_session_handle::sendingNeedsAHold, which "
           "tests/rules/tst_session_handle.cpp does not declare"_qs;
    QTest::newRow("a test that is not there")
        << u"// A rule [tst_gone::sendingNeedsAHeldSession]."_qs
        << u"src/platform/db/ServerWait.h: names tst_gone, which no test under tests/ is"_qs;
    QTest::newRow("brackets that name no test")
        << u"// A rule [see below] and a list [0, 1]."_qs << QString();
}

void TstIncludeChecker::rulesPagesNameTestsThatExist()
{
    QFETCH(QString, rule);
    QFETCH(QString, failure);

    checkTree(
        { { u"tests/rules/tst_session_handle.cpp"_qs,
              "class T : public QObject\n{\nprivate slots:\n"
              "    void sendingNeedsAHeldSession();\n"
              "    void connectionInUseTakesNoSecondStatement();\n};\n" },
            { u"src/platform/db/ServerWait.h"_qs, "#pragma once\n\n" + rule.toUtf8() + '\n' } },
        failure);
}

QTEST_GUILESS_MAIN(TstIncludeChecker)
#include "tst_include_checker.moc"
