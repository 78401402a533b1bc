/*
 * Sorts field types into the categories that value coercion, alignment and filters test for, and
 * gives each type a printable name.
 */
#include "FieldType.h"

bool isNumericType(FieldType type)
{
    // Decimal and Float count as numeric, and Boolean does not; filter comparisons add Boolean
    // separately.
    switch (type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::Float:
    case FieldType::Decimal:
        return true;
    default:
        return false;
    }
}

bool isTextType(FieldType type)
{
    return type == FieldType::String || type == FieldType::FixedString || type == FieldType::Memo;
}

bool isBinaryType(FieldType type)
{
    return type == FieldType::Blob || type == FieldType::Bytes;
}

bool isTemporalType(FieldType type)
{
    // Time counts as temporal too, so a blank text clears a Time field just as it clears a Date
    // field.
    switch (type) {
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime:
    case FieldType::TimeStamp:
        return true;
    default:
        return false;
    }
}

QString fieldTypeName(FieldType type)
{
    // The names match the enumerator spellings, so they can appear directly in messages.
    switch (type) {
    case FieldType::Unknown:
        return QStringLiteral("Unknown");
    case FieldType::Boolean:
        return QStringLiteral("Boolean");
    case FieldType::SmallInt:
        return QStringLiteral("SmallInt");
    case FieldType::Integer:
        return QStringLiteral("Integer");
    case FieldType::LargeInt:
        return QStringLiteral("LargeInt");
    case FieldType::Float:
        return QStringLiteral("Float");
    case FieldType::Decimal:
        return QStringLiteral("Decimal");
    case FieldType::Date:
        return QStringLiteral("Date");
    case FieldType::Time:
        return QStringLiteral("Time");
    case FieldType::DateTime:
        return QStringLiteral("DateTime");
    case FieldType::TimeStamp:
        return QStringLiteral("TimeStamp");
    case FieldType::String:
        return QStringLiteral("String");
    case FieldType::FixedString:
        return QStringLiteral("FixedString");
    case FieldType::Memo:
        return QStringLiteral("Memo");
    case FieldType::Blob:
        return QStringLiteral("Blob");
    case FieldType::Bytes:
        return QStringLiteral("Bytes");
    }
    // Reached only by a value outside the enumerators.
    return QStringLiteral("Unknown");
}
