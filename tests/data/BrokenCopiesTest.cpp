// A broken copy of each data family fails with the message the game or the lint gives
// for it: the lint's readers are the game's, so each fault the data must not trigger
// is seen where it would be seen in the running game.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/data/DataLint.h"

namespace {

using DataLint::Text;

struct Break {
    int level;             // 1..10 a level file, 0 the music list, -1 the text files,
                           // -2 the tip file of level 1
    std::string file;      // relative to the data folder
    std::string from, to;  // from empty: nothing replaced
    std::string append;    // a line added at the end
    int message;           // 0: the lint's own message, else the game's text (line, file)
    std::string lint;      // a part of the lint's own message
};

// The number of the last line holding `text` (1-based), or 0.
int LineOf(const std::string& bytes, const std::string& text) {
    std::vector<std::string> lines = DataLint::Lines(bytes);
    for (std::size_t i = lines.size(); i-- > 0;)
        if (!text.empty() && lines[i] == text)
            return int(i) + 1;
    return 0;
}

TEST(BrokenCopies, EachFamilyFailsWithItsMessage) {
    const Break kBreaks[] = {
        // A score target of 0 would divide the threat rating by zero.
        {1, "levels/level1.txt", "ScoreTarget=38", "ScoreTarget=0", "", 6, ""},
        // Five star pips run into the award marks.
        {1, "levels/level1.txt", "Capacity=2", "Capacity=5", "", 6, ""},
        // Beds that need each other make the search recurse for ever.
        {3, "levels/level3.txt", "CategoryRelations=0,0,0,1,0,0,0,0,0",
         "CategoryRelations=0,1,0,1,0,0,0,0,0", "", 6, ""},
        // The lists are laid out by the count they were read with.
        {3, "levels/level3.txt", "", "", "CategoryCount=2", 6, ""},
        // The game takes a short key; the shipped files spell theirs whole.
        {1, "levels/level1.txt", "HandSize=3", "Hand=3", "", 0, "not spelt"},
        {0, "music/music.txt", "Slot=1", "Slot=2", "", 6, ""},
        // A text missing from the main file puts every later one out of step.
        {-1, "texts/main.txt", "T=Play\n", "", "", 0, "out of step"},
        // The tip overlay counts its seen tips in 200 flags.
        {-2, "tips/tips1.txt", "Id=101", "Id=200", "", 6, ""},
        // A tip left open at the end of its file.
        {-2, "tips/tips1.txt", "", "", "Tip=", 196, ""},
        // A short tip key would be taken by the game; the files spell theirs whole.
        {-2, "tips/tips1.txt", "Trigger=20", "Trig=20", "", 0, "not spelt"},
    };
    for (const Break& b : kBreaks) {
        SCOPED_TRACE(b.file + ": " + b.from + " -> " + b.to + b.append);
        TamoTest::TempHome home;
        std::string folder = home.Path("data");
        std::filesystem::copy(DataLint::DataFolder(), folder,
                              std::filesystem::copy_options::recursive);
        std::string bytes = DataLint::ReadData(b.file);
        if (!b.from.empty()) {
            std::size_t at = bytes.find(b.from);
            ASSERT_NE(at, std::string::npos) << "the copy to break has changed";
            bytes.replace(at, b.from.size(), b.to);
        }
        if (!b.append.empty())
            bytes += b.append + "\n";
        TamoTest::WriteWholeFile(folder + "/" + b.file, bytes);
        int line = LineOf(bytes, b.append.empty() ? b.to : b.append);

        DataLint::ScopedDataFolder broken(folder);
        std::vector<std::string> problems;
        if (b.level > 0)
            problems = DataLint::ReadLevel(b.level).problems;
        else if (b.level == -2)
            problems = DataLint::ReadTipFile(1).problems;
        else if (b.level == 0)
            problems = DataLint::ReadMusicList().problems;
        else
            problems = DataLint::ReadTexts().problems;
        // The game names a tip file by the path it builds.
        std::string shown = b.level == -2 ? FormatText(Text(195), {Text(193), 1}) : b.file;
        std::string expected = b.message ? FormatText(Text(b.message), {line, shown}) : b.lint;
        bool found = false;
        for (const std::string& problem : problems)
            found = found || problem.find(expected) != std::string::npos;
        EXPECT_TRUE(found) << "no problem reads \"" << expected << "\"; " << problems.size()
                           << " problems"
                           << (problems.empty() ? "" : ", the first: " + problems.front());
    }
}

}  // namespace
