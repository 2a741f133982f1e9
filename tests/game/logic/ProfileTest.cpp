// The profile file, its reader's judgement of damaged files, the slots and their order.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "game/logic/HovProfile.h"
#include "game/logic/TextFormat.h"
#include "game/logic/TextNumbers.h"
#include "game/logic/TextTable.h"
#include "tests/game/logic/FakeGameHost.h"
#include "tests/game/logic/RepositoryData.h"
#include "tests/support/TempHome.h"

namespace {

class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        HovText::ClearTexts();
        HovText::BuildBuiltInTexts();
        host.folder = home.Path("data/");
        std::filesystem::create_directories(host.folder);
    }
    void TearDown() override {
        FreeProfiles(host);
        delete gCurrentProfile;
        gCurrentProfile = nullptr;
    }
    std::string File(int id) { return home.Path("data/profile" + std::to_string(id) + ".dat"); }
    std::string Damaged(int id) {
        return home.Path("data/profile" + std::to_string(id) + ".damaged");
    }
    void WriteProfile(int id, const std::string& name, int group = 1) {
        HovProfile profile(&host, id);
        profile.SetName(name);
        profile.SetOpponentGroup(group);
        ASSERT_TRUE(SaveProfile(profile, host));
    }

    TamoTest::TempHome home;
    TamoTest::FakeGameHost host;
};

TEST_F(ProfileTest, TheFileHoldsTheGoldenBytes) {
    HovProfile profile(&host, 4);
    profile.SetSpeed(0.5f);
    profile.SetBestScore(0, 300);
    profile.SetBestMargin(0, 260);
    profile.SetWinStreak(0, 3);
    profile.SetGamesPlayed(0, 15);
    for (int tip : {0, 7, 8, 199})
        profile.SetTipSeen(tip, true);
    profile.SetName(std::string(40, 'n'));
    std::string bytes = EncodeProfile(profile);
    ASSERT_EQ(bytes.size(), 116u);

    std::string expected(116, '\0');
    auto put = [&](int at, std::initializer_list<int> values) {
        for (int v : values)
            expected[at++] = static_cast<char>(v);
    };
    put(0, {0x79, 0x92, 0, 0, 16, 0, 84, 0, 32, 0});
    put(10, {0xFF, 0x7F, 0xFF, 0x3F, 0xFF, 0xFF});  // 0.5, 0.25, 1.0 of 65535
    put(16, {0, 0, 0});                             // group 1, full screen, portrait 0
    put(19, {44});                                  // 300 - 256
    put(29, {4});                                   // 260 - 256
    put(49, {3 | 15 << 2 | 64 | 128});
    put(59, {0x81, 0x01});
    put(83, {0x80});
    expected.replace(84, 31, std::string(31, 'n'));
    EXPECT_EQ(bytes, expected);

    // And it reads back as it was, the name cut to 31 characters.
    ASSERT_TRUE(SaveProfile(profile, host));
    HovProfile read(&host, 4);
    ASSERT_TRUE(LoadProfile(host, read));
    EXPECT_EQ(read.GetBestScore(0), 300);
    EXPECT_EQ(read.GetBestMargin(0), 260);
    EXPECT_EQ(read.GetWinStreak(0), 3);
    EXPECT_EQ(read.GetGamesPlayed(0), 15);
    EXPECT_FLOAT_EQ(read.GetSpeed(), 32767.0f / 65535.0f);
    EXPECT_TRUE(read.IsTipSeen(199));
    EXPECT_FALSE(read.IsTipSeen(198));
    EXPECT_EQ(read.GetName(), std::string(31, 'n'));
    EXPECT_EQ(read.GetOpponentGroup(), 1);
}

TEST_F(ProfileTest, ValuesOutsideTheRangeAreClampedBeforeScaling) {
    HovProfile profile(&host, 0);
    profile.SetSpeed(1.5f);
    profile.SetMusicVolume(-0.5f);
    std::string bytes = EncodeProfile(profile);
    EXPECT_EQ(static_cast<uint8_t>(bytes[10]), 0xFF);
    EXPECT_EQ(static_cast<uint8_t>(bytes[11]), 0xFF);
    EXPECT_EQ(bytes[12], 0);
    EXPECT_EQ(bytes[13], 0);
    // An empty name: L = 1, 85 bytes.
    EXPECT_EQ(bytes.size(), 85u);
}

TEST_F(ProfileTest, DamagedFilesAreKeptAsCopiesAndRemoved) {
    std::string good;
    {
        HovProfile profile(&host, 2);
        profile.SetName("Rose");
        good = EncodeProfile(profile);
    }
    std::string wrongMagic = good;
    wrongMagic[0] = 0;
    std::string namePastEnd = good;
    namePastEnd[8] = 40;  // 84 + 40 > 89 bytes
    struct Case {
        const char* name;
        std::string bytes;
        bool copied;
    };
    const Case cases[] = {
        {"0 bytes", "", false},
        {"11 bytes", good.substr(0, 11), true},
        {"12 bytes", good.substr(0, 12), true},
        {"83 bytes", good.substr(0, 83), true},
        {"wrong magic", wrongMagic, true},
        {"name past the end", namePastEnd, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(Damaged(2));
        TamoTest::WriteWholeFile(File(2), c.bytes);
        HovProfile profile(&host, 2);
        EXPECT_FALSE(LoadProfile(host, profile));
        EXPECT_EQ(profile.GetId(), -1);
        EXPECT_FALSE(std::filesystem::exists(File(2)));
        EXPECT_EQ(std::filesystem::exists(Damaged(2)), c.copied);
        if (c.copied) {
            EXPECT_EQ(TamoTest::ReadWholeFile(Damaged(2)), c.bytes);
        }
    }
}

// A damaged file is the player's only trace of a profile: it goes only once its copy
// is written, and a later damage of the same id is copied beside the earlier copy.
TEST_F(ProfileTest, ADamagedFileStaysUntilItsCopyIsWrittenAndCopiesAreNumbered) {
    const std::string first = "first damage";
    const std::string second = "second damage, longer";
    TamoTest::WriteWholeFile(File(3), first);
    {
        HovProfile profile(&host, 3);
        EXPECT_FALSE(LoadProfile(host, profile));
    }
    TamoTest::WriteWholeFile(File(3), second);
    {
        HovProfile profile(&host, 3);
        EXPECT_FALSE(LoadProfile(host, profile));
    }
    EXPECT_FALSE(std::filesystem::exists(File(3)));
    EXPECT_EQ(TamoTest::ReadWholeFile(Damaged(3)), first);
    EXPECT_EQ(TamoTest::ReadWholeFile(home.Path("data/profile3.2.damaged")), second);
    EXPECT_EQ(DamagedCopyName(host, 3, 1), Damaged(3));
    EXPECT_EQ(DamagedCopyName(host, 3, 12), home.Path("data/profile3.12.damaged"));

    // The disk takes no copy now: the damaged file stays, the slot is empty, and the
    // next start (the disk mended) copies it then.
    const std::string third = "third";
    TamoTest::WriteWholeFile(File(3), third);
    host.writesFail = true;
    {
        HovProfile profile(&host, 3);
        EXPECT_FALSE(LoadProfile(host, profile));
        EXPECT_EQ(profile.GetId(), -1);
    }
    EXPECT_EQ(TamoTest::ReadWholeFile(File(3)), third);
    EXPECT_FALSE(std::filesystem::exists(home.Path("data/profile3.3.damaged")));
    // Its id is not free for a new player while it is there.
    EXPECT_NE(FindFreeProfileId(host), 3);
    host.writesFail = false;
    {
        HovProfile profile(&host, 3);
        EXPECT_FALSE(LoadProfile(host, profile));
    }
    EXPECT_FALSE(std::filesystem::exists(File(3)));
    EXPECT_EQ(TamoTest::ReadWholeFile(home.Path("data/profile3.3.damaged")), third);
    EXPECT_TRUE(host.notices.empty());
}

// A save the disk does not take is told to the player once, with the player's name
// and the file; after a save of it succeeds, the next failure is told again.
TEST_F(ProfileTest, AFailedSaveIsToldOnceUntilASaveSucceeds) {
    ASSERT_TRUE(TamoTest::LoadRepositoryTexts(host));
    ASSERT_TRUE(host.boxes.empty());
    HovProfile profile(&host, 1);
    profile.SetName("Moss");
    ASSERT_TRUE(SaveProfile(profile, host));
    const std::string before = TamoTest::ReadWholeFile(File(1));
    host.writesFail = true;
    profile.SetBestScore(0, 120);
    EXPECT_FALSE(SaveProfile(profile, host));
    EXPECT_FALSE(SaveProfile(profile, host));
    ASSERT_EQ(host.notices.size(), 1u);
    EXPECT_EQ(host.notices[0], "Moss's progress could not be saved: " + File(1) +
                                   " cannot be written. The disk may be full or the folder "
                                   "read-only. You can play on, but what is not saved will be "
                                   "lost.");
    EXPECT_EQ(TamoTest::ReadWholeFile(File(1)), before);
    // Another player's file is news of its own.
    HovProfile other(&host, 2);
    other.SetName("Fern");
    EXPECT_FALSE(SaveProfile(other, host));
    ASSERT_EQ(host.notices.size(), 2u);
    EXPECT_EQ(host.notices[1], FormatText(HovTexts::kProfileNotSaved, "Fern", File(2)));

    host.writesFail = false;
    EXPECT_TRUE(SaveProfile(profile, host));
    host.writesFail = true;
    EXPECT_FALSE(SaveProfile(profile, host));
    EXPECT_EQ(host.notices.size(), 3u);
    EXPECT_TRUE(host.boxes.empty());
}

TEST_F(ProfileTest, OddButReadableFieldsStillLoad) {
    HovProfile source(&host, 5);
    source.SetName("Iris");
    source.SetPortrait(7);
    std::string bytes = EncodeProfile(source);

    std::string noTerminator = bytes;
    noTerminator.back() = 'x';
    std::string portrait25 = bytes;
    portrait25[17] = 25;
    std::string completion3 = bytes;
    completion3[16] = 3;
    // Name fields longer than the game writes: the name is the text up to its first
    // zero, as long as the field ends in one.
    auto field = [&](int length, const std::string& name, char last = '\0') {
        std::string out = bytes.substr(0, 84) + name;
        out[8] = static_cast<char>(length);
        out.resize(84 + length, '\0');
        out.back() = last;
        return out;
    };
    // A name offset below 84 lets the stated field end inside the file while the
    // field read from 84 would end past it.
    std::string lowOffset = field(40, "Iris");
    lowOffset[6] = 0;
    lowOffset.resize(84 + 20);

    struct Case {
        const char* name;
        std::string bytes;
        std::string expectName;
        int portrait;
        int completion;
    };
    const Case cases[] = {
        {"no terminator", noTerminator, "", 7, 0},
        {"portrait 25", portrait25, "Iris", 0, 0},
        {"completion 3", completion3, "Iris", 7, 2},
        {"name length 33", field(33, "Iris"), "Iris", 7, 0},
        {"name length 40", field(40, "Bob"), "Bob", 7, 0},
        {"name length 255", field(255, "Bob"), "Bob", 7, 0},
        {"39 characters in 40", field(40, std::string(39, 'w')), std::string(31, 'w'), 7, 0},
        {"name length 40 without its terminator", field(40, "Bob", 'x'), "", 7, 0},
        {"a field past the end", lowOffset, "", 7, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TamoTest::WriteWholeFile(File(5), c.bytes);
        HovProfile profile(&host, 5);
        ASSERT_TRUE(LoadProfile(host, profile));
        EXPECT_EQ(profile.GetName(), c.expectName);
        // A portrait of 20 or more leaves the constructor's 0.
        EXPECT_EQ(profile.GetPortrait(), c.portrait);
        EXPECT_EQ(profile.GetCompletion(), c.completion);
        EXPECT_TRUE(std::filesystem::exists(File(5)));
    }
}

TEST_F(ProfileTest, ANameReadFromALongFieldIsSavedBackInTheGamesOwnLength) {
    HovProfile source(&host, 6);
    source.SetName("Bob");
    std::string bytes = EncodeProfile(source).substr(0, 84);
    bytes[8] = 40;
    bytes += "Bob";
    bytes.resize(84 + 40, '\0');
    TamoTest::WriteWholeFile(File(6), bytes);
    HovProfile profile(&host, 6);
    ASSERT_TRUE(LoadProfile(host, profile));
    ASSERT_TRUE(SaveProfile(profile, host));
    EXPECT_EQ(TamoTest::ReadWholeFile(File(6)), EncodeProfile(source));
}

TEST_F(ProfileTest, AFileThatCannotBeReadStaysInPlaceWithAnEmptySlot) {
    std::filesystem::create_directories(File(3));
    HovProfile profile(&host, 3);
    EXPECT_FALSE(LoadProfile(host, profile));
    EXPECT_EQ(profile.GetId(), -1);
    EXPECT_TRUE(std::filesystem::exists(File(3)));
    EXPECT_FALSE(std::filesystem::exists(Damaged(3)));
    // A missing file is an empty slot, silently.
    HovProfile missing(&host, 6);
    EXPECT_FALSE(LoadProfile(host, missing));
    EXPECT_FALSE(std::filesystem::exists(Damaged(6)));
}

TEST_F(ProfileTest, SlotsSortValidFirstByNameIgnoringCaseGroupOneFirst) {
    WriteProfile(0, "violet");
    WriteProfile(3, "Aster", 0);
    WriteProfile(5, "aster", 1);
    WriteProfile(8, "Basil");
    EXPECT_TRUE(LoadProfiles(host));
    EXPECT_EQ(host.steps, 1);
    const char* names[] = {"aster", "Aster", "Basil", "violet"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(gProfileSlots[i]->IsValid());
        EXPECT_EQ(gProfileSlots[i]->GetName(), names[i]);
    }
    EXPECT_EQ(gProfileSlots[0]->GetOpponentGroup(), 1);
    for (int i = 4; i < kProfileSlotCount; ++i)
        EXPECT_FALSE(gProfileSlots[i]->IsValid());
    EXPECT_EQ(FindProfileById(8), gProfileSlots[2]);
    EXPECT_EQ(FindProfileById(1), nullptr);
    EXPECT_EQ(FindFreeProfileId(host), 1);
}

TEST_F(ProfileTest, NoFreeIdWhenEveryIdHasAFileOrAProfile) {
    for (int id = 0; id < 10; ++id)
        if (id != 6)
            WriteProfile(id, "P" + std::to_string(id));
    // The tenth file exists but cannot be read: it keeps its id.
    std::filesystem::create_directories(File(6));
    LoadProfiles(host);
    EXPECT_EQ(FindFreeProfileId(host), -1);
    // The current profile is found in whichever slot sorting put it, the last one too.
    EXPECT_EQ(FindProfileById(9), gProfileSlots[8]);
    std::filesystem::remove(File(6));
    EXPECT_EQ(FindFreeProfileId(host), 6);
}

TEST_F(ProfileTest, TheSlotObjectReplacesTheStartUpProfileKeepingItsWindowMode) {
    WriteProfile(4, "Fern");
    gCurrentProfile = new HovProfile(&host, 4);
    ASSERT_TRUE(LoadProfile(host, *gCurrentProfile));
    LoadProfiles(host);
    // The mode changed on the main thread while loading ran.
    gCurrentProfile->SetWindowed(true);
    HovProfile* slot = FindProfileById(4);
    ASSERT_NE(slot, gCurrentProfile);
    host.writes.clear();
    AdoptCurrentProfileSlot(host);
    EXPECT_EQ(gCurrentProfile, slot);
    EXPECT_TRUE(slot->IsWindowed());
    EXPECT_EQ(host.deletions, 1);
    ASSERT_EQ(host.writes.size(), 1u);
    HovProfile read(&host, 4);
    ASSERT_TRUE(LoadProfile(host, read));
    EXPECT_TRUE(read.IsWindowed());
    // The current profile now belongs to the slots.
    FreeProfiles(host);
    EXPECT_EQ(gCurrentProfile, nullptr);
}

}  // namespace
