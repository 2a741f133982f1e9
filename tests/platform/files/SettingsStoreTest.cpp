#include "platform/files/SettingsStore.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/system/DebugOutput.h"
#include "tests/support/FolderWatch.h"
#include "tests/support/TempHome.h"

namespace {

namespace fs = std::filesystem;
using Platform::SettingsStore;

constexpr const char* kApp = "Tamo Games\\Hov";
constexpr const char* kRoot = "SOFTWARE\\Tamo Games\\Hov";

std::string Key(const std::string& sub = "") {
    return sub.empty() ? kRoot : std::string(kRoot) + "\\" + sub;
}

struct Stored {
    bool found = false;
    uint32_t type = 0;
    std::string bytes;
};

Stored Query(const SettingsStore& store, const std::string& key, const std::string& name) {
    Stored out;
    char buf[1024];
    uint32_t size = sizeof buf;
    out.found = store.QueryValue(key, name, buf, size, out.type);
    if (out.found)
        out.bytes.assign(buf, size);
    return out;
}

bool Set(SettingsStore& store, const std::string& key, const std::string& name, uint32_t type,
         const std::string& bytes) {
    return store.SetValue(key, name, type, bytes.data(), uint32_t(bytes.size()));
}

class SettingsStoreTest : public ::testing::Test {
protected:
    TamoTest::TempHome home_;
    SettingsStore store_{kApp};
};

TEST_F(SettingsStoreTest, TypesAndSizesRoundTripThroughTheFile) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += char(b);
    struct Case {
        const char* name;
        uint32_t type;
        std::string bytes;
    } cases[] = {
        {"Volume", Platform::kRegDword, std::string("\x64\x00\x00\x80", 4)},
        {"Player", Platform::kRegSz, std::string("Ann\xe9 = [x]\0", 11)},
        {"Blob", Platform::kRegBinary, all},
        {"Multi", 7, std::string("a\0b\0\0", 5)},  // other types are kept as given
        {"Empty", Platform::kRegBinary, ""},
        {"", Platform::kRegSz, std::string("default\0", 8)},
    };
    for (const Case& c : cases)
        ASSERT_TRUE(Set(store_, Key(), c.name, c.type, c.bytes)) << c.name;

    SettingsStore fresh(kApp);  // another store of the product sees the same values
    for (const Case& c : cases) {
        Stored got = Query(fresh, Key(), c.name);
        EXPECT_TRUE(got.found) << c.name;
        EXPECT_EQ(got.type, c.type) << c.name;
        EXPECT_EQ(got.bytes, c.bytes) << c.name;
    }
    EXPECT_EQ(fs::path(store_.FilePath()).parent_path(), home_.Path("config/tamo"));
}

TEST_F(SettingsStoreTest, QueryNeedsRoomForTheWholeValue) {
    ASSERT_TRUE(Set(store_, Key(), "Name", Platform::kRegSz, std::string("hello\0", 6)));
    char buf[8];
    uint32_t type = 0;

    uint32_t size = 5;
    std::memset(buf, '#', sizeof buf);
    EXPECT_FALSE(store_.QueryValue(Key(), "Name", buf, size, type));
    EXPECT_EQ(size, 6u);  // the size it needs
    EXPECT_EQ(buf[0], '#');

    size = 6;
    ASSERT_TRUE(store_.QueryValue(Key(), "Name", buf, size, type));
    EXPECT_EQ(size, 6u);
    EXPECT_EQ(type, uint32_t(Platform::kRegSz));
    EXPECT_STREQ(buf, "hello");

    size = 0;
    EXPECT_TRUE(store_.QueryValue(Key(), "Name", nullptr, size, type));
    EXPECT_EQ(size, 6u);

    size = sizeof buf;
    EXPECT_FALSE(store_.QueryValue(Key(), "Other", buf, size, type));
    EXPECT_FALSE(store_.QueryValue(Key("Nope"), "Name", buf, size, type));
}

TEST_F(SettingsStoreTest, KeyAndValueNamesIgnoreCase) {
    ASSERT_TRUE(Set(store_, Key("Test3D"), "Result", Platform::kRegDword, "\1\0\0\0"));
    ASSERT_TRUE(Set(store_, "software\\TAMO GAMES\\hov\\TEST3d", "RESULT", Platform::kRegDword,
                    std::string("\2\0\0\0", 4)));
    Stored got = Query(store_, "Software\\tamo games\\HOV\\test3D\\", "result");
    EXPECT_TRUE(got.found);
    EXPECT_EQ(got.bytes, std::string("\2\0\0\0", 4));

    // One value, under the spelling it was first given.
    std::string file = TamoTest::ReadWholeFile(store_.FilePath());
    EXPECT_NE(file.find("[Test3D]\nResult=4:"), std::string::npos) << file;
    EXPECT_EQ(file.find("RESULT"), std::string::npos) << file;
}

TEST_F(SettingsStoreTest, SubKeysAreSeparateSectionsOfOneFile) {
    EXPECT_FALSE(store_.KeyExists(Key()));
    ASSERT_TRUE(Set(store_, Key(), "V", Platform::kRegSz, "root"));
    ASSERT_TRUE(Set(store_, Key("Test3D"), "V", Platform::kRegSz, "sub"));
    ASSERT_TRUE(Set(store_, Key("Test3D\\Deeper"), "V", Platform::kRegSz, "deeper"));
    EXPECT_EQ(Query(store_, Key(), "V").bytes, "root");
    EXPECT_EQ(Query(store_, Key("test3d"), "V").bytes, "sub");
    EXPECT_EQ(Query(store_, Key("Test3D\\DEEPER"), "V").bytes, "deeper");

    ASSERT_TRUE(store_.CreateKey(Key("Made\\Below")));
    for (const char* sub : {"", "Test3D", "Test3D\\Deeper", "Made", "made\\below"}) {
        EXPECT_TRUE(store_.KeyExists(Key(sub))) << sub;
    }
    for (const char* sub : {"Test", "Test3D\\Deep", "Other"}) {
        EXPECT_FALSE(store_.KeyExists(Key(sub))) << sub;
    }
    EXPECT_EQ(std::set<std::string>({fs::path(store_.FilePath()).filename().string(),
                                     fs::path(store_.FilePath()).stem().string() + ".lock"}),
              [&] {
                  std::set<std::string> names;
                  for (auto& e : fs::directory_iterator(home_.Path("config/tamo")))
                      names.insert(e.path().filename().string());
                  return names;
              }());
}

TEST_F(SettingsStoreTest, DeletedValuesAreGone) {
    ASSERT_TRUE(Set(store_, Key("S"), "A", Platform::kRegSz, "a"));
    ASSERT_TRUE(Set(store_, Key("S"), "B", Platform::kRegSz, "b"));
    EXPECT_TRUE(store_.DeleteValue(Key("s"), "a"));
    EXPECT_FALSE(Query(store_, Key("S"), "A").found);
    EXPECT_EQ(Query(store_, Key("S"), "B").bytes, "b");
    EXPECT_FALSE(store_.DeleteValue(Key("S"), "A"));
    EXPECT_FALSE(store_.DeleteValue(Key("Missing"), "B"));
    EXPECT_TRUE(store_.KeyExists(Key("S")));  // the key outlives its values
}

TEST_F(SettingsStoreTest, PathsOutsideTheTreeReadAbsentAndCannotBeWritten) {
    ASSERT_TRUE(Set(store_, Key(), "V", Platform::kRegSz, "x"));
    const char* outside[] = {
        "Control Panel\\Desktop",
        "SOFTWARE",
        "SOFTWARE\\Tamo Games",
        "SOFTWARE\\Other\\Hov",
        "Tamo Games\\Hov",
        "SOFTWARE\\Tamo Games\\Hov\\\\",
        "SOFTWARE\\\\Tamo Games\\Hov",
        "SOFTWARE\\Tamo Games\\Hov\\a\\\\b",
        "",
        "\\SOFTWARE\\Tamo Games\\Hov",
    };
    for (const char* path : outside) {
        EXPECT_FALSE(store_.KeyExists(path)) << path;
        EXPECT_FALSE(Query(store_, path, "V").found) << path;
        EXPECT_FALSE(Set(store_, path, "W", Platform::kRegSz, "y")) << path;
        EXPECT_FALSE(store_.CreateKey(path)) << path;
        EXPECT_FALSE(store_.DeleteValue(path, "V")) << path;
    }
    EXPECT_TRUE(Query(store_, Key(), "V").found);
    EXPECT_EQ(TamoTest::ReadWholeFile(store_.FilePath()).find('W'), std::string::npos);
}

TEST(SettingsStoreFiles, HostileApplicationKeysStayInOurFolder) {
    TamoTest::TempHome home;
    const std::string folder = home.Path("config/tamo");
    const std::string names[] = {"..",       ".",         "",  "a/b", "../../escape",
                                 "\x01\xff", "x\\..\\..", "%", "%25", std::string(400, 'k')};
    std::set<std::string> files;
    for (const std::string& name : names) {
        SettingsStore store(name);
        const fs::path file = store.FilePath();
        EXPECT_EQ(file.parent_path(), folder) << name;
        const std::string base = file.filename().string();
        EXPECT_NE(base[0], '.') << name;
        EXPECT_LE(base.size(), 200u) << name;
        files.insert(base);

        const std::string key = name.empty() ? "SOFTWARE\\" : "SOFTWARE\\" + name;
        if (name.empty())
            continue;  // "SOFTWARE\\" alone names no application key
        ASSERT_TRUE(Set(store, key, "V", Platform::kRegSz, name)) << name;
        EXPECT_EQ(Query(store, key, "v").bytes, name) << name;
    }
    EXPECT_EQ(files.size(), std::size(names));  // no two keys share a file
    // Everything written is a file directly in our folder.
    for (auto& entry : fs::recursive_directory_iterator(home.Root())) {
        if (entry.is_regular_file()) {
            EXPECT_EQ(entry.path().parent_path(), folder) << entry.path();
        }
    }
}

// The debugger output while it lives.
class LogCapture {
public:
    LogCapture() {
        Platform::SetDebugCapture([this](std::string_view text) { text_ += text; });
    }
    ~LogCapture() { Platform::SetDebugCapture(nullptr); }
    std::string Take() { return std::exchange(text_, std::string()); }

private:
    std::string text_;
};

long Count(const std::string& text, const std::string& part) {
    long n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// A file as the store writes it, with one line an editor broke: that line
// alone is lost, the file stays as it is until a write, and the write keeps the
// file as it was under a ".bad" name first.
TEST_F(SettingsStoreTest, ALineThatDoesNotParseCostsOnlyItself) {
    ASSERT_TRUE(Set(store_, Key(), "A", Platform::kRegSz, "a"));
    ASSERT_TRUE(Set(store_, Key("Test3D"), "B", Platform::kRegDword, std::string("\1\0\0\0", 4)));
    std::string file = TamoTest::ReadWholeFile(store_.FilePath());
    ASSERT_EQ(file, "tamo-settings 1\n[]\nA=1:a\n[Test3D]\nB=4:%01%00%00%00\n");
    const std::string damaged = file.insert(file.find("[Test3D]"), "A=1:edited by hand\n");
    TamoTest::WriteWholeFile(store_.FilePath(), damaged);

    LogCapture log;
    EXPECT_EQ(Query(store_, Key(), "A").bytes, "a");
    EXPECT_EQ(Query(store_, Key("test3d"), "b").bytes, std::string("\1\0\0\0", 4));
    EXPECT_TRUE(store_.KeyExists(Key("Test3D")));
    std::string said = log.Take();
    EXPECT_EQ(Count(said, store_.FilePath() + ": line 4 does not parse"), 1) << said;
    EXPECT_EQ(Count(said, "line"), 1) << said;                       // once, not once per read
    EXPECT_EQ(TamoTest::ReadWholeFile(store_.FilePath()), damaged);  // reads change nothing

    ASSERT_TRUE(Set(store_, Key(), "C", Platform::kRegSz, "c"));
    const std::string kept = store_.FilePath() + ".bad";
    EXPECT_EQ(TamoTest::ReadWholeFile(kept), damaged);
    said = log.Take();
    EXPECT_NE(said.find("kept it as " + kept), std::string::npos) << said;
    EXPECT_EQ(TamoTest::ReadWholeFile(store_.FilePath()),
              "tamo-settings 1\n[]\nA=1:a\nC=1:c\n[Test3D]\nB=4:%01%00%00%00\n");

    // The file is whole again: no further copies, no further warnings.
    ASSERT_TRUE(Set(store_, Key(), "D", Platform::kRegSz, "d"));
    EXPECT_EQ(log.Take(), "");
    EXPECT_FALSE(fs::exists(store_.FilePath() + ".2.bad"));
}

TEST_F(SettingsStoreTest, AByteOrderMarkAndWindowsLineEndsAreRead) {
    fs::create_directories(home_.Path("config/tamo"));
    TamoTest::WriteWholeFile(store_.FilePath(),
                             "\xEF\xBB\xBFtamo-settings 1\r\n[]\r\nA=1:a\r\n[Sub]\r\nB=1:b\r\n");
    LogCapture log;
    EXPECT_EQ(Query(store_, Key(), "A").bytes, "a");
    EXPECT_EQ(Query(store_, Key("Sub"), "B").bytes, "b");
    ASSERT_TRUE(Set(store_, Key(), "C", Platform::kRegSz, "c"));
    EXPECT_EQ(Query(store_, Key("Sub"), "B").bytes, "b");
    EXPECT_EQ(log.Take(), "");
    EXPECT_FALSE(fs::exists(store_.FilePath() + ".bad"));
}

// What cannot be read at all reads as empty, but is never lost: before the first
// write replaces it, it is kept aside under a ".bad" name that a warning names.
TEST_F(SettingsStoreTest, AFileThatCannotBeReadIsKeptAsideBeforeAWrite) {
    const std::string good = "tamo-settings 1\n[]\nV=1:kept\n";
    const std::string folder = home_.Path("config/tamo");
    fs::create_directories(folder);
    struct Case {
        const char* name;
        std::string bytes;  // written as a file, unless `make` makes something else
        void (*make)(const std::string& path) = nullptr;
    } cases[] = {
        {"binary", std::string("\x7f"
                               "ELF\x02\x01\x01\0\0\0\n\xff\xfe",
                               14)},
        {"another version", "tamo-settings 2\n[]\nV=1:kept\n"},
        {"over 1 MiB", good + "#" + std::string(1024 * 1024, 'p') + "\n"},
        {"a folder", "", [](const std::string& path) { fs::create_directory(path); }},
        {"a FIFO", "", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }},
    };
    LogCapture log;
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.make) {
            c.make(store_.FilePath());
        } else {
            TamoTest::WriteWholeFile(store_.FilePath(), c.bytes);
        }
        EXPECT_FALSE(Query(store_, Key(), "V").found);
        EXPECT_FALSE(store_.KeyExists(Key()));
        std::string said = log.Take();
        EXPECT_EQ(Count(said, store_.FilePath() + " "), 1) << said;  // warned once

        ASSERT_TRUE(Set(store_, Key("S"), "N", Platform::kRegSz, c.name));
        EXPECT_EQ(Query(store_, Key("S"), "N").bytes, c.name);
        EXPECT_FALSE(Query(store_, Key(), "V").found);
        // Each damaged file has a name of its own: an earlier one is not replaced.
        const std::string kept =
            store_.FilePath() + (++round == 1 ? "" : "." + std::to_string(round)) + ".bad";
        said = log.Take();
        EXPECT_NE(said.find("kept it as " + kept), std::string::npos) << said;
        if (c.make) {
            EXPECT_TRUE(fs::exists(kept) && !fs::is_regular_file(kept));
        } else {
            EXPECT_EQ(TamoTest::ReadWholeFile(kept), c.bytes);
        }
        fs::remove(store_.FilePath());
    }

    // No write may make a file the store would then ignore.
    ASSERT_TRUE(Set(store_, Key("S"), "N", Platform::kRegSz, "new"));
    const std::string huge(1024 * 1024, 'h');
    EXPECT_FALSE(Set(store_, Key(), "Huge", Platform::kRegBinary, huge));
    EXPECT_EQ(Query(store_, Key("S"), "N").bytes, "new");
}

// Values are kept between operations, but a file changed by another process or
// by hand (in place, to the same size) is read again.
TEST_F(SettingsStoreTest, ChangesFromOutsideAreSeenAtOnce) {
    ASSERT_TRUE(Set(store_, Key(), "V", Platform::kRegSz, "one"));
    EXPECT_EQ(Query(store_, Key(), "V").bytes, "one");
    TamoTest::WriteWholeFile(store_.FilePath(), "tamo-settings 1\n[]\nV=1:two\n");
    EXPECT_EQ(Query(store_, Key(), "V").bytes, "two");
    ASSERT_TRUE(Set(store_, Key(), "W", Platform::kRegSz, "w"));
    EXPECT_EQ(Query(store_, Key(), "V").bytes, "two");  // the write started from it

    // A file left alone for an hour is known by its identity and times; a change
    // in place to the same size still shows.
    TamoTest::WriteWholeFile(store_.FilePath(), "tamo-settings 1\n[]\nV=1:old\n");
    const timespec anHourAgo[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, store_.FilePath().c_str(), anHourAgo, 0), 0);
    EXPECT_EQ(Query(store_, Key(), "V").bytes, "old");
    EXPECT_EQ(Query(store_, Key(), "V").bytes, "old");
    TamoTest::WriteWholeFile(store_.FilePath(), "tamo-settings 1\n[]\nV=1:new\n");
    EXPECT_EQ(Query(store_, Key(), "V").bytes, "new");

    fs::remove(store_.FilePath());
    EXPECT_FALSE(Query(store_, Key(), "V").found);
}

// Every save writes a temporary beside the file and renames it into place; a
// save cut short (a crash, a kill, a full disk) leaves it there. The next save,
// holding the lock every save holds, removes those nobody can still be writing.
TEST_F(SettingsStoreTest, TemporariesOfInterruptedSavesAreRemoved) {
    ASSERT_TRUE(Set(store_, Key(), "V", Platform::kRegSz, "x"));
    const std::string folder = home_.Path("config/tamo");
    const std::string name = fs::path(store_.FilePath()).filename().string();

    // The name this process's saves give their temporaries, as the kernel saw it.
    std::string prefix;
    {
        TamoTest::FolderWatch watch(folder);
        ASSERT_TRUE(Set(store_, Key(), "V", Platform::kRegSz, "y"));
        auto events = watch.Take();
        ASSERT_EQ(events.created.size(), 1u);
        prefix = events.created[0];
        const std::string own = "." + name + ".tmp" + std::to_string(getpid()) + "-";
        ASSERT_EQ(prefix.substr(0, own.size()), own) << prefix;
        prefix = "." + name + ".tmp";
    }
    pid_t gone = fork();
    ASSERT_GE(gone, 0);
    if (gone == 0)
        _exit(0);
    ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
    const std::string self = std::to_string(getpid());
    auto make = [&](const std::string& file, int ageSeconds) {
        TamoTest::WriteWholeFile(folder + "/" + file, std::string(1000, 'z'));
        timespec times[2] = {{time(nullptr) - ageSeconds, 0}, {time(nullptr) - ageSeconds, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, (folder + "/" + file).c_str(), times, 0), 0);
    };
    const std::string stale[] = {prefix + std::to_string(gone) + "-0",  // its process is gone
                                 prefix + self + "-90"};                // older than this save
    make(stale[0], -3600);
    make(stale[1], 3600);
    const std::string others[] = {
        prefix + self + "-91",  // newer: a save under way
        "." + std::string("other.settings.tmp") + std::to_string(gone) + "-0",  // another file's
        prefix + "x-1",  // not a temporary's name
        name + ".bad",
    };
    make(others[0], -3600);
    for (std::size_t i = 1; i < std::size(others); ++i)
        make(others[i], 3600);

    ASSERT_TRUE(Set(store_, Key(), "V", Platform::kRegSz, "z"));
    for (const std::string& file : stale)
        EXPECT_FALSE(fs::exists(folder + "/" + file)) << file;
    for (const std::string& file : others)
        EXPECT_TRUE(fs::exists(folder + "/" + file)) << file;
    EXPECT_EQ(Query(store_, Key(), "V").bytes, "z");
}

// A group of values costs one rewrite (one rename into place), none when all are
// stored already, and each value keeps the outcome it would have alone.
TEST_F(SettingsStoreTest, AGroupOfValuesIsWrittenInOneRewrite) {
    ASSERT_TRUE(Set(store_, Key(), "Old", Platform::kRegSz, "old"));
    const std::string name = fs::path(store_.FilePath()).filename().string();
    TamoTest::FolderWatch watch(home_.Path("config/tamo"));
    using Write = SettingsStore::ValueWrite;
    std::vector<Write> writes = {
        {Key(), "A", Platform::kRegDword, std::string("\1\0\0\0", 4)},
        {Key("Test3D"), "B", Platform::kRegSz, std::string("b\0", 2)},
        {"SOFTWARE\\Elsewhere", "C", Platform::kRegSz, "c"},  // outside the tree
        {Key(), "old", Platform::kRegBinary, "new"},
    };
    EXPECT_EQ(store_.SetValues(writes), (std::vector<bool>{true, true, false, true}));
    EXPECT_EQ(watch.Take().RenamesOnto(name), 1);
    EXPECT_EQ(Query(store_, Key(), "A").bytes, std::string("\1\0\0\0", 4));
    EXPECT_EQ(Query(store_, Key("Test3D"), "B").bytes, std::string("b\0", 2));
    Stored old = Query(store_, Key(), "Old");
    EXPECT_EQ(old.type, uint32_t(Platform::kRegBinary));
    EXPECT_EQ(old.bytes, "new");

    EXPECT_EQ(store_.SetValues(writes), (std::vector<bool>{true, true, false, true}));
    EXPECT_EQ(watch.Take().RenamesOnto(name), 0);  // nothing changed, nothing written

    // One value too large for the file: it alone is refused.
    writes = {{Key(), "A", Platform::kRegSz, "a"},
              {Key(), "Huge", Platform::kRegBinary, std::string(1024 * 1024, 'h')},
              {Key(), "B", Platform::kRegSz, "b"}};
    EXPECT_EQ(store_.SetValues(writes), (std::vector<bool>{true, false, true}));
    EXPECT_EQ(watch.Take().RenamesOnto(name), 1);
    EXPECT_EQ(Query(store_, Key(), "A").bytes, "a");
    EXPECT_EQ(Query(store_, Key(), "B").bytes, "b");
    EXPECT_FALSE(Query(store_, Key(), "Huge").found);

    // A file that cannot be written fails them all.
    fs::remove_all(home_.Path("config/tamo"));
    TamoTest::WriteWholeFile(home_.Path("config/tamo"), "not a folder");
    EXPECT_EQ(store_.SetValues({{Key(), "A", Platform::kRegSz, "x"}}), std::vector<bool>{false});
}

TEST_F(SettingsStoreTest, FailsWhenTheFileCannotBeWritten) {
    // Our folder's place is taken by a file.
    TamoTest::WriteWholeFile(home_.Path("config/tamo"), "not a folder");
    EXPECT_FALSE(Set(store_, Key(), "V", Platform::kRegSz, "x"));
    EXPECT_FALSE(store_.CreateKey(Key()));
    EXPECT_FALSE(Query(store_, Key(), "V").found);
}

TEST_F(SettingsStoreTest, TwoProcessesWritingAtOnceLoseNoValue) {
    constexpr int kWrites = 60;
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        children[c] = fork();
        ASSERT_GE(children[c], 0);
        if (children[c] == 0) {
            SettingsStore store(kApp);
            bool ok = true;
            for (int i = 0; i < kWrites; ++i) {
                std::string name = std::string(1, char('A' + c)) + std::to_string(i);
                ok = Set(store, Key(i % 2 ? "Sub" : ""), name, Platform::kRegSz, name) && ok;
            }
            _exit(ok ? 0 : 1);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (int c = 0; c < 2; ++c) {
        for (int i = 0; i < kWrites; ++i) {
            std::string name = std::string(1, char('A' + c)) + std::to_string(i);
            EXPECT_EQ(Query(store_, Key(i % 2 ? "Sub" : ""), name).bytes, name);
        }
    }
}

}  // namespace
