#include "framework/util/LeakTracker.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "platform/system/DebugOutput.h"
#include "tests/support/TempHome.h"

namespace Tamo {
namespace {

const std::string kDashes = std::string(59, '-') + "\n";
// The C run time's date form: "Wed Jan  3 14:05:09 2024\n".
const std::regex kHeader(
    "Memory Leak Report for [A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] "
    "[0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}\n\n");

// Sets the report switch for one test and captures the debugger output; the working
// folder is a fresh one so "mem_leaks.txt" lands there.
class LeakTrackerTest : public ::testing::Test {
protected:
    void SetUp() override {
        gLeakReportAtShutdown = true;
        Platform::SetDebugCapture([this](std::string_view t) { debug += t; });
    }
    void TearDown() override {
        Platform::SetDebugCapture(nullptr);
        gLeakReportAtShutdown = false;
    }

    // Splits a report into its header and what follows it.
    static std::string Body(const std::string& report) {
        std::smatch m;
        EXPECT_TRUE(std::regex_search(report, m, kHeader)) << report;
        EXPECT_EQ(m.position(0), 0) << report;
        return m.suffix();
    }

    TamoTest::TempHome home;
    std::string debug;
};

TEST_F(LeakTrackerTest, EmptyTableReportAtShutdown) {
    {
        LeakTracker tracker;
        EXPECT_TRUE(tracker.IsEnabled());
    }  // Shutdown writes the report
    std::string file = TamoTest::ReadWholeFile(home.Path("work/mem_leaks.txt"));
    EXPECT_EQ(Body(file), kDashes + "Total Unfreed: 0 bytes (0KB)\n\n");
    // The debugger gets a line feed of its own first, then the same text.
    ASSERT_FALSE(debug.empty());
    EXPECT_EQ(debug[0], '\n');
    EXPECT_EQ(debug.substr(1), file);
}

TEST_F(LeakTrackerTest, LeaksInAddressOrderWithSingularAndPlural) {
    LeakTracker tracker;
    int blocks[4];
    tracker.RecordAllocation(&blocks[2], 1536, "Board.cpp", 120);
    tracker.RecordAllocation(&blocks[0], 1, "Card.cpp", 7);
    tracker.RecordAllocation(&blocks[3], 99, "Gone.cpp", 1);
    tracker.ForgetAllocation(&blocks[3]);
    EXPECT_EQ(tracker.AllocationCount(), 2u);
    tracker.WriteReport();

    std::string file = TamoTest::ReadWholeFile(home.Path("work/mem_leaks.txt"));
    EXPECT_EQ(Body(file),
              "Card.cpp(7) : Leak 1 byte\n"
              "Board.cpp(120) : Leak 1536 bytes\n" +
                  kDashes + "Total Unfreed: 1537 bytes (1KB)\n\n");
    EXPECT_EQ(debug.substr(1), file);
}

TEST_F(LeakTrackerTest, NothingIsWrittenOnceDisabled) {
    LeakTracker tracker;
    tracker.Shutdown();  // writes once
    std::filesystem::remove(home.Path("work/mem_leaks.txt"));
    EXPECT_FALSE(tracker.IsEnabled());
    tracker.RecordAllocation(&tracker, 10, "x.cpp", 1);
    tracker.WriteReport();
    tracker.Shutdown();
    EXPECT_FALSE(std::filesystem::exists(home.Path("work/mem_leaks.txt")));

    tracker.Initialize();  // a fresh table
    EXPECT_TRUE(tracker.IsEnabled());
    EXPECT_EQ(tracker.AllocationCount(), 0u);
}

TEST(LeakTrackerSwitchTest, OffByDefaultSoShutdownWritesNothing) {
    TamoTest::TempHome home;
    EXPECT_FALSE(gLeakReportAtShutdown);
    {
        LeakTracker tracker;
        tracker.RecordAllocation(&home, 4, "a.cpp", 2);
    }
    EXPECT_FALSE(std::filesystem::exists(home.Path("work/mem_leaks.txt")));
}

}  // namespace
}  // namespace Tamo
