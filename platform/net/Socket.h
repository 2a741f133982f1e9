#pragma once
// IPv4 TCP sockets for the HTTP client. Every socket is non-blocking; callers wait on
// it in short slices so that they can give up at any time.
#include <sys/types.h>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace Platform {

// The IPv4 address of host in network byte order: a dotted host is read with
// inet_pton, anything else is asked of the resolver (AF_INET, first address).
// False when neither gives an address.
bool ResolveIPv4(const std::string& host, uint32_t* address);

// Tests replace the resolver for names that are not dotted addresses; an empty
// function puts getaddrinfo back.
using Resolver = std::function<bool(const std::string& host, uint32_t* address)>;
void SetResolverForTesting(Resolver resolver);

enum class ConnectResult { Connected, InProgress, Failed };
enum class WaitResult { Ready, TimedOut, Failed };

class TcpSocket {
public:
    TcpSocket() = default;
    ~TcpSocket();  // closes
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;

    // A new non-blocking socket; false when the system gives none.
    bool Create();
    bool IsOpen() const { return fd_ >= 0; }
    void Close();

    // address in network byte order, port in host order.
    ConnectResult Connect(uint32_t address, uint16_t port);
    // After Connect gave InProgress and the socket became writable: whether the
    // connection was made (SO_ERROR is 0).
    bool ConnectSucceeded() const;

    // Waits at most timeoutMs for the socket to become readable (a hang-up counts)
    // or writable, as asked. An error condition on the socket (POLLERR, POLLNVAL) or
    // a failing poll gives Failed.
    WaitResult Wait(bool readable, bool writable, int timeoutMs) const;

    // Bytes sent or received, 0 for an orderly close on Receive, -1 on failure
    // (EAGAIN included). Sending never raises SIGPIPE.
    ssize_t Send(const char* data, size_t size);
    ssize_t Receive(char* data, size_t size);

private:
    int fd_ = -1;
};

}  // namespace Platform
