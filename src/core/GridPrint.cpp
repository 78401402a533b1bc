/*
 * Builds a report on the grid template beside the program, sets its Arial 8 fonts, black text,
 * caption and grid, then opens its preview; the template is loaded through
 * ReportTemplate::fromFile on every call.
 */
#include "GridPrint.h"

#include "core/uDados.h"
#include "platform/report/GridReport.h"
#include "platform/report/ReportTemplate.h"

#include <QFont>

void printGrid(const QTableView &grid, const QString &caption, QWidget *parent)
{
    GridReport report(
        ReportTemplate::fromFile(programFolder() + QStringLiteral("relatorios/templategrid.lrf")));
    QFont body(QStringLiteral("arial"));
    body.setPointSize(8);
    QFont title(body);
    title.setBold(true);
    report.setBodyFont(body);
    report.setTitleFont(title);
    report.setTextColor(Qt::black);
    report.setCaption(caption);
    report.setGrid(grid);
    report.preview(parent);
}
