/*
 * Parses a dataset filter text into a tree and evaluates that tree against rows. Lexer turns the
 * text into tokens on demand, and Parser reads them by recursive descent, with OR binding looser
 * than AND, AND looser than NOT and parentheses, and comparisons at the leaves. After parse, bind
 * must resolve every field operand to a column and type, and only then can matches() evaluate the
 * tree. Both Lexer::fail and bind report errors as FilterError exceptions carrying the whole
 * filter text.
 */
#include "FilterExpression.h"

#include "Field.h"

#include <algorithm>
#include <vector>

FilterError::FilterError(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

namespace {

enum class Op { Eq, Ne, Lt, Gt, Le, Ge };

// A comparison side: a literal, converted once at parse time into a ready QVariant, or a field
// reference whose column and type are filled in by bind.
struct Operand
{
    enum Kind { FieldRef, Text, Number } kind = Text;
    QString text; // field name, text literal, or the number as written
    double number = 0;
    int column = -1;
    FieldType type = FieldType::Unknown;
    QVariant literal; // the literal as a value, for comparisons

    bool numeric() const
    {
        // Booleans count as numeric, so "flag = 1" compares the stored bool as the number 1.
        return kind == Number
            || (kind == FieldRef && (isNumericType(type) || type == FieldType::Boolean));
    }
};

enum class TokenKind { End, LParen, RParen, Op, Text, Number, Word };

struct Token
{
    TokenKind kind = TokenKind::End;
    QString text;
    Op op = Op::Eq;
    bool bracketed = false; // a [field name]
    qsizetype position = 0;
};

bool isStar(QChar c, bool percentToo)
{
    return c == u'*' || (percentToo && c == u'%');
}

bool sameChar(QChar a, QChar b, bool caseInsensitive)
{
    // Case-folding is done one character at a time, so a fold that changes a character's length is
    // not matched.
    return a == b || (caseInsensitive && a.toCaseFolded() == b.toCaseFolded());
}

// '*' (and '%' for LIKE) stands for any run of characters, the empty run included.
bool wildcardMatch(QStringView text, QStringView pattern, bool caseInsensitive, bool percentToo)
{
    // Greedy matching with backtracking to the last star. Tracing "abXcd" against "ab*cd": a and b
    // match, the star records mark 2, 'c' fails on 'X', so the match retries from t = 3 and then
    // matches c and d.
    qsizetype t = 0;
    qsizetype p = 0;
    qsizetype star = -1;
    qsizetype mark = 0;
    while (t < text.size()) {
        if (p < pattern.size() && isStar(pattern[p], percentToo)) {
            star = p++;
            mark = t;
        } else if (p < pattern.size() && sameChar(pattern[p], text[t], caseInsensitive)) {
            ++p;
            ++t;
        } else if (star >= 0) {
            p = star + 1;
            t = ++mark;
        } else {
            return false;
        }
    }
    // Trailing stars match the empty run, so "ab*" accepts "ab".
    while (p < pattern.size() && isStar(pattern[p], percentToo))
        ++p;
    return p == pattern.size();
}

class Lexer
{
public:
    // The text is held by reference, so it must outlive the lexer; parse keeps it alive for the
    // whole of the Parser's run.
    explicit Lexer(const QString &text)
        : m_text(text)
    {
    }

    [[noreturn]] void fail(const QString &what, qsizetype position) const
    {
        // Positions are reported counting from 1.
        throw FilterError(QStringLiteral("Invalid filter \"%1\": %2 at position %3")
                              .arg(m_text, what)
                              .arg(position + 1));
    }

    Token next()
    {
        while (m_pos < m_text.size() && m_text[m_pos].isSpace())
            ++m_pos;
        Token token;
        // An End token carries the position of the end of the text, which error messages use for
        // "end of text".
        token.position = m_pos;
        if (m_pos >= m_text.size())
            return token;
        const QChar c = m_text[m_pos];
        if (c == u'(') {
            ++m_pos;
            token.kind = TokenKind::LParen;
        } else if (c == u')') {
            ++m_pos;
            token.kind = TokenKind::RParen;
        } else if (c == u'=' || c == u'<' || c == u'>' || c == u'!') {
            token.kind = TokenKind::Op;
            const QChar n = m_pos + 1 < m_text.size() ? m_text[m_pos + 1] : QChar();
            // Two characters are consumed on the chance of a two-character operator, and the
            // position steps back one when the pair is not one: in "<5" the 5 is read next.
            m_pos += 2;
            if (c == u'<' && n == u'>')
                token.op = Op::Ne;
            else if (c == u'!' && n == u'=')
                token.op = Op::Ne;
            else if (c == u'<' && n == u'=')
                token.op = Op::Le;
            else if (c == u'>' && n == u'=')
                token.op = Op::Ge;
            else {
                --m_pos;
                if (c == u'=')
                    token.op = Op::Eq;
                else if (c == u'<')
                    token.op = Op::Lt;
                else if (c == u'>')
                    token.op = Op::Gt;
                else
                    fail(QStringLiteral("unexpected '!'"), token.position);
            }
        } else if (c == u'\'') {
            token.kind = TokenKind::Text;
            token.text = readQuoted(u'\'', QStringLiteral("unterminated text"), token.position);
        } else if (c == u'[') {
            token.kind = TokenKind::Word;
            token.bracketed = true;
            // A bracketed name has no escape, so its first ']' ends it.
            const qsizetype end = m_text.indexOf(u']', m_pos + 1);
            if (end < 0)
                fail(QStringLiteral("unterminated field name"), token.position);
            token.text = m_text.mid(m_pos + 1, end - m_pos - 1);
            m_pos = end + 1;
        } else if (c == u'`') {
            // A field name as MariaDB writes one, a doubled backtick standing for itself.
            token.kind = TokenKind::Word;
            token.bracketed = true;
            token.text
                = readQuoted(u'`', QStringLiteral("unterminated field name"), token.position);
        } else if (c.isDigit() || c == u'-' || c == u'+' || c == u'.') {
            token.kind = TokenKind::Number;
            const qsizetype start = m_pos++;
            while (m_pos < m_text.size()
                && (m_text[m_pos].isDigit() || m_text[m_pos] == u'.' || m_text[m_pos] == u'e'
                    || m_text[m_pos] == u'E'
                    || ((m_text[m_pos] == u'-' || m_text[m_pos] == u'+')
                        && (m_text[m_pos - 1] == u'e' || m_text[m_pos - 1] == u'E'))))
                ++m_pos;
            token.text = m_text.mid(start, m_pos - start);
        } else if (c.isLetter() || c == u'_') {
            token.kind = TokenKind::Word;
            const qsizetype start = m_pos;
            while (m_pos < m_text.size()
                && (m_text[m_pos].isLetterOrNumber() || m_text[m_pos] == u'_'
                    || m_text[m_pos] == u'$' || m_text[m_pos] == u'.'))
                ++m_pos;
            token.text = m_text.mid(start, m_pos - start);
        } else {
            fail(QStringLiteral("unexpected character '%1'").arg(c), token.position);
        }
        return token;
    }

private:
    // The text between the quote at the current position and its closing one, a doubled
    // quote standing for itself; the position moves past the closing quote.
    QString readQuoted(QChar quote, const QString &unterminated, qsizetype start)
    {
        QString text;
        ++m_pos;
        for (;;) {
            if (m_pos >= m_text.size())
                fail(unterminated, start);
            if (m_text[m_pos] == quote) {
                if (m_pos + 1 < m_text.size() && m_text[m_pos + 1] == quote) {
                    // A doubled quote yields one quote, e.g. 'O''Brien' gives O'Brien.
                    text.append(quote);
                    m_pos += 2;
                    continue;
                }
                ++m_pos;
                return text;
            }
            text.append(m_text[m_pos++]);
        }
    }

    const QString &m_text;
    qsizetype m_pos = 0;
};

} // namespace

struct FilterExpression::Node
{
    enum Kind { And, Or, Not, Compare, Like } kind = Compare;
    // And, Or: the whole chain of one operator, so a long chain is one flat node that
    // evaluates, binds and is destroyed without recursing per term. Not: its one term.
    std::vector<std::unique_ptr<Node>> terms;
    Op op = Op::Eq;
    bool negated = false; // NOT LIKE
    Operand a;
    Operand b;

    bool evaluate(const Row &row) const;
};

namespace {

// Keeps one token of lookahead in m_token; the constructor reads the first one so every parse
// method starts with a current token.
class Parser
{
public:
    explicit Parser(const QString &text)
        : m_lexer(text)
    {
        advance();
    }

    std::unique_ptr<FilterExpression::Node> parseAll()
    {
        auto node = parseOr();
        // The whole text must be consumed, so "a = 1 b" fails at b rather than ignoring it.
        if (m_token.kind != TokenKind::End)
            m_lexer.fail(QStringLiteral("unexpected '%1'").arg(tokenText()), m_token.position);
        return node;
    }

private:
    using Node = FilterExpression::Node;

    void advance() { m_token = m_lexer.next(); }

    bool isKeyword(QLatin1String word) const
    {
        // A bracketed or backticked word is never a keyword, so [and] names a field.
        return m_token.kind == TokenKind::Word && !m_token.bracketed
            && m_token.text.compare(word, Qt::CaseInsensitive) == 0;
    }

    // Describes the current token for error messages.
    QString tokenText() const
    {
        switch (m_token.kind) {
        case TokenKind::End:
            return QStringLiteral("end of text");
        case TokenKind::LParen:
            return QStringLiteral("(");
        case TokenKind::RParen:
            return QStringLiteral(")");
        case TokenKind::Op:
            return QStringLiteral("operator");
        case TokenKind::Text:
            return QLatin1Char('\'') + m_token.text + QLatin1Char('\'');
        default:
            return m_token.text;
        }
    }

    // Terms joined by one keyword; a single term stands alone.
    std::unique_ptr<Node> parseChain(
        Node::Kind kind, QLatin1String keyword, std::unique_ptr<Node> (Parser::*parseTerm)())
    {
        auto first = (this->*parseTerm)();
        if (!isKeyword(keyword))
            return first;
        auto node = std::make_unique<Node>();
        node->kind = kind;
        node->terms.push_back(std::move(first));
        // Iterative, so "a=1 or b=2 or c=3" gives one Or node with three terms.
        while (isKeyword(keyword)) {
            advance();
            node->terms.push_back((this->*parseTerm)());
        }
        return node;
    }

    std::unique_ptr<Node> parseOr()
    {
        // OR is parsed over AND, so "a=1 or b=2 and c=3" becomes Or[a=1, And[b=2, c=3]].
        return parseChain(Node::Or, QLatin1String("or"), &Parser::parseAnd);
    }

    std::unique_ptr<Node> parseAnd()
    {
        return parseChain(Node::And, QLatin1String("and"), &Parser::parseNot);
    }

    // Each NOT and each parenthesis is one level of recursion here and in the tree, so
    // the nesting is capped before a pasted text can exhaust the stack.
    void enterLevel()
    {
        // When the limit is exceeded, fail throws, so the depth counter needs no undoing on that
        // path.
        if (++m_depth > FilterExpression::MaxNesting)
            m_lexer.fail(QStringLiteral("parentheses and NOT nested deeper than %1 levels")
                             .arg(FilterExpression::MaxNesting),
                m_token.position);
    }

    std::unique_ptr<Node> parseNot()
    {
        if (isKeyword(QLatin1String("not"))) {
            enterLevel();
            advance();
            auto node = std::make_unique<Node>();
            node->kind = Node::Not;
            // Each NOT recurses, so "not not a=1" uses two levels.
            node->terms.push_back(parseNot());
            --m_depth;
            return node;
        }
        if (m_token.kind == TokenKind::LParen) {
            enterLevel();
            advance();
            // Parentheses produce no node of their own; the inner expression is returned directly.
            auto node = parseOr();
            if (m_token.kind != TokenKind::RParen)
                m_lexer.fail(
                    QStringLiteral("expected ')' but found %1").arg(tokenText()), m_token.position);
            advance();
            --m_depth;
            return node;
        }
        return parseComparison();
    }

    Operand parseOperand()
    {
        Operand operand;
        operand.text = m_token.text;
        switch (m_token.kind) {
        case TokenKind::Text:
            operand.kind = Operand::Text;
            // Literals are converted once here rather than on every row.
            operand.literal = operand.text;
            break;
        case TokenKind::Number: {
            bool ok = false;
            operand.kind = Operand::Number;
            operand.number = operand.text.toDouble(&ok);
            if (!ok)
                m_lexer.fail(
                    QStringLiteral("'%1' is not a number").arg(operand.text), m_token.position);
            operand.literal = operand.number;
            break;
        }
        case TokenKind::Word:
            // The check for a bracketed word is repeated here, though isKeyword already ignores
            // bracketed words.
            if (!m_token.bracketed
                && (isKeyword(QLatin1String("and")) || isKeyword(QLatin1String("or"))
                    || isKeyword(QLatin1String("not")) || isKeyword(QLatin1String("like"))))
                m_lexer.fail(
                    QStringLiteral("expected a field or a value but found %1").arg(tokenText()),
                    m_token.position);
            // The column stays -1 until bind resolves the name.
            operand.kind = Operand::FieldRef;
            break;
        default:
            m_lexer.fail(
                QStringLiteral("expected a field or a value but found %1").arg(tokenText()),
                m_token.position);
        }
        advance();
        return operand;
    }

    std::unique_ptr<Node> parseComparison()
    {
        auto node = std::make_unique<Node>();
        node->a = parseOperand();
        // NOT is accepted here only before LIKE; "a not = 1" is rejected.
        if (isKeyword(QLatin1String("not"))) {
            advance();
            if (!isKeyword(QLatin1String("like")))
                m_lexer.fail(
                    QStringLiteral("expected LIKE after NOT but found %1").arg(tokenText()),
                    m_token.position);
            node->negated = true;
        }
        if (isKeyword(QLatin1String("like"))) {
            advance();
            node->kind = Node::Like;
        } else if (m_token.kind == TokenKind::Op) {
            node->kind = Node::Compare;
            node->op = m_token.op;
            advance();
        } else {
            m_lexer.fail(QStringLiteral("expected a comparison after '%1' but found %2")
                             .arg(node->a.text, tokenText()),
                m_token.position);
        }
        node->b = parseOperand();
        return node;
    }

    Lexer m_lexer;
    Token m_token;
    int m_depth = 0;
};

// A column beyond the row's end reads as NULL, which makes the comparison false.
const QVariant &operandValue(const Operand &operand, const Row &row)
{
    // A static NULL lets the function return a reference in every case without copying row values.
    static const QVariant null;
    if (operand.kind == Operand::FieldRef)
        return operand.column < row.size() ? row.at(operand.column) : null;
    return operand.literal;
}

bool numericCompare(const QVariant &a, const QVariant &b, int &result)
{
    bool okA = false;
    bool okB = false;
    // Texts are trimmed before reading, so a decimal text "12.3400" compares equal to the literal
    // 12.34.
    const double x = a.typeId() == QMetaType::QString ? a.toString().trimmed().toDouble(&okA)
                                                      : a.toDouble(&okA);
    const double y = b.typeId() == QMetaType::QString ? b.toString().trimmed().toDouble(&okB)
                                                      : b.toDouble(&okB);
    // Returning false sends the caller to text comparison instead.
    if (!okA || !okB)
        return false;
    // Two 64-bit integers are compared exactly, because doubles would make 9007199254740993 equal
    // to 9007199254740992; number literals are doubles, so this path applies only between two
    // field values.
    if (a.typeId() == QMetaType::LongLong && b.typeId() == QMetaType::LongLong) {
        const qlonglong i = a.toLongLong();
        const qlonglong j = b.toLongLong();
        result = i < j ? -1 : (i > j ? 1 : 0);
    } else {
        result = x < y ? -1 : (x > y ? 1 : 0);
    }
    return true;
}

bool test(Op op, int c)
{
    switch (op) {
    case Op::Eq:
        return c == 0;
    case Op::Ne:
        return c != 0;
    case Op::Lt:
        return c < 0;
    case Op::Gt:
        return c > 0;
    case Op::Le:
        return c <= 0;
    case Op::Ge:
        return c >= 0;
    }
    return false;
}

} // namespace

bool FilterExpression::Node::evaluate(const Row &row) const
{
    switch (kind) {
    case And:
        // all_of and any_of stop at the first deciding term.
        return std::all_of(terms.cbegin(), terms.cend(),
            [&row](const std::unique_ptr<Node> &term) { return term->evaluate(row); });
    case Or:
        return std::any_of(terms.cbegin(), terms.cend(),
            [&row](const std::unique_ptr<Node> &term) { return term->evaluate(row); });
    case Not:
        // NOT inverts a NULL-caused false, so "not (x = 1)" is true when x is NULL.
        return !terms.front()->evaluate(row);
    case Like: {
        const QVariant &x = operandValue(a, row);
        const QVariant &y = operandValue(b, row);
        // NULL on either side makes NOT LIKE false as well as LIKE.
        if (!x.isValid() || !y.isValid())
            return false;
        // Both sides are rendered as text, so the number 150 matches '15*'.
        const bool m = wildcardMatch(valueText(x), valueText(y), true, true);
        return negated ? !m : m;
    }
    case Compare:
        break;
    }
    const QVariant &x = operandValue(a, row);
    const QVariant &y = operandValue(b, row);
    if (!x.isValid() || !y.isValid())
        return false;
    // A compared text with '*' in it is a pattern: 'ab*' begins with ab, '*ab*' contains it.
    if (op == Op::Eq || op == Op::Ne) {
        const Operand *pattern = nullptr;
        const QVariant *subject = nullptr;
        // Only a text literal against something else is treated as a pattern; between two
        // literals, '*' is an ordinary character. '%' is not a wildcard here, and case matters.
        if (b.kind == Operand::Text && a.kind != Operand::Text && b.text.contains(u'*')) {
            pattern = &b;
            subject = &x;
        } else if (a.kind == Operand::Text && b.kind != Operand::Text && a.text.contains(u'*')) {
            pattern = &a;
            subject = &y;
        }
        if (pattern) {
            const bool m = wildcardMatch(valueText(*subject), pattern->text, false, false);
            return op == Op::Eq ? m : !m;
        }
    }
    int c = 0;
    // One numeric side is enough, e.g. for an Integer field n, "n = '10'" compares the numbers.
    if ((a.numeric() || b.numeric()) && numericCompare(x, y, c))
        return test(op, c);
    // Text comparison is code-unit order, so '10' < '9'.
    c = valueText(x).compare(valueText(y), Qt::CaseSensitive);
    return test(op, c);
}

FilterExpression::FilterExpression() = default;
FilterExpression::~FilterExpression() = default;
FilterExpression::FilterExpression(FilterExpression &&) noexcept = default;
FilterExpression &FilterExpression::operator=(FilterExpression &&) noexcept = default;

FilterExpression FilterExpression::parse(const QString &text)
{
    FilterExpression expression;
    // The text is kept even when blank, since bind quotes it in its errors.
    expression.m_text = text;
    if (!text.trimmed().isEmpty())
        expression.m_root = Parser(text).parseAll();
    return expression;
}

void FilterExpression::bind(
    const std::function<int(QStringView)> &columnOf, const std::function<FieldType(int)> &typeOf)
{
    std::vector<int> used;
    // Recursion depth follows the tree, which parsing has already limited to MaxNesting levels
    // through NOT and parentheses.
    const std::function<void(Node *)> visit = [&](Node *node) {
        if (!node)
            return;
        for (const auto &term : node->terms)
            visit(term.get());
        for (Operand *operand : { &node->a, &node->b }) {
            // Only comparison leaves carry operands; And, Or and Not nodes skip both.
            if (node->kind != Node::Compare && node->kind != Node::Like)
                break;
            if (operand->kind != Operand::FieldRef)
                continue;
            operand->column = columnOf(operand->text);
            // When bind throws here, operands visited earlier stay bound and m_columns keeps its
            // previous contents.
            if (operand->column < 0)
                throw FilterError(QStringLiteral("Invalid filter \"%1\": field '%2' not found")
                                      .arg(m_text, operand->text));
            operand->type = typeOf(operand->column);
            used.push_back(operand->column);
        }
    };
    visit(m_root.get());
    // Sorted and de-duplicated so that columns() lists each column once in ascending order.
    std::sort(used.begin(), used.end());
    used.erase(std::unique(used.begin(), used.end()), used.end());
    m_columns = std::move(used);
}

bool FilterExpression::matches(const Row &row) const
{
    // A blank filter has no root and passes every row.
    return !m_root || m_root->evaluate(row);
}
