#include "platform/files/Files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TempHome.h"

namespace {

namespace fs = std::filesystem;
using namespace Platform::Files;
using TamoTest::ReadWholeFile;
using TamoTest::WriteWholeFile;

std::set<std::string> Listing(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

std::string ReadAll(std::FILE* file) {
    std::string out;
    char buf[1000];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, file)) > 0)
        out.append(buf, n);
    return out;
}

std::string ReadWith(const std::string& path, const char* mode) {
    std::FILE* file = Open(path, mode);
    if (!file)
        return "<open failed>";
    std::string out = ReadAll(file);
    std::fclose(file);
    return out;
}

// ---- names ------------------------------------------------------------------

TEST(FilesPaths, BackslashesAndCaseFallBackPerComponent) {
    TamoTest::TempHome home;
    fs::create_directories("Data/Levels");
    WriteWholeFile("Data/Levels/one.lvl", "level");

    struct Case {
        const char* asked;
        const char* onDisk;
    } cases[] = {
        {"Data\\Levels\\one.lvl", "Data/Levels/one.lvl"},
        {"DATA\\levels\\ONE.LVL", "Data/Levels/one.lvl"},
        {"data/LEVELS\\One.lvl", "Data/Levels/one.lvl"},
        // A missing name keeps its spelling, and so does everything below it.
        {"data\\levels\\Two.lvl", "Data/Levels/Two.lvl"},
        {"data\\Missing\\Deeper\\x", "Data/Missing/Deeper/x"},
        {"data\\levels\\", "Data/Levels/"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ResolveDiskPath(c.asked), c.onDisk) << c.asked;
    }
    EXPECT_EQ(ResolveDiskPath(home.Path("work/DATA\\LEVELS")), home.Path("work/Data/Levels"));
    EXPECT_EQ(ReadWith("DATA\\LEVELS\\ONE.LVL", "rb"), "level");
    EXPECT_TRUE(IsFolder("data\\levels"));
    EXPECT_FALSE(IsFolder("data\\levels\\one.lvl"));
}

TEST(FilesPaths, ExactNameWinsThenFirstInByteOrder) {
    TamoTest::TempHome home;
    for (const char* name : {"abc.txt", "Abc.txt", "ABC.txt"})
        WriteWholeFile(name, name);

    EXPECT_EQ(ResolveDiskPath("Abc.txt"), "Abc.txt");
    EXPECT_EQ(ResolveDiskPath("abc.txt"), "abc.txt");
    // No exact match: "ABC.txt" < "Abc.txt" < "abc.txt" in byte order.
    EXPECT_EQ(ResolveDiskPath("aBC.TXT"), "ABC.txt");
    EXPECT_EQ(ReadWith("abC.txt", "rb"), "ABC.txt");
}

TEST(FilesPaths, WritingReusesAnExistingCaseMatch) {
    TamoTest::TempHome home;
    fs::create_directories("data");
    WriteWholeFile("data/file.txt", "old");

    std::FILE* file = Open("Data\\FILE.txt", "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("new", file);
    std::fclose(file);
    EXPECT_EQ(ReadWholeFile("data/file.txt"), "new");
    EXPECT_EQ(Listing("."), std::set<std::string>{"data"});
    EXPECT_EQ(Listing("data"), std::set<std::string>{"file.txt"});

    // A new file takes the name as written, in the folder that matched.
    file = Open("DATA\\Other.TXT", "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    EXPECT_EQ(Listing("data"), (std::set<std::string>{"file.txt", "Other.TXT"}));

    // Files made after a lookup are found by the next one.
    WriteWholeFile("data/later.bin", "x");
    EXPECT_EQ(ReadWith("Data\\LATER.bin", "rb"), "x");

    EXPECT_TRUE(Delete("DATA\\later.BIN"));
    EXPECT_FALSE(fs::exists("data/later.bin"));
    EXPECT_FALSE(Delete("data\\later.bin"));
}

TEST(FilesPaths, MakeFolderIsOneLevelAndFailsWhenPresent) {
    TamoTest::TempHome home;
    EXPECT_TRUE(MakeFolder("Saves"));
    EXPECT_FALSE(MakeFolder("saves"));  // its case match already exists
    EXPECT_TRUE(MakeFolder("SAVES\\Slot1\\"));
    EXPECT_TRUE(fs::is_directory("Saves/Slot1"));
    EXPECT_FALSE(MakeFolder("nowhere\\deeper"));
    EXPECT_FALSE(Delete("Saves"));  // folders are not files
}

TEST(FilesOpen, FoldersAndMissingFilesDoNotOpen) {
    TamoTest::TempHome home;
    fs::create_directories("dir");
    for (const char* mode : {"r", "rb", "r+b"}) {
        EXPECT_EQ(Open("dir", mode), nullptr) << mode;
        EXPECT_EQ(Open("missing.txt", mode), nullptr) << mode;
    }
    EXPECT_EQ(Open("dir", "q"), nullptr);
}

// ---- text and binary modes ---------------------------------------------------

// A whole file in memory, mapped or read: the same bytes either way, found by the
// program's names, private to the program, and no folders.
TEST(FilesBytes, MappedAndReadGiveTheFilesBytesAndKeepChangesPrivate) {
    TamoTest::TempHome home;
    fs::create_directories("Data");
    std::string bytes(3 * 4096 + 17, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7 + i / 4096);
    WriteWholeFile("Data/pack.wad", bytes);
    WriteWholeFile("Data/empty.wad", "");

    for (FileBytes::How how : {FileBytes::How::Map, FileBytes::How::Read}) {
        SCOPED_TRACE(how == FileBytes::How::Map ? "mapped" : "read");
        FileBytes file;
        ASSERT_TRUE(file.Open("data\\PACK.wad", how));
        EXPECT_EQ(file.IsMapped(), how == FileBytes::How::Map);
        ASSERT_EQ(file.Size(), bytes.size());
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.Data()), file.Size()), bytes);
        file.PrepareToChange(4000, 5000);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.Data()), file.Size()), bytes);
        for (std::size_t i = 4000; i < 9000; ++i)
            file.Data()[i] ^= 0x5A;
        EXPECT_EQ(file.Data()[4000], static_cast<uint8_t>(bytes[4000] ^ 0x5A));
        file.Close();
        EXPECT_EQ(ReadWholeFile("Data/pack.wad"), bytes);

        FileBytes empty;
        ASSERT_TRUE(empty.Open("Data/empty.wad", how));
        EXPECT_EQ(empty.Size(), 0u);
        EXPECT_FALSE(empty.IsMapped());

        FileBytes none;
        EXPECT_FALSE(none.Open("Data", how));
        EXPECT_FALSE(none.Open("Data/missing.wad", how));
        EXPECT_EQ(none.Size(), 0u);
    }
}

// A FIFO, a device or a socket where a file is read would hold the read for ever
// (a FIFO nobody writes, a writer that never ends) or never reach an end
// (/dev/zero): each open fails at once as a file that cannot be read, and a FIFO
// that nobody reads does not hold an open to write either.
TEST(FilesOpen, OnlyRegularFilesOpen) {
    TamoTest::TempHome home;
    ASSERT_EQ(::mkfifo("pipe", 0600), 0);
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = fs::absolute("socket").string();
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketPath.c_str());
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // A writer that keeps the FIFO open and never finishes: a blocking read would
    // wait for it for ever.
    const int writer = ::open("pipe", O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);

    for (const char* path : {"pipe", "socket", "/dev/zero"}) {
        for (const char* mode : {"rb", "r", "r+b"}) {
            SCOPED_TRACE(std::string(path) + " " + mode);
            errno = 0;
            std::FILE* file = Open(path, mode);
            EXPECT_EQ(file, nullptr);
            // A socket is refused by the system's open already.
            EXPECT_EQ(errno, std::string(path) == "socket" ? ENXIO : EINVAL);
            if (file)
                std::fclose(file);
        }
        for (FileBytes::How how : {FileBytes::How::Map, FileBytes::How::Read}) {
            SCOPED_TRACE(std::string(path) + (how == FileBytes::How::Map ? " mapped" : " read"));
            FileBytes bytes;
            EXPECT_FALSE(bytes.Open(path, how));
            EXPECT_EQ(bytes.Size(), 0u);
        }
    }
    ::close(writer);
    // Nobody reads it now: an open to write fails instead of waiting for a reader.
    EXPECT_EQ(Open("pipe", "wb"), nullptr);
    ::close(listener);
    // A folder is refused as before, and a regular file still opens.
    fs::create_directories("dir");
    errno = 0;
    EXPECT_EQ(Open("dir", "rb"), nullptr);
    EXPECT_EQ(errno, EISDIR);
    WriteWholeFile("plain", "bytes");
    std::FILE* plain = Open("plain", "rb");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(ReadAll(plain), "bytes");
    std::fclose(plain);
}

TEST(FilesOpen, TextModesReadCrLfAsLfBinaryModesDeliverEveryByte) {
    TamoTest::TempHome home;
    const std::string raw = "a\r\nb\rc\r\n\r\r\n\n\r";
    const std::string text = "a\nb\rc\n\r\n\n\r";
    WriteWholeFile("f.txt", raw);

    for (const char* mode : {"r", "rt", "r+", "r+t", "rt+"}) {
        EXPECT_EQ(ReadWith("f.txt", mode), text) << mode;
    }
    for (const char* mode : {"rb", "r+b", "rb+"}) {
        EXPECT_EQ(ReadWith("f.txt", mode), raw) << mode;
    }

    // CR and LF on either side of a block boundary (4096 is the filter's block).
    for (std::size_t at : {std::size_t(4095), std::size_t(8191)}) {
        WriteWholeFile("edge.txt", std::string(at, 'x') + "\r\ny\r");
        EXPECT_EQ(ReadWith("edge.txt", "r"), std::string(at, 'x') + "\ny\r") << at;
    }
}

TEST(FilesOpen, TextStreamWorksWithEveryStdioReader) {
    TamoTest::TempHome home;
    // Line ends placed across the stream's internal block boundaries.
    std::string raw, text;
    for (int i = 0; i < 3000; ++i) {
        std::string line = std::string(std::size_t(i % 7), 'x') + std::to_string(i);
        raw += line + "\r\n";
        text += line + "\n";
    }
    WriteWholeFile("big.txt", raw);

    std::FILE* file = Open("big.txt", "rt");
    ASSERT_NE(file, nullptr);
    std::string got;
    int c;
    while ((c = std::fgetc(file)) != EOF)
        got += char(c);
    EXPECT_TRUE(std::feof(file));
    EXPECT_EQ(got, text);

    // Back to the start: the filter forgets its read-ahead.
    ASSERT_EQ(std::fseek(file, 0, SEEK_SET), 0);
    EXPECT_FALSE(std::feof(file));
    got.clear();
    char line[64];
    while (std::fgets(line, sizeof line, file))
        got += line;
    EXPECT_EQ(got, text);

    ASSERT_EQ(std::fseek(file, 0, SEEK_END), 0);
    EXPECT_EQ(std::ftell(file), long(raw.size()));
    ASSERT_EQ(std::fseek(file, 0, SEEK_SET), 0);
    EXPECT_EQ(ReadAll(file), text);
    std::fclose(file);
}

TEST(FilesOpen, TextWritesPassBytesAsGiven) {
    TamoTest::TempHome home;
    for (const char* mode : {"w", "wt", "w+", "a"}) {
        std::FILE* file = Open("out.txt", mode);
        ASSERT_NE(file, nullptr) << mode;
        EXPECT_GE(std::fputs("one\ntwo\r\n", file), 0);
        std::fclose(file);
        EXPECT_EQ(ReadWholeFile("out.txt"), "one\ntwo\r\n") << mode;
        std::remove("out.txt");
    }
    // Append text mode adds to the end.
    WriteWholeFile("log.txt", "a\r\n");
    std::FILE* file = Open("LOG.TXT", "a+");
    ASSERT_NE(file, nullptr);
    std::fputs("b\n", file);
    std::fseek(file, 0, SEEK_SET);
    EXPECT_EQ(ReadAll(file), "a\nb\n");
    std::fclose(file);
    EXPECT_EQ(ReadWholeFile("log.txt"), "a\r\nb\n");
}

// ---- atomic writes -------------------------------------------------------------

TEST(FilesAtomicWrite, ReplacesTheWholeFileAndLeavesNoTemporary) {
    TamoTest::TempHome home;
    fs::create_directories("Profiles");
    WriteWholeFile("Profiles/user.dat", std::string(10000, 'o'));
    const std::string bytes("new\0bytes", 9);
    ASSERT_TRUE(WriteFileAtomic("profiles\\USER.dat", bytes.data(), bytes.size()));
    EXPECT_EQ(ReadWholeFile("Profiles/user.dat"), bytes);
    EXPECT_TRUE(WriteFileAtomic("Profiles\\empty.dat", "", 0));
    EXPECT_EQ(Listing("Profiles"), (std::set<std::string>{"user.dat", "empty.dat"}));
}

TEST(FilesAtomicWrite, KeepsTheModeOfTheFileItReplaces) {
    TamoTest::TempHome home;
    WriteWholeFile("f", "old");
    fs::permissions("f", fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
    ASSERT_TRUE(WriteFileAtomic("f", "new", 3));
    EXPECT_EQ(fs::status("f").permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST(FilesAtomicWrite, FailsWithoutTouchingAnything) {
    TamoTest::TempHome home;
    fs::create_directories("dir/inner");
    WriteWholeFile("plain", "plain");

    EXPECT_FALSE(WriteFileAtomic("missing\\f.dat", "x", 1));  // folder missing
    EXPECT_FALSE(WriteFileAtomic("dir", "x", 1));             // target is a folder
    EXPECT_FALSE(WriteFileAtomic("plain\\f.dat", "x", 1));    // "folder" is a file
    EXPECT_FALSE(WriteFileAtomic("dir\\", "x", 1));
    EXPECT_TRUE(fs::is_directory("dir/inner"));
    EXPECT_EQ(ReadWholeFile("plain"), "plain");
    EXPECT_EQ(Listing("."), (std::set<std::string>{"dir", "plain"}));
}

TEST(FilesAtomicWrite, AShortWriteKeepsTheOldFile) {
    TamoTest::TempHome home;
    WriteWholeFile("save.dat", "old contents");
    // A file-size limit makes the write stop part way, as a full disk would.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::string big(100000, 'n');
    const bool ok = WriteFileAtomic("save.dat", big.data(), big.size());
    setrlimit(RLIMIT_FSIZE, &old);

    EXPECT_FALSE(ok);
    EXPECT_EQ(ReadWholeFile("save.dat"), "old contents");
    EXPECT_EQ(Listing("."), std::set<std::string>{"save.dat"});
}

// Saves killed part way leave their temporaries; a start-up clears those of every
// file in its folder that nobody can still be writing, and nothing else.
TEST(FilesAtomicWrite, StaleTemporariesOfEveryFileInAFolderAreRemoved) {
    TamoTest::TempHome home;
    fs::create_directories("data/cached");
    pid_t gone = fork();
    ASSERT_GE(gone, 0);
    if (gone == 0)
        _exit(0);
    ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
    const std::string dead = std::to_string(gone);
    const std::string self = std::to_string(getpid());
    auto make = [](const std::string& file, int ageSeconds) {
        WriteWholeFile(file, "partial");
        timespec times[2] = {{time(nullptr) - ageSeconds, 0}, {time(nullptr) - ageSeconds, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    };
    const std::string stale[] = {
        "data/.profile1.dat.tmp" + dead + "-0",      // its process is gone
        "data/.profile1.dat.tmp" + dead + "-17",     // a second of that one
        "data/.profile2.damaged.tmp" + dead + "-3",  // any file's
        "data/.a.tmp.dat.tmp" + dead + "-1",         // a name that holds ".tmp" itself
        "data/.tamoapp1.dmo.tmp" + self + "-2",      // older than the start
    };
    make(stale[0], 0);
    make(stale[1], 0);
    make(stale[2], 0);
    make(stale[3], 0);
    make(stale[4], 3600);
    const std::string kept[] = {
        "data/.profile1.dat.tmp" + self + "-5",  // a live process's, newer
        "data/profile1.dat",                     // no temporary
        "data/.profile1.dat.tmp" + dead + "-x",  // not a temporary's name
        "data/.profile1.dat.tmp-1",              // no process id
        "data/.tmp" + dead + "-1",               // no name before it
        "data/profile1.dat.tmp" + dead + "-1",   // not hidden
        "data/cached/.a.wav.tmp" + dead + "-1",  // in another folder
    };
    make(kept[0], -3600);
    for (std::size_t i = 1; i < std::size(kept); ++i)
        make(kept[i], 0);
    fs::create_directories("data/.folder.tmp" + dead + "-1");  // a folder stays too

    timespec startedAt{};
    ::clock_gettime(CLOCK_REALTIME, &startedAt);
    startedAt.tv_sec -= 60;
    EXPECT_EQ(RemoveStaleTemporariesIn("data\\", startedAt), 5);
    for (const std::string& file : stale)
        EXPECT_FALSE(fs::exists(file)) << file;
    for (const std::string& file : kept)
        EXPECT_TRUE(fs::exists(file)) << file;
    EXPECT_TRUE(fs::is_directory("data/.folder.tmp" + dead + "-1"));
    EXPECT_EQ(RemoveStaleTemporariesIn("missing", startedAt), 0);
}

// ---- wildcards and searches ---------------------------------------------------

TEST(FilesWildcard, MatchesLikeWindows) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*.*", "readme", true},    {"*.*", "a.b.c", true},     {"*.*", ".", true},
        {"*", "anything", true},    {"*.dmo", "x.dmo", true},   {"*.dmo", "X.DMO", true},
        {"*.dmo", "x.dmo2", false}, {"*.dmo", "dmo", false},    {"a?c", "abc", true},
        {"a?c", "AXC", true},       {"a?c", "ac", false},       {"a?c", "abbc", false},
        {"a*b*c", "aXbYbZc", true}, {"a*b*c", "aXbYbZ", false}, {"readme.*", "README", true},
        {"name", "NAME", true},     {"name", "names", false},   {"", "", true},
        {"*x", "x", true},          {"**", "", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " ~ " << c.name;
    }
}

TEST(FilesWildcard, FileTimeCountsFrom1601) {
    EXPECT_EQ(UnixTimeToFileTime(0, 0), 116444736000000000ull);
    EXPECT_EQ(UnixTimeToFileTime(1, 250), 116444736010000002ull);
}

std::vector<std::string> SearchNames(const std::string& pattern) {
    std::vector<std::string> names;
    DirectorySearch search;
    FindRecord record;
    for (bool more = search.First(pattern, record); more; more = search.Next(record)) {
        names.push_back(record.name);
    }
    return names;
}

class FilesSearch : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories("Demos/sub");
        for (const char* name : {"a.dmo", "B.DMO", "abc", "aXc", "readme"}) {
            WriteWholeFile(std::string("Demos/") + name, name);
        }
    }
    TamoTest::TempHome home_;
};

TEST_F(FilesSearch, PatternsFindTheirNamesInByteOrder) {
    using Names = std::vector<std::string>;
    struct Case {
        const char* pattern;
        Names names;
    } cases[] = {
        {"demos\\*.*", {".", "..", "B.DMO", "a.dmo", "aXc", "abc", "readme", "sub"}},
        {"Demos\\*", {".", "..", "B.DMO", "a.dmo", "aXc", "abc", "readme", "sub"}},
        {"DEMOS\\*.dmo", {"B.DMO", "a.dmo"}},
        {"demos\\A*.DMO", {"a.dmo"}},
        {"Demos/A?C", {"aXc", "abc"}},
        {"Demos\\*.txt", {}},
        {"Nowhere\\*.*", {}},
        {"Demos\\", {}},
        // No wildcard: does that one name exist (spelled as on disk)?
        {"demos\\ABC", {"abc"}},
        {"demos\\SUB", {"sub"}},
        {"demos\\abd", {}},
        {"DEMOS", {"Demos"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SearchNames(c.pattern), c.names) << c.pattern;
    }
}

TEST_F(FilesSearch, RecordsCarryAttributesSizeAndTimes) {
    WriteWholeFile("Demos/big", std::string(70000, 'z'));
    fs::permissions("Demos/readme", fs::perms::owner_read, fs::perm_options::replace);

    DirectorySearch search;
    FindRecord record;
    ASSERT_TRUE(search.First("demos\\BIG", record));
    EXPECT_EQ(record.attributes, uint32_t(kAttributeNormal));
    EXPECT_EQ(record.sizeLow, 70000u);
    EXPECT_EQ(record.sizeHigh, 0u);
    EXPECT_EQ(record.Size(), 70000u);
    struct stat st;
    ASSERT_EQ(stat("Demos/big", &st), 0);
    EXPECT_EQ(record.lastWriteTime, UnixTimeToFileTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec));
    EXPECT_FALSE(search.Next(record));

    ASSERT_TRUE(search.First("Demos\\sub", record));
    EXPECT_TRUE(record.IsDirectory());
    EXPECT_EQ(record.attributes & kAttributeNormal, 0u);

    ASSERT_TRUE(search.First("Demos\\readme", record));
    EXPECT_EQ(record.attributes, uint32_t(kAttributeReadOnly));

    // A search can be ended early and the object reused.
    ASSERT_TRUE(search.First("Demos\\*", record));
    search.End();
    EXPECT_FALSE(search.Next(record));
}

TEST_F(FilesSearch, SeesFilesMadeAfterAnEarlierSearch) {
    EXPECT_EQ(SearchNames("Demos\\*.sav"), std::vector<std::string>{});
    WriteWholeFile("Demos/new.sav", "s");
    EXPECT_EQ(SearchNames("Demos\\*.sav"), std::vector<std::string>{"new.sav"});
}

TEST(FilesFolders, UserFoldersFollowXdgThenHome) {
    TamoTest::TempHome home;
    EXPECT_EQ(UserConfigFolder(), home.Path("config"));
    EXPECT_EQ(UserDataFolder(), home.Path("data"));
    EXPECT_EQ(UserCacheFolder(), home.Path("cache"));
    setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
    unsetenv("XDG_DATA_HOME");
    setenv("XDG_CACHE_HOME", (home.Path("c") + "/").c_str(), 1);
    EXPECT_EQ(UserConfigFolder(), home.Path("home/.config"));
    EXPECT_EQ(UserDataFolder(), home.Path("home/.local/share"));
    EXPECT_EQ(UserCacheFolder(), home.Path("c"));
}

}  // namespace

namespace {

// Changing folder keeps every path the environment gave: relative ones are pinned
// to the folder the program started in first.
TEST(FilesFolders, ChangingFolderKeepsTheEnvironmentsPaths) {
    TamoTest::TempHome home;
    fs::create_directories(home.Path("work/program"));
    setenv("HOME", "me", 1);
    setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
    setenv("TAMO_HEADLESS_FRAME", "shots/frame.png", 1);
    setenv("TAMO_HEADLESS_SCRIPT", "/abs/script", 1);
    setenv("TAMO_WINDOW", "headless", 1);
    const std::string configBefore = UserConfigFolder();
    EXPECT_TRUE(ChangeFolder("program"));
    EXPECT_EQ(fs::current_path().string(), home.Path("work/program"));
    EXPECT_STREQ(std::getenv("HOME"), home.Path("work/me").c_str());
    EXPECT_STREQ(std::getenv("TAMO_HEADLESS_FRAME"), home.Path("work/shots/frame.png").c_str());
    EXPECT_STREQ(std::getenv("TAMO_HEADLESS_SCRIPT"), "/abs/script");
    // Not paths, or ignored when relative: left as they are.
    EXPECT_STREQ(std::getenv("TAMO_WINDOW"), "headless");
    EXPECT_STREQ(std::getenv("XDG_CONFIG_HOME"), "relative/ignored");
    // The settings folder is the one the program saw before the change.
    EXPECT_EQ(UserConfigFolder(), home.Path("work/") + configBefore);
    EXPECT_FALSE(ChangeFolder("no such folder"));
    unsetenv("TAMO_HEADLESS_FRAME");
    unsetenv("TAMO_HEADLESS_SCRIPT");
    unsetenv("TAMO_WINDOW");
}

}  // namespace
