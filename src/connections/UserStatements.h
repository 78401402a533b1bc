#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

class Connection;

// The account statements of the users and privileges editor, apart from any window: what a
// new account or the changes to an existing one turn into, all on the global level (ON *.*).

// One privilege as the editor lists it: its name as GRANT and REVOKE write it, the state the
// account had when the editor opened and the state ticked now.
struct PrivilegeTick
{
    QString privilege;
    bool before = true;
    bool now = true;
};

// The privileges the editor lists, in its order, with the "mysql.user" column each one reads
// (26 on every server; EVENT and TRIGGER, then CREATE TABLESPACE where the server has them).
struct PrivilegeColumn
{
    const char16_t *privilege;
    const char16_t *column;
};
QList<PrivilegeColumn> privilegeColumns(bool hasEvent, bool hasTablespace);

// The four resource limits in the order the editor shows them.
inline constexpr int limitCount = 4;

// Everything the editor holds when it saves.
struct AccountForm
{
    bool isNew = true; // else an existing account is edited
    QString user;
    QString host;
    QString password;
    QString confirmation;
    QList<PrivilegeTick> privileges;
    std::array<QString, limitCount> limits; // as the limit edits show them
    QString sslType; // "", "ANY", "X509" or "SPECIFIED"
    QString issuer;
    QString subject;
    QString cipher;

    // Edit only: the values the editor opened with.
    QString originalUser;
    QString originalHost;
    QString originalPassword;
    std::array<QString, limitCount> originalLimits;
    QString originalSsl;
};

// One statement of a save: as sent (no closing ";"), and as the user may be shown it, with
// a password left out.
struct AccountStatement
{
    QString sql;
    QString shown;
};

// What saving makes of the form.
struct AccountScript
{
    enum class Outcome { Script, PasswordsDiffer, NothingToSave };
    Outcome outcome = Outcome::NothingToSave;
    QString script; // each statement followed by CR LF
    // The same statements one by one. The server commits each account statement on its own,
    // whatever transaction is open: a save that fails half way keeps those before the failure.
    QList<AccountStatement> statements;
};

// The account written as the statements name it: 'user'@'host', both literals for
// `connection`.
QString accountName(const Connection &connection, const QString &user, const QString &host);

// The script that saves the form: for a new account CREATE USER (with its password unless
// that is blank), the ticked privileges and the limits and SSL requirement set; for an
// existing one RENAME USER, SET PASSWORD, GRANT and REVOKE of what changed, a limit clause for
// every limit changed (back to 0 included) and the SSL requirement when its type changed.
// Names, host, password and the SSL texts are literals for `connection`.
AccountScript accountScript(const Connection &connection, const AccountForm &form);

// The script that drops the accounts (user, host), one DROP USER line each, in this order.
QString dropUsersScript(
    const Connection &connection, const QList<std::pair<QString, QString>> &accounts);
