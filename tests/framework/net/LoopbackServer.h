// A small server of the tests' own on the loopback address, for what speaks
// HTTP: each connection is handed to the test's handler on the server's
// thread.
#pragma once

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <thread>

namespace KorvoTest {

// A listening socket on 127.0.0.1 at a port the system chooses; each
// connection is accepted on the server's thread and handed to the handler,
// then closed.
class LoopbackServer {
public:
    using Handler = std::function<void(int connection)>;

    explicit LoopbackServer(Handler handler) : mHandler(std::move(handler))
    {
        mListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in where{};
        where.sin_family = AF_INET;
        where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof where;
        if (mListen < 0 || ::bind(mListen, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 ||
            ::listen(mListen, 8) != 0 || ::getsockname(mListen, reinterpret_cast<sockaddr*>(&where), &length) != 0) {
            ADD_FAILURE() << "no listening socket on the loopback address";
            return;
        }
        mPort = ntohs(where.sin_port);
        mThread = std::thread([this] { Serve(); });
    }
    ~LoopbackServer()
    {
        mStop = true;
        if (mThread.joinable())
            mThread.join();
        if (mListen >= 0)
            ::close(mListen);
    }

    int Port() const { return mPort; }
    std::string Url(const std::string& path = "/") const { return "http://127.0.0.1:" + std::to_string(mPort) + path; }
    int Accepted() const { return mAccepted; }
    // True once the server is being taken down: a handler that waits gives up.
    bool Stopping() const { return mStop; }

    // A port on the loopback address where nobody listens.
    static int UnusedPort()
    {
        int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in where{};
        where.sin_family = AF_INET;
        where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof where;
        ::bind(s, reinterpret_cast<sockaddr*>(&where), sizeof where);
        ::getsockname(s, reinterpret_cast<sockaddr*>(&where), &length);
        ::close(s);
        return ntohs(where.sin_port);
    }

    // Reads the request up to its empty line (what the tests send has no body).
    static std::string ReadRequest(int connection)
    {
        std::string request;
        char bytes[512];
        while (request.find("\r\n\r\n") == std::string::npos && WaitReadable(connection, 10000)) {
            ssize_t count = ::recv(connection, bytes, sizeof bytes, 0);
            if (count <= 0)
                break;
            request.append(bytes, std::size_t(count));
        }
        return request;
    }
    static void Send(int connection, const std::string& bytes)
    {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            ssize_t count = ::send(connection, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (count <= 0)
                return;
            sent += std::size_t(count);
        }
    }
    // True when the client closed its end within ms.
    static bool WaitForClientClose(int connection, int ms)
    {
        char bytes[512];
        while (WaitReadable(connection, ms)) {
            if (::recv(connection, bytes, sizeof bytes, 0) <= 0)
                return true;
        }
        return false;
    }

    static bool WaitReadable(int connection, int ms)
    {
        pollfd entry{connection, POLLIN, 0};
        return ::poll(&entry, 1, ms) > 0;
    }

private:

    void Serve()
    {
        while (!mStop) {
            pollfd entry{mListen, POLLIN, 0};
            if (::poll(&entry, 1, 20) <= 0)
                continue;
            int connection = ::accept4(mListen, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0)
                continue;
            ++mAccepted;
            mHandler(connection);
            ::close(connection);
        }
    }

    Handler mHandler;
    int mListen = -1;
    int mPort = 0;
    std::atomic<bool> mStop{false};
    std::atomic<int> mAccepted{0};
    std::thread mThread;
};

} // namespace KorvoTest
