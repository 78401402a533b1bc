/*
 * Builds the catalogue tests' databases, objects and viewer account on the server through an admin
 * connection, and removes them again. The name accessors are shared by the tests and by create()
 * and drop(), so both sides refer to the same objects. create() calls drop() first, then creates
 * the three databases, then runs the object statements in a fixed order, and finally creates the
 * viewer account for two hosts. drop() collects every statement before running any, and ignores
 * each failure so that one missing object does not stop the rest.
 */
#include "CatalogueFixture.h"

#include "platform/db/Connection.h"
#include "platform/db/SqlText.h"
#include "support/HeldSession.h"

namespace CatalogueFixture {

QString database()
{
    return QStringLiteral("vexa_catalogue_fixture");
}
QString emptyDatabase()
{
    return QStringLiteral("vexa_catalogue_empty");
}
QString oddDatabase()
{
    return QStringLiteral("vexa_cat'`;odd");
}
QString oddTable()
{
    return QStringLiteral("only_table");
}
QString viewerUser()
{
    return QStringLiteral("vexa_catalogue_viewer");
}
QString viewerPassword()
{
    return QStringLiteral("viewer-Pass-42");
}

QStringList tables()
{
    return { QStringLiteral("t_innodb"), QStringLiteral("t_myisam"), QStringLiteral("t_aria"),
        QStringLiteral("quo\"te") };
}
QString view()
{
    return QStringLiteral("v_innodb");
}
QString function()
{
    return QStringLiteral("f_double");
}
QString procedure()
{
    return QStringLiteral("p_touch");
}
QStringList triggers()
{
    return { QStringLiteral("trg_before_insert"), QStringLiteral("trg_after_update") };
}
QString event()
{
    return QStringLiteral("ev_cleanup");
}
// The sentence is 55 characters long, so nine copies give 495 characters, and left(450) cuts that
// to exactly 450, ending part-way through a copy.
QString longComment()
{
    return QStringLiteral("A very long comment that no grid column should follow. ")
        .repeated(9)
        .left(450);
}

namespace {

QStringList databases()
{
    return { database(), emptyDatabase(), oddDatabase() };
}

QStringList accounts()
{
    const QString user = quoteLiteral(viewerUser());
    return { user + QStringLiteral("@'127.0.0.1'"), user + QStringLiteral("@'localhost'") };
}

} // namespace

void create(Connection &admin)
{
    // Without this, anything left over from an earlier run would make the CREATE statements below
    // fail on names that already exist.
    drop(admin);
    const QString db = quoteIdentifier(database());
    // Quoted once as a literal and used twice: as the comment of t_aria and as the comment of
    // p_touch.
    const QString comment = quoteLiteral(longComment());
    // The databases must exist first, because every statement below addresses its objects through
    // a database-qualified name.
    for (const QString &name : databases())
        heldSession(admin).executeDirect(
            QStringLiteral("CREATE DATABASE %1").arg(quoteIdentifier(name)));
    // Order matters. t_innodb comes before the insert, view, procedure, triggers and event that
    // refer to it. The three rows are inserted before any trigger exists.
    const QStringList statements = {
        QStringLiteral("CREATE TABLE %1.%2 (id INT AUTO_INCREMENT PRIMARY KEY, nome "
                       "VARCHAR(40)) ENGINE=InnoDB COMMENT='rows of the shop'")
            .arg(quoteIdentifier(oddDatabase()), quoteIdentifier(oddTable())),
        QStringLiteral("CREATE TABLE %1.t_innodb (id INT AUTO_INCREMENT PRIMARY KEY, nome "
                       "VARCHAR(40), alterado INT DEFAULT 0) ENGINE=InnoDB COMMENT='customers'")
            .arg(db),
        QStringLiteral("INSERT INTO %1.t_innodb (nome) VALUES ('ana'), ('bruno'), ('carla')")
            .arg(db),
        QStringLiteral("CREATE TABLE %1.t_myisam (id INT PRIMARY KEY, valor DECIMAL(10,2)) "
                       "ENGINE=MyISAM COMMENT='prices'")
            .arg(db),
        QStringLiteral("CREATE TABLE %1.t_aria (id INT PRIMARY KEY, texto TEXT) ENGINE=Aria "
                       "COMMENT=%2")
            .arg(db, comment),
        QStringLiteral("CREATE TABLE %1.%2 (id INT) ENGINE=InnoDB")
            .arg(db, quoteIdentifier(QStringLiteral("quo\"te"))),
        QStringLiteral("CREATE VIEW %1.v_innodb AS SELECT id, nome FROM %1.t_innodb").arg(db),
        QStringLiteral("CREATE FUNCTION %1.f_double(x INT) RETURNS INT DETERMINISTIC COMMENT "
                       "'twice the value' RETURN x * 2")
            .arg(db),
        QStringLiteral("CREATE PROCEDURE %1.p_touch() COMMENT %2 UPDATE %1.t_innodb SET "
                       "alterado = alterado + 1")
            .arg(db, comment),
        QStringLiteral("CREATE TRIGGER %1.trg_before_insert BEFORE INSERT ON %1.t_innodb FOR "
                       "EACH ROW SET NEW.nome = TRIM(NEW.nome)")
            .arg(db),
        QStringLiteral("CREATE TRIGGER %1.trg_after_update AFTER UPDATE ON %1.t_innodb FOR "
                       "EACH ROW SET @vexa_updates = COALESCE(@vexa_updates, 0) + 1")
            .arg(db),
        QStringLiteral("CREATE EVENT %1.ev_cleanup ON SCHEDULE EVERY 1 DAY DISABLE COMMENT "
                       "'nightly cleanup' DO DELETE FROM %1.t_innodb WHERE id < 0")
            .arg(db),
    };
    // Each statement takes a temporary held session that lasts only for that statement. A throw
    // ends create() and leaves the remaining statements unrun.
    for (const QString &statement : statements)
        heldSession(admin).executeDirect(statement);
    for (const QString &account : accounts()) {
        // The password is quoted as a literal, in the same way as the account's host parts.
        heldSession(admin).executeDirect(QStringLiteral("CREATE USER %1 IDENTIFIED BY %2")
                                             .arg(account, quoteLiteral(viewerPassword())));
    }
}

void drop(Connection &admin)
{
    QStringList statements;
    for (const QString &name : databases())
        statements << QStringLiteral("DROP DATABASE IF EXISTS %1").arg(quoteIdentifier(name));
    for (const QString &account : accounts())
        statements << QStringLiteral("DROP USER IF EXISTS %1").arg(account);
    // Statements run one by one, and a failure is swallowed, so every database and account still
    // gets its own DROP attempt.
    for (const QString &statement : std::as_const(statements)) {
        try {
            heldSession(admin).executeDirect(statement);
        } catch (...) {
            // Left for the next run's create(), which drops first.
        }
    }
}

} // namespace CatalogueFixture
