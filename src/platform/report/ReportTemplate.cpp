/*
 * Turns the template's text format into a ReportTemplate. Parsing starts from the defaults and
 * overwrites only the settings a line names. fromText splits the text into lines, skips blanks and
 * '#' comments, and splits each line at its first '='. It then hands the value to a small parser
 * chosen by the lower-cased name. Every parser reports a bad value through fail, which throws
 * ReportError with the 1-based line number and the trimmed line. fromFile reads the file as UTF-8
 * and passes it to fromText.
 */
#include "ReportTemplate.h"

#include "platform/ui/LibraryTexts.h"

#include <QFile>
#include <QList>
#include <QRegularExpression>
#include <QStringList>

#include <utility>

namespace {

// The default fonts: the TypeWriter hint and fixed pitch keep a monospaced face when Courier New
// is not installed.
QFont fixedFont(qreal points, bool bold)
{
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// Never returns, so the parsers below may end without a return after calling it; %1 is the line
// number, %2 the trimmed line, %3 the reason.
[[noreturn]] void fail(int lineNumber, const QString &line, const QString &why)
{
    throw ReportError(libraryText(
        LibraryModule::Reports, u"report_template_line", u"Report template, line %1 (%2): %3")
                          .arg(lineNumber)
                          .arg(line.trimmed(), why)
                          .toStdString());
}

QFont parseFont(const QString &value, int lineNumber, const QString &line)
{
    // SkipEmptyParts makes "Arial,,10" read like "Arial,10"; "Courier New, 9, bold" gives the
    // family, 9 points and bold.
    const QStringList parts = value.split(u',', Qt::SkipEmptyParts);
    if (parts.size() < 2)
        fail(lineNumber, line, QStringLiteral("a font is: family, size[, bold][, italic]"));
    bool ok = false;
    const qreal size = parts[1].trimmed().toDouble(&ok);
    // A size of 0, a negative size or a word such as "ten" fails here.
    if (!ok || size <= 0)
        fail(lineNumber, line, QStringLiteral("the font size is not a positive number"));
    // No style hint: a family that is not installed must fall back to one of its own kind
    // (the system's aliases know Arial is proportional and Courier New monospaced).
    QFont font(parts[0].trimmed());
    font.setPointSizeF(size);
    // Styles follow the size in any order and case; giving one twice is harmless.
    for (qsizetype i = 2; i < parts.size(); ++i) {
        const QString style = parts[i].trimmed().toLower();
        if (style == u"bold")
            font.setBold(true);
        else if (style == u"italic")
            font.setItalic(true);
        else
            fail(lineNumber, line, QStringLiteral("unknown font style \"%1\"").arg(style));
    }
    return font;
}

QPageSize parsePageSize(const QString &value, int lineNumber, const QString &line)
{
    static const QList<std::pair<QString, QPageSize::PageSizeId>> sizes = {
        { QStringLiteral("a3"), QPageSize::A3 },
        { QStringLiteral("a4"), QPageSize::A4 },
        { QStringLiteral("a5"), QPageSize::A5 },
        { QStringLiteral("letter"), QPageSize::Letter },
        { QStringLiteral("legal"), QPageSize::Legal },
    };
    // Names match in any case, so "A4", "a4" and "LETTER" are all accepted.
    for (const auto &[name, id] : sizes) {
        if (value.compare(name, Qt::CaseInsensitive) == 0)
            return QPageSize(id);
    }
    fail(lineNumber, line, QStringLiteral("unknown page size"));
}

bool parseYesNo(const QString &value, int lineNumber, const QString &line)
{
    // The value arrives already trimmed by fromText, so only its case needs folding.
    const QString lower = value.toLower();
    if (lower == u"yes")
        return true;
    if (lower == u"no")
        return false;
    fail(lineNumber, line, QStringLiteral("expected yes or no"));
}

} // namespace

// The font defaults (10 bold, 9, 8) are the ones the header file documents.
ReportTemplate::ReportTemplate()
    : headerFont(fixedFont(10, true))
    , bodyFont(fixedFont(9, false))
    , footerFont(fixedFont(8, false))
{
}

ReportTemplate ReportTemplate::fromText(const QString &text)
{
    ReportTemplate result;
    // The alternation tries "\r\n" first, so a Windows line end is one break and the reported line
    // numbers stay right.
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines[i];
        const int lineNumber = int(i + 1);
        const QString trimmed = line.trimmed();
        // A line is a comment only when '#' is its first non-blank character.
        if (trimmed.isEmpty() || trimmed.startsWith(u'#'))
            continue;
        // The first '=' splits the line, so "header = a=b" gives the value "a=b"; -1 (no '=') and
        // 0 (no name) both fail.
        const qsizetype equals = trimmed.indexOf(u'=');
        if (equals <= 0)
            fail(lineNumber, line, QStringLiteral("expected name = value"));
        // Names are case-insensitive: "Page = A4" works.
        const QString name = trimmed.left(equals).trimmed().toLower();
        const QString value = trimmed.mid(equals + 1).trimmed();
        if (name == u"page") {
            result.pageSize = parsePageSize(value, lineNumber, line);
        } else if (name == u"orientation") {
            if (value.compare(u"portrait", Qt::CaseInsensitive) == 0)
                result.orientation = QPageLayout::Portrait;
            else if (value.compare(u"landscape", Qt::CaseInsensitive) == 0)
                result.orientation = QPageLayout::Landscape;
            else
                fail(lineNumber, line, QStringLiteral("expected portrait or landscape"));
        } else if (name == u"margins") {
            const QStringList parts = value.split(u',');
            QList<qreal> numbers;
            for (const QString &part : parts) {
                bool ok = false;
                const qreal number = part.trimmed().toDouble(&ok);
                if (!ok || number < 0)
                    fail(lineNumber, line, QStringLiteral("margins are four lengths in mm"));
                numbers << number;
            }
            if (numbers.size() != 4)
                fail(lineNumber, line, QStringLiteral("margins are four lengths in mm"));
            // QMarginsF takes left, top, right, bottom, the order the file gives them.
            result.margins = QMarginsF(numbers[0], numbers[1], numbers[2], numbers[3]);
        } else if (name == u"header") {
            // Header and footer texts are stored with their braces; the report fills the variables
            // later, and an empty value gives an empty text.
            result.header = value;
        } else if (name == u"footer") {
            result.footer = value;
        } else if (name == u"header_font") {
            result.headerFont = parseFont(value, lineNumber, line);
        } else if (name == u"body_font") {
            result.bodyFont = parseFont(value, lineNumber, line);
        } else if (name == u"footer_font") {
            result.footerFont = parseFont(value, lineNumber, line);
        } else if (name == u"line_numbers") {
            result.lineNumbers = parseYesNo(value, lineNumber, line);
        } else {
            fail(lineNumber, line, QStringLiteral("unknown setting \"%1\"").arg(name));
        }
    }
    return result;
}

ReportTemplate ReportTemplate::fromFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened throws with the path and the system's reason.
    if (!file.open(QIODevice::ReadOnly))
        throw ReportError(libraryText(LibraryModule::Reports, u"report_template_unreadable",
            u"Cannot read the report template %1: %2")
                              .arg(path, file.errorString())
                              .toStdString());
    return fromText(QString::fromUtf8(file.readAll()));
}

QPageLayout ReportTemplate::pageLayout() const
{
    // The margins are read in millimetres, the unit the file format uses.
    return QPageLayout(pageSize, orientation, margins, QPageLayout::Millimeter);
}
