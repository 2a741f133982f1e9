#pragma once
// One caller-built HTTP request over plain TCP, sent and answered on a thread of its
// own; the caller polls the result and may abort at any time, and a transfer that
// has not ended within its time limit ends by itself. Results pass through
// the demo stream: recorded while a demo is recorded, replayed (with no connection)
// while one is played back.
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

namespace Platform {
class TcpSocket;
}

namespace Tamo {

enum HttpTransferResult {
    HTTP_RESULT_FINISHED = 0,
    HTTP_RESULT_NONE = 1,
    HTTP_RESULT_IN_PROGRESS = 2,
    HTTP_RESULT_NOT_FOUND = 3,
    HTTP_RESULT_OTHER_STATUS = 4,
    HTTP_RESULT_ABORTED = 5,
    HTTP_RESULT_SOCKET_FAILED = 6,
    HTTP_RESULT_RESOLVE_FAILED = 7,
    HTTP_RESULT_CONNECT_FAILED = 8,
    HTTP_RESULT_SEND_FAILED = 9,
    // The connection ended before the response was whole, or the response broke the
    // protocol or our size limits.
    HTTP_RESULT_MALFORMED = 10,
    // The transfer had not ended within its time limit (a silent or a trickling server).
    HTTP_RESULT_TIMED_OUT = 11,
};

class HTTPTransfer {
public:
    HTTPTransfer();
    virtual ~HTTPTransfer();  // aborts a running transfer and joins its thread
    HTTPTransfer(const HTTPTransfer&) = delete;
    HTTPTransfer& operator=(const HTTPTransfer&) = delete;

    // Sends request exactly as given to the server named by url ("[scheme://]host
    // [:port][/path]"); the result is 2 until the transfer ends.
    void SendRequestString(const std::string& url, const std::string& request);
    int GetResultCode();
    void Abort();
    void Reset();
    void WaitForResult();

    // The response body; empty while the transfer is in progress.
    std::string GetContent() const;
    int GetTransferId() const { return transferId_; }
    const std::string& GetHost() const { return host_; }
    int GetPort() const { return port_; }
    const std::string& GetPath() const { return path_; }
    const std::string& GetProtocol() const { return protocol_; }

    // The stream's string limit: a longer content is recorded empty.
    static constexpr size_t kMaxRecordedContent = 32767;

    // From the start of a transfer to its last byte, connecting and sending included:
    // a crash report is small, and a user waiting on the upload window should not
    // have to press Abort for a server that answers nothing or a byte at a time.
    static constexpr std::chrono::milliseconds kDefaultTimeLimit{60000};
    // For the transfers started after the call.
    void SetTimeLimit(std::chrono::milliseconds limit) { timeLimit_ = limit; }

private:
    void PrepareUrl(const std::string& url);
    void StartThread();
    void TransferThreadBody();
    // True when the socket is ready or the transfer is done; false after a failed
    // wait or once the time limit passed (the result says which).
    bool WaitForSocket(Platform::TcpSocket& socket, bool readable, bool writable);
    void SetFailure(int code);
    void UpdateStatus();
    void JoinThread();
    void StopWaitingForDemo();

    int transferId_;
    std::string request_;
    std::string url_, protocol_, host_, path_;
    int port_ = 80;
    int announcedLength_ = 0;
    std::chrono::milliseconds timeLimit_ = kDefaultTimeLimit;
    std::chrono::steady_clock::time_point deadline_;  // of the running transfer
    mutable std::mutex contentLock_;
    std::string content_;
    std::atomic<bool> busy_{false};
    std::atomic<bool> threadRunning_{false};
    std::atomic<bool> done_{false};
    std::atomic<bool> aborted_{false};
    std::atomic<int> result_{HTTP_RESULT_NONE};
    int lastRecordedResult_ = HTTP_RESULT_NONE;
    bool waitingForDemo_ = false;
    std::thread thread_;
};

// The one process-wide client, built at static initialisation.
extern HTTPTransfer gHTTPTransfer;

}  // namespace Tamo
