/*
 * Imitates the end of the query builder's drags. A drag-enter and then a drop event go straight to
 * the target widget, carrying the same MIME data a real drag carries. placeTable() and
 * linkFields() build on drop(), and fieldRow() finds a column by the text shown for it.
 */
#include "QueryBuilderDrops.h"

#include "querybuilder/QBDiagram.h"

#include <QApplication>
#include <QMimeData>
#include <QtTest>

namespace QueryBuilderDrops {

void drop(QWidget *target, QPoint point, const char *format, const QByteArray &data)
{
    QMimeData mime;
    mime.setData(QLatin1String(format), data);
    // The enter must be accepted before anything is dropped. If it is not, QVERIFY returns and no
    // drop is sent.
    QDragEnterEvent enter(point, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(point, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

TOQBTable *placeTable(TOQBArea *area, const QString &table, QPoint point)
{
    drop(area->canvas(), point, tableListMimeType, table.toUtf8());
    return area->FindTableBox(table);
}

int fieldRow(const TOQBTable *box, const QString &field)
{
    // A linear search by item text. If two columns share a name, the first one wins.
    for (int i = 0; i < box->FieldBox->count(); ++i) {
        if (box->FieldBox->item(i)->text() == field)
            return i;
    }
    return -1;
}

void linkFields(const TOQBTable *from, const QString &field1, TOQBTable *to, const QString &field2)
{
    // The drop lands at the centre of the target column's row. It carries the source table's name
    // and the source column's row.
    const QRect rect = to->FieldBox->visualItemRect(to->FieldBox->item(fieldRow(to, field2)));
    drop(to->FieldBox->viewport(), rect.center(), fieldMimeType,
        fieldDragData(from->TableName, fieldRow(from, field1)));
}

void tickField(TOQBTable *box, const QString &field, bool ticked)
{
    box->FieldBox->item(fieldRow(box, field))->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

} // namespace QueryBuilderDrops
