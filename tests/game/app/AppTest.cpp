// The game application's tables and main-thread steps: stamps, loader slots, the
// screen protocol, the pause count and the game start.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/fonts/ImageFont.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/HovGameApp.h"
#include "game/app/HovScreenProtocol.h"
#include "game/logic/HovBoard.h"
#include "game/logic/HovGlobals.h"
#include "game/logic/HovLevel.h"
#include "game/logic/HovLookups.h"
#include "game/logic/HovProfile.h"
#include "game/logic/TextFormat.h"
#include "game/logic/TextNumbers.h"
#include "game/logic/TextTable.h"
#include "game/screens/HovMenuScreen.h"
#include "game/screens/HovNewAwardScreen.h"
#include "game/screens/HovOptionsScreen.h"
#include "game/screens/HovPlayerScreen.h"
#include "game/screens/HovScreenParts.h"
#include "game/screens/HovTitleScreen.h"
#include "game/screens/HovTutorial.h"
#include "tests/support/TempHome.h"

namespace {

class TestGameApp : public HovGameApp {
public:
    void ShowErrorBox(const std::string& text) override { boxes.push_back(text); }
    // Pictures from the generated assets, but for the names in `missing`.
    Tamo::MemoryImage* LoadGameImage(const std::string& fileName, bool scanAlpha,
                                     bool lookForAlpha) override {
        // The name is compared as the game asks for it, before the asset folder is put in front.
        // Tests can therefore use the same string here and in the expected error box.
        if (missing.count(fileName) != 0)
            return nullptr;
        return HovGameApp::LoadGameImage(std::string(TAMO_ASSET_DIR) + "/" + fileName, scanAlpha,
                                         lookForAlpha);
    }
    // What the screens need of loading: the generated fonts and the button pictures.
    void LoadScreenResources() {
        // The array starts at 0 while fonts are numbered from kFirstFont, hence the subtraction:
        // kFirstFont lands in slot 0.
        for (int n = HovTexts::kFirstFont; n <= HovTexts::kLastFont; ++n)
            fonts[n - HovTexts::kFirstFont] = std::make_unique<Tamo::ImageFont>(
                this, std::string(TAMO_ASSET_DIR) + "/" + GetString(HovTexts::kFontFolder) + "/" +
                          GetString(n));
        // These loads go through the override above, so a name already in `missing` would leave
        // its pointer null. The tests fill `missing` after this method has run.
        palettePicture =
            LoadGameImage(FormatText(HovTexts::kPathFormat, GetString(HovTexts::kPictureFolder),
                                     GetString(HovTexts::kCheckboxPicture)),
                          true, true);
        // The eight picture names lie in consecutive texts, so slot 7 takes text
        // kFirstTablePicture + 7.
        for (int i = 0; i < 8; ++i)
            tablePictures[i] =
                LoadGameImage(FormatText(HovTexts::kPathFormat, GetString(HovTexts::kPictureFolder),
                                         GetString(HovTexts::kFirstTablePicture + i)),
                              true, true);
    }
    // A game's tutorial reads its level's tip file: the repository's, through the
    // file layer (the test's folder becomes the data folder).
    void UseRepositoryTips() {
        // getenv gives null for an unset variable, and a std::string must not be built from null,
        // so the check comes before the path. A failed ASSERT leaves only this method; the calling
        // test goes on.
        const char* source = std::getenv("TAMO_SOURCE_DIR");
        ASSERT_NE(source, nullptr);
        // The working directory belongs to the whole process, so relative paths opened from here
        // on resolve in the repository's data folder.
        ASSERT_EQ(chdir((std::string(source) + "/data").c_str()), 0);
    }
    // Texts in the order they were raised. Tests compare the whole list, so an extra box fails
    // them as surely as a lacking one.
    std::vector<std::string> boxes;
    std::set<std::string> missing;
};

TEST(Stamps, TheLineMustBeLongEnoughAndHoldTheStampWhereExpected) {
    // `first` and `last` are zero-based and both included: 3 to 11 takes nine characters.
    // `minLength` is held against the line without its line end.
    struct Case {
        const char* line;
        int minLength;
        int first;
        int last;
        int stamp;
        bool match;
    };
    // The number is read from the cut-out positions alone. In "HV--48291736xxxxx" positions 3 to
    // 11 hold "-48291736", so the second dash is a sign and the x's are not looked at. The empty
    // line is paired with stamp 0, so that it must be refused for its length even if no text at
    // all were read as 0.
    const Case cases[] = {
        // The marker: at least 16 characters, positions 3 to 11.
        {"HV-482917365-ma", 16, 3, 11, 482917365, false},    // 15 characters
        {"HV-482917365-mai\n", 16, 3, 11, 482917365, true},  // 16, the line end not counted
        {"HV-482917365-main archive", 16, 3, 11, 482917365, true},
        {"HV-482917366-main archive", 16, 3, 11, 482917365, false},
        {"HV-  4829173xxxxxx", 16, 3, 11, 4829173, true},     // leading blanks, then digits
        {"HV--48291736xxxxx", 16, 3, 11, -48291736, true},    // a sign
        {"HV-4829173659999999", 16, 3, 11, 482917365, true},  // cut after position 11
        // The data stamp: at least 19 characters, positions 2 to 9.
        {"H:73106428 data a", 19, 2, 9, 73106428, false},   // 18 characters
        {"H:73106428 data ar", 19, 2, 9, 73106428, false},  // 18 characters
        {"H:73106428 data arc", 19, 2, 9, 73106428, true},  // 19
        {"H:+7310642 data archive", 19, 2, 9, 7310642, true},
        {"", 19, 2, 9, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(HovGameApp::StampLineMatches(c.line, c.minLength, c.first, c.last, c.stamp),
                  c.match);
    }
}

TEST(Loaders, TheLoadOrderAndTheStepTotalComeFromTheSlots) {
    HovLoaders loaders;
    // The slots themselves count 106 steps; the 40 added here brings the sum to 146.
    EXPECT_EQ(
        loaders.CountSteps(std::begin(HovLoaders::kLoadOrder), std::end(HovLoaders::kLoadOrder)) +
            40,
        146);
    // In a fresh table the level slots count nothing. Their steps appear once a slot is given a
    // number or a count function.
    EXPECT_EQ(
        loaders.CountSteps(std::begin(HovLoaders::kLevelOrder), std::end(HovLoaders::kLevelOrder)),
        0);

    std::vector<int> order;
    int steps = 0;
    for (HovLoader which : HovLoaders::kLoadOrder)
        if (which != HovLoader::Awards)
            loaders[which].load = [&order, &steps, which, &loaders] {
                order.push_back(static_cast<int>(which));
                steps += loaders[which].steps;
                return true;
            };
    // The awards slot is left empty: it advances its 20 steps all the same.
    bool aborted = false;
    // The three callbacks are, in order: ask whether loading was aborted, abort it, and advance by
    // one step.
    loaders.RunInOrder(
        std::begin(HovLoaders::kLoadOrder), std::end(HovLoaders::kLoadOrder),
        [&] { return aborted; }, [&] { aborted = true; }, [&] { ++steps; });
    std::vector<int> expected;
    for (HovLoader which : HovLoaders::kLoadOrder)
        if (which != HovLoader::Awards)
            expected.push_back(static_cast<int>(which));
    EXPECT_EQ(order, expected);
    EXPECT_EQ(steps, 106);

    // A failing loader skips every later one.
    order.clear();
    // The -1 marks the failing loader in the log, in place of its own number.
    loaders[HovLoader::Levels].load = [&] {
        order.push_back(-1);
        return false;
    };
    aborted = false;
    loaders.RunInOrder(
        std::begin(HovLoaders::kLoadOrder), std::end(HovLoaders::kLoadOrder),
        [&] { return aborted; }, [&] { aborted = true; }, [&] {});
    // The failing loader is the last entry, so nothing after it was asked to load. The false
    // result reached the abort callback, which set the flag tested below.
    EXPECT_EQ(order, (std::vector<int>{static_cast<int>(HovLoader::SplashLate),
                                       static_cast<int>(HovLoader::Player),
                                       static_cast<int>(HovLoader::Profiles), -1}));
    EXPECT_TRUE(aborted);
}

TEST(Loaders, ASlotThatCountsItsStepsIsAskedEachTime) {
    HovLoaders loaders;
    int deckSize = 5;
    // The fixed 99 is a decoy: once `count` is set, it decides alone.
    loaders[HovLoader::CardFaces].steps = 99;
    loaders[HovLoader::CardFaces].count = [&] { return 2 * deckSize; };
    // 2 * 5 gives 10, and the other level slots add 0. With the fixed number taken as well, the
    // sum would be 109.
    EXPECT_EQ(
        loaders.CountSteps(std::begin(HovLoaders::kLevelOrder), std::end(HovLoaders::kLevelOrder)),
        10);
    // The deck grows after the first count, so a remembered answer would still be 10 rather than 2
    // * 7 = 14.
    deckSize = 7;
    EXPECT_EQ(loaders.StepsOf(HovLoader::CardFaces), 14);
    // An empty load advances the counted steps.
    int advanced = 0;
    EXPECT_TRUE(loaders.Run(HovLoader::CardFaces, [&] { ++advanced; }));
    EXPECT_EQ(advanced, 14);
}

// A screen for the protocol: its Init answers as told, its Shutdown is counted.
struct ProtocolScreen : Tamo::Widget {
    // The log is held by reference, so it must outlive the screen. In the tests it is declared
    // first for that reason.
    explicit ProtocolScreen(bool good, std::vector<std::string>& log) : good(good), log(log) {}
    bool Init() {
        log.push_back("init");
        return good;
    }
    void Shutdown() { log.push_back("shutdown"); }
    bool good;
    std::vector<std::string>& log;
};

// Has no base class: the protocol takes whatever offers AddChild and RemoveChild. The widget
// itself is ignored, as only the order of calls is of interest.
struct ProtocolContainer {
    void AddChild(Tamo::Widget*) { log->push_back("add"); }
    void RemoveChild(Tamo::Widget*) { log->push_back("remove"); }
    std::vector<std::string>* log;
};

// Deletes at once instead of later, so a protocol that touched the screen after handing it over
// would be using freed memory.
struct ProtocolDeleter {
    void DeleteLater(Tamo::DeletableObject* object) {
        log->push_back("delete");
        delete object;
    }
    std::vector<std::string>* log;
};

TEST(ScreenProtocol, AFailedInitHidesTheScreenAgain) {
    std::vector<std::string> log;
    ProtocolContainer container{&log};
    ProtocolDeleter deleter{&log};
    ProtocolScreen* screen = nullptr;
    // Returns a factory rather than a screen, so the protocol decides whether one is made at all.
    // `good` is copied into the inner function because the parameter is gone by the time it runs.
    auto make = [&log](bool good) {
        return [&log, good] { return new ProtocolScreen(good, log); };
    };
    auto init = [](ProtocolScreen* s) { return s->Init(); };

    // The screen is added before its Init runs, so a failure must undo both: Shutdown, removal,
    // deletion, and the caller's pointer back to null.
    EXPECT_FALSE(HovScreenProtocol::Show(screen, container, deleter, make(false), init));
    EXPECT_EQ(screen, nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"add", "init", "shutdown", "remove", "delete"}));

    log.clear();
    EXPECT_TRUE(HovScreenProtocol::Show(screen, container, deleter, make(true), init));
    ASSERT_NE(screen, nullptr);
    // Shown once only.
    EXPECT_TRUE(HovScreenProtocol::Show(screen, container, deleter, make(true), init));
    HovScreenProtocol::Hide(screen, container, deleter);
    HovScreenProtocol::Hide(screen, container, deleter);
    EXPECT_EQ(screen, nullptr);
    // Four calls leave only one round of entries. The second Show found the pointer set and made
    // nothing, and the second Hide found it null and did nothing.
    EXPECT_EQ(log, (std::vector<std::string>{"add", "init", "shutdown", "remove", "delete"}));
}

TEST(ScreenProtocol, AReplacedScreenIsTakenAwayWithoutItsShutdown) {
    std::vector<std::string> log;
    ProtocolContainer container{&log};
    ProtocolDeleter deleter{&log};
    ProtocolScreen* screen = nullptr;
    auto init = [](ProtocolScreen* s) { return s->Init(); };
    ASSERT_TRUE(HovScreenProtocol::Show(
        screen, container, deleter, [&log] { return new ProtocolScreen(true, log); }, init));
    // Forgets the first Show's "add" and "init", so the log below begins with Discard.
    log.clear();
    // The new-award screens' way: the next one comes in the last one's place.
    HovScreenProtocol::Discard(screen, container, deleter);
    EXPECT_EQ(screen, nullptr);
    ASSERT_TRUE(HovScreenProtocol::Show(
        screen, container, deleter, [&log] { return new ProtocolScreen(true, log); }, init));
    // There is no "shutdown" before "remove": that is the whole difference between Discard and
    // Hide.
    EXPECT_EQ(log, (std::vector<std::string>{"remove", "delete", "add", "init"}));
    // Nothing shown: nothing to take away.
    log.clear();
    // Hide takes the second screen away and writes all three entries. Discard then finds a null
    // pointer and adds none.
    HovScreenProtocol::Hide(screen, container, deleter);
    HovScreenProtocol::Discard(screen, container, deleter);
    EXPECT_EQ(log, (std::vector<std::string>{"shutdown", "remove", "delete"}));
}

class GameAppTest : public ::testing::Test {
protected:
    // Declared before the application, so the temporary home exists when the application is
    // constructed and outlasts its destruction.
    TamoTest::TempHome home;
    TestGameApp app;
};

// No text is loaded here first: the constructor has to have the texts in place before it takes the
// names from them.
TEST_F(GameAppTest, TheConstructorTakesNamesAndModeFromTheTexts) {
    EXPECT_EQ(app.companyName, GetString(HovTexts::kCompanyName));
    EXPECT_EQ(app.productName, GetString(HovTexts::kProductName));
    EXPECT_EQ(app.windowTitle, FormatText(HovTexts::kWindowTitleFormat, app.productName));
    EXPECT_EQ(app.registryKeyName, GetString(HovTexts::kRegistryKey));
    EXPECT_EQ(app.productVersion, FormatText(HovTexts::kVersionFormat, 1, 0, 0, 1, 32));
    EXPECT_FALSE(app.windowed);
    EXPECT_EQ(app.width, 800);
    EXPECT_EQ(app.height, 600);
    EXPECT_DOUBLE_EQ(app.musicVolume, 0.3);
    EXPECT_DOUBLE_EQ(app.sfxVolume, 1.0);
    EXPECT_EQ(HovText::gStartupErrorText, "Corrupt data!");
    EXPECT_EQ(HovText::gFillPosition, 240);
}

TEST_F(GameAppTest, TheLastProfileBecomesCurrentWithItsSettingsAndIsSavedAsLast) {
    ASSERT_TRUE(app.SetUpDataFolder());
    HovProfile profile(&app, 3);
    profile.SetName("Fern");
    profile.SetSpeed(1.0f);
    profile.SetMusicVolume(0.5f);
    profile.SetSoundVolume(0.25f);
    profile.SetWindowed(true);
    // The profile file and the registry value belong together: SettingsLoaded reads the id from
    // the registry, then the profile with that id from its file.
    ASSERT_TRUE(app.SaveProfile(&profile));
    ASSERT_TRUE(app.WriteRegistryInt(GetString(HovTexts::kProfileValueName), 3));
    app.SettingsLoaded();
    ASSERT_NE(gCurrentProfile, nullptr);
    EXPECT_EQ(gCurrentProfile->GetName(), "Fern");
    // The speed 1.0 set above comes out as a delay factor of 0.25. The setting is converted on its
    // way, not copied.
    EXPECT_FLOAT_EQ(gDelayFactor, 0.25f);
    EXPECT_NEAR(app.musicVolume, 0.5, 1e-4);
    EXPECT_NEAR(app.sfxVolume, 0.25, 1e-4);
    EXPECT_TRUE(app.windowed);

    // Starts at -2, which neither save below can write, so a read that left the variable alone
    // would show.
    int saved = -2;
    // Puts a wrong id in the registry, so finding 3 afterwards proves that SaveSettings wrote the
    // current profile's id.
    ASSERT_TRUE(app.WriteRegistryInt(GetString(HovTexts::kProfileValueName), 7));
    app.SaveSettings();
    ASSERT_TRUE(app.ReadRegistryInt(GetString(HovTexts::kProfileValueName), saved));
    EXPECT_EQ(saved, 3);
    // The profile came from SettingsLoaded and is the test's to delete. The global must be cleared
    // too, or it would point to freed memory.
    delete gCurrentProfile;
    gCurrentProfile = nullptr;

    // An id outside 0..9, or one without a file, leaves no current profile.
    for (int id : {10, -1, 5}) {
        ASSERT_TRUE(app.WriteRegistryInt(GetString(HovTexts::kProfileValueName), id));
        app.SettingsLoaded();
        EXPECT_EQ(gCurrentProfile, nullptr) << id;
    }
    app.SaveSettings();
    ASSERT_TRUE(app.ReadRegistryInt(GetString(HovTexts::kProfileValueName), saved));
    // With no current profile, -1 replaces the 5 left by the loop, so the next start finds no last
    // profile.
    EXPECT_EQ(saved, -1);
}

// A name read from a field longer than the game writes is trimmed to the seats'
// name plate like any other.
TEST_F(GameAppTest, ANameFromALongFieldIsTrimmedToTheNamePlate) {
    ASSERT_TRUE(app.SetUpDataFolder());
    app.LoadScreenResources();
    Tamo::ImageFont* font = app.GetFont(HovTexts::kNameFont);
    ASSERT_NE(font, nullptr);
    const std::string name = "Wilhelmina Whitworth";
    // Guards the test itself: a name that already fits into 62 pixels would show nothing about
    // trimming.
    ASSERT_GT(font->StringWidth(name), 62);
    HovProfile source(&app, 2);
    source.SetName(name);
    // Builds a record by hand: the first 84 bytes as encoded, then the name untrimmed. Byte 8
    // gives the name field's length, here 40. The 20 characters of the name are followed by 20
    // zero bytes, 124 bytes in all.
    std::string bytes = EncodeProfile(source).substr(0, 84) + name;
    bytes[8] = 40;
    bytes.resize(84 + 40, '\0');
    ASSERT_TRUE(
        app.WriteFile(ProfileFileName(app, 2), bytes.data(), static_cast<int>(bytes.size())));

    // This global is set only around the load. The result is kept in a variable and checked after
    // the reset, since a failed ASSERT would otherwise leave a pointer to a font that dies with
    // the application.
    HovLookups::seatNameFont = font;
    HovProfile profile(&app, 2);
    const bool loaded = LoadProfile(app, profile);
    HovLookups::seatNameFont = nullptr;
    ASSERT_TRUE(loaded);
    const std::string& read = profile.GetName();
    EXPECT_FALSE(read.empty());
    EXPECT_EQ(name.compare(0, read.size(), read), 0) << read;
    EXPECT_LE(font->StringWidth(read), 62) << read;
    // Together with the line above this asks for the longest beginning that fits: what was read is
    // within 62 pixels, and one character more is not.
    EXPECT_GT(font->StringWidth(name.substr(0, read.size() + 1)), 62) << read;
}

TEST_F(GameAppTest, ThePauseCountFollowsFocusAndThePauseScreens) {
    // Two deactivations meet three activations. The count has to stop at 0; at -1, the next pause
    // would only bring it back to 0 and the game would run on.
    app.AppDeactivated();
    app.AppDeactivated();
    for (int i = 0; i < 3; ++i)
        app.AppActivated();
    EXPECT_EQ(PauseCounter, 0);

    app.LoadScreenResources();
    app.ShowMenuScreen(true);
    ASSERT_NE(app.GetMenuScreen(), nullptr);
    ASSERT_TRUE(app.boxes.empty()) << app.boxes.front();
    app.ShowOptionsScreen(true);
    // Each open pause screen holds one pause of its own: one for the menu, one for the options.
    EXPECT_EQ(PauseCounter, 2);
    EXPECT_TRUE(app.IsAnyScreenOpen());
    app.ShowOptionsScreen(false);
    app.ShowMenuScreen(false);
    EXPECT_EQ(PauseCounter, 0);
    // Hiding a screen that is not up must not give back a pause it does not hold.
    app.ShowMenuScreen(false);
    EXPECT_EQ(PauseCounter, 0);

    // Options whose background is missing: shown and hidden again, the count as it was.
    app.missing = {FormatText(HovTexts::kBackdropFormat, GetString(HovTexts::kMenusFolder))};
    app.ShowOptionsScreen(true);
    EXPECT_EQ(app.GetOptionsScreen(), nullptr);
    EXPECT_EQ(PauseCounter, 0);
    app.ShowOptionsScreen(false);
    EXPECT_EQ(PauseCounter, 0);
}

TEST_F(GameAppTest, APausePopupWhosePictureIsMissingLeavesThePauseAsItWas) {
    app.LoadScreenResources();
    const std::string menu = HovScreenParts::PicturePath(235, 236);
    const std::string quit = HovScreenParts::PicturePath(237, 238);
    const std::string credits =
        FormatText(HovTexts::kCreditsPageFormat, GetString(HovTexts::kCreditsFolder), 2);
    // All three stay missing throughout, but each case shows only one screen, so only one of the
    // names is asked for.
    app.missing = {menu, quit, credits};
    struct Case {
        std::string path;
        std::function<void(bool)> show;
        std::function<bool()> shown;
    };
    // `shown` turns the getter's pointer into a bool: true while the screen exists. The functions
    // hold the application by reference and are called within this test only.
    const Case cases[] = {
        {menu, [&](bool on) { app.ShowMenuScreen(on); }, [&] { return app.GetMenuScreen(); }},
        {quit, [&](bool on) { app.ShowQuitScreen(on); }, [&] { return app.GetQuitScreen(); }},
        {credits, [&](bool on) { app.ShowCreditsScreen(on); },
         [&] { return app.GetCreditsScreen(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        app.boxes.clear();
        c.show(true);
        EXPECT_FALSE(c.shown());
        EXPECT_EQ(app.boxes,
                  std::vector<std::string>{FormatText(HovTexts::kFileLoadFailed, c.path)});
        EXPECT_EQ(PauseCounter, 0);
        // The next pause still pauses.
        app.AppDeactivated();
        EXPECT_EQ(PauseCounter, 1);
        // Gives the pause back, so the next case starts from 0 again.
        app.AppActivated();
    }
}

TEST_F(GameAppTest, ScreensRaiseTheirTipsAndSizeTheHighlightByTheProfileLine) {
    app.LoadScreenResources();
    app.ResourcesLoadedEarly();
    HovTutorial* overlay = app.GetTipOverlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_FALSE(app.IsAnyScreenOpen());
    // Which triggers fired: each screen fires its own.
    auto fired = [](int trigger) {
        // Reads one flag, then clears them all. A trigger seen as fired must therefore have come
        // from a screen shown since the last call.
        bool was = TipShownFlags[trigger] != 0;
        HovTutorial::ResetTipShownFlags();
        return was;
    };
    app.ShowTitleScreen(true);
    ASSERT_NE(app.GetTitleScreen(), nullptr);
    // Without a current profile, and without an empty slot for a new one, the title
    // opens the profiles list.
    EXPECT_NE(app.GetProfilesScreen(), nullptr);
    app.ShowProfilesScreen(false);
    // The title screen is still up here, so it does not count as an open screen.
    EXPECT_FALSE(app.IsAnyScreenOpen());

    // Without a current profile the highlight is 30 wide.
    app.ShowAwardsScreen(true, -1);
    EXPECT_TRUE(fired(2));
    // The highlight lies 6 pixels around the area.
    EXPECT_EQ(overlay->HighlightArea, Tamo::Rect(102 - 6, 86 - 6, 30 + 12, 28 + 12));
    app.ShowAwardsScreen(false, 0);

    HovProfile profile(&app, 1);
    profile.SetCompletion(2);
    // The global points to a local profile, so it is cleared at the end of the test, before the
    // profile goes.
    gCurrentProfile = &profile;
    app.ShowOptionsScreen(true);
    EXPECT_TRUE(app.IsAnyScreenOpen());
    EXPECT_TRUE(fired(3));
    EXPECT_EQ(overlay->HighlightArea.y, 97 - 6);
    // The width follows the text: the measured line, plus 56 and 34, plus 6 pixels on either side.
    // A line of 100 pixels gives 202.
    EXPECT_EQ(overlay->HighlightArea.width,
              app.GetOptionsScreen()->MeasureProfileLine() + 56 + 34 + 12);
    app.ShowOptionsScreen(false);
    app.ShowLevelsScreen(true);
    EXPECT_TRUE(fired(1));
    app.ShowLevelsScreen(false);
    app.ShowPlayerScreen(true, 4, true);
    EXPECT_TRUE(fired(0));
    gCurrentProfile = nullptr;
}

TEST_F(GameAppTest, AFailedTitleScreenShutsTheApplicationDown) {
    app.LoadScreenResources();
    const std::string background = HovScreenParts::PicturePath(113, 114);
    app.missing = {background};
    app.ShowTitleScreen(true);
    EXPECT_EQ(app.GetTitleScreen(), nullptr);
    EXPECT_EQ(app.boxes,
              std::vector<std::string>{FormatText(HovTexts::kFileLoadFailed, background)});
    // Other screens that fail merely stay away, but without a title there is nothing to return to,
    // so the application closes.
    EXPECT_TRUE(app.shuttingDown);
}

TEST_F(GameAppTest, ALevelWhoseTipFileHasBadLinesIsRefusedAndTheMenusStay) {
    // The tip file is opened by a relative name, so the working directory decides which one is
    // read. Level 0 uses tips1.txt.
    ASSERT_EQ(chdir(home.Root().c_str()), 0);
    std::filesystem::create_directories(home.Path("tips"));
    TamoTest::WriteWholeFile(home.Path("tips/tips1.txt"),
                             "Tip=\nTrigger=19\nColour=red\nText=a\nBox=0,0,300,0\nEnd=\n"
                             "Tip=\nTrigger=20\nText=b\nBox=0,0,300,0\n");
    app.LoadScreenResources();
    app.ShowTitleScreen(true);
    app.ShowLevelsScreen(true);
    HovLevel one(0);
    EXPECT_FALSE(app.StartGame(&one));
    EXPECT_EQ(app.boxes, (std::vector<std::string>{
                             FormatText(HovTexts::kBadLine, 3, "tips\\tips1.txt"),
                             FormatText(HovTexts::kTipNotClosed, 10, "tips\\tips1.txt")}));
    EXPECT_EQ(app.GetBoard(), nullptr);
    EXPECT_EQ(app.GetGameTutorial(), nullptr);
    EXPECT_EQ(gActiveLevel, nullptr);
    EXPECT_NE(app.GetTitleScreen(), nullptr);
    EXPECT_NE(app.GetLevelsScreen(), nullptr);
    app.ShowLevelsScreen(false);
    app.ShowTitleScreen(false);
}

TEST_F(GameAppTest, ATipUpWhenTheLevelChangesOrTheProgramClosesGivesItsPauseBack) {
    app.UseRepositoryTips();
    app.LoadScreenResources();
    HovLevel one(0);
    HovLevel two(1);
    ASSERT_TRUE(app.StartGame(&one));
    ASSERT_NE(app.GetGameTutorial(), nullptr);
    // Help: an always-shown tip of every level's file.
    app.ShowTip(50);
    ASSERT_NE(app.GetGameTutorial()->CurrentTip, nullptr);
    EXPECT_EQ(PauseCounter, 1);
    // Left through the quit question, then the next level from the levels screen.
    app.EndGame();
    // The new level's tips take the old ones' place, and their pause: the only one
    // left is the greeting the new table raises as it is set up.
    ASSERT_TRUE(app.StartGame(&two));
    // The old tip's pause is given back, 1 to 0, and the greeting takes its own, 0 to 1. A result
    // of 2 would mean the old tip's pause was lost with its tutorial.
    EXPECT_EQ(PauseCounter, 1);
    ASSERT_NE(app.GetGameTutorial()->CurrentTip, nullptr);
    EXPECT_EQ(app.GetGameTutorial()->CurrentTip->Trigger, 20);
    HovTutorial::ResetTipShownFlags();
    app.ShowTip(50);
    ASSERT_NE(app.GetGameTutorial()->CurrentTip, nullptr);
    // Help replaces the greeting on the same tutorial, so the count stays at 1 instead of growing
    // with each tip.
    EXPECT_EQ(PauseCounter, 1);
    app.Shutdown();
    EXPECT_EQ(PauseCounter, 0);
    EXPECT_EQ(app.GetGameTutorial(), nullptr);
}

TEST_F(GameAppTest, TipsUpOnBothOverlaysWhenTheProgramClosesGiveBothPausesBack) {
    app.UseRepositoryTips();
    app.LoadScreenResources();
    app.ResourcesLoadedEarly();
    HovTutorial* menus = app.GetTipOverlay();
    ASSERT_NE(menus, nullptr);
    // The player screen's greeting, on the menus' overlay.
    app.ShowTip(0);
    ASSERT_NE(menus->CurrentTip, nullptr);
    EXPECT_EQ(PauseCounter, 1);
    // A game on top, with help up on its tutorial.
    HovLevel one(0);
    ASSERT_TRUE(app.StartGame(&one));
    ASSERT_NE(app.GetGameTutorial(), nullptr);
    HovTutorial::ResetTipShownFlags();
    app.ShowTip(50);
    ASSERT_NE(app.GetGameTutorial()->CurrentTip, nullptr);
    ASSERT_NE(menus->CurrentTip, nullptr);
    // One tip on each of the two overlays, each with its own pause. Shutdown has to give back
    // both.
    EXPECT_EQ(PauseCounter, 2);
    app.Shutdown();
    EXPECT_EQ(PauseCounter, 0);
    EXPECT_EQ(app.GetGameTutorial(), nullptr);
    EXPECT_EQ(app.GetTipOverlay(), nullptr);
}

TEST_F(GameAppTest, ResultsAndAnnouncementsThatCannotComeUpLeadToTheTitleAndLevels) {
    app.UseRepositoryTips();
    app.LoadScreenResources();
    const std::string winnerFrame = HovScreenParts::PicturePath(187, 189);
    const std::string popup = HovScreenParts::PicturePath(191, 192);
    app.missing = {winnerFrame, popup};
    HovLevel one(0);
    ASSERT_TRUE(app.StartGame(&one));
    // Each says so, and none stays.
    EXPECT_FALSE(app.ShowResultsScreen(true));
    EXPECT_EQ(app.GetResultsScreen(), nullptr);
    EXPECT_FALSE(app.ShowNewAwardScreen(true, 0));
    EXPECT_EQ(app.GetNewAwardScreen(), nullptr);
    EXPECT_EQ(app.boxes,
              (std::vector<std::string>{FormatText(HovTexts::kFileLoadFailed, winnerFrame),
                                        FormatText(HovTexts::kFileLoadFailed, popup)}));

    // The results' way on with awards pending: the announcement fails, so the game
    // ends and the title comes back instead of a screen that never opens.
    app.GetBoard()->PendingAwards = 2;
    // Announcing the awards fails because the popup picture is still missing. The board is gone
    // afterwards, so it must not be used past this call.
    app.LeaveResults();
    EXPECT_EQ(app.GetBoard(), nullptr);
    EXPECT_EQ(app.GetNewAwardScreen(), nullptr);
    EXPECT_NE(app.GetTitleScreen(), nullptr);
    EXPECT_FALSE(app.shuttingDown);
    app.ShowLevelsScreen(false);
    app.ShowTitleScreen(false);
    // `one` is local to this test, and the global would keep pointing to it.
    gActiveLevel = nullptr;
}

TEST_F(GameAppTest, TheSplashPicturesAreFreedWhetherTheSplashWasShownOrNot) {
    int freed = 0;
    app.loaders[HovLoader::SplashLate].free = [&] { ++freed; };
    // Nothing has been shown yet, but hiding frees the pictures all the same. Showing does not
    // free, so the second hide makes it 2.
    app.ShowSplashScreen(false);
    EXPECT_EQ(freed, 1);
    app.ShowSplashScreen(true);
    EXPECT_NE(app.GetSplashScreen(), nullptr);
    app.ShowSplashScreen(false);
    EXPECT_EQ(app.GetSplashScreen(), nullptr);
    EXPECT_EQ(freed, 2);
    // The application frees again on its way out; the count goes first.
    app.loaders[HovLoader::SplashLate].free = nullptr;
}

TEST_F(GameAppTest, AGameOnTheSameLevelLoadsNothingAndAnotherLevelReloads) {
    app.UseRepositoryTips();
    std::vector<std::string> log;
    for (HovLoader which : HovLoaders::kLevelOrder) {
        std::string name = std::to_string(static_cast<int>(which));
        app.loaders[which].steps = 2;
        app.loaders[which].count = nullptr;
        // `app` is a member of the fixture, which a lambda cannot capture by its plain name; `&app
        // = app` makes a reference to it.
        app.loaders[which].load = [&log, name, &app = app] {
            log.push_back("load " + name);
            app.AdvanceLoadProgress();
            app.AdvanceLoadProgress();
            return true;
        };
        app.loaders[which].free = [&log, name] { log.push_back("free " + name); };
    }
    HovLevel one(0);
    HovLevel two(1);
    app.LoadScreenResources();
    app.ShowTitleScreen(true);
    app.ShowLevelsScreen(true);
    ASSERT_TRUE(app.StartGame(&one));
    EXPECT_EQ(log, (std::vector<std::string>{"load 12", "load 13", "load 14"}));
    // Three loaders of two steps make 6, and starting the game counts one more. Done and total
    // must meet, or the progress would stop short or run over.
    EXPECT_EQ(app.loadingStepsTotal, 7);
    EXPECT_EQ(app.loadingStepsDone, 7);
    EXPECT_EQ(gActiveLevel, &one);
    ASSERT_NE(app.GetBoard(), nullptr);
    EXPECT_TRUE(app.GetBoard()->IsSetUp());
    EXPECT_EQ(app.GetTitleScreen(), nullptr);
    EXPECT_EQ(app.GetLevelsScreen(), nullptr);
    HovTutorial* tutorial = app.GetGameTutorial();
    ASSERT_NE(tutorial, nullptr);
    EXPECT_FALSE(tutorial->IsSuspended());

    app.EndGame();
    // Ending a game removes the board but keeps the level's pictures and its tutorial, which is
    // only suspended. That is what lets the same level start again without loading.
    EXPECT_EQ(app.GetBoard(), nullptr);
    EXPECT_TRUE(tutorial->IsSuspended());
    log.clear();
    ASSERT_TRUE(app.StartGame(&one));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(app.GetGameTutorial(), tutorial);

    app.EndGame();
    ASSERT_TRUE(app.StartGame(&two));
    // All three slots are freed before the first one loads, so the two levels' pictures are not
    // held at the same time.
    EXPECT_EQ(log, (std::vector<std::string>{"free 12", "free 13", "free 14", "load 12", "load 13",
                                             "load 14"}));
    EXPECT_EQ(gActiveLevel, &two);
    EXPECT_EQ(app.GetGameTutorial()->GetLevel(), 1);
    // The application frees on its way out; the log goes first.
    for (HovLoader which : HovLoaders::kLevelOrder)
        app.loaders[which].free = nullptr;
}

TEST_F(GameAppTest, ALevelWhosePicturesDoNotLoadLeavesNoLevelAndKeepsTheMenus) {
    app.loaders[HovLoader::CardFaces].load = [] { return false; };
    bool laterLoaded = false;
    // Sets the flag and returns true in one expression. The flag staying false shows that loading
    // stopped at the card faces.
    app.loaders[HovLoader::BonusLevel].load = [&] { return laterLoaded = true; };
    HovLevel one(0);
    app.LoadScreenResources();
    app.ShowTitleScreen(true);
    app.ShowLevelsScreen(true);
    EXPECT_FALSE(app.StartGame(&one));
    EXPECT_FALSE(laterLoaded);
    // A level whose loading broke off does not count as active, and the menus remain for another
    // choice.
    EXPECT_EQ(gActiveLevel, nullptr);
    EXPECT_EQ(app.GetGameTutorial(), nullptr);
    EXPECT_EQ(app.GetBoard(), nullptr);
    EXPECT_NE(app.GetTitleScreen(), nullptr);
    EXPECT_NE(app.GetLevelsScreen(), nullptr);
}

TEST(Program, TheBinaryHoldsNoPlainCopyOfTheArchiveAndStampNames) {
    std::ifstream in(std::string(TAMO_GAME_DIR) + "/hov", std::ios::binary);
    ASSERT_TRUE(in);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::string binary = bytes.str();
    // Clearing first puts the built-in texts at their own numbers, whatever an earlier test left
    // in the table.
    HovText::ClearTexts();
    HovText::BuildBuiltInTexts();
    for (int n = 13; n <= 16; ++n) {
        SCOPED_TRACE(n);
        // find reports position 0 for an empty text, which would look like a copy in the binary.
        // This check gives the real cause instead.
        ASSERT_FALSE(HovText::gTextTable[n].empty());
        EXPECT_EQ(binary.find(HovText::gTextTable[n]), std::string::npos);
    }
}

}  // namespace
