#pragma once
// A card table built against the fake host: the game's texts, a level read from a
// level text (with keys to override), a profile, pictures of the shipped sizes and
// a widget manager that updates the board and everything on it.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "framework/resources/PakInterface.h"
#include "framework/widgets/WidgetManager.h"
#include "game/logic/HovBoard.h"
#include "game/logic/HovLevel.h"
#include "game/logic/HovProfile.h"
#include "game/logic/HovScoreCard.h"
#include "game/logic/TextTable.h"
#include "tests/game/logic/CardFixture.h"
#include "tests/support/TempHome.h"

namespace TamoTest {

// Two collections of three and two cards; copies (2, 1) in
// deck 0 and (1, 1) in deck 1.
// The list keys follow CategoryCount, which sizes them.
inline const std::vector<std::pair<std::string, std::string>> kBoardLevel = {
    {"Name", "Test"},
    {"Capacity", "3"},
    {"GameMode", "0"},
    {"ProjectCount", "3"},
    {"HandSize", "2"},
    {"PlaysPerTurn", "1"},
    {"ScoreTarget", "40"},
    {"SetTarget", "6"},
    {"BonusCardsPerCategory", "2"},
    {"BonusCardsPerPlayer", "1"},
    {"BonusProgressThreshold", "0"},
    {"ScoringProgressThreshold", "5"},
    {"OpponentProgressThreshold", "0"},
    {"OpponentProgressThreshold2", "0"},
    {"CategoryCount", "2"},
    {"CardImageNames", "a,b"},
    {"ScoreCardImageNames", "Apple,Bean"},
    {"CategoryNames", "Apples,Beans"},
    {"CategoryNames2", "Apple trees,Bean rows"},
    {"CategoryNames3", "apples,beans"},
    {"CategoryEffects", "1,3"},
    {"CardsPerCategory", "3,2"},
    {"SetSizes", "0,0"},
    {"SetRewards", "2,1"},
    {"CopiesPerDeck", "2,1,1,1"},
    {"CategoryRelations", "0,0,0,0"},
    {"ScoreCardLayout", "5,5,18,5,31,5,53,5,66,5,79,5"},
    {"ScoreCardPlaces", "4,4,44,28,52,4,44,28"},
};

class BoardTest : public CardTest {
protected:
    void SetUp() override {
        CardTest::SetUp();
        HovText::ClearTexts();
        HovText::BuildBuiltInTexts();
        // The startup texts first: each text file goes on where the last one ended.
        const std::pair<const char*, int> files[] = {{"startup.txt", 243},
                                                     {"main.txt", HovText::kTextCount}};
        for (auto [name, end] : files) {
            Tamo::ArchiveFileHandle* texts =
                Tamo::gPakInterface->Open(SourceDir() + "/data/texts/" + name, "r");
            ASSERT_NE(texts, nullptr);
            ASSERT_TRUE(HovText::LoadTextFile(texts, name, host, HovText::gFillPosition, end))
                << (host.boxes.empty() ? "" : host.boxes[0]);
            Tamo::gPakInterface->Close(texts);
        }
        host.boxes.clear();
        profile = std::make_unique<HovProfile>(&host, 0);
        profile->SetName("Sam");
        profile->SetPortrait(5);
        profile->SetOpponentGroup(0);
        profile->SetGamesPlayed(0, 3);
        host.profile = profile.get();
        host.deferDeletion = true;
        Tamo::SeedRandom(1);
    }
    void TearDown() override {
        DropBoard();
        gActiveLevel = nullptr;
        host.profile = nullptr;
        CardTest::TearDown();
    }

    // Reads the level from the test level with these keys changed; it becomes the
    // active level and the card tables follow it.
    void UseLevel(const std::map<std::string, std::string>& changes = {}, int index = 0) {
        std::string text;
        for (const auto& [key, value] : kBoardLevel) {
            auto changed = changes.find(key);
            text += key + "=" + (changed != changes.end() ? changed->second : value) + "\n";
        }
        ReadLevelText(text, index);
    }
    void ReadLevelText(const std::string& text, int index = 0) {
        level = std::make_unique<HovLevel>(index);
        WriteWholeFile(home.Path("level.txt"), text);
        Tamo::ArchiveFileHandle* file = Tamo::gPakInterface->Open(home.Path("level.txt"), "r");
        ASSERT_NE(file, nullptr);
        EXPECT_TRUE(HovLevel::ParseLevelFile(&host, file, level.get(), "level.txt"))
            << (host.boxes.empty() ? "" : host.boxes[0]);
        Tamo::gPakInterface->Close(file);
        // Unlocked, no progress yet.
        level->SetProgress(0);
        gActiveLevel = level.get();
        CategoryTables.CopyFrom(*level);
        HovCard::CardFacePictures.clear();
        for (int id = 0; id < 2 * CategoryTables.DeckSize; ++id) {
            auto face = std::make_unique<Tamo::MemoryImage>();
            face->SetSize(50, 70);
            HovCard::CardFacePictures.push_back(std::move(face));
        }
    }

    // A new board on the active level, set up inside the widget manager.
    HovBoard& MakeBoard() {
        DropBoard();
        board = std::make_unique<HovBoard>(&host);
        host.board = board.get();
        manager.AddChild(board.get());
        board->SetupBoard();
        return *board;
    }
    void DropBoard() {
        if (!board)
            return;
        manager.RemoveChild(board.get());
        host.board = nullptr;
        board.reset();
        host.DeletePending();
    }

    // Runs the widget manager's update (the board and every widget on it).
    void Step(int updates = 1) {
        for (int i = 0; i < updates; ++i) {
            manager.UpdateWidgets();
            host.DeletePending();
        }
    }
    // Updates until the condition holds; the count of updates, or -1 past the limit.
    template <class Condition>
    int StepUntil(Condition condition, int limit = 20000) {
        for (int n = 0; n < limit; ++n) {
            if (condition())
                return n;
            Step();
        }
        return condition() ? limit : -1;
    }

    TempHome home;
    std::unique_ptr<HovLevel> level;
    std::unique_ptr<HovProfile> profile;
    Tamo::WidgetManager manager{nullptr};
    std::unique_ptr<HovBoard> board;
};

}  // namespace TamoTest
