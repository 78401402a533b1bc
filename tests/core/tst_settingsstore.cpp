/*
 * Tests the settings operations of Tdm on a fresh copy of the settings template for each test.
 * init copies the template, adds rows through a separate connection, then creates dm and connects
 * it to the copy. The helpers execute and configsInFile open their own connection on each call, so
 * what they see comes from the file and not from dm's table. The cases cover reading by group and
 * key (SelecionaGrupoConfig, then LeConfig) and writing with GravaConfig, including a write that
 * fails once the table is renamed. They also cover applyRegionalFormats, with its separator rules
 * and the Fail and UseDefault handling of numbers that are not integers.
 */
#include "core/uDados.h"

#include "platform/FormatSettings.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "support/HeldSession.h"

#include <QtTest>

// The settings operations of the data module, on a copy of the settings template that the
// build generates beside the program.
class TestSettingsStore : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void readsValueOfSelectedGroup_data();
    void readsValueOfSelectedGroup();
    void writesAtOnceOrSkipsMissingKey_data();
    void writesAtOnceOrSkipsMissingKey();
    void failedWriteReportsFalseAndKeepsNothingPending();

    void appliesSeparatorRules_data();
    void appliesSeparatorRules();
    void nonIntegerNumberFallsBackToDefault_data();
    void nonIntegerNumberFallsBackToDefault();
    void nonIntegerNumberStopsWhenAsked();

private:
    void execute(const QString &sql);
    void setCurrent(const QString &key, const QString &value);
    QList<QStringList> configsInFile();

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_file;
};

void TestSettingsStore::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_file = m_dir->filePath(QStringLiteral("vexaamdb.db"));
    QVERIFY(QFile::copy(
        QCoreApplication::applicationDirPath() + QStringLiteral("/vexaadmin.db"), m_file));
    // Owner read and write are set on the copy so that both the helper's writes and dm's writes
    // can go to it, whatever permissions the template had.
    QVERIFY(QFile::setPermissions(m_file, QFile::ReadOwner | QFile::WriteOwner));

    // Another group, whose name holds a quote, with a key that "opcoes_gerais" has too;
    // and a current value that differs from its default.
    execute(QStringLiteral("insert into configs (grupo, nome, padrao, atual) values "
                           "('it''s mine', 'chave', 'd', 'quoted'), "
                           "('it''s mine', 'idioma_atual', 'x', 'other group')"));
    // Gives simbolo_moeda a current value that differs from its default. The read rows expect
    // "EUR" for the current value and "$" for the default.
    execute(QStringLiteral("update configs set atual = 'EUR' where nome = 'simbolo_moeda'"));

    // dm is created only after the file changes are made, and it is pointed at the copy before it
    // connects.
    dm = std::make_unique<Tdm>();
    dm->dbVexaAdmin->setDatabase(m_file);
    heldSession(*dm->dbVexaAdmin).connect();
}

void TestSettingsStore::cleanup()
{
    // dm goes first so that its connection is closed before the temporary folder and its file are
    // removed.
    dm.reset();
    m_dir.reset();
}

void TestSettingsStore::execute(const QString &sql)
{
    // A new connection on each call, apart from dm's. It ends when the function returns.
    Connection connection;
    connection.setProtocol(QStringLiteral("sqlite-3"));
    connection.setDatabase(m_file);
    heldSession(connection).connect();
    heldSession(connection).executeDirect(sql);
}

void TestSettingsStore::setCurrent(const QString &key, const QString &value)
{
    // Doubles quotes in the value, so "o'clock" is written as 'o''clock'. The key is inserted as
    // given, and only rows of opcoes_gerais change.
    execute(QStringLiteral("update configs set atual = '%1' where grupo = 'opcoes_gerais' "
                           "and nome = '%2'")
                .arg(QString(value).replace(u'\'', QStringLiteral("''")), key));
}

QList<QStringList> TestSettingsStore::configsInFile()
{
    Connection connection;
    connection.setProtocol(QStringLiteral("sqlite-3"));
    connection.setDatabase(m_file);
    heldSession(connection).connect();
    // Ordered by grupo and nome so that two readings can be compared row by row. Each value is
    // taken as text.
    const ResultSet result
        = heldSession(connection)
              .query(QStringLiteral("select grupo, nome, padrao, atual from configs "
                                    "order by grupo, nome"));
    QList<QStringList> rows;
    for (const Row &row : result.rows) {
        QStringList texts;
        for (const QVariant &value : row)
            texts << value.toString();
        rows << texts;
    }
    return rows;
}

void TestSettingsStore::readsValueOfSelectedGroup_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("padrao");
    QTest::addColumn<QString>("expected");

    // Key matching ignores letter case, so IDIOMA_ATUAL finds idioma_atual. With padrao true, the
    // default column is read instead of the current one.
    QTest::newRow("name in other letter case") << "opcoes_gerais"
                                               << "IDIOMA_ATUAL" << false << "ingles";
    QTest::newRow("current value") << "opcoes_gerais"
                                   << "simbolo_moeda" << false << "EUR";
    QTest::newRow("default value") << "opcoes_gerais"
                                   << "simbolo_moeda" << true << "$";
    QTest::newRow("quote in group name") << "it's mine"
                                         << "chave" << false << "quoted";
    // idioma_atual exists in both groups; the row of the selected group is the one returned.
    QTest::newRow("same key, the selected group's row") << "it's mine"
                                                        << "idioma_atual" << false << "other group";
    // Keys and groups with no match read as an empty string, not as a failure. "it" is the start
    // of "it's mine" and still finds no row.
    QTest::newRow("key only in another group") << "opcoes_gerais"
                                               << "chave" << false << "";
    QTest::newRow("missing key") << "opcoes_gerais"
                                 << "no_such_key" << false << "";
    QTest::newRow("group without rows") << "it"
                                        << "chave" << false << "";
}

void TestSettingsStore::readsValueOfSelectedGroup()
{
    QFETCH(QString, group);
    QFETCH(QString, key);
    QFETCH(bool, padrao);
    QFETCH(QString, expected);

    // The table starts closed in each test, which is what the check after LeConfig relies on.
    QVERIFY(!dm->tbConfigs->isActive());
    QVERIFY(dm->SelecionaGrupoConfig(group));
    QCOMPARE(dm->LeConfig(key, padrao), expected);
    // Reading opened the closed table.
    QVERIFY(dm->tbConfigs->isActive());
}

void TestSettingsStore::writesAtOnceOrSkipsMissingKey_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    // storedKey names the opcoes_gerais row whose atual should change.
    QTest::addColumn<QString>("storedKey"); // empty: nothing may change in the file

    QTest::newRow("name in other letter case") << "SIMBOLO_MOEDA"
                                               << "R$"
                                               << "simbolo_moeda";
    QTest::newRow("value with a quote") << "simb_am"
                                        << "o'clock"
                                        << "simb_am";
    QTest::newRow("empty value") << "sep_data"
                                 << ""
                                 << "sep_data";
    QTest::newRow("missing key") << "no_such_key"
                                 << "x"
                                 << "";
}

void TestSettingsStore::writesAtOnceOrSkipsMissingKey()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, storedKey);

    // The expected rows are taken from the file before the write, with atual (column 3) replaced
    // only in the matching row of opcoes_gerais.
    QList<QStringList> expected = configsInFile();
    for (QStringList &row : expected) {
        if (row.at(0) == QLatin1String("opcoes_gerais") && row.at(1) == storedKey)
            row[3] = value;
    }

    QVERIFY(dm->SelecionaGrupoConfig(QStringLiteral("opcoes_gerais")));
    // Returns true even for a missing key, which changes nothing and adds no row.
    QVERIFY(dm->GravaConfig(key, value));
    // Stored at once: another connection sees the file as expected, with no row added.
    QCOMPARE(configsInFile(), expected);
    // Read back through dm only when a row was stored, using the key in the letter case the row
    // gave.
    if (!storedKey.isEmpty())
        QCOMPARE(dm->LeConfig(key, false), value);
}

void TestSettingsStore::failedWriteReportsFalseAndKeepsNothingPending()
{
    QVERIFY(dm->SelecionaGrupoConfig(QStringLiteral("opcoes_gerais")));
    // Reading first opens the table and confirms the value before the rename.
    QCOMPARE(dm->LeConfig(QStringLiteral("simb_pm"), false), QStringLiteral("PM"));
    // The rename goes through dm's own session, so dm's next write finds no configs table.
    heldSession(*dm->dbVexaAdmin)
        .executeDirect(QStringLiteral("alter table configs rename to moved"));

    // Besides returning false, the dataset must be back in Browse, and a later read still gives
    // the old value.
    QVERIFY(!dm->GravaConfig(QStringLiteral("simb_pm"), QStringLiteral("p.m.")));
    QCOMPARE(dm->tbConfigs->state(), Dataset::State::Browse);
    QCOMPARE(dm->LeConfig(QStringLiteral("simb_pm"), false), QStringLiteral("PM"));
}

void TestSettingsStore::appliesSeparatorRules_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QChar>("separator");

    // The rows show the rule. A value that is empty, a lone space or a tab gives no separator
    // ('\0'). Otherwise the first character is used, even a space, as in " .".
    QTest::newRow("one space: none") << " " << QChar(u'\0');
    QTest::newRow("empty: none") << "" << QChar(u'\0');
    QTest::newRow("point then space: the point") << ". " << QChar(u'.');
    QTest::newRow("space then point: the space") << " ." << QChar(u' ');
    QTest::newRow("tab: none") << "\t" << QChar(u'\0');
}

void TestSettingsStore::appliesSeparatorRules()
{
    QFETCH(QString, stored);
    QFETCH(QChar, separator);

    // The same stored value goes to all four keys, so one row checks all four separators.
    for (const char *key : { "simbolo_milhar", "simbolo_decimal", "sep_data", "sep_hora" })
        setCurrent(QString::fromLatin1(key), stored);
    FormatSettings &formats = formatSettings();
    // Each separator is preset to '#', so a setting that was not applied still shows '#'.
    formats.setThousandSeparator(u'#');
    formats.setDecimalSeparator(u'#');
    formats.setDateSeparator(u'#');
    formats.setTimeSeparator(u'#');

    // Fail mode still returns true here, since none of these rows holds a bad number.
    QVERIFY(dm->applyRegionalFormats(Tdm::BadNumber::Fail));
    QCOMPARE(formats.thousandSeparator(), separator);
    QCOMPARE(formats.decimalSeparator(), separator);
    QCOMPARE(formats.dateSeparator(), separator);
    QCOMPARE(formats.timeSeparator(), separator);
}

void TestSettingsStore::nonIntegerNumberFallsBackToDefault_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");

    // Values that are not integers: a letter, an empty value and "2.5" with a fraction.
    QTest::newRow("currency format not a number") << "formato_moeda"
                                                  << "x";
    QTest::newRow("currency format empty") << "formato_moeda"
                                           << "";
    QTest::newRow("decimals with a fraction") << "casas_decimais"
                                              << "2.5";
}

void TestSettingsStore::nonIntegerNumberFallsBackToDefault()
{
    QFETCH(QString, key);
    QFETCH(QString, stored);

    setCurrent(key, stored);
    // A later key with a known value, used to show that the run goes past the bad one.
    setCurrent(QStringLiteral("hora_ext"), QStringLiteral("hh.nn.ss"));
    FormatSettings &formats = formatSettings();
    // Presets that the checks below expect to be replaced.
    formats.setCurrencyFormat(3);
    formats.setCurrencyDecimals(7);
    formats.setLongTimeFormat(QStringLiteral("before"));

    // With UseDefault the run returns true despite the bad value.
    QVERIFY(dm->applyRegionalFormats(Tdm::BadNumber::UseDefault));
    QCOMPARE(int(formats.currencyFormat()), defaultCurrencyFormat);
    QCOMPARE(int(formats.currencyDecimals()), defaultCurrencyDecimals);
    // The keys after the bad one were applied too.
    QCOMPARE(formats.longTimeFormat(), QStringLiteral("hh.nn.ss"));
}

void TestSettingsStore::nonIntegerNumberStopsWhenAsked()
{
    setCurrent(QStringLiteral("formato_moeda"), QStringLiteral("x"));
    FormatSettings &formats = formatSettings();
    // Presets for a row before the bad one, the bad row itself and a row after it.
    formats.setCurrencyString(QStringLiteral("before"));
    formats.setCurrencyFormat(3);
    formats.setThousandSeparator(u'#');

    // Fail mode stops at the first bad row and returns false. simbolo_moeda was applied before it,
    // while formato_moeda and the thousands separator keep their presets.
    QVERIFY(!dm->applyRegionalFormats(Tdm::BadNumber::Fail));
    // The row before the bad one is in force, the bad one and those after it are not.
    QCOMPARE(formats.currencyString(), QStringLiteral("EUR"));
    QCOMPARE(int(formats.currencyFormat()), 3);
    QCOMPARE(formats.thousandSeparator(), QChar(u'#'));
}

QTEST_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"
