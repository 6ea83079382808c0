// A crash-report server of the tests' own on 127.0.0.1: it takes each request
// whole (the head, then as many body bytes as its Content-Length says), keeps
// it and answers with a fixed response, or holds the connection until the
// client gives up.
#pragma once

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace KorvoTest {

// One background thread accepts connections on a loopback socket and serves them one after
// another, while the test's thread reads the results through the accessors. The constructor binds,
// listens and then starts the thread; the destructor raises a stop flag, joins the thread and then
// closes the socket. The counter and the flag are atomic, and the list of requests is shared under
// a mutex. Waits in the thread are short polls, so that it notices the flag even when no client
// does anything.
class CrashReportServer {
public:
    // With an empty response the server answers nothing and waits until the
    // client closes.
    explicit CrashReportServer(std::string response = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nOK")
        : mResponse(std::move(response))
    {
        mListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in where{};
        where.sin_family = AF_INET;
        where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof where;
        // Port 0, left by the zeroed address, lets the kernel pick a free port; getsockname writes
        // the chosen one back for Host().
        if (mListen < 0 || ::bind(mListen, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 ||
            ::listen(mListen, 8) != 0 || ::getsockname(mListen, reinterpret_cast<sockaddr*>(&where), &length) != 0) {
            ADD_FAILURE() << "no listening socket on the loopback address";
            return;
        }
        mPort = ntohs(where.sin_port);
        // Started last, when the socket already listens; after a failure above there is no thread,
        // hence the joinable() check in the destructor.
        mThread = std::thread([this] { Serve(); });
    }
    ~CrashReportServer()
    {
        // The join comes before the close, so that Serve() does not poll a descriptor that is
        // already closed.
        mStop = true;
        if (mThread.joinable())
            mThread.join();
        if (mListen >= 0)
            ::close(mListen);
    }

    std::string Host() const { return std::string("127.0.0.1:") + std::to_string(mPort); }
    int Accepted() const { return mAccepted; }
    std::vector<std::string> Requests() const
    {
        // Returns a copy, so the caller can go through it while the thread adds more.
        std::lock_guard<std::mutex> hold(mLock);
        return mRequests;
    }

    // A port on the loopback address where nobody listens.
    static int UnusedPort()
    {
        // Bound to get a port from the kernel but not listened on, then closed.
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

private:
    bool WaitReadable(int connection, int ms)
    {
        pollfd entry{connection, POLLIN, 0};
        // A hang-up or error counts as readable too; the recv that follows then reports it.
        return ::poll(&entry, 1, ms) > 0;
    }

    std::string ReadRequest(int connection)
    {
        std::string request;
        char bytes[4096];
        // Until the head is complete the length is unknown, and npos keeps the loop reading.
        size_t wanted = std::string::npos;
        while (!mStop && request.size() < wanted) {
            if (!WaitReadable(connection, 50))
                continue;
            ssize_t count = ::recv(connection, bytes, sizeof bytes, 0);
            // The client closed or failed: what has come so far is returned, even if cut short.
            if (count <= 0)
                break;
            request.append(bytes, size_t(count));
            const size_t headEnd = request.find("\r\n\r\n");
            if (wanted == std::string::npos && headEnd != std::string::npos) {
                const size_t field = request.find("Content-Length: ");
                const size_t length =
                    field != std::string::npos && field < headEnd ? std::strtoul(request.c_str() + field + 16, nullptr, 10) : 0;
                // With the blank line found at 100 and a length of 20, the request is whole at 100
                // + 4 + 20 = 124 bytes; without the field the body counts as empty.
                wanted = headEnd + 4 + length;
            }
        }
        return request;
    }

    void Serve()
    {
        while (!mStop) {
            pollfd entry{mListen, POLLIN, 0};
            if (::poll(&entry, 1, 20) <= 0)
                continue;
            int connection = ::accept4(mListen, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0)
                continue;
            // Counted before the request is read, so Accepted() can be ahead of Requests().
            ++mAccepted;
            std::string request = ReadRequest(connection);
            {
                std::lock_guard<std::mutex> hold(mLock);
                // Kept before the answer goes out, so a client that has its response finds its
                // request in the list.
                mRequests.push_back(request);
            }
            if (!mResponse.empty()) {
                ::send(connection, mResponse.data(), mResponse.size(), MSG_NOSIGNAL);
            } else {
                char byte;
                // Further bytes are read and dropped; recv giving 0 or an error means the client
                // is gone.
                while (!mStop && (!WaitReadable(connection, 20) || ::recv(connection, &byte, 1, 0) > 0)) {
                }
            }
            ::close(connection);
        }
    }

    std::string mResponse;
    int mListen = -1;
    int mPort = 0;
    std::atomic<bool> mStop{false};
    std::atomic<int> mAccepted{0};
    mutable std::mutex mLock;
    std::vector<std::string> mRequests;
    std::thread mThread;
};

} // namespace KorvoTest
