#include "scripts/DumpWriter.h"

#include "catalogue/DefinitionText.h"
#include "core/TextUtils.h"
#include "platform/db/Connection.h"
#include "platform/db/FieldType.h"
#include "platform/db/SqlError.h"
#include "platform/db/SqlText.h"

#include <QIODevice>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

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
// mode, zero dates allowed, a day the month lacks kept as stored by a session that allowed
// it) and keeps a 0 in an AUTO_INCREMENT column; the character sets (saved without a value)
// are set by SET NAMES after the last of them.
struct ScriptSetting
{
    const char *variable;
    const char *value;
};
constexpr ScriptSetting scriptSettings[] = {
    { "UNIQUE_CHECKS", "0" },
    { "FOREIGN_KEY_CHECKS", "0" },
    { "SQL_MODE", "'NO_AUTO_VALUE_ON_ZERO,ALLOW_INVALID_DATES'" },
    { "CHARACTER_SET_CLIENT", nullptr },
    { "CHARACTER_SET_RESULTS", nullptr },
    { "COLLATION_CONNECTION", nullptr },
    { "TIME_ZONE", "'+00:00'" },
    { "AUTOCOMMIT", nullptr },
    // Without it a reload into an empty database has a note for every DROP … IF EXISTS, which
    // a run that reports the server's warnings would show as such (mariadb-dump does the same).
    { "SQL_NOTES", "0" },
};

// Character sets in which a character's later bytes may be ASCII (katakana so, U+30BD, is
// 83 5C in sjis): the client, reading such text in another set, would take them for quotes,
// backslashes or delimiters.
bool asciiInsideCharacters(const QByteArray &characterSet)
{
    for (const char *name : { "big5", "cp932", "gb18030", "gbk", "sjis" }) {
        if (characterSet == name)
            return true;
    }
    return false;
}

// The delimiter of a routine, trigger or event: the shortest run of dollar signs, two at
// least, that its text does not hold.
QByteArray blockDelimiter(QByteArrayView text)
{
    QByteArray delimiter = "$$";
    while (text.indexOf(delimiter) >= 0)
        delimiter += '$';
    return delimiter;
}

// Whether an ENUM's type, as information_schema gives it (enum('a','it''s')), declares an
// empty member.
bool declaresEmptyMember(QStringView type)
{
    if (!type.startsWith(u"enum(", Qt::CaseInsensitive))
        return false;
    qsizetype i = 5;
    while (i < type.size() && type.at(i) == u'\'') {
        const qsizetype start = ++i;
        while (i < type.size()) {
            if (type.at(i) == u'\'' && i + 1 < type.size() && type.at(i + 1) == u'\'')
                i += 2;
            else if (type.at(i) == u'\'')
                break;
            else
                ++i;
        }
        if (i == start)
            return true;
        i += 2; // the closing quote and the comma (or the closing bracket)
    }
    return false;
}

// The value writers below write at p, which has room for the longest text of the value, and
// return the end of what they wrote.

char *writeQuoted(char *p, QByteArrayView value)
{
    *p++ = '\'';
    for (const char c : value) {
        const char escape = escapes[quint8(c)];
        if (!escape) {
            *p++ = c;
            continue;
        }
        // A quote is doubled, as the literal helper of the program does everywhere.
        *p++ = escape == '\'' ? '\'' : '\\';
        *p++ = escape;
    }
    *p++ = '\'';
    return p;
}

// The server's text of a number, date or time: digits, signs, points, colons, blanks and
// exponents, none of which takes a backslash, so the bytes go between the quotes as they are.
char *writeQuotedPlain(char *p, QByteArrayView value)
{
    *p++ = '\'';
    std::memcpy(p, value.data(), size_t(value.size()));
    p += value.size();
    *p++ = '\'';
    return p;
}

char *writeHex(char *p, QByteArrayView bytes)
{
    static constexpr char digits[] = "0123456789abcdef";
    *p++ = '0';
    *p++ = 'x';
    for (const char c : bytes) {
        *p++ = digits[quint8(c) >> 4];
        *p++ = digits[quint8(c) & 0xf];
    }
    return p;
}

// A binary value as an escaped string the server takes byte for byte whatever character set
// the loading session talks: mostly little more than its size, where hex digits double it.
char *writeEscapedBinary(char *p, QByteArrayView bytes)
{
    std::memcpy(p, "_binary ", 8);
    return writeQuoted(p + 8, bytes);
}

char *writeBits(char *p, QByteArrayView bytes)
{
    *p++ = 'b';
    *p++ = '\'';
    for (const char c : bytes) {
        for (int bit = 7; bit >= 0; --bit)
            *p++ = (quint8(c) >> bit) & 1 ? '1' : '0';
    }
    *p++ = '\'';
    return p;
}

char *writeBytes(char *p, QByteArrayView bytes)
{
    std::memcpy(p, bytes.data(), size_t(bytes.size()));
    return p + bytes.size();
}

} // namespace

// Writing the bytes into the file costs the kernel about as much as reading and writing the
// rows costs us (one INSERT a row makes a large file), so full buffers are written on a thread
// of their own while the next ones fill. Only the thread touches the output while it runs.
//
// A file that is made safe on disk when it takes its place (a QSaveFile syncs it before the
// rename) is synced as it grows: the disk then takes the file beside the reading of the rows,
// where one sync of the whole file at the end would hold the dump's last step for as long as
// the disk needs for all of it. A few buffers may wait while a sync runs; memory stays
// bounded at `waitingLimit` buffers beside the one being written.
class DumpWriter::OutputThread
{
public:
    // `syncHandle`: the file descriptor to sync every `syncSize` bytes, or -1 for none.
    OutputThread(QIODevice &output, int syncHandle)
        : m_output(output)
        , m_syncHandle(syncHandle)
        , m_thread([this] { run(); })
    {
    }

    // Stops after the write under way; buffers still waiting are dropped.
    ~OutputThread()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }

    // Takes the bytes of `buffer` to write and leaves it empty (with the storage of a buffer
    // written before, when there is one). Throws DumpOutputError when a write failed.
    void hand(QByteArray &buffer)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_pending.size() < waitingLimit || m_failed; });
        throwIfFailed();
        m_pending.push_back(std::move(buffer));
        buffer = QByteArray();
        if (!m_spare.empty()) {
            buffer.swap(m_spare.back());
            m_spare.pop_back();
        }
        lock.unlock();
        m_changed.notify_all();
    }

    // Waits until every buffer handed over is written. Throws DumpOutputError when a write
    // failed.
    void finish()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return (m_pending.empty() && !m_writing) || m_failed; });
        throwIfFailed();
    }

private:
    static constexpr size_t waitingLimit = 6;
    static constexpr qint64 syncSize = 8 * 1024 * 1024;

    void throwIfFailed() const
    {
        if (m_failed)
            throw DumpOutputError(m_error);
    }

    // Writes one buffer (and syncs when its turn has come); the error, null when none.
    QString writeOut(const QByteArray &work)
    {
        if (m_output.write(work) != work.size())
            return m_output.errorString();
        if (m_syncHandle < 0)
            return {};
        m_unsynced += work.size();
        if (m_unsynced < syncSize)
            return {};
        m_unsynced = 0;
        // What the device still buffers goes to the file first.
        if (auto *file = qobject_cast<QFileDevice *>(&m_output); file && !file->flush())
            return file->errorString();
        if (::fdatasync(m_syncHandle) != 0)
            return qt_error_string(errno);
        return {};
    }

    void run()
    {
        QByteArray work;
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [this] { return !m_pending.empty() || m_stop; });
            if (m_stop)
                return;
            work = std::move(m_pending.front());
            m_pending.pop_front();
            m_writing = true;
            lock.unlock();
            m_changed.notify_all();
            const QString error = writeOut(work);
            // The emptied buffer keeps its storage for a later hand-over.
            work.resize(0);
            lock.lock();
            m_writing = false;
            m_spare.push_back(std::move(work));
            work = QByteArray();
            if (!error.isNull()) {
                m_failed = true;
                m_error = error;
            }
            m_changed.notify_all();
            if (m_failed)
                return;
        }
    }

    QIODevice &m_output;
    const int m_syncHandle;
    qint64 m_unsynced = 0; // bytes written since the last sync (the thread's own)
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<QByteArray> m_pending; // full buffers in the order they are to be written
    std::vector<QByteArray> m_spare; // written buffers, emptied, keeping their storage
    bool m_writing = false;
    bool m_stop = false;
    bool m_failed = false;
    QString m_error;
    std::thread m_thread; // last: it starts once the rest is there
};

DumpWriter::DumpWriter(Session &session, const QString &database, QIODevice &output)
    : m_session(session)
    , m_database(database)
    , m_output(output)
{
}

DumpWriter::~DumpWriter() = default;

void DumpWriter::appendQuotedText(QByteArray &out, QByteArrayView value)
{
    const qsizetype start = out.size();
    out.resize(start + 2 + 2 * value.size());
    out.resize(writeQuoted(out.data() + start, value) - out.constData());
}

QString DumpWriter::literal(const QString &text) const
{
    // The script's own mode reads backslashes as escapes, whatever this session does.
    return quoteLiteral(text, QStringLiteral("mysql"), BackslashMode::Escape);
}

void DumpWriter::startObject(const QString &kind, const QString &name)
{
    checkText();
    m_object = kind + u' ' + quoteQualifiedName(m_database, name);
    if (m_progress)
        m_progress(name);
}

void DumpWriter::checkText()
{
    if (!m_choices.textOnly)
        return;
    // Rows and definitions end whole in the buffer, so a character never straddles a check.
    if (!QByteArrayView(m_buffer).sliced(m_checked).isValidUtf8())
        throw DumpNotTextError(m_object);
    m_checked = m_buffer.size();
}

void DumpWriter::flushIfFull()
{
    if (m_buffer.size() < flushSize)
        return;
    checkText();
    m_checked = 0;
    if (!m_outputThread) {
        // A file that its commit syncs is synced as it grows (see OutputThread).
        auto *file = qobject_cast<QSaveFile *>(&m_output);
        m_outputThread = std::make_unique<OutputThread>(m_output, file ? file->handle() : -1);
    }
    m_outputThread->hand(m_buffer);
    m_buffer.reserve(flushSize + flushSize / 4);
}

void DumpWriter::flush()
{
    checkText();
    m_checked = 0;
    if (m_outputThread) {
        if (!m_buffer.isEmpty())
            m_outputThread->hand(m_buffer);
        m_outputThread->finish();
        m_outputThread.reset();
    } else if (!m_buffer.isEmpty() && m_output.write(m_buffer) != m_buffer.size()) {
        throw DumpOutputError(m_output.errorString());
    }
    m_buffer.resize(0);
}

void DumpWriter::write()
{
    m_skipped.clear();
    m_buffer.clear();
    m_checked = 0;
    m_object.clear();
    m_historyInsertable.reset();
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
        // Only the session that had the settings gets them back: a session the server ended
        // took them with it, and a new one opened just for this would never have had them.
        const KeepSession keepSession(m_session);
        for (const char *sql :
            { "SET SQL_MODE=@OLD_SQL_MODE", "SET CHARACTER_SET_CLIENT=@OLD_CHARACTER_SET_CLIENT",
                "SET CHARACTER_SET_RESULTS=@OLD_CHARACTER_SET_RESULTS",
                "SET COLLATION_CONNECTION=@OLD_COLLATION_CONNECTION",
                "SET TIME_ZONE=@OLD_TIME_ZONE" }) {
            try {
                m_session.executeDirect(QString::fromLatin1(sql));
            } catch (const SqlError &) {
                // Best effort: the session is the dump's own, or gone.
                if (m_session.isLost())
                    return;
            }
        }
    };
    try {
        const QStringList collation
            = names(QStringLiteral("SELECT DEFAULT_COLLATION_NAME FROM information_schema.SCHEMATA "
                                   "WHERE SCHEMA_NAME = %1"));
        m_databaseCollation = collation.value(0).toUtf8();
        // A dump from a server tuned for large packets would otherwise hold statements that a
        // restore on a server left at its defaults refuses, losing the table and the rest.
        m_packetLimit = std::min(m_session.query(QStringLiteral("SELECT @@max_allowed_packet"))
                                     .rows.first()
                                     .at(0)
                                     .toLongLong(),
            defaultPacketLimit);
        writeHeader();
        if (m_choices.tables || m_choices.rows) {
            // Sequences first: a table's default may draw on one.
            writeSequences();
            const ResultSet tables = m_session.query(
                QStringLiteral("SELECT TABLE_NAME, TABLE_TYPE FROM information_schema.TABLES WHERE "
                               "TABLE_SCHEMA = %1 AND TABLE_TYPE IN ('BASE TABLE', "
                               "'SYSTEM VERSIONED') ORDER BY TABLE_NAME")
                    .arg(quoteLiteral(m_session, m_database)));
            for (const Row &row : tables.rows)
                writeTable(row.at(0).toString(), row.at(1).toString() == u"SYSTEM VERSIONED");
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
        // The output is the caller's again once the thread is gone.
        m_outputThread.reset();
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

QList<QByteArray> DumpWriter::showCreate(const QString &kind, const QString &name)
{
    const QString object = kind + QStringLiteral(" ") + quoteQualifiedName(m_database, name);
    // Tables and sequences keep their text in UTF-8. The other objects keep the text their
    // client sent, in that client's character set, which binary results give back untouched
    // (converted, a latin1 body would have to be sent back in utf8mb4).
    const bool asSent = kind != u"TABLE" && kind != u"SEQUENCE";
    const auto results = [this](const char *characterSet) {
        m_session.executeDirect(
            QStringLiteral("SET CHARACTER_SET_RESULTS=") + QString::fromLatin1(characterSet));
    };
    QList<QByteArray> values;
    try {
        if (asSent)
            results("binary");
        {
            const auto cursor = m_session.openCursor(QStringLiteral("SHOW CREATE ") + object);
            if (cursor->next()) {
                for (int i = 0; i < int(cursor->columns().size()); ++i)
                    values.append(cursor->rawValue(i).toByteArray());
            }
        }
        if (asSent)
            results("utf8mb4");
    } catch (const SqlError &) {
        if (!m_session.isConnected())
            throw;
        values.clear();
        if (asSent)
            results("utf8mb4");
    }
    // The definition column: 1 for tables, sequences and views, 2 for routines and triggers,
    // 3 for events. Without it (no right to read the body) the object is left out, not
    // emptied.
    const int column = kind == u"EVENT" ? 3 : asSent && kind != u"VIEW" ? 2 : 1;
    if (values.size() <= column || values.at(column).isEmpty()) {
        m_skipped.append(object);
        return {};
    }
    return values;
}

void DumpWriter::writeSequences()
{
    for (const QString &sequence : names(
             QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE "
                            "TABLE_SCHEMA = %1 AND TABLE_TYPE = 'SEQUENCE' ORDER BY TABLE_NAME"))) {
        startObject(QStringLiteral("SEQUENCE"), sequence);
        const QString name = quoteIdentifier(sequence);
        if (m_choices.tables) {
            const QList<QByteArray> created = showCreate(QStringLiteral("SEQUENCE"), sequence);
            if (created.isEmpty())
                continue;
            append(crlf + QStringLiteral("DROP SEQUENCE IF EXISTS ") + name + QStringLiteral(";")
                + crlf + QString::fromUtf8(created.at(1)) + QStringLiteral(";") + crlf);
        }
        if (m_choices.rows) {
            // Where the sequence goes on after a restart of the server: values still cached
            // by sessions are passed over, as a restart passes them over.
            const ResultSet state
                = m_session.query(QStringLiteral("SELECT next_not_cached_value, cycle_count FROM ")
                    + quoteQualifiedName(m_database, sequence));
            if (!state.rows.isEmpty()) {
                const Row &row = state.rows.first();
                QString text = QStringLiteral("SELECT SETVAL(") + name + QStringLiteral(", ")
                    + row.at(0).toString() + QStringLiteral(", 0");
                if (row.at(1).toString() != u"0")
                    text += QStringLiteral(", ") + row.at(1).toString();
                append(text + QStringLiteral(");") + crlf);
            }
        }
        flushIfFull();
    }
}

void DumpWriter::writeTable(const QString &table, bool versioned)
{
    startObject(QStringLiteral("TABLE"), table);
    if (m_choices.tables) {
        const QList<QByteArray> created = showCreate(QStringLiteral("TABLE"), table);
        if (created.isEmpty())
            return;
        QString definition = QString::fromUtf8(created.at(1));
        // The server names the database in a default's sequence call; the script names none,
        // so the sequence is the one loaded with it, in whichever database that is.
        const QRegularExpression ownSequence(QStringLiteral("\\b(nextval|lastval|setval)\\(")
                + QRegularExpression::escape(quoteIdentifier(m_database) + u'.'),
            QRegularExpression::CaseInsensitiveOption);
        definition.replace(ownSequence, QStringLiteral("\\1("));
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
        writeRows(table, versioned);
}

QList<DumpWriter::Column> DumpWriter::insertableColumns(const QString &table)
{
    // Generated columns take no values; invisible ones do, and only a named list reaches them.
    const ResultSet set = m_session.query(
        QStringLiteral("SELECT COLUMN_NAME, DATA_TYPE, IS_GENERATED, COLUMN_TYPE FROM "
                       "information_schema.COLUMNS "
                       "WHERE TABLE_SCHEMA = %1 AND TABLE_NAME = %2 ORDER BY ORDINAL_POSITION")
            .arg(quoteLiteral(m_session, m_database), quoteLiteral(m_session, table)));
    QList<Column> columns;
    for (const Row &row : set.rows) {
        if (row.at(2).toString().compare(u"NEVER", Qt::CaseInsensitive) != 0)
            continue;
        const QString type = row.at(1).toString();
        columns.append({ row.at(0).toString(), type.compare(u"bit", Qt::CaseInsensitive) == 0,
            type.compare(u"float", Qt::CaseInsensitive) == 0,
            declaresEmptyMember(row.at(3).toString()) });
    }
    return columns;
}

QStringList DumpWriter::historyColumns(const QString &table)
{
    if (!m_historyInsertable) {
        m_historyInsertable
            = !m_session
                   .query(QStringLiteral("SHOW VARIABLES LIKE "
                                         "'system\\_versioning\\_insert\\_history'"))
                   .rows.isEmpty();
    }
    if (!*m_historyInsertable)
        return {};
    const ResultSet set = m_session.query(
        QStringLiteral("SELECT COLUMN_NAME, DATA_TYPE FROM information_schema.COLUMNS WHERE "
                       "TABLE_SCHEMA = %1 AND TABLE_NAME = %2 AND GENERATION_EXPRESSION IN "
                       "('ROW START', 'ROW END') ORDER BY GENERATION_EXPRESSION DESC")
            .arg(quoteLiteral(m_session, m_database), quoteLiteral(m_session, table)));
    // Versioning made without naming the columns keeps them hidden under these names.
    if (set.rows.isEmpty())
        return { QStringLiteral("row_start"), QStringLiteral("row_end") };
    QStringList columns;
    for (const Row &row : set.rows) {
        // Versioned by transaction: the server refuses history rows in any case.
        if (row.at(1).toString().compare(u"timestamp", Qt::CaseInsensitive) != 0)
            return {};
        columns.append(row.at(0).toString());
    }
    return columns;
}

void DumpWriter::writeRows(const QString &table, bool versioned)
{
    QList<Column> columns = insertableColumns(table);
    if (columns.isEmpty())
        return;
    QStringList history;
    if (versioned) {
        history = historyColumns(table);
        if (history.isEmpty()) {
            m_skipped.append(QStringLiteral("TABLE ") + quoteQualifiedName(m_database, table)
                + QStringLiteral(" FOR SYSTEM_TIME ALL"));
        }
        for (const QString &column : std::as_const(history))
            columns.append({ column });
    }
    QStringList quoted;
    QStringList selected;
    for (const Column &column : columns) {
        quoted.append(quoteIdentifier(column.name));
        // As a double, a FLOAT's text has the digits that load back the very same FLOAT.
        if (column.single)
            selected.append(
                QStringLiteral("CAST(") + quoted.last() + QStringLiteral(" AS DOUBLE)"));
        else if (column.enumIndex)
            selected.append(quoted.last() + QStringLiteral("+0"));
        else
            selected.append(quoted.last());
    }
    const QString list = quoted.join(QStringLiteral(", "));
    const QString name = quoteIdentifier(table);

    auto cursor = m_session.openCompactCursor(QStringLiteral("SELECT ")
        + selected.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
        + quoteQualifiedName(m_database, table)
        + (history.isEmpty() ? QString() : QStringLiteral(" FOR SYSTEM_TIME ALL")));
    const QList<ColumnInfo> &info = cursor->columns();
    // b: BIT, x: binary, n: a number, date or time (quoted as it is), i: an ENUM's index
    // (bare: quoted, it would name a member), t: text.
    std::vector<char> kinds(size_t(columns.size()));
    bool hasBinary = false;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const ColumnInfo &column = info.at(i);
        kinds[size_t(i)] = columns.at(i).bit                            ? 'b'
            : columns.at(i).enumIndex                                   ? 'i'
            : column.binary                                             ? 'x'
            : isNumericType(column.type) || isTemporalType(column.type) ? 'n'
                                                                        : 't';
        hasBinary = hasBinary || kinds[size_t(i)] == 'x';
    }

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

    // Rows are written straight into the buffer's storage: it is opened up to its capacity
    // and cut back to the bytes written (`used`) only when a row does not fit and at the end,
    // rather than grown and cut for every row.
    qsizetype used = 0;
    bool opened = false;
    const auto close = [&] {
        if (opened)
            m_buffer.resize(used);
        opened = false;
    };
    std::vector<QByteArrayView> values(kinds.size());
    bool first = true;
    try {
        while (cursor->next()) {
            if (first) {
                first = false;
                append(crlf + QStringLiteral("ALTER TABLE ") + name
                    + QStringLiteral(" DISABLE KEYS;") + crlf + QStringLiteral("SET AUTOCOMMIT=0;")
                    + crlf);
                if (!history.isEmpty())
                    append(QStringLiteral("SET @OLD_SYSTEM_VERSIONING_INSERT_HISTORY="
                                          "@@SYSTEM_VERSIONING_INSERT_HISTORY, "
                                          "SYSTEM_VERSIONING_INSERT_HISTORY=1;")
                        + crlf);
                if (m_choices.insert == DumpChoices::Insert::DeleteFirst)
                    append(QStringLiteral("DELETE FROM ") + name + QStringLiteral(";") + crlf);
            }
            // The row's longest text must fit in the room left.
            qsizetype longest = rowStart.size() + 4;
            for (size_t i = 0; i < kinds.size(); ++i) {
                values[i] = cursor->rawValue(int(i));
                // The separator, then "NULL", a quoted text (with its introducer) or bits.
                longest += 14 + (kinds[i] == 'b' ? 8 : 2) * values[i].size();
            }
            if (!opened || m_buffer.size() - used < longest) {
                close();
                flushIfFull();
                used = m_buffer.size();
                m_buffer.resize(std::max(used + longest, m_buffer.capacity()));
                opened = true;
            }
            char *const start = m_buffer.data() + used;
            // Binary values go as hex digits, which keep the script plain text (for the
            // clipboard and the script window), unless that makes the statement too long for
            // the server: the row is then written again with them as escaped strings.
            const auto writeRow = [&](bool escapeBinary) {
                char *p = writeBytes(start, QByteArrayView(rowStart));
                for (size_t i = 0; i < kinds.size(); ++i) {
                    if (i)
                        p = writeBytes(p, ", ");
                    const QByteArrayView value = values[i];
                    if (value.isNull())
                        p = writeBytes(p, "NULL");
                    else if (kinds[i] == 'b')
                        p = writeBits(p, value);
                    else if (kinds[i] == 'n')
                        p = writeQuotedPlain(p, value);
                    else if (kinds[i] == 'i')
                        p = writeBytes(p, value);
                    else if (kinds[i] == 'x' && escapeBinary)
                        p = writeEscapedBinary(p, value);
                    else if (kinds[i] == 'x' && !value.isEmpty())
                        p = writeHex(p, value);
                    else
                        p = writeQuoted(p, value); // an empty binary value too: 0x is no literal
                }
                return writeBytes(p, ");");
            };
            // The client sends a statement without its delimiter, behind a command byte, and
            // the server takes a packet shorter than its limit.
            char *p = writeRow(false);
            if (p - start >= m_packetLimit && hasBinary && !m_choices.textOnly)
                p = writeRow(true);
            if (p - start >= m_packetLimit)
                throw DumpRowTooLargeError(table, p - start - 1, m_packetLimit);
            p = writeBytes(p, "\r\n");
            used = p - m_buffer.constData();
        }
    } catch (...) {
        close();
        throw;
    }
    close();
    flushIfFull();
    if (first)
        return;
    append(QStringLiteral("COMMIT;") + crlf + QStringLiteral("ALTER TABLE ") + name
        + QStringLiteral(" ENABLE KEYS;") + crlf);
    if (!history.isEmpty())
        append(QStringLiteral("SET SYSTEM_VERSIONING_INSERT_HISTORY="
                              "@OLD_SYSTEM_VERSIONING_INSERT_HISTORY;")
            + crlf);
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
        startObject(QStringLiteral("VIEW"), view);
        const QList<QByteArray> created = showCreate(QStringLiteral("VIEW"), view);
        if (created.isEmpty())
            continue;
        const MadeUnder settings { false, {}, {}, created.value(2), created.value(3), {} };
        // The layout only moves blanks and line breaks between ASCII characters, so a text
        // in another character set goes through it byte for byte as Latin-1; not one whose
        // characters may hold ASCII bytes, which the layout would take for quotes.
        const bool utf8 = settings.characterSetClient.startsWith("utf8");
        QByteArray text = created.at(1);
        if (utf8)
            text = layoutViewDefinition(QString::fromUtf8(text)).toUtf8();
        else if (!asciiInsideCharacters(settings.characterSetClient))
            text = layoutViewDefinition(QString::fromLatin1(text)).toLatin1();
        append(crlf + QStringLiteral("DROP VIEW IF EXISTS ") + quoteIdentifier(view)
            + QStringLiteral(";") + crlf + madeUnder(settings));
        append(QByteArrayView(text));
        append(QStringLiteral(";") + crlf + afterMadeUnder(settings));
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
        startObject(kind, name);
        const QList<QByteArray> created = showCreate(kind, name);
        if (created.isEmpty())
            continue;
        if (kind == u"EVENT") {
            writeBlock(kind, name, created.at(3),
                { true, created.at(1), created.at(2), created.value(4), created.value(5),
                    created.value(6) });
        } else {
            writeBlock(kind, name, created.at(2),
                { true, created.at(1), {}, created.value(3), created.value(4), created.value(5) });
        }
    }
}

QString DumpWriter::madeUnder(const MadeUnder &settings) const
{
    const auto value = [this](const QByteArray &text) { return literal(QString::fromUtf8(text)); };
    QString text;
    // Before the settings: the command sets the character sets and the collation of the
    // connection itself.
    if (asciiInsideCharacters(settings.characterSetClient)) {
        const QString characterSet = QString::fromLatin1(settings.characterSetClient);
        text += QStringLiteral("charset ") + characterSet + crlf;
    }
    if (settings.keepsSqlMode) {
        text += QStringLiteral("SET @OLD_OBJECT_SQL_MODE=@@SQL_MODE, SQL_MODE=")
            + value(settings.sqlMode) + QStringLiteral(";") + crlf;
    }
    if (!settings.timeZone.isEmpty())
        text += QStringLiteral("SET @OLD_OBJECT_TIME_ZONE=@@TIME_ZONE, TIME_ZONE=")
            + value(settings.timeZone) + QStringLiteral(";") + crlf;
    if (!settings.characterSetClient.isEmpty()) {
        text += QStringLiteral("SET @OLD_OBJECT_CHARACTER_SET_CLIENT=@@CHARACTER_SET_CLIENT, "
                               "CHARACTER_SET_CLIENT=")
            + value(settings.characterSetClient) + QStringLiteral(";") + crlf;
    }
    if (!settings.collationConnection.isEmpty()) {
        text += QStringLiteral("SET @OLD_OBJECT_COLLATION_CONNECTION=@@COLLATION_CONNECTION, "
                               "COLLATION_CONNECTION=")
            + value(settings.collationConnection) + QStringLiteral(";") + crlf;
    }
    // The collation of the database an object was made in decides its parameters' and
    // variables' character set; only the database's own default gives it to a new object.
    if (!settings.collationDatabase.isEmpty()
        && settings.collationDatabase != m_databaseCollation) {
        text += QStringLiteral("SET @OLD_OBJECT_COLLATION_DATABASE=@@COLLATION_DATABASE;") + crlf
            + QStringLiteral("ALTER DATABASE COLLATE ") + value(settings.collationDatabase)
            + QStringLiteral(";") + crlf;
    }
    return text;
}

QString DumpWriter::afterMadeUnder(const MadeUnder &settings) const
{
    QString text;
    if (settings.keepsSqlMode)
        text += QStringLiteral("SET SQL_MODE=@OLD_OBJECT_SQL_MODE;") + crlf;
    if (!settings.timeZone.isEmpty())
        text += QStringLiteral("SET TIME_ZONE=@OLD_OBJECT_TIME_ZONE;") + crlf;
    if (!settings.characterSetClient.isEmpty())
        text += QStringLiteral("SET CHARACTER_SET_CLIENT=@OLD_OBJECT_CHARACTER_SET_CLIENT;") + crlf;
    if (!settings.collationConnection.isEmpty())
        text += QStringLiteral("SET COLLATION_CONNECTION=@OLD_OBJECT_COLLATION_CONNECTION;") + crlf;
    if (!settings.collationDatabase.isEmpty()
        && settings.collationDatabase != m_databaseCollation) {
        // ALTER DATABASE takes no variable; a prepared statement gives it the saved name.
        text += QStringLiteral("SET @OLD_OBJECT_STATEMENT=CONCAT('ALTER DATABASE COLLATE ', "
                               "QUOTE(@OLD_OBJECT_COLLATION_DATABASE));")
            + crlf + QStringLiteral("PREPARE OLD_OBJECT_STATEMENT FROM @OLD_OBJECT_STATEMENT;")
            + crlf + QStringLiteral("EXECUTE OLD_OBJECT_STATEMENT;") + crlf
            + QStringLiteral("DEALLOCATE PREPARE OLD_OBJECT_STATEMENT;") + crlf;
    }
    // The script's own character sets, as its header set them.
    if (asciiInsideCharacters(settings.characterSetClient))
        text += QStringLiteral("charset utf8mb4") + crlf;
    return text;
}

void DumpWriter::writeBlock(
    const QString &kind, const QString &name, QByteArrayView definition, const MadeUnder &settings)
{
    // Each object is created under the settings it was made with, which its body keeps for
    // its whole life: the SQL mode, an event's time zone, the character sets its text was
    // sent in. The delimiter goes on a line of its own: a text that ends in a line comment
    // would hide it from the client.
    const QString delimiter = QString::fromLatin1(blockDelimiter(definition));
    append(crlf + QStringLiteral("DROP ") + kind + QStringLiteral(" IF EXISTS ")
        + quoteIdentifier(name) + QStringLiteral(";") + crlf + madeUnder(settings)
        + QStringLiteral("DELIMITER ") + delimiter + crlf);
    append(definition);
    append(
        crlf + delimiter + crlf + QStringLiteral("DELIMITER ;") + crlf + afterMadeUnder(settings));
    flushIfFull();
}
