#pragma once

#include "platform/db/Connection.h"

#include <QString>
#include <QStringList>

#include <memory>

class ScriptProcessor;

// Runs a text of one or more statements on `Conexao` inside the transaction wrapper of the
// session's engine family (Conexao's, which is what TipoBanco becomes once a connect has gone
// through): commits on success; on any failure rolls back and shows the error box
// "nao_possivel_acao_sql" with the error's message. The session is left with the auto-commit
// and isolation level it had before, whatever happened: on MariaDB/MySQL the wrapper sends no
// isolation level and its closing SET AUTOCOMMIT puts back the session's own (a user's
// SET autocommit=0 stays); the other engines' connection settings are put back as they were
// (on the session the run began on only: a renewed one starts with them). The statements are sent
// as typed (":name" and "?" are not parameters); "DELIMITER" lines work for MariaDB/MySQL.
//
// The run goes to the server as every statement of the UI thread does: a server task
// (ServerTask) on the waits' worker, which holds `Conexao` (ConnectionUse), while
// this call waits as waits for the server do (holdInputWhile): windows repaint and scroll,
// input that would start an action is refused. Timers and queued calls still run meanwhile:
// they find `Conexao` in use, and a statement they send fails as busy. When another thread holds
// `Conexao`, nothing is sent and the run fails with the busy error. playSound: a beep when the
// run succeeded.
//
// A transaction the user opened on `Conexao` (a script page's START TRANSACTION) would be ended
// by the wrapper, and table locks released: the run first asks (confirmRunnerTransaction(),
// SessionQuestions.h; No is the default) and, on No, sends nothing and returns false without an
// error box.
//
// Returns true when every statement ran and the commit succeeded. Call it from the UI
// thread only, one run at a time.
bool ExecutaSQLThread(const QString &text, bool playSound);

// As ExecutaSQLThread, for statements the program generated: each is sent to the server as
// the one statement it is (a closing ";" aside), never split again at the semicolons a
// literal or a name of it may hold. No DELIMITER lines.
bool ExecutaSQLStatements(const QStringList &statements, bool playSound);

// Whether a run of ExecutaSQLThread is going on (for code that may be reached from the event
// loop while a worker run waits, e.g. timers that read the server).
bool statementRunInProgress();

// One run of ExecutaSQLThread: the wrapper script on its own script processor, run by
// ExecutaSQLThread on the waits' worker, which holds the session. It never throws: the outcome
// is read from succeeded() and errorMessage() once it has ended.
class TSQLThread
{
public:
    explicit TSQLThread(const QString &text);
    // A run of whole statements (ExecutaSQLStatements).
    explicit TSQLThread(const QStringList &statements);
    ~TSQLThread();
    TSQLThread(const TSQLThread &) = delete;
    TSQLThread &operator=(const TSQLThread &) = delete;

    // The run itself, on the thread that holds the session.
    void Execute(Session &session);

    bool succeeded() const { return m_succeeded; }
    // The message of the failure that ended the run (SQL errors with their "SQL Error: "
    // prefix); empty after a success.
    QString errorMessage() const { return m_errorMessage; }

    // The lines of the wrapper script around a text for an engine family, in the order the
    // processor receives them ("sqlite": joined by CR LF and sent in one direct execution);
    // empty for a family without a wrapper, which then sends nothing. "mysql" ends with the
    // auto-commit the session is to have after the run.
    static QStringList wrapperLines(
        const QString &text, const QString &engineFamily, bool autoCommitAfter = true);

private:
    // The session before the run, to be put back after it.
    struct Before
    {
        quint64 sessionId = 0;
        bool autoCommit = true; // the session's own, as the server said
        bool ownAutoCommit = true; // the connection's settings
        Connection::Isolation ownIsolation = Connection::Isolation::None;
    };

    static QString autoCommitStatement(bool on);
    void runScript(Session &session);
    void runStatements(Session &session);
    void putSessionBack(Session &session);

    QString m_text;
    QStringList m_statements;
    bool m_wholeStatements = false;
    std::unique_ptr<ScriptProcessor> m_processor;
    Before m_before;
    bool m_succeeded = false;
    QString m_errorMessage;
};
