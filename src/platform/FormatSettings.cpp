/*
 * Holds regional settings: currency symbol and placement, thousands and decimal separators, date
 * and time separators and formats, AM/PM strings, and month and day names. applySetting sets most
 * of them by key. formatPattern writes a date and time from a letter pattern, and parseDate,
 * parseTime and parseDateTime read text back using the same short date format and separators.
 * formatNumber, formatFloat, formatCurrency and parseNumber handle numbers with the same
 * separators. A null separator means none is written, and formatSettings() gives the one shared
 * instance.
 */
#include "platform/FormatSettings.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

// Each entry pairs one of the thirteen keys applySetting accepts with a second, lowercase name;
// regionalKeys returns this table as it is.
constexpr std::array<FormatSettings::RegionalKey, 13> regionalKeyTable { {
    { "simbolo_moeda", "currencystring" },
    { "formato_moeda", "currencyformat" },
    { "simbolo_milhar", "thousandseparator" },
    { "simbolo_decimal", "decimalseparator" },
    { "casas_decimais", "currencydecimals" },
    { "sep_data", "dateseparator" },
    { "sep_hora", "timeseparator" },
    { "data_abr", "shortdateformat" },
    { "data_ext", "longdateformat" },
    { "simb_am", "timeamstring" },
    { "simb_pm", "timepmstring" },
    { "hora_abr", "shorttimeformat" },
    { "hora_ext", "longtimeformat" },
} };

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// True when three ASCII digits start at `at` and no fourth digit follows. So after the comma,
// "1,234" counts as a group, but "1,2345" and "1,23" do not.
bool isGroupOfThree(QStringView text, qsizetype at)
{
    if (at + 3 > text.size())
        return false;
    for (qsizetype k = at; k < at + 3; ++k) {
        if (!isAsciiDigit(text[k]))
            return false;
    }
    return at + 3 == text.size() || !isAsciiDigit(text[at + 3]);
}

bool isBlankChar(QChar c)
{
    // Space and every control character below it count as blank.
    return c.unicode() <= u' ';
}

char16_t lowerLatin(QChar c)
{
    const char16_t u = c.unicode();
    // Only ASCII capitals are lowered, so pattern letters match in either case while other
    // characters pass through unchanged.
    return (u >= u'A' && u <= u'Z') ? char16_t(u + (u'a' - u'A')) : u;
}

// Counts how many characters from `from` are `letter` in either case: 4 for both "dddd" and
// "DdDd".
qsizetype runLength(QStringView text, qsizetype from, char16_t letter)
{
    qsizetype end = from;
    while (end < text.size() && lowerLatin(text[end]) == letter)
        ++end;
    return end - from;
}

bool startsWithAt(QStringView text, qsizetype at, QStringView what)
{
    return text.sliced(at).startsWith(what, Qt::CaseInsensitive);
}

enum class Marker { None, AmPm, AP, AmPmStrings };

// Case is ignored. "am/pm" writes the pattern's own letters, "ampm" writes the AM/PM strings kept
// in the settings, and "a/p" writes a single letter.
Marker markerAt(QStringView pattern, qsizetype at)
{
    if (startsWithAt(pattern, at, u"am/pm"))
        return Marker::AmPm;
    if (startsWithAt(pattern, at, u"ampm"))
        return Marker::AmPmStrings;
    if (startsWithAt(pattern, at, u"a/p"))
        return Marker::AP;
    return Marker::None;
}

// Hours run on the 12-hour clock when the pattern carries an AM/PM marker anywhere.
bool hasMarker(QStringView pattern)
{
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        // Quoted text is skipped; a quote that never closes ends the scan with no marker found.
        if (c == u'"' || c == u'\'') {
            const qsizetype close = pattern.indexOf(c, i + 1);
            if (close < 0)
                return false;
            i = close;
        } else if (lowerLatin(c) == u'a' && markerAt(pattern, i) != Marker::None) {
            return true;
        }
    }
    return false;
}

QString padded(int value, int width)
{
    // Pads with zeros on the left up to `width`: padded(7, 2) is "07", and longer numbers stay
    // whole.
    return QString::number(value).rightJustified(width, u'0');
}

// A year written with one or two digits lands within fifty years of this year.
int expandYear(int year, qsizetype digits)
{
    // A year written with three or more digits is taken as written.
    if (digits > 2)
        return year;
    const int threshold = QDate::currentDate().year() - 50;
    // With a threshold of 1975, year 80 gives 1980, which is kept. Year 5 gives 1905, which is
    // below the threshold, so it becomes 2005.
    int expanded = threshold / 100 * 100 + year;
    if (expanded < threshold)
        expanded += 100;
    return expanded;
}

} // namespace

FormatSettings::FormatSettings()
    : m_currencyString(QStringLiteral("$"))
    , m_thousandSeparator(u',')
    , m_decimalSeparator(u'.')
    , m_dateSeparator(u'/')
    , m_timeSeparator(u':')
    , m_shortDateFormat(QStringLiteral("m/d/yyyy"))
    , m_longDateFormat(QStringLiteral("dddd, mmmm d, yyyy"))
    , m_timeAMString(QStringLiteral("AM"))
    , m_timePMString(QStringLiteral("PM"))
    , m_shortTimeFormat(QStringLiteral("h:nn ampm"))
    , m_longTimeFormat(QStringLiteral("h:nn:ss ampm"))
    , m_longMonthNames { QStringLiteral("January"), QStringLiteral("February"),
        QStringLiteral("March"), QStringLiteral("April"), QStringLiteral("May"),
        QStringLiteral("June"), QStringLiteral("July"), QStringLiteral("August"),
        QStringLiteral("September"), QStringLiteral("October"), QStringLiteral("November"),
        QStringLiteral("December") }
    , m_shortMonthNames { QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mar"),
        QStringLiteral("Apr"), QStringLiteral("May"), QStringLiteral("Jun"), QStringLiteral("Jul"),
        QStringLiteral("Aug"), QStringLiteral("Sep"), QStringLiteral("Oct"), QStringLiteral("Nov"),
        QStringLiteral("Dec") }
    , m_longDayNames { QStringLiteral("Sunday"), QStringLiteral("Monday"),
        QStringLiteral("Tuesday"), QStringLiteral("Wednesday"), QStringLiteral("Thursday"),
        QStringLiteral("Friday"), QStringLiteral("Saturday") }
    , m_shortDayNames { QStringLiteral("Sun"), QStringLiteral("Mon"), QStringLiteral("Tue"),
        QStringLiteral("Wed"), QStringLiteral("Thu"), QStringLiteral("Fri"), QStringLiteral("Sat") }
{
}

std::span<const FormatSettings::RegionalKey> FormatSettings::regionalKeys()
{
    return regionalKeyTable;
}

// An empty or all-blank value gives the null character, meaning no separator; otherwise the
// value's first character is used.
QChar FormatSettings::separatorFromSetting(QStringView value)
{
    for (const QChar c : value) {
        if (!isBlankChar(c))
            return value.front();
    }
    return QChar(u'\0');
}

// Blanks around the value are ignored and it is read in base ten. Text that is not a number gives
// nullopt. Only the low eight bits are kept, so 300 becomes 44 and -1 becomes 255.
std::optional<quint8> FormatSettings::byteFromSetting(QStringView value)
{
    bool ok = false;
    const int number = value.trimmed().toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return quint8(number & 0xff);
}

// The key is matched ignoring case. Returns false for an unknown key, and for the two numeric keys
// when the value is not an integer; the setting is then left as it was. Every other key takes the
// value as given, even an empty one, and returns true.
bool FormatSettings::applySetting(QStringView settingsKey, QStringView value)
{
    const auto is
        = [&](QStringView key) { return settingsKey.compare(key, Qt::CaseInsensitive) == 0; };
    const auto applyByte = [&](quint8 &target) {
        const auto number = byteFromSetting(value);
        if (number)
            target = *number;
        return number.has_value();
    };
    if (is(u"simbolo_moeda"))
        m_currencyString = value.toString();
    else if (is(u"formato_moeda"))
        return applyByte(m_currencyFormat);
    else if (is(u"simbolo_milhar"))
        m_thousandSeparator = separatorFromSetting(value);
    else if (is(u"simbolo_decimal"))
        m_decimalSeparator = separatorFromSetting(value);
    else if (is(u"casas_decimais"))
        return applyByte(m_currencyDecimals);
    else if (is(u"sep_data"))
        m_dateSeparator = separatorFromSetting(value);
    else if (is(u"sep_hora"))
        m_timeSeparator = separatorFromSetting(value);
    else if (is(u"data_abr"))
        m_shortDateFormat = value.toString();
    else if (is(u"data_ext"))
        m_longDateFormat = value.toString();
    else if (is(u"simb_am"))
        m_timeAMString = value.toString();
    else if (is(u"simb_pm"))
        m_timePMString = value.toString();
    else if (is(u"hora_abr"))
        m_shortTimeFormat = value.toString();
    else if (is(u"hora_ext"))
        m_longTimeFormat = value.toString();
    else
        return false;
    return true;
}

QString FormatSettings::longMonthName(int month) const
{
    // Months run from 1 to 12; any other number gives an empty string.
    return month >= 1 && month <= 12 ? m_longMonthNames[month - 1] : QString();
}

QString FormatSettings::shortMonthName(int month) const
{
    return month >= 1 && month <= 12 ? m_shortMonthNames[month - 1] : QString();
}

QString FormatSettings::longDayName(int day) const
{
    // Day 1 is Sunday, in the order the constructor lists the names; any other number outside 1 to
    // 7 gives an empty string.
    return day >= 1 && day <= 7 ? m_longDayNames[day - 1] : QString();
}

QString FormatSettings::shortDayName(int day) const
{
    return day >= 1 && day <= 7 ? m_shortDayNames[day - 1] : QString();
}

void FormatSettings::setLongMonthName(int month, const QString &name)
{
    // A number outside the range is ignored, so the names always stay twelve and seven long.
    if (month >= 1 && month <= 12)
        m_longMonthNames[month - 1] = name;
}

void FormatSettings::setShortMonthName(int month, const QString &name)
{
    if (month >= 1 && month <= 12)
        m_shortMonthNames[month - 1] = name;
}

void FormatSettings::setLongDayName(int day, const QString &name)
{
    if (day >= 1 && day <= 7)
        m_longDayNames[day - 1] = name;
}

void FormatSettings::setShortDayName(int day, const QString &name)
{
    if (day >= 1 && day <= 7)
        m_shortDayNames[day - 1] = name;
}

QString FormatSettings::formatDateTime(QStringView pattern, const QDateTime &value) const
{
    // An empty pattern is treated as "c": the short date, plus the long time when there is one.
    return formatPattern(pattern.isEmpty() ? QStringView(u"c") : pattern, value, 0);
}

QString FormatSettings::formatDate(QDate date) const
{
    return formatPattern(m_shortDateFormat, QDateTime(date, QTime(0, 0)), 0);
}

QString FormatSettings::formatTime(QTime time) const
{
    // The time is paired with a fixed date, so any date letters in a time format print that day.
    return formatPattern(m_longTimeFormat, QDateTime(QDate(1899, 12, 30), time), 0);
}

QString FormatSettings::formatShortTime(QTime time) const
{
    return formatPattern(m_shortTimeFormat, QDateTime(QDate(1899, 12, 30), time), 0);
}

QString FormatSettings::formatDateTime(const QDateTime &value) const
{
    return formatPattern(u"c", value, 0);
}

// Reads the pattern in runs of the same letter, ignoring case, and writes each run's field of
// `value`. Runs such as "ddddd", "t" and "c" expand into the stored formats by calling this again
// with depth + 1.
QString FormatSettings::formatPattern(QStringView pattern, const QDateTime &value, int depth) const
{
    QString out;
    // A format that names itself (a short date format holding "ddddd") must not recurse forever.
    if (depth > 2)
        return out;
    const QDate date = value.date();
    const QTime time = value.time();
    // The 12-hour choice is made once for the whole pattern, so "hh" turns into 12-hour time even
    // when the marker comes after it.
    const bool twelveHour = hasMarker(pattern);
    bool afterHour = false; // "m" right after an hour means minutes
    qsizetype i = 0;
    while (i < pattern.size()) {
        const QChar c = pattern[i];
        // Quoted text is copied without its quotes. A quote that never closes copies the rest of
        // the pattern.
        if (c == u'"' || c == u'\'') {
            qsizetype close = pattern.indexOf(c, i + 1);
            if (close < 0)
                close = pattern.size();
            out += pattern.sliced(i + 1, close - i - 1);
            i = close + 1;
            continue;
        }
        const char16_t letter = lowerLatin(c);
        const qsizetype count = runLength(pattern, i, letter);
        switch (letter) {
        case u'd':
            if (count == 1)
                out += QString::number(date.day());
            else if (count == 2)
                out += padded(date.day(), 2);
            else if (count == 3)
                out += shortDayName(date.dayOfWeek() % 7 + 1);
            else if (count == 4)
                out += longDayName(date.dayOfWeek() % 7 + 1);
            else if (count == 5)
                out += formatPattern(m_shortDateFormat, value, depth + 1);
            else
                out += formatPattern(m_longDateFormat, value, depth + 1);
            i += count;
            afterHour = false;
            break;
        case u'm':
            // Only letter runs clear afterHour; separators, spaces and quoted text leave it set.
            // So "h:mm" and "hh mm" write minutes, while "mm" anywhere else writes the month.
            if (count <= 2 && afterHour)
                out += count == 1 ? QString::number(time.minute()) : padded(time.minute(), 2);
            else if (count == 1)
                out += QString::number(date.month());
            else if (count == 2)
                out += padded(date.month(), 2);
            else if (count == 3)
                out += shortMonthName(date.month());
            else
                out += longMonthName(date.month());
            i += count;
            afterHour = false;
            break;
        case u'y':
            // One or two y's write the last two digits, zero-padded (2007 gives "07"); three or
            // more write four digits.
            out += count <= 2 ? padded(date.year() % 100, 2) : padded(date.year(), 4);
            i += count;
            afterHour = false;
            break;
        case u'h': {
            int hour = time.hour();
            if (twelveHour) {
                // On the 12-hour clock, hour 0 becomes 12 and hour 13 becomes 1.
                hour %= 12;
                if (hour == 0)
                    hour = 12;
            }
            out += count == 1 ? QString::number(hour) : padded(hour, 2);
            i += count;
            afterHour = true;
            break;
        }
        case u'n':
            out += count == 1 ? QString::number(time.minute()) : padded(time.minute(), 2);
            i += count;
            afterHour = false;
            break;
        case u's':
            out += count == 1 ? QString::number(time.second()) : padded(time.second(), 2);
            i += count;
            afterHour = false;
            break;
        case u'z':
            // Three or more z's pad to three digits (5 gives "005"); fewer write the number as it
            // is.
            out += count >= 3 ? padded(time.msec(), 3) : QString::number(time.msec());
            i += count;
            afterHour = false;
            break;
        case u't':
            // One t writes the short time format; two or more write the long one.
            out += formatPattern(
                count == 1 ? m_shortTimeFormat : m_longTimeFormat, value, depth + 1);
            i += count;
            afterHour = false;
            break;
        case u'c':
            // Writes the short date, then a space and the long time unless the time is exactly
            // midnight. Each c is handled on its own, so "cc" writes this twice.
            out += formatPattern(m_shortDateFormat, value, depth + 1);
            if (time != QTime(0, 0))
                out += u' ' + formatPattern(m_longTimeFormat, value, depth + 1);
            ++i;
            afterHour = false;
            break;
        case u'a': {
            const bool morning = time.hour() < 12;
            switch (markerAt(pattern, i)) {
            case Marker::AmPm:
                // Copies the marker's own letters and keeps the pattern's case: at 15:00, "AM/PM"
                // writes "PM" and "am/pm" writes "pm".
                out += morning ? pattern.sliced(i, 2) : pattern.sliced(i + 3, 2);
                i += 5;
                break;
            case Marker::AP:
                // "a/p" writes the marker's first or third character, in the pattern's case.
                out += morning ? pattern[i] : pattern[i + 2];
                i += 3;
                break;
            case Marker::AmPmStrings:
                out += morning ? m_timeAMString : m_timePMString;
                i += 4;
                break;
            case Marker::None:
                // An "a" that starts no marker is copied as it is.
                out += c;
                ++i;
                break;
            }
            break;
        }
        case u'/':
            // The pattern's "/" and ":" are replaced by the configured separators; a null
            // separator drops them.
            if (!m_dateSeparator.isNull())
                out += m_dateSeparator;
            ++i;
            break;
        case u':':
            if (!m_timeSeparator.isNull())
                out += m_timeSeparator;
            ++i;
            break;
        default:
            out += c;
            ++i;
            break;
        }
    }
    return out;
}

// Reads a date whose part order and widths come from the short date format. Parts may be split by
// the date separator or the format's punctuation, written as one run of digits, or given with a
// month name. A missing year takes the current one, and any unreadable input gives an invalid
// QDate.
QDate FormatSettings::parseDate(QStringView text) const
{
    const QStringView trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};

    // The order of day, month and year, and the width of each, as the short format writes them.
    QString order;
    QList<int> widths;
    bool formatHasSpace = false;
    // Characters the format writes between its parts besides the date separator ("/").
    QString literals;
    // Collected over the whole format, quoted parts included; "dd.mm.yyyy" contributes "..".
    for (const QChar c : m_shortDateFormat) {
        if (!c.isLetterOrNumber() && !c.isSpace() && c != u'/' && c != u'"' && c != u'\'')
            literals += c;
    }
    for (qsizetype i = 0; i < m_shortDateFormat.size();) {
        const QChar c = m_shortDateFormat[i];
        if (c == u'"' || c == u'\'') {
            const qsizetype close = m_shortDateFormat.indexOf(c, i + 1);
            if (close < 0)
                break;
            formatHasSpace
                = formatHasSpace || m_shortDateFormat.sliced(i, close - i).contains(u' ');
            i = close + 1;
            continue;
        }
        const char16_t letter = lowerLatin(c);
        const qsizetype count = runLength(m_shortDateFormat, i, letter);
        // "dd.mm.yyyy" gives the order "DMY" with widths {2, 2, 4}. Day-name runs ("ddd" and
        // longer) are skipped, and each part counts only where it first appears.
        if ((letter == u'd' && count <= 2) || letter == u'm' || letter == u'y') {
            const QChar part = QChar(letter).toUpper();
            if (!order.contains(part)) {
                order += part;
                widths.append(letter == u'y' && count > 2 ? 4 : 2);
            }
        }
        if (c == u' ')
            formatHasSpace = true;
        // Non-letters advance one character, so the scan always moves forward.
        i += std::max<qsizetype>(count, 1);
    }
    // A format missing any of day, month or year falls back to month, day, year.
    if (order.size() != 3) {
        order = QStringLiteral("MDY");
        widths = { 2, 2, 4 };
    }

    // Split the text into numbers and words, separated by the date separator or the format's
    // own punctuation. A space separates only where the format itself has one, so a date
    // followed by a time is not a date.
    QList<QStringView> numbers;
    int namedMonth = 0;
    for (qsizetype i = 0; i < trimmed.size();) {
        const QChar c = trimmed[i];
        if (isAsciiDigit(c)) {
            qsizetype end = i;
            while (end < trimmed.size() && isAsciiDigit(trimmed[end]))
                ++end;
            numbers.append(trimmed.sliced(i, end - i));
            i = end;
        } else if (c.isLetter()) {
            qsizetype end = i;
            while (end < trimmed.size() && trimmed[end].isLetter())
                ++end;
            const QStringView word = trimmed.sliced(i, end - i);
            int month = 0;
            for (int m = 1; m <= 12 && month == 0; ++m) {
                if (word.compare(longMonthName(m), Qt::CaseInsensitive) == 0
                    || word.compare(shortMonthName(m), Qt::CaseInsensitive) == 0)
                    month = m;
            }
            // Any word that is not a month name, or a second month name, makes the whole text
            // invalid.
            if (month == 0 || namedMonth != 0)
                return {};
            namedMonth = month;
            i = end;
        } else {
            if (c.isSpace()) {
                // Once a month name has been read, spaces are allowed, so "5 March" reads under a
                // format without spaces.
                if (!formatHasSpace && namedMonth == 0)
                    return {};
            } else if (c != m_dateSeparator && !literals.contains(c)) {
                return {}; // "14:07" is a time, not the 14th of July
            }
            ++i;
        }
    }

    // All digits in one run (no date separator): cut it by the widths of the format.
    if (numbers.size() == 1 && namedMonth == 0) {
        const QStringView run = numbers.front();
        // With widths {2, 2, 4}, "25122024" is cut into "25", "12" and "2024"; a run of any other
        // length, such as "2512", is invalid.
        if (run.size() != widths[0] + widths[1] + widths[2])
            return {};
        numbers = { run.sliced(0, widths[0]), run.sliced(widths[0], widths[1]),
            run.sliced(widths[0] + widths[1]) };
    }

    // A month given by name removes M from the order. One number too few removes Y, so "March 5"
    // leaves only D, and the year stays the current one.
    if (namedMonth != 0)
        order.remove(u'M');
    if (numbers.size() == order.size() - 1)
        order.remove(u'Y');
    if (numbers.size() != order.size() || numbers.size() < 1)
        return {};

    int day = 0;
    int month = namedMonth;
    int year = QDate::currentDate().year();
    for (qsizetype k = 0; k < order.size(); ++k) {
        const QStringView digits = numbers[k];
        // More than nine digits is rejected so the value always fits in an int.
        if (digits.size() > 9)
            return {};
        const int number = digits.toInt();
        if (order[k] == u'D')
            day = number;
        else if (order[k] == u'M')
            month = number;
        else
            year = expandYear(number, digits.size());
    }
    const QDate date(year, month, day);
    // QDate rejects impossible days, so day 31 of month 4 gives an invalid date.
    return date.isValid() ? date : QDate();
}

// Reads hours, minutes, seconds and milliseconds, in that order, with an optional AM/PM marker.
// Parts after the hour may be left out, and any unreadable input gives an invalid QTime.
QTime FormatSettings::parseTime(QStringView text) const
{
    QStringView rest = text.trimmed();
    if (rest.isEmpty())
        return {};

    // An AM/PM marker may stand after the time or, as in several Asian languages, before it.
    enum { NoMarker, Morning, Afternoon } marker = NoMarker;
    // The configured strings are tried before the plain "AM" and "PM"; even indexes mean morning,
    // and empty strings are skipped.
    const QString candidates[]
        = { m_timeAMString, m_timePMString, QStringLiteral("AM"), QStringLiteral("PM") };
    for (int k = 0; k < 4 && marker == NoMarker; ++k) {
        const QString &candidate = candidates[k];
        if (candidate.isEmpty())
            continue;
        // Only the first marker found is removed, from the end or the start.
        if (rest.endsWith(candidate, Qt::CaseInsensitive))
            rest = rest.chopped(candidate.size()).trimmed();
        else if (rest.startsWith(candidate, Qt::CaseInsensitive))
            rest = rest.sliced(candidate.size()).trimmed();
        else
            continue;
        marker = (k % 2 == 0) ? Morning : Afternoon;
    }

    QList<int> parts;
    const QChar separator = m_timeSeparator.isNull() ? QChar(u':') : m_timeSeparator;
    qsizetype i = 0;
    while (i < rest.size()) {
        qsizetype end = i;
        while (end < rest.size() && isAsciiDigit(rest[end]))
            ++end;
        // Each part is one to three digits; an empty or longer run makes the text invalid.
        if (end == i || end - i > 3)
            return {};
        parts.append(rest.sliced(i, end - i).toInt());
        i = end;
        if (i == rest.size())
            break;
        // Milliseconds follow the seconds after a point or the decimal separator.
        const QChar c = rest[i];
        // A point or the decimal separator is taken as a separator only after the seconds.
        const bool msecNext = parts.size() == 3 && (c == u'.' || c == effectiveDecimalSeparator());
        // ":" is always accepted, besides the configured separator.
        if (c != separator && c != u':' && !msecNext)
            return {};
        ++i;
        // A trailing separator, as in "14:", makes the text invalid.
        if (i == rest.size())
            return {};
    }
    // Missing parts read as zero, so "9" is 09:00:00.
    if (parts.isEmpty() || parts.size() > 4)
        return {};

    int hour = parts[0];
    if (marker != NoMarker) {
        // With a marker the hour must be 1 to 12: 12 AM gives 0, 12 PM gives 12, and 3 PM gives
        // 15.
        if (hour < 1 || hour > 12)
            return {};
        hour %= 12;
        if (marker == Afternoon)
            hour += 12;
    }
    const QTime time(hour, parts.value(1), parts.value(2), parts.value(3));
    // QTime rejects values out of range, such as hour 25 or minute 60.
    return time.isValid() ? time : QTime();
}

QDateTime FormatSettings::parseDateTime(QStringView text) const
{
    const QStringView trimmed = text.trimmed();
    // Text that is only a date gives that day at midnight.
    if (const QDate date = parseDate(trimmed); date.isValid())
        return QDateTime(date, QTime(0, 0));
    // The date, then the time after the first space that leaves a valid date before it.
    for (qsizetype space = trimmed.indexOf(u' '); space > 0;
         space = trimmed.indexOf(u' ', space + 1)) {
        const QDate date = parseDate(trimmed.first(space));
        if (!date.isValid())
            continue;
        const QTime time = parseTime(trimmed.sliced(space + 1));
        // The time after the first prefix that reads as a date decides the result; later spaces
        // are not tried. So "5 March 14:07" fails as "5", then reads "5 March" with the time
        // "14:07".
        return time.isValid() ? QDateTime(date, time) : QDateTime();
    }
    return {};
}

QChar FormatSettings::effectiveDecimalSeparator() const
{
    // Without a decimal separator "12.5" would print as "125": keep the point then.
    return m_decimalSeparator.isNull() ? QChar(u'.') : m_decimalSeparator;
}

QString FormatSettings::formatNumber(double value, int decimals, bool grouped) const
{
    // Infinity and NaN are written as Qt writes them, without separators.
    if (!std::isfinite(value))
        return QString::number(value);
    decimals = std::clamp(decimals, 0, 255);
    // The value is written without its sign and rounded to `decimals` places, which are limited to
    // 0 to 255.
    const QString plain = QString::number(std::abs(value), 'f', decimals);
    const qsizetype point = plain.indexOf(u'.');
    const QStringView integral = point < 0 ? QStringView(plain) : QStringView(plain).first(point);

    QString out;
    // A value that rounds to zero shows no sign.
    if (value < 0
        && std::any_of(plain.cbegin(), plain.cend(), [](QChar c) { return c > u'0' && c <= u'9'; }))
        out += u'-';
    const bool group = grouped && !m_thousandSeparator.isNull();
    for (qsizetype k = 0; k < integral.size(); ++k) {
        // A separator goes before each digit that leaves a multiple of three digits after it:
        // "1234567" becomes "1,234,567".
        if (group && k > 0 && (integral.size() - k) % 3 == 0)
            out += m_thousandSeparator;
        out += integral[k];
    }
    if (point >= 0) {
        out += effectiveDecimalSeparator();
        out += QStringView(plain).sliced(point + 1);
    }
    return out;
}

QString FormatSettings::formatFloat(double value) const
{
    // Writes up to 15 significant digits with no grouping; only the point is swapped for the
    // decimal separator, and large or tiny values may come out in exponent form.
    QString text = QString::number(value, 'g', 15);
    text.replace(u'.', effectiveDecimalSeparator());
    return text;
}

QString FormatSettings::formatCurrency(double value) const
{
    // Uses the currency decimal count and grouping. The sign is then moved to the front, so -5
    // with two decimals and placement 1 gives "-5.00$".
    QString amount = formatNumber(value, m_currencyDecimals, true);
    QString sign;
    if (amount.startsWith(u'-')) {
        sign = QStringLiteral("-");
        amount.remove(0, 1);
    }
    // Placement 0 puts the symbol before the amount, 1 puts it after, 2 puts it before with a
    // space, and 3 puts it after with a space.
    switch (m_currencyFormat) {
    case 1:
        return sign + amount + m_currencyString;
    case 2:
        return sign + m_currencyString + u' ' + amount;
    case 3:
        return sign + amount + u' ' + m_currencyString;
    default: // 0, and any value that names no placement
        return sign + m_currencyString + amount;
    }
}

// Reads an optional sign, digits with optional thousands grouping, the decimal separator with more
// digits, and an optional exponent. Digits are copied into plain C-locale text, so "-1,234.5e2"
// becomes "-1234.5e2", which is -123450.
std::optional<double> FormatSettings::parseNumber(QStringView text) const
{
    const QStringView s = text.trimmed();
    const QChar decimal = effectiveDecimalSeparator();
    // A thousands separator equal to the decimal one is ignored, so the text stays readable.
    const QChar thousands = (m_thousandSeparator.isNull() || m_thousandSeparator == decimal)
        ? QChar()
        : m_thousandSeparator;
    QString plain;
    qsizetype i = 0;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+'))
        plain += s[i++];
    int digits = 0;
    while (i < s.size()) {
        if (isAsciiDigit(s[i])) {
            plain += s[i];
            ++digits;
        } else if (!thousands.isNull() && s[i] == thousands && digits > 0
            && isGroupOfThree(s, i + 1)) {
            // Grouping carries no value; only whole groups of three count as grouping, so
            // "1.5" under a "." thousands separator is not read as fifteen.
        } else {
            break;
        }
        ++i;
    }
    if (i < s.size() && s[i] == decimal) {
        plain += u'.';
        ++i;
        while (i < s.size() && isAsciiDigit(s[i])) {
            plain += s[i];
            ++digits;
            ++i;
        }
    }
    // Digits on either side of the decimal count, so ".5" is read, while "-" or "." alone give
    // nullopt.
    if (digits == 0)
        return std::nullopt;
    if (i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
        plain += u'e';
        ++i;
        if (i < s.size() && (s[i] == u'-' || s[i] == u'+'))
            plain += s[i++];
        int exponentDigits = 0;
        while (i < s.size() && isAsciiDigit(s[i])) {
            plain += s[i++];
            ++exponentDigits;
        }
        // An "e" with no digits after it gives nullopt.
        if (exponentDigits == 0)
            return std::nullopt;
    }
    // The whole text must be used, so "12abc" and "1,23" give nullopt.
    if (i != s.size())
        return std::nullopt;
    bool ok = false;
    const double value = QLocale::c().toDouble(plain, &ok);
    if (!ok)
        return std::nullopt;
    return value;
}

FormatSettings &formatSettings()
{
    // One instance is created on the first call with the constructor's defaults; changes through
    // applySetting are seen by every later caller.
    static FormatSettings settings;
    return settings;
}
