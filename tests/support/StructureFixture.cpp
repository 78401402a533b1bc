/*
 * Builds and tears down the databases that the structure and definition reader tests read from.
 * Every object name is a fixed string that holds quotes, backticks, brackets, blanks or pattern
 * characters, and each one reaches SQL only through quoteIdentifier. create() drops any leftovers,
 * creates the three databases, switches to the fixture database and runs objectStatements() in
 * list order. Each statement goes out through its own heldSession(admin).executeDirect call, and a
 * failure in create() or resetScratch() is left to reach the caller, while drop() swallows it.
 */
#include "StructureFixture.h"

#include "platform/db/Connection.h"
#include "platform/db/SqlText.h"
#include "support/HeldSession.h"

namespace StructureFixture {

QString database()
{
    return QStringLiteral("vexa_structure_fixture");
}
QString scratchDatabase()
{
    return QStringLiteral("vexa_structure_scratch");
}
QString otherDatabase()
{
    return QStringLiteral("vexa_structure_other");
}

QString parentTable()
{
    // The backtick and the apostrophe make this name break any SQL built from it without quoting.
    return QStringLiteral("pa`rent's");
}
QString keysTable()
{
    return QStringLiteral("keys [kinds]+");
}
QString foreignKeysTable()
{
    return QStringLiteral("fk (rules)");
}
QStringList tables()
{
    return { parentTable(), keysTable(), foreignKeysTable() };
}
QString view()
{
    return QStringLiteral("v select");
}
QString function()
{
    return QStringLiteral("f tax(%)");
}
QString procedure()
{
    return QStringLiteral("p'roc");
}
QString trigger()
{
    return QStringLiteral("trg keys");
}
QString event()
{
    return QStringLiteral("ev long");
}

namespace {

// foreignKeysTableSql pairs each rule with each rule, once as ON DELETE and once as ON UPDATE,
// which gives 4 × 4 = 16 foreign keys.
const QStringList rules = { QStringLiteral("RESTRICT"), QStringLiteral("CASCADE"),
    QStringLiteral("SET NULL"), QStringLiteral("NO ACTION") };

QString foreignKeysTableSql()
{
    const QString parent = quoteIdentifier(parentTable());
    QStringList columns;
    QStringList constraints;
    // n numbers one nullable INT column per rule pair, c0 to c15. The second pass, for example,
    // gives c1 with ON DELETE RESTRICT ON UPDATE CASCADE.
    int n = 0;
    for (const QString &onDelete : rules) {
        for (const QString &onUpdate : rules) {
            const QString column = QStringLiteral("c%1").arg(n++);
            columns << column + QStringLiteral(" INT NULL");
            // The multi-argument arg() fills %1 to %4 in one pass, so %1 and %2 can each appear
            // twice and the inserted text is never scanned again for placeholders.
            constraints << QStringLiteral("CONSTRAINT `fk %1/%2` FOREIGN KEY (%3) REFERENCES %4 "
                                          "(id) ON DELETE %1 ON UPDATE %2")
                               .arg(onDelete, onUpdate, column, parent);
        }
    }
    // x and `y b` match the parent's unique key (a, `b c`) for the composite key, and z points at
    // the ref table in otherDatabase().
    columns << QStringLiteral("x INT NULL") << QStringLiteral("`y b` VARCHAR(10) NULL")
            << QStringLiteral("z INT NULL");
    // The doubled backtick escapes a single backtick inside the quoted name. This key sets only ON
    // UPDATE, so ON DELETE is whatever the server takes when none is given.
    constraints << QStringLiteral("CONSTRAINT `fk``1 \"comp\"` FOREIGN KEY (x, `y b`) REFERENCES "
                                  "%1 (a, `b c`) ON UPDATE CASCADE")
                       .arg(parent)
                << QStringLiteral("CONSTRAINT fk_other FOREIGN KEY (z) REFERENCES %1.ref (id)")
                       .arg(quoteIdentifier(otherDatabase()));
    // All columns come before all constraints. InnoDB is the engine that enforces foreign keys.
    return QStringLiteral("CREATE TABLE %1 (%2, %3) ENGINE=InnoDB")
        .arg(quoteIdentifier(foreignKeysTable()), columns.join(QStringLiteral(", ")),
            constraints.join(QStringLiteral(", ")));
}

QStringList objectStatements()
{
    const QString parent = quoteIdentifier(parentTable());
    const QString keys = quoteIdentifier(keysTable());
    // The order is needed because each object follows the ones it refers to: ref and the parent
    // table before the foreign keys, the tables before the view, the keys table before its trigger
    // and the parent before the event that writes to it. In the event body, 3--2 has no blank
    // after its dashes, so it stays arithmetic and is not read as a comment.
    return {
        QStringLiteral("CREATE TABLE %1.ref (id INT PRIMARY KEY) ENGINE=InnoDB")
            .arg(quoteIdentifier(otherDatabase())),
        QStringLiteral("CREATE TABLE %1 (id INT PRIMARY KEY, a INT NOT NULL, `b c` VARCHAR(10) "
                       "NOT NULL, UNIQUE KEY `uk ab` (a, `b c`)) ENGINE=InnoDB")
            .arg(parent),
        QStringLiteral(R"(CREATE TABLE %1 (
 id INT NOT NULL AUTO_INCREMENT,
 n INT NULL,
 `a(b` VARCHAR(20) DEFAULT NULL,
 `we"ird` CHAR(8) DEFAULT 'x''y',
 `back``tick` TEXT,
 `sp ace` INT DEFAULT NULL COMMENT 'has DEFAULT NULL',
 `quo'te` INT NOT NULL COMMENT 'is not DEFAULT NULL here',
 `[x]+*?` INT DEFAULT 7,
 `ação` ENUM('ção','naïve','日本') DEFAULT 'ção',
 s SET('á','b','ü') DEFAULT 'á,b',
 ts TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
 dt DATETIME(3) DEFAULT CURRENT_TIMESTAMP(3),
 expr INT DEFAULT (1 + 2),
 u VARCHAR(36) DEFAULT uuid(),
 txt TEXT,
 str VARCHAR(40) DEFAULT 'a DEFAULT NULL b',
 q VARCHAR(20) NOT NULL DEFAULT '',
 d DECIMAL(10,2) UNSIGNED ZEROFILL DEFAULT 0.00,
 bin VARBINARY(16) DEFAULT NULL,
 bits BIT(3) DEFAULT b'101',
 g INT AS (n * 2) VIRTUAL,
 gs VARCHAR(30) AS (concat(`a(b`, 'x')) STORED,
 pt POINT NOT NULL,
 PRIMARY KEY (id) COMMENT 'pk comment',
 UNIQUE KEY `k``bt` (`a(b`(5), `we"ird`) USING HASH,
 UNIQUE KEY uq_n (n) USING BTREE,
 KEY `my key` (`sp ace`, `[x]+*?`) COMMENT 'x) y, KEY `z` (`q`)',
 KEY k_ign (n, g) IGNORED,
 KEY `k(1` (`back``tick`(10)),
 KEY k_desc (ts DESC, id),
 KEY kb (`quo'te`) KEY_BLOCK_SIZE=8,
 FULLTEXT KEY ft (txt, str),
 SPATIAL KEY sp (pt)
) ENGINE=InnoDB COMMENT='tricky')")
            .arg(keys),
        foreignKeysTableSql(),
        QStringLiteral(
            "CREATE VIEW %1 AS SELECT 'select x from y where z join w' AS `from select`, "
            "p.id AS `join id`, p.`b c` AS `a, b, c`, 'a, long, string, with, many, commas, "
            "that, passes, the, seventieth, column' AS `long`, k.n AS `where` FROM %2 p LEFT "
            "JOIN %3 k ON k.n = p.id INNER JOIN %2 p2 ON p2.id = p.id RIGHT OUTER JOIN %2 p3 "
            "ON p3.id = p.id CROSS JOIN %2 p4 JOIN %2 p5 ON p5.id = p.id WHERE p.id IN "
            "(SELECT n FROM %3 WHERE n > 0) GROUP BY p.id, p.`b c`, k.n ORDER BY p.id")
            .arg(quoteIdentifier(view()), parent, keys),
        QStringLiteral("CREATE FUNCTION %1(x DECIMAL(10,2)) RETURNS DECIMAL(10,2) DETERMINISTIC "
                       "COMMENT 'it''s 10%' RETURN x * 1.1")
            .arg(quoteIdentifier(function())),
        QStringLiteral("CREATE PROCEDURE %1(IN a INT, OUT b VARCHAR(40)) COMMENT 'uses select'\n"
                       "BEGIN\n  -- a comment with 'quotes\n  SELECT 'it''s \\\\ here' INTO b;\n"
                       "  SET b = concat(b, '\\n', a);\nEND")
            .arg(quoteIdentifier(procedure())),
        QStringLiteral("CREATE TRIGGER %1 BEFORE INSERT ON %2 FOR EACH ROW SET NEW.`quo'te` = "
                       "coalesce(NEW.`quo'te`, 0)")
            .arg(quoteIdentifier(trigger()), keys),
        QStringLiteral(
            "CREATE EVENT %1 ON SCHEDULE EVERY 1 DAY STARTS '2030-01-01 00:00:00' ON COMPLETION "
            "PRESERVE DISABLE COMMENT 'nightly' DO BEGIN\n  -- keep the row - and its 'quote\n"
            "  INSERT IGNORE INTO %2 (id, a, `b c`) VALUES (1, 3--2, 'a long string - with "
            "hyphens and blanks that runs well past the seventieth column');\n  UPDATE %2 SET "
            "`a` = `a` + 1e-5 WHERE id = 1;\nEND")
            .arg(quoteIdentifier(event()), parent),
    };
}

} // namespace

// It drops first because CREATE DATABASE has no IF NOT EXISTS and would fail on what an aborted
// earlier run left behind.
void create(Connection &admin)
{
    drop(admin);
    for (const QString &name : { database(), scratchDatabase(), otherDatabase() })
        heldSession(admin).executeDirect(
            QStringLiteral("CREATE DATABASE %1").arg(quoteIdentifier(name)));
    // The statements from objectStatements() leave most names unqualified and expect them to land
    // in database(). Only ref names its database.
    heldSession(admin).executeDirect(QStringLiteral("USE %1").arg(quoteIdentifier(database())));
    for (const QString &statement : objectStatements())
        heldSession(admin).executeDirect(statement);
}

// IF EXISTS lets this run whether or not the scratch database is there. Errors reach the caller,
// unlike in drop().
void resetScratch(Connection &admin)
{
    const QString scratch = quoteIdentifier(scratchDatabase());
    heldSession(admin).executeDirect(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(scratch));
    heldSession(admin).executeDirect(QStringLiteral("CREATE DATABASE %1").arg(scratch));
}

void drop(Connection &admin)
{
    // Each database gets its own try, so one failed drop does not keep the others from being
    // dropped.
    for (const QString &name : { database(), scratchDatabase(), otherDatabase() }) {
        try {
            heldSession(admin).executeDirect(
                QStringLiteral("DROP DATABASE IF EXISTS %1").arg(quoteIdentifier(name)));
        } catch (...) {
            // Left for the next run's create(), which drops first.
        }
    }
}

} // namespace StructureFixture
