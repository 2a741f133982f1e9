#include "platform/files/SettingsStore.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>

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

    SettingsStore fresh(kApp);  // nothing is kept in memory between calls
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

TEST_F(SettingsStoreTest, GarbageOrOversizedFileReadsAsEmpty) {
    const std::string good = "tamo-settings 1\n[]\nV=1:kept\n";
    fs::create_directories(home_.Path("config/tamo"));
    const std::string bad[] = {
        "\x7f"
        "ELF garbage\n\0\1\2",
        good + "oops\n",
        good + "#" + std::string(1024 * 1024, 'p') + "\n",
    };
    for (const std::string& bytes : bad) {
        TamoTest::WriteWholeFile(store_.FilePath(), bytes);
        EXPECT_FALSE(Query(store_, Key(), "V").found);
        EXPECT_FALSE(store_.KeyExists(Key()));
    }
    TamoTest::WriteWholeFile(store_.FilePath(), good);
    EXPECT_EQ(Query(store_, Key(), "V").bytes, "kept");

    // A write over a damaged file starts from empty and leaves a file that reads.
    TamoTest::WriteWholeFile(store_.FilePath(), bad[0]);
    ASSERT_TRUE(Set(store_, Key("S"), "N", Platform::kRegSz, "new"));
    EXPECT_EQ(Query(store_, Key("S"), "N").bytes, "new");
    EXPECT_FALSE(Query(store_, Key(), "V").found);

    // No write may make a file the store would then ignore.
    const std::string huge(1024 * 1024, 'h');
    EXPECT_FALSE(Set(store_, Key(), "Huge", Platform::kRegBinary, huge));
    EXPECT_EQ(Query(store_, Key("S"), "N").bytes, "new");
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
