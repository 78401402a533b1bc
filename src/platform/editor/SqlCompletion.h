#pragma once

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>

// What an item of the completion list stands for. The order is the order of precedence: a
// word in two lists (a keyword that is also a table name) takes the first of them.
enum class CompletionCategory { Table, Keyword, DataType, Function, Column, None };

struct CompletionItem
{
    QString text; // as listed: a column is "name :TYPE", anything else its bare name
    CompletionCategory category = CompletionCategory::None;
    QString insertText; // what accepting the item puts in place of the word (before quoting)

    bool operator==(const CompletionItem &other) const = default;
};

// The word lists the completion offers. Table names cover tables and views; the others are
// empty for engines whose words the program does not list.
struct CompletionWords
{
    QStringList tables;
    QStringList keywords;
    QStringList dataTypes;
    QStringList functions;
};

// A character that belongs to a word the completion completes: letters, digits, '_' and '$'.
bool isCompletionWordCharacter(QChar c);

// The columns of a table as "name :TYPE" items, in column order; called with the table name
// as the user typed it, without its quotes. May throw: the failure is the caller's.
using CompletionColumnLister = std::function<QStringList(const QString &table)>;

// Where the caret stands for the completion: the word being typed and, after "table.", the
// table it belongs to.
struct CompletionContext
{
    QString word; // identifier characters just before the caret
    qsizetype wordStart = 0; // offset of the word in the text before the caret
    QString table; // the name before "." without quotes; empty when no dot
};

// The completion's words and rules, without any widget: takes the text before the caret and
// the word lists, answers with the items and with what accepting one inserts.
class SqlCompletionModel
{
public:
    // Rebuilds the full list: every word of every list, sorted without regard to case.
    void setWords(const CompletionWords &words);
    const CompletionWords &words() const { return m_words; }

    void setColumnLister(CompletionColumnLister lister) { m_columnLister = std::move(lister); }

    // The quote that table names are inserted in: the backquote for "mysql", the double quote
    // for "postgresql" and "sqlite", none for any other engine family.
    static QChar quoteForEngine(const QString &engineFamily);

    // The word at the end of the text and, when a dot stands before it, the table before the
    // dot (bare, or in backquotes, double quotes or square brackets).
    static CompletionContext contextAt(QStringView textBeforeCaret);

    // The items for the text before the caret: after "known_table." that table's columns
    // (the lister is called; the model remembers them as the column list until the next
    // call), otherwise the full list.
    QList<CompletionItem> itemsFor(QStringView textBeforeCaret);

    // The full list of the last setWords.
    const QList<CompletionItem> &allItems() const { return m_allItems; }
    // The columns offered by the last itemsFor; empty when it offered the full list.
    const QList<CompletionItem> &columnItems() const { return m_columnItems; }

    // The items whose text starts with prefix (case-insensitive); all items when none does
    // or the prefix is empty.
    static QList<CompletionItem> filtered(const QList<CompletionItem> &items, QStringView prefix);

    // The first category of the text among the current lists (tables, keywords, data types,
    // functions, columns), None when in none.
    CompletionCategory categoryOf(const QString &text) const;

    // The text accepting the item puts in place of the word: a table in the engine's quotes
    // (followed by "." when the key that accepted it was "."), a column's name without its
    // type, anything else as listed. opensColumns says whether the column list should open
    // next (a table accepted by ".").
    static QString insertionFor(
        const CompletionItem &item, QChar quote, QChar endKey, bool *opensColumns = nullptr);

private:
    static CompletionItem tableItem(const QString &name);

    CompletionWords m_words;
    QList<CompletionItem> m_allItems;
    QList<CompletionItem> m_columnItems;
    CompletionColumnLister m_columnLister;
};
