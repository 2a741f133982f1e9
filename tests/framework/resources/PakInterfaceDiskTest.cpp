// The archive interface with no archive added: the disk serves every name but
// archive names, and the handle operations are those of the disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/resources/PakInterface.h"
#include "tests/support/TempHome.h"

namespace Tamo {
namespace {

using TamoTest::TempHome;
using TamoTest::WriteWholeFile;

// Another test in the same process may have published an interface first, so both outcomes are
// accepted. The objects are static because the published pointer may still refer to one after the
// test ends.
TEST(PakInterfaceDisk, PublishesItselfUnlessOneAlreadyIs) {
    PakInterface* before = GetArchiveInterface();
    static PakInterface pak;
    EXPECT_EQ(GetArchiveInterface(), before ? before : &pak);
    static PakInterface later;
    EXPECT_NE(GetArchiveInterface(), &later);
}

// Both spellings of the archive name exist on the disk, so the refusal of main.wad comes from its
// name and not from a missing file.
TEST(PakInterfaceDisk, OpensFromTheDiskExceptArchiveNames) {
    TempHome home;
    std::filesystem::create_directories("Data");
    WriteWholeFile("Data/readme.txt", "hello");
    WriteWholeFile("main.wad", "archive bytes");
    WriteWholeFile("main.WAD", "archive bytes");
    WriteWholeFile("wad", "three letters");
    PakInterface pak;

    const struct {
        const char* name;
        const char* mode;
        bool opens;
    } cases[] = {
        {"data\\README.TXT", "r", true},
        {"Data/readme.txt", "rb", true},
        {"main.wad", "rb", false},  // archives are never read from the disk
        {"main.WAD", "rb", true},   // only the lower-case ending counts
        {"wad", "rb", true},        // too short to be an archive name
        {"missing.txt", "r", false},
        {"missing.txt", "r+", false},
        {"missing.txt", "RB", false},
    };
    for (const auto& c : cases) {
        ArchiveFileHandle* file = pak.Open(c.name, c.mode);
        EXPECT_EQ(file != nullptr, c.opens) << c.name << " " << c.mode;
        if (file) {
            // A handle from the disk carries a FILE and no archive entry.
            EXPECT_EQ(file->entry, nullptr);
            EXPECT_NE(file->file, nullptr);
            EXPECT_EQ(pak.Close(file), 0);
        }
    }
    EXPECT_EQ(pak.NullOpen(nullptr, nullptr), nullptr);
}

TEST(PakInterfaceDisk, WriteModesCreateDiskFilesButReadModesDoNot) {
    TempHome home;
    PakInterface pak;
    // The read comes first, while the file does not exist yet; after the "w" below it could no
    // longer show that reading creates nothing.
    EXPECT_EQ(pak.Open("new.txt", "r"), nullptr);
    EXPECT_FALSE(std::filesystem::exists("new.txt"));
    ArchiveFileHandle* file = pak.Open("new.txt", "w");
    ASSERT_NE(file, nullptr);
    pak.Close(file);
    EXPECT_TRUE(std::filesystem::exists("new.txt"));
    // A missing folder cannot be written into, and a write mode never reaches archives.
    EXPECT_EQ(pak.Open("no-folder\\new.txt", "w"), nullptr);
    EXPECT_EQ(pak.Open("x.wad", "w"), nullptr);
}

// The checks share one handle, and each starts where the one before it stopped. The file has 15
// bytes, with lines starting at offsets 0, 4 and 11.
TEST(PakInterfaceDisk, CharactersLinesAndEndOnADiskFile) {
    TempHome home;
    WriteWholeFile("lines.txt", "ab\r\ncdefgh\nlast");
    PakInterface pak;
    ArchiveFileHandle* file = pak.Open("lines.txt", "rb");
    ASSERT_NE(file, nullptr);

    EXPECT_EQ(pak.GetChar(file), 'a');
    // The character put back is read again, which leaves the position at 1 for the line that
    // follows.
    EXPECT_EQ(pak.UngetChar('a', file), 'a');
    EXPECT_EQ(pak.GetChar(file), 'a');
    char line[16];
    ASSERT_EQ(pak.ReadLine(line, sizeof line, file), line);
    EXPECT_STREQ(line, "b\r\n");  // binary mode keeps the carriage return
    // A line longer than the buffer comes in pieces.
    ASSERT_EQ(pak.ReadLine(line, 4, file), line);
    // A size of 4 holds three characters and the terminator, so the next call goes on at "f".
    EXPECT_STREQ(line, "cde");
    ASSERT_EQ(pak.ReadLine(line, 16, file), line);
    EXPECT_STREQ(line, "fgh\n");
    EXPECT_EQ(pak.Tell(file), 11);
    ASSERT_EQ(pak.ReadLine(line, 16, file), line);
    EXPECT_STREQ(line, "last");
    // The last line has no newline, so reading it ran into the end of the file and the end is
    // already known here.
    EXPECT_NE(pak.AtEnd(file), 0);
    EXPECT_EQ(pak.ReadLine(line, 16, file), nullptr);
    EXPECT_EQ(pak.GetChar(file), -1);

    // Going back to the start also has to lift the end state, or the read below would return
    // nothing.
    EXPECT_EQ(pak.Seek(file, 0, SEEK_SET), 0);
    char bytes[32] = {};
    EXPECT_EQ(pak.Read(bytes, 5, 4, file), 3u);  // 15 of 20 bytes: three whole elements
    EXPECT_EQ(std::string(bytes, 15), std::string("ab\r\ncdefgh\nlast"));
    EXPECT_EQ(pak.Close(file), 0);

    // Text mode drops the carriage return.
    file = pak.Open("lines.txt", "r");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(pak.ReadLine(line, sizeof line, file), line);
    EXPECT_STREQ(line, "ab\n");
    pak.Close(file);

    // The first character is a marker: a null handle gives the buffer back with its content
    // untouched.
    wchar_t wide[4] = {L'x', 0};
    EXPECT_EQ(pak.ReadWideLine(wide, 4, nullptr), wide);
    EXPECT_EQ(wide[0], L'x');
}

// FindFirst already delivers the first match, so its name is stored before the FindNext loop
// overwrites the record.
TEST(PakInterfaceDisk, FindListsEveryMatchOfAFolder) {
    TempHome home;
    std::filesystem::create_directories("images/sub");
    for (const char* name : {"images/a.png", "images/B.PNG", "images/c.jpg"})
        WriteWholeFile(name, "12345");
    PakInterface pak;

    Platform::Files::FindRecord record;
    ArchiveFindState* state = pak.FindFirst("images\\*.png", record);
    ASSERT_NE(state, nullptr);
    std::vector<std::string> names{record.name};
    // The files are all five bytes long, so this holds whichever match comes first.
    EXPECT_EQ(record.Size(), 5u);
    while (pak.FindNext(state, record))
        names.push_back(record.name);
    EXPECT_NE(pak.FindEnd(state), 0);
    // The search order is not part of the check. Sorting compares character codes, which puts
    // "B.PNG" before "a.png".
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"B.PNG", "a.png"}));

    state = pak.FindFirst("images/*", record);
    ASSERT_NE(state, nullptr);
    names = {record.name};
    while (pak.FindNext(state, record))
        names.push_back(record.name);
    pak.FindEnd(state);
    std::sort(names.begin(), names.end());
    // As a directory search lists them: the folder's own entries too.
    EXPECT_EQ(names, (std::vector<std::string>{".", "..", "B.PNG", "a.png", "c.jpg", "sub"}));

    // An existing folder without a match and a missing folder both give null, so there is no
    // search to end.
    EXPECT_EQ(pak.FindFirst("images\\*.gif", record), nullptr);
    EXPECT_EQ(pak.FindFirst("nowhere\\*", record), nullptr);
}

// The test is for the ending "wad" with at least one character before it, not for a dot: "xwad"
// counts and "wad" alone does not. In "main.wad.txt" the letters are not at the end.
TEST(PakInterfaceDisk, ArchiveFileNamesEndInLowerCaseWad) {
    const struct {
        const char* path;
        bool archive;
    } cases[] = {
        {"main.wad", true},  {"C:\\Game\\data.wad", true}, {"xwad", true}, {"wad", false},
        {"main.WAD", false}, {"main.wad.txt", false},      {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsArchiveFileName(c.path), c.archive) << c.path;
}

}  // namespace
}  // namespace Tamo
