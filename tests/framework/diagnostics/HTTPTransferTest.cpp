/*
 * Drives HTTPTransfer against servers on the loopback address and compares the result code and
 * content that each answer gives. A transfer is started with SendRequestString, ended by
 * WaitForResult or Abort, and read with GetResultCode and GetContent. Scripted replies come from a
 * LoopbackServer, which uses them up in order, one for each connection. The resolver and the demo
 * host are process-wide hooks, so a test that sets one sets it to null again at its end. FakeDemo
 * stands in for a demo stream that records results and plays them back without a connection.
 */
#include "framework/diagnostics/HTTPTransfer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "framework/diagnostics/HttpDemoHost.h"
#include "platform/net/Socket.h"
#include "tests/framework/diagnostics/LoopbackServer.h"
#include "tests/framework/diagnostics/PythonServer.h"
#include "tests/support/TempHome.h"

namespace Tamo {
namespace {

using TamoTest::LoopbackServer;
using After = LoopbackServer::After;

const std::string kRequest = "GET /x HTTP/1.1\r\nHost: test\r\n\r\n";

// A transfer may be passed again after it ended, since each send starts with a reset of its own.
int RunTransfer(HTTPTransfer& transfer, const std::string& url,
                const std::string& request = kRequest) {
    transfer.SendRequestString(url, request);
    transfer.WaitForResult();
    return transfer.GetResultCode();
}

TEST(HTTPTransfer, UrlsGiveHostPortAndPath) {
    struct Case {
        std::string url, protocol, host, path;
        int port;
    };
    const Case cases[] = {
        {"reports.example:8080/submit/here", "", "reports.example", "/submit/here", 8080},
        {"http://reports.example", "http", "reports.example", "/", 80},
        {"127.0.0.1", "", "127.0.0.1", "/", 80},
    };
    // Nothing listens on these; the host part is all that is checked.
    Platform::SetResolverForTesting([](const std::string&, uint32_t*) { return false; });
    for (const Case& c : cases) {
        HTTPTransfer transfer;
        transfer.SendRequestString(c.url, kRequest);
        EXPECT_EQ(transfer.GetProtocol(), c.protocol) << c.url;
        EXPECT_EQ(transfer.GetHost(), c.host) << c.url;
        EXPECT_EQ(transfer.GetPath(), c.path) << c.url;
        EXPECT_EQ(transfer.GetPort(), c.port) << c.url;
        // The transfer has to be over before the resolver is put back, or its lookup could reach
        // the real one.
        transfer.Abort();
        transfer.WaitForResult();
    }
    Platform::SetResolverForTesting(nullptr);
}

// One scripted answer and what the client makes of it. In result, 0 is a whole answer, 3 the 404,
// 4 the other statuses in the table, and 10 an answer cut short, malformed or too large.
struct ResponseCase {
    const char* name;
    std::string response;
    After after;
    int result;
    std::string content;
};

// The parameter is true to write the answer a byte at a time, which splits the status line,
// headers, chunk lines and body at every place a read could end.
class Responses : public testing::TestWithParam<bool> {};

TEST_P(Responses, EachEndsWithItsResultWholeOrOneBytePerWrite) {
    const bool bytewise = GetParam();
    // Chunk sizes are hexadecimal: 1a is 26 bytes, and 100001 is 1048577, one past 1 MiB. ffffffff
    // would be -1 in a signed 32-bit number and must not pass as a small size. Spaces around a
    // size are accepted, and the line of the zero chunk ends the body even without the blank line
    // after it. With identity the framing is ordinary content. KeepOpen makes the client find the
    // end in the bytes themselves.
    const std::vector<ResponseCase> cases = {
        {"length, kept open", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", After::KeepOpen,
         0, "hello"},
        {"length 0, kept open", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", After::KeepOpen, 0,
         ""},
        {"chunked",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1a\r\n" + std::string(26, 'c') +
             "\r\n0\r\n\r\n",
         After::KeepOpen, 0, std::string(26, 'c')},
        {"two chunks",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nab\r\n 3 \r\ncde\r\n0\r\n",
         After::KeepOpen, 0, "abcde"},
        {"gzip counts as chunked",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\n3\r\nxyz\r\n0\r\n", After::KeepOpen, 0,
         "xyz"},
        {"identity is not chunked",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: identity\r\n\r\n3\r\nxyz", After::Close, 0,
         "3\r\nxyz"},
        {"to the close", "HTTP/1.1 200 OK\r\nServer: t\r\n\r\nall of it", After::Close, 0,
         "all of it"},
        {"404", "HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\n\r\nno!", After::KeepOpen, 3, ""},
        {"500", "HTTP/1.1 500 Oops\r\n\r\n", After::KeepOpen, 4, ""},
        {"500, version 1.0", "HTTP/1.0 500 Oops\r\n\r\n", After::KeepOpen, 4, ""},
        {"short status line", "HTTP/1.1 2\r\n\r\n", After::KeepOpen, 4, ""},
        {"closed before the status line", "", After::Close, 10, ""},
        {"closed inside the status line", "HTTP/1.1 200", After::Close, 10, ""},
        {"short body", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nhello", After::Close, 10,
         "hello"},
        {"closed inside a chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nab",
         After::Close, 10, "ab"},
        {"bad chunk line", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nab\r\n0\r\n",
         After::KeepOpen, 10, ""},
        {"negative chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nffffffff\r\nab",
         After::KeepOpen, 10, ""},
        {"oversize length", "HTTP/1.1 200 OK\r\nContent-Length: 2000000\r\n\r\nabc",
         After::KeepOpen, 10, ""},
        {"oversize chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n100001\r\nabc",
         After::KeepOpen, 10, ""},
    };
    LoopbackServer server;
    for (const ResponseCase& c : cases) {
        server.Script({c.response, bytewise, c.after});
        HTTPTransfer transfer;
        EXPECT_EQ(RunTransfer(transfer, server.Url()), c.result) << c.name;
        if (c.result == 0) {
            EXPECT_EQ(transfer.GetContent(), c.content) << c.name;
        }
    }
    const auto requests = server.Requests();
    // One request for each case: a failed transfer does not connect again by itself.
    ASSERT_EQ(requests.size(), cases.size());
    EXPECT_EQ(requests.front(), kRequest);  // on the wire exactly as given
}

INSTANTIATE_TEST_SUITE_P(HTTPTransfer, Responses, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Bytewise" : "Whole"; });

TEST(HTTPTransfer, ContentOverTheLimitEndsTheTransfer) {
    LoopbackServer server;
    // No length is given, so the body runs to the close. One byte past 1 MiB is enough to refuse
    // it.
    server.Script(
        {"HTTP/1.1 200 OK\r\n\r\n" + std::string(1024 * 1024 + 1, 'x'), false, After::Close});
    HTTPTransfer transfer;
    EXPECT_EQ(RunTransfer(transfer, server.Url()), HTTP_RESULT_MALFORMED);
    // A header line that never ends.
    server.Script({"HTTP/1.1 200 OK\r\nX: " + std::string(70 * 1024, 'h'), false, After::KeepOpen});
    // The 70 KiB have no line end and the connection stays open, so only a limit on the header
    // size can end this.
    EXPECT_EQ(RunTransfer(transfer, server.Url()), HTTP_RESULT_MALFORMED);
}

// Guards against numbers that wrap: 4294967297 is 2^32 + 1 and 18446744073709551617 is 2^64 + 1,
// and cut to 32 or 64 bits they would become 1. A body of one byte would then count as whole.
// Leading zeros are accepted, since the value counts and not the number of digits.
TEST(HTTPTransfer, NumbersPast32BitsAndOversizeHeadersAreRefused) {
    const std::string ok = "HTTP/1.1 200 OK\r\n";
    const std::string chunked = ok + "Transfer-Encoding: chunked\r\n\r\n";
    auto lines = [](int count, const std::string& line) {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += line;
        return text;
    };
    // The status line, the header lines and the blank line count: 100 in all pass.
    const std::string lengthLine = "Content-Length: 2\r\n";
    const std::string shortLine = "X: y\r\n";
    // 1002 bytes with its line end. 66 of them make 66132, more than 65536, while the 69 lines
    // stay under the limit of 100, so the size alone refuses the answer.
    const std::string longLine = "X: " + std::string(997, 'h') + "\r\n";
    const struct {
        const char* name;
        std::string response;
        int result;
        std::string content;
    } cases[] = {
        {"length past 32 bits", ok + "Content-Length: 4294967297\r\n\r\nab", 10, ""},
        {"length past 64 bits", ok + "Content-Length: 18446744073709551617\r\n\r\nab", 10, ""},
        {"length with letters", ok + "Content-Length: 2x\r\n\r\nab", 10, ""},
        {"length with leading zeros", ok + "Content-Length:  000000000002 \r\n\r\nab", 0, "ab"},
        {"chunk past 32 bits", chunked + "100000001\r\nab\r\n0\r\n", 10, ""},
        {"chunk with leading zeros", chunked + "000000000002\r\nab\r\n0\r\n", 0, "ab"},
        {"100 lines", ok + lengthLine + lines(97, shortLine) + "\r\nab", 0, "ab"},
        {"101 lines", ok + lengthLine + lines(98, shortLine) + "\r\nab", 10, ""},
        {"over 64 KiB in 69 lines", ok + lengthLine + lines(66, longLine) + "\r\nab", 10, ""},
    };
    LoopbackServer server;
    for (const auto& c : cases) {
        // The server keeps the connection open: only the parse can end the transfer.
        server.Script({c.response, false, After::KeepOpen});
        HTTPTransfer transfer;
        // Keeps a parser that waits for more from hanging the test: it would end as timed out, not
        // with the code in the table.
        transfer.SetTimeLimit(std::chrono::seconds(10));
        EXPECT_EQ(RunTransfer(transfer, server.Url()), c.result) << c.name;
        EXPECT_EQ(transfer.GetContent(), c.content) << c.name;
    }
}

TEST(HTTPTransfer, AHostileServerCannotKeepTheTransferPastItsTimeLimit) {
    constexpr auto kLimit = std::chrono::milliseconds(500);
    // Each server would go on for more than 5 s; the client ends well before.
    const std::string trickle =
        "HTTP/1.1 200 OK\r\nContent-Length: 200\r\n\r\n" + std::string(200, 't');
    std::string endlessHeaders = "HTTP/1.1 200 OK\r\n";
    for (int i = 0; i < 5000; ++i)
        endlessHeaders += "X: y\r\n";
    // The trickled answer has a 40-byte head and 200 bytes of body, 6 s at 25 ms a byte; at the
    // limit about 20 bytes have come, so its content is still empty. The header lines come six
    // bytes each ms, and the limit of 100 lines is passed long before 500 ms, hence malformed and
    // not timed out.
    const struct {
        const char* name;
        LoopbackServer::Reply reply;
        int result;
    } cases[] = {
        {"silent", {"", false, After::KeepOpen, true}, HTTP_RESULT_TIMED_OUT},
        {"a byte every 25 ms",
         {trickle, true, After::KeepOpen, false, 0, 25},
         HTTP_RESULT_TIMED_OUT},
        {"a short header line every ms",
         {endlessHeaders, false, After::KeepOpen, false, 6, 1},
         HTTP_RESULT_MALFORMED},
    };
    // Waited for two seconds past the limit at most, then aborted, so that a client
    // without a limit fails here instead of hanging.
    auto expectEndsInTime = [&](const std::string& name, const std::string& url, int result) {
        HTTPTransfer transfer;
        transfer.SetTimeLimit(kLimit);
        const auto start = std::chrono::steady_clock::now();
        transfer.SendRequestString(url, kRequest);
        // Polls instead of calling WaitForResult, which would block as long as the transfer does.
        while (transfer.GetResultCode() == HTTP_RESULT_IN_PROGRESS &&
               std::chrono::steady_clock::now() - start < kLimit + std::chrono::seconds(2))
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(transfer.GetResultCode(), result) << name;
        transfer.Abort();
        transfer.WaitForResult();
        EXPECT_EQ(transfer.GetContent(), "") << name;
    };
    LoopbackServer server;
    for (const auto& c : cases) {
        server.Script(c.reply);
        expectEndsInTime(c.name, server.Url(), c.result);
    }

    // A listener whose queue is full answers no handshake: the connect itself waits.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    const int queued = ::socket(AF_INET, SOCK_STREAM, 0);
    // Port 0 in the zeroed address lets the system choose; the number is known only after bind,
    // through getsockname.
    sockaddr_in self{};
    self.sin_family = AF_INET;
    self.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof self;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&self), sizeof self), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&self), &size), 0);
    // With a backlog of 0 this one connection takes the place in the queue, so the transfer's own
    // connect gets no answer.
    ASSERT_EQ(::connect(queued, reinterpret_cast<sockaddr*>(&self), sizeof self), 0);
    expectEndsInTime("never accepting", "127.0.0.1:" + std::to_string(ntohs(self.sin_port)) + "/",
                     HTTP_RESULT_TIMED_OUT);
    ::close(queued);
    ::close(listener);
}

TEST(HTTPTransfer, ConnectionFailuresHaveTheirOwnResults) {
    int port;
    {
        // The server is destroyed at the closing brace, so nothing listens any longer on the
        // number kept in port.
        LoopbackServer gone;
        port = gone.Port();
    }
    HTTPTransfer transfer;
    EXPECT_EQ(RunTransfer(transfer, "127.0.0.1:" + std::to_string(port) + "/"),
              HTTP_RESULT_CONNECT_FAILED);
    Platform::SetResolverForTesting([](const std::string&, uint32_t*) { return false; });
    EXPECT_EQ(RunTransfer(transfer, "no-such-host.invalid/"), HTTP_RESULT_RESOLVE_FAILED);
    Platform::SetResolverForTesting(nullptr);
}

TEST(HTTPTransfer, AbortEndsAWaitOnASilentServer) {
    LoopbackServer server;
    server.Script({"", false, After::Close, true});
    HTTPTransfer transfer;
    transfer.SendRequestString(server.Url(), kRequest);
    // Waits up to 200 * 10 ms for the request to arrive, so that the abort meets a transfer
    // waiting for its answer and not one still connecting.
    for (int i = 0; i < 200 && server.Requests().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(transfer.GetResultCode(), HTTP_RESULT_IN_PROGRESS);
    EXPECT_EQ(transfer.GetContent(), "");
    transfer.Abort();
    const auto start = std::chrono::steady_clock::now();
    transfer.WaitForResult();
    // Within a slice or two of the socket wait, not at some overall time-out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(transfer.GetResultCode(), HTTP_RESULT_ABORTED);
}

TEST(HTTPTransfer, ResetWhileRunningAbortsAndStartsAfresh) {
    LoopbackServer server;
    server.Script({"", false, After::Close, true});
    server.Script({"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", false, After::KeepOpen});
    HTTPTransfer transfer;
    transfer.SendRequestString(server.Url(), kRequest);
    const int firstId = transfer.GetTransferId();
    // Reset once the silent server holds the connection, so the next one is answered.
    for (int i = 0; i < 200 && server.Requests().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    transfer.Reset();
    EXPECT_EQ(transfer.GetResultCode(), HTTP_RESULT_NONE);
    EXPECT_GT(transfer.GetTransferId(), firstId);
    // Each send takes two ids: one for its reset, one for itself.
    const int beforeSend = transfer.GetTransferId();
    EXPECT_EQ(RunTransfer(transfer, server.Url()), HTTP_RESULT_FINISHED);
    EXPECT_EQ(transfer.GetTransferId(), beforeSend + 2);
    EXPECT_EQ(transfer.GetContent(), "ok");
}

// A demo stream of events (id, result, content) in the order they were recorded.
class FakeDemo : public HttpDemoHost {
public:
    struct Event {
        int id, result;
        std::string content;
    };
    // Chooses the direction: false lets a transfer record its results, true makes it read them
    // from here.
    bool playing = false;
    std::vector<Event> events;
    // Index of the event at the head of the stream. Reading moves it on, while recording appends
    // at the end and leaves it alone.
    size_t next = 0;
    // Goes up when a transfer starts to wait for an event and down when it stops, so 0 means that
    // no wait is left open.
    int waiting = 0;
    int waitingPeak = 0;

    bool DemoPlaying() override { return playing; }
    bool ReadHttpResult(int transferId, int& result, std::string& content) override {
        // Only the head is looked at, as in a stream that is read once in order. An event for
        // another id therefore holds back those behind it.
        if (next >= events.size() || events[next].id != transferId)
            return false;  // another transfer's event stays pending
        result = events[next].result;
        content = events[next].content;
        ++next;
        return true;
    }
    void RecordHttpResult(int transferId, int result, const std::string& content) override {
        events.push_back({transferId, result, content});
    }
    void HttpTransferWaiting(bool on) override {
        waiting += on ? 1 : -1;
        waitingPeak = std::max(waitingPeak, waiting);
    }
};

TEST(HTTPTransfer, ARecordedTransferReplaysWithoutAConnection) {
    FakeDemo demo;
    // The host is a local, so the hook must be cleared before this test returns.
    SetHttpDemoHost(&demo);
    int recordedId;
    {
        LoopbackServer server;
        // Written a byte at a time to give the client a chance to see the transfer in progress;
        // whether it does depends on timing, so the checks below accept both.
        server.Script({"HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\ndemo", true, After::KeepOpen});
        HTTPTransfer transfer;
        EXPECT_EQ(RunTransfer(transfer, server.Url()), HTTP_RESULT_FINISHED);
        recordedId = transfer.GetTransferId();
    }
    // In progress first (with no content) when the client saw it, then the end.
    ASSERT_GE(demo.events.size(), 1u);
    if (demo.events.size() > 1) {
        EXPECT_EQ(demo.events.front().result, HTTP_RESULT_IN_PROGRESS);
        EXPECT_EQ(demo.events.front().content, "");
    }
    EXPECT_EQ(demo.events.back().result, HTTP_RESULT_FINISHED);
    EXPECT_EQ(demo.events.back().content, "demo");
    for (const auto& event : demo.events)
        EXPECT_EQ(event.id, recordedId);

    // Playback: the ids of the replayed run are the recorded ones shifted; give the
    // events the new transfer's id, and put another transfer's event first.
    demo.playing = true;
    HTTPTransfer replayed;
    // A real connection to this port would fail, so a finished result can come only from the
    // stream.
    replayed.SendRequestString("127.0.0.1:1/", kRequest);  // nothing listens at port 1
    const int id = replayed.GetTransferId();
    // The events are put in after the send because the new id is not known sooner.
    std::vector<FakeDemo::Event> script = {{id + 100, 9, "foreign"}};
    for (auto event : demo.events) {
        event.id = id;
        script.push_back(event);
    }
    demo.events = script;
    demo.next = 0;
    EXPECT_EQ(replayed.GetResultCode(), HTTP_RESULT_IN_PROGRESS);  // the foreign event stays
    EXPECT_EQ(demo.next, 0u);
    EXPECT_EQ(demo.waiting, 1);  // playback holds the event for a waiting transfer
    // With the foreign event gone the transfer's own stands at index 0, where next still points.
    demo.events.erase(demo.events.begin());
    replayed.WaitForResult();  // returns once the replayed final result arrived
    EXPECT_EQ(replayed.GetResultCode(), HTTP_RESULT_FINISHED);
    EXPECT_EQ(replayed.GetContent(), "demo");
    EXPECT_EQ(demo.waiting, 0);
    SetHttpDemoHost(nullptr);
}

TEST(HTTPTransfer, ContentBeyondTheStreamLimitIsRecordedEmpty) {
    FakeDemo demo;
    SetHttpDemoHost(&demo);
    LoopbackServer server;
    // One byte more than the stream takes. The transfer keeps the whole content, while the
    // recorded event has the result and an empty string, so a playback would give no content.
    const std::string big(HTTPTransfer::kMaxRecordedContent + 1, 'z');
    server.Script({"HTTP/1.1 200 OK\r\n\r\n" + big, false, After::Close});
    HTTPTransfer transfer;
    EXPECT_EQ(RunTransfer(transfer, server.Url()), HTTP_RESULT_FINISHED);
    EXPECT_EQ(transfer.GetContent(), big);
    ASSERT_FALSE(demo.events.empty());
    EXPECT_EQ(demo.events.back().content, "");
    SetHttpDemoHost(nullptr);
}

}  // namespace
}  // namespace Tamo

namespace Tamo {
namespace {

TEST(HTTPTransfer, AGetFromPythonsServerGivesTheFilesBytes) {
    TamoTest::TempHome home;
    std::string bytes;
    // 7 has no factor in common with 256, so the first 256 steps give every byte value, zero, CR
    // and LF among them; a client that treats content as text would fail.
    for (int i = 0; i < 3000; ++i)
        bytes += static_cast<char>(i * 7);
    TamoTest::WriteWholeFile(home.Path("file.bin"), bytes);
    TamoTest::PythonServer server(
        {"-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", home.Root()});
    ASSERT_GT(server.Port(), 0);
    HTTPTransfer transfer;
    // The file is named by this request and not by the URL below, whose path is just "/".
    const std::string request =
        "GET /file.bin HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    EXPECT_EQ(RunTransfer(transfer, "127.0.0.1:" + std::to_string(server.Port()) + "/", request),
              HTTP_RESULT_FINISHED);
    EXPECT_EQ(transfer.GetContent(), bytes);
}

}  // namespace
}  // namespace Tamo
