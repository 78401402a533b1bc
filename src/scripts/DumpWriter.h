#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

class Connection;
class QIODevice;

// What a dump holds and how rows go in; the wizard's choices.
struct DumpChoices
{
    enum class Insert { Plain, DeleteFirst, Ignore, Replace };

    bool tables = true; // definitions
    bool views = true;
    bool procedures = true;
    bool functions = true;
    bool triggers = true;
    bool events = true;
    bool rows = true;
    bool createDatabase = false;
    Insert insert = Insert::Plain;
};

// The facts the dump's header names, and the creation options of the database.
struct DumpHeader
{
    QString software;
    QString serverVersion;
    QString host;
    QString dateTime;
    QString databaseCharset;
    QString databaseCollation;
};

// The output refused bytes (a full disk, a closed pipe).
class DumpOutputError : public std::runtime_error
{
public:
    explicit DumpOutputError(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};

// Writes one database as an SQL script that the `mariadb` client (or our script window) runs
// to rebuild it: a header that sets up the loading session, the tables with their rows, the
// routines, the views in dependency order, the events, the triggers, and a trailer that puts
// the loading session back as it found it. Lines end in CR LF.
//
// It works on a session of its own, which it changes (character set, time zone, SQL mode)
// and restores when done: rows are read as the server's own text in utf8mb4 and written as
// they come, so memory stays bounded whatever the size of the tables. Every statement it runs
// names the database, so the session's current database does not matter for the reads; the
// script itself names no database (it loads into whichever is current) unless the creation
// of the database is chosen.
class DumpWriter
{
public:
    DumpWriter(Connection &session, const QString &database, QIODevice &output);

    void setChoices(const DumpChoices &choices) { m_choices = choices; }
    void setHeader(const DumpHeader &header) { m_header = header; }
    // Called before each object is written, with its name (on the writer's thread).
    void setProgress(std::function<void(const QString &object)> progress)
    {
        m_progress = std::move(progress);
    }

    // Throws SqlError when the server fails (the session's settings are put back first,
    // failures of that ignored) and DumpOutputError when the output refuses bytes.
    void write();

    // Objects whose definition the server would not give (a view over a dropped table, a
    // routine the account may not read): nothing of them is in the script.
    const QStringList &skippedObjects() const { return m_skipped; }

    // A value as the script writes it between quotes, read with backslash escapes: quotes
    // doubled, backslashes doubled, NUL, CR, LF and Ctrl-Z as \0 \r \n \Z. Appended to out.
    static void appendQuotedText(QByteArray &out, QByteArrayView value);

private:
    struct Column
    {
        QString name;
        bool bit = false;
        bool single = false; // FLOAT: its text has six digits, which loads back another value
    };

    void writeHeader();
    void writeTrailer();
    void writeTable(const QString &table);
    void writeRows(const QString &table);
    void writeViews();
    void writeBlocks(const QString &kind);
    void writeBlock(const QString &kind, const QString &name, const QString &definition,
        const QString &sqlMode, const QString &timeZone);
    QStringList names(const QString &sql);
    QList<Column> insertableColumns(const QString &table);
    // The row of a SHOW CREATE statement; empty (and the object noted as skipped) when the
    // server refuses it while the session stays up.
    QStringList showCreate(const QString &kind, const QString &name);

    void append(const QString &text) { m_buffer += text.toUtf8(); }
    void append(QByteArrayView bytes) { m_buffer.append(bytes); }
    void flushIfFull();
    void flush();
    QString literal(const QString &text) const;

    Connection &m_session;
    QString m_database;
    QIODevice &m_output;
    DumpChoices m_choices;
    DumpHeader m_header;
    std::function<void(const QString &)> m_progress;
    QStringList m_skipped;
    QByteArray m_buffer;
};
