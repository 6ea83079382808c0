// The stream sockets of the HTTP transfer, on the loopback address only:
// addresses, connects that cannot name a peer, and a peer that resets the
// connection while we send.

#include "platform/net/Socket.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <string>

namespace {

TEST(Socket, DottedAddressesAreReadStrictly)
{
    struct Case {
        std::string host;
        bool ok;
        const char* address;
    };
    const Case cases[] = {
        {"127.0.0.1", true, "127.0.0.1"},
        {"10.20.30.40", true, "10.20.30.40"},
        {"255.255.255.255", false, nullptr}, // never a host
        {"1.2.3", false, nullptr},
        {"1.2.3.256", false, nullptr},
        {" 1.2.3.4", false, nullptr},
        {std::string("1.2.3.4\0x", 9), false, nullptr},
        {"upload.example", false, nullptr},
        {"", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        uint32_t address = 1;
        EXPECT_EQ(platform::ParseDottedAddress(c.host, address), c.ok);
        if (c.ok) {
            in_addr expected{};
            ASSERT_EQ(::inet_pton(AF_INET, c.address, &expected), 1);
            EXPECT_EQ(address, expected.s_addr);
        } else {
            EXPECT_EQ(address, 0u);
        }
    }
}

TEST(Socket, LookUpsThatNeedNoNameServer)
{
    uint32_t address = 0;
    EXPECT_TRUE(platform::LookUpHost("127.0.0.1", address));
    EXPECT_EQ(address, htonl(INADDR_LOOPBACK));
    EXPECT_FALSE(platform::LookUpHost("255.255.255.255", address));
    EXPECT_FALSE(platform::LookUpHost("", address));
    EXPECT_FALSE(platform::LookUpHost(std::string("localhost\0.example", 18), address));
}

TEST(Socket, PortsOutsideTheirRangeNameNoPeer)
{
    for (int port : {0, -1, 65536, 70000}) {
        SCOPED_TRACE(port);
        platform::SocketHandle socket = platform::OpenStreamSocket();
        ASSERT_NE(socket, platform::kNoSocket);
        EXPECT_EQ(platform::StartConnect(socket, htonl(INADDR_LOOPBACK), port), platform::ConnectStart::Failed);
        platform::CloseSocket(socket);
    }
}

TEST(Socket, APeerThatResetsGivesAFailedSendAndNoSignal)
{
    auto previous = std::signal(SIGPIPE, SIG_DFL);
    int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof where;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&where), sizeof where), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&where), &length), 0);

    platform::SocketHandle socket = platform::OpenStreamSocket();
    platform::ConnectStart start = platform::StartConnect(socket, where.sin_addr.s_addr, ntohs(where.sin_port));
    ASSERT_NE(start, platform::ConnectStart::Failed);
    if (start == platform::ConnectStart::InProgress) {
        ASSERT_EQ(platform::WaitOnSocket(socket, false, true, 10000), platform::SocketWait::Ready);
        ASSERT_TRUE(platform::ConnectResult(socket));
    }
    int accepted = ::accept(listener, nullptr, nullptr);
    ASSERT_GE(accepted, 0);
    ASSERT_EQ(platform::SendSome(socket, "x", 1), 1);
    linger reset{1, 0};
    ::setsockopt(accepted, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    ::close(accepted); // unread data: the peer resets

    // The reset is seen as an error of the socket, then sends fail.
    EXPECT_EQ(platform::WaitOnSocket(socket, true, false, 10000), platform::SocketWait::Exception);
    // The first send reports the reset; the next ones meet a closed
    // connection, which without care would raise SIGPIPE.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(platform::SendSome(socket, "more", 4), -1);
    platform::CloseSocket(socket);
    ::close(listener);
    std::signal(SIGPIPE, previous);
}

} // namespace
