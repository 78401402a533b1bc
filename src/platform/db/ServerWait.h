#pragma once

#include <functional>

class Connection;

// Runs `work`, calls on `connection` that wait for the server, on the worker thread the waits
// share, which holds the client library's thread scope, with the connection in use
// (ConnectionUse) until the work has ended; meanwhile the
// calling thread waits in a local event loop: the windows keep repainting and timers keep
// firing, but no click or key is delivered until the work has ended, so the caller keeps the
// meaning of a plain call. An exception of the work is thrown again here.
//
// Off the application's main thread (a worker, or no application at all) the work runs in
// place. On the main thread a connection that is in use already (a wait further down the
// stack, a pending cursor) cannot take another statement: SqlError, and nothing is sent.
void waitForServer(Connection &connection, const std::function<void()> &work);
