/*
 * Finds a result column by name regardless of case, and copies a cursor's current row, read in
 * full, into a row store.
 */
#include "Result.h"

#include "RowStore.h"

int ResultSet::columnIndex(QStringView name) const
{
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (QStringView(columns.at(i).name).compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

void Cursor::appendTo(RowStore &store) const
{
    store.append(row());
}
