#include "TextUtils.h"

#include <algorithm>
#include <utility>

namespace {

// Paired by position; only these accented letters change case, as the editors promise.
const QString &accentedLower()
{
    static const QString letters = QStringLiteral("áâãàéêíóôõúüûçñ");
    return letters;
}

const QString &accentedUpper()
{
    static const QString letters = QStringLiteral("ÁÂÃÀÉÊÍÓÔÕÚÜÛÇÑ");
    return letters;
}

bool isAsciiLower(QChar c)
{
    return c >= u'a' && c <= u'z';
}
bool isAsciiUpper(QChar c)
{
    return c >= u'A' && c <= u'Z';
}
QChar asciiUpper(QChar c)
{
    return QChar(c.unicode() - (u'a' - u'A'));
}
QChar asciiLower(QChar c)
{
    return QChar(c.unicode() + (u'a' - u'A'));
}

} // namespace

// Every letter of the tables lies in the Basic Multilingual Plane, so working on UTF-16
// code units never splits a letter we change; surrogate pairs pass through untouched.
QString ConverteMaiusculas(const QString &text)
{
    QString result = text;
    for (QChar &c : result) {
        if (isAsciiLower(c)) {
            c = asciiUpper(c);
        } else if (const auto i = accentedLower().indexOf(c); i >= 0) {
            c = accentedUpper().at(i);
        }
    }
    return result;
}

QString ConverteMinusculas(const QString &text)
{
    QString result = text;
    for (QChar &c : result) {
        if (isAsciiUpper(c)) {
            c = asciiLower(c);
        } else if (const auto i = accentedUpper().indexOf(c); i >= 0) {
            c = accentedLower().at(i);
        }
    }
    return result;
}

QString AlternaCaixa(const QString &text)
{
    QString result = text;
    for (QChar &c : result) {
        if (isAsciiLower(c)) {
            c = asciiUpper(c);
        } else if (isAsciiUpper(c)) {
            c = asciiLower(c);
        } else if (const auto i = accentedLower().indexOf(c); i >= 0) {
            c = accentedUpper().at(i);
        } else if (const auto j = accentedUpper().indexOf(c); j >= 0) {
            c = accentedLower().at(j);
        }
    }
    return result;
}

QString ConverteQuebraLinha(const QString &text, int mode)
{
    static const QString crlf = QStringLiteral("\r\n");
    static const QString lf = QStringLiteral("\n");
    static const QString cr = QStringLiteral("\r");
    QString result = text;
    switch (mode) {
    case LineBreakCrLf:
        result.replace(crlf, lf).replace(cr, lf).replace(lf, crlf);
        break;
    case LineBreakLf:
        result.replace(crlf, lf).replace(cr, lf);
        break;
    case LineBreakCr:
        result.replace(crlf, cr).replace(lf, cr);
        break;
    default:
        break;
    }
    return result;
}

int DetectaQuebraLinha(const QString &text)
{
    int mode = text.contains(u'\n') ? LineBreakLf : LineBreakCrLf;
    const auto firstCr = text.indexOf(u'\r');
    if (firstCr >= 0 && text.size() != 1) {
        const bool followedByLf = firstCr + 1 < text.size() && text.at(firstCr + 1) == u'\n';
        mode = followedByLf ? LineBreakCrLf : LineBreakCr;
    }
    return mode;
}

QString keepLineBreaks(
    const QString &original, const QString &shown, const QString &edited, int mode)
{
    // Where each character the editor showed starts in the original; one more entry for the
    // end. A CR LF is one character on screen.
    QList<qsizetype> starts;
    starts.reserve(shown.size() + 1);
    qsizetype at = 0;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (at >= original.size())
            return ConverteQuebraLinha(edited, mode);
        starts << at;
        const QChar c = original.at(at);
        const bool isBreak = c == u'\r' || c == u'\n';
        if (isBreak != (shown.at(i) == u'\n'))
            return ConverteQuebraLinha(edited, mode);
        at += c == u'\r' && at + 1 < original.size() && original.at(at + 1) == u'\n' ? 2 : 1;
    }
    if (at != original.size())
        return ConverteQuebraLinha(edited, mode);
    starts << at;

    const qsizetype shortest = std::min(shown.size(), edited.size());
    qsizetype prefix = 0;
    while (prefix < shortest && shown.at(prefix) == edited.at(prefix))
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < shortest - prefix
        && shown.at(shown.size() - 1 - suffix) == edited.at(edited.size() - 1 - suffix))
        ++suffix;
    return original.left(starts.at(prefix))
        + ConverteQuebraLinha(edited.mid(prefix, edited.size() - suffix - prefix), mode)
        + original.mid(starts.at(shown.size() - suffix));
}

QStringList splitNameList(const QString &list)
{
    QStringList names;
    names.reserve(list.count(u',') + 1);
    QString current;
    // The characters from `run` on are not in `current` yet: a name is copied in one piece
    // up to its quote or comma rather than character by character (a database's table list
    // holds tens of thousands of names).
    qsizetype run = 0;
    const auto takeRun = [&](qsizetype end) {
        if (end > run)
            current += QStringView(list).sliced(run, end - run);
        run = end + 1;
    };
    bool quoted = false;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QChar c = list.at(i);
        if (quoted) {
            if (c != u'"')
                continue;
            takeRun(i);
            if (i + 1 < list.size() && list.at(i + 1) == u'"') {
                current += u'"';
                run = ++i + 1;
            } else {
                quoted = false;
            }
        } else if (c == u'"') {
            takeRun(i);
            quoted = true;
        } else if (c == u',') {
            takeRun(i);
            names.append(std::exchange(current, QString()));
        }
    }
    takeRun(list.size());
    names.append(current);
    return names;
}

void appendToNameList(QString &list, QStringView name)
{
    if (!list.isEmpty())
        list += u',';
    list += u'"';
    if (!name.contains(u'"')) {
        list += name; // the usual name, in one piece
    } else {
        for (const QChar c : name) {
            if (c == u'"')
                list += u'"';
            list += c;
        }
    }
    list += u'"';
}
