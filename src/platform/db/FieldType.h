#pragma once

#include <QString>

// The type of a result column or dataset field, in the categories the program's logic
// works with (filters, alignment, editors). Each driver maps its own column types onto
// these once, in its own source.
//
// How values are carried in a QVariant, by type:
//   Boolean                     bool
//   SmallInt, Integer, LargeInt qlonglong (qulonglong for unsigned values above INT64_MAX)
//   Float                       double
//   Decimal                     QString, the server's exact text ("12.3400")
//   Date, Time, DateTime,
//   TimeStamp                   QString, the server's text ("2024-02-29", "-838:59:59",
//                               "2024-02-29 13:45:00.123456"); QTime and friends cannot
//                               hold negative times or microseconds
//   String, FixedString, Memo   QString
//   Blob, Bytes                 QByteArray
// SQL NULL is always an invalid QVariant (QVariant()), never an empty value.
enum class FieldType {
    Unknown,
    Boolean,
    SmallInt,
    Integer,
    LargeInt,
    Float,
    Decimal,
    Date,
    Time,
    DateTime,
    TimeStamp,
    String,
    FixedString,
    Memo,
    Blob,
    Bytes,
};

bool isNumericType(FieldType type);
bool isTextType(FieldType type); // String, FixedString, Memo
bool isBinaryType(FieldType type); // Blob, Bytes
bool isTemporalType(FieldType type);
QString fieldTypeName(FieldType type);
