#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class Session;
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
    // The script goes where only text goes (the clipboard): binary values stay hex digits
    // even where a row is then too long for one statement, and an object whose bytes are not
    // UTF-8 text stops the dump (DumpNotTextError).
    bool textOnly = false;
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

// A row whose INSERT statement is longer than a server takes in one statement (the smaller of
// the dumping server's max_allowed_packet and the default one): a script holding it would stop
// loading there.
class DumpRowTooLargeError : public std::runtime_error
{
public:
    DumpRowTooLargeError(const QString &table, qint64 statementSize, qint64 packetLimit)
        : std::runtime_error("a row is too large for one statement")
        , m_table(table)
        , m_statementSize(statementSize)
        , m_packetLimit(packetLimit)
    {
    }
    QString table() const { return m_table; }
    qint64 statementSize() const { return m_statementSize; }
    qint64 packetLimit() const { return m_packetLimit; }

private:
    QString m_table;
    qint64 m_statementSize;
    qint64 m_packetLimit;
};

// A dump that must be text (DumpChoices::textOnly) met bytes that are not UTF-8: an object
// made by a client in another character set, whose text the script keeps byte for byte. As
// text those bytes would change, and the object would load back changed.
class DumpNotTextError : public std::runtime_error
{
public:
    explicit DumpNotTextError(const QString &object)
        : std::runtime_error("an object's bytes are not UTF-8 text")
        , m_object(object)
    {
    }
    // Its kind and qualified name, as in "VIEW `shop`.`prices`".
    QString object() const { return m_object; }

private:
    QString m_object;
};

// Writes one database as an SQL script that the `mariadb` client (or our script window) runs
// to rebuild it: a header that sets up the loading session, the sequences with their next
// values, the tables with their rows (and, where the server lets them be inserted, the history
// rows of system-versioned tables), the routines, the views in dependency order, the events,
// the triggers, and a trailer that puts the loading session back as it found it. Lines end in
// CR LF.
//
// Routines, views, events and triggers are written as the server keeps them: their text in
// the character set of the client that made them, under that character set, collation and
// SQL mode, so they come back behaving as they did. A file may thus hold more than one
// character set, as the server's own dump tool writes it. Where a character of that set may
// hold a byte the client would read as a quote or a backslash (sjis, cp932, gbk, big5), the
// client's own `charset` command makes it read the object in that set, and a second one puts
// it back to utf8mb4. A routine, trigger or event goes between DELIMITER lines, with a
// delimiter its text does not hold on a line of its own (its text may end in a line comment).
//
// Binary values are written as hex digits, so that the script stays plain text, except in a
// row whose statement that would make longer than a server takes: there they are escaped
// strings, which take little more than their bytes. What a server takes is the smaller of the
// dumping server's max_allowed_packet and the default one (16 MiB, the server's and the
// `mariadb` client's), so that a dump from a server tuned for large packets still loads
// wherever the defaults are kept.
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
    DumpWriter(Session &session, const QString &database, QIODevice &output);
    ~DumpWriter();

    void setChoices(const DumpChoices &choices) { m_choices = choices; }
    void setHeader(const DumpHeader &header) { m_header = header; }
    // Called before each object is written, with its name (on the writer's thread).
    void setProgress(std::function<void(const QString &object)> progress)
    {
        m_progress = std::move(progress);
    }

    // Throws SqlError when the server fails (the session's settings are put back first,
    // failures of that ignored), DumpOutputError when the output refuses bytes and
    // DumpRowTooLargeError when a row cannot be loaded back by one statement; with textOnly,
    // DumpNotTextError when an object's bytes are not UTF-8.
    void write();

    // The longest packet a server at its defaults, and the client at its own, take.
    static constexpr qint64 defaultPacketLimit = 16 * 1024 * 1024;

    // Objects whose definition the server would not give (a view over a dropped table, a
    // routine the account may not read): nothing of them is in the script. A system-versioned
    // table whose history rows the server cannot take back in (before MariaDB 10.11, or
    // versioned by transaction) is named with FOR SYSTEM_TIME ALL: its current rows are in
    // the script, its history is not.
    const QStringList &skippedObjects() const { return m_skipped; }

    // A value as the script writes it between quotes, read with backslash escapes: quotes
    // doubled, backslashes doubled, NUL, CR, LF and Ctrl-Z as \0 \r \n \Z. Appended to out.
    static void appendQuotedText(QByteArray &out, QByteArrayView value);

private:
    // Writes full buffers to the output beside the reading of the next rows.
    class OutputThread;

    struct Column
    {
        QString name;
        bool bit = false;
        bool single = false; // FLOAT: its text has six digits, which loads back another value
        // An ENUM with an empty member: its invalid value (index 0) reads as '' too, and only
        // the index tells them apart.
        bool enumIndex = false;
    };
    // The settings an object was made under, which the server keeps with it.
    struct MadeUnder
    {
        bool keepsSqlMode = true; // not views
        QByteArray sqlMode;
        QByteArray timeZone; // events only
        QByteArray characterSetClient;
        QByteArray collationConnection;
        QByteArray collationDatabase; // empty for views, which keep none
    };

    void writeHeader();
    void writeTrailer();
    void writeSequences();
    void writeTable(const QString &table, bool versioned);
    void writeRows(const QString &table, bool versioned);
    void writeViews();
    void writeBlocks(const QString &kind);
    void writeBlock(const QString &kind, const QString &name, QByteArrayView definition,
        const MadeUnder &settings);
    // The statements that give the loading session an object's settings, and that take them
    // back afterwards.
    QString madeUnder(const MadeUnder &settings) const;
    QString afterMadeUnder(const MadeUnder &settings) const;
    QStringList names(const QString &sql);
    QList<Column> insertableColumns(const QString &table);
    // The row start and row end columns of a system-versioned table whose history the server
    // takes back in; empty when it cannot.
    QStringList historyColumns(const QString &table);
    // The row of a SHOW CREATE statement, each value as the server's bytes: UTF-8 for tables
    // and sequences, the character set of the client that made it for the other objects.
    // Empty (and the object noted as skipped) when the server refuses it while the session
    // stays up.
    QList<QByteArray> showCreate(const QString &kind, const QString &name);

    // Called before each object is written: names it for the progress and for a failure.
    void startObject(const QString &kind, const QString &name);
    // With textOnly: the bytes written since the last check are UTF-8, or DumpNotTextError
    // names the object they belong to.
    void checkText();

    void append(const QString &text) { m_buffer += text.toUtf8(); }
    void append(QByteArrayView bytes) { m_buffer.append(bytes); }
    void flushIfFull();
    // Hands the buffer to the output and waits until every byte was written.
    void flush();
    QString literal(const QString &text) const;

    Session &m_session;
    QString m_database;
    QIODevice &m_output;
    DumpChoices m_choices;
    DumpHeader m_header;
    std::function<void(const QString &)> m_progress;
    QStringList m_skipped;
    QByteArray m_buffer; // keeps its capacity from one flush to the next
    std::unique_ptr<OutputThread> m_outputThread; // started by the first full buffer
    QByteArray m_databaseCollation;
    std::optional<bool> m_historyInsertable;
    qint64 m_packetLimit = 0; // the longest packet a server loading the script takes
    QString m_object; // the object being written, for DumpNotTextError
    qsizetype m_checked = 0; // the bytes of m_buffer that checkText() has seen
};
