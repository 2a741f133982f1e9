// The music list, the stamps, the card lists and the archives: what each archive
// holds, and that nothing loose in the program folder stands in for an entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/data/DataLint.h"

namespace {

using DataLint::Text;

std::string Path(int folder, const std::string& file) {
    return DataLint::LookupForm(FormatText(Text(3), {Text(folder), file}));
}

TEST(ListsLint, MusicList) {
    DataLint::MusicList list = DataLint::ReadMusicList();
    for (const std::string& problem : list.problems)
        ADD_FAILURE() << problem;
    int listed = 0;
    std::set<int> slots;
    for (const auto& [track, slot] : list.tracks) {
        SCOPED_TRACE(track.fileName);
        if (slot == -1)
            ++listed;
        else
            slots.insert(slot);
        // The extension tells the music library what it reads: a name without one is
        // read as a module.
        std::string extension = std::filesystem::path(track.fileName).extension().string();
        EXPECT_TRUE(extension == ".ogg" || extension == ".xm") << track.fileName;
        EXPECT_EQ(track.fileName.find_first_of("\\/"), std::string::npos);
        EXPECT_FALSE(track.title.empty());
        EXPECT_GE(track.playLength, 2);
        EXPECT_GE(track.volume, 0.6f);
        EXPECT_LE(track.volume, 0.9f);
    }
    EXPECT_EQ(slots.size(), 2u) << "the title music and the jingle";
    EXPECT_EQ(listed, 6);
}

void CheckStamps() {
    struct Stamp {
        std::string file;
        std::size_t from, to;
        long value;
    };
    const Stamp kStamps[] = {{Text(15), 3, 11, TAMO_MARKER_STAMP},
                             {Text(16), 2, 9, TAMO_DATA_STAMP}};
    for (const Stamp& stamp : kStamps) {
        std::string bytes = TamoTest::ReadWholeFile(DataLint::AssetPath(stamp.file));
        std::string line = bytes.substr(0, bytes.find('\n'));
        EXPECT_GE(line.size(), 20u) << stamp.file << ": a line under 20 characters";
        std::string digits = line.substr(stamp.from, stamp.to - stamp.from + 1);
        EXPECT_EQ(digits.find_first_not_of("0123456789"), std::string::npos)
            << stamp.file << ": not digits where the stamp goes: " << line;
        EXPECT_EQ(std::atol(digits.c_str()), stamp.value)
            << stamp.file << ": the stamp differs from the program's";
    }
    EXPECT_EQ(std::to_string(TAMO_MARKER_STAMP).size(), 9u);
    EXPECT_EQ(std::to_string(TAMO_DATA_STAMP).size(), 8u);
}

TEST(ListsLint, StampsMatchTheProgram) {
    CheckStamps();
}

// A broken copy of a stamp file fails the stamps check with the message that names it.
TEST(ListsLintBroken, EachStampFaultIsFound) {
    const struct {
        int file;        // text 15 the marker file, 16 the data file
        std::size_t at;  // the character changed
        char to;         // what is put there (another digit if it is there); 0: the line ends
        std::string message;
    } kBreaks[] = {
        {16, 2, 'x', "not digits where the stamp goes"},
        {16, 5, 0, "a line under 20 characters"},
        // A stamp that is not the program's: the game takes its data for another's.
        {15, 3, '0', "the stamp differs from the program's"},
        {16, 9, '0', "the stamp differs from the program's"},
    };
    for (const auto& b : kBreaks) {
        SCOPED_TRACE(Text(b.file) + " at " + std::to_string(b.at));
        std::string bytes = TamoTest::ReadWholeFile(DataLint::AssetPath(Text(b.file)));
        ASSERT_GT(bytes.size(), b.at);
        if (b.to == 0)
            bytes = bytes.substr(0, b.at) + "\n";
        else
            bytes[b.at] = bytes[b.at] == b.to ? '1' : b.to;
        TamoTest::TempHome home;
        std::filesystem::path copy = home.Path("assets/" + Text(b.file));
        std::filesystem::create_directories(copy.parent_path());
        TamoTest::WriteWholeFile(copy.string(), bytes);
        DataLint::ScopedAssetOverlay broken(home.Path("assets"));
        std::vector<std::string> failures = DataLint::FailuresOf(CheckStamps);
        EXPECT_TRUE(DataLint::AnyHolds(failures, b.message))
            << failures.size() << " failures"
            << (failures.empty() ? "" : ", the first: " + failures.front());
    }
}

TEST(ListsLint, CardListsNameOurDevice) {
    for (const char* list : {"vhw.dat", "vhwb.dat"}) {
        std::string bytes = TamoTest::ReadWholeFile(std::string(TAMO_GAME_DIR) + "/" + list);
        std::string line = bytes.substr(0, bytes.find('\n'));
        EXPECT_FALSE(line.empty()) << list;
        EXPECT_EQ(bytes.find('\r'), std::string::npos) << list;
    }
}

TEST(ListsLint, EachPathIsInTheArchiveItMustBeIn) {
    std::vector<std::string> first = DataLint::ArchiveNames(Text(13));
    std::vector<std::string> second = DataLint::ArchiveNames(Text(14));
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    auto font = [](int n) {
        std::string description = Path(22, Text(n));
        return std::vector<std::string>{description,
                                        description.substr(0, description.size() - 3) + "png"};
    };
    // Before the second archive is added the program opens only these.
    std::vector<std::string> wantFirst = {DataLint::LookupForm(Text(15)), Path(34, Text(35)),
                                          Path(66, Text(67))};
    for (int file : {60, 61})
        wantFirst.push_back(Path(58, Text(file) + ".png"));
    for (int file : {62, 63})
        wantFirst.push_back(Path(57, Text(file) + ".png"));
    // The title music plays from start-up on.
    wantFirst.push_back(Path(66, "title.ogg"));
    for (const std::string& name : font(26))
        wantFirst.push_back(name);
    std::vector<std::string> wantSecond = {DataLint::LookupForm(Text(16)), Path(34, Text(36))};
    for (int n = 23; n <= 32; ++n)
        if (n != 26)
            for (const std::string& name : font(n))
                wantSecond.push_back(name);
    for (int level = 1; level <= 10; ++level)
        wantSecond.push_back(DataLint::LookupForm(FormatText(Text(117), {Text(116), level})));
    for (int file = 0; file <= 10; ++file)
        wantSecond.push_back(DataLint::LookupForm(FormatText(Text(195), {Text(193), file})));

    std::sort(first.begin(), first.end());
    std::sort(wantFirst.begin(), wantFirst.end());
    EXPECT_EQ(first, wantFirst) << "the first archive holds exactly what start-up opens";
    for (const std::string& name : wantSecond)
        EXPECT_TRUE(std::find(second.begin(), second.end(), name) != second.end())
            << name << " is not in " << Text(14);
    for (const std::string& name : first)
        EXPECT_TRUE(std::find(second.begin(), second.end(), name) == second.end())
            << name << " is in both archives";

    // A file or folder beside the program would win over the entry of its name.
    std::set<std::string> tops;
    for (const auto* names : {&first, &second})
        for (const std::string& name : *names)
            tops.insert(name.substr(0, name.find('\\')));
    for (const auto& entry : std::filesystem::directory_iterator(TAMO_GAME_DIR)) {
        std::string name = DataLint::LookupForm(entry.path().filename().string());
        EXPECT_FALSE(tops.count(name)) << entry.path() << " lies loose beside the archives";
    }
}

}  // namespace
