/*
 * Turns the users and privileges editor's form into account statements on the global level.
 * accountScript compares each tick and field with the values the editor opened with, or takes them
 * as set for a new account. It builds one script in which every statement ends with ";" and CR LF,
 * along with a list of the same statements without the ";", each with a shown text that hides any
 * password. privilegeColumns hands out a leading slice of one fixed table. accountName quotes user
 * and host through the connection's quoteLiteral for every statement built here.
 */
#include "UserStatements.h"

#include "platform/db/Connection.h"
#include "platform/db/SqlText.h"

namespace {

// Written after every statement in the script. The CREATE USER text also uses it inside the
// statement, before IDENTIFIED BY.
const QString lineEnd = QStringLiteral("\r\n");
// Compared with each tick's privilege name, so it must match the GRANT OPTION entry of the table
// below exactly.
const QString grantOption = QStringLiteral("GRANT OPTION");

// privilegeColumns takes a prefix of this table: 26 entries up to CREATE USER, 28 up to TRIGGER,
// or all 29. EVENT, TRIGGER and CREATE TABLESPACE must therefore stay last and in this order.
constexpr PrivilegeColumn everyPrivilege[] = {
    { u"SELECT", u"Select_priv" },
    { u"INSERT", u"Insert_priv" },
    { u"UPDATE", u"Update_priv" },
    { u"DELETE", u"Delete_priv" },
    { u"CREATE", u"Create_priv" },
    { u"DROP", u"Drop_priv" },
    { u"RELOAD", u"Reload_priv" },
    { u"SHUTDOWN", u"Shutdown_priv" },
    { u"PROCESS", u"Process_priv" },
    { u"FILE", u"File_priv" },
    { u"GRANT OPTION", u"Grant_priv" },
    { u"REFERENCES", u"References_priv" },
    { u"INDEX", u"Index_priv" },
    { u"ALTER", u"Alter_priv" },
    { u"SHOW DATABASES", u"Show_db_priv" },
    { u"SUPER", u"Super_priv" },
    { u"CREATE TEMPORARY TABLES", u"Create_tmp_table_priv" },
    { u"LOCK TABLES", u"Lock_tables_priv" },
    { u"EXECUTE", u"Execute_priv" },
    { u"REPLICATION SLAVE", u"Repl_slave_priv" },
    { u"REPLICATION CLIENT", u"Repl_client_priv" },
    { u"CREATE VIEW", u"Create_view_priv" },
    { u"SHOW VIEW", u"Show_view_priv" },
    { u"CREATE ROUTINE", u"Create_routine_priv" },
    { u"ALTER ROUTINE", u"Alter_routine_priv" },
    { u"CREATE USER", u"Create_user_priv" },
    { u"EVENT", u"Event_priv" },
    { u"TRIGGER", u"Trigger_priv" },
    { u"CREATE TABLESPACE", u"Create_tablespace_priv" },
};

// Indexed like form.limits. Each clause has spaces on both sides so the clauses can follow " WITH"
// and each other directly, as in " WITH MAX_QUERIES_PER_HOUR 5 MAX_USER_CONNECTIONS 0".
constexpr const char16_t *limitClauses[limitCount] = {
    u" MAX_QUERIES_PER_HOUR ",
    u" MAX_UPDATES_PER_HOUR ",
    u" MAX_CONNECTIONS_PER_HOUR ",
    u" MAX_USER_CONNECTIONS ",
};

// A limit edit's text as the number it sends: whole and not negative, 0 otherwise.
int limitValue(const QString &text)
{
    bool isNumber = false;
    // Surrounding blanks are trimmed before parsing, so " 7 " gives 7, while "-3" and "12abc" both
    // give 0.
    const int value = text.trimmed().toInt(&isNumber);
    return isNumber && value > 0 ? value : 0;
}

} // namespace

QList<PrivilegeColumn> privilegeColumns(bool hasEvent, bool hasTablespace)
{
    // Without EVENT the tablespace flag is not looked at, so (false, true) still gives 26 columns.
    // (true, false) gives 28.
    qsizetype count = 26;
    if (hasEvent)
        count = hasTablespace ? 29 : 28;
    return QList<PrivilegeColumn>(std::begin(everyPrivilege), std::begin(everyPrivilege) + count);
}

QString accountName(const Connection &connection, const QString &user, const QString &host)
{
    return quoteLiteral(connection, user) + u'@' + quoteLiteral(connection, host);
}

AccountScript accountScript(const Connection &connection, const AccountForm &form)
{
    // The privilege lists, in the editor's order; the grant option has statements of its own.
    QStringList grants;
    QStringList revokes;
    bool grantGrantOption = false;
    bool revokeGrantOption = false;
    for (const PrivilegeTick &tick : form.privileges) {
        // A new account grants every ticked privilege. An existing one grants only what was
        // unticked when the editor opened and is ticked now.
        const bool granted = form.isNew ? tick.now : tick.now && !tick.before;
        const bool revoked = !form.isNew && !tick.now && tick.before;
        // The grant option is never put into the GRANT or REVOKE lists. It gets its own statement
        // further down.
        if (tick.privilege == grantOption) {
            grantGrantOption = grantGrantOption || granted;
            revokeGrantOption = revokeGrantOption || revoked;
        } else if (granted) {
            grants << tick.privilege;
        } else if (revoked) {
            revokes << tick.privilege;
        }
    }

    const QString account = accountName(connection, form.user, form.host);
    QString script;
    QList<AccountStatement> statements;
    // chopped(1) drops the closing ";" from the text sent. Callers pass a shown text only when it
    // has to differ, and that text is already written without the ";".
    auto add = [&script, &statements](const QString &statement, const QString &shown = {}) {
        script += statement + lineEnd;
        const QString sql = statement.chopped(1);
        statements.append({ sql, shown.isEmpty() ? sql : shown });
    };
    const QString hiddenPassword = QStringLiteral("'…'");
    if (form.isNew) {
        QString create = QStringLiteral("CREATE USER ") + account;
        QString shown = create;
        // A password made only of blanks is not sent and is not checked against the confirmation.
        if (!form.password.trimmed().isEmpty()) {
            // Returning here, before anything is added, means a mismatch never yields part of a
            // script.
            if (form.password != form.confirmation)
                return { AccountScript::Outcome::PasswordsDiffer, QString(), {} };
            // The password goes to the server quoted. Only the shown text carries the "'…'"
            // placeholder.
            create += lineEnd + QStringLiteral("  IDENTIFIED BY ")
                + quoteLiteral(connection, form.password);
            shown += QStringLiteral(" IDENTIFIED BY ") + hiddenPassword;
        }
        add(create + u';', shown);
    } else {
        // Renaming comes first because every later statement names the account by its new user and
        // host.
        if (form.user != form.originalUser || form.host != form.originalHost)
            add(QStringLiteral("RENAME USER ")
                + accountName(connection, form.originalUser, form.originalHost)
                + QStringLiteral(" TO ") + account + u';');
        // Any change is sent, including a password emptied: SET PASSWORD then gets an empty
        // literal.
        if (form.password != form.originalPassword) {
            if (form.password != form.confirmation)
                return { AccountScript::Outcome::PasswordsDiffer, QString(), {} };
            add(QStringLiteral("SET PASSWORD FOR ") + account + QStringLiteral(" = PASSWORD(")
                    + quoteLiteral(connection, form.password) + QStringLiteral(");"),
                QStringLiteral("SET PASSWORD FOR ") + account + QStringLiteral(" = PASSWORD(")
                    + hiddenPassword + u')');
        }
    }
    if (grantGrantOption)
        add(QStringLiteral("GRANT GRANT OPTION ON *.* TO ") + account + u';');
    if (revokeGrantOption)
        add(QStringLiteral("REVOKE GRANT OPTION ON *.* FROM ") + account + u';');
    if (!grants.isEmpty())
        add(QStringLiteral("GRANT ") + grants.join(QStringLiteral(", "))
            + QStringLiteral(" ON *.* TO ") + account + u';');
    if (!revokes.isEmpty())
        add(QStringLiteral("REVOKE ") + revokes.join(QStringLiteral(", "))
            + QStringLiteral(" ON *.* FROM ") + account + u';');

    // A new account sends the limits set above 0; an edited one every limit changed, 0
    // included, so that a limit taken back to 0 is taken back on the server too.
    QString limits;
    for (int i = 0; i < limitCount; ++i) {
        const int value = limitValue(form.limits[i]);
        // An edited account compares the raw texts. For example, "3" changed to "abc" sends 0, and
        // "5" changed to " 5" sends 5 again.
        const bool send = form.isNew ? value > 0 : form.limits[i] != form.originalLimits[i];
        if (send)
            limits += QString::fromUtf16(limitClauses[i]) + QString::number(value);
    }
    if (!limits.isEmpty())
        add(QStringLiteral("GRANT USAGE ON *.* TO ") + account + QStringLiteral(" WITH") + limits
            + u';');

    // For an edit, going back to "" also counts as a change and sends REQUIRE NONE.
    const bool sslChanged = form.isNew ? !form.sslType.isEmpty() : form.sslType != form.originalSsl;
    if (sslChanged) {
        QString requirement;
        if (form.sslType.isEmpty())
            requirement = QStringLiteral("NONE");
        else if (form.sslType == u"ANY")
            requirement = QStringLiteral("SSL");
        else if (form.sslType == u"X509")
            requirement = form.sslType;
        else
            requirement = QStringLiteral("CIPHER ") + quoteLiteral(connection, form.cipher)
                + QStringLiteral(" AND ISSUER ") + quoteLiteral(connection, form.issuer)
                + QStringLiteral(" AND SUBJECT ") + quoteLiteral(connection, form.subject);
        add(QStringLiteral("GRANT USAGE ON *.* TO ") + account + QStringLiteral(" REQUIRE ")
            + requirement + u';');
    }

    // An edit that changed nothing adds no statement and is reported as NothingToSave, not as an
    // empty script.
    if (script.isEmpty())
        return { AccountScript::Outcome::NothingToSave, QString(), {} };
    return { AccountScript::Outcome::Script, script, statements };
}

// An empty list gives an empty script. Every line names its account through accountName.
QString dropUsersScript(
    const Connection &connection, const QList<std::pair<QString, QString>> &accounts)
{
    QString script;
    for (const auto &[user, host] : accounts)
        script
            += QStringLiteral("DROP USER ") + accountName(connection, user, host) + u';' + lineEnd;
    return script;
}
