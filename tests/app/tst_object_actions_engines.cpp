/*
 * Tests the object actions that edit a Firebird view's comment and rename a SQLite trigger,
 * driving the menu handlers of ObjectActions against a live engine. Each test first calls
 * useFirebird or useSqlite, which creates the test objects, sets the global Conexao and TipoBanco,
 * builds the list pages, and fills the list dataset from the engine's catalogue. Dialogs are
 * answered ahead of time through DialogSeamTesting queues, and every outcome is read back from the
 * catalogue rather than from the lists. cleanup tears the pieces down in dependency order and
 * drops the Firebird views, so each test row starts from the same state.
 */
#include "catalogue/ObjectListPage.h"
#include "catalogue/ObjectListPages.h"
#include "core/LanguageTexts.h"
#include "core/uDados.h"
#include "data/TAbaDados.h"
#include "platform/db/Connection.h"
#include "platform/db/MemDataset.h"
#include "platform/db/Result.h"
#include "platform/db/ServerWait.h"
#include "platform/ui/Dialogs.h"
#include "schema/ObjectActions.h"
#include "support/TestServer.h"
#include "support/HeldSession.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Key=value lines loaded into the translation table before every test, so the prompts and error
// boxes raised by the actions carry these texts; %1 and %2 are placeholders filled in by the
// caller.
const char *const texts = "erro=Error\n"
                          "mensagem=Message\n"
                          "novo_nome=New name:\n"
                          "renomear_gatilho=Rename trigger\n"
                          "renomear_sem_definicao=No definition of %1.\n"
                          "nao_possivel_acao_sql=Could not run.%1Reason:%2\n";

// Unquoted and upper case, so Firebird stores this name exactly as written.
const QString plainView = QStringLiteral("VEXA_PLAIN_VIEW");
// Holds a blank, lower case and a double quote, so every statement must quote it and double the
// quote, as in "Vexa odd ""view".
const QString oddView = QStringLiteral("Vexa odd \"view");

// Answers the long-text editor with the text, or cancels it.
void answerCommentEditor(const QString &typed, bool ok = true)
{
    // Captures by value because the closure runs at the next dialog exec, after this function has
    // returned.
    DialogSeamTesting::queueExec([typed, ok](QDialog &dialog) {
        dialog.findChild<QPlainTextEdit *>(u"CampoMemo"_qs)->setPlainText(typed);
        if (ok)
            QTest::mouseClick(dialog.findChild<QPushButton *>(u"btSalvar"_qs), Qt::LeftButton);
        else
            dialog.reject();
    });
}

} // namespace

// The view and trigger actions that the other engine families have: a Firebird view's
// comment and a SQLite trigger's rename, run on the Firebird test server and on a SQLite
// file, read back from each engine's catalogue.
class TestObjectActionsEngines : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void firebirdViewCommentIsStored_data();
    void firebirdViewCommentIsStored();
    void cancelledCommentSendsNothing();
    void sqliteTriggerIsRenamed_data();
    void sqliteTriggerIsRenamed();
    void refusedSqliteRenameKeepsTheTrigger();

private:
    void useFirebird();
    void useSqlite();
    QString firebirdComment(const QString &view) const;
    QStringList sqliteTriggers() const;
    void makeCurrent(MemDataset &list, const QString &name);

    // Owns the tab widget; the ObjectListPages and TAbaDados created in useFirebird and useSqlite
    // are parented to it and die with it.
    std::unique_ptr<QTabWidget> m_pages;
    // Non-owning pointer into m_pages, cleared in cleanup once the pages are gone.
    ObjectListPages *m_lists = nullptr;
    // Built over *m_lists, so it must be destroyed before m_pages.
    std::unique_ptr<ObjectActions> m_actions;
    std::unique_ptr<DialogSeamTesting::Scope> m_boxes;
    // One temporary folder for the whole run; useSqlite deletes the database file in it before
    // each use.
    QTemporaryDir m_folder;
};

void TestObjectActionsEngines::initTestCase()
{
    // The global table may already exist; it is only created when absent.
    if (!Traducoes)
        Traducoes = std::make_unique<LanguageTexts>();
    installLanguageLookup();
}

void TestObjectActionsEngines::init()
{
    // Reloaded per test so every row sees the same texts.
    Traducoes->setText(QString::fromUtf8(texts));
    m_boxes = std::make_unique<DialogSeamTesting::Scope>();
}

void TestObjectActionsEngines::cleanup()
{
    // Order matters: the actions refer to the lists, which m_pages owns.
    m_actions.reset();
    m_pages.reset();
    m_lists = nullptr;
    m_boxes.reset();
    Conexao.reset();
    // Returns the global engine type to "mysql" so the next test depends only on its own setup.
    TipoBanco = QStringLiteral("mysql");
    // Drops each view only when the catalogue lists it, so cleanup also works after a skipped or
    // half-finished useFirebird; the name is escaped as a literal (doubled ') for the check and as
    // an identifier (doubled ") for the drop.
    if (FirebirdTestServer::available()) {
        const auto admin = FirebirdTestServer::connect();
        for (const QString &view : { plainView, oddView }) {
            if (!heldSession(*admin)
                     .query(u"SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = '%1'"_qs.arg(
                         QString(view).replace(u'\'', u"''"_qs)))
                     .rows.isEmpty())
                heldSession(*admin).executeDirect(
                    u"DROP VIEW \"%1\""_qs.arg(QString(view).replace(u'"', u"\"\""_qs)));
        }
    }
}

void TestObjectActionsEngines::useFirebird()
{
    REQUIRE_FIREBIRD_TEST_SERVER();
    {
        // The admin connection is scoped to this block and is released before the actions get
        // their own connection.
        const auto admin = FirebirdTestServer::connect();
        heldSession(*admin).executeDirect(
            u"CREATE VIEW %1 AS SELECT 1 AS ONE FROM RDB$DATABASE"_qs.arg(plainView));
        heldSession(*admin).executeDirect(
            u"CREATE VIEW \"Vexa odd \"\"view\" AS SELECT 2 AS TWO FROM "
            u"RDB$DATABASE"_qs);
        // Only the plain view gets a comment; the odd view's stays unset, which is why its data
        // row expects an empty editor.
        heldSession(*admin).executeDirect(u"COMMENT ON VIEW %1 IS 'before'"_qs.arg(plainView));
    }
    // A separate connection becomes the global one the actions use.
    Conexao = FirebirdTestServer::connect();
    TipoBanco = QStringLiteral("firebird");
    m_pages = std::make_unique<QTabWidget>();
    m_lists = new ObjectListPages(m_pages.get(), new TAbaDados(m_pages.get()), m_pages.get());
    m_actions = std::make_unique<ObjectActions>(*m_lists);
    // The views as the engine's catalogue lists them.
    m_lists->mVisoes->copyFrom(heldSession(*Conexao).query(
        u"SELECT TRIM(RDB$RELATION_NAME) AS \"nome_tabela\", CAST(RDB$DESCRIPTION AS "
        u"VARCHAR(200)) AS \"comentario\" FROM RDB$RELATIONS WHERE RDB$VIEW_BLR IS NOT NULL "
        u"AND RDB$SYSTEM_FLAG = 0 ORDER BY 1"_qs));
}

void TestObjectActionsEngines::useSqlite()
{
    QVERIFY(m_folder.isValid());
    const QString file = m_folder.filePath(u"triggers.db"_qs);
    QFile::remove(file);
    auto connection = std::make_unique<Connection>();
    connection->setProtocol(QStringLiteral("sqlite-3"));
    connection->setDatabase(file);
    heldSession(*connection).connect();
    for (const QString &statement : { u"CREATE TABLE t (a INT, b INT)"_qs,
             u"CREATE TRIGGER trg AFTER INSERT ON t BEGIN UPDATE t SET b = 1 WHERE rowid = "
             u"new.rowid; END"_qs,
             u"CREATE TRIGGER [odd \"trg] BEFORE DELETE ON t BEGIN SELECT 'trg'; END"_qs,
             u"CREATE TRIGGER other AFTER UPDATE ON t BEGIN SELECT 2; END"_qs })
        heldSession(*connection).executeDirect(statement);
    Conexao = std::move(connection);
    TipoBanco = QStringLiteral("sqlite");
    m_pages = std::make_unique<QTabWidget>();
    m_lists = new ObjectListPages(m_pages.get(), new TAbaDados(m_pages.get()), m_pages.get());
    m_actions = std::make_unique<ObjectActions>(*m_lists);
    m_lists->mGatilhos->copyFrom(heldSession(*Conexao).query(
        u"SELECT name AS nome, sql FROM sqlite_master WHERE type = 'trigger' ORDER BY name"_qs));
}

// Opens its own connection, so the comment is read outside the session the actions used.
QString TestObjectActionsEngines::firebirdComment(const QString &view) const
{
    const auto check = FirebirdTestServer::connect();
    return heldSession(*check)
        .query(u"SELECT CAST(RDB$DESCRIPTION AS VARCHAR(200)) FROM RDB$RELATIONS WHERE "
               u"RDB$RELATION_NAME = '%1'"_qs.arg(QString(view).replace(u'\'', u"''"_qs)))
        .rows.value(0)
        .value(0)
        .toString();
}

// Each entry is "name | CREATE statement", sorted by name, so whole lists compare directly and a
// rename can be checked by prefix and suffix.
QStringList TestObjectActionsEngines::sqliteTriggers() const
{
    QStringList found;
    for (const Row &row :
        heldSession(*Conexao)
            .query(u"SELECT name, sql FROM sqlite_master WHERE type = 'trigger' ORDER BY name"_qs)
            .rows)
        found << row.value(0).toString() + u" | "_qs + row.value(1).toString();
    return found;
}

// Moves the dataset cursor to the row whose first column equals name; the QFAIL only leaves this
// helper.
void TestObjectActionsEngines::makeCurrent(MemDataset &list, const QString &name)
{
    for (int row = 0; row < list.recordCount(); ++row) {
        if (list.valueAt(row, 0).toString() == name) {
            list.moveTo(row);
            return;
        }
    }
    QFAIL(qPrintable(u"no row "_qs + name));
}

void TestObjectActionsEngines::firebirdViewCommentIsStored_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shownBefore");
    // Quotes, a semicolon and a comment marker in the text check that the comment is sent as data
    // and not spliced into SQL.
    QTest::newRow("plain name, quotes in the comment") << plainView << "it's a 'view'; -- not SQL"
                                                       << "before";
    QTest::newRow("name that needs its quotes, two lines") << oddView << "first\nsecond"
                                                           << "";
}

void TestObjectActionsEngines::firebirdViewCommentIsStored()
{
    QFETCH(QString, view);
    QFETCH(QString, typed);
    QFETCH(QString, shownBefore);
    useFirebird();
    makeCurrent(*m_lists->mVisoes, view);
    const quint64 before = mainThreadCalls(*Conexao);
    QString shown;
    // Captures by reference, which is sound because the dialog runs inside MenuItem128Click,
    // before these locals go out of scope.
    DialogSeamTesting::queueExec([&](QDialog &dialog) {
        auto *memo = dialog.findChild<QPlainTextEdit *>(u"CampoMemo"_qs);
        shown = memo->toPlainText();
        memo->setPlainText(typed);
        QTest::mouseClick(dialog.findChild<QPushButton *>(u"btSalvar"_qs), Qt::LeftButton);
    });
    m_actions->MenuItem128Click();
    // Zero pending answers proves the editor was actually opened and consumed the queued answer.
    QCOMPARE(DialogSeamTesting::pendingAnswers(), 0);
    QCOMPARE(shown, shownBefore);
    // Only the editor showed: no error box.
    QCOMPARE(DialogSeamTesting::shown().size(), 1);
    // Sent through a wait: the windows repainted while the server worked.
    QCOMPARE(mainThreadCalls(*Conexao), before);
    QCOMPARE(firebirdComment(view), typed);
}

void TestObjectActionsEngines::cancelledCommentSendsNothing()
{
    useFirebird();
    makeCurrent(*m_lists->mVisoes, plainView);
    // Passing false rejects the editor instead of saving.
    answerCommentEditor(u"never stored"_qs, false);
    m_actions->MenuItem128Click();
    QCOMPARE(DialogSeamTesting::pendingAnswers(), 0);
    QCOMPARE(firebirdComment(plainView), u"before"_qs);

    // A trigger's comment is stored by no engine: the editor shows, nothing is sent.
    answerCommentEditor(u"not stored either"_qs);
    // Replaces the trigger list with one constant row that names no real trigger; the check below
    // shows the view's comment is untouched.
    m_lists->mGatilhos->copyFrom(heldSession(*Conexao).query(
        u"SELECT 'TRG' AS \"nome\", 'old' AS \"comentario\" FROM RDB$DATABASE"_qs));
    m_actions->MenuItem167Click();
    QCOMPARE(DialogSeamTesting::pendingAnswers(), 0);
    QCOMPARE(firebirdComment(plainView), u"before"_qs);
}

void TestObjectActionsEngines::sqliteTriggerIsRenamed_data()
{
    QTest::addColumn<QString>("oldName");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("listCarriesStatement");
    // The new name holds a single and a double quote and a blank, so the rename must quote it
    // correctly.
    QTest::newRow("bare name to one with quotes and a blank")
        << "trg"
        << "new 'na\"me"
        << "UPDATE t SET b = 1 WHERE rowid = new.rowid; END" << true;
    // Leading and trailing blanks in the typed name are expected to survive into the stored name.
    QTest::newRow("bracketed name, kept with its blanks") << "odd \"trg"
                                                          << " spaced "
                                                          << "SELECT 'trg'; END" << true;
    // With listCarriesStatement false, the list has no sql column, so the action has to read the
    // CREATE statement from the catalogue.
    QTest::newRow("statement read from the catalogue") << "trg"
                                                       << "renamed"
                                                       << "UPDATE t SET b = 1 WHERE rowid = "
                                                          "new.rowid; END"
                                                       << false;
}

void TestObjectActionsEngines::sqliteTriggerIsRenamed()
{
    QFETCH(QString, oldName);
    QFETCH(QString, typed);
    QFETCH(QString, body);
    QFETCH(bool, listCarriesStatement);
    useSqlite();
    // Reloads the list with names only, dropping the statement column.
    if (!listCarriesStatement)
        m_lists->mGatilhos->copyFrom(heldSession(*Conexao).query(
            u"SELECT name AS nome FROM sqlite_master WHERE type = 'trigger' ORDER BY name"_qs));
    makeCurrent(*m_lists->mGatilhos, oldName);
    const quint64 before = mainThreadCalls(*Conexao);
    // Answers the name prompt with typed.
    DialogSeamTesting::queueText(typed);
    m_actions->MenuItem166Click();
    QCOMPARE(mainThreadCalls(*Conexao), before);
    QCOMPARE(DialogSeamTesting::pendingAnswers(), 0);
    QCOMPARE(DialogSeamTesting::shown().size(), 1); // the prompt, no error box
    // The prompt is expected to be prefilled with the current trigger name.
    QCOMPARE(DialogSeamTesting::shown().first().defaultName, oldName);

    const QStringList triggers = sqliteTriggers();
    bool renamed = false;
    // No entry may keep the old name, and the renamed entry must end with the original body,
    // showing the trigger was recreated unchanged.
    for (const QString &trigger : triggers) {
        QVERIFY2(!trigger.startsWith(oldName + u" | "_qs), qPrintable(trigger));
        if (trigger.startsWith(typed + u" | "_qs)) {
            renamed = true;
            QVERIFY2(trigger.endsWith(body), qPrintable(trigger));
        }
    }
    QVERIFY2(renamed, qPrintable(triggers.join(u'\n')));
    // Still three triggers: the old one is gone and no duplicate was left behind.
    QCOMPARE(triggers.size(), 3);
}

void TestObjectActionsEngines::refusedSqliteRenameKeepsTheTrigger()
{
    useSqlite();
    const QStringList before = sqliteTriggers();
    makeCurrent(*m_lists->mGatilhos, u"trg"_qs);
    // The name is taken: the copy is refused, and the original must stay.
    DialogSeamTesting::queueText(u"other"_qs);
    // Dismisses the error box that the failed copy raises.
    DialogSeamTesting::queueButton(QMessageBox::Ok);
    m_actions->MenuItem166Click();
    QCOMPARE(DialogSeamTesting::pendingAnswers(), 0);
    QVERIFY2(DialogSeamTesting::shown().last().text.contains(u"already exists"_qs),
        qPrintable(DialogSeamTesting::shown().last().text));
    QCOMPARE(sqliteTriggers(), before);

    // The same name, a blank one or a cancelled prompt change nothing and ask nothing more.
    DialogSeamTesting::clearShown();
    DialogSeamTesting::queueText(u"trg"_qs);
    m_actions->MenuItem166Click();
    DialogSeamTesting::queueText(u"  "_qs);
    m_actions->MenuItem166Click();
    DialogSeamTesting::queuePromptCancel();
    m_actions->MenuItem166Click();
    QCOMPARE(DialogSeamTesting::pendingAnswers(), 0);
    // Three dialogs means one prompt per call and no error or confirmation boxes.
    QCOMPARE(DialogSeamTesting::shown().size(), 3);
    QCOMPARE(sqliteTriggers(), before);
}

// Runs the test slots in declaration order, each wrapped by init and cleanup.
QTEST_MAIN(TestObjectActionsEngines)
#include "tst_object_actions_engines.moc"
