#pragma once

// The query builder's model file: the window's layout, the database, the table boxes with
// their ticks, the links and the grid columns, as text lines. Reading checks the whole file
// before anything is applied, so a bad file leaves the model on screen as it was.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

inline const QString modelFileHeader = QStringLiteral("# Visual Query Builder - Vexa Admin");
inline const QString modelFileFilter
    = QStringLiteral("QBuilder file (*.qb)|*.qb|All files (*.*)|*.*");

struct QBModelFile
{
    struct Table
    {
        QString name;
        int top = 0;
        int left = 0;
        QList<std::optional<bool>> ticks; // per item from "*" on; none: leave the item as it is
        bool operator==(const Table &) const = default;
    };
    struct Link
    {
        QString table1;
        int fieldIndex1 = 0;
        QString table2;
        int fieldIndex2 = 0;
        int linkOperator = 0;
        int joinType = 0;
        bool operator==(const Link &) const = default;
    };
    struct Column
    {
        int number = 1;
        QString field, table, show, sort, function, group;
        bool operator==(const Column &) const = default;
    };

    bool maximized = false;
    int top = 0, left = 0, height = 620, width = 1008;
    bool tablesShown = true;
    int tablesWidth = 154;
    bool pagesShown = true;
    int pagesHeight = 164;
    QString databaseName;
    bool showSystemTables = false;
    QList<Table> tables;
    QList<Link> links;
    QList<Column> columns;
};

// The file's lines; none, with the name that cannot be written in `refusedName`, when a
// name holds "," or ";" (the file could not be read back).
std::optional<QStringList> writeModelFile(const QBModelFile &model, QString *refusedName = nullptr);

// Why a file could not be read: a language key and its arguments.
struct ModelFileProblem
{
    QString key;
    QStringList arguments;
};

// Reads the lines of a model file. The show and group cells written in any language
// (`showWords`, `groupWords`) come back as `showWord` and `groupWord`.
struct ModelFileReading
{
    std::optional<QBModelFile> model;
    ModelFileProblem problem;
};
ModelFileReading readModelFile(const QStringList &lines, const QString &fileName,
    const QStringList &showWords, const QString &showWord, const QStringList &groupWords,
    const QString &groupWord);
