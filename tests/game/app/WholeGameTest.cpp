// Whole games in the application: the generated pictures, the game's fonts, texts and
// level files, every class loader of the loading thread, and a game started through
// StartGame on each shipped level, played to its saved records against the three
// computer seats, the human's turns by a scripted chooser that presses numbered
// cards and seats as a player would, and ended through EndGame.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/fonts/ImageFont.h"
#include "framework/util/RandomGenerator.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/HovGameApp.h"
#include "game/logic/HovBoard.h"
#include "game/logic/HovBonusCardList.h"
#include "game/logic/HovCard.h"
#include "game/logic/HovCardList.h"
#include "game/logic/HovCardProject.h"
#include "game/logic/HovGlobals.h"
#include "game/logic/HovLevel.h"
#include "game/logic/HovPlayer.h"
#include "game/logic/HovProfile.h"
#include "game/logic/TextFormat.h"
#include "game/logic/TextNumbers.h"
#include "game/logic/TextTable.h"
#include "tests/game/app/AssetGameApp.h"
#include "tests/game/logic/RepositoryData.h"
#include "tests/game/logic/ScriptedHuman.h"
#include "tests/support/TempHome.h"

namespace {

class WholeGameApp : public TamoTest::AssetGameApp {
public:
    WholeGameApp() : AssetGameApp(TAMO_ASSET_DIR) {}
    bool SaveProfile(HovProfile* profile) override {
        ++saves;
        return HovGameApp::SaveProfile(profile);
    }
    // What the loading thread would leave beyond the fonts and the picture table: the
    // fixed class resources.
    bool LoadLikeTheLoadingThread() {
        bool good = true;
        for (HovLoader which : HovLoaders::kLoadOrder) {
            if (which == HovLoader::Levels || which == HovLoader::Profiles)
                continue;
            good = loaders.Run(which, [] {}) && good;
        }
        return good;
    }
    int saves = 0;
};

TEST(WholeGame, EveryShippedLevelRunsThroughStartGameToItsSavedRecords) {
    TamoTest::TempHome home;
    auto owned = std::make_unique<WholeGameApp>();
    WholeGameApp& app = *owned;
    // The texts came with the application.
    ASSERT_TRUE(app.boxes.empty()) << app.boxes[0];
    ASSERT_TRUE(app.SetUpDataFolder());
    ASSERT_TRUE(TamoTest::LoadRepositoryLevels(app));
    // A game's tutorial reads its level's tip file through the file layer.
    const char* source = std::getenv("TAMO_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    ASSERT_EQ(chdir((std::string(source) + "/data").c_str()), 0);
    ASSERT_TRUE(app.LoadLikeTheLoadingThread()) << (app.boxes.empty() ? "" : app.boxes[0]);
    HovProfile profile(&app, 0);
    profile.SetName("Zoe");
    profile.SetPortrait(2);
    profile.SetOpponentGroup(1);
    // A player who has read every tip: no tip holds the table still.
    for (int tip = 0; tip < HovProfile::kTipCount; ++tip)
        profile.SetTipSeen(tip, true);
    gCurrentProfile = &profile;
    int bonusPresses = 0;
    for (int index = 0; index < HovLevel::kLevelCount; ++index) {
        SCOPED_TRACE(index);
        HovLevel* level = HovLevel::GetLevel(index);
        ASSERT_NE(level, nullptr);
        level->SetProgress(level->GetCapacity());
        const int saves = app.saves;
        ASSERT_TRUE(app.StartGame(level)) << (app.boxes.empty() ? "" : app.boxes[0]);
        HovBoard* board = app.GetBoard();
        ASSERT_NE(board, nullptr);
        EXPECT_EQ(board->GetPlayer(0)->GetName(), "Zoe");
        EXPECT_GT(board->GetDrawPileCount(), 0);
        int updates = 0;
        TamoTest::ScriptedHuman human(static_cast<uint32_t>(index + 1));
        while (app.saves == saves && updates < 400000) {
            app.widgetManager->UpdateWidgets();
            human.Step(*board);
            // The event stack never holds two cards; no counter of a seat wraps.
            if (board->GetEventStack() != nullptr) {
                ASSERT_LE(board->GetEventStack()->GetCount(), 1) << updates;
            }
            for (int seat = 0; seat < HovBoard::kSeatCount && board->GetPlayer(seat); ++seat) {
                const HovPlayer& p = *board->GetPlayer(seat);
                for (unsigned counter : {p.PlaysLeft, p.DiscardsLeft, p.PlacementsLeft,
                                         p.TransferCount, p.CardsToOffer, p.RewardOwed, p.SetCount})
                    ASSERT_LT(counter, 10000u) << "seat " << seat << " update " << updates;
            }
            app.DeletePendingObjects();
            ++updates;
        }
        ASSERT_EQ(app.saves, saves + 1)
            << "phase " << board->GetPhase() << ", seat " << board->GetCurrentSeat() << " in state "
            << board->GetPlayer(board->GetCurrentSeat())->GetTurnState() << ", event kind "
            << board->GetEventKind() << ", status \"" << board->GetStatusText() << "\"";
        EXPECT_GT(human.presses, 0);
        bonusPresses += human.bonusPresses;
        EXPECT_TRUE(board->IsGameOver());
        for (int p = 0; p < 4; ++p)
            EXPECT_NE(board->GetPlayerAtPlace(p), nullptr) << p;
        EXPECT_EQ(profile.GetGamesPlayed(index), 1);
        app.EndGame();
        app.DeletePendingObjects();
        EXPECT_EQ(app.GetBoard(), nullptr);
    }
    EXPECT_TRUE(app.boxes.empty()) << app.boxes[0];
    // The human played action cards too.
    EXPECT_GT(bonusPresses, 0);
    gCurrentProfile = nullptr;
    // The application frees the class resources, the last level's too, while the
    // level is still there.
    owned.reset();
    HovLevel::FreeLevels();
}

}  // namespace
