#pragma once

#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QTime>

#include <array>
#include <optional>
#include <span>

// The process-wide regional formats that every conversion of numbers, dates and times to and
// from text uses. QLocale cannot carry a user's own separators and patterns, so they live here.
//
// Patterns use the classic letters, case-insensitive outside quotes:
//   d dd       day of the month, without / with a leading zero
//   ddd dddd   short / long day name;  ddddd dddddd  the short / long date format
//   m mm       month without / with a leading zero; minutes when they follow h or hh
//   mmm mmmm   short / long month name
//   yy yyyy    two-digit / four-digit year
//   h hh       hour (12-hour clock when the pattern holds an AM/PM marker)
//   n nn       minutes;  s ss  seconds;  z zzz  milliseconds
//   am/pm a/p  the marker as written in the pattern;  ampm  the AM or PM text of the settings
//   c          short date, then the long time unless the time is midnight
//   t tt       the short / long time format
//   /  :       the date / time separator (nothing when the separator is unset)
//   "..." '...' literal text
// Every other character is copied as it is.
//
// Written by the start-up and language-switch code on the UI thread; read from anywhere.
class FormatSettings
{
public:
    FormatSettings(); // English (United States) formats until the saved ones are applied

    // One regional setting: its key in the settings group and the language-file key that
    // holds each language's default, in the order they are applied.
    struct RegionalKey
    {
        const char *settingsKey;
        const char *languageKey;
    };
    static std::span<const RegionalKey> regionalKeys();

    // Applies one stored regional value under its settings key ("simbolo_moeda", ...) by that
    // key's rule. False when the key is unknown or the value cannot be converted (a currency
    // format or decimals that is not an integer); the setting then keeps its value.
    bool applySetting(QStringView settingsKey, QStringView value);

    // How a stored separator becomes the separator: blank after trimming spaces and control
    // characters means none (the NUL character), else the stored value's first character.
    static QChar separatorFromSetting(QStringView value);
    // A stored decimal integer kept in one byte, as the currency format and decimals are.
    static std::optional<quint8> byteFromSetting(QStringView value);

    QString currencyString() const { return m_currencyString; }
    // 0 symbol before the amount, 1 after it, 2 before with a space, 3 after with a space.
    quint8 currencyFormat() const { return m_currencyFormat; }
    QChar thousandSeparator() const { return m_thousandSeparator; }
    QChar decimalSeparator() const { return m_decimalSeparator; }
    quint8 currencyDecimals() const { return m_currencyDecimals; }
    QChar dateSeparator() const { return m_dateSeparator; }
    QChar timeSeparator() const { return m_timeSeparator; }
    QString shortDateFormat() const { return m_shortDateFormat; }
    QString longDateFormat() const { return m_longDateFormat; }
    QString timeAMString() const { return m_timeAMString; }
    QString timePMString() const { return m_timePMString; }
    QString shortTimeFormat() const { return m_shortTimeFormat; }
    QString longTimeFormat() const { return m_longTimeFormat; }

    void setCurrencyString(const QString &value) { m_currencyString = value; }
    void setCurrencyFormat(quint8 value) { m_currencyFormat = value; }
    void setThousandSeparator(QChar value) { m_thousandSeparator = value; }
    void setDecimalSeparator(QChar value) { m_decimalSeparator = value; }
    void setCurrencyDecimals(quint8 value) { m_currencyDecimals = value; }
    void setDateSeparator(QChar value) { m_dateSeparator = value; }
    void setTimeSeparator(QChar value) { m_timeSeparator = value; }
    void setShortDateFormat(const QString &value) { m_shortDateFormat = value; }
    void setLongDateFormat(const QString &value) { m_longDateFormat = value; }
    void setTimeAMString(const QString &value) { m_timeAMString = value; }
    void setTimePMString(const QString &value) { m_timePMString = value; }
    void setShortTimeFormat(const QString &value) { m_shortTimeFormat = value; }
    void setLongTimeFormat(const QString &value) { m_longTimeFormat = value; }

    // Month names by month (1 = January .. 12), day names by day (1 = Sunday .. 7 = Saturday).
    // Out-of-range numbers are ignored.
    QString longMonthName(int month) const;
    QString shortMonthName(int month) const;
    QString longDayName(int day) const;
    QString shortDayName(int day) const;
    void setLongMonthName(int month, const QString &name);
    void setShortMonthName(int month, const QString &name);
    void setLongDayName(int day, const QString &name);
    void setShortDayName(int day, const QString &name);

    // Dates and times to text.
    QString formatDateTime(QStringView pattern, const QDateTime &value) const;
    QString formatDate(QDate date) const; // the short date format
    QString formatTime(QTime time) const; // the long time format
    QString formatShortTime(QTime time) const;
    // The short date, then the long time unless it is midnight.
    QString formatDateTime(const QDateTime &value) const;

    // Text to dates and times, read in the order of the short date format (day, month, year)
    // with the date separator between the parts; a year of one or two digits falls within
    // fifty years of today, a missing year is this year. Invalid results when the text is not
    // a date or time.
    QDate parseDate(QStringView text) const;
    QTime parseTime(QStringView text) const;
    QDateTime parseDateTime(QStringView text) const;

    // Numbers to text: fixed decimals, the decimal separator and, when grouped, the thousands
    // separator.
    QString formatNumber(double value, int decimals, bool grouped = true) const;
    // The shortest text that reads back as the same number (up to 15 significant digits).
    QString formatFloat(double value) const;
    // An amount with the currency decimals, grouped, the symbol placed by the currency format.
    QString formatCurrency(double value) const;
    // Text to number: an optional sign, digits (grouped or not), the decimal separator and an
    // exponent. nullopt when the text is not a number.
    std::optional<double> parseNumber(QStringView text) const;

private:
    QString formatPattern(QStringView pattern, const QDateTime &value, int depth) const;
    QChar effectiveDecimalSeparator() const;

    QString m_currencyString;
    quint8 m_currencyFormat = 0;
    QChar m_thousandSeparator;
    QChar m_decimalSeparator;
    quint8 m_currencyDecimals = 2;
    QChar m_dateSeparator;
    QChar m_timeSeparator;
    QString m_shortDateFormat;
    QString m_longDateFormat;
    QString m_timeAMString;
    QString m_timePMString;
    QString m_shortTimeFormat;
    QString m_longTimeFormat;
    std::array<QString, 12> m_longMonthNames;
    std::array<QString, 12> m_shortMonthNames;
    std::array<QString, 7> m_longDayNames;
    std::array<QString, 7> m_shortDayNames;
};

// The one object every conversion uses.
FormatSettings &formatSettings();
