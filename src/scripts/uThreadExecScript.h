#pragma once

#include <QDialog>
#include <QPalette>
#include <QPointer>
#include <QString>
#include <QList>
#include <QThread>

#include <atomic>
#include <utility>

class QFrame;
class QKeyEvent;
class QLabel;
class QProgressBar;
class QPushButton;
class SqlEditor;
class Session;
class TfThreadExecScripts;
struct ScriptStatement;

// Runs the script of `ProcessadorScript` on `Conexao` statement by statement, going on after
// a failing statement, and shows its progress and a report of the failures in the dialog
// it was made for. It reaches the dialog only through Synchronize(), which runs a step on the
// UI thread while the worker waits.
//
// The script is never held as a list of statements: a first pass over it counts them for the
// progress bar, the second takes them one at a time from the processor's splitter, so a
// script file of any size runs in bounded memory. `Conexao` is in auto-commit mode again
// when the worker ends, whichever way it ends, except that a transaction open on the session
// when the run began is never ended by the run itself: the statements run inside it, and only
// the script's own COMMIT or ROLLBACK ends it.
//
// The whole run stays on the session it began on (KeepSession). When the server ends that
// session, the run stops at the statement that finds it so, sends nothing more, and its
// summary says which statements' work stays and which went with an uncommitted transaction.
// When the script ran the program's own save of the session's settings
// (sessionModesSaveStatement(), an edit script of an object) and did not get to its restore,
// the worker sends the restore after the last statement, on that same session.
class TMinhaThread final : public QThread
{
    Q_OBJECT

public:
    // MariaDB's client and deep statement texts need more than the smallest stacks.
    static constexpr uint stackSize = 4 * 1024 * 1024;

    // The worker starts at once unless createSuspended is set (then start() starts it).
    TMinhaThread(TfThreadExecScripts *form, bool createSuspended);
    ~TMinhaThread() override;

    // The worker deletes itself (later, on the UI thread) once it has ended.
    void setFreeOnTerminate(bool on);

    // Asks the worker to start no other statement; it still writes its summary. Any thread,
    // once the worker has been started (the request is the thread's interruption, which holds
    // only while it runs). The statement in progress runs on unless cancelStatement() stops
    // it on the server.
    void requestStop();
    bool stopRequested() const { return m_stopAsked.load() || isInterruptionRequested(); }
    // Asks the server to stop the statement in progress (cancelRunningStatement on the
    // session the worker runs it on). UI thread, after requestStop(). False when there is
    // nothing the server can stop; a failure of the second connection is thrown.
    bool cancelStatement();

    qint32 Contador = 0; // index of the statement being run, from 0
    qint16 Fase = 0; // 1 preparing, 2 parsing, 3 running, 4 finished
    QString LogScript; // the report block last built
    QString StopOutcome; // a stopped run's summary line: what ran, what was stopped

    // The worker's body; run() calls it on the worker thread.
    void Execute();

    // Steps run on the UI thread through Synchronize().
    void AtualizaProgresso();
    void MostraLogScript();
    void FinalizaScript();

    // The statements the counting pass found (the progress bar's maximum).
    qint64 statementCount() const { return m_statementCount; }
    // The statement (from 0) that a cancel stopped on the server, -1 when none was: it failed
    // after the stop was asked for, so the server ended it before it completed.
    qint64 interruptedStatement() const { return m_interrupted; }

protected:
    void run() override;

private:
    // Runs a step on the dialog's thread while this thread waits; a failure of the step is
    // thrown here, in the worker. Without a dialog there is nothing to show: no-op.
    void Synchronize(void (TMinhaThread::*step)());
    // Ends the run in red with `message` in an error box.
    void reportFailure(const QString &message);
    void runOnSqlite();
    qint64 countStatements();
    void runStatements();
    void runStatement(const ScriptStatement &statement, qsizetype index);
    // After statement `Contador` ran: what it did to the session's transaction and to the
    // program's own settings of the session.
    void noteStatementRan(const ScriptStatement &statement);
    void noteTransaction();
    // The summary of a run whose session was lost: what stays, what went with the session.
    QString lostSessionReport() const;

    static constexpr qint64 noTransaction = -2;

    QPointer<TfThreadExecScripts> m_form;
    // The session run() holds for the script, while it runs.
    Session *m_session = nullptr;
    const QString m_caption; // of the failure box, read on the UI thread
    QMetaObject::Connection m_freeOnTerminate;
    qint64 m_statementCount = 0;
    qint64 m_interrupted = -1;
    // A transaction was open on the session when the run began (someone else's to end).
    bool m_transactionBefore = false;
    // The statement (from 0) since which a transaction is open, -1 since before the run,
    // noTransaction when none is.
    qint64 m_transactionSince = noTransaction;
    // The statements (from 0, runs of consecutive ones) that ran without an error.
    QList<std::pair<qint64, qint64>> m_ran;
    // The statement (from 0) that found the session gone, -1 while it is there.
    qint64 m_lostAt = -1;
    // The program's save of the session's settings ran, and its restore has not yet.
    bool m_restoreOwed = false;
    QString m_runningStatement; // the start of the statement in progress, for the label
    // The server's id of the session while a statement runs on it, else 0; read by
    // cancelStatement() on the UI thread.
    std::atomic<quint64> m_sessionId { 0 };
    // Set before cancelStatement() reads m_sessionId, and read by the worker after it stored
    // the id: either the cancel finds the statement's session or the worker starts no statement.
    std::atomic<bool> m_stopAsked { false };
};

// The modal progress dialog of a script run: the phase, a progress bar, the report of the
// failed statements and one button that cancels the run or, once it has ended, closes the
// dialog. Showing it starts the worker.
//
// The dialog does not close before its worker has ended: cancelling or closing while the
// worker runs stops the statement in progress on the server (KILL QUERY from a second
// connection), asks the worker to start no other and waits for it to end (the worker's steps
// on the UI thread still run meanwhile); the cancel box then says which statements ran and
// which one the server stopped. Whoever frees the dialog may therefore use `Conexao` and
// `ProcessadorScript` again at once.
class TfThreadExecScripts : public QDialog
{
    Q_OBJECT

public:
    explicit TfThreadExecScripts(QWidget *owner = nullptr);
    ~TfThreadExecScripts() override;

    // The run of the script window: creates the dialog into fThreadExecScripts, shows it
    // modally through the dialog seam, and frees it and clears the global afterwards,
    // exceptions included. The caller has prepared `ProcessadorScript` and `Conexao`.
    static void executeModal(QWidget *owner);

    void FormShow();
    void BitBtn1Click();
    void FormClose();

    // Whether the bar is shown in its red error state.
    bool progressInErrorState() const { return m_barError; }

    // Set by the worker's summary step when the run was stopped: the line the cancel box adds
    // to its text.
    QString StopOutcome;

    QPointer<TMinhaThread> ThreadScript;

    QFrame *Panel1 = nullptr;
    QLabel *Label1 = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    SqlEditor *Memo1 = nullptr;
    QPushButton *BitBtn1 = nullptr;

    // Used by the worker's steps.
    void setProgressMarquee();
    void setProgressNormal();
    void setProgressError(bool error);

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void waitForWorker();

    bool m_started = false;
    bool m_closing = false;
    bool m_closed = false;
    bool m_barError = false;
    QPalette m_barPalette;
};

extern QPointer<TfThreadExecScripts> fThreadExecScripts;
