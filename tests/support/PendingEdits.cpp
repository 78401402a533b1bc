/*
 * Drives cached edits as a user makes them. editNameCell() moves the grid to a row's name cell,
 * checks that the query agrees about that row, then presses edit, sets the value and presses save,
 * leaving the change pending. editInDataTab() first selects the table in the main window's data
 * tab, then delegates the edit of its first row. Either function stops at its first failed check.
 */
#include "PendingEdits.h"
#include "FixtureStep.h"

#include "app/uPrincipal.h"
#include "data/TAbaDados.h"
#include "platform/db/Query.h"
#include "platform/ui/DataGrid.h"

#include <QComboBox>
#include <QTest>
#include <QToolButton>

void editNameCell(DataGrid *grid, Query *query, QWidget *form, int row, const QString &name)
{
    // Moving the grid's current index is what moves the query's record. The two checks after this
    // confirm the query reached that row and that its id is row + 1.
    grid->setCurrentIndex(query->index(row, query->fieldIndex(u"name")));
    QCOMPARE(query->recNo(), row);
    QCOMPARE(query->value(u"id").toInt(), row + 1);
    auto *edit = form->findChild<QToolButton *>(QStringLiteral("btEditarGridDados"));
    auto *save = form->findChild<QToolButton *>(QStringLiteral("btSalvarGridDados"));
    QVERIFY(edit && edit->isEnabled());
    QTest::mouseClick(edit, Qt::LeftButton);
    query->setValue(u"name", name);
    QVERIFY(save && save->isEnabled());
    QTest::mouseClick(save, Qt::LeftButton);
    // After save, the change is only cached in the query; it is not yet sent to the server.
    QVERIFY(query->updatesPending());
}

void editInDataTab(TfrmInicial &window, const QString &table, const QString &name)
{
    TAbaDados *tab = window.AbaDados;
    const int index = tab->cbTabelas->findText(table, Qt::MatchExactly);
    QVERIFY(index >= 0);
    tab->cbTabelas->setCurrentIndex(index);
    // Raised by hand because setCurrentIndex does not emit activated.
    emit tab->cbTabelas->activated(index);
    QVERIFY(tab->tbDados->isActive());
    // FIXTURE_STEP is used because a failed check inside editNameCell() returns only from that
    // function; this makes the failure end editInDataTab() as well.
    FIXTURE_STEP(editNameCell(tab->GridDados, tab->tbDados.get(), tab, 0, name));
}
