#pragma once

#include "FieldType.h"
#include "Result.h"

#include <QString>
#include <QVariant>
#include <Qt>

#include <stdexcept>

// A misuse of a dataset (an unknown field, a value the field cannot hold, editing a
// closed or read-only dataset). The message is meant for the user as it stands.
class DatasetError : public std::runtime_error
{
public:
    explicit DatasetError(const QString &message);
    QString message() const { return QString::fromStdString(what()); }
};

// One column of a dataset. Values themselves live in the dataset's rows, as FieldType.h
// describes; this is only the description that grids and filters read.
struct Field
{
    QString name;
    FieldType type = FieldType::Unknown;
    int size = 0; // characters for texts, bytes for binary values, 0 when unknown
    QString displayLabel; // the column title; the name unless set otherwise
    bool visible = true; // hidden fields stay in the dataset but not in bound grids
    Qt::Alignment alignment = Qt::AlignLeft;
    bool readOnly = false;
    bool required = false; // posting a row with this field NULL is refused
    // The column takes NULL: an empty text given to a number, date or time field is NULL.
    bool nullable = true;

    Field() = default;
    // A required field is not nullable.
    Field(const QString &name, FieldType type, int size = 0, bool required = false);
};

// The field of a result column: its name, type, length and whether it takes NULL.
Field fieldOfColumn(const ColumnInfo &column);

// Numbers read right-aligned, everything else left-aligned.
Qt::Alignment defaultAlignment(FieldType type);

// How a stored value reads as text: NULL as the empty text, Booleans as "True"/"False",
// binary values as UTF-8.
QString valueText(const QVariant &value);

// The value converted to the form the field type keeps (see FieldType.h); NULL stays NULL,
// and so does an empty (or blank) text for a nullable number, date or time field, the only
// way a grid's editor has to clear such a cell. Throws DatasetError, naming the field, when
// the value cannot be converted (a text that is not a number, or an empty text where the
// field takes no NULL, for an integer field).
QVariant coerceValue(const Field &field, const QVariant &value);
