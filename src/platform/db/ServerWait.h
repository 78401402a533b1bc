#pragma once

#include "Result.h"
#include "RowStore.h"

#include <QString>

#include <functional>
#include <memory>

class Connection;
class ConnectionUse;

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

// A statement's rows read on the waits' worker and handed to the main thread in steps, so that
// a grid can show the first rows while the rest arrive. The worker holds the connection in use
// (ConnectionUse) from the start until the read has ended and this object is gone; meanwhile
// the main thread waits as waitForServer waits (repainting, timers firing, user input held
// back) whenever it asks for what has not arrived yet.
//
// Off the application's main thread the whole read runs in the constructor. On the main thread
// a connection already in use throws SqlError and nothing is sent.
class StreamedRows
{
public:
    StreamedRows(Connection &connection, const QString &sql);
    // Asks the worker to stop and waits for it: a read cut short drains what the server still
    // sends.
    ~StreamedRows();
    StreamedRows(const StreamedRows &) = delete;
    StreamedRows &operator=(const StreamedRows &) = delete;

    // Waits until the result's columns and its first rows are there (or the read has ended)
    // and returns the columns; the failure of a read that ended badly is thrown.
    QList<ColumnInfo> columns();
    // Waits until more rows have arrived or the read has ended and moves the rows arrived into
    // `rows`, after those it holds. False once the read has ended and every row was handed
    // over; the failure of a read that ended badly is thrown instead, with its rows dropped.
    bool nextRows(RowStore &rows);
    // The rows arrived so far, without waiting: into `rows`, after those it holds.
    void takeRows(RowStore &rows);
    // Stops the read after the rows being read: what arrived stays, and the read ends as a
    // read to the end does. Any thread.
    void stop();

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
    std::unique_ptr<ConnectionUse> m_use;
};
