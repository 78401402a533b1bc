#include "uDBUtils.h"

#include "core/ErrorHandler.h"
#include "core/SessionQuestions.h"
#include "core/uDados.h"

#include "platform/db/Connection.h"
#include "platform/db/ScriptProcessor.h"
#include "platform/db/ServerTask.h"
#include "platform/db/SessionControl.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guards.h"

#include <QApplication>

#include <exception>

namespace {

bool runInProgress = false;

// Marks the run for its whole length, so a second run cannot start inside the wait.
class RunMark
{
public:
    RunMark()
    {
        if (runInProgress)
            throw std::logic_error("ExecutaSQLThread called while a run is going on");
        runInProgress = true;
    }
    ~RunMark() { runInProgress = false; }
    RunMark(const RunMark &) = delete;
    RunMark &operator=(const RunMark &) = delete;
};

} // namespace

bool statementRunInProgress()
{
    return runInProgress;
}

TSQLThread::TSQLThread(const QString &text)
    : m_text(text)
    , m_processor(std::make_unique<ScriptProcessor>())
{
}

TSQLThread::TSQLThread(const QStringList &statements)
    : m_statements(statements)
    , m_wholeStatements(true)
    , m_processor(std::make_unique<ScriptProcessor>())
{
}

TSQLThread::~TSQLThread() = default;

QStringList TSQLThread::wrapperLines(
    const QString &text, const QString &engineFamily, bool autoCommitAfter)
{
    // The closing line starts with the delimiter, so a last statement typed without its
    // ";" still ends before COMMIT.
    if (engineFamily == u"mysql") {
        return { QStringLiteral("SET AUTOCOMMIT=OFF;"), QStringLiteral("START TRANSACTION;"), text,
            QStringLiteral("; COMMIT;"), autoCommitStatement(autoCommitAfter) + u';' };
    }
    if (engineFamily == u"postgresql")
        return { QStringLiteral("BEGIN;"), text, QStringLiteral("; COMMIT;") };
    if (engineFamily == u"firebird")
        return { text, QStringLiteral("; COMMIT;") };
    if (engineFamily == u"sqlite")
        return { QStringLiteral("BEGIN TRANSACTION;"), text, QStringLiteral("; COMMIT;") };
    return {};
}

namespace {

// The session as both kinds of run want it: auto-commit off, so the wrapper's statements make
// one transaction. On MariaDB/MySQL the wrapper's own SET AUTOCOMMIT lines do it, on the
// session alone: the connection's settings, which a renewed session starts with, stay the
// program's, and no isolation level is sent, so the session keeps the one it has. The other
// engines' drivers keep their transactions themselves: their connection runs with no
// isolation level asked for and auto-commit off. SQLite's wrapper opens and ends its
// transaction itself (with auto-commit off the connection would already hold one and the
// wrapper's BEGIN would fail), on a session reopened for the run.
void prepareSessionForRun(Session &session, const QString &family)
{
    if (family == u"mysql")
        return;
    const bool sqlite = family == u"sqlite";
    if (sqlite)
        session.reconnect();
    session.setIsolation(Connection::Isolation::None);
    if (!sqlite)
        session.setAutoCommit(false);
}

} // namespace

QString TSQLThread::autoCommitStatement(bool on)
{
    return on ? QStringLiteral("SET AUTOCOMMIT=ON") : QStringLiteral("SET AUTOCOMMIT=OFF");
}

void TSQLThread::Execute(Session &session)
{
    m_succeeded = false;
    m_errorMessage.clear();
    // Everything the run reads of the connection it reads from the session its task holds, never
    // from the program's globals, which belong to the UI thread.
    Connection &connection = session.connection();
    const QString family = connection.engineFamily();
    const bool sqlite = family == u"sqlite";
    // What the run changes it puts back as it found it, not as the program would have it: a
    // user's SET autocommit=0 or SET SESSION TRANSACTION ISOLATION LEVEL stays, and the
    // user's next INSERT is not committed behind the user's back.
    m_before.sessionId = serverSessionId(connection);
    m_before.autoCommit = sessionAutoCommit(connection);
    m_before.ownAutoCommit = connection.autoCommit();
    m_before.ownIsolation = connection.isolation();
    try {
        if (m_wholeStatements)
            runStatements(session);
        else
            runScript(session);
        m_succeeded = true;
    } catch (...) {
        m_errorMessage = exceptionMessage(std::current_exception());
        // Before auto-commit is put back on, which would commit what ran so far.
        try {
            session.rollback();
        } catch (...) {
        }
    }
    if (sqlite) {
        try {
            session.reconnect();
        } catch (...) {
            if (m_succeeded) {
                m_succeeded = false;
                m_errorMessage = exceptionMessage(std::current_exception());
            }
        }
    }
    putSessionBack(session);
}

void TSQLThread::putSessionBack(Session &session)
{
    Connection &connection = session.connection();
    // A failed run must not leave the session in manual-commit mode, where every later
    // statement would sit in a transaction nobody commits; nor in auto-commit when the user
    // had it off. Only on the session the run began on: a session renewed meanwhile starts
    // with the program's settings, and is sent nothing for the old one.
    if (connection.engineFamily() == u"mysql") {
        try {
            // A run that found no session open began on the one its first statement opened.
            const bool sameSession
                = m_before.sessionId == 0 || serverSessionId(connection) == m_before.sessionId;
            if (connection.isConnected() && sameSession
                && sessionAutoCommit(connection) != m_before.autoCommit)
                session.executeDirect(autoCommitStatement(m_before.autoCommit));
        } catch (...) {
        }
        return;
    }
    // A session that is gone just keeps the settings for its next connect.
    try {
        session.setIsolation(m_before.ownIsolation);
    } catch (...) {
    }
    try {
        session.setAutoCommit(m_before.ownAutoCommit);
    } catch (...) {
    }
}

void TSQLThread::runScript(Session &session)
{
    const QString family = session.engineFamily();
    const bool mysql = family == u"mysql";
    const bool sqlite = family == u"sqlite";
    prepareSessionForRun(session, family);

    m_processor->setConnection(&session.connection());
    m_processor->setParamCheck(false);
    m_processor->setDelimiter(QStringLiteral(";"));
    m_processor->clear();
    m_processor->setDelimiterType(mysql ? ScriptProcessor::DelimiterType::Delimiter
                                        : ScriptProcessor::DelimiterType::SetTerm);
    const QStringList lines = wrapperLines(m_text, family, m_before.autoCommit);
    if (sqlite) {
        session.executeDirect(lines.join(QStringLiteral("\r\n")));
    } else if (!lines.isEmpty()) {
        for (const QString &line : lines)
            m_processor->addLine(line);
        m_processor->execute(session);
    }
    session.commit();
}

void TSQLThread::runStatements(Session &session)
{
    const QString family = session.engineFamily();
    const bool mysql = family == u"mysql";
    const bool sqlite = family == u"sqlite";
    prepareSessionForRun(session, family);
    QStringList sent;
    if (mysql)
        sent << QStringLiteral("SET AUTOCOMMIT=OFF") << QStringLiteral("START TRANSACTION");
    else if (family == u"postgresql")
        sent << QStringLiteral("BEGIN");
    else if (sqlite)
        sent << QStringLiteral("BEGIN TRANSACTION");
    for (const QString &statement : std::as_const(m_statements)) {
        QString whole = statement.trimmed();
        if (whole.endsWith(u';'))
            whole.chop(1);
        if (!whole.trimmed().isEmpty())
            sent << whole;
    }
    sent << QStringLiteral("COMMIT");
    if (mysql)
        sent << autoCommitStatement(m_before.autoCommit);
    for (const QString &statement : std::as_const(sent))
        session.executeDirect(statement);
    session.commit();
}

namespace {

template<typename Work> bool runAndReport(const Work &work, bool playSound)
{
    const RunMark mark;
    // The wrapper ends whatever transaction the session holds (START TRANSACTION commits it;
    // SQLite's reconnect drops it) and the table locks the user took: ended only if the user
    // agrees, else nothing is sent.
    if (!confirmRunnerTransaction())
        return false;
    bool succeeded = false;
    QString errorMessage;
    {
        WaitCursor waitCursor;
        TSQLThread thread(work);
        if (!Conexao) {
            errorMessage = QStringLiteral("no connection");
        } else {
            // A task on the waits' worker, which holds the session meanwhile: the windows keep
            // repainting, but no click or key can start anything that would use it.
            ServerTask task(
                *Conexao, [&thread](ServerTask &, Session &session) { thread.Execute(session); });
            if (const ServerTask::Report &report = task.run(ServerTask::Runner::SharedWorker);
                report.failure) {
                // The session is held by someone else: nothing was sent.
                errorMessage = exceptionMessage(report.failure);
            } else {
                succeeded = thread.succeeded();
                errorMessage = thread.errorMessage();
            }
        }
    }
    // The session has its own auto-commit back here, so whatever the box's own event loop
    // lets run finds it usable.
    if (!succeeded)
        Dialogs::errorBox(u"nao_possivel_acao_sql", errorMessage);
    else if (playSound)
        QApplication::beep();
    return succeeded;
}

} // namespace

bool ExecutaSQLThread(const QString &text, bool playSound)
{
    return runAndReport(text, playSound);
}

bool ExecutaSQLStatements(const QStringList &statements, bool playSound)
{
    return runAndReport(statements, playSound);
}
