#include "scripts/DumpWriter.h"

#include "catalogue/DefinitionText.h"
#include "platform/db/Connection.h"
#include "platform/db/SqlError.h"
#include "platform/db/SqlText.h"

#include <QIODevice>
#include <QRegularExpression>

#include <array>

namespace {

const QString crlf = QStringLiteral("\r\n");
constexpr qsizetype flushSize = 1024 * 1024;

// A header value on one comment line: a line break in a name would end the comment and
// turn the rest of the name into a statement of the script.
QString oneLine(QString text)
{
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

// What follows a backslash for the bytes that need one; 0 for bytes written as they are.
constexpr std::array<char, 256> escapes = [] {
    std::array<char, 256> table {};
    table[0] = '0';
    table['\n'] = 'n';
    table['\r'] = 'r';
    table['\\'] = '\\';
    table[0x1a] = 'Z';
    table['\''] = '\'';
    return table;
}();

// The loading session's settings the script changes, in this order, each saved first and
// given back in the trailer. The SQL mode lets whatever the server holds load back (no strict
// mode, zero dates allowed) and keeps a 0 in an AUTO_INCREMENT column; the character sets
// (saved without a value) are set by SET NAMES after the last of them.
struct ScriptSetting
{
    const char *variable;
    const char *value;
};
constexpr ScriptSetting scriptSettings[] = {
    { "UNIQUE_CHECKS", "0" },
    { "FOREIGN_KEY_CHECKS", "0" },
    { "SQL_MODE", "'NO_AUTO_VALUE_ON_ZERO'" },
    { "CHARACTER_SET_CLIENT", nullptr },
    { "CHARACTER_SET_RESULTS", nullptr },
    { "COLLATION_CONNECTION", nullptr },
    { "TIME_ZONE", "'+00:00'" },
    { "AUTOCOMMIT", nullptr },
};

void appendHex(QByteArray &out, QByteArrayView bytes)
{
    static constexpr char digits[] = "0123456789abcdef";
    const qsizetype start = out.size();
    out.resize(start + 2 + 2 * bytes.size());
    char *p = out.data() + start;
    *p++ = '0';
    *p++ = 'x';
    for (const char c : bytes) {
        *p++ = digits[quint8(c) >> 4];
        *p++ = digits[quint8(c) & 0xf];
    }
}

void appendBits(QByteArray &out, QByteArrayView bytes)
{
    out += "b'";
    for (const char c : bytes) {
        for (int bit = 7; bit >= 0; --bit)
            out += (quint8(c) >> bit) & 1 ? '1' : '0';
    }
    out += '\'';
}

} // namespace

DumpWriter::DumpWriter(Connection &session, const QString &database, QIODevice &output)
    : m_session(session)
    , m_database(database)
    , m_output(output)
{
}

void DumpWriter::appendQuotedText(QByteArray &out, QByteArrayView value)
{
    out += '\'';
    const char *data = value.data();
    const qsizetype size = value.size();
    qsizetype plainFrom = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const char escape = escapes[quint8(data[i])];
        if (!escape)
            continue;
        out.append(data + plainFrom, i - plainFrom);
        // A quote is doubled, as the literal helper of the program does everywhere.
        out += escape == '\'' ? '\'' : '\\';
        out += escape;
        plainFrom = i + 1;
    }
    out.append(data + plainFrom, size - plainFrom);
    out += '\'';
}

QString DumpWriter::literal(const QString &text) const
{
    // The script's own mode reads backslashes as escapes, whatever this session does.
    return quoteLiteral(text, QStringLiteral("mysql"), BackslashMode::Escape);
}

void DumpWriter::flushIfFull()
{
    if (m_buffer.size() >= flushSize)
        flush();
}

void DumpWriter::flush()
{
    if (m_buffer.isEmpty())
        return;
    if (m_output.write(m_buffer) != m_buffer.size())
        throw DumpOutputError(m_output.errorString());
    m_buffer.clear();
}

void DumpWriter::write()
{
    m_skipped.clear();
    m_buffer.clear();
    m_buffer.reserve(flushSize + flushSize / 4);

    const auto run = [this](const char *sql) { m_session.executeDirect(QString::fromLatin1(sql)); };
    // Rows come as the server's own text in utf8mb4, times in UTC, and definitions are read
    // without a mode of the session (ANSI_QUOTES, say) changing how they are written.
    run("SET @OLD_SQL_MODE=@@SQL_MODE, SQL_MODE='NO_AUTO_VALUE_ON_ZERO'");
    run("SET @OLD_CHARACTER_SET_CLIENT=@@CHARACTER_SET_CLIENT, "
        "@OLD_CHARACTER_SET_RESULTS=@@CHARACTER_SET_RESULTS, "
        "@OLD_COLLATION_CONNECTION=@@COLLATION_CONNECTION");
    run("SET NAMES utf8mb4");
    run("SET @OLD_TIME_ZONE=@@TIME_ZONE, TIME_ZONE='+00:00'");

    const auto restore = [this] {
        for (const char *sql :
            { "SET SQL_MODE=@OLD_SQL_MODE", "SET CHARACTER_SET_CLIENT=@OLD_CHARACTER_SET_CLIENT",
                "SET CHARACTER_SET_RESULTS=@OLD_CHARACTER_SET_RESULTS",
                "SET COLLATION_CONNECTION=@OLD_COLLATION_CONNECTION",
                "SET TIME_ZONE=@OLD_TIME_ZONE" }) {
            try {
                m_session.executeDirect(QString::fromLatin1(sql));
            } catch (const SqlError &) {
                // Best effort: the session is the dump's own, or gone.
            }
        }
    };
    try {
        writeHeader();
        if (m_choices.tables || m_choices.rows) {
            for (const QString &table :
                names(QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE "
                                     "TABLE_SCHEMA = %1 AND TABLE_TYPE IN ('BASE TABLE', "
                                     "'SYSTEM VERSIONED') ORDER BY TABLE_NAME")))
                writeTable(table);
        }
        // Routines before views, which may call them; triggers last, after every row.
        if (m_choices.procedures)
            writeBlocks(QStringLiteral("PROCEDURE"));
        if (m_choices.functions)
            writeBlocks(QStringLiteral("FUNCTION"));
        if (m_choices.views)
            writeViews();
        if (m_choices.events)
            writeBlocks(QStringLiteral("EVENT"));
        if (m_choices.triggers)
            writeBlocks(QStringLiteral("TRIGGER"));
        writeTrailer();
        flush();
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

void DumpWriter::writeHeader()
{
    const QString line = QStringLiteral("-- ") + QString(76, u'-') + crlf;
    QString text = line;
    text += QStringLiteral("-- Software        :  ") + oneLine(m_header.software) + crlf;
    text += QStringLiteral("-- Server Version  :  ") + oneLine(m_header.serverVersion) + crlf;
    text += QStringLiteral("-- Database        :  ") + oneLine(m_database) + crlf;
    text += QStringLiteral("-- Host            :  ") + oneLine(m_header.host) + crlf;
    text += QStringLiteral("-- Date/Time       :  ") + oneLine(m_header.dateTime) + crlf;
    text += line + crlf;
    for (const ScriptSetting &setting : scriptSettings) {
        const QString variable = QString::fromLatin1(setting.variable);
        text += QStringLiteral("SET @OLD_") + variable + QStringLiteral("=@@") + variable;
        if (setting.value)
            text += QStringLiteral(", ") + variable + u'=' + QString::fromLatin1(setting.value);
        text += u';' + crlf;
        if (variable == u"COLLATION_CONNECTION")
            text += QStringLiteral("SET NAMES utf8mb4;") + crlf;
    }
    if (m_choices.createDatabase) {
        const QString name = quoteIdentifier(m_database);
        text += crlf + QStringLiteral("DROP DATABASE IF EXISTS ") + name + QStringLiteral(";")
            + crlf;
        text
            += QStringLiteral("CREATE DATABASE IF NOT EXISTS ") + name + QStringLiteral(" ") + crlf;
        text += QStringLiteral("  DEFAULT CHARACTER SET ") + m_header.databaseCharset + crlf;
        text += QStringLiteral("  DEFAULT COLLATE ") + m_header.databaseCollation
            + QStringLiteral(";") + crlf + crlf;
        text += QStringLiteral("USE ") + name + QStringLiteral(";") + crlf;
    }
    append(text);
}

void DumpWriter::writeTrailer()
{
    QString text = crlf;
    for (const ScriptSetting &setting : scriptSettings) {
        const QString variable = QString::fromLatin1(setting.variable);
        text += QStringLiteral("SET ") + variable + QStringLiteral("=@OLD_") + variable + u';'
            + crlf;
    }
    append(text);
}

QStringList DumpWriter::names(const QString &sql)
{
    QStringList result;
    const ResultSet set = m_session.query(sql.arg(quoteLiteral(m_session, m_database)));
    for (const Row &row : set.rows)
        result.append(row.at(0).toString());
    return result;
}

QStringList DumpWriter::showCreate(const QString &kind, const QString &name)
{
    const QString object = kind + QStringLiteral(" ") + quoteQualifiedName(m_database, name);
    QStringList values;
    try {
        const ResultSet set = m_session.query(QStringLiteral("SHOW CREATE ") + object);
        if (!set.rows.isEmpty()) {
            for (const QVariant &value : set.rows.first())
                values.append(value.toString());
        }
    } catch (const SqlError &) {
        if (!m_session.isConnected())
            throw;
        values.clear();
    }
    // The definition column: 1 for tables and views, 2 for routines and triggers, 3 for
    // events. Without it (no right to read the body) the object is left out, not emptied.
    const int column = kind == u"TABLE" || kind == u"VIEW" ? 1 : kind == u"EVENT" ? 3 : 2;
    if (values.size() <= column || values.at(column).isEmpty()) {
        m_skipped.append(object);
        return {};
    }
    return values;
}

void DumpWriter::writeTable(const QString &table)
{
    if (m_progress)
        m_progress(table);
    if (m_choices.tables) {
        const QStringList created = showCreate(QStringLiteral("TABLE"), table);
        if (created.isEmpty())
            return;
        QString definition = created.at(1);
        if (!m_choices.rows) {
            // Without rows the next auto-increment value means nothing to the new table.
            static const QRegularExpression autoIncrement(
                QStringLiteral("\\sAUTO_INCREMENT\\s*\\=\\s*\\d+\\s"),
                QRegularExpression::CaseInsensitiveOption);
            definition.replace(autoIncrement, QStringLiteral(" "));
        }
        append(crlf + QStringLiteral("DROP TABLE IF EXISTS ") + quoteIdentifier(table)
            + QStringLiteral(";") + crlf + definition + QStringLiteral(";") + crlf);
        flushIfFull();
    }
    if (m_choices.rows)
        writeRows(table);
}

QList<DumpWriter::Column> DumpWriter::insertableColumns(const QString &table)
{
    // Generated columns take no values; invisible ones do, and only a named list reaches them.
    const ResultSet set = m_session.query(
        QStringLiteral(
            "SELECT COLUMN_NAME, DATA_TYPE, IS_GENERATED FROM information_schema.COLUMNS "
            "WHERE TABLE_SCHEMA = %1 AND TABLE_NAME = %2 ORDER BY ORDINAL_POSITION")
            .arg(quoteLiteral(m_session, m_database), quoteLiteral(m_session, table)));
    QList<Column> columns;
    for (const Row &row : set.rows) {
        if (row.at(2).toString().compare(u"NEVER", Qt::CaseInsensitive) != 0)
            continue;
        const QString type = row.at(1).toString();
        columns.append({ row.at(0).toString(), type.compare(u"bit", Qt::CaseInsensitive) == 0,
            type.compare(u"float", Qt::CaseInsensitive) == 0 });
    }
    return columns;
}

void DumpWriter::writeRows(const QString &table)
{
    const QList<Column> columns = insertableColumns(table);
    if (columns.isEmpty())
        return;
    QStringList quoted;
    QStringList selected;
    for (const Column &column : columns) {
        quoted.append(quoteIdentifier(column.name));
        // As a double, a FLOAT's text has the digits that load back the very same FLOAT.
        selected.append(column.single
                ? QStringLiteral("CAST(") + quoted.last() + QStringLiteral(" AS DOUBLE)")
                : quoted.last());
    }
    const QString list = quoted.join(QStringLiteral(", "));
    const QString name = quoteIdentifier(table);

    auto cursor
        = m_session.openCursor(QStringLiteral("SELECT ") + selected.join(QStringLiteral(", "))
            + QStringLiteral(" FROM ") + quoteQualifiedName(m_database, table));
    const QList<ColumnInfo> &info = cursor->columns();
    std::vector<char> kinds(size_t(columns.size()));
    for (qsizetype i = 0; i < columns.size(); ++i)
        kinds[size_t(i)] = columns.at(i).bit ? 'b' : info.at(i).binary ? 'x' : 't';

    QString prefix;
    switch (m_choices.insert) {
    case DumpChoices::Insert::Plain:
    case DumpChoices::Insert::DeleteFirst:
        prefix = QStringLiteral("INSERT INTO ");
        break;
    case DumpChoices::Insert::Ignore:
        prefix = QStringLiteral("INSERT IGNORE INTO ");
        break;
    case DumpChoices::Insert::Replace:
        prefix = QStringLiteral("REPLACE INTO ");
        break;
    }
    const QByteArray rowStart
        = (prefix + name + QStringLiteral(" (") + list + QStringLiteral(") VALUES (")).toUtf8();

    bool first = true;
    while (cursor->next()) {
        if (first) {
            first = false;
            append(crlf + QStringLiteral("ALTER TABLE ") + name + QStringLiteral(" DISABLE KEYS;")
                + crlf + QStringLiteral("SET AUTOCOMMIT=0;") + crlf);
            if (m_choices.insert == DumpChoices::Insert::DeleteFirst)
                append(QStringLiteral("DELETE FROM ") + name + QStringLiteral(";") + crlf);
        }
        m_buffer += rowStart;
        for (size_t i = 0; i < kinds.size(); ++i) {
            if (i)
                m_buffer += ", ";
            const QByteArrayView value = cursor->rawValue(int(i));
            if (value.isNull())
                m_buffer += "NULL";
            else if (kinds[i] == 'b')
                appendBits(m_buffer, value);
            else if (kinds[i] == 'x' && !value.isEmpty())
                appendHex(m_buffer, value);
            else
                appendQuotedText(
                    m_buffer, value); // an empty binary value too: 0x alone is no literal
        }
        m_buffer += ");\r\n";
        flushIfFull();
    }
    if (!first)
        append(QStringLiteral("COMMIT;") + crlf + QStringLiteral("ALTER TABLE ") + name
            + QStringLiteral(" ENABLE KEYS;") + crlf);
}

void DumpWriter::writeViews()
{
    // A view goes after the views it reads from: the server's text of a view names each
    // table or view it uses as `database`.`name`.
    const ResultSet set = m_session.query(
        QStringLiteral("SELECT TABLE_NAME, VIEW_DEFINITION FROM information_schema.VIEWS "
                       "WHERE TABLE_SCHEMA = %1 ORDER BY TABLE_NAME")
            .arg(quoteLiteral(m_session, m_database)));
    QStringList pending;
    QStringList bodies;
    for (const Row &row : set.rows) {
        pending.append(row.at(0).toString());
        bodies.append(row.at(1).toString());
    }
    QStringList ordered;
    while (!pending.isEmpty()) {
        qsizetype ready = -1;
        for (qsizetype i = 0; i < pending.size() && ready < 0; ++i) {
            bool waits = false;
            for (qsizetype j = 0; j < pending.size() && !waits; ++j) {
                waits = j != i
                    && bodies.at(i).contains(quoteQualifiedName(m_database, pending.at(j)));
            }
            if (!waits)
                ready = i;
        }
        if (ready < 0)
            ready = 0; // a loop of names (one only looks like a reference): keep name order
        ordered.append(pending.takeAt(ready));
        bodies.removeAt(ready);
    }
    for (const QString &view : ordered) {
        if (m_progress)
            m_progress(view);
        const QStringList created = showCreate(QStringLiteral("VIEW"), view);
        if (created.isEmpty())
            continue;
        append(crlf + QStringLiteral("DROP VIEW IF EXISTS ") + quoteIdentifier(view)
            + QStringLiteral(";") + crlf + layoutViewDefinition(created.at(1)) + QStringLiteral(";")
            + crlf);
        flushIfFull();
    }
}

void DumpWriter::writeBlocks(const QString &kind)
{
    QString sql;
    if (kind == u"EVENT") {
        sql = QStringLiteral(
            "SELECT EVENT_NAME FROM information_schema.EVENTS WHERE EVENT_SCHEMA = "
            "%1 ORDER BY EVENT_NAME");
    } else if (kind == u"TRIGGER") {
        // By table and then in the order the server fires them, which is creation order.
        sql = QStringLiteral("SELECT TRIGGER_NAME FROM information_schema.TRIGGERS WHERE "
                             "TRIGGER_SCHEMA = %1 ORDER BY EVENT_OBJECT_TABLE, ACTION_ORDER, "
                             "TRIGGER_NAME");
    } else {
        sql = QStringLiteral("SELECT ROUTINE_NAME FROM information_schema.ROUTINES WHERE "
                             "ROUTINE_SCHEMA = %1 AND ROUTINE_TYPE = '")
            + kind + QStringLiteral("' ORDER BY ROUTINE_NAME");
    }
    for (const QString &name : names(sql)) {
        if (m_progress)
            m_progress(name);
        const QStringList created = showCreate(kind, name);
        if (created.isEmpty())
            continue;
        if (kind == u"EVENT")
            writeBlock(kind, name, created.at(3), created.at(1), created.at(2));
        else
            writeBlock(kind, name, created.at(2), created.at(1), {});
    }
}

void DumpWriter::writeBlock(const QString &kind, const QString &name, const QString &definition,
    const QString &sqlMode, const QString &timeZone)
{
    // Each object is created under the SQL mode (and an event under the time zone) it was
    // made with, which its body keeps for its whole life.
    QString text = crlf + QStringLiteral("DROP ") + kind + QStringLiteral(" IF EXISTS ")
        + quoteIdentifier(name) + QStringLiteral(";") + crlf;
    text += QStringLiteral("SET @OLD_OBJECT_SQL_MODE=@@SQL_MODE, SQL_MODE=") + literal(sqlMode)
        + QStringLiteral(";") + crlf;
    if (!timeZone.isEmpty())
        text += QStringLiteral("SET @OLD_OBJECT_TIME_ZONE=@@TIME_ZONE, TIME_ZONE=")
            + literal(timeZone) + QStringLiteral(";") + crlf;
    text += QStringLiteral("DELIMITER $$") + crlf + definition + QStringLiteral(" $$") + crlf;
    text += QStringLiteral("DELIMITER ;") + crlf;
    text += QStringLiteral("SET SQL_MODE=@OLD_OBJECT_SQL_MODE;") + crlf;
    if (!timeZone.isEmpty())
        text += QStringLiteral("SET TIME_ZONE=@OLD_OBJECT_TIME_ZONE;") + crlf;
    append(text);
    flushIfFull();
}
