/*
 * Works out what the completion offers and inserts, with no widget involved. setWords builds one
 * sorted list of table, keyword, type and function items. contextAt reads the word before the
 * caret and any table before a dot. itemsFor uses that context to return either that table's
 * columns or the full list, and remembers the columns until its next call. filtered and
 * insertionFor then narrow the list and produce the text that replaces the word.
 */
#include "SqlCompletion.h"

#include <algorithm>

namespace {

// Matches case-sensitively, unlike the case-insensitive table lookup in itemsFor.
bool listHolds(const QStringList &list, const QString &text)
{
    return list.contains(text, Qt::CaseSensitive);
}

} // namespace

bool isCompletionWordCharacter(QChar c)
{
    // Letters and digits are tested by Unicode category, so accented letters count as word
    // characters.
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

QChar SqlCompletionModel::quoteForEngine(const QString &engineFamily)
{
    if (engineFamily == QLatin1String("mysql"))
        return u'`';
    if (engineFamily == QLatin1String("postgresql") || engineFamily == QLatin1String("sqlite"))
        return u'"';
    // A null QChar tells insertionFor to leave table names bare.
    return {};
}

CompletionItem SqlCompletionModel::tableItem(const QString &name)
{
    return { name, CompletionCategory::Table, name };
}

void SqlCompletionModel::setWords(const CompletionWords &words)
{
    m_words = words;
    // Column items are cleared here, so categoryOf below cannot return Column while the full list
    // is being built.
    m_columnItems.clear();
    m_allItems.clear();
    for (const QString &name : words.tables) {
        if (!name.isEmpty())
            m_allItems << tableItem(name);
    }
    const auto addWords = [this](const QStringList &list) {
        for (const QString &word : list) {
            if (word.isEmpty())
                continue;
            // The category comes from categoryOf, so a word in several lists gets the first list's
            // category wherever it is added, and its copies become identical items.
            m_allItems << CompletionItem { word, categoryOf(word), word };
        }
    };
    addWords(words.keywords);
    addWords(words.dataTypes);
    addWords(words.functions);
    std::stable_sort(
        m_allItems.begin(), m_allItems.end(), [](const CompletionItem &a, const CompletionItem &b) {
            // The sort is stable, so items that compare equal ignoring case keep their list order.
            // std::unique then drops only neighbours equal in all three fields.
            return QString::compare(a.text, b.text, Qt::CaseInsensitive) < 0;
        });
    // A word in two lists (a type that is also a keyword) is offered once.
    m_allItems.erase(std::unique(m_allItems.begin(), m_allItems.end()), m_allItems.end());
}

CompletionCategory SqlCompletionModel::categoryOf(const QString &text) const
{
    if (listHolds(m_words.tables, text))
        return CompletionCategory::Table;
    if (listHolds(m_words.keywords, text))
        return CompletionCategory::Keyword;
    if (listHolds(m_words.dataTypes, text))
        return CompletionCategory::DataType;
    if (listHolds(m_words.functions, text))
        return CompletionCategory::Function;
    for (const CompletionItem &column : m_columnItems) {
        if (column.text == text)
            return CompletionCategory::Column;
    }
    return CompletionCategory::None;
}

// Worked example: for "select t.na", the word is "na" with start 9, the character at 8 is the dot,
// and the bare word before it gives table "t".
CompletionContext SqlCompletionModel::contextAt(QStringView text)
{
    CompletionContext context;
    qsizetype start = text.size();
    while (start > 0 && isCompletionWordCharacter(text[start - 1]))
        --start;
    context.word = text.mid(start).toString();
    context.wordStart = start;
    if (start == 0 || text[start - 1] != u'.')
        return context;

    // The table before the dot: a name in backquotes, double quotes or square brackets
    // (which may hold anything but its closing quote), or a bare word.
    const qsizetype dot = start - 1;
    qsizetype end = dot;
    QString table;
    const QChar last = end > 0 ? text[end - 1] : QChar();
    // A closing ']' is paired with '['; a backquote or double quote is paired with the same
    // character.
    const QChar opening = last == u'`' ? u'`' : last == u'"' ? u'"' : last == u']' ? u'[' : QChar();
    if (!opening.isNull()) {
        // Searches only before the closing quote. For "\"my t\".x", the opening quote is at 0 and
        // the table is the 4 characters "my t". When no opening quote is found, the table stays
        // empty.
        const qsizetype open = text.left(end - 1).lastIndexOf(opening);
        if (open >= 0)
            table = text.mid(open + 1, end - 2 - open).toString();
    } else {
        qsizetype begin = end;
        while (begin > 0 && isCompletionWordCharacter(text[begin - 1]))
            --begin;
        table = text.mid(begin, end - begin).toString();
    }
    // Removes any quote characters still inside the name, such as a doubled quote within a quoted
    // name.
    table.remove(u'`');
    table.remove(u'"');
    table.remove(u'[');
    table.remove(u']');
    context.table = table;
    return context;
}

QList<CompletionItem> SqlCompletionModel::itemsFor(QStringView textBeforeCaret)
{
    // Cleared first, so columnItems() is empty whenever the full list is returned.
    m_columnItems.clear();
    const CompletionContext context = contextAt(textBeforeCaret);
    if (context.table.isEmpty())
        return m_allItems;
    const auto known = std::find_if(m_words.tables.cbegin(), m_words.tables.cend(),
        [&](const QString &name) { return name.compare(context.table, Qt::CaseInsensitive) == 0; });
    if (known == m_words.tables.cend() || !m_columnLister)
        return m_allItems;

    for (const QString &column : m_columnLister(context.table)) {
        // "name :TYPE": the name ends where the type's separator starts; a name may hold a
        // colon of its own, a type never holds " :".
        const qsizetype separator = column.lastIndexOf(QLatin1String(" :"));
        // For "a:b :TEXT", the last " :" is at 3, so the name is "a:b".
        const QString name = (separator >= 0 ? column.left(separator) : column).trimmed();
        m_columnItems << CompletionItem { column, CompletionCategory::Column, name };
    }
    return m_columnItems;
}

QList<CompletionItem> SqlCompletionModel::filtered(
    const QList<CompletionItem> &items, QStringView prefix)
{
    if (prefix.isEmpty())
        return items;
    QList<CompletionItem> matching;
    for (const CompletionItem &item : items) {
        if (item.text.startsWith(prefix, Qt::CaseInsensitive))
            matching << item;
    }
    // Falls back to the unfiltered list, so the pop-up never ends up empty just because nothing
    // matches.
    return matching.isEmpty() ? items : matching;
}

QString SqlCompletionModel::insertionFor(
    const CompletionItem &item, QChar quote, QChar endKey, bool *opensColumns)
{
    if (opensColumns)
        *opensColumns = false;
    switch (item.category) {
    case CompletionCategory::Table: {
        QString name = item.insertText;
        // Doubles the quote inside the name. With '"', the name a"b becomes "a""b".
        if (!quote.isNull())
            name = quote + name.replace(quote, QString(2, quote)) + quote;
        if (endKey == u'.') {
            if (opensColumns)
                *opensColumns = true;
            return name + u'.';
        }
        return name;
    }
    case CompletionCategory::Column:
        // For a column, insertText is the name without the type suffix.
        return item.insertText;
    default:
        return item.text;
    }
}
