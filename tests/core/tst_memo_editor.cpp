/*
 * Drives the memo editor dialog the way its callers do. Texto is set, the modal run goes through
 * the dialog seam with a queued callback playing the user, and Texto is read back afterwards.
 * Before handing the dialog to the callback, runEditor records the captions of the three
 * line-break menu items and which of them is checked, so each test checks both what the editor
 * detected on opening and what it returned. The cases cover detecting and converting line breaks,
 * Cancel and Escape, the case buttons acting on a selection, and saving and loading through queued
 * file names.
 */
#include "core/LanguageTexts.h"
#include "core/uMemoEditorDBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TextLookup.h"

#include <QAction>
#include <QDialog>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QToolButton>
#include <QtTest>

#include <functional>

namespace {

// Runs the editor the way its callers do: Texto in, modal run through the seam (the
// callback plays the user), Texto out.
struct Run
{
    int result = QDialog::Rejected;
    QString texto;
    // Captions of MenuItem1, MenuItem2 and MenuItem3 in that order, as they stood when the dialog
    // opened and before the callback acted.
    QStringList itemCaptions;
    // Object names of every checked item, joined with nothing between them. Two checked items
    // would read as "MenuItem1MenuItem2", which fails any comparison with a single name.
    QString checkedItem;
};

Run runEditor(const QString &text, const std::function<void(TfMemoEditorDBGrid &)> &user)
{
    // The editor lives on runEditor's stack. The seam hands the same object to the callback as a
    // QDialog, and the callback casts it back.
    TfMemoEditorDBGrid editor;
    editor.Texto = text;
    Run run;
    // Queued before execDialog so that the seam has the callback ready when the modal run starts.
    // Captions and checked state are read before user() acts, so a menu choice made by the
    // callback never shows in them.
    DialogSeamTesting::queueExec([&](QDialog &dialog) {
        auto &memo = static_cast<TfMemoEditorDBGrid &>(dialog);
        for (QAction *item : { memo.MenuItem1, memo.MenuItem2, memo.MenuItem3 }) {
            run.itemCaptions << item->text();
            if (item->isChecked())
                run.checkedItem += item->objectName();
        }
        user(memo);
    });
    // Returns once the callback has closed the dialog: Accepted for OK, and Rejected for Cancel or
    // Escape, as the tests check.
    run.result = Dialogs::execDialog(editor);
    // Read only after the run ends, so it holds what the editor wrote back on OK, or the text
    // handed in when the run was cancelled.
    run.texto = editor.Texto;
    return run;
}

void clickOk(TfMemoEditorDBGrid &editor)
{
    // Found by object name rather than through a member, so findChild returns null if that object
    // name changes.
    QTest::mouseClick(editor.findChild<QPushButton *>("btSalvar"), Qt::LeftButton);
}

} // namespace

class TestMemoEditor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void lineBreaksDetectedAndReturned_data();
    void lineBreaksDetectedAndReturned();
    void cancelAndEscapeReturnTheTextHandedIn_data();
    void cancelAndEscapeReturnTheTextHandedIn();
    void caseButtonsChangeTheSelection_data();
    void caseButtonsChangeTheSelection();
    void savesAndLoadsTextFiles();

private:
    // Seam scope for the test under way. init replaces it before each test, and cleanupTestCase
    // ends the last one.
    std::unique_ptr<DialogSeamTesting::Scope> m_boxes;
};

void TestMemoEditor::initTestCase()
{
    // A small text table, so the tests can expect "(detected)" after a caption and "Breaks:" at
    // the start of the tool button's hint.
    Traducoes = std::make_unique<LanguageTexts>();
    Traducoes->setText(u"dmemo_0=Cancel\ndmemo_1=line breaks\ndmemo_2=Breaks:\n"
                       u"dmemo_9=(detected)\n");
    // Installed only after the table is filled. cleanupTestCase takes things down in reverse
    // order: scope, lookup, then table.
    installLanguageLookup();
}

void TestMemoEditor::init()
{
    // The old scope must end before the new one begins: its end switches the seam off.
    m_boxes.reset();
    m_boxes = std::make_unique<DialogSeamTesting::Scope>();
}

void TestMemoEditor::cleanupTestCase()
{
    m_boxes.reset();
    setTextLookup({});
    Traducoes.reset();
}

void TestMemoEditor::lineBreaksDetectedAndReturned_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("detected");
    // Also picks the form checked in the hint. "MenuItem3" gives right(1) = "3", which indexes
    // forms at 2, "Mac OS line breaks".
    QTest::addColumn<QString>("choice"); // the item clicked before OK; empty: none
    QTest::addColumn<QString>("typed"); // the editor's new text; empty: left as it was
    QTest::addColumn<QString>("returned");

    // detected names the item expected checked on opening. The rows show MenuItem1 for CRLF,
    // MenuItem2 for LF and MenuItem3 for CR.
    QTest::newRow("LF kept") << "one\ntwo"
                             << "MenuItem2"
                             << ""
                             << ""
                             << "one\ntwo";
    QTest::newRow("LF to Windows") << "one\ntwo"
                                   << "MenuItem2"
                                   << "MenuItem1"
                                   << ""
                                   << "one\r\ntwo";
    QTest::newRow("CRLF kept") << "one\r\ntwo\r\n"
                               << "MenuItem1"
                               << ""
                               << ""
                               << "one\r\ntwo\r\n";
    // setPlainText puts plain "\n" breaks into the editor. Since the detected form is CRLF,
    // "one\ntwo\nthree" comes back as "one\r\ntwo\r\nthree".
    QTest::newRow("CRLF edited stays CRLF") << "one\r\ntwo"
                                            << "MenuItem1"
                                            << ""
                                            << "one\ntwo\nthree"
                                            << "one\r\ntwo\r\nthree";
    QTest::newRow("CRLF to Mac") << "one\r\ntwo"
                                 << "MenuItem1"
                                 << "MenuItem3"
                                 << ""
                                 << "one\rtwo";
    QTest::newRow("CR to Linux") << "one\rtwo"
                                 << "MenuItem3"
                                 << "MenuItem2"
                                 << ""
                                 << "one\ntwo";
    // A text keeps each break in the form it had, mixed or not, touched or not; breaks typed
    // take the detected form. Only a form chosen from the menu rewrites every break.
    QTest::newRow("mixed breaks untouched") << "one\r\ntwo\nthree\r"
                                            << "MenuItem1"
                                            << ""
                                            << ""
                                            << "one\r\ntwo\nthree\r";
    QTest::newRow("mixed breaks, detected form chosen again") << "one\r\ntwo\nthree"
                                                              << "MenuItem1"
                                                              << "MenuItem1"
                                                              << ""
                                                              << "one\r\ntwo\nthree";
    QTest::newRow("mixed breaks edited") << "one\r\ntwo\nthree"
                                         << "MenuItem1"
                                         << ""
                                         << "one\ntwo\nthree!"
                                         << "one\r\ntwo\nthree!";
    // Only "x" is added after line3, so no break changes. The LF after line1 and the CRLF after
    // line2 both come back as they were.
    QTest::newRow("one character appended") << "line1\nline2\r\nline3"
                                            << "MenuItem1"
                                            << ""
                                            << "line1\nline2\nline3x"
                                            << "line1\nline2\r\nline3x";
    // "new" goes in after "a". The break that was there stays CRLF, and the typed one takes the
    // detected CRLF, while the LF before c is kept.
    QTest::newRow("a line typed into mixed breaks") << "a\r\nb\nc"
                                                    << "MenuItem1"
                                                    << ""
                                                    << "a\nnew\nb\nc"
                                                    << "a\r\nnew\r\nb\nc";
    QTest::newRow("a line typed after CR breaks") << "one\rtwo"
                                                  << "MenuItem3"
                                                  << ""
                                                  << "one\ntwo\nthree"
                                                  << "one\rtwo\rthree";
    // Joining a and b drops the CRLF, and the remaining break keeps its own LF form.
    QTest::newRow("a break removed") << "a\r\nb\nc"
                                     << "MenuItem1"
                                     << ""
                                     << "ab\nc"
                                     << "ab\nc";
    // Choosing a form from the menu rewrites every break, whatever mix the text had.
    QTest::newRow("mixed breaks to Linux") << "one\r\ntwo\nthree"
                                           << "MenuItem1"
                                           << "MenuItem2"
                                           << ""
                                           << "one\ntwo\nthree";
    // This system's own form, LF, where the text shows none.
    QTest::newRow("no break is LF") << "single line"
                                    << "MenuItem2"
                                    << ""
                                    << ""
                                    << "single line";
    // An empty text shows no break, so LF is detected, and typed breaks stay LF.
    QTest::newRow("a break typed into an empty text") << ""
                                                      << "MenuItem2"
                                                      << ""
                                                      << "first\nsecond"
                                                      << "first\nsecond";
}

void TestMemoEditor::lineBreaksDetectedAndReturned()
{
    QFETCH(QString, text);
    QFETCH(QString, detected);
    QFETCH(QString, choice);
    QFETCH(QString, typed);
    QFETCH(QString, returned);

    QString hint;
    // Order matters here. The choice is triggered first, so the hint read next reflects it. The
    // typed text then replaces the editor's, and OK closes the dialog.
    const Run run = runEditor(text, [&](TfMemoEditorDBGrid &editor) {
        if (!choice.isEmpty())
            editor.findChild<QAction *>(choice)->trigger();
        hint = editor.ToolButton1->toolTip();
        if (!typed.isEmpty())
            editor.CampoMemo->setPlainText(typed);
        clickOk(editor);
    });
    QCOMPARE(run.result, int(QDialog::Accepted));
    // Compared against a single name, so exactly one item must be checked when the dialog opens.
    QCOMPARE(run.checkedItem, detected);
    const QStringList forms
        = { "Windows® line breaks", "Linux (Unix) line breaks", "Mac OS line breaks" };
    // Only the detected item carries the " (detected)" suffix; the other two show the bare form.
    for (int i = 0; i < 3; ++i) {
        const bool isDetected = detected == QStringLiteral("MenuItem%1").arg(i + 1);
        QCOMPARE(run.itemCaptions.at(i), forms.at(i) + (isDetected ? " (detected)" : ""));
    }
    if (!choice.isEmpty())
        QVERIFY2(hint.startsWith("Breaks:\r\n\r\n" + forms.at(choice.right(1).toInt() - 1)),
            qPrintable(hint));
    QCOMPARE(run.texto, returned);
}

void TestMemoEditor::cancelAndEscapeReturnTheTextHandedIn_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("Cancel") << false;
    QTest::newRow("Escape") << true;
}

void TestMemoEditor::cancelAndEscapeReturnTheTextHandedIn()
{
    QFETCH(bool, escape);
    const QString text = QStringLiteral("kept\nas it was");
    const Run run = runEditor(text, [&](TfMemoEditorDBGrid &editor) {
        // Both an edit and a menu choice happen before cancelling, so the final check proves that
        // neither reaches Texto.
        editor.CampoMemo->setPlainText(QStringLiteral("thrown away"));
        editor.MenuItem1->trigger();
        if (escape)
            QTest::keyClick(editor.CampoMemo, Qt::Key_Escape);
        else
            QTest::mouseClick(editor.btCancelar, Qt::LeftButton);
    });
    QCOMPARE(run.result, int(QDialog::Rejected));
    QCOMPARE(run.texto, text);
}

void TestMemoEditor::caseButtonsChangeTheSelection_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("result");

    // ToolButton8 and ToolButton9 change only A–Z: "ação" becomes "AçãO", with ç and ã left alone.
    // ToolButton10 swaps the accented letters too.
    QTest::newRow("upper: A-Z only") << "ação" << 0 << 4 << "ToolButton8"
                                     << "AçãO";
    QTest::newRow("lower: A-Z only") << "AÇÃO" << 0 << 4 << "ToolButton9"
                                     << "aÇÃo";
    QTest::newRow("swap: accents too") << "Ação" << 0 << 4 << "ToolButton10"
                                       << "aÇÃO";
    QTest::newRow("part of a line") << "abc def" << 4 << 3 << "ToolButton8"
                                    << "abc DEF";
    QTest::newRow("across lines") << "ab\ncd" << 0 << 5 << "ToolButton8"
                                  << "AB\nCD";
    // A selection of blanks has nothing to change, so the text stays the same and the selection is
    // not checked afterwards.
    QTest::newRow("blanks only") << "a   b" << 1 << 3 << "ToolButton8"
                                 << "a   b";
    QTest::newRow("nothing selected") << "abc" << 1 << 0 << "ToolButton10"
                                      << "abc";
}

void TestMemoEditor::caseButtonsChangeTheSelection()
{
    QFETCH(QString, text);
    QFETCH(int, from);
    QFETCH(int, length);
    QFETCH(QString, button);
    QFETCH(QString, result);

    const Run run = runEditor(text, [&](TfMemoEditorDBGrid &editor) {
        // Anchor at from and position at from + length. In "across lines", 0 to 5 spans "ab", the
        // block break counted as one, and "cd".
        QTextCursor cursor = editor.CampoMemo->textCursor();
        cursor.setPosition(from);
        cursor.setPosition(from + length, QTextCursor::KeepAnchor);
        editor.CampoMemo->setTextCursor(cursor);
        QTest::mouseClick(editor.findChild<QToolButton *>(button), Qt::LeftButton);
        // A button that changed the text must also drop the selection. When the text stayed the
        // same, the selection state is not checked.
        if (text != result)
            QVERIFY(!editor.CampoMemo->textCursor().hasSelection());
        clickOk(editor);
    });
    QCOMPARE(run.texto, result);
}

void TestMemoEditor::savesAndLoadsTextFiles()
{
    QTemporaryDir folder;
    const QString saved = folder.filePath("saved.txt");
    const QString source = folder.filePath("source.txt");
    {
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file holds both a CRLF and an LF break plus non-ASCII letters, so the final check
        // shows that loading keeps all of them.
        file.write("loaded ção\r\nsecond line\nthird");
    }

    // File names go to the file dialogs in the order the dialogs are shown. The first, save, gets
    // saved.txt, and the second, open, gets source.txt.
    DialogSeamTesting::queueFileName(saved);
    DialogSeamTesting::queueFileName(source);
    const Run run = runEditor(QStringLiteral("first\nsecond"), [&](TfMemoEditorDBGrid &editor) {
        // Saving happens before loading, so the saved file holds the text handed in and not the
        // loaded one.
        QTest::mouseClick(editor.ToolButton4, Qt::LeftButton);
        QTest::mouseClick(editor.ToolButton3, Qt::LeftButton);
        clickOk(editor);
    });

    QList<DialogSeamTesting::ShownDialog> files;
    // shown() also lists the editor's own modal run; dropping ModalDialog entries leaves only the
    // file dialogs.
    for (const auto &shown : DialogSeamTesting::shown()) {
        if (shown.kind != DialogSeamTesting::Kind::ModalDialog)
            files << shown;
    }
    QCOMPARE(files.size(), 2);
    QCOMPARE(files.at(0).kind, DialogSeamTesting::Kind::SaveFile);
    QCOMPARE(files.at(0).defaultName, QStringLiteral("memo.txt"));
    QCOMPARE(files.at(0).filter, QStringLiteral("*.txt|*.txt|*.*|*.*"));
    QCOMPARE(files.at(1).kind, DialogSeamTesting::Kind::OpenFile);
    QFile file(saved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The text handed in had an LF break, yet the file holds CRLF, so this save wrote the break as
    // CRLF.
    QCOMPARE(file.readAll(), QByteArray("first\r\nsecond"));
    // The loaded file replaced the text, each of its breaks as the file has it.
    QCOMPARE(run.texto, QStringLiteral("loaded ção\r\nsecond line\nthird"));
}

QTEST_MAIN(TestMemoEditor)
#include "tst_memo_editor.moc"
