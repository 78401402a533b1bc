/*
 * Checks, through Qt data-driven tests, the text helpers declared in the two included headers:
 * reading keys and foreign keys out of a CREATE TABLE text, telling whether a column is declared
 * DEFAULT NULL, laying out a view's definition, wrapping long definition text and escaping string
 * literals. Each _data slot builds a table of named rows, and QtTest then calls its paired slot
 * once per row to fetch the inputs and compare the helper's result with the expected value. Key
 * and foreign key results are flattened into one pipe-joined line each by the helpers below, and
 * table() builds a whole CREATE TABLE text from a few column and key lines with a chosen line
 * break, so each row states its case briefly.
 */
#include "catalogue/CreateTableParser.h"
#include "catalogue/uMetadadosMariaDB.h"

#include <QtTest>

// Keys and foreign keys as one line of text each, so a table of cases can say what a
// parse must give: "name|unique|columns|method" and "name|columns|table|columns|update|delete".
namespace {

// Flattens each KeyDefinition, in the order parseKeyDefinitions returns them, into
// name|unique|columns|method; a key that is not unique leaves the second field empty, so a plain
// key k on column a with no method reads "k||a|".
QStringList keyRows(const QString &ddl)
{
    QStringList rows;
    for (const KeyDefinition &key : parseKeyDefinitions(ddl))
        rows << QStringList { key.nome, key.indiceUnico ? QStringLiteral("unique") : QString(),
            key.campos, key.tipoIndice }
                    .join(u'|');
    return rows;
}

// Flattens each foreign key into name|columns|referenced table|referenced columns|update
// rule|delete rule, so the update rule always comes before the delete rule whatever order the DDL
// wrote them in.
QStringList foreignKeyRows(const QString &ddl)
{
    QStringList rows;
    for (const ForeignKeyDefinition &fk : parseForeignKeyDefinitions(ddl))
        rows << QStringList { fk.nome, fk.campos, fk.tabelaRef, fk.camposRef, fk.updateTipo,
            fk.deleteTipo }
                    .join(u'|');
    return rows;
}

// Puts lineBreak after the header, after each comma between lines and before the closing
// parenthesis; with the default CR LF, lines {"a","b"} give "CREATE TABLE `t` (\r\na,\r\nb\r\n)
// ENGINE=InnoDB ...". Passing "\n" or "\r" lets a row check the parsers against other line breaks.
QString table(const QStringList &lines, const QString &lineBreak = QStringLiteral("\r\n"))
{
    return QStringLiteral("CREATE TABLE `t` (") + lineBreak + lines.join(u',' + lineBreak)
        + lineBreak + QStringLiteral(") ENGINE=InnoDB DEFAULT CHARSET=utf8mb4");
}

} // namespace

class TestCreateTableParser : public QObject
{
    Q_OBJECT

private slots:
    void keys_data();
    void keys();
    void keyOptionsAndPrimaryType_data();
    void keyOptionsAndPrimaryType();
    void foreignKeys_data();
    void foreignKeys();
    void defaultNull_data();
    void defaultNull();
    void viewLayout_data();
    void viewLayout();
    void eventWrapping_data();
    void eventWrapping();
    void literalEscaping_data();
    void literalEscaping();
};

// The rows expect the primary key to be named PRIMARY, flagged unique and given BTREE when no
// method is written, while other keys with no method and no FULLTEXT or SPATIAL kind get an empty
// method.
void TestCreateTableParser::keys_data()
{
    QTest::addColumn<QString>("ddl");
    QTest::addColumn<QStringList>("expected");

    // USING written after the columns still sets the method, and FULLTEXT and SPATIAL keys report
    // their kind in the method field.
    QTest::newRow("primary, unique with method after, fulltext, spatial")
        << table({ "  `id` int(11) NOT NULL", "  PRIMARY KEY (`id`)",
               "  UNIQUE KEY `uk` (`a`,`b`) USING BTREE", "  FULLTEXT KEY `ft` (`t`)",
               "  SPATIAL KEY `sp` (`p`)" })
        << QStringList { "PRIMARY|unique|id|BTREE", "uk|unique|a,b|BTREE", "ft||t|FULLTEXT",
               "sp||p|SPATIAL" };
    QTest::newRow("LF line breaks")
        << table({ "  PRIMARY KEY (`id`)", "  KEY `k` (`a`) USING HASH" }, "\n")
        << QStringList { "PRIMARY|unique|id|BTREE", "k||a|HASH" };
    QTest::newRow("CR line breaks") << table({ "  PRIMARY KEY (`id`)", "  KEY `k` (`a`)" }, "\r")
                                    << QStringList { "PRIMARY|unique|id|BTREE", "k||a|" };
    QTest::newRow("method written before the columns")
        << table({ "  KEY `k` USING HASH (`a`)" }) << QStringList { "k||a|HASH" };
    QTest::newRow("prefix and descending columns")
        << table({ "  KEY `k` (`a`(10),`b` DESC)" }) << QStringList { "k||a(10),b DESC|" };
    // Comments, IGNORED, NOT IGNORED and KEY_BLOCK_SIZE must not leak into the column list; the
    // comment of k_ign holds a closing parenthesis, a comma and key-like text, so a reader that
    // stopped at the first ')' or took it for another key would fail, and u's comment mixes a
    // doubled quote with backslash-escaped ones.
    QTest::newRow("comments and IGNORED after the columns")
        << table({ "  PRIMARY KEY (`id`) COMMENT 'the id'",
               "  KEY `k_ign` (`n`,`g`) COMMENT 'x) y, KEY `z` (`q`)' IGNORED",
               "  UNIQUE KEY `u` (`a`) USING HASH COMMENT 'it''s \\'quoted\\''",
               "  KEY `kb` (`c`) KEY_BLOCK_SIZE=8", "  KEY `ni` (`d`) NOT IGNORED" })
        << QStringList { "PRIMARY|unique|id|BTREE", "k_ign||n,g|", "u|unique|a|HASH", "kb||c|",
               "ni||d|" };
    QTest::newRow("fulltext key with a parser")
        << table({ "  FULLTEXT KEY `ft` (`t`) WITH PARSER `ngram`" })
        << QStringList { "ft||t|FULLTEXT" };
    // A doubled backtick inside a backquoted name stands for one backtick, parentheses, blanks and
    // pattern characters inside names are kept as written, and a prefix length such as (5) stays
    // attached to its column with the quotes dropped.
    QTest::newRow("names with quotes, backticks, blanks and pattern characters")
        << table({ "  UNIQUE KEY `k``bt` (`a(b`(5),`we\"ird`)",
               "  KEY `my key` (`sp ace`,`[x]+*?`)", "  KEY `k(1` (`a``b`)" })
        << QStringList { "k`bt|unique|a(b(5),we\"ird|", "my key||sp ace,[x]+*?|", "k(1||a`b|" };
    // Double-quoted names, where a doubled double quote stands for one, and bare names are read as
    // well; the name k`bt here carries a backtick inside double quotes.
    QTest::newRow("names in double quotes and bare names")
        << table({ "  UNIQUE KEY uk (\"a(b\"(5),\"we\"\"ird\") USING HASH",
               "  KEY \"k`bt\" (ts DESC) USING BTREE" })
        << QStringList { "uk|unique|a(b(5),we\"ird|HASH", "k`bt||ts DESC|BTREE" };
    // A column named KEY, a column whose name starts with key, and CONSTRAINT lines for a foreign
    // key or a CHECK must all give no key.
    QTest::newRow("columns and constraints are not keys") << table({ "  `KEY` int(11) DEFAULT NULL",
        "  `key_id` int(11) NOT NULL", "  CONSTRAINT `fk` FOREIGN KEY (`a`) REFERENCES `p` (`id`)",
        "  CONSTRAINT `c` CHECK (`a` > 0)" }) << QStringList {};
    // A null string gives an empty list.
    QTest::newRow("empty text") << QString() << QStringList {};
}

void TestCreateTableParser::keys()
{
    QFETCH(QString, ddl);
    QFETCH(QStringList, expected);
    QCOMPARE(keyRows(ddl), expected);
}

void TestCreateTableParser::keyOptionsAndPrimaryType_data()
{
    QTest::addColumn<QString>("ddl");
    // Options keep what follows the columns apart from the method and the comment.
    QTest::addColumn<QStringList>("expected"); // name|options|index type

    // For k_ign only the IGNORED after the comment counts, not the one inside it; NOT IGNORED
    // leaves the options empty, and the parser clause of the fulltext key is kept whole, quotes
    // included.
    QTest::newRow("options other than the method and the comment")
        << table({ "  PRIMARY KEY (`id`) COMMENT 'the id'",
               "  KEY `k_ign` (`n`,`g`) COMMENT 'x) y IGNORED' IGNORED",
               "  KEY `kb` (`c`) KEY_BLOCK_SIZE=8 IGNORED", "  KEY `ni` (`d`) NOT IGNORED",
               "  FULLTEXT KEY `ft` (`t`) WITH PARSER `ngram`" })
        << QStringList { "PRIMARY||BTREE", "k_ign|IGNORED|", "kb|KEY_BLOCK_SIZE=8 IGNORED|", "ni||",
               "ft|WITH PARSER `ngram`|FULLTEXT" };
    // The primary key's type follows the engine here: a MEMORY table gives HASH where the InnoDB
    // rows gave BTREE.
    QTest::newRow("primary key of a MEMORY table")
        << QStringLiteral("CREATE TABLE `m` (\r\n  `id` int(11) NOT NULL,\r\n  PRIMARY KEY "
                          "(`id`)\r\n) ENGINE=MEMORY DEFAULT CHARSET=utf8mb4")
        << QStringList { "PRIMARY||HASH" };
    // A written USING decides the type even on an InnoDB table.
    QTest::newRow("primary key with its method written")
        << table({ "  PRIMARY KEY (`id`) USING HASH" }) << QStringList { "PRIMARY||HASH" };
}

// What a key editor must write back besides the columns, and the type the key list shows
// for the primary key.
void TestCreateTableParser::keyOptionsAndPrimaryType()
{
    QFETCH(QString, ddl);
    QFETCH(QStringList, expected);
    // Builds name|options|index type rows and checks on the way that PRIMARY is flagged unique;
    // QVERIFY returns from the slot at once when it is not.
    QStringList rows;
    for (const KeyDefinition &key : parseKeyDefinitions(ddl)) {
        rows << key.nome + u'|' + key.opcoes + u'|' + key.tipoIndice;
        if (key.nome == u"PRIMARY")
            QVERIFY(key.indiceUnico);
    }
    QCOMPARE(rows, expected);
}

void TestCreateTableParser::foreignKeys_data()
{
    QTest::addColumn<QString>("ddl");
    QTest::addColumn<QStringList>("expected");

    // Rules left out come back as RESTRICT for update and delete alike; f3 writes ON DELETE before
    // ON UPDATE, and its row still lists the update rule first.
    QTest::newRow("rules given and left out")
        << table({ "  CONSTRAINT `f1` FOREIGN KEY (`a`) REFERENCES `p` (`id`) ON DELETE CASCADE",
               "  CONSTRAINT `f2` FOREIGN KEY (`b`) REFERENCES `p` (`id`)",
               "  CONSTRAINT `f3` FOREIGN KEY (`c`) REFERENCES `p` (`id`) ON DELETE SET NULL ON "
               "UPDATE NO ACTION",
               "  CONSTRAINT `f4` FOREIGN KEY (`d`) REFERENCES `p` (`id`) ON UPDATE CASCADE" })
        << QStringList { "f1|a|p|id|RESTRICT|CASCADE", "f2|b|p|id|RESTRICT|RESTRICT",
               "f3|c|p|id|NO ACTION|SET NULL", "f4|d|p|id|CASCADE|RESTRICT" };
    // Column lists keep the comma and blank as written, so `sp ace`, `n` gives "sp ace, n", and a
    // database-qualified reference becomes other.q with its quotes dropped.
    QTest::newRow("composite key into another database, LF line breaks") << table(
        { "  CONSTRAINT `fk2` FOREIGN KEY (`sp ace`, `n`) REFERENCES `other`.`q` (`a`, "
          "`b`) ON DELETE NO ACTION ON UPDATE SET NULL" },
        "\n") << QStringList { "fk2|sp ace, n|other.q|a, b|SET NULL|NO ACTION" };
    // A dot inside a quoted database name stays part of it, so the result d.b.t`q cannot be split
    // back on dots; each doubled backtick becomes one.
    QTest::newRow("names with quotes, backticks and parentheses")
        << table({ "  CONSTRAINT `fk``1` FOREIGN KEY (`a(b`) REFERENCES `pa)r` (`i\"d`)",
               "  CONSTRAINT `fk \"2\"` FOREIGN KEY (`x`) REFERENCES `d.b`.`t``q` (`y`)" })
        << QStringList { "fk`1|a(b|pa)r|i\"d|RESTRICT|RESTRICT",
               "fk \"2\"|x|d.b.t`q|y|RESTRICT|RESTRICT" };
    // ANSI double quotes and bare names are read, even mixed with backticks inside one reference.
    QTest::newRow("ANSI quotes and bare names")
        << table({ "  CONSTRAINT \"fk`1\" FOREIGN KEY (n) REFERENCES \"p\" (\"id\") ON DELETE "
                   "CASCADE",
               "  CONSTRAINT f2 FOREIGN KEY (b) REFERENCES other.`q` (`id`)" })
        << QStringList { "fk`1|n|p|id|RESTRICT|CASCADE", "f2|b|other.q|id|RESTRICT|RESTRICT" };
    // A plain key named fk is not a foreign key.
    QTest::newRow("keys are not foreign keys")
        << table({ "  PRIMARY KEY (`id`)", "  KEY `fk` (`a`)" }) << QStringList {};
}

void TestCreateTableParser::foreignKeys()
{
    QFETCH(QString, ddl);
    QFETCH(QStringList, expected);
    QCOMPARE(foreignKeyRows(ddl), expected);
}

void TestCreateTableParser::defaultNull_data()
{
    QTest::addColumn<QString>("ddl");
    QTest::addColumn<QString>("column");
    QTest::addColumn<bool>("expected");

    // The shared table holds look-alikes: DEFAULT NULL inside a default string and inside a
    // comment, a key named like the column c, names with pattern characters, a dot and letters
    // outside ASCII.
    const QString ddl = table({ "  `c` varchar(10) DEFAULT NULL",
        "  `d` int(11) NOT NULL DEFAULT '0'", "  `a(b` varchar(20) DEFAULT NULL",
        "  `aXb` int(11) DEFAULT NULL", "  `a.c` int(11) NOT NULL",
        "  `we\"ird` char(3) DEFAULT 'x DEFAULT NULL'", "  `back``tick` text DEFAULT NULL",
        "  `[x]+*?` int(11) DEFAULT NULL", "  `n` int(11) NOT NULL COMMENT 'not DEFAULT NULL'",
        "  `sp ace` int(11) DEFAULT NULL COMMENT 'has DEFAULT NULL'",
        "  `ação` enum('ção','日本') DEFAULT NULL", "  KEY `c` (`d`)" });
    QTest::newRow("declared DEFAULT NULL") << ddl << "c" << true;
    QTest::newRow("another default") << ddl << "d" << false;
    // The name is matched as literal text, so an unbalanced parenthesis in it still finds its
    // column.
    QTest::newRow("unbalanced parenthesis in the name") << ddl << "a(b" << true;
    // If a.c were matched as a pattern, its dot would also match `aXb`, which is DEFAULT NULL; a.c
    // itself is NOT NULL, so the answer must be false.
    QTest::newRow("dot in the name matches only a dot") << ddl << "a.c" << false;
    QTest::newRow("DEFAULT NULL inside the default string") << ddl << "we\"ird" << false;
    // The caller passes the name unquoted; the DDL writes this one backtick doubled.
    QTest::newRow("backtick in the name") << ddl << "back`tick" << true;
    QTest::newRow("pattern characters in the name") << ddl << "[x]+*?" << true;
    QTest::newRow("DEFAULT NULL inside the comment") << ddl << "n" << false;
    QTest::newRow("comment after DEFAULT NULL") << ddl << "sp ace" << true;
    QTest::newRow("name outside ASCII") << ddl << "ação" << true;
    // A column that is not in the table gives false.
    QTest::newRow("unknown column") << ddl << "zz" << false;
    QTest::newRow("LF line breaks")
        << table({ "  `c` int(11) NOT NULL", "  `e` int(11) DEFAULT NULL" }, "\n") << "e" << true;
    // Inside double quotes a doubled double quote stands for one, just as a doubled backtick does
    // inside backticks.
    QTest::newRow("ANSI quotes") << table({ "  \"we\"\"ird\" int(11) DEFAULT NULL" }) << "we\"ird"
                                 << true;
}

void TestCreateTableParser::defaultNull()
{
    QFETCH(QString, ddl);
    QFETCH(QString, column);
    QFETCH(bool, expected);
    QCOMPARE(declaresDefaultNull(ddl, column), expected);
}

// Expected layout: select, from, each join and where begin a line indented two blanks and end it,
// the text after select, join and where is indented four blanks and after from three, and the
// whole ends with CR LF and four blanks.
void TestCreateTableParser::viewLayout_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // The header up to and including AS is left untouched; only the query after it is laid out.
    const QString head = QStringLiteral(
        "CREATE ALGORITHM=UNDEFINED DEFINER=`root`@`localhost` SQL SECURITY DEFINER VIEW `v` AS ");
    QTest::newRow("select, from and where on lines of their own")
        << head + "select `t`.`a` AS `a` from `t` where `t`.`a` > 1"
        << head
            + "\r\n  select\r\n    `t`.`a` AS `a`\r\n  from\r\n   `t`\r\n  where\r\n    `t`.`a` > "
              "1\r\n    ";
    // Keywords inside a string literal or a backquoted name are left alone; with no where outside
    // them, no where line appears.
    QTest::newRow("keywords inside names and strings stay")
        << head + "select 'select x from y where z' AS `from select`,`t`.`a join b` AS `c` from `t`"
        << head
            + "\r\n  select\r\n    'select x from y where z' AS `from select`,`t`.`a join b` AS "
              "`c`\r\n  "
              "from\r\n   `t`\r\n    ";
    // A select inside parentheses is broken like the outer one, while the where of that inner
    // query stays on the line of its from.
    QTest::newRow("joins and a second where") << head
            + "select `a`.`x` AS `x` from (`a` left join `b` on(`a`.`x` = `b`.`x`)) join `c` where "
              "`a`.`x` in (select `d`.`x` from `d` where `d`.`x` > 0)"
                                              << head
            + "\r\n  select\r\n    `a`.`x` AS `x`\r\n  from\r\n   (`a`\r\n  left join\r\n    `b` "
              "on(`a`.`x` = `b`.`x`))\r\n  join\r\n    `c`\r\n  where\r\n    `a`.`x` in (\r\n  "
              "select\r\n    `d`.`x`\r\n  from\r\n   `d` where `d`.`x` > 0)\r\n    ";
    // A break right after "--" would make the rest of the line a comment.
    QTest::newRow("keyword after two minus signs stays on their line")
        << head + "select 1--select 2 AS `x`"
        << head + "\r\n  select\r\n    1--select 2 AS `x`\r\n    ";
    // "@" begins a variable's name: a keyword spelled after it is part of that name.
    QTest::newRow("keyword after an at sign stays in the name")
        << head + "select @select AS `x`" << head + "\r\n  select\r\n    @select AS `x`\r\n    ";
    // The only comma outside a string or a name comes well before the 70th character, so the
    // select list stays on one line although it is longer than 70.
    QTest::newRow("long list broken after a comma, never inside a string or a name") << head
            + "select 'a, b, c' AS `one, two`,`t`.`column_with_a_long_name` AS `another, long, "
              "name` from `t`"
                                                                                     << head
            + "\r\n  select\r\n    'a, b, c' AS `one, two`,`t`.`column_with_a_long_name` AS "
              "`another, "
              "long, name`\r\n  from\r\n   `t`\r\n    ";
    // The comma after `bbbbbbbbbb` is not beyond the 70th character while the one after `cc` is,
    // so the break falls after `cc` and the next item starts a line indented four blanks.
    QTest::newRow("long list broken after a comma beyond the 70th character") << head
            + "select `t`.`aaaaaaaaaa` AS `aaaaaaaaaa`,`t`.`bbbbbbbbbb` AS `bbbbbbbbbb`,`t`.`cc` "
              "AS `cc`,`t`.`dd` AS `dd` from `t`"
                                                                              << head
            + "\r\n  select\r\n    `t`.`aaaaaaaaaa` AS `aaaaaaaaaa`,`t`.`bbbbbbbbbb` AS "
              "`bbbbbbbbbb`,`t`.`cc` AS `cc`,\r\n    `t`.`dd` AS `dd`\r\n  from\r\n   `t`\r\n    ";
    // A literal holding a private-use character must come out unchanged, with the layout around it
    // applied as usual.
    const QString privateUse(QChar(0xE000));
    QTest::newRow("a private-use character inside a literal stays")
        << head + "select 'a" + privateUse + "b' AS `x` from `t` left join `u` on(1)"
        << head + "\r\n  select\r\n    'a" + privateUse
            + "b' AS `x`\r\n  from\r\n   `t`\r\n  left join\r\n    `u` on(1)\r\n    ";
}

void TestCreateTableParser::viewLayout()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(layoutViewDefinition(text), expected);
}

void TestCreateTableParser::eventWrapping_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // Sixty characters with no blank, so whatever follows crosses column 70 on the same line.
    const QString sixty = QString(60, u'x');
    QTest::newRow("empty stays empty") << QString() << QString();
    // The wrapper adds a closing CR LF even when nothing is broken.
    QTest::newRow("short text gets a closing line break") << "DO SELECT 1"
                                                          << "DO SELECT 1\r\n";
    // The blank at column 61 is not beyond 70, the one after abcdefghij is; the break goes after
    // that blank, which stays at the end of the broken line.
    QTest::newRow("broken after the first blank beyond column 70")
        << sixty + " abcdefghij klm nop" << sixty + " abcdefghij \r\nklm nop\r\n";
    // Strings, names and comments are kept whole: the break waits for the first blank after them.
    QTest::newRow("a long string is never broken")
        << sixty + " 'abcdefghij klm nop' q r" << sixty + " 'abcdefghij klm nop' \r\nq r\r\n";
    QTest::newRow("a long name is never broken")
        << sixty + " `abcdefghij klm nop` q r" << sixty + " `abcdefghij klm nop` \r\nq r\r\n";
    QTest::newRow("a line comment is never broken")
        << sixty + " -- abcdefghij klm nop\r\nq" << sixty + " -- abcdefghij klm nop\r\nq\r\n";
    QTest::newRow("a block comment is never broken")
        << sixty + " /* abcdefghij klm */ nop" << sixty + " /* abcdefghij klm */ \r\nnop\r\n";
    // In the C++ source \\' is a backslash and a quote, which the wrapper reads as an escaped
    // quote, so the string runs on to the next quote.
    QTest::newRow("an escaped quote does not end the string")
        << sixty + " 'abc\\' defghij klm' nop" << sixty + " 'abc\\' defghij klm' \r\nnop\r\n";
    // A bare LF is kept as it is and restarts the column count, so the second run of sixty x's
    // breaks just like the first would.
    QTest::newRow("LF line breaks restart the count") << sixty + "\n" + sixty
            + " abcdefghij klm" << sixty + "\n" + sixty + " abcdefghij \r\nklm\r\n";
    // An existing CR LF is kept and restarts the count as well.
    QTest::newRow("existing CR LF kept and restarting the count") << sixty + "\r\n" + sixty
            + " abcdefghij klm" << sixty + "\r\n" + sixty + " abcdefghij \r\nklm\r\n";
    // A hyphen past column 70 is also a break point, and the break goes after it.
    QTest::newRow("hyphen") << sixty + " 1234567890a-b" << sixty + " 1234567890a-\r\nb\r\n";
    // The second hyphen lies past column 70 but is not used as a break point, so the break waits
    // for the blank after b.
    QTest::newRow("no break that would make a comment")
        << sixty + " 12345678--b c" << sixty + " 12345678--b \r\nc\r\n";
    // Split in two, "--" before a delimiter would no longer read as it did.
    QTest::newRow("no break between two hyphens")
        << sixty + " 1234567890--;" << sixty + " 1234567890--;\r\n";
    // Whoever runs the text reads a line starting with DELIMITER as a directive.
    QTest::newRow("a DELIMITER line is never broken")
        << sixty + "\r\ndelimiter " + sixty + " $$" << sixty + "\r\ndelimiter " + sixty + " $$\r\n";
    // Breaking at the blank before delimiter would begin a line with that word, so the break moves
    // to the blank after it.
    QTest::newRow("no break makes a line start with DELIMITER")
        << sixty + " 1234567890 delimiter x" << sixty + " 1234567890 delimiter \r\nx\r\n";
    // The quote in the directive line is no quote to whoever runs the text: the literal is the
    // one after select, and stays whole.
    QTest::newRow("a literal after a DELIMITER line holding a quote is never broken")
        << "delimiter $'\nselect '" + sixty + " abcdefghij klm'$"
        << "delimiter $'\nselect '" + sixty + " abcdefghij klm'$\r\n";
    // In 1e-5 the hyphen lies past column 70 but belongs to the number, and neither it nor the
    // plus is taken; the break waits for the blank.
    QTest::newRow("no break inside an exponent")
        << sixty + " 123456789e-5+x y" << sixty + " 123456789e-5+x \r\ny\r\n";
}

void TestCreateTableParser::eventWrapping()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(wrapDefinitionText(text), expected);
}

// The three flags are the ones EscapaStringSQL takes after the text: escape the LIKE wildcards,
// wrap the result in single quotes, and write for the NO_BACKSLASH_ESCAPES mode.
void TestCreateTableParser::literalEscaping_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("wildcards");
    QTest::addColumn<bool>("quotes");
    QTest::addColumn<bool>("noBackslashEscapes");
    QTest::addColumn<QString>("expected");

    // By default a quote gets a backslash before it, and quotes=true wraps the result in single
    // quotes.
    QTest::newRow("quote") << "O'Brien" << false << true << false << "'O\\'Brien'";
    QTest::newRow("backslash") << "a\\b" << false << false << false << "a\\\\b";
    QTest::newRow("wildcards") << "50%_x" << true << false << false << "50\\%\\_x";
    QTest::newRow("wildcards kept") << "50%_x" << false << false << false << "50%_x";
    // CR, LF and NUL become \r, \n and \0, written with a backslash; a double quote, tab and
    // backspace are left as they are.
    QTest::newRow("line breaks and NUL")
        << QString("a\r\nb") + QChar(0) << false << false << false << "a\\r\\nb\\0";
    QTest::newRow("others untouched") << "\"\t\b" << false << false << false << "\"\t\b";
    QTest::newRow("empty without quotes") << "" << false << false << false << "";
    // With quotes, empty text gives two quotes rather than the empty string.
    QTest::newRow("empty with quotes") << "" << false << true << false << "''";
    // For NO_BACKSLASH_ESCAPES the quote is doubled, a backslash is left alone, and CR, LF and the
    // wildcards pass through unescaped even with the wildcard flag set.
    QTest::newRow("no backslash escapes: quote doubled")
        << "O'Brien\\" << false << true << true << "'O''Brien\\'";
    QTest::newRow("no backslash escapes: line breaks as they are")
        << "a\r\nb%" << true << false << true << "a\r\nb%";
}

void TestCreateTableParser::literalEscaping()
{
    QFETCH(QString, text);
    QFETCH(bool, wildcards);
    QFETCH(bool, quotes);
    QFETCH(bool, noBackslashEscapes);
    QFETCH(QString, expected);
    QCOMPARE(EscapaStringSQL(text, wildcards, quotes, noBackslashEscapes), expected);
}

// The helpers need no widgets, so the test runs under a core application.
QTEST_GUILESS_MAIN(TestCreateTableParser)
#include "tst_createtable_parser.moc"
