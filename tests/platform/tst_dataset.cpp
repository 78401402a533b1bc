/*
 * Checks the in-memory Dataset, a Qt item model, and the compact RowStore that keeps its rows. The
 * tests cover sorting by each field type, the text filter and its nesting limit, locate, bof/eof
 * navigation, the Browse/Edit/Insert state machine with value coercion from typed text, the order
 * of events, the signals views get during a suspended reload, and copying or taking rows between
 * datasets. Most tests start from sample(), eight rows that include a NULL name and an empty one,
 * so NULL and empty text are kept apart throughout. valueList() gives one row per value with its
 * position as id, so a sort is checked as an order of ids, and GivenRows loads rows shorter than
 * its fields to show how copies fill the gap.
 */
#include "platform/FormatSettings.h"
#include "platform/db/MemDataset.h"
#include "platform/db/RowStore.h"

#include <QDate>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <stdexcept>

// A dataset over rows kept as they were given, some shorter than its fields.
class GivenRows : public Dataset
{
public:
    // Stores both lists as given; the rows are loaded by doOpen().
    GivenRows(const QList<Field> &fields, const QList<Row> &rows)
        : m_given(fields)
        , m_rows(rows)
    {
    }

protected:
    // Runs on open: the field list is set before the rows are loaded, and a separate list is
    // passed so m_rows stays as given for another open.
    void doOpen() override
    {
        setFieldList(m_given);
        loadRecords(QList<Row>(m_rows));
    }

private:
    QList<Field> m_given;
    QList<Row> m_rows;
};

// The in-memory dataset: filters, locate, the edit state machine, events, and what bound
// views see while their updating is suspended.
class TestDataset : public QObject
{
    Q_OBJECT

private:
    // name, n, tipo; one row with a NULL name and n.
    static std::unique_ptr<MemDataset> sample()
    {
        // Both text fields get a length, 64 and 40; n has none.
        auto ds = std::make_unique<MemDataset>();
        ds->addField(QStringLiteral("nome"), FieldType::String, 64);
        ds->addField(QStringLiteral("n"), FieldType::Integer);
        ds->addField(QStringLiteral("tipo"), FieldType::String, 40);
        // createDataset() opens the dataset empty with these three fields, so the rows can be
        // appended.
        ds->createDataset();
        // By position: 0 abc with n 1, 1 Abd 2, 2 xabc 3, 3 the quoted name 9, 4 log_table 10, 5
        // mylog 25, 6 NULL name and n, 7 empty name with n 0; the tests below refer to these
        // positions.
        const QList<std::tuple<QVariant, QVariant, QString>> rows = {
            { QStringLiteral("abc"), 1, QStringLiteral("MySQL 5.x / MariaDB 5.x") },
            { QStringLiteral("Abd"), 2, QStringLiteral("MySQL 4.1") },
            { QStringLiteral("xabc"), 3, QStringLiteral("PostgreSQL 9.x") },
            { QStringLiteral("O'Brien"), 9, QStringLiteral("mysql lower") },
            { QStringLiteral("log_table"), 10, QStringLiteral("Firebird 2.5") },
            { QStringLiteral("mylog"), 25, QStringLiteral("Interbase 6") },
            { QVariant(), QVariant(), QStringLiteral("SQLite 3") },
            { QString(""), 0, QStringLiteral("") },
        };
        for (const auto &[nome, n, tipo] : rows) {
            // Each append, set and post leaves the new row stored and the dataset back in Browse.
            ds->append();
            ds->setValue(u"nome", nome);
            ds->setValue(u"n", n);
            ds->setValue(u"tipo", tipo);
            ds->post();
        }
        // Back on row 0, so every test starts at bof.
        ds->first();
        return ds;
    }

    static QStringList visibleNames(Dataset &ds)
    {
        QStringList names;
        // recordCount() and valueAt() cover only the rows the filter lets through, in their shown
        // order.
        for (int row = 0; row < ds.recordCount(); ++row) {
            const QVariant &v = ds.valueAt(row, 0);
            // NULL is written as <NULL> so it differs from an empty name.
            names.append(v.isValid() ? v.toString() : QStringLiteral("<NULL>"));
        }
        return names;
    }

    // id (the row's place as added) and v of the given type, one row per value.
    static std::unique_ptr<MemDataset> valueList(FieldType type, const QVariantList &values)
    {
        auto ds = std::make_unique<MemDataset>();
        ds->addField(QStringLiteral("id"), FieldType::Integer);
        // The length 40 matters only for the text types.
        ds->addField(QStringLiteral("v"), type, 40);
        ds->createDataset();
        for (int i = 0; i < values.size(); ++i) {
            ds->append();
            // id is the value's index in the list, so the expected orders below are lists of
            // positions.
            ds->setValue(0, i);
            ds->setValue(1, values.at(i));
            ds->post();
        }
        ds->first();
        return ds;
    }

    static QList<int> visibleIds(const Dataset &ds)
    {
        QList<int> ids;
        for (int row = 0; row < ds.recordCount(); ++row)
            ids.append(ds.valueAt(row, 0).toInt());
        return ids;
    }

private slots:
    void sortOrdersRowsByTheFieldsValues_data()
    {
        // The FieldType travels as an int and is cast back in the test.
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<bool>("descending");
        QTest::addColumn<QList<int>>("ids");
        // The invalid QVariant that stands for NULL in the rows below.
        const QVariant null;
        const auto row = [](const char *name, FieldType type, const QVariantList &values,
                             bool descending, const QList<int> &ids) {
            QTest::newRow(name) << int(type) << values << descending << ids;
        };
        // NULL first, equal values in the order they were: the sort is stable.
        row("integers, NULLs first", FieldType::Integer, { 10, null, -3, 2, null, 2 }, false,
            { 1, 4, 2, 3, 5, 0 });
        // Ascending above, 10, NULL, -3, 2, NULL, 2 at ids 0 to 5 sort to the NULLs 1 and 4, then
        // -3 (2), 2 (3), 2 (5), 10 (0). Descending reverses the values but not the ties: 10 (0), 2
        // (3), 2 (5), -3 (2), then the NULLs 1 and 4 in their order.
        row("integers descending, NULLs last", FieldType::Integer, { 10, null, -3, 2, null, 2 },
            true, { 0, 3, 5, 2, 1, 4 });
        // As texts, 10 and 100 would come before 9.
        row("numbers not texts", FieldType::LargeInt, { 9, 10, 100 }, false, { 0, 1, 2 });
        // The largest unsigned 64-bit value must sort last, above 5, and not as if it were -1.
        row("unsigned values above the signed range", FieldType::LargeInt,
            { QVariant(qulonglong(18446744073709551615ULL)), -1, 5 }, false, { 1, 2, 0 });
        row("floats", FieldType::Float, { 1.5, -0.25, 1e10, 0.0 }, false, { 1, 3, 0, 2 });
        // -10.01 (4), -2 (2), 0.000 (5), 9.75 (1), 10.50 (0), 100 (3).
        row("decimals by value", FieldType::Decimal,
            { "10.50", "9.75", "-2", "100", "-10.01", "0.000" }, false, { 4, 2, 5, 1, 0, 3 });
        // The first two differ only in their last digit, which a double cannot hold; id 1 before
        // id 0 shows an exact comparison, since equal doubles would keep 0 first. -0.0 sorts as
        // zero, below 0.001.
        row("decimals beyond a double's digits", FieldType::Decimal,
            { "12345678901234567890.12", "12345678901234567890.11", "-0.0", "0.001" }, false,
            { 2, 3, 1, 0 });
        // Times are lengths of time: -838:59:59 first, 100:00:00 last, and the half second puts
        // 12:00:00.5 after 12:00:00.
        row("times by their length", FieldType::Time,
            { "100:00:00", "-838:59:59", "09:30:00", "12:00:00.5", "12:00:00" }, false,
            { 1, 2, 4, 3, 0 });
        // A half second after 13:45:00 sorts after it.
        row("dates and times", FieldType::DateTime,
            { "2024-02-29 13:45:00", "2023-12-31 23:59:59", "2024-02-29 13:45:00.5" }, false,
            { 1, 0, 2 });
        // After the NULL come A, a, B, b: letters compared without case, then upper before lower
        // for the same letter.
        row("texts without regard to case, then upper before lower", FieldType::String,
            { "b", "A", "a", "B", null }, false, { 4, 1, 2, 3, 0 });
        row("texts descending", FieldType::String, { "b", "A", "c" }, true, { 2, 0, 1 });
        // false sorts before true.
        row("Booleans", FieldType::Boolean, { true, false, true }, false, { 1, 0, 2 });
        // The empty value first, then 0x01 0xff before 0x02: the first byte decides.
        row("binary values byte by byte", FieldType::Blob,
            { QByteArray("\x02", 1), QByteArray("\x01\xff", 2), QByteArray() }, false, { 2, 1, 0 });
    }

    void sortOrdersRowsByTheFieldsValues()
    {
        QFETCH(int, type);
        QFETCH(QVariantList, values);
        QFETCH(bool, descending);
        QFETCH(QList<int>, ids);
        auto ds = valueList(FieldType(type), values);
        const Qt::SortOrder order = descending ? Qt::DescendingOrder : Qt::AscendingOrder;
        // The field is named in another case; sortField() answers with the field's own name, v.
        ds->setSort(QStringLiteral("V"), order);
        QCOMPARE(visibleIds(*ds), ids);
        QCOMPARE(ds->sortField(), QStringLiteral("v"));
        QCOMPARE(ds->sortOrder(), order);
    }

    // One reset for the views, the current row kept on its record, the filter applied to
    // the sorted rows, and the sort gone with a reopen.
    void sortKeepsTheCurrentRecordAndWorksWithTheFilter()
    {
        auto ds = sample();
        ds->moveTo(2); // xabc
        QSignalSpy resets(ds.get(), &QAbstractItemModel::modelReset);
        QSignalSpy moves(ds.get(), &QAbstractItemModel::rowsMoved);
        // n descending gives 25, 10, 9, 3, 2, 1, 0 and the NULL n last. The rows are reordered by
        // one model reset and no row moves, and the current record stays on xabc, now at row 3.
        ds->setSort(QStringLiteral("n"), Qt::DescendingOrder);
        QCOMPARE(resets.size(), 1);
        QCOMPARE(moves.size(), 0);
        QCOMPARE(visibleNames(*ds),
            (QStringList { "mylog", "log_table", "O'Brien", "xabc", "Abd", "abc", "", "<NULL>" }));
        QCOMPARE(ds->value(u"nome"), QVariant(QStringLiteral("xabc")));

        ds->setFiltered(true);
        // The filter runs over the sorted rows: n below 10 keeps row 3's name down to the empty
        // one, and the NULL n fails the comparison.
        ds->setFilter(QStringLiteral("n < 10"));
        QCOMPARE(visibleNames(*ds), (QStringList { "O'Brien", "xabc", "Abd", "abc", "" }));
        // Ascending by name with the filter kept: the empty name first, abc before Abd since c
        // comes before d without regard to case.
        ds->setSort(QStringLiteral("nome"));
        QCOMPARE(visibleNames(*ds), (QStringList { "", "abc", "Abd", "O'Brien", "xabc" }));
        // An empty filter shows every row again, the NULL name first.
        ds->setFilter(QString());
        QCOMPARE(visibleNames(*ds),
            (QStringList { "<NULL>", "", "abc", "Abd", "log_table", "mylog", "O'Brien", "xabc" }));

        // A row being edited is posted first, and sorts with its new value.
        ds->first();
        // first() is now the NULL row; setSort() posts its new name zz, which then sorts last.
        ds->edit();
        ds->setValue(u"nome", QStringLiteral("zz"));
        ds->setSort(QStringLiteral("nome"));
        QVERIFY(!ds->isEditing());
        QCOMPARE(visibleNames(*ds).last(), QStringLiteral("zz"));

        // An unknown field name throws.
        QVERIFY_THROWS_EXCEPTION(DatasetError, ds->setSort(QStringLiteral("nada")));
        ds->close();
        // Closing and reopening drops the sort; sortColumn() is then -1.
        ds->open();
        QVERIFY(ds->sortField().isEmpty());
        QCOMPARE(ds->sortColumn(), -1);
    }

    void filterSelectsRows_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("expected");
        const auto list = [](std::initializer_list<const char *> names) {
            QStringList result;
            for (const char *n : names)
                result.append(QString::fromUtf8(n));
            return result;
        };
        // Each filter runs over sample(); the expected names are in stored order.
        QTest::newRow("equality") << "nome = 'abc'" << list({ "abc" });
        QTest::newRow("doubled quote inside the text")
            << "nome = 'O''Brien'" << list({ "O'Brien" });
        // ab* matches abc only: Abd differs in case and xabc does not start with ab.
        QTest::newRow("star suffix is a case-sensitive prefix")
            << "nome = 'ab*'" << list({ "abc" });
        QTest::newRow("star on both sides is contains")
            << "nome = '*log*'" << list({ "log_table", "mylog" });
        QTest::newRow("quote and star together") << "nome = 'O''B*'" << list({ "O'Brien" });
        // With like, both * and % act as wildcards and case is ignored.
        QTest::newRow("like is case-insensitive") << "nome like 'AB*'" << list({ "abc", "Abd" });
        QTest::newRow("like with percent") << "nome LIKE 'ab%'" << list({ "abc", "Abd" });
        QTest::newRow("like prefix on type labels")
            << "tipo like 'MySQL*'" << list({ "abc", "Abd", "O'Brien" });
        // n below 5 keeps abc, Abd, xabc and the empty name; abc and Abd are left out as their
        // labels begin with an m, matched without case.
        QTest::newRow("not like") << "not (tipo like 'm*') and n < 5" << list({ "xabc", "" });
        QTest::newRow("parenthesised or") << "(tipo like 'Firebird*') or (tipo like 'Interbase*')"
                                          << list({ "log_table", "mylog" });
        // Read as abc or (Abd and n = 99), only abc passes; were or tighter, no row would pass n =
        // 99.
        QTest::newRow("and binds tighter than or")
            << "nome = 'abc' or nome = 'Abd' and n = 99" << list({ "abc" });
        QTest::newRow("numbers compare as numbers")
            << "n >= 9" << list({ "O'Brien", "log_table", "mylog" });
        // The quoted 10 is compared as the number 10.
        QTest::newRow("numeric text literal on a number field")
            << "n = '10'" << list({ "log_table" });
        // Row 6 has a NULL n and fails even <>, while the empty name's 0 passes.
        QTest::newRow("not equal leaves NULL out")
            << "n <> 1" << list({ "Abd", "xabc", "O'Brien", "log_table", "mylog", "" });
        // Row 3's name is left out because its capital letter sorts before m when case counts;
        // log_table sorts below m.
        QTest::newRow("texts compare as texts")
            << "nome > 'm' and nome < 'z'" << list({ "xabc", "mylog" });
        QTest::newRow("empty text is not NULL") << "nome = ''" << list({ "" });
        QTest::newRow("field names without regard to case") << "NOME = 'abc'" << list({ "abc" });
        QTest::newRow("bracketed field name") << "[nome] = 'abc'" << list({ "abc" });
        QTest::newRow("backticked field name") << "`nome` = 'abc'" << list({ "abc" });
        // *ab* without case keeps abc, Abd, xabc and log_table; xabc and log_table pass n > 2, abc
        // passes as its label differs from the one compared, and Abd, with n 2 and that label, is
        // dropped.
        QTest::newRow("compound with not and parentheses, keywords in any case")
            << "NOME Like '*ab*' AND (n > 2 Or NOT tipo = 'MySQL 4.1')"
            << list({ "abc", "xabc", "log_table" });
        // A blank filter shows all eight in stored order, the NULL name before the empty one.
        QTest::newRow("blank filter shows all")
            << "  "
            << list({ "abc", "Abd", "xabc", "O'Brien", "log_table", "mylog", "<NULL>", "" });

        // Pasted or generated filters: long chains read without running out of stack.
        QStringList terms;
        // Terms n = 100 to n = 100099 that match no row, placed between n = 25, which keeps mylog,
        // and the abc name.
        for (int i = 0; i < 100000; ++i)
            terms.append(QStringLiteral("n = %1").arg(100 + i));
        QTest::newRow("100,000 or terms") << QStringLiteral("n = 25 or ")
                + terms.join(QLatin1String(" or ")) + QStringLiteral(" or nome = 'abc'")
                                          << list({ "abc", "mylog" });
        // n > 0 drops the NULL and the 0 rows; the final like keeps the four names containing ab.
        QTest::newRow("100,000 and terms")
            << QStringList(100000, QStringLiteral("n > 0")).join(QLatin1String(" and "))
                + QStringLiteral(" and nome like '*ab*'")
            << list({ "abc", "Abd", "xabc", "log_table" });
        // 50,000 and-pairs that no row meets, then one that row 3 meets.
        QTest::newRow("100,000 terms alternating and, or")
            << QStringList(50000, QStringLiteral("n = 9 and nome = 'x'"))
                    .join(QLatin1String(" or "))
                + QStringLiteral(" or n = 9 and nome = 'O''Brien'")
            << list({ "O'Brien" });
        // Inside, n = 1 keeps abc and the last term keeps mylog by its label, while n = 2 fails
        // together with not nome = 'Abd'; a double not changes nothing.
        const int deepest = FilterExpression::MaxNesting;
        QTest::newRow("parentheses and not nested to the limit") << QString(deepest - 5, u'(')
                + QStringLiteral("not not (n = 1 or n = 2 and ")
                + QStringLiteral("not nome = 'Abd' or not not tipo = 'Interbase 6')")
                + QString(deepest - 5, u')') << list({ "abc", "mylog" });
    }

    void filterSelectsRows()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, expected);
        auto ds = sample();
        ds->setFiltered(true);
        ds->setFilter(filter);
        QCOMPARE(visibleNames(*ds), expected);
        // After filtering the first visible row is current, or -1 when no row is visible.
        QCOMPARE(ds->recNo(), expected.isEmpty() ? -1 : 0);
        ds->setFiltered(false);
        // With filtering off all eight rows show again.
        QCOMPARE(ds->recordCount(), 8);
    }

    void badFilterTextThrowsAndKeepsThePreviousFilter_data()
    {
        QTest::addColumn<QString>("filter");
        // Each text must throw FilterError naming it, and the dataset must keep the filter n < 3.
        QTest::newRow("missing value") << "nome = ";
        QTest::newRow("unterminated text") << "nome = 'abc";
        QTest::newRow("unclosed parenthesis") << "(nome = 'abc'";
        QTest::newRow("missing operator") << "nome 'abc'";
        QTest::newRow("trailing word") << "nome = 'abc' xor n = 1";
        // Double quotes do not delimit a text.
        QTest::newRow("double quotes are not texts") << "nome = \"abc\"";
        QTest::newRow("unknown field") << "nada = 'abc'";
        QTest::newRow("not without like") << "nome not = 'abc'";
    }

    void badFilterTextThrowsAndKeepsThePreviousFilter()
    {
        QFETCH(QString, filter);
        auto ds = sample();
        ds->setFiltered(true);
        ds->setFilter(QStringLiteral("n < 3"));
        bool thrown = false;
        try {
            ds->setFilter(filter);
        } catch (const FilterError &e) {
            thrown = true;
            // The message holds the filter as typed, without the blanks around it.
            QVERIFY2(QString::fromUtf8(e.what()).contains(filter.trimmed()), e.what());
        }
        QVERIFY(thrown);
        QCOMPARE(ds->filter(), QStringLiteral("n < 3"));
        // n < 3 still applies: abc (1), Abd (2) and the empty name (0); the NULL n fails.
        QCOMPARE(visibleNames(*ds), (QStringList { "abc", "Abd", "" }));
    }

    void nestingPastTheLimitIsRefused_data()
    {
        QTest::addColumn<QString>("filter");
        const int over = FilterExpression::MaxNesting + 1;
        // A depth far past the limit must be refused with the nesting message.
        QTest::newRow("30,000 nested parentheses")
            << QString(30000, u'(') + QStringLiteral("n = 1") + QString(30000, u')');
        // With no closing parenthesis the nesting error is still the one raised.
        QTest::newRow("30,000 nested parentheses, never closed")
            << QString(30000, u'(') + QStringLiteral("n = 1");
        // A chain of nots counts toward the nesting as well.
        QTest::newRow("100,000 nots")
            << QStringList(100000, QStringLiteral("not")).join(u' ') + QStringLiteral(" n = 1");
        // One level past MaxNesting, counted in parentheses alone.
        QTest::newRow("one past the limit")
            << QString(over, u'(') + QStringLiteral("n = 1") + QString(over, u')');
        QTest::newRow("one past the limit, parentheses and not")
            << QStringLiteral("not (").repeated(over / 2) + QStringLiteral("not n = 1")
                + QString(over / 2, u')');
    }

    // The dataset keeps the filter it had, and the reason names the nesting.
    void nestingPastTheLimitIsRefused()
    {
        QFETCH(QString, filter);
        auto ds = sample();
        ds->setFiltered(true);
        ds->setFilter(QStringLiteral("n < 3"));
        try {
            ds->setFilter(filter);
            QFAIL("the filter was accepted");
        } catch (const FilterError &e) {
            const QString message = e.message();
            // The filter text can be part of the message, so only its last 200 characters are
            // printed on failure.
            QVERIFY2(message.contains(QStringLiteral("nested deeper than %1 levels")
                                          .arg(FilterExpression::MaxNesting)),
                qPrintable(message.right(200)));
        }
        QCOMPARE(ds->filter(), QStringLiteral("n < 3"));
        QCOMPARE(visibleNames(*ds), (QStringList { "abc", "Abd", "" }));
    }

    void filterSetWhileClosedAppliesOnOpen()
    {
        MemDataset ds;
        ds.addField(QStringLiteral("nome"), FieldType::String);
        ds.setFiltered(true);
        // Set before createDataset(), the filter applies to the rows appended afterwards: b* keeps
        // bb and b and leaves out a.
        ds.setFilter(QStringLiteral("nome = 'b*'"));
        ds.createDataset();
        for (const char *name : { "a", "bb", "b" }) {
            ds.append();
            ds.setValue(0, QString::fromLatin1(name));
            ds.post();
        }
        QCOMPARE(visibleNames(ds), (QStringList { "bb", "b" }));
    }

    void locateFindsRows_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("caseInsensitive");
        QTest::addColumn<bool>("partial");
        QTest::addColumn<int>("row");
        // Each locate starts with xabc current at row 2, and a miss leaves it there.
        QTest::newRow("exact") << "nome" << QVariant("Abd") << false << false << 1;
        QTest::newRow("case differs, case-sensitive")
            << "nome" << QVariant("ABD") << false << false << -1;
        // The field name is matched without case whatever the flag says.
        QTest::newRow("case differs, case-insensitive")
            << "NOME" << QVariant("ABD") << true << false << 1;
        // The first match is log_table at row 4, before mylog at 5.
        QTest::newRow("partial") << "nome" << QVariant("log") << false << true << 4;
        // Row 0 is found though xabc at the current row 2 also matches: the search starts at the
        // first row.
        QTest::newRow("partial case-insensitive") << "nome" << QVariant("AB") << true << true << 0;
        QTest::newRow("whole value required") << "nome" << QVariant("log") << false << false << -1;
        QTest::newRow("number by value") << "n" << QVariant(25) << false << false << 5;
        // The text 10 finds the number 10 in row 4.
        QTest::newRow("number given as text") << "n" << QVariant("10") << false << false << 4;
        // NULL finds only the NULL name of row 6, the empty text only row 7.
        QTest::newRow("NULL finds NULL") << "nome" << QVariant() << false << false << 6;
        QTest::newRow("empty text is not NULL") << "nome" << QVariant("") << false << false << 7;
    }

    void locateFindsRows()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(bool, caseInsensitive);
        QFETCH(bool, partial);
        QFETCH(int, row);
        auto ds = sample();
        ds->moveTo(2);
        QCOMPARE(ds->locate(field, value, caseInsensitive, partial), row >= 0);
        QCOMPARE(ds->recNo(), row >= 0 ? row : 2);
    }

    void locateSearchesOnlyVisibleRows()
    {
        auto ds = sample();
        ds->setFiltered(true);
        ds->setFilter(QStringLiteral("tipo like 'MySQL*'"));
        // xabc is hidden by the filter; of the three visible rows the quoted name, found without
        // case, is visible row 2.
        QVERIFY(!ds->locate(u"nome", QStringLiteral("xabc")));
        QVERIFY(ds->locate(u"nome", QStringLiteral("o'brien"), true));
        QCOMPARE(ds->recNo(), 2);
    }

    void navigationSetsBofAndEof()
    {
        auto ds = sample();
        // sample() ends on row 0, so bof is set and eof is not.
        QVERIFY(ds->bof());
        QVERIFY(!ds->eof());
        // prior() at the first row stays where it is.
        ds->prior();
        QCOMPARE(ds->recNo(), 0);
        QVERIFY(ds->bof());
        int visited = 0;
        // next() from the last row sets eof without moving, so the loop counts eight rows and
        // stops with recNo 7.
        for (ds->first(); !ds->eof(); ds->next())
            ++visited;
        QCOMPARE(visited, 8);
        QCOMPARE(ds->recNo(), 7);
        // A position past the end is clamped to the last row, and moveTo() does not set eof.
        ds->moveTo(100);
        QCOMPARE(ds->recNo(), 7);
        QVERIFY(!ds->eof());

        MemDataset empty;
        empty.addField(QStringLiteral("a"), FieldType::String);
        empty.createDataset();
        // An empty dataset is at both ends with no current row; reading a field gives NULL and an
        // empty text.
        QVERIFY(empty.bof() && empty.eof());
        QCOMPARE(empty.recNo(), -1);
        QVERIFY(!empty.value(0).isValid());
        QVERIFY(empty.asString(0).isEmpty());
    }

    void editPostAndCancel()
    {
        auto ds = sample();
        QCOMPARE(ds->state(), Dataset::State::Browse);
        // Browse refuses changes until edit() or an insert starts.
        QVERIFY_THROWS_EXCEPTION(DatasetError, ds->setValue(u"nome", QStringLiteral("x")));

        ds->moveTo(1);
        ds->edit();
        QCOMPARE(ds->state(), Dataset::State::Edit);
        ds->setValue(u"nome", QStringLiteral("changed"));
        // The grid already shows the buffer.
        QCOMPARE(ds->data(ds->index(1, 0)).toString(), QStringLiteral("changed"));
        // cancel() drops the buffer, and the stored name comes back.
        ds->cancel();
        QCOMPARE(ds->state(), Dataset::State::Browse);
        QCOMPARE(ds->asString(u"nome"), QStringLiteral("Abd"));

        ds->edit();
        ds->setValue(u"n", QStringLiteral("42")); // converted to the field's type
        ds->post();
        QCOMPARE(ds->value(u"n"), QVariant(qlonglong(42)));
        // The comma expression starts the edit and then fails on a text that is no integer;
        // cancel() ends the edit it started.
        QVERIFY_THROWS_EXCEPTION(
            DatasetError, (ds->edit(), ds->setValue(u"n", QStringLiteral("4x2"))));
        ds->cancel();

        // Setting NULL is distinct from setting an empty text.
        ds->edit();
        // After posting NULL, isNull() is true; after posting the empty text below, it is false.
        ds->setValue(u"nome", QVariant());
        ds->post();
        QVERIFY(ds->isNull(u"nome"));
        ds->edit();
        ds->setValue(u"nome", QString(""));
        ds->post();
        QVERIFY(!ds->isNull(u"nome"));
    }

    void movingPostsAnEditAndDropsAnUntouchedInsert()
    {
        auto ds = sample();
        ds->moveTo(2);
        ds->edit();
        ds->setValue(u"nome", QStringLiteral("posted by moving"));
        // next() posts the open edit before moving, so the new name is stored in row 2.
        ds->next();
        QCOMPARE(ds->state(), Dataset::State::Browse);
        QCOMPARE(ds->valueAt(2, 0).toString(), QStringLiteral("posted by moving"));

        // append() shows a ninth row at once; moving away with nothing set drops it, and the count
        // returns to 8.
        ds->append();
        QCOMPARE(ds->recordCount(), 9);
        ds->first();
        QCOMPARE(ds->recordCount(), 8);
        QCOMPARE(ds->state(), Dataset::State::Browse);
    }

    void appendInsertAndRemove()
    {
        auto ds = sample();
        ds->moveTo(2);
        // insert() puts the new row at the current position, so xabc moves from row 2 to row 3.
        ds->insert();
        QCOMPARE(ds->state(), Dataset::State::Insert);
        QCOMPARE(ds->recNo(), 2);
        ds->setValue(u"nome", QStringLiteral("inserted"));
        ds->post();
        QCOMPARE(ds->valueAt(2, 0).toString(), QStringLiteral("inserted"));
        QCOMPARE(ds->valueAt(3, 0).toString(), QStringLiteral("xabc"));

        // append() adds at the end: with nine rows the new one is row 9.
        ds->append();
        ds->setValue(u"nome", QStringLiteral("appended"));
        ds->post();
        QCOMPARE(ds->recNo(), 9);
        QCOMPARE(ds->valueAt(9, 0).toString(), QStringLiteral("appended"));

        // A cancelled insert takes the new row away and returns to row 9.
        ds->insert();
        ds->cancel();
        QCOMPARE(ds->recordCount(), 10);
        QCOMPARE(ds->recNo(), 9);

        ds->moveTo(3);
        // Removing row 3 (xabc) keeps the position 3, which now holds row 3's former successor.
        ds->remove();
        QCOMPARE(ds->recordCount(), 9);
        QCOMPARE(ds->recNo(), 3);
        QCOMPARE(ds->asString(u"nome"), QStringLiteral("O'Brien"));
        ds->last();
        // Removing the last row, 8, moves to the new last row, 7.
        ds->remove();
        QCOMPARE(ds->recNo(), 7);

        MemDataset empty;
        empty.addField(QStringLiteral("a"), FieldType::String);
        empty.createDataset();
        // An empty dataset has nothing to remove.
        QVERIFY_THROWS_EXCEPTION(DatasetError, empty.remove());
        empty.edit(); // on an empty dataset editing starts a new row
        QCOMPARE(empty.state(), Dataset::State::Insert);
    }

    void requiredAndReadOnlyFieldsRefuse()
    {
        MemDataset ds;
        // The true makes id a field post() will not leave empty; the failed post keeps the Insert
        // open so id can still be set.
        ds.addField(QStringLiteral("id"), FieldType::Integer, 0, true);
        ds.addField(QStringLiteral("nome"), FieldType::String);
        ds.createDataset();
        ds.append();
        ds.setValue(u"nome", QStringLiteral("x"));
        QVERIFY_THROWS_EXCEPTION(DatasetError, ds.post());
        QCOMPARE(ds.state(), Dataset::State::Insert);
        ds.setValue(u"id", 1);
        ds.post();
        // A read-only field refuses setValue() even in Edit; a read-only dataset refuses edit(),
        // and views see its cells as not editable.
        ds.setFieldReadOnly(u"nome", true);
        ds.edit();
        QVERIFY_THROWS_EXCEPTION(DatasetError, ds.setValue(u"nome", QStringLiteral("y")));
        ds.cancel();
        ds.setReadOnly(true);
        QVERIFY_THROWS_EXCEPTION(DatasetError, ds.edit());
        QVERIFY(!(ds.flags(ds.index(0, 0)) & Qt::ItemIsEditable));
    }

    void emptyTextIsNullWhereTheFieldTakesNull_data()
    {
        QTest::addColumn<FieldType>("type");
        QTest::addColumn<bool>("nullable");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored"); // "NULL", "refused" or the stored text

        // Blank input for a nullable field of a number, date or time type becomes NULL.
        QTest::newRow("integer") << FieldType::Integer << true << ""
                                 << "NULL";
        QTest::newRow("blank integer") << FieldType::LargeInt << true << "  "
                                       << "NULL";
        QTest::newRow("float") << FieldType::Float << true << ""
                               << "NULL";
        QTest::newRow("decimal") << FieldType::Decimal << true << ""
                                 << "NULL";
        QTest::newRow("date") << FieldType::Date << true << ""
                              << "NULL";
        QTest::newRow("time") << FieldType::Time << true << ""
                              << "NULL";
        QTest::newRow("datetime") << FieldType::DateTime << true << ""
                                  << "NULL";
        // A text field keeps the empty text as given.
        QTest::newRow("text stays empty") << FieldType::String << true << ""
                                          << "";
        // Where the field does not take NULL the blank integer is refused.
        QTest::newRow("integer without NULL") << FieldType::Integer << false << ""
                                              << "refused";
        // The blanks around a number are dropped.
        QTest::newRow("a number is a number") << FieldType::Integer << true << " 7 "
                                              << "7";
    }

    void emptyTextIsNullWhereTheFieldTakesNull()
    {
        QFETCH(FieldType, type);
        QFETCH(bool, nullable);
        QFETCH(QString, typed);
        QFETCH(QString, stored);

        Field field(QStringLiteral("f"), type);
        field.nullable = nullable;
        // The refused case must throw from coerceValue() itself.
        if (stored == u"refused") {
            QVERIFY_THROWS_EXCEPTION(DatasetError, coerceValue(field, typed));
            return;
        }
        const QVariant value = coerceValue(field, typed);
        // The coerced value is shown through valueText(), or as NULL when invalid.
        QCOMPARE(value.isValid() ? valueText(value) : QStringLiteral("NULL"), stored);
    }

    // Typed numbers are read with the program's decimal separator; anything else is refused
    // here rather than left for the server to refuse or to cut silently.
    void numbersReadTheProgramsDecimalSeparator_data()
    {
        QTest::addColumn<FieldType>("type");
        QTest::addColumn<QChar>("separator");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored"); // "refused" or the stored text

        const QChar point = u'.';
        const QChar comma = u',';
        // The blanks go but the trailing zero stays: -3.50.
        QTest::newRow("decimal, point") << FieldType::Decimal << point << " -3.50 "
                                        << "-3.50";
        QTest::newRow("decimal, comma where the point is the separator")
            << FieldType::Decimal << point << "3,50"
            << "refused";
        // With the comma as separator, 3,50 is stored as 3.50; a point is still accepted, as the
        // next row shows.
        QTest::newRow("decimal, comma separator") << FieldType::Decimal << comma << "3,50"
                                                  << "3.50";
        QTest::newRow("decimal, point where the comma is the separator")
            << FieldType::Decimal << comma << "3.50"
            << "3.50";
        // A grouping point before the separator makes the text refused.
        QTest::newRow("decimal, grouped") << FieldType::Decimal << comma << "1.234,5"
                                          << "refused";
        // The exponent is kept as typed.
        QTest::newRow("decimal, exponent") << FieldType::Decimal << point << "1.5e3"
                                           << "1.5e3";
        QTest::newRow("decimal, letters") << FieldType::Decimal << point << "3.5x"
                                          << "refused";
        QTest::newRow("decimal, two points") << FieldType::Decimal << point << "1.2.3"
                                             << "refused";
        // A sign and a point without a digit are no number.
        QTest::newRow("decimal, no digits") << FieldType::Decimal << point << "-."
                                            << "refused";
        QTest::newRow("float, comma separator") << FieldType::Float << comma << "2,25"
                                                << "2.25";
        QTest::newRow("float, comma where the point is the separator")
            << FieldType::Float << point << "2,25"
            << "refused";
    }

    void numbersReadTheProgramsDecimalSeparator()
    {
        QFETCH(FieldType, type);
        QFETCH(QChar, separator);
        QFETCH(QString, typed);
        QFETCH(QString, stored);

        const QChar before = formatSettings().decimalSeparator();
        // The separator is a program-wide setting; the guard restores it however the test leaves,
        // including the early return and a failed check.
        const auto restore
            = qScopeGuard([before] { formatSettings().setDecimalSeparator(before); });
        formatSettings().setDecimalSeparator(separator);
        Field field(QStringLiteral("f"), type);
        if (stored == u"refused") {
            QVERIFY_THROWS_EXCEPTION(DatasetError, coerceValue(field, typed));
            return;
        }
        QCOMPARE(valueText(coerceValue(field, typed)), stored);
    }

    void nullabilityComesFromTheColumn()
    {
        ColumnInfo column;
        column.name = QStringLiteral("amount");
        column.type = FieldType::Integer;
        column.nullable = false;
        // fieldOfColumn() takes the nullability from the column description.
        QVERIFY(!fieldOfColumn(column).nullable);
        column.nullable = true;
        QVERIFY(fieldOfColumn(column).nullable);
        QVERIFY(!Field(QStringLiteral("id"), FieldType::Integer, 0, true).nullable);
    }

    void postOutsideTheFilterLeavesTheView()
    {
        auto ds = sample();
        ds->setFiltered(true);
        ds->setFilter(QStringLiteral("tipo like 'MySQL*'"));
        // The filter keeps abc, Abd and row 3.
        QCOMPARE(ds->recordCount(), 3);
        ds->moveTo(1);
        ds->edit();
        ds->setValue(u"tipo", QStringLiteral("PostgreSQL 9.x"));
        // Abd's new label no longer matches, so the row leaves the filtered rows as soon as it is
        // posted.
        ds->post();
        QCOMPARE(visibleNames(*ds), (QStringList { "abc", "O'Brien" }));
        ds->setFiltered(false);
        QCOMPARE(ds->recordCount(), 8);
        QVERIFY(ds->locate(u"nome", QStringLiteral("Abd")));
        QCOMPARE(ds->asString(u"tipo"), QStringLiteral("PostgreSQL 9.x"));

        // A row deleted while filtered is gone from the unfiltered rows too.
        ds->setFiltered(true);
        ds->first();
        // first() is abc; removing it while filtered removes it from the stored rows.
        ds->remove();
        ds->setFiltered(false);
        QCOMPARE(ds->recordCount(), 7);
        QVERIFY(!ds->locate(u"nome", QStringLiteral("abc")));
    }

    void eventsFireInOrder()
    {
        MemDataset ds;
        ds.addField(QStringLiteral("a"), FieldType::Integer);
        QStringList log;
        // note() makes a handler that logs the event's name; state changes log state() as an int.
        const auto note = [&log](const char *name) {
            return [&log, name](Dataset &) { log.append(QString::fromLatin1(name)); };
        };
        ds.beforeOpen = note("beforeOpen");
        ds.afterOpen = note("afterOpen");
        ds.afterScroll = note("afterScroll");
        ds.onStateChange
            = [&log](Dataset &d) { log.append(QStringLiteral("state:%1").arg(int(d.state()))); };
        ds.beforePost = note("beforePost");
        ds.afterPost = note("afterPost");
        ds.afterCancel = note("afterCancel");
        ds.beforeDelete = note("beforeDelete");
        ds.afterDelete = note("afterDelete");
        ds.beforeClose = note("beforeClose");
        ds.afterClose = note("afterClose");

        ds.open();
        // Opening logs beforeOpen, the state change, afterOpen and then afterScroll.
        QCOMPARE(log, (QStringList { "beforeOpen", "state:1", "afterOpen", "afterScroll" }));
        log.clear();
        ds.append();
        ds.setValue(0, 1);
        ds.post();
        ds.append();
        ds.setValue(0, 2);
        ds.post();
        // Each append changes state and scrolls to the new row; each post runs beforePost, goes
        // back to Browse and runs afterPost, with no scroll.
        QCOMPARE(log,
            (QStringList { "state:3", "afterScroll", "beforePost", "state:1", "afterPost",
                "state:3", "afterScroll", "beforePost", "state:1", "afterPost" }));
        log.clear();
        ds.first();
        ds.next();
        ds.next(); // at the end: no move, no event
        // first() and one next() move; the second next() is already at the last row.
        QCOMPARE(log, (QStringList { "afterScroll", "afterScroll" }));
        log.clear();
        ds.edit();
        ds.cancel();
        ds.remove();
        // cancel() logs its state change before afterCancel; remove() logs no state change and
        // scrolls after afterDelete. It removes the second row, leaving the one that holds 1.
        QCOMPARE(log,
            (QStringList { "state:2", "state:1", "afterCancel", "beforeDelete", "afterDelete",
                "afterScroll" }));
        log.clear();

        // A "before" event refuses by throwing; the edit stays.
        ds.beforePost = [](Dataset &) { throw DatasetError(QStringLiteral("refused")); };
        ds.edit();
        ds.setValue(0, 5);
        // The throwing beforePost stops the post: the state stays Edit and cancel() brings back
        // the stored 1.
        QVERIFY_THROWS_EXCEPTION(DatasetError, ds.post());
        QCOMPARE(ds.state(), Dataset::State::Edit);
        ds.cancel();
        QCOMPARE(ds.value(0), QVariant(qlonglong(1)));
        log.clear();

        {
            // DetachedEvent clears the handler for its scope and puts it back at the end, so
            // last() logs nothing.
            DetachedEvent detached(ds.afterScroll);
            ds.last();
            QVERIFY(!ds.afterScroll);
        }
        QVERIFY(ds.afterScroll);
        QVERIFY(log.isEmpty());
        ds.close();
        // Closing logs beforeClose, the change to the closed state, then afterClose.
        QCOMPARE(log, (QStringList { "beforeClose", "state:0", "afterClose" }));
    }

    void suspendedReloadSendsOneReset()
    {
        MemDataset ds;
        ds.addField(QStringLiteral("id"), FieldType::Integer);
        ds.addField(QStringLiteral("nome"), FieldType::String);
        ds.createDataset();
        ds.append();
        ds.setValue(0, 0);
        ds.post();
        int scrolls = 0;
        ds.afterScroll = [&scrolls](Dataset &) { ++scrolls; };

        QSignalSpy resets(&ds, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(&ds, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&ds, &QAbstractItemModel::rowsRemoved);
        QSignalSpy changed(&ds, &QAbstractItemModel::dataChanged);
        QSignalSpy rowChanged(&ds, &Dataset::currentRowChanged);

        // Disabling counts up: the views are woken only once every disable has been matched by an
        // enable.
        ds.disableControls();
        ds.disableControls(); // nested, as a copy inside a refresh does
        QVERIFY(ds.controlsDisabled());
        // createDataset() again empties the dataset; the earlier row is gone, which is why the
        // count ends at 10000 and not 10001.
        ds.createDataset();
        ds.reserve(10000);
        for (int i = 0; i < 10000; ++i) {
            ds.append();
            ds.setValue(0, i);
            ds.setValue(1, QStringLiteral("row %1").arg(i));
            ds.post();
        }
        // The move is made while views are detached; they learn of it only through the one
        // currentRowChanged below.
        ds.moveTo(5000);
        ds.enableControls();
        // One enable for two disables changes nothing the views see.
        QVERIFY(ds.controlsDisabled());
        QCOMPARE(resets.count(), 0);
        QCOMPARE(rowChanged.count(), 0);
        ds.enableControls();
        QVERIFY(!ds.controlsDisabled());

        // The second enable sends a single model reset for the whole reload, with no per-row
        // signals, and one currentRowChanged carrying row 5000.
        QCOMPARE(resets.count(), 1);
        QCOMPARE(inserted.count(), 0);
        QCOMPARE(removed.count(), 0);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(rowChanged.count(), 1);
        QCOMPARE(rowChanged.first().first().toInt(), 5000);
        QCOMPARE(ds.rowCount(), 10000);
        // Dataset events are not views: they kept firing during the suspension.
        QVERIFY(scrolls >= 10000);

        ds.enableControls(); // unbalanced: ignored
        QCOMPARE(resets.count(), 1);

        // With views attached again, edits are signalled row by row.
        ds.edit();
        ds.setValue(1, QStringLiteral("x"));
        ds.post();
        // Once the views are attached again, a posted edit reports dataChanged and an append
        // reports rowsInserted.
        QVERIFY(changed.count() >= 1);
        ds.append();
        QCOMPARE(inserted.count(), 1);
    }

    void modelRolesTellNullFromEmpty()
    {
        auto ds = sample();
        const QModelIndex nullName = ds->index(6, 0);
        const QModelIndex emptyName = ds->index(7, 0);
        // The NULL name has no display value and IsNullRole true; the empty name shows an empty
        // text with IsNullRole false.
        QVERIFY(!ds->data(nullName).isValid());
        QVERIFY(ds->data(nullName, Dataset::IsNullRole).toBool());
        QVERIFY(ds->data(emptyName).isValid());
        QCOMPARE(ds->data(emptyName).toString(), QString());
        QVERIFY(!ds->data(emptyName, Dataset::IsNullRole).toBool());
        QCOMPARE(
            ds->data(ds->index(0, 1), Dataset::FieldTypeRole).toInt(), int(FieldType::Integer));
        // Number columns align right, text columns left.
        QCOMPARE(ds->data(ds->index(0, 1), Qt::TextAlignmentRole).value<Qt::Alignment>()
                & Qt::AlignHorizontal_Mask,
            Qt::AlignRight);
        QCOMPARE(ds->data(ds->index(0, 0), Qt::TextAlignmentRole).value<Qt::Alignment>()
                & Qt::AlignHorizontal_Mask,
            Qt::AlignLeft);
        // A row past the end gives no data.
        QVERIFY(!ds->data(ds->index(99, 0)).isValid());

        QSignalSpy header(ds.get(), &QAbstractItemModel::headerDataChanged);
        QSignalSpy fields(ds.get(), &Dataset::fieldsChanged);
        // The new label raises headerDataChanged once, and each of the two calls raises
        // fieldsChanged.
        ds->setDisplayLabel(u"nome", QStringLiteral("Name"));
        ds->setFieldVisible(u"tipo", false);
        QCOMPARE(ds->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
        QCOMPARE(header.count(), 1);
        QCOMPARE(fields.count(), 2);
        // fieldByName() ignores case; an unknown name throws.
        QVERIFY(!ds->fieldByName(u"TIPO").visible);
        QVERIFY_THROWS_EXCEPTION(DatasetError, ds->setFieldVisible(u"nada", false));

        // A grid edit moves to the row and edits it there.
        QVERIFY(ds->setData(ds->index(3, 1), QStringLiteral("77")));
        // setData() on row 3 moved there and left the row in Edit with 77 converted to an integer;
        // post() stores it.
        QCOMPARE(ds->recNo(), 3);
        QCOMPARE(ds->state(), Dataset::State::Edit);
        ds->post();
        QCOMPARE(ds->valueAt(3, 1), QVariant(qlonglong(77)));
    }

    // The compact rows give every value back as it was put in: its type, NULL apart from
    // empty and null texts, binary values with NUL bytes, exact decimal and time texts.
    void compactRowsKeepEveryValueExactly_data()
    {
        // Each value goes through a RowStore and a dataset and must come back with the same type,
        // null-ness and value.
        QTest::addColumn<QVariant>("value");
        QTest::newRow("NULL") << QVariant();
        QTest::newRow("false") << QVariant(false);
        QTest::newRow("true") << QVariant(true);
        QTest::newRow("small integer") << QVariant(qlonglong(-7));
        QTest::newRow("16-bit integer") << QVariant(qlonglong(-30000));
        QTest::newRow("32-bit integer") << QVariant(qlonglong(2147483647));
        QTest::newRow("64-bit integer") << QVariant(qlonglong(-9223372036854775807LL - 1));
        // The largest unsigned 64-bit value, which a signed one cannot hold.
        QTest::newRow("unsigned above the signed range")
            << QVariant(qulonglong(18446744073709551615ULL));
        QTest::newRow("int") << QVariant(int(-5));
        QTest::newRow("double") << QVariant(0.1 + 0.2);
        QTest::newRow("decimal text") << QVariant(QStringLiteral("-0012.3400"));
        QTest::newRow("time text") << QVariant(QStringLiteral("-838:59:59.000001"));
        QTest::newRow("text") << QVariant(QString::fromUtf8("São Paulo 日本 😀"));
        QTest::newRow("empty text") << QVariant(QStringLiteral(""));
        QTest::newRow("null text") << QVariant(QString());
        // A lone high surrogate is no valid UTF-16, and it must still come back unit for unit.
        QTest::newRow("lone surrogate") << QVariant(QString(QChar(0xd800)) + u'x');
        QTest::newRow("binary with NUL bytes") << QVariant(QByteArray("\0a\0\xff", 4));
        QTest::newRow("empty binary") << QVariant(QByteArray(""));
        QTest::newRow("null binary") << QVariant(QByteArray());
        QTest::newRow("date") << QVariant(QDate(2024, 2, 29));
        // Long values go past 65535: 70000 units here, 70000 bytes in the binary row.
        QTest::newRow("text over 64 KiB") << QVariant(QString(70000, u'é'));
        QTest::newRow("text of four-byte characters over 64 KiB")
            << QVariant(QString::fromUtf8("😀").repeated(20000));
        QTest::newRow("binary over 64 KiB") << QVariant(QByteArray(70000, '\x81'));
    }

    void compactRowsKeepEveryValueExactly()
    {
        QFETCH(QVariant, value);
        RowStore store;
        // The value between others, so that its neighbours' offsets are checked too.
        const Row row { QStringLiteral("before"), value, QVariant(), qlonglong(1) };
        // Row 0 has four values with the tested one at column 1; row 1 is appended empty and then
        // replaced by a row of the value alone.
        store.append(row);
        store.append(Row {});
        store.replace(1, Row { value });
        // The value is read both from a whole row and as a single value.
        for (const Row &read : { store.row(0), Row { QVariant(), store.value(1, 0) } }) {
            const QVariant &got = read.at(1);
            QCOMPARE(got.typeId(), value.typeId());
            QCOMPARE(got.isNull(), value.isNull());
            QCOMPARE(got, value);
        }
        QCOMPARE(store.row(0), row);
        // isNull() is true for an invalid value and for NULL in column 2.
        QCOMPARE(store.isNull(0, 1), !value.isValid());
        QVERIFY(store.isNull(0, 2));
        QVERIFY(store.isNull(0, 9)); // past the row's values
        // A row's column count is that of the values stored for it, here 1.
        QCOMPARE(store.columnCount(1), 1);

        // Whether the store holds a value is told without reading it: true for the value
        // itself only, not for an equal one of another type or a null for an empty one.
        const QVariant probes[] = { value, QVariant(), QVariant(QString()),
            QVariant(QStringLiteral("")), QVariant(QByteArray()), QVariant(QByteArray("")),
            QVariant(qlonglong(-7)), QVariant(int(-5)), QVariant(valueText(value)),
            QVariant(valueText(value).toUtf8()), QVariant(valueText(value) + u'x') };
        // A null text or binary value is not an empty one, though QVariant compares them equal.
        const auto nullInside = [](const QVariant &v) {
            // Text and binary null-ness is read from the inner value; for any other type it is
            // QVariant validity.
            if (v.typeId() == QMetaType::QString)
                return v.toString().isNull();
            if (v.typeId() == QMetaType::QByteArray)
                return v.toByteArray().isNull();
            return !v.isValid();
        };
        // Only a probe of the same type, the same null-ness and an equal value counts as held: an
        // int -5 is not the qlonglong -5, and a null text is not an empty one.
        for (const QVariant &probe : probes) {
            const bool same = probe.typeId() == value.typeId()
                && nullInside(probe) == nullInside(value) && probe == value;
            QCOMPARE(store.holds(0, 1, probe), same);
        }
        // A prefix of a long text or binary value, whole for anything else.
        for (const qsizetype units : { qsizetype(3), qsizetype(40000) }) {
            // Text and binary values are cut to the first units: 3 cuts each longer one, while
            // 40000 cuts the 70000-long ones and leaves the text of 20000 four-byte characters,
            // 40000 UTF-16 units, whole.
            const QVariant prefix = store.valuePrefix(0, 1, units);
            QCOMPARE(prefix.typeId(), value.typeId());
            if (value.typeId() == QMetaType::QString)
                QCOMPARE(prefix.toString(), value.toString().left(units));
            else if (value.typeId() == QMetaType::QByteArray)
                QCOMPARE(prefix.toByteArray(), value.toByteArray().left(units));
            else
                QCOMPARE(prefix, value);
        }
        // Other columns replaced, this one stays as kept, also past a row's end and when a
        // large row's memory goes with its old block.
        store.replaceColumns(0, { 0, 5 }, Row { QStringLiteral("after"), qlonglong(5) });
        // Row 0 had four values: columns 0 and 5 take after and 5, column 4 is filled with NULL,
        // and columns 1 to 3 stay. Row 1 had one value and grows to two.
        store.replaceColumns(1, { 1 }, Row { QStringLiteral("second") });
        QCOMPARE(store.row(0),
            (Row { QStringLiteral("after"), value, QVariant(), qlonglong(1), QVariant(),
                qlonglong(5) }));
        QCOMPARE(store.value(0, 1).typeId(), value.typeId());
        QCOMPARE(store.value(0, 1).isNull(), value.isNull());
        QCOMPARE(store.row(1), (Row { value, QStringLiteral("second") }));

        // Through a dataset: its rows, an edit's buffer and what a copy keeps.
        MemDataset ds;
        // With Unknown fields the value must come back as put in, with its own type.
        ds.addField(QStringLiteral("any"), FieldType::Unknown);
        ds.addField(QStringLiteral("other"), FieldType::Unknown);
        ds.createDataset();
        for (int i = 0; i < 3; ++i) {
            ds.append();
            ds.setValue(0, i == 1 ? value : QVariant(qlonglong(i)));
            ds.post();
        }
        QCOMPARE(ds.valueAt(1, 0), value);
        QCOMPARE(ds.data(ds.index(1, 0), Dataset::IsNullRole).toBool(), !value.isValid());
        // A grid cell gets a prefix of a long value, an editor the whole.
        const QVariant shown = ds.data(ds.index(1, 0), Qt::DisplayRole);
        // DisplayRole gives at most displayPrefixUnits of a text or binary value, while EditRole
        // gives it whole.
        QCOMPARE(shown.typeId(), value.typeId());
        if (value.typeId() == QMetaType::QString)
            QCOMPARE(shown.toString(), value.toString().left(Dataset::displayPrefixUnits));
        else if (value.typeId() == QMetaType::QByteArray)
            QCOMPARE(shown.toByteArray(), value.toByteArray().left(Dataset::displayPrefixUnits));
        else
            QCOMPARE(shown, value);
        QCOMPARE(ds.data(ds.index(1, 0), Qt::EditRole), value);
        // Another field of the row edited and posted: this one comes back as it was.
        ds.moveTo(1);
        // Posting a change to column 1 must leave column 0 exactly as it was.
        ds.edit();
        ds.setValue(1, QStringLiteral("set"));
        ds.post();
        QCOMPARE(ds.valueAt(1, 0).typeId(), value.typeId());
        QCOMPARE(ds.valueAt(1, 0).isNull(), value.isNull());
        QCOMPARE(ds.valueAt(1, 0), value);
        QCOMPARE(ds.valueAt(1, 1), QVariant(QStringLiteral("set")));
        MemDataset copy;
        // copyFrom() takes the rows with their types, the other rows' integers included.
        copy.copyFrom(ds);
        QCOMPARE(copy.valueAt(1, 0).typeId(), value.typeId());
        QCOMPARE(copy.valueAt(1, 0), value);
        QCOMPARE(copy.valueAt(2, 0), QVariant(qlonglong(2)));
    }

    // Taking the rows of a list read into one dataset gives the other the rows as a copy
    // would, the source closed: all its rows in their stored order go over without a copy,
    // rows in another order, filtered or in edit are copied as shown.
    void takeFromGivesTheRowsAsTheSourceShowsThem_data()
    {
        QTest::addColumn<QString>("shape"); // "", "sorted", "filtered" or "edit"
        QTest::addColumn<QStringList>("names");
        // The NULL and the empty name both read as an empty text here.
        const QStringList stored { "abc", "Abd", "xabc", "O'Brien", "log_table", "mylog", "", "" };
        QTest::newRow("as stored") << QString() << stored;
        // n descending as in the sort test, the NULL n last.
        QTest::newRow("sorted") << QStringLiteral("sorted")
                                << QStringList { "mylog", "log_table", "O'Brien", "xabc", "Abd",
                                       "abc", "", "" };
        // n > 9 keeps log_table (10) and mylog (25).
        QTest::newRow("filtered") << QStringLiteral("filtered")
                                  << QStringList { "log_table", "mylog" };
        QStringList edited = stored;
        // The unposted name of row 1 goes over as shown.
        edited[1] = QStringLiteral("unposted");
        QTest::newRow("a row in edit") << QStringLiteral("edit") << edited;
    }

    void takeFromGivesTheRowsAsTheSourceShowsThem()
    {
        QFETCH(QString, shape);
        QFETCH(QStringList, names);
        auto source = sample();
        if (shape == u"sorted")
            source->setSort(QStringLiteral("n"), Qt::DescendingOrder);
        if (shape == u"filtered") {
            source->setFiltered(true);
            source->setFilter(QStringLiteral("n > 9"));
        }
        if (shape == u"edit") {
            source->moveTo(1);
            source->edit();
            source->setValue(u"nome", QStringLiteral("unposted"));
        }
        MemDataset list;
        list.takeFrom(*source);
        // The take closes the source.
        QVERIFY(!source->isActive());
        QCOMPARE(list.fieldNames(), (QStringList { "nome", "n", "tipo" }));
        QStringList got;
        for (int row = 0; row < list.recordCount(); ++row)
            got << list.valueAt(row, 0).toString();
        QCOMPARE(got, names);
        // The list is a dataset of its own: the source opens again with its own rows.
        source->open();
        // Reopened, the source is empty: its rows now belong to the list.
        QCOMPARE(source->recordCount(), 0);
        QCOMPARE(list.recordCount(), int(names.size()));
    }

    // A big list, as the catalogue's of tens of thousands of tables, keeps every row in
    // order through the take, and a store's row index grows past the size at which it is
    // grown in place rather than copied.
    void bigListsKeepEveryRowInOrder()
    {
        constexpr int rows = 600000; // an index of 4.8 MB
        // Half the rows go through a dataset and half straight into a RowStore, then both halves
        // are joined in one store.
        MemDataset source;
        source.addField(QStringLiteral("nome"), FieldType::String, 64);
        source.createDataset();
        // reserve() is called before the appends, as for the reload test above.
        source.reserve(rows / 2);
        for (int i = 0; i < rows / 2; ++i) {
            source.append();
            source.setValue(0, QStringLiteral("t%1").arg(i));
            source.post();
        }
        RowStore more;
        for (int i = rows / 2; i < rows; ++i)
            more.append(Row { QStringLiteral("t%1").arg(i) });
        RowStore all;
        source.appendVisibleRows(all);
        // appendStore() moves more's rows after the dataset's and leaves more empty.
        all.appendStore(std::move(more));
        QCOMPARE(all.size(), qsizetype(rows));
        QVERIFY(more.isEmpty());
        MemDataset list;
        // A copy of the source, then a take from the copy, checked at both ends and the middle.
        list.copyFrom(source);
        MemDataset taken;
        taken.takeFrom(list);
        QCOMPARE(taken.recordCount(), rows / 2);
        for (const int i : { 0, 1, rows / 4, rows / 2 - 1 })
            QCOMPARE(taken.valueAt(i, 0).toString(), QStringLiteral("t%1").arg(i));
        for (const int i : { 0, rows / 2 - 1, rows / 2, rows - 1 })
            QCOMPARE(all.value(i, 0).toString(), QStringLiteral("t%1").arg(i));
        all.replace(rows - 1, Row { QStringLiteral("last") });
        QCOMPARE(all.value(rows - 1, 0).toString(), QStringLiteral("last"));
        // Index 600000 is one past the last row.
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, all.value(rows, 0));
    }

    void copyFromKeepsValuesByPosition()
    {
        auto source = sample();
        source->setFiltered(true);
        // n > 5 keeps row 3, log_table and mylog; n = '' matches no row, neither the 0 nor the
        // NULL.
        source->setFilter(QStringLiteral("n > 5 or n = ''"));
        MemDataset copy;
        // The copy's own field is replaced by the source's three.
        copy.addField(QStringLiteral("other"), FieldType::Blob);
        // A view rebuilding its columns on fieldsChanged must find the reset model done.
        QStringList notices;
        connect(&copy, &QAbstractItemModel::modelAboutToBeReset, this,
            [&notices] { notices.append(QStringLiteral("aboutToReset")); });
        connect(&copy, &QAbstractItemModel::modelReset, this,
            [&notices] { notices.append(QStringLiteral("reset")); });
        connect(&copy, &Dataset::fieldsChanged, this, [&notices, &copy] {
            notices.append(QStringLiteral("fields:%1").arg(copy.columnCount()));
        });
        copy.copyFrom(*source);
        // fieldsChanged comes after modelReset, when columnCount() is already 3.
        QCOMPARE(notices, (QStringList { "aboutToReset", "reset", "fields:3" }));
        disconnect(&copy, nullptr, this, nullptr);
        QCOMPARE(copy.fieldNames(), (QStringList { "nome", "n", "tipo" }));
        QCOMPARE(copy.field(1).type, FieldType::Integer);
        QCOMPARE(copy.recordCount(), 3);
        // The copy starts on its first row.
        QCOMPARE(copy.recNo(), 0);
        QCOMPARE(copy.valueAt(2, 0).toString(), QStringLiteral("mylog"));

        source->setFilter(QString());
        copy.copyFrom(*source);
        // Without the filter, row 6's NULLs and row 7's empty name come over as such.
        QVERIFY(!copy.valueAt(6, 0).isValid());
        QVERIFY(!copy.valueAt(6, 1).isValid());
        QVERIFY(copy.valueAt(7, 0).isValid());

        source->close();
        // A closed source gives an open copy with its fields and no rows.
        copy.copyFrom(*source);
        QVERIFY(copy.isActive());
        QCOMPARE(copy.recordCount(), 0);
        QCOMPARE(copy.fieldCount(), 3);

        ResultSet result;
        result.columns.append(ColumnInfo {});
        result.columns.first().name = QStringLiteral("x");
        result.columns.first().type = FieldType::LargeInt;
        result.rows = { Row { qlonglong(1) }, Row { QVariant() } };
        // A ResultSet copies as its columns and rows: 1 and then NULL.
        copy.copyFrom(result);
        QCOMPARE(copy.recordCount(), 2);
        QVERIFY(copy.isNull(0) == false);
        QVERIFY(!copy.valueAt(1, 0).isValid());

        // emptyDataset() drops the rows and stays open; clear() closes and drops the fields too.
        copy.emptyDataset();
        QVERIFY(copy.isActive());
        QCOMPARE(copy.recordCount(), 0);
        copy.clear();
        QVERIFY(!copy.isActive());
        QCOMPARE(copy.fieldCount(), 0);
    }

    // A copy takes the rows as the source shows them: in the sort's order, through its
    // filter, the row being edited or inserted with its unposted values, a row stored
    // shorter than the fields with NULLs for the rest. Afterwards the two are independent.
    void copyTakesTheRowsAsTheSourceShowsThem_data()
    {
        QTest::addColumn<QString>("editing"); // "", "edit" or "insert"
        QTest::newRow("browsing") << QString();
        QTest::newRow("a row in edit") << QStringLiteral("edit");
        QTest::newRow("a row being inserted") << QStringLiteral("insert");
    }

    void copyTakesTheRowsAsTheSourceShowsThem()
    {
        QFETCH(QString, editing);
        auto source = sample();
        source->setSort(QStringLiteral("n"), Qt::DescendingOrder);
        source->setFiltered(true);
        // Sorted by n descending and without n = 3, the source shows mylog, log_table, row 3's
        // name, Abd, abc and the empty name; the NULL n fails <>. Row 1 is log_table.
        source->setFilter(QStringLiteral("n <> 3"));
        source->moveTo(1);
        if (editing == u"edit") {
            source->edit();
            source->setValue(u"nome", QStringLiteral("unposted"));
            source->setValue(u"n", QVariant());
        } else if (editing == u"insert") {
            // insert() places the new row at 1, ahead of log_table.
            source->insert();
            source->setValue(u"nome", QStringLiteral("new"));
        }
        QStringList shown;
        // Each cell is noted with its text and its type id, so the copy must match both.
        for (int r = 0; r < source->recordCount(); ++r) {
            for (int c = 0; c < source->fieldCount(); ++c)
                shown.append(valueText(source->valueAt(r, c)) + u'|'
                    + QString::number(source->valueAt(r, c).typeId()));
        }

        MemDataset copy;
        copy.copyFrom(*source);
        QStringList copied;
        for (int r = 0; r < copy.recordCount(); ++r) {
            for (int c = 0; c < copy.fieldCount(); ++c)
                copied.append(valueText(copy.valueAt(r, c)) + u'|'
                    + QString::number(copy.valueAt(r, c).typeId()));
        }
        QCOMPARE(copied, shown);
        // mylog's 25 is first in both.
        QCOMPARE(copy.valueAt(0, 1).toLongLong(), 25);

        // Changing either leaves the other as it was.
        copy.moveTo(1);
        copy.edit();
        copy.setValue(u"tipo", QStringLiteral("copy only"));
        copy.post();
        QVERIFY(source->valueAt(1, 2) != QVariant(QStringLiteral("copy only")));
        // Cancelling the source's edit does not reach the copy, which keeps what it took.
        source->cancel();
        QCOMPARE(copy.valueAt(1, 0),
            QVariant(editing == u"edit" ? QStringLiteral("unposted")
                                        : (editing == u"insert" ? QStringLiteral("new")
                                                                : QStringLiteral("log_table"))));

        const QList<Field> fields { Field(QStringLiteral("a"), FieldType::String, 10),
            Field(QStringLiteral("b"), FieldType::Integer),
            Field(QStringLiteral("c"), FieldType::Blob) };
        // The first row has only a, the last none at all.
        GivenRows ragged(fields,
            { Row { QStringLiteral("x") }, Row { QStringLiteral("y"), 2, QByteArray("\0z", 2) },
                Row {} });
        ragged.open();
        copy.copyFrom(ragged);
        QCOMPARE(copy.recordCount(), 3);
        QCOMPARE(copy.valueAt(0, 0), QVariant(QStringLiteral("x")));
        QVERIFY(!copy.valueAt(0, 2).isValid());
        QCOMPARE(copy.valueAt(1, 2), QVariant(QByteArray("\0z", 2)));
        QVERIFY(!copy.valueAt(2, 0).isValid());
        // Every copied row has a value for each field, which an edit of the last one needs.
        copy.moveTo(2);
        copy.edit();
        copy.setValue(2, QByteArray("w"));
        copy.post();
        QCOMPARE(copy.currentValues(), (Row { QVariant(), QVariant(), QByteArray("w") }));
    }

    // The rows of a column's smallest and largest number, as a grid sizing the column needs
    // them: NULLs and filtered rows left out, numbers kept as text read as numbers, the
    // first of equal values, an unposted edit counted.
    void numberExtremesFindTheSmallestAndLargestRow()
    {
        // ids 0 to 7 hold 5, NULL, -3, 9000000000, -3, 9000000000.0, 7 and 1; each pair is (row of
        // the smallest, row of the largest).
        auto numbers = valueList(FieldType::Integer,
            { 5, QVariant(), -3, qlonglong(9000000000), -3, 9000000000.0, 7, 1 });
        // -3 first at row 2 (row 4 ties) and 9000000000 first at row 3 (row 5 ties).
        QCOMPARE(numbers->numberExtremes(1), (std::pair { 2, 3 }));
        // The id column runs from 0 to 7.
        QCOMPARE(numbers->numberExtremes(0), (std::pair { 0, 7 }));
        numbers->setFiltered(true);
        numbers->setFilter(QStringLiteral("id > 2"));
        // With id > 2 the visible rows are ids 3 to 7: the largest is visible row 0 and the
        // smallest, the -3 of id 4, visible row 1.
        QCOMPARE(numbers->numberExtremes(1), (std::pair { 1, 0 }));
        numbers->moveTo(3);
        numbers->edit();
        numbers->setValue(1, qlonglong(-40));
        // The unposted -40 in visible row 3 becomes the smallest.
        QCOMPARE(numbers->numberExtremes(1), (std::pair { 3, 0 }));
        numbers->cancel();
        // A column past the fields has no row to give.
        QCOMPARE(numbers->numberExtremes(9), (std::pair { -1, -1 }));

        auto decimals = valueList(FieldType::Decimal,
            { QStringLiteral("12.50"), QStringLiteral("-0.001"), QStringLiteral("123.4567") });
        // As numbers, -0.001 is the smallest and 123.4567 the largest.
        QCOMPARE(decimals->numberExtremes(1), (std::pair { 1, 2 }));
        auto empty = valueList(FieldType::Float, { QVariant(), QVariant() });
        // A column of only NULLs gives no row.
        QCOMPARE(empty->numberExtremes(1), (std::pair { -1, -1 }));
    }
};

// Supplies main() with a QCoreApplication and no GUI, then runs every slot.
QTEST_GUILESS_MAIN(TestDataset)
#include "tst_dataset.moc"
