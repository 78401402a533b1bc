/*
 * Works on the "hosts" table of the settings database, quoting with sqlite rules, to shape the
 * saved-connections grids, count and delete rows, and decide where a row's password goes. A
 * password goes to the secret store under its name and type, or to the row's "senha" column when
 * no store takes it, or to a process-wide map for this run only. keepPasswordOfAddedRow and
 * registerCreatedDatabase choose among these places, and forgetPasswordOfLastRow clears the store
 * and the map together. The map and the passwordSaved flag live until the program ends.
 */
#include "SavedConnections.h"

#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/Query.h"
#include "platform/db/ServerWait.h"
#include "platform/db/SqlText.h"
#include "platform/os/SecretStore.h"
#include "platform/ui/DataGrid.h"

#include <QHash>
#include <QHeaderView>
#include <QPointer>
#include <QScopeGuard>
#include <QStringList>

#include <vector>

namespace {

const QString settingsEngine = QStringLiteral("sqlite");

QString literal(const QString &value)
{
    return quoteLiteral(value, settingsEngine);
}

} // namespace

// Each field is compared case-insensitively with every listed column, so a field missing from
// `columns` is hidden, and listed names the dataset lacks are ignored.
void showOnlySavedColumns(Dataset &saved, std::span<const SavedColumn> columns)
{
    for (const QString &name : saved.fieldNames()) {
        bool shown = false;
        for (const SavedColumn &column : columns)
            shown = shown || name.compare(QStringView(column.field), Qt::CaseInsensitive) == 0;
        saved.setFieldVisible(name, shown);
    }
}

void arrangeSavedColumnsLater(DataGrid *grid, std::span<const SavedColumn> columns)
{
    // Queued on the grid so it runs after events already waiting. The columns are copied because
    // the span does not own them, and the QPointer skips the work once the grid is gone. A field
    // the dataset lacks takes no visual slot, so columns nome, x, host put nome at visual 0 and
    // host at 1.
    QMetaObject::invokeMethod(
        grid,
        [grid = QPointer<DataGrid>(grid),
            columns = std::vector<SavedColumn>(columns.begin(), columns.end())] {
            Dataset *dataset = grid ? grid->dataset() : nullptr;
            if (!dataset)
                return;
            QHeaderView *header = grid->horizontalHeader();
            int visual = 0;
            for (const SavedColumn &column : columns) {
                const int logical = dataset->fieldIndex(column.field);
                if (logical < 0)
                    continue;
                header->moveSection(header->visualIndex(logical), visual++);
                grid->setColumnWidth(logical, column.width);
            }
        },
        Qt::QueuedConnection);
}

int savedRowsOf(Connection &settings, const SavedConnection &identity)
{
    const QString sql = QStringLiteral("select count(*) from hosts where nome = %1 and tipo = %2")
                            .arg(literal(identity.name), literal(identity.type));
    const auto count
        = waitForResult(settings, [&sql](Session &session) { return session.query(sql); });
    return count.rows.value(0).value(0).toInt();
}

SavedConnection removeSavedConnection(Connection &settings, const Dataset &saved)
{
    QStringList conditions;
    for (const QString &name : saved.fieldNames()) {
        const QVariant value = saved.value(name);
        const QString column = quoteIdentifier(name, settingsEngine);
        // A null value gets "is null" because "= null" matches no row in SQL; every other value is
        // compared as quoted text.
        conditions << (value.isNull() ? column + QStringLiteral(" is null")
                                      : column + QStringLiteral(" = ") + literal(value.toString()));
    }
    // The subquery picks a single rowid, so of several identical rows only one is deleted.
    const QString sql = QStringLiteral(
        "delete from hosts where rowid = (select rowid from hosts where %1 limit 1)")
                            .arg(conditions.join(QStringLiteral(" and ")));
    waitForServer(settings, [&sql](Session &session) { session.executeDirect(sql); });
    return { saved.asString(u"nome"), saved.asString(u"tipo") };
}

void forgetPasswordOfLastRow(Connection &settings, const SavedConnection &identity, int rowsWithout)
{
    // Forgets only when no row is left using the password. For example, 1 counted row with
    // rowsWithout 1 gives 0 and drops both the stored and the session password.
    if (savedRowsOf(settings, identity) - rowsWithout <= 0) {
        forgetPassword(identity.name, identity.type);
        keepPasswordForSession(identity, QString());
    }
}

KeptPassword keepSavedPassword(const SavedConnection &identity, const QString &password)
{
    if (password.isEmpty())
        return {};
    if (storePassword(identity.name, identity.type, password))
        return { QString(), true };
    return { password, false };
}

KeptPassword keepPasswordOfAddedRow(
    Connection &settings, const SavedConnection &identity, const QString &password)
{
    if (password.isEmpty())
        return {};
    // When rows of this identity exist and a stored password is found, the new password is not
    // stored; the result points at the store with an empty column. Otherwise keepSavedPassword
    // decides where it goes.
    if (savedRowsOf(settings, identity) > 0
        && !savedPassword(identity.name, identity.type).isEmpty())
        return { QString(), true };
    return keepSavedPassword(identity, password);
}

namespace {

QHash<QString, QString> &sessionPasswords()
{
    static QHash<QString, QString> passwords;
    return passwords;
}

QString sessionKey(const SavedConnection &identity)
{
    // The newline keeps apart pairs that plain joining would merge, such as type "ab" with name
    // "c" and type "a" with name "bc".
    return identity.type + u'\n' + identity.name;
}

bool passwordSaved = false;

} // namespace

void keepPasswordForSession(const SavedConnection &identity, const QString &password)
{
    if (password.isEmpty())
        sessionPasswords().remove(sessionKey(identity));
    else
        sessionPasswords().insert(sessionKey(identity), password);
}

QString sessionOnlyPassword(const SavedConnection &identity)
{
    return sessionPasswords().value(sessionKey(identity));
}

void setSessionPasswordSaved(bool saved)
{
    passwordSaved = saved;
}

bool sessionPasswordSaved()
{
    return passwordSaved;
}

bool registerCreatedDatabase(
    Query &hosts, Connection &settings, const DatabaseRegistration &registration, bool neverInClear)
{
    const int row = hosts.isActive() ? hosts.recNo() : -1;
    const ControlsDisabled quiet(hosts);
    const SavedConnection identity { registration.name, registration.type };
    KeptPassword kept = keepPasswordOfAddedRow(settings, identity, registration.password);
    // Never in clear in the settings file: without a secret store, for this run only.
    const bool sessionOnly = neverInClear && !kept.column.isEmpty();
    if (sessionOnly) {
        keepPasswordForSession(identity, kept.column);
        kept.column.clear();
    }
    hosts.close();
    hosts.open();
    hosts.append();
    // If the function leaves while the row is still being edited, as when post() throws, the guard
    // cancels it.
    const auto cancelUnposted = qScopeGuard([&hosts] {
        if (hosts.isEditing())
            hosts.cancel();
    });
    hosts.setValue(u"tipo", identity.type);
    hosts.setValue(u"nome", identity.name);
    hosts.setValue(u"host", registration.host);
    hosts.setValue(u"porta", registration.port);
    hosts.setValue(u"login", registration.login);
    hosts.setValue(u"senha", kept.column);
    hosts.setValue(u"charset", registration.charset);
    hosts.setValue(u"collation", registration.collation);
    hosts.setValue(u"banco", registration.database);
    hosts.setValue(u"status", QStringLiteral("salvo"));
    hosts.post();
    hosts.close();
    // The second reopen shows the posted row. The earlier position is restored only when the table
    // was open before and is not empty now.
    hosts.open();
    if (row >= 0 && !hosts.isEmpty())
        hosts.moveTo(row);
    return sessionOnly;
}
