/*
 * Exercises the socket wrapper over real loopback connections and IPv4 lookup through a replaced
 * resolver. The connection tests open a raw listener, connect the wrapper to its port and play the
 * far end with plain system calls, so one side of the exchange is independent of the code under
 * test. Everything runs on one thread, which works because the kernel completes a handshake into
 * the listen backlog before accept is called. Waits on the wrapper carry time limits, so a missing
 * event ends in a failed check.
 */
#include "platform/net/Socket.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace {

using Platform::ConnectResult;
using Platform::TcpSocket;
using Platform::WaitResult;

// A listening socket on 127.0.0.1 at a port the system picks.
struct Listener {
    int fd = -1;
    uint16_t port = 0;
    Listener() {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in self{};
        self.sin_family = AF_INET;
        self.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&self), sizeof self);
        ::listen(fd, 4);
        // The bind used port 0, so the number is known only after reading the bound address back;
        // it arrives in network byte order.
        socklen_t size = sizeof self;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&self), &size);
        port = ntohs(self.sin_port);
    }
    ~Listener() { Close(); }
    void Close() {
        if (fd >= 0)
            ::close(fd);
        // A test may close early and the destructor closes again; -1 keeps the second call from
        // closing a descriptor number reused since.
        fd = -1;
    }
};

uint32_t Loopback() {
    return htonl(INADDR_LOOPBACK);
}

// Connects to the listener, waiting for the handshake when it is still going on.
bool ConnectTo(TcpSocket& socket, uint16_t port) {
    if (!socket.Create())
        return false;
    switch (socket.Connect(Loopback(), port)) {
        case ConnectResult::Connected:
            return true;
        case ConnectResult::Failed:
            return false;
        case ConnectResult::InProgress:
            break;
    }
    // Fifty slices of 100 ms give the handshake about five seconds.
    for (int slice = 0; slice < 50; ++slice) {
        const WaitResult waited = socket.Wait(false, true, 100);
        if (waited == WaitResult::TimedOut)
            continue;
        // A socket also becomes writable when its connect fails, so readiness alone does not prove
        // a connection.
        return waited == WaitResult::Ready && socket.ConnectSucceeded();
    }
    return false;
}

TEST(Socket, ExchangesBytesAndSeesTheOrderlyClose) {
    Listener listener;
    TcpSocket socket;
    ASSERT_TRUE(ConnectTo(socket, listener.port));
    const int peer = ::accept(listener.fd, nullptr, nullptr);
    ASSERT_GE(peer, 0);

    EXPECT_EQ(socket.Send("ping", 4), 4);
    char got[8] = {};
    ASSERT_EQ(::recv(peer, got, sizeof got, 0), 4);
    EXPECT_EQ(std::string(got, 4), "ping");

    // Nothing to read yet: the wait runs out instead of blocking.
    char buffer[16];
    EXPECT_EQ(socket.Wait(true, false, 10), WaitResult::TimedOut);
    EXPECT_EQ(socket.Receive(buffer, sizeof buffer), -1);

    ::send(peer, "pong", 4, 0);
    ::close(peer);
    ASSERT_EQ(socket.Wait(true, false, 1000), WaitResult::Ready);
    ASSERT_EQ(socket.Receive(buffer, sizeof buffer), 4);
    EXPECT_EQ(std::string(buffer, 4), "pong");
    // The hang-up counts as readable, and the read then gives the close.
    ASSERT_EQ(socket.Wait(true, false, 1000), WaitResult::Ready);
    EXPECT_EQ(socket.Receive(buffer, sizeof buffer), 0);
}

TEST(Socket, RefusedConnectionIsReported) {
    // The port was in use a moment ago and its listener is gone at the end of the block, so the
    // connect should be refused.
    uint16_t port;
    {
        Listener closed;
        port = closed.port;
    }  // nobody listens there any more
    TcpSocket socket;
    EXPECT_FALSE(ConnectTo(socket, port));
}

TEST(Socket, SendingToAClosedPeerFailsWithoutSignal) {
    Listener listener;
    TcpSocket socket;
    ASSERT_TRUE(ConnectTo(socket, listener.port));
    ::close(::accept(listener.fd, nullptr, nullptr));
    listener.Close();
    // The first send may still be taken; a later one meets the reset. Without
    // MSG_NOSIGNAL the process would die of SIGPIPE here.
    const std::string block(65536, 'x');
    bool failed = false;
    // The reset arrives asynchronously; the wait before each attempt gives it time, and fifty
    // attempts bound the loop.
    for (int attempt = 0; attempt < 50 && !failed; ++attempt) {
        socket.Wait(false, true, 20);
        failed = socket.Send(block.data(), block.size()) < 0;
    }
    EXPECT_TRUE(failed);
}

TEST(Resolve, DottedHostsNeedNoResolverAndOthersAskIt) {
    // Stays empty until the callback runs, which is how the test sees that a dotted host was
    // parsed without it.
    std::string asked;
    Platform::SetResolverForTesting([&](const std::string& host, uint32_t* address) {
        asked = host;
        if (host != "report.example")
            return false;
        *address = htonl(0x0A000001);
        return true;
    });
    uint32_t address = 0;
    EXPECT_TRUE(Platform::ResolveIPv4("127.0.0.1", &address));
    EXPECT_EQ(address, htonl(INADDR_LOOPBACK));
    EXPECT_EQ(asked, "");

    EXPECT_TRUE(Platform::ResolveIPv4("report.example", &address));
    EXPECT_EQ(address, htonl(0x0A000001));
    EXPECT_FALSE(Platform::ResolveIPv4("nowhere.example", &address));
    EXPECT_EQ(asked, "nowhere.example");
    // The callback holds a reference to a local string, so it has to be removed before the test
    // returns.
    Platform::SetResolverForTesting(nullptr);
}

}  // namespace
