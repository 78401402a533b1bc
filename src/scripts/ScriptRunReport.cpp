#include "ScriptRunReport.h"

#include "core/TextUtils.h"
#include "platform/LineWrap.h"

namespace {

constexpr int errorWrapColumn = 50;
constexpr int failureRuleLength = 160;

} // namespace

QString scriptFailureReport(qint64 number, const QString &statement, const QString &errorMessage,
    const QString &statementWord, const QString &errorWord)
{
    const QString n = QString::number(number);
    QString error = errorMessage;
    error.remove(QStringLiteral("The SQL: ") + statement + u';', Qt::CaseInsensitive);
    // A line breaks after the first blank or comma from its 50th character on; the wrapper
    // counts the characters before that one.
    error = wrapText(error.trimmed(), errorWrapColumn - 1, u" ,", u"'\"", crlf);
    // The wrapper ends the last line too; the asterisks follow the error text directly.
    if (error.endsWith(crlf))
        error.chop(crlf.size());
    return QStringLiteral("/* ") + statementWord + QStringLiteral(" # ") + n + QStringLiteral(" */")
        + crlf + statement + crlf + QStringLiteral("/* ") + errorWord + QStringLiteral(" # ") + n
        + crlf + error + QString(failureRuleLength, u'*') + QStringLiteral("*/") + crlf;
}

QString scriptSummary(const QString &text)
{
    const QString rule = QStringLiteral("/*") + QString(text.size(), u'*') + QStringLiteral("*/");
    return crlf + rule + crlf + QStringLiteral("/*") + text + QStringLiteral("*/") + crlf + rule
        + crlf;
}
