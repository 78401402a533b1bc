/*
 * Checks the About dialog and the notes panels that the main window's menu actions open, in a
 * program started fresh for each test. The About checks run inside the dialog's exec through
 * DialogSeamTesting. The notes checks follow two panels through QPointer, so that their deletion
 * can be seen.
 */
#include "app/uAbout.h"
#include "app/uPainelAnotacoes.h"
#include "app/uPrincipal.h"
#include "core/LanguageTexts.h"
#include "core/uDados.h"
#include "version.h"

#include "support/FixtureStep.h"
#include "support/ProgramFixture.h"

#include "platform/FormatSettings.h"
#include "platform/ui/Dialogs.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

// The About box and the notes panels, opened from the main window's menus.
class TestAboutAndNotes : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void aboutShowsVersionAndClosesEveryWay_data();
    void aboutShowsVersionAndClosesEveryWay();
    void everyClickOpensAnIndependentNotesPanel();

private:
    ProgramFixture m_program;
    std::unique_ptr<TfrmInicial> m_window;
};

void TestAboutAndNotes::init()
{
    m_program.setUp();
    formatSettings() = FormatSettings();
    FIXTURE_STEP(ProgramFixture::startProgram(m_window));
}

void TestAboutAndNotes::cleanup()
{
    // Panels left open by a failing case are still top-level windows, so they are deleted here,
    // before the window and the fixture go, and cannot carry into the next test.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (qobject_cast<TfPainelAnotacoes *>(window))
            delete window;
    }
    m_window.reset();
    m_program.tearDown();
}

void TestAboutAndNotes::aboutShowsVersionAndClosesEveryWay_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("close button") << u"button"_qs;
    QTest::newRow("escape") << u"escape"_qs;
    QTest::newRow("click on the picture") << u"picture"_qs;
    QTest::newRow("click on the version") << u"version"_qs;
}

void TestAboutAndNotes::aboutShowsVersionAndClosesEveryWay()
{
    QFETCH(QString, how);
    bool ran = false;
    // The callback must be queued before the trigger because it runs while the dialog is shown. If
    // it never runs, ran stays false and the check after the trigger fails.
    DialogSeamTesting::queueExec([&](QDialog &dialog) {
        auto *about = qobject_cast<TfAbout *>(&dialog);
        QVERIFY(about);
        QCOMPARE(fAbout.data(), about);
        // The label holds the text for the "versao" key, one space, then the four version numbers
        // joined by dots.
        QCOMPARE(about->Label1->text(), textOf("versao") + u' ' + programVersionText());
        QCOMPARE(about->Image1->pixmap().size(), dm->imgAbertura.picture(0).size());
        QVERIFY(!about->Image1->pixmap().isNull());
        if (how == u"button")
            about->BitBtn1->button(QDialogButtonBox::Close)->click();
        else if (how == u"escape")
            QTest::keyClick(about, Qt::Key_Escape);
        else
            QTest::mouseClick(how == u"picture" ? about->Image1 : about->Label1, Qt::LeftButton);
        // Each of the four ways must hide the dialog, so that its exec can return.
        QVERIFY(!about->isVisible());
        ran = true;
    });

    m_window->MenuItem14->trigger();

    QVERIFY(ran);
    // After the action returns, the global must be null again, so no About dialog is kept between
    // openings.
    QVERIFY(!fAbout);
}

void TestAboutAndNotes::everyClickOpensAnIndependentNotesPanel()
{
    m_window->MenuItem81->trigger();
    // The second trigger must create a new panel rather than reuse the first, and the global
    // follows the newest one.
    QPointer<TfPainelAnotacoes> first = fPainelAnotacoes;
    m_window->MenuItem81->trigger();
    QPointer<TfPainelAnotacoes> second = fPainelAnotacoes;
    QVERIFY(first && second && first != second);
    for (TfPainelAnotacoes *panel : { first.data(), second.data() }) {
        QVERIFY(panel->isVisible());
        QCOMPARE(panel->windowTitle(), textOf("panotacoes"));
        QVERIFY(panel->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(panel->Memo1->palette().color(QPalette::Base), QColor(0xFF, 0xFF, 0xC4));
    }
    QTest::keyClicks(first->Memo1, u"first"_qs);
    QTest::keyClicks(second->Memo1, u"second"_qs);
    QCOMPARE(first->Memo1->toPlainText(), u"first"_qs);
    QCOMPARE(second->Memo1->toPlainText(), u"second"_qs);

    // Closing the newest frees it and clears the global; the older one stays.
    second->close();
    // QTRY_VERIFY keeps the event loop running, so a deletion that happens after close returns is
    // still seen.
    QTRY_VERIFY(!second);
    QVERIFY(!fPainelAnotacoes);
    QVERIFY(first && first->isVisible());
    first->close();
    QTRY_VERIFY(!first);
}

QTEST_MAIN(TestAboutAndNotes)
#include "tst_about_and_notes.moc"
