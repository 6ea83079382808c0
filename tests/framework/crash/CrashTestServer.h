// A crash-report server of the tests' own on 127.0.0.1: it takes each request
// whole (the head, then as many body bytes as its Content-Length says), keeps
// it and answers with a fixed response, or holds the connection until the
// client gives up.
#pragma once

#include "tests/framework/net/LoopbackServer.h"

#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace KorvoTest {

class CrashReportServer {
public:
    // With an empty response the server answers nothing and waits until the
    // client closes.
    explicit CrashReportServer(std::string response = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nOK")
        : mResponse(std::move(response))
    {
    }

    std::string Host() const { return std::string("127.0.0.1:") + std::to_string(mServer.Port()); }
    int Accepted() const { return mServer.Accepted(); }
    std::vector<std::string> Requests() const
    {
        std::lock_guard<std::mutex> hold(mLock);
        return mRequests;
    }

    // A port on the loopback address where nobody listens.
    static int UnusedPort() { return LoopbackServer::UnusedPort(); }

private:
    std::string ReadRequest(int connection)
    {
        std::string request;
        char bytes[4096];
        size_t wanted = std::string::npos;
        while (!mServer.Stopping() && request.size() < wanted) {
            if (!LoopbackServer::WaitReadable(connection, 50))
                continue;
            ssize_t count = ::recv(connection, bytes, sizeof bytes, 0);
            if (count <= 0)
                break;
            request.append(bytes, size_t(count));
            const size_t headEnd = request.find("\r\n\r\n");
            if (wanted == std::string::npos && headEnd != std::string::npos) {
                const size_t field = request.find("Content-Length: ");
                const size_t length =
                    field != std::string::npos && field < headEnd ? std::strtoul(request.c_str() + field + 16, nullptr, 10) : 0;
                wanted = headEnd + 4 + length;
            }
        }
        return request;
    }

    void Serve(int connection)
    {
        std::string request = ReadRequest(connection);
        {
            std::lock_guard<std::mutex> hold(mLock);
            mRequests.push_back(request);
        }
        if (!mResponse.empty()) {
            LoopbackServer::Send(connection, mResponse);
        } else {
            char byte;
            while (!mServer.Stopping() &&
                   (!LoopbackServer::WaitReadable(connection, 20) || ::recv(connection, &byte, 1, 0) > 0)) {
            }
        }
    }

    std::string mResponse;
    mutable std::mutex mLock;
    std::vector<std::string> mRequests;
    // Last: its thread ends before the rest goes.
    LoopbackServer mServer{[this](int connection) { Serve(connection); }};
};

} // namespace KorvoTest
