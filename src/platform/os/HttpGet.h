#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <chrono>

// What one GET brought back. `completed` is true when the server answered, whatever its
// status (an error page is an answer), and the whole body arrived; otherwise `error` says why
// not (no network, a refused connection, a broken exchange, the time limit) and the body is
// empty.
struct HttpResult
{
    bool completed = false;
    int status = 0; // the HTTP status of a completed exchange
    QByteArray body;
    QString error;
};

// Fetches one address and waits for it, at most `timeLimit` for the whole exchange. On the main
// thread the wait is a wait for the server's (holdInputWhile): timers, sockets and repaints go
// on, input that would start an action is refused, so the caller must not be waiting for
// something this thread would have to do. Never raises.
HttpResult httpGet(const QUrl &address, std::chrono::milliseconds timeLimit);

// Whether an address is one a browser may be asked to open on the word of a server: an
// absolute http or https address with a host.
bool isWebAddress(const QUrl &address);
