/*
 * Runs the export command: it proposes a file in the documents folder, or the home folder, named
 * after the rows, and sets an SQL target from the session's engine and backslash mode. It then
 * loops through the format window and the options window until the write callback finishes or a
 * window is cancelled. The exporter lives across passes, so a retry after an ExportError reopens
 * the windows with the user's last choices. chooseExport rewrites only the extension of the
 * proposed name, so the folder and base name the user picked are kept.
 */
#include "RowExport.h"

#include "core/uDados.h"
#include "data/frmBaseConfigExport.h"
#include "data/frmSelectExportFormat.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// Falls back to the home folder when the platform reports no documents location or the path is not
// an existing directory.
QString exportFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() || !QFileInfo(documents).isDir() ? QDir::homePath() : documents;
}

} // namespace

bool chooseExport(Exporter &exporter, const QList<ExportField> &fields, QWidget *parent)
{
    TSelectExportFormatForm formats(parent);
    formats.SetSelected(exporter.format);
    if (Dialogs::execDialog(formats) != QDialog::Accepted)
        return false;
    const std::optional<ExportFormat> format = formats.GetSelected();
    if (!format)
        return false;
    exporter.format = *format;
    // The proposed name takes the chosen format's extension.
    const QFileInfo proposed(exporter.fileName);
    // For example, /home/u/Orders.csv with a format whose extension is xml becomes
    // /home/u/Orders.xml. completeBaseName keeps inner dots, so a.b.csv becomes a.b.xml.
    exporter.fileName = proposed.path() + u'/' + proposed.completeBaseName() + u'.'
        + QString::fromLatin1(exportFormatInfo(*format).extension);

    TBaseConfigExportForm options(parent);
    options.SetExporter(exporter, fields);
    return Dialogs::execDialog(options) == QDialog::Accepted;
}

void runExportCommand(const QString &name, const QList<ExportField> &fields, QWidget *parent,
    const std::function<qint64(Exporter &)> &write)
{
    Exporter exporter;
    exporter.fileName
        = exportFolder() + u'/' + Exporter::safeFileName(name) + QStringLiteral(".csv");
    exporter.sqlTarget.table = name;
    // An empty engine name gives the SQL target the MySQL dialect.
    exporter.sqlTarget.engineFamily = TipoBanco.isEmpty() ? QStringLiteral("mysql") : TipoBanco;
    if (Conexao && Conexao->isConnected())
        exporter.sqlTarget.backslashMode = Conexao->backslashMode();
    // Only a cancelled window, a successful write or a non-export exception leaves this loop.
    while (true) {
        if (!chooseExport(exporter, fields, parent))
            return;
        try {
            const qint64 rows = write(exporter);
            Dialogs::messageBox(u"exp_concluido", u"mensagem", QMessageBox::Information,
                QMessageBox::Ok,
                { QString::number(rows), QDir::toNativeSeparators(exporter.fileName) });
            return;
        } catch (const ExportError &error) {
            Dialogs::messageBox(u"nome_arquivo", u"mensagem", QMessageBox::Information,
                QMessageBox::Ok, Dialogs::errorArguments(error.message()));
        } catch (const std::exception &error) {
            Dialogs::errorBox(u"erro_acesso_dados", QString::fromUtf8(error.what()));
            return;
        }
    }
}
