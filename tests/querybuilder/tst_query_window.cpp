/*
 * Tests of the visual query builder window, run against the test server and its sample database.
 * Most tests make a BuilderRun, which binds an engine and a dialog to the shared connection. They
 * then queue a callback with queueExec that drives the modal form once Execute opens it, and
 * afterwards check what Execute returned and what it left behind. Message answers and file names
 * are queued before the click that needs them. Cleanup fails the test if any queued answer was not
 * used. English texts are loaded fresh for each test, so textOf and the captions compare against
 * one language.
 */
#include "app/uPrincipal.h"
#include "core/LanguageTexts.h"
#include "core/uDados.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/SqlError.h"
#include "platform/db/SqlText.h"
#include "platform/editor/SqlEditor.h"
#include "platform/ui/Dialogs.h"
#include "querybuilder/QBDiagram.h"
#include "querybuilder/QBEZEOS.h"
#include "querybuilder/QBForm.h"
#include "scripts/uScriptsFormMain.h"
#include "scripts/uScriptsSQL.h"
#include "support/FixtureStep.h"
#include "support/ProgramFixture.h"
#include "support/QueryBuilderDrops.h"
#include "support/SampleDatabase.h"
#include "support/ServerSessions.h"
#include "support/TestServer.h"
#include "support/HeldSession.h"

#include <QAction>
#include <QFile>
#include <QTemporaryDir>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

using namespace QueryBuilderDrops;
using DialogSeamTesting::queueButton;
using DialogSeamTesting::queueExec;

namespace {

// The text that buildModel's choices generate: the double space after each keyword and the newline
// ending each clause are part of it. LEFT OUTER JOIN comes from JoinType 1, and ORDER BY 2 DESC
// comes from sorting the second column descending.
const QString expectedSql
    = QStringLiteral("SELECT  c.full_name, COUNT(o.id)\n"
                     "FROM  customers c LEFT OUTER JOIN orders o ON c.id=o.customer_id\n"
                     "GROUP BY  c.full_name\n"
                     "ORDER BY  2 DESC\n");

// Builds the statement of expectedSql in the window as a user does: two tables from the list,
// a link, two ticks and the cell menus.
void buildModel(TOQBForm &form)
{
    // The places are part of diagramText, so the save-and-open tests compare them as well.
    TOQBTable *customers = placeTable(form.QBDiagram, "customers", { 20, 20 });
    TOQBTable *orders = placeTable(form.QBDiagram, "orders", { 320, 40 });
    QVERIFY(customers && orders);
    // This is the diagram's only link, so value(0) is that link; value returns null on an empty
    // list, which the QVERIFY below catches.
    linkFields(customers, "id", orders, "customer_id");
    TOQBLink *link = form.QBDiagram->links().value(0);
    QVERIFY(link);
    link->JoinType = 1;
    // The two ticks make grid column 1 (c.full_name) and column 2 (o.id), which the column numbers
    // passed to choose below rely on.
    tickField(customers, "full_name");
    tickField(orders, "id");

    // Sets the column the cell menu acts on, checks that cellMenu for that row returns the menu
    // owning the item, then picks the item as a user would.
    auto choose = [&form](int column, int row, QAction *item) {
        form.QBColumns->MenuColumn = column;
        QCOMPARE(form.cellMenu(row), item->parent());
        item->trigger();
    };
    choose(1, TOQBGrid::GroupRow, form.Group1);
    choose(2, TOQBGrid::FunctionRow, form.Count1);
    choose(2, TOQBGrid::SortRow, form.Descending1);
    // The menu shows the cell's value checked; "Max" is the item named Minimum1.
    form.QBColumns->setCell(TOQBGrid::FunctionRow, 1, "Max");
    form.QBColumns->MenuColumn = 1;
    form.cellMenu(TOQBGrid::FunctionRow);
    QVERIFY(form.Minimum1->isChecked());
    choose(1, TOQBGrid::FunctionRow, form.Nofunction1);
    QCOMPARE(form.QBColumns->cell(TOQBGrid::FunctionRow, 1), QString());
}

// The launcher's set-up on the sample database, whose table list holds two tables.
struct BuilderRun
{
    // Members are destroyed in reverse order, so the dialog, which holds a pointer to this engine,
    // goes before it.
    TOQBEngineZEOS engine;
    TOQBuilderDialog dialog;

    explicit BuilderRun(Connection *connection)
    {
        // The globals read by the table list: two tables and no views, which the count of 2
        // checked in the window relies on.
        ListaTabelas = "customers,orders";
        ListaVisoes = QString();
        engine.setConnection(connection);
        dialog.setOQBEngine(&engine);
        // The database name set here is the one the caption shows in brackets.
        engine.setDatabaseName(SampleDatabase::name());
    }
};

// The diagram as text: each box with its place and ticked columns, each link with its fields,
// operator and join, so that a diagram saved and opened again can be compared with itself.
QStringList diagramText(const TOQBForm &form)
{
    // Ticks are one character per field row, '1' when ticked and '0' otherwise. A link line reads
    // like "customers.id-orders.customer_id", followed by the operator and the join type.
    QStringList texts;
    for (const TOQBTable *box : form.QBDiagram->tables()) {
        QString ticks;
        for (int row = 0; row < box->FieldBox->count(); ++row)
            ticks += box->FieldBox->isTicked(row) ? u'1' : u'0';
        texts << u"%1 %2,%3 %4"_qs.arg(box->TableName).arg(box->x()).arg(box->y()).arg(ticks);
    }
    for (const TOQBLink *link : form.QBDiagram->links())
        texts << u"%1.%2-%3.%4 %5 %6"_qs
                     .arg(link->Table1->TableName, link->FieldName1, link->Table2->TableName,
                         link->FieldName2)
                     .arg(link->LinkOperator)
                     .arg(link->JoinType);
    return texts;
}

} // namespace

class TestQueryWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<Connection> m_connection;
    // Made anew in init and dropped in cleanup, so queued answers and shown dialogs never carry
    // over between tests.
    std::unique_ptr<DialogSeamTesting::Scope> m_dialogs;

private slots:
    void initTestCase()
    {
        // Called before anything can reach a stored secret. The one connection loaded here is
        // shared by every test, and tests that change its current database put it back with scope
        // guards.
        ProgramFixture::withoutSecretStore();
        REQUIRE_TEST_SERVER();
        m_connection = SampleDatabase::load();
    }

    void init()
    {
        REQUIRE_TEST_SERVER();
        // A fresh text table for each test. Only the file ingles.dat is loaded; if no language has
        // that name, none is loaded and installLanguageLookup still runs.
        Traducoes = std::make_unique<LanguageTexts>();
        for (const Language &language : languages()) {
            if (qstrcmp(language.fileName, "ingles.dat") == 0)
                QVERIFY(loadLanguage(language));
        }
        installLanguageLookup();
        m_dialogs = std::make_unique<DialogSeamTesting::Scope>();
    }

    void cleanup()
    {
        // A queued answer left over means a dialog the test expected was never shown.
        QCOMPARE(DialogSeamTesting::pendingAnswers(), 0);
        m_dialogs.reset();
        Traducoes.reset();
    }

    void buildRunAndAccept()
    {
        BuilderRun run(m_connection.get());
        TOQBEngineZEOS &engine = run.engine;
        TOQBuilderDialog &dialog = run.dialog;
        // Captures engine and dialog by reference; they outlive the callback, which runs during
        // dialog.Execute below.
        queueExec([&](QDialog &window) {
            auto &form = static_cast<TOQBForm &>(window);
            QCOMPARE(dialog.BuilderForm(), &form);
            QCOMPARE(form.windowTitle(), "Visual Query Builder [bookshop]");
            QCOMPARE(form.QBTables->count(), 2);
            QCOMPARE(form.Pages->tabText(0), textOf("dqb_p1"));
            QCOMPARE(form.Remove1->text(), textOf("dqb_m1"));

            // Nothing chosen yet: nothing to generate, run or accept.
            queueButton(QMessageBox::Ok);
            form.btnSQL->click();
            QCOMPARE(DialogSeamTesting::shown().last().text, textOf("dqb_19"));
            // A memo holding only spaces and newlines counts as empty for OK, which shows dqb_20
            // instead of closing.
            form.MemoSQL->setPlainText(" \n  \n");
            queueButton(QMessageBox::Ok);
            form.btnOK->click();
            QCOMPARE(DialogSeamTesting::shown().last().text, textOf("dqb_20"));
            // The window must still be open after the refusal: it is either visible or has no
            // result yet.
            QVERIFY(form.isVisible() || form.result() == 0);

            buildModel(form);
            form.btnSQL->click();
            QCOMPARE(form.MemoSQL->toPlainText(), expectedSql);
            QCOMPARE(form.Pages->currentWidget(), form.TabSQL);
            // Running the statement switches to the results page and opens a dataset with one
            // field per grid column (two here).
            form.btnResults->click();
            QCOMPARE(form.Pages->currentWidget(), form.TabResults);
            QVERIFY(engine.GetResultDataSet()->isActive());
            QCOMPARE(engine.GetResultDataSet()->fieldCount(), 2);

            // The tables list and the pages hide and come back.
            form.btnTables->click();
            QVERIFY(form.QBTables->isHidden());
            form.btnTables->click();
            QVERIFY(!form.QBTables->isHidden());
            form.btnPages->click();
            QVERIFY(form.Pages->isHidden());
            form.btnPages->click();
            QVERIFY(!form.Pages->isHidden());

            // A statement changed by hand is what OK returns.
            form.MemoSQL->setPlainText(form.MemoSQL->toPlainText() + "LIMIT 5");
            form.btnOK->click();
        });
        QVERIFY(dialog.Execute());
        QCOMPARE(dialog.ResultSQL,
            QStringList({ "SELECT  c.full_name, COUNT(o.id)",
                "FROM  customers c LEFT OUTER JOIN orders o ON c.id=o.customer_id",
                "GROUP BY  c.full_name", "ORDER BY  2 DESC", "LIMIT 5" }));
        // Once Execute returns, the form is gone and the result dataset is closed.
        QVERIFY(!dialog.BuilderForm());
        QVERIFY(!engine.GetResultDataSet()->isActive());
        // Runs the returned lines, joined with CRLF, to show that the server accepts the
        // statement.
        heldSession(*m_connection).query(dialog.ResultSQL.join("\r\n"));
    }

    void newModelAndCancel()
    {
        BuilderRun run(m_connection.get());
        TOQBuilderDialog &dialog = run.dialog;
        // Set beforehand so the test can show that Cancel leaves it untouched.
        dialog.ResultSQL = QStringList { "kept" };
        queueExec([&](QDialog &window) {
            auto &form = static_cast<TOQBForm &>(window);
            buildModel(form);
            form.btnSQL->click();
            // New empties the diagram, grid and memo, and goes back to the columns page.
            form.btnNew->click();
            QVERIFY(form.QBDiagram->tables().isEmpty());
            QVERIFY(form.QBDiagram->links().isEmpty());
            QVERIFY(form.QBColumns->NoColumns);
            QVERIFY(form.MemoSQL->toPlainText().isEmpty());
            QCOMPARE(form.Pages->currentWidget(), form.TabColumns);
            form.btnCancel->click();
        });
        QVERIFY(!dialog.Execute());
        QCOMPARE(dialog.ResultSQL, QStringList { "kept" });
        // No engine, no window.
        TOQBuilderDialog alone;
        QVERIFY(!alone.Execute());
    }

    void saveNewAndOpen()
    {
        BuilderRun run(m_connection.get());
        TOQBuilderDialog &dialog = run.dialog;
        // Files written here are removed when folder goes out of scope.
        QTemporaryDir folder;
        const QString path = folder.filePath("orders");
        queueExec([&](QDialog &window) {
            auto &form = static_cast<TOQBForm &>(window);
            buildModel(form);
            form.btnSQL->click();
            const QString built = form.MemoSQL->toPlainText();
            // Takes a fresh snapshot of the diagram each time it is called.
            const auto boxes = [&form] { return diagramText(form); };
            const QStringList before = boxes();
            const QList<QBColumnItem> columns = form.QBColumns->fieldColumns();

            DialogSeamTesting::queueFileName(path);
            form.btnSave->click();
            // The save path is given without an extension, and the file appears with ".qb" added.
            QVERIFY(QFile::exists(path + ".qb"));
            form.btnNew->click();
            QVERIFY(form.QBDiagram->tables().isEmpty());
            DialogSeamTesting::queueFileName(path + ".qb");
            form.btnOpen->click();
            QCOMPARE(boxes(), before);
            const QList<QBColumnItem> opened = form.QBColumns->fieldColumns();
            QCOMPARE(opened.size(), columns.size());
            // Compares each column's field, visibility, sort, function and grouping in order.
            for (int i = 0; i < columns.size(); ++i) {
                const QBColumnItem &column = opened.at(i);
                QCOMPARE(column.field, columns.at(i).field);
                QCOMPARE(column.show, columns.at(i).show);
                QCOMPARE(column.sort, columns.at(i).sort);
                QCOMPARE(column.function, columns.at(i).function);
                QCOMPARE(column.group, columns.at(i).group);
            }
            // The reopened model must generate the same text it generated before saving.
            form.btnSQL->click();
            QCOMPARE(form.MemoSQL->toPlainText(), built);

            // A file that is not a model leaves the model on screen as it was.
            QFile other(folder.filePath("other.qb"));
            QVERIFY(other.open(QIODevice::WriteOnly));
            other.write("SELECT 1;\r\n");
            other.close();
            DialogSeamTesting::queueFileName(other.fileName());
            queueButton(QMessageBox::Ok);
            form.btnOpen->click();
            QCOMPARE(DialogSeamTesting::shown().last().text,
                Dialogs::formatText(textOf("dqb_18"), { other.fileName() }));
            QCOMPARE(boxes(), before);
            form.btnCancel->click();
        });
        QVERIFY(!dialog.Execute());
    }

    // A script page made another database current on the shared session: the builder still
    // lists, reads and runs on the one it shows, and leaves the session's own current.
    void runsOnTheShownDatabaseWhateverIsCurrent()
    {
        // A second database holding a customers table with a different row, so reading from the
        // wrong database would give different names.
        const QString elsewhere = QStringLiteral("vexa_qb_elsewhere");
        heldSession(*m_connection).executeDirect("DROP DATABASE IF EXISTS " + elsewhere);
        heldSession(*m_connection).executeDirect("CREATE DATABASE " + elsewhere);
        heldSession(*m_connection)
            .executeDirect(
                "CREATE TABLE " + elsewhere + ".customers (id INT, full_name VARCHAR(40))");
        heldSession(*m_connection)
            .executeDirect(
                "INSERT INTO " + elsewhere + ".customers VALUES (1, 'not the shown database')");
        // Runs at scope exit, including an early return from a failed check, so the shared session
        // is always back on the sample database and the extra database dropped.
        const auto cleanUp = qScopeGuard([&] {
            heldSession(*m_connection).executeDirect("USE " + SampleDatabase::name());
            heldSession(*m_connection).executeDirect("DROP DATABASE IF EXISTS " + elsewhere);
        });
        // The names are read through a qualified table name, so the result does not depend on
        // which database is current.
        const QStringList shownNames = [&] {
            QStringList names;
            for (const Row &row : heldSession(*m_connection)
                                      .query("SELECT full_name FROM " + SampleDatabase::name()
                                          + ".customers ORDER BY full_name")
                                      .rows)
                names << row.value(0).toString();
            return names;
        }();
        // Makes the other database current before the builder exists.
        heldSession(*m_connection).executeDirect("USE " + elsewhere);

        BuilderRun run(m_connection.get());
        TOQBEngineZEOS &engine = run.engine;
        queueExec([&](QDialog &window) {
            auto &form = static_cast<TOQBForm &>(window);
            QCOMPARE(form.windowTitle(), "Visual Query Builder [bookshop]");
            // The unqualified customers must resolve to the database shown in the caption.
            form.MemoSQL->setPlainText("SELECT full_name\nFROM customers\nORDER BY full_name");
            form.btnResults->click();
            Dataset *result = engine.GetResultDataSet();
            QVERIFY(result->isActive());
            QStringList names;
            for (result->first(); !result->eof(); result->next())
                names << result->asString(u"full_name");
            QCOMPARE(names, shownNames);
            // Running must not change the session's own current database.
            QCOMPARE(heldSession(*m_connection).currentDatabase(), elsewhere);
            form.btnCancel->click();
        });
        QVERIFY(!run.dialog.Execute());
    }

    // The server ends the session while the builder's statement runs on the shown database: the
    // other database was the lost session's, and the new session is not moved to it.
    void lostSessionIsNotMovedBack()
    {
        const QString elsewhere = QStringLiteral("vexa_qb_elsewhere");
        heldSession(*m_connection).executeDirect("DROP DATABASE IF EXISTS " + elsewhere);
        heldSession(*m_connection).executeDirect("CREATE DATABASE " + elsewhere);
        const auto cleanUp = qScopeGuard([&] {
            heldSession(*m_connection).executeDirect("USE " + SampleDatabase::name());
            heldSession(*m_connection).executeDirect("DROP DATABASE IF EXISTS " + elsewhere);
        });
        heldSession(*m_connection).executeDirect("USE " + elsewhere);
        // Recorded while the other database is current; it is the session that the admin
        // connection ends below.
        const qint64 session = sessionId(*m_connection);

        BuilderRun run(m_connection.get());
        // Records the statements that are sent from here on.
        const GeneralLog log;
        const auto admin = TestServer::connect();
        bool killed = false;
        // Timers still fire while the statement is waited for.
        QTimer::singleShot(1000, [&] { killed = killSession(*admin, session); });
        // The sleep keeps the statement running long enough to be cut off. The SqlError is
        // swallowed because the statement may end with one when its session is killed.
        run.engine.AssignResultSQL(QStringLiteral("SELECT SLEEP(20)"));
        try {
            run.engine.OpenResult();
        } catch (const SqlError &) {
            // The statement's session ended under it.
        }
        // Waits up to 20 seconds for the kill to have happened.
        QTRY_VERIFY_WITH_TIMEOUT(killed, 20000);
        // No session may send USE for the lost session's database, and the new session is left on
        // the sample database.
        QVERIFY(log.sessionsThatSent("USE `" + elsewhere + "`").isEmpty());
        QCOMPARE(heldSession(*m_connection).currentDatabase(), SampleDatabase::name());
    }

    // A model saved on another database is laid out on the shown one, and the user is told
    // which one the builder uses; the caption names that one.
    void aModelOfAnotherDatabaseSaysWhichIsUsed()
    {
        BuilderRun run(m_connection.get());
        QTemporaryDir folder;
        const QString path = folder.filePath("other.qb");
        queueExec([&](QDialog &window) {
            auto &form = static_cast<TOQBForm &>(window);
            buildModel(form);
            // Saved while the engine names "archive", so the file records that name. The engine is
            // then set back and ShowDatabase refreshes the caption.
            run.engine.setDatabaseName("archive");
            DialogSeamTesting::queueFileName(path);
            form.btnSave->click();
            run.engine.setDatabaseName(SampleDatabase::name());
            form.ShowDatabase();
            form.btnNew->click();

            DialogSeamTesting::queueFileName(path);
            queueButton(QMessageBox::Ok);
            // Opening shows dqb_23 with the saved name and the one in use. The engine keeps the
            // shown database and the boxes are still laid out.
            form.btnOpen->click();
            QCOMPARE(DialogSeamTesting::shown().last().text,
                Dialogs::formatText(textOf("dqb_23"), { "archive", SampleDatabase::name() }));
            QCOMPARE(run.engine.DatabaseName(), SampleDatabase::name());
            QCOMPARE(form.windowTitle(), "Visual Query Builder [bookshop]");
            QCOMPARE(form.QBDiagram->tables().size(), 2);
            form.btnCancel->click();
        });
        QVERIFY(!run.dialog.Execute());
    }

    void aTableTheServerNoLongerHasDropsOnlyItsBox_data()
    {
        // One row has the table really dropped; the other puts a name with a backtick and SQL into
        // the file, to check that it is quoted.
        QTest::addColumn<QString>("missing");
        QTest::newRow("dropped by another client") << u"mt_probe"_qs;
        QTest::newRow("hostile name in the file") << u"mt_probe` WHERE 0 UNION SELECT user() #"_qs;
    }

    // A model whose file names a table the server does not describe (dropped by another
    // client since the model was saved, or a hand-edited name): that table's box is dropped
    // after the server's message, and the other boxes, their ticks, the links between them
    // and the columns are laid out as saved. The name reaches the server quoted.
    void aTableTheServerNoLongerHasDropsOnlyItsBox()
    {
        QFETCH(QString, missing);
        const QString probe = u"mt_probe"_qs;
        const QString probeTable = SampleDatabase::name() + u".mt_probe"_qs;
        // A separate connection, so the table is made and dropped by another client.
        const auto other = TestServer::connect();
        heldSession(*other).executeDirect(u"DROP TABLE IF EXISTS "_qs + probeTable);
        heldSession(*other).executeDirect(
            u"CREATE TABLE "_qs + probeTable + u" (id INT, label VARCHAR(10))"_qs);
        const auto dropProbe = qScopeGuard(
            [&] { heldSession(*other).executeDirect(u"DROP TABLE IF EXISTS "_qs + probeTable); });

        BuilderRun run(m_connection.get());
        // Adds the probe table to the table list so placeTable can find it.
        ListaTabelas = u"customers,orders,mt_probe"_qs;
        QTemporaryDir folder;
        const QString path = folder.filePath("probe.qb");
        queueExec([&](QDialog &window) {
            auto &form = static_cast<TOQBForm &>(window);
            buildModel(form);
            TOQBTable *probeBox = placeTable(form.QBDiagram, probe, { 40, 300 });
            QVERIFY(probeBox);
            // A second link, to the probe box. Removing the probe box and this link leaves three
            // lines: two boxes and one link.
            linkFields(probeBox, "id", form.QBDiagram->FindTableBox("customers"), "id");
            QCOMPARE(form.QBDiagram->links().size(), 2);
            const auto boxes = [&form] { return diagramText(form); };
            QStringList expected = boxes();
            expected.removeIf([&](const QString &text) { return text.contains(probe); });
            QCOMPARE(expected.size(), 3);
            const QList<QBColumnItem> columns = form.QBColumns->fieldColumns();

            DialogSeamTesting::queueFileName(path);
            form.btnSave->click();
            // Either the table is dropped on the server, or every occurrence of the name in the
            // saved file is replaced with the hostile text.
            if (missing == probe) {
                heldSession(*other).executeDirect(u"DROP TABLE "_qs + probeTable);
            } else {
                QFile file(path);
                QVERIFY(file.open(QIODevice::ReadOnly));
                const QString text = QString::fromUtf8(file.readAll()).replace(probe, missing);
                file.close();
                QFile edited(path);
                QVERIFY(edited.open(QIODevice::WriteOnly | QIODevice::Truncate));
                edited.write(text.toUtf8());
            }
            form.btnNew->click();
            QVERIFY(form.QBDiagram->tables().isEmpty());

            const GeneralLog log;
            const qsizetype shownBefore = DialogSeamTesting::shown().size();
            DialogSeamTesting::queueFileName(path);
            queueButton(QMessageBox::Ok);
            form.btnOpen->click();
            QList<DialogSeamTesting::ShownDialog> messages
                = DialogSeamTesting::shown().mid(shownBefore);
            // Only message boxes count: exactly one, critical, and carrying the server's text.
            messages.removeIf([](const DialogSeamTesting::ShownDialog &shown) {
                return shown.kind != DialogSeamTesting::Kind::MessageBox;
            });
            QCOMPARE(messages.size(), 1);
            QCOMPARE(messages.first().icon, QMessageBox::Critical);
            const QString serverMessage
                = u"Table '"_qs + SampleDatabase::name() + u'.' + missing + u"' doesn't exist"_qs;
            QVERIFY2(
                messages.first().text.contains(serverMessage), qPrintable(messages.first().text));
            // The lookup of the missing table is sent once, with the name quoted and qualified.
            QCOMPARE(log.timesSent(u"SELECT * FROM "_qs
                         + quoteQualifiedName(SampleDatabase::name(), missing) + u" WHERE 1=0"_qs),
                1);

            // Everything apart from the probe box and its link is laid out as saved.
            QCOMPARE(boxes(), expected);
            const QList<QBColumnItem> opened = form.QBColumns->fieldColumns();
            QCOMPARE(opened.size(), columns.size());
            for (int i = 0; i < columns.size(); ++i) {
                QCOMPARE(opened.at(i).field, columns.at(i).field);
                QCOMPARE(opened.at(i).function, columns.at(i).function);
                QCOMPARE(opened.at(i).group, columns.at(i).group);
            }
            form.btnSQL->click();
            // The probe had no ticks, so the statement is the same as before.
            QCOMPARE(form.MemoSQL->toPlainText(), expectedSql);
            form.btnCancel->click();
        });
        QVERIFY(!run.dialog.Execute());
    }

    // A hand-edited file with window sizes no window has is refused whole; sizes that are
    // merely larger than the screen are fitted to it.
    void windowSizesFromAFileStayOnTheScreen()
    {
        BuilderRun run(m_connection.get());
        QTemporaryDir folder;
        const QString path = folder.filePath("sizes.qb");
        queueExec([&](QDialog &window) {
            auto &form = static_cast<TOQBForm &>(window);
            buildModel(form);
            DialogSeamTesting::queueFileName(path);
            form.btnSave->click();
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            // The file is split on CRLF; the window sizes are expected on lines[3], which
            // writeWindowLine replaces before writing the file back.
            QStringList lines = QString::fromUtf8(file.readAll()).split("\r\n");
            file.close();
            const auto writeWindowLine = [&](const QString &line) {
                lines[3] = line;
                QFile edited(path);
                QVERIFY(edited.open(QIODevice::WriteOnly | QIODevice::Truncate));
                edited.write(lines.join("\r\n").toUtf8());
            };
            const QRect before = form.geometry();

            // Values at the limits of int are refused whole. The message carries the path and "4",
            // one more than the index of the edited line, and the window and tables stay as they
            // were.
            writeWindowLine("2147483647,-2147483647,2147483647,2147483647;");
            DialogSeamTesting::queueFileName(path);
            queueButton(QMessageBox::Ok);
            form.btnOpen->click();
            QCOMPARE(DialogSeamTesting::shown().last().text,
                Dialogs::formatText(textOf("dqb_21"), { path, "4" }));
            QCOMPARE(form.geometry(), before);
            QCOMPARE(form.QBDiagram->tables().size(), 2);

            // Large but valid sizes. No answer is queued, so this open is expected to show no
            // message.
            writeWindowLine("30000,-30000,30000,30000;");
            DialogSeamTesting::queueFileName(path);
            form.btnOpen->click();
            const QRect area = form.screen()->availableGeometry();
            const QRect placed = form.geometry();
            // The window may exceed the available area only where its own minimum size is larger,
            // and its frame must overlap that area.
            QVERIFY2(placed.width() <= std::max(area.width(), form.minimumWidth())
                    && placed.height() <= std::max(area.height(), form.minimumHeight()),
                qPrintable(QStringLiteral("%1x%2").arg(placed.width()).arg(placed.height())));
            QVERIFY(area.intersects(form.frameGeometry()));
            form.btnCancel->click();
        });
        QVERIFY(!run.dialog.Execute());
    }

    void launcherHandsTheStatementToAScriptPage()
    {
        ProgramFixture program;
        program.setUp();
        FIXTURE_STEP(program.prepareSettingsFile());
        program.saveConnection(
            ProgramFixture::testServerConnection(TestServer::password(), SampleDatabase::name()));
        std::unique_ptr<TfrmInicial> window;
        // Starts the whole program and connects through the saved connection, so the builder is
        // opened as the menu opens it.
        FIXTURE_STEP(ProgramFixture::startProgram(window));
        FIXTURE_STEP(ProgramFixture::doubleClickSavedConnection(*window));
        QVERIFY(window->MenuItem254->isEnabled());
        queueExec([](QDialog &builder) {
            auto &form = static_cast<TOQBForm &>(builder);
            QCOMPARE(form.windowTitle(), "Visual Query Builder [bookshop]");
            QVERIFY(form.QBTables->findItems("customers", Qt::MatchExactly).size() == 1);
            buildModel(form);
            form.btnSQL->click();
            form.btnOK->click();
        });
        // The builder runs modally from the menu; OK places its statement in the script page.
        window->MenuItem254->trigger();
        auto *scripts = qobject_cast<TfScriptSQL *>(fScriptSQL.data());
        QVERIFY(scripts);
        QString text = scripts->currentPanel()->SynMemo1->text();
        // The editor holds CRLF line ends and no final newline, so both are normalised before
        // comparing with expectedSql.
        QCOMPARE(text.replace("\r\n", "\n") + u'\n', expectedSql);
        ProgramFixture::closeProgram(window);
        program.tearDown();
    }
};

QTEST_MAIN(TestQueryWindow)
#include "tst_query_window.moc"
