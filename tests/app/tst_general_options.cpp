/*
 * Drives the general options dialog, opened from the Tools menu of a freshly started program,
 * against the program's SQLite settings file. store writes values into the opcoes_gerais group
 * through dm before the dialog opens. openOptions runs each test's work inside the dialog's exec
 * through DialogSeamTesting. savedValues reads the group back over a separate connection, so each
 * test compares the file before and after the dialog. The tests also check that the format
 * settings in force stay as they were.
 */
#include "app/uOpcoesGerais.h"
#include "app/uPrincipal.h"
#include "core/LanguageTexts.h"
#include "core/uDados.h"

#include "support/FixtureStep.h"
#include "support/Components.h"
#include "support/ProgramFixture.h"

#include "platform/FormatSettings.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "support/HeldSession.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <functional>

// The general options dialog against a settings file of its own: what it shows, what it
// saves, and what it leaves alone.
class TestGeneralOptions : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void savingWritesBackWhatItShows();
    void languageDefaultsAreFilledButNotSaved();
    void closingWithoutSaveWritesNothing_data();
    void closingWithoutSaveWritesNothing();
    void storedValuesNoEntryHoldsStillLoadTheOtherFields();

private:
    using Values = QMap<QString, QString>;
    // Opens the dialog from the Tools menu and hands it over while it is shown.
    void openOptions(const std::function<void(TfOpcoesGerais &)> &work);
    void store(const Values &values);
    Values savedValues() const;

    ProgramFixture m_program;
    std::unique_ptr<TfrmInicial> m_window;
};

void TestGeneralOptions::init()
{
    m_program.setUp();
    // The format settings are shared and reset both here and in cleanup, so values loaded by one
    // test never reach the next.
    formatSettings() = FormatSettings();
    FIXTURE_STEP(ProgramFixture::startProgram(m_window));
}

void TestGeneralOptions::cleanup()
{
    m_window.reset();
    m_program.tearDown();
    formatSettings() = FormatSettings();
}

void TestGeneralOptions::openOptions(const std::function<void(TfOpcoesGerais &)> &work)
{
    bool ran = false;
    DialogSeamTesting::queueExec([&](QDialog &dialog) {
        auto *options = qobject_cast<TfOpcoesGerais *>(&dialog);
        QVERIFY(options);
        QCOMPARE(fOpcoesGerais.data(), options);
        work(*options);
        ran = true;
    });
    m_window->MenuItem19->trigger();
    // ran shows that the callback ran during exec, and the null global shows that the dialog was
    // gone once exec returned.
    QVERIFY(ran);
    QVERIFY(!fOpcoesGerais);
}

void TestGeneralOptions::store(const Values &values)
{
    // The writes below name no group, so the group is selected first and every key lands in
    // opcoes_gerais.
    QVERIFY(dm->SelecionaGrupoConfig(u"opcoes_gerais"_qs));
    for (auto it = values.begin(); it != values.end(); ++it)
        QVERIFY(dm->GravaConfig(it.key(), it.value()));
}

TestGeneralOptions::Values TestGeneralOptions::savedValues() const
{
    // This is a second connection straight to the settings file, so it reads what was actually
    // written rather than what the program holds.
    Connection connection;
    connection.setProtocol(QStringLiteral("sqlite-3"));
    connection.setDatabase(m_program.settingsFile());
    heldSession(connection).connect();
    Values values;
    const ResultSet result
        = heldSession(connection)
              .query(u"select nome, atual from configs where grupo = 'opcoes_gerais'"_qs);
    for (const auto &row : result.rows)
        values.insert(row.at(0).toString(), row.at(1).toString());
    return values;
}

// What is stored comes back on Save as it was shown, except the date and time separators,
// which show (and so save) their first character only. Values longer than a field lets the
// user type are shown whole. The formats in force do not change.
void TestGeneralOptions::savingWritesBackWhatItShows()
{
    store({ { u"simbolo_moeda"_qs, u"EUR"_qs }, { u"formato_moeda"_qs, u"3"_qs },
        { u"simbolo_milhar"_qs, u"'"_qs }, { u"simbolo_decimal"_qs, u"::"_qs },
        { u"casas_decimais"_qs, u"4"_qs }, { u"sep_data"_qs, u"-/"_qs },
        { u"sep_hora"_qs, u"."_qs }, { u"data_abr"_qs, u"dd-mm-yyyy"_qs },
        { u"data_ext"_qs, u"dddd d mmmm yyyy"_qs }, { u"simb_am"_qs, u"vorm."_qs },
        { u"simb_pm"_qs, u"nachm."_qs }, { u"hora_abr"_qs, u"hh.nn"_qs },
        { u"hora_ext"_qs, u"hh.nn.ss"_qs } });
    const FormatSettings inForce = formatSettings();
    Values expected = savedValues();
    // expected starts as the stored file. sep_data shows, and so saves, only its first character,
    // and simb_pm is typed over as PM below.
    expected[u"sep_data"_qs] = u"-"_qs;
    expected[u"simb_pm"_qs] = u"PM"_qs;

    openOptions([](TfOpcoesGerais &options) {
        QCOMPARE(options.ComboBox2->currentText(), u"EUR"_qs);
        QCOMPARE(options.ComboBox3->currentIndex(), 3);
        QCOMPARE(options.ComboBox4->currentText(), u"::"_qs);
        QCOMPARE(options.ComboBox5->currentText(), u"4"_qs);
        QCOMPARE(options.ComboBox7->currentText(), u"-"_qs);
        QCOMPARE(options.Edit2->text(), u"dddd d mmmm yyyy"_qs);
        QCOMPARE(options.Edit4->text(), u"hh.nn.ss"_qs);
        // The user's typing is held to the field's length.
        options.ComboBox8->lineEdit()->clear();
        // Two colons typed into the one-character field leave a single colon, and that is what
        // Save writes for sep_hora.
        QTest::keyClicks(options.ComboBox8->lineEdit(), u"::"_qs);
        QCOMPARE(options.ComboBox8->currentText(), u":"_qs);
        options.ComboBox14->setEditText(u"PM"_qs);
        QTest::mouseClick(options.btSalvar, Qt::LeftButton);
        QCOMPARE(options.result(), int(QDialog::Accepted));
    });

    // This is set only after the dialog because the stored "." is what the field showed before the
    // typing.
    expected[u"sep_hora"_qs] = u":"_qs;
    QCOMPARE(savedValues(), expected);
    QCOMPARE(formatSettings().decimalSeparator(), inForce.decimalSeparator());
    QCOMPARE(formatSettings().currencyString(), inForce.currencyString());
    QCOMPARE(formatSettings().shortDateFormat(), inForce.shortDateFormat());
    // One entry is recorded, the dialog itself. A message box raised on save would add a second.
    QVERIFY(DialogSeamTesting::shown().size() == 1); // the dialog alone, no box
}

void TestGeneralOptions::languageDefaultsAreFilledButNotSaved()
{
    store({ { u"simbolo_moeda"_qs, u"EUR"_qs }, { u"formato_moeda"_qs, u"3"_qs },
        { u"sep_data"_qs, u"-"_qs }, { u"hora_ext"_qs, u"hh.nn.ss"_qs } });
    const Values before = savedValues();
    const FormatSettings inForce = formatSettings();

    openOptions([](TfOpcoesGerais &options) {
        // Button2 fills every field from the current language's texts, and each field is checked
        // against its key.
        QTest::mouseClick(options.Button2, Qt::LeftButton);
        QCOMPARE(options.ComboBox2->currentText(), textOf("currencystring"));
        QCOMPARE(options.ComboBox3->currentIndex(), textOf("currencyformat").toInt());
        QCOMPARE(options.ComboBox4->currentText(), textOf("decimalseparator"));
        QCOMPARE(options.ComboBox5->currentText(), textOf("currencydecimals"));
        QCOMPARE(options.ComboBox6->currentText(), textOf("thousandseparator"));
        QCOMPARE(options.ComboBox7->currentText(), textOf("dateseparator"));
        QCOMPARE(options.ComboBox8->currentText(), textOf("timeseparator"));
        QCOMPARE(options.Edit2->text(), textOf("longdateformat"));
        QCOMPARE(options.Edit3->text(), textOf("shortdateformat"));
        QCOMPARE(options.Edit4->text(), textOf("longtimeformat"));
        QCOMPARE(options.Edit5->text(), textOf("shorttimeformat"));
        QCOMPARE(options.ComboBox13->currentText(), textOf("timeamstring"));
        QCOMPARE(options.ComboBox14->currentText(), textOf("timepmstring"));
        // This guards against a language text equal to the stored value, which would let the
        // checks pass without Button2 changing anything.
        QVERIFY(options.ComboBox2->currentText() != u"EUR"_qs);
        QTest::mouseClick(options.btCancelar, Qt::LeftButton);
    });

    // Cancel after the defaults were filled leaves both the file and the formats in force
    // unchanged.
    QCOMPARE(savedValues(), before);
    QCOMPARE(formatSettings().currencyString(), inForce.currencyString());
    QCOMPARE(formatSettings().dateSeparator(), inForce.dateSeparator());
}

void TestGeneralOptions::closingWithoutSaveWritesNothing_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("cancel button") << false;
    QTest::newRow("escape key") << true;
}

void TestGeneralOptions::closingWithoutSaveWritesNothing()
{
    QFETCH(bool, escape);
    const Values before = savedValues();

    openOptions([escape](TfOpcoesGerais &options) {
        options.ComboBox2->setEditText(u"XYZ"_qs);
        options.ComboBox3->setCurrentIndex(-1);
        options.Edit3->setText(u"yyyy"_qs);
        // Edits are made both before and after Button2, so that both typed values and filled
        // defaults must be discarded.
        QTest::mouseClick(options.Button2, Qt::LeftButton);
        options.Edit5->setText(u"h"_qs);
        if (escape)
            QTest::keyClick(&options, Qt::Key_Escape);
        else
            QTest::mouseClick(options.btCancelar, Qt::LeftButton);
        // Both ways of closing reject the dialog and hide it.
        QCOMPARE(options.result(), int(QDialog::Rejected));
        QVERIFY(!options.isVisible());
    });

    QCOMPARE(savedValues(), before);
}

// A currency format or decimals that no entry holds shows no entry and saves as none ("-1",
// empty); the fields after it are loaded all the same, so a save does not write them empty.
void TestGeneralOptions::storedValuesNoEntryHoldsStillLoadTheOtherFields()
{
    // Neither an empty currency format nor 12 decimals is an entry of its combo box. hora_ext is a
    // later field that must still load.
    store({ { u"formato_moeda"_qs, QString() }, { u"casas_decimais"_qs, u"12"_qs },
        { u"hora_ext"_qs, u"hh:nn:ss"_qs } });
    Values expected = savedValues();
    expected[u"formato_moeda"_qs] = u"-1"_qs;
    expected[u"casas_decimais"_qs] = QString();

    openOptions([](TfOpcoesGerais &options) {
        QCOMPARE(options.ComboBox3->currentIndex(), -1);
        QCOMPARE(options.ComboBox5->currentIndex(), -1);
        QCOMPARE(options.Edit4->text(), u"hh:nn:ss"_qs);
        QCOMPARE(options.ComboBox14->currentText(), u"PM"_qs);
        QTest::mouseClick(options.btSalvar, Qt::LeftButton);
    });

    // Save writes "-1" for the format with no current index and empty text for the decimals. Every
    // other key is written back as it was loaded.
    QCOMPARE(savedValues(), expected);
}

QTEST_MAIN(TestGeneralOptions)
#include "tst_general_options.moc"
