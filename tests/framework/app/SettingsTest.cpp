/*
 * Checks how the application keeps settings, keyed texts and whole files on disk. Settings are
 * written by one object and read by another, or planted and inspected directly in the store, so
 * values left in memory cannot pass for saved ones. The application reaches the store only once
 * registryKeyName is set, and the tests give it the key that the fixture's store uses. InProgress
 * links one run to the next: a normal load sets it to 1 and a save sets it to 0, so a 1 found at
 * load means the previous run did not end in order.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "framework/app/TamoAppBase.h"
#include "platform/files/SettingsStore.h"
#include "tests/support/FolderWatch.h"
#include "tests/support/TempHome.h"

namespace Tamo {
namespace {

using TamoTest::ReadWholeFile;
using TamoTest::TempHome;
using TamoTest::WriteWholeFile;

constexpr const char* kKey = "Tamo Test\\Settings";

// Counts cursor refreshes without carrying them out, which shows whether LoadSettings applied a
// stored cursor setting.
class CursorCountingApp : public TamoAppBase {
public:
    int refreshes = 0;
    void RefreshCursor() override { ++refreshes; }
};

// The order of the members matters: home is constructed before store, whose file lies inside the
// temporary home.
struct SettingsTest : ::testing::Test {
    TempHome home;
    Platform::SettingsStore store{kKey};
    // The application puts "SOFTWARE\" in front of its key name by itself; direct access to the
    // store has to spell it out.
    const std::string root = std::string("SOFTWARE\\") + kKey;

    // Reads past the application, straight from the store. A value that does not exist records a
    // failure although 0 is returned, so an expected 0 cannot pass just because nothing was
    // stored.
    uint32_t StoredInt(const std::string& name, const std::string& sub = "") {
        uint32_t value = 0, size = 4, type = 0;
        EXPECT_TRUE(
            store.QueryValue(sub.empty() ? root : root + "\\" + sub, name, &value, size, type))
            << name;
        return value;
    }
    // A negative value is stored as its four raw bytes. The assertion leaves only this helper, so
    // the calling test goes on after a failure.
    void StoreInt(const std::string& name, int value) {
        ASSERT_TRUE(store.SetValue(root, name, Platform::kRegDword, &value, 4));
    }
};

TEST_F(SettingsTest, WithoutKeyNameNothingIsStoredAndDefaultsStay) {
    CursorCountingApp app;
    app.musicVolume = 0.4;
    app.SaveSettings();
    EXPECT_FALSE(app.WriteRegistryInt("Anything", 1));
    // A value other than 0, to show that a failed read leaves the caller's variable alone.
    int value = 7;
    EXPECT_FALSE(app.ReadRegistryInt("Anything", value));
    EXPECT_EQ(value, 7);
    EXPECT_FALSE(std::filesystem::exists(store.FilePath()));

    app.LoadSettings();
    // Loading counts as done even without a key, with the values in memory left standing.
    EXPECT_TRUE(app.settingsLoaded);
    EXPECT_DOUBLE_EQ(app.musicVolume, 0.4);
    EXPECT_TRUE(app.windowed);
    EXPECT_EQ(app.refreshes, 0);
}

TEST_F(SettingsTest, SettingsRoundTripThroughTheStore) {
    // Volumes are stored as whole percentages, cut rather than rounded: 0.999 gives 99 and comes
    // back as 0.99. The case 0.58 guards the cut, because 0.58 * 100 is slightly below 58 in
    // double arithmetic and a bare cast would store 57.
    struct Case {
        double volume;
        uint32_t stored;
        double readBack;
    } cases[] = {{0.5, 50, 0.5},   {0.999, 99, 0.99}, {0.58, 58, 0.58},
                 {0.85, 85, 0.85}, {1.0, 100, 1.0},   {0.0, 0, 0.0}};
    for (const Case& c : cases) {
        TamoAppBase writer;
        writer.registryKeyName = kKey;
        writer.musicVolume = c.volume;
        writer.sfxVolume = c.volume;
        // Differs from the default, which is windowed, so the reader can only have it from the
        // store.
        writer.windowed = false;
        writer.preferredX = 12;
        // Negative positions have to survive the trip through an unsigned 32-bit value.
        writer.preferredY = -1;
        writer.customCursorsEnabled = true;
        writer.waitForVSync = true;
        writer.SaveSettings();
        EXPECT_EQ(StoredInt("MusicVolume"), c.stored) << c.volume;
        EXPECT_EQ(StoredInt("SfxVolume"), c.stored) << c.volume;
        EXPECT_EQ(StoredInt("InProgress"), 0u);

        CursorCountingApp reader;
        reader.registryKeyName = kKey;
        reader.LoadSettings();
        EXPECT_DOUBLE_EQ(reader.musicVolume, c.readBack);
        EXPECT_DOUBLE_EQ(reader.sfxVolume, c.readBack);
        EXPECT_FALSE(reader.windowed);
        EXPECT_EQ(reader.preferredX, 12);
        EXPECT_EQ(reader.preferredY, -1);
        EXPECT_TRUE(reader.customCursorsEnabled);
        EXPECT_EQ(reader.refreshes, 1);  // applying the cursor setting refreshes it
        EXPECT_TRUE(reader.waitForVSync);
        // True because the writer's save had set InProgress back to 0. The reader then leaves a 1
        // behind, which the writer of the next case clears again.
        EXPECT_TRUE(reader.previousRunInOrder);
        // The run is now under way until the next orderly save.
        EXPECT_EQ(StoredInt("InProgress"), 1u);
    }
}

// The values of one save reach the file in one rename (one temporary written and
// synced); a save that changes nothing writes nothing.
TEST_F(SettingsTest, SaveSettingsRewritesTheFileOnce) {
    TamoAppBase app;
    app.registryKeyName = kKey;
    app.preferredX = 40;
    // The folder has to exist before it can be watched, and the first save would otherwise be what
    // creates it.
    std::filesystem::create_directories(home.Path("config/tamo"));
    const std::string name = std::filesystem::path(store.FilePath()).filename().string();
    TamoTest::FolderWatch watch(home.Path("config/tamo"));
    app.SaveSettings();
    // Take hands over only what happened since the previous Take, so each check below counts the
    // renames of one save.
    EXPECT_EQ(watch.Take().RenamesOnto(name), 1);
    EXPECT_EQ(StoredInt("PreferredX"), 40u);
    // Never set in this test: 85 is the default music volume of 0.85.
    EXPECT_EQ(StoredInt("MusicVolume"), 85u);
    EXPECT_EQ(StoredInt("InProgress"), 0u);

    app.SaveSettings();  // as Shutdown does after Run already saved
    EXPECT_EQ(watch.Take().RenamesOnto(name), 0);

    // Two values change, yet one rename is expected, and the untouched PreferredX must still be in
    // the rewritten file.
    app.sfxVolume = 0.2;
    app.waitForVSync = true;
    app.SaveSettings();
    EXPECT_EQ(watch.Take().RenamesOnto(name), 1);
    EXPECT_EQ(StoredInt("SfxVolume"), 20u);
    EXPECT_EQ(StoredInt("WaitForVSync"), 1u);
    EXPECT_EQ(StoredInt("PreferredX"), 40u);
}

// A headless run's window stands on a pretend desktop: the user's real window keeps
// its place and mode.
TEST_F(SettingsTest, HeadlessRunsKeepTheStoredPlacementAndScreenMode) {
    StoreInt("ScreenMode", 0);
    StoreInt("PreferredX", 70);
    StoreInt("PreferredY", 80);
    // The environment belongs to the whole process, so the variable is removed right after the
    // save; later tests would otherwise run as headless too.
    setenv("TAMO_WINDOW", "headless", 1);
    TamoAppBase app;
    app.registryKeyName = kKey;
    app.windowed = false;
    // The position differs from the stored 70 and 80, so an overwrite would show.
    app.preferredX = 5;
    app.preferredY = 6;
    app.musicVolume = 0.25;
    app.SaveSettings();
    unsetenv("TAMO_WINDOW");
    EXPECT_EQ(StoredInt("ScreenMode"), 0u);
    EXPECT_EQ(StoredInt("PreferredX"), 70u);
    EXPECT_EQ(StoredInt("PreferredY"), 80u);
    // Everything else is saved as in any run.
    EXPECT_EQ(StoredInt("MusicVolume"), 25u);
    EXPECT_EQ(StoredInt("InProgress"), 0u);
}

TEST_F(SettingsTest, MutedCountsOnlyMutesTheUserChose) {
    struct Case {
        // What counts is whether a mute is left once the automatic ones are taken away: 2 - 1
        // leaves one and stores 1, 1 - 1 leaves none and stores 0.
        int mutes, automatic;
        uint32_t stored;
    } cases[] = {{2, 1, 1}, {1, 1, 0}, {0, 0, 0}, {1, 0, 1}};
    for (const Case& c : cases) {
        TamoAppBase app;
        app.registryKeyName = kKey;
        app.muteCount = c.mutes;
        app.automaticMuteCount = c.automatic;
        app.SaveSettings();
        EXPECT_EQ(StoredInt("Muted"), c.stored);

        TamoAppBase reader;
        reader.registryKeyName = kKey;
        reader.LoadSettings();
        EXPECT_EQ(reader.muteCount, static_cast<int>(c.stored));
        // A stored mute comes back as the user's own, so an automatic unmute cannot be what it was
        // waiting for.
        EXPECT_EQ(reader.automaticMuteCount, 0);
    }
}

TEST_F(SettingsTest, EditedValuesAreKeptInRange) {
    StoreInt("MusicVolume", 250);
    // Must be read as signed to end at 0.0. Taken as unsigned, -5 would be 4294967291 and end at
    // the upper limit instead.
    StoreInt("SfxVolume", -5);
    StoreInt("Muted", -3);
    StoreInt("InProgress", 1);  // the previous run did not end in order
    TamoAppBase app;
    app.registryKeyName = kKey;
    app.LoadSettings();
    EXPECT_DOUBLE_EQ(app.musicVolume, 1.0);
    EXPECT_DOUBLE_EQ(app.sfxVolume, 0.0);
    EXPECT_EQ(app.muteCount, 0);
    EXPECT_FALSE(app.previousRunInOrder);
}

TEST_F(SettingsTest, ScreenSaverRunDoesNotMarkTheRunInProgress) {
    // Stored first because StoredInt needs an existing value; a normal load would turn this 0 into
    // 1.
    StoreInt("InProgress", 0);
    TamoAppBase app;
    app.registryKeyName = kKey;
    app.screenSaverMode = true;
    app.LoadSettings();
    EXPECT_EQ(StoredInt("InProgress"), 0u);
}

TEST_F(SettingsTest, KeyedRegistryKeyReplacesTheKeyName) {
    TamoAppBase app;
    app.registryKeyName = "Something\\Else";
    // The keyed text has to be there before LoadSettings, which takes the key name from it. The 33
    // is stored only under the replacement key, so reading it proves that the values were loaded
    // after the switch.
    app.StoreText(L"Tamo Test\\Settings", "RegistryKey");
    StoreInt("PreferredX", 33);
    app.LoadSettings();
    EXPECT_EQ(app.registryKeyName, kKey);
    EXPECT_EQ(app.preferredX, 33);
}

TEST_F(SettingsTest, ValueNamesWithABackslashLiveInASubKey) {
    TamoAppBase app;
    app.registryKeyName = std::string(kKey) + "\\";  // one trailing separator is dropped
    ASSERT_FALSE(store.KeyExists(root + "\\Test3D"));
    // The part before the backslash names the sub-key and the rest the value, so this write also
    // creates the sub-key.
    EXPECT_TRUE(app.WriteRegistryString("Test3D\\RuntimeError", "lost device"));
    EXPECT_TRUE(store.KeyExists(root + "\\Test3D"));

    char text[32] = {};
    uint32_t size = sizeof text, type = 0;
    ASSERT_TRUE(app.ReadRegistryValue("Test3D\\RuntimeError", text, size, type));
    EXPECT_EQ(type, Platform::kRegSz);
    EXPECT_EQ(size, 12u);  // the text and its terminating zero
    EXPECT_STREQ(text, "lost device");

    app.DeleteRegistryValue("Test3D\\RuntimeError");
    // The size goes in as the room available and comes out as the bytes read. After the first read
    // it is 12, so it is set again before reuse.
    size = sizeof text;
    EXPECT_FALSE(app.ReadRegistryValue("Test3D\\RuntimeError", text, size, type));
}

TEST_F(SettingsTest, IntegerReadsNeedExactlyFourBytes) {
    // The length decides, not the type. The text "abc" with its zero is four bytes and is read
    // with the lowest byte first: 0x61, 0x62, 0x63, 0x00 give 0x00636261. The explicit string
    // lengths keep embedded zeros.
    struct Case {
        uint32_t type;
        std::string bytes;
        bool ok;
        int value;
    } cases[] = {
        {Platform::kRegSz, std::string("abc\0", 4), true, 0x00636261},
        {Platform::kRegBinary, std::string("\x01\x02", 2), false, 0},
        {Platform::kRegDword, std::string("\xff\xff\xff\xff", 4), true, -1},
        {Platform::kRegBinary, std::string(8, '\x01'), false, 0},
    };
    TamoAppBase app;
    app.registryKeyName = kKey;
    for (const Case& c : cases) {
        ASSERT_TRUE(store.SetValue(root, "Value", c.type, c.bytes.data(),
                                   static_cast<uint32_t>(c.bytes.size())));
        // Comes back unchanged when the read is refused.
        int value = 1234;
        EXPECT_EQ(app.ReadRegistryInt("Value", value), c.ok) << c.bytes.size();
        EXPECT_EQ(value, c.ok ? c.value : 1234);
        bool flag = false;
        EXPECT_EQ(app.ReadRegistryBool("Value", flag), c.ok);
    }
}

TEST_F(SettingsTest, KeyedTextsFallBackToTheirDefault) {
    TamoAppBase app;
    EXPECT_EQ(app.LookupText("FATAL_ERROR", "FATAL ERROR"), "FATAL ERROR");
    // This key has a built-in text, which wins over the caller's default.
    EXPECT_EQ(app.LookupText("DIALOG_BUTTON_CANCEL", "other"), "CANCEL");
    app.StoreText(L"Fehler", "FATAL_ERROR");
    // Storing under the same key again replaces the text.
    app.StoreText(L"Schwerer Fehler", "FATAL_ERROR");
    EXPECT_EQ(app.LookupText("FATAL_ERROR", "FATAL ERROR"), "Schwerer Fehler");
    EXPECT_EQ(app.LookupText("fatal_error", "x"), "x");  // keys are case-sensitive
    // A text that has no narrow form is empty, not mangled.
    app.StoreText(L"\u4e2d", "WIDE");
    EXPECT_EQ(app.LookupText("WIDE", "default"), "");
}

// Gives each test a fresh home, constructed before the application and destroyed after it.
struct FileTest : ::testing::Test {
    TempHome home;
    TamoAppBase app;
};

TEST_F(FileTest, SaveCreatesFoldersAndLoadReadsItBack) {
    // Mixes both separators. The backslash parts must become real folders, as the check through a
    // path with forward slashes shows.
    std::string path = home.Path("data") + "\\Company\\Product\\profile.dat";
    // Holds 13 bytes: 7, a zero, 4 and the terminating zero. Code that treated the contents as
    // text would stop after the first 7.
    const char bytes[] = "profile\0data";
    ASSERT_TRUE(app.SaveFile(path, bytes, sizeof bytes));
    Buffer buffer;
    // Loading has to replace what the buffer holds; appending would give one byte too many.
    buffer.PutByte(9);
    ASSERT_TRUE(app.LoadFileToBuffer(path, buffer));
    ASSERT_EQ(buffer.GetByteCount(), static_cast<int>(sizeof bytes));
    EXPECT_EQ(std::memcmp(buffer.GetData(), bytes, sizeof bytes), 0);

    Buffer copy;
    ASSERT_TRUE(app.SaveBufferToFile(path + ".bak", buffer));
    EXPECT_EQ(ReadWholeFile(home.Path("data/Company/Product/profile.dat.bak")),
              std::string(bytes, sizeof bytes));
}

TEST_F(FileTest, MissingFileFailsAndEmptyFileGivesAnEmptyBuffer) {
    Buffer buffer;
    buffer.PutByte(7);
    EXPECT_FALSE(app.LoadFileToBuffer("nothing.dat", buffer));
    EXPECT_EQ(buffer.GetByteCount(), 1);  // left as it was

    WriteWholeFile("empty.dat", "");
    ASSERT_TRUE(app.LoadFileToBuffer("empty.dat", buffer));
    EXPECT_EQ(buffer.GetByteCount(), 0);
    // An empty buffer hands out a null pointer, so callers must go by the byte count.
    EXPECT_EQ(buffer.GetData(), nullptr);
}

TEST_F(FileTest, FailedSaveKeepsTheOldFile) {
    WriteWholeFile("profile.dat", "old contents");
    // A file size limit makes the write itself fail, for root too.
    signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Only the soft limit is lowered, because an unprivileged process could not raise a lowered
    // hard limit again. With the signal ignored, writing 100 bytes against a limit of 4 returns an
    // error instead of ending the process.
    rlimit limit{4, saved.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    std::string big(100, 'x');
    EXPECT_FALSE(app.SaveFile("profile.dat", big.data(), static_cast<int>(big.size())));
    // Restored before the checks, since the limit holds for every file the process writes.
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(ReadWholeFile("profile.dat"), "old contents");
    // Nothing half-written is left beside it.
    int entries = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator("."))
        ++entries;
    // The one entry is profile.dat itself; a leftover temporary would make it two.
    EXPECT_EQ(entries, 1);
}

TEST_F(FileTest, SaveIntoAPathThatCannotBeAFolderFails) {
    WriteWholeFile("blocker", "a file where a folder should be");
    // The folder cannot be created because a file has its name, and that file must not be removed
    // to make room.
    EXPECT_FALSE(app.SaveFile("blocker\\inner.dat", "x", 1));
    EXPECT_EQ(ReadWholeFile("blocker"), "a file where a folder should be");
}

TEST_F(FileTest, DeleteRemovesTheFile) {
    WriteWholeFile("gone.dat", "x");
    EXPECT_TRUE(app.DeleteFileUnlessPlaying("gone.dat"));
    EXPECT_FALSE(std::filesystem::exists("gone.dat"));
    // With the file gone there is nothing to delete, and that is reported as failure.
    EXPECT_FALSE(app.DeleteFileUnlessPlaying("gone.dat"));
}

}  // namespace
}  // namespace Tamo
