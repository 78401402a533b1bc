#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// A server slow to answer: a connection to it on 127.0.0.1 reaches the real server only after
// a delay, so a connect waits that long for the server's greeting; after that the bytes go
// both ways unchanged. Threads of its own carry them, whatever the UI thread is doing.
class LateServer
{
public:
    LateServer(std::chrono::milliseconds delay, const QString &host, int port)
        : m_delay(delay)
        , m_host(host.toLatin1())
        , m_serverPort(port)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_listener < 0
            || ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), length) != 0
            || ::listen(m_listener, 4) != 0
            || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~LateServer()
    {
        m_stop = true;
        ::shutdown(m_listener, SHUT_RDWR);
        if (m_thread.joinable())
            m_thread.join();
        for (std::thread &connection : m_connections)
            connection.join();
        ::close(m_listener);
    }

    int port() const { return m_port; }
    // A connection came and is being held back.
    bool holding() const { return m_holding > 0; }

private:
    void serve()
    {
        while (!m_stop) {
            const int client = ::accept(m_listener, nullptr, nullptr);
            if (client < 0)
                return;
            ++m_holding;
            m_connections.emplace_back([this, client] { carry(client); });
        }
    }

    void carry(int client)
    {
        std::this_thread::sleep_for(m_delay);
        const int server = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(quint16(m_serverPort));
        ::inet_pton(AF_INET, m_host.constData(), &address.sin_addr);
        const bool connected
            = ::connect(server, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
        --m_holding;
        if (connected)
            pipe(client, server);
        ::close(server);
        ::close(client);
    }

    void pipe(int client, int server)
    {
        pollfd ends[2] = { { client, POLLIN, 0 }, { server, POLLIN, 0 } };
        char buffer[65536];
        while (!m_stop) {
            if (::poll(ends, 2, 100) < 0)
                return;
            for (int i = 0; i < 2; ++i) {
                if (!(ends[i].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                const ssize_t got = ::read(ends[i].fd, buffer, sizeof buffer);
                if (got <= 0 || ::write(ends[1 - i].fd, buffer, size_t(got)) != got)
                    return;
            }
        }
    }

    std::chrono::milliseconds m_delay;
    QByteArray m_host; // an IPv4 address
    int m_serverPort;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop = false;
    std::atomic<int> m_holding = 0;
    std::thread m_thread;
    std::vector<std::thread> m_connections; // only the accepting thread adds to it
};
