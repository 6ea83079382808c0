/*
 * Wraps the system's socket calls for an outgoing TCP connection and reduces errno and poll bits
 * to a few results. An address from ParseDottedAddress or LookUpHost goes unchanged into
 * StartConnect; after InProgress, WaitOnSocket waits for writability and ConnectResult gives the
 * outcome, then SendSome and ReceiveSome move bytes. Nothing is kept between calls but the
 * descriptor, which the caller owns and closes.
 */
#include "platform/net/Socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr uint32_t kNoneAddress = 0xFFFFFFFFu; // the same in either byte order

} // namespace

SocketHandle OpenStreamSocket()
{
    // Both flags are set as the socket is made: with a later fcntl, a program spawned by another
    // thread in between could inherit the descriptor.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    return fd < 0 ? kNoSocket : fd;
}

void CloseSocket(SocketHandle socket)
{
    if (socket != kNoSocket)
        ::close(socket);
}

bool ParseDottedAddress(const std::string& host, uint32_t& address)
{
    address = 0;
    if (host.find('\0') != std::string::npos)
        return false;
    in_addr parsed{};
    if (::inet_pton(AF_INET, host.c_str(), &parsed) != 1 || parsed.s_addr == kNoneAddress)
        return false;
    address = parsed.s_addr;
    return true;
}

bool LookUpHost(const std::string& host, uint32_t& address)
{
    address = 0;
    // A name with a NUL in it would be looked up as its first part only.
    if (host.empty() || host.find('\0') != std::string::npos)
        return false;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr)
        return false;
    bool ok = false;
    for (addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
        if (entry->ai_family == AF_INET && entry->ai_addr != nullptr &&
            entry->ai_addrlen >= socklen_t(sizeof(sockaddr_in))) {
            sockaddr_in where{};
            std::memcpy(&where, entry->ai_addr, sizeof where);
            address = where.sin_addr.s_addr;
            // The first IPv4 entry decides: if it is the refused address, later entries are not
            // tried.
            ok = address != kNoneAddress;
            break;
        }
    }
    ::freeaddrinfo(found);
    if (!ok)
        address = 0;
    return ok;
}

ConnectStart StartConnect(SocketHandle socket, uint32_t address, int port)
{
    // The range is checked before the cast to 16 bits, which would turn 65537 into port 1.
    if (socket == kNoSocket || port < 1 || port > 65535)
        return ConnectStart::Failed;
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(uint16_t(port));
    where.sin_addr.s_addr = address;
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&where), sizeof where) == 0)
        return ConnectStart::Connected;
    // An interrupted connect of a non-blocking socket goes on by itself.
    if (errno == EINPROGRESS || errno == EINTR)
        return ConnectStart::InProgress;
    return ConnectStart::Failed;
}

bool ConnectResult(SocketHandle socket)
{
    int error = 0;
    socklen_t length = sizeof error;
    // Reading SO_ERROR also clears it, so ask once per connect: a second call after a failure
    // would find 0 and report success.
    if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        return false;
    return error == 0;
}

SocketWait WaitOnSocket(SocketHandle socket, bool readable, bool writable, int timeoutMs)
{
    if (socket == kNoSocket)
        return SocketWait::Failed;
    pollfd entry{};
    entry.fd = socket;
    // Urgent data stands for the exception set of a select.
    entry.events = short(POLLPRI | (readable ? POLLIN : 0) | (writable ? POLLOUT : 0));
    // poll takes a negative timeout as no limit; here it becomes a look without waiting.
    int count = ::poll(&entry, 1, timeoutMs < 0 ? 0 : timeoutMs);
    // A signal can end the wait early, so TimedOut does not prove that timeoutMs has passed.
    if (count < 0)
        return errno == EINTR ? SocketWait::TimedOut : SocketWait::Failed;
    if (count == 0)
        return SocketWait::TimedOut;
    if (entry.revents & POLLNVAL)
        return SocketWait::Failed;
    // Tested before readiness, since a refused connect can raise POLLOUT along with POLLERR and
    // would pass for Ready.
    if (entry.revents & (POLLERR | POLLPRI))
        return SocketWait::Exception;
    // A peer that hung up makes the next receive or send tell what happened.
    if (entry.revents & (POLLIN | POLLOUT | POLLHUP))
        return SocketWait::Ready;
    return SocketWait::TimedOut;
}

long SendSome(SocketHandle socket, const char* data, std::size_t length)
{
    if (length == 0)
        return 0;
    // MSG_NOSIGNAL: a peer that closed gives EPIPE here instead of SIGPIPE.
    ssize_t sent = ::send(socket, data, length, MSG_NOSIGNAL);
    if (sent > 0)
        return long(sent);
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return 0;
    return -1;
}

long ReceiveSome(SocketHandle socket, char* data, std::size_t length)
{
    // recv with no room returns 0, which would read as the peer closing.
    if (length == 0)
        return kReceiveNothingYet;
    ssize_t received = ::recv(socket, data, length, 0);
    if (received > 0)
        return long(received);
    if (received == 0)
        return 0;
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
        return kReceiveNothingYet;
    return -1;
}

} // namespace platform
