/*
 * Turns values arriving from editors, drivers or code into the form each field type keeps, and
 * renders stored values as text. coerceValue first settles NULL and blank text, then dispatches on
 * the field's type to one converter per category: integer, float, decimal, Boolean, binary or
 * text. The decimal converter and the float converter's text branch share sqlNumberText, which
 * reads the regional decimal separator from formatSettings(). A value that cannot be converted
 * ends in refuse, which throws a DatasetError naming the field. valueText serves both as the
 * fallback conversion and as the source of error messages.
 */
#include "Field.h"

#include "platform/FormatSettings.h"

#include <QByteArray>
#include <QDateTime>

#include <climits>
#include <optional>

DatasetError::DatasetError(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

// nullable starts as the opposite of required, and alignment follows the type, so a field built
// here needs no further setup for a grid.
Field::Field(const QString &name, FieldType type, int size, bool required)
    : name(name)
    , type(type)
    , size(size)
    , displayLabel(name)
    , alignment(defaultAlignment(type))
    , required(required)
    , nullable(!required)
{
}

Field fieldOfColumn(const ColumnInfo &column)
{
    // The column length is 64-bit but size is an int, so larger lengths are clamped, e.g.
    // 4294967295 becomes 2147483647.
    Field field(column.name, column.type, int(qMin<qint64>(column.length, INT_MAX)));
    // Nullability comes from the column itself, while required stays false.
    field.nullable = column.nullable;
    return field;
}

Qt::Alignment defaultAlignment(FieldType type)
{
    return isNumericType(type) ? Qt::AlignRight : Qt::AlignLeft;
}

QString valueText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return {};
    case QMetaType::QString:
        return value.toString();
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QByteArray:
        return QString::fromUtf8(value.toByteArray());
    case QMetaType::Double:
        // Fifteen significant digits hide binary rounding, e.g. 0.1 + 0.2 reads "0.3" rather than
        // "0.30000000000000004".
        return QString::number(value.toDouble(), 'g', 15);
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    default:
        return value.toString();
    }
}

namespace {

// Marked noreturn so the converters can end a branch with it and need no return value after it.
[[noreturn]] void refuse(const Field &field, const QVariant &value, const char *what)
{
    throw DatasetError(QStringLiteral("'%1' is not a valid %2 value for field '%3'")
                           .arg(valueText(value), QLatin1String(what), field.name));
}

QVariant toInteger(const Field &field, const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        // Both 64-bit kinds are already the forms FieldType.h prescribes.
        return value;
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
        return QVariant(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        // Unsigned narrower types pass through toULongLong before the cast to qlonglong.
        return QVariant(qlonglong(value.toULongLong()));
    case QMetaType::Bool:
        return QVariant(qlonglong(value.toBool() ? 1 : 0));
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // Only whole numbers pass: 3.0 gives 3, while 3.5 is refused.
        if (d != qint64(d))
            refuse(field, value, "integer");
        return QVariant(qlonglong(d));
    }
    default: {
        // Any other type, texts included, is read as trimmed text, e.g. " 42 " gives 42.
        const QString text = valueText(value).trimmed();
        bool ok = false;
        const qlonglong v = text.toLongLong(&ok);
        if (ok)
            return QVariant(v);
        // Reached only when the signed read fails, so a text above INT64_MAX such as
        // "18446744073709551615" is kept as qulonglong.
        const qulonglong u = text.toULongLong(&ok);
        if (ok)
            return QVariant(u);
        refuse(field, value, "integer");
    }
    }
}

// A number as SQL writes it: an optional sign, digits with at most one point, an optional
// exponent. The program's decimal separator is taken in the point's place, so what the user
// types in the regional form is read as meant; a number in any other form ("3,50" where the
// separator is the point) is no number, never a value for the server to guess at. The
// server's own words for the numbers without digits pass as they are. Returns the number in
// SQL's form, or nothing.
std::optional<QString> sqlNumberText(const QString &typed)
{
    QString text = typed.trimmed();
    if (text == u"NaN" || text == u"Infinity" || text == u"-Infinity")
        return text;
    const QChar separator = formatSettings().decimalSeparator();
    // The separator is swapped only when the text has no point at all: with ',' as separator,
    // "3,50" becomes "3.50", while "1.234,5" keeps its comma and is then rejected.
    if (separator != u'.' && !separator.isNull() && !text.contains(u'.'))
        text.replace(separator, u'.');
    qsizetype i = 0;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        ++i;
    qsizetype digits = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c >= u'0' && c <= u'9')
            ++digits;
        else if (c == u'.' && !point)
            point = true;
        else
            break;
    }
    // Rejects a lone sign or point, such as "-" or ".", while "-.5" passes with one digit.
    if (digits == 0)
        return std::nullopt;
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
            ++i;
        const qsizetype exponentStart = i;
        while (i < text.size() && text[i] >= u'0' && text[i] <= u'9')
            ++i;
        // An exponent marker needs at least one digit after it, so "1e" and "1e+" are refused.
        if (i == exponentStart)
            return std::nullopt;
    }
    // Anything left over, such as "12abc", makes the whole text invalid rather than a partial
    // number.
    if (i != text.size())
        return std::nullopt;
    return text;
}

QVariant toFloat(const Field &field, const QVariant &value)
{
    if (value.typeId() == QMetaType::Double)
        return value;
    bool ok = false;
    double d = 0;
    // Only strings go through the SQL number form, which is where the regional separator applies.
    if (value.typeId() == QMetaType::QString) {
        if (const std::optional<QString> text = sqlNumberText(value.toString()))
            d = text->toDouble(&ok);
    } else {
        d = value.toDouble(&ok);
    }
    if (!ok)
        refuse(field, value, "floating point");
    return QVariant(d);
}

QVariant toDecimal(const Field &field, const QVariant &value)
{
    // Every type is rendered first, so a double 0.1 becomes "0.1"; a Boolean renders as "True" and
    // is refused.
    const std::optional<QString> text = sqlNumberText(valueText(value));
    if (!text)
        refuse(field, value, "decimal");
    return QVariant(*text);
}

QVariant toBoolean(const Field &field, const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value;
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        // Lower-cased before comparing, so "TRUE", "Yes" and "T" all count.
        const QString text = valueText(value).trimmed().toLower();
        if (text == u"true" || text == u"1" || text == u"yes" || text == u"t" || text == u"y")
            return QVariant(true);
        if (text == u"false" || text == u"0" || text == u"no" || text == u"f" || text == u"n")
            return QVariant(false);
        refuse(field, value, "Boolean");
    }
    default: {
        bool ok = false;
        const double d = value.toDouble(&ok);
        if (!ok)
            refuse(field, value, "Boolean");
        // Any nonzero number counts as true, e.g. 2 or -0.5; a type with no numeric reading is
        // refused.
        return QVariant(d != 0);
    }
    }
}

// The types whose empty text means no value rather than a value of its own.
bool clearsToNull(FieldType type)
{
    // Text and binary types are absent, so an empty text given to a String field stays an empty
    // string, distinct from NULL.
    return isNumericType(type) || isTemporalType(type) || type == FieldType::Boolean;
}

bool isBlankText(const QVariant &value)
{
    // Looked at in place: every value set into a field comes through here.
    if (value.typeId() == QMetaType::QString)
        return QStringView(*static_cast<const QString *>(value.constData())).trimmed().isEmpty();
    if (value.typeId() == QMetaType::QByteArray)
        return QByteArrayView(*static_cast<const QByteArray *>(value.constData()))
            .trimmed()
            .isEmpty();
    // Values that are neither strings nor byte arrays, numbers included, are never blank.
    return false;
}

} // namespace

QVariant coerceValue(const Field &field, const QVariant &value)
{
    // A null QString or QByteArray is not turned into NULL here; it goes on to the blank check, or
    // to the converters when the field is not nullable.
    if (value.isNull() && value.typeId() != QMetaType::QString
        && value.typeId() != QMetaType::QByteArray)
        return {};
    if (field.nullable && clearsToNull(field.type) && isBlankText(value))
        return {};
    switch (field.type) {
    case FieldType::Unknown:
        // Unknown fields store whatever they are given, unconverted.
        return value;
    case FieldType::Boolean:
        return toBoolean(field, value);
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
        return toInteger(field, value);
    case FieldType::Float:
        return toFloat(field, value);
    case FieldType::Blob:
    case FieldType::Bytes:
        if (value.typeId() == QMetaType::QByteArray)
            return value;
        // A non-binary value is stored as the UTF-8 bytes of its text, e.g. the integer 5 becomes
        // "5".
        return QVariant(valueText(value).toUtf8());
    case FieldType::Decimal:
        return toDecimal(field, value);
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime:
    case FieldType::TimeStamp:
    case FieldType::String:
    case FieldType::FixedString:
    case FieldType::Memo:
        if (value.typeId() == QMetaType::QString)
            return value;
        // Temporal values stay as text, so a QDateTime is stored as "yyyy-MM-dd HH:mm:ss" text.
        return QVariant(valueText(value));
    }
    // Reached only by a type value outside the enumerators, which is returned unchanged.
    return value;
}
