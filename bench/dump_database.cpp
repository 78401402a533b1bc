// Writes one database as the dump wizard does, without a window, for benchmarks and runs
// from outside:
//
//   dump-database --host H --port P --user U --database D --out FILE [--no-tables]
//       [--no-views] [--no-procedures] [--no-functions] [--no-triggers] [--no-events]
//       [--no-rows] [--create-database] [--insert plain|delete|ignore|replace]
//
// The password comes from the environment variable VEXA_DUMP_PASSWORD or, when that is not
// set, from the first line of standard input: never from the command line, where any user
// of the machine can read it. The file is written beside its target and takes its place only
// when the whole dump succeeded. Exit status 0 on success, 1 on a failure (said on stderr).

#include "platform/db/Connection.h"
#include "platform/db/ServerWait.h"
#include "platform/db/SqlError.h"
#include "scripts/DumpWriter.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSaveFile>
#include <QTextStream>

#include <cstdio>

// Reads the options into connection details and DumpChoices, takes the password, and sets up a
// mysql-5 Connection with a utf8mb4 client character set and a QSaveFile on the target. The dump
// runs inside the callback given to waitForServer, on the session that callback receives. There it
// connects, reads the database's default character set and collation, and gives DumpWriter a
// header with these, the server version, the host and the current time before writing. Each
// failure returns 1 before the commit, so the file is committed only after the whole dump has been
// written.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    QString host = QStringLiteral("127.0.0.1");
    int port = 0;
    QString user;
    QString database;
    QString out;
    DumpChoices choices;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &option = arguments.at(i);
        // Moves i past the option's value so the loop does not read that value as an option. An
        // option at the very end with no value ends the process at once with status 1.
        const auto value = [&]() -> QString {
            if (i + 1 >= arguments.size()) {
                std::fprintf(stderr, "dump-database: %s needs a value\n", qPrintable(option));
                std::exit(1);
            }
            return arguments.at(++i);
        };
        if (option == u"--host")
            host = value();
        else if (option == u"--port")
            port = value().toInt();
        else if (option == u"--user")
            user = value();
        else if (option == u"--database")
            database = value();
        else if (option == u"--out")
            out = value();
        else if (option == u"--no-tables")
            choices.tables = false;
        else if (option == u"--no-views")
            choices.views = false;
        else if (option == u"--no-procedures")
            choices.procedures = false;
        else if (option == u"--no-functions")
            choices.functions = false;
        else if (option == u"--no-triggers")
            choices.triggers = false;
        else if (option == u"--no-events")
            choices.events = false;
        else if (option == u"--no-rows")
            choices.rows = false;
        else if (option == u"--create-database")
            choices.createDatabase = true;
        else if (option == u"--insert") {
            const QString kind = value();
            const QStringList kinds { QStringLiteral("plain"), QStringLiteral("delete"),
                QStringLiteral("ignore"), QStringLiteral("replace") };
            if (!kinds.contains(kind)) {
                std::fprintf(stderr, "dump-database: unknown insert kind %s\n", qPrintable(kind));
                return 1;
            }
            // The option's index in kinds is cast straight to DumpChoices::Insert, so this list
            // must stay in the order of that enum's values: plain 0, delete 1, ignore 2, replace
            // 3.
            choices.insert = DumpChoices::Insert(kinds.indexOf(kind));
        } else {
            std::fprintf(stderr, "dump-database: unknown option %s\n", qPrintable(option));
            return 1;
        }
    }
    if (user.isEmpty() || database.isEmpty() || out.isEmpty()) {
        std::fprintf(stderr, "dump-database: --user, --database and --out are needed\n");
        return 1;
    }
    QString password = qEnvironmentVariable("VEXA_DUMP_PASSWORD");
    // The check is whether the variable is set, not whether it is empty: a variable set to an
    // empty value gives an empty password, and standard input is not read.
    if (!qEnvironmentVariableIsSet("VEXA_DUMP_PASSWORD"))
        password = QTextStream(stdin).readLine();

    Connection session;
    session.setProtocol(QStringLiteral("mysql-5"));
    session.setHostName(host);
    session.setPort(port);
    session.setUser(user);
    session.setPassword(password);
    session.setDatabase(database);
    session.setClientCharset(QStringLiteral("utf8mb4"));
    // The file is opened before any connection, so a path that cannot be written fails without
    // contacting the server.
    QSaveFile file(out);
    if (!file.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "dump-database: %s\n", qPrintable(file.errorString()));
        return 1;
    }
    try {
        waitForServer(session, [&](Session &held) {
            held.connect();
            const ResultSet defaults = held.query(
                QStringLiteral("SELECT DEFAULT_CHARACTER_SET_NAME, DEFAULT_COLLATION_NAME FROM "
                               "information_schema.SCHEMATA WHERE SCHEMA_NAME = ")
                + quoteLiteral(session, database));
            // A database missing from SCHEMATA gives no rows. The header then gets two empty
            // names, so names always has the two values read below.
            const Row none { QString(), QString() };
            const Row &names = defaults.rows.isEmpty() ? none : defaults.rows.first();
            DumpWriter writer(held, database, file);
            writer.setChoices(choices);
            writer.setHeader({ QStringLiteral("dump-database"), held.serverVersion(), host,
                QDateTime::currentDateTime().toString(Qt::ISODate), names.at(0).toString(),
                names.at(1).toString() });
            writer.write();
            // Objects the writer left out are only reported; the run still commits the file and
            // exits with status 0.
            for (const QString &object : writer.skippedObjects())
                std::fprintf(stderr, "dump-database: left out %s\n", qPrintable(object));
        });
    } catch (const SqlError &error) {
        std::fprintf(stderr, "dump-database: %s\n", qPrintable(error.message()));
        return 1;
    } catch (const DumpOutputError &error) {
        std::fprintf(stderr, "dump-database: %s\n", qPrintable(error.message()));
        return 1;
    } catch (const DumpRowTooLargeError &error) {
        // The size is cast to long long to match %lld whatever type statementSize returns.
        std::fprintf(stderr, "dump-database: a row of %s needs a statement of %lld bytes\n",
            qPrintable(error.table()), static_cast<long long>(error.statementSize()));
        return 1;
    }
    // The commit can still fail after a complete dump, and that is reported with status 1.
    if (!file.commit()) {
        std::fprintf(stderr, "dump-database: %s\n", qPrintable(file.errorString()));
        return 1;
    }
    return 0;
}
