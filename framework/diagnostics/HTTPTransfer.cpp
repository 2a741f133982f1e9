/*
 * Sends one prepared request over TCP on a worker thread and keeps the result where the caller can
 * poll it. SendRequestString resets the transfer, splits the url and starts the thread, which
 * connects, sends, and feeds the reply to the parser. The threads meet in a few atomics and in
 * content_, which has its own lock; the worker stores the content before the final result.
 * Recording and replaying happen in UpdateStatus on the polling caller's side, so a replayed
 * transfer advances only while someone calls GetResultCode or WaitForResult.
 */
#include "framework/diagnostics/HTTPTransfer.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>

#include "framework/diagnostics/CrashHandler.h"
#include "framework/diagnostics/HttpDemoHost.h"
#include "framework/diagnostics/HttpResponseParser.h"
#include "platform/net/Socket.h"

namespace Tamo {

namespace {
// A demo's results are matched by transfer id, so playback has to draw the same numbers as the
// recording did. Each send draws two, one in Reset and one in PrepareUrl; dropping either would
// shift the ids against existing demos.
std::atomic<int> gNextTransferId{1};
std::atomic<HttpDemoHost*> gHttpDemoHost{nullptr};

// The longest single socket wait, and so roughly how long an Abort can go unnoticed during one.
constexpr int kSliceMs = 100;
constexpr size_t kReadSize = 256;

void Sleep20() {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}
}  // namespace

void SetHttpDemoHost(HttpDemoHost* host) {
    gHttpDemoHost = host;
}

HttpDemoHost* GetHttpDemoHost() {
    return gHttpDemoHost.load();
}

HTTPTransfer::HTTPTransfer() : transferId_(gNextTransferId++) {}

// Aborting first keeps the join from lasting up to the whole time limit; a name lookup under way
// still has to return.
HTTPTransfer::~HTTPTransfer() {
    Abort();
    JoinThread();
    StopWaitingForDemo();
}

void HTTPTransfer::JoinThread() {
    // A thread that joins itself gets an exception instead of an end, hence the id check.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
        thread_.join();
}

// Does nothing unless a wait was announced, so it can be called from several places and the host
// still hears of the end once.
void HTTPTransfer::StopWaitingForDemo() {
    if (!waitingForDemo_)
        return;
    waitingForDemo_ = false;
    if (HttpDemoHost* host = GetHttpDemoHost())
        host->HttpTransferWaiting(false);
}

void HTTPTransfer::SendRequestString(const std::string& url, const std::string& request) {
    PrepareUrl(url);
    request_ = request;
    StartThread();
}

int HTTPTransfer::GetResultCode() {
    UpdateStatus();
    return result_.load();
}

// Only raises flags; the result becomes ABORTED when the thread winds up. aborted_ is set before
// done_, so a thread that stops because of done_ also finds the reason.
void HTTPTransfer::Abort() {
    aborted_ = true;
    done_ = true;
}

// Ends a running transfer before clearing anything, since the thread reads host_, request_ and the
// flags without a lock. The join after the wait covers the thread's last steps. Blocks for as long
// as the thread needs to notice the abort.
void HTTPTransfer::Reset() {
    if (threadRunning_) {
        Abort();
        WaitForResult();
    }
    JoinThread();
    StopWaitingForDemo();
    // Needed for a replayed transfer that never got its result: it has no thread to clear the
    // flag.
    busy_ = false;
    transferId_ = gNextTransferId++;
    result_ = HTTP_RESULT_NONE;
    lastRecordedResult_ = HTTP_RESULT_NONE;
    {
        std::lock_guard<std::mutex> lock(contentLock_);
        content_.clear();
    }
    url_.clear();
    request_.clear();
    path_.clear();
    done_ = false;
    aborted_ = false;
}

void HTTPTransfer::WaitForResult() {
    while (busy_) {
        UpdateStatus();
        // UpdateStatus may itself have ended a replayed transfer; checking again saves a pointless
        // sleep.
        if (!busy_)
            break;
        Sleep20();
    }
}

std::string HTTPTransfer::GetContent() const {
    // The thread fills the content before it publishes the final result.
    if (result_.load(std::memory_order_acquire) == HTTP_RESULT_IN_PROGRESS)
        return std::string();
    std::lock_guard<std::mutex> lock(contentLock_);
    return content_;
}

// Splits the url without checking it. For "srv:8080" there is neither "//" nor '/', so the host is
// "srv", the port 8080 and the path "/". The path and protocol only serve the getters, as the
// request text comes complete from the caller.
void HTTPTransfer::PrepareUrl(const std::string& url) {
    Reset();
    transferId_ = gNextTransferId++;
    url_ = url;
    done_ = false;
    aborted_ = false;
    // Has to be set before the thread starts: at its end the thread turns only IN_PROGRESS into
    // the parser's outcome.
    result_ = HTTP_RESULT_IN_PROGRESS;
    {
        std::lock_guard<std::mutex> lock(contentLock_);
        content_.clear();
    }
    announcedLength_ = 0;
    port_ = 80;
    protocol_.clear();

    size_t start = 0;
    const size_t slashes = url.find("//");
    if (slashes != std::string::npos) {
        // Leaves out the colon before the slashes: after "http:" they are found at 5, and the
        // first 4 characters are "http".
        protocol_ = slashes > 0 ? url.substr(0, slashes - 1) : std::string();
        start = slashes + 2;
    }
    const size_t slash = url.find('/', start);
    if (slash != std::string::npos) {
        host_ = url.substr(start, slash - start);
        path_ = url.substr(slash);
    } else {
        host_ = url.substr(start);
        path_ = "/";
    }
    // Searched after the path has been cut off, so a colon in the path is not taken for a port.
    const size_t colon = host_.find(':');
    if (colon != std::string::npos) {
        port_ = std::atoi(host_.c_str() + colon + 1);
        host_.erase(colon);
    }
}

void HTTPTransfer::StartThread() {
    // Set for a replayed transfer too, so that WaitForResult waits for the demo's result.
    busy_ = true;
    HttpDemoHost* host = GetHttpDemoHost();
    if (host && host->DemoPlaying()) {
        // The result comes from the demo; playback keeps its command 17 for us.
        waitingForDemo_ = true;
        host->HttpTransferWaiting(true);
        return;
    }
    // The name lookup counts towards the limit but is not cut short by it: the
    // system's resolver has limits of its own.
    deadline_ = std::chrono::steady_clock::now() + timeLimit_;
    // Set before the thread exists. Set afterwards, it could overwrite the false of a thread that
    // had already finished, and Reset would take the transfer for a running one.
    threadRunning_ = true;
    thread_ = std::thread([this] { TransferThreadBody(); });
}

// Raising done_ as well makes the remaining loops of the thread body fall through to its common
// end.
void HTTPTransfer::SetFailure(int code) {
    result_.store(code, std::memory_order_release);
    done_ = true;
}

// True also means "done", so a caller has to look at done_ again before it uses the socket.
bool HTTPTransfer::WaitForSocket(Platform::TcpSocket& socket, bool readable, bool writable) {
    for (;;) {
        if (done_)
            return true;
        // Checked before every wait, so a server that keeps the socket ready with a
        // byte now and then runs into the limit as surely as a silent one.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline_ - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            SetFailure(HTTP_RESULT_TIMED_OUT);
            return false;
        }
        // Waits in slices so that done_ is looked at in between: with 250 ms left the waits are at
        // most 100, 100 and 50 ms.
        const int slice = static_cast<int>(std::min<int64_t>(left.count(), kSliceMs));
        switch (socket.Wait(readable, writable, slice)) {
            case Platform::WaitResult::Failed:
                SetFailure(HTTP_RESULT_SOCKET_FAILED);
                return false;
            case Platform::WaitResult::Ready:
                return true;
            case Platform::WaitResult::TimedOut:
                break;
        }
    }
}

// The loop runs once; its breaks all lead to the shared end below, which closes the socket,
// publishes the content and settles the result.
void HTTPTransfer::TransferThreadBody() {
    Platform::TcpSocket socket;
    HttpResponseParser parser;
    bool parsed = false;
    do {
        if (!socket.Create()) {
            SetFailure(HTTP_RESULT_SOCKET_FAILED);
            break;
        }
        if (done_)
            break;
        uint32_t address = 0;
        if (!Platform::ResolveIPv4(host_, &address)) {
            SetFailure(HTTP_RESULT_RESOLVE_FAILED);
            break;
        }
        const Platform::ConnectResult connected =
            socket.Connect(address, static_cast<uint16_t>(port_));
        if (connected == Platform::ConnectResult::Failed) {
            SetFailure(HTTP_RESULT_CONNECT_FAILED);
            break;
        }
        if (connected == Platform::ConnectResult::InProgress) {
            // Writable once the handshake ended either way; SO_ERROR tells which.
            const bool ready = WaitForSocket(socket, false, true);
            if (!ready || (!done_ && !socket.ConnectSucceeded())) {
                // A timeout keeps its own code; a failed wait or a refused handshake is reported
                // as a failed connect, even where WaitForSocket had set SOCKET_FAILED.
                if (result_ != HTTP_RESULT_TIMED_OUT)
                    SetFailure(HTTP_RESULT_CONNECT_FAILED);
                break;
            }
        }
        size_t sent = 0;
        // Send may take only part of the data: if 3000 of 5000 bytes go out, the next call starts
        // at offset 3000 with 2000 left.
        while (sent < request_.size() && !done_) {
            if (!WaitForSocket(socket, false, true) || done_)
                break;
            const ssize_t n = socket.Send(request_.data() + sent, request_.size() - sent);
            if (n <= 0) {
                SetFailure(HTTP_RESULT_SEND_FAILED);
                break;
            }
            sent += static_cast<size_t>(n);
        }
        char bytes[kReadSize];
        while (!done_) {
            if (!WaitForSocket(socket, true, false) || done_)
                break;
            // A close (or a failing read) ends the receive; the parser tells whether
            // the response was whole by then.
            const ssize_t n = socket.Receive(bytes, sizeof bytes);
            const HttpResponseParser::Outcome outcome =
                n <= 0 ? parser.Close() : parser.Feed(bytes, static_cast<size_t>(n));
            if (outcome != HttpResponseParser::Running) {
                parsed = true;
                break;
            }
        }
    } while (false);
    socket.Close();

    if (parsed) {
        {
            std::lock_guard<std::mutex> lock(contentLock_);
            content_ = parser.Content();
        }
        announcedLength_ = parser.AnnouncedLength();
    }
    // An abort wins over whatever else happened, even a complete response. Otherwise a failure
    // already stored stays, and only IN_PROGRESS is replaced. The parser's outcome is stored as a
    // plain number, so its values have to agree with HttpTransferResult.
    if (aborted_) {
        SetFailure(HTTP_RESULT_ABORTED);
    } else if (result_ == HTTP_RESULT_IN_PROGRESS) {
        // Only a response that ended as delimited is a success.
        const int outcome =
            parsed ? static_cast<int>(parser.State()) : static_cast<int>(HTTP_RESULT_MALFORMED);
        result_.store(outcome, std::memory_order_release);
    }
    // Cleared last, after the result is stored: WaitForResult returns once busy_ is false, and its
    // caller then expects a final result.
    threadRunning_ = false;
    busy_ = false;
}

// During playback it takes the result from the demo; otherwise it hands the host each change of
// the result that a poll notices. Without a host it does nothing.
void HTTPTransfer::UpdateStatus() {
    HttpDemoHost* host = GetHttpDemoHost();
    if (!host)
        return;
    if (host->DemoPlaying()) {
        int result = 0;
        std::string content;
        if (host->ReadHttpResult(transferId_, result, content)) {
            {
                std::lock_guard<std::mutex> lock(contentLock_);
                content_ = content;
            }
            result_.store(result, std::memory_order_release);
            // Keeps the replayed result from being recorded as a new one when playback has ended.
            lastRecordedResult_ = result;
            // A final result ends the replayed transfer, or WaitForResult never would.
            if (result != HTTP_RESULT_IN_PROGRESS) {
                busy_ = false;
                StopWaitingForDemo();
            }
        }
        return;
    }
    const int result = result_.load(std::memory_order_acquire);
    if (result == lastRecordedResult_)
        return;
    std::string content;
    // The start of a transfer is recorded without content, which does not exist yet.
    if (result != HTTP_RESULT_IN_PROGRESS) {
        std::lock_guard<std::mutex> lock(contentLock_);
        if (content_.size() <= kMaxRecordedContent)
            content = content_;
    }
    host->RecordHttpResult(transferId_, result, content);
    lastRecordedResult_ = result;
}

// Between the crash-report texts and the windows' texts, as the program globals
// are built; all of them in this one file so that their order is the written one.
std::string gCrashReportTitle;
std::string gCrashReportText;
std::string gCrashReportUserText;
std::string gCrashReportAttachment;
// Statics of one file are destroyed in reverse order, so at exit this destructor, which may have
// to end a running thread, comes before those of the report texts above.
HTTPTransfer gHTTPTransfer;
const std::wstring gCrashWindowHeading = L"An unexpected error has occured!";
std::string gReportServerText;
const std::wstring gCrashWindowRequest =
    L"Please help out by providing as much information as you can about this crash.";
const std::wstring gUploadFailureText = L"Failed to connect to server.";

}  // namespace Tamo
