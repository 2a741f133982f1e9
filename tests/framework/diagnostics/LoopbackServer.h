#pragma once
// A scripted HTTP server on 127.0.0.1 for the client's tests: it takes one
// connection at a time, reads the request (headers and a Content-Length body) and
// answers with the next scripted response, whole or in pieces (with pauses between
// them), and then closes, keeps the connection open, or stays silent.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace TamoTest {

class LoopbackServer {
public:
    enum class After { Close, KeepOpen };
    struct Reply {
        std::string bytes;
        bool bytewise = false;
        After after = After::Close;
        bool silent = false;  // answers nothing until the client gives up
        // Written in pieces of this many bytes (0: whole, or one with bytewise),
        // each after a pause: a server that trickles.
        size_t piece = 0;
        int pauseMs = 0;
    };

    LoopbackServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int on = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in self{};
        self.sin_family = AF_INET;
        self.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&self), sizeof self);
        ::listen(listener_, 4);
        socklen_t size = sizeof self;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&self), &size);
        port_ = ntohs(self.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~LoopbackServer() {
        stopping_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        thread_.join();
    }

    int Port() const { return port_; }
    std::string Url(const std::string& path = "/") const {
        return "127.0.0.1:" + std::to_string(port_) + path;
    }
    void Script(Reply reply) {
        std::lock_guard<std::mutex> lock(mutex_);
        replies_.push_back(std::move(reply));
    }
    // The requests received so far, in order.
    std::deque<std::string> Requests() {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }

private:
    static std::string ReadRequest(int peer) {
        std::string got;
        char bytes[4096];
        size_t wanted = std::string::npos;
        while (got.size() < wanted) {
            const ssize_t n = ::recv(peer, bytes, sizeof bytes, 0);
            if (n <= 0)
                break;
            got.append(bytes, static_cast<size_t>(n));
            const size_t end = got.find("\r\n\r\n");
            if (end != std::string::npos && wanted == std::string::npos) {
                size_t length = 0;
                const size_t field = got.find("Content-Length: ");
                if (field != std::string::npos && field < end)
                    length = std::strtoul(got.c_str() + field + 16, nullptr, 10);
                wanted = end + 4 + length;
            }
        }
        return got;
    }

    void Serve() {
        while (!stopping_) {
            const int peer = ::accept(listener_, nullptr, nullptr);
            if (peer < 0)
                return;
            Reply reply;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (!replies_.empty()) {
                    reply = replies_.front();
                    replies_.pop_front();
                }
            }
            const std::string request = reply.silent ? std::string() : ReadRequest(peer);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                requests_.push_back(request);
            }
            if (reply.silent) {
                // Until the client closes its end.
                char byte;
                while (::recv(peer, &byte, 1, 0) > 0) {
                }
            } else {
                const size_t piece = reply.bytewise    ? 1
                                     : reply.piece > 0 ? reply.piece
                                                       : reply.bytes.size();
                // Ends when the client has gone (a send fails) or the server stops.
                for (size_t at = 0; at < reply.bytes.size() && !stopping_; at += piece) {
                    if (reply.pauseMs > 0)
                        std::this_thread::sleep_for(std::chrono::milliseconds(reply.pauseMs));
                    const size_t n = std::min(piece, reply.bytes.size() - at);
                    if (::send(peer, reply.bytes.data() + at, n, MSG_NOSIGNAL) !=
                        static_cast<ssize_t>(n))
                        break;
                }
            }
            if (reply.after == After::KeepOpen) {
                char byte;
                while (::recv(peer, &byte, 1, 0) > 0) {
                }
            }
            ::close(peer);
        }
    }

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::deque<Reply> replies_;
    std::deque<std::string> requests_;
    std::thread thread_;
};

}  // namespace TamoTest
