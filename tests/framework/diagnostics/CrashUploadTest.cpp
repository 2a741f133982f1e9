/*
 * Checks crash report uploads from the host name to the bytes a server receives. The first two
 * tests call the host check and the boundary choice alone, the latter with a predictable random
 * source. The last builds a whole request, sends it twice through an HTTPTransfer to a Python
 * sink, and compares the sink's log with the report part by part. The sink must be up before the
 * request is built, since the host carries its port.
 */
#include "framework/diagnostics/CrashUpload.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "framework/diagnostics/HTTPTransfer.h"
#include "tests/framework/diagnostics/PythonServer.h"
#include "tests/framework/diagnostics/UploadSinkLog.h"
#include "tests/support/TempHome.h"

namespace Tamo {
namespace {

TEST(CrashUpload, OnlyAPlainHostAndPortCountAsAServer) {
    // A DNS label may have 63 characters at most, so 64 is the first length refused.
    const std::string longLabel(64, 'a');
    std::string longName;
    while (longName.size() < 254)
        longName += "abcdefghi.";
    // Cutting 260 characters to 254 leaves 25 labels of nine letters with their dots and a last
    // "abcd". No label is too long and the name does not end in a dot, so only its total length
    // can refuse it.
    longName.resize(254);
    struct Case {
        std::string host;
        bool valid;
    };
    const Case cases[] = {
        {"reports.example.com", true},
        {"h", true},
        {"127.0.0.1:8080", true},
        {"a-b.c:1", true},
        {"x:65535", true},
        {"", false},
        {" ", false},
        {"h\r\nX: y", false},
        {"h/p", false},
        {"http://h", false},
        {"user@h", false},
        {"-h", false},
        {"h-", false},
        {"h:0", false},
        {"h:65536", false},
        {"h:", false},
        {"h:8o", false},
        {longLabel, false},
        {longName, false},
        {"h..c", false},
        {"h.", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsValidReportServerHost(c.host), c.valid) << c.host;
}

TEST(CrashUpload, TheBoundaryIsDrawnAgainWhileATextHoldsIt) {
    int draws = 0;
    // Each byte holds the number of the draw: zeros first, then ones. Twelve bytes of 01 print as
    // 24 hex digits, which gives the second boundary expected below.
    auto random = [&](uint8_t* bytes, size_t size) {
        for (size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<uint8_t>(draws);
        ++draws;
    };
    const std::string first = "---------------------------" + std::string(24, '0');
    EXPECT_EQ(ChooseUploadBoundary("text with " + first + " inside", random),
              "---------------------------" +
                  std::string(24, '0').replace(0, 24, "010101010101010101010101"));
    EXPECT_EQ(draws, 2);
    EXPECT_EQ(ChooseUploadBoundary("").size(), 27u + 24u);
}

TEST(CrashUpload, TheSinkReceivesEveryFieldInOrderAndByteExact) {
    TamoTest::TempHome home;
    const std::string log = home.Path("sink.log");
    TamoTest::PythonServer sink(
        {TamoTest::SourceDir() + "/tests/framework/diagnostics/upload_sink.py", log, "500", "200"});
    ASSERT_GT(sink.Port(), 0);
    const std::string host = "127.0.0.1:" + std::to_string(sink.Port());

    UploadReport report;
    report.fields = {{"extra", "one\r\ntwo"}, {"bad\"name", "dropped"}};
    report.product = "Hov";
    report.version = "1.0.0";
    // The old fixed boundary and a forged part stay inside the one field.
    report.userText =
        "It broke \xe9\r\n-----------------------------7d3e1f30eec\r\n"
        "Content-Disposition: form-data; name=\"errortitle\"\r\n\r\nforged\r\n";
    report.title = "Exception at 0002:0002FCF7";
    report.text = "Exception: Access Violation (code 0xc0000005)\r\nModule: widget_check\r\n";
    report.attach = true;
    // The length is given because the zero byte would end a plain C string after DEMO.
    report.attachment = std::string("DEMO\0\x01\xff", 7);
    const std::string request = BuildUploadRequest(host, report);

    // The first answer is a failure, as the progress window would see it; the retry
    // gets through.
    HTTPTransfer transfer;
    transfer.SendRequestString(host, request);
    transfer.WaitForResult();
    EXPECT_EQ(transfer.GetResultCode(), HTTP_RESULT_OTHER_STATUS);
    transfer.Reset();
    transfer.SendRequestString(host, request);
    transfer.WaitForResult();
    EXPECT_EQ(transfer.GetResultCode(), HTTP_RESULT_FINISHED);

    const std::vector<Received> received = ReadSinkLog(log);
    // A missing request must stop the test here, as back() needs an entry. The last entry is the
    // retry.
    ASSERT_EQ(received.size(), 2u);
    const Received& got = received.back();
    EXPECT_TRUE(got.lengthOk);
    EXPECT_EQ(got.host, host);
    // The report's own fields come first, then the fixed ones. The field with a quote in its name
    // is absent.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"extra", "one\r\ntwo"},         {"prod", report.product},     {"version", report.version},
        {"usertext", report.userText},   {"errortitle", report.title}, {"errortext", report.text},
        {"demofile", report.attachment},
    };
    ASSERT_EQ(got.parts.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(got.parts[i].name, expected[i].first);
        EXPECT_EQ(got.parts[i].value, expected[i].second) << expected[i].first;
    }
}

}  // namespace
}  // namespace Tamo
