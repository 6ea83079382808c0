// TCP stream sockets for the HTTP transfer: a non-blocking IPv4 socket, the
// host look-up, a connect that completes in the background, a wait on the
// socket in slices, sends and receives that never block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// An open socket, or kNoSocket.
using SocketHandle = int;
constexpr SocketHandle kNoSocket = -1;

// A TCP stream socket over IPv4, already switched to non-blocking mode, or
// kNoSocket when one cannot be made.
SocketHandle OpenStreamSocket();
// Closes the socket; kNoSocket is ignored.
void CloseSocket(SocketHandle socket);

// The host written as a dotted IPv4 address ("127.0.0.1"), in network byte
// order. False for anything else, also for 255.255.255.255 (never a host).
bool ParseDottedAddress(const std::string& host, uint32_t& address);
// The first IPv4 address of a host name (the system's resolver, which may
// take its own time), in network byte order. False when there is none, or
// when it is 255.255.255.255.
bool LookUpHost(const std::string& host, uint32_t& address);

enum class ConnectStart {
    Connected,  // at once (a local peer may answer before the call returns)
    InProgress, // wait until the socket is writable, then ask ConnectResult
    Failed,
};
// Starts connecting to the address (network byte order) and port. A port
// outside 1 to 65535 fails: it names no peer.
ConnectStart StartConnect(SocketHandle socket, uint32_t address, int port);
// Once the socket is writable: whether the connect succeeded.
bool ConnectResult(SocketHandle socket);

enum class SocketWait {
    Ready,     // readable or writable as asked (a closed peer counts as ready)
    Exception, // the socket has an error pending, or urgent data
    Failed,    // the wait itself failed
    TimedOut,  // nothing within the time given
};
// Waits at most timeoutMs for the socket to become readable (when readable
// is asked) or writable (when writable is asked), whichever comes first.
SocketWait WaitOnSocket(SocketHandle socket, bool readable, bool writable, int timeoutMs);

// Sends what fits without waiting: the bytes sent (at least 1), 0 when
// nothing fits just now, -1 on failure (a peer that closed included; the
// process never receives a signal for it).
long SendSome(SocketHandle socket, const char* data, std::size_t length);
// Receives at most length bytes without waiting: the bytes received (at
// least 1), 0 when the peer closed the connection, kReceiveNothingYet when
// nothing is there just now, -1 on failure.
constexpr long kReceiveNothingYet = -2;
long ReceiveSome(SocketHandle socket, char* data, std::size_t length);

} // namespace platform
