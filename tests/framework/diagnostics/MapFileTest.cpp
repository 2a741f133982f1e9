#include "framework/diagnostics/MapFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "framework/diagnostics/CrashFacts.h"
#include "framework/diagnostics/CrashReport.h"

#include "tests/support/TempHome.h"

namespace Tamo {
namespace {

// " ssss:oooooooo", blanks up to position 20, the name at 21 and what follows it.
std::string SymbolLine(uint32_t section, uint32_t offset, const std::string& name) {
    char head[32];
    std::snprintf(head, sizeof head, " %04X:%08X", section, offset);
    return std::string(head) + std::string(7, ' ') + name + "       f   program.o";
}

std::string LineRecords(int a, uint32_t sa, uint32_t oa, int b, uint32_t sb, uint32_t ob, int c,
                        uint32_t sc, uint32_t oc, int d, uint32_t sd, uint32_t od) {
    char text[96];
    std::snprintf(text, sizeof text, "%6d %04X:%08X%6d %04X:%08X%6d %04X:%08X%6d %04X:%08X", a, sa,
                  oa, b, sb, ob, c, sc, oc, d, sd, od);
    return text;
}

class MapFileFixture : public testing::Test {
protected:
    void SetUp() override {
        const std::string text =
            " Start         Length     Name                   Class\r\n" +
            SymbolLine(1, 0x100, "_ZN4Tamo5FirstEv") + "\r\n" +
            SymbolLine(1, 0x200, "_ZN4Tamo6SecondEi") + "\r\n" + SymbolLine(2, 0x10, "dataStart") +
            "\r\n" + SymbolLine(1, 0x300, "replaced") + "\r\n" + SymbolLine(1, 0x300, "Third") +
            "\r\n" +
            // ':' at 5 but no hexadecimal section: not a symbol.
            " 00G1:00000400       Bogus f x.o\r\n" +
            // No blank at position 20, and no blank after the name: neither counts.
            " 0001:00000500      XNoBlankBefore f x.o\r\n" +
            " 0001:00000600       NoBlankAfter\r\n" +
            "\r\nLine numbers for program.o(src/app/Main.cpp) segment .text\r\n\r\n" +
            LineRecords(10, 1, 0x100, 11, 1, 0x108, 20, 1, 0x200, 21, 1, 0x220) + "\r\n";
        map.Parse(text);
    }
    // The report of a program named "hov".
    std::string Replaced(std::string report) {
        LookupMapFileSymbol(report, map, "hov");
        return report;
    }
    MapFile map;
};

TEST_F(MapFileFixture, ParsingKeepsTheValidLinesAndTheLastNameOfAKey) {
    EXPECT_EQ(map.Symbols().size(), 4u);
    EXPECT_EQ(map.Symbols().at({1, 0x300}), "Third");
    EXPECT_EQ(map.Symbols().count({1, 0x400}), 0u);
    EXPECT_EQ(map.Symbols().count({1, 0x500}), 0u);
    EXPECT_EQ(map.Symbols().count({1, 0x600}), 0u);
    ASSERT_EQ(map.Lines().size(), 4u);
    EXPECT_EQ(map.Lines().at({1, 0x220}).file, "src/app/Main.cpp");
    EXPECT_EQ(map.Lines().at({1, 0x220}).line, 21);
}

TEST_F(MapFileFixture, LogicalAddressesBecomeNamesAndLines) {
    struct Case {
        std::string report, expected;
    };
    const Case cases[] = {
        // Exactly at a symbol: the bare name (a frame line of the walk).
        {"0001:00000100 hov\r\n", "Tamo::First()\r\n    src/app/Main.cpp line 10 +0x0 hov\r\n"},
        // The fault's own lines.
        {"Module: hov\r\nLogical Address: 0001:0000010C\r\n",
         "Module: hov\r\nLogical Address: Tamo::First()+0xC\r\n    src/app/Main.cpp line 11 "
         "+0x4\r\n"},
        {"0001:00000230 hov", "Tamo::Second(int)+0x30\r\n    src/app/Main.cpp line 21 +0x10 hov"},
        // Above the last symbol of its section: that one with its displacement.
        {"0001:00009000 hov\n", "Third+0x8D00\r\n    src/app/Main.cpp line 21 +0x8DE0 hov\n"},
        // Below every symbol of its section, and in a section without symbols.
        {"0001:00000050 hov\r\n0003:00000100 hov\r\n",
         "0001:00000050 hov\r\n0003:00000100 hov\r\n"},
        {"0002:00000010 hov", "dataStart hov"},
        // Not an address.
        {"Time Loaded: 00:00:05", "Time Loaded: 00:00:05"},
        {"0001:000001 hov", "0001:000001 hov"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Replaced(c.report), c.expected) << c.report;
}

// The map is the program's: an address the report places in another module, or
// in none, keeps its numbers.
TEST_F(MapFileFixture, OnlyTheProgramsOwnAddressesAreNamed) {
    struct Case {
        std::string report, expected;
    };
    const Case cases[] = {
        {"0001:00000100 libc.so.6\r\n", "0001:00000100 libc.so.6\r\n"},
        {"0001:00000100 hov2\r\n", "0001:00000100 hov2\r\n"},
        {"0001:00000100 \r\n", "0001:00000100 \r\n"},
        {"0001:00000100\r\n", "0001:00000100\r\n"},
        {"at 0001:00000100 in the text", "at 0001:00000100 in the text"},
        {"Module: libc.so.6\r\nLogical Address: 0001:00000100\r\n",
         "Module: libc.so.6\r\nLogical Address: 0001:00000100\r\n"},
        {"Module: hovel\nLogical Address: 0001:00000100\n",
         "Module: hovel\nLogical Address: 0001:00000100\n"},
        {"\nLogical Address: 0001:00000100", "\nLogical Address: 0001:00000100"},
        {"Logical Address: 0001:00000100", "Logical Address: 0001:00000100"},
        {"Module: hov\r\nthen Logical Address: 0001:00000100",
         "Module: hov\r\nthen Logical Address: 0001:00000100"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Replaced(c.report), c.expected) << c.report;
    // A fault in a library called from the program: the fault's lines and the
    // library's frame stay, the program's frame is named.
    const std::string report =
        "Exception: Access Violation (code 0xc0000005) at address 00007F00000011AA in thread "
        "1F\r\nModule: libc.so.6\r\nLogical Address: 0001:00000230\r\n\r\n"
        "00007F00000011AA  00007FFC00000F00  0001:00000230 libc.so.6\r\n"
        "0000555500000230  00007FFC00000F40  0001:00000230 hov\r\n\r\n";
    EXPECT_EQ(Replaced(report),
              "Exception: Access Violation (code 0xc0000005) at address 00007F00000011AA in thread "
              "1F\r\nModule: libc.so.6\r\nLogical Address: 0001:00000230\r\n\r\n"
              "00007F00000011AA  00007FFC00000F00  0001:00000230 libc.so.6\r\n"
              "0000555500000230  00007FFC00000F40  Tamo::Second(int)+0x30\r\n"
              "    src/app/Main.cpp line 21 +0x10 hov\r\n\r\n");
    // No program name: nothing is named.
    std::string plain = "0001:00000100 \r\n";
    LookupMapFileSymbol(plain, map, "");
    EXPECT_EQ(plain, "0001:00000100 \r\n");
}

// The report as the reporter builds it, for a fault in a library called from the
// program and for one in the program itself: only the program's addresses are named.
TEST_F(MapFileFixture, TheBuiltReportNamesOnlyTheProgramsAddresses) {
    auto facts = std::make_unique<Tamo::CrashFactsForReporter>();
    auto enter = [&](const char* path, uintptr_t base) {
        Platform::Crash::ModuleEntry& entry = facts->modules.entries[facts->modules.count++];
        std::snprintf(entry.path, sizeof entry.path, "%s", path);
        entry.base = base;
        entry.segmentCount = 1;
        entry.segments[0] = {0, 0x10000, 0x10000};
    };
    const uintptr_t program = 0x555500000000, library = 0x7F0000000000;
    enter("/opt/hov/hov", program);
    enter("/lib/x86_64-linux-gnu/libc.so.6", library);
    // No symbols of its own: every frame is written with its logical address.
    auto unnamed = [](Tamo::ReportText&, const Platform::Crash::Frame&, bool,
                      const Platform::Crash::ModuleSnapshot&, void*) { return false; };
    for (const bool inLibrary : {true, false}) {
        SCOPED_TRACE(inLibrary ? "in the library" : "in the program");
        facts->fault.code = 0xC0000005u;
        facts->fault.address = (inLibrary ? library : program) + 0x230;
        facts->frames[0].pc = facts->fault.address;
        facts->frames[1].pc = program + 0x10C;
        facts->frameCount = 2;
        std::vector<char> buffer(64 * 1024), titleBuffer(256);
        Tamo::ReportText text(buffer.data(), buffer.size());
        Tamo::ReportText title(titleBuffer.data(), titleBuffer.size());
        Tamo::BuildCrashReport(text, title, *facts, unnamed, nullptr);
        const std::string report = Replaced(std::string(text.Text(), text.Size()));
        const std::string fault = inLibrary ? "libc.so.6\r\nLogical Address: 0001:00000230\r\n"
                                            : "hov\r\nLogical Address: Tamo::Second(int)+0x30\r\n";
        EXPECT_NE(report.find("\r\nModule: " + fault), std::string::npos) << report;
        EXPECT_EQ(report.find("0001:00000230 libc.so.6\r\n") != std::string::npos, inLibrary)
            << report;
        EXPECT_NE(report.find(" Tamo::First()+0xC\r\n    src/app/Main.cpp line 11 +0x4 hov\r\n"),
                  std::string::npos)
            << report;
    }
}

// Names shorter than the address they replace: the scan goes on behind each one and
// never reads before the report, whatever follows the name.
TEST(MapFile, ShortNamesReplaceAddressesOneAfterAnother) {
    MapFile map;
    map.Parse(SymbolLine(1, 0x100, "Q") + "\n" + SymbolLine(1, 0x200, "QR") + "\n");
    struct Case {
        std::string program, report, expected;
    } cases[] = {
        {"hov", "0001:00000100 hov\r\n0001:00000200 hov\r\n0001:00000204 hov\r\n",
         "Q hov\r\nQR hov\r\nQR+0x4 hov\r\n"},
        // A ':' just behind the name (a file name may hold one): no address there,
        // and nothing is read before the report.
        {":x", "0001:00000100 :x\r\nand the rest of the report",
         "Q :x\r\nand the rest of the report"},
    };
    for (const Case& c : cases) {
        std::string report = c.report;
        LookupMapFileSymbol(report, map, c.program);
        EXPECT_EQ(report, c.expected) << c.report;
    }
}

TEST(MapFile, TheFirstMapFileOfTheFolderIsRead) {
    TamoTest::TempHome home;
    MapFile map;
    EXPECT_FALSE(map.LoadFromFolder(home.Root()));
    TamoTest::WriteWholeFile(home.Path("program.map"), SymbolLine(1, 0x10, "Entry") + "\n");
    ASSERT_TRUE(map.LoadFromFolder(home.Root()));
    EXPECT_EQ(map.Describe(1, 0x12), "Entry+0x2");
}

}  // namespace
}  // namespace Tamo
