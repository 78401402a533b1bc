#pragma once

#include <QByteArray>
#include <QObject>
#include <QStringList>

#include <Qsci/qscilexersql.h>

// The SQL dialects the highlighter knows; each brings its own keyword list.
enum class SqlDialect { Standard, MySql, PostgreSql, InterBase6 };

// The dialect for an engine family ("mysql", "postgresql", "firebird", "sqlite"): standard
// SQL for "sqlite" and for anything unknown.
SqlDialect dialectForEngine(const QString &engineFamily);

// The highlighting settings every SQL editor of the program shares: the dialect and the
// table names shown as a word class of their own. Editors follow every change at once,
// except while the settings are switched off: then the editors keep what they show, and
// switching on again brings them all up to date in one go.
class SqlHighlighter : public QObject
{
    Q_OBJECT

public:
    explicit SqlHighlighter(QObject *parent = nullptr);

    SqlDialect dialect() const { return m_dialect; }
    void setDialect(SqlDialect dialect);

    QStringList tableNames() const { return m_tableNames; }
    void setTableNames(const QStringList &names);

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);

signals:
    void changed();

private:
    void notify();

    SqlDialect m_dialect = SqlDialect::MySql;
    QStringList m_tableNames;
    bool m_enabled = true;
    bool m_pending = false;
};

// The lexer of one editor, built from the shared settings: keywords and types of the
// dialect, its functions, and the table names, all matched without regard to case.
class SqlLexer : public QsciLexerSQL
{
    Q_OBJECT

public:
    explicit SqlLexer(QObject *parent = nullptr);

    // Takes the dialect's words and the table names; the editor must set the lexer again
    // for the new words to show.
    void applySettings(const SqlHighlighter &settings);

    const char *keywords(int set) const override;
    bool caseSensitive() const override { return false; }

    // Styles of the word classes beyond the keywords.
    static constexpr int FunctionStyle = KeywordSet5;
    static constexpr int TableNameStyle = KeywordSet6;

private:
    QByteArray m_keywords;
    QByteArray m_functions;
    QByteArray m_tables;
};
