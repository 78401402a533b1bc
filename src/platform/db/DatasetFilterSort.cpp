// The dataset's filter and sort: which records are visible, and in which order.

#include "Dataset.h"

#include <algorithm>
#include <numeric>

namespace {

template<typename T> int threeWay(const T &a, const T &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// A decimal written as the server writes it ("-12.3400"): sign, digits, an optional point
// and more digits. False for anything else.
struct DecimalText
{
    bool negative = false;
    QStringView whole; // without leading zeros
    QStringView fraction; // without trailing zeros
};

bool readDecimal(QStringView text, DecimalText &number)
{
    text = text.trimmed();
    if (text.startsWith(u'-') || text.startsWith(u'+')) {
        number.negative = text.front() == u'-';
        text = text.mid(1);
    }
    const qsizetype point = text.indexOf(u'.');
    QStringView whole = point < 0 ? text : text.left(point);
    QStringView fraction = point < 0 ? QStringView() : text.mid(point + 1);
    if (whole.isEmpty() && fraction.isEmpty())
        return false;
    for (const QStringView part : { whole, fraction }) {
        for (const QChar c : part) {
            if (c < u'0' || c > u'9')
                return false;
        }
    }
    while (!whole.isEmpty() && whole.front() == u'0')
        whole = whole.mid(1);
    while (!fraction.isEmpty() && fraction.back() == u'0')
        fraction.chop(1);
    number.whole = whole;
    number.fraction = fraction;
    if (whole.isEmpty() && fraction.isEmpty())
        number.negative = false; // -0.00 is zero
    return true;
}

// Compares two decimals digit by digit, so values beyond a double's precision still sort
// right.
int compareDecimalTexts(const DecimalText &x, const DecimalText &y)
{
    if (x.negative != y.negative)
        return x.negative ? -1 : 1;
    int magnitude = threeWay(x.whole.size(), y.whole.size());
    if (magnitude == 0)
        magnitude = x.whole.compare(y.whole);
    if (magnitude == 0)
        magnitude = x.fraction.compare(y.fraction); // no trailing zeros: plain text order
    magnitude = magnitude < 0 ? -1 : (magnitude > 0 ? 1 : 0);
    return x.negative ? -magnitude : magnitude;
}

// compareDecimalTexts() of two texts; false when either is not a decimal.
bool compareDecimals(QStringView a, QStringView b, int &result)
{
    DecimalText x;
    DecimalText y;
    if (!readDecimal(a, x) || !readDecimal(b, y))
        return false;
    result = compareDecimalTexts(x, y);
    return true;
}

// A time of day or a duration as the server writes it ("-838:59:59", "12:00:00.5") in
// microseconds.
bool readTime(QStringView text, qint64 &micro)
{
    text = text.trimmed();
    const bool negative = text.startsWith(u'-');
    if (negative)
        text = text.mid(1);
    qint64 seconds = 0;
    int parts = 0;
    qsizetype position = 0;
    while (parts < 3) {
        qsizetype end = position;
        while (end < text.size() && text[end].isDigit())
            ++end;
        if (end == position)
            return false;
        seconds = seconds * 60 + text.mid(position, end - position).toLongLong();
        ++parts;
        position = end;
        if (position < text.size() && text[position] == u':')
            ++position;
        else
            break;
    }
    qint64 fraction = 0;
    if (position < text.size() && text[position] == u'.') {
        QString digits = text.mid(position + 1, 6).toString();
        for (const QChar c : std::as_const(digits)) {
            if (!c.isDigit())
                return false;
        }
        fraction = digits.leftJustified(6, u'0').toLongLong();
        position = text.size();
    }
    if (position != text.size())
        return false;
    micro = (seconds * 1000000 + fraction) * (negative ? -1 : 1);
    return true;
}

bool readNumber(const QVariant &value, double &number)
{
    bool ok = false;
    number = value.typeId() == QMetaType::QString ? value.toString().trimmed().toDouble(&ok)
                                                  : value.toDouble(&ok);
    return ok;
}

int compareNumbers(const QVariant &a, const QVariant &b)
{
    const int ta = a.typeId();
    const int tb = b.typeId();
    if (ta == QMetaType::LongLong && tb == QMetaType::LongLong)
        return threeWay(a.toLongLong(), b.toLongLong());
    if (ta == QMetaType::ULongLong && tb == QMetaType::ULongLong)
        return threeWay(a.toULongLong(), b.toULongLong());
    if (ta == QMetaType::LongLong && tb == QMetaType::ULongLong)
        return a.toLongLong() < 0 ? -1 : threeWay(a.toULongLong(), b.toULongLong());
    if (ta == QMetaType::ULongLong && tb == QMetaType::LongLong)
        return b.toLongLong() < 0 ? 1 : threeWay(a.toULongLong(), b.toULongLong());
    double x = 0;
    double y = 0;
    const bool okA = readNumber(a, x);
    const bool okB = readNumber(b, y);
    if (okA && okB)
        return threeWay(x, y);
    if (okA != okB)
        return okA ? 1 : -1; // a text that is no number after every number
    return valueText(a).compare(valueText(b));
}

int compareTexts(const QString &a, const QString &b)
{
    const int folded = a.compare(b, Qt::CaseInsensitive);
    return folded != 0 ? folded : a.compare(b, Qt::CaseSensitive);
}

// The order of two non-NULL values of one field.
int compareFieldValues(const QVariant &a, const QVariant &b, FieldType type)
{
    switch (type) {
    case FieldType::Boolean:
        return threeWay(a.toBool(), b.toBool());
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::Float:
        return compareNumbers(a, b);
    case FieldType::Decimal: {
        int result = 0;
        if (compareDecimals(valueText(a), valueText(b), result))
            return result;
        return compareNumbers(a, b);
    }
    case FieldType::Time: {
        qint64 x = 0;
        qint64 y = 0;
        if (readTime(valueText(a), x) && readTime(valueText(b), y))
            return threeWay(x, y);
        return valueText(a).compare(valueText(b));
    }
    case FieldType::Blob:
    case FieldType::Bytes:
        if (a.typeId() == QMetaType::QByteArray && b.typeId() == QMetaType::QByteArray)
            return threeWay(a.toByteArray(), b.toByteArray());
        return valueText(a).compare(valueText(b));
    case FieldType::Date:
    case FieldType::DateTime:
    case FieldType::TimeStamp:
        // The server's "YYYY-MM-DD hh:mm:ss.ffffff" sorts by its text.
        return valueText(a).compare(valueText(b));
    default:
        break;
    }
    if (a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString)
        return compareTexts(*static_cast<const QString *>(a.constData()),
            *static_cast<const QString *>(b.constData()));
    return compareTexts(valueText(a), valueText(b));
}

} // namespace

// ---------------------------------------------------------------- filter

bool Dataset::passesFilter(int record) const
{
    // Only the values the filter reads are taken out of the stored row.
    m_filterValues.resize(m_fields.size());
    for (const int column : m_filter.columns())
        m_filterValues[column] = m_records.value(record, column);
    return m_filter.matches(m_filterValues);
}

void Dataset::bindFilter(FilterExpression &filter) const
{
    filter.bind([this](QStringView name) { return fieldIndex(name); },
        [this](int column) { return m_fields.at(column).type; });
}

void Dataset::rebuildView()
{
    m_view.clear();
    if (!filterActive())
        return;
    for (const int record : m_order) {
        if (passesFilter(record))
            m_view.push_back(record);
    }
}

void Dataset::setFilter(const QString &text)
{
    // The filter in force again: the rows stay as they are, and bound views and change
    // handlers are not sent back to the first row for nothing.
    if (text == m_filterText)
        return;
    FilterExpression parsed = FilterExpression::parse(text);
    if (isActive() && m_filtered)
        bindFilter(parsed);
    if (isActive() && m_filtered)
        checkBrowseMode();
    m_filterText = text;
    m_filter = std::move(parsed);
    if (!isActive() || !m_filtered)
        return;
    refilter();
}

// Rebuilds the visible rows after the filter changed and goes back to the first one.
void Dataset::refilter()
{
    beginReset();
    rebuildView();
    m_current = isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = isEmpty();
    endReset();
    if (notifying())
        emit currentRowChanged(m_current);
    if (afterScroll)
        afterScroll(*this);
}

void Dataset::setFiltered(bool filtered)
{
    if (filtered == m_filtered)
        return;
    if (isActive()) {
        checkBrowseMode();
        if (filtered)
            bindFilter(m_filter);
    }
    m_filtered = filtered;
    if (!isActive())
        return;
    refilter();
}

// ---------------------------------------------------------------- sort

void Dataset::sortRecords(RecordOrder &records) const
{
    const int column = m_sortColumn;
    const FieldType type = m_fields.at(column).type;
    const bool descending = m_sortOrder == Qt::DescendingOrder;

    // Decimal and time texts are read once per row, not again in each comparison. The
    // comparison is compareFieldValues() on what was read.
    struct Key
    {
        QVariant value;
        QString text;
        bool read = false; // text is a decimal (decimal) or a time (micro)
        DecimalText decimal; // views into text
        qint64 micro = 0;
    };
    const bool decimals = type == FieldType::Decimal;
    const bool times = type == FieldType::Time;
    std::vector<Key> keys(records.size()); // never grows: the views into text stay valid
    for (size_t i = 0; i < records.size(); ++i) {
        Key &key = keys[i];
        key.value = m_records.value(records[i], column);
        if ((decimals || times) && key.value.isValid()) {
            key.text = valueText(key.value);
            key.read
                = decimals ? readDecimal(key.text, key.decimal) : readTime(key.text, key.micro);
        }
    }
    const auto compareKeys = [&](const Key &x, const Key &y) {
        const QVariant &a = x.value;
        const QVariant &b = y.value;
        if (!a.isValid() || !b.isValid())
            return a.isValid() ? 1 : (b.isValid() ? -1 : 0); // NULL before any value
        if (decimals)
            return x.read && y.read ? compareDecimalTexts(x.decimal, y.decimal)
                                    : compareNumbers(a, b);
        if (times)
            return x.read && y.read ? threeWay(x.micro, y.micro) : x.text.compare(y.text);
        return compareFieldValues(a, b, type);
    };

    std::vector<size_t> positions(records.size());
    std::iota(positions.begin(), positions.end(), size_t(0));
    std::stable_sort(positions.begin(), positions.end(), [&](size_t left, size_t right) {
        const int c = compareKeys(keys[left], keys[right]);
        return descending ? c > 0 : c < 0;
    });
    RecordOrder sorted;
    sorted.reserve(records.size());
    for (const size_t position : positions)
        sorted.push_back(records[position]);
    records = std::move(sorted);
}

void Dataset::setSort(const QString &fieldName, Qt::SortOrder order)
{
    setSort(fieldName.isEmpty() ? -1 : requireField(fieldName), order);
}

void Dataset::setSort(int column, Qt::SortOrder order)
{
    if (column < 0) {
        m_sortColumn = -1;
        m_sortOrder = Qt::AscendingOrder;
        return;
    }
    field(column);
    if (isActive())
        checkBrowseMode();
    m_sortColumn = column;
    m_sortOrder = order;
    if (!isActive())
        return;
    const int record = m_current >= 0 ? rows().at(size_t(m_current)) : -1;
    beginReset();
    sortRecords(m_order);
    rebuildView();
    if (record >= 0) {
        const auto &r = rows();
        m_current = int(std::find(r.begin(), r.end(), record) - r.begin());
    }
    endReset();
    if (notifying())
        emit currentRowChanged(m_current);
}

QString Dataset::sortField() const
{
    return m_sortColumn >= 0 && m_sortColumn < m_fields.size() ? m_fields.at(m_sortColumn).name
                                                               : QString();
}
