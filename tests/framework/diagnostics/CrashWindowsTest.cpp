// The report's windows on the headless backend: what "Fatal Error!" offers with
// and without a report server and an application, the whole flow of a sent report
// against the Python sink (a failure, Retry, success), Abort in the progress
// window, the progress text, and where the report server setting comes from.
#include "framework/diagnostics/CrashWindows.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "framework/diagnostics/CrashHandler.h"
#include "framework/diagnostics/HTTPTransfer.h"
#include "platform/files/SettingsStore.h"
#include "platform/fonts/SystemFont.h"
#include "platform/window/Headless.h"
#include "platform/window/ModalDialog.h"
#include "platform/window/Window.h"
#include "tests/framework/diagnostics/LoopbackServer.h"
#include "tests/framework/diagnostics/PythonServer.h"
#include "tests/framework/diagnostics/UploadSinkLog.h"
#include "tests/support/TempHome.h"

namespace Tamo {
namespace {

namespace W = Platform::Window;
using W::Headless::DialogControl;
using W::Headless::DialogView;

// Runs the crash windows on the headless backend with the process-wide report texts set to known
// values. A test first registers its answers with Respond, then calls ShowCrashWindow, which
// returns when the windows are done, and last reads views_ and the boxes shown.
class CrashWindows : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::SetFallbackFontPathForTesting(TAMO_TEST_FALLBACK_FONT);
        // Settings left in the environment must not reach the windows in place of the test's own
        // answers.
        unsetenv("TAMO_HEADLESS_DIALOG_SCRIPT");
        unsetenv("TAMO_HEADLESS_BOX_ANSWER");
        W::Headless::SetDesktop({});
        ASSERT_TRUE(W::Initialize(W::Backend::Headless));
        gCrashReportText = "Exception: Access Violation (code 0xc0000005)\r\nModule: widget_check";
        gCrashReportTitle = "Exception at 0001:00000010";
        gCrashReportUserText.clear();
        gCrashReportAttachment.clear();
    }
    void TearDown() override {
        // The responder holds this fixture's address, so it goes before the fixture does.
        W::Headless::SetDialogResponder(nullptr);
        // The transfer outlives the test; a result left in it would break the check for
        // HTTP_RESULT_NONE in another test.
        gHTTPTransfer.Reset();
        W::Shutdown();
        Platform::SetFallbackFontPathForTesting("");
        gCrashReportText.clear();
        gCrashReportTitle.clear();
        gCrashReportUserText.clear();
        gCrashReportAttachment.clear();
    }

    // Each window's view as it showed, and the person's part by caption.
    void Respond(std::map<std::string, std::function<void(DialogControl&)>> byCaption) {
        // The map is captured by copy because the responder runs after Respond has returned. The
        // view is stored before the handler acts, so views_ shows each window as it opened,
        // without typed text or pressed buttons. A caption with no handler is still recorded.
        W::Headless::SetDialogResponder([this, byCaption](DialogControl& c) {
            const DialogView view = c.View();
            views_.push_back(view);
            auto it = byCaption.find(view.caption);
            if (it != byCaption.end())
                it->second(c);
        });
    }

    std::vector<DialogView> views_;
    TamoTest::TempHome home_;
};

TEST_F(CrashWindows, TheCrashWindowOffersSendingOnlyWithAServer) {
    struct Case {
        const char* what;
        std::string server;
        bool application;
        bool sendShown, sendEnabled;
        W::IntRect closeRect;
    };
    // Without a server Close Now fills the row from 8 to 392. With one, the two buttons take 188
    // units each with 8 between them: 8 to 196 and 204 to 392. A server without an application
    // still shows Send Report, but disabled.
    const Case cases[] = {
        {"no server", "", true, false, false, {8, 268, 392, 292}},
        {"server, application", "127.0.0.1:9", true, true, true, {204, 268, 392, 292}},
        {"server, no application", "127.0.0.1:9", false, true, false, {204, 268, 392, 292}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture lives through all the rounds, so the view of the round before must go or the
        // count below would grow.
        views_.clear();
        Respond({{"Fatal Error!", [](DialogControl& d) { d.Press(kCrashCloseNowId); }}});
        CrashReportSession session;
        session.serverHost = c.server;
        session.applicationExists = c.application;
        ShowCrashWindow(session, gHTTPTransfer);
        ASSERT_EQ(views_.size(), 1u);
        const DialogView& view = views_[0];
        EXPECT_EQ(view.client, (W::IntRect{0, 0, 400, 300}));
        EXPECT_TRUE(view.flags & W::kDialogFlagTopMost);
        const auto* heading = view.Item(kCrashHeadingId);
        const auto* report = view.Item(kCrashTextId);
        const auto* close = view.Item(kCrashCloseNowId);
        const auto* send = view.Item(kCrashSendReportId);
        // send is left out as it may rightly be null; whether it should be is compared with
        // sendShown below.
        ASSERT_TRUE(heading && report && close);
        EXPECT_EQ(heading->text, "An unexpected error has occured!");
        EXPECT_EQ(heading->fontName, "Arial");
        EXPECT_EQ(heading->pointSize, 9);
        EXPECT_TRUE(heading->bold);
        EXPECT_EQ(report->text, gCrashReportText);
        EXPECT_EQ(report->fontName, "Courier New");
        EXPECT_EQ(report->rect, (W::IntRect{8, 92, 392, 260}));
        EXPECT_TRUE(report->style & W::kDialogStyleReadOnly);
        EXPECT_EQ(close->text, "Close Now");
        EXPECT_EQ(close->rect, c.closeRect);
        EXPECT_EQ(send != nullptr, c.sendShown);
        if (send) {
            EXPECT_EQ(send->text, "Send Report");
            EXPECT_EQ(send->rect, (W::IntRect{8, 268, 196, 292}));
            EXPECT_EQ(send->enabled, c.sendEnabled);
        }
    }
    // Nothing was sent, and only the one window showed each time.
    EXPECT_EQ(gHTTPTransfer.GetResultCode(), HTTP_RESULT_NONE);
}

// Send Report leads to Error Details, and Continue to the progress window. There the sink's 500
// raises a box that the queued answer meets with Retry, and the 200 closes the window.
TEST_F(CrashWindows, ASentReportIsRetriedAfterAFailureAndEndsOnSuccess) {
    const std::string log = home_.Path("sink.log");
    TamoTest::PythonServer sink(
        {TamoTest::SourceDir() + "/tests/framework/diagnostics/upload_sink.py", log, "500", "200"});
    ASSERT_GT(sink.Port(), 0);
    const std::string attachment = home_.Path("last.dmo");
    TamoTest::WriteWholeFile(attachment, std::string("DEMO\0\x01", 6));
    // This global holds the file's path; the upload carries the file's bytes, as the last part
    // shows.
    gCrashReportAttachment = attachment;

    CrashReportSession session;
    // Without an application Send Report would be disabled and the flow could not begin.
    session.applicationExists = true;
    session.serverHost = "127.0.0.1:" + std::to_string(sink.Port());
    session.productName = "Product";
    session.productVersion = "1.0.0";
    session.fields = {{"build", "7"}};
    // Queued before the window runs, because ShowCrashWindow does not return until the box has
    // been answered.
    W::Headless::QueueBoxAnswer(W::IDRETRY);
    Respond({
        {"Fatal Error!", [](DialogControl& d) { EXPECT_TRUE(d.Press(kCrashSendReportId)); }},
        {"Error Details",
         [](DialogControl& d) {
             EXPECT_TRUE(d.View().Item(kCrashTextId)->focused);
             // The typed line feed arrives at the server as CR LF; see the fourth part below.
             d.Type(kCrashTextId, "It broke\nwhen I clicked");
             EXPECT_TRUE(d.Press(kCrashContinueId));
         }},
        // Nothing to do in the progress window: its timers end it.
    });
    ShowCrashWindow(session, gHTTPTransfer);

    // Three views for two uploads: the retry goes on in the same progress window.
    ASSERT_EQ(views_.size(), 3u);
    EXPECT_EQ(views_[0].caption, "Fatal Error!");
    const DialogView& details = views_[1];
    EXPECT_EQ(details.caption, "Error Details");
    EXPECT_EQ(details.Item(kCrashHeadingId)->text,
              "Please help out by providing as much information as you can about this crash.");
    EXPECT_EQ(details.Item(kCrashContinueId)->rect, (W::IntRect{8, 268, 196, 292}));
    EXPECT_EQ(details.Item(kCrashAbortId)->rect, (W::IntRect{204, 268, 392, 292}));
    EXPECT_FALSE(details.Item(kCrashTextId)->style & W::kDialogStyleReadOnly);
    const DialogView& progress = views_[2];
    EXPECT_EQ(progress.caption, "Submitting Report");
    EXPECT_EQ(progress.client, (W::IntRect{0, 0, 240, 64}));
    EXPECT_EQ(progress.Item(kCrashPleaseWaitId)->text, "Please Wait");
    EXPECT_EQ(progress.Item(kCrashPleaseWaitId)->fontName, "Tahoma");
    EXPECT_EQ(progress.Item(kCrashPleaseWaitId)->pointSize, 10);
    // Centred: 72 units are free on the left and 240 - 168 = 72 on the right.
    EXPECT_EQ(progress.Item(kCrashAbortId)->rect, (W::IntRect{72, 36, 168, 58}));

    // The failure asked once; Retry sent the report again, and the 200 ended it.
    const auto boxes = W::Headless::ShownBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Connection Failed");
    EXPECT_EQ(boxes[0].text, "Failed to connect to server.");
    // The low four bits of a message box type select its buttons; the icon and other flags lie
    // above them.
    EXPECT_EQ(boxes[0].type & 0xF, uint32_t(W::MB_RETRYCANCEL));
    EXPECT_EQ(gHTTPTransfer.GetResultCode(), HTTP_RESULT_FINISHED);
    const std::vector<Received> requests = ReadSinkLog(log);
    ASSERT_EQ(requests.size(), 2u);
    for (const Received& request : requests) {
        EXPECT_TRUE(request.lengthOk);
        EXPECT_EQ(request.host, session.serverHost);
        std::vector<std::string> names;
        for (const Part& part : request.parts)
            names.push_back(part.name);
        EXPECT_EQ(names, (std::vector<std::string>{"build", "prod", "version", "usertext",
                                                   "errortitle", "errortext", "demofile"}));
        // A mismatch of the names above does not stop the test, so the count is asserted before
        // the parts are indexed.
        ASSERT_EQ(request.parts.size(), 7u);
        EXPECT_EQ(request.parts[1].value, "Product");
        EXPECT_EQ(request.parts[3].value, "It broke\r\nwhen I clicked");
        EXPECT_EQ(request.parts[4].value, gCrashReportTitle);
        EXPECT_EQ(request.parts[5].value, gCrashReportText);
        EXPECT_EQ(request.parts[6].value, std::string("DEMO\0\x01", 6));
    }
}

// The server takes the connection but sends no answer, so it is Abort that has to end the upload,
// and an abort must not bring up the box that offers a retry.
TEST_F(CrashWindows, AbortInTheProgressWindowEndsASilentUpload) {
    TamoTest::LoopbackServer server;
    TamoTest::LoopbackServer::Reply silent;
    silent.silent = true;
    server.Script(silent);
    CrashReportSession session;
    session.applicationExists = true;
    session.serverHost = "127.0.0.1:" + std::to_string(server.Port());
    int pressed = 0;
    Respond({
        {"Fatal Error!", [](DialogControl& d) { d.Press(kCrashSendReportId); }},
        {"Error Details", [](DialogControl& d) { d.Press(kCrashContinueId); }},
        {"Submitting Report",
         [&](DialogControl& d) {
             // Abort leaves the window up until the transfer says it ended.
             pressed += d.Press(kCrashAbortId);
             EXPECT_FALSE(d.Ended());
         }},
    });
    ShowCrashWindow(session, gHTTPTransfer);
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(views_.size(), 3u);
    EXPECT_EQ(gHTTPTransfer.GetResultCode(), HTTP_RESULT_ABORTED);
    EXPECT_TRUE(W::Headless::ShownBoxes().empty());
}

// Each second adds a space and a dot until the tenth starts over: 9 gives nine dots, 10 none, and
// 21 % 10 = 1 one dot.
TEST(CrashWindowTexts, ThePleaseWaitFieldCountsSecondsModuloTen) {
    const std::pair<int, const char*> cases[] = {
        {0, "Please Wait"},       {1, "Please Wait ."},
        {3, "Please Wait . . ."}, {9, "Please Wait . . . . . . . . ."},
        {10, "Please Wait"},      {21, "Please Wait ."},
    };
    for (const auto& [count, text] : cases)
        EXPECT_EQ(PleaseWaitText(count), text) << count;
}

TEST(CrashWindowTexts, TheReportServerIsAValidHostSetting) {
    TamoTest::TempHome home;
    const std::string key = "Company\\Product";
    Platform::SettingsStore store(key);
    // ASSERT_TRUE returns from the function it stands in, which must return void; here it leaves
    // only the lambda, and the test goes on.
    auto set = [&](const std::string& value) {
        // The size counts the closing zero byte, as registry strings do. The value is stored below
        // SOFTWARE, while ReadReportServerHost takes the key without that prefix.
        ASSERT_TRUE(store.SetValue("SOFTWARE\\" + key, "ReportServerHost", Platform::kRegSz,
                                   value.c_str(), static_cast<uint32_t>(value.size() + 1)));
    };
    // These two come before the first set, while the value does not exist.
    EXPECT_EQ(ReadReportServerHost(key), "") << "not set";
    EXPECT_EQ(ReadReportServerHost(""), "") << "no settings key";
    const std::pair<std::string, std::string> cases[] = {
        {"reports.example.com:8080", "reports.example.com:8080"},
        {"127.0.0.1", "127.0.0.1"},
        {"", ""},
        {"h\r\nX: y", ""},
        {"h/p", ""},
        {"http://h", ""},
        {"user@h", ""},
    };
    for (const auto& [value, expected] : cases) {
        set(value);
        EXPECT_EQ(ReadReportServerHost(key), expected) << value;
        // A trailing backslash on the key finds the same setting.
        EXPECT_EQ(ReadReportServerHost(key + "\\"), expected) << value;
    }
    // The same value name now holds a number, and the reader must give an empty string instead of
    // taking its four bytes as text.
    const uint32_t number = 5;
    ASSERT_TRUE(store.SetValue("SOFTWARE\\" + key, "ReportServerHost", Platform::kRegDword, &number,
                               sizeof number));
    EXPECT_EQ(ReadReportServerHost(key), "") << "not a string";
}

}  // namespace
}  // namespace Tamo
