/*
 * Turns a QBModelFile into the lines of a model file and back. The writer emits a header and a
 * fixed line, then sections opened by bracketed marker lines: options with the window and panel
 * lines, the database, and one line per table, per link and per grid column, followed by the end
 * marker. Each data line is its values joined by commas and closed by a semicolon. The reader
 * takes the first seven lines by position and the variable sections by their markers. Every check
 * throws Malformed with the line it failed on, which becomes the reported problem.
 */
#include "QueryModelFile.h"

#include "QueryStatement.h"

#include <QSet>

#include <algorithm>

namespace {

const QString optionsLine = QStringLiteral("[Options]");
const QString databaseLine = QStringLiteral("[Database]");
const QString tablesLine = QStringLiteral("[Tables]");
const QString linksLine = QStringLiteral("[Links]");
const QString columnsLine = QStringLiteral("[Columns]");
const QString endLine = QStringLiteral("[End]");

QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

QString dataLine(const QStringList &values)
{
    return values.join(u',') + u';';
}

// The values of a data line, taken as the reader takes them: up to each ",", the last one
// up to ";".
QStringList tokens(QString line)
{
    QStringList values;
    for (;;) {
        // A semicolon is looked for only when no comma is left, so a semicolon inside a value ends
        // nothing: "a;b,c;" gives "a;b" and "c". Text after the last separator is dropped, and a
        // line with neither separator gives no values.
        qsizetype end = line.indexOf(u',');
        if (end < 0)
            end = line.indexOf(u';');
        if (end < 0)
            return values;
        values << line.left(end);
        line.remove(0, end + 1);
    }
}

// Thrown by every check below and caught once in readModelFile, which reports the line plus 1.
struct Malformed
{
    int line; // from 0
};

// Spaces around the number are allowed; anything toInt cannot read throws for the given line.
int number(const QString &text, int line)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        throw Malformed { line };
    return value;
}

// Window sizes and places are pixels: beyond the largest a window system takes, the
// number is not one the window ever saved.
constexpr int largestCoordinate = 32767;

// A number within [lowest, largest]; any other text makes the line malformed.
int bounded(const QString &text, int line, int lowest, int largest)
{
    const int value = number(text, line);
    if (value < lowest || value > largest)
        throw Malformed { line };
    return value;
}

// A missing value makes the line malformed rather than reading as empty.
QString value(const QStringList &values, qsizetype index, int line)
{
    if (index >= values.size())
        throw Malformed { line };
    return values.at(index);
}

// A plain linear search, so it works on any container with begin and end, such as the fixed word
// lists.
template<typename Words> bool listed(const Words &words, const QString &text)
{
    return std::find(words.begin(), words.end(), text) != words.end();
}

} // namespace

std::optional<QStringList> writeModelFile(const QBModelFile &model, QString *refusedName)
{
    QStringList names = { model.databaseName };
    for (const QBModelFile::Table &table : model.tables)
        names << table.name;
    for (const QBModelFile::Column &column : model.columns)
        names << column.field << column.table << column.show << column.group;
    // Every free-text name is checked first, because tokens would split it at a comma or
    // semicolon. The first offending name is reported, in the order database, tables, then each
    // column's field, table, show and group.
    for (const QString &name : names) {
        if (name.contains(u',') || name.contains(u';')) {
            if (refusedName)
                *refusedName = name;
            return std::nullopt;
        }
    }

    QStringList lines
        = { modelFileHeader, QStringLiteral("# Don't change this file !"), optionsLine };
    // A maximized window writes "+" alone in place of its four numbers, and the reader then leaves
    // those numbers at their defaults.
    lines << (model.maximized ? QStringLiteral("+")
                              : dataLine({ QString::number(model.top), QString::number(model.left),
                                  QString::number(model.height), QString::number(model.width) }));
    lines << dataLine({ flag(model.tablesShown), QString::number(model.tablesWidth),
        flag(model.pagesShown), QString::number(model.pagesHeight) });
    lines << databaseLine << dataLine({ model.databaseName, flag(model.showSystemTables) });
    lines << tablesLine;
    for (const QBModelFile::Table &table : model.tables) {
        QStringList values
            = { table.name, QString::number(table.top), QString::number(table.left) };
        // An unknown tick is written as an empty value, which the reader turns back into none:
        // ticks true, none and false at top 10 and left 20 give "name,10,20,1,,0;".
        for (const std::optional<bool> &tick : table.ticks)
            values << (tick ? flag(*tick) : QString());
        lines << dataLine(values);
    }
    lines << linksLine;
    for (const QBModelFile::Link &link : model.links) {
        lines << dataLine({ link.table1, QString::number(link.fieldIndex1), link.table2,
            QString::number(link.fieldIndex2), QString::number(link.linkOperator),
            QString::number(link.joinType) });
    }
    lines << columnsLine;
    for (const QBModelFile::Column &column : model.columns) {
        lines << dataLine({ QString::number(column.number), column.field, column.table, column.show,
            column.sort, column.function, column.group });
    }
    lines << endLine;
    return lines;
}

ModelFileReading readModelFile(const QStringList &lines, const QString &fileName,
    const QStringList &showWords, const QString &showWord, const QStringList &groupWords,
    const QString &groupWord)
{
    ModelFileReading reading;
    // Past the end, lines.value gives a null string, so an empty list is reported as a wrong
    // header.
    if (lines.value(0) != modelFileHeader) {
        reading.problem = { QStringLiteral("dqb_18"), { fileName } };
        return reading;
    }
    QBModelFile model;
    try {
        if (lines.size() < 8)
            throw Malformed { int(lines.size()) };
        // Only the window, panel and database lines are read by position; the marker lines between
        // them are not compared.
        if (lines.at(3) == u"+") {
            model.maximized = true;
        } else {
            const QStringList window = tokens(lines.at(3));
            const int far = largestCoordinate;
            // Places may be negative, sizes must be at least 1, and all stay within ±32767.
            model.top = bounded(value(window, 0, 3), 3, -far, far);
            model.left = bounded(value(window, 1, 3), 3, -far, far);
            model.height = bounded(value(window, 2, 3), 3, 1, far);
            model.width = bounded(value(window, 3, 3), 3, 1, far);
        }
        const QStringList panels = tokens(lines.at(4));
        // Any non-zero number counts as shown.
        model.tablesShown = number(value(panels, 0, 4), 4) != 0;
        model.tablesWidth = bounded(value(panels, 1, 4), 4, 0, largestCoordinate);
        model.pagesShown = number(value(panels, 2, 4), 4) != 0;
        model.pagesHeight = bounded(value(panels, 3, 4), 4, 0, largestCoordinate);
        const QStringList database = tokens(lines.at(6));
        model.databaseName = value(database, 0, 6);
        model.showSystemTables = number(value(database, 1, 6), 6) != 0;

        int line = 8;
        QSet<QString> tableNames;
        // Table lines run from the end of the fixed part up to the links marker. If that marker is
        // missing they run to the end, and a later marker such as the columns one fails as a line
        // without values.
        for (; line < lines.size() && lines.at(line) != linksLine; ++line) {
            const QStringList values = tokens(lines.at(line));
            QBModelFile::Table table;
            table.name = value(values, 0, line);
            // Names must be non-empty and unique, since links find their tables by name.
            if (table.name.isEmpty() || tableNames.contains(table.name))
                throw Malformed { line };
            tableNames.insert(table.name);
            table.top
                = bounded(value(values, 1, line), line, -largestCoordinate, largestCoordinate);
            table.left
                = bounded(value(values, 2, line), line, -largestCoordinate, largestCoordinate);
            // Every value after top and left is a tick, and an empty value means none.
            for (qsizetype i = 3; i < values.size(); ++i) {
                if (values.at(i).isEmpty())
                    table.ticks << std::nullopt;
                else
                    table.ticks << (number(values.at(i), line) != 0);
            }
            model.tables << table;
        }
        // The increment steps over the links marker. Only table names seen above may be used by a
        // link, so tables must come before links.
        for (++line; line < lines.size() && lines.at(line) != columnsLine; ++line) {
            const QStringList values = tokens(lines.at(line));
            QBModelFile::Link link;
            link.table1 = value(values, 0, line);
            link.fieldIndex1 = number(value(values, 1, line), line);
            link.table2 = value(values, 2, line);
            link.fieldIndex2 = number(value(values, 3, line), line);
            link.linkOperator = number(value(values, 4, line), line);
            link.joinType = number(value(values, 5, line), line);
            // A negative join type is kept: it leaves the link out of the FROM clause.
            const bool known = tableNames.contains(link.table1) && tableNames.contains(link.table2);
            // Field indexes start at 1 and the operator must index LinkOperators, while the join
            // type is bounded only from above.
            const bool inRange = link.fieldIndex1 > 0 && link.fieldIndex2 > 0
                && link.linkOperator >= 0 && link.linkOperator < int(LinkOperators.size())
                && link.joinType < int(JoinWords.size());
            bool repeated = false;
            // A link is repeated when it joins the same two fields in either direction, whatever
            // its operator or join: A,2,B,3 after B,3,A,2 is refused.
            for (const QBModelFile::Link &other : std::as_const(model.links)) {
                const bool same = other.table1 == link.table1 && other.table2 == link.table2
                    && other.fieldIndex1 == link.fieldIndex1
                    && other.fieldIndex2 == link.fieldIndex2;
                const bool swapped = other.table1 == link.table2 && other.table2 == link.table1
                    && other.fieldIndex1 == link.fieldIndex2
                    && other.fieldIndex2 == link.fieldIndex1;
                repeated = repeated || same || swapped;
            }
            if (!known || !inRange || repeated)
                throw Malformed { line };
            model.links << link;
        }
        for (++line; line < lines.size() && lines.at(line) != endLine; ++line) {
            const QStringList values = tokens(lines.at(line));
            QBModelFile::Column column;
            column.number = number(value(values, 0, line), line);
            // Each column number is at most one more than the count read so far, so the first must
            // be 1 and no number skips ahead: a first line numbered 3 is refused.
            if (column.number < 1 || column.number > model.columns.size() + 1)
                throw Malformed { line };
            column.field = value(values, 1, line);
            column.table = value(values, 2, line);
            column.show = value(values, 3, line);
            column.sort = value(values, 4, line);
            column.function = value(values, 5, line);
            column.group = value(values, 6, line);
            // Sort and function cells must be exact words of SortWords and FunctionWords. Show and
            // group cells are free text, mapped only when they match a known word.
            if (!listed(SortWords, column.sort) || !listed(FunctionWords, column.function))
                throw Malformed { line };
            if (showWords.contains(column.show))
                column.show = showWord;
            if (groupWords.contains(column.group))
                column.group = groupWord;
            model.columns << column;
        }
    } catch (const Malformed &malformed) {
        // The line is reported counting from 1, together with the file name, and no model is
        // returned.
        reading.problem
            = { QStringLiteral("dqb_21"), { fileName, QString::number(malformed.line + 1) } };
        return reading;
    }
    // Only a file that passed every check sets model; problem then keeps its empty key.
    reading.model = model;
    return reading;
}
