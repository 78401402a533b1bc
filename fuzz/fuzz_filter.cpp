// A filter typed into a grid's filter box either reads (and then binds and evaluates without
// harm) or is refused with a FilterError; any other exception or a crash is a fault.

#include "FuzzInput.h"

#include "platform/db/FilterExpression.h"

#include <QDate>
#include <QVariant>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const QStringList names { QStringLiteral("a"), QStringLiteral("nome"),
        QStringLiteral("n"), QStringLiteral("quando"), QStringLiteral("with space") };
    static const FieldType types[] { FieldType::Integer, FieldType::String, FieldType::Float,
        FieldType::Date, FieldType::Memo };
    static const QList<Row> rows {
        { 1, QStringLiteral("O'Brien"), 2.5, QDate(2024, 2, 29), QStringLiteral("x") },
        { QVariant(), QVariant(), QVariant(), QVariant(), QVariant() },
        { -7, QString(), 0.0, QDate(1999, 12, 31), QStringLiteral("ab*%") },
    };

    FilterExpression filter;
    try {
        filter = FilterExpression::parse(fuzzText(data, size));
        filter.bind(
            [](QStringView name) {
                for (int i = 0; i < names.size(); ++i) {
                    if (name.compare(names.at(i), Qt::CaseInsensitive) == 0)
                        return i;
                }
                return -1;
            },
            [](int column) { return types[column]; });
    } catch (const FilterError &) {
        return 0;
    }
    for (const Row &row : rows)
        filter.matches(row);
    return 0;
}
