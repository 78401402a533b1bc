#pragma once

#include <QString>
#include <QStringList>

// Saving an SQL text to a file the user picks, as the definition panes and the schema
// dialogs do it.

// What the SQL file dialog remembers between uses: the last chosen file name and the
// folder of the last saved file.
struct SqlFileDialogState
{
    QString fileName = QStringLiteral("script.sql");
    QString folder;
};

// Writes the lines to the file, each ended by CR LF, replacing what it held; UTF-8.
// Throws std::runtime_error with the system's reason when the file cannot be written.
void writeSqlFile(const QString &path, const QStringList &lines);

// Asks for a file (dialog title `title`, filter "Script SQL|*.sql;*.SQL;*.Sql", ".sql" added
// to a name without an extension) and writes the lines there with writeSqlFile. Cancelling
// writes nothing. A failed write shows the error box "erro_salvar_arquivo" with the system's
// reason. True when the file was written.
bool saveSqlFileAs(SqlFileDialogState &state, const QString &title, const QStringList &lines);

class QAction;
class QWidget;
class SqlEditor;

// The save, select-all and copy commands over an SQL text, as buttons and menu items.
struct SqlTextCommands
{
    QWidget *saveButton = nullptr;
    QWidget *selectAllButton = nullptr;
    QWidget *copyButton = nullptr;
    QAction *saveItem = nullptr;
    QAction *selectAllItem = nullptr;
    QAction *copyItem = nullptr;

    // Save and select all while the editor holds text; copy while it has a selection.
    void update(const SqlEditor &editor) const;
    void update(bool hasText, bool hasSelection) const;
};
