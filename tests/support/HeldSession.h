#pragma once

#include "platform/db/Connection.h"

#include <memory>

// The tests' own hold on a connection, for the calling thread, for as long as the object lives:
// the tests set up and check what the server holds with statements of their own, which the
// program's code can only send through a wait. Used as a temporary for one statement
// (heldSession(*Conexao).executeDirect(…)), or named for several. Taking it while another
// thread holds the connection throws the busy error, as a statement would. A cursor it opens
// keeps the connection held on its own until read or destroyed.
class HeldSession : public Session
{
public:
    explicit HeldSession(Connection &connection)
        : Session(connection)
        , m_use(new ConnectionUse(connection))
    {
    }

    // For a call that takes a Session, on a temporary: execute(heldSession(c).session()).
    Session &session() { return *this; }

private:
    std::unique_ptr<ConnectionUse> m_use;
};

inline HeldSession heldSession(Connection &connection)
{
    return HeldSession(connection);
}
