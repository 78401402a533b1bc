/*
 * Tests FormatSettings, which holds regional settings and uses them to format and parse numbers,
 * currency, dates and times. Settings enter through applySetting with a text key and value and are
 * read back here through settingText. separatorFromSetting takes a separator from a setting value,
 * where NUL means none. The date and time tests fix the formats, AM/PM texts and separators first,
 * so the defaults do not decide the output. The last test loads each language file, applies its
 * regional keys and checks that formatting and then parsing gives the same values back.
 */
#include "core/LanguageTexts.h"
#include "platform/FormatSettings.h"
#include "support/SourceTree.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

#include <functional>
#include <map>

namespace {

// The no-break space, which must count as a separator and not as a blank.
const QChar nbsp(0x00a0);

// A null QChar, the value of an unset separator, shows as NUL, so it can be compared as text and
// reads clearly in a failure.
QString describe(QChar c)
{
    return c.isNull() ? QStringLiteral("NUL") : QString(c);
}

// The value a settings key sets, as text.
QString settingText(const FormatSettings &f, const QString &key)
{
    // Keys are looked up lower-cased, so their case in the data does not matter, and an unknown
    // key gives an empty string. Separators go through describe and numbers through
    // QString::number, so every setting compares as text.
    const std::map<QString, std::function<QString()>> getters = {
        { "simbolo_moeda", [&] { return f.currencyString(); } },
        { "formato_moeda", [&] { return QString::number(f.currencyFormat()); } },
        { "simbolo_milhar", [&] { return describe(f.thousandSeparator()); } },
        { "simbolo_decimal", [&] { return describe(f.decimalSeparator()); } },
        { "casas_decimais", [&] { return QString::number(f.currencyDecimals()); } },
        { "sep_data", [&] { return describe(f.dateSeparator()); } },
        { "sep_hora", [&] { return describe(f.timeSeparator()); } },
        { "data_abr", [&] { return f.shortDateFormat(); } },
        { "data_ext", [&] { return f.longDateFormat(); } },
        { "simb_am", [&] { return f.timeAMString(); } },
        { "simb_pm", [&] { return f.timePMString(); } },
        { "hora_abr", [&] { return f.shortTimeFormat(); } },
        { "hora_ext", [&] { return f.longTimeFormat(); } },
    };
    const auto found = getters.find(key.toLower());
    return found == getters.end() ? QString() : found->second();
}

QString languageFile(const QString &fileName)
{
    // Resolves a file under resources/linguagens in the source tree.
    return sourceTreeFile(QStringLiteral("resources/linguagens/") + fileName);
}

// An afternoon time whose hour, minute, second and millisecond are all different and nonzero, so
// each pattern letter shows which field it read.
const QDateTime sample(QDate(2024, 3, 5), QTime(14, 7, 9, 45)); // a Tuesday afternoon

} // namespace

class TestFormatSettings : public QObject
{
    Q_OBJECT

private slots:
    void separatorFromSetting_data();
    void separatorFromSetting();
    void applySetting_data();
    void applySetting();
    void formatDateTime_data();
    void formatDateTime();
    void selfReferringFormatEnds();
    void formatCurrency_data();
    void formatCurrency();
    void formatNumber_data();
    void formatNumber();
    void parseNumber_data();
    void parseNumber();
    void parseDate_data();
    void parseDate();
    void parseTime_data();
    void parseTime();
    void parseDateTime();
    void languageDefaultsReadBack_data();
    void languageDefaultsReadBack();
};

// A value made only of blanks and control characters gives no separator (NUL). Otherwise the first
// character is taken as it is, a space included, so ". " gives '.' and " ." gives ' '. The
// no-break space is not treated as a blank.
void TestFormatSettings::separatorFromSetting_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty: no separator") << ""
                                         << "NUL";
    QTest::newRow("one space: no separator") << " "
                                             << "NUL";
    QTest::newRow("control characters and spaces: no separator") << "\t \x01"
                                                                 << "NUL";
    QTest::newRow("point") << "."
                           << ".";
    QTest::newRow("point then space: the point") << ". "
                                                 << ".";
    QTest::newRow("space then point: the space") << " ."
                                                 << " ";
    QTest::newRow("longer value: its first character") << ",."
                                                       << ",";
    QTest::newRow("no-break space is a separator") << QString(nbsp) << QString(nbsp);
}

void TestFormatSettings::separatorFromSetting()
{
    QFETCH(QString, value);
    QFETCH(QString, expected);
    QCOMPARE(describe(FormatSettings::separatorFromSetting(value)), expected);
}

// applied is what applySetting returns: false for an unknown key or a value that does not parse,
// and then the previous value stays. A fresh instance has currency format 0 and currency decimals
// 2. Text settings are stored untrimmed, while numbers are read after trimming. A currency format
// of -1 reads back as 255, since it is kept in one byte.
void TestFormatSettings::applySetting_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("applied");
    QTest::addColumn<QString>("expected");

    QTest::newRow("currency symbol as stored") << "simbolo_moeda"
                                               << " R$ " << true << " R$ ";
    QTest::newRow("currency format") << "formato_moeda"
                                     << "3" << true << "3";
    QTest::newRow("currency format with blanks") << "formato_moeda"
                                                 << " 2 " << true << "2";
    QTest::newRow("currency format not a number keeps the value") << "formato_moeda"
                                                                  << "x" << false << "0";
    QTest::newRow("empty currency format keeps the value") << "formato_moeda"
                                                           << "" << false << "0";
    QTest::newRow("currency format kept in one byte") << "formato_moeda"
                                                      << "-1" << true << "255";
    QTest::newRow("key matched without regard to case") << "FORMATO_MOEDA"
                                                        << "1" << true << "1";
    QTest::newRow("currency decimals") << "casas_decimais"
                                       << "4" << true << "4";
    QTest::newRow("currency decimals not an integer") << "casas_decimais"
                                                      << "2.5" << false << "2";
    QTest::newRow("thousands separator of one space") << "simbolo_milhar"
                                                      << " " << true << "NUL";
    QTest::newRow("thousands separator point space") << "simbolo_milhar"
                                                     << ". " << true << ".";
    QTest::newRow("thousands separator space point") << "simbolo_milhar"
                                                     << " ." << true << " ";
    QTest::newRow("empty decimal separator") << "simbolo_decimal"
                                             << "" << true << "NUL";
    QTest::newRow("date separator") << "sep_data"
                                    << "-x" << true << "-";
    QTest::newRow("time separator") << "sep_hora"
                                    << "." << true << ".";
    QTest::newRow("short date format as stored") << "data_abr"
                                                 << " yyyy-mm-dd" << true << " yyyy-mm-dd";
    QTest::newRow("long date format") << "data_ext"
                                      << "dddd" << true << "dddd";
    QTest::newRow("AM text") << "simb_am"
                             << "vorm." << true << "vorm.";
    QTest::newRow("PM text") << "simb_pm"
                             << "" << true << "";
    QTest::newRow("short time format") << "hora_abr"
                                       << "hh:nn" << true << "hh:nn";
    QTest::newRow("long time format") << "hora_ext"
                                      << "hh:nn:ss" << true << "hh:nn:ss";
    QTest::newRow("unknown key") << "idioma_atual"
                                 << "ingles" << false << "";
}

void TestFormatSettings::applySetting()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(bool, applied);
    QFETCH(QString, expected);

    // A fresh instance per row, so each row is checked against the defaults alone.
    FormatSettings settings;
    QCOMPARE(settings.applySetting(key, value), applied);
    QCOMPARE(settingText(settings, key), expected);
}

// Letters are case-insensitive. d to dddd give the day number, the zero-padded day, and the short
// and long day names; ddddd and dddddd insert the short and long date formats. m is a month unless
// it follows an hour, where it means minutes. '/' and ':' become the date and time separators, and
// an empty separator drops them. am/pm and a/p keep the case as written, ampm uses the AM/PM
// texts, and any of them puts the hour on a 12-hour clock.
void TestFormatSettings::formatDateTime_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QDateTime>("value");
    QTest::addColumn<QString>("dateSeparator");
    QTest::addColumn<QString>("timeSeparator");
    QTest::addColumn<QString>("expected");

    // Midnight and 00:30 check hour 12 on the 12-hour clock and the c rule. Noon gives 12 p.m.,
    // and 09:05:03 has one-digit fields, so h differs from hh.
    const QDateTime midnight(QDate(2024, 3, 5), QTime(0, 0));
    const QDateTime halfPastMidnight(QDate(2024, 3, 5), QTime(0, 30));
    const QDateTime noon(QDate(2024, 3, 5), QTime(12, 0));
    const QDateTime morning(QDate(2024, 3, 5), QTime(9, 5, 3));

    QTest::newRow("d m yyyy") << "d/m/yyyy" << sample << "/"
                              << ":"
                              << "5/3/2024";
    QTest::newRow("dd mm yy") << "dd/mm/yy" << sample << "/"
                              << ":"
                              << "05/03/24";
    QTest::newRow("day names") << "ddd dddd" << sample << "/"
                               << ":"
                               << "Tue Tuesday";
    QTest::newRow("month names") << "mmm mmmm" << sample << "/"
                                 << ":"
                                 << "Mar March";
    QTest::newRow("letters in capitals") << "YYYY-MM-DD" << sample << "/"
                                         << ":"
                                         << "2024-03-05";
    QTest::newRow("short date inside a pattern") << "ddddd!" << sample << "/"
                                                 << ":"
                                                 << "05/03/2024!";
    QTest::newRow("long date inside a pattern") << "dddddd" << sample << "/"
                                                << ":"
                                                << "Tuesday, 5 March 2024";
    QTest::newRow("h n s") << "h:n:s" << morning << "/"
                           << ":"
                           << "9:5:3";
    QTest::newRow("hh nn ss") << "hh:nn:ss" << morning << "/"
                              << ":"
                              << "09:05:03";
    QTest::newRow("m after an hour is minutes") << "hh:mm" << sample << "/"
                                                << ":"
                                                << "14:07";
    QTest::newRow("milliseconds") << "ss.zzz" << sample << "/"
                                  << ":"
                                  << "09.045";
    QTest::newRow("am/pm as written") << "h:nn am/pm" << sample << "/"
                                      << ":"
                                      << "2:07 pm";
    QTest::newRow("AM/PM in capitals") << "h:nn AM/PM" << morning << "/"
                                       << ":"
                                       << "9:05 AM";
    QTest::newRow("a/p") << "h a/p" << sample << "/"
                         << ":"
                         << "2 p";
    QTest::newRow("ampm takes the texts") << "hh ampm" << sample << "/"
                                          << ":"
                                          << "02 p.m.";
    QTest::newRow("half past midnight on the 12-hour clock")
        << "h:nn ampm" << halfPastMidnight << "/"
        << ":"
        << "12:30 a.m.";
    QTest::newRow("noon on the 12-hour clock") << "h ampm" << noon << "/"
                                               << ":"
                                               << "12 p.m.";
    QTest::newRow("24-hour clock without a marker") << "h" << halfPastMidnight << "/"
                                                    << ":"
                                                    << "0";
    QTest::newRow("double-quoted literal") << "\"dd mm\" d" << sample << "/"
                                           << ":"
                                           << "dd mm 5";
    QTest::newRow("single-quoted literal") << "d 'de' mmmm" << sample << "/"
                                           << ":"
                                           << "5 de March";
    QTest::newRow("other characters copied") << "[d]-{m}" << sample << "/"
                                             << ":"
                                             << "[5]-{3}";
    QTest::newRow("slash is the date separator") << "dd/mm/yyyy" << sample << "."
                                                 << ":"
                                                 << "05.03.2024";
    QTest::newRow("colon is the time separator") << "hh:nn" << sample << "/"
                                                 << "."
                                                 << "14.07";
    QTest::newRow("no date separator") << "dd/mm/yyyy" << sample << ""
                                       << ":"
                                       << "05032024";
    // c is the short date and the long time, with the time left out at midnight; an empty pattern
    // reads as c, and t and tt are the short and long time formats.
    QTest::newRow("c: short date and long time") << "c" << sample << "/"
                                                 << ":"
                                                 << "05/03/2024 14:07:09";
    QTest::newRow("c at midnight: date only") << "c" << midnight << "/"
                                              << ":"
                                              << "05/03/2024";
    QTest::newRow("empty pattern reads as c") << "" << sample << "/"
                                              << ":"
                                              << "05/03/2024 14:07:09";
    QTest::newRow("t and tt") << "t|tt" << sample << "/"
                              << ":"
                              << "14:07|14:07:09";
}

void TestFormatSettings::formatDateTime()
{
    QFETCH(QString, pattern);
    QFETCH(QDateTime, value);
    QFETCH(QString, dateSeparator);
    QFETCH(QString, timeSeparator);
    QFETCH(QString, expected);

    // Formats, texts and separators are fixed so the expected strings do not depend on defaults.
    // Separators go through separatorFromSetting, so an empty data string means no separator.
    FormatSettings settings;
    settings.setShortDateFormat(QStringLiteral("dd/mm/yyyy"));
    settings.setLongDateFormat(QStringLiteral("dddd, d mmmm yyyy"));
    settings.setShortTimeFormat(QStringLiteral("hh:nn"));
    settings.setLongTimeFormat(QStringLiteral("hh:nn:ss"));
    settings.setTimeAMString(QStringLiteral("a.m."));
    settings.setTimePMString(QStringLiteral("p.m."));
    settings.setDateSeparator(FormatSettings::separatorFromSetting(dateSeparator));
    settings.setTimeSeparator(FormatSettings::separatorFromSetting(timeSeparator));
    QCOMPARE(settings.formatDateTime(pattern, value), expected);
}

void TestFormatSettings::selfReferringFormatEnds()
{
    FormatSettings settings;
    // The short date format refers to itself through ddddd, and the long time format is c, which
    // contains the long time again.
    settings.setShortDateFormat(QStringLiteral("ddddd"));
    settings.setLongTimeFormat(QStringLiteral("c"));
    // Nothing to show, but an answer rather than endless recursion.
    QCOMPARE(settings.formatDate(sample.date()), QString());
    // Trimmed, because the empty parts of c may still leave a space between them.
    QVERIFY(settings.formatDateTime(sample).trimmed().isEmpty());
}

// Format 0 puts the symbol before, 1 after, 2 before with a space and 3 after with a space; any
// other value acts as 0. A minus goes before the whole amount, symbol included. An amount that
// rounds to zero loses its sign: -0.001 with 2 decimals gives $0.00. The currency decimals decide
// rounding, so 1234.7 with 0 gives 1,235.
void TestFormatSettings::formatCurrency_data()
{
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("thousands");
    QTest::addColumn<QString>("decimal");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("0: symbol before") << "$" << 0 << 2 << ","
                                      << "." << 1234.5 << "$1,234.50";
    QTest::newRow("1: symbol after") << "€" << 1 << 2 << "."
                                     << "," << 1234.5 << "1.234,50€";
    QTest::newRow("2: symbol before with a space") << "R$" << 2 << 2 << "."
                                                   << "," << 1234.5 << "R$ 1.234,50";
    QTest::newRow("3: symbol after with a space")
        << "₽" << 3 << 2 << QString(nbsp) << "," << 1234.5
        << QString("1" + QString(nbsp) + "234,50 ₽");
    QTest::newRow("negative amount") << "$" << 0 << 2 << ","
                                     << "." << -5.0 << "-$5.00";
    QTest::newRow("negative amount after") << "€" << 3 << 2 << "."
                                           << "," << -1234.5 << "-1.234,50 €";
    QTest::newRow("no decimals rounds") << "¥" << 0 << 0 << ","
                                        << "." << 1234.7 << "¥1,235";
    QTest::newRow("rounds to zero without a sign") << "$" << 0 << 2 << ","
                                                   << "." << -0.001 << "$0.00";
    QTest::newRow("millions grouped") << "$" << 0 << 2 << ","
                                      << "." << 1234567.891 << "$1,234,567.89";
    QTest::newRow("no thousands separator") << "$" << 0 << 2 << ""
                                            << "." << 1234.5 << "$1234.50";
    QTest::newRow("unknown format places the symbol before") << "$" << 7 << 2 << ","
                                                             << "." << 1.0 << "$1.00";
}

void TestFormatSettings::formatCurrency()
{
    QFETCH(QString, symbol);
    QFETCH(int, format);
    QFETCH(int, decimals);
    QFETCH(QString, thousands);
    QFETCH(QString, decimal);
    QFETCH(double, value);
    QFETCH(QString, expected);

    FormatSettings settings;
    settings.setCurrencyString(symbol);
    // Narrowed to quint8, the type the setters take.
    settings.setCurrencyFormat(quint8(format));
    settings.setCurrencyDecimals(quint8(decimals));
    settings.setThousandSeparator(FormatSettings::separatorFromSetting(thousands));
    settings.setDecimalSeparator(FormatSettings::separatorFromSetting(decimal));
    QCOMPARE(settings.formatCurrency(value), expected);
}

// The value is rounded to the given decimals and grouped by three only when grouped is true.
// -1234.25 with 1 decimal gives -1,234.3: the tie rounds away from zero, since 1234.25 is exact in
// binary. With no decimal separator set, the point is used.
void TestFormatSettings::formatNumber_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<bool>("grouped");
    QTest::addColumn<QString>("thousands");
    QTest::addColumn<QString>("decimal");
    QTest::addColumn<QString>("expected");

    QTest::newRow("grouped German") << 1234567.5 << 2 << true << "."
                                    << ","
                                    << "1.234.567,50";
    QTest::newRow("ungrouped German") << 1234567.5 << 2 << false << "."
                                      << ","
                                      << "1234567,50";
    QTest::newRow("no decimals") << 999.0 << 0 << true << ","
                                 << "."
                                 << "999";
    QTest::newRow("exactly a group") << 123456.0 << 0 << true << ","
                                     << "."
                                     << "123,456";
    QTest::newRow("negative") << -1234.25 << 1 << true << ","
                              << "."
                              << "-1,234.3";
    QTest::newRow("unset decimal separator keeps the point") << 12.5 << 1 << true << ","
                                                             << ""
                                                             << "12.5";
}

void TestFormatSettings::formatNumber()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(bool, grouped);
    QFETCH(QString, thousands);
    QFETCH(QString, decimal);
    QFETCH(QString, expected);

    FormatSettings settings;
    settings.setThousandSeparator(FormatSettings::separatorFromSetting(thousands));
    settings.setDecimalSeparator(FormatSettings::separatorFromSetting(decimal));
    QCOMPARE(settings.formatNumber(value, decimals, grouped), expected);
}

// The thousands separator may only stand between groups of exactly three digits, so "1,23" fails.
// With '.' for thousands, "1.5" fails too. Blanks around the number, a sign and an exponent are
// allowed, but an exponent needs digits. When both separators are the same character it reads as
// the decimal, so "1,5" gives 1.5.
void TestFormatSettings::parseNumber_data()
{
    QTest::addColumn<QString>("thousands");
    QTest::addColumn<QString>("decimal");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("expected");

    QTest::newRow("English grouped") << ","
                                     << "."
                                     << "1,234.5" << true << 1234.5;
    QTest::newRow("English plain") << ","
                                   << "."
                                   << "1234.5" << true << 1234.5;
    QTest::newRow("German grouped") << "."
                                    << ","
                                    << "1.234.567,25" << true << 1234567.25;
    QTest::newRow("German decimal only") << "."
                                         << ","
                                         << ",5" << true << 0.5;
    QTest::newRow("German point is no decimal") << "."
                                                << ","
                                                << "1.5" << false << 0.0;
    QTest::newRow("English broken group") << ","
                                          << "."
                                          << "1,23" << false << 0.0;
    QTest::newRow("no-break space groups")
        << QString(nbsp) << "," << QString("1" + QString(nbsp) + "234,5") << true << 1234.5;
    QTest::newRow("sign and blanks") << ","
                                     << "."
                                     << "  -0.25 " << true << -0.25;
    QTest::newRow("plus sign") << ","
                               << "."
                               << "+7" << true << 7.0;
    QTest::newRow("exponent") << ","
                              << "."
                              << "1.5E-2" << true << 0.015;
    QTest::newRow("exponent without digits") << ","
                                             << "."
                                             << "1e" << false << 0.0;
    QTest::newRow("separator alone") << ","
                                     << "."
                                     << "." << false << 0.0;
    QTest::newRow("letters") << ","
                             << "."
                             << "12a" << false << 0.0;
    QTest::newRow("empty") << ","
                           << "."
                           << "" << false << 0.0;
    QTest::newRow("thousands equal to decimal: decimal wins") << ","
                                                              << ","
                                                              << "1,5" << true << 1.5;
}

void TestFormatSettings::parseNumber()
{
    QFETCH(QString, thousands);
    QFETCH(QString, decimal);
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(double, expected);

    FormatSettings settings;
    settings.setThousandSeparator(FormatSettings::separatorFromSetting(thousands));
    settings.setDecimalSeparator(FormatSettings::separatorFromSetting(decimal));
    // parseNumber returns an optional. The value is compared only when one is expected, since the
    // failing rows carry a placeholder 0.
    const auto number = settings.parseNumber(text);
    QCOMPARE(number.has_value(), valid);
    if (valid)
        QCOMPARE(*number, expected);
}

// The order of day, month and year comes from the short date format. Parts are split by the date
// separator or, with none, cut by the format's widths: 05032024 under dd/mm/yyyy gives 05, 03 and
// 2024. Two numbers are day and month in the format's order, in this year. A two-digit year falls
// in this century, and mmm reads month names. Extra text, a wrong separator, too many or too few
// numbers, or an impossible day give an invalid QDate.
void TestFormatSettings::parseDate_data()
{
    QTest::addColumn<QString>("shortFormat");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("expected");

    // Read while the rows are built, for the rows without a year.
    const int thisYear = QDate::currentDate().year();
    QTest::newRow("month first") << "m/d/yyyy"
                                 << "/"
                                 << "3/5/2024" << QDate(2024, 3, 5);
    QTest::newRow("day first") << "dd/mm/yyyy"
                               << "/"
                               << "05/03/2024" << QDate(2024, 3, 5);
    QTest::newRow("points") << "dd.mm.yyyy"
                            << "."
                            << "5.3.2024" << QDate(2024, 3, 5);
    QTest::newRow("year first") << "yyyy/mm/dd"
                                << "/"
                                << "2024/03/05" << QDate(2024, 3, 5);
    QTest::newRow("dashes") << "yyyy-mm-dd"
                            << "-"
                            << "2024-03-05" << QDate(2024, 3, 5);
    QTest::newRow("blanks around") << "dd/mm/yyyy"
                                   << "/"
                                   << " 05/03/2024 " << QDate(2024, 3, 5);
    QTest::newRow("two-digit year this century") << "dd/mm/yy"
                                                 << "/"
                                                 << "05/03/24" << QDate(2024, 3, 5);
    QTest::newRow("year left out: this year") << "dd/mm/yyyy"
                                              << "/"
                                              << "05/03" << QDate(thisYear, 3, 5);
    QTest::newRow("year first, year left out") << "yyyy/mm/dd"
                                               << "/"
                                               << "03/05" << QDate(thisYear, 3, 5);
    QTest::newRow("no separator: cut by the format") << "dd/mm/yyyy"
                                                     << ""
                                                     << "05032024" << QDate(2024, 3, 5);
    QTest::newRow("month name") << "dd/mmm/yyyy"
                                << "/"
                                << "05/mar/2024" << QDate(2024, 3, 5);
    QTest::newRow("no such day") << "dd/mm/yyyy"
                                 << "/"
                                 << "31/02/2024" << QDate();
    QTest::newRow("date and time is not a date") << "dd/mm/yyyy"
                                                 << "/"
                                                 << "05/03/2024 10:00" << QDate();
    QTest::newRow("a time is not a date") << "dd/mm/yyyy"
                                          << "/"
                                          << "14:07" << QDate();
    QTest::newRow("another separator") << "dd.mm.yyyy"
                                       << "."
                                       << "05/03/2024" << QDate();
    QTest::newRow("four numbers") << "dd/mm/yyyy"
                                  << "/"
                                  << "1/2/3/4" << QDate();
    QTest::newRow("one number") << "dd/mm/yyyy"
                                << "/"
                                << "5" << QDate();
    QTest::newRow("words") << "dd/mm/yyyy"
                           << "/"
                           << "today" << QDate();
    QTest::newRow("empty") << "dd/mm/yyyy"
                           << "/"
                           << "" << QDate();
}

void TestFormatSettings::parseDate()
{
    QFETCH(QString, shortFormat);
    QFETCH(QString, separator);
    QFETCH(QString, text);
    QFETCH(QDate, expected);

    FormatSettings settings;
    settings.setShortDateFormat(shortFormat);
    settings.setDateSeparator(FormatSettings::separatorFromSetting(separator));
    QCOMPARE(settings.parseDate(text), expected);
}

// Hours and minutes, with optional seconds and milliseconds. A marker before or after the time
// puts the hour on the 12-hour clock: 12 AM is 0, 12 PM is 12, and 13 with a marker is refused.
// Markers match without regard to case, and AM and PM are read as well as the texts set below.
void TestFormatSettings::parseTime_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QTime>("expected");

    QTest::newRow("hours and minutes") << "14:07" << QTime(14, 7);
    QTest::newRow("with seconds") << "14:07:09" << QTime(14, 7, 9);
    QTest::newRow("with milliseconds") << "14:07:09.045" << QTime(14, 7, 9, 45);
    QTest::newRow("afternoon marker after") << "2:07 PM" << QTime(14, 7);
    QTest::newRow("marker in lower case") << "2:07 pm" << QTime(14, 7);
    QTest::newRow("midnight hour") << "12:00 AM" << QTime(0, 0);
    QTest::newRow("noon hour") << "12:30 PM" << QTime(12, 30);
    QTest::newRow("marker before, as in Japanese")
        << QString::fromUtf8("午後 2:07") << QTime(14, 7);
    QTest::newRow("no hour 25") << "25:00" << QTime();
    QTest::newRow("13 with a marker") << "13:00 PM" << QTime();
    QTest::newRow("trailing separator") << "14:" << QTime();
    QTest::newRow("words") << "noon" << QTime();
}

void TestFormatSettings::parseTime()
{
    QFETCH(QString, text);
    QFETCH(QTime, expected);

    FormatSettings settings;
    // These texts are what the row with the marker before the time matches, while the English
    // AM/PM rows still parse.
    settings.setTimeAMString(QString::fromUtf8("午前"));
    settings.setTimePMString(QString::fromUtf8("午後"));
    QCOMPARE(settings.parseTime(text), expected);
}

void TestFormatSettings::parseDateTime()
{
    // A date followed by a time after a blank, or midnight when the time is missing. Text after
    // the date that is not a time, or a time alone, gives an invalid QDateTime.
    FormatSettings settings;
    settings.setShortDateFormat(QStringLiteral("dd/mm/yyyy"));
    QCOMPARE(
        settings.parseDateTime(u"05/03/2024 14:07"), QDateTime(QDate(2024, 3, 5), QTime(14, 7)));
    QCOMPARE(settings.parseDateTime(u"05/03/2024"), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    QVERIFY(!settings.parseDateTime(u"05/03/2024 noon").isValid());
    QVERIFY(!settings.parseDateTime(u"14:07").isValid());
}

void TestFormatSettings::languageDefaultsReadBack_data()
{
    QTest::addColumn<QString>("fileName");
    // One row per entry of languages(), named after its file.
    for (const Language &language : languages())
        QTest::newRow(language.fileName) << QString::fromLatin1(language.fileName);
}

// Each language's own formats must read back what they write: the data tab's filter parses
// typed dates with the short date format.
void TestFormatSettings::languageDefaultsReadBack()
{
    QFETCH(QString, fileName);
    LanguageTexts texts;
    QVERIFY(texts.loadFromFile(languageFile(fileName)));

    FormatSettings settings;
    // Every regional key must apply from the language's text, so a missing or malformed entry
    // fails here with the language key as the message.
    for (const auto &key : FormatSettings::regionalKeys()) {
        QVERIFY2(settings.applySetting(QString::fromLatin1(key.settingsKey),
                     texts.value(QString::fromLatin1(key.languageKey))),
            key.languageKey);
    }
    // Parsing needs a decimal separator that is set and differs from the thousands separator. A
    // currency format above 3 would only act as 0.
    QVERIFY(!settings.decimalSeparator().isNull());
    QVERIFY(settings.decimalSeparator() != settings.thousandSeparator());
    QVERIFY(settings.currencyFormat() <= 3);

    // Single- and double-digit days and months in two centuries, formatted and then parsed back.
    for (const QDate date : { QDate(2024, 3, 5), QDate(1999, 12, 31) }) {
        const QString text = settings.formatDate(date);
        QCOMPARE(settings.parseDate(text), date);
    }
    // An afternoon, the midnight hour and the noon hour, each with seconds, so a 12-hour format
    // must carry its marker and the format must keep seconds to read back the same time.
    for (const QTime time : { QTime(14, 7, 9), QTime(0, 5, 0), QTime(12, 0, 1) }) {
        const QString text = settings.formatTime(time);
        QCOMPARE(settings.parseTime(text), time);
    }
    const QDateTime stamp(QDate(2024, 3, 5), QTime(23, 59, 58));
    // A late time, checking that the date and time parts of the combined text are split and read
    // back together.
    QCOMPARE(settings.parseDateTime(settings.formatDateTime(stamp)), stamp);

    const double amount = -1234567.25;
    // -1234567.25 is exact in binary and has two decimals, so formatting with 2 decimals and
    // parsing back must give exactly the same double.
    QCOMPARE(settings.parseNumber(settings.formatNumber(amount, 2)), amount);
    // Only checks that the symbol appears; its place depends on the language's currency format.
    QVERIFY(settings.formatCurrency(amount).contains(settings.currencyString()));
}

QTEST_GUILESS_MAIN(TestFormatSettings)
#include "tst_formatsettings.moc"
