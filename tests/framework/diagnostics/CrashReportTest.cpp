/*
 * Checks how a crash report is put together, from single formatted lines up to the file the
 * exception filter writes. The line cases give fixed values to a ReportText over a local buffer
 * and compare the exact text, so spacing and digit counts matter. The last case publishes
 * application facts first, then runs the filter, which combines them with the fault and module
 * data.
 */
#include "framework/diagnostics/CrashReport.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/diagnostics/CrashHandler.h"
#include "platform/crash/Crash.h"
#include "tests/support/TempHome.h"

namespace Tamo {
namespace {

// Returns a copy, so the result outlives the local buffer that the text was written into.
std::string Build(void (*add)(ReportText&)) {
    char buffer[1024];
    ReportText text(buffer, sizeof buffer);
    add(text);
    return std::string(text.Text(), text.Size());
}

TEST(CrashReport, TheExceptionLineNamesKnownCodesInLowerCaseHex) {
    struct Case {
        uint32_t code;
        std::string expected;
    };
    // Three number styles share the line: the code is lower-case hex without padding (zero gives
    // 0x0), the address sixteen upper-case digits, the thread upper-case without padding. A code
    // with no known name also changes the opening words.
    const Case cases[] = {
        {0xC0000005u,
         "Exception: Access Violation (code 0xc0000005) at address 00000000004010AB in thread "
         "1F\r\n"},
        {0xC00000FDu,
         "Exception: Stack Overflow (code 0xc00000fd) at address 00000000004010AB in thread "
         "1F\r\n"},
        {0x00000000u, "Exception: Wait 0 (code 0x0) at address 00000000004010AB in thread 1F\r\n"},
        {0xE0000006u,
         "Unknown exception: (code 0xe0000006) at address 00000000004010AB in thread 1F\r\n"},
    };
    for (const Case& c : cases) {
        char buffer[256];
        ReportText text(buffer, sizeof buffer);
        AddExceptionLine(text, c.code, 0x4010AB, 0x1F);
        EXPECT_EQ(text.Text(), c.expected);
    }
}

TEST(CrashReport, ParseHexNumberStopsAtTheFirstOtherCharacter) {
    struct Case {
        const char* text;
        bool ok;
        uint32_t value;
    };
    // A failed parse still stores what it had read: "12 4" gives 0x12, and "0x10" stops at the x
    // with 0. Empty text fails with 0. Eight digits fill the 32-bit result.
    const Case cases[] = {
        {"0001", true, 1},  {"00aF", true, 0xAF},  {"FFFFFFFF", true, 0xFFFFFFFFu},
        {"00G1", false, 0}, {"12 4", false, 0x12}, {"", false, 0},
        {"0x10", false, 0},
    };
    for (const Case& c : cases) {
        // None of the rows expects 99, so a parse that left the value untouched would show up.
        uint32_t value = 99;
        EXPECT_EQ(ParseHexNumber(c.text, std::char_traits<char>::length(c.text), &value), c.ok)
            << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST(CrashReport, FileNamePartAndBoundedText) {
    EXPECT_STREQ(GetFileNamePart("C:\\games\\hov.exe"), "hov.exe");
    EXPECT_STREQ(GetFileNamePart("/usr/lib/libc.so.6"), "libc.so.6");
    EXPECT_STREQ(GetFileNamePart("plain"), "plain");
    EXPECT_STREQ(GetFileNamePart("dir/"), "");

    // Eight bytes hold seven characters and the terminator. After "abcdef" there is room for one
    // digit of ABCD, so a number may be cut in the middle.
    char small[8];
    ReportText text(small, sizeof small);
    text.Add("abcdef");
    text.Hex(0xABCD, 4);
    EXPECT_STREQ(text.Text(), "abcdefA");  // cut to fit, terminated
    EXPECT_EQ(Build([](ReportText& t) {
                  t.Dec(7, 2);
                  t.Char(':');
                  t.Hex(0x2b, 4, false);
              }),
              "07:002b");
}

TEST(CrashReport, TheApplicationsLinesTakeHoursMinutesAndSeconds) {
    CrashInfoFields fields;
    fields.productName = "Hov";
    fields.productVersion = "1.2";
    // 3725 seconds are 1 hour (3600), 2 minutes (120) and 5 seconds, each shown with two digits.
    fields.secondsLoaded = 3725;
    // The report states the reverse of this flag, so false becomes "Fullscreen: Yes".
    fields.windowed = false;
    fields.mainThreadId = 0x2A;
    char buffer[256];
    ReportText text(buffer, sizeof buffer);
    AddCrashInfoText(text, fields);
    EXPECT_STREQ(text.Text(),
                 "Product: Hov\r\nVersion: 1.2\r\nTime Loaded: 01:02:05\r\nFullscreen: Yes\r\n"
                 "Primary ThreadId: 2A\r\n");
}

TEST(CrashReport, RegistersKeepTheirLineLayout) {
    Platform::Crash::FaultFacts facts;
    facts.registers.rax = 1;
    facts.registers.r15 = 0xF;
    facts.registers.rip = 0x401000;
    facts.registers.cs = 0x33;
    facts.registers.flags = 0x246;
    char buffer[1024];
    ReportText text(buffer, sizeof buffer);
    AddRegisterLines(text, facts);
    // A general register takes sixteen digits. substr(1) drops one zero to make room for a final
    // digit, while segment registers take four digits and the flags eight.
    const std::string zero(16, '0');
    EXPECT_EQ(std::string(text.Text()),
              "RAX:" + zero.substr(1) + "1 RBX:" + zero + " RCX:" + zero + " RDX:" + zero +
                  " RSI:" + zero + " RDI:" + zero + "\r\nR8:" + zero + " R9:" + zero +
                  " R10:" + zero + " R11:" + zero + " R12:" + zero + " R13:" + zero +
                  " R14:" + zero + " R15:" + zero.substr(1) +
                  "F\r\nRIP:0000000000401000 RSP:" + zero + "  RBP:" + zero +
                  "\r\nCS:0033 SS:0000 DS:0000 ES:0000 FS:0000 GS:0000\r\nFlags:00000246\r\n\r\n");
}

TEST(CrashReport, TheFilterWritesCrashTxtIntoThePublishedDataFolder) {
    TamoTest::TempHome home;
    CrashReportFacts app;
    app.applicationExists = true;
    app.productName = "Check";
    app.productVersion = "9.9";
    // The folder is reported back exactly as published, backslashes included, yet the file must
    // turn up under the same path with forward slashes.
    app.dataFolder = home.Path("data\\Company\\Check\\");  // the framework's separators
    PublishCrashReportFacts(app);
    EXPECT_EQ(CrashReportFolder(), app.dataFolder);

    // Done before the filter runs, so that it can match the fault address to a loaded module.
    Platform::Crash::RefreshModuleTable();
    Platform::Crash::FaultFacts facts;
    facts.code = 0xC0000005u;
    // A real function of this test program, so the module found is the program itself. The name
    // expected below therefore has to follow the name of the test executable.
    facts.address = reinterpret_cast<uintptr_t>(&ParseHexNumber);
    facts.registers.rip = facts.address;
    facts.thread = 7;
    const std::string report = CrashExceptionFilter(facts);
    const std::string file = TamoTest::ReadWholeFile(home.Path("data/Company/Check/crash.txt"));
    // The file holds the returned report plus one more line break.
    EXPECT_EQ(file, report + "\r\n");
    EXPECT_EQ(report.rfind("Exception: Access Violation (code 0xc0000005)", 0), 0u) << report;
    EXPECT_NE(report.find("\r\nModule: tamo_diagnostics_tests\r\nLogical Address: 0"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("\r\n\r\nProduct: Check\r\nVersion: 9.9\r\n"), std::string::npos)
        << report;
    // The published facts outlive this case, so empty ones replace them before the temporary
    // folder they point to goes away.
    PublishCrashReportFacts(CrashReportFacts{});
}

}  // namespace
}  // namespace Tamo
