#pragma once

#include <QPoint>
#include <QString>

class QWidget;
class TOQBArea;
class TOQBTable;

// The query builder's drags as a user's mouse ends them: the drop with the data the drag
// carries, sent to the widget under the pointer.
namespace QueryBuilderDrops {

void drop(QWidget *target, QPoint point, const char *format, const QByteArray &data);
// A table dragged from the builder's table list onto the diagram; the table's box.
TOQBTable *placeTable(TOQBArea *area, const QString &table, QPoint point);
// The row of a column in a box's column list, -1 when it has none of that name.
int fieldRow(const TOQBTable *box, const QString &field);
// A column of one box dragged onto a column of another (or the same) box.
void linkFields(const TOQBTable *from, const QString &field1, TOQBTable *to, const QString &field2);
// A column's check box clicked on or off.
void tickField(TOQBTable *box, const QString &field, bool ticked = true);

} // namespace QueryBuilderDrops
