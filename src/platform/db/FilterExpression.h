#pragma once

#include "FieldType.h"
#include "Result.h"

#include <QString>
#include <QStringView>

#include <functional>
#include <memory>
#include <vector>
#include <stdexcept>

// A filter text that cannot be read, or that names a field the dataset does not have.
class FilterError : public std::runtime_error
{
public:
    explicit FilterError(const QString &message);
    QString message() const { return QString::fromStdString(what()); }
};

// A row filter written as text, the way dataset filters are written:
//   nome = 'O''Brien'             equality; a quote inside the text is doubled
//   nome_tabela = 'ab*'           '*' inside a compared text stands for any run of
//                                 characters, so this is "begins with ab"; '*log*'
//                                 is "contains log". Case-sensitive.
//   tipo like 'MySQL*'            LIKE: '*' and '%' match any run; case-insensitive
//   (a = 1) or not (b <> 'x')     and / or / not, parentheses
//   n >= 10, name < 'm'           = <> != < > <= >= against numbers and texts
// Fields are plain names, [names in brackets] or `names in backticks`, found without regard
// to case; keywords are case-insensitive.
// A comparison with NULL on either side is false. Chains of AND / OR may be of any length;
// parentheses and NOT nest at most MaxNesting deep.
class FilterExpression
{
public:
    struct Node;

    // How deep parentheses and NOT may nest: far beyond any filter a person or the program
    // writes, and shallow enough that reading and evaluating never comes near the stack's end.
    static constexpr int MaxNesting = 256;

    FilterExpression();
    ~FilterExpression();
    FilterExpression(FilterExpression &&) noexcept;
    FilterExpression &operator=(FilterExpression &&) noexcept;

    // Reads the text; blank text gives an expression that accepts every row.
    // Throws FilterError on a syntax error.
    static FilterExpression parse(const QString &text);

    bool isEmpty() const { return !m_root; }
    QString text() const { return m_text; }

    // Resolves the field names to column positions and types; throws FilterError for a
    // name the lookup does not know (it returns -1). Must be called before matches().
    void bind(const std::function<int(QStringView)> &columnOf,
        const std::function<FieldType(int)> &typeOf);

    // Whether a row passes. An empty expression passes every row.
    bool matches(const Row &row) const;
    // The columns a bound expression reads, each once, in ascending order: matches() looks
    // at no other value of the row.
    const std::vector<int> &columns() const { return m_columns; }

private:
    QString m_text;
    std::vector<int> m_columns;
    std::unique_ptr<Node> m_root;
};
