// The archive interface with archives added: lookups, precedence over the disk,
// the entry handle operations, searches, damaged archives and a concurrent add.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "framework/resources/ArchiveFormat.h"
#include "framework/resources/PakInterface.h"
#include "tests/support/TempHome.h"

namespace Tamo {
namespace {

namespace Format = ArchiveFormat;
using TamoTest::ReadWholeFile;
using TamoTest::TempHome;
using TamoTest::WriteWholeFile;

std::vector<uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

std::string Text(const std::vector<uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

// ASSERT_TRUE returns from this helper alone, so a failed build writes no file but the calling
// test runs on and meets the failure again at AddArchive.
void WriteArchive(const std::string& path, const std::vector<Format::PackedFile>& files) {
    std::vector<uint8_t> archive;
    ASSERT_TRUE(Format::BuildArchive(files, archive));
    WriteWholeFile(path, Text(archive));
}

// Takes a body that starts at the magic; sealing puts the 8 signature bytes in front and masks it.
// This lets a test write bodies that BuildArchive would not produce.
void WriteSealed(const std::string& path, std::vector<uint8_t> plainBody) {
    WriteWholeFile(path, Text(Format::SealArchive(std::move(plainBody))));
}

class ArchiveTest : public ::testing::Test {
protected:
    // Adds an archive of name/content pairs, all at time 7.
    void Add(const std::string& path,
             const std::vector<std::pair<std::string, std::string>>& entries) {
        std::vector<Format::PackedFile> files;
        for (const auto& [name, content] : entries)
            files.push_back({name, Bytes(content), 7});
        WriteArchive(path, files);
        ASSERT_TRUE(pak.AddArchive(path));
    }

    // The whole content through Read, or "<null>" when it does not open.
    std::string ReadAll(const std::string& path, const char* mode = "rb") {
        ArchiveFileHandle* handle = pak.Open(path, mode);
        if (!handle)
            return "<null>";
        std::string out;
        char chunk[64];
        std::size_t n;
        // With an element size of 1 the result is a byte count. A larger element would leave a
        // partial last element out of the count, and its bytes out of the string.
        while ((n = pak.Read(chunk, 1, sizeof chunk, handle)) > 0)
            out.append(chunk, n);
        pak.Close(handle);
        return out;
    }

    // Declared before pak, so it is built first and destroyed last, and the temporary home
    // outlives the interface that works on files in it.
    TempHome home;
    PakInterface pak;
};

TEST_F(ArchiveTest, NamesInAnySpellingOpenTheStoredEntry) {
    Add("main.wad", {{"Data\\Cards\\Ace.png", "ace of spades"}});
    for (const char* name :
         {"data/Cards/ace.PNG", "DATA\\CARDS\\ACE.png", "data\\\\cards\\\\ace.png",
          "DATA/CARDS/../CARDS/ACE.PNG", "Data\\Cards\\Ace.png"}) {
        EXPECT_EQ(ReadAll(name), "ace of spades") << name;
    }
    // A folder, a name without its extension and a name without its folder are not keys. The last
    // spelling misses because normalizing keeps a leading ".\", which makes a different key.
    for (const char* name :
         {"Data\\Cards", "Data\\Cards\\Ace", "Cards\\Ace.png", ".\\Data\\Cards\\Ace.png"})
        EXPECT_EQ(ReadAll(name), "<null>") << name;
}

// Slashes become backslashes, runs of them become one, letters go to upper case, and ".." takes
// away the component before it: "A\B\..\C" loses "B" and gives "A\C". A ".." with nothing before
// it stays, as in "..\x", and dots inside a name such as "a..b" are plain characters.
TEST(NormalizeArchivePath, FollowsTheLookupRules) {
    const struct {
        const char* path;
        const char* lookup;
    } cases[] = {
        {"data/Img//a.png", "DATA\\IMG\\A.PNG"},
        {"A\\B\\..\\C", "A\\C"},
        {"A\\..\\B", "B"},
        {"\\A\\..\\B", "\\B"},
        {"..\\x", "..\\X"},
        {"a\\", "A\\"},
        {"a//", "A\\"},
        {"a..b\\c", "A..B\\C"},
        {".\\a", ".\\A"},
        {"\\..\\..\\a", "A"},  // never climbs past the start
        {"dir\\", "DIR\\"},
        {"DATA/CARDS/../CARDS/ACE.PNG", "DATA\\CARDS\\ACE.PNG"},
        {"./x", ".\\X"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NormalizeArchivePath(c.path), c.lookup) << c.path;

    // No fixed buffer: a long path keeps every character.
    std::string longPath;
    // 200 folders of 7 characters and a file name of 8 make a path of 1408 characters.
    for (int i = 0; i < 200; ++i)
        longPath += "folder\\";
    longPath += "file.txt";
    std::string upper = longPath;
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF, and char may be signed.
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(NormalizeArchivePath(longPath), upper);
}

// Three names cover the order of lookup: one both on disk and in the archive, one in the archive
// alone, and one ending in ".wad" that is in both, for which the archives are asked first.
TEST_F(ArchiveTest, DiskWinsExceptForArchiveNames) {
    WriteWholeFile("readme.txt", "from disk");
    WriteWholeFile("inner.wad", "disk archive");
    Add("main.wad", {{"README.TXT", "from archive"},
                     {"only.txt", "archive only"},
                     {"inner.wad", "entry archive"}});
    EXPECT_EQ(ReadAll("readme.txt", "r"), "from disk");
    EXPECT_EQ(ReadAll("only.txt", "r"), "archive only");
    EXPECT_EQ(ReadAll("inner.wad"), "entry archive");
    // The archive's own path gives its body, unmasked, from the magic on.
    std::string body = ReadAll("main.wad");
    ASSERT_GE(body.size(), 8u);
    // The explicit length of 8 is needed because the literal holds zero bytes, at which a plain
    // string construction would stop. The bytes are the magic, low byte first, then a version of
    // 0.
    EXPECT_EQ(body.substr(0, 8), std::string("\xC0\x4A\xC0\xBA\0\0\0\0", 8));
    // The file is longer than the body by the 8 signature bytes in front, which reading the
    // archive by its own name leaves out.
    EXPECT_EQ(body.size(), ReadWholeFile("main.wad").size() - 8);
}

TEST_F(ArchiveTest, OnlyReadModesReachTheArchives) {
    Add("main.wad", {{"only.txt", "archive only"}});
    const struct {
        const char* mode;
        bool opens;
        bool fromArchive;
    } cases[] = {
        {"r", true, true},    {"rb", true, true},   {"rt", true, true},
        {"RB", true, true},   {"r+", false, false}, {"r+b", false, false},
        {"rw", false, false}, {"w", true, false},  // creates a disk file of that name
    };
    // The row order matters: "w" comes last because it leaves a disk file called only.txt, and
    // that file would win over the archive in any read row after it.
    for (const auto& c : cases) {
        ArchiveFileHandle* handle = pak.Open("only.txt", c.mode);
        ASSERT_EQ(handle != nullptr, c.opens) << c.mode;
        if (!handle)
            continue;
        // A handle into an archive has its entry set; a handle on a disk file has a null entry.
        EXPECT_EQ(handle->entry != nullptr, c.fromArchive) << c.mode;
        pak.Close(handle);
    }
    EXPECT_TRUE(std::filesystem::exists("only.txt"));
}

TEST_F(ArchiveTest, LaterArchiveOverridesWhileOpenHandlesKeepTheirData) {
    Add("first.wad", {{"A.TXT", "first content, longer"}, {"keep.txt", "kept"}});
    // This handle is opened and moved on by one byte before the second archive replaces its name,
    // so the test can see whether the replacement disturbs its data or its position.
    ArchiveFileHandle* old = pak.Open("a.txt", "rb");
    ASSERT_NE(old, nullptr);
    char c = 0;
    ASSERT_EQ(pak.Read(&c, 1, 1, old), 1u);
    Add("second.wad", {{"a.txt", "second"}});

    EXPECT_EQ(ReadAll("a.txt"), "second");
    EXPECT_EQ(ReadAll("keep.txt"), "kept");
    char rest[64] = {};
    // Reading goes on from position 1 of the old content, although new opens of the same name
    // already give "second".
    std::size_t n = pak.Read(rest, 1, sizeof rest, old);
    EXPECT_EQ(std::string(rest, n), "irst content, longer");
    EXPECT_NE(pak.AtEnd(old), 0);
    pak.Close(old);
}

TEST_F(ArchiveTest, RepeatedNameInOneArchiveTakesTheLastRecordAtItsOwnStart) {
    // The contents lie one after another at offsets 0, 3, 7 and 12. The third record replaces the
    // first under the key "A", yet the first one's 3 bytes must still count in the running offset,
    // or "B" and all after it would start too early.
    Add("main.wad", {{"A", "aaa"}, {"B", "bbbb"}, {"a", "ccccc"}, {"C", "dd"}});
    EXPECT_EQ(ReadAll("A"), "ccccc");
    EXPECT_EQ(ReadAll("B"), "bbbb");
    EXPECT_EQ(ReadAll("C"), "dd");
    std::vector<ArchiveEntry> entries = pak.ListEntries();
    ASSERT_EQ(entries.size(), 3u);
    // The listing keeps the spelling of the record that won, "a", not that of the one it replaced.
    EXPECT_EQ(entries[0].name, "a");
}

TEST_F(ArchiveTest, CarriageReturnsAreDroppedByGetCharAndReadLineButNotRead) {
    Add("main.wad", {{"crlf", "ab\r\ncd"}, {"two", "\r\rx"}, {"long", "abcdefghij\nk"}});

    ArchiveFileHandle* h = pak.Open("crlf", "rb");
    char line[16];
    // The first call consumes four bytes, "ab\r\n", and stores three characters and the
    // terminator.
    ASSERT_NE(pak.ReadLine(line, sizeof line, h), nullptr);
    EXPECT_STREQ(line, "ab\n");
    EXPECT_EQ(pak.AtEnd(h), 0);
    ASSERT_NE(pak.ReadLine(line, sizeof line, h), nullptr);
    EXPECT_STREQ(line, "cd");
    EXPECT_NE(pak.AtEnd(h), 0);  // at once, unlike feof
    // Known text in the buffer shows that a null result at the end leaves the caller's buffer as
    // it was.
    std::strcpy(line, "untouched");
    EXPECT_EQ(pak.ReadLine(line, sizeof line, h), nullptr);
    EXPECT_STREQ(line, "untouched");

    pak.Seek(h, 0, SEEK_SET);
    std::vector<int> chars;
    // The sixth call is past the last character: six stored bytes less one carriage return leave
    // five characters, then -1.
    for (int i = 0; i < 6; ++i)
        chars.push_back(pak.GetChar(h));
    EXPECT_EQ(chars, (std::vector<int>{'a', 'b', '\n', 'c', 'd', -1}));

    pak.Seek(h, 0, SEEK_SET);
    char all[8] = {};
    EXPECT_EQ(pak.Read(all, 1, 6, h), 6u);
    EXPECT_EQ(std::string(all, 6), "ab\r\ncd");
    pak.Close(h);

    h = pak.Open("two", "r");
    EXPECT_EQ(pak.GetChar(h), '\r');  // only the first of two is skipped
    EXPECT_EQ(pak.GetChar(h), 'x');
    pak.Close(h);

    h = pak.Open("long", "r");
    std::vector<std::string> pieces;
    // A length of 4 leaves room for three characters and the terminator, so the ten letters come
    // out as three full pieces and "j\n".
    while (pak.ReadLine(line, 4, h))
        pieces.push_back(line);
    EXPECT_EQ(pieces, (std::vector<std::string>{"abc", "def", "ghi", "j\n", "k"}));
    pak.Close(h);
}

// What ReadLine must do, one byte at a time: drop carriage returns, stop after a
// line feed or once the buffer is full (a carriage return that follows a full
// buffer stays unread), null when only carriage returns were left.
struct LineStep {
    // Whether ReadLine should return the buffer rather than null.
    bool read;
    std::string text;
    int32_t position;
};
// Example: "abc\r\r\rdef\n" with length 4 gives "abc" at position 3, then "def" at 9 after passing
// the three carriage returns, then "\n" at 10. The position is the number of bytes consumed,
// dropped ones included.
std::vector<LineStep> ModelLines(const std::string& content, int length) {
    std::vector<LineStep> steps;
    std::size_t at = 0;
    while (at < content.size()) {
        std::string text;
        while (text.size() < std::size_t(length - 1) && at < content.size()) {
            const char c = content[at++];
            if (c == '\r')
                continue;
            text += c;
            if (c == '\n')
                break;
        }
        // With lengths of 2 and up the text is empty only if nothing but carriage returns was
        // left: "\r\r\r" gives one step, not read, at position 3. The second half of the condition
        // matters for a length of 1, which has room for the terminator alone.
        steps.push_back({!text.empty() || at < content.size(), text, int32_t(at)});
        // Ends the model when a step yields no text; with a length of 1 nothing would be consumed
        // and the loop would not finish.
        if (text.empty())
            break;
    }
    return steps;
}

TEST_F(ArchiveTest, ReadLineKeepsToTheByteRuleAtEveryBufferEdge) {
    // At 300 bytes this line is longer than the largest buffer used, so it is split even at length
    // 64, with the carriage return inside the second piece and the line feed inside the third.
    std::string longLine(300, 'q');
    longLine[77] = '\r';
    longLine[160] = '\n';
    const std::string contents[] = {
        "abc\r\r\rdef\n", "ab\r\ncd\r\n\r\nef", "\r\r\r", "\n\n\r\n", "abc\rdefgh\r\rij", "x\r",
        longLine,         "\r\rab\r\n\r",
    };
    std::vector<std::pair<std::string, std::string>> entries;
    for (std::size_t i = 0; i < std::size(contents); ++i)
        entries.push_back({"f" + std::to_string(i), contents[i]});
    Add("main.wad", entries);
    for (std::size_t i = 0; i < std::size(contents); ++i)
        for (int length : {2, 3, 4, 5, 8, 64}) {
            // A fresh handle for each length starts at position 0, as the model does.
            ArchiveFileHandle* h = pak.Open("f" + std::to_string(i), "r");
            ASSERT_NE(h, nullptr);
            for (const LineStep& step : ModelLines(contents[i], length)) {
                char line[64];
                char* got = pak.ReadLine(line, length, h);
                ASSERT_EQ(got != nullptr, step.read) << i << " length " << length;
                // The text is compared only after a successful read, since line is uninitialized
                // and a null result does not fill it.
                if (got) {
                    EXPECT_EQ(std::string(line), step.text) << i << " length " << length;
                }
                // The position is checked after a null result too, because the dropped carriage
                // returns must still have been consumed.
                EXPECT_EQ(pak.Tell(h), step.position) << i << " length " << length;
            }
            pak.Close(h);
        }
}

TEST_F(ArchiveTest, SeekClampsToTheEntryAndUngetStopsAtZero) {
    Add("main.wad", {{"three", "xyz"}});
    // Each row starts at from, seeks by offset and names the position that results in an entry of
    // 3 bytes. From 1, INT32_MAX adds up to 2147483648, one more than 32 bits hold signed, so the
    // sum must not wrap to a negative number or the result would be 0 rather than 3.
    const struct {
        int32_t from;
        int32_t offset;
        int origin;
        int32_t expected;
    } cases[] = {
        {0, 5, SEEK_SET, 3},
        {1, -2, SEEK_CUR, 0},
        {0, -1, SEEK_SET, 0},
        {1, 1, SEEK_CUR, 2},
        {0, 0, SEEK_END, 3},
        {0, -1, SEEK_END, 2},
        {0, 4, SEEK_END, 3},
        {0, -9, SEEK_END, 0},
        {2, 1, 7, 2},  // unknown origin leaves the position
        {1, INT32_MAX, SEEK_CUR, 3},
        {1, INT32_MIN, SEEK_CUR, 0},
    };
    ArchiveFileHandle* h = pak.Open("three", "rb");
    for (const auto& c : cases) {
        ASSERT_EQ(pak.Seek(h, c.from, SEEK_SET), 0);
        // Seek reports success even when the target was clamped or the origin is unknown.
        EXPECT_EQ(pak.Seek(h, c.offset, c.origin), 0);
        EXPECT_EQ(pak.Tell(h), c.expected) << c.from << " " << c.offset << " " << c.origin;
    }
    pak.Seek(h, 0, SEEK_SET);
    // At position 0 there is nothing to step back over, yet the character given is still returned.
    // Further on, the same call moves the position back by one and writes nothing into the entry.
    EXPECT_EQ(pak.UngetChar('q', h), 'q');
    EXPECT_EQ(pak.Tell(h), 0);
    EXPECT_EQ(pak.GetChar(h), 'x');
    EXPECT_EQ(pak.GetChar(h), 'y');
    EXPECT_EQ(pak.UngetChar('q', h), 'q');
    EXPECT_EQ(pak.GetChar(h), 'y');  // the stored byte, not the one given back
    pak.Close(h);
}

TEST_F(ArchiveTest, ReadReturnsWholeElementsAndConsumesTheRest) {
    Add("main.wad", {{"ten", "0123456789"}, {"empty", ""}});
    ArchiveFileHandle* h = pak.Open("ten", "rb");
    char buffer[12] = {};
    // A count or an element size of zero returns 0 and leaves the position alone.
    EXPECT_EQ(pak.Read(buffer, 4, 0, h), 0u);
    EXPECT_EQ(pak.Read(buffer, 0, 4, h), 0u);
    EXPECT_EQ(pak.Tell(h), 0);
    // Three elements of 4 bytes are asked for and 10 bytes are left. Two are whole, so the result
    // is 2, but the last 2 bytes are also copied and the position goes to 10. The return value
    // therefore does not tell how far the handle moved.
    EXPECT_EQ(pak.Read(buffer, 4, 3, h), 2u);
    EXPECT_EQ(std::string(buffer, 10), "0123456789");
    EXPECT_EQ(pak.Tell(h), 10);
    EXPECT_EQ(pak.Read(buffer, 1, 1, h), 0u);
    EXPECT_EQ(pak.GetChar(h), -1);
    pak.Close(h);

    // An entry with no bytes opens like any other; it is at its end from the start, and that is
    // what tells it from a missing name, which gives a null handle.
    h = pak.Open("empty", "rb");
    ASSERT_NE(h, nullptr);
    EXPECT_NE(pak.AtEnd(h), 0);
    EXPECT_EQ(pak.GetChar(h), -1);
    char line[4];
    EXPECT_EQ(pak.ReadLine(line, sizeof line, h), nullptr);
    pak.Close(h);
}

// Found records are appended to the optional list, so a caller that reuses one must clear it
// first.
std::vector<std::string> SearchNames(PakInterface& pak, const std::string& pattern,
                                     std::vector<Platform::Files::FindRecord>* records = nullptr) {
    std::vector<std::string> names;
    Platform::Files::FindRecord record;
    ArchiveFindState* state = pak.FindFirst(pattern, record);
    if (!state)
        return names;
    // FindFirst has already filled the record with the first match, so it is used before FindNext
    // is asked for another. A search that gave a state must be closed with FindEnd; one that found
    // nothing has none to close.
    do {
        names.push_back(record.name);
        if (records)
            records->push_back(record);
    } while (pak.FindNext(state, record));
    EXPECT_NE(pak.FindEnd(state), 0);
    return names;
}

TEST_F(ArchiveTest, SearchListsArchiveEntriesInKeyOrderThenTheDisk) {
    std::filesystem::create_directories("images");
    WriteWholeFile("images/disk.png", "d");
    Add("main.wad", {{"images\\b.png", "bb"},
                     {"images\\sub\\c.png", "ccc"},
                     {"Images\\A.PNG", "a"},
                     {"images\\note.txt", "n"},
                     {"other\\d.png", "d"},
                     {"imagesX.png", "x"}});

    std::vector<Platform::Files::FindRecord> records;
    // The part before the '*' must start the key and the part after it must end it, so the '*'
    // also spans "sub\" and c.png is found. The name reported is what follows the last backslash,
    // in its stored spelling.
    EXPECT_EQ(SearchNames(pak, "images\\*.png", &records),
              (std::vector<std::string>{"A.PNG", "b.png", "c.png", "disk.png"}));
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[1].sizeLow, 2u);
    EXPECT_EQ(records[1].sizeHigh, 0u);
    EXPECT_EQ(records[1].lastWriteTime, 7u);
    EXPECT_EQ(records[1].creationTime, 7u);
    EXPECT_FALSE(records[1].IsDirectory());

    // The overlap row in numbers: the prefix "OTHER\D" has 7 characters and the rest "D.PNG" has
    // 5, together 12, while the key "OTHER\D.PNG" has 11. Both parts match the same "D".
    const struct {
        const char* pattern;
        std::vector<std::string> names;
    } cases[] = {
        // No '*': never an archive entry; the disk alone answers.
        {"images\\b.png", {}},
        {"images\\disk.png", {"disk.png"}},
        {"images\\*.*", {"A.PNG", "b.png", "note.txt", "c.png", ".", "..", "disk.png"}},
        {"images\\*", {"A.PNG", "b.png", "note.txt", "c.png", ".", "..", "disk.png"}},
        // 'X' sorts before '\'.
        {"images*.png", {"imagesX.png", "A.PNG", "b.png", "c.png"}},
        // A second '*' is an ordinary character.
        {"images\\*b*png", {}},
        // Prefix and rest may overlap inside the key.
        {"other\\d*d.png", {"d.png"}},
        {"nothing\\*", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SearchNames(pak, c.pattern), c.names) << c.pattern;

    // The directory attribute marks a '\' among the characters matched by the rest.
    records.clear();
    // Here the rest is "\C.PNG", which holds a backslash, so the record for c.png is marked as a
    // directory although the entry is a file.
    SearchNames(pak, "images\\*\\c.png", &records);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_TRUE(records[0].IsDirectory());
}

TEST_F(ArchiveTest, ArchiveWithNoRecordsHoldsOnlyItsOwnEntry) {
    WriteArchive("empty.wad", {});
    ASSERT_TRUE(pak.AddArchive("empty.wad"));
    EXPECT_TRUE(pak.ListEntries().empty());
    // The body is 4 bytes of magic, 4 of version and the one byte that closes the directory.
    // ListEntries leaves the archive's own entry out, but opening and searching find it.
    EXPECT_EQ(ReadAll("EMPTY.wad"), std::string("\xC0\x4A\xC0\xBA\0\0\0\0\x80", 9));
    // The own entry, then the disk's folder, which holds the file itself.
    EXPECT_EQ(SearchNames(pak, "*"),
              (std::vector<std::string>{"empty.wad", ".", "..", "empty.wad"}));
}

TEST_F(ArchiveTest, PathMustEndInWadAndBeFoundAgain) {
    WriteArchive("upper.WAD", {{"a", Bytes("a"), 0}});
    EXPECT_FALSE(pak.AddArchive("upper.WAD"));  // the disk file would be opened
    std::filesystem::create_directories("sub");
    // The same disk file is refused under one spelling and accepted under the other, so the path
    // given to AddArchive must already have its separators in lookup form.
    WriteArchive("sub/x.wad", {{"b", Bytes("b"), 0}});
    EXPECT_FALSE(pak.AddArchive("sub/x.wad"));  // '/' is not lookup form
    EXPECT_TRUE(pak.AddArchive("sub\\x.wad"));
    EXPECT_EQ(ReadAll("a"), "<null>");
    EXPECT_EQ(ReadAll("b"), "b");
    EXPECT_FALSE(pak.AddArchive("missing.wad"));
}

// A plain body: magic, version, then whatever the case appends.
std::vector<uint8_t> Body(uint32_t magic = Format::kMagic, uint32_t version = Format::kVersion) {
    std::vector<uint8_t> body;
    for (uint32_t v : {magic, version})
        for (int i = 0; i < 4; ++i)
            body.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return body;
}

TEST_F(ArchiveTest, DamagedArchivesAreRefusedWithNothingEntered) {
    std::vector<uint8_t> good;
    ASSERT_TRUE(Format::BuildArchive({{"inside.txt", Bytes("hello"), 1}}, good));

    std::vector<std::pair<std::string, std::vector<uint8_t>>> cases;
    {
        std::vector<uint8_t> file = good;
        file[3] ^= 1;
        cases.push_back({"bad first signature word", file});
        // Starting again from the good file keeps each case to a single flipped bit, so a check of
        // one signature word cannot hide behind the other.
        file = good;
        file[6] ^= 0x40;
        cases.push_back({"bad second signature word", file});
    }
    cases.push_back({"empty file", {}});
    cases.push_back({"signature only cut", {good.begin(), good.begin() + 5}});
    cases.push_back({"signature, no body", {good.begin(), good.begin() + 8}});
    cases.push_back({"magic cut", Format::SealArchive({0xC0, 0x4A, 0xC0})});
    // The body is sealed after the change, so its signature is valid and the refusal has to come
    // from the check of the body itself.
    cases.push_back({"bad magic", Format::SealArchive(Body(0xBAC04AC1))});
    cases.push_back({"bad version", Format::SealArchive(Body(Format::kMagic, 1))});
    {
        std::vector<uint8_t> body = Body();
        body.resize(6);
        cases.push_back({"version cut", Format::SealArchive(body)});
    }
    {
        std::vector<uint8_t> body = Body();
        Format::AppendDirectoryRecord(body, "inside.txt", 5, 1);
        std::vector<uint8_t> full = body;
        full.push_back(Format::kEndOfDirectory);
        for (char c : std::string("hello"))
            full.push_back(static_cast<uint8_t>(c));
        // Every cut inside the record: after the flags, inside the name, size, time.
        for (std::size_t cut : {9, 10, 15, 20, 23, 30}) {
            cases.push_back({"directory cut at " + std::to_string(cut),
                             Format::SealArchive({body.begin(), body.begin() + cut})});
        }
        // The record promises 5 bytes and 4 are there.
        std::vector<uint8_t> shortData(full.begin(), full.end() - 1);
        cases.push_back({"entry data one byte past the end", Format::SealArchive(shortData)});
    }
    {
        // Sizes whose 32-bit sum wraps to a small number.
        std::vector<uint8_t> body = Body();
        // 0xFFFFFFF0 + 0x20 is 0x100000010, which in 32 bits becomes 0x10. That would fit in the
        // 0x20 data bytes below, so a check on the wrapped total would pass.
        Format::AppendDirectoryRecord(body, "big", 0xFFFFFFF0u, 0);
        Format::AppendDirectoryRecord(body, "small", 0x20, 0);
        body.push_back(Format::kEndOfDirectory);
        body.resize(body.size() + 0x20, 0);
        cases.push_back({"running offset past 4 GiB", Format::SealArchive(body)});
    }

    // All cases go to the same interface, so the checks after the loop would show an entry left
    // behind by any of them.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        std::string path = "damaged" + std::to_string(i) + ".wad";
        WriteWholeFile(path, Text(cases[i].second));
        EXPECT_FALSE(pak.AddArchive(path)) << cases[i].first;
    }
    EXPECT_TRUE(pak.ListEntries().empty());
    EXPECT_EQ(ReadAll("inside.txt"), "<null>");
    EXPECT_EQ(ReadAll("small"), "<null>");

    // The undamaged original is accepted, so the refusals above are the damage's.
    WriteWholeFile("good.wad", Text(good));
    ASSERT_TRUE(pak.AddArchive("good.wad"));
    EXPECT_EQ(ReadAll("inside.txt"), "hello");
}

TEST_F(ArchiveTest, DirectoryThatRunsOutBetweenRecordsEndsThere) {
    std::vector<uint8_t> body = Body();
    // The size must be 0 because no data follows, and the closing mark is left out on purpose: a
    // directory may stop after a complete record, while a cut inside one is refused.
    Format::AppendDirectoryRecord(body, "zero", 0, 3);
    WriteSealed("open.wad", body);
    ASSERT_TRUE(pak.AddArchive("open.wad"));
    EXPECT_EQ(ReadAll("zero"), "");
}

TEST_F(ArchiveTest, BytesAfterTheLastEntryAreIgnored) {
    std::vector<uint8_t> body = Body();
    Format::AppendDirectoryRecord(body, "x", 2, 0);
    body.push_back(Format::kEndOfDirectory);
    // The record covers the first two bytes, "ok"; the three after them belong to no entry.
    for (uint8_t b : {'o', 'k', 'z', 'z', 'z'})
        body.push_back(b);
    WriteSealed("tail.wad", body);
    ASSERT_TRUE(pak.AddArchive("tail.wad"));
    EXPECT_EQ(ReadAll("x"), "ok");
}

TEST_F(ArchiveTest, AddingOnAnotherThreadWhileOpeningAndReading) {
    std::vector<std::pair<std::string, std::string>> first, second;
    for (int i = 0; i < 50; ++i) {
        std::string name = "f" + std::to_string(i);
        // Old and new contents differ in letter and in length, 100 + i against 300 + i, so a mix
        // of the two equals neither.
        first.push_back({name, std::string(100 + i, 'a')});
        second.push_back({name, std::string(300 + i, 'b')});
    }
    for (int i = 0; i < 2000; ++i)
        second.push_back({"new" + std::to_string(i), std::string(i % 50, 'n')});
    Add("first.wad", first);
    // Built without Add, because Add would enter the archive at once and here that has to happen
    // while the reader runs.
    std::vector<Format::PackedFile> files;
    for (const auto& [name, content] : second)
        files.push_back({name, Bytes(content), 0});
    WriteArchive("second.wad", files);

    std::atomic<bool> done{false};
    std::atomic<int> faults{0};
    std::atomic<long> reads{0};
    std::thread reader([&] {
        // Every read sees a whole old or a whole new content, never a mix.
        while (!done.load()) {
            for (int i = 0; i < 50; ++i) {
                std::string content = ReadAll("f" + std::to_string(i));
                bool old = content == std::string(100 + i, 'a');
                bool fresh = content == std::string(300 + i, 'b');
                if (!old && !fresh)
                    ++faults;
                ++reads;
            }
            Platform::Files::FindRecord record;
            // Searches run against the add as well, and each one that found something is closed
            // before the next pass.
            if (ArchiveFindState* state = pak.FindFirst("f*", record)) {
                while (pak.FindNext(state, record)) {
                }
                pak.FindEnd(state);
            }
        }
    });
    // Waits for the first finished read, so the reader is known to be at work when the archive is
    // added.
    while (reads.load() == 0)
        std::this_thread::yield();
    // This must be an EXPECT: a failed ASSERT would return with the thread still joinable, and
    // destroying such a thread ends the program.
    EXPECT_TRUE(pak.AddArchive("second.wad"));
    long before = reads.load();
    // A hundred more reads are two passes over the 50 names, so the reader also runs with the new
    // archive in place.
    while (reads.load() < before + 100)
        std::this_thread::yield();
    done = true;
    // Joining comes before the final checks, so the fault count is complete and the reader no
    // longer uses pak.
    reader.join();
    EXPECT_EQ(faults.load(), 0);
    EXPECT_EQ(ReadAll("f7"), std::string(307, 'b'));
    EXPECT_EQ(ReadAll("new1999"), std::string(1999 % 50, 'n'));
}

}  // namespace
}  // namespace Tamo
