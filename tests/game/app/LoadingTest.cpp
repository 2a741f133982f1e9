// The whole start-up, loading and hand-over of the game application on the headless
// window layer: the archives of the build, pictures and sounds written for the test,
// and a music interface that loads every song (the real one cannot load songs yet).
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/fonts/ImageFont.h"
#include "framework/util/StringHelpers.h"
#include "game/app/HovGameApp.h"
#include "game/logic/HovBoard.h"
#include "game/logic/HovBonusCard.h"
#include "game/logic/HovCard.h"
#include "game/logic/HovCardList.h"
#include "game/logic/HovLevel.h"
#include "game/logic/HovPlayer.h"
#include "game/logic/HovProfile.h"
#include "game/logic/HovScoreCard.h"
#include "game/logic/TextFormat.h"
#include "game/logic/TextNumbers.h"
#include "game/logic/TextTable.h"
#include "game/screens/HovSplashScreen.h"
#include "game/screens/HovTitleScreen.h"
#include "game/widgets/HovToolTipScreen.h"
#include "platform/system/Clock.h"
#include "platform/system/DebugOutput.h"
#include "platform/system/Thread.h"
#include "platform/window/Headless.h"
#include "platform/window/Window.h"
#include "tests/game/app/RecordingMusic.h"
#include "tests/game/logic/ScriptedHuman.h"
#include "tests/support/TempHome.h"

namespace {

namespace fs = std::filesystem;

// A mono 16-bit PCM WAV of a few samples.
std::string TinyWav() {
    std::string data(200, '\0');
    auto le = [](uint32_t v, int n) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += static_cast<char>((v >> (8 * i)) & 0xFF);
        return s;
    };
    return "RIFF" + le(36 + data.size(), 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(1, 2) +
           le(44100, 4) + le(88200, 4) + le(2, 2) + le(16, 2) + "data" + le(data.size(), 4) + data;
}

class LoadingApp : public HovGameApp {
public:
    explicit LoadingApp(std::string folder) : folder(std::move(folder)) {}
    void ShowErrorBox(const std::string& text) override { boxes.push_back(text); }
    bool ChangeToWorkingFolder(const std::string&) override { return chdir(folder.c_str()) == 0; }
    std::unique_ptr<Tamo::MusicInterface> CreateMusicInterface(
        Platform::Window::WindowHandle) override {
        auto music = std::make_unique<TamoTest::RecordingMusic>();
        music->refuseAll = refuseSongs;
        recording = music.get();
        return music;
    }
    std::string folder;
    std::vector<std::string> boxes;
    bool refuseSongs = false;
    TamoTest::RecordingMusic* recording = nullptr;
};

class LoadingTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TAMO_AUDIO", "null", 1);
        Platform::Clock::SetVirtual(true);
        Platform::Clock::SetMainThread();
        Platform::SetDebugOutputSilenced(true);
        ASSERT_TRUE(Platform::Window::Initialize(Platform::Window::Backend::Headless));
        // The program folder: the archives, and on disk the pictures and sounds the
        // content does not bring yet.
        game = home.Path("game");
        fs::create_directories(game + "/images");
        fs::create_directories(game + "/sounds");
        for (const char* archive : {"main.wad", "data.wad"})
            fs::create_symlink(std::string(TAMO_GAME_DIR) + "/" + archive, game + "/" + archive);
        HovText::ClearTexts();
        HovText::BuildBuiltInTexts();
        for (int n = HovTexts::kCheckboxPicture; n <= 50; ++n)
            TamoTest::WriteTga(game + "/images/" + GetString(n) + ".tga", 2, 2,
                               {0xFF112233u, 0xFF445566u, 0xFF778899u, 0xFFAABBCCu});
        for (int k = 1; k <= 19; ++k)
            TamoTest::WriteWholeFile(
                game + "/sounds/" + GetString(HovTexts::kSoundFolder + k) + ".wav", TinyWav());
    }
    void TearDown() override {
        app.reset();
        Platform::Window::Shutdown();
    }
    LoadingApp& MakeApp() {
        app = std::make_unique<LoadingApp>(game);
        return *app;
    }
    // Start-up and the whole loading on this thread, handed over as the loading
    // thread's end would.
    static void LoadAll(LoadingApp& a) {
        a.Initialize();
        a.LoadResources();
        a.loadingFinished = true;
        a.UpdateIfReady();
    }

    TamoTest::TempHome home;
    std::string game;
    std::unique_ptr<LoadingApp> app;
};

TEST_F(LoadingTest, StartUpLoadingAndHandOverReachTheTitle) {
    LoadingApp& a = MakeApp();
    a.Initialize();
    ASSERT_TRUE(a.boxes.empty()) << a.boxes.front();
    ASSERT_FALSE(a.shutdownRequested);
    EXPECT_EQ(a.productName, "Hov");
    EXPECT_NE(a.GetSplashScreen(), nullptr);
    EXPECT_NE(a.GetFont(HovTexts::kDefaultFont), nullptr);
    EXPECT_EQ(HovText::gFillPosition, 243);
    // The title music: song n, loaded and faded in from the splash on.
    const int n = a.music.ListedCount();
    EXPECT_GT(n, 0);
    ASSERT_NE(a.recording, nullptr);
    EXPECT_EQ(a.recording->calls.front(),
              "load " + std::to_string(n) + " music\\" + a.music.fixed[0].fileName);
    EXPECT_TRUE(a.IsTitleMusicPlaying());

    a.LoadResources();
    ASSERT_TRUE(a.boxes.empty()) << a.boxes.front();
    EXPECT_EQ(a.loadingStepsTotal, 146 + n);
    EXPECT_EQ(a.loadingStepsDone, 145 + n);
    EXPECT_EQ(HovText::gFillPosition, HovText::kTextCount);
    for (int number = HovTexts::kFirstFont; number <= HovTexts::kLastFont; ++number)
        EXPECT_NE(a.GetFont(number), nullptr) << number;
    // Text 240 names font 23 for the buttons; the tool tips keep font 26.
    EXPECT_EQ(a.buttonLabelFont, a.GetFont(HovTexts::kButtonFont));
    EXPECT_EQ(a.toolTipFont, a.GetFont(HovTexts::kDefaultFont));
    EXPECT_NE(a.palettePicture, nullptr);
    // The tool-tip box's pictures, kept in palette form.
    ASSERT_NE(HovToolTipScreen::TipFrameImage, nullptr);
    ASSERT_NE(HovToolTipScreen::TipFillImage, nullptr);
    EXPECT_TRUE(HovToolTipScreen::TipFrameImage->HasPalette());
    EXPECT_TRUE(HovToolTipScreen::TipFillImage->HasPalette());
    for (Tamo::MemoryImage* picture : a.tablePictures)
        EXPECT_NE(picture, nullptr);
    // Every listed track and the jingle, loaded on the loading thread.
    for (int i = 0; i <= n + 1; ++i)
        EXPECT_TRUE(a.recording->loaded.count(i)) << i;
    EXPECT_EQ(gProfileSlots[0] != nullptr, true);

    a.loadingFinished = true;
    a.UpdateIfReady();
    EXPECT_TRUE(a.loadingHandedOver);
    EXPECT_NE(a.GetTipOverlay(), nullptr);
    EXPECT_EQ(a.loadingStepsDone, 146 + n);
    EXPECT_DOUBLE_EQ(a.GetLoadingProgress(), 1.0);
    // The splash runs its pictures (the loading one held until its full bar is drawn
    // and 50 updates more), then opens the title.
    int updates = 0;
    while (a.GetSplashScreen() != nullptr && updates < 2000) {
        a.UpdateIfReady();
        a.RedrawIfDue();
        ++updates;
    }
    EXPECT_EQ(a.GetSplashScreen(), nullptr);
    // A full-screen start shows the first picture 265 updates; the hand-over's update
    // was one of them.
    EXPECT_EQ(updates, 265 + 3 * 150 - 1);
    EXPECT_NE(a.GetTitleScreen(), nullptr);
    EXPECT_FALSE(a.shutdownRequested);

    a.Shutdown();
    EXPECT_EQ(a.GetTitleScreen(), nullptr);
    EXPECT_EQ(a.GetTipOverlay(), nullptr);
    EXPECT_EQ(a.music.ListedCount(), 0);
}

TEST_F(LoadingTest, AGameStartLoadsEveryLevelsFacesFromTheArchives) {
    LoadingApp& a = MakeApp();
    LoadAll(a);
    ASSERT_TRUE(a.boxes.empty()) << a.boxes.front();
    ASSERT_NE(HovCard::CardBackPicture, nullptr);
    ASSERT_NE(HovBonusCard::BonusBackPicture, nullptr);
    EXPECT_EQ(HovBonusCard::BonusCardWidth, 44);
    EXPECT_EQ(HovBonusCard::BonusCardHeight, 52);
    for (int kind = 6; kind < 16; ++kind)
        EXPECT_NE(HovBonusCard::BonusFacePictures[kind], nullptr) << kind;
    EXPECT_EQ(HovCardList::PileCountFont, a.GetFont(HovTexts::kSmallFont));

    for (int i = 0; i < HovLevel::kLevelCount; ++i) {
        HovLevel* level = HovLevel::GetLevel(i);
        ASSERT_NE(level, nullptr);
        SCOPED_TRACE(level->GetNumber());
        // The deck-0 names end at their zero character: the loader finds the file by
        // trying the picture extensions.
        ASSERT_TRUE(a.StartGame(level));
        EXPECT_TRUE(a.boxes.empty()) << a.boxes.front();
        const int categories = level->GetCategoryCount();
        const int bonusFaces = level->GetBonusCardsPerCategory() != 0 ? categories : 0;
        // The tutorial's step, the faces of both decks, one per category bonus face
        // (the bonus level part counts six), and the score-card pictures.
        EXPECT_EQ(a.loadingStepsDone, 1 + 2 * level->GetDeckSize() + bonusFaces +
                                          HovScoreCard::CountResources(false, true));
        // The total counts the faces of this level: its slot counts them when asked.
        EXPECT_EQ(a.loadingStepsTotal, 1 + HovCard::CountResources(false, true) +
                                           HovBonusCard::CountResources(false, true) +
                                           HovScoreCard::CountResources(false, true));
        EXPECT_EQ(HovCard::CountResources(false, true), 2 * level->GetDeckSize());
        for (int id = 0; id < 2 * level->GetDeckSize(); ++id) {
            int c = 0;
            int k = 0;
            ASSERT_TRUE(CategoryTables.Locate(id % level->GetDeckSize(), c, k));
            const bool copies =
                level->GetCopiesPerDeck(id / level->GetDeckSize() * categories + c) > 0;
            EXPECT_EQ(HovCard::CardFacePictures[static_cast<size_t>(id)] != nullptr, copies) << id;
        }
        for (int kind = 0; kind < bonusFaces; ++kind)
            EXPECT_NE(HovBonusCard::BonusFacePictures[kind], nullptr) << kind;
        a.EndGame();
    }
    EXPECT_EQ(HovCard::CardWidth, 50);
    EXPECT_EQ(HovCard::CardHeight, 70);
    a.Shutdown();
}

TEST_F(LoadingTest, AWrongMarkerStampStopsTheStartWithTheDataCheckMessage) {
    // A file on disk wins over the archive's.
    TamoTest::WriteWholeFile(game + "/" + GetString(HovTexts::kMarkerFile),
                             "HV-000000001-main archive marker\n");
    LoadingApp& a = MakeApp();
    a.Initialize();
    ASSERT_EQ(a.boxes.size(), 1u);
    EXPECT_EQ(a.boxes[0], "Corrupt data!");
    EXPECT_TRUE(a.shutdownRequested);
    EXPECT_EQ(Tamo::TamoAppBase::RequestedExitCode(), 1);
    EXPECT_EQ(a.GetSplashScreen(), nullptr);
    // Loading then does nothing.
    a.LoadResources();
    EXPECT_EQ(a.loadingStepsTotal, 0);
    // A shut-down before any loading thread was started does not wait for one.
    a.Shutdown();
    EXPECT_TRUE(a.shuttingDown);
    EXPECT_FALSE(a.loadingThreadStarted);
}

TEST_F(LoadingTest, ATitleMusicThatDoesNotLoadShowsItsPathAndAborts) {
    LoadingApp& a = MakeApp();
    a.refuseSongs = true;
    a.Initialize();
    const int n = a.music.ListedCount();
    ASSERT_EQ(a.boxes.size(), 1u);
    EXPECT_EQ(a.boxes[0],
              FormatText(HovTexts::kFileLoadFailed, "music\\" + a.music.fixed[0].fileName));
    EXPECT_TRUE(a.shutdownRequested);
    EXPECT_EQ(Tamo::TamoAppBase::RequestedExitCode(), 1);
    // The title music is asked for all the same; the music interface does not know it.
    EXPECT_EQ(a.music.currentId, n);
    EXPECT_EQ(a.recording->loaded.count(n), 0u);
}

// A music list that describes no jingle leaves it without a file: the box names the
// list the jingle is missing from, not the bare music folder.
TEST_F(LoadingTest, AJingleTheMusicListDoesNotDescribeIsNamedWithTheList) {
    fs::create_directories(game + "/music");
    TamoTest::WriteWholeFile(game + "/music/music.txt",
                             "File=title.ogg\nSlot=0\nFile=track1.ogg\nLength=90\n");
    LoadingApp& a = MakeApp();
    a.Initialize();
    ASSERT_TRUE(a.boxes.empty()) << a.boxes.front();
    ASSERT_EQ(a.music.ListedCount(), 1);
    a.LoadResources();
    ASSERT_EQ(a.boxes.size(), 1u);
    EXPECT_EQ(a.boxes[0],
              "The music list music\\music.txt names no file for the award jingle. Please "
              "reinstall the game.");
    EXPECT_TRUE(a.shutdownRequested);
    EXPECT_EQ(Tamo::TamoAppBase::RequestedExitCode(), 1);
}

TEST_F(LoadingTest, TheTitleMusicLoadsOnTheMainThreadAndTheTracksOnTheLoadingThread) {
    LoadingApp& a = MakeApp();
    a.Initialize();
    ASSERT_TRUE(a.boxes.empty());
    const int n = a.music.ListedCount();
    ASSERT_GT(n, 0);
    a.LaunchLoadingThread();
    ASSERT_TRUE(a.loadingThreadStarted);
    while (!a.loadingFinished)
        std::this_thread::yield();
    ASSERT_TRUE(a.boxes.empty()) << a.boxes.front();
    const std::thread::id main = std::this_thread::get_id();
    // The title (song n) plays from the splash on, so the start-up loads it.
    ASSERT_EQ(a.recording->loadedOn.count(n), 1u);
    EXPECT_EQ(a.recording->loadedOn[n], main);
    // Every listed track and the jingle (n + 1), all on the one loading thread.
    ASSERT_EQ(a.recording->loadedOn.count(0), 1u);
    const std::thread::id loader = a.recording->loadedOn[0];
    EXPECT_NE(loader, main);
    for (int i = 0; i <= n + 1; ++i) {
        if (i == n)
            continue;
        ASSERT_EQ(a.recording->loadedOn.count(i), 1u) << i;
        EXPECT_EQ(a.recording->loadedOn[i], loader) << i;
    }
    a.UpdateIfReady();
    EXPECT_TRUE(a.loadingHandedOver);
    EXPECT_TRUE(a.IsTitleMusicPlaying());
    a.Shutdown();
}

TEST_F(LoadingTest, ACloseDuringLoadingStopsTheLoaderAtItsNextTest) {
    LoadingApp& a = MakeApp();
    a.Initialize();
    ASSERT_TRUE(a.boxes.empty());
    std::atomic<bool> inSeats{false};
    std::atomic<bool> levelsRan{false};
    a.loaders[HovLoader::Player].load = [&] {
        inSeats = true;
        while (!a.shutdownRequested)
            std::this_thread::yield();
        return true;
    };
    a.loaders[HovLoader::Levels].load = [&] { return levelsRan = true; };
    const int n = a.music.ListedCount();
    a.LaunchLoadingThread();
    while (!inSeats)
        std::this_thread::yield();
    a.Shutdown();
    EXPECT_TRUE(a.loadingFinished);
    EXPECT_TRUE(a.shuttingDown);
    EXPECT_FALSE(levelsRan);
    EXPECT_TRUE(a.boxes.empty());
    // Archive, texts, nine fonts, nine pictures, the splash; every sound and track
    // counts its step though it is skipped. The list is gone after the shut-down.
    EXPECT_EQ(a.loadingStepsDone, 21 + 19 + n);
    EXPECT_EQ(a.music.ListedCount(), 0);
    EXPECT_EQ(a.recording->loaded.size(), 1u);
}

}  // namespace

namespace {

// A whole game on each shipped level, started as the levels screen starts it: the
// set-up frame shows the table, and with the interim turn (every seat takes the first
// card on offer) each game runs to its saved records. With TAMO_REVIEW_DIR set, the
// set-up frame and one in mid-game are written there as PNGs to look at.
TEST_F(LoadingTest, AGameOnEachLevelShowsItsTableAndRunsToItsRecords) {
    LoadingApp& a = MakeApp();
    LoadAll(a);
    ASSERT_TRUE(a.boxes.empty()) << a.boxes.front();
    HovProfile profile(&a, 0);
    profile.SetName("Rosa");
    // A player who has seen every tip: no tip pauses the table.
    for (int tip = 0; tip < HovProfile::kTipCount; ++tip)
        profile.SetTipSeen(tip, true);
    gCurrentProfile = &profile;
    const char* review = std::getenv("TAMO_REVIEW_DIR");
    for (int i = 0; i < HovLevel::kLevelCount; ++i) {
        HovLevel* level = HovLevel::GetLevel(i);
        ASSERT_NE(level, nullptr);
        SCOPED_TRACE(level->GetNumber());
        if (level->IsLocked())
            level->SetProgress(0);
        ASSERT_TRUE(a.StartGame(level));
        HovBoard* board = a.GetBoard();
        ASSERT_NE(board, nullptr);
        ASSERT_EQ(board->SnapshotState, 1);
        for (int s = 0; s < HovBoard::kSeatCount; ++s) {
            ASSERT_NE(board->GetPlayer(s), nullptr);
            EXPECT_FALSE(board->GetPlayer(s)->GetName().empty()) << s;
            EXPECT_NE(board->GetPlayer(s)->GetPortrait(), nullptr) << s;
        }
        auto frame = [&](const char* what) {
            a.RedrawIfDue();
            if (review != nullptr)
                Platform::Window::Headless::WriteLastFrame(
                    std::string(review) + "/table-" + std::to_string(i + 1) + "-" + what + ".png");
        };
        frame("setup");
        int updates = 0;
        TamoTest::ScriptedHuman human(7);
        while (!board->RecordsWritten && updates < 200000) {
            a.UpdateIfReady();
            if (a.GetBoard() == board)
                human.Step(*board);
            if (++updates == 1500)
                frame("play");
            if (board->IsGameOver() && board->GetEndTimer() == 500)
                frame("end");
            if (a.GetBoard() != board)
                break;
        }
        EXPECT_TRUE(board->RecordsWritten) << updates << " updates";
        EXPECT_TRUE(a.boxes.empty()) << a.boxes.front();
        a.EndGame();
    }
    gCurrentProfile = nullptr;
    a.Shutdown();
}

}  // namespace
