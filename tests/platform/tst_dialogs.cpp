/*
 * Tests the dialog helpers in Dialogs: text lookup by key, placeholder formatting, listing named
 * objects, file dialogs and filters, input prompts, modal exec, refusal off the UI thread, and
 * what happens to a box nobody answers. Most tests open a DialogSeamTesting::Scope, queue canned
 * answers, call one Dialogs function, then check its return value and the records that shown()
 * reports. initTestCase installs a lookup over the texts table so keys resolve to fixed English
 * strings, and cleanupTestCase removes it. enterAnswersTheDefaultButton drives a real QMessageBox
 * from a timer instead. unansweredBoxFailsInsteadOfBlocking relaunches this binary with an
 * environment variable so that initTestCase shows a box with no queued answer.
 */
#include "platform/ui/Dialogs.h"
#include "platform/ui/TextLookup.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHash>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>

using DialogSeamTesting::Kind;

// QTest data columns and QFETCH need these types known to the meta-type system, including the
// std::function columns that carry whole calls per row.
Q_DECLARE_METATYPE(QMessageBox::Icon)
Q_DECLARE_METATYPE(QMessageBox::StandardButton)
Q_DECLARE_METATYPE(QMessageBox::StandardButtons)
Q_DECLARE_METATYPE(std::function<bool()>)
Q_DECLARE_METATYPE(std::function<void()>)

namespace {

// Name of the environment variable that marks the child process started by
// unansweredBoxFailsInsteadOfBlocking; initTestCase checks it before any test function runs.
const char childVariable[] = "VEXA_DIALOGS_UNANSWERED_CHILD";

// A stand-in for a language file.
const QHash<QString, QString> texts = {
    { QStringLiteral("erro"), QStringLiteral("Error") },
    { QStringLiteral("confirmacao"), QStringLiteral("Confirmation") },
    { QStringLiteral("atencao"), QStringLiteral("Attention") },
    { QStringLiteral("mensagem"), QStringLiteral("Message") },
    { QStringLiteral("nao_possivel_acao_sql"),
        QStringLiteral("Could not complete the action.%1Server message:%2") },
    { QStringLiteral("men_sistema"), QStringLiteral("%1System message:%2") },
    { QStringLiteral("erro_conectar"), QStringLiteral("Could not connect.") },
    { QStringLiteral("excluir_usuarios_sel"), QStringLiteral("Drop the %1 selected users?") },
    { QStringLiteral("e_mais_objetos"), QStringLiteral("and %1 more") },
    { QStringLiteral("precisa_conexao"), QStringLiteral("Connect to a server first.") },
    { QStringLiteral("desc_para_alt_idioma"), QStringLiteral("Disconnect to switch language?") },
};

// A small dialog like the program's own: a name edit and OK/Cancel.
class NameDialog : public QDialog
{
public:
    // The object names and title set here are what execWithCallback searches for and what the
    // seam's record is compared against.
    NameDialog()
    {
        setObjectName(QStringLiteral("NameDialog"));
        setWindowTitle(QStringLiteral("New name"));
        auto *layout = new QVBoxLayout(this);
        edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("edNome"));
        layout->addWidget(edit);
        buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        layout->addWidget(buttons);
        // Without these connections, clicking Ok in execWithCallback would not accept the dialog,
        // and execDialog would not return Accepted.
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    }
    // Public so that execWithCallback can read the typed text after the dialog closes.
    QLineEdit *edit;
    QDialogButtonBox *buttons;
};

} // namespace

// Each private slot runs as one test function, and each slot ending in _data supplies the rows for
// the slot of the same name.
class TestDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void messageBoxByKey_data();
    void messageBoxByKey();
    void answersAreUsedInQueueOrder();
    void literalBoxIsNotLookedUp();
    void errorBoxFormat_data();
    void errorBoxFormat();
    void formatText_data();
    void formatText();
    void questionsNameUpToTenObjects_data();
    void questionsNameUpToTenObjects();
    void enterAnswersTheDefaultButton_data();
    void enterAnswersTheDefaultButton();
    void fileDialogs_data();
    void fileDialogs();
    void fileFilter_data();
    void fileFilter();
    void inputPrompt_data();
    void inputPrompt();
    void execWithCallback();
    void execLeftOpenIsRejected();
    void execWithResult();
    void boxFromWorkerThreadIsRefused_data();
    void boxFromWorkerThreadIsRefused();
    void unansweredBoxFailsInsteadOfBlocking();
};

void TestDialogs::initTestCase()
{
    // QHash::value returns an empty QString for a missing key, which the "unknown key reads empty"
    // row relies on.
    setTextLookup([](QStringView key) { return texts.value(key.toString()); });
    if (qEnvironmentVariableIsSet(childVariable)) {
        // Run by unansweredBoxFailsInsteadOfBlocking in a child process: this must end the
        // process instead of waiting for a click.
        DialogSeamTesting::setEnabled(true);
        // The seam is on with nothing queued, so the parent expects this call to end the process,
        // by crash or nonzero exit, with the box text in the output; the qInfo line and exit(0)
        // only run if the call returned, and the parent counts that as a failure.
        Dialogs::messageBox(u"precisa_conexao", u"mensagem", QMessageBox::Information);
        qInfo("the unanswered box returned");
        ::exit(0);
    }
}

void TestDialogs::cleanupTestCase()
{
    // An empty function removes the lookup so that no later code resolves keys through this file's
    // table.
    setTextLookup({});
}

void TestDialogs::messageBoxByKey_data()
{
    QTest::addColumn<QString>("textKey");
    QTest::addColumn<QString>("captionKey");
    QTest::addColumn<QMessageBox::Icon>("icon");
    QTest::addColumn<QMessageBox::StandardButtons>("buttons");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<QString>("expectedText");
    QTest::addColumn<QString>("expectedCaption");

    // Each row gives the keys and box options, the button to queue, and the resolved text and
    // caption the record must hold.
    QTest::newRow("information, Ok")
        << "precisa_conexao"
        << "mensagem" << QMessageBox::Information << QMessageBox::StandardButtons(QMessageBox::Ok)
        << QStringList() << QMessageBox::Ok << "Connect to a server first."
        << "Message";
    QTest::newRow("question answered No")
        << "desc_para_alt_idioma"
        << "confirmacao" << QMessageBox::Question << (QMessageBox::Yes | QMessageBox::No)
        << QStringList() << QMessageBox::No << "Disconnect to switch language?"
        << "Confirmation";
    QTest::newRow("Yes/No/Cancel answered Cancel")
        << "desc_para_alt_idioma"
        << "atencao" << QMessageBox::Warning
        << (QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel) << QStringList()
        << QMessageBox::Cancel << "Disconnect to switch language?"
        << "Attention";
    // The single argument fills %1, so "Drop the %1 selected users?" becomes "Drop the 3 selected
    // users?".
    QTest::newRow("formatted with a count")
        << "excluir_usuarios_sel"
        << "confirmacao" << QMessageBox::Question << (QMessageBox::Yes | QMessageBox::No)
        << QStringList { QStringLiteral("3") } << QMessageBox::Yes << "Drop the 3 selected users?"
        << "Confirmation";
    // Only the text key is missing; the caption key still resolves, so the row expects an empty
    // text with the "Error" caption.
    QTest::newRow("unknown key reads empty")
        << "no_such_key"
        << "erro" << QMessageBox::Critical << QMessageBox::StandardButtons(QMessageBox::Ok)
        << QStringList() << QMessageBox::Ok << ""
        << "Error";
}

void TestDialogs::messageBoxByKey()
{
    QFETCH(QString, textKey);
    QFETCH(QString, captionKey);
    QFETCH(QMessageBox::Icon, icon);
    QFETCH(QMessageBox::StandardButtons, buttons);
    QFETCH(QStringList, arguments);
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(QString, expectedText);
    QFETCH(QString, expectedCaption);

    const DialogSeamTesting::Scope scope;
    // Exactly one answer is queued, so the pendingAnswers check below proves the call used it and
    // no more.
    DialogSeamTesting::queueButton(answer);
    QCOMPARE(Dialogs::messageBox(textKey, captionKey, icon, buttons, arguments), answer);

    const auto shown = DialogSeamTesting::shown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].kind, Kind::MessageBox);
    QCOMPARE(shown[0].text, expectedText);
    QCOMPARE(shown[0].caption, expectedCaption);
    QCOMPARE(shown[0].icon, icon);
    // The buttons passed in must reach the record unchanged, for every combination in the rows.
    QCOMPARE(shown[0].buttons, buttons);
    QCOMPARE(DialogSeamTesting::pendingAnswers(), 0);
}

// Three answers are queued and used first in, first out: Yes gives true, No gives false, and
// Cancel also gives false.
void TestDialogs::answersAreUsedInQueueOrder()
{
    const DialogSeamTesting::Scope scope;
    DialogSeamTesting::queueButton(QMessageBox::Yes);
    DialogSeamTesting::queueButton(QMessageBox::No);
    DialogSeamTesting::queueButton(QMessageBox::Cancel);
    QVERIFY(Dialogs::confirm(u"desc_para_alt_idioma"));
    QVERIFY(!Dialogs::confirm(u"desc_para_alt_idioma"));
    // Only Yes goes ahead: a Cancel from a three-button answer is not a Yes.
    QVERIFY(!Dialogs::confirm(u"desc_para_alt_idioma"));

    const auto shown = DialogSeamTesting::shown();
    QCOMPARE(shown.size(), 3);
    // Only the first record is checked for the confirm layout: the Confirmation caption, the
    // Question icon and the Yes and No buttons.
    QCOMPARE(shown[0].caption, QStringLiteral("Confirmation"));
    QCOMPARE(shown[0].icon, QMessageBox::Question);
    QCOMPARE(shown[0].buttons, QMessageBox::Yes | QMessageBox::No);
}

void TestDialogs::literalBoxIsNotLookedUp()
{
    const DialogSeamTesting::Scope scope;
    DialogSeamTesting::queueButton(QMessageBox::Ok);
    // A text that happens to equal a key stays what it is, and holds no placeholders.
    Dialogs::messageBoxText(
        QStringLiteral("erro %1"), QStringLiteral("Fatal error"), QMessageBox::Critical);
    // The record must show the text exactly as passed: the leading "erro" is not resolved and %1
    // is not filled.
    const auto shown = DialogSeamTesting::shown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].text, QStringLiteral("erro %1"));
    QCOMPARE(shown[0].caption, QStringLiteral("Fatal error"));
    QCOMPARE(shown[0].icon, QMessageBox::Critical);
}

void TestDialogs::errorBoxFormat_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("lead");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("expected");

    // In each row the key's %1 becomes the lead followed by a blank line, and %2 becomes a line
    // break followed by the message. With an empty lead this gives "Could not complete the
    // action.\r\n\r\nServer message:\r\n" and then the message.
    QTest::newRow("action failed") << "nao_possivel_acao_sql"
                                   << ""
                                   << "SQL Error: Table 'shop.x' doesn't exist"
                                   << "Could not complete the action.\r\n\r\nServer message:\r\n"
                                      "SQL Error: Table 'shop.x' doesn't exist";
    // The message is put in after the key's placeholders are filled, so its own %1 and %2 must
    // come through untouched.
    QTest::newRow("placeholders inside the message stay literal")
        << "nao_possivel_acao_sql"
        << ""
        << "SQL Error: Unknown column '%1' in '%2'"
        << "Could not complete the action.\r\n\r\nServer message:\r\n"
           "SQL Error: Unknown column '%1' in '%2'";
    // With "men_sistema" ("%1System message:%2") the lead fills %1, giving "Could not
    // connect.\r\n\r\nSystem message:\r\n" followed by the message.
    QTest::newRow("connect box with a lead text")
        << "men_sistema"
        << "Could not connect."
        << "SQL Error: Access denied for user 'u%1'@'localhost'"
        << "Could not connect.\r\n\r\nSystem message:\r\n"
           "SQL Error: Access denied for user 'u%1'@'localhost'";
}

void TestDialogs::errorBoxFormat()
{
    QFETCH(QString, key);
    QFETCH(QString, lead);
    QFETCH(QString, message);
    QFETCH(QString, expected);

    const DialogSeamTesting::Scope scope;
    DialogSeamTesting::queueButton(QMessageBox::Ok);
    Dialogs::errorBox(key, message, lead);
    const auto shown = DialogSeamTesting::shown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].text, expected);
    // Every error box must use the Error caption, the Critical icon and an Ok button only,
    // whatever the key.
    QCOMPARE(shown[0].caption, QStringLiteral("Error"));
    QCOMPARE(shown[0].icon, QMessageBox::Critical);
    QCOMPARE(shown[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
}

void TestDialogs::formatText_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected");

    // Every placeholder is filled in a single pass. With no arguments, placeholders are left as
    // written, and text brought in by one argument is never filled by another.
    QTest::newRow("no arguments keeps placeholders") << "a %1 b" << QStringList() << "a %1 b";
    QTest::newRow("one") << "drop %1?" << QStringList { "t" } << "drop t?";
    // Filling %2 with "y %1 z" must not then fill that %1 with "x", so the result is "x|y %1 z".
    QTest::newRow("second argument holds %1")
        << "%1|%2" << QStringList { "x", "y %1 z" } << "x|y %1 z";
    // The first argument is literally "%2", and it must not be replaced by the second argument
    // "y".
    QTest::newRow("first argument holds %2") << "%1|%2" << QStringList { "%2", "y" } << "%2|y";
    QTest::newRow("placeholders in reverse order")
        << "%2 then %1" << QStringList { "a", "b" } << "b then a";
    QTest::newRow("placeholder used twice") << "%1-%1-%2" << QStringList { "a", "b" } << "a-a-b";
}

void TestDialogs::formatText()
{
    QFETCH(QString, format);
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);
    QCOMPARE(Dialogs::formatText(format, arguments), expected);
}

void TestDialogs::questionsNameUpToTenObjects_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("listed");

    // Builds "t1\r\nt2…" up to the given number, the same way the list that namedObjects returns
    // is joined.
    const auto names = [](int first, int last) {
        QStringList list;
        for (int i = first; i <= last; ++i)
            list << QStringLiteral("t%1").arg(i);
        return list.join(QStringLiteral("\r\n"));
    };
    QTest::newRow("two") << 2 << names(1, 2);
    QTest::newRow("ten") << 10 << names(1, 10);
    // At most ten names are listed, and the rest are counted through "e_mais_objetos": 11 names
    // give t1 to t10 and then "and 1 more", and 25 give "and 15 more".
    QTest::newRow("eleven") << 11 << names(1, 10) + QStringLiteral("\r\nand 1 more");
    QTest::newRow("twenty-five") << 25 << names(1, 10) + QStringLiteral("\r\nand 15 more");
}

void TestDialogs::questionsNameUpToTenObjects()
{
    QFETCH(int, count);
    QFETCH(QString, listed);
    QStringList names;
    for (int i = 1; i <= count; ++i)
        names << QStringLiteral("t%1").arg(i);
    // namedObjects is checked on its own first, and its output is then expected as the tail of the
    // question text.
    QCOMPARE(Dialogs::namedObjects(names), listed);

    const DialogSeamTesting::Scope scope;
    DialogSeamTesting::queueButton(QMessageBox::Yes);
    // The question is the formatted key text, then a blank line, then the list of names; with a
    // count of 2 that is "Drop the 2 selected users?\r\n\r\nt1\r\nt2".
    QVERIFY(Dialogs::confirmNamed(u"excluir_usuarios_sel", { QString::number(count) }, names));
    const auto shown = DialogSeamTesting::shown();
    QCOMPARE(shown.last().text,
        QStringLiteral("Drop the %1 selected users?\r\n\r\n").arg(count) + listed);
    QCOMPARE(shown.last().caption, QStringLiteral("Confirmation"));
    QCOMPARE(shown.last().icon, QMessageBox::Question);
    // The box that names objects must default to No, so pressing Enter does not go ahead with the
    // action.
    QCOMPARE(shown.last().defaultButton, QMessageBox::No);
    // The checks above read only the first box; this second call, answered No, must return false.
    DialogSeamTesting::queueButton(QMessageBox::No);
    QVERIFY(!Dialogs::confirmNamed(u"excluir_usuarios_sel", { QString::number(count) }, names));
}

void TestDialogs::enterAnswersTheDefaultButton_data()
{
    QTest::addColumn<std::function<bool()>>("ask");
    QTest::addColumn<bool>("yesOnEnter");

    // confirm defaults to Yes, so Enter there answers true; the two rows that follow default to
    // No, so Enter there answers false.
    QTest::newRow("question") << std::function<bool()>([] {
        return Dialogs::confirm(u"desc_para_alt_idioma");
    }) << true;
    // Before something that cannot be undone, Enter keeps everything.
    QTest::newRow("drop of one") << std::function<bool()>([] {
        return Dialogs::confirmIrreversible(u"excluir_usuarios_sel", u"confirmacao", { u"1"_qs });
    }) << false;
    QTest::newRow("drop of several") << std::function<bool()>([] {
        return Dialogs::confirmNamed(u"excluir_usuarios_sel", { u"2"_qs }, { u"t1"_qs, u"t2"_qs });
    }) << false;
}

// The real box, not the seam: what Enter answers is the box's default button.
void TestDialogs::enterAnswersTheDefaultButton()
{
    QFETCH(std::function<bool()>, ask);
    QFETCH(bool, yesOnEnter);
    bool seen = false;
    // A zero-delay timer fires only once an event loop runs. Here that is the box's own modal
    // loop, started inside ask(), so activeModalWidget is the box.
    QTimer::singleShot(0, this, [&seen] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            // seen is set only if a box was actually found and sent Enter; without it, a box that
            // was never shown could still pass the answer check.
            seen = true;
            QTest::keyClick(box, Qt::Key_Return);
        }
    });
    // Ends the box should Enter not: the test then fails instead of hanging.
    QTimer::singleShot(5000, this, [] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            box->done(QMessageBox::Cancel);
    });
    // Blocks until one of the timers closes the box.
    const bool answer = ask();
    QVERIFY(seen);
    QCOMPARE(answer, yesOnEnter);
}

void TestDialogs::fileDialogs_data()
{
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("answer");

    // An empty name is queued for each cancelled row and must come back unchanged as the path.
    QTest::newRow("open, chosen") << false << "/tmp/in.sql";
    QTest::newRow("open, cancelled") << false << "";
    QTest::newRow("save, chosen") << true << "/tmp/out.sql";
    QTest::newRow("save, cancelled") << true << "";
}

void TestDialogs::fileDialogs()
{
    QFETCH(bool, save);
    QFETCH(QString, answer);

    const DialogSeamTesting::Scope scope;
    // The filter is given in pipe form, and the record stores it as passed, not in Qt form.
    const QString filter = QStringLiteral("Script SQL|*.sql;*.SQL;*.Sql");
    DialogSeamTesting::queueFileName(answer);
    const QString path = save
        ? Dialogs::saveFileName(QStringLiteral("Save script"), QStringLiteral("/home/u"), filter,
            QStringLiteral("script.sql"))
        : Dialogs::openFileName(QStringLiteral("Open script"), QStringLiteral("/home/u"), filter);
    QCOMPARE(path, answer);

    const auto shown = DialogSeamTesting::shown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].kind, save ? Kind::SaveFile : Kind::OpenFile);
    QCOMPARE(
        shown[0].caption, save ? QStringLiteral("Save script") : QStringLiteral("Open script"));
    QCOMPARE(shown[0].folder, QStringLiteral("/home/u"));
    QCOMPARE(shown[0].filter, filter);
    // Only the save dialog records a default name; the open dialog's record holds an empty string.
    QCOMPARE(shown[0].defaultName, save ? QStringLiteral("script.sql") : QString());
}

void TestDialogs::fileFilter_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("expected");

    // Each label and pattern pair becomes "label (patterns)", with the semicolons between patterns
    // turned into spaces.
    QTest::newRow("one entry, several patterns") << "Script SQL|*.sql;*.SQL;*.Sql"
                                                 << "Script SQL (*.sql *.SQL *.Sql)";
    // A label that already ends with its pattern in parentheses is not given a second copy, and
    // pairs are joined with ";;".
    QTest::newRow("label already showing its pattern")
        << "QBuilder file (*.qb)|*.qb|All files (*.*)|*.*"
        << "QBuilder file (*.qb);;All files (*.*)";
    // Text without any pipe is expected back exactly as given.
    QTest::newRow("Qt form unchanged") << "Text (*.txt);;All (*)"
                                       << "Text (*.txt);;All (*)";
    QTest::newRow("empty") << ""
                           << "";
}

void TestDialogs::fileFilter()
{
    QFETCH(QString, filter);
    QFETCH(QString, expected);
    QCOMPARE(Dialogs::toQtFileFilter(filter), expected);
}

void TestDialogs::inputPrompt_data()
{
    QTest::addColumn<bool>("masked");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QString>("answer");

    // The "%1" inside the typed password must be returned as typed, with no formatting.
    QTest::newRow("password typed") << true << false << "s3cret %1";
    QTest::newRow("password cancelled") << true << true << "";
    QTest::newRow("plain text typed") << false << false << "new_table";
    // An empty answer that was typed must still come back as a value holding an empty string; only
    // queuePromptCancel gives an empty result.
    QTest::newRow("plain text, empty answer is not a cancel") << false << false << "";
}

void TestDialogs::inputPrompt()
{
    QFETCH(bool, masked);
    QFETCH(bool, cancel);
    QFETCH(QString, answer);

    const DialogSeamTesting::Scope scope;
    if (cancel)
        DialogSeamTesting::queuePromptCancel();
    else
        DialogSeamTesting::queueText(answer);
    // The result is optional: it holds no value on cancel, and otherwise holds the queued text.
    const auto result = Dialogs::inputText(QStringLiteral("Password"),
        QStringLiteral("Type the password"), QStringLiteral("preset"), masked);
    QCOMPARE(result.has_value(), !cancel);
    if (!cancel)
        QCOMPARE(*result, answer);

    const auto shown = DialogSeamTesting::shown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].kind, Kind::InputPrompt);
    QCOMPARE(shown[0].caption, QStringLiteral("Password"));
    QCOMPARE(shown[0].text, QStringLiteral("Type the password"));
    QCOMPARE(shown[0].masked, masked);
    // The record keeps the preset text only for a plain prompt; a masked prompt records an empty
    // default.
    QCOMPARE(shown[0].defaultName, masked ? QString() : QStringLiteral("preset"));
}

void TestDialogs::execWithCallback()
{
    const DialogSeamTesting::Scope scope;
    bool wasVisible = false;
    // The queued callback runs with the dialog already shown. It types into the edit and clicks
    // Ok, and that click accepts the dialog through the button-box connection.
    DialogSeamTesting::queueExec([&](QDialog &dialog) {
        wasVisible = dialog.isVisible();
        auto *edit = dialog.findChild<QLineEdit *>(QStringLiteral("edNome"));
        // Inside the lambda, QVERIFY returns only from the lambda, so a missing edit records a
        // failure and skips the rest of the callback.
        QVERIFY(edit);
        QTest::keyClicks(edit, QStringLiteral("orders"));
        auto *ok = dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    NameDialog dialog;
    QCOMPARE(Dialogs::execDialog(dialog), int(QDialog::Accepted));
    QVERIFY(wasVisible);
    // execDialog must hide the dialog again before it returns.
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.edit->text(), QStringLiteral("orders"));

    const auto shown = DialogSeamTesting::shown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].kind, Kind::ModalDialog);
    QCOMPARE(shown[0].objectName, QStringLiteral("NameDialog"));
    QCOMPARE(shown[0].caption, QStringLiteral("New name"));
}

void TestDialogs::execLeftOpenIsRejected()
{
    const DialogSeamTesting::Scope scope;
    bool rejected = false;
    NameDialog dialog;
    connect(&dialog, &QDialog::rejected, this, [&] { rejected = true; });
    // An earlier run's result must not leak into this one.
    dialog.setResult(QDialog::Accepted);
    // The callback does nothing, which leaves the dialog open; execDialog must then reject it,
    // emitting rejected, and hide it.
    DialogSeamTesting::queueExec([](QDialog &) {});
    QCOMPARE(Dialogs::execDialog(dialog), int(QDialog::Rejected));
    QVERIFY(rejected);
    QVERIFY(!dialog.isVisible());
}

void TestDialogs::execWithResult()
{
    const DialogSeamTesting::Scope scope;
    // Queued results are used in order: the first dialog gets Accepted and the second gets
    // Rejected, and the result is also stored on the dialog.
    DialogSeamTesting::queueExecResult(QDialog::Accepted);
    DialogSeamTesting::queueExecResult(QDialog::Rejected);
    NameDialog first;
    NameDialog second;
    QCOMPARE(Dialogs::execDialog(first), int(QDialog::Accepted));
    QCOMPARE(first.result(), int(QDialog::Accepted));
    QCOMPARE(Dialogs::execDialog(second), int(QDialog::Rejected));
    QVERIFY(!first.isVisible());
}

void TestDialogs::boxFromWorkerThreadIsRefused_data()
{
    QTest::addColumn<std::function<void()>>("ask");

    // One row for each kind of Dialogs call that shows something, so every entry point is checked
    // off the UI thread.
    QTest::newRow("message box by key") << std::function<void()>(
        [] { Dialogs::messageBox(u"precisa_conexao", u"mensagem", QMessageBox::Information); });
    QTest::newRow("message box with a fixed text") << std::function<void()>([] {
        Dialogs::messageBoxText(
            QStringLiteral("Started"), QStringLiteral("Vexa"), QMessageBox::Information);
    });
    QTest::newRow("question") << std::function<void()>(
        [] { Dialogs::confirm(u"precisa_conexao"); });
    QTest::newRow("question before something irreversible")
        << std::function<void()>([] { Dialogs::confirmIrreversible(u"precisa_conexao"); });
    QTest::newRow("question naming objects") << std::function<void()>(
        [] { Dialogs::confirmNamed(u"precisa_conexao", {}, { QStringLiteral("t1") }); });
    QTest::newRow("error box") << std::function<void()>([] {
        Dialogs::errorBox(u"nao_possivel_acao_sql", QStringLiteral("SQL Error: gone away"));
    });
    QTest::newRow("open file dialog") << std::function<void()>([] {
        Dialogs::openFileName(QStringLiteral("Open"), QString(), QStringLiteral("All|*.*"));
    });
    QTest::newRow("save file dialog") << std::function<void()>([] {
        Dialogs::saveFileName(
            QStringLiteral("Save"), QString(), QStringLiteral("All|*.*"), QStringLiteral("a"));
    });
    QTest::newRow("input prompt") << std::function<void()>([] {
        Dialogs::inputText(QStringLiteral("Password"), QStringLiteral("Type the password"));
    });
}

// A worker never waits on the UI thread for an answer: a box asked for from another thread is
// refused there, at once, and nothing is shown or answered. A worker's task hands what it has
// to say to the UI thread in its report or its progress instead.
void TestDialogs::boxFromWorkerThreadIsRefused()
{
    QFETCH(std::function<void()>, ask);

    const DialogSeamTesting::Scope scope;
    // One answer of each kind is queued, so a refusal cannot be put down to a missing answer, and
    // the count of three at the end proves none was used.
    DialogSeamTesting::queueButton(QMessageBox::Ok);
    DialogSeamTesting::queueFileName(QStringLiteral("/tmp/answer.sql"));
    DialogSeamTesting::queueText(QStringLiteral("answer"));
    // done is atomic because the worker writes it and this thread reads it.
    std::atomic<bool> done = false;
    QString refusal;
    // The refusal is expected as a std::logic_error whose message mentions the UI thread; done is
    // set whether or not it was thrown.
    std::unique_ptr<QThread> worker(QThread::create([&] {
        try {
            ask();
        } catch (const std::logic_error &error) {
            refusal = QString::fromUtf8(error.what());
        }
        done = true;
    }));
    worker->start();
    // The UI thread does not even handle events meanwhile: the worker's call cannot be waiting
    // for it.
    QVERIFY(worker->wait(10000));
    QVERIFY(done);

    QVERIFY2(refusal.contains(u"UI thread"), qPrintable(refusal));
    // Nothing may be recorded as shown when the call is refused.
    QCOMPARE(DialogSeamTesting::shown().size(), 0);
    QCOMPARE(DialogSeamTesting::pendingAnswers(), 3);
}

void TestDialogs::unansweredBoxFailsInsteadOfBlocking()
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The variable makes initTestCase in the child show the unanswered box instead of running
    // tests.
    environment.insert(QString::fromLatin1(childVariable), QStringLiteral("1"));
    // The offscreen platform lets the child create widgets without a display, and the stack-dump
    // switch keeps a crashing child's output short.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QTEST_DISABLE_STACK_DUMP"), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    // The argument limits the child to one test function, but initTestCase runs before it and ends
    // the process.
    child.start(
        QCoreApplication::applicationFilePath(), { QStringLiteral("literalBoxIsNotLookedUp") });
    QVERIFY(child.waitForStarted());
    // Sixty seconds is the limit for the child; after that it is killed and the test fails rather
    // than hangs.
    const bool finished = child.waitForFinished(60000);
    if (!finished) {
        child.kill();
        child.waitForFinished();
        QFAIL("an unanswered box blocked");
    }
    const QString output
        = QString::fromUtf8(child.readAllStandardError() + child.readAllStandardOutput());
    // Passing needs a crash or a nonzero exit code; a clean exit means the box returned without an
    // answer.
    QVERIFY2(
        child.exitStatus() == QProcess::CrashExit || child.exitCode() != 0, qPrintable(output));
    QVERIFY2(!output.contains(QStringLiteral("the unanswered box returned")), qPrintable(output));
    // The message names the box, so the failing test is easy to find.
    QVERIFY2(output.contains(QStringLiteral("Connect to a server first.")), qPrintable(output));
}

// QTEST_MAIN creates the application object and runs the private slots, and the .moc include
// supplies the meta-object code for the Q_OBJECT class in this source file.
QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
