/*
 * Routes every message box, file dialog, input prompt and modal exec through one place that first
 * refuses calls off the UI thread, then either shows the Qt widget or, in testing mode, records
 * what would have been shown and takes the next queued answer of that kind. One process-wide
 * TestingState holds four answer queues and the record, with a mutex guarding them. The
 * DialogSeamTesting functions fill and read that state, and Scope turns the mode on and off around
 * a test. Keyed boxes look up and format their texts inside the UI-thread call, just before
 * showing.
 */
#include "Dialogs.h"

#include "TextLookup.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QThread>

#include <atomic>
#include <deque>
#include <stdexcept>

namespace {

// A modal exec answer: with a callback the dialog is shown and handed to it; without one, `result`
// is returned and the dialog never shows.
struct ExecAnswer
{
    std::function<void(QDialog &)> callback;
    int result = QDialog::Rejected;
};

// A message-box answer: the button to return and an optional action run first, as if it happened
// while the box was up.
struct ButtonAnswer
{
    QMessageBox::StandardButton button = QMessageBox::NoButton;
    std::function<void()> whileShown;
};

// Shared by every thread that queues or takes answers; the mutex guards the queues and the record,
// while `enabled` is atomic so the boxes can read it without taking the lock.
struct TestingState
{
    QMutex mutex;
    std::atomic<bool> enabled = false;
    std::deque<ButtonAnswer> buttons;
    std::deque<QString> fileNames;
    std::deque<std::optional<QString>> prompts;
    std::deque<ExecAnswer> execs;
    QList<DialogSeamTesting::ShownDialog> shown;
};

// A function-local static: built on first use, and its construction runs once even when threads
// reach it together, as C++11 requires.
TestingState &testing()
{
    static TestingState state;
    return state;
}

// With no QApplication yet there is no UI thread to compare against, so every thread counts as it.
bool onGuiThread()
{
    return !qApp || QThread::currentThread() == qApp->thread();
}

// Boxes belong to the UI thread, and no worker waits there for an answer (the UI thread may be
// waiting for that very worker): a call from another thread is refused before anything shows.
// A task hands what it has to say to the UI thread through its progress or its report.
template<typename Function> auto runOnGuiThread(Function function) -> decltype(function())
{
    if (!onGuiThread())
        throw std::logic_error("a box or a dialog is shown from the UI thread only");
    return function();
}

// Names a kind in takeAnswer()'s fatal message; the return after the switch covers a value outside
// the enum's five.
const char *kindName(DialogSeamTesting::Kind kind)
{
    using DialogSeamTesting::Kind;
    switch (kind) {
    case Kind::MessageBox:
        return "message box";
    case Kind::OpenFile:
        return "open file dialog";
    case Kind::SaveFile:
        return "save file dialog";
    case Kind::InputPrompt:
        return "input prompt";
    case Kind::ModalDialog:
        return "modal dialog";
    }
    return "dialog";
}

// Records a box shown in testing mode and takes the next answer of its kind from the queue.
// Without an answer nothing could ever close the box: the process ends, naming the box.
template<typename Answer>
Answer takeAnswer(DialogSeamTesting::ShownDialog shownDialog, std::deque<Answer> &queue)
{
    auto &state = testing();
    shownDialog.onGuiThread = onGuiThread();
    const QMutexLocker locker(&state.mutex);
    // The dialog is recorded before the queue is checked, so the record also holds the box that
    // found no answer.
    state.shown.append(shownDialog);
    if (queue.empty()) {
        qFatal("No answer queued for the %s \"%s\": %s", kindName(shownDialog.kind),
            qUtf8Printable(shownDialog.caption), qUtf8Printable(shownDialog.text));
    }
    Answer answer = std::move(queue.front());
    queue.pop_front();
    return answer;
}

// The common path of all text boxes: in testing mode the box is recorded and answered from the
// button queue; otherwise a QMessageBox, parented to the active window, runs modally.
QMessageBox::StandardButton showBox(const QString &text, const QString &caption,
    QMessageBox::Icon icon, QMessageBox::StandardButtons buttons,
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton)
{
    if (testing().enabled) {
        DialogSeamTesting::ShownDialog shownDialog;
        shownDialog.kind = DialogSeamTesting::Kind::MessageBox;
        shownDialog.caption = caption;
        shownDialog.text = text;
        shownDialog.icon = icon;
        shownDialog.buttons = buttons;
        shownDialog.defaultButton = defaultButton;
        const ButtonAnswer answer = takeAnswer(shownDialog, testing().buttons);
        // Runs after the answer is taken but before it is returned, so the caller acts on the
        // button only after whileShown has had its effects.
        if (answer.whileShown)
            answer.whileShown();
        return answer.button;
    }
    QMessageBox box(icon, caption, text, buttons, QApplication::activeWindow());
    // NoButton leaves the choice of default to the style.
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

// An open or save dialog in testing mode: both take their answer from the one queue of paths.
QString takeFileName(DialogSeamTesting::Kind kind, const QString &caption, const QString &folder,
    const QString &filter, const QString &defaultName = {})
{
    DialogSeamTesting::ShownDialog shownDialog;
    shownDialog.kind = kind;
    shownDialog.caption = caption;
    shownDialog.folder = folder;
    shownDialog.filter = filter;
    shownDialog.defaultName = defaultName;
    // An empty queued path reads as a cancel, since the file dialogs return an empty text when
    // cancelled.
    return takeAnswer(shownDialog, testing().fileNames);
}

} // namespace

namespace Dialogs {

QMessageBox::StandardButton messageBox(QStringView textKey, QStringView captionKey,
    QMessageBox::Icon icon, QMessageBox::StandardButtons buttons, const QStringList &arguments,
    QMessageBox::StandardButton defaultButton)
{
    // Copies, not views: the call may travel to the UI thread.
    const QString key = textKey.toString();
    const QString caption = captionKey.toString();
    return runOnGuiThread([&] {
        return showBox(formatText(lookupText(key), arguments), lookupText(caption), icon, buttons,
            defaultButton);
    });
}

QMessageBox::StandardButton messageBoxText(const QString &text, const QString &caption,
    QMessageBox::Icon icon, QMessageBox::StandardButtons buttons)
{
    return runOnGuiThread([&] { return showBox(text, caption, icon, buttons); });
}

// Any button other than Yes gives false.
bool confirm(QStringView textKey, QStringView captionKey, const QStringList &arguments)
{
    return messageBox(textKey, captionKey, QMessageBox::Question,
               QMessageBox::Yes | QMessageBox::No, arguments)
        == QMessageBox::Yes;
}

// Like confirm(), but with No passed as the default button, so Enter answers No.
bool confirmIrreversible(QStringView textKey, QStringView captionKey, const QStringList &arguments)
{
    const QString key = textKey.toString();
    const QString caption = captionKey.toString();
    return runOnGuiThread([&] {
        return showBox(formatText(lookupText(key), arguments), lookupText(caption),
            QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    }) == QMessageBox::Yes;
}

QString namedObjects(const QStringList &names)
{
    constexpr qsizetype shown = 10;
    // With 13 names: the first ten, one a line with CRLF between them, then a line of the
    // "e_mais_objetos" text filled with 3. With ten or fewer there is no extra line, and an empty
    // list gives an empty text.
    QString text = names.mid(0, shown).join(QStringLiteral("\r\n"));
    if (names.size() > shown)
        text += QStringLiteral("\r\n")
            + formatText(lookupText(u"e_mais_objetos"), { QString::number(names.size() - shown) });
    return text;
}

bool confirmNamed(QStringView textKey, const QStringList &arguments, const QStringList &names)
{
    const QString key = textKey.toString();
    return runOnGuiThread([&] {
        return showBox(formatText(lookupText(key), arguments) + QStringLiteral("\r\n\r\n")
                + namedObjects(names),
            lookupText(u"confirmacao"), QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
            QMessageBox::No);
    }) == QMessageBox::Yes;
}

QStringList errorArguments(const QString &errorMessage, const QString &lead)
{
    // With an empty lead the first argument is still the two line breaks, so the key's text gets a
    // blank line where the lead would stand.
    return { lead + QStringLiteral("\r\n\r\n"), QStringLiteral("\r\n") + errorMessage };
}

void errorBox(QStringView textKey, const QString &errorMessage, const QString &lead)
{
    messageBox(textKey, u"erro", QMessageBox::Critical, QMessageBox::Ok,
        errorArguments(errorMessage, lead));
}

QString formatText(const QString &format, const QStringList &arguments)
{
    // QString::arg with several arguments replaces all of them in one pass; chaining single
    // arg() calls would expand a "%1" that the first argument brought in.
    const auto &a = arguments;
    // For "%1 %2" with {"x%1", "y"} one pass gives "x%1 y", where chained arg() calls would give
    // "xy %2".
    switch (a.size()) {
    case 0:
        return format;
    case 1:
        return format.arg(a[0]);
    case 2:
        return format.arg(a[0], a[1]);
    case 3:
        return format.arg(a[0], a[1], a[2]);
    case 4:
        return format.arg(a[0], a[1], a[2], a[3]);
    case 5:
        return format.arg(a[0], a[1], a[2], a[3], a[4]);
    case 6:
        return format.arg(a[0], a[1], a[2], a[3], a[4], a[5]);
    case 7:
        return format.arg(a[0], a[1], a[2], a[3], a[4], a[5], a[6]);
    case 8:
        return format.arg(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
    default:
        // Beyond nine, debug builds stop here; where assertions are compiled out only the first
        // nine arguments are used.
        Q_ASSERT_X(a.size() == 9, "formatText", "at most nine arguments");
        return format.arg(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]);
    }
}

QString toQtFileFilter(const QString &filter)
{
    if (!filter.contains(u'|'))
        return filter;
    // Matches a parenthesised group at the label's end with its surrounding blanks, so "Model
    // (*.qb)" trims to "Model".
    static const QRegularExpression trailingPatterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    const QStringList parts = filter.split(u'|');
    QStringList entries;
    // Walks label/pattern pairs: "Models|*.qb;*.qbx|All|*.*" becomes "Models (*.qb *.qbx);;All
    // (*.*)".
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        QString label = parts[i].trimmed();
        // An odd count leaves a last label with no patterns; it is kept as it stands and ends the
        // list.
        if (i + 1 >= parts.size()) {
            entries.append(label);
            break;
        }
        // Empty pieces from doubled or trailing semicolons are dropped before the patterns are
        // joined with blanks.
        const QString patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts).join(u' ');
        // A label that already shows its patterns ("Model (*.qb)") would show them twice.
        label.remove(trailingPatterns);
        entries.append(label + QStringLiteral(" (") + patterns + u')');
    }
    return entries.join(QStringLiteral(";;"));
}

QString openFileName(const QString &caption, const QString &folder, const QString &filter)
{
    return runOnGuiThread([&] {
        if (testing().enabled)
            return takeFileName(DialogSeamTesting::Kind::OpenFile, caption, folder, filter);
        // The filter is converted only for the Qt dialog; the testing record keeps it as the
        // caller gave it.
        return QFileDialog::getOpenFileName(
            QApplication::activeWindow(), caption, folder, toQtFileFilter(filter));
    });
}

QString saveFileName(const QString &caption, const QString &folder, const QString &filter,
    const QString &defaultName)
{
    return runOnGuiThread([&] {
        if (testing().enabled) {
            return takeFileName(
                DialogSeamTesting::Kind::SaveFile, caption, folder, filter, defaultName);
        }
        // With no folder the default name alone is the start; otherwise the two are joined, so
        // "models" and "a.qb" start at "models/a.qb".
        const QString start = folder.isEmpty() ? defaultName : QDir(folder).filePath(defaultName);
        return QFileDialog::getSaveFileName(
            QApplication::activeWindow(), caption, start, toQtFileFilter(filter));
    });
}

std::optional<QString> inputText(
    const QString &caption, const QString &label, const QString &defaultText, bool masked)
{
    return runOnGuiThread([&]() -> std::optional<QString> {
        if (testing().enabled) {
            DialogSeamTesting::ShownDialog shownDialog;
            shownDialog.kind = DialogSeamTesting::Kind::InputPrompt;
            shownDialog.caption = caption;
            shownDialog.text = label;
            // A masked prompt's text is a secret; it is not kept, not even in a test record.
            shownDialog.defaultName = masked ? QString() : defaultText;
            shownDialog.masked = masked;
            // Answers come from the prompt queue, where queuePromptCancel() puts nullopt to stand
            // for a cancel.
            return takeAnswer(shownDialog, testing().prompts);
        }
        bool ok = false;
        const QString text = QInputDialog::getText(QApplication::activeWindow(), caption, label,
            masked ? QLineEdit::Password : QLineEdit::Normal, defaultText, &ok);
        // ok stays false when the user cancels, which becomes nullopt; an accepted empty text
        // comes back as an empty string.
        if (!ok)
            return std::nullopt;
        return text;
    });
}

int execDialog(QDialog &dialog)
{
    // Checks the thread itself rather than through runOnGuiThread(), with the same exception and
    // message.
    if (!onGuiThread())
        throw std::logic_error("a box or a dialog is shown from the UI thread only");
    if (!testing().enabled)
        return dialog.exec();

    DialogSeamTesting::ShownDialog shownDialog;
    shownDialog.kind = DialogSeamTesting::Kind::ModalDialog;
    shownDialog.caption = dialog.windowTitle();
    shownDialog.objectName = dialog.objectName();
    ExecAnswer answer = takeAnswer(shownDialog, testing().execs);
    if (!answer.callback) {
        // The dialog is never shown here; its result is still set so code that reads
        // dialog.result() afterwards sees the queued value.
        dialog.setResult(answer.result);
        return answer.result;
    }
    // As exec() does: the result starts as Rejected and the dialog is on screen while the
    // test works with it.
    dialog.setResult(QDialog::Rejected);
    dialog.show();
    answer.callback(dialog);
    // Left open, it counts as closed by the user: exec() would have returned Rejected.
    if (dialog.isVisible())
        dialog.reject();
    return dialog.result();
}

} // namespace Dialogs

namespace DialogSeamTesting {

void setEnabled(bool enabled)
{
    // Only flips the atomic; queued answers and the record stay until reset().
    testing().enabled = enabled;
}

bool isEnabled()
{
    return testing().enabled;
}

void reset()
{
    auto &state = testing();
    const QMutexLocker locker(&state.mutex);
    state.buttons.clear();
    state.fileNames.clear();
    state.prompts.clear();
    state.execs.clear();
    state.shown.clear();
}

void queueButton(QMessageBox::StandardButton button)
{
    const QMutexLocker locker(&testing().mutex);
    testing().buttons.push_back({ button, {} });
}

void queueButton(QMessageBox::StandardButton button, std::function<void()> whileShown)
{
    const QMutexLocker locker(&testing().mutex);
    testing().buttons.push_back({ button, std::move(whileShown) });
}

void queueFileName(const QString &path)
{
    const QMutexLocker locker(&testing().mutex);
    testing().fileNames.push_back(path);
}

void queueText(const QString &text)
{
    const QMutexLocker locker(&testing().mutex);
    testing().prompts.push_back(text);
}

void queuePromptCancel()
{
    const QMutexLocker locker(&testing().mutex);
    testing().prompts.push_back(std::nullopt);
}

void queueExecResult(int result)
{
    const QMutexLocker locker(&testing().mutex);
    testing().execs.push_back({ {}, result });
}

void queueExec(std::function<void(QDialog &)> callback)
{
    const QMutexLocker locker(&testing().mutex);
    testing().execs.push_back({ std::move(callback), QDialog::Rejected });
}

int pendingAnswers()
{
    auto &state = testing();
    const QMutexLocker locker(&state.mutex);
    // The record of shown dialogs is not counted, so zero means every queued answer was used.
    return int(
        state.buttons.size() + state.fileNames.size() + state.prompts.size() + state.execs.size());
}

QList<ShownDialog> shown()
{
    const QMutexLocker locker(&testing().mutex);
    // Returned by value under the lock, so the caller's list does not change as more boxes are
    // recorded.
    return testing().shown;
}

void clearShown()
{
    const QMutexLocker locker(&testing().mutex);
    testing().shown.clear();
}

Scope::Scope()
{
    // Clears before enabling, so no box shown in the test can take an answer left from an earlier
    // one.
    reset();
    setEnabled(true);
}

Scope::~Scope()
{
    // Disables before clearing, so a box shown afterwards goes to Qt rather than to leftover
    // answers.
    setEnabled(false);
    reset();
}

} // namespace DialogSeamTesting
