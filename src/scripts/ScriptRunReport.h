#pragma once

#include <QString>

// The blocks the script worker writes into its progress dialog's report. Lines end with
// CR LF, as in a script file of the program.

// The report of one failed statement, numbered from 1: the statement between two comment
// headers, then the error text wrapped for reading (at blanks and commas beyond column 50,
// never inside quotes), closed by a row of asterisks. A repetition of the statement after
// "The SQL: " in the error text is left out, whatever its letter case.
QString scriptFailureReport(qint64 number, const QString &statement, const QString &errorMessage,
    const QString &statementWord, const QString &errorWord);

// The closing box: the text in a comment between two rows of asterisks as long as it is.
QString scriptSummary(const QString &text);
