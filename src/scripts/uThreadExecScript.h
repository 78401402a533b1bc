#pragma once

#include "platform/db/ServerTask.h"

#include <QDialog>
#include <QPalette>
#include <QPointer>
#include <QString>
#include <QList>

#include <memory>
#include <mutex>
#include <utility>

class QFrame;
class QKeyEvent;
class QLabel;
class QProgressBar;
class QPushButton;
class Connection;
class ScriptProcessor;
class SqlEditor;
class Session;
class TfThreadExecScripts;
struct ScriptStatement;

// Runs the script of the processor it is handed on the connection it is handed, statement by
// statement, going on after a failing statement, and shows its progress and a report of the
// failures in the dialog it was made for. The run is a server task on a thread of its own
// (ServerTask): it holds the connection from before its first statement until its end has been
// told to the dialog, and it reaches the dialog only through the task's progress steps, each
// given what it shows. A run that cannot take the connection (another thread holds it) sends
// nothing and ends red with the busy error.
//
// Everything the run's thread reads was handed to it, or taken on the UI thread when the run
// was made: the connection (and its Session while the task holds it), the processor, the
// engine and the texts of its report. The program's globals may point elsewhere meanwhile.
//
// The script is never held as a list of statements: the run takes them one at a time from the
// processor's splitter, so a script file of any size runs in bounded memory, while a second
// splitter counts them for the progress bar on a thread of its own. The first statement thus
// goes to the server at once, rather than after a whole pass over the script; until the count
// is known the bar runs without a maximum. The connection is in auto-commit mode again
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
class TMinhaThread final
{
public:
    // UI thread. The connection and the processor outlive the run.
    TMinhaThread(TfThreadExecScripts *form, Connection &connection, ScriptProcessor &processor);
    ~TMinhaThread();
    TMinhaThread(const TMinhaThread &) = delete;
    TMinhaThread &operator=(const TMinhaThread &) = delete;

    // Starts the run. UI thread, once.
    void start();
    // The run has ended and the dialog has been told all it showed.
    bool isFinished() const;
    // Asks the run to start no other statement (it still writes its summary) and the server
    // to stop the statement in progress (KILL QUERY from a second session). False when there
    // is nothing the server can stop; a failure of the second session is thrown. UI thread.
    bool cancel();
    // Waits, as the waits for the server do, until isFinished(). UI thread.
    void wait();
    bool stopRequested() const;

    qint32 Contador = 0; // index of the statement being run, from 0
    qint16 Fase = 0; // 1 preparing, 2 parsing, 3 running, 4 finished
    QString LogScript; // the report block last built
    QString StopOutcome; // a stopped run's summary line: what ran, what was stopped

    // The run's body, on the task's thread.
    void Execute();

    // What the progress shows, as the run last handed it over.
    struct Progress
    {
        qint16 phase = 0;
        qint32 counter = 0;
        qint64 statementCount = 0;
        bool counted = true; // statementCount is known
        QString running;
    };
    // Steps on the dialog's thread.
    void AtualizaProgresso(const Progress &progress);
    void MostraLogScript(const QString &log, const QString &stopOutcome);
    void FinalizaScript();

    // The statements the count found, or more when the run took more (the progress bar's
    // maximum). Once ended.
    qint64 statementCount() const { return m_statementCount; }
    // The statement (from 0) that a cancel stopped on the server, -1 when none was: it failed
    // after the stop was asked for, so the server ended it before it completed. Once ended.
    qint64 interruptedStatement() const { return m_interrupted; }

private:
    // Hand the dialog what it shows now.
    void showProgress();
    // From the counter's thread: the count is known.
    void showCount(qint64 count);
    // Under m_progressMutex.
    void handProgress(const Progress &now);
    void showLog();
    void showFailed();
    // On the dialog's thread once the run has ended: a failure outside a statement ends the run
    // in red with its message in an error box.
    void ended(const ServerTask::Report &report);
    void runOnSqlite();
    // The statements counted so far: -1 while the count goes on.
    qint64 countedStatements() const;
    void runStatements();
    void runStatement(const ScriptStatement &statement, qsizetype index);
    // After statement `Contador` ran: what it did to the session's transaction and to the
    // program's own settings of the session.
    void noteStatementRan(const ScriptStatement &statement);
    void noteTransaction();
    // The warnings the server gave statement `Contador`, read as the client's --show-warnings
    // reads them, go into the report as a block of their own.
    void reportWarnings(const ScriptStatement &statement);
    // The summary of a run whose session was lost: what stays, what went with the session.
    QString lostSessionReport() const;

    static constexpr qint64 noTransaction = -2;

    // The texts of the report, in the language in force when the run was made.
    struct ReportTexts
    {
        ReportTexts();
        QString statement;
        QString error;
        QString warnings;
        QString commandRefused;
        QString commandWithoutArgument;
        QString lost;
        QString lostNothingKept;
        QString lostKept;
        QString lostTransactionBefore;
        QString lostTransaction;
        QString lostUndone;
        QString lostNewSession;
        QString cancelledInterrupted;
        QString cancelledAt;
        QString finishedWithErrors;
        QString finishedWithWarnings;
        QString finished;
    };

    QPointer<TfThreadExecScripts> m_form;
    Connection &m_connection;
    ScriptProcessor &m_processor;
    const QString m_engine; // the connection's engine family
    const ReportTexts m_texts;
    // The session run() holds for the script, while it runs.
    Session *m_session = nullptr;
    const QString m_caption; // of the failure box, read on the UI thread
    std::unique_ptr<ServerTask> m_task;
    // Counts the statements beside the run (see above).
    class Counter;
    std::unique_ptr<Counter> m_counter;
    qint64 m_statementCount = 0;
    qint64 m_interrupted = -1;
    // A transaction was open on the session when the run began (someone else's to end).
    bool m_transactionBefore = false;
    // The statement (from 0) since which a transaction is open, -1 since before the run,
    // noTransaction when none is.
    qint64 m_transactionSince = noTransaction;
    // The statements (from 0, runs of consecutive ones) that ran without an error and left
    // work past the session (not a USE, a session setting, a read).
    QList<std::pair<qint64, qint64>> m_ran;
    // A statement that ran had warnings: the run's end line says so.
    bool m_warned = false;
    // The statement (from 0) that found the session gone, -1 while it is there.
    qint64 m_lostAt = -1;
    // The program's save of the session's settings ran, and its restore has not yet.
    bool m_restoreOwed = false;
    QString m_runningStatement; // the start of the statement in progress, for the label
    // The progress handed over while its step is on its way, which shows the last of it: a run
    // of many short statements hands the dialog one step at a time, not one a statement. A
    // report block handed over after it closes it, so that what the dialog shows keeps the
    // order the run handed it in.
    struct ProgressSlot
    {
        Progress progress;
        bool open = true;
    };
    void closeProgressSlot();
    std::mutex m_progressMutex;
    std::shared_ptr<ProgressSlot> m_progressSlot;
    Progress m_lastProgress; // the last handed over
};

// The modal progress dialog of a script run: the phase, a progress bar, the report of the
// failed statements and one button that cancels the run or, once it has ended, closes the
// dialog. Showing it starts the worker.
//
// The dialog does not close before its worker has ended: cancelling or closing while the
// worker runs stops the statement in progress on the server (KILL QUERY from a second
// connection), asks the worker to start no other and waits for it to end (the worker's steps
// still reach the dialog meanwhile); the cancel box then says which statements ran and
// which one the server stopped. Whoever frees the dialog may therefore use the connection and
// the processor again at once.
class TfThreadExecScripts : public QDialog
{
    Q_OBJECT

public:
    // The connection and the processor outlive the dialog.
    TfThreadExecScripts(
        Connection &connection, ScriptProcessor &processor, QWidget *owner = nullptr);
    ~TfThreadExecScripts() override;

    // The run of the script window: creates the dialog into fThreadExecScripts, shows it
    // modally through the dialog seam, and frees it and clears the global afterwards,
    // exceptions included. The caller has given `processor` its script; the run goes on
    // `connection`.
    static void executeModal(QWidget *owner, Connection &connection, ScriptProcessor &processor);

    void FormShow();
    void BitBtn1Click();
    void FormClose();

    // Whether the bar is shown in its red error state.
    bool progressInErrorState() const { return m_barError; }

    // Set by the worker's summary step when the run was stopped: the line the cancel box adds
    // to its text.
    QString StopOutcome;

    std::unique_ptr<TMinhaThread> ThreadScript;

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

    Connection &m_connection;
    ScriptProcessor &m_processor;
    bool m_started = false;
    bool m_closing = false;
    bool m_closed = false;
    bool m_barError = false;
    QPalette m_barPalette;
};

extern QPointer<TfThreadExecScripts> fThreadExecScripts;
