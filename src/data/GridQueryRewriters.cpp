#include "GridQueryRewriters.h"

#include "core/uDados.h"
#include "platform/FormatSettings.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/SqlText.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <limits>
#include <optional>
#include <stdexcept>

namespace {

const QString kLimit = QStringLiteral("LIMIT ");
const QString kOrderBy = QStringLiteral("ORDER BY ");
const QString kWhere = QStringLiteral("WHERE ");
const QString kSkip = QStringLiteral("SKIP ");

// The first occurrence of keyword in text that stands outside quoted stretches ('…', "…",
// `…`); -1 when there is none. A doubled quote inside a stretch closes and reopens it, so
// the doubled quotes of our own literals and names need no special case.
qsizetype findKeyword(QStringView text, QStringView keyword, qsizetype from = 0)
{
    QChar openQuote;
    for (qsizetype i = from; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!openQuote.isNull()) {
            if (c == openQuote)
                openQuote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"' || c == u'`') {
            openQuote = c;
            continue;
        }
        if (text.sliced(i).startsWith(keyword))
            return i;
    }
    return -1;
}

bool containsKeyword(QStringView text, QStringView keyword)
{
    return findKeyword(text, keyword) >= 0;
}

QString chopped(QString text)
{
    text.chop(1);
    return text;
}

// What the user's text reads as for one kind of column; nullopt when it does not.
std::optional<qint32> readInteger(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::optional<qint32>(value) : std::nullopt;
}

std::optional<bool> readBoolean(const QString &text)
{
    const QString word = text.trimmed().toLower();
    if (word == u"true")
        return true;
    if (word == u"false")
        return false;
    bool ok = false;
    const double number = word.toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number != 0;
}

// "1.234,5" reads as 1234.5 whatever the regional settings: every "." goes (thousands), and
// the first "," stands for the decimal separator. A text without a comma under a decimal
// point ("2.5" with English settings) is read as it stands: dropping its point would search
// for 25.
std::optional<double> readFloat(const QString &text)
{
    QString value = text;
    const qsizetype firstComma = value.indexOf(u',');
    if (firstComma >= 0 || formatSettings().decimalSeparator() != u'.') {
        value.remove(u'.');
        const qsizetype comma = value.indexOf(u',');
        if (comma >= 0)
            value[comma] = u'.';
    }
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

QString sqlNumber(double value)
{
    constexpr double exactIntegers = 1e15;
    if (value == std::trunc(value) && std::fabs(value) < exactIntegers)
        return QString::number(qint64(value));
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString sqlDate(QDate date)
{
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

QString sqlTime(QTime time)
{
    return time.toString(time.msec() ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss"));
}

// MariaDB's LIKE takes its default escape from the session's mode and the column's
// character set: a backslash on a multi-byte set, but the NUL character on a single-byte one
// (latin1) under NO_BACKSLASH_ESCAPES. The filter names its own escape: an ASCII character
// that every character set holds and that a literal writes the same in both modes.
const QString likeEscape = QStringLiteral("!");

// The LIKE pattern for the text: it is searched for as typed, so a backslash (and on MariaDB
// the escape character) stands for itself; % and _ stay wildcards.
QString likePattern(const QString &text, const QString &engine)
{
    QString pattern = text;
    if (engine == u"mysql")
        pattern.replace(likeEscape, likeEscape + likeEscape);
    else if (engine == u"postgresql")
        pattern.replace(u'\\', QStringLiteral("\\\\"));
    return QLatin1Char('%') + pattern + QLatin1Char('%');
}

// One field's part of the condition, without its parentheses; empty when the field cannot
// hold the text.
QString fieldCondition(
    const Field &field, const QString &text, const QString &engine, BackslashMode mode)
{
    const QString name = quoteIdentifier(field.name, engine);
    switch (field.type) {
    case FieldType::String:
    case FieldType::FixedString:
    case FieldType::Memo: {
        const QString literal = quoteLiteral(likePattern(text, engine), engine, mode);
        if (engine == u"postgresql")
            return QStringLiteral("CAST(") + name + QStringLiteral(" AS TEXT) like ") + literal;
        if (engine == u"mysql") {
            return name + QStringLiteral(" like ") + literal + QStringLiteral(" ESCAPE '")
                + likeEscape + QLatin1Char('\'');
        }
        return name + QStringLiteral(" like ") + literal;
    }
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
        if (const auto value = readInteger(text))
            return name + QStringLiteral(" = ") + QString::number(*value);
        return {};
    case FieldType::Boolean:
        if (const auto value = readBoolean(text))
            return name + QStringLiteral(" = ")
                + (*value ? QStringLiteral("true") : QStringLiteral("false"));
        return {};
    case FieldType::Float:
    case FieldType::Decimal:
        if (const auto value = readFloat(text))
            return name + QStringLiteral(" = ") + sqlNumber(*value);
        return {};
    case FieldType::Date:
    case FieldType::DateTime:
    case FieldType::TimeStamp:
        if (const QDate date = formatSettings().parseDate(text); date.isValid())
            return name + QStringLiteral(" = ") + quoteLiteral(sqlDate(date), engine, mode);
        return {};
    case FieldType::Time:
        if (const QTime time = formatSettings().parseTime(text); time.isValid())
            return name + QStringLiteral(" = ") + quoteLiteral(sqlTime(time), engine, mode);
        return {};
    case FieldType::Unknown:
    case FieldType::Blob:
    case FieldType::Bytes:
        return {};
    }
    return {};
}

bool isBlankText(const QString &text)
{
    for (const QChar c : text) {
        if (c > u' ')
            return false;
    }
    return true;
}

// Runs a count on the shared auxiliary query and returns it; throws on any failure.
qlonglong countRows(const QString &sql)
{
    if (!qrAuxiliar || !Conexao)
        throw std::runtime_error("no connection to count on");
    qrAuxiliar->close();
    qrAuxiliar->setConnection(Conexao.get());
    qrAuxiliar->setSql(sql);
    qrAuxiliar->open();
    const qlonglong total = qrAuxiliar->value(0).toLongLong();
    qrAuxiliar->close();
    return total;
}

// `TotalRegs` is a 32-bit integer; a larger count is held at its maximum.
qint32 storedTotal(qlonglong total)
{
    return qint32(std::clamp<qlonglong>(total, 0, std::numeric_limits<qint32>::max()));
}

void closeQuietly(Query *query)
{
    try {
        if (query)
            query->close();
    } catch (const std::exception &) {
    }
}

} // namespace

void AbreTabela(const QString &Tabela, Query &Consulta, const QString &database)
{
    Consulta.close();
    Consulta.setFilter(QString());
    Consulta.setFiltered(false);
    Consulta.setSql(QStringLiteral("SELECT * FROM ")
        + quoteQualifiedName(database, Tabela, QStringLiteral("mysql")));
}

QString OrdenaSQL(const QString &SQL, const QString &Coluna, const QString &engine,
    const QStringList &tieBreakers)
{
    QString s = SQL;
    QString tail;
    if (engine != u"firebird") {
        if (const qsizetype limit = findKeyword(s, kLimit); limit >= 0) {
            tail = s.mid(limit);
            s.truncate(limit); // the blank in front of LIMIT stays
        }
    }
    QString head;
    if (const qsizetype order = findKeyword(s, kOrderBy); order >= 0)
        head = s.left(order + kOrderBy.size());
    else
        head = s + QStringLiteral(" ") + kOrderBy;
    QString order;
    if (containsKeyword(Coluna, u" asc") || containsKeyword(Coluna, u" desc"))
        order = Coluna;
    else if (containsKeyword(s, u" asc ") || containsKeyword(s, u" asc,"))
        order = Coluna + QStringLiteral(" desc ");
    else
        order = Coluna + QStringLiteral(" asc ");
    if (!tieBreakers.isEmpty()) {
        // Right behind the direction, so the blanks around the order stay where they were.
        const bool blank = order.endsWith(u' ');
        if (blank)
            order.chop(1);
        order += QStringLiteral(", ") + tieBreakers.join(QStringLiteral(", "));
        if (blank)
            order += u' ';
    }
    return head + order + QStringLiteral(" ") + tail;
}

QStringList sortTieBreakers(const QList<ColumnInfo> &columns, int sorted, const QString &engine)
{
    const bool keyed = std::any_of(columns.cbegin(), columns.cend(),
        [](const ColumnInfo &column) { return column.primaryKey; });
    QStringList names;
    for (int i = 0; i < columns.size(); ++i) {
        if (i != sorted && (!keyed || columns.at(i).primaryKey))
            names << quoteIdentifier(columns.at(i).name, engine);
    }
    return names;
}

GridOrder sortOrderOf(const QString &SQL, const QString &engine)
{
    const qsizetype order = findKeyword(SQL, kOrderBy);
    if (order < 0)
        return {};
    QString part = SQL.mid(order + kOrderBy.size());
    if (engine != u"firebird") {
        if (const qsizetype limit = findKeyword(part, kLimit); limit >= 0)
            part.truncate(limit);
    }
    // The tie-breakers behind the first comma are not the order the user chose.
    if (const qsizetype comma = findKeyword(part, u","); comma >= 0)
        part.truncate(comma);
    part = part.trimmed();
    GridOrder result;
    for (const QLatin1String direction : { QLatin1String(" asc"), QLatin1String(" desc") }) {
        if (part.endsWith(direction)) {
            part.chop(direction.size());
            result.descending = direction == QLatin1String(" desc");
            break;
        }
    }
    result.column = part.trimmed();
    return result;
}

QString TotalRegistros(const QString &Tabela, const QString &engine, const QString &database)
{
    try {
        const qlonglong total = countRows(QStringLiteral("SELECT count(*) as total from ")
            + quoteQualifiedName(database, Tabela, engine));
        TotalRegs = storedTotal(total);
        return QStringLiteral("%1").arg(total, 6, 10, QLatin1Char('0'));
    } catch (const std::exception &) {
        closeQuietly(qrAuxiliar.get());
        return QStringLiteral("000000");
    }
}

QString quickFilterCondition(
    const QList<Field> &fields, const QString &text, const QString &engine, BackslashMode mode)
{
    QStringList parts;
    for (const Field &field : fields) {
        const QString part = fieldCondition(field, text, engine, mode);
        if (!part.isEmpty())
            parts << part + QLatin1Char(')');
    }
    if (parts.isEmpty())
        return {};
    return QLatin1Char('(') + parts.join(QStringLiteral(" or ("));
}

QString replaceQuickFilter(const QString &sql, const QString &condition)
{
    QString s = sql;
    QString order;
    QString limit;
    const qsizetype limitAt = findKeyword(s, kLimit);
    const qsizetype orderAt = findKeyword(s, kOrderBy);
    if (limitAt >= 0 && orderAt >= 0 && orderAt < limitAt) {
        // The order part ends before the blank that stands in front of LIMIT.
        order = s.mid(orderAt, limitAt - 1 - orderAt);
        s.remove(orderAt, order.size() + 1);
        const qsizetype tailAt = findKeyword(s, kLimit);
        limit = s.mid(tailAt);
        s.truncate(tailAt > 0 && s.at(tailAt - 1) == u' ' ? tailAt - 1 : tailAt);
    } else if (limitAt >= 0) {
        limit = s.mid(limitAt);
        s = chopped(s.left(limitAt));
    } else if (orderAt >= 0) {
        order = s.mid(orderAt);
        s = chopped(s.left(orderAt));
    }
    if (const qsizetype whereAt = findKeyword(s, kWhere); whereAt >= 0)
        s = chopped(s.left(whereAt)); // an earlier quick filter goes
    if (condition.isEmpty())
        return s + QLatin1Char(' ') + order + QLatin1Char(' ') + limit;
    return s + QStringLiteral(" WHERE ") + condition + QLatin1Char(' ') + order + QLatin1Char(' ')
        + limit;
}

QString FiltraSQL(const Query &Consulta, const QString &Texto, const QString &Tabela,
    const QString &engine, const QString &database)
{
    if (isBlankText(Texto))
        return Consulta.sql();
    const Connection *connection = Consulta.connection();
    const BackslashMode mode = connection ? connection->backslashMode() : BackslashMode::Escape;
    const QString condition = quickFilterCondition(Consulta.fields(), Texto, engine, mode);
    const QString result = replaceQuickFilter(Consulta.sql(), condition);
    if (!condition.isEmpty()) {
        try {
            TotalRegs = storedTotal(countRows(QStringLiteral("SELECT COUNT(*) FROM ")
                + quoteQualifiedName(database, Tabela, engine) + QStringLiteral(" WHERE ")
                + condition));
        } catch (const std::exception &) {
            closeQuietly(qrAuxiliar.get());
        }
    }
    return result;
}

QString PaginaSQL(const QString &SQL, int Linhas, int &Pagina, qint64 Total, const QString &engine)
{
    if (Linhas == 0)
        throw std::invalid_argument("rows per page must not be 0");
    const qint64 pages = Total / Linhas + (Total % Linhas != 0 ? 1 : 0);
    if (Pagina > pages)
        Pagina = int(pages);
    const qint64 rows = std::llabs(qint64(Linhas));
    const qint64 offset = std::llabs((qint64(Pagina) - 1) * qint64(Linhas));

    if (engine == u"mysql" || engine == u"sqlite" || engine == u"postgresql") {
        QString s = SQL;
        if (const qsizetype limit = findKeyword(s, kLimit); limit >= 0)
            s.truncate(limit + kLimit.size());
        else
            s += QLatin1Char(' ') + kLimit;
        if (engine == u"mysql")
            return s + QString::number(offset) + QLatin1Char(',') + QString::number(rows);
        return s + QString::number(rows) + QStringLiteral(" OFFSET ") + QString::number(offset);
    }
    if (engine == u"firebird") {
        QString rest = SQL;
        if (const qsizetype skip = findKeyword(SQL, kSkip); skip >= 0)
            rest = SQL.mid(skip + kSkip.size());
        if (const qsizetype blank = rest.indexOf(u' '); blank >= 0)
            rest = rest.mid(blank);
        return QStringLiteral("SELECT FIRST ") + QString::number(rows) + QStringLiteral(" SKIP ")
            + QString::number(offset) + rest;
    }
    return SQL;
}
