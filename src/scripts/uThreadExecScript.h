#pragma once

#include <QDialog>
#include <QPalette>
#include <QPointer>
#include <QString>
#include <QThread>

class QFrame;
class QKeyEvent;
class QLabel;
class QProgressBar;
class QPushButton;
class SqlEditor;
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
// when the worker ends, whichever way it ends.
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

    // Asks the worker to stop: it finishes the statement in progress and starts no other;
    // it still writes its summary. Any thread, once the worker has been started (the request
    // is the thread's interruption, which holds only while it runs).
    void requestStop();
    bool stopRequested() const { return isInterruptionRequested(); }

    qint32 Contador = 0; // index of the statement being run, from 0
    qint16 Fase = 0; // 1 preparing, 2 parsing, 3 running, 4 finished
    QString LogScript; // the report block last built

    // The worker's body; run() calls it on the worker thread.
    void Execute();

    // Steps run on the UI thread through Synchronize().
    void AtualizaProgresso();
    void MostraLogScript();
    void FinalizaScript();

    // The statements the counting pass found (the progress bar's maximum).
    qint64 statementCount() const { return m_statementCount; }

protected:
    void run() override;

private:
    // Runs a step on the dialog's thread while this thread waits; a failure of the step is
    // thrown here, in the worker. Without a dialog there is nothing to show: no-op.
    void Synchronize(void (TMinhaThread::*step)());
    void runOnSqlite();
    qint64 countStatements();
    void runStatements();
    void runStatement(const ScriptStatement &statement, qsizetype index);

    QPointer<TfThreadExecScripts> m_form;
    const QString m_caption; // of the failure box, read on the UI thread
    QMetaObject::Connection m_freeOnTerminate;
    qint64 m_statementCount = 0;
};

// The modal progress dialog of a script run: the phase, a progress bar, the report of the
// failed statements and one button that cancels the run or, once it has ended, closes the
// dialog. Showing it starts the worker.
//
// The dialog does not close before its worker has ended: closing while the worker runs asks
// it to stop after its current statement and waits for that (the worker's steps on the UI
// thread still run meanwhile). Whoever frees the dialog may therefore use `Conexao` and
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

private:
    void waitForWorker();

    bool m_started = false;
    bool m_closing = false;
    bool m_closed = false;
    bool m_barError = false;
    QPalette m_barPalette;
};

extern QPointer<TfThreadExecScripts> fThreadExecScripts;
