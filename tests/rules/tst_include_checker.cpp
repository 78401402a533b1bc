#include "support/SourceTree.h"

#include <QtTest>

namespace {

// Every layer's header, so that an include in a row resolves the way it would in the tree.
const QStringList fixtureHeaders {
    u"src/platform/db/Dataset.h"_qs,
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

} // namespace

class TstIncludeChecker : public QObject
{
    Q_OBJECT

private slots:
    void layers_data();
    void layers();
};

// Each row: a file of the fixture tree whose third line is one include, and the failure the
// checker reports for it, spelled from the file's path and line (empty when it passes).
void TstIncludeChecker::layers_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("include");
    QTest::addColumn<QString>("reported");

    QTest::newRow("platform includes platform beside it")
        << u"src/platform/ui/DataGrid.cpp"_qs << u"#include \"DataGrid.h\""_qs << QString();
    QTest::newRow("platform includes another platform folder")
        << u"src/platform/ui/DataGrid.cpp"_qs << u"#include \"platform/db/Dataset.h\""_qs
        << QString();
    QTest::newRow("core includes platform")
        << u"src/core/uDados.cpp"_qs << u"#include \"platform/db/Dataset.h\""_qs << QString();
    QTest::newRow("subsystem includes core")
        << u"src/scripts/uScriptsSQL.cpp"_qs << u"#include \"core/uDados.h\""_qs << QString();
    QTest::newRow("subsystem includes itself")
        << u"src/data/TAbaDados.cpp"_qs << u"#include \"TAbaDados.h\""_qs << QString();
    QTest::newRow("allowed pair catalogue to data")
        << u"src/catalogue/ObjectListPages.cpp"_qs << u"#include \"data/TAbaDados.h\""_qs
        << QString();
    QTest::newRow("allowed pair data to schema")
        << u"src/data/TAbaDados.cpp"_qs << u"#include \"schema/TableStatements.h\""_qs << QString();
    QTest::newRow("app includes a subsystem")
        << u"src/app/uPrincipal.cpp"_qs << u"#include \"connections/uConectar.h\""_qs << QString();
    QTest::newRow("main includes app")
        << u"src/main.cpp"_qs << u"#include \"app/uPrincipal.h\""_qs << QString();
    QTest::newRow("app includes version")
        << u"src/app/uSplashScreen.cpp"_qs << u"#include \"version.h\""_qs << QString();

    QTest::newRow("platform to core")
        << u"src/platform/db/Dataset.cpp"_qs << u"#include \"core/uDados.h\""_qs
        << u"src/platform/db/Dataset.cpp:3: #include \"core/uDados.h\" (platform -> core): "
           "platform includes nothing of src/ outside platform"_qs;
    QTest::newRow("platform to version")
        << u"src/platform/db/Dataset.cpp"_qs << u"#include \"version.h\""_qs
        << u"src/platform/db/Dataset.cpp:3: #include \"version.h\" (platform -> core): "
           "platform includes nothing of src/ outside platform"_qs;
    QTest::newRow("platform to core in angle brackets")
        << u"src/platform/db/Dataset.cpp"_qs << u"#include <core/uDados.h>"_qs
        << u"src/platform/db/Dataset.cpp:3: #include <core/uDados.h> (platform -> core): "
           "platform includes nothing of src/ outside platform"_qs;
    QTest::newRow("platform to core through a relative path")
        << u"src/platform/db/Dataset.cpp"_qs << u"#include \"../../core/uDados.h\""_qs
        << u"src/platform/db/Dataset.cpp:3: #include \"../../core/uDados.h\" (platform -> core): "
           "platform includes nothing of src/ outside platform"_qs;
    QTest::newRow("core to subsystem")
        << u"src/core/uDados.cpp"_qs << u"#include \"data/TAbaDados.h\""_qs
        << u"src/core/uDados.cpp:3: #include \"data/TAbaDados.h\" (core -> data): "
           "core includes only platform and core"_qs;
    QTest::newRow("core to app")
        << u"src/core/uDados.cpp"_qs << u"#include \"app/uPrincipal.h\""_qs
        << u"src/core/uDados.cpp:3: #include \"app/uPrincipal.h\" (core -> app): "
           "nothing includes the frame (app) but the frame and src/main.cpp"_qs;
    QTest::newRow("subsystem to another subsystem")
        << u"src/connections/uConectar.cpp"_qs << u"#include \"catalogue/ObjectListPages.h\""_qs
        << u"src/connections/uConectar.cpp:3: #include \"catalogue/ObjectListPages.h\" "
           "(connections -> catalogue): a subsystem includes another subsystem only through a "
           "pair on the allow-list in scripts/check-includes"_qs;
    QTest::newRow("allowed pair the other way round")
        << u"src/data/TAbaDados.cpp"_qs << u"#include \"catalogue/ObjectListPages.h\""_qs
        << u"src/data/TAbaDados.cpp:3: #include \"catalogue/ObjectListPages.h\" "
           "(data -> catalogue): a subsystem includes another subsystem only through a pair on "
           "the allow-list in scripts/check-includes"_qs;
    QTest::newRow("subsystem to app")
        << u"src/scripts/uScriptsSQL.cpp"_qs << u"#include \"app/uPrincipal.h\""_qs
        << u"src/scripts/uScriptsSQL.cpp:3: #include \"app/uPrincipal.h\" (scripts -> app): "
           "nothing includes the frame (app) but the frame and src/main.cpp"_qs;
    QTest::newRow("file in a folder no layer owns")
        << u"src/extras/Helper.cpp"_qs << u"#include \"core/uDados.h\""_qs
        << u"src/extras/Helper.cpp: no layer owns this folder "
           "(add it to the layers in scripts/check-includes)"_qs;
}

void TstIncludeChecker::layers()
{
    QFETCH(QString, file);
    QFETCH(QString, include);
    QFETCH(QString, reported);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    for (const QString &header : fixtureHeaders)
        QVERIFY(writeFile(root.filePath(header), "#pragma once\n"));
    QVERIFY(writeFile(root.filePath(file), "#include <QString>\n\n" + include.toUtf8() + '\n'));

    QProcess checker;
    checker.start(sourceTreeFile(u"scripts/check-includes"_qs), { root.path() });
    QVERIFY2(checker.waitForFinished(30000), qPrintable(checker.errorString()));
    const QString errors = QString::fromUtf8(checker.readAllStandardError());

    if (reported.isEmpty()) {
        QVERIFY2(checker.exitCode() == 0, qPrintable(errors));
        QVERIFY(errors.isEmpty());
    } else {
        QCOMPARE(checker.exitCode(), 1);
        QCOMPARE(errors.split(u'\n').first(), reported);
    }
}

QTEST_GUILESS_MAIN(TstIncludeChecker)
#include "tst_include_checker.moc"
