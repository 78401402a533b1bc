#include "core/EditorWindows.h"
#include "core/LanguageTexts.h"
#include "core/uDados.h"
#include "platform/db/Connection.h"
#include "platform/db/MemDataset.h"
#include "platform/db/Result.h"
#include "platform/db/ScriptProcessor.h"
#include "platform/db/SqlText.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Dialogs.h"
#include "schema/DesignGridDelegate.h"
#include "schema/uCriarMultiTabelas.h"
#include "support/Components.h"
#include "support/ObjectListsDatabase.h"
#include "support/ShownBoxes.h"
#include "support/TestServer.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

namespace {

const QString fixtureDatabase = QStringLiteral("vexa_multi_table");
const QString otherDatabase = QStringLiteral("vexa_multi_table_other");

const char *const texts = "erro=Error\n"
                          "mensagem=Message\n"
                          "confirmacao=Confirm\n"
                          "erro_inesperado=An unexpected error has occurred\n"
                          "excluir=Delete\n"
                          "regs_select=selected rows\n"
                          "excluir_reg_select=Delete the selected row?\n"
                          "dctab_c1=Close and lose the design?\n"
                          "dctab_c3=Enter the table's name.\n"
                          "dctab_c4=The table was created.\n"
                          "dctab_c5=The table could not be created.\n";

} // namespace

// The multi-table window on the test server: its design rows, their rules and commands, the
// write of the designed table and the close protocol.
class TestMultiTableWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void newRowsTakeDefaults_data();
    void newRowsTakeDefaults();
    void rowCheckRunsOnPost();
    void gridLayoutForTheEngine();
    void pickListsAndDigitsFilter();
    void upAndDownLeaveAPickList();
    void movesSwapWholeRows();
    void deleteAsksAndDeletes();
    void writeCreatesInTheShownDatabaseAndClears();
    void clashKeepsTheDesign();
    void writeWithoutNameAsks();
    void closeProtocol_data();
    void closeProtocol();
    void launcherOpensOneWindow();

private:
    TfCriarMultiTabelas *open();
    void addRow(const QString &name, const QString &type, const QString &size = {});
    QString definition(const QString &table) const;

    ObjectListsDatabase m_database { fixtureDatabase };
    std::unique_ptr<DialogSeamTesting::Scope> m_boxes;
    QPointer<TfCriarMultiTabelas> m_window;
};

void TestMultiTableWindow::initTestCase()
{
    REQUIRE_TEST_SERVER();
    m_database.create();
    m_database.admin().executeDirect("DROP DATABASE IF EXISTS " + otherDatabase);
    m_database.admin().executeDirect("CREATE DATABASE " + otherDatabase);
    ProcessadorScript = std::make_unique<ScriptProcessor>(Conexao.get());
}

void TestMultiTableWindow::init()
{
    Traducoes->setText(QString::fromUtf8(texts));
    TipoBanco = QStringLiteral("mysql");
    m_boxes = std::make_unique<DialogSeamTesting::Scope>();
    Conexao->executeDirect("USE " + fixtureDatabase);
}

void TestMultiTableWindow::cleanup()
{
    delete m_window.data();
    delete fCriarMultiTabelas.data();
    m_boxes.reset();
    const auto tables = m_database.admin().query(
        "SELECT table_name FROM information_schema.tables WHERE table_schema = '" + fixtureDatabase
        + "'");
    for (const Row &row : tables.rows)
        m_database.admin().executeDirect(
            "DROP TABLE " + quoteQualifiedName(fixtureDatabase, row.value(0).toString()));
}

void TestMultiTableWindow::cleanupTestCase()
{
    if (!TestServer::available())
        return;
    ProcessadorScript.reset();
    m_database.drop();
    TestServer::connect()->executeDirect("DROP DATABASE IF EXISTS " + otherDatabase);
}

TfCriarMultiTabelas *TestMultiTableWindow::open()
{
    m_window = new TfCriarMultiTabelas;
    m_window->show();
    return m_window;
}

void TestMultiTableWindow::addRow(const QString &name, const QString &type, const QString &size)
{
    Dataset &rows = *m_window->MultiCreateTables;
    m_window->SpeedButton4->click();
    rows.setValue(u"campo", name);
    rows.setValue(u"tipo", type);
    if (!size.isEmpty())
        rows.setValue(u"tamanho", size);
    rows.post();
}

QString TestMultiTableWindow::definition(const QString &table) const
{
    return m_database.admin()
        .query("SHOW CREATE TABLE " + quoteQualifiedName(fixtureDatabase, table))
        .rows.first()
        .value(1)
        .toString();
}

void TestMultiTableWindow::newRowsTakeDefaults_data()
{
    QTest::addColumn<QString>("unexpectedError"); // the language's text of "erro_inesperado"
    QTest::addColumn<QString>("prefix");
    QTest::newRow("english") << "An unexpected error has occurred"
                             << "new_field";
    QTest::newRow("portuguese") << "Ocorreu um erro inesperado"
                                << "novo_campo";
}

void TestMultiTableWindow::newRowsTakeDefaults()
{
    QFETCH(QString, unexpectedError);
    QFETCH(QString, prefix);
    Traducoes->setText(QStringLiteral("erro_inesperado=") + unexpectedError);
    TfCriarMultiTabelas *window = open();
    Dataset &rows = *window->MultiCreateTables;

    window->SpeedButton4->click();
    QCOMPARE(rows.state(), Dataset::State::Insert);
    QCOMPARE(rows.asString(u"campo"), prefix + "1");
    QCOMPARE(rows.asString(u"tipo"), QStringLiteral("INT"));
    QCOMPARE(rows.asInteger(u"linha"), 1);
    for (const char *flag : { "pk", "uk", "indx", "nn", "ai" })
        QCOMPARE(rows.value(QString::fromLatin1(flag)), QVariant(false));
    rows.post();
    QCOMPARE(window->lbNumCampos->text(), QStringLiteral("0001"));

    // The insert button posts at once; a deleted row's identity is not given again.
    window->SpeedButton3->click();
    QCOMPARE(rows.state(), Dataset::State::Browse);
    QCOMPARE(rows.recordCount(), 2);
    QCOMPARE(rows.asString(u"campo"), prefix + "2");
    QCOMPARE(rows.asInteger(u"linha"), 2);
    DialogSeamTesting::queueButton(QMessageBox::Yes);
    window->SpeedButton5->click();
    QCOMPARE(window->lbNumCampos->text(), QStringLiteral("0001"));
    window->SpeedButton4->click();
    QCOMPARE(rows.asInteger(u"linha"), 3);
    QCOMPARE(rows.asString(u"campo"), prefix + "2");
}

void TestMultiTableWindow::rowCheckRunsOnPost()
{
    TfCriarMultiTabelas *window = open();
    Dataset &rows = *window->MultiCreateTables;
    window->SpeedButton4->click();
    rows.setValue(u"campo", QString());
    rows.setValue(u"tipo", QStringLiteral("VARCHAR"));
    rows.setValue(u"decimal", QStringLiteral("2"));
    rows.setValue(u"atributos", QStringLiteral("UNSIGNED"));
    rows.setValue(u"pk", true);
    rows.post();
    QVERIFY2(QRegularExpression("^new_field\\d{9}$").match(rows.asString(u"campo")).hasMatch(),
        qPrintable(rows.asString(u"campo")));
    QCOMPARE(rows.asString(u"tamanho"), QStringLiteral("1"));
    QVERIFY(rows.isNull(u"decimal"));
    QVERIFY(rows.isNull(u"atributos"));
    QVERIFY(rows.asBoolean(u"nn"));

    // Clearing the key later leaves NOT NULL as it is.
    rows.edit();
    rows.setValue(u"pk", false);
    rows.setValue(u"tamanho", QStringLiteral("abc"));
    rows.post();
    QVERIFY(rows.asBoolean(u"nn"));
    QCOMPARE(rows.asString(u"tamanho"), QStringLiteral("1"));
}

void TestMultiTableWindow::gridLayoutForTheEngine()
{
    TfCriarMultiTabelas *window = open();
    const Dataset &rows = *window->MultiCreateTables;
    DataGrid *grid = component<DataGrid>(window, "GridDesignTabela");
    QCOMPARE(rows.fields().first().name, QStringLiteral("linha"));
    QVERIFY(grid->isColumnHidden(rows.fieldIndex(u"linha")));
    QVERIFY(grid->isColumnHidden(rows.fieldIndex(u"charset")));
    QVERIFY(grid->isColumnHidden(rows.fieldIndex(u"valor_computado")));
    QVERIFY(!grid->isColumnHidden(rows.fieldIndex(u"collation")));
    QCOMPARE(rows.field(rows.fieldIndex(u"nn")).displayLabel, QStringLiteral("NN"));
    QVERIFY(grid->checkBoxColumn(rows.fieldIndex(u"pk")));
    QCOMPARE(component<QComboBox>(window, "cbEngine")->currentText(), QStringLiteral("InnoDB"));
    QVERIFY(!window->PageControl1->isTabEnabled(window->PageControl1->indexOf(window->TabSheet2)));
}

void TestMultiTableWindow::pickListsAndDigitsFilter()
{
    ListaColacoes = QStringLiteral("latin1_bin,utf8mb4_bin");
    TfCriarMultiTabelas *window = open();
    addRow("a", "INT");
    DataGrid *grid = window->GridDesignTabela;
    const Dataset &rows = *window->MultiCreateTables;
    const auto editorOf = [&](const char *field) {
        const QModelIndex cell = rows.index(0, rows.fieldIndex(QString::fromLatin1(field)));
        return std::unique_ptr<QWidget>(
            grid->itemDelegate()->createEditor(grid->viewport(), QStyleOptionViewItem(), cell));
    };
    const auto items = [](QWidget *editor) {
        auto *list = qobject_cast<QComboBox *>(editor);
        QStringList texts;
        for (int i = 0; list && i < list->count(); ++i)
            texts << list->itemText(i);
        return texts;
    };
    auto type = editorOf("tipo");
    QCOMPARE(items(type.get()).size(), 39);
    QCOMPARE(items(type.get()).first(), QStringLiteral("INT"));
    QCOMPARE(qobject_cast<QComboBox *>(type.get())->maxVisibleItems(), 20);
    QCOMPARE(items(editorOf("collation").get()),
        (QStringList { QString(), "latin1_bin", "utf8mb4_bin" }));
    QCOMPARE(items(editorOf("atributos").get()),
        (QStringList { "UNSIGNED", "UNSIGNED ZEROFILL", "BINARY" }));
    QCOMPARE(items(editorOf("valor_padrao").get()),
        (QStringList { "0", "0.00", "NULL", "CURRENT_DATE", "CURRENT_TIME", "CURRENT_TIMESTAMP" }));
    QVERIFY(!qobject_cast<QComboBox *>(editorOf("campo").get()));

    auto size = editorOf("tamanho");
    auto *digits = qobject_cast<QLineEdit *>(size.get());
    QVERIFY(digits);
    digits->show();
    QTest::keyClicks(digits, "1a2,x(3q");
    QCOMPARE(digits->text(), QStringLiteral("12(3q"));
}

void TestMultiTableWindow::upAndDownLeaveAPickList()
{
    TfCriarMultiTabelas *window = open();
    addRow("a", "INT");
    addRow("b", "INT");
    DataGrid *grid = window->GridDesignTabela;
    const Dataset &rows = *window->MultiCreateTables;
    const int type = rows.fieldIndex(u"tipo");
    const QModelIndex first = rows.index(0, type);
    grid->setCurrentIndex(first);
    grid->edit(first);
    auto *list = qobject_cast<QComboBox *>(grid->openEditor());
    QVERIFY(list);
    list->setCurrentText(QStringLiteral("BIGINT"));
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(grid->currentIndex(), rows.index(1, type));
    QCOMPARE(rows.state(), Dataset::State::Browse);
    QCOMPARE(rows.valueAt(0, type).toString(), QStringLiteral("BIGINT"));
}

void TestMultiTableWindow::movesSwapWholeRows()
{
    TfCriarMultiTabelas *window = open();
    Dataset &rows = *window->MultiCreateTables;
    addRow("a", "INT");
    addRow("b", "VARCHAR", "10");
    addRow("c", "TEXT");
    const auto names = [&rows] {
        QStringList list;
        for (int i = 0; i < rows.recordCount(); ++i)
            list << rows.valueAt(i, rows.fieldIndex(u"campo")).toString() + u':'
                    + rows.valueAt(i, rows.fieldIndex(u"linha")).toString();
        return list;
    };

    rows.moveTo(1);
    window->SpeedButton1->click();
    QCOMPARE(names(), (QStringList { "b:2", "a:1", "c:3" }));
    QCOMPARE(rows.recNo(), 0);
    QCOMPARE(rows.asString(u"tamanho"), QStringLiteral("10"));
    window->SpeedButton1->click(); // the first row goes no higher
    QCOMPARE(names(), (QStringList { "b:2", "a:1", "c:3" }));
    window->SpeedButton2->click();
    window->SpeedButton2->click();
    QCOMPARE(names(), (QStringList { "a:1", "c:3", "b:2" }));
    QCOMPARE(rows.recNo(), 2);
    window->SpeedButton2->click(); // nor the last lower
    QCOMPARE(names(), (QStringList { "a:1", "c:3", "b:2" }));
}

void TestMultiTableWindow::deleteAsksAndDeletes()
{
    TfCriarMultiTabelas *window = open();
    Dataset &rows = *window->MultiCreateTables;
    for (const char *name : { "a", "b", "c", "d" })
        addRow(QString::fromLatin1(name), "INT");

    rows.moveTo(1);
    DialogSeamTesting::queueButton(QMessageBox::No);
    window->SpeedButton5->click();
    QCOMPARE(rows.recordCount(), 4);
    DialogSeamTesting::queueButton(QMessageBox::Yes);
    window->SpeedButton5->click();
    QCOMPARE(rows.recordCount(), 3);
    QCOMPARE(
        shownBoxTexts(), (QStringList { "Delete the selected row?", "Delete the selected row?" }));

    DialogSeamTesting::clearShown();
    DataGrid *grid = window->GridDesignTabela;
    grid->setMultiSelect(true);
    grid->setRowSelected(0, true);
    grid->setRowSelected(2, true);
    DialogSeamTesting::queueButton(QMessageBox::Yes);
    window->SpeedButton5->click();
    QCOMPARE(shownBoxTexts(), QStringList { "Delete 2 selected rows?" });
    QCOMPARE(rows.recordCount(), 1);
    QCOMPARE(rows.asString(u"campo"), QStringLiteral("c"));
    QVERIFY(!grid->isMultiSelect());
    QCOMPARE(window->lbNumCampos->text(), QStringLiteral("0001"));
}

void TestMultiTableWindow::writeCreatesInTheShownDatabaseAndClears()
{
    TfCriarMultiTabelas *window = open();
    ListaTabelas = QStringLiteral("\"old\"");
    Dataset &rows = *window->MultiCreateTables;
    window->SpeedButton4->click();
    rows.setValue(u"campo", QStringLiteral("id"));
    rows.setValue(u"pk", true);
    rows.setValue(u"ai", true);
    window->SpeedButton4->click();
    rows.setValue(u"campo", QStringLiteral("unit price"));
    rows.setValue(u"tipo", QStringLiteral("decimal"));
    rows.setValue(u"tamanho", QStringLiteral("10"));
    rows.setValue(u"decimal", QStringLiteral("2"));
    rows.setValue(u"indx", true);
    rows.setValue(u"comentario", QStringLiteral("ends in \\"));
    window->edNomeTabela->setText(QStringLiteral("order-lines"));
    window->edComentario->setPlainText(QStringLiteral("it's"));
    window->cbColacao->setCurrentText(QStringLiteral("utf8mb4_general_ci"));

    // A script page moved the session elsewhere: the table still goes where the window shows.
    Conexao->executeDirect("USE " + otherDatabase);
    DialogSeamTesting::queueButton(QMessageBox::Ok);
    window->SpeedButton6->click();

    QCOMPARE(shownBoxTexts(), QStringList { "The table was created." });
    const QString created = definition("order-lines");
    for (const char *part : { "`id` int(11) NOT NULL AUTO_INCREMENT",
             "`unit price` decimal(10,2) DEFAULT NULL COMMENT 'ends in \\\\'", "PRIMARY KEY (`id`)",
             "KEY `indx_order-lines_unit price` (`unit price`)", "ENGINE=InnoDB",
             "COMMENT='it''s'" })
        QVERIFY2(created.contains(QString::fromUtf8(part)), qPrintable(created));
    QCOMPARE(rows.recordCount(), 0);
    QVERIFY(window->edNomeTabela->text().isEmpty());
    QVERIFY(window->edComentario->toPlainText().isEmpty());
    QCOMPARE(ListaTabelas, QStringLiteral("\"old\",\"order-lines\""));
    QCOMPARE(window->cbEngine->currentText(), QStringLiteral("InnoDB"));
    // The counter goes on for the next table.
    window->SpeedButton4->click();
    QCOMPARE(rows.asInteger(u"linha"), 3);
}

void TestMultiTableWindow::clashKeepsTheDesign()
{
    m_database.admin().executeDirect("CREATE TABLE " + fixtureDatabase + ".taken (x INT)");
    TfCriarMultiTabelas *window = open();
    addRow("a", "INT");
    window->edNomeTabela->setText(QStringLiteral("taken"));
    DialogSeamTesting::queueButton(QMessageBox::Ok);
    window->SpeedButton6->click();

    const auto boxes = DialogSeamTesting::shown();
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes.first().text.startsWith("The table could not be created.\r\n\r\n"),
        qPrintable(boxes.first().text));
    QVERIFY(boxes.first().text.contains("taken"));
    QCOMPARE(boxes.first().icon, QMessageBox::Critical);
    QCOMPARE(window->MultiCreateTables->recordCount(), 1);
    QCOMPARE(window->edNomeTabela->text(), QStringLiteral("taken"));
    QVERIFY(definition("taken").contains("`x` int(11)"));
}

void TestMultiTableWindow::writeWithoutNameAsks()
{
    TfCriarMultiTabelas *window = open();
    addRow("a", "INT");
    window->edNomeTabela->setText(QStringLiteral("  "));
    DialogSeamTesting::queueButton(QMessageBox::Ok);
    window->SpeedButton6->click();
    QCOMPARE(shownBoxTexts(), QStringList { "Enter the table's name." });
    QCOMPARE(window->MultiCreateTables->recordCount(), 1);
}

void TestMultiTableWindow::closeProtocol_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("answer"); // 0: no question expected
    QTest::addColumn<bool>("staysOpen");
    QTest::newRow("no rows") << 0 << 0 << false;
    QTest::newRow("rows, kept") << 1 << int(QMessageBox::No) << true;
    QTest::newRow("rows, let go") << 2 << int(QMessageBox::Yes) << false;
}

void TestMultiTableWindow::closeProtocol()
{
    QFETCH(int, rows);
    QFETCH(int, answer);
    QFETCH(bool, staysOpen);
    TfCriarMultiTabelas::btNtabelaClick(nullptr);
    auto *window = qobject_cast<TfCriarMultiTabelas *>(fCriarMultiTabelas.data());
    QVERIFY(window);
    m_window = window;
    for (int i = 0; i < rows; ++i)
        addRow(QStringLiteral("c%1").arg(i), "INT");
    if (answer)
        DialogSeamTesting::queueButton(QMessageBox::StandardButton(answer));

    QCOMPARE(closeKeepsWindowOpen(fCriarMultiTabelas, true), staysOpen);
    QCOMPARE(
        shownBoxTexts(), answer ? QStringList { "Close and lose the design?" } : QStringList());
    QTRY_COMPARE(fCriarMultiTabelas.isNull(), !staysOpen);
    if (staysOpen) {
        QVERIFY(window->FechamentoCancelado);
        QCOMPARE(window->MultiCreateTables->recordCount(), rows);
    }
}

void TestMultiTableWindow::launcherOpensOneWindow()
{
    QWidget owner;
    TfCriarMultiTabelas::btNtabelaClick(&owner);
    QPointer<QWidget> first = fCriarMultiTabelas;
    QVERIFY(first && first->isVisible());
    QCOMPARE(first->parentWidget(), &owner);
    auto *window = qobject_cast<TfCriarMultiTabelas *>(first.data());
    TfCriarMultiTabelas::btNtabelaClick(&owner);
    QCOMPARE(fCriarMultiTabelas.data(), first.data());
    QCOMPARE(window->PageControl1->currentWidget(), window->TabSheet1);
    // Called again after a change of database, the window shows the new one.
    Conexao->setDatabase(otherDatabase);
    QVERIFY(QMetaObject::invokeMethod(window, "FormShow"));
    QCOMPARE(window->lbBanco->text(), otherDatabase);
    Conexao->setDatabase(fixtureDatabase);
    delete window;
    QVERIFY(fCriarMultiTabelas.isNull());
}

QTEST_MAIN(TestMultiTableWindow)
#include "tst_multi_table_window.moc"
