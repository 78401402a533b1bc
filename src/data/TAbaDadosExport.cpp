// The data tab's export and print of rows: the rows the tab shows, and every row of a table
// of the tables list, streamed from the server.

#include "TAbaDados.h"

#include "core/GridPrint.h"
#include "core/LanguageTexts.h"
#include "core/uDados.h"
#include "data/RowExport.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/ServerWait.h"
#include "platform/db/SqlText.h"
#include "platform/export/ExportSources.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guards.h"

#include <QComboBox>
#include <QProgressDialog>
#include <QTimer>

#include <atomic>

namespace {

// The statement that reads every row of the table, its name quoted for the engine family;
// empty for a family the program cannot read.
QString allRowsSql(const QString &table)
{
    if (TipoBanco != u"mysql" && TipoBanco != u"sqlite" && TipoBanco != u"postgresql"
        && TipoBanco != u"firebird")
        return {};
    return QStringLiteral("SELECT * FROM ") + quoteQualifiedName(shownDatabase(), table, TipoBanco);
}

// The same limited to the first row: the columns and whether there is any row at all.
QString firstRowSql(const QString &table)
{
    const QString all = allRowsSql(table);
    if (all.isEmpty() || TipoBanco != u"firebird")
        return all.isEmpty() ? all : all + QStringLiteral(" LIMIT 1");
    return QStringLiteral("SELECT FIRST 1 ") + all.mid(int(qstrlen("SELECT ")));
}

// Streams the statement's rows into the export on the server's worker, the window kept
// painted and a progress window counting the rows written.
qint64 streamRows(const QString &sql, Exporter &exporter, QWidget *parent)
{
    std::atomic<qint64> written { 0 };
    QProgressDialog progress(parent);
    progress.setObjectName(QStringLiteral("exportProgress"));
    progress.setWindowTitle(textOf(u"exportar"));
    progress.setCancelButton(nullptr);
    progress.setRange(0, 0);
    progress.setMinimumDuration(0);
    const auto showCount = [&] {
        progress.setLabelText(
            Dialogs::formatText(textOf(u"exp_progresso"), { QString::number(written.load()) }));
    };
    showCount();
    progress.show();
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &progress, showCount);
    timer.start(100);
    qint64 rows = 0;
    waitForServer(*Conexao, [&](Session &session) {
        const std::unique_ptr<Cursor> cursor = session.openCursor(sql);
        CursorExportSource source(*cursor);
        rows = exporter.run(source, [&](qint64 done) { written.store(done); });
    });
    return rows;
}

} // namespace

void TAbaDados::btExportarDadosClick()
{
    if (!tbDados->isActive() || tbDados->isEmpty())
        return;
    const DatasetExportSource shown(*tbDados);
    runExportCommand(
        cbTabelas->currentText(), shown.fields(), window(), [this](Exporter &exporter) {
            const WaitCursor wait;
            DatasetExportSource source(*tbDados);
            return exporter.run(source);
        });
}

void TAbaDados::MenuItem52Click(Dataset &mTabelas)
{
    if (!mTabelas.isActive() || mTabelas.isEmpty() || !Conexao || !Conexao->isConnected())
        return;
    const QString table = mTabelas.asString(u"nome_tabela");
    const QString sql = allRowsSql(table);
    if (sql.isEmpty())
        return;
    // The columns and the first row are read, and the result let go, before any window
    // shows: the rows are streamed only once both windows were answered, so no unread result
    // holds the connection while their loops run.
    ResultSet first;
    try {
        WaitCursor wait;
        waitForServer(
            *Conexao, [&](Session &session) { first = session.query(firstRowSql(table)); });
    } catch (const std::exception &error) {
        Dialogs::errorBox(u"erro_acesso_dados", QString::fromUtf8(error.what()));
        return;
    }
    if (first.rows.isEmpty())
        return;
    runExportCommand(table, exportFieldsOf(first.columns), window(),
        [this, &sql](Exporter &exporter) { return streamRows(sql, exporter, window()); });
}

void TAbaDados::btImprimirDadosClick()
{
    if (!tbDados->isActive() || tbDados->isEmpty())
        return;
    printGrid(*GridDados, cbTabelas->currentText(), this);
}
