#include "uDBUtils.h"

#include "core/ErrorHandler.h"
#include "core/uDados.h"

#include "platform/db/Connection.h"
#include "platform/db/ScriptProcessor.h"
#include "platform/db/ServerTask.h"
#include "platform/db/SessionControl.h"
#include "platform/db/SqlError.h"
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

// A failed run must not leave the shared connection in manual-commit mode, where every
// later statement of the program would sit in a transaction nobody commits. Runs after every
// run, on the thread of the run; a connection that is gone by now just keeps the settings
// for its next connect.
void restoreDefaultTransactionSettings()
{
    if (!Conexao)
        return;
    try {
        Conexao->setIsolation(Connection::Isolation::ReadCommitted);
    } catch (...) {
    }
    try {
        Conexao->setAutoCommit(true);
    } catch (...) {
    }
}

// The engine family of the session the run uses.
QString runFamily()
{
    return Conexao ? Conexao->engineFamily() : QString();
}

} // namespace

bool statementRunInProgress()
{
    return runInProgress;
}

TSQLThread::TSQLThread(const QString &text)
    : m_text(text)
    , m_processor(std::make_unique<ScriptProcessor>(Conexao.get()))
{
}

TSQLThread::TSQLThread(const QStringList &statements)
    : m_statements(statements)
    , m_wholeStatements(true)
    , m_processor(std::make_unique<ScriptProcessor>(Conexao.get()))
{
}

TSQLThread::~TSQLThread() = default;

QStringList TSQLThread::wrapperLines(const QString &text, const QString &engineFamily)
{
    // The closing line starts with the delimiter, so a last statement typed without its
    // ";" still ends before COMMIT.
    if (engineFamily == u"mysql") {
        return { QStringLiteral("SET AUTOCOMMIT=OFF;"), QStringLiteral("START TRANSACTION;"), text,
            QStringLiteral("; COMMIT;"), QStringLiteral("SET AUTOCOMMIT=ON;") };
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

// The session as both kinds of run want it: no isolation level asked for, and auto-commit off
// so the wrapper's statements make one transaction. SQLite's wrapper opens and ends its
// transaction itself (with auto-commit off the connection would already hold one and the
// wrapper's BEGIN would fail), on a session reopened for the run.
void prepareSessionForRun(Session &session, bool sqlite)
{
    if (sqlite)
        session.reconnect();
    session.setIsolation(Connection::Isolation::None);
    if (!sqlite)
        session.setAutoCommit(false);
}

} // namespace

void TSQLThread::Execute(Session &session)
{
    m_succeeded = false;
    m_errorMessage.clear();
    const bool sqlite = runFamily() == u"sqlite";
    try {
        if (!Conexao)
            throw SqlError(QStringLiteral("no connection"));
        if (m_wholeStatements)
            runStatements(session);
        else
            runScript(session);
        m_succeeded = true;
    } catch (...) {
        m_errorMessage = exceptionMessage(std::current_exception());
        // Before auto-commit is switched back on, which would commit what ran so far.
        try {
            if (Conexao)
                session.rollback();
        } catch (...) {
        }
    }
    if (sqlite && Conexao) {
        try {
            session.reconnect();
        } catch (...) {
            if (m_succeeded) {
                m_succeeded = false;
                m_errorMessage = exceptionMessage(std::current_exception());
            }
        }
    }
}

void TSQLThread::runScript(Session &session)
{
    const QString family = runFamily();
    const bool mysql = family == u"mysql";
    const bool sqlite = family == u"sqlite";
    prepareSessionForRun(session, sqlite);

    m_processor->setConnection(Conexao.get());
    m_processor->setParamCheck(false);
    m_processor->setDelimiter(QStringLiteral(";"));
    m_processor->clear();
    m_processor->setDelimiterType(mysql ? ScriptProcessor::DelimiterType::Delimiter
                                        : ScriptProcessor::DelimiterType::SetTerm);
    const QStringList lines = wrapperLines(m_text, family);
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
    const QString family = runFamily();
    const bool mysql = family == u"mysql";
    const bool sqlite = family == u"sqlite";
    prepareSessionForRun(session, sqlite);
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
        sent << QStringLiteral("SET AUTOCOMMIT=ON");
    for (const QString &statement : std::as_const(sent))
        session.executeDirect(statement);
    session.commit();
}

namespace {

template<typename Work> bool runAndReport(const Work &work, bool playSound)
{
    const RunMark mark;
    // The wrapper ends whatever transaction the session holds (START TRANSACTION commits it;
    // SQLite's reconnect drops it): one the user opened in a script page is ended only if the
    // user agrees, else nothing is sent.
    if (Conexao && userTransactionOpen(*Conexao)
        && !Dialogs::confirmIrreversible(u"transacao_usuario_aberta_confirmar"))
        return false;
    // Table locks the user took end with the wrapper's START TRANSACTION too.
    if (Conexao && Conexao->engineFamily() == u"mysql" && Conexao->holdsTableLocks()
        && !Dialogs::confirmIrreversible(u"transacao_usuario_bloqueios_confirmar"))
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
            ServerTask task(*Conexao, [&thread](ServerTask &, Session &session) {
                thread.Execute(session);
                restoreDefaultTransactionSettings();
            });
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
    // The connection is back in its default mode here, so whatever the box's own event loop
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
