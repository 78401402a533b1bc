/*
 * writeSqlFile writes through a QSaveFile, so the target is replaced only after every line was
 * written. saveSqlFileAs asks for the path, writes there and updates the dialog state.
 * SqlTextCommands enables its buttons and menu items from whether the editor holds text and has a
 * selection.
 */
#include "SqlFileSave.h"

#include "platform/editor/SqlEditor.h"
#include "platform/ui/Dialogs.h"

#include <QAction>

#include <QFileInfo>
#include <QSaveFile>
#include <QWidget>

#include <stdexcept>

void writeSqlFile(const QString &path, const QStringList &lines)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error(file.errorString().toStdString());
    for (const QString &line : lines) {
        file.write(line.toUtf8());
        file.write("\r\n", 2);
    }
    // Until commit nothing reaches the target path; a failed commit leaves the old file as it was.
    if (!file.commit())
        throw std::runtime_error(file.errorString().toStdString());
}

bool saveSqlFileAs(SqlFileDialogState &state, const QString &title, const QStringList &lines)
{
    QString path = Dialogs::saveFileName(title, state.folder,
        QStringLiteral("Script SQL|*.sql;*.SQL;*.Sql"), QFileInfo(state.fileName).fileName());
    if (path.isEmpty())
        return false;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".sql");
    // The chosen name is remembered even when the write fails, while the folder moves only after a
    // successful write.
    state.fileName = path;
    try {
        writeSqlFile(path, lines);
    } catch (const std::exception &error) {
        Dialogs::errorBox(u"erro_salvar_arquivo", QString::fromStdString(error.what()));
        return false;
    }
    state.folder = QFileInfo(path).absolutePath();
    return true;
}

void SqlTextCommands::update(const SqlEditor &editor) const
{
    update(editor.length() > 0, editor.hasSelectedText());
}

void SqlTextCommands::update(bool hasText, bool hasSelection) const
{
    saveButton->setEnabled(hasText);
    saveItem->setEnabled(hasText);
    selectAllButton->setEnabled(hasText);
    selectAllItem->setEnabled(hasText);
    copyButton->setEnabled(hasSelection);
    copyItem->setEnabled(hasSelection);
}
