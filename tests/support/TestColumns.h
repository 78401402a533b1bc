#pragma once

#include "platform/db/Result.h"

#include <QString>

// A column of a dataset a test fills by hand: its name and type, the rest as a server would
// leave it unset.
inline ColumnInfo testColumn(const char *name, FieldType type)
{
    ColumnInfo info;
    info.name = QString::fromLatin1(name);
    info.type = type;
    return info;
}
