#pragma once

#include <QString>

// The one place that quotes names and literals in SQL the program writes.
// engineFamily: "mysql", "postgresql", "firebird", "sqlite".

// `name` with inner backticks doubled for "mysql"; "name" with inner double quotes
// doubled for the others.
QString quoteIdentifier(const QString &name, const QString &engineFamily = QStringLiteral("mysql"));

// 'text' with single quotes doubled; for "mysql" backslashes are doubled too (the server
// reads a backslash as an escape unless NO_BACKSLASH_ESCAPES is set).
QString quoteLiteral(const QString &text, const QString &engineFamily = QStringLiteral("mysql"));
