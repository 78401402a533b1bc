#include "uThreadExecScript.h"

#include "core/ErrorHandler.h"
#include "core/LanguageTexts.h"
#include "core/uDados.h"
#include "platform/db/Connection.h"
#include "platform/db/ScriptProcessor.h"
#include "platform/db/ServerWait.h"
#include "platform/db/SessionControl.h"
#include "platform/db/SqlError.h"
#include "platform/editor/SqlEditor.h"
#include "platform/ui/Dialogs.h"
#include "scripts/ScriptRunReport.h"
#include "core/ApplicationTitle.h"
#include "core/TextUtils.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <thread>

QPointer<TfThreadExecScripts> fThreadExecScripts;

namespace {

// The server's error for a statement that KILL QUERY ended (ER_QUERY_INTERRUPTED).
constexpr int queryInterrupted = 1317;

// The start of a statement for the progress label: its first line, cut short.
QString statementHead(const QString &text)
{
    constexpr qsizetype shown = 60;
    // Read in place: a statement of a dump may hold megabytes, only its start is wanted.
    const QStringView whole = QStringView(text).trimmed();
    const qsizetype lineEnd = whole.indexOf(u'\n');
    const QStringView head = (lineEnd < 0 ? whole : whole.first(lineEnd)).trimmed();
    if (head.size() > shown)
        return head.first(shown).toString() + QStringLiteral("...");
    return head.toString();
}

// Engines whose session survives a script as it is; the others are reconnected after it.
bool keepsSessionAfterScript(const QString &engine)
{
    return engine == u"mysql" || engine == u"postgresql";
}

// Statement numbers from 1, as the report gives them, runs of consecutive ones joined: "1-3, 5".
QString statementNumbers(const QList<std::pair<qint64, qint64>> &ranges)
{
    QStringList parts;
    for (const auto &[first, last] : ranges)
        parts << (first == last ? QString::number(first + 1)
                                : QString::number(first + 1) + u'-' + QString::number(last + 1));
    return parts.join(QStringLiteral(", "));
}

// The part of `ranges` (from 0, inclusive) from `from` on when `after`, else before it.
QList<std::pair<qint64, qint64>> rangesSplit(
    const QList<std::pair<qint64, qint64>> &ranges, qint64 from, bool after)
{
    QList<std::pair<qint64, qint64>> part;
    for (const auto &[first, last] : ranges) {
        if (after && last >= from)
            part.append({ qMax(first, from), last });
        else if (!after && first < from)
            part.append({ first, qMin(last, from - 1) });
    }
    return part;
}

// A caller may have switched auto-commit off before the worker started (and a failure may
// come before the worker switches it on again); the shared connection must not be left in
// manual-commit mode, where every later statement of the program would sit in a transaction
// nobody commits.
class AutoCommitBackOn
{
public:
    explicit AutoCommitBackOn(Session &session)
        : m_session(session)
    {
    }
    ~AutoCommitBackOn()
    {
        try {
            m_session.setAutoCommit(true);
        } catch (...) {
            // A session that is gone keeps the setting for its next connect.
        }
    }
    AutoCommitBackOn(const AutoCommitBackOn &) = delete;
    AutoCommitBackOn &operator=(const AutoCommitBackOn &) = delete;

private:
    Session &m_session;
};

// Whether what the statement did lives only in the session, so that it is gone with it: the
// database a USE chose, a session setting or variable, a temporary table, table locks, a read.
// A SET that may reach further (GLOBAL, PERSIST, a password, a default role, anything it calls)
// is not taken for one.
bool leavesNothingPastTheSession(const QString &statement)
{
    const QStringList words = leadingWords(statement, 3);
    const QString first = words.value(0);
    const QString second = words.value(1);
    if (first == u"USE")
        return true;
    if (first == u"SET") {
        const QString upper = statement.toUpper();
        return !upper.contains(u"GLOBAL") && !upper.contains(u"PERSIST") && !upper.contains(u'(')
            && second != u"PASSWORD" && second != u"DEFAULT";
    }
    if ((first == u"CREATE" || first == u"DROP") && second == u"TEMPORARY")
        return true;
    if ((first == u"LOCK" || first == u"UNLOCK") && (second == u"TABLE" || second == u"TABLES"))
        return true;
    return isPlainRead(statement);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TMinhaThread::Counter

// Counts the statements of a splitter made for it, on a thread of its own. The splitter reads
// the script where it lies, which stays unchanged while the run lasts, and nothing else of the
// run: the count cannot follow what the statements switch on the server (NO_BACKSLASH_ESCAPES),
// so the run may take more statements than it finds.
class TMinhaThread::Counter
{
public:
    // `counted` is called on the counter's thread once the count is known.
    Counter(std::unique_ptr<ScriptSplitter> splitter, std::function<void(qint64)> counted)
        : m_splitter(std::move(splitter))
        , m_counted(std::move(counted))
        , m_thread([this] { run(); })
    {
    }
    ~Counter()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    Counter(const Counter &) = delete;
    Counter &operator=(const Counter &) = delete;

    // -1 while counting.
    qint64 count() const { return m_count.load(std::memory_order_acquire); }
    // Waits for the count's end.
    qint64 finish()
    {
        if (m_thread.joinable())
            m_thread.join();
        return count();
    }

private:
    void run()
    {
        ScriptStatement statement;
        qint64 count = 0;
        try {
            while (!m_stop.load(std::memory_order_relaxed) && m_splitter->next(statement))
                ++count;
        } catch (...) {
            // A script that cannot be read fails the run itself, which reads it too.
        }
        m_splitter.reset();
        m_count.store(count, std::memory_order_release);
        m_counted(count);
    }

    std::unique_ptr<ScriptSplitter> m_splitter;
    const std::function<void(qint64)> m_counted;
    std::atomic<bool> m_stop = false;
    std::atomic<qint64> m_count = -1;
    std::thread m_thread; // last: it starts once the rest is there
};

// ---------------------------------------------------------------------------------------------
// TMinhaThread

TMinhaThread::ReportTexts::ReportTexts()
    : statement(textOf("dtred_6"))
    , error(textOf("dtred_7"))
    , warnings(textOf("script_avisos"))
    , commandRefused(textOf("script_comando_cliente_recusado"))
    , commandWithoutArgument(textOf("script_comando_cliente_sem_argumento"))
    , lost(textOf("script_sessao_perdida"))
    , lostNothingKept(textOf("script_sessao_perdida_nenhum"))
    , lostKept(textOf("script_sessao_perdida_mantidos"))
    , lostTransactionBefore(textOf("script_sessao_perdida_transacao_anterior"))
    , lostTransaction(textOf("script_sessao_perdida_transacao"))
    , lostUndone(textOf("script_sessao_perdida_desfeitos"))
    , lostNewSession(textOf("script_sessao_perdida_nova"))
    , cancelledInterrupted(textOf("script_cancelado_interrompida"))
    , cancelledAt(textOf("script_cancelado_em"))
    , finishedWithErrors(textOf("dtred_8"))
    , finishedWithWarnings(textOf("script_terminado_avisos"))
    , finished(textOf("dtred_9"))
{
}

TMinhaThread::TMinhaThread(
    TfThreadExecScripts *form, Connection &connection, ScriptProcessor &processor)
    : m_form(form)
    , m_connection(connection)
    , m_processor(processor)
    , m_engine(connection.engineFamily())
    , m_caption(applicationTitle())
{
}

TMinhaThread::~TMinhaThread() = default;

void TMinhaThread::start()
{
    m_task = std::make_unique<ServerTask>(m_connection, [this](ServerTask &, Session &session) {
        m_session = &session;
        const auto forget = qScopeGuard([this] { m_session = nullptr; });
        Execute();
    });
    // A thread of its own: the Cancel's KILL QUERY goes over the waits' worker, which must not
    // be busy with this very run.
    m_task->start(ServerTask::Runner::OwnThread, m_form.data(),
        [this](const ServerTask::Report &report) { ended(report); });
}

bool TMinhaThread::isFinished() const
{
    return !m_task || m_task->ended();
}

bool TMinhaThread::cancel()
{
    return m_task && !m_task->ended() && m_task->cancel();
}

void TMinhaThread::wait()
{
    if (m_task)
        m_task->wait();
}

bool TMinhaThread::stopRequested() const
{
    return m_task && m_task->stopRequested();
}

void TMinhaThread::showProgress()
{
    const std::lock_guard lock(m_progressMutex);
    const qint64 counted = countedStatements();
    handProgress({ Fase, Contador, std::max(counted, m_statementCount), Fase != 3 || counted >= 0,
        m_runningStatement });
}

void TMinhaThread::showCount(qint64 count)
{
    const std::lock_guard lock(m_progressMutex);
    // Only a run still waiting for the count is told it: the statement in progress may run
    // long, and the bar then shows where it stands in the script.
    if (m_lastProgress.phase != 3 || m_lastProgress.counted)
        return;
    Progress now = m_lastProgress;
    now.statementCount = std::max(count, now.statementCount);
    now.counted = true;
    handProgress(now);
}

void TMinhaThread::handProgress(const Progress &now)
{
    m_lastProgress = now;
    if (m_progressSlot && m_progressSlot->open) {
        m_progressSlot->progress = now; // the step on its way shows this
        return;
    }
    m_progressSlot = std::make_shared<ProgressSlot>(ProgressSlot { now });
    m_task->progress([this, slot = m_progressSlot] {
        Progress shown;
        {
            const std::lock_guard lock(m_progressMutex);
            shown = slot->progress;
            slot->open = false;
        }
        AtualizaProgresso(shown);
    });
}

void TMinhaThread::closeProgressSlot()
{
    const std::lock_guard lock(m_progressMutex);
    if (m_progressSlot)
        m_progressSlot->open = false;
}

void TMinhaThread::showLog()
{
    closeProgressSlot();
    m_task->progress(
        [this, log = LogScript, stopOutcome = StopOutcome] { MostraLogScript(log, stopOutcome); });
}

void TMinhaThread::showFailed()
{
    closeProgressSlot();
    m_task->progress([this] { FinalizaScript(); });
}

void TMinhaThread::ended(const ServerTask::Report &report)
{
    if (report.outcome != ServerTask::Outcome::Failed)
        return;
    FinalizaScript();
    Dialogs::messageBoxText(exceptionMessage(report.failure), m_caption, QMessageBox::Critical);
}

void TMinhaThread::Execute()
{
    // A failure outside a statement ends the run: the task's report carries it to the dialog,
    // once auto-commit is back on.
    Connection &connection = m_session->connection();
    const AutoCommitBackOn autoCommitBackOn(*m_session);
    // A transaction someone opened on the session before the run (a page's START
    // TRANSACTION) stays open: the script's statements run inside it, and its own COMMIT
    // or ROLLBACK ends it. Switching auto-commit on, or ending the transaction some other
    // way, would commit it behind the user's back.
    m_transactionBefore = sessionInTransaction(connection) && connection.autoCommit();
    Contador = 0;
    Fase = 1;
    showProgress();

    m_processor.setConnection(&connection);
    m_processor.setParamCheck(false);
    Fase = 2;
    showProgress();

    if (m_engine == u"postgresql" && !m_transactionBefore) {
        // Leaves the transaction the connection keeps open, so that statements that
        // refuse to run inside one (CREATE DATABASE) can run. Only an in-memory script
        // (the script window's) can be rewritten this way.
        m_processor.setScript(QStringLiteral("END TRANSACTION;") + crlf + m_processor.script());
        m_processor.setDelimiterType(ScriptProcessor::DelimiterType::SetTerm);
    }

    if (m_engine == u"sqlite") {
        runOnSqlite();
    } else {
        if (m_engine == u"firebird")
            m_processor.setDelimiterType(ScriptProcessor::DelimiterType::SetTerm);
        else if (m_engine == u"mysql") {
            m_processor.setDelimiterType(ScriptProcessor::DelimiterType::Delimiter);
            // Sent as the mariadb client sends the same script.
            m_processor.setClientLineBreaks(true);
        }
        // The count goes on beside the run, which sends its first statement at once.
        m_statementCount = 0;
        m_counter = std::make_unique<Counter>(
            m_processor.splitter(), [this](qint64 count) { showCount(count); });
        const auto endCount = qScopeGuard([this] { m_counter.reset(); });
        Fase = 3;
        // The statements run each on its own unless the script opens a transaction; with
        // none open there is nothing this could commit.
        if (!m_transactionBefore)
            m_session->setAutoCommit(true);
        LogScript.clear();

        runStatements();
        m_processor.restoreSessionCharset(*m_session);

        if (m_lostAt >= 0) {
            // Nothing after the lost statement was sent: say what stays and what went.
            LogScript = lostSessionReport();
            showLog();
            showFailed();
            return;
        }

        // A stopped run says where it stopped, whatever the statements before did: after
        // which statement, or which one the server stopped half way.
        QString outcome;
        if (m_interrupted >= 0)
            outcome = m_texts.cancelledInterrupted.arg(QString::number(m_interrupted),
                QString::number(m_statementCount), QString::number(m_interrupted + 1));
        else if (stopRequested())
            outcome = m_texts.cancelledAt.arg(
                QString::number(Contador), QString::number(m_statementCount));
        else if (!LogScript.isEmpty())
            outcome = m_texts.finishedWithErrors;
        else
            outcome = m_warned ? m_texts.finishedWithWarnings : m_texts.finished;
        if (stopRequested())
            StopOutcome = outcome;
        const QString summary = u' ' + outcome + u' ';
        LogScript = scriptSummary(summary);
        showLog();

        if (!keepsSessionAfterScript(m_engine))
            m_session->reconnect();
    }

    if (!stopRequested()) {
        Fase = 4;
        // The session the finished phase starts with, opened here rather than in the
        // step on the dialog's thread.
        if (!keepsSessionAfterScript(m_engine))
            m_session->reconnect();
        showProgress();
    }
}

void TMinhaThread::runOnSqlite()
{
    // The whole script goes to SQLite as one text inside its own transaction, so the
    // connection must not hold one open already: with auto-commit off (as the caller left
    // it) the driver keeps a transaction open and the script's BEGIN TRANSACTION would fail.
    m_session->setIsolation(Connection::Isolation::None);
    m_session->setAutoCommit(true);
    m_session->reconnect();
    try {
        m_session->executeDirect(QStringLiteral("BEGIN TRANSACTION;") + crlf + m_processor.script()
            + crlf + QStringLiteral("; COMMIT;") + crlf);
    } catch (...) {
        // Nothing of a failed script stays half done in a transaction left open.
        try {
            m_session->rollback();
        } catch (...) {
        }
        try {
            m_session->setIsolation(Connection::Isolation::ReadCommitted);
        } catch (...) {
        }
        throw;
    }
    m_session->reconnect();
    m_session->setIsolation(Connection::Isolation::ReadCommitted);
    m_session->reconnect();
}

qint64 TMinhaThread::countedStatements() const
{
    return m_counter ? m_counter->count() : -1;
}

void TMinhaThread::runStatements()
{
    // The script's statements belong to its session: the database its USE chose, the modes
    // its SETs set, the transaction it opened. Once that session is gone, none goes on in a
    // new one.
    const KeepSession keepSession(m_session->connection());
    m_transactionSince = m_transactionBefore ? -1 : noTransaction;
    const std::unique_ptr<ScriptSplitter> source = m_processor.splitter();
    ScriptStatement statement;
    // The counting pass could not follow a mode the script switches on the server as it runs
    // (NO_BACKSLASH_ESCAPES), so the run goes on to the script's own end.
    while (!stopRequested() && source->next(statement)) {
        m_statementCount = std::max<qint64>(countedStatements(), qint64(Contador) + 1);
        if (statement.kind == ScriptStatement::Kind::ClientCommand
            && !ScriptProcessor::carriesOut(statement.command)) {
            // A command that reaches outside the script (source, system, …): the run stops
            // before it, and the splitter hands out nothing after it.
            LogScript = scriptFailureReport(qint64(Contador) + 1, statement.text,
                m_texts.commandRefused.arg(statement.command, QString::number(statement.line)),
                m_texts.statement, m_texts.error);
            showLog();
            ++Contador;
            break;
        }
        if (statement.kind == ScriptStatement::Kind::ClientCommand && statement.command != u"quit"
            && statement.argument.isEmpty()) {
            LogScript = scriptFailureReport(qint64(Contador) + 1, statement.text,
                m_texts.commandWithoutArgument.arg(
                    statement.command, QString::number(statement.line)),
                m_texts.statement, m_texts.error);
            showLog();
            ++Contador;
            continue;
        }
        // The label names the statement before it runs: a long one shows what the wait is.
        m_runningStatement = statementHead(statement.text);
        showProgress();
        try {
            if (!m_task->statement([&] { runStatement(statement, Contador); }))
                break;
            noteStatementRan(statement);
            reportWarnings(statement);
        } catch (const SqlError &error) {
            if (stopRequested() && error.code() == queryInterrupted) {
                // Cancel stopped it on the server: not a failure of the script.
                m_interrupted = Contador;
                break;
            }
            LogScript = scriptFailureReport(qint64(Contador) + 1, statement.text,
                exceptionMessage(std::current_exception()), m_texts.statement, m_texts.error);
            showLog();
            if (m_session->isLost()) {
                m_lostAt = Contador;
                break;
            }
            noteTransaction();
        } catch (...) {
            LogScript = scriptFailureReport(qint64(Contador) + 1, statement.text,
                exceptionMessage(std::current_exception()), m_texts.statement, m_texts.error);
            showLog();
            if (m_session->isLost()) {
                m_lostAt = Contador;
                break;
            }
        }
        ++Contador;
        m_processor.followServerMode(*source);
    }
    if (m_restoreOwed && m_lostAt < 0) {
        // The program's edit script set the object's modes for its CREATE and was cut short
        // before it set the session's own back (a failure that swallowed the rest of the
        // script, a cancel): they are put back here, on the same session only.
        try {
            m_session->executeDirect(sessionModesRestoreStatement());
            m_restoreOwed = false;
        } catch (const SqlError &) {
            // A session that ended meanwhile took the settings with it.
        }
    }
    // The summary names the count: the rest of it is waited for (a run ended early, by a
    // cancel or a lost session, may still be counting).
    m_statementCount = std::max<qint64>(m_counter->finish(), Contador);
    showProgress();
}

void TMinhaThread::noteStatementRan(const ScriptStatement &statement)
{
    // Only work that outlives the session is counted: the lost-session report says which
    // statements' work stays, and a USE or a SET went with the session.
    if (!leavesNothingPastTheSession(statement.text)) {
        if (!m_ran.isEmpty() && m_ran.last().second == Contador - 1)
            m_ran.last().second = Contador;
        else
            m_ran.append({ Contador, Contador });
    }
    const QStringView text = QStringView(statement.text).trimmed();
    if (text == sessionModesSaveStatement())
        m_restoreOwed = true;
    else if (text == sessionModesRestoreStatement())
        m_restoreOwed = false;
    noteTransaction();
}

void TMinhaThread::reportWarnings(const ScriptStatement &statement)
{
    QStringList warnings;
    try {
        warnings = lastStatementWarnings(*m_session);
    } catch (const SqlError &) {
        // The statement ran; a session gone since is met by the next statement.
        return;
    }
    if (warnings.isEmpty())
        return;
    m_warned = true;
    const QString block = scriptFailureReport(qint64(Contador) + 1, statement.text,
        warnings.join(crlf), m_texts.statement, m_texts.warnings);
    closeProgressSlot();
    m_task->progress([this, block] { MostraLogScript(block, QString()); });
}

void TMinhaThread::noteTransaction()
{
    if (!sessionInTransaction(m_session->connection()))
        m_transactionSince = noTransaction;
    else if (m_transactionSince == noTransaction)
        m_transactionSince = Contador;
}

QString TMinhaThread::lostSessionReport() const
{
    const QString summary = u' '
        + m_texts.lost.arg(QString::number(m_lostAt + 1), QString::number(m_statementCount)) + u' ';
    const bool inTransaction = m_transactionSince != noTransaction;
    const qint64 since = qMax<qint64>(m_transactionSince, 0);
    const auto kept = inTransaction ? rangesSplit(m_ran, since, false) : m_ran;
    QStringList lines;
    lines << (kept.isEmpty() ? m_texts.lostNothingKept
                             : m_texts.lostKept.arg(statementNumbers(kept)));
    if (inTransaction) {
        lines << (m_transactionSince < 0
                ? m_texts.lostTransactionBefore
                : m_texts.lostTransaction.arg(QString::number(m_transactionSince + 1)));
        const auto gone = rangesSplit(m_ran, since, true);
        if (!gone.isEmpty())
            lines << m_texts.lostUndone.arg(statementNumbers(gone));
    }
    lines << m_texts.lostNewSession;
    QString report = scriptSummary(summary);
    for (const QString &line : std::as_const(lines))
        report += QStringLiteral("/* ") + line + QStringLiteral(" */") + crlf;
    return report;
}

void TMinhaThread::runStatement(const ScriptStatement &statement, qsizetype index)
{
    if (m_engine == u"postgresql") {
        const QString upper = statement.text.toUpper();
        // A transaction someone opened on the session is theirs to end: inside it the server
        // refuses these with its own error.
        const bool othersTransaction = userTransactionOpen(m_session->connection());
        if (!othersTransaction
            && (upper.contains(u"DROP DATABASE ") || upper.contains(u"CREATE DATABASE "))) {
            // These refuse to run inside a transaction block.
            m_session->setAutoCommit(false);
            m_session->executeDirect(QStringLiteral("END TRANSACTION;"));
            m_processor.executeStatement(*m_session, statement, index);
            m_session->setAutoCommit(true);
        } else {
            m_processor.executeStatement(*m_session, statement, index);
        }
    } else {
        m_processor.executeStatement(*m_session, statement, index);
    }
    if (m_engine == u"firebird" && statement.text.trimmed().toUpper().contains(u"COMMIT"))
        m_session->reconnect();
}

void TMinhaThread::AtualizaProgresso(const Progress &progress)
{
    TfThreadExecScripts *form = m_form.data();
    if (!form)
        return;
    const bool stopped = stopRequested();
    switch (progress.phase) {
    case 1:
    case 2:
        if (stopped)
            break;
        form->setProgressMarquee();
        form->Label1->setText(textOf(progress.phase == 1 ? "dtred_10" : "dtred_11"));
        break;
    case 3:
        if (stopped)
            break;
        if (!progress.counted) {
            form->setProgressMarquee();
            form->Label1->setText(textOf("dtred_12"));
            break;
        }
        form->setProgressNormal();
        form->ProgressBar1->setMaximum(
            int(qMin<qint64>(progress.statementCount, std::numeric_limits<int>::max())));
        // Which statement runs now; once the last has run, the phase's own text.
        if (progress.counter < progress.statementCount)
            form->Label1->setText(
                textOf("script_executando_instrucao")
                    .arg(QString::number(progress.counter + 1),
                        QString::number(progress.statementCount), progress.running));
        else
            form->Label1->setText(textOf("dtred_12"));
        form->ProgressBar1->setValue(progress.counter);
        break;
    case 4:
        if (!stopped) {
            form->setProgressNormal();
            form->ProgressBar1->setValue(form->ProgressBar1->maximum());
            form->Label1->setText(textOf("dtred_13"));
        }
        form->BitBtn1->setText(textOf("dtred_3"));
        form->BitBtn1->setIcon(form->style()->standardIcon(QStyle::SP_DialogCloseButton));
        break;
    default:
        if (!stopped)
            form->ProgressBar1->setValue(progress.counter);
        break;
    }
}

void TMinhaThread::MostraLogScript(const QString &log, const QString &stopOutcome)
{
    TfThreadExecScripts *form = m_form.data();
    if (!form)
        return;
    if (!stopOutcome.isEmpty())
        form->StopOutcome = stopOutcome;
    form->Memo1->append(log);
    form->Memo1->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
}

void TMinhaThread::FinalizaScript()
{
    TfThreadExecScripts *form = m_form.data();
    if (!form)
        return;
    form->BitBtn1->setText(textOf("dtred_3"));
    form->BitBtn1->setIcon(form->style()->standardIcon(QStyle::SP_DialogCloseButton));
    form->setProgressNormal();
    form->ProgressBar1->setValue(form->ProgressBar1->maximum());
    form->setProgressError(true);
    form->Label1->setText(textOf("dtred_14"));
}

// ---------------------------------------------------------------------------------------------
// TfThreadExecScripts

TfThreadExecScripts::TfThreadExecScripts(
    Connection &connection, ScriptProcessor &processor, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint)
    , m_connection(connection)
    , m_processor(processor)
{
    setObjectName(QStringLiteral("fThreadExecScripts"));
    // Without a frame the title is not drawn, but the task bar and the window switcher show it.
    setWindowTitle(applicationTitle());
    resize(640, 420);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Without a window frame the panel's own border marks the dialog off from what is
    // behind it.
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::Box);
    Panel1->setFrameShadow(QFrame::Plain);
    Panel1->setLineWidth(1);
    outer->addWidget(Panel1);

    auto *layout = new QVBoxLayout(Panel1);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);

    Label1 = new QLabel(QStringLiteral("Aguarde ..."), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    QFont labelFont = Label1->font();
    labelFont.setBold(true);
    labelFont.setPointSizeF(labelFont.pointSizeF() * 1.15);
    Label1->setFont(labelFont);
    layout->addWidget(Label1);

    ProgressBar1 = new QProgressBar(Panel1);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setFixedHeight(18);
    layout->addWidget(ProgressBar1);
    m_barPalette = ProgressBar1->palette();
    setProgressMarquee();

    Memo1 = new SqlEditor(Panel1);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    if (dm)
        Memo1->setHighlighter(dm->SynSQLSyn1.get());
    // The editor's default font is Courier New already; the report must keep it whatever
    // the highlighter does.
    Memo1->setWrapMode(QsciScintilla::WrapNone);
    // The report takes the focus once the run ends; its editor would keep Escape for itself.
    Memo1->installEventFilter(this);
    layout->addWidget(Memo1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BitBtn1 = new QPushButton(QStringLiteral("Cancelar"), Panel1);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    BitBtn1->setMinimumWidth(110);
    BitBtn1->setAutoDefault(false);
    buttons->addWidget(BitBtn1);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    // The button's modal result ends the modal loop after its handler.
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        BitBtn1Click();
        reject();
    });
}

TfThreadExecScripts::~TfThreadExecScripts()
{
    // Normally the worker has ended long ago (done() waits for it); a dialog destroyed
    // without being closed must still not leave a worker behind that calls into it.
    waitForWorker();
}

void TfThreadExecScripts::executeModal(
    QWidget *owner, Connection &connection, ScriptProcessor &processor)
{
    const auto dialog = std::make_unique<TfThreadExecScripts>(connection, processor, owner);
    fThreadExecScripts = dialog.get();
    Dialogs::execDialog(*dialog);
}

void TfThreadExecScripts::FormShow()
{
    Label1->setText(textOf("dtred_1"));
    BitBtn1->setText(textOf("dtred_2"));
    setProgressError(false);
    ThreadScript = std::make_unique<TMinhaThread>(this, m_connection, m_processor);
    ThreadScript->start();
}

void TfThreadExecScripts::BitBtn1Click()
{
    if (BitBtn1->text() == textOf("dtred_3")) {
        if (!keepsSessionAfterScript(m_connection.engineFamily()))
            waitForServer(m_connection, [](Session &session) { session.reconnect(); });
        return;
    }
    // The report below says what ran, so the worker must have ended first; its steps on this
    // thread run meanwhile.
    waitForWorker();
    setProgressNormal();
    ProgressBar1->setValue(ProgressBar1->maximum());
    setProgressError(true);
    Label1->setText(textOf("dtred_4"));
    QString report = textOf("dtred_5");
    if (!StopOutcome.isEmpty())
        report += crlf + crlf + StopOutcome;
    Dialogs::messageBoxText(report, applicationTitle(), QMessageBox::Information);
}

void TfThreadExecScripts::FormClose()
{
    m_processor.clear();
}

void TfThreadExecScripts::done(int result)
{
    if (m_closing)
        return;
    if (!m_closed) {
        m_closing = true;
        waitForWorker();
        m_closing = false;
        m_closed = true;
        FormClose();
    }
    QDialog::done(result);
}

void TfThreadExecScripts::waitForWorker()
{
    TMinhaThread *worker = ThreadScript.get();
    if (!worker || worker->isFinished())
        return;
    // Closing while the worker runs means stopping it: the server stops the statement in
    // progress (or, where it cannot, the worker finishes it), the worker starts no other,
    // writes its summary and ends. Its steps keep reaching this dialog meanwhile; clicks and
    // keys are refused.
    try {
        worker->cancel();
    } catch (const std::exception &) {
        // The worker still stops after its statement; its summary says where.
    }
    BitBtn1->setEnabled(false);
    Label1->setText(textOf("dtred_4") + QStringLiteral(" - ") + textOf("dtred_1"));
    worker->wait();
    BitBtn1->setEnabled(true);
}

void TfThreadExecScripts::setProgressMarquee()
{
    ProgressBar1->setRange(0, 0);
}

void TfThreadExecScripts::setProgressNormal()
{
    // A bar without a maximum would keep its busy animation.
    if (ProgressBar1->maximum() <= 0)
        ProgressBar1->setRange(0, 1);
}

void TfThreadExecScripts::setProgressError(bool error)
{
    m_barError = error;
    QPalette colours = m_barPalette;
    if (error)
        colours.setColor(QPalette::Highlight, QColor(210, 40, 40));
    ProgressBar1->setPalette(colours);
}

void TfThreadExecScripts::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_started) {
        m_started = true;
        FormShow();
    }
}

void TfThreadExecScripts::keyPressEvent(QKeyEvent *event)
{
    // Escape acts as the button: cancel while running, close once ended.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (BitBtn1->isEnabled())
            BitBtn1->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TfThreadExecScripts::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Memo1
        && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            if (event->type() == QEvent::KeyPress)
                keyPressEvent(key);
            else
                event->accept();
            return event->type() == QEvent::KeyPress;
        }
    }
    return QDialog::eventFilter(watched, event);
}
