/*
 * Reads what the user made of the session from Connection's tracked state and from the status
 * flags SessionControl reads, then narrows that state to the part a given road would take.
 */
#include "SessionRoads.h"

#include "Connection.h"
#include "SessionControl.h"
#include "drivers/ConnectionDriver.h"

UserSessionState userSessionState(const Connection &connection)
{
    UserSessionState state;
    if (!connection.isConnected())
        return state;
    state.transactionOpen = userTransactionOpen(connection);
    // Counts only when the program's own setting is auto-commit on, so a connection the program
    // runs without auto-commit reports nothing here.
    state.autoCommitOff = connection.autoCommit() && !sessionAutoCommit(connection);
    state.tableLocks = connection.holdsTableLocks();
    state.temporaryTables = connection.temporaryTablesCreated();
    // A level equal to the one every session of the connection starts with is no loss.
    const QString set = connection.isolationSetOnSession();
    const char *own = isolationLevelName(connection.isolation());
    // Example: with the connection's own level READ COMMITTED, a session set to READ COMMITTED
    // gives an empty isolation and one set to SERIALIZABLE gives SERIALIZABLE; with no own name,
    // any set level counts.
    if (!set.isEmpty() && (!own || set != QLatin1String(own)))
        state.isolation = set;
    return state;
}

UserSessionState sessionTakenBy(const Connection &connection, SessionRoad road)
{
    const UserSessionState state = userSessionState(connection);
    const bool mysql = connection.engineFamily() == u"mysql";
    UserSessionState taken;
    // ImplicitCommit takes the transaction only on mysql; OwnTransaction takes the transaction
    // everywhere, plus table locks on mysql; Renewal takes everything.
    switch (road) {
    case SessionRoad::ImplicitCommit:
        taken.transactionOpen = mysql && state.transactionOpen;
        break;
    case SessionRoad::OwnTransaction:
        taken.transactionOpen = state.transactionOpen;
        taken.tableLocks = mysql && state.tableLocks;
        break;
    case SessionRoad::Renewal:
        taken = state;
        break;
    }
    return taken;
}
