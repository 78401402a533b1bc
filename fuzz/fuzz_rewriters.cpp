// The data tab's rewriters over statements of the shapes it writes itself, with any table,
// column and filter text: after every step each quoted name and literal the statement should
// still hold stands in it whole, as one token (see SqlTokens.h), so no keyword found inside a
// name or a literal has cut the statement.

#include "FuzzInput.h"
#include "SqlTokens.h"

#include "data/GridQueryRewriters.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/SqlText.h"

#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const QString engines[] { QStringLiteral("mysql"), QStringLiteral("sqlite"),
        QStringLiteral("postgresql"), QStringLiteral("firebird") };
    FuzzedDataProvider input(data, size);
    const QString &engine = engines[input.ConsumeIntegralInRange(0, 3)];
    // A MariaDB/MySQL server reads backslashes in literals by its mode; the others never.
    const BackslashMode mode = engine == u"mysql" && input.ConsumeBool() ? BackslashMode::Escape
                                                                         : BackslashMode::Ordinary;
    const bool escapes = mode == BackslashMode::Escape;
    const QString table = fuzzText(input, 24);
    const QString database = input.ConsumeBool() ? fuzzText(input, 12) : QString();

    Query query;
    AbreTabela(table, query, database);
    QString sql = query.sql();
    // AbreTabela quotes with backticks for every engine.
    QStringList kept { quoteIdentifier(table, QStringLiteral("mysql")) };
    QString order;
    QStringList literals;
    for (int step = 0; step < 6 && input.remaining_bytes() > 0; ++step) {
        const QString before = sql;
        switch (input.ConsumeIntegralInRange(0, 2)) {
        case 0: {
            const QString column = fuzzText(input, 16);
            static const QString directions[] { QString(), QStringLiteral(" asc"),
                QStringLiteral(" desc") };
            order = quoteIdentifier(column, engine);
            sql = OrdenaSQL(sql, order + directions[input.ConsumeIntegralInRange(0, 2)], engine);
            break;
        }
        case 1: {
            const QString column = fuzzText(input, 16);
            const QString text = fuzzText(input, 24);
            const QString condition
                = quickFilterCondition({ Field(column, FieldType::String) }, text, engine, mode);
            sql = replaceQuickFilter(sql, condition);
            // The condition's own quoted names and literals (it escapes LIKE's wildcards too).
            literals.clear();
            for (const QString &token : sqltokens::tokens(condition, escapes)) {
                if (token.startsWith(u'\'') || token.startsWith(u'"') || token.startsWith(u'`'))
                    literals.append(token);
            }
            break;
        }
        case 2: {
            const int rows = input.ConsumeIntegralInRange(1, 1000);
            int page = input.ConsumeIntegralInRange(-2, 50);
            const qint64 total = input.ConsumeIntegralInRange<qint64>(0, 100000);
            sql = PaginaSQL(sql, rows, page, total, engine);
            break;
        }
        }
        const QStringList tokens = sqltokens::tokens(sql, escapes);
        QStringList expected = kept;
        if (!order.isEmpty())
            expected.append(order);
        expected += literals;
        for (const QString &piece : expected)
            FUZZ_CHECK(tokens.contains(piece),
                QStringLiteral("%1 (%2) lost %3 in:\n%4\nfrom:\n%5")
                    .arg(engine, tokens.join(u'|'), piece, sql, before));
    }
    return 0;
}
