#pragma once

#include <QList>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <optional>

class QDialog;

// Every message box, file dialog, input prompt and modal exec() of the program goes through
// these functions, so that tests can answer them in advance (DialogSeamTesting below) and no
// test ever waits on a real modal loop.
//
// They belong to the UI thread: called from any other thread they throw std::logic_error and
// show nothing, since a worker that waited there for an answer could wait on a UI thread that
// waits for it. A worker hands its question or its message to the UI thread (a task's
// progress or report) and the UI thread asks.
namespace Dialogs {

// A message box whose text and caption are the current language's texts of the given keys.
// The text is a format with %1, %2, ... placeholders; the arguments are filled in one pass,
// so a placeholder inside an argument (say, in a server's error message) stays literal.
// Returns the button chosen. A question whose Yes cannot be taken back names the safe answer
// as `defaultButton`, the one Enter gives; without one the style chooses.
QMessageBox::StandardButton messageBox(QStringView textKey, QStringView captionKey,
    QMessageBox::Icon icon, QMessageBox::StandardButtons buttons = QMessageBox::Ok,
    const QStringList &arguments = {},
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

// A message box with a fixed text and caption, for the few boxes that are shown before any
// language is loaded.
QMessageBox::StandardButton messageBoxText(const QString &text, const QString &caption,
    QMessageBox::Icon icon, QMessageBox::StandardButtons buttons = QMessageBox::Ok);

// A Yes/No question; true only when the answer is Yes.
bool confirm(QStringView textKey, QStringView captionKey = u"confirmacao",
    const QStringList &arguments = {});

// The same before something that cannot be undone (a drop, emptying a table): No is the
// default button, so Enter keeps everything.
bool confirmIrreversible(QStringView textKey, QStringView captionKey = u"confirmacao",
    const QStringList &arguments = {});

// The names of the objects a question is about, one a line: the first ten, then the text of
// "e_mais_objetos" with the number of the others.
QString namedObjects(const QStringList &names);

// A Yes/No question about several objects to drop: the key's text formatted with the
// arguments, a blank line and namedObjects(); caption "confirmacao", No the default button.
// True only when the answer is Yes.
bool confirmNamed(QStringView textKey, const QStringList &arguments, const QStringList &names);

// The arguments of an error box: lead + CRLF CRLF, and CRLF + the error's message. The key's
// text places them with two placeholders.
QStringList errorArguments(const QString &errorMessage, const QString &lead = {});

// The error box of a failed action: the key's text formatted with errorArguments(), caption
// "erro", error icon.
void errorBox(QStringView textKey, const QString &errorMessage, const QString &lead = {});

// The format with its %1, %2, ... placeholders replaced in one pass (QString::arg semantics:
// the lowest-numbered placeholder takes the first argument). Placeholders without an
// argument stay as they are.
QString formatText(const QString &format, const QStringList &arguments);

// File dialogs. The filter may be given as "Label|*.a;*.b|Other|*.*" pairs or in Qt's own
// "Label (*.a *.b);;Other (*)" form. Both return the chosen path, or an empty text when the
// user cancelled.
QString openFileName(const QString &caption, const QString &folder, const QString &filter);
QString saveFileName(const QString &caption, const QString &folder, const QString &filter,
    const QString &defaultName);

// The "Label|*.a;*.b" form of a filter as Qt's file dialog reads it; a filter without "|"
// is returned unchanged.
QString toQtFileFilter(const QString &filter);

// A one-line input prompt; masked input for passwords. nullopt when the user cancelled.
std::optional<QString> inputText(const QString &caption, const QString &label,
    const QString &defaultText = {}, bool masked = false);

// Runs a dialog modally and returns its result code (QDialog::Accepted, Rejected, ...).
// UI thread only: the dialog lives there.
int execDialog(QDialog &dialog);

} // namespace Dialogs

// Answers for the seam, given in advance by tests. While the testing mode is on, no real box
// or dialog is shown: each one takes the next answer queued for its kind and is recorded. A
// box with no answer queued ends the process with a message naming it (it would otherwise
// wait forever for a click nobody makes).
namespace DialogSeamTesting {

enum class Kind { MessageBox, OpenFile, SaveFile, InputPrompt, ModalDialog };

// One box or dialog as it would have been shown.
struct ShownDialog
{
    Kind kind = Kind::MessageBox;
    QString caption; // the looked-up caption; a modal dialog's window title
    QString text; // box text after formatting; the prompt's label
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton; // none: the style's
    QString folder; // file dialogs
    QString filter; // file dialogs, as the caller gave it
    QString defaultName; // save dialog; the prompt's default text (empty when masked)
    bool masked = false; // input prompt
    QString objectName; // a modal dialog's object name
    bool onGuiThread = true; // where it was shown (always: other threads are refused)
};

void setEnabled(bool enabled);
bool isEnabled();

// Drops every queued answer and the record.
void reset();

// Answers, each used by the next box or dialog of its kind, in the order queued.
void queueButton(QMessageBox::StandardButton button);
// The same, with `whileShown` run when the box shows, before it is answered: what happens
// while the box is on the screen (say, the server ends the session meanwhile).
void queueButton(QMessageBox::StandardButton button, std::function<void()> whileShown);
void queueFileName(const QString &path); // for an open or a save dialog; empty = cancelled
void queueText(const QString &text);
void queuePromptCancel();
void queueExecResult(int result);
// The callback gets the dialog, shown, and may fill its widgets, click its buttons or call
// accept()/reject(); the exec's result is then the dialog's result (Rejected when nothing
// closed it).
void queueExec(std::function<void(QDialog &)> callback);

// Answers queued but not used yet, over all kinds.
int pendingAnswers();

QList<ShownDialog> shown();
void clearShown();

// Turns the testing mode on with an empty queue and record for its lifetime.
class Scope
{
public:
    Scope();
    ~Scope();
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;
};

} // namespace DialogSeamTesting
