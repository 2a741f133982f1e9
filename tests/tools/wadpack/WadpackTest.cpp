// wadpack end to end: what it packs, the game's reader gives back byte for byte;
// list and extract reproduce the tree; names it must not store or write are refused.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "framework/resources/ArchiveFormat.h"
#include "framework/resources/PakInterface.h"
#include "tests/support/TempHome.h"

namespace Tamo {
namespace {

namespace fs = std::filesystem;
using TamoTest::ReadWholeFile;
using TamoTest::TempHome;
using TamoTest::WriteWholeFile;

// Wraps an argument for the shell, which takes everything between single quotes literally. A
// single quote cannot stand inside, so it closes the string, adds an escaped quote and opens it
// again: it's becomes 'it'\''s'. Without this the shell would eat the backslashes some of the test
// names hold.
std::string Quote(const std::string& arg) {
    std::string out = "'";
    for (char c : arg) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

// Runs wadpack; its exit status, with its standard output in `output`.
int Wadpack(const std::vector<std::string>& args, std::string* output = nullptr) {
    std::string command = Quote(TAMO_WADPACK);
    for (const std::string& arg : args)
        command += " " + Quote(arg);
    // Both files are rewritten by every run, so a message read from wadpack.err after a failed
    // check belongs to the latest command.
    command += " >wadpack.out 2>wadpack.err";
    int status = std::system(command.c_str());
    if (output)
        *output = ReadWholeFile("wadpack.out");
    // std::system gives a wait status, from which the exit code has to be extracted. Without a
    // normal exit there is no code, and -1 matches none of the statuses the tests expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Repeatable pseudo-random bytes: the same size and seed give the same content, and unsigned
// overflow simply wraps. The top byte of the state is used because the low bits of such a
// generator repeat after very few steps.
std::string Pattern(std::size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    uint32_t x = seed * 2654435761u + 1;
    for (char& b : bytes) {
        x = x * 1664525 + 1013904223;
        b = static_cast<char>(x >> 24);
    }
    return bytes;
}

// Reads a whole entry, taking its size from the position after a seek to the end. A missing entry
// gives "<null>" and a short read a shorter string, so both show up as a failed comparison in the
// caller.
std::string ReadEntry(PakInterface& pak, const std::string& name) {
    ArchiveFileHandle* handle = pak.Open(name, "rb");
    if (!handle)
        return "<null>";
    std::string out;
    pak.Seek(handle, 0, SEEK_END);
    out.resize(static_cast<std::size_t>(pak.Tell(handle)));
    pak.Seek(handle, 0, SEEK_SET);
    std::size_t n = out.empty() ? 0 : pak.Read(out.data(), 1, out.size(), handle);
    out.resize(n);
    pak.Close(handle);
    return out;
}

// The whole file size of an archive holding one entry of `dataSize` bytes under a
// 5-byte name: signature, magic and version, record, end byte, data.
std::size_t OneEntryFileSize(std::size_t dataSize) {
    // The 5 stands for "a.bin", so the size check also proves that the root was cut off the stored
    // name: keeping "tree7/" would make the file 6 bytes longer. With 7 data bytes the sum is 29
    // plus the record overhead.
    return 8 + 8 + ArchiveFormat::kRecordOverhead + 5 + 1 + dataSize;
}

TEST(Wadpack, RoundTripThroughTheReaderIsExactForEveryBodySize) {
    TempHome home;
    const std::size_t sizes[] = {0, 7, 8, 4095, 4096, 4097, 70 * 1024, 273 * 4096 + 77};
    // An archive with no records at all, then one per size; the body sizes also
    // fall on and around block and page edges.
    ASSERT_EQ(Wadpack({"pack", "none.wad"}), 0);
    {
        PakInterface pak;
        ASSERT_TRUE(pak.AddArchive("none.wad"));
        EXPECT_TRUE(pak.ListEntries().empty());
    }
    unsigned seed = 1;
    for (std::size_t size : sizes) {
        fs::create_directories("tree" + std::to_string(size));
        std::string name = "tree" + std::to_string(size) + "/a.bin";
        // A new seed for each size keeps the contents different, so data taken from the wrong file
        // cannot compare equal.
        std::string content = Pattern(size, seed++);
        WriteWholeFile(name, content);
        std::string archive = "s" + std::to_string(size) + ".wad";
        ASSERT_EQ(Wadpack({"pack", archive, "--root", "tree" + std::to_string(size), name}), 0)
            << ReadWholeFile("wadpack.err");
        EXPECT_EQ(fs::file_size(archive), OneEntryFileSize(size));
        // Every archive here stores the same entry name, so each gets a reader of its own; in a
        // shared one the lookups could not be told apart.
        PakInterface pak;
        ASSERT_TRUE(pak.AddArchive(archive)) << size;
        // Asked for in capitals although the file is a.bin: the lookup has to ignore case.
        EXPECT_EQ(ReadEntry(pak, "A.BIN"), content) << size;
    }
}

TEST(Wadpack, ListAndExtractReproduceTheTree) {
    TempHome home;
    // Covers mixed line ends, nested folders, a single byte and an empty file, so text conversion
    // or a skipped empty entry would show.
    const std::map<std::string, std::string> tree = {
        {"Data/Readme.txt", "line one\r\nline two\n"},
        {"Data/Cards/Ace.png", Pattern(5000, 3)},
        {"Data/Cards/deep/er/King.png", Pattern(9000, 4)},
        {"Top.bin", Pattern(1, 5)},
        {"empty.dat", ""},
    };
    for (const auto& [path, content] : tree) {
        fs::create_directories(fs::path("src/" + path).parent_path());
        WriteWholeFile("src/" + path, content);
    }
    // The fixed time makes the listing and the repacked archive independent of the times on disk,
    // which extraction may change.
    ASSERT_EQ(Wadpack({"pack", "all.wad", "--root", "src", "--time", "125911584000000000", "src"}),
              0)
        << ReadWholeFile("wadpack.err");

    std::string listing;
    ASSERT_EQ(Wadpack({"list", "all.wad"}, &listing), 0) << ReadWholeFile("wadpack.err");
    std::vector<std::string> names;
    std::istringstream lines(listing);
    std::string size, time, name;
    // Splits each line at white space, which works only while no name in the tree holds a space.
    while (lines >> size >> time >> name) {
        names.push_back(name);
        EXPECT_EQ(time, "125911584000000000");
    }
    // The order matters as well as the names: it ignores case. Plain byte order would put King.png
    // before deep, and Top.bin before empty.dat.
    EXPECT_EQ(names,
              (std::vector<std::string>{"Data\\Cards\\Ace.png", "Data\\Cards\\deep\\er\\King.png",
                                        "Data\\Readme.txt", "empty.dat", "Top.bin"}));

    ASSERT_EQ(Wadpack({"extract", "all.wad", "out"}), 0) << ReadWholeFile("wadpack.err");
    std::map<std::string, std::string> extracted;
    // Keys are relative paths with forward slashes, the form used in `tree`, so one map comparison
    // finds missing, extra and altered files.
    for (const auto& entry : fs::recursive_directory_iterator("out")) {
        if (entry.is_regular_file())
            extracted[fs::relative(entry.path(), "out").generic_string()] =
                ReadWholeFile(entry.path().string());
    }
    EXPECT_EQ(extracted, tree);

    // Packing the extracted tree with the same time gives the same bytes.
    ASSERT_EQ(
        Wadpack({"pack", "again.wad", "--root", "out", "--time", "125911584000000000", "out"}), 0);
    EXPECT_EQ(ReadWholeFile("again.wad"), ReadWholeFile("all.wad"));
}

TEST(Wadpack, EntryTimeIsTheFileTimeUnlessFixed) {
    TempHome home;
    WriteWholeFile("f.txt", "x");
    // Moves the file 400 days into the past, so an entry stamped with the time of packing could
    // not match by chance.
    fs::last_write_time("f.txt", fs::file_time_type::clock::now() - std::chrono::hours(24 * 400));
    ASSERT_EQ(Wadpack({"pack", "t.wad", "f.txt"}), 0);
    PakInterface pak;
    ASSERT_TRUE(pak.AddArchive("t.wad"));
    std::vector<ArchiveEntry> entries = pak.ListEntries();
    ASSERT_EQ(entries.size(), 1u);
    // The expected time comes from the platform layer's own directory search, whose value compares
    // directly with the entry's; the std::filesystem clock has its own epoch.
    Platform::Files::FindRecord disk;
    Platform::Files::DirectorySearch search;
    ASSERT_TRUE(search.First("f.txt", disk));
    EXPECT_EQ(entries[0].fileTime, disk.lastWriteTime);
}

TEST(Wadpack, PackRefusesWhatTheReaderCouldNotServe) {
    TempHome home;
    fs::create_directories("root/sub");
    WriteWholeFile("root/a.txt", "a");
    // Differs from a.txt only in case, so the two cannot both be served by a lookup that ignores
    // case.
    WriteWholeFile("root/A.TXT", "b");
    WriteWholeFile("root/b.txt", "b");
    WriteWholeFile("root/c:d", "c");
    WriteWholeFile("root/back\\slash", "s");
    WriteWholeFile("outside.txt", "o");
    WriteWholeFile("root/" + std::string(251, 'n') + ".txt", "long");  // 255 bytes: fine
    fs::create_directories("root/" + std::string(200, 'd'));
    WriteWholeFile("root/" + std::string(200, 'd') + "/" + std::string(55, 'f'), "256");

    // Status 1 means the input or archive name was refused, 2 that the command line itself was
    // wrong. The length limit is tested from both sides, counted without "root/": 251 + 4 = 255
    // bytes pass, 200 + 1 + 55 = 256 do not. The empty folder root/sub is accepted and adds
    // nothing that fails.
    const struct {
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {{"pack", "ok.wad", "--root", "root", "root/b.txt", "root/sub"}, 0},
        {{"pack", "ok.wad", "--root", "root", "root/" + std::string(251, 'n') + ".txt"}, 0},
        {{"pack", "dup.wad", "--root", "root", "root/a.txt", "root/A.TXT"}, 1},
        {{"pack", "out.WAD", "--root", "root", "root/b.txt"}, 1},
        {{"pack", "out.pak", "--root", "root", "root/b.txt"}, 1},
        {{"pack", "colon.wad", "--root", "root", "root/c:d"}, 1},
        {{"pack", "slash.wad", "--root", "root", "root/back\\slash"}, 1},
        {{"pack", "outside.wad", "--root", "root", "outside.txt"}, 1},
        {{"pack", "long.wad", "--root", "root", "root/" + std::string(200, 'd')}, 1},
        {{"pack", "missing.wad", "root/none.txt"}, 1},
        {{"pack", "time.wad", "--time", "soon", "root/b.txt"}, 2},
        {{"frobnicate"}, 2},
    };
    for (const auto& c : cases) {
        std::string joined;
        for (const std::string& a : c.args)
            joined += a.substr(0, 40) + " ";
        EXPECT_EQ(Wadpack(c.args), c.status) << joined;
        // A refused pack must leave no archive behind. The size test skips the lone unknown
        // command, which has no second argument to look for.
        if (c.status != 0 && c.args.size() > 1) {
            EXPECT_FALSE(fs::exists(c.args[1])) << joined;
        }
    }
}

TEST(Wadpack, ExtractRefusesNamesThatLeaveItsFolder) {
    TempHome home;
    const char* names[] = {"..\\evil.txt",    "a\\..\\..\\evil.txt", "\\abs.txt",
                           "a\\\\b",          "c:\\x.txt",           "./x",
                           "a/../../evil.txt"};
    for (const char* bad : names) {
        // The archive is built directly through ArchiveFormat, because it must hold names that no
        // file on disk could supply through pack. The harmless fine.txt beside the bad name shows
        // whether extract checks all names before it writes the first file.
        std::vector<uint8_t> archive;
        ASSERT_TRUE(
            ArchiveFormat::BuildArchive({{"fine.txt", {'o', 'k'}, 0}, {bad, {'x'}, 0}}, archive));
        WriteWholeFile("bad.wad", std::string(archive.begin(), archive.end()));
        EXPECT_EQ(Wadpack({"extract", "bad.wad", "dest"}), 1) << bad;
        EXPECT_FALSE(fs::exists("dest")) << bad;  // nothing is written at all
        // From dest, one step up is the current folder, so "..\evil.txt" would land here.
        EXPECT_FALSE(fs::exists("evil.txt")) << bad;
    }
    // Neither an empty file nor plain text counts as an archive, unlike the valid one without
    // records that the round trip test packs.
    for (const char* damaged : {"", "not an archive at all"}) {
        WriteWholeFile("damaged.wad", damaged);
        EXPECT_EQ(Wadpack({"list", "damaged.wad"}), 1);
        EXPECT_EQ(Wadpack({"extract", "damaged.wad", "dest"}), 1);
    }
}

TEST(Wadpack, BuildFunctionPacksThePlaceholder) {
    std::string path = TAMO_PLACEHOLDER_ARCHIVE;
    // Hands the reader a path with backslashes, so opening an archive by such a path is covered
    // too.
    std::replace(path.begin(), path.end(), '/', '\\');
    PakInterface pak;
    ASSERT_TRUE(pak.AddArchive(path));
    ArchiveFileHandle* handle = pak.Open("hello.txt", "r");
    ASSERT_NE(handle, nullptr);
    // Room for the 12 characters of the line, its line feed included, and the terminating null.
    char line[32];
    ASSERT_NE(pak.ReadLine(line, sizeof line, handle), nullptr);
    EXPECT_STREQ(line, "placeholder\n");
    pak.Close(handle);
    // A fixed entry time shows that the build does not stamp the archive with the file's own time.
    EXPECT_EQ(pak.ListEntries().at(0).fileTime, 125911584000000000u);
}

}  // namespace
}  // namespace Tamo
