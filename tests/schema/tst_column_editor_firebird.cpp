/*
 * Exercises the Firebird tab of the column editor dialog with no server, with the global database
 * kind set to firebird. init builds a fresh insert-mode dialog for table CLIENTS, fills its type
 * list with firebirdColumnTypes and shows TabSheet4; cleanup destroys it. FirebirdTab finds
 * controls by their object names, and each test sets a control, then checks which other controls
 * become enabled, visible or filled, and what generate() returns. The pointers it holds belong to
 * the current dialog and must not outlive a test.
 */
#include "core/LanguageTexts.h"
#include "core/uDados.h"
#include "platform/editor/SqlEditor.h"
#include "schema/uInserirEditarCampo.h"
#include "support/Components.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QtTest>

namespace {

// The tab's components, found by their names as a user's script would.
struct FirebirdTab
{
    // Looks up each control by object name through component<>, as a script would; the pointers
    // are owned by the dialog.
    explicit FirebirdTab(const QObject *dialog)
        : type(component<QComboBox>(dialog, "cbFbTipo"))
        , size(component<QLineEdit>(dialog, "edFbTamanho"))
        , decimals(component<QLineEdit>(dialog, "edFbDecimal"))
        , subtype(component<QComboBox>(dialog, "cbFbSubTipo"))
        , charset(component<QComboBox>(dialog, "cbFbTabCaracteres"))
        , collation(component<QComboBox>(dialog, "cbFbColacao"))
        , autoIncrementTab(component<QWidget>(dialog, "TabSheet8"))
        , pages(component<QStackedWidget>(dialog, "Notebook1"))
        , notNull(component<QCheckBox>(dialog, "cbFBAceitaNulo"))
    {
    }

    // A QTabWidget keeps its pages inside an internal stacked widget, so two parentWidget steps
    // from the page reach the tab widget; isTabVisible then says whether the auto-increment tab is
    // listed.
    bool autoIncrementShown() const
    {
        auto *tabs = qobject_cast<QTabWidget *>(autoIncrementTab->parentWidget()->parentWidget());
        return tabs->isTabVisible(tabs->indexOf(autoIncrementTab));
    }

    QComboBox *type;
    QLineEdit *size;
    QLineEdit *decimals;
    QComboBox *subtype;
    QComboBox *charset;
    QComboBox *collation;
    QWidget *autoIncrementTab;
    QStackedWidget *pages;
    QCheckBox *notNull;
};

// Selects an entry by exact text; a missing entry fails the test with that text as the message,
// and the selection is then left unchanged.
void choose(QComboBox *list, const QString &text)
{
    const int index = list->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    list->setCurrentIndex(index);
}

} // namespace

// The Firebird tab of the column editor under the offscreen platform: the rules that keep its
// controls consistent and the script it hands to the frame.
class TestColumnEditorFirebird : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void typeRules_data();
    void typeRules();
    void binaryBlobTakesNoCharacterSet();
    void kindSwitchCarriesTheValues();
    void autoIncrementControlsFollowTheirSwitches();
    void scriptReadsTheShownPage();

private:
    std::unique_ptr<TfInserirEditarCampo> m_dialog;
};

void TestColumnEditorFirebird::initTestCase()
{
    // A fresh, empty text store and the firebird database kind, set once before init builds any
    // dialog.
    Traducoes = std::make_unique<LanguageTexts>();
    TipoBanco = QStringLiteral("firebird");
}

void TestColumnEditorFirebird::init()
{
    m_dialog = std::make_unique<TfInserirEditarCampo>();
    m_dialog->NomeTabela = QStringLiteral("CLIENTS");
    m_dialog->Modo = u'I';
    auto *type = component<QComboBox>(m_dialog.get(), "cbFbTipo");
    // The dialog starts with no types here; the test fills the list from firebirdColumnTypes.
    type->addItems(firebirdColumnTypes());
    // TabSheet4 is shown first; scriptReadsTheShownPage later switches to TabSheet5 to read the
    // script.
    m_dialog->PageControl1->setCurrentWidget(m_dialog->TabSheet4);
    m_dialog->show();
}

void TestColumnEditorFirebird::cleanup()
{
    m_dialog.reset();
}

void TestColumnEditorFirebird::typeRules_data()
{
    QTest::addColumn<QString>("type");
    // size, decimals, subtype, character set, collation enabled; the auto-increment tab shown
    QTest::addColumn<QString>("state");
    // Expected subtype after the switch, or empty when it is not checked.
    QTest::addColumn<QString>("subtype");

    // Each state letter marks an enabled control and '-' a disabled one; INTEGER enables none of
    // the five but shows the auto-increment tab.
    QTest::newRow("integer") << "INTEGER"
                             << "-----A"
                             << "";
    // NUMERIC enables size and decimals and shows the auto-increment tab.
    QTest::newRow("numeric") << "NUMERIC"
                             << "SD---A"
                             << "";
    QTest::newRow("varchar") << "VARCHAR"
                             << "S--CC-"
                             << "";
    // BLOB enables size, subtype and character set, and its subtype turns to TEXT.
    QTest::newRow("blob: subtype text") << "BLOB"
                                        << "S-TC--"
                                        << "TEXT";
    QTest::newRow("timestamp") << "TIMESTAMP"
                               << "------"
                               << "";
}

void TestColumnEditorFirebird::typeRules()
{
    QFETCH(QString, type);
    QFETCH(QString, state);
    QFETCH(QString, subtype);

    const FirebirdTab tab(m_dialog.get());
    // Values typed under another type go where the new type takes none.
    choose(tab.type, QStringLiteral("DECIMAL"));
    // Size 12 and decimals 3 are typed under DECIMAL, which takes both, so the next switch shows
    // what happens to them.
    tab.size->setText(QStringLiteral("12"));
    tab.decimals->setText(QStringLiteral("3"));
    choose(tab.type, type);

    // Turns a control's enabled state into its letter or '-', building strings such as "S--CC-".
    const auto mark = [](QWidget *control, char letter) {
        return control->isEnabled() ? QChar::fromLatin1(letter) : u'-';
    };
    QCOMPARE(QString() + mark(tab.size, 'S') + mark(tab.decimals, 'D') + mark(tab.subtype, 'T')
            + mark(tab.charset, 'C') + mark(tab.collation, 'C')
            + (tab.autoIncrementShown() ? u'A' : u'-'),
        state);
    // A control that is disabled after the switch must have been emptied, while an enabled one
    // keeps its value; VARCHAR keeps 12 and clears 3.
    QCOMPARE(tab.size->text(), tab.size->isEnabled() ? u"12"_qs : QString());
    QCOMPARE(tab.decimals->text(), tab.decimals->isEnabled() ? u"3"_qs : QString());
    if (!subtype.isEmpty())
        QCOMPARE(tab.subtype->currentText(), subtype);
}

void TestColumnEditorFirebird::binaryBlobTakesNoCharacterSet()
{
    const FirebirdTab tab(m_dialog.get());
    // An empty entry is added so clearing the character set has something to select.
    tab.charset->addItems({ QString(), QStringLiteral("UTF8") });
    choose(tab.type, QStringLiteral("BLOB"));
    choose(tab.charset, QStringLiteral("UTF8"));
    // Choosing the BINARY subtype disables the character set and resets it to the empty entry.
    choose(tab.subtype, QStringLiteral("BINARY"));
    QVERIFY(!tab.charset->isEnabled());
    QCOMPARE(tab.charset->currentText(), QString());
    QVERIFY(!tab.collation->isEnabled());
    // Back on TEXT only the character set comes back; collation stays disabled with the character
    // set now empty.
    choose(tab.subtype, QStringLiteral("TEXT"));
    QVERIFY(tab.charset->isEnabled());
    QVERIFY(!tab.collation->isEnabled());
}

void TestColumnEditorFirebird::kindSwitchCarriesTheValues()
{
    TfInserirEditarCampo &d = *m_dialog;
    const FirebirdTab tab(&d);
    // The same generator name is in both lists, so the choice can carry over by text.
    d.ComboBox1->addItem(QStringLiteral("OLD_GEN"));
    d.ComboBox2->addItem(QStringLiteral("OLD_GEN"));
    // Sets each basic-page value that has a counterpart on the domain page: comment, default,
    // validator, auto-increment switch, existing-generator choice, start value and procedure name.
    d.edFbComentario->setPlainText(QStringLiteral("note"));
    d.cbFbValorPadrao->setCurrentText(QStringLiteral("'x'"));
    d.edFbValidador->setPlainText(QStringLiteral("VALUE > 0"));
    d.CheckBox1->setChecked(true);
    d.RadioButton2->setChecked(true);
    d.ComboBox1->setCurrentIndex(0);
    d.SpinEdit1->setValue(7);
    d.CheckBox3->setChecked(true);
    d.Edit3->setText(QStringLiteral("SP_MINE"));

    // Clicking the domain radio shows the Dominio page and copies each value to its counterpart
    // there.
    QTest::mouseClick(d.rbFbDominio, Qt::LeftButton);
    QCOMPARE(tab.pages->currentWidget(), d.Dominio);
    QCOMPARE(d.edMyComentario3->toPlainText(), u"note"_qs);
    QCOMPARE(d.cbFbValorPadraoPaginaDominio->currentText(), u"'x'"_qs);
    QCOMPARE(d.edMyComentario2->toPlainText(), u"VALUE > 0"_qs);
    QVERIFY(d.CheckBox4->isChecked());
    QVERIFY(d.PageControl5->isEnabled());
    QVERIFY(d.RadioButton4->isChecked());
    QCOMPARE(d.ComboBox2->currentText(), u"OLD_GEN"_qs);
    QVERIFY(d.ComboBox2->isEnabled());
    // With an existing generator chosen, the new-generator name field stays disabled.
    QVERIFY(!d.Edit4->isEnabled());
    QCOMPARE(d.SpinEdit2->value(), 7);
    QVERIFY(d.CheckBox6->isChecked());
    QCOMPARE(d.Edit6->text(), u"SP_MINE"_qs);
    QVERIFY(d.Edit6->isEnabled());
    // The not-null box stays visible on the domain page.
    QVERIFY(tab.notNull->isVisible());

    // A value changed on the domain page must travel on to the computed page and back to the basic
    // page.
    d.edMyComentario3->setPlainText(QStringLiteral("changed"));
    QTest::mouseClick(d.rbFbProcessado, Qt::LeftButton);
    QCOMPARE(tab.pages->currentWidget(), d.Processado);
    QCOMPARE(d.Memo3->toPlainText(), u"changed"_qs);
    // The computed-column page hides the not-null box; it is visible again on the basic page.
    QVERIFY(!tab.notNull->isVisible());

    QTest::mouseClick(d.rbFbTipoBasico, Qt::LeftButton);
    QCOMPARE(tab.pages->currentWidget(), d.Tipo_Basico);
    QCOMPARE(d.edFbComentario->toPlainText(), u"changed"_qs);
    QVERIFY(tab.notNull->isVisible());
}

void TestColumnEditorFirebird::autoIncrementControlsFollowTheirSwitches()
{
    TfInserirEditarCampo &d = *m_dialog;
    // INTEGER is a type that shows the auto-increment tab.
    choose(d.cbFbTipo, QStringLiteral("INTEGER"));
    QVERIFY(!d.PageControl2->isEnabled());
    // isEnabledTo ignores the disabled PageControl2 and reports each field's own state: only the
    // new-generator name is on.
    QVERIFY(d.Edit1->isEnabledTo(d.PageControl2));
    QVERIFY(!d.ComboBox1->isEnabledTo(d.PageControl2));
    QVERIFY(!d.Edit2->isEnabledTo(d.PageControl2));
    QVERIFY(!d.Edit3->isEnabledTo(d.PageControl2));

    // Showing the tab proposes the usual names; one the user typed stays.
    d.Edit2->setText(QStringLiteral("TG_MINE"));
    // Showing TabSheet8 fills the empty name fields with names built from CLIENTS and leaves the
    // typed TG_MINE alone.
    d.basicTabs->setCurrentWidget(d.TabSheet8);
    QCOMPARE(d.Edit1->text(), u"GEN_CLIENTS_ID"_qs);
    QCOMPARE(d.Edit2->text(), u"TG_MINE"_qs);
    QCOMPARE(d.Edit3->text(), u"SP_CLIENTS_ID"_qs);

    // Ticking the switch enables the whole auto-increment page.
    d.CheckBox1->click();
    QVERIFY(d.PageControl2->isEnabled());
    // Choosing an existing generator disables the new-generator name and start value and enables
    // the generator list.
    d.RadioButton2->setChecked(true);
    QVERIFY(!d.Edit1->isEnabled());
    QVERIFY(!d.SpinEdit1->isEnabled());
    QVERIFY(d.ComboBox1->isEnabled());
    // Ticking CheckBox2 enables the trigger name, while the procedure name stays disabled.
    d.CheckBox2->setChecked(true);
    QVERIFY(d.Edit2->isEnabled());
    QVERIFY(!d.Edit3->isEnabled());

    QTest::mouseClick(d.rbFbDominio, Qt::LeftButton);
    // The domain page's auto-increment tab shows the same proposed names and carries the typed
    // trigger name.
    d.domainTabs->setCurrentWidget(d.TabSheet11);
    QCOMPARE(d.Edit4->text(), u"GEN_CLIENTS_ID"_qs);
    QCOMPARE(d.Edit5->text(), u"TG_MINE"_qs);
    QVERIFY(d.Edit5->isEnabled());
    // CheckBox4 arrived ticked, so the click unticks it and disables its page.
    d.CheckBox4->click();
    QVERIFY(!d.PageControl5->isEnabled());
}

void TestColumnEditorFirebird::scriptReadsTheShownPage()
{
    TfInserirEditarCampo &d = *m_dialog;
    // A mixed-case name is written in double quotes; rbFbInicio places the column first, which
    // appears as POSITION 1.
    d.edFbNome->setText(QStringLiteral("Mixed"));
    d.rbFbInicio->setChecked(true);
    choose(d.cbFbTipo, QStringLiteral("VARCHAR"));
    d.edFbTamanho->setText(QStringLiteral("10"));
    // A type without the auto-increment tab takes no generator, ticked or not.
    d.CheckBox1->setChecked(true);
    // Ticking this box gives NOT NULL in the script.
    d.cbFBAceitaNulo->setChecked(true);
    d.edFbComentario->setPlainText(QStringLiteral("it's"));
    // Parts shared by both scripts: the ADD clause, then the POSITION and COMMENT ON statements,
    // with the quote in it's doubled.
    const QString head = u"ALTER TABLE \"CLIENTS\" ADD \r\n\"Mixed\" "_qs;
    const QString tail = u";\r\n\r\nALTER TABLE \"CLIENTS\" ALTER COLUMN \"Mixed\"\r\n POSITION 1;"
                         "\r\nCOMMENT ON COLUMN \"CLIENTS\".\"Mixed\" IS \r\n'it''s';"_qs;
    // The VARCHAR script has no generator statements even though CheckBox1 is ticked.
    QCOMPARE(d.generate(), head + u"VARCHAR(10) NOT NULL\r\n"_qs + tail);
    // Unticked again before the domain case so it has no part in it.
    d.CheckBox1->setChecked(false);

    // The domain page speaks for a domain column: the type's size is not its own.
    d.cbFbDominios->addItem(QStringLiteral("D_NAME"));
    // On the domain page the column takes the chosen domain name and that page's default; size 10
    // from the basic page does not appear.
    QTest::mouseClick(d.rbFbDominio, Qt::LeftButton);
    d.cbFbValorPadraoPaginaDominio->setCurrentText(QStringLiteral("'n'"));
    QCOMPARE(d.generate(), head + u"\"D_NAME\" DEFAULT 'n'\r\n NOT NULL\r\n"_qs + tail);

    // Shown on the script tab, as the frame generates it.
    d.PageControl1->setCurrentWidget(d.TabSheet5);
    // Showing the script tab fills ScriptSQL with exactly what generate() returns.
    QCOMPARE(d.ScriptSQL->text(), d.generate());
}

QTEST_MAIN(TestColumnEditorFirebird)
#include "tst_column_editor_firebird.moc"
