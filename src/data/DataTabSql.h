#pragma once

#include <QString>

// The data statement without its paging, for showing every row again: for "mysql", "sqlite"
// and "postgresql" the text before its "LIMIT " (when it has one) less the blank in front of
// it; for "firebird", when the text holds "SKIP ", "SELECT" followed by the text after "SKIP "
// from its first blank on.
// The keywords are found outside quotes, backticks and double-quoted names only, so a table
// or a filter literal holding them does not cut the statement. Other engines: unchanged.
QString withoutPaging(const QString &sql, const QString &engine);
