#pragma once

#include "platform/db/Dataset.h"

#include <QString>
#include <QTableWidget>

// Whether any cell of an open list holds this text; false for a missing or closed list.
inline bool listHolds(const Dataset *list, const QString &name)
{
    if (!list || !list->isActive())
        return false;
    for (int row = 0; row < list->recordCount(); ++row) {
        for (int column = 0; column < list->fieldCount(); ++column) {
            if (list->valueAt(row, column).toString() == name)
                return true;
        }
    }
    return false;
}

// The text of one cell of a table widget; empty where the cell has no item.
inline QString cellText(const QTableWidget *grid, int row, int column)
{
    const QTableWidgetItem *item = grid->item(row, column);
    return item ? item->text() : QString();
}
